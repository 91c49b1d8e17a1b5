#include "ui/XMLSliderButton.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXMLSliderButton, CXMLBitmapButton)

void CXMLSliderButton::SetRange(int minimum, int maximum) {
  if (maximum < minimum) return;
  range_.rangeMin = minimum;
  range_.rangeMax = maximum;
}

int CXMLSliderButton::GetLeadingEdge() const {
  if (!GetSafeHwnd()) return 0;
  CRect rect;
  GetWindowRect(&rect);
  if (CWnd* host = GetParent()) host->ScreenToClient(&rect);
  return vertical_ ? rect.top : rect.left;
}

bool CXMLSliderButton::MoveEdgeTo(int edge) {
  if (!GetSafeHwnd()) return false;
  CRect old;
  GetWindowRect(&old);
  CWnd* host = GetParent();
  if (host) host->ScreenToClient(&old);
  const int now = vertical_ ? old.top : old.left;
  if (edge == now) return false;
  const int x = vertical_ ? old.left : edge, y = vertical_ ? edge : old.top;
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOCOPYBITS);
  Invalidate(FALSE);
  UpdateWindow();
  if (host) {
    // The host repaints where the thumb stood.
    host->InvalidateRect(&old, TRUE);
    host->UpdateWindow();
  }
  return true;
}

void CXMLSliderButton::SetPosQuietly(int value) {
  pos_ = std::clamp(value, range_.rangeMin, std::max(range_.rangeMin, range_.rangeMax));
  MoveEdgeTo(range_.PixelOf(pos_));
}

void CXMLSliderButton::SetPos(int value) {
  if (value < range_.rangeMin || value > range_.rangeMax) {
    pos_ = value < range_.rangeMin ? range_.rangeMin : range_.rangeMax;
    return;
  }
  pos_ = value;
  MoveEdgeTo(range_.PixelOf(value));
  CWnd* host = GetParent();
  if (CWnd* target = host ? host->GetParent() : nullptr)
    target->PostMessage(ScrollMessage(), WPARAM(pos_), LPARAM(GetSafeHwnd()));
}

void CXMLSliderButton::OnLButtonDown(UINT flags, CPoint point) {
  dragStart_ = point;
  dragging_ = true;
  CXMLBitmapButton::OnLButtonDown(flags, point);
}

void CXMLSliderButton::OnMouseMove(UINT flags, CPoint point) {
  if (dragging_) {
    const int offset = vertical_ ? point.y - dragStart_.y : point.x - dragStart_.x;
    const int lo = std::min(range_.pixelMin, range_.pixelMax);
    const int edge = std::clamp(GetLeadingEdge() + offset, lo, std::max(lo, range_.pixelMax));
    const HWND self = GetSafeHwnd();
    const bool moved = MoveEdgeTo(edge);
    pos_ = range_.ValueOf(edge);
    if (moved && notifyWhileDragging_)
      if (CWnd* host = GetParent()) host->SendMessage(WM_SLIDERBUTTON_POS, WPARAM(pos_), 0);
    // The host may have destroyed the thumb while told.
    if (!IsWindow(self)) return;
  }
  CXMLBitmapButton::OnMouseMove(flags, point);
}

void CXMLSliderButton::OnLButtonUp(UINT flags, CPoint point) {
  dragging_ = false;
  if (!notifyWhileDragging_) {
    CWnd* host = GetParent();
    if (CWnd* target = host ? host->GetParent() : nullptr)
      target->PostMessage(ScrollMessage(), MAKEWPARAM(SB_THUMBTRACK, pos_), LPARAM(host->GetSafeHwnd()));
  }
  CXMLBitmapButton::OnLButtonUp(flags, point);
}
