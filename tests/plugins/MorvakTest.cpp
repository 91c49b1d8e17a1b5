// Morvak loaded as the library it is: the perspective warp and the checks of its source.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/DibFormat.h"
#include "plugins/morvak/Morvak.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {
namespace {

class Morvak : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = ::dlopen((kv::test::BinDir() / "libmorvak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    calc_ = reinterpret_cast<morvak::CalcNewShapeFn>(::dlsym(handle_, morvak::kCalcNewShape));
    ASSERT_NE(calc_, nullptr);
  }
  void TearDown() override {
    if (handle_) ::dlclose(handle_);
  }

  // Runs the warp; the caller owns the result.
  std::unique_ptr<GlobalMemory> Warp(const GlobalMemory* source, int x1, int y1, int x2, int y2, int x3, int y3,
                                     uint32_t fill = 0x00FFFF) {
    return std::unique_ptr<GlobalMemory>(calc_(source, x1, y1, x2, y2, x3, y3, fill));
  }

  void* handle_ = nullptr;
  morvak::CalcNewShapeFn calc_ = nullptr;
};

size_t RowBytes(int width) { return size_t(width * 3 + 3) / 4 * 4; }

// A 24-bit packed bitmap whose pixel (x, y), y from the bottom, has the bytes
// x, y, 7 (blue, green, red).
GlobalMemory Source(int width, int height, uint32_t headerSize = 40, int bits = 24) {
  auto block = GlobalMemory::Allocate(40 + RowBytes(width) * size_t(height));
  BITMAPINFOHEADER h{};
  h.biSize = headerSize;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(bits);
  std::memcpy(block.Data(), &h, sizeof h);
  for (int y = 0; y < std::min(height, 256); ++y)
    for (int x = 0; x < std::min(width, 256); ++x) {
      uint8_t* p = block.Data() + 40 + size_t(y) * RowBytes(width) + 3 * size_t(x);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7;
    }
  return block;
}

const uint8_t* PixelOf(const GlobalMemory& dib, int x, int yFromBottom) {
  int32_t width;
  std::memcpy(&width, dib.Data() + 4, 4);
  return dib.Data() + 40 + size_t(yFromBottom) * RowBytes(width) + 3 * size_t(x);
}

TEST_F(Morvak, WarpsOntoTheQuadrilateral) {
  const GlobalMemory source = Source(100, 50);
  auto result = Warp(&source, 120, 20, 20, 100, 100, 100, 255);
  ASSERT_TRUE(result);
  BITMAPINFOHEADER h;
  std::memcpy(&h, result->Data(), sizeof h);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 120);
  EXPECT_EQ(h.biHeight, 100);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, uint32_t(BI_RGB));
  EXPECT_EQ(h.biSizeImage, 100u * 360u);
  EXPECT_EQ(h.biXPelsPerMeter, 96);
  EXPECT_EQ(h.biYPelsPerMeter, 96);
  EXPECT_EQ(result->Size(), 40u + 100u * 360u);

  const uint8_t* p = PixelOf(*result, 60, 55);
  EXPECT_EQ(p[0], 45);  // source column
  EXPECT_EQ(p[1], 19);  // source row from the bottom
  EXPECT_EQ(p[2], 7);
  // Outside the shape: the fill value 255 is pure blue in memory order.
  const uint8_t* corner = PixelOf(*result, 0, 99);
  EXPECT_EQ(corner[0], 255);
  EXPECT_EQ(corner[1], 0);
  EXPECT_EQ(corner[2], 0);
  // The corners of the source land near their points.
  EXPECT_EQ(PixelOf(*result, 1, 1)[0], 0);
  EXPECT_EQ(PixelOf(*result, 1, 1)[1], 0);
}

TEST_F(Morvak, SizeLimitsOfTheSource) {
  struct Case {
    int width, height;
    bool accepted;
  };
  const Case cases[] = {{1, 3200, true}, {1, 3201, false}, {32000, 1, true}, {32001, 1, false}};
  for (const Case& c : cases) {
    const GlobalMemory source = Source(c.width, c.height);
    auto result = Warp(&source, 20, 2, 2, 20, 20, 20);
    EXPECT_EQ(result != nullptr, c.accepted) << c.width << " x " << c.height;
  }
}

TEST_F(Morvak, DamagedSourcesAndUnusablePointsAreRefused) {
  EXPECT_FALSE(Warp(nullptr, 120, 20, 20, 100, 100, 100));
  const GlobalMemory empty;
  EXPECT_FALSE(Warp(&empty, 120, 20, 20, 100, 100, 100));

  GlobalMemory shortBlock = Source(100, 50);
  shortBlock.Resize(40 + RowBytes(100) * 49);  // the last row is missing
  EXPECT_FALSE(Warp(&shortBlock, 120, 20, 20, 100, 100, 100));
  const GlobalMemory eightBit = Source(100, 50, 40, 8);
  EXPECT_FALSE(Warp(&eightBit, 120, 20, 20, 100, 100, 100));
  const GlobalMemory oddHeader = Source(100, 50, 64);
  EXPECT_FALSE(Warp(&oddHeader, 120, 20, 20, 100, 100, 100));
  GlobalMemory hugeHeight = Source(10, 10);
  const int32_t claimed = 3000;  // within the limit, but the rows are not there
  std::memcpy(hugeHeight.Data() + 8, &claimed, 4);
  EXPECT_FALSE(Warp(&hugeHeight, 120, 20, 20, 100, 100, 100));

  const GlobalMemory source = Source(100, 50);
  EXPECT_FALSE(Warp(&source, 120, 0, 20, 100, 100, 100));    // a point on the base line
  EXPECT_FALSE(Warp(&source, 120, 20, 20, 100, 120, 20));    // first and third point in line
  EXPECT_FALSE(Warp(&source, -5, 20, -20, 100, -1, 100));    // no width
  EXPECT_FALSE(Warp(&source, 120, -20, 20, -100, 100, -1));  // no height
}

// The library shares the platform and foundation libraries with the program, so a look-up
// through its handle also finds their functions; none of them may come from the library.
TEST_F(Morvak, ShowsOnlyItsFunction) {
  for (const char* name : {"_ZN2kv14CheckPackedDibEPKvmPNS_9DibLayoutEPNSt7__cxx1112basic_stringIcSt11char_"
                           "traitsIcESaIcEEE",
                           "_ZN2kv12GlobalMemory8AllocateEmb"}) {
    void* symbol = ::dlsym(handle_, name);
    if (!symbol) continue;
    Dl_info info{};
    ASSERT_NE(::dladdr(symbol, &info), 0);
    EXPECT_NE(fs::path(info.dli_fname).filename(), "libmorvak.so") << name;
  }
  Dl_info info{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(calc_), &info), 0);
  EXPECT_EQ(fs::path(info.dli_fname).filename(), "libmorvak.so");
}

}  // namespace
}  // namespace kv::test
