#include "foundation/PolygonHitTest.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/GdiDefs.h"

namespace kv {

namespace {

// Regions hold coordinates within 27 bits; so do these tests, and every product of two
// differences fits in 64 bits.
constexpr int64_t kPolygonCoordinateLimit = int64_t{1} << 27;

int64_t ClampPolygonCoordinate(int64_t v) {
  return std::clamp<int64_t>(v, -kPolygonCoordinateLimit, kPolygonCoordinateLimit);
}

// An edge with its upper end first; `direction` is +1 for an edge that runs downwards.
struct PolygonEdge {
  int64_t x0, y0, x1, y1;
  int direction;
};

// The edges that are not horizontal, into `edges` (its room is kept from call to call: a
// large shape's outline has thousands of points, and the tests run on every click).
void PolygonSlantedEdges(const POINT* points, int count, std::vector<PolygonEdge>& edges) {
  edges.clear();
  edges.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[(i + 1) % count];
    PolygonEdge e{ClampPolygonCoordinate(a.x), ClampPolygonCoordinate(a.y), ClampPolygonCoordinate(b.x),
                  ClampPolygonCoordinate(b.y), 1};
    if (e.y0 == e.y1) continue;
    if (e.y0 > e.y1) {
      std::swap(e.x0, e.x1);
      std::swap(e.y0, e.y1);
      e.direction = -1;
    }
    edges.push_back(e);
  }
}

int64_t PolygonFloorDiv(int64_t num, int64_t den) {
  const int64_t q = num / den;
  return (num % den != 0 && ((num < 0) != (den < 0))) ? q - 1 : q;
}

int64_t PolygonCeilDiv(int64_t num, int64_t den) { return -PolygonFloorDiv(-num, den); }

// Along a line of units, where the edges crossed so far change: from `at` on, `count`
// more edges and `winding` more direction.
struct PolygonScanEvent {
  int64_t at;
  int count;
  int winding;
};

// Whether some unit in [low, high] lies inside, after the events.
bool PolygonAnyUnitInside(std::vector<PolygonScanEvent>& events, int64_t low, int64_t high, int fillMode) {
  if (low > high) return false;
  std::sort(events.begin(), events.end(), [](const PolygonScanEvent& a, const PolygonScanEvent& b) { return a.at < b.at; });
  int count = 0, winding = 0;
  int64_t from = INT64_MIN;
  for (size_t i = 0;;) {
    const int64_t next = i < events.size() ? events[i].at : INT64_MAX;
    const bool inside = fillMode == WINDING ? winding != 0 : (count & 1) != 0;
    if (inside && from <= high && next > low) return true;
    if (i == events.size() || next > high) return false;
    from = next;
    for (; i < events.size() && events[i].at == next; ++i) {
      count += events[i].count;
      winding += events[i].winding;
    }
  }
}

// A row of units: an edge covers the row of its upper end but not of its lower end, and
// counts for every unit at or right of where it crosses the row.
void PolygonRowEvents(const std::vector<PolygonEdge>& edges, int64_t y, std::vector<PolygonScanEvent>& events) {
  events.clear();
  for (const PolygonEdge& e : edges) {
    if (y < e.y0 || y >= e.y1) continue;
    events.push_back({e.x0 + PolygonCeilDiv((y - e.y0) * (e.x1 - e.x0), e.y1 - e.y0), 1, e.direction});
  }
}

// A column of units, by the same rule as the rows: the rows on which the edge counts for
// this column. Only the rows from `first` to `last` are asked about: an edge that counts
// only above or only below them adds and takes away its count outside them, and is left out.
void PolygonColumnEvents(const std::vector<PolygonEdge>& edges, int64_t x, int64_t first, int64_t last,
                         std::vector<PolygonScanEvent>& events) {
  events.clear();
  for (const PolygonEdge& e : edges) {
    const int64_t dx = e.x1 - e.x0, dy = e.y1 - e.y0;
    const int64_t room = (x - e.x0) * dy;  // the edge counts where (y - y0) * dx <= room
    int64_t low = e.y0, high = e.y1 - 1;
    if (dx == 0) {
      if (room < 0) continue;
    } else if (dx > 0) {
      high = std::min(high, e.y0 + PolygonFloorDiv(room, dx));
    } else {
      low = std::max(low, e.y0 + PolygonCeilDiv(room, dx));
    }
    if (low > high || high < first || low > last) continue;
    events.push_back({low, 1, e.direction});
    events.push_back({high + 1, -1, -e.direction});
  }
}

// A bound num / den (den > 0) of the parameter of a segment.
struct PolygonSegmentBound {
  int64_t num;
  int64_t den;
};

int ComparePolygonSegmentBounds(const PolygonSegmentBound& a, const PolygonSegmentBound& b) {
  const int64_t l = a.num * b.den, r = b.num * a.den;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// Narrows the parameter range [lo, hi] (open where a bound came from the box) to where
// low < start + s * delta < high.
bool NarrowPolygonSegmentRange(int64_t start, int64_t delta, int64_t low, int64_t high, PolygonSegmentBound& lo, bool& loOpen,
                        PolygonSegmentBound& hi, bool& hiOpen) {
  if (delta == 0) return low < start && start < high;
  PolygonSegmentBound enter{low - start, delta}, leave{high - start, delta};
  if (delta < 0) enter = {start - high, -delta}, leave = {start - low, -delta};
  if (ComparePolygonSegmentBounds(enter, lo) >= 0) lo = enter, loOpen = true;
  if (ComparePolygonSegmentBounds(leave, hi) <= 0) hi = leave, hiOpen = true;
  return true;
}

// Whether some point of the segment lies strictly inside the box.
bool PolygonSegmentMeetsOpenBox(const POINT& a, const POINT& b, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const int64_t ax = ClampPolygonCoordinate(a.x), ay = ClampPolygonCoordinate(a.y);
  const int64_t bx = ClampPolygonCoordinate(b.x), by = ClampPolygonCoordinate(b.y);
  PolygonSegmentBound lo{0, 1}, hi{1, 1};
  bool loOpen = false, hiOpen = false;
  if (!NarrowPolygonSegmentRange(ax, bx - ax, left, right, lo, loOpen, hi, hiOpen)) return false;
  if (!NarrowPolygonSegmentRange(ay, by - ay, top, bottom, lo, loOpen, hi, hiOpen)) return false;
  const int c = ComparePolygonSegmentBounds(lo, hi);
  return c < 0 || (c == 0 && !loOpen && !hiOpen);
}

// All points on one line: the polygon covers nothing.
bool PolygonIsFlat(const POINT* points, int count) {
  const int64_t x0 = ClampPolygonCoordinate(points[0].x), y0 = ClampPolygonCoordinate(points[0].y);
  int64_t dx = 0, dy = 0;
  for (int i = 1; i < count; ++i) {
    const int64_t px = ClampPolygonCoordinate(points[i].x) - x0, py = ClampPolygonCoordinate(points[i].y) - y0;
    if (dx == 0 && dy == 0) {
      dx = px;
      dy = py;
    } else if (dx * py != dy * px) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool PolygonContainsPoint(const POINT* points, int count, int fillMode, POINT point) {
  if (!points || count < 3) return false;
  const int64_t x = std::clamp<int64_t>(point.x, -kPolygonCoordinateLimit - 1, kPolygonCoordinateLimit + 1);
  const int64_t y = std::clamp<int64_t>(point.y, -kPolygonCoordinateLimit - 1, kPolygonCoordinateLimit + 1);
  thread_local std::vector<PolygonEdge> edges;
  thread_local std::vector<PolygonScanEvent> row;
  PolygonSlantedEdges(points, count, edges);
  PolygonRowEvents(edges, y, row);
  return PolygonAnyUnitInside(row, x, x, fillMode);
}

bool PolygonIntersectsRect(const POINT* points, int count, int fillMode, const RECT& rect) {
  if (!points || count < 3 || PolygonIsFlat(points, count)) return false;
  int64_t left = ClampPolygonCoordinate(rect.left), right = ClampPolygonCoordinate(rect.right);
  int64_t top = ClampPolygonCoordinate(rect.top), bottom = ClampPolygonCoordinate(rect.bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left == right || top == bottom) return false;
  // The units of the rectangle span [left, right - 1] x [top, bottom - 1]. An edge through
  // the open box between the outer ones has the polygon's inside beside it, on units of
  // the rectangle (unless the polygon is thinner than a unit there).
  for (int i = 0; i < count; ++i)
    if (PolygonSegmentMeetsOpenBox(points[i], points[(i + 1) % count], left, top, right - 1, bottom - 1)) return true;
  // Otherwise that box lies wholly inside or outside, and the polygon can meet the
  // rectangle only on its outer rows and columns, which are tested unit by unit.
  thread_local std::vector<PolygonEdge> edges;
  thread_local std::vector<PolygonScanEvent> events;
  PolygonSlantedEdges(points, count, edges);
  for (const int64_t y : {top, bottom - 1}) {
    PolygonRowEvents(edges, y, events);
    if (PolygonAnyUnitInside(events, left, right - 1, fillMode)) return true;
  }
  for (const int64_t x : {left, right - 1}) {
    PolygonColumnEvents(edges, x, top, bottom - 1, events);
    if (PolygonAnyUnitInside(events, top, bottom - 1, fillMode)) return true;
  }
  return false;
}

}  // namespace kv
