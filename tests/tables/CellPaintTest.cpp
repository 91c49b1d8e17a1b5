// One table cell painted: line breaking, vertical alignment, overlap and the text effects,
// judged by where ink lands rather than by exact glyph pixels.
#include <gtest/gtest.h>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "tables/DrawTable.h"
#include "tests/tables/TableTestSupport.h"

namespace {

struct Ink {
  CRect box;  // empty: no ink
  std::vector<COLORREF> pixels;
};

// Paints one cell of `rect` into a white 300 × 200 bitmap and reports the ink. A table
// turned by `angle` turns the text; a `printDpi` paints through the printer form onto a
// device of that resolution.
Ink PaintCell(const std::string& text, const CRect& rect, int vAlign, int effect, bool overlap,
              int fontHeight = -30, int angle = 0, int printDpi = 0) {
  CDrawTable table(CRect(0, 0, 300, 200), 1, 1);
  table.SetAngle(angle);
  CTableCellContent* cell = table.GetContent()->GetCell(0, 0);
  CDrawTableCellInfo* format = table.GetObjectInfo()->GetCellInfo(0, 0);
  cell->SetText(text);
  format->SetVAlign(vAlign);
  format->SetHAlign(0);
  format->SetTextEffect(effect);
  format->SetOverlap(overlap);
  format->GetLogFont()->lfHeight = fontHeight;
  CDC dc;
  const int dpi = printDpi ? printDpi : 96;
  dc.AttachTarget(std::make_unique<kv::MemoryTarget>(dpi, dpi));
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 300, 200);
  dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 300, 200, 0xFFFFFF);
  if (printDpi)
    table.PrintCell(&dc, rect, cell, format, nullptr, 0);
  else
    table.DrawCell(&dc, false, rect, cell, format, false);
  dc.Flush();
  Ink ink;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const COLORREF c = bitmap.GetPixel(x, y);
      ink.pixels.push_back(c);
      if (c == 0xFFFFFF) continue;
      ink.box = ink.box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : ink.box;
      ink.box.left = std::min<int>(ink.box.left, x);
      ink.box.right = std::max<int>(ink.box.right, x + 1);
      ink.box.top = std::min<int>(ink.box.top, y);
      ink.box.bottom = std::max<int>(ink.box.bottom, y + 1);
    }
  return ink;
}

}  // namespace

TEST(CellPaint, LinesBreakBetweenWordsAndFollowTheAlignment) {
  const Ink one = PaintCell("W", CRect(10, 10, 60, 190), 0, 0, false);
  ASSERT_FALSE(one.box.IsRectEmpty());
  const int letter = one.box.Width();
  // Two words of a letter each in a cell one letter wide make two lines.
  const Ink two = PaintCell("W W", CRect(10, 10, 10 + letter + 4, 190), 0, 0, false);
  EXPECT_GT(two.box.Height(), one.box.Height() * 3 / 2);
  EXPECT_LE(two.box.right, 10 + letter + 4);
  // A word of two letters there is not broken: it is set smaller on one line.
  const Ink word = PaintCell("WW", CRect(10, 10, 10 + letter + 4, 190), 0, 0, false);
  EXPECT_LT(word.box.Height(), one.box.Height());
  EXPECT_GT(word.box.Width(), letter / 2);
  EXPECT_LE(word.box.right, 10 + letter + 4);
  // Bottom alignment puts the line at the bottom edge.
  const Ink bottom = PaintCell("W", CRect(10, 10, 60, 190), 8, 0, false);
  EXPECT_GT(bottom.box.top, 100);
  EXPECT_LE(bottom.box.bottom, 190);
  // Overlap runs over the neighbour instead of breaking.
  const Ink over = PaintCell("WWWW", CRect(10, 10, 10 + letter + 4, 190), 4, 0, true);
  EXPECT_GT(over.box.right, 10 + letter * 3);
  EXPECT_LT(over.box.Height(), one.box.Height() * 3 / 2);
  // Centred overflow: the lines that fall wholly outside are skipped, the rest clipped.
  const Ink centred = PaintCell("WWWWWW", CRect(10, 80, 10 + letter + 4, 120), 4, 0, false);
  EXPECT_GE(centred.box.top, 80);
  EXPECT_LE(centred.box.bottom, 120);
}

TEST(CellPaint, EffectBitsOutsideTheirValuesDrawPlainText) {
  const CRect cell(10, 10, 290, 190);
  const Ink plain = PaintCell("Tabelle", cell, 4, 0, false);
  EXPECT_EQ(PaintCell("Tabelle", cell, 4, 3, false).pixels, plain.pixels);
  EXPECT_EQ(PaintCell("Tabelle", cell, 4, 192, false).pixels, plain.pixels);
  // 48 halves the font and leaves the line where it is.
  const Ink half = PaintCell("Tabelle", cell, 4, 48, false);
  EXPECT_LT(half.box.Height(), plain.box.Height() * 3 / 4);
  EXPECT_LT(half.box.Width(), plain.box.Width() * 3 / 4);
  // A shadow of a −67 font at 96 dpi lies 3 units down and right.
  const Ink shadowed = PaintCell("I", cell, 0, 1, false, -67);
  const Ink upright = PaintCell("I", cell, 0, 0, false, -67);
  EXPECT_EQ(shadowed.box.right - upright.box.right, 3);
  EXPECT_EQ(shadowed.box.bottom - upright.box.bottom, 3);
  // In print the shadow offset follows the printer: 1 pixel at 600 dpi.
  const CRect paper(10, 10, 290, 190);
  const Ink printedShadow = PaintCell("I", paper, 0, 1, false, -67, 0, 600);
  const Ink printed = PaintCell("I", paper, 0, 0, false, -67, 0, 600);
  ASSERT_FALSE(printed.box.IsRectEmpty());
  EXPECT_GT(printed.box.Height(), upright.box.Height() * 2);  // the font went through points to 600 dpi
  EXPECT_EQ(printedShadow.box.right - printed.box.right, 1);
  EXPECT_EQ(printedShadow.box.bottom - printed.box.bottom, 1);
  // A single strike line adds ink across the word.
  const Ink struck = PaintCell("Tabelle", cell, 4, 64, false);
  EXPECT_NE(struck.pixels, plain.pixels);
}

// Emboss, engrave and outline draw copies of the text one unit off, two on a turned table.
// The ink box of the effect against plain text shows where the copies went: on a white
// ground the white copy is invisible and the grey one sticks out. Half a turn moves the
// copies the other way; there only the vertical offsets are exact, the horizontal ones
// pass through the turning's rounding.
TEST(CellPaint, EffectCopiesLieOneUnitOffOrTwoOnATurnedTable) {
  struct Case {
    int effect, angle;
    int left, top, right, bottom;  // how far each edge of the ink moves against plain text
  };
  const Case cases[] = {
      {4, 0, 0, 0, 1, 1},   {8, 0, -1, -1, 0, 0},  {2, 0, -1, -1, 1, 1},
      {4, 1800, 0, -2, 0, 0}, {8, 1800, 0, 0, 0, 2}, {2, 1800, 0, -2, 0, 2},
  };
  // A wide cell with the word at its left edge keeps the turned text far from the centre
  // along the row, so that the vertical offset survives the turning unrounded.
  const CRect cell(10, 40, 290, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " angle " << c.angle);
    const Ink plain = PaintCell("Hm", cell, 4, 0, false, -30, c.angle);
    const Ink effect = PaintCell("Hm", cell, 4, c.effect, false, -30, c.angle);
    ASSERT_FALSE(plain.box.IsRectEmpty());
    EXPECT_EQ(effect.box.top - plain.box.top, c.top);
    EXPECT_EQ(effect.box.bottom - plain.box.bottom, c.bottom);
    if (c.angle != 0) continue;
    EXPECT_EQ(effect.box.left - plain.box.left, c.left);
    EXPECT_EQ(effect.box.right - plain.box.right, c.right);
  }
}

namespace {

// A table of three rows of one 500 × 100 column at (40, 40) whose row `row` holds `text`
// in a 6 mm font, centred vertically; the other rows are empty and no cell has borders.
std::unique_ptr<CDrawTable> TableWithTextInRow(const std::string& text, int row) {
  auto table = std::make_unique<CDrawTable>(CRect(40, 40, 540, 340), 3, 1);
  table->GetObjectInfo()->SetColumnWidth(0, 500);
  for (int r = 0; r < 3; ++r) {
    table->GetObjectInfo()->SetRowHeight(r, 100);
    table->GetContent()->GetCell(r, 0)->SetText(r == row ? text : "");
    CDrawTableCellInfo* format = table->GetObjectInfo()->GetCellInfo(r, 0);
    format->SetHAlign(0);
    format->SetVAlign(4);
    format->GetLogFont()->lfHeight = -60;
  }
  return table;
}

}  // namespace

// A long text and a word wider than its cell, each in the middle row of a table, drawn on
// the screen and printed at 300 dpi: the ink stays inside the cell (nothing over the row
// above, nothing cut at the cell's bottom: the text is set smaller until it fits), and the
// long word is set smaller on one line instead of being broken inside.
TEST(CellPaint, ALongTextAndALongWordStayWholeInsideTheirCell) {
  struct Case {
    const char* text;
    bool oneLine;  // the ink must keep the proportions of the text set on one line
  };
  const Case cases[] = {
      {"Mittwoch, 14. Juli 2027, 19:30 Uhr im großen Saal", false},
      {"Überraschungsgäste", true},
  };
  for (const int dpi : {0, 300}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.text << (dpi ? " printed" : " on the screen"));
      auto table = TableWithTextInRow(c.text, 1);
      const int scale = dpi ? dpi : 254;  // device pixels per 254 units
      const auto px = [&](int units) { return int(units * scale / 254.0 + 0.5); };
      const int width = px(600), height = px(400);
      CDC dc;
      dc.AttachTarget(std::make_unique<kv::MemoryTarget>(dpi ? dpi : 96, dpi ? dpi : 96));
      CBitmap bitmap;
      bitmap.CreateCompatibleBitmap(&dc, width, height);
      dc.SelectObject(&bitmap);
      dc.FillSolidRect(0, 0, width, height, 0xFFFFFF);
      if (dpi) {
        const CRect target(px(40), px(40), px(540), px(340));
        table->PrintContent(&dc, &target, 0, 0, 1, 1, CRect(), 0);
      } else {
        table->DrawContent(&dc, false, table->GetRect(), CRect(0, 0, width, height), false);
      }
      CRect ink;
      kv::test::InkBox(dc, bitmap, width, height, ink);
      ASSERT_FALSE(ink.IsRectEmpty());
      const CRect cell(px(40), px(140), px(540), px(240));
      EXPECT_GE(ink.top, cell.top) << "ink over the row above";
      EXPECT_LE(ink.bottom, cell.bottom);
      EXPECT_GE(ink.left, cell.left);
      EXPECT_LE(ink.right, cell.right);
      // Nothing was cut off at the cell's edges: the text's ink keeps a margin to them.
      EXPECT_GT(ink.top, cell.top) << "the text is cut at the cell's top";
      EXPECT_LT(ink.bottom, cell.bottom) << "the text is cut at the cell's bottom";
      EXPECT_LT(ink.right, cell.right) << "the text is cut at the cell's right edge";
      if (!c.oneLine) continue;
      // The same word on one line in a cell wide enough: its ink is as wide against its
      // height as the word's ink in the narrow cell; a word broken in two is narrower.
      const Ink alone = PaintCell(c.text, CRect(0, 0, 300, 200), 0, 0, false, -20);
      ASSERT_FALSE(alone.box.IsRectEmpty());
      const double expected = double(alone.box.Width()) / alone.box.Height();
      EXPECT_NEAR(double(ink.Width()) / ink.Height(), expected, expected * 0.15) << "the word is broken inside";
    }
  }
}
