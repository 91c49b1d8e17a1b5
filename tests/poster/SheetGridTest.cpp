// Sheet counts of a poster and the grid on screen.
#include <gtest/gtest.h>

#include "poster/QualityRating.h"
#include "poster/SheetGrid.h"

namespace {

using namespace kv::poster;

// Checks the path from page settings to sheets: ComputeSheetGrid divides the poster by the usable
// part of a sheet, LayoutSheetGrid places that grid in a rectangle on screen, and SameSheetLayout
// compares two grids. An invalid grid has no sheets and gives an invalid layout. Resolution and
// quality rating are checked at the end and need no grid. Lengths are in centimetres; this helper
// gives an A4 sheet without margins or glue strips.
PosterPageSettings A4Sheet(double posterW, double posterH) {
  PosterPageSettings s;
  s.posterWidth = posterW;
  s.posterHeight = posterH;
  s.printableWidth = 19.0;
  s.printableHeight = 27.7;
  s.paperName = "A4";
  return s;
}

TEST(PosterSheetGrid, CountsSheetsAtTwoDecimals) {
  struct Case {
    double posterW, posterH;
    double across, down;
    int columns, rows;
  };
  // The quotient is rounded to two decimals and only then up to whole sheets: 50 / 19 = 2.63 gives
  // three columns, and 38.19 / 19 = 2.01 is enough for a third.
  const Case cases[] = {
      {50, 70, 2.63, 2.53, 3, 3},
      {38.076, 27.7, 2.00, 1.00, 2, 1},  // 2.004 sheets: two columns, not three
      {38.19, 27.7, 2.01, 1.00, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posterW);
    const SheetGrid g = ComputeSheetGrid(A4Sheet(c.posterW, c.posterH));
    ASSERT_TRUE(g.valid);
    EXPECT_DOUBLE_EQ(g.sheetsAcross, c.across);
    EXPECT_DOUBLE_EQ(g.sheetsDown, c.down);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
  }
}

TEST(PosterSheetGrid, GlueStripShrinksTheUsableSheetOnlyWhenSwitchedOn) {
  PosterPageSettings s = A4Sheet(54, 27.7);
  // A strip width alone changes nothing until glueEdges is set; then 19 - 1 leaves 18 usable.
  s.glueRight = 1;
  EXPECT_EQ(ComputeSheetGrid(s).columns, 3);  // 54 / 19 = 2.84
  s.glueEdges = 1;
  EXPECT_DOUBLE_EQ(ComputeSheetGrid(s).usableWidth, 18);
  EXPECT_EQ(ComputeSheetGrid(s).columns, 3);  // 54 / 18 = 3.00
  s.posterWidth = 55;
  // 55 / 18 = 3.06, so a fourth column is needed.
  EXPECT_EQ(ComputeSheetGrid(s).columns, 4);
}

TEST(PosterSheetGrid, NoRoomOnTheSheetGivesNoGridInsteadOfDividingByZero) {
  PosterPageSettings marginsEatSheet = A4Sheet(50, 70);
  // Margins come off the printable width: 19 - 10 - 9 leaves exactly 0, the divisor that has to be
  // caught. The glue strip below goes past it, 27.7 - 30 being negative.
  marginsEatSheet.marginLeft = 10;
  marginsEatSheet.marginRight = 9;
  PosterPageSettings glueEatsSheet = A4Sheet(50, 70);
  glueEatsSheet.glueEdges = 1;
  glueEatsSheet.glueBottom = 30;
  for (const PosterPageSettings& s : {marginsEatSheet, glueEatsSheet, A4Sheet(0, 70), A4Sheet(50, 0)}) {
    const SheetGrid g = ComputeSheetGrid(s);
    EXPECT_FALSE(g.valid);
    EXPECT_EQ(g.SheetCount(), 0);
    EXPECT_FALSE(LayoutSheetGrid(g, {0, 0, 800, 600}, 0).valid);
  }
}

TEST(PosterSheetGrid, SkippedSheetsStayExactlyWhenWholeColumnsAndRowsStay) {
  // 2.00 -> 2.30 sheets across adds a column; 2.90 -> 3.00 keeps three.
  const auto grid = [](double across) { return ComputeSheetGrid(A4Sheet(19.0 * across, 27.7)); };
  // Whole columns are compared, not the fractions: 2.00 makes two and 2.30 three, while 2.10 and
  // 2.60 both make three.
  EXPECT_FALSE(SameSheetLayout(grid(2.00), grid(2.30)));
  EXPECT_TRUE(SameSheetLayout(grid(2.90), grid(3.00)));
  EXPECT_TRUE(SameSheetLayout(grid(2.10), grid(2.60)));
  // An empty grid does not count as the same layout as a real one.
  EXPECT_FALSE(SameSheetLayout(SheetGrid{}, grid(2.0)));
}

TEST(PosterSheetGrid, LaysTheGridOutCentredWithThePosterInset) {
  const SheetGrid g = ComputeSheetGrid(A4Sheet(50, 70));
  const GridLayout l = LayoutSheetGrid(g, {0, 0, 600, 580}, 0);
  ASSERT_TRUE(l.valid);
  // 57 x 83 cm of sheets fitted into 600 x 580: 398 x 580; cells (398 - 40) / 3.
  EXPECT_EQ(l.cellWidth, 119);
  // The height follows from the rounded cell width to keep the sheet's proportions: 119 * 27.7 /
  // 19 = 173.49, cut to 173.
  EXPECT_EQ(l.cellHeight, int(119 * 27.7 / 19.0));
  EXPECT_EQ(l.grid.Width(), 3 * 119);
  // The three cells and the 40 pixels of inset take 397 of 600; half the rest is 101, and 20 of
  // inset puts the left edge at 121.
  EXPECT_EQ(l.grid.left, (600 - (3 * 119 + 40)) / 2 + 20);
  // The uncovered 37 % of the last column is split over both sides.
  EXPECT_EQ(l.posterOffsetX, 119 - (119 + int(119 * 0.63)) / 2);
  int column = -1, row = -1;
  // One pixel into the second column and the third row; both results count from 0.
  ASSERT_TRUE(l.CellAt(l.grid.left + l.cellWidth + 1, l.grid.top + 2 * l.cellHeight + 1, column, row));
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 2);
  // The right edge is exclusive: it no longer belongs to the last column.
  EXPECT_FALSE(l.CellAt(l.grid.right, l.grid.top, column, row));
}

TEST(PosterQuality, RatesTheResolutionOnThePoster) {
  struct Case {
    double w, h;
    unsigned dpi;
    double posterW, posterH;
    int resolution, rating;
  };
  // Pixels per inch on the printed poster, cut to a whole number: 3000 / 100 cm * 2.54 = 76.2
  // gives 76, and 1000 / 200 * 2.54 = 12.7 gives 12. A poster without a size gives 0 instead of a
  // division by zero.
  const Case cases[] = {
      {3000, 2000, 300, 100, 66.67, 76, 4},
      {1000, 750, 72, 100, 75, 25, 4},
      {1000, 750, 72, 200, 150, 12, 1},
      {1000, 750, 72, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posterW);
    const int r = EffectiveResolution(c.w, c.h, c.dpi, c.posterW, c.posterH);
    EXPECT_EQ(r, c.resolution);
    EXPECT_EQ(QualityFromResolution(r), c.rating);
  }
  // These fill the steps between the table's ratings: 25 rates 4, 20 rates 3, 15 rates 2, 12 rates
  // 1 and 6 rates 0.
  EXPECT_EQ(QualityFromResolution(20), 3);
  EXPECT_EQ(QualityFromResolution(15), 2);
  EXPECT_EQ(QualityFromResolution(6), 0);
}

}  // namespace
