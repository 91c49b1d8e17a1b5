#pragma once
// One row of the option tree: a label left of the divider and a value right of it.
// Item kinds that edit a value fill the virtual operations; the plain item shows its
// label only. Items are made with `new` and owned by the tree from InsertItem on.
#include <string>

#include "platform/ui/Wnd.h"

class CObject;

namespace OptionTree {

class COptionTree;
class COptionTreeList;

constexpr int OT_KIND_PLAIN = 1;
constexpr int OT_KIND_SPINNER = 9;
constexpr int OT_DEFHEIGHT = 21;
constexpr int OT_EXPANDCOLUMN = 16;
constexpr int OT_SPACE = 5;

class CItem {
 public:
  CItem();
  virtual ~CItem();
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  // ---- what item kinds fill in (the plain item does nothing)
  virtual void OnDrawAttribute(CDC* dc, const RECT& attribute) {}
  virtual void OnActivateItem() {}
  virtual void OnMoveItem() {}
  virtual void OnRefreshItem() {}
  virtual void OnCommitItem() {}
  virtual void CleanDestroyWindow() {}
  virtual void OnDeselectItem() {}
  virtual void OnSelectItem() {}
  virtual void OnExpandItem(BOOL expand) {}

  void SetLabelText(const std::string& text) { m_strLabel = text; }
  const std::string& GetLabelText() const { return m_strLabel; }
  void SetInfoText(const std::string& text) { m_strInfo = text; }
  const std::string& GetInfoText() const { return m_strInfo; }
  int GetCtrlID() const { return m_nCtrlID; }

  CItem* GetParentItem() const { return m_pParent; }
  CItem* GetFirstChildItem() const { return m_pChild; }
  CItem* GetSiblingItem(BOOL next) const;
  CItem* GetNextVisible() const { return m_pNextVisible; }
  COptionTree* GetOptionTree() const { return m_pOptionTree; }

  BOOL IsExpanded() const { return m_bExpanded; }
  void Expand(BOOL expand = TRUE);
  BOOL IsSelected() const { return m_bSelected; }
  void Select(BOOL select = TRUE);
  BOOL IsReadOnly() const { return m_bReadOnly; }
  void ReadOnly(BOOL readOnly = TRUE) { m_bReadOnly = readOnly; }
  BOOL IsActivated() const { return m_bActivated; }
  void Activate();
  void CommitChanges();
  BOOL IsCommitted() const { return m_bCommitted; }

  void SetItemData(CObject* data) { m_pData = data; }
  CObject* GetItemData() const { return m_pData; }
  void SetItemHeight(int height) { m_nHeight = height; }
  int GetItemHeight() const { return m_nHeight; }
  int GetTotalHeight() const;
  BOOL IsRootLevel() const;

  void SetLabelTextColor(COLORREF c) { m_crLabelText = c; }
  COLORREF GetLabelTextColor() const { return m_crLabelText; }
  void SetLabelBackgroundColor(COLORREF c) { m_crLabelBackground = c; }
  COLORREF GetLabelBackgroundColor() const { return m_crLabelBackground; }
  void SetAttributeTextColor(COLORREF c) { m_crAttributeText = c; }
  COLORREF GetAttributeTextColor() const { return m_crAttributeText; }
  void SetAttributeBackgroundColor(COLORREF c) { m_crAttributeBackground = c; }
  COLORREF GetAttributeBackgroundColor() const { return m_crAttributeBackground; }
  void SetBold(BOOL bold) { m_bBold = bold ? 1 : 0; }
  BOOL IsBold() const { return m_bBold; }
  void SetItalic(BOOL italic) { m_bItalic = italic ? 1 : 0; }
  BOOL IsItalic() const { return m_bItalic; }
  void SetLabelAtTop(BOOL top) { m_bLabelAtTop = top; }
  BOOL IsLabelAtTop() const { return m_bLabelAtTop; }
  int GetKind() const { return m_nKind; }

  CPoint GetLocation() const { return m_ptLocation; }
  CRect GetLabelRect() const { return m_rcLabel; }
  CRect GetAttributeRect() const { return m_rcAttribute; }
  CRect GetExpandBox() const { return m_rcExpand; }

  // Draws the row at content y and, when expanded, the rows below it; answers the
  // height drawn.
  int DrawItemRow(CDC* dc, const RECT& client, int x, int y);

 protected:
  // The value as every kind draws it into the attribute area.
  void DrawAttributeText(CDC* dc, const RECT& attribute, const std::string& text);
  void SetKind(int kind) { m_nKind = kind; }

 private:
  friend class COptionTree;
  friend class COptionTreeList;

  std::string m_strLabel;
  std::string m_strInfo;
  int m_nCtrlID = 0;
  CItem* m_pParent = nullptr;
  CItem* m_pSibling = nullptr;
  CItem* m_pChild = nullptr;
  CItem* m_pNextVisible = nullptr;
  CRect m_rcExpand;
  COptionTree* m_pOptionTree = nullptr;
  CPoint m_ptLocation;
  CRect m_rcAttribute;
  BOOL m_bCommitted = FALSE;
  CObject* m_pData = nullptr;  // owned by the item's user
  int m_nHeight = OT_DEFHEIGHT;
  CRect m_rcLabel;
  BOOL m_bSelected = FALSE;
  BOOL m_bExpanded = FALSE;
  BOOL m_bActivated = FALSE;
  BOOL m_bReadOnly = FALSE;
  int m_nKind = OT_KIND_PLAIN;
  BOOL m_bLabelAtTop = FALSE;
  COLORREF m_crAttributeBackground;
  COLORREF m_crAttributeText;
  COLORREF m_crLabelBackground;
  COLORREF m_crLabelText;
  uint8_t m_bItalic = 0;
  uint8_t m_bBold = 0;
};

// The label cut to `width` pixels: the first characters followed by "...", at the
// shortest the first character and "...".
std::string ShortenLabel(CDC* dc, const std::string& label, int width);

}  // namespace OptionTree
