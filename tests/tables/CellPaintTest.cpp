// One table cell painted: line breaking, vertical alignment, overlap and the text effects,
// judged by where ink lands rather than by exact glyph pixels.
#include <gtest/gtest.h>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "tables/DrawTable.h"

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

TEST(CellPaint, LinesBreakBetweenLettersAndFollowTheAlignment) {
  const Ink one = PaintCell("W", CRect(10, 10, 60, 190), 0, 0, false);
  ASSERT_FALSE(one.box.IsRectEmpty());
  const int letter = one.box.Width();
  // Two letters in a cell one letter wide make two lines.
  const Ink two = PaintCell("WW", CRect(10, 10, 10 + letter + 4, 190), 0, 0, false);
  EXPECT_GT(two.box.Height(), one.box.Height() * 3 / 2);
  EXPECT_LE(two.box.right, 10 + letter + 4);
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
