#pragma once
// A track bar that paints colour gradients behind its channel for given value ranges,
// keeps the tick marks black on top and lets the thumb be drawn over them. It can call
// a function of the caller's whenever it repaints with a new position.
#include <cstdint>
#include <vector>

#include "platform/ui/SliderCtrl.h"

class CDC;

class CSliderCtrlEx : public CSliderCtrl {
 public:
  struct clrRange {
    int nMin;
    int nMax;
    COLORREF strColor;
    COLORREF endColor;
  };
  // Called as (parameter 1, parameter 2, position, button down).
  using Callback = void (*)(uintptr_t param1, uintptr_t param2, int pos, BOOL buttonDown);

  CSliderCtrlEx();
  ~CSliderCtrlEx() override;

  // False (nothing added) when the range reaches outside the slider's range.
  bool AddColor(int nLow, int nHigh, COLORREF strColor, COLORREF endColor);
  void ClearColors();
  // A wider range removes the colour ranges first.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void SetCallback(Callback callback, uintptr_t param1, uintptr_t param2);
  void ClearCallback();
  // Sets the range again to its current values with redraw, so the control repaints.
  void Refresh();
  const std::vector<clrRange>& GetColors() const { return m_colorList; }

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void PaintColors(CDC* dc);

  std::vector<clrRange> m_colorList;
  bool m_bExtendColors = true;
  Callback m_callback = nullptr;
  uintptr_t m_p1 = 0;
  uintptr_t m_p2 = 0;
  bool m_bMouseDown = false;
  int m_nLastPos = -99999999;
};
