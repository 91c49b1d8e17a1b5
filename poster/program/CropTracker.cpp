/*
 * Turns mouse positions and drags into changes of a crop rectangle in screen coordinates. HitTest
 * finds the handle or the inside under a point, Dragged shifts the matching edges of the rectangle
 * as it was at the press, and AdjustRect then fits the result to the bounds, the fixed ratio and,
 * when resizing, the minimum size. These methods are const, so the caller stores the result in
 * m_rect and keeps m_rcPrevious current before each AdjustRect.
 */
#include "poster/program/CropTracker.h"

#include <QRect>

namespace kv::poster {

unsigned CCropTracker::GetHandleMask() const {
  switch (m_nMode) {
    case 1: return 0xA0;  // right and left
    case 2: return 0x50;  // top and bottom
    case 3: return 0;
    default: return 0xFF;
  }
}

namespace {

// Centre of a handle; the handles sit just outside the rectangle.
QPoint HandleCentre(const ScreenRect& r, int hit) {
  // Offset by half a handle, the square that HitTest builds lies beside the edge: with left at 100
  // the centre is 96 and the square covers 92 to 99, with right at 200 it covers 200 to 207.
  const int h = CCropTracker::kHandleSize / 2;
  const int l = r.left - h, t = r.top - h, rr = r.right + h, b = r.bottom + h;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (hit) {
    case 0: return {l, t};
    case 1: return {rr, t};
    case 2: return {rr, b};
    case 3: return {l, b};
    case 4: return {cx, t};
    case 5: return {rr, cy};
    case 6: return {cx, b};
    default: return {l, cy};
  }
}

}  // namespace

int CCropTracker::HitTest(QPoint point) const {
  const unsigned mask = GetHandleMask();
  const int h = kHandleSize / 2;
  // Handles win over the inside, and corners, having the lower codes, win over side handles where
  // the squares of a small rectangle overlap.
  for (int hit = 0; hit < 8; ++hit) {
    if (!(mask & (1u << hit))) continue;
    const QPoint c = HandleCentre(m_rect, hit);
    if (QRect(c.x() - h, c.y() - h, kHandleSize, kHandleSize).contains(point)) return hit;
  }
  return m_rect.Contains(point.x(), point.y()) ? kHitInside : kHitNothing;
}

ScreenRect CCropTracker::Dragged(int handle, const ScreenRect& start, QPoint d) const {
  ScreenRect r = start;
  if (handle == kHitInside) {
    r.left += d.x(), r.right += d.x(), r.top += d.y(), r.bottom += d.y();
    return r;
  }
  // A corner handle matches one horizontal and one vertical test and so moves two edges; a side
  // handle moves one.
  if (handle == 0 || handle == 3 || handle == 7) r.left += d.x();
  if (handle == 1 || handle == 2 || handle == 5) r.right += d.x();
  if (handle == 0 || handle == 1 || handle == 4) r.top += d.y();
  if (handle == 2 || handle == 3 || handle == 6) r.bottom += d.y();
  return r;
}

void CCropTracker::AdjustRect(int handle, ScreenRect& r) const {
  const bool moving = handle == kHitInside;
  const ScreenRect& b = m_rcBounds;
  if (r.top < b.top) {
    r.top = b.top;
    if (moving) r.bottom = m_rcPrevious.bottom;
  }
  if (r.left < b.left) {
    r.left = b.left;
    if (moving) r.right = m_rcPrevious.right;
  }
  if (r.right > b.right) {
    r.right = b.right;
    if (moving) r.left = m_rcPrevious.left;
  }
  if (r.bottom > b.bottom) {
    r.bottom = b.bottom;
    if (moving) r.top = m_rcPrevious.top;
  }
  if (m_dRatio != 1.0) {
    // The rectangle is always at least as wide as high.
    const double x = m_dRatio < 1 ? m_dRatio : 1 / m_dRatio;
    // In free and width-only mode the width decides, otherwise the height. With m_dRatio 2, x is
    // 0.5, so a width of 300 gives a height of 150; if only 100 fit between top and the lower
    // bound, the height becomes 100 and the width shrinks to 200.
    if (m_nMode == 0 || m_nMode == 1) {
      r.bottom = int(r.top + x * (r.right - r.left));
      if (r.bottom > b.bottom) {
        r.bottom = b.bottom;
        r.right = int(r.left + (b.bottom - r.top) / x);
      }
    } else {
      r.right = int(r.left + (r.bottom - r.top) / x);
      if (r.right > b.right) {
        r.right = b.right;
        r.bottom = int(r.top + x * (b.right - r.left));
      }
    }
    if (b.right - r.right < kSnapDistance) r.right = b.right;
    if (b.bottom - r.bottom < kSnapDistance) r.bottom = b.bottom;
  }
  if (moving) return;
  // A resized rectangle keeps a minimum size; the dragged side gives way.
  if (r.right - r.left < kMinimumSize) {
    if (handle == 0 || handle == 3 || handle == 7) r.left = r.right - kMinimumSize;
    else r.right = r.left + kMinimumSize;
  }
  if (r.bottom - r.top < kMinimumSize) {
    if (handle == 0 || handle == 1 || handle == 4) r.top = r.bottom - kMinimumSize;
    else r.bottom = r.top + kMinimumSize;
  }
}

bool CCropTracker::CursorAt(QPoint point, Qt::CursorShape& cursor) const {
  const int hit = HitTest(point);
  if (hit == kHitNothing) return false;
  if (m_nMode == 3 && hit != kHitInside) return false;
  switch (hit) {
    case 0: case 2: cursor = Qt::SizeFDiagCursor; break;
    case 1: case 3: cursor = Qt::SizeBDiagCursor; break;
    case 4: case 6: cursor = Qt::SizeVerCursor; break;
    case 5: case 7: cursor = Qt::SizeHorCursor; break;
    default: cursor = Qt::SizeAllCursor; break;
  }
  return true;
}

}  // namespace kv::poster
