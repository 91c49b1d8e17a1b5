// Cutting the pictures of a prepared side out of its rendered pixels.
#include <gtest/gtest.h>

#include <vector>

#include "document/XmlSheetDrawPrint.h"

namespace {

// A bottom-up 24-bit side whose pixel (x, y from the top) holds (x, y, 7).
std::vector<uint8_t> SidePixels(const CSize& size) {
  const size_t row = (size_t(size.cx) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> bits(row * size_t(size.cy), 0xEE);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      uint8_t* p = bits.data() + size_t(size.cy - 1 - y) * row + size_t(x) * 3;
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 7;
    }
  return bits;
}

TEST(PrnSheetCut, PicturesStandBesideTheirRectangles) {
  const CSize size(13, 9);
  const auto bits = SidePixels(size);
  CPrnSheetMemDC side(size);
  EXPECT_TRUE(side.CutPictures(bits.data()));
  EXPECT_TRUE(side.GetBandImages().empty());

  side.AddBand(CRect(0, 8, 1, 9));     // the bottom-left pixel
  side.AddBand(CRect(20, 0, 30, 5));   // outside the side: no picture, and no rectangle
  side.AddBand(CRect(3, 2, 8, 6));
  ASSERT_TRUE(side.CutPictures(bits.data()));
  ASSERT_EQ(side.GetBands().size(), 2u);
  ASSERT_EQ(side.GetBandImages().size(), 2u);
  const CPictureInfo* corner = side.GetBandImages()[0].image.get();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->GetWidth(), 1);
  EXPECT_EQ(corner->GetBytesPerLine(), 4);
  EXPECT_EQ(std::vector<uint8_t>(corner->GetBits(), corner->GetBits() + 3),
            std::vector<uint8_t>(bits.begin(), bits.begin() + 3));

  EXPECT_EQ(side.GetBands()[1], CRect(3, 2, 8, 6));
  const CPictureInfo* inner = side.GetBandImages()[1].image.get();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetWidth(), 5);
  EXPECT_EQ(inner->GetHeight(), 4);
  // The first row of the bottom-up picture is the rectangle's bottom row (y = 5).
  for (int row = 0; row < 4; ++row) {
    const uint8_t* p = inner->GetBits() + size_t(row) * size_t(inner->GetBytesPerLine());
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 5 - row);
  }

  // A full-side rectangle replaces everything.
  side.AddBand(CRect(0, 0, 10, 10));
  side.AddBand(CRect(0, 0, 13, 9));
  side.AddBand(CRect(1, 1, 2, 2));
  ASSERT_TRUE(side.CutPictures(bits.data()));
  ASSERT_EQ(side.GetBands().size(), 1u);
  EXPECT_EQ(side.GetBands()[0], CRect(0, 0, 13, 9));
  ASSERT_EQ(side.GetBandImages().size(), 1u);
  EXPECT_EQ(side.GetBandImages()[0].image->GetBitsSize(), 40 * 9);

  side.DeletePictures();
  side.RemoveRects();
  side.DeleteObjects();
  EXPECT_TRUE(side.GetBands().empty());
  EXPECT_TRUE(side.GetBandImages().empty());
  EXPECT_TRUE(side.GetObjects().empty());
}

}  // namespace
