// The soft shadow mask against the kernel it is defined by.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor/ShadowMask.h"
#include "foundation/PictureInfo.h"
#include "tests/foundation/PictureTestSupport.h"

namespace kv::test {
namespace {

// An 8-bit grey picture whose byte at (x, y as seen) is value(x, y).
std::unique_ptr<CPictureInfo> Mask(int w, int h, const std::function<uint8_t(int, int)>& value) {
  auto p = MakeDib(w, h, 8, GreyRamp());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Index8(*p, x, y) = value(x, y);
  return p;
}

// The definition: the kernel t(u) * t(v) added once per covered pixel, every stored byte
// (padding included) mapped by 255 - trunc(a / (r^4 / 256)), at least 0.
std::vector<uint8_t> BruteForce(const CPictureInfo& mask, int r) {
  const int w = mask.GetWidth(), h = mask.GetHeight();
  const int W = w + 2 * r - 2, H = h + 2 * r - 2, stride = (W + 3) & ~3;
  auto t = [r](int u) { return u <= r - 1 ? u + 1 : 2 * r - 1 - u; };
  std::vector<uint32_t> acc(size_t(stride) * H, 0);
  const uint8_t* bits = mask.GetBits();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (bits[size_t(y) * mask.GetBytesPerLine() + x] != 255) continue;
      for (int v = 0; v < 2 * r - 1; ++v)
        for (int u = 0; u < 2 * r - 1; ++u) acc[size_t(y + v) * stride + x + u] += uint32_t(t(u) * t(v));
    }
  const float d = float(r * r * r * r) / 256.0f;
  std::vector<uint8_t> out(acc.size());
  for (size_t i = 0; i < acc.size(); ++i) out[i] = uint8_t(std::max(0, 255 - int(float(acc[i]) / d)));
  return out;
}

std::vector<uint8_t> Bytes(const CPictureInfo& p) { return {p.GetBits(), p.GetBits() + p.GetBitsSize()}; }

TEST(ShadowMaskTest, SinglePixelAtRadiusTwo) {
  auto mask = Mask(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 255 : 0; });
  auto shadow = CreateShadowMask(*mask, 2);
  ASSERT_TRUE(shadow);
  ASSERT_EQ(shadow->GetWidth(), 7);
  ASSERT_EQ(shadow->GetHeight(), 7);
  EXPECT_EQ(shadow->GetBitCount(), 8);
  EXPECT_TRUE(shadow->IsGrayscale(true));
  // The pixel sits at (3, 3): the margin is radius - 1.
  const uint8_t patch[3][3] = {{239, 223, 239}, {223, 191, 223}, {239, 223, 239}};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool inPatch = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      EXPECT_EQ(Index8(*shadow, x, y), inPatch ? patch[y - 2][x - 2] : 255) << x << "," << y;
    }
}

TEST(ShadowMaskTest, SizesEmptyMasksAndSolidInteriors) {
  auto solid = Mask(10, 10, [](int, int) { return 255; });
  auto shadow = CreateShadowMask(*solid, 10);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->GetWidth(), 28);
  EXPECT_EQ(shadow->GetHeight(), 28);

  // Only 255 counts: 254 is empty.
  auto almost = Mask(6, 4, [](int, int) { return 254; });
  auto none = CreateShadowMask(*almost, 3);
  ASSERT_TRUE(none);
  for (uint8_t b : Bytes(*none)) ASSERT_EQ(b, 255);

  // Deep inside a large shape the full weight r^4 maps to -1, clamped to 0.
  auto big = Mask(40, 30, [](int, int) { return 255; });
  auto dark = CreateShadowMask(*big, 4);
  ASSERT_TRUE(dark);
  EXPECT_EQ(Index8(*dark, 20, 15), 0);
  EXPECT_EQ(Index8(*dark, 0, 0), 254);  // only the corner weight 1 of 256 reaches it

  // Radii below 2 count as 2; other depths and absurd radii give nothing.
  auto dot = Mask(1, 1, [](int, int) { return 255; });
  auto small = CreateShadowMask(*dot, 0);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetWidth(), 3);
  EXPECT_EQ(Index8(*small, 1, 1), 191);
  EXPECT_FALSE(CreateShadowMask(*MakePicture24(4, 4, [](int, int) { return RGB(255, 255, 255); }), 3));
  EXPECT_FALSE(CreateShadowMask(*dot, kMaxShadowRadius + 1));
  EXPECT_FALSE(CreateShadowMask(CPictureInfo(), 3));
}

TEST(ShadowMaskTest, EqualsTheKernelSumOnRandomMasks) {
  std::mt19937 random(2024);
  struct Case {
    int w, h, r, coverPercent;
  };
  for (const Case& c : {Case{1, 1, 2, 100}, Case{7, 5, 2, 50}, Case{13, 9, 3, 30}, Case{31, 17, 5, 70},
                        Case{20, 25, 7, 10}, Case{9, 40, 12, 90}, Case{3, 3, 20, 60}}) {
    auto mask = Mask(c.w, c.h, [&](int, int) {
      const int roll = int(random() % 100);
      return roll < c.coverPercent ? 255 : roll % 2 ? 254 : uint8_t(roll);
    });
    auto shadow = CreateShadowMask(*mask, c.r);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(Bytes(*shadow), BruteForce(*mask, c.r)) << c.w << "x" << c.h << " r=" << c.r;
  }
}

TEST(ShadowMaskTest, LongRunsEqualTheKernelPerPixel) {
  // 450 covered pixels in a row, beside shorter runs.
  auto mask = Mask(470, 3, [](int x, int y) { return (y == 1 && x >= 10 && x < 460) || (y == 2 && x % 3 == 0) ? 255 : 0; });
  auto shadow = CreateShadowMask(*mask, 6);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(Bytes(*shadow), BruteForce(*mask, 6));
}

}  // namespace
}  // namespace kv::test
