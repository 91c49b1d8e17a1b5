// Saving at 1, 4 and 8 bits: the palette is fitted to the picture and the rest of the
// error is diffused, so gradients keep their look. ImageMagick measures the result (PSNR
// against the original) and gives its own reduction at the same depth for comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/plugins/PluginTestSupport.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// PSNR in dB of `b` against `a` as ImageMagick measures it; identical pictures give a
// large number.
double Psnr(const fs::path& a, const fs::path& b) {
  int status = 0;
  const std::string out =
      RunCommand("compare -metric PSNR '" + a.string() + "' '" + b.string() + "' null: 2>&1", &status);
  if (out.rfind("inf", 0) == 0) return 1000;
  char* end = nullptr;
  const double value = std::strtod(out.c_str(), &end);
  if (end == out.c_str()) ADD_FAILURE() << "compare said: " << out;
  return value;
}

struct Gradient {
  const char* name;
  COLORREF (*color)(int x, int y);
  bool alongALine;  // a line through the colour cube, which 256 entries cover finely
};

const Gradient kGradients[] = {
    // From red at the top to blue at the bottom, as ImageMagick's "gradient:red-blue".
    {"red-blue", [](int, int y) { return RGB(uint8_t(255 - y), 0, uint8_t(y)); }, true},
    // The same along the diagonal: 511 colours, twice what a palette holds.
    {"diagonal", [](int x, int y) { return RGB(uint8_t(255 - (x + y) / 2), 0, uint8_t((x + y + 1) / 2)); }, true},
    // Colour changing in both directions: a plane of 65536 colours.
    {"plane", [](int x, int y) { return RGB(uint8_t(x), uint8_t(y), uint8_t(255 - (x + y) / 2)); }, false},
};

// The file ImageMagick makes of `original` with at most 2^bits colours.
fs::path MagickReduction(const fs::path& original, int bits) {
  const fs::path out = original.parent_path() / (original.stem().string() + "-im" + std::to_string(bits) + ".png");
  EXPECT_TRUE(kv::test::Run("convert '" + original.string() + "' -colors " + std::to_string(1 << bits) + " '" +
                            out.string() + "'"));
  return out;
}

TEST(PixlaneColorReduction, GradientsKeepTheirLookAtEveryIndexedDepth) {
  TempDir dir;
  for (const Gradient& g : kGradients) {
    SCOPED_TRACE(g.name);
    auto picture = MakePicture24(256, 256, g.color);
    const fs::path original = dir / (std::string(g.name) + ".png");
    ASSERT_EQ(BuildHost().SaveFile(picture.get(), original.string(), 24, 0), 1);
    const double magick8 = Psnr(original, MagickReduction(original, 8));

    for (const char* ext : {"png", "gif"}) {
      const fs::path saved = dir / (std::string(g.name) + "-8." + ext);
      ASSERT_EQ(BuildHost().SaveFile(picture.get(), saved.string(), 8, 0), 1);
      const double psnr = Psnr(original, saved);
      if (g.alongALine) EXPECT_GE(psnr, 35.0) << ext;
      EXPECT_GE(psnr, magick8 - 2.0) << ext;
    }
    for (int bits : {1, 4}) {
      const fs::path ours = dir / (std::string(g.name) + "-" + std::to_string(bits) + ".png");
      ASSERT_EQ(BuildHost().SaveFile(picture.get(), ours.string(), bits, 0), 1);
      std::unique_ptr<CPictureInfo> mask;
      auto back = BuildHost().LoadFile(ours.string(), mask);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->GetBitCount(), bits);
      EXPECT_GE(Psnr(original, ours), Psnr(original, MagickReduction(original, bits)) - 2.0) << bits << " bits";
    }
  }
}

TEST(PixlaneColorReduction, PicturesWhoseColoursFitKeepThemExactly) {
  TempDir dir;
  const COLORREF colors[5] = {RGB(10, 200, 30), RGB(250, 1, 1), RGB(0, 0, 0), RGB(77, 77, 200), RGB(255, 255, 254)};
  auto picture = MakePicture24(37, 11, [&](int x, int y) { return colors[(x / 3 + y) % 5]; });
  const std::vector<uint32_t> want = PixelsOf(*picture);
  for (const char* ext : {"png", "gif", "bmp", "pcx"}) {
    const fs::path file = dir / (std::string("five.") + ext);
    ASSERT_EQ(BuildHost().SaveFile(picture.get(), file.string(), 8, 0), 1) << ext;
    std::unique_ptr<CPictureInfo> mask;
    auto back = BuildHost().LoadFile(file.string(), mask);
    ASSERT_NE(back, nullptr) << ext;
    EXPECT_EQ(PixelsOf(*back), want) << ext;
    EXPECT_EQ(MagickPixels(file), want) << ext;
  }
}

}  // namespace
