#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PageObjectTestSupport.h"
#include "platform/gfx/PaintTarget.h"
#include "pageobjects/DrawTextInfo.h"

namespace {

constexpr COLORREF kInk = 0x000000;

// A single-line text that paints its own text.
class PaintedText : public CDrawTextInfo {
 public:
  PaintedText(const CRect& rect, std::string text) : CDrawTextInfo(rect), text_(std::move(text)) {}
  void GetDisplayText(std::string& out) const override { out = text_; }
  void Paint(CDC* dc, bool ellipse = false) { PaintLines(dc, kv::Normalized(GetRect()), GetRect(), ellipse, GetAngle()); }
  // Lines laid out in the frame, clipped to `clip` instead of the frame.
  void PaintClippedTo(CDC* dc, const CRect& clip) { PaintLines(dc, kv::Normalized(GetRect()), clip, false, 0); }

 private:
  std::string text_;
};

struct Ink {
  CRect box{0, 0, 0, 0};  // empty: no ink
  int pixels = 0;
  std::vector<int> rows;  // rows holding ink
};

Ink InkOf(kv::test::MemoryCanvas& canvas, int width, int height, COLORREF only = 0xFFFFFFFF) {
  Ink ink;
  bool any = false;
  canvas.dc.Flush();
  for (int y = 0; y < height; ++y) {
    bool row = false;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = canvas.bitmap.GetPixel(x, y);
      if (c == 0xFFFFFF || (only != 0xFFFFFFFF && c != only)) continue;
      ++ink.pixels;
      row = true;
      if (!any) {
        ink.box = CRect(x, y, x + 1, y + 1);
        any = true;
      }
      ink.box.left = std::min<int>(ink.box.left, x);
      ink.box.right = std::max<int>(ink.box.right, x + 1);
      ink.box.top = std::min<int>(ink.box.top, y);
      ink.box.bottom = std::max<int>(ink.box.bottom, y + 1);
    }
    if (row) ink.rows.push_back(y);
  }
  return ink;
}

// Paints `text` into a fresh 400 × 400 canvas and returns its ink.
Ink PaintedInk(const CRect& frame, const std::string& text, int hAlign, int vAlign, int effect, int escapement = 0,
               COLORREF only = 0xFFFFFFFF) {
  kv::test::MemoryCanvas canvas(400, 400);
  PaintedText painted(frame, text);
  painted.SetHAlign(hAlign);
  painted.SetVAlign(vAlign);
  painted.SetTextEffect(effect);
  painted.SetTextColor(kInk);
  if (escapement) painted.SetTextAngle(escapement);
  painted.Paint(&canvas.dc);
  return InkOf(canvas, 400, 400, only);
}

int LineHeight() {
  LOGFONT font = *CDrawTextInfo().GetLogFont();
  return kv::MeasureTextLine("a", font).cy;
}

TEST(DrawTextLines, ShadowLiesThreeUnitsRightAndDownAtHeight67) {
  const CRect frame(20, 20, 380, 200);
  const Ink plain = PaintedInk(frame, "Hallo", 0, 0, 0);
  const Ink shadow = PaintedInk(frame, "Hallo", 0, 0, kTextEffectShadow, 0, 0xC0C0C0);
  ASSERT_GT(plain.pixels, 0);
  EXPECT_EQ(shadow.box.left, plain.box.left + 3);
  EXPECT_EQ(shadow.box.top, plain.box.top + 3);
  EXPECT_EQ(shadow.box.right, plain.box.right + 3);
  EXPECT_EQ(shadow.box.bottom, plain.box.bottom + 3);
  // The text itself stays where it was, drawn over its shadow.
  EXPECT_EQ(PaintedInk(frame, "Hallo", 0, 0, kTextEffectShadow, 0, kInk).box, plain.box);
}

TEST(DrawTextLines, LinesAreStackedByTheVerticalAlignment) {
  const int h = LineHeight();
  ASSERT_GT(h, 20);
  const CRect frame(20, 20, 380, 20 + 3 * h);
  const Ink top = PaintedInk(frame, "Anna\nBerta", 0, 0, 0);
  const Ink bottom = PaintedInk(frame, "Anna\nBerta", 0, 8, 0);
  const Ink centred = PaintedInk(frame, "Anna\nBerta", 0, 4, 0);
  ASSERT_GT(top.pixels, 0);
  // Bottom: the last line sits on the bottom edge, one free line above the first.
  EXPECT_EQ(bottom.box.top - top.box.top, h);
  // Centred: two lines in a box three lines high start half a line down.
  EXPECT_EQ(centred.box.top - top.box.top, (h + 1) / 2);
}

TEST(DrawTextLines, SuperAndSubscriptUseHalfTheHeightInTheirHalfOfTheLine) {
  const int h = LineHeight();
  const CRect frame(20, 100, 380, 100 + h);
  const int middle = frame.top + h / 2;
  const Ink normal = PaintedInk(frame, "HHH", 1, 4, 0);
  const Ink super = PaintedInk(frame, "HHH", 1, 4, kTextSuperscript);
  const Ink sub = PaintedInk(frame, "HHH", 1, 4, kTextSubscript);
  const Ink both = PaintedInk(frame, "HHH", 1, 4, kTextSuperscript | kTextSubscript);
  for (const Ink* small : {&super, &sub, &both}) {
    ASSERT_GT(small->pixels, 0);
    EXPECT_NEAR(small->box.Height() * 2, normal.box.Height(), 4);
    EXPECT_NEAR(small->box.Width() * 2, normal.box.Width(), 6);
  }
  EXPECT_LE(super.box.bottom, middle + 1);
  EXPECT_GE(sub.box.top, middle - 1);
  EXPECT_NEAR(both.box.CenterPoint().y, normal.box.CenterPoint().y, 2);

  // Turned a quarter: the glyph height lies across; superscript halves it there too.
  const CRect square(100, 100, 300, 300);
  const Ink turned = PaintedInk(square, "HHH", 1, 4, 0, 900);
  const Ink turnedSuper = PaintedInk(square, "HHH", 1, 4, kTextSuperscript, 900);
  ASSERT_GT(turned.pixels, 0);
  ASSERT_GT(turned.box.Height(), turned.box.Width()) << "the line runs vertically";
  EXPECT_NEAR(turnedSuper.box.Width() * 2, turned.box.Width(), 4);
  EXPECT_NEAR(turnedSuper.box.Height() * 2, turned.box.Height(), 6);
}

TEST(DrawTextLines, StrikeBitsDrawOneTwoOrNoBands) {
  const CRect frame(20, 20, 380, 200);
  const struct {
    int effect;
    int bands;
  } cases[] = {{0, 0}, {kTextStrikeOut, 1}, {kTextStrikeOutDouble, 2}, {kTextStrikeMask, 0}};
  for (const auto& c : cases) {
    // Blanks have no ink of their own: whatever is drawn are the bands.
    const Ink ink = PaintedInk(frame, "          ", 0, 0, c.effect);
    int bands = 0;
    for (size_t i = 0; i < ink.rows.size(); ++i)
      if (i == 0 || ink.rows[i] != ink.rows[i - 1] + 1) ++bands;
    EXPECT_EQ(bands, c.bands) << c.effect;
    if (c.bands) EXPECT_GT(ink.box.Width(), 40) << c.effect;
  }
}

TEST(DrawTextLines, TextIsClippedToTheTurnedEllipse) {
  kv::test::MemoryCanvas canvas(400, 400);
  PaintedText painted(CRect(50, 150, 350, 250), "WWWWWWWWWWWWWWWWWWWW");
  painted.SetTextAngle(300);
  painted.SetFontHeight(200);
  painted.SetJustified(true);
  painted.SetFittedFont(*painted.GetLogFont());
  // Justified with a fitted font: FitFont runs again; keep a large frame so it stays big.
  painted.Paint(&canvas.dc, true);
  canvas.dc.Flush();
  // Every inked pixel lies inside the ellipse turned by 30 degrees about the centre.
  const double cx = 200, cy = 200, a = 150, b = 50, t = 30 * 3.14159265358979 / 180;
  int inside = 0, outside = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) {
      if (canvas.bitmap.GetPixel(x, y) == 0xFFFFFF) continue;
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Turned counter-clockwise on screen (y down): undo by turning clockwise.
      const double u = dx * std::cos(t) - dy * std::sin(t), v = dx * std::sin(t) + dy * std::cos(t);
      const double r = (u * u) / (a * a) + (v * v) / (b * b);
      if (r <= 1.1) ++inside; else ++outside;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// A page's paragraph in the editor at 37 %: the lines broken for the frame stay inside it
// in every alignment, upright and slanted, as they do in print. The font's own advances at
// the small size make the lines wider than the breaking measured them, which the frame's
// edge cut off. The clip lies 100 units beyond the frame here, so that what is drawn past
// the frame shows.
TEST(DrawTextLines, AParagraphStaysInItsFrameAtAReducedZoom) {
  const CRect frame(120, 1160, 1360, 1880);
  const std::string paragraph =
      "Im Sommer fuhren wir an die Ostsee, wo die Kinder jeden Tag am Strand spielten und Burgen bauten, "
      "während wir lasen. Abends gab es Fisch, und die Sonne ging über dem Wasser unter; niemand wollte "
      "heimfahren, als die Ferien zu Ende gingen.";
  for (const bool italic : {false, true})
    for (const int hAlign : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "italic " << italic << ", alignment " << hAlign);
      const int zoom = 37, width = 560, height = 800;
      kv::test::MemoryCanvas canvas(width, height);
      canvas.dc.SetMapMode(MM_ANISOTROPIC);
      canvas.dc.SetViewportExt(zoom, zoom);
      canvas.dc.SetWindowExt(100, 100);
      canvas.dc.SetWindowOrg(frame.left - 200, frame.top - 200);
      PaintedText painted(frame, paragraph);
      LOGFONT font = *painted.GetLogFont();
      std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "Liberation Serif");
      font.lfHeight = -45;
      font.lfItalic = italic;
      painted.SetLogFont(font);
      painted.SetHAlign(hAlign);
      painted.SetVAlign(0);
      painted.SetTextColor(kInk);
      CRect wider = frame;
      wider.InflateRect(100, 0);
      painted.PaintClippedTo(&canvas.dc, wider);
      CRect device = frame;
      canvas.dc.LPtoDP(&device);
      const Ink ink = InkOf(canvas, width, height);
      ASSERT_GT(ink.pixels, 0);
      ASSERT_GT(ink.rows.size(), 40u) << "several lines";
      // A slanted letter may reach a pixel over its advance.
      EXPECT_GE(ink.box.left, device.left - 1);
      EXPECT_LE(ink.box.right, device.right + 1);
    }
}

}  // namespace

namespace {

// A "printer": a memory bitmap of its own resolution, filled with `background`.
struct PrinterCanvas {
  PrinterCanvas(int dpiX, int dpiY, int width, int height, COLORREF background) {
    dc.AttachTarget(std::make_unique<kv::MemoryTarget>(dpiX, dpiY));
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, background);
  }
  CDC dc;
  CBitmap bitmap;
};

Ink PrintedInk(int dpiX, int dpiY, int effect, int escapement, COLORREF background, COLORREF only) {
  // 60 × 10 mm, printed at its size on the device.
  PaintedText text(CRect(0, 0, 600, 100), "Hallo");
  text.SetTextEffect(effect);
  text.SetTextColor(kInk);
  if (escapement) text.SetTextAngle(escapement);
  const int w = 600 * dpiX / 254, h = 100 * dpiY / 254;
  PrinterCanvas printer(dpiX, dpiY, w + 20, h + 20, background);
  const CRect device(10, 10, 10 + w, 10 + h);
  text.PrintContent(&printer.dc, &device, 0, 10, 1.0, 1.0, CRect(), 0);
  printer.dc.Flush();
  Ink ink;
  bool any = false;
  for (int y = 0; y < h + 20; ++y)
    for (int x = 0; x < w + 20; ++x) {
      const COLORREF c = printer.bitmap.GetPixel(x, y);
      if (c != only) continue;
      ++ink.pixels;
      const CRect one(x, y, x + 1, y + 1);
      ink.box = any ? CRect(std::min(ink.box.left, one.left), std::min(ink.box.top, one.top),
                            std::max(ink.box.right, one.right), std::max(ink.box.bottom, one.bottom))
                    : one;
      any = true;
    }
  return ink;
}

TEST(DrawTextPrint, ALineKeepsItsHeightInVerticalPixels) {
  const Ink square = PrintedInk(300, 300, 0, 0, 0xFFFFFF, kInk);
  const Ink tall = PrintedInk(300, 600, 0, 0, 0xFFFFFF, kInk);
  ASSERT_GT(square.pixels, 0);
  EXPECT_NEAR(tall.box.Height(), 2 * square.box.Height(), 3);
  EXPECT_NEAR(tall.box.Width(), 2 * square.box.Width(), 6) << "the glyphs scale with the font, not with dpi x";
  // The printed height follows whole points: 6.7 mm of cell are about 14 points.
  EXPECT_NEAR(square.box.Height(), 14 * 300 / 72 * 0.75, 25);
}

TEST(DrawTextPrint, ATurnedContourPrintsItsLightLayerLast) {
  const COLORREF blue = 0xFF0000;
  const Ink light = PrintedInk(300, 300, kTextEffectContour, 100, blue, 0xFFFFFF);
  const Ink dark = PrintedInk(300, 300, kTextEffectContour, 100, blue, kInk);
  const Ink plain = PrintedInk(300, 300, 0, 100, blue, kInk);
  ASSERT_GT(plain.pixels, 0);
  // The light layer covers the centre of the glyphs; the two fill layers show around it.
  EXPECT_GT(light.pixels, plain.pixels / 2);
  EXPECT_GT(dark.pixels, 0);
  EXPECT_LT(dark.pixels, plain.pixels);
}

}  // namespace
