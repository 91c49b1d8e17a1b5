/*
 * Pins the integer geometry of page objects: angles in tenths of a degree brought into 0 to 3599,
 * rounding and clamping, the corners of a turned rectangle, and rectangle intersection and union
 * delivered through an output parameter.
 */
#include <gtest/gtest.h>

#include "pageobjects/Geometry.h"

TEST(Angles, NormalisedIntoOneTurn) {
  const int cases[][2] = {{0, 0}, {-10, 3590}, {7200, 0}, {3600, 0}, {-3601, 3599}, {12345, 1545}};
  for (const auto& c : cases) EXPECT_EQ(kv::NormalizeAngle(c[0]), c[1]) << c[0];
  EXPECT_EQ(kv::RoundHalfUp(-24.5), -24);
  EXPECT_EQ(kv::RoundHalfUp(24.5), 25);
  EXPECT_EQ(kv::RoundHalfUp(1e300), INT32_MAX);
  EXPECT_EQ(kv::ClampCoordinate(INT32_MIN), -kv::kMaxCoordinate);
}

TEST(RotatedCorners, UnturnedCornersRunClockwiseFromTopLeft) {
  POINT c[4];
  kv::GetRotatedCorners(RECT{0, 0, 100, 50}, 0, c);
  EXPECT_EQ(CPoint(c[0]), CPoint(0, 0));
  EXPECT_EQ(CPoint(c[1]), CPoint(100, 0));
  EXPECT_EQ(CPoint(c[2]), CPoint(100, 50));
  EXPECT_EQ(CPoint(c[3]), CPoint(0, 50));
  // The centre is (50, 10), so a quarter turn counter-clockwise takes the top-left offset (-50,
  // -10) to (-10, 50), hence (40, 60).
  kv::GetRotatedCorners(RECT{0, 0, 100, 20}, 900, c);
  EXPECT_EQ(CPoint(c[0]), CPoint(40, 60));   // the top-left corner turned down to the bottom left
  EXPECT_EQ(CPoint(c[2]), CPoint(60, -39));  // -40 + 0.5 truncates toward zero
}

TEST(RectHelpers, InclusiveIntersectionAcceptsTouchingRectangles) {
  RECT out{1, 2, 3, 4};
  EXPECT_TRUE(IntersectRectInclusive(RECT{0, 0, 10, 10}, RECT{10, 5, 20, 20}, out));
  EXPECT_EQ(CRect(out), CRect(10, 5, 10, 10));
  // Refilled so that a miss is seen to leave the output untouched.
  out = RECT{1, 2, 3, 4};
  EXPECT_FALSE(IntersectRectInclusive(RECT{0, 0, 10, 10}, RECT{11, 0, 20, 10}, out));
  EXPECT_EQ(CRect(out), CRect(1, 2, 3, 4));
  EXPECT_TRUE(UnionRectByValue(RECT{5, 5, 6, 6}, RECT{0, 10, 2, 20}, out));
  EXPECT_EQ(CRect(out), CRect(0, 5, 6, 20));
}
