#pragma once
// The child window of the option tree that shows the rows: it paints, scrolls, lets
// the user drag the divider and turns mouse and keys into selection, expansion and
// activation.
#include "platform/ui/Wnd.h"

namespace OptionTree {

class COptionTree;

constexpr UINT OT_LIST_ID = 30000;

class COptionTreeList : public CWnd {
 public:
  COptionTreeList() = default;

  void SetOptionsOwner(COptionTree* tree) { m_otOption = tree; }
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void UpdateScrollRange();
  BOOL IsDragging() const { return m_bDragging; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return FALSE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  UINT OnGetDlgCode() override;
  void OnSetFocus(CWnd* oldWnd) override;

 private:
  bool InputBlocked() const;
  void ScrollTo(int offset);
  void ToggleExpand(class CItem* item);
  void CheckHiddenFocus();
  void SizeColumnToLabels();
  void ActivateFocused();

  COptionTree* m_otOption = nullptr;
  BOOL m_bDragging = FALSE;
  int m_nDragPos = -1;
};

}  // namespace OptionTree
