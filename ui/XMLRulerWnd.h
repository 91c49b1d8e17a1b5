#pragma once
// Rulers beside a scrolled page. The owner says where the value 0 lies, how far the page
// is scrolled, the distance between two ticks in document units and how many pixels one
// document unit takes; the ruler paints ticks every so many pixels, a label on every
// fourth, and a marker line at the mouse position.
//
// The marker is part of the ruler's picture: the ruler keeps its position and paints
// the line last; moving it repaints the old and the new line.
#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "ui/XMLDibWnd.h"

class CXMLRulerWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CXMLRulerWnd)

 public:
  // No marker yet: far outside every window.
  static constexpr int kNoMarker = INT_MIN + 1;

  // The ruler of a "rulerwnd" element, a visible child of `parent`; null when its
  // window cannot be made.
  static CXMLRulerWnd* CreateFromNode(CWnd* parent, const XmlElement& element);

  // The label font from the skin's "fontname" and "fontsize"; none without a skin node.
  virtual void LoadFont();

  bool IsVertical() const { return vertical_; }
  void SetVertical(bool vertical) { vertical_ = vertical; }
  // Pixel position of the value 0 before scrolling; repaints.
  void SetScrollOffset(int zeroPx);
  // Distance between two ticks in document units; repaints.
  void SetZoom(int tickStep);
  // Pixels scrolled; repaints.
  void SetOrigin(int scrolledPx);
  // Pixels per document unit; no repaint.
  void SetUnitScale(double pixelsPerUnit) { unitScale_ = pixelsPerUnit; }
  // Moves the marker line; without `force` nothing happens when it is already there.
  void SetMarker(int position, bool force);

  int GetTickStep() const { return tickStep_; }
  int GetZeroPosition() const { return zeroPx_; }
  int GetScrolledPx() const { return scrolledPx_; }
  double GetUnitScale() const { return unitScale_; }
  int GetMarker() const { return marker_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;

  // Ticks every `spacingPx` pixels (positions truncated), a label from `label` on every
  // fourth, the edge line, all in black with the label font; then the marker.
  void PaintScale(CDC& dc, double spacingPx, const std::function<std::string(long long k)>& label);
  // The marker line's rectangle for a position.
  CRect MarkerRect(int position) const;

  std::unique_ptr<CFont> font_;
  bool vertical_ = false;
  int tickStep_ = 100;
  int zeroPx_ = 0;
  int scrolledPx_ = 0;
  int labelDivisor_ = 1;
  double unitScale_ = 1.0;
  int marker_ = kNoMarker;
};

// The ruler of the print preview: grey, without skin look, its labels in the user's
// length unit with two decimals.
class CPreviewRulerWnd : public CXMLRulerWnd {
  DECLARE_DYNAMIC(CPreviewRulerWnd)

 public:
  // `toUserUnits` turns document units (tenths of a millimetre) into the user's unit.
  explicit CPreviewRulerWnd(std::function<double(double)> toUserUnits);

  void LoadFont() override;
  void SetBackgroundColor(COLORREF color) { background_ = color; }

 protected:
  void OnPaint() override;

 private:
  std::function<double(double)> toUserUnits_;
  COLORREF background_ = 0xAAAAAA;
};
