/*
 * Turns a drag into a value: the pointer's offset gives a new leading edge, range_ limits it to
 * the pixel range and converts it, and the host or the host's parent is told. SetPos and
 * SetPosQuietly go the other way, from value to pixel.
 */
#include "ui/XMLSliderButton.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXMLSliderButton, CXMLBitmapButton)

void CXMLSliderButton::SetRange(int minimum, int maximum) { range_.SetRange(minimum, maximum); }

int CXMLSliderButton::GetLeadingEdge() const { return kv::ThumbLeadingEdge(*this, vertical_); }

bool CXMLSliderButton::MoveEdgeTo(int edge) { return kv::MoveThumbEdge(*this, edge, vertical_, false); }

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
    // Both points are in the thumb's own client coordinates and the thumb moves along, so
    // dragStart_ stays as it is: pressed at 8 with the edge at 100, a pointer at 15 moves the edge
    // to 107 and is then at 8 again.
    const int offset = vertical_ ? point.y - dragStart_.y : point.x - dragStart_.x;
    const int edge = range_.ClampPixel(GetLeadingEdge() + offset);
    const HWND self = GetSafeHwnd();
    const bool moved = MoveEdgeTo(edge);
    // Stored before the host is told, so GetPos already gives the new value during the message.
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
