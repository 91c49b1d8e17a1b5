/*
 * Keeps a polygon's points in a growable array and compares, moves, draws and stores them.
 * m_capacity is never below m_count, which AddPoint relies on when it grows the array just as the
 * two meet. AddPoint, and SetPoints through it, refuse a point equal to its predecessor; SetPoint,
 * RemovePoint, CopyFrom and Serialize do not test for that.
 */
#include "editor/PolyPoints.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/PolygonHitTest.h"
#include "platform/Archive.h"
#include "platform/gfx/DeviceContext.h"

namespace {

// Growth step of the array.
constexpr int kGrowBy = 10;
// The stored capacity only sizes the array; beyond this many points more than the list
// holds it is taken as damage and the array is sized by the count.
constexpr int32_t kMaxSpareCapacity = 65536;

bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void CPolyPoints::RemoveAll() {
  m_points.reset();
  m_count = 0;
  m_capacity = 0;
}

// Carries the first m_count points over, so `capacity` must not be below m_count.
void CPolyPoints::Reallocate(int capacity) {
  std::unique_ptr<POINT[]> points(capacity > 0 ? new POINT[capacity]() : nullptr);
  if (m_count > 0) std::memcpy(points.get(), m_points.get(), sizeof(POINT) * m_count);
  m_points = std::move(points);
  m_capacity = capacity;
}

CPoint CPolyPoints::GetPoint(int index) const {
  if (index < 0 || index >= m_count) return CPoint(kNoCoordinate, kNoCoordinate);
  return CPoint(m_points[index]);
}

void CPolyPoints::SetPoint(int index, const POINT& point) {
  if (index < 0 || index >= m_count) return;
  m_points[index] = point;
}

bool CPolyPoints::AddPoint(const POINT& point) {
  // The array grows before the repeat test, so a refused point may still have grown it.
  if (m_count == m_capacity) Reallocate(m_capacity + kGrowBy);
  if (m_count > 0 && SamePoint(m_points[m_count - 1], point)) return false;
  m_points[m_count++] = point;
  return true;
}

void CPolyPoints::RemovePoint(int index) {
  if (index < 0 || index >= m_count) return;
  // The ranges overlap, hence memmove. Removing index 1 of 5 points shifts 3 down; removing the
  // last one shifts none.
  std::memmove(&m_points[index], &m_points[index + 1], sizeof(POINT) * (m_count - index - 1));
  --m_count;
}

// The old points are freed before the new ones are read, so `points` must not lie in this list's
// own array. The list may end up shorter than `count` because repeats are dropped; the fill mode
// stays.
void CPolyPoints::SetPoints(int count, const POINT* points) {
  RemoveAll();
  if (!points) return;
  for (int i = 0; i < count; ++i) AddPoint(points[i]);
}

void CPolyPoints::CopyFrom(const CPolyPoints& other) {
  if (&other == this) return;
  RemoveAll();
  m_fillMode = other.m_fillMode;
  Reallocate(other.m_capacity);
  // Set only after Reallocate, which would otherwise try to carry over points from the array just
  // freed.
  m_count = other.m_count;
  if (m_count > 0) std::memcpy(m_points.get(), other.m_points.get(), sizeof(POINT) * m_count);
}

// The right and bottom edges are the largest coordinates themselves, so a single point gives a
// rectangle of zero width and height.
CRect CPolyPoints::GetBoundingRect() const {
  if (m_count == 0) return CRect();
  CRect r(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
  for (int i = 1; i < m_count; ++i) {
    r.left = std::min(r.left, m_points[i].x);
    r.top = std::min(r.top, m_points[i].y);
    r.right = std::max(r.right, m_points[i].x);
    r.bottom = std::max(r.bottom, m_points[i].y);
  }
  return r;
}

void CPolyPoints::Offset(const POINT& delta) {
  // Wraps like the 32-bit arithmetic the coordinates always had, without overflow.
  for (int i = 0; i < m_count; ++i) {
    m_points[i].x = static_cast<int32_t>(static_cast<uint32_t>(m_points[i].x) + static_cast<uint32_t>(delta.x));
    m_points[i].y = static_cast<int32_t>(static_cast<uint32_t>(m_points[i].y) + static_cast<uint32_t>(delta.y));
  }
}

bool CPolyPoints::IsDifferent(const CPolyPoints& other) const {
  if (m_count != other.m_count || m_fillMode != other.m_fillMode) return true;
  for (int i = 0; i < m_count; ++i) {
    if (!SamePoint(m_points[i], other.m_points[i])) return true;
  }
  return false;
}

bool CPolyPoints::IsTranslationOf(const CPolyPoints& other) const {
  if (m_count != other.m_count) return false;
  if (m_count == 0) return true;
  // Taken in 64 bits, since two 32-bit coordinates can lie further apart than 32 bits hold.
  // (5,5),(15,5) against (0,0),(10,0) differs by 5 and 5 at both points and is a translation; the
  // fill mode plays no part.
  const int64_t dx = int64_t{m_points[0].x} - other.m_points[0].x;
  const int64_t dy = int64_t{m_points[0].y} - other.m_points[0].y;
  for (int i = 1; i < m_count; ++i) {
    if (int64_t{m_points[i].x} - other.m_points[i].x != dx) return false;
    if (int64_t{m_points[i].y} - other.m_points[i].y != dy) return false;
  }
  return true;
}

bool CPolyPoints::IntersectsRect(const RECT& rect) const {
  return kv::PolygonIntersectsRect(m_points.get(), m_count, m_fillMode, rect);
}

void CPolyPoints::Draw(CDC* dc) const {
  if (!dc) return;
  const int previous = dc->SetPolyFillMode(m_fillMode);
  dc->Polygon(m_points.get(), m_count);
  dc->SetPolyFillMode(previous);
}

void CPolyPoints::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_fillMode << m_count << m_capacity;
    for (int i = 0; i < m_count; ++i) ar << m_points[i].x << m_points[i].y;
    return;
  }
  int32_t fillMode = 0, count = 0, capacity = 0;
  ar >> fillMode >> count >> capacity;
  // Counts come from files and the clipboard: no more points than the data holds.
  if (count < 0 || static_cast<uint64_t>(count) > ar.BytesLeft() / sizeof(POINT)) {
    throw kv::ArchiveError("Die Punktliste eines Polygons ist beschädigt.");
  }
  // A count of 12 with capacity 20 keeps 20; with capacity 70000 the spare 69988 exceeds the limit
  // and 12 is used.
  if (capacity < count || capacity - count > kMaxSpareCapacity) capacity = count;
  std::unique_ptr<POINT[]> points(capacity > 0 ? new POINT[capacity]() : nullptr);
  // Fills a local array first, so an exception while reading leaves the list as it was.
  for (int i = 0; i < count; ++i) ar >> points[i].x >> points[i].y;
  m_fillMode = fillMode;
  m_count = count;
  m_capacity = capacity;
  m_points = std::move(points);
}
