#pragma once
// Geometry that page objects and sides share beyond the foundation's graphics helpers:
// the corners of turned frames, angle normalisation, bounds for coordinates read from
// files, and the rectangle helpers the sides clip with. Lengths are document units
// (tenths of a millimetre, y down), angles tenths of a degree with a positive angle
// turning counter-clockwise as seen on the page. "Rounded" means 0.5 added and truncated
// toward zero, also for negative values.
#include <cstdint>

#include "platform/GdiTypes.h"

// Intersection that also accepts rectangles that only touch: false (and `out` untouched)
// when they are apart, else `out` gets the intersection, which may be empty.
bool IntersectRectInclusive(const RECT& a, const RECT& b, RECT& out);
// `out` gets the smaller left and top and the larger right and bottom; always true.
bool UnionRectByValue(RECT a, RECT b, RECT& out);

namespace kv {

// 0..3599: the truncating remainder by 3600, raised by 3600 when negative.
int NormalizeAngle(int angle);
// trunc(v + 0.5), truncating toward zero.
int RoundHalfUp(double v);
// Truncation toward zero, held within the 32-bit range (NaN gives 0); for lengths
// computed from damaged frames.
inline int32_t TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Coordinates beyond 100 m on either side come only from damaged files; values read from
// files and archives are held within it, so that sums and widths cannot overflow.
constexpr int32_t kMaxCoordinate = 1000000;
int32_t ClampCoordinate(int64_t v);

// The rectangle with left <= right and top <= bottom.
inline CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

// A picture of w x h pixels fitted into the rectangle keeping its aspect and centred,
// each edge truncated; the rectangle itself for an empty picture.
CRect FitCentred(const CRect& rect, double w, double h);

// The rectangle moved the least way that puts it wholly inside `area`; one larger than
// the area is first made smaller about its centre, keeping its proportions, until it fits.
CRect KeepInside(const CRect& rect, const CRect& area);

// The four corners of the rectangle turned about its centre, rounded; with angle 0 they
// are top-left, top-right, bottom-right, bottom-left.
void GetRotatedCorners(const RECT& rect, double angle, POINT corners[4]);

}  // namespace kv
