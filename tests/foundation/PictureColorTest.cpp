// Colour operations on the picture's own pixels.
#include <gtest/gtest.h>

#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::GreyRamp;
using kv::test::Index8;
using kv::test::MakeDib;
using kv::test::MakePicture24;

const RGBQUAD* Table(const CPictureInfo& p) {
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(p.GetInfoHeader()) + 40);
}

uint16_t& Pixel16(CPictureInfo& p, int x, int y) {
  return *reinterpret_cast<uint16_t*>(p.GetBits() + size_t(p.GetHeight() - 1 - y) * p.GetBytesPerLine() + 2 * x);
}

TEST(PictureColor, GreyLevelsAreTruncated) {
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(10, 10, 10)};
  const int grey[] = {76, 149, 29, 10};
  auto p = MakePicture24(4, 1, [&](int x, int) { return colours[x]; });
  p->MakeGrayscale();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(p->GetPixel(CPoint(x, 0)), RGB(grey[x], grey[x], grey[x])) << x;
}

TEST(PictureColor, GreyOfIndexedAndSixteenBitPictures) {
  // A grey table out of ramp order is left alone.
  auto grey = MakeDib(2, 1, 8, {{200, 200, 200, 0}, {5, 5, 5, 0}});
  Index8(*grey, 0, 0) = 1;
  auto before = grey->Clone();
  grey->MakeGrayscale();
  EXPECT_TRUE(grey->IsEqual(*before));

  // A colour table: indices become the grey levels, the table stays.
  auto colour = MakeDib(2, 1, 8, std::vector<RGBQUAD>{{0, 0, 255, 0}, {255, 0, 0, 0}});
  Index8(*colour, 1, 0) = 1;
  colour->MakeGrayscale();
  EXPECT_EQ(Index8(*colour, 0, 0), 76);
  EXPECT_EQ(Index8(*colour, 1, 0), 29);
  EXPECT_EQ(Table(*colour)[0].rgbRed, 255);

  auto p555 = MakeDib(2, 1, 16);
  Pixel16(*p555, 0, 0) = 31 << 10;
  Pixel16(*p555, 1, 0) = 0x7FFF;
  p555->MakeGrayscale();
  EXPECT_EQ(Pixel16(*p555, 0, 0), 9 * 0x421);  // trunc(0.299 * 31)
  EXPECT_EQ(Pixel16(*p555, 1, 0), 31 * 0x421);

  auto p565 = MakeDib(2, 1, 16, {}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
  Pixel16(*p565, 0, 0) = 31 << 11;
  Pixel16(*p565, 1, 0) = 0xFFFF;
  p565->MakeGrayscale();
  EXPECT_EQ(Pixel16(*p565, 0, 0), (9 << 11) | (19 << 5) | 9);  // grey 76 at 5, 6 and 5 bits
  EXPECT_EQ(Pixel16(*p565, 1, 0), 0xFFFF);
}

TEST(PictureColor, GreyTestAndPaletteNormalising) {
  auto ramp = MakeDib(2, 2, 8, GreyRamp());
  EXPECT_TRUE(ramp->IsGrayscale(true));
  auto shuffled = MakeDib(2, 2, 8, {{9, 9, 9, 0}, {3, 3, 3, 0}});
  EXPECT_TRUE(shuffled->IsGrayscale(false));
  EXPECT_FALSE(shuffled->IsGrayscale(true));
  EXPECT_FALSE(MakePicture24(1, 1, [](int, int) { return 0; })->IsGrayscale(false));

  // 1 bit with white first: pixels inverted, table made black then white.
  auto p1 = MakeDib(9, 2, 1, {{255, 255, 255, 7}, {0, 0, 0, 7}});
  p1->GetBits()[0] = 0x80;
  p1->NormalizeGrayPalette();
  EXPECT_EQ(p1->GetBits()[0], 0x7F);
  EXPECT_EQ(Table(*p1)[0].rgbRed, 0);
  EXPECT_EQ(Table(*p1)[1].rgbBlue, 255);
  EXPECT_EQ(Table(*p1)[1].rgbReserved, 7);
  auto again = p1->Clone();
  p1->NormalizeGrayPalette();
  EXPECT_TRUE(p1->IsEqual(*again));

  // 8 bits: pixels take their grey, the table becomes the identity ramp. A short table
  // grows to 256 entries, so that the grey values stay inside it.
  auto p8 = MakeDib(3, 1, 8, {{0, 0, 0, 0}, {200, 200, 200, 0}});
  Index8(*p8, 1, 0) = 1;
  p8->NormalizeGrayPalette();
  EXPECT_TRUE(p8->IsGrayscale(true));
  EXPECT_EQ(GetDibNumColors(p8->GetInfoHeader()), 256u);
  EXPECT_EQ(Index8(*p8, 1, 0), 200);
  EXPECT_EQ(Index8(*p8, 0, 0), 0);
}

TEST(PictureColor, InvertTwiceRestores) {
  auto p = MakePicture24(5, 3, [](int x, int y) { return RGB(x * 50, y * 80, 3); });
  auto original = p->Clone();
  p->Invert();
  EXPECT_EQ(p->GetPixel(CPoint(1, 2)), RGB(205, 95, 252));
  p->Invert();
  EXPECT_TRUE(p->IsEqual(*original));

  auto p8 = MakeDib(2, 2, 8, {{1, 2, 3, 9}});
  p8->Invert();
  EXPECT_EQ(Table(*p8)[0].rgbBlue, 254);
  EXPECT_EQ(Table(*p8)[0].rgbReserved, 9);
  p8->Invert();
  EXPECT_EQ(Table(*p8)[0].rgbBlue, 1);
}

TEST(PictureColor, Brightness) {
  auto p = MakePicture24(2, 1, [](int x, int) { return x ? RGB(200, 100, 10) : RGB(1, 2, 3); });
  auto up = p->Clone();
  up->AdjustBrightness(300);
  EXPECT_EQ(up->GetPixel(CPoint(0, 0)), RGB(255, 255, 255));
  auto down = p->Clone();
  down->AdjustBrightness(-300);
  EXPECT_EQ(down->GetPixel(CPoint(1, 0)), RGB(0, 0, 0));
  auto half = p->Clone();
  half->ScaleBrightness(50);
  EXPECT_EQ(half->GetPixel(CPoint(1, 0)), RGB(100, 50, 5));
  auto more = p->Clone();
  more->ScaleBrightness(200);
  EXPECT_EQ(more->GetPixel(CPoint(1, 0)), RGB(255, 200, 20));

  auto p8 = MakeDib(2, 1, 8, {{10, 20, 30, 0}});
  Index8(*p8, 1, 0) = 80;
  p8->AdjustBrightness(-15);
  EXPECT_EQ(Table(*p8)[0].rgbBlue, 0);
  EXPECT_EQ(Table(*p8)[0].rgbRed, 15);
  p8->ScaleBrightness(50);
  EXPECT_EQ(Index8(*p8, 1, 0), 40);
}

TEST(PictureColor, GetPixel) {
  auto p = MakePicture24(3, 2, [](int x, int y) { return RGB(x, y, 99); });
  EXPECT_EQ(p->GetPixel(CPoint(0, 0)), RGB(0, 0, 99));
  EXPECT_EQ(p->GetPixel(CPoint(2, 1)), RGB(2, 1, 99));
  EXPECT_EQ(p->GetPixel(CPoint(3, 0)), 0u);
  EXPECT_EQ(p->GetPixel(CPoint(0, -1)), 0u);
  EXPECT_EQ(MakeDib(3, 2, 8, GreyRamp())->GetPixel(CPoint(0, 0)), 0u);
}

TEST(PictureColor, Tints) {
  auto p = MakePicture24(4, 4, [](int, int) { return RGB(200, 100, 51); });
  p->TintOutsideRect(CRect(1, 1, 3, 3), RGB(0, 0, 255), 50);
  EXPECT_EQ(p->GetPixel(CPoint(1, 1)), RGB(200, 100, 51));
  EXPECT_EQ(p->GetPixel(CPoint(2, 2)), RGB(200, 100, 51));
  EXPECT_EQ(p->GetPixel(CPoint(0, 1)), RGB(100, 50, 153));
  EXPECT_EQ(p->GetPixel(CPoint(3, 3)), RGB(100, 50, 153));
  p->TintRect(CRect(1, 1, 2, 2), RGB(0, 0, 0), 0);
  EXPECT_EQ(p->GetPixel(CPoint(1, 1)), RGB(0, 0, 0));
  EXPECT_EQ(p->GetPixel(CPoint(2, 2)), RGB(200, 100, 51));
}

TEST(PictureColor, CloneStamp) {
  auto source = MakePicture24(20, 20, [](int x, int y) { return RGB(x * 10, y * 10, 1); });
  auto p = MakePicture24(20, 20, [](int, int) { return RGB(0, 0, 0); });
  p->CloneStamp(*source, CPoint(10, 5), CPoint(2, 2), 100);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool touched = x <= 6 && y <= 6;
      EXPECT_EQ(p->GetPixel(CPoint(x, y)), touched ? RGB((x + 10) * 10, (y + 5) * 10, 1) : RGB(0, 0, 0))
          << x << "," << y;
    }
  // 0 % puts back the source's own pixels at the same place.
  p->CloneStamp(*source, CPoint(10, 5), CPoint(2, 2), 0);
  EXPECT_EQ(p->GetPixel(CPoint(3, 4)), RGB(30, 40, 1));
  // The other end of the stroke outside the picture: nothing happens.
  auto before = p->Clone();
  p->CloneStamp(*source, CPoint(30, 0), CPoint(2, 2), 100);
  EXPECT_TRUE(p->IsEqual(*before));
  // A source of another size is not read.
  p->CloneStamp(*MakePicture24(5, 5, [](int, int) { return 0xFFFFFF; }), CPoint(1, 1), CPoint(2, 2), 100);
  EXPECT_TRUE(p->IsEqual(*before));
}

TEST(PictureColor, ColorBrush) {
  auto reference = MakePicture24(12, 12, [](int, int) { return RGB(10, 20, 30); });
  auto p = reference->Clone();
  p->ColorBrush(*reference, CPoint(6, 6), RGB(255, 0, 0), 0, 5);
  EXPECT_EQ(p->GetPixel(CPoint(1, 1)), RGB(255, 0, 0));
  EXPECT_EQ(p->GetPixel(CPoint(10, 10)), RGB(255, 0, 0));
  EXPECT_EQ(p->GetPixel(CPoint(11, 11)), RGB(10, 20, 30));
  EXPECT_EQ(p->GetPixel(CPoint(0, 0)), RGB(10, 20, 30));
  p->ColorBrush(*reference, CPoint(6, 6), RGB(255, 0, 0), 100, 5);
  EXPECT_TRUE(p->IsEqual(*reference));

  auto ref8 = MakeDib(4, 4, 8, GreyRamp());
  auto p8 = ref8->Clone();
  p8->ColorBrush(*ref8, CPoint(0, 0), RGB(1, 2, 200), 0, 1);
  EXPECT_EQ(Index8(*p8, 0, 0), 200);  // the colour's blue part
  EXPECT_EQ(Index8(*p8, 1, 1), 0);
}

TEST(PictureColor, ExtractChannel) {
  auto p = MakePicture24(3, 2, [](int x, int y) { return RGB(x, 100 + x + y, 200); });
  auto green = p->ExtractChannel(1);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->GetBitCount(), 8);
  EXPECT_TRUE(green->IsGrayscale(true));
  EXPECT_EQ(Index8(*green, 2, 1), 103);
  auto fromGrey = MakeDib(3, 2, 8, GreyRamp())->ExtractChannel(0);
  ASSERT_NE(fromGrey, nullptr);
  EXPECT_EQ(Index8(*fromGrey, 0, 0), 0);
}

TEST(PictureColor, SmallBlends) {
  auto p = MakePicture24(2, 2, [](int, int) { return RGB(100, 200, 50); });
  auto small = MakePicture24(1, 1, [](int, int) { return RGB(100, 100, 100); });
  p->AddPicture(*small);  // only where both have pixels
  EXPECT_EQ(p->GetPixel(CPoint(0, 0)), RGB(200, 255, 150));
  EXPECT_EQ(p->GetPixel(CPoint(1, 1)), RGB(100, 200, 50));
  p->Darken(60);
  EXPECT_EQ(p->GetPixel(CPoint(1, 1)), RGB(40, 140, 0));
  auto other = MakePicture24(2, 2, [](int, int) { return RGB(200, 0, 100); });
  p->BlendWithColor(*other, RGB(0, 100, 0), 50);
  EXPECT_EQ(p->GetPixel(CPoint(1, 0)), RGB(100, 50, 50));

  auto mask = MakeDib(1, 1, 8, GreyRamp());
  Index8(*mask, 0, 0) = 255;
  p->ApplyMaskedColor(*mask, CPoint(1, 1), RGB(255, 255, 255), 100);
  EXPECT_EQ(p->GetPixel(CPoint(1, 1)), RGB(255, 255, 255));
  EXPECT_EQ(p->GetPixel(CPoint(0, 0)), RGB(100, 50, 50));
}

}  // namespace
