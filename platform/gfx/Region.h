#pragma once
// Regions: areas of whole pixels made of rectangles, in device units. A region is
// "created" by one of the Create calls; before that (or after DeleteObject) it is
// invalid and the operations on it fail.
#include <memory>
#include <vector>

#include "platform/gfx/GdiDefs.h"

class CDC;

class CRgn {
 public:
  CRgn();
  ~CRgn();
  CRgn(CRgn&& other) noexcept;
  CRgn& operator=(CRgn&& other) noexcept;
  CRgn(const CRgn&) = delete;
  CRgn& operator=(const CRgn&) = delete;

  // Right and bottom edges are exclusive, as everywhere.
  bool CreateRectRgn(int left, int top, int right, int bottom);
  bool CreateRectRgnIndirect(const RECT* rect);
  // The ellipse inscribed in the rectangle.
  bool CreateEllipticRgn(int left, int top, int right, int bottom);
  bool CreateEllipticRgnIndirect(const RECT* rect);
  // fillMode ALTERNATE or WINDING; fewer than 3 points give an empty region.
  bool CreatePolygonRgn(const POINT* points, int count, int fillMode);
  // The closed path of `dc` (after EndPath), in device units; the path is used up.
  bool CreateFromPath(CDC* dc);
  // A region from a rectangle list: a 32-byte header followed by nCount rectangles.
  // `bytes` is the size of the whole block; a block that is too small or says
  // otherwise than RDH_RECTANGLES is refused.
  bool CreateFromData(const RGNDATAHEADER* data, size_t bytes);
  // Makes this region a copy of `src` (creating it when needed).
  int CopyRgn(const CRgn* src);
  bool DeleteObject();
  bool IsValid() const;

  // this = a <op> b (b is ignored for RGN_COPY); creates this region when needed.
  // Returns the type of the result (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR_REGION.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  void SetRectRgn(int left, int top, int right, int bottom);
  void SetRectRgn(const RECT* rect);
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(POINT offset) { return OffsetRgn(offset.x, offset.y); }

  bool PtInRegion(int x, int y) const;
  bool PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  bool RectInRegion(const RECT* rect) const;  // any overlap
  bool EqualRgn(const CRgn* other) const;
  // Bounding box; returns the region type.
  int GetRgnBox(RECT* box) const;
  int GetType() const;
  // The rectangles that make up the region, top to bottom, left to right.
  std::vector<RECT> GetRects() const;

  struct Impl;
  Impl* GetImpl() const { return impl_.get(); }

 private:
  Impl& Ensure();
  std::unique_ptr<Impl> impl_;
};

namespace kv {

// The closed outline of cubic Bezier segments (1 + 3n points: a start, then two control
// points and an end per segment), flattened to straight edges in whole units exactly as a
// region made from the same path is. Its cost follows the number of segments, not the size.
std::vector<POINT> FlattenBezierOutline(const POINT* points, int count);

}  // namespace kv
