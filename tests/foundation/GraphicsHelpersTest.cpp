// Geometry helpers, bitmap resources and text pictures.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/PictureTestSupport.h"

namespace kv::test {
namespace {

// Copies the plain points into a type that can be compared as a whole vector.
std::vector<CPoint> AsPoints(const POINT* p, int n) { return std::vector<CPoint>(p, p + n); }

// Angles are in tenths of a degree, so 3600 is a full turn and gives the rectangle back unchanged.
// A quarter turn swaps width and height about the centre: 100 x 50 becomes 50 x 100. The rectangle
// with negative coordinates is the first one moved by (-100, -50), and its result is the first
// result moved by the same amount.
TEST(GraphicsHelpersTest, RotatedBoundingRect) {
  const CRect r(0, 0, 100, 50);
  for (int angle : {0, 3600, -3600}) EXPECT_EQ(GetRotatedBoundingRect(r, angle), r) << angle;
  EXPECT_EQ(GetRotatedBoundingRect(r, 900), CRect(25, -24, 75, 76));  // -24.5 truncates toward zero
  EXPECT_EQ(GetRotatedBoundingRect(r, -900), GetRotatedBoundingRect(r, 900));
  EXPECT_EQ(GetRotatedBoundingRect(r, 2700), GetRotatedBoundingRect(r, 900));
  // Negative coordinates are shifted away and back.
  EXPECT_EQ(GetRotatedBoundingRect(CRect(-100, -50, 0, 0), 900), CRect(-75, -74, -25, 26));
  // The diagonal of the square is 100 * 1.4142 = 141.42, cut to 141.
  const CRect turned = GetRotatedBoundingRect(CRect(0, 0, 100, 100), 450);
  EXPECT_EQ(turned.Width(), 141);
  EXPECT_EQ(turned.Height(), 141);
  // An empty rectangle stays where it is, even at a slanted angle.
  EXPECT_EQ(GetRotatedBoundingRect(CRect(5, 5, 5, 5), 450), CRect(5, 5, 5, 5));
}

TEST(GraphicsHelpersTest, RotatePointsTruncates) {
  struct Case {
    double angle;
    CPoint expected;
  };
  // With y growing downwards a positive angle turns counter-clockwise as seen: 900 takes (10, 0)
  // to (0, -10). At 450 both parts are 7.07 in size and lose their fraction.
  for (const Case& c : {Case{0, CPoint(10, 0)}, Case{900, CPoint(0, -10)}, Case{450, CPoint(7, -7)},
                        Case{-900, CPoint(0, 10)}, Case{1800, CPoint(-10, 0)}}) {
    POINT p[1] = {{10, 0}};
    RotatePoints(c.angle, POINT{0, 0}, p, 1);
    EXPECT_EQ(CPoint(p[0]), c.expected) << c.angle;
  }
  // About another centre, several points, each from its own old coordinates.
  POINT q[2] = {{20, 10}, {10, 20}};
  // Relative to the centre (10, 10) the first point is (10, 0) and turns to (0, -10), which is
  // (10, 0) again in absolute coordinates. The second goes from (0, 10) to (10, 0), absolute (20,
  // 10).
  RotatePoints(900, POINT{10, 10}, q, 2);
  EXPECT_EQ(AsPoints(q, 2), (std::vector<CPoint>{CPoint(10, 0), CPoint(20, 10)}));
}

TEST(GraphicsHelpersTest, EllipseAndRoundRectBezierPoints) {
  POINT e[13];
  // The function returns the buffer it was given. Four curves share their ends, which makes 4 * 3
  // + 1 = 13 points, the last equal to the first. The control distance is cut to whole pixels
  // before use: 50 * 0.5523 = 27.6 becomes 27, hence 23 and 77 around the middle 50.
  EXPECT_EQ(GetEllipseBezierPoints(CRect(0, 0, 100, 50), e), e);
  EXPECT_EQ(AsPoints(e, 13), (std::vector<CPoint>{{0, 25}, {0, 12}, {23, 0}, {50, 0}, {77, 0}, {100, 12}, {100, 25},
                                                  {100, 38}, {77, 50}, {50, 50}, {23, 50}, {0, 38}, {0, 25}}));

  POINT rr[25];
  RECT rect{0, 0, 100, 60};
  // 20 and 10 are the full width and height of the corner ellipse, so the corners reach 10 and 5
  // pixels along the sides. Four sides and four corners make 8 * 3 + 1 = 25 points; a side is a
  // curve too, with both control points at its middle, such as (0, 30).
  GetRoundRectBezierPoints(rect, rr, 20, 10);
  EXPECT_EQ(AsPoints(rr, 25),
            (std::vector<CPoint>{{0, 55},  {0, 30},  {0, 30},  {0, 5},    {0, 3},   {5, 0},   {10, 0},
                                 {50, 0},  {50, 0},  {90, 0},  {95, 0},   {100, 3}, {100, 5}, {100, 30},
                                 {100, 30}, {100, 55}, {100, 58}, {95, 60}, {90, 60}, {50, 60}, {50, 60},
                                 {10, 60}, {5, 60},  {0, 58},  {0, 55}}));
  RECT reversed{100, 60, 0, 0};
  POINT rr2[25];
  GetRoundRectBezierPoints(reversed, rr2, 20, 10);
  // The rectangle is put in order in place, so the caller's variable changes as well.
  EXPECT_EQ(CRect(reversed), CRect(0, 0, 100, 60));
  EXPECT_EQ(AsPoints(rr2, 25), AsPoints(rr, 25));
}

TEST(GraphicsHelpersTest, AngleBetweenPoints) {
  const POINT centre{0, 0};
  // From (10, 0) to (0, -10): a quarter turn counter-clockwise as seen.
  EXPECT_EQ(GetAngleBetween(0, POINT{10, 0}, POINT{0, -10}, centre), 900);
  // The raw difference is -900, and adding one full turn of 3600 gives 2700.
  EXPECT_EQ(GetAngleBetween(0, POINT{0, -10}, POINT{10, 0}, centre), 2700);  // -900 raised once
  // The start angle is added at the end: 3000 + 900 = 3900, which may exceed a full turn.
  EXPECT_EQ(GetAngleBetween(3000, POINT{10, 0}, POINT{0, -10}, centre), 3900);  // not reduced
  POINT a{10, 0};
  // Checks both functions against each other: turning the first point by the angle found must lead
  // to the second. One pixel of difference is allowed, since angle and coordinates are whole
  // numbers.
  const int turn = GetAngleBetween(0, POINT{10, 0}, POINT{7, 7}, centre);
  RotatePoints(turn, centre, &a, 1);
  EXPECT_NEAR(a.x, 7, 1);
  EXPECT_NEAR(a.y, 7, 1);
}

TEST(GraphicsHelpersTest, ResourceBitmapsWithAndWithoutSize) {
  EnsureDrawingApplication();
  TempDir dir;
  fs::create_directories(dir / "res");
  auto picture = MakePicture24(6, 3, [](int x, int) { return x < 3 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  // Resources are looked up as res/<name>.bmp below the given folder; a numeric id uses its digits
  // as the name, as with 311.
  ASSERT_TRUE(picture->SaveBmpFile(dir / "res" / "PAGEMASTER_TOOLWND.bmp"));
  ASSERT_TRUE(picture->SaveBmpFile(dir / "res" / "311.bmp"));
  // The signature is right, so the refusal must come from the contents behind it.
  WriteFile(dir / "res" / "BROKEN.bmp", "BM not a bitmap");

  CBitmap bitmap;
  EXPECT_TRUE(LoadResourceBitmap(bitmap, "PAGEMASTER_TOOLWND", nullptr, dir.Path()));
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.GetPixel(5, 1), RGB(0, 0, 255));

  int w = -1, h = -1;
  CBitmap byId;
  EXPECT_TRUE(LoadResourceBitmapEx(byId, 311, nullptr, &w, &h, dir.Path()));
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 3);

  // Missing and damaged resources leave bitmap and sizes alone.
  w = h = -1;
  // The bitmap still holds the first picture and the sizes are back at -1, so a write by a failing
  // call would show.
  EXPECT_FALSE(LoadResourceBitmapEx(bitmap, "MISSING", nullptr, &w, &h, dir.Path()));
  EXPECT_FALSE(LoadResourceBitmap(bitmap, "BROKEN", nullptr, dir.Path()));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(bitmap.Width(), 6);
}

TEST(GraphicsHelpersTest, TextPictureIsATransparentPicture) {
  EnsureDrawingApplication();
  // A negative height asks for the height of the characters without extra leading, so the picture
  // must be at least 24 pixels high.
  LOGFONT font = kv::MakeLogFont("Arial", -24);
  auto text = RenderTextBitmap("Text ", font, RGB(0, 0, 0), RGB(255, 255, 255));
  ASSERT_TRUE(text);
  ASSERT_TRUE(text->IsValid());
  EXPECT_EQ(text->m_pImage->GetBitCount(), 8);
  EXPECT_EQ(text->m_pMask->GetBitCount(), 8);
  EXPECT_EQ(text->m_pMask->GetWidth(), text->GetWidth());
  EXPECT_GE(text->GetHeight(), 24);
  EXPECT_TRUE(text->m_pMask->IsGrayscale(true));

  // Drawn over a coloured background: the surroundings stay, the glyphs are black.
  DrawCanvas canvas(text->GetWidth(), text->GetHeight(), RGB(0, 128, 255));
  text->Draw(&canvas.dc, CRect(0, 0, text->GetWidth(), text->GetHeight()), false);
  int ink = 0, background = 0;
  for (int y = 0; y < text->GetHeight(); ++y)
    for (int x = 0; x < text->GetWidth(); ++x) {
      const COLORREF c = canvas.At(x, y);
      if (c == RGB(0, 0, 0)) ++ink;
      else if (c == RGB(0, 128, 255)) ++background;
    }
  EXPECT_GT(ink, 20);
  // Each pixel is either text or untouched background. A blended colour at the edge of a glyph
  // would fall into neither count and break the sum.
  EXPECT_EQ(ink + background, text->GetWidth() * text->GetHeight());

  // Empty text yields no picture at all, so callers have to check the pointer.
  EXPECT_FALSE(RenderTextBitmap("", font, 0, RGB(255, 255, 255)));
}

}  // namespace
}  // namespace kv::test
