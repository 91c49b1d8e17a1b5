/*
 * Keeps a window's scroll range, page and position in step with the size of its content and moves
 * the content accordingly. SetScrollSizes and OnSize both lead to UpdateBars, which derives the
 * state of both axes from the total and client sizes. Scroll bar messages go through OnScroll and
 * the wheel through DoMouseWheel; both end in OnScrollBy, which limits the move, shifts the pixels
 * and stores the position. Painting reads the same position back to move the origin before OnDraw.
 * The position lives in the window's scroll state, not in a member.
 */
#include "platform/ui/ScrollView.h"

#include <QApplication>
#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CScrollView, CWnd)

const CSize CScrollView::sizeDefault(0, 0);

namespace {

// The mask leaves out SIF_POS, so the position in the structure is not applied; callers set it
// separately.
void SetAxisState(CWnd* wnd, int bar, int maximum, int page) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, maximum, UINT(std::max(page, 0)), 0, 0};
  wnd->SetScrollInfo(bar, &info, TRUE);
}

}  // namespace

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
  const int oldMode = mapMode_;
  mapMode_ = mapMode;
  totalLog_ = CSize(total.cx, total.cy < 0 ? -total.cy : total.cy);
  totalDev_ = totalLog_;
  pageDev_ = CSize(page.cx, page.cy < 0 ? -page.cy : page.cy);
  lineDev_ = CSize(line.cx, line.cy < 0 ? -line.cy : line.cy);
  // Defaults build on each other, so the page must be settled before the line: a total height of
  // 2000 gives a page of 200 and a line of 20.
  if (pageDev_.cx == 0) pageDev_.cx = totalDev_.cx / 10;
  if (pageDev_.cy == 0) pageDev_.cy = totalDev_.cy / 10;
  if (lineDev_.cx == 0) lineDev_.cx = pageDev_.cx / 10;
  if (lineDev_.cy == 0) lineDev_.cy = pageDev_.cy / 10;
  // Before the window exists the sizes are only stored; the first OnSize then works out the bars
  // from them.
  if (GetSafeHwnd()) {
    UpdateBars();
    if (oldMode != mapMode_) Invalidate(TRUE);
  }
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

// With a content of 1000 pixels and a client of 300, the range ends at 999 and the page is 300, so
// the limit is 999 - 299 = 700, which shows the last pixel at the client's edge.
int CScrollView::GetScrollLimit(int bar) const {
  int minPos = 0, maxPos = 0;
  GetScrollRange(bar, &minPos, &maxPos);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0};
  if (GetScrollInfo(bar, &info, SIF_PAGE)) maxPos -= std::max(int(info.nPage) - 1, 0);
  return maxPos;
}

void CScrollView::ScrollToDevicePosition(POINT point) {
  const CPoint before = GetDeviceScrollPosition();
  SetScrollPos(SB_HORZ, std::clamp(int(point.x), 0, std::max(GetScrollLimit(SB_HORZ), 0)));
  SetScrollPos(SB_VERT, std::clamp(int(point.y), 0, std::max(GetScrollLimit(SB_VERT), 0)));
  // Read back rather than assumed, so the pixels move by exactly what the scroll state accepted.
  // From 100 to 140 the content shifts by -40, that is upwards.
  const CPoint after = GetDeviceScrollPosition();
  if (after != before) ScrollWindow(before.x - after.x, before.y - after.y);
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar changes the client area and can bring OnSize back in here; the flag
  // ends that inner call at once.
  if (insideUpdate_ || !GetSafeHwnd()) return;
  insideUpdate_ = true;

  // The parent may lay us out first and tell the client area we will have.
  CSize client;
  RECT asked{0, 0, 0, 0};
  CWnd* parent = GetParent();
  // A nonzero answer means the parent has filled in the rectangle; its size is then taken as it is
  // and the bar passes below are skipped.
  const bool parentSays = parent && parent->SendMessage(WM_RECALCPARENT, 0, LPARAM(&asked)) != 0;
  auto measure = [this] {
    CRect rect;
    GetClientRect(&rect);
    return rect.Size();
  };
  if (parentSays) {
    client = CSize(asked.right - asked.left, asked.bottom - asked.top);
  } else {
    // The whole client area, without bars of our own.
    if (ShowsOwnScrollBars()) ShowScrollBar(SB_BOTH, FALSE);
    client = measure();
  }
  bool needH = totalDev_.cx > client.cx;
  bool needV = totalDev_.cy > client.cy;
  if (ShowsOwnScrollBars() && !parentSays) {
    // A bar takes room from the other axis, which may then need its bar too.
    for (int pass = 0; pass < 3; ++pass) {
      // A need only ever turns from false to true, so the passes cannot swing back and forth.
      // Content of 300 x 600 in a client of 310 x 500 needs only the vertical bar at first; if
      // that bar takes 16 pixels, 294 remain and the second pass shows the horizontal one too.
      ShowScrollBar(SB_HORZ, needH);
      ShowScrollBar(SB_VERT, needV);
      client = measure();
      const bool h = totalDev_.cx > client.cx, v = totalDev_.cy > client.cy;
      if (h == needH && v == needV) break;
      needH = needH || h;
      needV = needV || v;
    }
  }
  CPoint move = GetDeviceScrollPosition();
  // After the client grows, the old position may lie past the end: content 1000, client now 400
  // and position 700 gives 600.
  move.x = needH ? std::min<int>(move.x, totalDev_.cx - client.cx) : 0;
  move.y = needV ? std::min<int>(move.y, totalDev_.cy - client.cy) : 0;

  // An axis that needs no scrolling keeps an empty range, so nothing scrolls it.
  const CPoint before = GetDeviceScrollPosition();
  // The maximum is inclusive, hence the total less one. The old position was read before this, so
  // that a position changed by the new range also counts in the shift below.
  SetAxisState(this, SB_HORZ, needH ? totalDev_.cx - 1 : 0, needH ? client.cx : 0);
  SetAxisState(this, SB_VERT, needV ? totalDev_.cy - 1 : 0, needV ? client.cy : 0);
  SetScrollPos(SB_HORZ, std::max<int>(move.x, 0));
  SetScrollPos(SB_VERT, std::max<int>(move.y, 0));
  const CPoint after = GetDeviceScrollPosition();
  if (after != before) ScrollWindow(before.x - after.x, before.y - after.y);

  if (!ShowsOwnScrollBars()) ShowScrollBar(SB_BOTH, FALSE);
  insideUpdate_ = false;
}

BOOL CScrollView::OnScrollBy(CSize amount, BOOL doScroll) {
  // An axis without its bar style is dropped here, whoever asks for the move.
  if (!CanScrollAxis(SB_VERT)) amount.cy = 0;
  if (!CanScrollAxis(SB_HORZ)) amount.cx = 0;
  const CPoint before = GetDeviceScrollPosition();
  // 64 bits: a wheel or a caller may ask for any amount.
  const long long x = std::clamp<long long>(before.x + (long long)amount.cx, 0, std::max(GetScrollLimit(SB_HORZ), 0));
  const long long y = std::clamp<long long>(before.y + (long long)amount.cy, 0, std::max(GetScrollLimit(SB_VERT), 0));
  if (x == before.x && y == before.y) return FALSE;
  // By now it is known that something would move, which is all a caller without doScroll wants to
  // hear.
  if (!doScroll) return TRUE;
  ScrollWindow(before.x - int(x), before.y - int(y));
  if (x != before.x) SetScrollPos(SB_HORZ, int(x));
  if (y != before.y) SetScrollPos(SB_VERT, int(y));
  return TRUE;
}

bool CScrollView::CanScrollAxis(int bar) const {
  return (GetStyle() & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll) {
  const CPoint before = GetDeviceScrollPosition();
  // Gives the wanted position without limiting it; OnScrollBy does that. Codes not listed, such as
  // the filler 0xFF, SB_THUMBPOSITION and SB_ENDSCROLL, keep the current position and so move
  // nothing.
  auto step = [&](UINT code, int current, int line, int page, int bar) -> int {
    switch (code) {
      case SB_TOP: return 0;
      case SB_BOTTOM: return GetScrollLimit(bar);
      case SB_LINEUP: return current - line;
      case SB_LINEDOWN: return current + line;
      case SB_PAGEUP: return current - page;
      case SB_PAGEDOWN: return current + page;
      case SB_THUMBTRACK: return int(pos);
      default: return current;
    }
  };
  const int x = step(scrollCode & 0xFF, before.x, lineDev_.cx, pageDev_.cx, SB_HORZ);
  const int y = step((scrollCode >> 8) & 0xFF, before.y, lineDev_.cy, pageDev_.cy, SB_VERT);
  const BOOL moved = OnScrollBy(CSize(x - before.x, y - before.y), doScroll);
  if (moved && doScroll) UpdateWindow();
  return moved;
}

void CScrollView::CheckScrollBars(BOOL& hasHorzBar, BOOL& hasVertBar) const {
  hasHorzBar = (GetStyle() & WS_HSCROLL) != 0;
  hasVertBar = (GetStyle() & WS_VSCROLL) != 0;
}

int CScrollView::GetMouseScrollLines() {
  static const int lines = [] {
    // The first call fixes the value for the run, so a call before the application object exists
    // settles it at 3.
    const int asked = QCoreApplication::instance() ? QApplication::wheelScrollLines() : 0;
    return asked > 0 ? asked : 3;
  }();
  return lines;
}

// Turning the wheel away gives a positive delta and must move towards the top, hence the sign
// change: a delta of 120 with 3 lines of 20 pixels scrolls by -60.
BOOL CScrollView::DoMouseWheel(UINT, short delta, CPoint) {
  BOOL hasH = FALSE, hasV = FALSE;
  CheckScrollBars(hasH, hasV);
  if (!hasH && !hasV) return FALSE;
  // The desktop gives lines only (no "one page per notch" setting).
  const int lines = MulDiv(-delta, GetMouseScrollLines(), WHEEL_DELTA);
  BOOL moved;
  if (hasV) {
    const int displacement = std::min(lines * lineDev_.cy, pageDev_.cy);
    moved = OnScrollBy(CSize(0, displacement), TRUE);
  } else {
    const int displacement = std::min(lines * lineDev_.cx, pageDev_.cx);
    moved = OnScrollBy(CSize(displacement, 0), TRUE);
  }
  if (moved) UpdateWindow();
  return moved;
}

void CScrollView::OnPrepareDC(CDC* dc) {
  dc->SetMapMode(MM_TEXT);
  const CPoint pos = GetDeviceScrollPosition();
  // At scroll position 100 the content point y = 150 is drawn at client y = 50, so OnDraw can work
  // in content coordinates.
  dc->SetViewportOrg(-pos.x, -pos.y);
}

int CScrollView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Nothing to scroll until the view is given its size.
  SetAxisState(this, SB_HORZ, 0, 0);
  SetAxisState(this, SB_VERT, 0, 0);
  return 0;
}

void CScrollView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  UpdateBars();
}

// Packs the code for OnScroll with 0xFF for the other axis: SB_LINEDOWN becomes 0xFF01 here and
// 0x01FF in the vertical handler.
void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*) { OnScroll((code & 0xFF) | 0xFF00, pos, TRUE); }

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*) { OnScroll(0xFF | ((code & 0xFF) << 8), pos, TRUE); }

BOOL CScrollView::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  // With Shift or Control held the wheel is not a scroll request here and goes to the base class.
  if (flags & (MK_SHIFT | MK_CONTROL)) return CWnd::OnMouseWheel(flags, delta, screenPoint);
  return DoMouseWheel(flags, delta, screenPoint);
}
