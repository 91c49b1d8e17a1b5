/*
 * Draws into small in-memory bitmaps and compares the pixels, return values and context state that
 * come back with results worked out by hand. Most tests use a canvas, which pairs a drawing
 * context with its own bitmap: calls go in through the context, and the result is read from the
 * bitmap, so a context that merely agrees with itself does not pass. The mapping tests at the
 * start mostly need no pixels and run points through the conversions between logical and device
 * units. The tests share only constants, so they can run in any order. Within a test the order
 * counts, since mode, origins, extents, selected objects and clip stay in the context until
 * changed.
 */
#include "platform/gfx/DeviceContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/platform/GfxTestCanvas.h"

namespace kv {
namespace {

using test::Canvas;

// ---- mapping modes --------------------------------------------------------------

// A memory target of a chosen resolution (a printer-like device).
class ResolutionTarget : public MemoryTarget {
 public:
  ResolutionTarget(int dpi) : MemoryTarget(dpi, dpi) {}
};

// One row of the table below. In "anisotropic origins", x is (110 - 100) * 300 / 1000 = 3, plus
// the viewport origin 50, which gives 53; y is (90 - 100) * 300 / 1000 = -3, plus 50, which gives
// 47. Rows for the fixed modes leave both extents empty, and the test does not set them.
struct MapCase {
  const char* name;
  int mode;
  int dpi;
  CPoint windowOrg, viewportOrg;
  CSize windowExt, viewportExt;  // set in this order; ignored for the fixed modes
  CPoint logical;
  CPoint device;  // expected LPtoDP
};

// Expected values worked out by hand with
//   device = floor((logical - windowOrg) * viewportExt / windowExt + 1/2) + viewportOrg.
const MapCase kMapCases[] = {
    {"text with window origin", MM_TEXT, 96, {10, 20}, {0, 0}, {}, {}, {15, 25}, {5, 5}},
    {"text with both origins", MM_TEXT, 96, {10, 20}, {100, 200}, {}, {}, {0, 0}, {90, 180}},
    // 5 * 0.3 = 1.5 rounds up to 2; -5 * 0.3 = -1.5 rounds up to -1.
    {"anisotropic half up", MM_ANISOTROPIC, 96, {0, 0}, {0, 0}, {1000, 1000}, {300, 300}, {5, 7}, {2, 2}},
    {"anisotropic negative half", MM_ANISOTROPIC, 96, {0, 0}, {0, 0}, {1000, 1000}, {300, 300}, {-5, -7}, {-1, -2}},
    {"anisotropic origins", MM_ANISOTROPIC, 96, {100, 100}, {50, 50}, {1000, 1000}, {300, 300}, {110, 90}, {53, 47}},
    {"anisotropic exact half", MM_ANISOTROPIC, 96, {0, 0}, {0, 0}, {2, 2}, {1, 1}, {1, -1}, {1, 0}},
    {"anisotropic flipped y", MM_ANISOTROPIC, 96, {0, 0}, {0, 500}, {100, 100}, {100, -100}, {30, 30}, {30, 470}},
    // 0.1 mm on 96 dpi: 100 * 96 / 254 = 37.8 -> 38; y runs upwards.
    {"lometric 100", MM_LOMETRIC, 96, {0, 0}, {0, 0}, {}, {}, {100, -100}, {38, 38}},
    {"lometric one inch", MM_LOMETRIC, 96, {0, 0}, {0, 0}, {}, {}, {254, 254}, {96, -96}},
    {"lometric small", MM_LOMETRIC, 96, {0, 0}, {0, 0}, {}, {}, {2, 2}, {1, -1}},
    {"lometric 300 dpi", MM_LOMETRIC, 300, {0, 0}, {0, 0}, {}, {}, {100, -100}, {118, 118}},
    // 0.5 / 96 inch per unit across, 0.2 / 96 down: x shrinks to 200.
    {"isotropic shrinks x", MM_ISOTROPIC, 96, {0, 0}, {0, 0}, {1000, 1000}, {500, -200}, {1000, 1000}, {200, -200}},
    {"isotropic shrinks y", MM_ISOTROPIC, 96, {0, 0}, {0, 0}, {300, 200}, {90, 100}, {300, 200}, {90, 60}},
};

TEST(DeviceContextMapping, LogicalToDeviceMatchesTheIntegerFormula) {
  for (const MapCase& c : kMapCases) {
    SCOPED_TRACE(c.name);
    CDC dc;
    // The resolution has to be in place before points are converted, because the metric mode
    // scales by it: 100 units of 0.1 mm land on pixel 38 at 96 dpi but on 118 at 300 dpi.
    dc.AttachTarget(std::make_unique<ResolutionTarget>(c.dpi));
    dc.SetMapMode(c.mode);
    dc.SetWindowOrg(c.windowOrg);
    dc.SetViewportOrg(c.viewportOrg);
    if (c.mode == MM_ISOTROPIC || c.mode == MM_ANISOTROPIC) {
      // The window extent goes first because the isotropic mode fits the viewport extent to it. In
      // "isotropic shrinks y" the scales are 90 / 300 = 0.3 across and 100 / 200 = 0.5 down; the
      // smaller one wins, so y 200 lands on 60 instead of 100.
      dc.SetWindowExt(c.windowExt);
      dc.SetViewportExt(c.viewportExt);
    }
    // The conversion works in place, so it gets a copy and the constant table stays as it is.
    POINT p = c.logical;
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
  }
}

// The requested scales are 500 / 1000 = 0.5 and 200 / 1000 = 0.2. The smaller size is used for
// both axes while each axis keeps its sign, so reading the extent back gives (200, -200) and not
// the values that were set.
TEST(DeviceContextMapping, IsotropicExtentIsAdjusted) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  dc.SetViewportExt(500, -200);
  EXPECT_EQ(dc.GetViewportExt(), CSize(200, -200));
  // The fixed modes ignore extents.
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportExt(7, 7);
  EXPECT_EQ(dc.GetViewportExt(), CSize(1, 1));
}

// The inverse multiplies by the window extent and divides by the viewport extent. It does not undo
// the forward mapping exactly: in the metric mode logical 100 goes to pixel 38, but pixel 38 comes
// back as 101, so callers can't count on a round trip.
TEST(DeviceContextMapping, DeviceToLogicalRoundsTheSameWay) {
  struct Case {
    int mode;
    CSize windowExt, viewportExt;
    CPoint device, logical;
  } cases[] = {
      {MM_ANISOTROPIC, {1000, 1000}, {300, 300}, {1, 2}, {3, 7}},      // 3.33 -> 3, 6.67 -> 7
      {MM_ANISOTROPIC, {1000, 1000}, {300, 300}, {-1, -2}, {-3, -7}},  // -3.33 -> -3, -6.67 -> -7
      {MM_LOMETRIC, {}, {}, {38, 38}, {101, -101}},                    // 38 * 254 / 96 = 100.54
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(c.mode);
    if (c.mode == MM_ANISOTROPIC) {
      dc.SetWindowExt(c.windowExt);
      dc.SetViewportExt(c.viewportExt);
    }
    POINT p = c.device;
    dc.DPtoLP(&p);
    EXPECT_EQ(CPoint(p), c.logical) << c.device.x << "," << c.device.y;
  }
}

TEST(DeviceContextMapping, ShapesLandOnMappedPixels) {
  Canvas canvas(40, 40);
  canvas.dc.SetMapMode(MM_ANISOTROPIC);
  canvas.dc.SetWindowExt(100, 100);
  canvas.dc.SetViewportExt(10, 10);  // ten logical units per pixel
  canvas.dc.SelectStockObject(NULL_PEN);
  CBrush red(RGB(255, 0, 0));
  canvas.dc.SelectObject(&red);
  // The far corner maps to 20.1 and 30.1, rounded to (20, 30). Right and bottom are exclusive,
  // which would end the fill at column 19 and row 29; without a pen one more is lost, so the last
  // filled pixel is (18, 28).
  canvas.dc.Rectangle(100, 100, 201, 301);  // device (10,10)-(20,30); no pen: one less
  EXPECT_EQ(canvas.At(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(18, 28), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(19, 28), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(9, 10), RGB(255, 255, 255));
}

// ---- raster operations ----------------------------------------------------------

constexpr COLORREF kDst = RGB(0x0F, 0x33, 0xF0);
// The channels differ from each other so that a swapped channel shows up as well as a wrong
// operation. For red, 0x0F and 0xAA give 0x0A by AND, 0xAF by OR and 0xA5 by XOR.
constexpr COLORREF kSrc = RGB(0xAA, 0x55, 0xFF);

TEST(DeviceContextRaster, BlitOperationsCombinePixelByPixel) {
  struct Case {
    uint32_t rop;
    COLORREF expected;
  } cases[] = {
      {SRCCOPY, kSrc},
      {SRCAND, RGB(0x0A, 0x11, 0xF0)},
      {SRCPAINT, RGB(0xAF, 0x77, 0xFF)},
      {SRCINVERT, RGB(0xA5, 0x66, 0x0F)},
      {NOTSRCCOPY, RGB(0x55, 0xAA, 0x00)},
      {DSTINVERT, RGB(0xF0, 0xCC, 0x0F)},
      {PATCOPY, RGB(1, 2, 3)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
  };
  // The source is only read, so one serves for the whole table. The destination is made anew for
  // each case, since the previous operation has changed its pixels.
  Canvas source(4, 4, kSrc);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rop);
    Canvas dest(6, 6, kDst);
    CBrush pattern(RGB(1, 2, 3));
    // Only PATCOPY takes its colour from the selected brush; the other operations in the table
    // must give the same result whatever brush is there.
    dest.dc.SelectObject(&pattern);
    ASSERT_TRUE(dest.dc.BitBlt(1, 1, 3, 2, &source.dc, 0, 0, c.rop));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        // The 3 by 2 block placed at (1, 1) covers columns 1 to 3 and rows 1 to 2. The pixels
        // around it are compared too, so a blit that is one pixel too large fails.
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        ASSERT_EQ(dest.At(x, y), inside ? c.expected : kDst) << x << "," << y;
      }
    // Every pixel reads back through the context as well.
    EXPECT_EQ(dest.dc.GetPixel(2, 2), c.expected);
  }
}

TEST(DeviceContextRaster, XorTwiceRestoresAndMaskThenImageComposites) {
  Canvas dest(4, 1, kDst);
  Canvas source(4, 1, kSrc);
  // The second pass cancels the first, because (d ^ s) ^ s is d again.
  dest.dc.BitBlt(0, 0, 4, 1, &source.dc, 0, 0, SRCINVERT);
  dest.dc.BitBlt(0, 0, 4, 1, &source.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(dest.At(0, 0), kDst);

  // A white-where-opaque mask ORed, then the picture ANDed: the picture inside,
  // the background outside.
  Canvas mask(4, 1, RGB(0, 0, 0));
  mask.dc.SetPixel(1, 0, RGB(255, 255, 255));
  mask.dc.SetPixel(2, 0, RGB(255, 255, 255));
  Canvas picture(4, 1, RGB(255, 255, 255));
  picture.dc.SetPixel(1, 0, RGB(10, 20, 30));
  picture.dc.SetPixel(2, 0, RGB(40, 50, 60));
  // The order matters. ORing first turns the masked pixels white, and ANDing then leaves just the
  // picture there: red at x = 1 goes from 0x0F to 0xFF to 10. Outside, black in the mask and white
  // in the picture are neutral. With the two blits swapped, the masked pixels would end up white.
  dest.dc.BitBlt(0, 0, 4, 1, &mask.dc, 0, 0, SRCPAINT);
  dest.dc.BitBlt(0, 0, 4, 1, &picture.dc, 0, 0, SRCAND);
  EXPECT_EQ(dest.At(0, 0), kDst);
  EXPECT_EQ(dest.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(dest.At(2, 0), RGB(40, 50, 60));
  EXPECT_EQ(dest.At(3, 0), kDst);
}

TEST(DeviceContextRaster, XorAndNotPensForTrackers) {
  Canvas canvas(8, 3, kDst);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  canvas.dc.SelectObject(&white);
  // XOR with a white pen inverts the pixel, so red 0x0F becomes 0xF0, and the same line drawn
  // again brings the old colour back.
  canvas.dc.SetROP2(R2_XORPEN);
  canvas.dc.MoveTo(1, 1);
  canvas.dc.LineTo(6, 1);
  // The end point is not drawn.
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(canvas.At(x, 1), x >= 1 && x < 6 ? RGB(0xF0, 0xCC, 0x0F) : kDst) << x;
  // The first line left the current position at (6, 1), so it has to be set back; otherwise the
  // second line would have no length and erase nothing.
  canvas.dc.MoveTo(1, 1);
  canvas.dc.LineTo(6, 1);
  EXPECT_EQ(canvas.At(3, 1), kDst);

  // A closed polyline drawn with R2_NOT touches every vertex once, so a second
  // drawing restores it entirely.
  canvas.dc.SetROP2(R2_NOT);
  // The first point is repeated to close the box. Each segment leaves out its end point, which the
  // next segment then draws as its start. A corner drawn twice would be inverted back and read as
  // the old background in the checks below.
  POINT box[] = {{1, 0}, {6, 0}, {6, 2}, {1, 2}, {1, 0}};
  canvas.dc.Polyline(box, 5);
  EXPECT_EQ(canvas.At(1, 0), RGB(0xF0, 0xCC, 0x0F));
  EXPECT_EQ(canvas.At(6, 2), RGB(0xF0, 0xCC, 0x0F));
  canvas.dc.Polyline(box, 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, y), kDst) << x << "," << y;
}

// The dash pattern has to be counted from the start of the line and not from the first visible
// pixel. The narrow line starts 100 pixels left of its bitmap, so its column x must match column x
// + 100 of the wide one, whose line starts at 0.
TEST(DeviceContextShapes, DashesKeepTheirPhaseWhereALineLeavesTheDevice) {
  // The same dashed line seen through a narrow bitmap and a wide one.
  Canvas narrow(50, 1), wide(250, 1);
  CPen dash(PS_DASHDOT, 0, RGB(0, 0, 0));
  narrow.dc.SelectObject(&dash);
  wide.dc.SelectObject(&dash);
  narrow.dc.SetBkMode(TRANSPARENT);
  wide.dc.SetBkMode(TRANSPARENT);
  narrow.dc.MoveTo(-100, 0);
  narrow.dc.LineTo(100, 0);
  wide.dc.MoveTo(0, 0);
  wide.dc.LineTo(200, 0);
  int inked = 0;
  for (int x = 0; x < 50; ++x) {
    ASSERT_EQ(narrow.At(x, 0), wide.At(x + 100, 0)) << x;
    inked += narrow.At(x, 0) == RGB(0, 0, 0);
  }
  // Two blank lines or two solid ones would match as well; these bounds make sure that the visible
  // part holds both dashes and gaps.
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, 50);
}

TEST(DeviceContextShapes, RectangleOutlineAndInside) {
  Canvas canvas(10, 10);
  CPen pen(PS_SOLID, 0, RGB(0, 0, 255));
  CBrush brush(RGB(255, 0, 0));
  canvas.dc.SelectObject(&pen);
  canvas.dc.SelectObject(&brush);
  canvas.dc.Rectangle(2, 2, 7, 6);
  EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(6, 5), RGB(0, 0, 255));  // right and bottom edges are the last inside
  EXPECT_EQ(canvas.At(7, 5), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(6, 6), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(5, 4), RGB(255, 0, 0));
  // The ink box is half open like the rectangle passed in: the last inked column 6 and row 5 give
  // right 7 and bottom 6.
  const RECT ink = canvas.Ink();
  EXPECT_EQ(CRect(ink), CRect(2, 2, 7, 6));
}

TEST(DeviceContextShapes, EllipseAndPolygonStayInsideTheirBounds) {
  Canvas canvas(30, 30);
  CBrush brush(RGB(0, 128, 0));
  canvas.dc.SelectObject(&brush);
  canvas.dc.Ellipse(5, 5, 25, 15);
  // The outline has to touch all four sides of the box, while the corner pixel checked below stays
  // white because the curve cuts it off.
  EXPECT_EQ(CRect(canvas.Ink()), CRect(5, 5, 25, 15));
  EXPECT_EQ(canvas.At(15, 10), RGB(0, 128, 0));
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));

  Canvas tri(30, 30);
  tri.dc.SelectStockObject(NULL_PEN);
  tri.dc.SelectObject(&brush);
  // The slanted side runs along x + y = 20, so (2, 2) lies inside and (15, 15) outside, both far
  // enough from the edge not to depend on how it is rounded.
  POINT pts[] = {{0, 0}, {20, 0}, {0, 20}};
  tri.dc.Polygon(pts, 3);
  EXPECT_EQ(tri.At(2, 2), RGB(0, 128, 0));
  EXPECT_EQ(tri.At(15, 15), RGB(255, 255, 255));
}

TEST(DeviceContextShapes, HatchAndPatternBrushes) {
  // A horizontal hatch draws every eighth row; the rows between take the background
  // colour when the background mode is opaque and stay untouched when transparent.
  Canvas opaque(16, 16, RGB(0, 255, 0));
  CBrush hatch;
  ASSERT_TRUE(hatch.CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0)));
  RECT all{0, 0, 16, 16};
  opaque.dc.SetBkColor(RGB(0, 0, 255));
  opaque.dc.FillRect(&all, &hatch);
  EXPECT_EQ(opaque.At(3, 7), RGB(255, 0, 0));
  EXPECT_EQ(opaque.At(3, 15), RGB(255, 0, 0));
  EXPECT_EQ(opaque.At(3, 6), RGB(0, 0, 255));
  Canvas transparent(16, 16, RGB(0, 255, 0));
  transparent.dc.SetBkMode(TRANSPARENT);
  transparent.dc.FillRect(&all, &hatch);
  EXPECT_EQ(transparent.At(3, 7), RGB(255, 0, 0));
  EXPECT_EQ(transparent.At(3, 6), RGB(0, 255, 0));

  // A pattern repeats from the device origin, wherever the fill starts.
  Canvas tile(2, 1, RGB(0, 0, 0));
  tile.dc.SetPixel(1, 0, RGB(255, 255, 255));
  CBrush pattern;
  ASSERT_TRUE(pattern.CreatePatternBrush(&tile.bitmap));
  Canvas canvas(8, 2);
  // The tile is black in even and white in odd columns, and its single row repeats downwards.
  // Column 3 must therefore be white; a pattern that began at the fill's left edge would make it
  // black. Column 2 would be black if the fill reached too far.
  RECT part{3, 0, 8, 2};
  canvas.dc.FillRect(&part, &pattern);
  EXPECT_EQ(canvas.At(2, 0), RGB(255, 255, 255));  // outside the fill
  EXPECT_EQ(canvas.At(3, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(4, 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(5, 1), RGB(255, 255, 255));
}

TEST(DeviceContextShapes, NullPenAndNullBrush) {
  Canvas canvas(10, 10);
  canvas.dc.SelectStockObject(NULL_BRUSH);
  canvas.dc.Rectangle(1, 1, 9, 9);
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255));
  Canvas filled(10, 10);
  filled.dc.SelectStockObject(NULL_PEN);
  filled.dc.SelectStockObject(BLACK_BRUSH);
  filled.dc.Ellipse(0, 0, 10, 10);
  EXPECT_EQ(filled.At(5, 5), RGB(0, 0, 0));
  EXPECT_LE(filled.Ink().right, 9);  // no pen: one pixel less on the right
}

TEST(DeviceContextShapes, ClipRegionLimitsDrawing) {
  Canvas canvas(20, 20);
  CRgn clip;
  clip.CreateRectRgn(5, 5, 10, 10);
  canvas.dc.SelectClipRgn(&clip);
  RECT all{0, 0, 20, 20};
  CBrush black(RGB(0, 0, 0));
  canvas.dc.FillRect(&all, &black);
  EXPECT_EQ(CRect(canvas.Ink()), CRect(5, 5, 10, 10));
  RECT box;
  EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(5, 5, 10, 10));
  // A pixel outside the clip exists in the bitmap, yet it can be neither set nor read through the
  // context, and both calls say so by returning CLR_INVALID. Without a clip, SetPixel returns the
  // colour it set.
  EXPECT_EQ(canvas.dc.SetPixel(0, 0, RGB(1, 1, 1)), CLR_INVALID);
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), CLR_INVALID);

  canvas.dc.SelectClipRgn(nullptr);
  EXPECT_EQ(canvas.dc.SetPixel(0, 0, RGB(1, 1, 1)), RGB(1, 1, 1));
  EXPECT_EQ(canvas.At(0, 0), RGB(1, 1, 1));
}

TEST(DeviceContextShapes, FillRgnPaintsExactlyTheRegion) {
  Canvas canvas(20, 20);
  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateEllipticRgn(5, 5, 20, 20);
  // XOR keeps what belongs to just one of the two shapes, so their overlap must stay unpainted.
  // The loop compares the fill with the region's own hit test, which means that both have to agree
  // on each pixel along the curve.
  both.CombineRgn(&a, &b, RGN_XOR);
  CBrush brush(RGB(0, 0, 0));
  ASSERT_TRUE(canvas.dc.FillRgn(&both, &brush));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(canvas.At(x, y) == RGB(0, 0, 0), both.PtInRegion(x, y)) << x << "," << y;
}

TEST(DeviceContextState, HostileNumbersAreSurvived) {
  // Values from damaged documents: nothing may crash or run away.
  Canvas canvas(16, 16);
  // The smallest int is written as a subtraction because 2147483648 does not fit an int, so its
  // negation would not be an int constant.
  const int big = 2147483647, small = -2147483647 - 1;
  canvas.dc.Rectangle(small, small, big, big);
  canvas.dc.Ellipse(big, small, small, big);
  POINT pts[] = {{small, small}, {big, 0}, {0, big}};
  canvas.dc.Polygon(pts, 3);
  canvas.dc.MoveTo(small, 0);
  canvas.dc.LineTo(big, 1);
  canvas.dc.SetMapMode(MM_ANISOTROPIC);
  canvas.dc.SetWindowExt(1, 1);
  // With this scale a logical 3 maps to three times the largest int, so the mapping has to cope
  // with products beyond 32 bits. The converted points further down are not compared with
  // anything; the calls only have to return.
  canvas.dc.SetViewportExt(big, big);
  canvas.dc.Rectangle(0, 0, 3, 3);
  POINT p{big, small};
  canvas.dc.LPtoDP(&p);
  canvas.dc.DPtoLP(&p);
  // Back to one pixel per unit, so that the font and pen below bring in their extreme sizes by
  // themselves and not through the mapping.
  canvas.dc.SetMapMode(MM_TEXT);
  CFont font;
  LOGFONT lf = MakeLogFont("Arial", small);
  lf.lfWidth = big;
  font.CreateFontIndirect(&lf);
  canvas.dc.SelectObject(&font);
  canvas.dc.TextOut(0, 0, "x");
  CPen pen(PS_SOLID, big, RGB(1, 2, 3));
  canvas.dc.SelectObject(&pen);
  canvas.dc.MoveTo(0, 0);
  canvas.dc.LineTo(3, 3);
  CRgn rgn;
  rgn.CreateRectRgn(small, small, big, big);
  rgn.OffsetRgn(big, big);
  CRgn huge;
  // An ellipse or polygon of this size is refused with a false return, which callers have to
  // check. The results of the rectangular region above are not checked.
  EXPECT_FALSE(huge.CreateEllipticRgn(small, small, big, big));
  EXPECT_FALSE(huge.CreatePolygonRgn(pts, 3, WINDING));
  Canvas source(2, 2);
  canvas.dc.StretchBlt(small, small, big, big, &source.dc, small, 0, big, 2, SRCCOPY);
  SUCCEED();
}

TEST(DeviceContextState, SaveAndRestore) {
  Canvas canvas(10, 10);
  CPen red(PS_SOLID, 0, RGB(255, 0, 0));
  CPen* stockPen = canvas.dc.SelectObject(&red);
  const int level = canvas.dc.SaveDC();
  canvas.dc.SetMapMode(MM_LOMETRIC);
  canvas.dc.SetTextColor(RGB(1, 2, 3));
  canvas.dc.SelectStockObject(NULL_PEN);
  // In this mode y runs upwards, so the bottom is negative. Ten units are 10 * 96 / 254 = 3.8
  // pixels, which gives a real clip of about 4 by 4 that the restore has to remove.
  canvas.dc.IntersectClipRect(0, 0, 10, -10);
  canvas.dc.SaveDC();
  canvas.dc.SetBkMode(TRANSPARENT);
  // Restoring to the first level also drops the one saved after it, which is why a further restore
  // finds nothing.
  EXPECT_TRUE(canvas.dc.RestoreDC(level));
  EXPECT_EQ(canvas.dc.GetMapMode(), MM_TEXT);
  EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(canvas.dc.GetCurrentPen(), &red);
  EXPECT_EQ(canvas.dc.GetClipRgn(nullptr), 0);
  EXPECT_FALSE(canvas.dc.RestoreDC(-1));  // nothing left to restore
  // Getting the red pen back as the previous object shows that the restore selected the pen itself
  // again. It also leaves the context with its stock pen before the red one goes out of scope.
  EXPECT_EQ(canvas.dc.SelectObject(stockPen), &red);
}

TEST(DeviceContextTargets, BitmapDestroyedWhileSelectedIsTakenOut) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  {
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 4, 4);
    dc.SelectObject(&bitmap);
    dc.SetPixel(1, 1, RGB(9, 9, 9));
    EXPECT_EQ(bitmap.GetPixel(1, 1), RGB(9, 9, 9));
  }
  // The end of the scope destroyed the bitmap while it was selected. The context must not keep a
  // pointer to it: from here on it has no bitmap, and reading or drawing reports failure.
  EXPECT_EQ(dc.GetCurrentBitmap(), nullptr);
  EXPECT_EQ(dc.GetPixel(1, 1), CLR_INVALID);
  EXPECT_FALSE(dc.Rectangle(0, 0, 2, 2));
}

TEST(DeviceContextTargets, BitmapRowsComeOutBottomUp) {
  Canvas canvas(3, 2, RGB(0, 0, 0));
  canvas.dc.SetPixel(0, 0, RGB(255, 0, 0));  // top left as seen
  canvas.dc.SetPixel(2, 1, RGB(0, 0, 255));  // bottom right as seen
  BITMAPINFOHEADER fmt{40, 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Three pixels of 3 bytes make 9, and rows are padded to a multiple of 4, hence 12 bytes for
  // each of the two rows. The filler value is neither 0 nor 255, so a byte that was not written
  // fails the checks, padding included.
  std::vector<uint8_t> bits(2 * 12, 0xEE);
  ASSERT_EQ(canvas.bitmap.GetDIBits(0, 2, bits.data(), fmt), 2);
  // Stored row 0 is the bottom row: its last pixel is blue (B, G, R order).
  EXPECT_EQ(bits[6], 255);
  EXPECT_EQ(bits[8], 0);
  EXPECT_EQ(bits[9], 0);  // padding
  // Stored row 1 is the top row: its first pixel is red.
  EXPECT_EQ(bits[12 + 2], 255);
  EXPECT_EQ(bits[12 + 0], 0);
}

TEST(DeviceContextTargets, DeviceCapsOfMemoryContexts) {
  Canvas canvas(300, 200);
  EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSY), 96);
  EXPECT_EQ(canvas.dc.GetDeviceCaps(HORZRES), 300);
  EXPECT_EQ(canvas.dc.GetDeviceCaps(VERTRES), 200);
  EXPECT_EQ(canvas.dc.GetDeviceCaps(PHYSICALOFFSETX), 0);
  // The resolution 300 differs from the 96 of a plain memory context, so the last check shows that
  // a compatible context takes it over from the one it is made from.
  CDC printerLike;
  printerLike.AttachTarget(std::make_unique<ResolutionTarget>(300));
  CDC compatible;
  compatible.CreateCompatibleDC(&printerLike);
  EXPECT_EQ(compatible.GetDeviceCaps(LOGPIXELSY), 300);
}

TEST(DeviceContextPaths, PathStrokedFilledAndTurnedIntoAClip) {
  Canvas canvas(20, 20);
  canvas.dc.BeginPath();
  canvas.dc.MoveTo(2, 2);
  canvas.dc.LineTo(12, 2);
  canvas.dc.LineTo(12, 12);
  canvas.dc.LineTo(2, 12);
  // Closing the figure adds the left side from (2, 12) back to (2, 2), which no LineTo draws.
  canvas.dc.CloseFigure();
  canvas.dc.EndPath();
  EXPECT_EQ(CRect(canvas.Ink()), CRect(0, 0, 0, 0));  // recorded, not drawn
  // The recorded outline becomes the clip, with its right and bottom edges exclusive: filling the
  // whole canvas inks columns and rows 2 to 11 only.
  ASSERT_TRUE(canvas.dc.SelectClipPath(RGN_COPY));
  RECT all{0, 0, 20, 20};
  CBrush blue(RGB(0, 0, 255));
  canvas.dc.FillRect(&all, &blue);
  EXPECT_EQ(CRect(canvas.Ink()), CRect(2, 2, 12, 12));
}

}  // namespace
}  // namespace kv
