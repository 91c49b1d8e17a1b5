#pragma once
// The corner points of a polygon in their owner's coordinates (page objects: tenths of a
// millimetre). The polygon is closed from the last point back to the first.
#include <cstdint>
#include <memory>

#include "platform/GdiTypes.h"

class CArchive;
class CDC;

class CPolyPoints {
 public:
  // Fill modes of drawing and regions.
  static constexpr int kAlternate = 1;
  static constexpr int kWinding = 2;
  // Answered by GetPoint outside the list.
  static constexpr int32_t kNoCoordinate = static_cast<int32_t>(0x80000001u);

  CPolyPoints() = default;
  CPolyPoints(const CPolyPoints&) = delete;
  CPolyPoints& operator=(const CPolyPoints&) = delete;

  // Frees the array; the fill mode stays.
  void RemoveAll();
  int GetCount() const { return m_count; }
  int GetCapacity() const { return m_capacity; }
  int GetFillMode() const { return m_fillMode; }
  void SetFillMode(int mode) { m_fillMode = mode; }
  // The array itself, read and written in place; null while the capacity is 0.
  POINT* GetPoints() { return m_points.get(); }
  const POINT* GetPoints() const { return m_points.get(); }

  CPoint GetPoint(int index) const;
  void SetPoint(int index, const POINT& point);
  // False (nothing appended) when the point repeats the last one.
  bool AddPoint(const POINT& point);
  void RemovePoint(int index);
  // Consecutive equal points are kept once.
  void SetPoints(int count, const POINT* points);
  void CopyFrom(const CPolyPoints& other);

  // The extreme coordinates, not enlarged by one; all zero for an empty list.
  CRect GetBoundingRect() const;
  void Offset(const POINT& delta);
  // Count, points or fill mode differ.
  bool IsDifferent(const CPolyPoints& other) const;
  // The same outline moved by one offset.
  bool IsTranslationOf(const CPolyPoints& other) const;
  // Whether any part of the rectangle lies inside the polygon (by the list's fill mode).
  bool IntersectsRect(const RECT& rect) const;
  // The closed polygon with the context's pen and brush, in the list's fill mode.
  void Draw(CDC* dc) const;

  // Fill mode, count, capacity, then the points (x, y). Damaged data throws
  // kv::ArchiveError and leaves the list as it was.
  void Serialize(CArchive& ar);

 private:
  void Reallocate(int capacity);

  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int32_t m_fillMode = kWinding;
  std::unique_ptr<POINT[]> m_points;
};
