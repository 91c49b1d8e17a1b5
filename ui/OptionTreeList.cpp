/*
 * Turns paint, scroll, mouse and key messages into calls on the owning tree and its rows. Painting
 * is more than output: it empties the tree's visible list and the rows fill it again as they draw,
 * so code that asks what is visible must first force a repaint with Invalidate and UpdateWindow.
 * Expanding therefore runs in a fixed order: ask the notified window, flip the row, renew the
 * scroll range, repaint, then drop a focus that has become hidden. Divider drags live in
 * m_bDragging and m_nDragPos from press to release, and the column changes only at the end.
 */
#include "ui/OptionTreeList.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"
#include "ui/OptionTree.h"

namespace OptionTree {

namespace {
constexpr int kLineStepPx = 21;
constexpr UINT kOptionTreeDlgCode = 0x85;  // arrows, all keys, characters

const char* OptionTreeListClassName() {
  // CS_DBLCLKS is needed for OnLButtonDblClk to be reached; Windows sends double clicks only to
  // classes that have it.
  return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, kNoBackground);
}
}  // namespace

BOOL COptionTreeList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(OptionTreeListClassName(), "", style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent, id);
}

// The button and key handlers ask this first, and it also covers a missing owner, so the code
// after the check may use m_otOption freely.
bool COptionTreeList::InputBlocked() const {
  return !m_otOption || m_otOption->IsInputDisabled() || !m_otOption->IsWindowEnabled();
}

void COptionTreeList::OnPaint() {
  // Built before the owner check, because it is the paint DC that marks the window as painted;
  // without it Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_otOption) return;
  CRect client;
  GetClientRect(&client);
  CBufferedDC mem(&dc, client.Size());

  m_otOption->ClearVisibleList();
  m_otOption->EnumItems(
      m_otOption->GetRootItem(),
      [](COptionTree*, CItem* item, LPARAM) -> BOOL {
        // Rows under a collapsed parent are not drawn below and would otherwise keep the label
        // rectangle of an earlier paint.
        item->m_rcLabel = CRect(0, 0, 0, 0);
        return TRUE;
      },
      0);

  const bool enabled = m_otOption->IsWindowEnabled();
  mem.FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
  CRect inner = client;
  inner.DeflateRect(2, 2);
  mem.FillSolidRect(&inner, enabled ? m_otOption->GetBackgroundColor() : GetSysColor(COLOR_3DFACE));
  const bool shade = (m_otOption->GetOptions() & OTO_SHADEEXPANDCOLUMN) || !enabled;
  mem.FillSolidRect(0, 0, OT_EXPANDCOLUMN, client.Height(),
                    shade ? m_otOption->GetBackgroundColor() : GetSysColor(COLOR_WINDOW));

  const int saved = mem.SaveDC();
  mem.IntersectClipRect(&client);
  int y = 0;
  // y runs in content coordinates from 0 whatever the scroll position; each row subtracts the
  // offset itself.
  for (CItem* item = m_otOption->GetRootItem()->GetFirstChildItem(); item; item = item->GetSiblingItem(TRUE))
    y += item->DrawItemRow(&mem, client, 0, y);
  mem.RestoreDC(saved);

  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  CPen* oldPen = mem.SelectObject(&shadow);
  // Carries the expand column's edge down the full height, also below the last row.
  mem.MoveTo(OT_EXPANDCOLUMN, 0);
  mem.LineTo(OT_EXPANDCOLUMN, client.Height());
  mem.SelectObject(oldPen);
  CRect frame = client;
  DrawEdge(&mem, &frame, BDR_SUNKENOUTER, BF_RECT);

  if (m_bDragging) {
    // The drag bar: an 8 by 8 checker inverted over the full height.
    CBitmap pattern;
    pattern.CreateCompatibleBitmap(&mem, 8, 8);
    {
      CDC patternDC;
      patternDC.CreateCompatibleDC(&mem);
      CBitmap* old = patternDC.SelectObject(&pattern);
      for (int py = 0; py < 8; ++py)
        for (int px = 0; px < 8; ++px)
          patternDC.SetPixel(px, py, ((px + py) % 2 == 0) ? RGB(255, 255, 255) : RGB(0, 0, 0));
      // The bitmap leaves patternDC before that DC goes away at the end of the block.
      patternDC.SelectObject(old);
    }
    CBrush checker;
    checker.CreatePatternBrush(&pattern);
    CBrush* oldBrush = mem.SelectObject(&checker);
    // PATINVERT flips the pixels under white pattern dots and leaves those under black ones. A
    // drag position of 150 covers 148 to 151. The whole picture is redrawn on each move, so the
    // old bar never has to be inverted back.
    mem.PatBlt(m_nDragPos - 2, 0, 4, client.Height(), PATINVERT);
    mem.SelectObject(oldBrush);
  }
}

// Has to run after whatever changes the summed row height or the window height. Reads the heights
// from the rows, not from the last paint, so it can come before the repaint.
void COptionTreeList::UpdateScrollRange() {
  if (!m_otOption || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int total = 0;
  for (CItem* item = m_otOption->GetRootItem()->GetFirstChildItem(); item; item = item->GetSiblingItem(TRUE))
    total += item->GetTotalHeight();
  const int page = client.Height() + 1;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = total;
  si.nPage = UINT(page);
  SetScrollInfo(SB_VERT, &si, TRUE);
  // When everything fits, an old offset would leave the upper rows out of reach above the window.
  if (total < page) m_otOption->SetScrollOffset(0);
  m_otOption->SetColumn(m_otOption->GetColumn());
}

void COptionTreeList::OnSize(UINT type, int cx, int cy) {
  UpdateScrollRange();
  if (m_otOption) m_otOption->UpdatedItems();
  Invalidate();
  UpdateWindow();
  CWnd::OnSize(type, cx, cy);
}

// Limits the offset to the content, then stores it in both the tree and the scroll bar so that
// rows and thumb agree. The caller makes sure that m_otOption is set.
void COptionTreeList::ScrollTo(int offset) {
  CRect client;
  GetClientRect(&client);
  int minPos = 0, maxPos = 0;
  GetScrollRange(SB_VERT, &minPos, &maxPos);
  offset = std::max(offset, minPos);
  offset = std::min(offset, maxPos - (client.Height() + 1));
  // Comes last because short content makes the upper limit negative. With a client height of 200,
  // a total of 315 allows up to 315 - 201 = 114, while a total of 100 gives -101 and ends at 0.
  offset = std::max(offset, 0);
  m_otOption->SetScrollOffset(offset);
  SetScrollPos(SB_VERT, offset, TRUE);
  Invalidate();
  UpdateWindow();
}

void COptionTreeList::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!m_otOption) return CWnd::OnVScroll(code, pos, bar);
  CRect client;
  GetClientRect(&client);
  int offset = m_otOption->GetScrollOffset();
  switch (code) {
    case SB_LINEUP:
      offset -= kLineStepPx;
      break;
    case SB_LINEDOWN:
      offset += kLineStepPx;
      break;
    case SB_PAGEUP:
      offset -= client.Height() + 1;
      break;
    case SB_PAGEDOWN:
      offset += client.Height() + 1;
      break;
    case SB_THUMBTRACK:
      offset = int(pos);
      break;
    // Other codes keep the offset, yet still pass through ScrollTo and repaint.
    default:
      break;
  }
  ScrollTo(offset);
}

BOOL COptionTreeList::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  if (!m_otOption) return CWnd::OnMouseWheel(flags, delta, screenPoint);
  CRect client;
  GetClientRect(&client);
  int minPos = 0, maxPos = 0;
  GetScrollRange(SB_VERT, &minPos, &maxPos);
  // Content lower than the window ignores the wheel. Otherwise one message moves one line of 21
  // pixels; only the sign of delta counts, not its size.
  if (maxPos - minPos >= client.Height()) {
    SetFocus();
    OnVScroll(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
  }
  return TRUE;
}

BOOL COptionTreeList::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_otOption && hitTest == HTCLIENT) {
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    switch (m_otOption->HitTest(point)) {
      case OTHT_DIVIDER:
        SetCursor(LoadCursor(IDC_SPLITHORZ));
        return TRUE;
      case OTHT_EXPANDBOX:
        SetCursor(LoadCursor(IDC_HAND));
        return TRUE;
      default:
        break;
    }
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

// Reads the visible list, so it is right only after a repaint that followed the change. Collapsing
// the parent of the focused row, for example, clears the focus and sends OTN_FOCUSCHANGED with a
// null item.
void COptionTreeList::CheckHiddenFocus() {
  CItem* focused = m_otOption->GetFocusedItem();
  if (!focused || m_otOption->IsInVisibleList(focused)) return;
  focused->Select(FALSE);
  m_otOption->SetFocusedItem(nullptr);
  m_otOption->Notify(OTN_FOCUSCHANGED, nullptr);
  Invalidate();
  UpdateWindow();
}

void COptionTreeList::ToggleExpand(CItem* item) {
  // A non-zero answer is a veto and leaves the row as it is.
  if (m_otOption->Notify(OTN_EXPANDING, item)) return;
  item->Expand(!item->IsExpanded());
  UpdateScrollRange();
  Invalidate();
  UpdateWindow();
  CheckHiddenFocus();
}

void COptionTreeList::SizeColumnToLabels() {
  CRect client;
  GetClientRect(&client);
  // Uses the label rectangles of the last paint and keeps 25 pixels for the values. With a client
  // width of 300, a widest label ending at 120 gives 125, and one ending at 290 gives 275.
  m_otOption->SetColumn(std::min(client.right - 25, m_otOption->GetLargestVisibleLabel().right + OT_SPACE));
  m_otOption->UpdatedItems();
  Invalidate();
  UpdateWindow();
}

void COptionTreeList::OnLButtonDown(UINT flags, CPoint point) {
  if (InputBlocked()) return CWnd::OnLButtonDown(flags, point);
  SetFocus();
  const int hit = m_otOption->HitTest(point);
  CItem* item = m_otOption->FindItemAt(point);
  if (hit == OTHT_DIVIDER) {
    if (!m_otOption->Notify(OTN_DIVIDERCLICK, nullptr)) {
      m_bDragging = TRUE;
      // Capture brings the release here even when the button comes up outside the window; without
      // it the drag would not end.
      SetCapture();
      m_nDragPos = m_otOption->GetColumn();
      Invalidate();
      UpdateWindow();
    }
    return;
  }
  if (hit == OTHT_EXPANDBOX) {
    if (item && item->GetFirstChildItem() && !m_otOption->Notify(OTN_EXPANDING, item)) {
      item->Expand(!item->IsExpanded());
      UpdateScrollRange();
      Invalidate();
      UpdateWindow();
      CheckHiddenFocus();
    }
    return;
  }
  if (item) {
    // Read before the selection changes, so that a click on the row already focused sends no
    // OTN_FOCUSCHANGED.
    CItem* old = m_otOption->GetFocusedItem();
    m_otOption->SelectItems(nullptr, FALSE);
    item->Select(TRUE);
    if (item != old) m_otOption->Notify(OTN_FOCUSCHANGED, item);
    // Root-level rows are never activated by a click. The read-only test comes last, so
    // OTN_ACTIVATING goes out for read-only rows as well.
    if (hit == OTHT_ATTRIBUTE && !item->IsRootLevel() && !m_otOption->Notify(OTN_ACTIVATING, item) &&
        !item->IsReadOnly())
      item->Activate();
    m_otOption->SetFocusedItem(item);
  } else {
    m_otOption->SelectItems(nullptr, FALSE);
    m_otOption->SetFocusedItem(nullptr);
    m_otOption->Notify(OTN_FOCUSCHANGED, nullptr);
  }
  Invalidate();
  UpdateWindow();
}

void COptionTreeList::OnMouseMove(UINT flags, CPoint point) {
  if (m_bDragging) {
    m_nDragPos = point.x;
    Invalidate();
    UpdateWindow();
  }
  CWnd::OnMouseMove(flags, point);
}

void COptionTreeList::OnLButtonUp(UINT flags, CPoint point) {
  if (InputBlocked()) return CWnd::OnLButtonUp(flags, point);
  // The release that follows a double click also arrives here, with no drag running.
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  ReleaseCapture();
  CRect client;
  GetClientRect(&client);
  // Keeps both columns usable. With a client width of 300, a release at 30 gives 41 and one at 290
  // gives 275.
  const int column = point.x <= 40 ? 41 : std::min(int(point.x), client.right - 25);
  m_otOption->SetColumn(column);
  m_otOption->UpdatedItems();
  Invalidate();
  UpdateWindow();
}

// Windows sends this in place of the second button press, so the expand box is handled here too;
// otherwise every other quick click on it would be lost.
void COptionTreeList::OnLButtonDblClk(UINT flags, CPoint point) {
  if (InputBlocked()) return CWnd::OnLButtonDblClk(flags, point);
  const int hit = m_otOption->HitTest(point);
  CItem* item = m_otOption->FindItemAt(point);
  if (!item || !item->GetFirstChildItem()) {
    if (hit == OTHT_DIVIDER) SizeColumnToLabels();
    return;
  }
  switch (hit) {
    case OTHT_DIVIDER:
      SizeColumnToLabels();
      return;
    case OTHT_EXPANDBOX:
      ToggleExpand(item);
      return;
    case OTHT_ATTRIBUTE:
      // A root-level row takes no activation from a click, so its value area acts like its label
      // and toggles the row. On deeper rows a double click on the value does nothing here.
      if (!item->IsRootLevel()) return;
      [[fallthrough]];
    case OTHT_LABEL: {
      CItem* old = m_otOption->GetFocusedItem();
      m_otOption->SelectItems(nullptr, FALSE);
      // The focus is set before the notification here, but after it in OnLButtonDown, so a
      // receiver should go by the item it is handed.
      m_otOption->SetFocusedItem(item);
      item->Select(TRUE);
      if (item != old) m_otOption->Notify(OTN_FOCUSCHANGED, item);
      ToggleExpand(item);
      return;
    }
    default:
      return;
  }
}

void COptionTreeList::ActivateFocused() {
  CItem* focused = m_otOption->GetFocusedItem();
  if (focused && !focused->IsRootLevel() && !focused->IsReadOnly()) focused->Activate();
}

void COptionTreeList::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (InputBlocked()) return CWnd::OnKeyDown(vk, repeat, flags);
  CItem* focused = m_otOption->GetFocusedItem();
  // A null result from the selection call means no repaint.
  const auto redrawIf = [this](CItem* moved) {
    if (moved) {
      Invalidate();
      UpdateWindow();
    }
  };
  switch (vk) {
    case VK_TAB:
      if (focused && !focused->IsRootLevel()) {
        if (GetKeyState(VK_SHIFT) < 0)
          m_otOption->SelectPrevVisible();
        else
          m_otOption->SelectNextVisible();
        // Reads the focus anew, so it acts on the row focused after the move and not on the one
        // held in `focused`.
        ActivateFocused();
      }
      Invalidate();
      UpdateWindow();
      return;
    case VK_RETURN:
      ActivateFocused();
      return;
    case VK_END:
      redrawIf(m_otOption->SelectLastVisible());
      return;
    case VK_HOME:
      redrawIf(m_otOption->SelectFirstVisible());
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      if (!focused) return;
      const bool left = vk == VK_LEFT;
      // Left closes an open row and Right opens a closed one; in other cases the key moves the
      // selection, so Right on an open row goes to the next visible row. The question is asked
      // first, even for rows without children, and a veto also leads to the move.
      if (!m_otOption->Notify(OTN_EXPANDING, focused) && focused->GetFirstChildItem() &&
          bool(focused->IsExpanded()) == left) {
        focused->Expand(!left);
        UpdateScrollRange();
        Invalidate();
        UpdateWindow();
        CheckHiddenFocus();
      } else {
        redrawIf(left ? m_otOption->SelectPrevVisible() : m_otOption->SelectNextVisible());
      }
      return;
    }
    case VK_UP:
      redrawIf(m_otOption->SelectPrevVisible());
      return;
    case VK_DOWN:
      redrawIf(m_otOption->SelectNextVisible());
      return;
    default:
      CWnd::OnKeyDown(vk, repeat, flags);
      return;
  }
}

// In a dialog, Tab, Return and the arrows would otherwise be taken for dialog navigation and not
// reach OnKeyDown.
UINT COptionTreeList::OnGetDlgCode() { return kOptionTreeDlgCode; }

void COptionTreeList::OnSetFocus(CWnd* oldWnd) {
  Invalidate();
  UpdateWindow();
  CWnd::OnSetFocus(oldWnd);
}

}  // namespace OptionTree
