#pragma once
// The thumb of the skinned scroll bar and of the skinned slider window: a skinned bitmap
// button its host window places as a child. It moves itself along one axis while it is
// dragged and turns its place into a value.
//
// While dragged it either sends its host WM_SLIDERBUTTON_POS (value, 0) at every step, or,
// without notify-while-dragging, posts the host's parent one WM_HSCROLL/WM_VSCROLL
// (SB_THUMBTRACK with the value, host window) at the release. A release always posts the
// host WM_COMMAND with the thumb's id, as every skinned button does.
#include "ui/SliderThumbRange.h"
#include "ui/XMLBitmapButton.h"

constexpr UINT WM_SLIDERBUTTON_POS = WM_USER + 212;

class CXMLSliderButton : public CXMLBitmapButton {
  DECLARE_DYNAMIC(CXMLSliderButton)

 public:
  CXMLSliderButton() { range_.pixelMax = 500; }

  void SetPixelRange(int minimum, int maximum) {
    range_.pixelMin = minimum;
    range_.pixelMax = maximum;
  }
  // Ignored when the maximum lies below the minimum.
  void SetRange(int minimum, int maximum);
  void SetVertical(bool vertical) { vertical_ = vertical; }
  void SetNotifyWhileDragging(bool notify) { notifyWhileDragging_ = notify; }
  bool IsVertical() const { return vertical_; }
  int GetPos() const { return pos_; }
  // Moves the thumb to the value and tells the host's parent; a value outside the range
  // is clamped into it and moves nothing.
  void SetPos(int value);
  // Clamps the value into the range and moves the thumb there, telling nobody.
  void SetPosQuietly(int value);
  const kv::SliderThumbRange& GetThumbRange() const { return range_; }
  // The leading edge in the host's client coordinates.
  int GetLeadingEdge() const;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  // Moves the leading edge; false when it stayed where it was.
  bool MoveEdgeTo(int edge);
  UINT ScrollMessage() const { return vertical_ ? WM_VSCROLL : WM_HSCROLL; }

  kv::SliderThumbRange range_;
  int pos_ = 0;
  CPoint dragStart_;
  bool dragging_ = false;
  bool vertical_ = false;
  bool notifyWhileDragging_ = true;
};
