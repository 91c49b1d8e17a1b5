#pragma once
// The crop rectangle the user drags over the picture: its handles, the drag modes, the
// bounds of the picture and an optional fixed aspect ratio.
#include <QPoint>
#include <Qt>

#include "poster/SheetGrid.h"

namespace kv::poster {

class CCropTracker {
 public:
  // Hit codes: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 top, 5 right,
  // 6 bottom, 7 left, 8 inside; -1 nothing.
  enum : int { kHitNothing = -1, kHitInside = 8 };
  static constexpr int kHandleSize = 8;
  static constexpr int kSnapDistance = 10;
  static constexpr int kMinimumSize = 8;

  // Handles of the drag mode, one bit per hit code 0..7.
  unsigned GetHandleMask() const;
  // The handle or the inside under a point; handles outside the mode's mask do not count.
  int HitTest(QPoint point) const;
  // Keeps `rect` inside the bounds and at the ratio after a drag of `handle`;
  // m_rcPrevious holds the rectangle before this mouse step.
  void AdjustRect(int handle, ScreenRect& rect) const;
  // The rectangle after dragging `handle` from where it was at the press by `delta`.
  ScreenRect Dragged(int handle, const ScreenRect& start, QPoint delta) const;
  // The cursor over a point; false where the tracker does not answer in its mode.
  bool CursorAt(QPoint point, Qt::CursorShape& cursor) const;

  int m_nMode = 0;  // 0 free, 1 width only, 2 height only, 3 move only
  ScreenRect m_rect;
  ScreenRect m_rcBounds;
  ScreenRect m_rcPrevious;
  double m_dRatio = 1.0;  // 1.0: no fixed ratio
};

}  // namespace kv::poster
