#pragma once
// What a page object needs of the editing view while the user drags it: the page origin,
// the drag-start point the view keeps for the running drag, a drawing context in page
// coordinates for the XOR tracker, and invalidation. The layout editor's view implements
// it; tests use a memory bitmap.
#include "platform/GdiTypes.h"

class CDC;
class CDrawObj;

namespace kv {

// Coordinates of the drag-start point before a drag has taken its first move.
constexpr int32_t kNoDragStart = -1000;

class DrawObjView {
 public:
  // Added to page coordinates when the tracker is drawn.
  virtual CPoint GetPageOrigin() const = 0;
  // The view's drag-start point; the object writes it on the first move of a drag.
  virtual CPoint& DragStart() = 0;
  // A select-tool drag is running.
  virtual bool IsTracking() const = 0;
  // A drawing context for the tracker, prepared for page coordinates; null when the view
  // has none. Every context handed out is given back with ReleaseTrackerDC.
  virtual CDC* GetTrackerDC() = 0;
  virtual void ReleaseTrackerDC(CDC* dc) = 0;
  // The object's screen area must be painted again.
  virtual void InvalidateDrawObj(CDrawObj* object) = 0;

 protected:
  ~DrawObjView() = default;
};

// The cursors a handle shows; the view maps them to the window system's cursors. SizeAll
// is the four-way move cursor, Arrow the standard one.
enum class HandleCursor { SizeNWSE, SizeNESW, SizeNS, SizeWE, Rotate, SizeAll, Arrow };

}  // namespace kv
