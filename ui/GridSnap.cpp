#include "ui/GridSnap.h"

CRect SnapRectToGridX(CRect rect, CPoint offset, unsigned grid) {
  rect.NormalizeRect();
  rect.OffsetRect(offset.x, offset.y);
  if (grid == 0) return rect;
  // Negative positions count as the unsigned values the editor's coordinates always were.
  const unsigned d = unsigned(rect.left) % grid;
  if (d <= 19) {
    rect.OffsetRect(-int(d), 0);
  } else {
    const unsigned e = unsigned(rect.left + 20) % grid;
    if (e < 20) rect.OffsetRect(int(20 - e), 0);
  }
  return rect;
}
