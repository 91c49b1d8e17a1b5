#pragma once
// Hit tests of closed polygons computed from their points, so that their cost follows the
// number of points and not the size of the shape. They answer as a polygon region of the
// same points would: a point (x, y) belongs to the polygon when it lies inside by the fill
// mode, with left and top edges inside and right and bottom edges outside.
#include "platform/GdiTypes.h"

namespace kv {

// fillMode ALTERNATE or WINDING; fewer than 3 points make an empty polygon. Coordinates
// are held within 27 bits, as regions hold them.
bool PolygonContainsPoint(const POINT* points, int count, int fillMode, POINT point);
// Whether any part of the rectangle (right and bottom exclusive, either orientation; an
// empty one meets nothing) lies inside the polygon. A sliver of the polygon thinner than
// a unit that crosses the rectangle counts as meeting it, though a region, which knows
// only whole units, may hold none of it there.
bool PolygonIntersectsRect(const POINT* points, int count, int fillMode, const RECT& rect);

}  // namespace kv
