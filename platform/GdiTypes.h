/*
 * Packs colours and provides small value types for geometry. Each class adds constructors and
 * operations to a plain struct but no data, and converts implicitly from that struct, so a
 * function taking the class also accepts the plain record. The rectangle methods either answer a
 * question or change the object in place; the test for emptiness decides how intersection and
 * union treat their rectangles.
 */
#pragma once
// Integer points, sizes, rectangles and colours as the drawing code has always used
// them: 32-bit signed coordinates; a rectangle's right and bottom edges are exclusive
// and a rectangle is kept as given (width and height may be negative) until someone
// normalises it. Colours are 0x00BBGGRR.
#include <algorithm>
#include <cstdint>

using COLORREF = uint32_t;

// Each byte is widened to 32 bits before it is shifted, and the top byte stays zero: RGB(255, 128,
// 0) gives 0x000080FF.
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t((c >> 16) & 0xFF); }

struct POINT {
  int32_t x;
  int32_t y;
};

struct SIZE {
  int32_t cx;
  int32_t cy;
};

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

class CPoint : public POINT {
 public:
  constexpr CPoint() : POINT{0, 0} {}
  constexpr CPoint(int32_t x_, int32_t y_) : POINT{x_, y_} {}
  constexpr CPoint(const POINT& p) : POINT(p) {}
  void Offset(int32_t dx, int32_t dy) {
    x += dx;
    y += dy;
  }
  constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
  constexpr CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
  constexpr CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
  CPoint& operator+=(const CPoint& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  CPoint& operator-=(const CPoint& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
};

class CSize : public SIZE {
 public:
  constexpr CSize() : SIZE{0, 0} {}
  constexpr CSize(int32_t cx_, int32_t cy_) : SIZE{cx_, cy_} {}
  constexpr CSize(const SIZE& s) : SIZE(s) {}
  constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  constexpr bool operator!=(const CSize& o) const { return !(*this == o); }
};

class CRect : public RECT {
 public:
  constexpr CRect() : RECT{0, 0, 0, 0} {}
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : RECT{l, t, r, b} {}
  constexpr CRect(const RECT& r) : RECT(r) {}
  // The size is added to the corner to give the exclusive edges: corner (10, 20) with size (5, 6)
  // ends at right 15 and bottom 26.
  constexpr CRect(const POINT& topLeft, const SIZE& size)
      : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr CSize Size() const { return CSize(Width(), Height()); }
  constexpr CPoint TopLeft() const { return CPoint(left, top); }
  constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division rounds towards zero, so edges -3 and 0 give -1.
  constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Empty: no area, which includes rectangles given right-to-left or bottom-to-top.
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // Stricter than empty: (3, 3, 3, 3) has no area but is not null.
  constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Of two rectangles that share an edge, only one contains a point on it. A rectangle with
  // reversed edges contains no point until it is normalised.
  constexpr bool PtInRect(const POINT& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }

  void SetRect(int32_t l, int32_t t, int32_t r, int32_t b) { *this = CRect(l, t, r, b); }
  void SetRectEmpty() { *this = CRect(); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  void OffsetRect(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
  // Both opposite edges move, so the width changes by twice dx. Negative values shrink the
  // rectangle and can push its edges past each other.
  void InflateRect(int32_t dx, int32_t dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  void DeflateRect(int32_t dx, int32_t dy) { InflateRect(-dx, -dy); }
  // Both take normalised rectangles; an empty intersection leaves an all-zero rectangle.
  bool IntersectRect(const RECT& a, const RECT& b) {
    // Built apart from the object, so either argument may be the object itself. (0, 0, 10, 10)
    // with (5, 5, 20, 20) gives (5, 5, 10, 10).
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.IsRectEmpty()) r.SetRectEmpty();
    *this = r;
    return !IsRectEmpty();
  }
  bool UnionRect(const RECT& a, const RECT& b) {
    const CRect ra(a), rb(b);
    // An empty rectangle is left out, so its position does not stretch the result.
    if (ra.IsRectEmpty()) {
      *this = rb;
    } else if (rb.IsRectEmpty()) {
      *this = ra;
    } else {
      *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
    }
    // Two empty inputs leave a copy of b, whose edges need not be zero; this brings the result to
    // the all-zero form.
    if (IsRectEmpty()) SetRectEmpty();
    return !IsRectEmpty();
  }

  constexpr bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};
