/*
 * Builds regions from rectangles, ellipses, polygons and raw rectangle data, then asks them which
 * pixels they hold and what box encloses them. Combining, moving and measuring return the kind of
 * the result, which keeps an empty region (NULLREGION) apart from a failed call (ERROR_REGION).
 * The probe points mostly sit right beside an edge, where an error of one pixel shows.
 */
#include "platform/gfx/Region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kv {
namespace {

TEST(Region, RectangleEdgesAreExclusive) {
  CRgn r;
  r.CreateRectRgn(10, 20, 30, 40);
  EXPECT_TRUE(r.PtInRegion(10, 20));
  // With right 30 and bottom 40 the last pixel inside is (29, 39).
  EXPECT_TRUE(r.PtInRegion(29, 39));
  EXPECT_FALSE(r.PtInRegion(30, 39));
  EXPECT_FALSE(r.PtInRegion(29, 40));
  EXPECT_FALSE(r.PtInRegion(9, 25));
  RECT box;
  EXPECT_EQ(r.GetRgnBox(&box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(10, 20, 30, 40));
  // A rectangle given backwards means the same area.
  CRgn back;
  back.CreateRectRgn(30, 40, 10, 20);
  EXPECT_TRUE(back.EqualRgn(&r));
}

TEST(Region, EllipseAndPolygonHitTests) {
  CRgn e;
  e.CreateEllipticRgn(0, 0, 100, 50);
  EXPECT_TRUE(e.PtInRegion(50, 25));
  EXPECT_TRUE(e.PtInRegion(2, 25));
  EXPECT_TRUE(e.PtInRegion(50, 1));
  EXPECT_FALSE(e.PtInRegion(3, 3));    // corner of the bounding box
  EXPECT_FALSE(e.PtInRegion(100, 25));
  RECT box;
  EXPECT_EQ(e.GetRgnBox(&box), COMPLEXREGION);
  // An upper bound only: rounding the curve to pixels may leave the box short of the given edges,
  // but it must not pass them.
  EXPECT_LE(box.right, 100);
  EXPECT_LE(box.bottom, 50);

  POINT tri[] = {{0, 0}, {40, 0}, {0, 40}};
  CRgn t;
  t.CreatePolygonRgn(tri, 3, ALTERNATE);
  // The long side runs along x + y = 40: this point has the sum 10, the next one 60.
  EXPECT_TRUE(t.PtInRegion(5, 5));
  EXPECT_FALSE(t.PtInRegion(30, 30));

  // A star drawn in one stroke: its centre is outside with ALTERNATE, inside with WINDING.
  POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  CRgn alt, wind;
  alt.CreatePolygonRgn(star, 5, ALTERNATE);
  wind.CreatePolygonRgn(star, 5, WINDING);
  // The outline goes round the centre twice. ALTERNATE counts crossings, and an even number means
  // outside; WINDING needs only a turn count other than zero. The tip tested below is enclosed
  // once, so it is inside.
  EXPECT_FALSE(alt.PtInRegion(50, 50));
  EXPECT_TRUE(wind.PtInRegion(50, 50));
  EXPECT_TRUE(alt.PtInRegion(50, 10));
}

TEST(Region, CombineModes) {
  CRgn a, b;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 15, 15);
  struct Case {
    int mode;
    // Probes at (2, 2), (7, 7) and (12, 12), which lie in a alone, in both, and in b alone.
    bool at2, at7, at12;
    int type;
  } cases[] = {
      {RGN_AND, false, true, false, SIMPLEREGION},
      {RGN_OR, true, true, true, COMPLEXREGION},
      {RGN_XOR, true, false, true, COMPLEXREGION},
      {RGN_DIFF, true, false, false, COMPLEXREGION},
      {RGN_COPY, true, true, false, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    CRgn r;
    EXPECT_EQ(r.CombineRgn(&a, &b, c.mode), c.type) << c.mode;
    EXPECT_EQ(r.PtInRegion(2, 2), c.at2) << c.mode;
    EXPECT_EQ(r.PtInRegion(7, 7), c.at7) << c.mode;
    EXPECT_EQ(r.PtInRegion(12, 12), c.at12) << c.mode;
  }
  CRgn none;
  // RGN_OR needs both operands, so a null one is an error, while the disjoint pair below succeeds
  // with an empty region.
  EXPECT_EQ(none.CombineRgn(&a, nullptr, RGN_OR), ERROR_REGION);
  CRgn empty;
  CRgn far;
  far.CreateRectRgn(100, 100, 110, 110);
  EXPECT_EQ(empty.CombineRgn(&a, &far, RGN_AND), NULLREGION);
}

TEST(Region, OffsetAndRectangleList) {
  CRgn r;
  r.CreateRectRgn(0, 0, 10, 10);
  CRgn other;
  other.CreateRectRgn(20, 0, 30, 5);
  // The region is source and target at once, so its old area must be read before it is replaced.
  r.CombineRgn(&r, &other, RGN_OR);
  r.OffsetRgn(5, -5);
  EXPECT_TRUE(r.PtInRegion(5, -5));
  EXPECT_FALSE(r.PtInRegion(4, -5));
  EXPECT_TRUE(r.PtInRegion(34, -1));
  RECT box;
  r.GetRgnBox(&box);
  // The union's box (0, 0, 30, 10) moved by (5, -5).
  EXPECT_EQ(CRect(box), CRect(5, -5, 35, 5));
  std::vector<RECT> rects = r.GetRects();
  int area = 0;
  for (const RECT& q : rects) area += (q.right - q.left) * (q.bottom - q.top);
  // The split into rectangles is left open; the sum shows that they cover everything and do not
  // overlap.
  EXPECT_EQ(area, 100 + 50);
}

TEST(Region, FromRectangleData) {
  // Runs of one row each, as a picture's opaque pixels are collected.
  std::vector<uint8_t> block(sizeof(RGNDATAHEADER) + 3 * sizeof(RECT));
  // The header's 32 bytes are the offset at which the rectangles are copied in below.
  RGNDATAHEADER hdr{32, RDH_RECTANGLES, 3, 0, {0, 0, 9, 2}};
  RECT rects[3] = {{0, 0, 3, 1}, {5, 0, 9, 1}, {1, 1, 4, 2}};
  std::memcpy(block.data(), &hdr, sizeof(hdr));
  std::memcpy(block.data() + 32, rects, sizeof(rects));
  CRgn r;
  ASSERT_TRUE(r.CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(block.data()), block.size()));
  EXPECT_TRUE(r.PtInRegion(2, 0));
  // Falls in the gap of the first row, between the runs 0 to 2 and 5 to 8.
  EXPECT_FALSE(r.PtInRegion(4, 0));
  EXPECT_TRUE(r.PtInRegion(8, 0));
  EXPECT_TRUE(r.PtInRegion(3, 1));
  EXPECT_FALSE(r.PtInRegion(0, 1));

  // A count that runs past the block, or a foreign type, is refused.
  CRgn bad;
  // One byte short, so the third rectangle is no longer complete.
  EXPECT_FALSE(bad.CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(block.data()), block.size() - 1));
  hdr.iType = 2;
  // The block holds a copy of the header, so the changed type has to be written into it again. The
  // size is right this time, which leaves the type as the only ground for refusal.
  std::memcpy(block.data(), &hdr, sizeof(hdr));
  EXPECT_FALSE(bad.CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(block.data()), block.size()));
  EXPECT_FALSE(bad.IsValid());
}

TEST(Region, InvalidRegionAnswersNothing) {
  CRgn r;
  EXPECT_FALSE(r.IsValid());
  EXPECT_FALSE(r.PtInRegion(0, 0));
  EXPECT_EQ(r.GetRgnBox(nullptr), ERROR_REGION);
  EXPECT_EQ(r.OffsetRgn(1, 1), ERROR_REGION);
  r.CreateRectRgn(0, 0, 1, 1);
  // The area must arrive in the new region; the source is not looked at again.
  CRgn moved(std::move(r));
  EXPECT_TRUE(moved.PtInRegion(0, 0));
}

}  // namespace
}  // namespace kv
