#pragma once
// A list of text album items, one row per text, each row's item data pointing to its
// CTextKVObj (not owned). Over every cell the row's whole text shows as a tooltip.
#include <memory>
#include <string>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/ToolTipCtrl.h"

class CTextKVObj;

class CKVTextListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CKVTextListCtrl)

 public:
  // A cell's tool id: row × 1024 + column (columns above 1023 share ids) + 1.
  static intptr_t CellToolId(int row, int column) { return ((intptr_t(row) << 10) | (column & 0x3FF)) + 1; }

  // The row under a client point (-1: none), the cell's rectangle and its column.
  int CellRectFromPoint(CPoint point, CRect* cell, int* column) const;
  intptr_t OnToolHitTest(CPoint point, TOOLINFO* info) const override;
  // Answers TTN_NEEDTEXTA / TTN_NEEDTEXTW with the text of the id's row.
  BOOL OnNeedText(UINT id, NMHDR* hdr, LRESULT* result);

  // The text item of a row, null when the row has none.
  CTextKVObj* GetTextItem(int row) const;
  // The list's own tooltip; it has none when it was attached to an existing control.
  CToolTipCtrl* GetOwnToolTip() { return toolTip_.GetSafeHwnd() ? &toolTip_ : nullptr; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::string m_strToolTip;
  std::unique_ptr<char16_t[]> m_wideToolTip;
  CToolTipCtrl toolTip_;
};
