// The resampling library, loaded by name as the program does at start-up, against
// Pillow's Lanczos filter.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <cmath>
#include <sstream>
#include <thread>

#include "foundation/PictureInfo.h"
#include "foundation/Resample.h"
#include "platform/DynamicLibrary.h"
#include "tests/foundation/PictureTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using kv::test::GreyRamp;
using kv::test::Index8;
using kv::test::MakeDib;
using kv::test::MakePicture24;

// Binds the library afresh for each test and drops it afterwards, since the module and
// g_pfnResample are global. A failed assertion in SetUp keeps the test body from running, so the
// bodies can count on a loaded library.
class Resampler : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kv::LoadResampleLibrary(kv::test::BinDir())) << "build the target Imagelib"; }
  void TearDown() override { kv::UnloadResampleLibrary(); }
};

// Red and green swing between 7 and 247 and never clip. Blue climbs and wraps round: at y = 15 it
// is 255 for x = 60 and 2 for x = 61, so the picture has hard edges as well as gentle slopes.
COLORREF Smooth(int x, int y) {
  return RGB(int(127 + 120 * std::sin(x * 0.21)), int(127 + 120 * std::cos(y * 0.17)), (x * 3 + y * 5) % 256);
}

// Doesn't use the fixture, because it needs the library to be absent. It unloads first so that the
// result doesn't hang on what ran before.
TEST(ResamplerBinding, MissingLibrary) {
  kv::UnloadResampleLibrary();
  EXPECT_EQ(GetResampleModule(), nullptr);
  EXPECT_EQ(kv::ResampleFunction(), nullptr);
  kv::test::TempDir empty;
  EXPECT_FALSE(kv::LoadResampleLibrary(empty.Path()));
  EXPECT_EQ(g_pfnResample, nullptr);
  auto p = MakePicture24(4, 4, Smooth);
  // Without a bound function the wrapper answers null, so callers have to check the result.
  EXPECT_EQ(kv::ResamplePicture(*p, 2, 2), nullptr);
}

TEST_F(Resampler, BoundByNameAndLookedUpAgain) {
  ASSERT_NE(GetResampleModule(), nullptr);
  ASSERT_NE(g_pfnResample, nullptr);
  const PFN_RESAMPLE bound = g_pfnResample;
  // Clearing only the cached pointer forces a new lookup by name. The module stays loaded, so the
  // same address must come back and be cached again.
  g_pfnResample = nullptr;
  EXPECT_EQ(kv::ResampleFunction(), bound);
  EXPECT_EQ(g_pfnResample, bound);
}

// In a flat picture each result is the colour times the sum of the filter weights. If rounding let
// that sum stray from one, 200 could come out as 199, so the comparison is exact.
TEST_F(Resampler, FlatPicturesStayExact) {
  auto p = MakePicture24(37, 23, [](int, int) { return RGB(200, 17, 99); });
  // Covers shrinking, the unchanged size, growing one way while shrinking the other, a single
  // pixel and a large enlargement.
  for (auto [w, h] : {std::pair{5u, 3u}, {37u, 23u}, {100u, 7u}, {1u, 1u}, {301u, 199u}}) {
    auto r = kv::ResamplePicture(*p, w, h);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetBitCount(), 24);
    EXPECT_EQ(r->GetWidth(), int(w));
    EXPECT_EQ(r->GetHeight(), int(h));
    for (int y = 0; y < int(h); y += 3)
      for (int x = 0; x < int(w); x += 3) ASSERT_EQ(r->GetPixel(CPoint(x, y)), RGB(200, 17, 99)) << w << "x" << h;
  }
}

// The same picture through Pillow's LANCZOS and through our library.
TEST_F(Resampler, AgreesWithPillow) {
  const std::string python = kv::test::PythonWithPillow();
  ASSERT_FALSE(python.empty()) << "Pillow (python3-pil) is needed";
  kv::test::TempDir dir;
  auto p = MakePicture24(61, 47, Smooth);
  ASSERT_TRUE(p->SaveBmpFile(dir / "src.bmp"));
  // The last two sizes keep the width of 61 or the height of 47, so the picture changes in one
  // direction only.
  for (auto [w, h] : {std::pair{23, 19}, {150, 101}, {61, 20}, {30, 47}}) {
    const auto out = dir / "pil.bmp";
    int status = 0;
    kv::test::RunCommand(python + " -c \"from PIL import Image; Image.open('" + (dir / "src.bmp").string() +
                             "').resize((" + std::to_string(w) + "," + std::to_string(h) +
                             "), Image.LANCZOS).save('" + out.string() + "')\"",
                         &status);
    ASSERT_EQ(status, 0);
    std::istringstream theirs(kv::test::PillowPixels(python, out));
    auto ours = kv::ResamplePicture(*p, uint32_t(w), uint32_t(h));
    ASSERT_NE(ours, nullptr);
    int worst = 0;
    double total = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int r, g, b;
        char comma;
        // The text holds one r,g,b triple per pixel, row by row from the top left, so the loops
        // must keep y outside and x inside or the two pictures drift apart.
        ASSERT_TRUE(theirs >> r >> comma >> g >> comma >> b);
        const COLORREF c = ours->GetPixel(CPoint(x, y));
        for (int d : {std::abs(GetRValue(c) - r), std::abs(GetGValue(c) - g), std::abs(GetBValue(c) - b)}) {
          worst = std::max(worst, d);
          total += d;
        }
      }
    // Two limits work together: no channel may be off by more than 3, and the mean over all
    // channels stays within 0.6. For 23 by 19 that is 1311 channel values with a total error of at
    // most 786.
    EXPECT_LE(worst, 3) << w << "x" << h;
    EXPECT_LE(total / (w * h * 3), 0.6) << w << "x" << h;
  }
}

TEST_F(Resampler, EveryDepth) {
  auto red24 = MakePicture24(9, 7, [](int, int) { return RGB(255, 0, 0); });
  // Black-and-white and grey tables come back as 8-bit grey (red at one bit is black).
  const struct {
    const char* what;
    std::unique_ptr<CPictureInfo> picture;
    // The depth expected of the result, not of the source: colour tables widen to 24 bits, since
    // blended colours need not be in the table.
    int bits;
    COLORREF expected;
  } cases[] = {
      {"1 bit", red24->Scale(CSize(9, 7), 1, 0), 8, 0},
      {"4 bits", red24->Scale(CSize(9, 7), 4, 0), 24, RGB(255, 0, 0)},
      {"8 bits colour", red24->Scale(CSize(9, 7), 8, 0), 24, RGB(255, 0, 0)},
      {"16 bits", red24->Scale(CSize(9, 7), 16, 0), 24, RGB(255, 0, 0)},
      {"32 bits", red24->Scale(CSize(9, 7), 32, 0), 32, RGB(255, 0, 0)},
      {"8 bits grey", MakeDib(9, 7, 8, GreyRamp()), 8, 0},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.picture, nullptr) << c.what;
    auto r = kv::ResamplePicture(*c.picture, 20, 4);
    ASSERT_NE(r, nullptr) << c.what;
    EXPECT_EQ(r->GetBitCount(), c.bits) << c.what;
    // Converting to 24 bits first lets one comparison serve every result depth.
    EXPECT_EQ(r->Scale(CSize(20, 4), 24, 0)->GetPixel(CPoint(10, 2)), c.expected) << c.what;
  }
  // The table is a grey ramp, so the result must stay grey and a flat index of 77 must come back
  // as 77.
  auto grey = MakeDib(4, 4, 8, GreyRamp());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Index8(*grey, x, y) = 77;
  auto g = kv::ResamplePicture(*grey, 7, 9);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->IsGrayscale(true));
  EXPECT_EQ(Index8(*g, 3, 3), 77);

  // A 5-6-5 picture decodes through its masks.
  auto p565 = MakeDib(3, 3, 16, {}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
  // A row of three 16-bit pixels takes 6 bytes and is padded to 8, so this fills 12 words, padding
  // included. 0x07E0 sets all six green bits, which must widen to a full 255.
  for (int i = 0; i < 3 * 8 / 2; ++i) reinterpret_cast<uint16_t*>(p565->GetBits())[i] = 0x07E0;
  auto r565 = kv::ResamplePicture(*p565, 6, 6);
  EXPECT_EQ(r565->GetPixel(CPoint(3, 3)), RGB(0, 255, 0));
}

// The library spreads its work over the cores the calling thread may use; a thread bound
// to one core gets the whole work done in one piece, which must give the same bytes.
TEST_F(Resampler, SameBytesOnOneCoreAsOnAll) {
  auto colour = MakePicture24(80, 60, Smooth);
  auto large = MakePicture24(200, 150, Smooth);
  auto grey = MakeDib(80, 60, 8, GreyRamp());
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) Index8(*grey, x, y) = uint8_t((x * 7 + y * 13) % 256);
  auto colour32 = colour->Scale(CSize(80, 60), 32, 0);
  ASSERT_NE(colour32, nullptr);
  // Sizes large enough for the work to be split.
  const struct {
    const char* what;
    // Borrowed from the owners above, which have to outlive the table.
    const CPictureInfo* picture;
    uint32_t width, height;
  } cases[] = {
      {"larger both ways", colour.get(), 121, 150},
      {"narrower and taller", colour.get(), 40, 400},
      {"taller only", colour.get(), 80, 300},
      {"wider only", colour.get(), 400, 60},
      {"smaller", large.get(), 51, 38},
      {"grey, larger", grey.get(), 240, 180},
      {"32 bits, larger", colour32.get(), 121, 150},
  };
  for (const auto& c : cases) {
    auto all = kv::ResamplePicture(*c.picture, c.width, c.height);
    std::unique_ptr<CPictureInfo> one;
    // The binding to one core is made on a thread of its own, so it ends with that thread and the
    // main thread keeps its cores for the next case. The core it is running on is one it may
    // certainly use.
    std::thread pinned([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(sched_getcpu(), &set);
      // If the binding fails, the result stays null and the assertion below fails, rather than
      // comparing two runs that were both split.
      if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0)
        one = kv::ResamplePicture(*c.picture, c.width, c.height);
    });
    // Must come before the result is read, as the other thread writes it.
    pinned.join();
    ASSERT_NE(all, nullptr) << c.what;
    ASSERT_NE(one, nullptr) << c.what;
    EXPECT_TRUE(all->IsEqual(*one)) << c.what;
  }
}

TEST_F(Resampler, TopDownAndBottomUpAgree) {
  auto bottomUp = MakePicture24(16, 12, Smooth);
  // A negative height marks a picture whose first row in memory is the top one.
  auto topDown = MakeDib(16, -12, 24);
  // Copies the rows in reverse: row 11 of the bottom-up picture is its top and goes to row 0. A
  // row is 16 times 3, or 48 bytes, already a multiple of four, so there is no padding.
  for (int y = 0; y < 12; ++y)
    std::memcpy(topDown->GetBits() + size_t(y) * 48, bottomUp->GetBits() + size_t(11 - y) * 48, 48);
  auto a = kv::ResamplePicture(*bottomUp, 7, 5);
  auto b = kv::ResamplePicture(*topDown, 7, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->IsEqual(*b));
}

TEST_F(Resampler, RefusesUnusableRequests) {
  auto p = MakePicture24(4, 4, Smooth);
  EXPECT_EQ(kv::ResamplePicture(*p, 0, 4), nullptr);
  EXPECT_EQ(kv::ResamplePicture(*p, 4, 70000), nullptr);
  EXPECT_EQ(kv::ResamplePicture(CPictureInfo(), 4, 4), nullptr);
  // Calls the library directly, since the wrapper takes a reference and can't pass null on.
  EXPECT_EQ(g_pfnResample(nullptr, 4, 4, false), nullptr);
  // Only the header is copied, with no colours or pixels behind it, so the library must refuse the
  // compression before it reads any further.
  BITMAPINFOHEADER rle = *p->GetInfoHeader();
  rle.biCompression = BI_RLE8;
  EXPECT_EQ(g_pfnResample(&rle, 4, 4, false), nullptr);
}

}  // namespace
