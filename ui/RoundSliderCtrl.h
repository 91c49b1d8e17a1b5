#pragma once
// A track bar shown as a round dial: a shaded double rim, a pointer from the centre to
// the rim at the angle of the position and the position printed inside. The value wraps
// around at the ends of the range; the parent hears WM_HSCROLL as from any slider.
#include <string>

#include "platform/gfx/Region.h"
#include "platform/ui/SliderCtrl.h"

class CRoundSliderCtrl : public CSliderCtrl {
  DECLARE_DYNAMIC(CRoundSliderCtrl)

 public:
  CRoundSliderCtrl();
  ~CRoundSliderCtrl() override;

  virtual void SetTextFormat(const std::string& format);
  virtual std::string GetTextFormat() const;
  // The text format applied to the position; empty when the format is.
  virtual std::string FormatText();
  virtual void SetZeroAngle(int angle);
  virtual int GetZeroAngle() const;
  virtual void SetCounterClockwise(bool counterClockwise);
  virtual bool IsCounterClockwise() const;
  // Dial square, centre, radius and window region from the client size; the position
  // goes back to 0.
  virtual void RecalcLayout();
  // Sets the position from a client point; true when it changed.
  virtual bool SetPosFromPoint(CPoint point);
  // WM_HSCROLL to the parent with `code` and the position.
  virtual void Notify(UINT code);

  CPoint GetCentre() const { return m_ptCenter; }
  int GetRadius() const { return m_nRadius; }
  // The angle (degrees, clockwise from 12 o'clock) the position is shown at.
  int DisplayedAngle() const;

  // The 3-D colour of a rim pixel at (x, y) of a circle around `centre`: `upperLeft`
  // facing the upper left, `lowerRight` facing the lower right.
  static COLORREF RimColor(CPoint centre, int x, int y, COLORREF upperLeft, COLORREF lowerRight);

 protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;

 private:
  void SetUpDial();
  void DrawShadedCircle(CDC* dc, int radius, COLORREF upperLeft, COLORREF lowerRight) const;
  void RedrawNow();

  CPoint m_ptCenter;
  int m_nRadius = 0;
  CRgn m_rgn;
  int m_nZero = 0;
  bool m_bInverted = false;
  std::string m_strText = "%ld\xC2\xB0";
  int m_nKnobRadius = 5;
  int m_nPointerHead = 15;
  bool m_bDragging = false;
  bool m_bDragChanged = false;
};
