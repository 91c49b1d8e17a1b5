/*
 * Checks a growing list of polygon points: editing, comparison, its archive layout, and hit test
 * and drawing under its fill mode. The helpers fill a list, read it back through its public
 * getters and build archive bytes to compare with or to load. The star polygon is used for both
 * the region test and the drawing, since its centre tells the two fill modes apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/PolyPoints.h"
#include "platform/Archive.h"
#include "platform/gfx/DeviceContext.h"

namespace {

std::vector<CPoint> Points(const CPolyPoints& list) {
  std::vector<CPoint> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetPoint(i));
  return out;
}

// AddPoint's result is dropped, so a point equal to the one before it would be left out silently.
void Fill(CPolyPoints& list, std::initializer_list<POINT> points) {
  for (const POINT& p : points) list.AddPoint(p);
}

std::string Store(const CPolyPoints& list) {
  std::string bytes;
  CArchive ar(&bytes);
  // Serialize serves both directions and is therefore not const; with a storing archive it is used
  // here just to write, hence the cast.
  const_cast<CPolyPoints&>(list).Serialize(ar);
  return bytes;
}

// Builds the expected or damaged archive data by hand, as consecutive 32-bit integers.
std::string Ints(std::initializer_list<int32_t> values) {
  std::string bytes;
  CArchive ar(&bytes);
  for (int32_t v : values) ar << v;
  return bytes;
}

}  // namespace

TEST(PolyPoints, NewListIsEmptyWithWindingFill) {
  CPolyPoints list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
  // 2 is WINDING in GDI, and 1 is ALTERNATE.
  EXPECT_EQ(list.GetFillMode(), 2);
  EXPECT_EQ(list.GetBoundingRect(), CRect(0, 0, 0, 0));
  // An index without a point gives a marker on both axes, one above the smallest 32-bit integer,
  // instead of failing.
  EXPECT_EQ(list.GetPoint(0), CPoint(-2147483647, -2147483647));
}

TEST(PolyPoints, RepeatedPointIsRefusedAndArrayGrowsByTen) {
  CPolyPoints list;
  EXPECT_TRUE(list.AddPoint({5, 5}));
  EXPECT_FALSE(list.AddPoint({5, 5}));
  EXPECT_TRUE(list.AddPoint({7, 3}));
  EXPECT_EQ(Points(list), (std::vector<CPoint>{{5, 5}, {7, 3}}));

  CPolyPoints grow;
  for (int i = 0; i < 10; ++i) grow.AddPoint({i, 0});
  EXPECT_EQ(grow.GetCapacity(), 10);
  grow.AddPoint({10, 0});
  EXPECT_EQ(grow.GetCapacity(), 20);
  // Index 11 lies within the capacity of 20 but there are 11 points, so the count is the limit for
  // reading.
  EXPECT_EQ(grow.GetPoint(11), CPoint(CPolyPoints::kNoCoordinate, CPolyPoints::kNoCoordinate));
  EXPECT_EQ(grow.GetPoint(-1), CPoint(CPolyPoints::kNoCoordinate, CPolyPoints::kNoCoordinate));

  // A refused point may still have grown the full array.
  CPolyPoints full;
  for (int i = 0; i < 10; ++i) full.AddPoint({i, i});
  // Room is made before the comparison with the last point: the array is full at 10, grows to 20,
  // and then (9, 9) is turned down.
  EXPECT_FALSE(full.AddPoint({9, 9}));
  EXPECT_EQ(full.GetCapacity(), 20);
  EXPECT_EQ(full.GetCount(), 10);
}

TEST(PolyPoints, EditingOperations) {
  CPolyPoints list;
  Fill(list, {{1, 1}, {2, 2}, {3, 3}});
  list.SetPoint(1, {9, 9});
  // Index 3 equals the count; setting there does not append.
  list.SetPoint(3, {0, 0});  // outside: nothing
  list.RemovePoint(0);
  list.RemovePoint(5);
  EXPECT_EQ(Points(list), (std::vector<CPoint>{{9, 9}, {3, 3}}));
  list.Offset({10, -1});
  EXPECT_EQ(Points(list), (std::vector<CPoint>{{19, 8}, {13, 2}}));

  const POINT raw[] = {{1, 1}, {1, 1}, {2, 2}, {1, 1}};
  list.SetFillMode(1);
  // SetPoints replaces the old points and drops a point equal to its predecessor. The second (1,
  // 1) goes, while the last one stays because (2, 2) stands before it.
  list.SetPoints(4, raw);
  EXPECT_EQ(Points(list), (std::vector<CPoint>{{1, 1}, {2, 2}, {1, 1}}));
  EXPECT_EQ(list.GetFillMode(), 1);  // RemoveAll keeps the fill mode

  CPolyPoints copy;
  copy.CopyFrom(list);
  EXPECT_FALSE(copy.IsDifferent(list));
  EXPECT_EQ(copy.GetCapacity(), list.GetCapacity());
  // The points are still equal here, so the fill mode alone makes two lists different.
  copy.SetFillMode(2);
  EXPECT_TRUE(copy.IsDifferent(list));
}

TEST(PolyPoints, BoundingRectAndTranslation) {
  CPolyPoints list;
  Fill(list, {{10, 20}, {30, 5}, {15, 40}});
  // Right and bottom are the largest coordinates themselves, 30 and 40, not one beyond them.
  EXPECT_EQ(list.GetBoundingRect(), CRect(10, 5, 30, 40));

  CPolyPoints a, b, c;
  Fill(a, {{0, 0}, {10, 0}, {10, 10}});
  Fill(b, {{5, 5}, {15, 5}, {15, 15}});
  Fill(c, {{5, 5}, {15, 5}, {16, 15}});
  // b is a moved by (5, 5). In c the last point is moved by (6, 5), which breaks the match. Two
  // empty lists match, lists of different length do not.
  EXPECT_TRUE(a.IsTranslationOf(b));
  EXPECT_FALSE(a.IsTranslationOf(c));
  EXPECT_FALSE(a.IsTranslationOf(list));
  EXPECT_TRUE(CPolyPoints().IsTranslationOf(CPolyPoints()));
  EXPECT_FALSE(a.IsTranslationOf(CPolyPoints()));
}

TEST(PolyPoints, ArchiveRoundTripAndLayout) {
  CPolyPoints list;
  Fill(list, {{1, -2}, {300, 4}, {5, 6}});
  list.SetFillMode(1);
  const std::string bytes = Store(list);
  // The order is fill mode 1, count 3, capacity 10, then x and y of each point.
  EXPECT_EQ(bytes, Ints({1, 3, 10, 1, -2, 300, 4, 5, 6}));

  CPolyPoints loaded;
  CArchive in(bytes);
  loaded.Serialize(in);
  EXPECT_FALSE(loaded.IsDifferent(list));
  EXPECT_EQ(loaded.GetCapacity(), 10);
}

TEST(PolyPoints, DamagedArchiveIsRefusedAndLeavesTheList) {
  // The integers follow the stored order of fill mode, count, capacity and coordinates. A count
  // that the remaining data cannot fill is an error; a bad capacity is corrected instead, here to
  // the count: 0x7FFFFFFF becomes 1 for one point and 0 becomes 2 for two.
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int capacity;
  } cases[] = {
      {"count beyond the data", Ints({2, 1000000, 1000000, 1, 2}), false, 0},
      {"negative count", Ints({2, -1, 10}), false, 0},
      {"truncated points", Ints({2, 2, 10, 1, 2, 3}), false, 0},
      {"huge capacity", Ints({2, 1, 0x7FFFFFFF, 1, 2}), true, 1},
      {"capacity below count", Ints({2, 2, 0, 1, 2, 3, 4}), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPolyPoints list;
    Fill(list, {{7, 7}, {8, 8}});
    CArchive in(c.bytes);
    if (!c.ok) {
      EXPECT_THROW(list.Serialize(in), kv::ArchiveError);
      // In the truncated case one whole point can be read before the data ends, yet the old points
      // must survive: loading may replace the list only once everything has been read.
      EXPECT_EQ(Points(list), (std::vector<CPoint>{{7, 7}, {8, 8}}));
    } else {
      list.Serialize(in);
      EXPECT_EQ(list.GetCapacity(), c.capacity);
    }
  }
}

TEST(PolyPoints, RegionTestFollowsTheFillMode) {
  // A pentagram: its centre is inside by the winding rule, outside by the alternate one.
  CPolyPoints star;
  Fill(star, {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
  // The outline winds twice around the centre: not zero, so inside by winding, but even, so
  // outside by alternate. An arm is enclosed once and counts as inside in both modes.
  const RECT centre{48, 45, 52, 49};
  const RECT arm{49, 5, 51, 8};
  const RECT outside{0, 80, 5, 85};
  EXPECT_TRUE(star.IntersectsRect(centre));
  EXPECT_TRUE(star.IntersectsRect(arm));
  EXPECT_FALSE(star.IntersectsRect(outside));
  star.SetFillMode(CPolyPoints::kAlternate);
  EXPECT_FALSE(star.IntersectsRect(centre));
  EXPECT_TRUE(star.IntersectsRect(arm));
  EXPECT_FALSE(CPolyPoints().IntersectsRect(centre));
}

TEST(PolyPoints, DrawsWithItsFillModeAndRestoresTheContext) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 100, 100));
  dc.SelectObject(&bitmap);
  const RECT all{0, 0, 100, 100};
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  CBrush red(RGB(255, 0, 0));
  dc.SelectObject(&red);
  dc.SelectStockObject(NULL_PEN);
  // The context gets the opposite of the list's own mode. A filled centre then proves that Draw
  // applied its mode, and the query afterwards that it put the old one back.
  dc.SetPolyFillMode(ALTERNATE);

  CPolyPoints star;
  Fill(star, {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
  star.Draw(&dc);
  // A null context is accepted and draws nothing.
  star.Draw(nullptr);
  EXPECT_EQ(dc.GetPolyFillMode(), ALTERNATE);
  EXPECT_EQ(dc.GetPixel(50, 47), RGB(255, 0, 0));  // filled centre: winding
  EXPECT_EQ(dc.GetPixel(50, 7), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(3, 82), RGB(255, 255, 255));
}
