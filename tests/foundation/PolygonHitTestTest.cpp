// The polygon hit tests against the polygon regions they stand in for: the same answers
// for every unit and small rectangle around a table of small polygons, and answers for
// polygons far larger than a region may be.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/PolygonHitTest.h"
#include "platform/gfx/GdiDefs.h"
#include "platform/gfx/Region.h"

namespace {

// The outline closes itself: the last point joins back to the first, so a square needs four
// points. The rings repeat {0, 0} and {3, 3} to finish each loop, and the cut between the loops is
// then walked once in each direction.
struct HitTestPolygonCase {
  const char* what;
  std::vector<POINT> points;
};

// Every coordinate lies between -1 and 12, so the probes from -3 to 14 below pass clear of each
// shape on all sides. A larger polygon would need wider loops.
const HitTestPolygonCase kHitTestPolygons[] = {
    {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"square drawn the other way round", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
    {"right triangle", {{0, 0}, {10, 0}, {0, 10}}},
    {"triangle with its slope on the left", {{10, 0}, {10, 10}, {0, 10}}},
    {"steep and flat slopes", {{0, 0}, {3, 12}, {11, 9}, {12, 1}}},
    {"diamond", {{5, 0}, {10, 5}, {5, 10}, {0, 5}}},
    {"turned square", {{4, -1}, {11, 4}, {6, 11}, {-1, 6}}},
    {"L shape with a notch", {{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}}},
    {"U shape", {{0, 0}, {3, 0}, {3, 7}, {7, 7}, {7, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
    {"ring whose hole runs the same way",
     {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {3, 3}, {9, 3}, {9, 9}, {3, 9}, {3, 3}}},
    {"ring whose hole runs the other way",
     {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {3, 3}, {3, 9}, {9, 9}, {9, 3}, {3, 3}}},
    {"repeated points", {{0, 0}, {0, 0}, {8, 0}, {8, 0}, {8, 8}, {0, 8}}},
    {"all on one line", {{0, 0}, {5, 5}, {10, 10}}},
};

TEST(PolygonHitTest, AnswersAsThePolygonRegion) {
  for (const HitTestPolygonCase& c : kHitTestPolygons) {
    // The two modes part where the outline winds round a spot twice. The hole of the ring that
    // runs the same way has a winding of 2, filled for WINDING and empty for ALTERNATE; run the
    // other way it comes to 0, empty for both.
    for (const int fillMode : {ALTERNATE, WINDING}) {
      SCOPED_TRACE(testing::Message() << c.what << (fillMode == WINDING ? ", winding" : ", alternate"));
      const int count = int(c.points.size());
      CRgn region;
      // The region supplies the expected answers, so the case stops if it can't be made, even for
      // the points on one line, which enclose no area.
      ASSERT_TRUE(region.CreatePolygonRgn(c.points.data(), count, fillMode));
      for (int y = -3; y <= 14; ++y)
        for (int x = -3; x <= 14; ++x)
          ASSERT_EQ(kv::PolygonContainsPoint(c.points.data(), count, fillMode, POINT{x, y}), region.PtInRegion(x, y))
              << x << "," << y;
      // Every rectangle up to 4 by 4 units around it, in both orientations, and empty ones.
      for (int top = -3; top <= 13; ++top)
        for (int left = -3; left <= 13; ++left)
          for (int height = 0; height <= 4; ++height)
            for (int width = 0; width <= 4; ++width) {
              // With left 2 and width 3 this spans 2 to 5, and the flipped one has left 5 and
              // right 2. A width or height of 0 gives the empty ones, whose answer is again taken
              // from the region.
              const RECT rect{left, top, left + width, top + height};
              const RECT flipped{left + width, top + height, left, top};
              ASSERT_EQ(kv::PolygonIntersectsRect(c.points.data(), count, fillMode, rect), region.RectInRegion(&rect))
                  << left << "," << top << " " << width << "x" << height;
              ASSERT_EQ(kv::PolygonIntersectsRect(c.points.data(), count, fillMode, flipped),
                        region.RectInRegion(&flipped));
            }
    }
  }
}

// Two points enclose no area, so even {1, 1}, which lies on the line between them, is a miss. A
// null array must be refused although its count of 3 would be enough.
TEST(PolygonHitTest, TooFewPointsCoverNothing) {
  const POINT two[] = {{0, 0}, {10, 10}};
  EXPECT_FALSE(kv::PolygonContainsPoint(two, 2, ALTERNATE, POINT{1, 1}));
  EXPECT_FALSE(kv::PolygonIntersectsRect(two, 2, ALTERNATE, RECT{0, 0, 10, 10}));
  EXPECT_FALSE(kv::PolygonContainsPoint(nullptr, 3, ALTERNATE, POINT{1, 1}));
  EXPECT_FALSE(kv::PolygonIntersectsRect(nullptr, 3, ALTERNATE, RECT{0, 0, 10, 10}));
}

TEST(PolygonHitTest, ShapesBeyondTheSizeOfARegion) {
  // 200 m across: no region may be this large, the points answer all the same.
  const POINT diamond[] = {{0, -1000000}, {1000000, 0}, {0, 1000000}, {-1000000, 0}};
  EXPECT_TRUE(kv::PolygonContainsPoint(diamond, 4, ALTERNATE, POINT{0, 0}));
  // The diamond's edges lie where |x| + |y| is 1000000. This point sums to 999999 and is inside;
  // the next sums to exactly 1000000, on the lower right edge, and counts as outside.
  EXPECT_TRUE(kv::PolygonContainsPoint(diamond, 4, ALTERNATE, POINT{499999, 500000}));
  EXPECT_FALSE(kv::PolygonContainsPoint(diamond, 4, ALTERNATE, POINT{500000, 500000}));
  // Here the rectangle lies wholly inside and crosses no edge; in the next line it encloses the
  // whole diamond, so none of its corners is inside. Both must count as hits.
  EXPECT_TRUE(kv::PolygonIntersectsRect(diamond, 4, WINDING, RECT{-5, -5, 5, 5}));
  EXPECT_TRUE(kv::PolygonIntersectsRect(diamond, 4, WINDING, RECT{-2000000, -2000000, 2000000, 2000000}));
  // The nearest corner sums to 1000002 and misses, although the rectangle is within the diamond's
  // bounding box. Two units nearer on each axis the sum is 999998, and it hits.
  EXPECT_FALSE(kv::PolygonIntersectsRect(diamond, 4, WINDING, RECT{500001, 500001, 900000, 900000}));
  EXPECT_TRUE(kv::PolygonIntersectsRect(diamond, 4, WINDING, RECT{499999, 499999, 900000, 900000}));
  // Coordinates at the ends of the integer range are held as regions hold them.
  const POINT wild[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  // The sides are up to 2^32 - 1 long, more than a 32-bit int can hold, so this also covers
  // differences between coordinates.
  EXPECT_TRUE(kv::PolygonContainsPoint(wild, 4, ALTERNATE, POINT{123, -456}));
  EXPECT_TRUE(kv::PolygonIntersectsRect(wild, 4, ALTERNATE, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
}

}  // namespace
