/*
 * Shows a list whose background, row colours and scroll bar come from a skin element. The row
 * height and skin node are stored first, and OnCreate then loads the zones, colours and scroll
 * bar. WindowProc turns the bar's messages into list scrolling, and UpdateScrollBar carries the
 * list's range and position back; scrollingFromBar_ keeps the two from answering each other.
 * Tooltips are served per cell through OnToolHitTest and OnToolTipText. The multi-list variant
 * draws a row in the look chosen by the state in its record, and frees the records when its window
 * is destroyed.
 */
#include "ui/XMLListCtrl.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/ListCellHit.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLScrollBar.h"

IMPLEMENT_DYNAMIC(CXMLListCtrl, CListCtrl)

bool CXMLListCtrl::MeasureChildList(CWnd* parent, int id, LPMEASUREITEMSTRUCT measure) {
  auto* list = dynamic_cast<CXMLListCtrl*>(parent ? parent->GetDlgItem(id) : nullptr);
  // A menu's measure request names no control, so it is refused; false tells the caller that
  // nothing was filled in.
  if (!measure || measure->CtlType == ODT_MENU || !list || list->GetDlgCtrlID() != id) return false;
  measure->itemHeight = UINT(list->GetRowHeight());
  return true;
}
IMPLEMENT_DYNAMIC(CXMLMultiListCtrl, CXMLListCtrl)

using kv::skin::FlagAttr;
using kv::skin::HasAttr;
using kv::skin::IntAttr;
using kv::skin::RectAttr;

namespace {

constexpr UINT kRowTextFlags = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_VCENTER | DT_END_ELLIPSIS;
// The tooltip text buffer of a cell, end mark included.
constexpr size_t kTipBuffer = 80;

// Cell texts for the wide tooltip request: UTF-8 to UTF-16, stopping at a broken sequence.
std::u16string CellTextWide(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the number of bytes that follow: 0x41 has none, 0xC3 one, 0xE2 two and
    // 0xF0 three. A stray continuation byte such as 0x80 gives -1 and ends the text.
    const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text also stops the loop, so the reads below stay
    // inside the string. The larger bound for a single byte lets the last character through.
    if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) break;
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
    i += size_t(extra) + 1;
    if (c >= 0x10000) {
      // Values beyond 16 bits need a surrogate pair: U+1F600 leaves 0xF600 after the subtraction,
      // which gives 0xD83D and 0xDE00.
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

COLORREF SkinColor(const XmlElement& element, const char* name, int systemColor) {
  return HasAttr(element, name) ? COLORREF(IntAttr(element, name, 0)) : GetSysColor(systemColor);
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

bool CXMLListCtrl::CreateList(CXMLListCtrl* list, CWnd* parent, const XmlElement& element) {
  // Row height and skin node must be set before Create, because OnCreate runs inside it and reads
  // both. Without a "rowheight" the value is 0, which makes OnCreate measure the font.
  list->SetRowHeight(IntAttr(element, "rowheight", 0));
  list->SetSkinNode(element);
  return list->Create(kStyle, RectAttr(element), parent, UINT(IntAttr(element, "id", 0))) != FALSE;
}

CXMLListCtrl* CXMLListCtrl::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  auto* list = new CXMLListCtrl;
  if (!CreateList(list, parent, element)) {
    delete list;
    return nullptr;
  }
  return list;
}

CXMLMultiListCtrl* CXMLMultiListCtrl::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  auto* list = new CXMLMultiListCtrl;
  if (!CreateList(list, parent, element)) {
    delete list;
    return nullptr;
  }
  return list;
}

int CXMLListCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CListCtrl::OnCreate(cs) == -1) return -1;
  ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY);
  ShowNativeScrollBars(FALSE);
  // Rows are drawn over the skin by the list itself; icons and their titles show the
  // skin of the window behind them.
  if (!(GetStyle() & LVS_REPORT)) SetBkColor(CLR_NONE);
  EnableToolTips(TRUE);
  const XmlElement& node = GetSkinNode();
  if (node) {
    LoadZones();
    CRect client;
    GetClientRect(&client);
    ResizeZones(client.Width(), client.Height());
  }
  textNormal_ = SkinColor(node, "clrtextnormal", COLOR_WINDOWTEXT);
  textHighlight_ = SkinColor(node, "clrtexthighlight", COLOR_HIGHLIGHTTEXT);
  bkHighlight_ = SkinColor(node, "clrbkhighlight", COLOR_HIGHLIGHT);
  if (rowHeight_ <= 0) {
    // No height in the skin: one line of the list's font and a little air.
    if (CDC* dc = GetDC()) {
      CFont* font = GetFont();
      CFont* old = font ? dc->SelectObject(font) : nullptr;
      rowHeight_ = dc->GetTextExtent("Ag").cy + 4;
      if (font) dc->SelectObject(old);
      ReleaseDC(dc);
    }
    if (rowHeight_ <= 0) rowHeight_ = 18;
  }
  // The bar must exist and the row height be known before the bar's range can be computed.
  CreateControls();
  UpdateScrollBar();
  return 0;
}

BOOL CXMLListCtrl::CreateControls() {
  kv::skin::ForEachChild(GetSkinNode(), [this](const XmlElement& child) { CreateControlFromNode(child, TRUE); });
  return TRUE;
}

CWnd* CXMLListCtrl::CreateControlFromNode(const XmlElement& element, BOOL) {
  // Only scroll bars are built here; other child elements, such as the multi-list's "states", give
  // null.
  if (!element || !kv::EqualsNoCase(GetTagName(element), "scrollbar")) return nullptr;
  CXMLScrollBar* bar = CXMLScrollBar::CreateFromNode(element, this);
  if (bar) children_.push_back(bar);
  return bar;
}

CXMLScrollBar* CXMLListCtrl::GetScrollBar() const {
  for (CWnd* child : children_)
    if (auto* bar = dynamic_cast<CXMLScrollBar*>(child)) return bar;
  return nullptr;
}

void CXMLListCtrl::ClipScrollBars(int, int kind) { clipKind_ = kind; }

// ---- drawing --------------------------------------------------------------------------------

void CXMLListCtrl::DrawBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  DrawZone(dc, client);
}

void CXMLListCtrl::OnSize(UINT type, int cx, int cy) {
  CListCtrl::OnSize(type, cx, cy);
  // The background fills the list at every size.
  ResizeZones(cx, cy);
  // The skinned scroll bar keeps its distances to the list's edges: a list made higher or
  // lower than the skin drew it has a bar of its height.
  if (CXMLScrollBar* bar = GetScrollBar(); bar && bar->GetSafeHwnd()) {
    const CRect skin = kv::skin::RectAttr(bar->GetSkinNode());
    const CSize base = kv::skin::RectAttr(GetSkinNode()).Size();
    // For a list drawn 200 by 100 with a vertical bar at left 184 and 100 high, a resize to 250 by
    // 150 moves the bar to 184 + 50 = 234 and makes it 100 + 50 = 150 high. Its width stays as
    // drawn. A horizontal bar swaps the roles of the two directions.
    const int height = skin.Height() + (bar->IsVertical() ? cy - base.cy : 0);
    const int width = skin.Width() + (bar->IsVertical() ? 0 : cx - base.cx);
    bar->SetWindowPos(nullptr, skin.left + (bar->IsVertical() ? cx - base.cx : 0),
                      skin.top + (bar->IsVertical() ? 0 : cy - base.cy), std::max(0, width), std::max(0, height),
                      SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Another height gives the bar another range, and the list may have moved to keep its
  // rows in sight.
  UpdateScrollBar();
}

BOOL CXMLListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The list scrolled itself (keys, the wheel, a row brought into sight): the bar follows.
  // Scrolls the bar asked for leave it where the user holds it.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && header && header->code == LVN_ENDSCROLL && !scrollingFromBar_) UpdateScrollBar();
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

BOOL CXMLListCtrl::OnEraseBkgnd(CDC* dc) {
  DrawBackground(dc);
  return TRUE;
}

void CXMLListCtrl::DrawRow(LPDRAWITEMSTRUCT draw, COLORREF textNormal, COLORREF textHighlight,
                           COLORREF bkHighlight, bool italic) {
  if (!draw || !draw->hDC) return;
  CDC* dc = draw->hDC;
  const int row = int(draw->itemID);
  const int saved = dc->SaveDC();
  const UINT state = GetItemState(row, 0xFFFF);
  // A drop target is highlighted whatever has the focus; a selected row only while the list has it
  // or the style keeps the selection visible.
  const bool highlighted =
      (state & LVIS_DROPHILITED) ||
      ((state & LVIS_SELECTED) && (GetFocus() == this || (GetStyle() & LVS_SHOWSELALWAYS)));
  CRect label;
  GetItemRect(row, &label, LVIR_LABEL);
  const std::string text = GetItemText(row, 0);
  const int offset = 2 * dc->GetTextExtent(" ").cx;
  CRect highlight = label;
  const int textWidth = dc->GetTextExtent(text).cx;
  // The highlight hugs the text instead of filling the column. With a label from 0 to 200, text 50
  // wide and two spaces measuring 8, it ends at 58, and the text starts at 4, leaving 4 on either
  // side. Text too long for this keeps the full label width and is cut with an ellipsis.
  if (label.left + textWidth + offset < label.right) highlight.right = label.left + textWidth + offset;
  CRect client;
  GetClientRect(&client);
  CRect rowRect(draw->rcItem);
  rowRect.right = client.right;
  // The last row takes the rest of the list, so the skin shows below it.
  if (row == GetItemCount() - 1) rowRect.bottom = client.bottom;
  // The skin is drawn for the whole client area, so clipping keeps this row from painting over the
  // others.
  dc->IntersectClipRect(&rowRect);
  DrawBackground(dc);
  if (highlighted) dc->FillSolidRect(&highlight, bkHighlight);
  dc->SetTextColor(highlighted ? textHighlight : textNormal);
  dc->SetBkMode(TRANSPARENT);
  CRect textRect = label;
  textRect.left += offset / 2;
  textRect.right -= offset;
  std::unique_ptr<CFont> slanted;
  if (CFont* font = GetFont(); font && italic) {
    LOGFONT lf{};
    font->GetLogFont(&lf);
    lf.lfItalic = 1;
    slanted = std::make_unique<CFont>();
    if (slanted->CreateFontIndirect(&lf))
      dc->SelectObject(slanted.get());
    else
      slanted.reset();
  }
  dc->DrawText(text, &textRect, kRowTextFlags);
  // This undoes the clipping, colours and font together. It must come before the slanted font is
  // destroyed at the end of the function, since a font should not be deleted while selected.
  dc->RestoreDC(saved);
}

void CXMLListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  DrawRow(draw, textNormal_, textHighlight_, bkHighlight_, false);
}

void CXMLMultiListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw) return;
  const auto* record = reinterpret_cast<const CXMLListRow*>(GetItemData(int(draw->itemID)));
  // A row without its record, or with a state the skin lacks, shows the list's own look.
  if (!record || record->state < 0 || size_t(record->state) >= states_.size()) {
    CXMLListCtrl::DrawItem(draw);
    return;
  }
  const CXMLListState& s = *states_[size_t(record->state)];
  DrawRow(draw, s.textNormal, s.textHighlight, s.bkHighlight, s.italic);
}

// ---- scrolling ------------------------------------------------------------------------------

int CXMLListCtrl::TopRow() const {
  // The test point lies just inside the top left corner. The result is -1 when no item label is
  // there, as in an empty list.
  LVHITTESTINFO info{POINT{1, 1}, 0, -1, 0};
  SubItemHitTest(&info);
  return (info.flags & LVHT_ONITEMLABEL) ? info.iItem : -1;
}

void CXMLListCtrl::UpdateScrollBar() {
  if (!GetSafeHwnd()) return;
  // The loop runs over a copy, so a change to children_ during these calls cannot invalidate it.
  for (CWnd* child : std::vector<CWnd*>(children_)) {
    auto* bar = dynamic_cast<CXMLScrollBar*>(child);
    if (!bar || !bar->GetSafeHwnd()) continue;
    CRect client;
    GetClientRect(&client);
    if (GetStyle() & LVS_REPORT) {
      // The bar counts in pixels. Twenty rows of 18 in a client area 200 high give a range of 360
      // - 200 = 160, and a top row of 3 puts the position at 54. When all rows fit the range is 0
      // and the bar is hidden.
      const int maximum = std::max(0, GetItemCount() * rowHeight_ - client.Height());
      if (maximum == 0) {
        bar->ShowWindow(SW_HIDE);
        return;
      }
      bar->ShowWindow(SW_SHOW);
      bar->SetRange(0, maximum);
      bar->SetPos(TopRow() * rowHeight_);
    } else {
      CRect view;
      GetViewRect(&view);
      // Outside report view the range comes from the bounds of the items, not from a row count,
      // and the position from the native scroll state.
      const int maximum = std::max(0, view.Height() - client.Height());
      if (maximum == 0) {
        bar->ShowWindow(SW_HIDE);
        return;
      }
      bar->ShowWindow(SW_SHOW);
      bar->SetRange(0, maximum);
      SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
      if (GetScrollInfo(SB_VERT, &si, SIF_POS)) bar->SetPos(si.nPos);
    }
  }
}

// ---- tooltips -------------------------------------------------------------------------------

int CXMLListCtrl::CellFromPoint(CPoint point, CRect* cell, int* column) const {
  return ListCellFromPoint(*this, point, cell, column);
}

intptr_t CXMLListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  CRect cell;
  int column = 0;
  const int row = CellFromPoint(point, &cell, &column);
  if (row < 0) return -1;
  // Row 2, column 3 gives 2 * 1024 + 3 + 1 = 2052. A different id for each cell lets the tooltip
  // notice a move to another cell, and the added 1 keeps the first cell from yielding 0, which
  // OnToolTipText refuses. The column has ten bits, so ids are distinct only for columns below
  // 1024.
  const intptr_t id = ((intptr_t(row) << 10) | (column & 0x3FF)) + 1;
  if (info) {
    info->hwnd = GetSafeHwnd();
    info->uId = UINT_PTR(id);
    info->lpszText = LPSTR_TEXTCALLBACK;
    CRect client;
    GetClientRect(&client);
    info->rect = client;
  }
  return id;
}

BOOL CXMLListCtrl::OnToolTipText(NMHDR* hdr) {
  if (!hdr || hdr->idFrom == 0) return FALSE;
  const MSG* msg = GetCurrentMessage();
  // The cell is found again from the message's screen position, not decoded from the id.
  CPoint point = msg ? CPoint(msg->pt) : CPoint();
  if (!msg) GetCursorPos(&point);
  ScreenToClient(&point);
  LVHITTESTINFO info{point, 0, -1, 0};
  SubItemHitTest(&info);
  const std::string text = info.iItem >= 0 ? GetItemText(info.iItem, info.iSubItem) : std::string();
  if (hdr->code == TTN_NEEDTEXTA) {
    auto* a = reinterpret_cast<NMTTDISPINFOA*>(hdr);
    // At most 79 characters are copied, leaving room for the end mark. The text goes into the
    // request's own buffer, because the local string is gone when the tooltip reads it.
    const size_t n = std::min(text.size(), kTipBuffer - 1);
    std::memcpy(a->szText, text.data(), n);
    a->szText[n] = 0;
    a->lpszText = a->szText;
  } else {
    auto* w = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    const std::u16string wide = CellTextWide(text);
    const size_t n = std::min(wide.size(), kTipBuffer - 1);
    std::copy_n(wide.begin(), n, w->szText);
    w->szText[n] = 0;
    w->lpszText = w->szText;
  }
  return TRUE;
}

// ---- messages -------------------------------------------------------------------------------

void CXMLListCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  // Swallowing both keys keeps them from scrolling the list sideways.
  if (vk == VK_LEFT || vk == VK_RIGHT) return;
  CListCtrl::OnKeyDown(vk, repeat, flags);
}

LRESULT CXMLListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL && !children_.empty()) {
    const UINT code = LOWORD(wParam);
    scrollingFromBar_ = true;
    const int position = int(int16_t(HIWORD(wParam)));
    for (CWnd* child : std::vector<CWnd*>(children_)) {
      if (!dynamic_cast<CXMLScrollBar*>(child)) continue;
      if (code == SB_THUMBTRACK) {
        if (GetStyle() & LVS_REPORT) {
          // Scroll takes a distance, not a position: a thumb at 90 with row 3 on top and rows of
          // 18 pixels asks for 90 - 54 = 36.
          Scroll(CSize(0, position - TopRow() * rowHeight_));
        } else {
          SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
          if (GetScrollInfo(SB_VERT, &si, SIF_POS)) Scroll(CSize(0, position - si.nPos));
        }
      } else if (code == CXMLScrollBar::kArrowDecrementCode || code == CXMLScrollBar::kArrowIncrementCode) {
        Scroll(CSize(0, code == CXMLScrollBar::kArrowDecrementCode ? -rowHeight_ : rowHeight_));
        // OnChildNotify leaves the bar alone while scrollingFromBar_ is set, so after an arrow
        // click it has to be moved here.
        UpdateScrollBar();
      }
    }
    scrollingFromBar_ = false;
    return 0;
  }
  if (message == WM_NOTIFY && lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW) {
      if (OnToolTipText(hdr)) return 0;
    }
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CXMLListCtrl::PostNcDestroy() {
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}

// ---- multi-list -------------------------------------------------------------------------------

void CXMLMultiListCtrl::AddState(const XmlElement& element) {
  if (!element) return;
  auto state = std::make_unique<CXMLListState>();
  // A colour missing from a state becomes 0, which is black, not the system colour that the plain
  // list falls back to.
  state->textNormal = COLORREF(IntAttr(element, "clrtextnormal", 0));
  state->textHighlight = COLORREF(IntAttr(element, "clrtexthighlight", 0));
  state->bkHighlight = COLORREF(IntAttr(element, "clrbkhighlight", 0));
  state->italic = FlagAttr(element, "italic", false);
  states_.push_back(std::move(state));
}

int CXMLMultiListCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLListCtrl::OnCreate(cs) == -1) return -1;
  XmlCollection children = ::GetChildren(GetSkinNode());
  XmlElement states = children ? GetChildItemByName(children, "states") : XmlElement();
  kv::skin::ForEachChild(states, [this](const XmlElement& state) { AddState(state); });
  return 0;
}

void CXMLMultiListCtrl::OnDestroy() {
  for (int row = 0; row < GetItemCount(); ++row) {
    // Item data must be null or a record made with new, because the list deletes it here while the
    // rows still exist. Clearing it keeps a later draw from reading a freed record.
    delete reinterpret_cast<CXMLListRow*>(GetItemData(row));
    SetItemData(row, 0);
  }
  CXMLListCtrl::OnDestroy();
}

void CXMLMultiListCtrl::OnNcDestroy() {
  // The states go before the base call, since the object deletes itself in PostNcDestroy at the
  // end of the window's destruction.
  states_.clear();
  CXMLListCtrl::OnNcDestroy();
}
