// Text layout, rotated text and regions, and font-description comparison.
#include <gtest/gtest.h>

#include "foundation/TextHelpers.h"
#include "platform/gfx/Region.h"
#include "tests/foundation/DrawTestSupport.h"

namespace kv::test {
namespace {

class TextHelpersTest : public testing::Test {
 protected:
  void SetUp() override { EnsureDrawingApplication(); }
};

TEST_F(TextHelpersTest, LogFontComparisonCoversEveryField) {
  const LOGFONT base = kv::MakeLogFont("Arial", -20, FW_BOLD);
  EXPECT_TRUE(IsSameLogFont(base, base));
  EXPECT_FALSE(IsDifferentLogFont(base, base));
  const std::vector<void (*)(LOGFONT&)> changes = {
      [](LOGFONT& f) { f.lfHeight = -21; },        [](LOGFONT& f) { f.lfWidth = 3; },
      [](LOGFONT& f) { f.lfEscapement = 900; },    [](LOGFONT& f) { f.lfOrientation = 900; },
      [](LOGFONT& f) { f.lfWeight = FW_NORMAL; },  [](LOGFONT& f) { f.lfItalic = 1; },
      [](LOGFONT& f) { f.lfUnderline = 1; },       [](LOGFONT& f) { f.lfStrikeOut = 1; },
      [](LOGFONT& f) { f.lfCharSet = 2; },         [](LOGFONT& f) { f.lfOutPrecision = 4; },
      [](LOGFONT& f) { f.lfClipPrecision = 1; },   [](LOGFONT& f) { f.lfQuality = 4; },
      [](LOGFONT& f) { f.lfPitchAndFamily = 34; }, [](LOGFONT& f) { kv::SetLogFontFaceName(f, "arial"); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    LOGFONT other = base;
    changes[i](other);
    EXPECT_FALSE(IsSameLogFont(base, other)) << i;
    EXPECT_TRUE(IsDifferentLogFont(base, other)) << i;
  }
  // Bytes behind the face name's end do not count.
  LOGFONT tail = base;
  tail.lfFaceName[LF_FACESIZE - 1] = 'x';
  LOGFONT tail2 = base;
  tail2.lfFaceName[LF_FACESIZE - 1] = 'y';
  EXPECT_TRUE(IsSameLogFont(tail, tail2));
}

struct TextCanvas : DrawCanvas {
  CFont font;
  int charWidth = 0;
  TextCanvas() : DrawCanvas(300, 100) {
    LOGFONT lf = kv::MakeLogFont("Courier New", -16);
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    charWidth = dc.GetTextExtent("x").cx;
  }
};

TEST_F(TextHelpersTest, BreakTextIntoLinesKeepsParagraphsAndCutsOnlyWordsWiderThanTheLine) {
  TextCanvas c;
  ASSERT_GT(c.charWidth, 0);
  ASSERT_EQ(c.dc.GetTextExtent("abcdef").cx, 6 * c.charWidth);  // a fixed-pitch face
  const CRect threeChars(0, 0, 3 * c.charWidth, 50);
  StringList lines{"old"};
  ASSERT_TRUE(BreakTextIntoLines("abcdefg\r\n\n\r\rxyz", lines, &c.dc, threeChars, 100));
  EXPECT_EQ(lines, (StringList{"abc", "def", "g", "", "xyz"}));

  // Not even one character fits: the paragraph adds nothing, an empty one still a line.
  ASSERT_TRUE(BreakTextIntoLines("abc\n\nd", lines, &c.dc, CRect(0, 0, c.charWidth - 1, 50), 100));
  EXPECT_EQ(lines, (StringList{""}));

  EXPECT_FALSE(BreakTextIntoLines("abc", lines, &c.dc, CRect(0, 0, 0, 50), 100));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(BreakTextIntoLines("abc", lines, nullptr, threeChars, 100));
}

TEST_F(TextHelpersTest, BreakTextIntoLinesBreaksAtBlanksHyphensAndSoftHyphens) {
  struct Case {
    const char* text;
    int chars;  // line width in characters of the fixed-pitch face
    StringList expected;
  };
  const Case cases[] = {
      // At the last blank that fits; the blanks at the break are dropped.
      {"Alles Gute zum Geburtstag!", 12, {"Alles Gute", "zum", "Geburtstag!"}},
      {"Alles Gute zum Geburtstag!", 14, {"Alles Gute zum", "Geburtstag!"}},
      {"ab   cd", 3, {"ab", "cd"}},
      {"ab cd", 5, {"ab cd"}},
      // A blank just behind the last character that fits is a break too.
      {"kam an", 3, {"kam", "an"}},
      // After a hyphen; a hyphen behind a blank is a dash and no break.
      {"Baden-Baden", 8, {"Baden-", "Baden"}},
      {"Preis -5 Euro", 7, {"Preis", "-5 Euro"}},
      // At a soft hyphen, shown as "-" there and left out elsewhere.
      {"Geburts\u00ADtags\u00ADkarte", 12, {"Geburtstags-", "karte"}},
      {"Geburts\u00ADtag", 11, {"Geburtstag"}},
      // Characters are counted, not bytes: the umlaut is one character, never split.
      {"schöner Tag", 5, {"schön", "er", "Tag"}},
      {"schöner Tag", 8, {"schöner", "Tag"}},
      {"Württemberg", 4, {"Würt", "temb", "erg"}},
      // Only a word wider than the line is cut, after its last character that fits.
      {"ein Donaudampfschiff", 8, {"ein", "Donaudam", "pfschiff"}},
  };
  TextCanvas c;
  ASSERT_EQ(c.dc.GetTextExtent("schöner").cx, 7 * c.charWidth);
  for (const Case& k : cases) {
    StringList lines;
    ASSERT_TRUE(BreakTextIntoLines(k.text, lines, &c.dc, CRect(0, 0, k.chars * c.charWidth, 50), 100));
    EXPECT_EQ(lines, k.expected) << k.text << " in " << k.chars;
  }
}

// A text set in a box: lines break between words only; a word wider than the box, or
// lines higher than it, make the font as much smaller as it takes, down to the floor.
TEST_F(TextHelpersTest, SetTextInBoxKeepsWordsWholeAndSetsThemSmallerWhereTheyDoNotFit) {
  struct Case {
    const char* text;
    int chars, lines;  // the box in characters and lines of the face at its own size
    StringList expected;
    bool smaller, fits;  // whether the font had to be made smaller, and whether it fits then
  };
  const Case cases[] = {
      {"Alles Gute zum Geburtstag!", 14, 4, {"Alles Gute zum", "Geburtstag!"}, false, true},
      // A word wider than the box stays whole on a line of its own, in a smaller font.
      {"ein Donaudampfschiff", 12, 6, {"ein", "Donaudampfschiff"}, true, true},
      // Two lines in a box of one line: smaller, until the text fits one line.
      {"Alles Gute zum Geburtstag!", 20, 1, {"Alles Gute zum Geburtstag!"}, true, true},
      // Not even the floor fits: the word stays whole at the floor's size.
      {"Donaudampfschiff", 1, 3, {"Donaudampfschiff"}, true, false},
  };
  TextCanvas c;
  TEXTMETRIC metrics{};
  c.dc.GetTextMetrics(&metrics);
  const LOGFONT font = kv::MakeLogFont("Courier New", -16);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    BoxTextSetting setting;
    ASSERT_TRUE(SetTextInBox(k.text, font, k.chars * c.charWidth, k.lines * metrics.tmHeight, 10, setting));
    EXPECT_EQ(setting.lines, k.expected);
    EXPECT_EQ(setting.fits, k.fits);
    if (k.smaller) {
      EXPECT_GT(setting.fontHeight, font.lfHeight);
      EXPECT_LE(setting.fontHeight, -10);
      EXPECT_LT(setting.lineHeight, metrics.tmHeight);
    } else {
      EXPECT_EQ(setting.fontHeight, font.lfHeight);
      EXPECT_EQ(setting.lineHeight, metrics.tmHeight);
    }
    if (k.fits) EXPECT_LE(int(setting.lines.size()) * setting.lineHeight, k.lines * metrics.tmHeight);
  }
  BoxTextSetting none;
  EXPECT_FALSE(SetTextInBox("abc", font, 0, 50, 10, none));
  EXPECT_TRUE(none.lines.empty());
}

TEST_F(TextHelpersTest, BreakTextIntoLinesRestoresTheExtents) {
  TextCanvas c;
  c.dc.SetMapMode(MM_ANISOTROPIC);
  c.dc.SetWindowExt(7, 7);
  c.dc.SetViewportExt(3, 3);
  StringList lines;
  ASSERT_TRUE(BreakTextIntoLines("abcdef", lines, &c.dc, CRect(0, 0, 1000, 10), 50));
  EXPECT_EQ(lines, (StringList{"abcdef"}));
  EXPECT_EQ(c.dc.GetWindowExt(), CSize(7, 7));
  EXPECT_EQ(c.dc.GetViewportExt(), CSize(3, 3));
}

TEST_F(TextHelpersTest, UnturnedRotatedTextStaysInItsPlace) {
  struct Case {
    unsigned align;
    int expectedLeft;  // of the ink box, relative to the text rectangle
  };
  TextCanvas c;
  CFont font;
  LOGFONT lf = kv::MakeLogFont("Courier New", -16);
  font.CreateFontIndirect(&lf);
  const int textWidth = c.dc.GetTextExtent("ABC").cx;
  const CRect rect(20, 10, 220, 90);
  for (const Case& k : {Case{kRotatedLeft, 0}, Case{kRotatedCentre, (200 - textWidth) / 2},
                        Case{kRotatedRight, 200 - textWidth}}) {
    TextCanvas canvas;
    DrawRotatedText(&canvas.dc, rect, rect, 0, "ABC", k.align | kRotatedMiddle, &font);
    int left = 1000, top = 1000, bottom = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x)
        if (canvas.At(x, y) != RGB(255, 255, 255)) {
          left = std::min(left, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_LT(left, 1000) << k.align;
    // The glyphs start within a few pixels of the cell's left edge and sit mid-height.
    EXPECT_NEAR(left - rect.left, k.expectedLeft, 3) << k.align;
    EXPECT_NEAR((top + bottom) / 2, rect.CenterPoint().y, 5) << k.align;
  }

  TextCanvas blank;
  DrawRotatedText(&blank.dc, rect, rect, 0, "", 0, &font);
  DrawRotatedText(&blank.dc, rect, rect, 0, "ABC", 0, nullptr);
  EXPECT_EQ(blank.At(25, 15), RGB(255, 255, 255));
}

TEST_F(TextHelpersTest, QuarterTurnedTextStandsUprightAboutTheCentre) {
  TextCanvas canvas;
  CFont turned;
  LOGFONT lf = kv::MakeLogFont("Courier New", -16);
  lf.lfEscapement = lf.lfOrientation = 900;
  turned.CreateFontIndirect(&lf);
  const CRect rect(60, 40, 180, 60);  // centre (120, 50)
  DrawRotatedText(&canvas.dc, rect, rect, 900, "ABCDEFG", kRotatedCentre | kRotatedMiddle, &turned);
  int left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x)
      if (canvas.At(x, y) != RGB(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_LT(left, 1000);
  // Seven characters read bottom to top: the ink is much taller than wide.
  EXPECT_GT(bottom - top, 3 * (right - left));
  EXPECT_NEAR((left + right) / 2, 120, 6);
  EXPECT_NEAR((top + bottom) / 2, 50, 6);
}

TEST_F(TextHelpersTest, RotatedRectRegion) {
  auto straight = CreateRotatedRectRgn(nullptr, CRect(10, 20, 50, 40), 0);
  ASSERT_TRUE(straight);
  RECT box;
  straight->GetRgnBox(&box);
  EXPECT_EQ(CRect(box), CRect(10, 20, 50, 40));

  // A quarter turn about (30, 30) stands the rectangle upright: 20 wide, 40 high.
  auto upright = CreateRotatedRectRgn(nullptr, CRect(10, 20, 50, 40), 900);
  ASSERT_TRUE(upright);
  upright->GetRgnBox(&box);
  EXPECT_EQ(CRect(box), CRect(20, 10, 40, 50));
  EXPECT_TRUE(upright->PtInRegion(30, 12));
  EXPECT_FALSE(upright->PtInRegion(12, 30));

  // Through a context: logical to device units.
  DrawCanvas canvas(10, 10);
  canvas.dc.SetViewportOrg(100, 200);
  auto moved = CreateRotatedRectRgn(&canvas.dc, CRect(10, 20, 50, 40), 0);
  moved->GetRgnBox(&box);
  EXPECT_EQ(CRect(box), CRect(110, 220, 150, 240));
}

}  // namespace
}  // namespace kv::test
