/*
 * Does the rectangle and angle arithmetic for page objects. Sums that could exceed 32 bits are
 * done in double, and results come back to integers through a truncation that holds them in range.
 * KeepInside builds on FitCentred to shrink a rectangle before moving it.
 */
#include "pageobjects/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool IntersectRectInclusive(const RECT& a, const RECT& b, RECT& out) {
  const int32_t top = std::max(a.top, b.top);
  const int32_t bottom = std::min(a.bottom, b.bottom);
  const int32_t left = std::max(a.left, b.left);
  const int32_t right = std::min(a.right, b.right);
  // Strict comparisons let touching edges through: right 10 against left 10 gives a zero-width
  // result and true.
  if (bottom < top || right < left) return false;
  out = RECT{left, top, right, bottom};
  return true;
}

bool UnionRectByValue(RECT a, RECT b, RECT& out) {
  // Empty rectangles count too, unlike in the Win32 UnionRect: (0,0,0,0) with (10,10,20,20) gives
  // (0,0,20,20).
  out =
      RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
  return true;
}

namespace kv {

namespace {
constexpr double kPi = std::numbers::pi;

// Integers that come from doubles: trunc toward zero, with values beyond the 32-bit
// range (a damaged frame) held at its ends instead of overflowing.
int32_t ToInt(double v) {
  // Only NaN differs from itself. It would fail both range tests below and reach the cast, which
  // is undefined for it.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}
}  // namespace

int NormalizeAngle(int angle) {
  int r = angle % 3600;
  // The remainder takes the sign of the dividend: -450 stays -450 and becomes 3150 here.
  if (r < 0) r += 3600;
  return r;
}

int RoundHalfUp(double v) { return ToInt(v + 0.5); }

int32_t ClampCoordinate(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kMaxCoordinate, kMaxCoordinate)); }

void GetRotatedCorners(const RECT& rect, double angle, POINT corners[4]) {
  const double cx = (double(rect.left) + rect.right) / 2.0;
  const double cy = (double(rect.top) + rect.bottom) / 2.0;
  const double w = (double(rect.right) - rect.left) / 2.0;
  const double h = (double(rect.bottom) - rect.top) / 2.0;
  const double radius = std::sqrt(w * w + h * h);
  // The diagonal's angle from the vertical, in tenths of a degree. Zero height gives atan of
  // infinity, 900; only 0/0 needs the guard. A 40 x 40 square has f = 450, so at angle 0 the first
  // turn is 2250, pointing to the top left.
  const double f = (w == 0 && h == 0) ? 0.0 : std::atan(w / h) * 1800.0 / kPi;
  const double turns[4] = {angle + f + 1800, angle + 1800 - f, angle + f, angle + 3600 - f};
  for (int i = 0; i < 4; ++i) {
    const double t = turns[i] * kPi / 1800.0;
    corners[i].x = RoundHalfUp(std::sin(t) * radius + cx);
    corners[i].y = RoundHalfUp(std::cos(t) * radius + cy);
  }
}

CRect FitCentred(const CRect& rect, double w, double h) {
  if (!(w > 0) || !(h > 0)) return rect;
  // The smaller ratio decides: 200 x 100 in a 100 x 100 square at the origin gives 0.5, hence
  // (0,25,100,75).
  const double s = std::min(rect.Width() / w, rect.Height() / h);
  return CRect(TruncToInt((rect.left + rect.right - w * s) / 2), TruncToInt((rect.top + rect.bottom - h * s) / 2),
               TruncToInt((w * s + rect.left + rect.right) / 2), TruncToInt((h * s + rect.top + rect.bottom) / 2));
}

CRect KeepInside(const CRect& rect, const CRect& area) {
  CRect placed = Normalized(rect);
  const CRect room = Normalized(area);
  if (placed.Width() > room.Width() || placed.Height() > room.Height()) {
    // Shrinks within an area-sized box about the old centre. With area (0,0,100,100),
    // (50,0,250,100) becomes (100,25,200,75), and the shift below brings it to (0,25,100,75).
    const CPoint centre = placed.CenterPoint();
    const CRect around(centre.x - room.Width() / 2, centre.y - room.Height() / 2,
                       centre.x - room.Width() / 2 + room.Width(), centre.y - room.Height() / 2 + room.Height());
    placed = FitCentred(around, placed.Width(), placed.Height());
  }
  const auto shift = [](int low, int high, int lowest, int highest) {
    if (low < lowest) return lowest - low;
    if (high > highest) return highest - high;
    return 0;
  };
  placed.OffsetRect(shift(placed.left, placed.right, room.left, room.right),
                    shift(placed.top, placed.bottom, room.top, room.bottom));
  return placed;
}

}  // namespace kv
