#pragma once
// What the shape kinds (rectangles, ellipses, lines, polygons) share when they draw: the
// pen and brush a shape is drawn with, keeping and restoring a context's clip region, and
// the white-on-black rendering their shape masks are made from.
#include <functional>
#include <memory>

#include "editor/FillEffect.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/DeviceContext.h"

class CPictureInfo;

namespace kv {

// The pen and brush of a shape, selected into a context while this lives. The brush is the
// object's own only for a plain fill (fill on, fill-effect type below 1), else the null
// brush, so a gradient shows through; the pen is the null pen for width 0.
class ShapeTools {
 public:
  // `penWidth` replaces the stored width (scaled drawing); the stored width 0 keeps the
  // null pen whatever it is.
  ShapeTools(CDC* dc, const LOGPEN& pen, const LOGBRUSH& brush, bool fill, int32_t fillEffectType);
  ShapeTools(CDC* dc, const LOGPEN& pen, int penWidth, const LOGBRUSH& brush, bool fill, int32_t fillEffectType);
  ~ShapeTools();
  ShapeTools(const ShapeTools&) = delete;
  ShapeTools& operator=(const ShapeTools&) = delete;

  // False when the pen or brush could not be made (a damaged style): draw nothing then.
  bool IsReady() const { return ready_; }

 private:
  void Select(const LOGPEN& pen, int penWidth, const LOGBRUSH& brush, bool fill, int32_t fillEffectType);

  CDC* dc_;
  CPen pen_;
  CBrush brush_;
  CPen* oldPen_ = nullptr;
  CBrush* oldBrush_ = nullptr;
  bool ready_ = false;
};

// Keeps the context's clip region (or that it had none) and puts it back when it ends.
class SavedClip {
 public:
  explicit SavedClip(CDC* dc);
  ~SavedClip();
  SavedClip(const SavedClip&) = delete;
  SavedClip& operator=(const SavedClip&) = delete;

  bool HadClip() const { return hadClip_; }
  // Selects the region (device units) cut to the kept clip, or alone when there was none.
  void SelectWithin(const CRgn& region);

 private:
  CDC* dc_;
  CRgn saved_;
  bool hadClip_ = false;
};

// Boxes beyond this many pixels (a damaged frame) get no mask and no gradient picture.
bool ShapePictureSizeAllowed(int64_t width, int64_t height);

// An 8-bit picture of the box (one pixel per document unit), 0xFF wherever `draw` paints
// something other than black on the black context whose window origin is the box's top-left
// corner; null for an empty or oversized box.
std::unique_ptr<CPictureInfo> RenderWhiteOnBlackMask(const CRect& box, const std::function<void(CDC&)>& draw);

// The outline of a rounded rectangle (25 points) or an ellipse (13 points) of `rect`,
// turned by `angle` (tenths) about the rect's rounded centre. Returns the count. The
// corners of a rounded rectangle are at most as large as the rect.
int RoundRectOutline(const CRect& rect, const CPoint& roundness, int angle, POINT points[25]);
int EllipseOutline(const CRect& rect, int angle, POINT points[13]);

}  // namespace kv
