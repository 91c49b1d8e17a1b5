/*
 * Works out how many sheets a poster needs and fits that grid into a screen area. ComputeSheetGrid
 * turns page settings into counts, LayoutSheetGrid turns the counts into whole-pixel cells and an
 * inset, and CellAt maps a point back to a cell. Each result becomes valid only at the end of its
 * stage, so an early return yields one that the next stage refuses.
 */
#include "poster/SheetGrid.h"

#include <cmath>

#include "poster/Units.h"

namespace kv::poster {

namespace {

// More sheets than any printer run could hold: beyond this the counts would overflow.
constexpr double kMaxSheetsPerSide = 100000;

int WholeSheets(double rounded) {
  const int whole = int(rounded);
  return whole + (rounded - whole > 0 ? 1 : 0);
}

}  // namespace

double Round2(double x) { return int(x * 100 + 0.5) / 100.0; }

SheetGrid ComputeSheetGrid(const PosterPageSettings& s) {
  SheetGrid g;
  g.usableWidth = s.UsableWidth();
  g.usableHeight = s.UsableHeight();
  if (!(g.usableWidth > 0) || !(g.usableHeight > 0) || !(s.posterWidth > 0) || !(s.posterHeight > 0)) return g;
  const double across = s.posterWidth / g.usableWidth, down = s.posterHeight / g.usableHeight;
  if (!(across < kMaxSheetsPerSide) || !(down < kMaxSheetsPerSide)) return g;
  // Rounding comes before counting whole sheets, so a tiny overhang costs no extra sheet: 2.004
  // becomes 2.00 and needs 2 columns, while 2.006 becomes 2.01 and needs 3. A share below 0.005
  // rounds to 0 and leaves the grid invalid.
  g.sheetsAcross = Round2(across);
  g.sheetsDown = Round2(down);
  g.columns = WholeSheets(g.sheetsAcross);
  g.rows = WholeSheets(g.sheetsDown);
  g.valid = g.columns > 0 && g.rows > 0;
  return g;
}

bool SameSheetLayout(const SheetGrid& before, const SheetGrid& after) {
  return before.valid && after.valid && before.columns == after.columns && before.rows == after.rows;
}

bool GridLayout::CellAt(int x, int y, int& column, int& row) const {
  // The cell size tests protect the divisions below. On false, column and row keep their old
  // values.
  if (!valid || cellWidth <= 0 || cellHeight <= 0 || !grid.Contains(x, y)) return false;
  column = (x - grid.left) / cellWidth;
  row = (y - grid.top) / cellHeight;
  return true;
}

GridLayout LayoutSheetGrid(const SheetGrid& g, const ScreenRect& area, int cropBarHeight) {
  GridLayout out;
  if (!g.valid) return out;
  const int left = area.left, right = area.right, bottom = area.bottom;
  const int top = area.top + cropBarHeight;
  const IntSize fit = FitSizeInRect(right - left, bottom - top,
                                    {int(g.columns * g.usableWidth), int(g.rows * g.usableHeight)});
  out.cellWidth = (fit.width - 40) / g.columns;
  // Derived from the already truncated cell width, so that a cell keeps the proportions of a
  // sheet.
  out.cellHeight = int(out.cellWidth * g.usableHeight / g.usableWidth);
  if (out.cellWidth <= 0 || out.cellHeight <= 0) return out;
  const int gridW = g.columns * out.cellWidth, gridH = g.rows * out.cellHeight;

  // The poster is centred in the grid: the uncovered part of the last column and row is
  // split between the first and the last.
  const auto inset = [](int cell, double count) {
    // With 100-pixel cells and 2.5 sheets the poster covers 250 of 300 pixels: offset is first 50,
    // then 100 - 150 / 2 = 25, the gap on each side. A whole count gives 0.
    const double fraction = count - int(count);
    int offset = int(cell * fraction);
    if (fraction != 0) offset = cell - (cell + offset) / 2;
    return offset;
  };
  out.posterOffsetX = inset(out.cellWidth, g.sheetsAcross);
  out.posterOffsetY = inset(out.cellHeight, g.sheetsDown);

  out.grid.left = (right - left - (gridW + 40)) / 2 + 20;
  out.grid.top = (bottom - (gridH + 40) - top) / 2 + cropBarHeight + 10;
  out.grid.right = out.grid.left + gridW;
  out.grid.bottom = out.grid.top + gridH;
  out.valid = true;
  return out;
}

}  // namespace kv::poster
