// Floating-point rectangles and the geometry of rotated rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/FRect.h"
#include "foundation/RotatedRect.h"
#include "platform/MessageBox.h"

namespace {

TEST(FRect, ValueTypes) {
  const CFRect r(CRect(10, 20, 30, 60));
  EXPECT_EQ(r.Width(), 20.0);
  EXPECT_EQ(r.Height(), 40.0);
  EXPECT_EQ(r.CenterPoint(), CFPoint(20.0, 40.0));
  // Conversion cuts towards zero instead of rounding down: -1.7 becomes -1, not -2, and 7.99
  // becomes 7.
  EXPECT_EQ(CFRect(-1.7, 2.9, 5.5, 7.99).GetRect(), CRect(-1, 2, 5, 7));
  const CFRect mirrored(5, 0, 1, 2);
  EXPECT_EQ(mirrored.Width(), -4.0);  // kept as given
  CFRect copy;
  copy.CopyFrom(mirrored);
  EXPECT_EQ(copy.left, 5.0);
  EXPECT_EQ(copy.right, 1.0);

  // Equality is exact, with no tolerance, so computed points should be compared with care.
  EXPECT_FALSE(CFPoint(1, 2) == CFPoint(1, 2.0000001));
  EXPECT_EQ(CFPoint(1, 2) + CFPoint(3, 4), CFPoint(4, 6));
  EXPECT_EQ(CFPoint(1, 2) - CFPoint(3, 5), CFPoint(-2, -3));
  EXPECT_EQ(CFPoint(1, 2) * 2.5, CFPoint(2.5, 5));
  EXPECT_EQ(CFPoint(1, 2) / 4, CFPoint(0.25, 0.5));
  const CFSize s(CSize(3, 4));
  EXPECT_EQ(s.cx, 3.0);
  EXPECT_EQ(CFSize().cy, 0.0);
}

TEST(RotatedRect, HandlesOfAnUnrotatedRectangle) {
  const CFRect r(0, 0, 100, 50);
  const struct {
    // In this table 1, 3, 5 and 7 are the corners clockwise from the top left, 2 and 4 the middles
    // of the top and right sides, and 9 a point well outside the top left corner.
    int handle;
    double x, y;
  } expected[] = {{1, 0.015, -0.03}, {3, 99.985, -0.03}, {5, 99.985, 50.03}, {7, 0.015, 50.03},
                  {2, 50, -0.03},    {4, 99.985, 25},    {9, -17.87, -8.99}};
  for (const auto& e : expected) {
    const CFPoint p = GetRotatedHandlePoint(e.handle, 0, r);
    // The tolerance is tight enough to tell a handle from the bare corner: for 0.015 it accepts
    // nothing below 0.009, so 0 would fail.
    EXPECT_NEAR(p.x, e.x, 0.006) << e.handle;
    EXPECT_NEAR(p.y, e.y, 0.006) << e.handle;
  }
  // Handles run from 1 to 9; a number on either side gives the origin.
  EXPECT_EQ(GetRotatedHandlePoint(0, 0, r), CFPoint(0, 0));
  EXPECT_EQ(GetRotatedHandlePoint(10, 0, r), CFPoint(0, 0));
  // A rectangle of no size has all handles on its centre.
  const CFPoint p = GetRotatedHandlePoint(5, 300, CFRect(7, 7, 7, 7));
  EXPECT_EQ(p, CFPoint(7, 7));
}

TEST(RotatedRect, RightAnglesTakeTheNewBox) {
  CFRect out;
  // Starts at a value no call should return, so the 0 checked below must have been written.
  double angle = -1;
  ResizeRotatedRect(CFRect(0, 0, 100, 50), 0, CRect(10, 20, 110, 80), out, angle);
  EXPECT_EQ(out.GetRect(), CRect(10, 20, 110, 80));
  EXPECT_EQ(angle, 0);
  // Angles are in tenths of a degree, so this is a quarter turn and the sides swap. The box is 40
  // by 100 about (20, 50); the unturned rectangle is 100 by 40 about the same centre, from -30 to
  // 70 across and from 30 to 70 down.
  ResizeRotatedRect(CFRect(0, 0, 100, 50), 900, CRect(0, 0, 40, 100), out, angle);
  EXPECT_EQ(out.left, 20 - 50.0);
  EXPECT_EQ(out.right, 20 + 50.0);
  EXPECT_EQ(out.top, 50 - 20.0);
  EXPECT_EQ(out.bottom, 50 + 20.0);
  EXPECT_EQ(angle, 900);
  // After a half turn width and height keep their places, so the box is taken as it is.
  ResizeRotatedRect(CFRect(0, 0, 100, 50), 1800, CRect(0, 0, 40, 100), out, angle);
  EXPECT_EQ(out.GetRect(), CRect(0, 0, 40, 100));
  // Mirroring carries over.
  ResizeRotatedRect(CFRect(100, 0, 0, 50), 0, CRect(10, 20, 110, 80), out, angle);
  EXPECT_EQ(out.left, 110);
  EXPECT_EQ(out.right, 10);
  ResizeRotatedRect(CFRect(0, 50, 100, 0), 2700, CRect(0, 0, 40, 100), out, angle);
  EXPECT_GT(out.top, out.bottom);
}

TEST(RotatedRect, TurnedMembersFollowTheirBox) {
  const struct {
    double angle;
    // The upright box round the turned rectangle, not the rectangle itself. At 30 degrees a 100 by
    // 50 rectangle needs about 111.6 by 93.3, so the first box of 112 by 93 nearly fits the old
    // size. The second is twice as large both ways and gives about 202 by 100 about its centre,
    // (107, 72).
    CRect box;
    double l, t, r, b, outAngle;
  } cases[] = {
      {300, CRect(-5, -21, 107, 72), 0.21, 0.14, 101.79, 50.86, 297.3},
      {300, CRect(-5, -21, 219, 165), 5.92, 21.78, 208.08, 122.22, 297.3},
  };
  for (const auto& c : cases) {
    CFRect out;
    double angle = 0;
    ResizeRotatedRect(CFRect(0, 0, 100, 50), c.angle, c.box, out, angle);
    EXPECT_NEAR(out.left, c.l, 0.01);
    EXPECT_NEAR(out.top, c.t, 0.01);
    EXPECT_NEAR(out.right, c.r, 0.01);
    EXPECT_NEAR(out.bottom, c.b, 0.01);
    // The angle is worked out again from the box, so it may differ a little from the one passed
    // in, here 297.3 for 300.
    EXPECT_NEAR(angle, c.outAngle, 0.05);
  }
  for (const CRect& box : {CRect(-5, -21, 107, 72), CRect(-5, -21, 219, 165)}) {
    CFRect out;
    double angle = 0;
    ResizeRotatedRect(CFRect(0, 0, 100, 50), 2100, box, out, angle);
    EXPECT_EQ(angle, 2097);  // whole, through the modulo step
  }
}

TEST(RotatedRect, DegenerateBoxesShowNothingAndStayFinite) {
  // Has to exist before the first call, because the check at the end covers every call in this
  // test.
  kv::MessageRecorder messages;
  CFRect out;
  double angle = 0;
  // A box without height or width: the old angle, the new box.
  ResizeRotatedRect(CFRect(0, 0, 100, 50), 300, CRect(10, 10, 60, 10), out, angle);
  EXPECT_EQ(angle, 300);
  EXPECT_EQ(out.GetRect(), CRect(10, 10, 60, 10));
  ResizeRotatedRect(CFRect(0, 0, 100, 50), 300, CRect(10, 10, 10, 60), out, angle);
  EXPECT_EQ(angle, 300);
  // Near-square boxes over many angles: never a message, never a NaN.
  for (int a = 1; a < 3600; a += 7) {
    // Multiples of 900 take the box directly and are covered above. In steps of 7 from 1 this only
    // skips 1800.
    if (a % 900 == 0) continue;
    // Widths from 60 to 64 against a height of 62 pass through the exact square from both sides.
    for (int size = 60; size <= 64; ++size) {
      ResizeRotatedRect(CFRect(0, 0, 100, 50), a, CRect(0, 0, size, 62), out, angle);
      ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.top) && std::isfinite(out.right) &&
                  std::isfinite(out.bottom) && std::isfinite(angle))
          << a << " " << size;
    }
  }
  // Here rounding makes the discriminant slightly negative; it counts as 0, which still
  // gives a turned rectangle rather than the plain box.
  ResizeRotatedRect(CFRect(0, 0, 100, 50), 634, CRect(0, 0, 46, 46), out, angle);
  // The box itself with the old angle is the answer for a degenerate box, so a changed angle here
  // and a different rectangle below show that the turned one was computed.
  EXPECT_NE(angle, 634);
  EXPECT_GT(out.Width(), 0);
  EXPECT_GT(out.Height(), 0);
  EXPECT_NE(out.GetRect(), CRect(0, 0, 46, 46));
  // A rectangle without size has proportions of 0/0, which must not reach the result as a NaN.
  ResizeRotatedRect(CFRect(5, 5, 5, 5), 300, CRect(0, 0, 10, 10), out, angle);
  EXPECT_TRUE(std::isfinite(out.left) && std::isfinite(angle));
  EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
