#pragma once
// The grid snap of dragged objects: only the left edge snaps, to the nearer grid line
// within 20 units; the vertical position never snaps.
#include "platform/GdiTypes.h"

// `rect` normalised and moved by `offset`, its left edge snapped to a grid of `grid`
// units. A grid of 0 snaps nothing.
CRect SnapRectToGridX(CRect rect, CPoint offset, unsigned grid);
