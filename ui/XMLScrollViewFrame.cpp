/*
 * Holds the view, bars and rulers that the skin creates as children, and passes state between
 * them. OnCreate sorts the children by type into cached pointers; the getters hand one out only
 * while it is still in the child list, so the other methods ask the getters each time. Scroll
 * state comes from the view through UpdateScrollBars, SetRulerScrollPos and ShowMousePosition, and
 * user scrolling goes to it as WM_HSCROLL or WM_VSCROLL. Layout has to come before the ruler
 * offsets, which are measured from the view's place.
 */
#include "ui/XMLScrollViewFrame.h"

#include <algorithm>

#include "platform/Text.h"

#include "ui/XMLRulerWnd.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLWndData.h"

IMPLEMENT_DYNAMIC(CXMLScrollViewFrame, CXMLDibWnd)

namespace {

CXMLScrollViewFrame::ViewFactory& Views() {
  // Built on first use, so SetViewFactory may be called before this file's own statics are set up.
  // Until a factory is installed the function is empty and CreateWindowFromNode makes no view.
  static CXMLScrollViewFrame::ViewFactory factory;
  return factory;
}

}  // namespace

void CXMLScrollViewFrame::SetViewFactory(ViewFactory factory) { Views() = std::move(factory); }

CXMLScrollViewFrame::~CXMLScrollViewFrame() = default;

bool CXMLScrollViewFrame::HoldsChild(const CWnd* child) const {
  // Compares addresses without reading through the pointer, so it may be asked about a child that
  // has already deleted itself.
  const std::vector<CWnd*> children = GetChildList();
  return std::find(children.begin(), children.end(), child) != children.end();
}

CXMLScrollView* CXMLScrollViewFrame::GetView() const { return view_ && HoldsChild(view_) ? view_ : nullptr; }

CXMLRulerWnd* CXMLScrollViewFrame::GetRuler(bool vertical) const {
  CXMLRulerWnd* ruler = vertical ? vRuler_ : hRuler_;
  return ruler && HoldsChild(ruler) ? ruler : nullptr;
}

CRect CXMLScrollViewFrame::ChildRect(CWnd* child) const {
  CRect rect;
  child->GetWindowRect(&rect);
  ScreenToClient(&rect);
  return rect;
}

CWnd* CXMLScrollViewFrame::CreateWindowFromNode(const XmlElement& element) {
  if (!element || !kv::EqualsNoCase(GetTagName(element), "scrollview")) return nullptr;
  const ViewFactory& factory = Views();
  CXMLScrollView* view = factory ? factory(kv::skin::TextAttr(element, "class")) : nullptr;
  if (!view) return nullptr;
  // Set before Create, since the view's OnCreate builds its controls and zones only when it has a
  // skin node.
  view->SetSkinNode(element);
  view->SetSize(GetSize().cx, GetSize().cy);
  CRect client;
  GetClientRect(&client);
  const std::string text = GetWindowText();
  if (!view->Create(nullptr, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, client, this,
                    UINT(GetDlgCtrlID()))) {
    // Never had a window: it cannot have deleted itself.
    delete view;
    return nullptr;
  }
  return view;
}

int CXMLScrollViewFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPSIBLINGS);
  for (CWnd* child : GetChildList()) {
    if (auto* ruler = dynamic_cast<CXMLRulerWnd*>(child)) {
      (ruler->IsVertical() ? vRuler_ : hRuler_) = ruler;
    } else if (auto* bar = dynamic_cast<CXMLScrollBar*>(child)) {
      (bar->IsVertical() ? vBar_ : hBar_) = bar;
    } else if (auto* view = dynamic_cast<CXMLScrollView*>(child)) {
      view_ = view;
      viewOrigin_ = ChildRect(view).TopLeft();
    }
  }
  // The skin lays bars and rulers over the view's edges: they stay on top of it, for the
  // mouse too, wherever the view stands among the skin's elements.
  if (view_) view_->SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Rulers start hidden.
  ShowRulers(false);
  return 0;
}

void CXMLScrollViewFrame::ShowRulers(bool show) {
  // rulersShown_ starts out true, so the ShowRulers(false) in OnCreate gets past this test, hides
  // the rulers and lays out.
  if (show == rulersShown_) return;
  // Set before RecalcLayout, which goes by this flag and not by whether the ruler windows are
  // visible.
  rulersShown_ = show;
  for (CXMLRulerWnd* ruler : {GetRuler(false), GetRuler(true)})
    if (ruler) ruler->ShowWindow(show ? SW_SHOW : SW_HIDE);
  RecalcLayout();
}

CXMLScrollBar* CXMLScrollViewFrame::GetScrollBar(int axis) const {
  CXMLScrollBar* bar = axis == 0 ? hBar_ : axis == 1 ? vBar_ : nullptr;
  return bar && HoldsChild(bar) ? bar : nullptr;
}

void CXMLScrollViewFrame::GetScrollBarVisibility(bool& horizontal, bool& vertical) const {
  CXMLScrollBar* h = GetScrollBar(0);
  CXMLScrollBar* v = GetScrollBar(1);
  // Both results are false while the frame itself is hidden, because IsWindowVisible takes the
  // parents into account.
  horizontal = h && h->IsWindowVisible();
  vertical = v && v->IsWindowVisible();
}

void CXMLScrollViewFrame::UpdateScrollBars(int horizontalMax, int verticalMax, CPoint position) {
  auto update = [](CXMLScrollBar* bar, int maximum, int pos) {
    if (!bar) return;
    bar->ShowWindow(maximum >= 1 ? SW_SHOW : SW_HIDE);
    // The range goes in before the position so that the thumb is placed by the new one: with an
    // old range of 0 to 100, a position of 300 would stop it at the end.
    bar->SetRange(0, maximum);
    bar->SetPos(pos);
  };
  update(GetScrollBar(1), verticalMax, position.y);
  update(GetScrollBar(0), horizontalMax, position.x);
  RecalcLayout();
  UpdateRulerOffsets();
}

void CXMLScrollViewFrame::RecalcLayout() {
  CRect client;
  GetClientRect(&client);
  int stripWidth = 0, stripHeight = 0;
  if (rulersShown_) {
    CRect r;
    if (CXMLRulerWnd* h = GetRuler(false)) {
      h->GetClientRect(&r);
      stripHeight = r.Height();
    }
    if (CXMLRulerWnd* v = GetRuler(true)) {
      v->GetClientRect(&r);
      stripWidth = r.Width();
    }
  }
  // Rulers 20 pixels thick in a client area of 800 by 600 leave the view 780 by 580 at (20, 20).
  // When the frame is narrower than the ruler, the max makes the width 0 instead of negative.
  const CRect viewRect(stripWidth, stripHeight, std::max(client.right, stripWidth),
                       std::max(client.bottom, stripHeight));
  if (CXMLScrollView* view = GetView())
    view->SetWindowPos(nullptr, viewRect.left, viewRect.top, viewRect.Width(), viewRect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
  viewOrigin_ = viewRect.TopLeft();
}

void CXMLScrollViewFrame::SetRulerOffset(int x, int y) {
  rulerOffset_ = CPoint(x, y);
  UpdateRulerOffsets();
}

void CXMLScrollViewFrame::UpdateRulerOffsets() {
  CXMLScrollView* view = GetView();
  if (!view) return;
  // The offset is turned from the view's edge to the ruler's own: an offset of 10 with the view at
  // 20 and the ruler at 0 gives 30.
  const CRect viewRect = ChildRect(view);
  if (CXMLRulerWnd* v = GetRuler(true)) v->SetScrollOffset(rulerOffset_.y + viewRect.top - ChildRect(v).top);
  if (CXMLRulerWnd* h = GetRuler(false)) h->SetScrollOffset(rulerOffset_.x + viewRect.left - ChildRect(h).left);
}

void CXMLScrollViewFrame::SetRulerScrollPos(int x, int y) {
  if (CXMLRulerWnd* v = GetRuler(true)) v->SetOrigin(y);
  if (CXMLRulerWnd* h = GetRuler(false)) h->SetOrigin(x);
}

void CXMLScrollViewFrame::SetRulerZoom(int horizontal, int vertical) {
  if (CXMLRulerWnd* v = GetRuler(true)) v->SetZoom(vertical);
  if (CXMLRulerWnd* h = GetRuler(false)) h->SetZoom(horizontal);
}

void CXMLScrollViewFrame::SetRulerUnitScale(double horizontal, double vertical) {
  if (CXMLRulerWnd* v = GetRuler(true)) v->SetUnitScale(vertical);
  if (CXMLRulerWnd* h = GetRuler(false)) h->SetUnitScale(horizontal);
}

void CXMLScrollViewFrame::ShowMousePosition(CPoint viewPoint) {
  // viewOrigin_ is where the last layout put the view: a point at 50, with the view at 20 and the
  // ruler at 0, is marked at 70.
  if (CXMLRulerWnd* v = GetRuler(true)) v->SetMarker(viewPoint.y + viewOrigin_.y - ChildRect(v).top, false);
  if (CXMLRulerWnd* h = GetRuler(false)) h->SetMarker(viewPoint.x + viewOrigin_.x - ChildRect(h).left, false);
}

void CXMLScrollViewFrame::OnLButtonDown(UINT flags, CPoint point) {
  // The point stays in the frame's client coordinates.
  if (CXMLScrollView* view = GetView()) view->OnFrameLButtonDown(flags, point);
}

void CXMLScrollViewFrame::OnLButtonUp(UINT flags, CPoint point) {
  if (CXMLScrollView* view = GetView()) view->OnFrameLButtonUp(flags, point);
}

void CXMLScrollViewFrame::OnMouseMove(UINT flags, CPoint point) {
  if (CXMLScrollView* view = GetView()) view->OnMouseMove(flags, point);
}

void CXMLScrollViewFrame::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CXMLDibWnd::OnHScroll(code, pos, bar);
  // The message alone tells the view the axis, so lParam names no bar.
  if (CXMLScrollView* view = GetView()) view->SendMessage(WM_HSCROLL, MAKEWPARAM(int(code), int(pos)), 0);
}

void CXMLScrollViewFrame::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  CXMLDibWnd::OnVScroll(code, pos, bar);
  if (CXMLScrollView* view = GetView()) view->SendMessage(WM_VSCROLL, MAKEWPARAM(int(code), int(pos)), 0);
}

void CXMLScrollViewFrame::OnSize(UINT type, int cx, int cy) {
  CXMLDibWnd::OnSize(type, cx, cy);
  // Comes after the base class, so that this layout has the last word over a view that its
  // ApplyLayoutFunction has put at (0, 0) in the frame's full size.
  RecalcLayout();
}

void CXMLScrollViewFrame::OnShowWindow(BOOL show, UINT status) {
  CXMLDibWnd::OnShowWindow(show, status);
  if (CXMLScrollView* view = GetView()) view->OnFrameShowWindow(show, status);
}
