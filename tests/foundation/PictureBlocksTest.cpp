// Blocks of large pictures that are let go serve the next picture of the same size.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/PictureAccess.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"

namespace {

// A 24-bit picture of 1000 x 700 pixels (2 MB) in one colour.
std::unique_ptr<CPictureInfo> Large(COLORREF colour, int width = 1000) {
  return CPictureInfo::CreateFilled(CSize(width, 700), colour, 24);
}

class PictureBlocks : public ::testing::Test {
 protected:
  void SetUp() override { kv::ReleaseSparePictureBlocks(); }
  void TearDown() override { kv::ReleaseSparePictureBlocks(); }
};

TEST_F(PictureBlocks, ACopyTakesTheBlockOfALargePictureLetGoAndHoldsItsOwnPixels) {
  auto white = Large(RGB(255, 255, 255));
  auto gone = white->Clone();
  const uint8_t* block = reinterpret_cast<const uint8_t*>(gone->GetInfoHeader());
  gone.reset();
  EXPECT_EQ(kv::SparePictureBytes(), size_t(white->GetSize()));
  auto red = Large(RGB(255, 0, 0));
  // CreateFilled took the spare; the copy of the white one gets fresh memory again.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(red->GetInfoHeader()), block);
  EXPECT_EQ(red->GetPixel(CPoint(999, 699)), RGB(255, 0, 0));
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
}

TEST_F(PictureBlocks, ANewBitmapInABlockLetGoStartsZeroedAndOtherSizesTakeFreshMemory) {
  Large(RGB(255, 255, 255)).reset();
  auto narrower = Large(RGB(0, 0, 0), 900);
  EXPECT_GT(kv::SparePictureBytes(), 0u) << "a picture of another size leaves the spare alone";
  auto dib = kv::pic::AllocateDib24(1000, 700);
  ASSERT_TRUE(dib);
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
  std::vector<uint8_t> zeros(dib->layout.imageSize, 0);
  EXPECT_EQ(std::memcmp(dib->bits, zeros.data(), zeros.size()), 0) << "the white of the old picture shows through";
}

TEST_F(PictureBlocks, OnlyAFewSparesAreKeptAndReleasingGivesThemBack) {
  std::vector<std::unique_ptr<CPictureInfo>> pictures;
  for (int i = 0; i < 10; ++i) pictures.push_back(Large(RGB(i, i, i), 1000 + i));
  const size_t each = size_t(pictures.front()->GetSize());
  pictures.clear();
  EXPECT_GT(kv::SparePictureBytes(), 0u);
  EXPECT_LE(kv::SparePictureBytes(), 4 * (each + 64 * 700)) << "at most four spares";
  kv::ReleaseSparePictureBlocks();
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
  // Small pictures never become spares.
  CPictureInfo::CreateFilled(CSize(20, 20), 0, 24).reset();
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
}

}  // namespace
