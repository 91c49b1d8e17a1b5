/*
 * Manages a tree of option items shown in a list window, with an optional information pane below
 * it. Items hang in parent, child and sibling links under m_otiRoot, while a second chain, the
 * visible list, links the items that hit tests and keyboard moves work on. Changes to the tree end
 * in UpdateResize, which renews the list's scroll range and repaints, unless an update bracket
 * holds that back for insertions. Notify reports insertions, deletions and focus changes to a
 * chosen window. The fonts are shared by the trees in the process and counted by constructor and
 * destructor.
 */
#include "ui/OptionTree.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemFonts.h"

namespace OptionTree {

namespace {

// The four fonts of every option tree in the process, made by the first tree and
// deleted with the last one.
struct OptionTreeFonts {
  CFont normal, bold, italic, boldItalic;
};
std::unique_ptr<OptionTreeFonts> g_optionTreeFonts;
int g_optionTreeCount = 0;

// Also called again when the system colours change. The new set replaces the old one only when
// complete, and the old fonts are deleted then, so a pointer from GetNormalFont and its siblings
// must not be kept across that.
void CreateOptionTreeFonts() {
  LOGFONT lf = kv::MenuLogFont();
  lf.lfHeight = 14;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (lf.lfCharSet <= 2) {
    const char* face = kv::FontFamilyInstalled("Tahoma") ? "Arial" : "MS Sans Serif";
    // Clearing the whole field first leaves a terminating zero behind the name, which is copied
    // without one.
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    std::memcpy(lf.lfFaceName, face, std::strlen(face));
  }
  auto fonts = std::make_unique<OptionTreeFonts>();
  fonts->normal.CreateFontIndirect(&lf);
  LOGFONT variant = lf;
  variant.lfWeight = FW_BOLD;
  fonts->bold.CreateFontIndirect(&variant);
  // variant still carries the bold weight from the font before, so it is set back; the italic flag
  // then stays on for the last font.
  variant.lfWeight = FW_NORMAL;
  variant.lfItalic = 1;
  fonts->italic.CreateFontIndirect(&variant);
  variant.lfWeight = FW_BOLD;
  fonts->boldItalic.CreateFontIndirect(&variant);
  g_optionTreeFonts = std::move(fonts);
}

const char* OptionTreeClassName() { return AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, IDC_ARROW, kNoBackground); }

}  // namespace

CFont* COptionTree::GetNormalFont() { return g_optionTreeFonts ? &g_optionTreeFonts->normal : nullptr; }
CFont* COptionTree::GetBoldFont() { return g_optionTreeFonts ? &g_optionTreeFonts->bold : nullptr; }
CFont* COptionTree::GetItalicFont() { return g_optionTreeFonts ? &g_optionTreeFonts->italic : nullptr; }
CFont* COptionTree::GetBoldItalicFont() { return g_optionTreeFonts ? &g_optionTreeFonts->boldItalic : nullptr; }

COptionTree::COptionTree() {
  // The old count is tested, so just the first living tree makes the fonts.
  if (g_optionTreeCount++ == 0) CreateOptionTreeFonts();
}

COptionTree::~COptionTree() {
  // The items go, but FALSE leaves the data attached to them undeleted; whoever attached it still
  // has to free it.
  DeleteAllItems(FALSE);
  if (--g_optionTreeCount == 0) g_optionTreeFonts.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL COptionTree::Create(DWORD style, RECT rect, CWnd* parent, DWORD treeOptions, UINT id) {
  // OnCreate runs inside CreateEx and already asks whether the pane is shown, so the options must
  // be stored first.
  m_dwTreeOptions = treeOptions;
  return CreateEx(0, OptionTreeClassName(), "", style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent, id);
}

int COptionTree::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  m_otInfo.SetOptionsOwner(this);
  // Returning -1 makes the creation of the whole tree window fail, so a tree never comes up with
  // one child missing.
  if (!m_otInfo.Create("STATIC", "", WS_CHILD | WS_VISIBLE, client, this, OT_INFO_ID)) return -1;
  m_otlList.SetOptionsOwner(this);
  if (!m_otlList.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, client, this, OT_LIST_ID)) return -1;
  m_otInfo.ShowWindow(IsInfoWindowShown() ? SW_SHOW : SW_HIDE);
  LayoutChildren();
  ShowWindow(SW_SHOW);
  Invalidate();
  UpdateWindow();
  return 0;
}

void COptionTree::Redraw() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void COptionTree::LayoutChildren() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int cx = client.Width(), cy = client.Height();
  // A window without area, as when minimized, keeps the children's last layout.
  if (cx < 1 || cy < 1) return;
  int listHeight = cy;
  if (IsInfoWindowShown() && m_otInfo.GetSafeHwnd()) {
    m_otInfo.MoveWindow(0, cy - OT_INFOHEIGHT, cx, OT_INFOHEIGHT);
    // The pane takes a fixed strip at the bottom and the list the rest; with the pane hidden, the
    // list gets the full height.
    listHeight = cy - OT_INFOHEIGHT;
  }
  if (m_otlList.GetSafeHwnd()) m_otlList.MoveWindow(0, 0, cx, listHeight);
  Redraw();
}

void COptionTree::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayoutChildren();
}

void COptionTree::OnPaint() {
  // The paint DC must exist even though nothing is drawn with it: it validates the window, which
  // would otherwise keep getting WM_PAINT.
  CPaintDC dc(this);
  if (m_otInfo.GetSafeHwnd()) m_otInfo.Invalidate();
  if (m_otlList.GetSafeHwnd()) m_otlList.Invalidate();
}

void COptionTree::OnEnable(BOOL enable) {
  Redraw();
  CWnd::OnEnable(enable);
}

void COptionTree::OnSetFocus(CWnd* oldWnd) {
  Redraw();
  CWnd::OnSetFocus(oldWnd);
}

void COptionTree::OnSysColorChange() {
  CWnd::OnSysColorChange();
  CreateOptionTreeFonts();
  Redraw();
}

// ---- items ----------------------------------------------------------------------

CItem* COptionTree::InsertItem(CItem* item, CItem* parent) {
  if (!item) return nullptr;
  if (!parent) parent = &m_otiRoot;
  // The tree owns the item from here on and deletes it with delete, so it must come from new and
  // not be linked elsewhere.
  item->m_pParent = parent;
  item->m_pSibling = nullptr;
  if (!parent->m_pChild) {
    parent->m_pChild = item;
  } else {
    // The last inserted item serves as a shortcut: adding many children to one parent in turn
    // needs no walk over the siblings. It counts only if it has the same parent and is still the
    // last one; otherwise the search starts at the first child.
    CItem* last = m_otiLastInserted && m_otiLastInserted->m_pParent == parent && !m_otiLastInserted->m_pSibling
                      ? m_otiLastInserted
                      : parent->m_pChild;
    while (last->m_pSibling) last = last->m_pSibling;
    last->m_pSibling = item;
  }
  m_otiLastInserted = item;
  // Raised before use, so after DeleteAllItems has set the counter to 1, the next item gets 2.
  item->m_nCtrlID = ++m_nLastUID;
  item->m_pOptionTree = this;
  Notify(OTN_ITEMINSERTED, item);
  // During an update the item is linked and reported, but layout waits for EndUpdate.
  if (m_nUpdating > 0) return item;
  UpdateResize();
  Redraw();
  return item;
}

void COptionTree::EndUpdate() {
  // Updates can nest: with the counter at 2, the first call only lowers it and the second lays
  // out. A surplus call does nothing.
  if (m_nUpdating > 0 && --m_nUpdating == 0) UpdateResize();
}

// Deletes an item with everything below it. The item is reported while it is still linked and
// before its children are, but its data, if deleted too, is already gone and m_pData null by then.
// For the root, notified is null, which stands for the whole tree.
void COptionTree::DeleteItemTree(CItem* item, CItem* notified, BOOL deleteData) {
  if (deleteData && item->m_pData) {
    delete item->m_pData;
    item->m_pData = nullptr;
  }
  // The visible list holds plain pointers to items, so it is emptied before any of them is
  // deleted.
  ClearVisibleList();
  Notify(OTN_ITEMDELETING, notified);
  // The tree is laid out again once, by the caller, not after each child.
  for (CItem* child = item->m_pChild; child;) {
    // The sibling has to be read first, because the call deletes the child.
    CItem* next = child->m_pSibling;
    DeleteItemTree(child, child, deleteData);
    child = next;
  }
  // Takes the item out of its parent's chain, either as the first child or by letting the sibling
  // before it skip over it.
  if (CItem* parent = item->m_pParent) {
    if (parent->m_pChild == item) {
      parent->m_pChild = item->m_pSibling;
    } else {
      for (CItem* c = parent->m_pChild; c; c = c->m_pSibling)
        if (c->m_pSibling == item) {
          c->m_pSibling = item->m_pSibling;
          break;
        }
    }
  }
  // The root is a member of the tree and stays, now without children.
  if (item == &m_otiRoot) return;
  // Neither pointer may outlive its item: the next key press or insertion would follow it.
  if (m_otiFocused == item) m_otiFocused = nullptr;
  if (m_otiLastInserted == item) m_otiLastInserted = nullptr;
  item->CleanDestroyWindow();
  delete item;
}

void COptionTree::DeleteItem(CItem* item, BOOL deleteData) {
  if (!item) return;
  DeleteItemTree(item, item, deleteData);
  UpdateResize();
}

void COptionTree::DeleteAllItems(BOOL deleteData) {
  DeleteItemTree(&m_otiRoot, nullptr, deleteData);
  UpdateResize();
  m_nLastUID = 1;
}

CItem* COptionTree::FindItem(int id) {
  struct Search {
    int id;
    CItem* found;
  } search{id, nullptr};
  EnumItems(
      &m_otiRoot,
      [](COptionTree*, CItem* item, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // Returning FALSE would not end the enumeration, so it runs to the end and the test for
        // found keeps the first match.
        if (!s->found && item->GetCtrlID() == s->id) s->found = item;
        return TRUE;
      },
      LPARAM(&search));
  return search.found;
}

// Visits a parent before its children and never passes the root to proc. When proc returns FALSE,
// the children of that item are skipped, but its siblings are still visited; the final result is
// then FALSE.
BOOL COptionTree::EnumItems(CItem* start, EnumItemsProc proc, LPARAM data) {
  if (!start || !proc) return FALSE;
  BOOL result = TRUE;
  if (start != &m_otiRoot && !proc(this, start, data)) return FALSE;
  for (CItem* child = start->m_pChild; child; child = child->m_pSibling)
    if (!EnumItems(child, proc, data)) result = FALSE;
  return result;
}

// Sets the focus alone: unlike MoveSelection it neither changes the selection nor sends
// OTN_FOCUSCHANGED.
void COptionTree::SetFocusedItem(CItem* item) {
  m_otiFocused = item;
  Redraw();
}

// A null start means the whole tree. Nothing is repainted here; that is up to the caller.
void COptionTree::SelectItems(CItem* start, BOOL select) {
  if (!start) start = &m_otiRoot;
  if (start != &m_otiRoot) start->Select(select);
  for (CItem* child = start->m_pChild; child; child = child->m_pSibling) SelectItems(child, select);
}

// ---- the visible list -----------------------------------------------------------

void COptionTree::ClearVisibleList() {
  for (CItem* item = m_otiVisibleList; item;) {
    CItem* next = item->m_pNextVisible;
    item->m_pNextVisible = nullptr;
    item = next;
  }
  m_otiVisibleList = nullptr;
}

// An item may be added only once between two calls of ClearVisibleList: a second time would cut
// off the items after it, or link the last one to itself.
void COptionTree::AddToVisibleList(CItem* item) {
  item->m_pNextVisible = nullptr;
  if (!m_otiVisibleList) {
    m_otiVisibleList = item;
    return;
  }
  CItem* last = m_otiVisibleList;
  while (last->m_pNextVisible) last = last->m_pNextVisible;
  last->m_pNextVisible = item;
}

BOOL COptionTree::IsInVisibleList(const CItem* item) const {
  for (CItem* v = m_otiVisibleList; v; v = v->m_pNextVisible)
    if (v == item) return TRUE;
  return FALSE;
}

CItem* COptionTree::LastVisible() const {
  CItem* last = m_otiVisibleList;
  while (last && last->m_pNextVisible) last = last->m_pNextVisible;
  return last;
}

// Moves focus and selection together, leaving the focused item as the only selected one. A null
// target leaves the focus where it is unless focusNull is set. On the last row, for example,
// SelectNextVisible finds no target: the focus stays, no notification goes out and the null result
// tells the caller that nothing moved.
CItem* COptionTree::MoveSelection(CItem* target, bool focusNull) {
  CItem* old = m_otiFocused;
  if (target || focusNull) m_otiFocused = target;
  if (m_otiFocused) {
    SelectItems(nullptr, FALSE);
    m_otiFocused->Select(TRUE);
  }
  if (m_otiFocused != old) Notify(OTN_FOCUSCHANGED, m_otiFocused);
  return target;
}

CItem* COptionTree::SelectFirstVisible() { return MoveSelection(m_otiVisibleList, true); }

CItem* COptionTree::SelectLastVisible() { return MoveSelection(LastVisible(), false); }

CItem* COptionTree::SelectPrevVisible() {
  CItem* target = nullptr;
  if (m_otiFocused) {
    // The list is linked forwards only, so the predecessor is found by walking from the start. The
    // first row has none and yields null.
    for (CItem* v = m_otiVisibleList; v; v = v->m_pNextVisible)
      if (v->m_pNextVisible == m_otiFocused) {
        target = v;
        break;
      }
  } else {
    target = LastVisible();
  }
  return MoveSelection(target, false);
}

CItem* COptionTree::SelectNextVisible() {
  CItem* target = m_otiFocused ? m_otiFocused->m_pNextVisible : m_otiVisibleList;
  return MoveSelection(target, false);
}

void COptionTree::EnsureVisible(CItem* item) {
  if (!item) return;
  if (!IsInVisibleList(item)) {
    // An item is shown only when every ancestor is open, so the whole chain up to the root is
    // expanded.
    for (CItem* p = item->m_pParent; p; p = p->m_pParent) p->Expand(TRUE);
    if (m_otlList.GetSafeHwnd()) m_otlList.UpdateScrollRange();
    Redraw();
    // The repaint is forced now rather than left pending, because the lookup that follows needs
    // the new state. If the item is still not listed, there is no row to scroll to.
    if (m_otlList.GetSafeHwnd()) m_otlList.UpdateWindow();
    if (!IsInVisibleList(item)) return;
  }
  CRect client;
  m_otlList.GetClientRect(&client);
  CRect visible = client;
  visible.OffsetRect(0, m_nScrollOffset);
  // With the bottom raised by one row height, a top-left corner inside the rectangle means that
  // the whole row is in view.
  visible.bottom -= item->m_nHeight;
  if (visible.PtInRect(item->m_ptLocation)) return;
  // A row above the view is brought to its top edge. One below ends up with a spare row's height
  // under it: in a client 100 high, a row 20 high at 200 gives 200 + 40 - 100 = 140, so it shows
  // at 60 to 80.
  const int offset = item->m_ptLocation.y < visible.top ? item->m_ptLocation.y
                                                        : item->m_ptLocation.y + 2 * item->m_nHeight - client.Height();
  m_otlList.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, offset), 0);
}

void COptionTree::ExpandAllItems() {
  EnumItems(
      &m_otiRoot,
      [](COptionTree*, CItem* item, LPARAM) -> BOOL {
        item->Expand(TRUE);
        return TRUE;
      },
      0);
  UpdateResize();
}

// ---- options and geometry ------------------------------------------------------------

void COptionTree::SetColumn(int x) {
  // The column keeps OT_EXPANDCOLUMN from both edges. The right limit is applied last and wins in
  // a narrow window; before the window exists, just the left one holds.
  int c = std::max(x, OT_EXPANDCOLUMN);
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    if (!client.IsRectEmpty() && c >= client.Width() - OT_EXPANDCOLUMN) c = client.Width() - OT_EXPANDCOLUMN;
  }
  m_nColumn = c;
  Redraw();
}

void COptionTree::ShowInfoWindow(BOOL show) {
  if (show)
    m_dwTreeOptions |= OTO_SHOWINFO;
  else
    m_dwTreeOptions &= ~OTO_SHOWINFO;
  if (m_otInfo.GetSafeHwnd()) m_otInfo.ShowWindow(show ? SW_SHOW : SW_HIDE);
  LayoutChildren();
  Redraw();
}

void COptionTree::SetNotify(BOOL notify, CWnd* wnd) {
  // The window is not owned, and Notify calls into it each time, so the object must live until
  // another one or null is set here.
  m_wndNotify = wnd;
  if (notify)
    m_dwTreeOptions |= OTO_NOTIFY;
  else
    m_dwTreeOptions &= ~OTO_NOTIFY;
  LayoutChildren();
  Redraw();
}

// Each setter switches its own bit and leaves the others alone, then lays out and repaints at
// once.
#define KV_OPTION_SETTER(name, bit)   \
  void COptionTree::name(BOOL flag) { \
    if (flag)                         \
      m_dwTreeOptions |= bit;         \
    else                              \
      m_dwTreeOptions &= ~bit;        \
    LayoutChildren();                 \
    Redraw();                         \
  }
KV_OPTION_SETTER(ShowDefaultInfoText, OTO_DEFAULTINFOTEXT)
KV_OPTION_SETTER(ShadeExpandColumn, OTO_SHADEEXPANDCOLUMN)
KV_OPTION_SETTER(SetItemRowColors, OTO_ITEMROWCOLORS)
#undef KV_OPTION_SETTER

void COptionTree::DisableInput(BOOL disable) {
  m_bDisableInput = disable;
  // Input is blocked at the parent, so the parent's other controls are cut off along with the
  // tree.
  if (CWnd* parent = GetParent()) parent->EnableWindow(!disable);
}

// Rows are placed in content coordinates, so the scroll offset is added to the client point: at
// offset 30, a click at 15 means 45 and hits a row at 40 with height 20. The lower edge is
// excluded, so adjoining rows never both match.
CItem* COptionTree::FindItemAt(CPoint point) {
  const int y = point.y + m_nScrollOffset;
  for (CItem* v = m_otiVisibleList; v; v = v->m_pNextVisible)
    if (v->m_ptLocation.y <= y && y < v->m_ptLocation.y + v->m_nHeight) return v;
  return nullptr;
}

int COptionTree::HitTest(CPoint point) {
  CItem* item = FindItemAt(point);
  if (!item) return OTHT_NOWHERE;
  // The divider is tested first, as its grab zone reaches OT_SPACE to both sides of the column.
  // Root-level rows have none, and there the same points fall through to the expand box or label.
  if (!item->IsRootLevel() && point.x >= m_nColumn - OT_SPACE && point.x <= m_nColumn + OT_SPACE) return OTHT_DIVIDER;
  if (point.x > m_nColumn + OT_SPACE) return OTHT_ATTRIBUTE;
  if (item->m_rcExpand.PtInRect(CPoint(point.x, point.y + m_nScrollOffset))) return OTHT_EXPANDBOX;
  return OTHT_LABEL;
}

void COptionTree::UpdatedItems() {
  EnumItems(
      &m_otiRoot,
      [](COptionTree*, CItem* item, LPARAM) -> BOOL {
        // Just tells the items that they have moved; unlike RefreshItems, no layout or repaint
        // follows.
        item->OnMoveItem();
        return TRUE;
      },
      0);
}

void COptionTree::RefreshItems(CItem* item) {
  EnumItems(
      item ? item : &m_otiRoot,
      [](COptionTree*, CItem* i, LPARAM) -> BOOL {
        i->OnRefreshItem();
        return TRUE;
      },
      0);
  UpdateResize();
}

void COptionTree::UpdateResize() {
  if (!m_hWnd) return;
  if (m_otlList.GetSafeHwnd()) m_otlList.UpdateScrollRange();
  Redraw();
}

// Finds the label that reaches farthest right, among rows below root level whose parent is open.
// Without such a row the rectangle is all zeros.
CRect COptionTree::GetLargestVisibleLabel() {
  CRect largest(0, 0, 0, 0);
  for (CItem* v = m_otiVisibleList; v; v = v->m_pNextVisible)
    if (!v->IsRootLevel() && v->m_pParent && v->m_pParent->IsExpanded() && v->m_rcLabel.right > largest.right)
      largest = v->m_rcLabel;
  return largest;
}

// Returns the receiver's answer, or 0 when notifications are off or either window is missing. The
// structure lives on the stack, which works because SendMessage returns only after the receiver is
// done; the receiver must not keep its address.
LRESULT COptionTree::Notify(int code, CItem* item) {
  if (!m_hWnd || !(m_dwTreeOptions & OTO_NOTIFY) || !m_wndNotify || !m_wndNotify->GetSafeHwnd()) return 0;
  OTNOTIFY nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  nm.hdr.code = UINT(code);
  nm.item = item;
  return m_wndNotify->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(&nm));
}

// ---- the information pane -------------------------------------------------------

void CInfoWnd::OnPaint() {
  // Made before the early return, so that the window is validated even without an owner.
  CPaintDC dc(this);
  if (!m_otInfoOption) return;
  CRect client;
  GetClientRect(&client);
  CBufferedDC mem(&dc, client.Size());
  mem.FillSolidRect(&client, m_otInfoOption->GetBackgroundColor());
  CRect frame = client;
  DrawEdge(&mem, &frame, BDR_SUNKENOUTER, BF_RECT);
  CRect area = client;
  area.DeflateRect(4, 4);

  std::string label, info;
  bool texts = false;
  // The focused item's texts come before the default ones; with neither, just background and edge
  // are drawn.
  if (CItem* focused = m_otInfoOption->GetFocusedItem()) {
    label = focused->GetLabelText();
    info = focused->GetInfoText();
    texts = true;
  } else if (m_otInfoOption->IsDefaultInfoTextShown()) {
    label = "No Item Selected";
    info = "Select an item to see its description.";
    texts = true;
  }
  if (texts) {
    mem.SetTextColor(GetSysColor(m_otInfoOption->IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    mem.SetBkMode(TRANSPARENT);
    CFont* old = mem.SelectObject(COptionTree::GetBoldFont());
    CRect labelRect = area;
    // This first call draws nothing and only shrinks the rectangle to the text; its bottom is also
    // where the description starts.
    mem.DrawText(label, &labelRect, DT_SINGLELINE | DT_CALCRECT);
    mem.DrawText(label, &labelRect, DT_SINGLELINE);
    mem.SelectObject(COptionTree::GetNormalFont());
    CRect infoRect(area.left, labelRect.bottom, area.right, area.bottom);
    mem.DrawText(info, &infoRect, DT_WORDBREAK);
    // The fonts are shared by other trees, so none may stay selected in the DC.
    mem.SelectObject(old);
  }
}

}  // namespace OptionTree
