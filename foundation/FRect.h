#pragma once
// Rectangles, sizes and points with fractional coordinates, so that repeated scaling
// of objects does not pile up integer rounding. Rectangles are kept as given: a left
// edge right of the right one (or a top below the bottom) means a mirrored rectangle.
#include "platform/GdiTypes.h"

struct CFPoint {
  double x = 0;
  double y = 0;

  CFPoint() = default;
  CFPoint(double x_, double y_) : x(x_), y(y_) {}
  CFPoint operator+(const CFPoint& o) const { return CFPoint(x + o.x, y + o.y); }
  CFPoint operator-(const CFPoint& o) const { return CFPoint(x - o.x, y - o.y); }
  CFPoint operator*(double f) const { return CFPoint(x * f, y * f); }
  CFPoint operator/(double f) const { return CFPoint(x / f, y / f); }
  bool operator==(const CFPoint& o) const { return x == o.x && y == o.y; }
};

class CFRect {
 public:
  CFRect() = default;
  explicit CFRect(const RECT& r) : top(r.top), bottom(r.bottom), left(r.left), right(r.right) {}
  CFRect(double l, double t, double r, double b) : top(t), bottom(b), left(l), right(r) {}
  CFRect(const CFRect&) = default;
  CFRect& operator=(const CFRect&) = default;
  virtual ~CFRect() = default;

  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  // Each coordinate truncated toward zero.
  CRect GetRect() const { return CRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)); }
  CFPoint CenterPoint() const { return CFPoint((right + left) / 2, (bottom + top) / 2); }
  void CopyFrom(const CFRect& other) {
    top = other.top;
    bottom = other.bottom;
    left = other.left;
    right = other.right;
  }

  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

class CFSize {
 public:
  CFSize() = default;
  CFSize(double cx_, double cy_) : cx(cx_), cy(cy_) {}
  explicit CFSize(const SIZE& s) : cx(s.cx), cy(s.cy) {}
  CFSize(const CFSize&) = default;
  CFSize& operator=(const CFSize&) = default;
  virtual ~CFSize() = default;

  double cx = 0;
  double cy = 0;
};
