/*
 * Keeps one row's state and paints the row together with everything under it. Rows hang together
 * by parent, first child and next sibling pointers; DrawItemRow walks them downwards and hands
 * back the height used, so the caller can place the next row. Painting also records where the
 * label, value and expand box lie and enters the row in the tree's visible list, so hit tests and
 * focus checks depend on a recent paint. Activate and CommitChanges bracket an edit: the first
 * reopens the commit flag, the second closes it and reports the value.
 */
#include "ui/OptionTreeItem.h"

#include "platform/gfx/DeviceContext.h"
#include "ui/OptionTree.h"

namespace OptionTree {

CItem::CItem()
    : m_crAttributeBackground(GetSysColor(COLOR_WINDOW)),
      m_crAttributeText(GetSysColor(COLOR_BTNTEXT)),
      m_crLabelBackground(GetSysColor(COLOR_3DFACE)),
      m_crLabelText(GetSysColor(COLOR_BTNTEXT)) {}

CItem::~CItem() = default;

// Siblings are linked forwards only, so the previous one is found by walking the parent's
// children. The first child and a row without a parent give null.
CItem* CItem::GetSiblingItem(BOOL next) const {
  if (next) return m_pSibling;
  if (!m_pParent) return nullptr;
  for (CItem* c = m_pParent->m_pChild; c; c = c->m_pSibling)
    if (c->m_pSibling == this) return c;
  return nullptr;
}

namespace {
// Only the hook runs here, on the row and then on its descendants. Their own m_bExpanded stays as
// it was, so a nested row that was open shows open again when its parent is reopened.
void ExpandSubtree(CItem* item, BOOL expand) {
  item->OnExpandItem(expand);
  for (CItem* c = item->GetFirstChildItem(); c; c = c->GetSiblingItem(TRUE)) ExpandSubtree(c, expand);
}
}  // namespace

void CItem::Expand(BOOL expand) {
  if (!m_pOptionTree) return;
  m_bExpanded = expand;
  ExpandSubtree(this, expand);
}

void CItem::Select(BOOL select) {
  m_bSelected = select;
  if (select)
    OnSelectItem();
  else
    OnDeselectItem();
}

void CItem::Activate() {
  m_bActivated = TRUE;
  // Lets the next CommitChanges through; otherwise a second edit of the same row would count as
  // already committed.
  m_bCommitted = FALSE;
  OnActivateItem();
}

void CItem::CommitChanges() {
  m_bActivated = FALSE;
  if (m_bCommitted) return;
  // Set before the hook and the notification run, so a CommitChanges called from inside either
  // returns at the check above instead of reporting twice.
  m_bCommitted = TRUE;
  if (!m_pOptionTree) return;
  OnCommitItem();
  m_pOptionTree->Notify(OTN_VALUECOMMITTED, this);
  m_pOptionTree->RefreshItems(this);
}

// A collapsed row counts only itself. An expanded plain row with two plain children gives 21 + 21
// + 21 = 63.
int CItem::GetTotalHeight() const {
  int total = m_nHeight;
  if (m_bExpanded)
    for (CItem* c = m_pChild; c; c = c->m_pSibling) total += c->GetTotalHeight();
  return total;
}

BOOL CItem::IsRootLevel() const { return m_pOptionTree && m_pParent == m_pOptionTree->GetRootItem(); }

std::string ShortenLabel(CDC* dc, const std::string& label, int width) {
  if (label.empty() || width >= 1 + dc->GetTextExtent(label).cx) return label;
  const int dots = dc->GetTextExtent("...").cx;
  // Whole UTF-8 characters only.
  std::vector<size_t> ends;
  // An end is noted where the next byte does not continue a character (10xxxxxx). For a two-byte
  // character followed by "a" the ends are 2 and 3, so no cut falls at 1.
  for (size_t i = 1; i <= label.size(); ++i)
    if (i == label.size() || (uint8_t(label[i]) & 0xC0) != 0x80) ends.push_back(i);
  // The longest prefix is tried first, so the first fit is the best one. A single character is
  // left to the last return, which gives it even when it is too wide.
  for (size_t n = ends.size(); n > 1; --n) {
    const std::string head = label.substr(0, ends[n - 1]);
    if (width >= 1 + dc->GetTextExtent(head).cx + dots) return head + "...";
  }
  return label.substr(0, ends.front()) + "...";
}

void CItem::DrawAttributeText(CDC* dc, const RECT& attribute, const std::string& text) {
  CFont* old = dc->SelectObject(COptionTree::GetNormalFont());
  const bool enabled = m_pOptionTree && m_pOptionTree->IsWindowEnabled();
  dc->SetTextColor(!m_bReadOnly && enabled ? m_crAttributeText : GetSysColor(COLOR_GRAYTEXT));
  dc->SetBkMode(TRANSPARENT);
  dc->SetBkColor(m_crAttributeBackground);
  CRect r(attribute);
  dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER);
  dc->SelectObject(old);
}

namespace {
bool OnlyBlanks(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

void DrawExpandGlyph(CDC* dc, int l, int t, bool filled, bool collapsed) {
  CPen frame(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  CBrush fill(GetSysColor(COLOR_WINDOW));
  CPen* oldPen = dc->SelectObject(&frame);
  CBrush* oldBrush = filled ? dc->SelectObject(&fill) : static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
  dc->Rectangle(l, t, l + 9, t + 9);
  dc->SelectStockObject(BLACK_PEN);
  // LineTo leaves out its end point, so the bar covers l + 2 to l + 6, centred in the 9 pixel box.
  dc->MoveTo(l + 2, t + 4);
  dc->LineTo(l + 7, t + 4);
  if (collapsed) {
    dc->MoveTo(l + 4, t + 2);
    dc->LineTo(l + 4, t + 7);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
}  // namespace

int CItem::DrawItemRow(CDC* dc, const RECT& client, int x, int y) {
  COptionTree* tree = m_pOptionTree;
  if (!tree) return 0;
  tree->AddToVisibleList(this);
  m_ptLocation = CPoint(x, y);
  // y counts from the top of the content, sy from the top of the window: with a scroll offset of
  // 42, a row at y 63 is painted at 21. The location and expand box are kept in content
  // coordinates, the label and value rectangles in window coordinates.
  const int sy = y - tree->GetScrollOffset();
  const int column = tree->GetColumn();
  const bool enabled = tree->IsWindowEnabled();
  m_rcAttribute = CRect(column + OT_SPACE, sy, client.right, sy + m_nHeight - 1);
  const CRect row(x + OT_EXPANDCOLUMN, sy, client.right, sy + m_nHeight);

  const COLORREF band =
      !(tree->GetOptions() & OTO_ITEMROWCOLORS) && enabled ? GetSysColor(COLOR_WINDOW) : m_crLabelBackground;
  dc->FillSolidRect(client.left + OT_EXPANDCOLUMN, row.top, client.right - client.left + 1, row.Height(), band);

  const bool rootLevel = IsRootLevel();
  if (m_pChild) {
    m_rcExpand = CRect(4, y + 5, 12, y + 13);
    DrawExpandGlyph(dc, 4, sy + 5, !rootLevel, !m_bExpanded);
  } else {
    m_rcExpand.SetRectEmpty();
  }

  const int saved = dc->SaveDC();
  // For indented rows this cuts the highlight, which starts at the expand column, back to the
  // row's own left edge.
  if (!rootLevel) dc->IntersectClipRect(&row);
  if (!OnlyBlanks(m_strLabel)) {
    CRect label = row;
    label.left += OT_SPACE;
    CFont* font = m_bBold && m_bItalic ? COptionTree::GetBoldItalicFont()
                  : m_bBold            ? COptionTree::GetBoldFont()
                  : m_bItalic          ? COptionTree::GetItalicFont()
                                       : COptionTree::GetNormalFont();
    // The font has to be in the DC before ShortenLabel measures with it; RestoreDC puts the former
    // one back.
    dc->SelectObject(font);
    dc->SetTextColor(m_crLabelText);
    dc->SetBkMode(TRANSPARENT);
    if (m_bSelected) {
      CRect highlight(OT_EXPANDCOLUMN, row.top, row.right + OT_SPACE, row.bottom);
      dc->FillSolidRect(&highlight, GetSysColor(COLOR_HIGHLIGHT));
      dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (!enabled) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_SINGLELINE;
    if (m_bLabelAtTop)
      label.top += OT_SPACE;
    else
      format |= DT_VCENTER;
    const std::string text = ShortenLabel(dc, m_strLabel, label.Width());
    dc->DrawText(text, &label, format);
    CRect measured = label;
    dc->DrawText(text, &measured, format | DT_CALCRECT);
    m_rcLabel = measured;
  }
  dc->RestoreDC(saved);

  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  CPen* oldPen = dc->SelectObject(&shadow);
  dc->MoveTo(OT_EXPANDCOLUMN, sy + m_nHeight - 1);
  dc->LineTo(OT_EXPANDCOLUMN + client.right, sy + m_nHeight - 1);
  if (rootLevel) {
    dc->MoveTo(OT_EXPANDCOLUMN, sy - 1);
    dc->LineTo(OT_EXPANDCOLUMN + client.right, sy - 1);
  }
  dc->MoveTo(OT_EXPANDCOLUMN, client.top);
  dc->LineTo(OT_EXPANDCOLUMN, client.top + client.bottom);
  dc->SelectObject(oldPen);

  const int attributeSaved = dc->SaveDC();
  // Keeps the item kind's drawing off the label side and off the row's bottom line. The save and
  // restore around it also undo whatever the hook leaves selected.
  dc->IntersectClipRect(&m_rcAttribute);
  OnDrawAttribute(dc, m_rcAttribute);
  dc->RestoreDC(attributeSaved);

  int height = m_nHeight;
  if (m_pChild && m_bExpanded) {
    // Children of a root-level row keep its x of 0; the next level starts at 16, the one after at
    // 32. A plain parent at y 42 puts its first child at 63.
    const int childX = rootLevel ? x : x + OT_EXPANDCOLUMN;
    for (CItem* c = m_pChild; c; c = c->m_pSibling) height += c->DrawItemRow(dc, client, childX, y + height);
  }
  return height;
}

}  // namespace OptionTree
