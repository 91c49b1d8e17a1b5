/*
 * Measures and moves a slider thumb in its host's client coordinates, for either direction of
 * travel. A move redraws the thumb first and then the part of the host it uncovered, both at once
 * rather than with the next paint message.
 */
#include "ui/SliderThumbRange.h"

#include "platform/ui/Wnd.h"

namespace kv {

int ThumbLeadingEdge(const CWnd& thumb, bool vertical) {
  if (!thumb.GetSafeHwnd()) return 0;
  CRect rect;
  thumb.GetWindowRect(&rect);
  if (CWnd* host = thumb.GetParent()) host->ScreenToClient(&rect);
  return vertical ? rect.top : rect.left;
}

bool MoveThumbEdge(CWnd& thumb, int edge, bool vertical, bool uncoveredOnly) {
  if (!thumb.GetSafeHwnd()) return false;
  CRect old;
  thumb.GetWindowRect(&old);
  CWnd* host = thumb.GetParent();
  if (host) host->ScreenToClient(&old);
  if (edge == (vertical ? old.top : old.left)) return false;
  const int x = vertical ? old.left : edge, y = vertical ? edge : old.top;
  // The old pixels are not carried along, because the thumb has to be drawn afresh at its new
  // place.
  thumb.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOCOPYBITS);
  thumb.Invalidate(FALSE);
  thumb.UpdateWindow();
  if (!host) return true;
  CRect repaint = old;
  if (uncoveredOnly) {
    const CRect now(CPoint(x, y), old.Size());
    // The old place less the new one, along the axis of travel.
    if (vertical) {
      if (now.top > old.top) repaint.bottom = std::min<int>(old.bottom, now.top);
      else repaint.top = std::max<int>(old.top, now.bottom);
    } else {
      // A thumb 12 wide moving from 40 to 45 uncovers 40..45; moving to 60 it uncovers its whole
      // old place, 40..52.
      if (now.left > old.left) repaint.right = std::min<int>(old.right, now.left);
      else repaint.left = std::max<int>(old.left, now.right);
    }
  }
  if (!repaint.IsRectEmpty()) {
    host->InvalidateRect(&repaint, TRUE);
    host->UpdateWindow();
  }
  return true;
}

}  // namespace kv
