// The multi-line text frame: its editing operations, stored forms and layout, checked on
// memory bitmaps at 96 dpi and on a 600-dpi "printer".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "platform/gfx/PaintTarget.h"

namespace {

constexpr COLORREF kTextInk = 0x000000;

struct TextInk {
  CRect box{0, 0, 0, 0};
  int pixels = 0;
  // The row ranges that hold ink, one per printed line.
  std::vector<std::pair<int, int>> bands;
};

TextInk TextInkOf(CDC& dc, CBitmap& bitmap, COLORREF only = 0xFFFFFFFF) {
  dc.Flush();
  TextInk ink;
  int lastRow = -2;
  for (int y = 0; y < bitmap.Height(); ++y) {
    bool row = false;
    for (int x = 0; x < bitmap.Width(); ++x) {
      const COLORREF c = bitmap.GetPixel(x, y);
      if (c == 0xFFFFFF || (only != 0xFFFFFFFF && c != only)) continue;
      const CRect one(x, y, x + 1, y + 1);
      ink.box = ink.pixels++ ? CRect(std::min(ink.box.left, one.left), std::min(ink.box.top, one.top),
                                     std::max(ink.box.right, one.right), std::max(ink.box.bottom, one.bottom))
                             : one;
      row = true;
    }
    if (!row) continue;
    if (y == lastRow + 1)
      ink.bands.back().second = y;
    else
      ink.bands.emplace_back(y, y);
    lastRow = y;
  }
  return ink;
}

TextInk DrawnTextInk(CDrawText& text, int size = 400, COLORREF only = 0xFFFFFFFF) {
  kv::test::MemoryCanvas canvas(size, size);
  text.DrawContent(&canvas.dc, false, text.GetRect(), CRect(0, 0, size, size), false);
  return TextInkOf(canvas.dc, canvas.bitmap, only);
}

int TextLineHeight(const CDrawText& text) {
  LOGFONT font = *text.GetLogFont();
  font.lfWidth = 0;
  return kv::MeasureTextLine("a", font).cy;
}

TEST(DrawText, StartsWithTheDefaultTextAndFormat) {
  CDrawText text(CRect(0, 0, 300, 100));
  EXPECT_EQ(text.GetTextContent()->GetText(), "Hier bitte Text eingeben");
  EXPECT_EQ(text.GetLogFont()->lfHeight, -67);
  std::string face;
  text.GetFaceName(face);
  EXPECT_EQ(face, "Arial");
  EXPECT_EQ(text.GetHAlign(), 1);
  EXPECT_EQ(text.GetVAlign(), 4);
  EXPECT_EQ(text.GetAngle(), 0);
  EXPECT_FALSE(text.IsJustified());
  EXPECT_FALSE(text.HasFrameItem());
  EXPECT_EQ(CDrawText(CRect(), "Gruß").GetTextContent()->GetText(), "Gruß");
}

TEST(DrawText, PreparingGivesTheFrameAtLeastTwentyUnitsEachWay) {
  const struct {
    CRect frame, prepared;
  } cases[] = {
      {CRect(100, 100, 110, 105), CRect(100, 100, 120, 120)},
      {CRect(110, 105, 100, 100), CRect(100, 100, 120, 120)},
      {CRect(10, 10, 310, 15), CRect(10, 10, 310, 30)},
      {CRect(10, 10, 310, 110), CRect(10, 10, 310, 110)},
  };
  for (const auto& c : cases) {
    CDrawText text(c.frame);
    EXPECT_TRUE(text.PrepareContent());
    EXPECT_EQ(text.GetRect(), c.prepared);
  }
}

TEST(DrawText, AngleAndEscapementMoveTogetherAndMarkOnlyChanges) {
  kv::test::CountingSheet sheet;
  CDrawText text(CRect(0, 0, 300, 100));
  text.AttachToSheet(&sheet);
  sheet.modifiedCalls = 0;

  text.SetTextAngle(-10);
  EXPECT_EQ(text.GetAngle(), 3590);
  EXPECT_EQ(text.GetLogFont()->lfEscapement, 3590);
  EXPECT_EQ(sheet.modifiedCalls, 1);
  text.SetTextAngle(3590);
  text.SetTextAngle(-10);
  EXPECT_EQ(sheet.modifiedCalls, 1) << "the current angle changes nothing";

  EXPECT_TRUE(text.SetAngle(900));
  EXPECT_EQ(text.GetLogFont()->lfEscapement, 900);
  text.SetTrackAngle(450);
  text.CommitTrackAngle();
  EXPECT_EQ(text.GetAngle(), 450);
  EXPECT_EQ(text.GetLogFont()->lfEscapement, 450);

  // Same values in other spelling, and preparing the page with its mask: nothing marked.
  sheet.modifiedCalls = 0;
  text.SetFaceName("ARIAL");
  text.SetBold(text.IsBold());
  text.SetTextColor(0);
  text.SetHAlign(1);
  text.PrepareContent();
  text.UpdateMask();
  ASSERT_NE(kv::test::MadeMask(text), nullptr);
  EXPECT_EQ(sheet.modifiedCalls, 0);
  EXPECT_EQ(text.GetTextColor(), 0u);
  text.SetTextColor(0x0000FF);
  EXPECT_EQ(sheet.modifiedCalls, 1);
}

TEST(DrawText, KeywordsAreFoundInTheTextOnlyWhenTextsAreSearched) {
  CDrawText text(CRect(0, 0, 300, 100), "herzlichen glückwunsch");
  const struct {
    const char* keyword;
    bool texts, ignoreCase, found;
  } cases[] = {
      {"GLÜCK", true, false, false}, {"LICH", true, true, true}, {"lich", true, false, true},
      {"lich", false, true, false},  {"tanne", true, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text.ContainsAnyKeyword({"nichts", c.keyword}, c.texts, true, c.ignoreCase), c.found) << c.keyword;

  EXPECT_TRUE(text.ReplaceText({"herzlichen"}, {"Alles Gute zum"}, false));
  std::string now;
  ASSERT_TRUE(text.GetText(now));
  EXPECT_EQ(now, "Alles Gute zum glückwunsch");
  EXPECT_TRUE(text.ReplaceFontNames({"arial"}, {"Liberation Sans"}));
  text.GetFaceName(now);
  EXPECT_EQ(now, "Liberation Sans");
}

TEST(DrawText, CopiesKeepTheTextAndCloneAlsoTheFormat) {
  CDrawText source(CRect(10, 20, 410, 220), "Zeile eins\nZeile zwei");
  source.SetFaceName("Liberation Serif");
  source.SetVAlign(8);
  source.SetTextEffect(kTextEffectRelief);
  source.SetJustified(true);
  source.SetTextAngle(300);

  const std::unique_ptr<CDrawText> copy = source.CreateCopy();
  const std::unique_ptr<CDrawObj> clone = source.Clone();
  auto* cloned = dynamic_cast<CDrawText*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  for (const CDrawText* made : {static_cast<const CDrawText*>(copy.get()), static_cast<const CDrawText*>(cloned)}) {
    EXPECT_EQ(made->GetTextContent()->GetText(), "Zeile eins\nZeile zwei");
    EXPECT_EQ(made->GetRect(), source.GetRect());
    EXPECT_EQ(made->GetAngle(), 300);
    EXPECT_EQ(made->GetLogFont()->lfEscapement, 300);
    EXPECT_TRUE(made->IsJustified());
  }
  std::string face;
  copy->GetFaceName(face);
  EXPECT_EQ(face, "Arial");
  EXPECT_EQ(copy->GetVAlign(), 4);
  cloned->GetFaceName(face);
  EXPECT_EQ(face, "Liberation Serif");
  EXPECT_EQ(cloned->GetVAlign(), 8);
  EXPECT_EQ(cloned->GetTextEffect(), kTextEffectRelief);
}

TEST(DrawText, ArchiveAndXmlKeepTextFormatAngleAndFlag) {
  CDrawText source(CRect(10, 20, 410, 220), "Erste Zeile\nzweite  Zeile");
  source.SetHAlign(2);
  source.SetTextColor(0x123456);
  source.SetJustified(true);
  source.SetTextAngle(-450);

  const std::string bytes = kv::test::StoreObject(source);
  // Without a mat the angle is followed by a single 0.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\x4e\x0c\0\0\0\0\0\0", 8));

  CDrawText fromArchive, fromXml;
  kv::test::LoadObject(fromArchive, bytes);
  kv::test::XmlRoundTrip(source, fromXml);
  for (const CDrawText* read : {&fromArchive, &fromXml}) {
    EXPECT_EQ(read->GetTextContent()->GetText(), "Erste Zeile\nzweite  Zeile");
    EXPECT_EQ(read->GetHAlign(), 2);
    EXPECT_EQ(read->GetTextColor(), 0x123456u);
    EXPECT_TRUE(read->IsJustified());
    EXPECT_EQ(read->GetLogFont()->lfEscapement, 3150);
    EXPECT_FALSE(read->HasFrameItem());
  }
  EXPECT_EQ(fromArchive.GetAngle(), 3150);
  EXPECT_EQ(fromArchive.GetTrackAngle(), 3150);

  // "justified" is set only by "true".
  const struct {
    const char* properties;
    bool justified;
  } flags[] = {{R"(justified="true")", true}, {R"(justified="false")", false}, {"", false}};
  for (const auto& f : flags) {
    XmlDocument doc;
    CDrawText read;
    read.ReadXml(kv::test::ParseElement(std::string(R"(<object type="text"><properties )") + f.properties +
                                            R"( text="Hallo"/></object>)",
                                        doc));
    EXPECT_EQ(read.IsJustified(), f.justified) << f.properties;
    EXPECT_EQ(read.GetTextContent()->GetText(), "Hallo");
  }
}

TEST(DrawTextLayout, LinesStackByTheVerticalAlignment) {
  CDrawText probe(CRect(0, 0, 10, 10));
  const int h = TextLineHeight(probe);
  ASSERT_GT(h, 20);
  const auto ink = [&](const char* content, int vAlign, int lines) {
    CDrawText text(CRect(20, 20, 380, 20 + lines * h), content);
    text.SetVAlign(vAlign);
    return DrawnTextInk(text);
  };
  // Bottom: the last line in the lowest slot, the first two slots above it.
  const TextInk last = ink(" \n \nX", 8, 5);
  const TextInk first = ink("X\n \n ", 8, 5);
  ASSERT_GT(last.pixels, 0);
  EXPECT_EQ(last.box.top - first.box.top, 2 * h);
  EXPECT_LE(last.box.bottom, 20 + 5 * h);
  EXPECT_GT(last.box.bottom, 20 + 4 * h);
  // Centred and taller than the frame: the frame shows the first line, the others are left
  // out; lines that ink nothing take no room, so an X between two blank lines shows.
  EXPECT_GT(ink("X\n \n ", 4, 1).pixels, 0);
  CDrawText three(CRect(20, 20, 380, 20 + h), "X\nY\nZ");
  EXPECT_EQ(three.CountLines().shown, 1);
  EXPECT_GT(ink(" \nX\n ", 4, 1).pixels, 0);
}

// A line shows when its glyphs fit the frame, though its line box reaches below it: seven
// tracks in a frame a unit lower than seven line boxes show all seven on screen and on
// paper, unless the last one's descender would be cut; with the lines set from the bottom
// the room above the first line's capitals takes the unit.
TEST(DrawTextLayout, ALineShowsWhenItsGlyphsFitThoughItsLineBoxDoesNot) {
  LOGFONT font = *CDrawText(CRect(0, 0, 10, 10)).GetLogFont();
  std::strcpy(font.lfFaceName, "Liberation Sans");
  font.lfHeight = -30;
  const int h = kv::MeasureTextLine("a", font).cy;
  ASSERT_GT(h, 20);
  const std::string six = "1  Sonnenaufgang am Strand\n2  Wellen und Wind\n3  Fischerhafen\n4  Abendrot\n"
                          "5  Heimweg\n6  Möwenflug\n";
  const CRect frame(80, 30, 1120, 30 + 7 * h - 1);
  const struct {
    int vAlign;
    const char* seventh;
    int shown;
  } cases[] = {
      {0, "7  Leuchtturm bei Nacht", 7}, {0, "7  Sommerregen", 6}, {4, "7  Leuchtturm bei Nacht", 7},
      {4, "7  Sommerregen", 6},          {8, "7  Sommerregen", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vertical alignment " << c.vAlign << ", " << c.seventh);
    CDrawText text(frame, six + c.seventh);
    text.SetLogFont(&font);
    text.SetVAlign(c.vAlign);
    text.SetHAlign(0);
    text.SetTextColor(kTextInk);
    EXPECT_EQ(text.CountLines().total, 7);
    EXPECT_EQ(text.CountLines().shown, c.shown);

    const TextInk screen = DrawnTextInk(text, 1200);
    EXPECT_EQ(screen.bands.size(), size_t(c.shown));
    EXPECT_GE(screen.box.top, frame.top);
    EXPECT_LE(screen.box.bottom, frame.bottom);

    const CRect device(0, 0, frame.right * 600 / 254, frame.bottom * 600 / 254 + 1);
    kv::test::DeviceCanvas printer(600, device.right + 10, device.bottom + 40);
    text.PrintText(&printer.dc, &device, 0, 0, 1.0, 1.0, CRect(), 0);
    const TextInk paper = TextInkOf(printer.dc, printer.bitmap);
    EXPECT_EQ(paper.bands.size(), size_t(c.shown));
    EXPECT_GE(paper.box.top, frame.top * 600 / 254);
    EXPECT_LE(paper.box.bottom, device.bottom);
  }
}

// A text longer than its frame ends at the last line the frame shows whole, whatever its
// vertical alignment, on screen at any zoom and on paper; the lines left out are counted,
// and the frame then carries a red mark on screen.
TEST(DrawTextLayout, ATextLongerThanItsFrameEndsAtItsLastWholeLine) {
  CDrawText probe(CRect(0, 0, 10, 10));
  const int h = TextLineHeight(probe);
  ASSERT_GT(h, 20);
  const std::string paragraphs = "Eins\nZwei\nDrei\nVier\nFünf";
  const CRect frame(20, 20, 380, 20 + 3 * h + h / 2);
  for (const int vAlign : {0, 4, 8}) {
    SCOPED_TRACE(testing::Message() << "vertical alignment " << vAlign);
    CDrawText text(frame, paragraphs);
    text.SetVAlign(vAlign);
    text.SetHAlign(0);
    text.SetTextColor(kTextInk);
    const kv::FrameLineCount lines = text.CountLines();
    EXPECT_EQ(lines.total, 5);
    EXPECT_EQ(lines.shown, 3);

    const TextInk screen = DrawnTextInk(text);
    ASSERT_EQ(screen.bands.size(), 3u);
    EXPECT_GE(screen.bands.front().first, frame.top);
    EXPECT_LT(screen.bands.back().second, frame.bottom);
    // The first line is "Eins": its band is no deeper than a line below the frame's top
    // for top alignment, and the shown block keeps the alignment's place.
    if (vAlign == 0) EXPECT_LT(screen.bands.front().first, frame.top + h / 2);

    // On a view zoomed to 37 per cent the same three lines show.
    for (const int zoom : {37, 150}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom);
      const int size = 400 * zoom / 100 + 20;
      kv::test::MemoryCanvas zoomed(size, size);
      zoomed.dc.SetMapMode(MM_ANISOTROPIC);
      zoomed.dc.SetViewportExt(zoom, zoom);
      zoomed.dc.SetWindowExt(100, 100);
      text.DrawContent(&zoomed.dc, false, text.GetRect(), CRect(0, 0, 400, 400), false);
      EXPECT_EQ(TextInkOf(zoomed.dc, zoomed.bitmap).bands.size(), 3u);
    }

    // On paper at 600 dpi: the same three lines, the last one whole.
    const CRect device(0, 0, frame.right * 600 / 254, frame.bottom * 600 / 254);
    kv::test::DeviceCanvas printer(600, device.right + 10, device.bottom + 10);
    text.PrintText(&printer.dc, &device, 0, 0, 1.0, 1.0, CRect(), 0);
    const TextInk paper = TextInkOf(printer.dc, printer.bitmap);
    ASSERT_EQ(paper.bands.size(), 3u);
    EXPECT_LT(paper.bands.back().second, device.bottom);

    // The mark: red inside the frame's lower right corner while lines are left out.
    kv::test::MemoryCanvas marked(400, 400);
    text.DrawCutMark(&marked.dc);
    const TextInk mark = TextInkOf(marked.dc, marked.bitmap, 0x0000E0);
    ASSERT_GT(mark.pixels, 0);
    EXPECT_TRUE(frame.PtInRect(mark.box.TopLeft()));
    EXPECT_LE(mark.box.right, frame.right);
    EXPECT_LE(mark.box.bottom, frame.bottom);
    EXPECT_GT(mark.box.left, frame.CenterPoint().x);
  }

  // A text that fits shows every line and no mark.
  CDrawText fitting(CRect(20, 20, 380, 20 + 5 * h), paragraphs);
  EXPECT_EQ(fitting.CountLines().NotShown(), 0);
  EXPECT_EQ(DrawnTextInk(fitting).bands.size(), 5u);
  kv::test::MemoryCanvas unmarked(400, 400);
  fitting.DrawCutMark(&unmarked.dc);
  EXPECT_EQ(TextInkOf(unmarked.dc, unmarked.bitmap).pixels, 0);
}

TEST(DrawTextLayout, TheFittedFontStepsDownByFiveFromTheFramesHeightInPoints) {
  const struct {
    int height;
    int remainder;  // of the start value, 353 or 1000, by 5
  } cases[] = {{100, 3}, {284, 0}, {400, 0}};
  for (const auto& c : cases) {
    CDrawText text(CRect(0, 0, 3000, c.height), "Hallo");
    text.SetJustified(true);
    const int fitted = text.FitFontToFrame().lfHeight;
    EXPECT_EQ(fitted % 5, c.remainder) << c.height;
    EXPECT_GT(fitted, 0);
    LOGFONT font = text.GetFittedFont();
    EXPECT_LE(kv::MeasureTextLine("Hallo", font).cy, c.height);
    font.lfHeight += 5;
    if (fitted + 5 <= 1000) EXPECT_GT(kv::MeasureTextLine("Hallo", font).cy, c.height) << c.height;
  }
  // Nothing fits a frame 3 units high: the smallest height is 5.
  CDrawText tiny(CRect(0, 0, 100, 3), "Hallo");
  EXPECT_EQ(tiny.FitFontToFrame().lfHeight, 5);
  // A justified text draws in the fitted font: several lines of a larger text fill the frame.
  CDrawText lines(CRect(20, 20, 380, 380), "ACE\nBDF\nHKM");
  lines.SetJustified(true);
  const TextInk fitted = DrawnTextInk(lines);
  EXPECT_EQ(fitted.bands.size(), 3u);
  EXPECT_GT(fitted.box.Height(), 200);
}

TEST(DrawTextLayout, EffectDistancesFollowFontAndRotation) {
  // A shadow of a font of height -100 at 96 dpi lies 5 units off.
  CDrawText shadowed(CRect(20, 20, 380, 300), "Hallo");
  LOGFONT font = *shadowed.GetLogFont();
  font.lfHeight = -100;
  shadowed.SetLogFont(&font);
  shadowed.SetHAlign(0);
  shadowed.SetVAlign(0);
  const TextInk plain = DrawnTextInk(shadowed);
  shadowed.SetTextEffect(kTextEffectShadow);
  const TextInk shadow = DrawnTextInk(shadowed, 400, 0xC0C0C0);
  ASSERT_GT(plain.pixels, 0);
  EXPECT_EQ(shadow.box.left, plain.box.left + 5);
  EXPECT_EQ(shadow.box.bottom, plain.box.bottom + 5);

  // The contour's coloured copies lie 1 unit off each way upright; turned by 45 degrees
  // they lie 2 units off along the turned line, about 3 units to the left and right on
  // the page.
  for (int escapement : {0, 450}) {
    CDrawText text(CRect(50, 50, 350, 350), "Wolke");
    text.SetTextAngle(escapement);
    const TextInk upright = DrawnTextInk(text);
    text.SetTextEffect(kTextEffectContour);
    const TextInk contour = DrawnTextInk(text, 400, kTextInk);
    ASSERT_GT(upright.pixels, 0);
    if (escapement == 0) {
      EXPECT_EQ(contour.box, CRect(upright.box.left - 1, upright.box.top - 1, upright.box.right + 1,
                                   upright.box.bottom + 1));
      continue;
    }
    EXPECT_NEAR(upright.box.left - contour.box.left, 3, 1);
    EXPECT_NEAR(contour.box.right - upright.box.right, 3, 1);
    EXPECT_NEAR(contour.box.top, upright.box.top, 1);
    EXPECT_NEAR(contour.box.bottom, upright.box.bottom, 1);
  }
}

TEST(DrawTextLayout, StrikeBarsOfTurnedTextsTurnByWholeDegrees) {
  std::vector<TextInk> bars;
  for (int escapement : {450, 455}) {
    CDrawText text(CRect(50, 50, 350, 350), "                ");
    text.SetTextAngle(escapement);
    text.SetTextEffect(kTextStrikeOut);
    bars.push_back(DrawnTextInk(text));
  }
  ASSERT_GT(bars[0].pixels, 20);
  EXPECT_EQ(bars[0].box, bars[1].box);
  EXPECT_NEAR(bars[0].box.Width(), bars[0].box.Height(), 4) << "a bar at 45 degrees";
  // Rising to the right on the page: the top row's ink lies right of the bottom row's.
  kv::test::MemoryCanvas canvas(400, 400);
  CDrawText text(CRect(50, 50, 350, 350), "                ");
  text.SetTextAngle(450);
  text.SetTextEffect(kTextStrikeOut);
  text.DrawContent(&canvas.dc, false, text.GetRect(), CRect(0, 0, 400, 400), false);
  const CRect& box = bars[0].box;
  int topX = -1, bottomX = -1;
  for (int x = box.left; x < box.right; ++x) {
    if (canvas.Pixel(x, box.top) != 0xFFFFFF) topX = x;
    if (bottomX < 0 && canvas.Pixel(x, box.bottom - 1) != 0xFFFFFF) bottomX = x;
  }
  EXPECT_GT(topX, bottomX);
}


TEST(DrawTextPrinting, LinesMapToPrinterRowsAndBreakAsOnScreen) {
  // One line at the top of frames at 0 and at 100: document row 100 is device row 236.
  std::vector<TextInk> printed;
  for (int top : {0, 100}) {
    CDrawText text(CRect(0, top, 600, top + 50), "Hallo");
    text.SetVAlign(0);
    kv::test::DeviceCanvas printer(600, 1500, 800);
    const CRect device(0, 0, 1417, 800);
    text.PrintText(&printer.dc, &device, 0, 7, 1.0, 1.0, CRect(), 0);
    printed.push_back(TextInkOf(printer.dc, printer.bitmap));
  }
  ASSERT_GT(printed[0].pixels, 0);
  EXPECT_EQ(printed[1].box.top - printed[0].box.top, 236);
  EXPECT_GE(printed[0].box.top, 7);

  // A long text in a narrow frame: as many printed lines as screen lines.
  CDrawText text(CRect(0, 0, 300, 390), "eins zwei drei vier fünf sechs sieben acht");
  const TextInk screen = DrawnTextInk(text);
  kv::test::DeviceCanvas printer(600, 720, 930);
  const CRect device(0, 0, 709, 921);
  text.PrintText(&printer.dc, &device, 0, 0, 1.0, 1.0, CRect(), 0);
  const TextInk paper = TextInkOf(printer.dc, printer.bitmap);
  ASSERT_GT(screen.bands.size(), 2u);
  EXPECT_EQ(paper.bands.size(), screen.bands.size());
  // A justified text read from its file prints in the font fitted to its frame, though
  // it was never drawn on screen.
  XmlDocument doc;
  CDrawText justified;
  justified.ReadXml(kv::test::ParseElement(
      R"(<object type="text"><position left="0" top="0" right="600" bottom="300"/>)"
      R"(<properties justified="true" text="Hallo"><font lfFaceName="Arial" lfHeight="-20"/></properties></object>)",
      doc));
  ASSERT_TRUE(justified.IsJustified());
  kv::test::DeviceCanvas big(600, 1500, 800);
  const CRect area(0, 0, 1417, 709);
  justified.PrintText(&big.dc, &area, 0, 0, 1.0, 1.0, CRect(), 0);
  EXPECT_GT(TextInkOf(big.dc, big.bitmap).box.Height(), 300) << "about 25 mm of 30 mm, not 2 mm";

  // Nothing is printed without a device rectangle or into an empty one.
  kv::test::DeviceCanvas blank(600, 100, 100);
  const CRect empty(10, 10, 10, 50);
  text.PrintText(&blank.dc, nullptr, 0, 0, 1.0, 1.0, CRect(), 0);
  text.PrintText(&blank.dc, &empty, 0, 0, 1.0, 1.0, CRect(), 0);
  EXPECT_EQ(TextInkOf(blank.dc, blank.bitmap).pixels, 0);
}

}  // namespace
