/*
 * Keeps a scroll view's position in step with the skinned bars and rulers of its frame. Scroll
 * messages from the frame go through ScrollBySkinCode to ScrollToPosition, while the wheel goes
 * through DoMouseWheel, with the frame's bar deciding in CanScrollAxis whether an axis may move.
 * UpdateSkinScrollBars works out the bar ranges from the total size and the client area, so it has
 * to run after either changes. Without such a frame the bar and ruler updates are skipped.
 */
#include "ui/XMLScrollView.h"

#include <algorithm>

#include "ui/XMLDibWnd.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLScrollViewFrame.h"

IMPLEMENT_DYNAMIC(CXMLScrollView, CScrollView)

CXMLScrollView::~CXMLScrollView() {
  // Deleted by someone else than its final destroy: still leave the frame's list.
  CXMLDibWnd::ChildDeleted(this);
}

CXMLScrollViewFrame* CXMLScrollView::GetFrame() const {
  return GetSafeHwnd() ? dynamic_cast<CXMLScrollViewFrame*>(GetParent()) : nullptr;
}

CXMLScrollBar* CXMLScrollView::GetFrameScrollBar(int axis) const {
  CXMLScrollViewFrame* frame = GetFrame();
  return frame ? frame->GetScrollBar(axis) : nullptr;
}

BOOL CXMLScrollView::ApplyLayoutFunction(const CSize&, const CSize& newParentSize) {
  if (GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, newParentSize.cx, newParentSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CXMLScrollView::UpdateSkinScrollBars() {
  CRect client;
  GetClientRect(&client);
  const CSize total = GetTotalSize();
  // Content of 1000 pixels in a client area of 400 gives a maximum of 600, while content that fits
  // gives 0, which makes the frame hide that bar.
  const int verticalMax = std::max(0, total.cy - client.Height());
  const int horizontalMax = std::max(0, total.cx - client.Width());
  if (CXMLScrollViewFrame* frame = GetFrame())
    frame->UpdateScrollBars(horizontalMax, verticalMax, GetScrollPosition());
}

void CXMLScrollView::SetViewSize(int width, int height) {
  ShowScrollBar(SB_BOTH, FALSE);
  SetScrollSizes(MM_TEXT, CSize(width, height));
  UpdateSkinScrollBars();
  // The background covers the whole scrollable area, never less than the window.
  CRect window;
  // Measured only after UpdateSkinScrollBars, because that makes the frame lay out again and can
  // resize this view.
  if (GetSafeHwnd()) GetClientRect(&window);
  ResizeZones(std::max(width, window.Width()), std::max(height, window.Height()));
}

BOOL CXMLScrollView::CreateControls() {
  kv::skin::ForEachChild(skinNode_, [this](const XmlElement& child) { CreateControlFromNode(child, TRUE); });
  return TRUE;
}

void CXMLScrollView::ScrollToPosition(POINT point) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds in
  // order.
  const CPoint clamped(std::clamp(int(point.x), 0, std::max(GetScrollLimit(SB_HORZ), 0)),
                       std::clamp(int(point.y), 0, std::max(GetScrollLimit(SB_VERT), 0)));
  ScrollToDevicePosition(clamped);
  if (CXMLScrollViewFrame* frame = GetFrame()) frame->SetRulerScrollPos(clamped.x, clamped.y);
}

bool CXMLScrollView::CanScrollAxis(int bar) const {
  // The frame's bar rules where there is one: a disabled bar stops the wheel.
  if (CXMLScrollBar* skinned = GetFrameScrollBar(bar == SB_VERT ? 1 : 0))
    return skinned->GetSafeHwnd() && skinned->IsWindowEnabled();
  return CScrollView::CanScrollAxis(bar);
}

BOOL CXMLScrollView::OnScrollBy(CSize amount, BOOL doScroll) {
  if (!CScrollView::OnScrollBy(amount, doScroll)) return FALSE;
  // A trial call moves nothing, so rulers and bars stay as they are.
  if (!doScroll) return TRUE;
  const CPoint now = GetScrollPosition();
  if (CXMLScrollViewFrame* frame = GetFrame()) frame->SetRulerScrollPos(now.x, now.y);
  UpdateSkinScrollBars();
  return TRUE;
}

void CXMLScrollView::CheckScrollBars(BOOL& hasHorzBar, BOOL& hasVertBar) const {
  CXMLScrollBar* h = GetFrameScrollBar(0);
  CXMLScrollBar* v = GetFrameScrollBar(1);
  // IsWindowVisible is also false while a parent window is hidden, so the bars of a hidden frame
  // do not count.
  hasHorzBar = h && h->GetSafeHwnd() && h->IsWindowVisible();
  hasVertBar = v && v->GetSafeHwnd() && v->IsWindowVisible();
}

BOOL CXMLScrollView::PreTranslateMessage(MSG* msg) {
  if (toolTip_.GetSafeHwnd() && toolTip_.GetToolCount() > 0) toolTip_.RelayEvent(msg);
  return CScrollView::PreTranslateMessage(msg);
}

void CXMLScrollView::OnDraw(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  DrawZone(dc, clip);
}

int CXMLScrollView::OnCreate(LPCREATESTRUCT cs) {
  if (CScrollView::OnCreate(cs) == -1) return -1;
  if (toolTip_.Create(this, WS_VISIBLE)) toolTip_.Activate(TRUE);
  if (skinNode_) {
    CreateControls();
    LoadZones();
  }
  return 0;
}

// Reports the background as erased, so Windows does not paint it before OnDraw draws the zones.
BOOL CXMLScrollView::OnEraseBkgnd(CDC*) { return TRUE; }

void CXMLScrollView::OnNcDestroy() {
  CScrollView::OnNcDestroy();
  // The view deletes itself; it leaves its frame's list first.
  CXMLDibWnd::ChildDeleted(this);
  // The view must have been allocated with new, and nothing may touch a member after this line.
  delete this;
}

bool CXMLScrollView::ScrollBySkinCode(UINT code, UINT pos, bool vertical) {
  const CPoint now = GetScrollPosition();
  CPoint to = now;
  int& axis = vertical ? to.y : to.x;
  switch (code) {
    case 5: axis = int(pos); break;
    // From position 3 this gives -2, which ScrollToPosition brings back to 0.
    case 6: axis -= kArrowStepPx; break;
    case 7: axis += kArrowStepPx; break;
    default: return false;
  }
  ScrollToPosition(to);
  // For code 5 the position came from the bar itself, so only the arrow steps have to be written
  // back to it.
  if (code != 5) UpdateSkinScrollBars();
  return true;
}

void CXMLScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!ScrollBySkinCode(code, pos, false)) CScrollView::OnHScroll(code, pos, bar);
}

void CXMLScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!ScrollBySkinCode(code, pos, true)) CScrollView::OnVScroll(code, pos, bar);
}

void CXMLScrollView::OnMouseMove(UINT flags, CPoint point) {
  if (CXMLScrollViewFrame* frame = GetFrame()) frame->ShowMousePosition(point);
  CScrollView::OnMouseMove(flags, point);
}

BOOL CXMLScrollView::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  // FALSE leaves a wheel turn with Shift or Ctrl unhandled; other turns count as handled even when
  // DoMouseWheel scrolls nothing.
  if (flags & (MK_SHIFT | MK_CONTROL)) return FALSE;
  DoMouseWheel(flags, delta, screenPoint);
  return TRUE;
}
