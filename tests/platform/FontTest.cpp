#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/FontResolver.h"
#include "tests/platform/GfxTestCanvas.h"

namespace kv {
namespace {

using test::Canvas;

TEST(FontRecords, LogFontLayoutAndFaceName) {
  static_assert(sizeof(LOGFONT) == 60 && sizeof(LOGPEN) == 16);
  LOGFONT lf = MakeLogFont("Schöne Schrift", -12);
  EXPECT_EQ(uint8_t(lf.lfFaceName[3]), 0xF6);  // Windows-1252 in the record
  EXPECT_EQ(LogFontFaceName(lf), "Schöne Schrift");
  SetLogFontFaceName(lf, std::string(40, 'x'));
  EXPECT_EQ(LogFontFaceName(lf).size(), 31u);
}

TEST(FontResolution, OldFacesFindMetricCompatibleFamilies) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"Arial", "Liberation Sans"},        {"arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"MS Sans Serif", "Liberation Sans"}, {"Tahoma", "DejaVu Sans"},
      {"Liberation Serif", "Liberation Serif"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFontFamily(c.face), c.family) << c.face;
  EXPECT_EQ(ResolveFontFamily("", FF_ROMAN), "DejaVu Serif");
  EXPECT_FALSE(ResolveFontFamily("No Such Face At All").empty());
}

// Cell heights the old system gives Arial (2048 units per em, ascent 1854, descent
// 434): a negative height h is the em height, the cell is round(1854 h / 2048) +
// round(434 h / 2048); a positive height is the cell height itself.
TEST(FontMetrics, ArialCellHeightsFollowTheOldFormula) {
  struct Case {
    int height;
    int cell;
  } cases[] = {{-11, 12}, {-13, 15}, {-16, 17}, {-20, 22}, {-32, 36}, {-100, 112}, {20, 20}, {37, 37}};
  Canvas canvas(10, 10);
  for (const Case& c : cases) {
    CFont font;
    LOGFONT lf = MakeLogFont("Arial", c.height);
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    TEXTMETRIC tm;
    ASSERT_TRUE(canvas.dc.GetTextMetrics(&tm));
    EXPECT_NEAR(tm.tmHeight, c.cell, 1) << c.height;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    if (c.height < 0) EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, -c.height, 1) << c.height;
    EXPECT_EQ(canvas.dc.GetTextExtent("Hg").cy, tm.tmHeight);
    EXPECT_EQ(canvas.dc.GetTextFace(), "Liberation Sans");
    canvas.dc.SelectStockObject(SYSTEM_FONT);
  }
}

TEST(FontMetrics, HeightFollowsTheMapping) {
  Canvas canvas(10, 10);
  canvas.dc.SetMapMode(MM_LOMETRIC);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -100);  // 10 mm em height = 37.8 pixels
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  // Cell 38 * 2288 / 2048 = 42.5 pixels, reported in tenths of a millimetre.
  EXPECT_NEAR(tm.tmHeight, 42.5 * 254 / 96, 254.0 / 96 * 1.5);
}

TEST(FontDrawing, TextInksInsideItsCellWithoutGreys) {
  Canvas canvas(200, 60);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -32);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.TextOut(10, 5, "ÄgjMW");
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  const CSize extent = canvas.dc.GetTextExtent("ÄgjMW");
  const CRect ink(canvas.Ink());
  ASSERT_FALSE(ink.IsRectEmpty());
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + tm.tmHeight);
  EXPECT_GE(ink.left, 9);
  EXPECT_LE(ink.right, 10 + extent.cx + 2);
  EXPECT_GT(ink.Height(), tm.tmAscent);  // the umlaut reaches up, the g and j down
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = canvas.At(x, y);
      ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
    }

  // Asked for, the text is smoothed.
  Canvas smooth(200, 60);
  lf.lfQuality = ANTIALIASED_QUALITY;
  CFont aa;
  aa.CreateFontIndirect(&lf);
  smooth.dc.SelectObject(&aa);
  smooth.dc.TextOut(10, 5, "ÄgjMW");
  bool grey = false;
  for (int y = 0; y < 60 && !grey; ++y)
    for (int x = 0; x < 200 && !grey; ++x) {
      const COLORREF c = smooth.At(x, y);
      grey = c != RGB(0, 0, 0) && c != RGB(255, 255, 255);
    }
  EXPECT_TRUE(grey);
}

// The rows a text inks, asked without drawing, are the rows drawing it inks: upright, at
// any mapping, smoothed or not, with an underline; blanks ink nothing.
TEST(FontDrawing, InkRowsAreTheRowsTheTextInks) {
  const struct {
    const char* face;
    int height;
    const char* text;
    bool underline, smooth;
    int zoom;
  } cases[] = {
      {"Liberation Sans", -30, "Zeile 7", false, false, 100},  {"Liberation Sans", -30, "Sommerregen", false, false, 100},
      {"Liberation Serif", -110, "Zeile 12", false, false, 100}, {"Liberation Serif", -46, "ÄÖÜ gjq", false, false, 37},
      {"DejaVu Sans", -40, "Abend", true, false, 100},          {"Liberation Sans", -52, "Heimweg", false, true, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " " << c.height << " " << c.text << " zoom " << c.zoom);
    Canvas canvas(900, 300);
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    canvas.dc.SetWindowExt(100, 100);
    canvas.dc.SetViewportExt(c.zoom, c.zoom);
    LOGFONT lf = MakeLogFont(c.face, c.height);
    lf.lfUnderline = c.underline;
    lf.lfQuality = c.smooth ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
    CFont font;
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    int top = -1, bottom = -1;
    ASSERT_TRUE(canvas.dc.GetTextInkRows(c.text, &top, &bottom));
    canvas.dc.TextOut(20, 0, c.text);
    const CRect ink(canvas.Ink());
    ASSERT_FALSE(ink.IsRectEmpty());
    // The device rows in logical units, each edge rounded on its own.
    POINT edges[2] = {{0, ink.top}, {0, ink.bottom}};
    canvas.dc.DPtoLP(edges, 2);
    const int slack = c.zoom == 100 ? 0 : 1;
    EXPECT_NEAR(top, edges[0].y, slack);
    EXPECT_NEAR(bottom, edges[1].y, slack);
  }
  Canvas canvas(100, 40);
  EXPECT_FALSE(canvas.dc.GetTextInkRows("   ", nullptr, nullptr));
  EXPECT_FALSE(canvas.dc.GetTextInkRows("", nullptr, nullptr));
}

TEST(FontDrawing, OpaqueBackgroundFillsTheCell) {
  Canvas canvas(100, 40);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -20);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  canvas.dc.SetBkColor(RGB(0, 0, 255));
  canvas.dc.TextOut(5, 5, "ab");
  const CSize extent = canvas.dc.GetTextExtent("ab");
  EXPECT_EQ(CRect(canvas.Ink()), CRect(5, 5, 5 + extent.cx, 5 + extent.cy));
}

TEST(FontDrawing, ExtTextOutAdvancesOpaqueRectangleAndClipping) {
  Canvas canvas(200, 40);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -20);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  canvas.dc.SetBkMode(TRANSPARENT);
  // Advances given by the caller place the second character 100 pixels on.
  const int dx[] = {100, 10};
  canvas.dc.ExtTextOut(10, 5, 0, nullptr, "II", dx);
  EXPECT_LT(canvas.Ink().right, 120);
  EXPECT_GE(canvas.Ink().right, 110);
  int inkBetween = 0;
  for (int x = 30; x < 105; ++x)
    for (int y = 0; y < 40; ++y) inkBetween += canvas.At(x, y) != RGB(255, 255, 255);
  EXPECT_EQ(inkBetween, 0);

  // The opaque rectangle is filled with the background colour; clipped text stays in it.
  Canvas clipped(200, 40);
  clipped.dc.SelectObject(&font);
  clipped.dc.SetBkColor(RGB(200, 200, 200));
  RECT r{0, 0, 30, 40};
  clipped.dc.ExtTextOut(5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "Wasserwaage");
  EXPECT_EQ(CRect(clipped.Ink()), CRect(0, 0, 30, 40));
  EXPECT_EQ(clipped.At(29, 39), RGB(200, 200, 200));
}

// On a context drawing at 37 %, thirty advances of 10 units end 111 pixels on, not thirty
// times a rounded 3.7.
TEST(FontDrawing, ScaledAdvancesDoNotAddUpTheirRounding) {
  Canvas canvas(200, 40);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -40);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.SetMapMode(MM_ANISOTROPIC);
  canvas.dc.SetViewportExt(37, 37);
  canvas.dc.SetWindowExt(100, 100);
  const std::string bars(30, 'I');
  const std::vector<int> dx(bars.size(), 10);
  canvas.dc.ExtTextOut(0, 0, 0, nullptr, bars, dx.data());
  canvas.dc.Flush();
  const RECT ink = canvas.Ink();
  // The last bar starts at 290 units, 107 pixels, and is a few pixels wide.
  EXPECT_GE(ink.right, 107);
  EXPECT_LE(ink.right, 111);
}

TEST(FontDrawing, DrawTextMeasuresWrapsAndCentres) {
  Canvas canvas(300, 200);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -16);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);

  RECT calc{0, 0, 0, 0};
  const int h = canvas.dc.DrawText("Hallo Welt", &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(calc.right, canvas.dc.GetTextExtent("Hallo Welt").cx);
  EXPECT_EQ(calc.bottom, tm.tmHeight);

  // Two lines by a line feed; the widest decides the width.
  RECT two{0, 0, 0, 0};
  canvas.dc.DrawText("kurz\netwas länger", &two, DT_CALCRECT | DT_CENTER | DT_VCENTER);
  EXPECT_EQ(two.bottom, 2 * tm.tmHeight);
  EXPECT_EQ(two.right, canvas.dc.GetTextExtent("etwas länger").cx);

  // Word breaks keep the width and add lines.
  const int wordWidth = canvas.dc.GetTextExtent("Wort Wort").cx;
  RECT wrap{0, 0, wordWidth - 1, 0};
  canvas.dc.DrawText("Wort Wort Wort", &wrap, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(wrap.bottom, 3 * tm.tmHeight);

  // "&" marks a mnemonic unless DT_NOPREFIX.
  RECT mnemonic{0, 0, 0, 0};
  canvas.dc.DrawText("&Datei", &mnemonic, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(mnemonic.right, canvas.dc.GetTextExtent("Datei").cx);

  // Centred both ways in a box, transparently.
  canvas.dc.SetBkMode(TRANSPARENT);
  RECT box{50, 50, 250, 150};
  const int bottom = canvas.dc.DrawText("Mitte", &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const CRect ink(canvas.Ink());
  const int cx = canvas.dc.GetTextExtent("Mitte").cx;
  EXPECT_NEAR(ink.left, 50 + (200 - cx) / 2, 3);
  EXPECT_NEAR(ink.right, 50 + (200 + cx) / 2, 3);
  EXPECT_EQ(bottom, (100 - tm.tmHeight) / 2 + tm.tmHeight);
  EXPECT_GE(ink.top, 50 + (100 - tm.tmHeight) / 2);
  EXPECT_LE(ink.bottom, 50 + (100 + tm.tmHeight) / 2 + 1);
}

// A wrapped measure is as wide as its widest line and as high as its lines, whatever
// spaces, umlauts, tabs or over-long words the text holds.
TEST(FontDrawing, WrappedMeasuresMatchTheirLinesMeasuredAlone) {
  Canvas canvas(300, 200);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -16);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  TEXTMETRIC tm;
  canvas.dc.GetTextMetrics(&tm);
  struct Case {
    const char* text;
    const char* fits;  // the box is as wide as this
    std::vector<const char*> lines;
    unsigned extra;
  };
  const Case cases[] = {
      {"Kaffee und Kuchen", "Kaffee und", {"Kaffee und", "Kuchen"}, 0},
      {"Gäste  am   Nachmittag", "Gäste  am", {"Gäste  am", "Nachmittag"}, 0},
      {"  Januar Februar", "  Januar", {"  Januar", "Februar"}, 0},
      {"Geburtstagsüberraschung am", "am", {"Geburtstagsüberraschung", "am"}, 0},
      {"eins\tzwei drei", "eins\tzwei", {"eins\tzwei", "drei"}, DT_EXPANDTABS},
      {"Zeile eins\nZeile zwei lang", "Zeile zwei", {"Zeile eins", "Zeile zwei", "lang"}, 0},
  };
  for (const Case& c : cases) {
    RECT one{0, 0, 0, 0};
    canvas.dc.DrawText(c.fits, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | c.extra);
    int widest = 0;
    for (const char* line : c.lines) {
      RECT alone{0, 0, 0, 0};
      canvas.dc.DrawText(line, &alone, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | c.extra);
      widest = std::max(widest, int(alone.right));
    }
    RECT wrapped{0, 0, one.right, 0};
    canvas.dc.DrawText(c.text, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | c.extra);
    EXPECT_EQ(wrapped.right, widest) << c.text;
    EXPECT_EQ(wrapped.bottom, int(c.lines.size()) * tm.tmHeight) << c.text;
  }
}

TEST(FontDrawing, FitAndEscapement) {
  Canvas canvas(100, 100);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", -14);
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  const int two = canvas.dc.GetTextExtent("äb").cx;
  int fit = 0;
  std::vector<int> extents;
  canvas.dc.GetTextExtentExPoint("äbcd", two, &fit, &extents);
  EXPECT_EQ(fit, 3);  // bytes: "ä" takes two
  ASSERT_EQ(extents.size(), 4u);
  EXPECT_EQ(extents[1], two);

  // Turned by 90 degrees the text runs upwards from its reference point.
  lf.lfEscapement = 900;
  CFont turned;
  turned.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&turned);
  canvas.dc.SetBkMode(TRANSPARENT);
  canvas.dc.TextOut(20, 90, "Turm");
  const CRect ink(canvas.Ink());
  EXPECT_GT(ink.Height(), ink.Width());
  EXPECT_LE(ink.bottom, 91);
  EXPECT_GE(ink.left, 19);
}

}  // namespace
}  // namespace kv
