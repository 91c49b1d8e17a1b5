// Regions from key colours and the labelling of connected areas.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/PictureRegion.h"
#include "platform/gfx/Region.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/PictureTestSupport.h"

namespace kv::test {
namespace {

constexpr uint32_t kMagentaKey = 0xFF00FF;  // blue low byte, green, red
constexpr uint32_t kTolerance = 0x101010;

class PictureRegionTest : public testing::Test {
 protected:
  void SetUp() override { EnsureDrawingApplication(); }
};

TEST_F(PictureRegionTest, KeyColourWithToleranceDecidesTransparency) {
  // Green 10 lies within 0..16 of the key's green, green 20 does not.
  auto picture = MakePicture24(3, 1, [](int x, int) {
    return x == 0 ? RGB(255, 10, 255) : x == 1 ? RGB(255, 20, 255) : RGB(255, 16, 255);
  });
  auto region = picture->CreateRegionFromColor(kMagentaKey, kTolerance);
  ASSERT_TRUE(region);
  EXPECT_FALSE(region->PtInRegion(0, 0));
  EXPECT_TRUE(region->PtInRegion(1, 0));
  EXPECT_FALSE(region->PtInRegion(2, 0));

  // A key near the top of a channel: the range stops at 255 instead of wrapping.
  auto bright = MakePicture24(2, 1, [](int x, int) { return x == 0 ? RGB(250, 250, 250) : RGB(5, 5, 5); });
  auto top = bright->CreateRegionFromColor(0xF5F5F5, kTolerance);
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->PtInRegion(0, 0));
  EXPECT_TRUE(top->PtInRegion(1, 0));
}

TEST_F(PictureRegionTest, AllKeyGivesEmptyAndNoKeyGivesFullRegion) {
  auto keyed = MakePicture24(5, 4, [](int, int) { return RGB(255, 0, 255); });
  auto empty = keyed->CreateRegionFromColor(kMagentaKey, kTolerance);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetType(), NULLREGION);

  auto plain = MakePicture24(5, 4, [](int, int) { return RGB(0, 128, 0); });
  auto full = plain->CreateRegionFromColor(kMagentaKey, kTolerance);
  ASSERT_TRUE(full);
  RECT box;
  EXPECT_EQ(full->GetRgnBox(&box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(0, 0, 5, 4));

  EXPECT_FALSE(CPictureInfo().CreateRegionFromColor(kMagentaKey, kTolerance));
}

TEST_F(PictureRegionTest, RowsOfRunsAcrossBatchesAreAllKept) {
  // Alternating other and key pixels, other first: one run per two pixels, 2000 of them
  // fill one batch exactly, 2001 need a second one.
  for (int width : {4000, 4002}) {
    auto picture = MakePicture24(width, 2, [](int x, int y) { return x % 2 == 0 && y == 1 ? RGB(0, 0, 0) : RGB(255, 0, 255); });
    auto region = picture->CreateRegionFromColor(kMagentaKey, kTolerance);
    ASSERT_TRUE(region);
    const auto rects = region->GetRects();
    ASSERT_EQ(rects.size(), size_t(width / 2)) << width;
    for (size_t i = 0; i < rects.size(); ++i)
      ASSERT_EQ(CRect(rects[i]), CRect(int(2 * i), 1, int(2 * i + 1), 2)) << width << " " << i;
  }
}

TEST_F(PictureRegionTest, PaletteColoursAreComparedAfterDrawing) {
  auto indexed = MakeDib(4, 1, 8, {RGBQUAD{255, 0, 255, 0}, RGBQUAD{0, 0, 0, 0}});
  Index8(*indexed, 2, 0) = 1;
  auto region = indexed->CreateRegionFromColor(kMagentaKey, kTolerance);
  ASSERT_TRUE(region);
  const auto rects = region->GetRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(CRect(rects[0]), CRect(2, 0, 3, 1));
}

// ---- labelling --------------------------------------------------------------------------

// An 8-bit picture from rows of digits as seen, top row first.
std::unique_ptr<CPictureInfo> FromRows(const std::vector<std::string>& rows) {
  auto p = MakeDib(int(rows[0].size()), int(rows.size()), 8, GreyRamp());
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) Index8(*p, int(x), int(y)) = uint8_t(rows[y][x] - '0');
  return p;
}

using Pixels = std::set<std::pair<int, int>>;  // (x, y as seen)

Pixels PixelsOf(const RegionTable& table, int label, int height) {
  Pixels out;
  for (const RegionRun* r = table.Head(label); r; r = r->pNext) {
    EXPECT_EQ(r->rect.bottom, r->rect.top - 1);
    for (int x = r->rect.left; x < r->rect.right; ++x) EXPECT_TRUE(out.insert({x, height - 1 - r->rect.top}).second);
  }
  return out;
}

Pixels PixelsWithValue(const std::vector<std::string>& rows, char v) {
  Pixels out;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == v) out.insert({int(x), int(y)});
  return out;
}

TEST_F(PictureRegionTest, RingSeparatesInsideFromOutside) {
  const std::vector<std::string> rows = {
      "9999999", "9000009", "9099909", "9099909", "9099909", "9000009", "9999999",
  };
  // White is 9 here: the first pixel's colour. The black ring (0) is the second colour.
  auto picture = FromRows(rows);
  RegionTable table;
  int first = -1;
  ASSERT_TRUE(picture->LabelRegions(table, 1, &first));

  EXPECT_EQ(PixelsOf(table, 1, 7), PixelsWithValue(rows, '0'));
  Pixels outside, inside;
  for (const auto& p : PixelsWithValue(rows, '9')) (p.first >= 2 && p.first <= 4 && p.second >= 2 && p.second <= 4 ? inside : outside).insert(p);
  EXPECT_EQ(PixelsOf(table, first, 7), outside);
  int insideLabels = 0;
  for (size_t label = 2; label < table.Size(); ++label) {
    if (int(label) == first || !table.Head(int(label))) continue;
    EXPECT_EQ(PixelsOf(table, int(label), 7), inside);
    ++insideLabels;
  }
  EXPECT_EQ(insideLabels, 1);
}

TEST_F(PictureRegionTest, ArchArmsMergeWhereTheyMeet) {
  // Two arms of 9 stand on the bottom edge and meet in the top bar; the 3 at the bottom is
  // the second colour, so the arch gets labels of its own.
  const std::vector<std::string> rows = {
      "000000000", "009999900", "009000900", "009000900", "039000900",
  };
  auto picture = FromRows(rows);
  RegionTable table;
  int first = -1;
  ASSERT_TRUE(picture->LabelRegions(table, 1, &first));
  // Bottom row left to right: 0 -> 2, 3 -> 1, 9 -> 3, 000 -> 4, 9 -> 5, 00 -> 6.
  EXPECT_EQ(PixelsOf(table, 3, 5), PixelsWithValue(rows, '9'));
  EXPECT_EQ(table.Head(5), nullptr);  // the right arm's label was absorbed
  EXPECT_EQ(PixelsOf(table, 1, 5), PixelsWithValue(rows, '3'));
  EXPECT_EQ(first, 2);
  Pixels outside = PixelsWithValue(rows, '0');
  std::erase_if(outside, [](auto p) { return p.first >= 3 && p.first <= 5 && p.second >= 2; });
  EXPECT_EQ(PixelsOf(table, 2, 5), outside);
  EXPECT_EQ(table.Head(6), nullptr);
}

TEST_F(PictureRegionTest, LabellingStopsCleanlyAtTheTableLimit) {
  // A checkerboard of three values needs a label for nearly every pixel.
  std::vector<std::string> rows;
  for (int y = 0; y < 40; ++y) {
    std::string row;
    for (int x = 0; x < 40; ++x) row.push_back(char('0' + (x + y) % 3));
    rows.push_back(row);
  }
  auto picture = FromRows(rows);
  RegionTable small(100);
  int first = -1;
  EXPECT_FALSE(picture->LabelRegions(small, 1, &first));
  EXPECT_EQ(small.Size(), 0u);
  EXPECT_EQ(small.Head(1), nullptr);

  RegionTable roomy;  // grows as needed
  ASSERT_TRUE(picture->LabelRegions(roomy, 1, &first));
  EXPECT_GT(roomy.Size(), 10000u / 20);
  size_t pixels = 0;
  for (size_t label = 0; label < roomy.Size(); ++label) pixels += PixelsOf(roomy, int(label), 40).size();
  EXPECT_EQ(pixels, 1600u);

  auto colour = MakePicture24(4, 4, [](int, int) { return RGB(1, 2, 3); });
  EXPECT_FALSE(colour->LabelRegions(roomy, 1, &first));
  EXPECT_FALSE(picture->LabelRegions(roomy, 2, &first));  // would collide with new labels
}

}  // namespace
}  // namespace kv::test
