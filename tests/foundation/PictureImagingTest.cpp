// Scaling, cutting out, turning with a fill colour, filled pictures and combining.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resampling.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::GreyRamp;
using kv::test::Index8;
using kv::test::MakeDib;
using kv::test::MakePicture24;

COLORREF Unique(int x, int y) { return RGB(x * 2 + 1, y * 3 + 2, (x + y) % 256); }

const RGBQUAD* Table(const CPictureInfo& p) {
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(p.GetInfoHeader()) + 40);
}

TEST(PictureImaging, ScaleMirrorsWithNegativeSizes) {
  auto p = MakePicture24(100, 50, Unique);
  auto mirrored = p->Scale(CSize(-100, 50), 0, 0);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(mirrored->GetWidth(), 100);
  EXPECT_EQ(mirrored->GetHeight(), 50);
  auto flipped = p->Scale(CSize(100, -50), 0, 0);
  ASSERT_NE(flipped, nullptr);
  for (int y = 0; y < 50; y += 7)
    for (int x = 0; x < 100; x += 9) {
      EXPECT_EQ(mirrored->GetPixel(CPoint(x, y)), Unique(99 - x, y));
      EXPECT_EQ(flipped->GetPixel(CPoint(x, y)), Unique(x, 49 - y));
    }
  EXPECT_TRUE(p->Scale(CSize(100, 50), 0, 0)->IsEqual(*p));
  EXPECT_TRUE(p->Scale(CSize(100, 50), 24, 4)->IsEqual(*p));
}

bool SamePixels(const CPictureInfo& a, const CPictureInfo& b) {
  if (a.GetWidth() != b.GetWidth() || std::abs(a.GetHeight()) != std::abs(b.GetHeight())) return false;
  for (int y = 0; y < std::abs(a.GetHeight()); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetPixel(CPoint(x, y)) != b.GetPixel(CPoint(x, y))) return false;
  return true;
}

TEST(PictureImaging, FilteredScalingKeepsItsSamples) {
  // The filter's results, pinned by checksum: shrinking with a widened kernel, enlarging,
  // both at once, shrinking with the plain kernel, and a tall strip to a few rows.
  struct Case {
    int sw, sh, n, dw, dh;
    kv::ResampleKernel kernel;
    bool widen;
    uint64_t checksum;
  };
  for (const Case& c :
       std::vector<Case>{{97, 61, 3, 23, 17, kv::ResampleKernel::CatmullRom, true, 0x746b2cd3ce210bc4ull},
                         {31, 19, 3, 80, 70, kv::ResampleKernel::Triangle, true, 0x57cd0b5738a0a2e3ull},
                         {64, 40, 4, 150, 13, kv::ResampleKernel::CatmullRom, true, 0x3c710ea415b94eafull},
                         {90, 90, 1, 30, 45, kv::ResampleKernel::Triangle, false, 0xff43ecaa00e5e7d7ull},
                         {50, 300, 3, 40, 7, kv::ResampleKernel::CatmullRom, true, 0x372c8037475e383eull}}) {
    std::vector<uint8_t> src(size_t(c.sw) * c.sh * c.n);
    uint32_t state = 12345;
    for (uint8_t& b : src) {
      state = state * 1103515245u + 12345u;
      b = uint8_t(state >> 16);
    }
    std::vector<uint8_t> dst;
    kv::ResampleInterleaved(src, c.sw, c.sh, c.n, dst, c.dw, c.dh, c.kernel, c.widen);
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : dst) hash = (hash ^ b) * 1099511628211ull;
    EXPECT_EQ(hash, c.checksum) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }

  // A 24-bit picture, stored either way up, is filtered straight from its rows: every
  // channel as that of its 32-bit copy, which goes through a packed copy of the samples.
  auto bottomUp = MakePicture24(
      53, 37, [](int x, int y) { return RGB((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) * 5 & 255); });
  auto topDown = MakeDib(53, -37, 24);
  const size_t stride = size_t(bottomUp->GetBytesPerLine());
  for (int y = 0; y < 37; ++y)
    std::memcpy(topDown->GetBits() + size_t(y) * stride, bottomUp->GetBits() + size_t(36 - y) * stride, stride);
  for (const unsigned flags : {2u, 4u})
    for (const CSize size : {CSize(20, 15), CSize(131, 90), CSize(70, 9)}) {
      auto expected = bottomUp->Scale(size, 32, flags)->Scale(size, 24, 0);
      ASSERT_NE(expected, nullptr);
      for (const CPictureInfo* source : {bottomUp.get(), topDown.get()}) {
        auto scaled = source->Scale(size, 24, flags);
        ASSERT_NE(scaled, nullptr);
        EXPECT_TRUE(SamePixels(*scaled, *expected)) << flags << " " << size.cx << "x" << size.cy;
      }
      EXPECT_TRUE(bottomUp->Scale(size, 0, flags)->IsEqual(*bottomUp->Scale(size, 24, flags)));
    }
}

TEST(PictureImaging, ScalingOnSeveralCoresGivesTheSamplesOfOne) {
  // Pictures large enough to be scaled in bands of rows, one band a core, come out as
  // when one core scales them whole: an enlargement (a card for the printer), a shrink
  // with the widened kernel and one with a single channel.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one core: every picture is scaled whole";
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  struct Case {
    int sw, sh, n, dw, dh;
    kv::ResampleKernel kernel;
    bool widen;
  };
  for (const Case& c : std::vector<Case>{{850, 540, 3, 1004, 638, kv::ResampleKernel::CatmullRom, true},
                                         {1200, 900, 4, 310, 207, kv::ResampleKernel::Triangle, true},
                                         {640, 480, 1, 1500, 1100, kv::ResampleKernel::CatmullRom, false}}) {
    std::vector<uint8_t> src(size_t(c.sw) * c.sh * c.n);
    uint32_t state = 777;
    for (uint8_t& b : src) {
      state = state * 1103515245u + 12345u;
      b = uint8_t(state >> 16);
    }
    std::vector<uint8_t> whole, banded;
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    kv::ResampleInterleaved(src, c.sw, c.sh, c.n, whole, c.dw, c.dh, c.kernel, c.widen);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    kv::ResampleInterleaved(src, c.sw, c.sh, c.n, banded, c.dw, c.dh, c.kernel, c.widen);
    EXPECT_TRUE(whole == banded) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

TEST(PictureImaging, EmptyPicturesGiveNull) {
  CPictureInfo empty;
  EXPECT_EQ(empty.Scale(CSize(10, 10), 0, 0), nullptr);
  EXPECT_EQ(empty.ScaleAndCrop(CSize(10, 10), CRect(0, 0, 5, 5), 0, 0), nullptr);
  EXPECT_EQ(empty.Trim(CRect(0, 0, 5, 5), 0), nullptr);
  EXPECT_EQ(empty.RotateWithFill(450, 0, 0, 1), nullptr);
  EXPECT_EQ(empty.Combine(MakePicture24(2, 2, Unique).get(), CRect(0, 0, 2, 2), 0), nullptr);
  auto p = MakePicture24(4, 4, Unique);
  EXPECT_EQ(p->Scale(CSize(0, 10), 0, 0), nullptr);
  EXPECT_EQ(p->Scale(CSize(10, 10), 7, 0), nullptr);  // no such depth
}

TEST(PictureImaging, SizingModes) {
  // Nearest pixel: a 2x2 picture doubled gives 2x2 blocks.
  auto p = MakePicture24(2, 2, [](int x, int y) { return x == y ? 0xFFFFFFu : 0u; });
  auto nearest = p->Scale(CSize(4, 4), 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(nearest->GetPixel(CPoint(x, y)), (x / 2 == y / 2) ? 0xFFFFFFu : 0u);

  // Filtered shrinking averages: a fine checkerboard becomes mid grey.
  auto board = MakePicture24(64, 64, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
  for (unsigned flags : {2u, 4u}) {
    auto small = board->Scale(CSize(16, 16), 0, flags);
    ASSERT_NE(small, nullptr);
    const int v = GetRValue(small->GetPixel(CPoint(8, 8)));
    EXPECT_NEAR(v, 128, 3) << flags;
  }
  // Filtered enlarging keeps a gradient rising.
  auto ramp = MakePicture24(8, 1, [](int x, int) { return RGB(x * 30, 0, 0); });
  auto wide = ramp->Scale(CSize(64, 1), 0, 4);
  for (int x = 1; x < 64; ++x)
    EXPECT_GE(GetRValue(wide->GetPixel(CPoint(x, 0))), GetRValue(wide->GetPixel(CPoint(x - 1, 0)))) << x;

  // A colour-table picture keeps exact table entries even in a filtered mode.
  auto indexed = MakeDib(4, 4, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}});
  Index8(*indexed, 1, 1) = 1;
  auto scaled = indexed->Scale(CSize(8, 8), 0, 4);
  EXPECT_EQ(scaled->GetBitCount(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_LE(Index8(*scaled, x, y), 1);
}

TEST(PictureImaging, ScaleConvertsDepths) {
  // White on black to one bit: black and white table, the mask kept.
  auto mask = MakePicture24(6, 6, [](int x, int y) { return x > 2 && y > 2 ? 0xFFFFFFu : 0u; });
  auto one = mask->Scale(CSize(6, 6), 1, 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetBitCount(), 1);
  EXPECT_EQ(Table(*one)[0].rgbRed, 0);
  EXPECT_EQ(Table(*one)[1].rgbRed, 255);
  auto back = one->Scale(CSize(6, 6), 24, 0);
  EXPECT_TRUE(back->IsEqual(*mask));

  // Grey pictures get the identity grey ramp at 8 bits.
  auto grey = MakePicture24(3, 3, [](int x, int y) { return RGB(x * 40 + y, x * 40 + y, x * 40 + y); });
  auto g8 = grey->Scale(CSize(3, 3), 8, 0);
  EXPECT_TRUE(g8->IsGrayscale(true));
  EXPECT_EQ(Index8(*g8, 2, 1), 81);

  // Colour pictures get the colour cube; pure colours survive exactly.
  auto colours = MakePicture24(3, 1, [](int x, int) { return x == 0 ? RGB(255, 0, 0) : x == 1 ? RGB(0, 0, 255) : 0xFFFFFFu; });
  auto c8 = colours->Scale(CSize(3, 1), 8, 0);
  EXPECT_EQ(GetDibNumColors(c8->GetInfoHeader()), 240u);
  auto c24 = c8->Scale(CSize(3, 1), 24, 0);
  EXPECT_TRUE(c24->IsEqual(*colours));

  // An indexed picture going deeper keeps its table and indices.
  auto p1 = MakeDib(4, 2, 1, {{0, 0, 0, 0}, {0, 255, 0, 0}});
  p1->GetBits()[0] = 0x40;
  auto p8 = p1->Scale(CSize(4, 2), 8, 0);
  EXPECT_EQ(GetDibNumColors(p8->GetInfoHeader()), 2u);
  EXPECT_EQ(Index8(*p8, 1, 1), 1);
  EXPECT_EQ(p1->Scale(CSize(4, 2), 16, 0)->GetBitCount(), 16);
  EXPECT_EQ(p1->Scale(CSize(4, 2), 32, 0)->GetBitCount(), 32);
}

TEST(PictureImaging, ScaleAndCropAndTrim) {
  auto p = MakePicture24(10, 10, Unique);
  auto part = p->ScaleAndCrop(CSize(20, 20), CRect(4, 6, 10, 16), 0, 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 6);
  EXPECT_EQ(part->GetHeight(), 10);
  EXPECT_EQ(part->GetPixel(CPoint(0, 0)), Unique(2, 3));

  auto trimmed = p->Trim(CRect(1, 2, 4, 7), 0);
  ASSERT_NE(trimmed, nullptr);
  EXPECT_EQ(trimmed->GetWidth(), 3);
  EXPECT_EQ(trimmed->GetHeight(), 5);
  EXPECT_EQ(trimmed->GetPixel(CPoint(2, 4)), Unique(3, 6));
  EXPECT_EQ(p->Trim(CRect(20, 20, 30, 30), 0), nullptr);

  auto p1 = MakeDib(12, 3, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  p1->GetBits()[1] = 0x20;  // bottom row, x = 10
  auto t1 = p1->Trim(CRect(9, 2, 12, 3), 0);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->GetBitCount(), 1);
  EXPECT_EQ(t1->GetBits()[0], 0x40);
}

TEST(PictureImaging, RotateWithFill) {
  auto p = MakePicture24(5, 3, Unique);
  auto turned = p->RotateWithFill(900, 0xFFFFFF, 0, 1);
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(turned->IsEqual(*p->Rotate(900, 0xFFFFFF)));

  auto square = MakePicture24(100, 100, [](int, int) { return RGB(1, 2, 3); });
  auto grown = square->RotateWithFill(450, RGB(0, 0, 0), 0, 1);
  EXPECT_EQ(grown->GetWidth(), 141);
  EXPECT_EQ(grown->GetHeight(), 141);
  EXPECT_EQ(grown->GetPixel(CPoint(0, 0)), 0u);
  EXPECT_EQ(grown->GetPixel(CPoint(70, 70)), RGB(1, 2, 3));
  auto kept = square->RotateWithFill(450, 0xFFFFFF, 0, 0);
  EXPECT_EQ(kept->GetWidth(), 100);
  EXPECT_EQ(kept->GetPixel(CPoint(0, 0)), 0xFFFFFFu);

  // A one-bit mask turned with black: corners transparent.
  auto mask = CPictureInfo::CreateFilled(CSize(20, 20), 0xFFFFFF, 1);
  auto tm = mask->RotateWithFill(300, 0, 0, 1);
  ASSERT_EQ(tm->GetBitCount(), 1);
  EXPECT_EQ(tm->GetBits()[0] & 0x80, 0);
}

TEST(PictureImaging, CreateFilled) {
  auto white1 = CPictureInfo::CreateFilled(CSize(9, 2), 0xFFFFFF, 1);
  ASSERT_NE(white1, nullptr);
  EXPECT_EQ(white1->GetBitCount(), 1);
  EXPECT_EQ(white1->GetBits()[0], 0xFF);
  EXPECT_EQ(white1->GetBits()[1] & 0x80, 0x80);
  auto white8 = CPictureInfo::CreateFilled(CSize(3, 3), 0xFFFFFF, 8);
  EXPECT_TRUE(white8->IsGrayscale(true));
  EXPECT_EQ(Index8(*white8, 2, 2), 255);
  auto black8 = CPictureInfo::CreateFilled(CSize(3, 3), 0, 8);
  EXPECT_EQ(Index8(*black8, 0, 0), 0);
  auto red24 = CPictureInfo::CreateFilled(CSize(3, 3), 255, 24);
  EXPECT_EQ(red24->GetPixel(CPoint(1, 1)), 255u);
  auto red8 = CPictureInfo::CreateFilled(CSize(3, 3), 255, 8);
  EXPECT_EQ(red8->Scale(CSize(3, 3), 24, 0)->GetPixel(CPoint(1, 1)), 255u);
  EXPECT_EQ(CPictureInfo::CreateFilled(CSize(0, 3), 0, 24), nullptr);
  EXPECT_EQ(CPictureInfo::CreateFilled(CSize(3, 3), 0, 0), nullptr);
}

TEST(PictureImaging, Combine) {
  auto p = MakePicture24(8, 8, Unique);
  EXPECT_TRUE(p->Combine(nullptr, CRect(0, 0, 8, 8), 0)->IsEqual(*p));

  // AND with a white shape on black keeps the picture inside, black outside.
  auto shape = MakePicture24(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFu : 0u; });
  auto anded = p->Combine(shape.get(), CRect(0, 0, 8, 8), CPictureInfo::kCombineAnd);
  ASSERT_NE(anded, nullptr);
  EXPECT_EQ(anded->GetPixel(CPoint(1, 5)), Unique(1, 5));
  EXPECT_EQ(anded->GetPixel(CPoint(6, 5)), 0u);

  // Cut to a black shape on white: the picture inside, white outside.
  auto cut = p->Combine(shape.get(), CRect(0, 0, 8, 8), CPictureInfo::kCombineCutToShape);
  EXPECT_EQ(cut->GetPixel(CPoint(1, 5)), 0xFFFFFFu);
  EXPECT_EQ(cut->GetPixel(CPoint(6, 5)), Unique(6, 5));

  // Copy places the other picture's top-left at the rectangle's top-left, clipped.
  auto stamp = MakePicture24(3, 3, [](int, int) { return RGB(9, 9, 9); });
  auto copied = p->Combine(stamp.get(), CRect(6, 1, 10, 5), CPictureInfo::kCombineCopy);
  EXPECT_EQ(copied->GetPixel(CPoint(6, 1)), RGB(9, 9, 9));
  EXPECT_EQ(copied->GetPixel(CPoint(7, 3)), RGB(9, 9, 9));
  EXPECT_EQ(copied->GetPixel(CPoint(7, 4)), Unique(7, 4));
  EXPECT_EQ(copied->GetPixel(CPoint(5, 1)), Unique(5, 1));

  // Mixed depths: a one-bit shape combined into an 8-bit grey picture.
  auto grey = CPictureInfo::CreateFilled(CSize(4, 4), RGB(128, 128, 128), 8);
  auto bit = MakeDib(4, 4, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  bit->GetBits()[0] = 0xF0;  // bottom row white
  auto g = grey->Combine(bit.get(), CRect(0, 0, 4, 4), CPictureInfo::kCombineAnd);
  EXPECT_EQ(Index8(*g, 0, 3), 128);
  EXPECT_EQ(Index8(*g, 0, 0), 0);

  EXPECT_EQ(p->Combine(shape.get(), CRect(0, 0, 8, 8), 512), nullptr);
}

TEST(PictureImaging, ShapeFills) {
  auto p = MakePicture24(20, 20, [](int, int) { return RGB(5, 5, 5); });
  auto ellipse = p->TrimAndFillEllipse(CRect(0, 0, 20, 10), 0xFFFFFF);
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(ellipse->GetHeight(), 10);
  EXPECT_EQ(ellipse->GetPixel(CPoint(0, 0)), 0xFFFFFFu);
  EXPECT_EQ(ellipse->GetPixel(CPoint(10, 5)), RGB(5, 5, 5));
  EXPECT_EQ(ellipse->GetPixel(CPoint(0, 5)), RGB(5, 5, 5));

  auto round = p->TrimAndFillRoundRect(CRect(0, 0, 20, 20), CSize(10, 10), 0xFFFFFF);
  EXPECT_EQ(round->GetPixel(CPoint(0, 0)), 0xFFFFFFu);
  EXPECT_EQ(round->GetPixel(CPoint(10, 0)), RGB(5, 5, 5));

  // A five-pointed star: its centre is inside by the winding rule, outside by alternate.
  const std::vector<CPoint> star = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  auto winding = p->TrimAndFillPolygon(star, 2, 0xFFFFFF);
  auto alternate = p->TrimAndFillPolygon(star, 1, 0xFFFFFF);
  ASSERT_NE(winding, nullptr);
  EXPECT_EQ(winding->GetPixel(CPoint(10, 10)), RGB(5, 5, 5));
  EXPECT_EQ(alternate->GetPixel(CPoint(10, 10)), 0xFFFFFFu);
  EXPECT_EQ(winding->GetPixel(CPoint(10, 3)), RGB(5, 5, 5));
  EXPECT_EQ(winding->GetPixel(CPoint(1, 1)), 0xFFFFFFu);

  auto scaled = p->ScaleAndFillEllipse(CSize(10, 10), 0, 0, 0);
  EXPECT_EQ(scaled->GetPixel(CPoint(0, 0)), 0u);
  EXPECT_EQ(scaled->GetPixel(CPoint(5, 5)), RGB(5, 5, 5));
}

TEST(PictureImaging, ExtendBorders) {
  auto p = MakePicture24(3, 2, Unique);
  auto e = p->ExtendBorders(2, 1, 3, 4);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetWidth(), 8);
  EXPECT_EQ(e->GetHeight(), 7);
  EXPECT_EQ(e->GetPixel(CPoint(3, 2)), Unique(1, 1));
  EXPECT_EQ(e->GetPixel(CPoint(0, 2)), Unique(0, 1));   // left margin: the left column
  EXPECT_EQ(e->GetPixel(CPoint(3, 6)), Unique(1, 1));   // bottom margin: the bottom row
  EXPECT_EQ(e->GetPixel(CPoint(0, 0)), Unique(0, 0));   // corners: the corner pixel
  EXPECT_EQ(e->GetPixel(CPoint(7, 6)), Unique(2, 1));
  EXPECT_EQ(p->ExtendBorders(-1, 0, 0, 0), nullptr);
}

}  // namespace
