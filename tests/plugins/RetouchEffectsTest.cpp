// Our effect plug-in, through the host: each effect's pixels, its zone shapes, 8-bit
// input and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/EffMgr.h"
#include "foundation/PictureInfo.h"
#include "tests/foundation/PictureTestSupport.h"
#include "tests/support/TestPaths.h"

namespace retouch_test {

CEffMgr& Host() {
  static CEffMgr* host = [] {
    auto* h = new CEffMgr();
    h->LoadPlugins(kv::test::BinDir());
    return h;
  }();
  return *host;
}

COLORREF At(const CPictureInfo& p, int x, int y) {
  const uint8_t* px = p.GetBits() + size_t(std::abs(p.GetHeight()) - 1 - y) * p.GetBytesPerLine() + 3 * x;
  return RGB(px[2], px[1], px[0]);
}

// 10 x 10, a colour that every effect changes: (200, 100, 50) with a light dot in the middle.
std::unique_ptr<CPictureInfo> Source() {
  return kv::test::MakePicture24(10, 10, [](int x, int y) { return x == 5 && y == 5 ? RGB(250, 250, 250) : RGB(200, 100, 50); });
}

std::unique_ptr<CEffect> Effect(const std::string& name, int value) {
  auto effect = Host().FindEffect(name);
  if (effect) effect->SetParamValue(0, value);
  return effect;
}

TEST(RetouchEffects, EachEffectChangesPixelsInItsZoneShapeOnly) {
  struct Case {
    const char* name;
    int value;
    COLORREF expected;  // of a plain pixel far from the dot
  } cases[] = {{"Helligkeit", 40, RGB(255, 202, 152)}, {"Kontrast", 50, RGB(236, 86, 11)},
               {"Farbsättigung", -100, RGB(124, 124, 124)}, {"Graustufen", 100, RGB(124, 124, 124)},
               {"Sepia", 100, RGB(164, 146, 114)},         {"Schärfen", 100, RGB(200, 100, 50)},
               {"Weichzeichnen", 10, RGB(200, 100, 50)}};
  auto source = Source();
  for (const auto& c : cases) {
    for (int shape : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " shape " + std::to_string(shape));
      auto effect = Effect(c.name, c.value);
      ASSERT_NE(effect, nullptr);
      const CRect zone(2, 2, 8, 8);
      effect->SetZoneRect(&zone);
      effect->SetZoneShape(shape);
      auto result = Host().ApplyEffect(source.get(), *effect);
      ASSERT_NE(result, nullptr);
      ASSERT_EQ(result->GetBitCount(), 24);
      ASSERT_EQ(result->GetWidth(), 10);
      // Inside every zone shape: changed; the dot changes its neighbours for the
      // neighbourhood effects, so they are looked at beside it.
      EXPECT_EQ(At(*result, 3, 3), c.expected);
      if (c.expected == RGB(200, 100, 50)) {
        EXPECT_NE(At(*result, 5, 4), RGB(200, 100, 50));
        continue;
      }
      // The zone's corner pixel: inside the rectangle, outside the ellipse.
      EXPECT_EQ(At(*result, 2, 2) == At(*source, 2, 2), shape == 2);
      // Outside the rectangle: changed only for the whole picture.
      EXPECT_EQ(At(*result, 0, 0) != RGB(200, 100, 50), shape == 0);
    }
  }
  EXPECT_EQ(At(*source, 3, 3), RGB(200, 100, 50)) << "the source stays";
}

// A channel table over the whole picture, applied as the picture is copied, gives the
// pixels that the table applied row by row gives, and keeps the header and the bytes that
// pad the rows.
// The point operations take the whole picture in one pass (many pixels at once) and a
// zone pixel by pixel: both give the same pixels, every channel value and strength alike,
// and the whole picture keeps its header and the padding of its rows.
TEST(RetouchEffects, APointOperationOverTheWholePictureGivesWhatItGivesPixelByPixel) {
  // 10 x 7 with two bytes of padding per row; 301 x 9 (one byte) with every channel value.
  std::unique_ptr<CPictureInfo> sources[] = {
      kv::test::MakePicture24(10, 7, [](int x, int y) { return RGB(20 * x, 30 * y, 5 * x + 7 * y); }),
      kv::test::MakePicture24(301, 9, [](int x, int y) {
        return RGB(x % 256, (x * 7 + y * 31) % 256, (x * 13 + y * 57 + 11) % 256);
      })};
  const std::pair<const char*, int> cases[] = {
      {"Helligkeit", 30},    {"Helligkeit", -55},    {"Kontrast", -40},   {"Kontrast", 70},
      {"Farbsättigung", 35}, {"Farbsättigung", -60}, {"Graustufen", 100}, {"Graustufen", 45},
      {"Sepia", 100},        {"Sepia", 30}};
  for (const auto& source : sources) {
    const int width = source->GetWidth(), height = std::abs(source->GetHeight());
    const int stride = source->GetBytesPerLine();
    ASSERT_GT(stride, width * 3);
    for (int row = 0; row < height; ++row)
      for (int i = width * 3; i < stride; ++i) source->GetBits()[row * stride + i] = 0xAB;
    for (const auto& [name, value] : cases) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(value) + " width " + std::to_string(width));
      auto whole = Effect(name, value);
      whole->SetZoneShape(0);
      auto byRows = Effect(name, value);
      // All but the top row, through the zone's rows.
      const CRect zone(0, 1, width, height);
      byRows->SetZoneRect(&zone);
      byRows->SetZoneShape(1);
      auto a = Host().ApplyEffect(source.get(), *whole), b = Host().ApplyEffect(source.get(), *byRows);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(a->GetSize(), source->GetSize());
      const size_t header = size_t(a->GetBits() - reinterpret_cast<const uint8_t*>(a->GetInfoHeader()));
      EXPECT_EQ(std::memcmp(a->GetInfoHeader(), source->GetInfoHeader(), header), 0);
      int differing = 0;
      for (int y = 0; y < height; ++y) {
        EXPECT_EQ(a->GetBits()[(height - 1 - y) * stride + width * 3], 0xAB) << y;
        for (int x = 0; x < width; ++x)
          if (y > 0 && At(*a, x, y) != At(*b, x, y) && ++differing < 5)
            ADD_FAILURE() << x << " " << y << ": " << std::hex << At(*a, x, y) << " against " << At(*b, x, y);
      }
      EXPECT_EQ(differing, 0);
      EXPECT_NE(At(*a, 3, 0), At(*source, 3, 0));
      EXPECT_EQ(At(*b, 3, 0), At(*source, 3, 0));
    }
  }
}

TEST(RetouchEffects, EightBitInputGivesTwentyFourBitsOfTheSameSize) {
  auto source = kv::test::MakeDib(6, 4, 8, kv::test::GreyRamp());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) kv::test::Index8(*source, x, y) = 100;
  auto effect = Effect("Helligkeit", 20);
  effect->SetZoneShape(0);
  auto result = Host().ApplyEffect(source.get(), *effect);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetBitCount(), 24);
  EXPECT_EQ(result->GetWidth(), 6);
  EXPECT_EQ(std::abs(result->GetHeight()), 4);
  EXPECT_EQ(At(*result, 5, 3), RGB(151, 151, 151));
}

TEST(RetouchEffects, RedEyeRecoloursOnlyRedPixelsInsideTheEllipse) {
  auto source = kv::test::MakePicture24(10, 10, [](int x, int) { return x % 2 ? RGB(220, 30, 30) : RGB(90, 90, 90); });
  auto effect = Effect("rote augen entfernen", 100);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->GetZoneShape(), 2);
  int blue = int(RGB(92, 93, 150));
  effect->SetParamValue(1, blue);
  EXPECT_EQ(effect->GetParamValue(1), int(RGB(92, 93, 150))) << "the colour is a choice, never clamped";
  const CRect zone(0, 0, 10, 10);
  effect->SetZoneRect(&zone);
  auto result = Host().ApplyEffect(source.get(), *effect);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(At(*result, 4, 5), RGB(90, 90, 90)) << "not red";
  const COLORREF eye = At(*result, 5, 5);
  EXPECT_LT(GetRValue(eye), GetBValue(eye)) << "red became the blue eye colour";
  EXPECT_EQ(At(*result, 1, 0), RGB(220, 30, 30)) << "red, but outside the ellipse";
}

// Blur and sharpening against the plain definition: each channel from the integer mean of
// the (2r + 1)^2 neighbours, the picture's edge pixels repeated outwards; blur takes the
// mean (radius 1 + strength / 20), sharpening adds (p - mean) * strength / 25 (radius 1).
// Noise, a picture narrower and lower than the largest box, every zone shape.
TEST(RetouchEffects, BlurAndSharpenGiveTheMeanOfTheNeighbourhoodOnEveryPixel) {
  uint32_t seed = 7;
  auto noise = [&seed](int, int) {
    seed = seed * 1664525 + 1013904223;
    return RGB(seed >> 24, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF);
  };
  for (const auto& size : {std::pair{37, 23}, std::pair{9, 5}}) {
    const int width = size.first, height = size.second;
    auto source = kv::test::MakePicture24(width, height, noise);
    auto mean = [&](int x, int y, int radius) {
      int sum[3] = {0, 0, 0};
      for (int j = -radius; j <= radius; ++j)
        for (int i = -radius; i <= radius; ++i) {
          const COLORREF c = At(*source, std::clamp(x + i, 0, width - 1), std::clamp(y + j, 0, height - 1));
          sum[0] += GetRValue(c), sum[1] += GetGValue(c), sum[2] += GetBValue(c);
        }
      const int count = (2 * radius + 1) * (2 * radius + 1);
      return std::array<int, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
    };
    struct Case {
      const char* name;
      int strength, shape;
    } cases[] = {{"Weichzeichnen", 50, 0}, {"Weichzeichnen", 100, 1}, {"Weichzeichnen", 0, 0},
                 {"Weichzeichnen", 19, 2}, {"Schärfen", 50, 0},       {"Schärfen", 100, 2}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.strength) + " shape " + std::to_string(c.shape) +
                   " on " + std::to_string(width) + " x " + std::to_string(height));
      auto effect = Effect(c.name, c.strength);
      const CRect zone(2, 1, width - 3, height - 1);
      effect->SetZoneRect(&zone);
      effect->SetZoneShape(c.shape);
      auto result = Host().ApplyEffect(source.get(), *effect);
      ASSERT_NE(result, nullptr);
      const bool blur = std::string(c.name) == "Weichzeichnen";
      int wrong = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const COLORREF p = At(*source, x, y);
          bool inside = c.shape == 0 || zone.PtInRect(CPoint(x, y));
          if (c.shape == 2 && inside) {
            const double rx = zone.Width() / 2.0, ry = zone.Height() / 2.0;
            const double dx = (x + 0.5 - zone.left - rx) / rx, dy = (y + 0.5 - zone.top - ry) / ry;
            inside = dx * dx + dy * dy <= 1.0;
          }
          COLORREF expected = p;
          if (inside && !(blur && c.strength == 0)) {
            const auto m = mean(x, y, blur ? 1 + c.strength / 20 : 1);
            const int own[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
            int out[3];
            for (int k = 0; k < 3; ++k)
              out[k] = blur ? m[size_t(k)] : std::clamp(own[k] + (own[k] - m[size_t(k)]) * c.strength / 25, 0, 255);
            expected = RGB(out[0], out[1], out[2]);
          }
          if (At(*result, x, y) != expected && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    }
  }
}

std::vector<int> g_progress;
int Record(int percent, intptr_t) {
  g_progress.push_back(percent);
  return 1;
}

TEST(RetouchEffects, SharpenAndBlurReportProgressUpToAHundred) {
  auto source = Source();
  for (const char* name : {"Schärfen", "Weichzeichnen"}) {
    g_progress.clear();
    auto effect = Effect(name, 60);
    ASSERT_TRUE(effect->HasProgress());
    effect->SetProgressCallback(Record);
    ASSERT_NE(Host().ApplyEffect(source.get(), *effect), nullptr);
    ASSERT_FALSE(g_progress.empty()) << name;
    EXPECT_EQ(g_progress.back(), 100) << name;
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
  }
  EXPECT_FALSE(Effect("Helligkeit", 1)->HasProgress());
}

}  // namespace retouch_test
