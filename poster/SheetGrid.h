#pragma once
// How many printer sheets a poster needs, and where the grid of sheets lies on screen.
#include "poster/PosterPageSettings.h"

namespace kv::poster {

// int(x * 100 + 0.5) / 100: sheet counts are kept at two decimals.
double Round2(double x);

struct SheetGrid {
  // False when a sheet leaves no usable room (margins and glue as large as the printable
  // area) or the poster has no size: then there are no counts and no grid.
  bool valid = false;
  double usableWidth = 0, usableHeight = 0;  // cm
  double sheetsAcross = 0, sheetsDown = 0;   // rounded to two decimals
  int columns = 0, rows = 0;                 // whole sheets
  int SheetCount() const { return valid ? columns * rows : 0; }
};

SheetGrid ComputeSheetGrid(const PosterPageSettings& settings);

// Skipped sheets stay marked exactly when the grid keeps its whole columns and rows.
bool SameSheetLayout(const SheetGrid& before, const SheetGrid& after);

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The grid on screen inside `area` (the client area without the status strip, below the
// crop bar): cell size, the inset of the poster in the grid and the grid rectangle.
struct GridLayout {
  bool valid = false;
  int cellWidth = 0, cellHeight = 0;
  int posterOffsetX = 0, posterOffsetY = 0;
  ScreenRect grid;
  ScreenRect Picture() const {
    return {grid.left + posterOffsetX, grid.top + posterOffsetY, grid.right - posterOffsetX,
            grid.bottom - posterOffsetY};
  }
  // The cell under a point, false outside the grid.
  bool CellAt(int x, int y, int& column, int& row) const;
};

GridLayout LayoutSheetGrid(const SheetGrid& grid, const ScreenRect& area, int cropBarHeight);

}  // namespace kv::poster
