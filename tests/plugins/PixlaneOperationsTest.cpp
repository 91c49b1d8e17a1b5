// Pixlane's operations beyond plain loading: colour depths and quality, loading as another
// format and from memory, colour counts, thumbnails.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/PluginInterface.h"
#include "tests/plugins/PluginTestSupport.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// Looks the plug-in up through the host by its bmp extension, so that a test can call it directly.
// That way a test sees the plug-in's own answer to an extension such as wmf, without the host
// choosing a plug-in by extension first.
CPluginExt& Pixlane() {
  CPluginExt* p = BuildHost().FindOpenPlugin("bmp");
  EXPECT_NE(p, nullptr);
  return *p;
}

// Builds a picture of any size by repeating one source tile, so a larger picture has no more
// distinct colours than the tile. SourceColor keeps red in bits 16 to 23, whereas RGB takes the
// channels one by one, hence the shifts.
std::unique_ptr<CPictureInfo> Source(int width = kSourceWidth, int height = kSourceHeight) {
  return MakePicture24(width, height, [](int x, int y) {
    const uint32_t c = SourceColor(x % kSourceWidth, y % kSourceHeight);
    return RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  });
}

kv::GlobalMemory FileInMemory(const fs::path& file) { return kv::GlobalMemory::CopyOf(ReadFile(file)); }

TEST(PixlaneOperations, ColourDepthsInTableOrder) {
  std::vector<CColorDepth> depths;
  BuildHost().GetColorDepthsForExtension(depths, "BMP");
  // The vectors are compared element by element, so the order counts as well as the content: 8-bit
  // must come first, and 4-bit and 1-bit last.
  EXPECT_EQ(depths, (std::vector<CColorDepth>{{"8-bit", 8}, {"16-bit", 16}, {"24-bit", 24}, {"32-bit", 32},
                                              {"4-bit", 4}, {"1-bit", 1}}));
  depths.clear();
  BuildHost().GetColorDepthsForExtension(depths, "jpeg");
  EXPECT_EQ(depths, (std::vector<CColorDepth>{{"24-bit", 24}}));
  depths.clear();
  Pixlane().GetColorDepthsForExtension(depths, "ico");
  Pixlane().GetColorDepthsForExtension(depths, "cmp");
  EXPECT_TRUE(depths.empty());
  for (const char* ext : {"jpg", "JPG", "jpeg", "Jpeg"}) EXPECT_TRUE(Pixlane().ExtensionHasQuality(ext)) << ext;
  for (const char* ext : {"bmp", "png", "gif", "pcx", "cur", "ico", "xyz", ""})
    EXPECT_FALSE(Pixlane().ExtensionHasQuality(ext)) << ext;
}

// The file SaveFile writes with a quality level is byte for byte the one the in-memory
// save makes with the level's encoder quality factor.
TEST(PixlaneOperations, QualityLevelsBecomeEncoderFactors) {
  TempDir dir;
  auto picture = Source(64, 48);
  // Each pair is a level and the factor expected for it. Levels 0 to 5 are translated, with 0 and
  // 4 both giving 50 and 2 and 5 both giving 2. The last two pairs, 7 and 200, show larger values
  // passing through unchanged.
  const std::pair<int, int> levels[] = {{0, 50}, {1, 25}, {2, 2}, {3, 150}, {4, 50}, {5, 2}, {7, 7}, {200, 200}};
  for (const auto& [level, factor] : levels) {
    const fs::path file = dir / "q.jpeg";
    ASSERT_EQ(BuildHost().SaveFile(picture.get(), file.string(), 24, level), 1);
    kv::GlobalMemory data;
    unsigned long size = 0;
    // The factor goes in untranslated here, while SaveFile above was given the level. The
    // extension is also spelt differently (JPG against jpeg), so equal bytes show that both
    // spellings reach the same encoder settings.
    ASSERT_EQ(BuildHost().SaveFileInMemory(picture.get(), "JPG", 24, factor, data, size), 1);
    // The reported size must be the whole block, because the comparison below takes the block's
    // full view as the file.
    ASSERT_EQ(size, data.Size());
    EXPECT_EQ(ReadFile(file), std::string(data.View())) << "level " << level;
  }
  // Smaller factors, better pictures, larger files.
  kv::GlobalMemory best, small;
  unsigned long bestSize = 0, smallSize = 0;
  ASSERT_EQ(BuildHost().SaveFileInMemory(picture.get(), "jpg", 0, 2, best, bestSize), 1);
  ASSERT_EQ(BuildHost().SaveFileInMemory(picture.get(), "jpg", 0, 255, small, smallSize), 1);
  // Factors 2 and 255 lie far apart, so the test can ask for more than double the size rather than
  // just a larger file.
  EXPECT_GT(bestSize, 2 * smallSize);
}

TEST(PixlaneOperations, LoadFileAsReadsByContent) {
  TempDir dir;
  auto picture = Source();
  ASSERT_EQ(BuildHost().SaveFile(picture.get(), (dir / "m.bmp").string(), 24, 0), 1);
  // The picture is saved under a .bmp name first, since the extension selects the format to write.
  // After the rename the name says nothing about the content, and the extension argument of
  // LoadFileAs has to find the plug-in.
  fs::rename(dir / "m.bmp", dir / "shape.msk");
  std::unique_ptr<CPictureInfo> mask;
  auto one = BuildHost().LoadFileAs((dir / "shape.msk").string(), "bmp", mask, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetBitCount(), 1);
  auto full = BuildHost().LoadFileAs((dir / "shape.msk").string(), "BMP", mask, 24);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(PixelsOf(*full), PixelsOf(*picture));
  EXPECT_EQ(mask, nullptr);
  // Three refusals: an extension the plug-in does not take when asked directly, one for which the
  // host finds no plug-in, and a depth of 7 bits, which is turned down rather than rounded to a
  // nearby depth.
  EXPECT_EQ(Pixlane().LoadFileAs((dir / "shape.msk").string(), "wmf", mask, 24), nullptr);
  EXPECT_EQ(BuildHost().LoadFileAs((dir / "shape.msk").string(), "xyz", mask, 24), nullptr);
  EXPECT_EQ(BuildHost().LoadFileAs((dir / "shape.msk").string(), "png", mask, 7), nullptr);

  // A file named for one format holding another loads by what it holds.
  ASSERT_EQ(BuildHost().SaveFile(picture.get(), (dir / "real.png").string(), 24, 0), 1);
  // Were the file read as its name says, the load would fail or lose colours to a palette. Equal
  // pixels below show that the PNG data was recognised.
  fs::rename(dir / "real.png", dir / "named.gif");
  auto byContent = BuildHost().LoadFile((dir / "named.gif").string(), mask);
  ASSERT_NE(byContent, nullptr);
  EXPECT_EQ(PixelsOf(*byContent), PixelsOf(*picture));
}

// Pictures with an alpha channel: LoadFileAs gives 32 bits and the mask, and (unlike the
// old behaviour) a picture that is white under the mask, as every masked picture must be.
TEST(PixlaneOperations, AlphaFilesComeWithMaskAndWhiteUnderIt) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  // The four leftmost columns become fully transparent but keep the stored colour (9, 9, 9). Pixel
  // 0 is therefore a transparent sample and pixel 10 of the same row an opaque one.
  ASSERT_TRUE(RunPillow("im = Image.open(src).convert('RGBA')\npx = im.load()\n"
                        "for y in range(im.height):\n  for x in range(4): px[x, y] = (9, 9, 9, 0)\nim.save(dst)",
                        dir / "source.ppm", dir / "clear.png"));
  // Quantizing to 7 colours uses indexes 0 to 6, whose palette takes 7 x 3 = 21 bytes. The three
  // bytes appended become entry 7, which is painted over the four left columns and then declared
  // transparent.
  ASSERT_TRUE(RunPillow("im = Image.open(src).quantize(7)\nim.putpalette(im.getpalette()[:21] + [1, 2, 3])\n"
                        "px = im.load()\nfor y in range(im.height):\n  for x in range(4): px[x, y] = 7\n"
                        "im.save(dst, transparency=7)",
                        dir / "source.ppm", dir / "clear.gif"));
  const std::string png = (dir / "clear.png").string();
  std::unique_ptr<CPictureInfo> mask;
  auto as = BuildHost().LoadFileAs(png, "png", mask, 8);
  ASSERT_NE(as, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(as->GetBitCount(), 32);
  // The file holds (9, 9, 9) here, so white can only come from the loader. In the mask, black
  // marks the transparent pixel and white the opaque one.
  EXPECT_EQ(PixelsOf(*as)[0], 0xFFFFFFu);
  EXPECT_EQ(PixelsOf(*mask)[0], 0u);
  EXPECT_EQ(PixelsOf(*mask)[10], 0xFFFFFFu);

  // From memory: always 24 bits; an alpha channel still gives a mask.
  kv::GlobalMemory data = FileInMemory(dir / "clear.png");
  // Emptied first, so that a mask found afterwards must come from this call and not from the one
  // before.
  mask.reset();
  auto memory = BuildHost().LoadFromMemory(&data, static_cast<unsigned long>(data.Size()), "png", mask);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory->GetBitCount(), 24);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(PixelsOf(*memory)[0], 0xFFFFFFu);

  // A transparent palette entry counts only for LoadFile.
  kv::GlobalMemory gif = FileInMemory(dir / "clear.gif");
  mask.reset();
  auto fromGif = BuildHost().LoadFromMemory(&gif, static_cast<unsigned long>(gif.Size()), "gif", mask);
  ASSERT_NE(fromGif, nullptr);
  EXPECT_EQ(fromGif->GetBitCount(), 24);
  EXPECT_EQ(mask, nullptr);
  // Asking for depth 0 leaves the picture at its own depth: eight palette entries do not fit 1
  // bit, and 4 is the next depth in use.
  EXPECT_EQ(BuildHost().LoadFileAs((dir / "clear.gif").string(), "gif", mask, 0)->GetBitCount(), 4);
  EXPECT_EQ(mask, nullptr);
  auto loaded = BuildHost().LoadFile((dir / "clear.gif").string(), mask, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitCount(), 4);

  // The mask slot is replaced, not leaked, when it holds a picture already.
  auto again = BuildHost().LoadFile(png, mask, 24);
  ASSERT_NE(again, nullptr);
  // The slot still held the 4-bit mask of the GIF, so a depth of 8 proves that the new mask took
  // its place. The picture itself is 24-bit this time, where LoadFileAs gave 32 bits for the same
  // file.
  EXPECT_EQ(mask->GetBitCount(), 8);
  EXPECT_EQ(again->GetBitCount(), 24);
}

TEST(PixlaneOperations, LoadFromMemoryRefusesWhatItCannotRead) {
  std::unique_ptr<CPictureInfo> mask;
  // The text is exactly 30 bytes long and starts with a valid GIF signature, so a check of the
  // signature alone would let it through; the refusal has to come from reading what follows.
  kv::GlobalMemory junk = kv::GlobalMemory::CopyOf("GIF89a and then nothing useful");
  EXPECT_EQ(BuildHost().LoadFromMemory(nullptr, 10, "gif", mask), nullptr);
  EXPECT_EQ(Pixlane().LoadFromMemory(&junk, 30, "wmf", mask), nullptr);
  EXPECT_EQ(BuildHost().LoadFromMemory(&junk, 30, "gif", mask), nullptr);
  // A size beyond the block reads only the block.
  EXPECT_EQ(BuildHost().LoadFromMemory(&junk, 1u << 30, "gif", mask), nullptr);
  EXPECT_EQ(mask, nullptr);
}

TEST(PixlaneOperations, CountsDistinctColours) {
  TempDir dir;
  // Integer division makes pairs of columns: x / 2 * 50 gives 0, 50, 100, 150 and 200, which is
  // five shades of red.
  auto five = MakePicture24(10, 10, [](int x, int) { return RGB(uint8_t(x / 2 * 50), 0, 0); });
  ASSERT_EQ(BuildHost().SaveFile(five.get(), (dir / "five.png").string(), 24, 0), 1);
  ASSERT_EQ(BuildHost().SaveFile(five.get(), (dir / "five.gif").string(), 8, 0), 1);
  EXPECT_EQ(BuildHost().CountColorsUsedInFile((dir / "five.png").string()), 5);
  EXPECT_EQ(BuildHost().CountColorsUsedInFile((dir / "five.gif").string()), 5) << "palette entries never used do not count";
  kv::GlobalMemory data = FileInMemory(dir / "five.png");
  EXPECT_EQ(BuildHost().CountColorsUsed(&data, static_cast<unsigned long>(data.Size()), "png"), 5);
  // The plug-in answers -1 for a format it does not take or a file it cannot read. The host
  // answers 0 when no plug-in handles the extension, so callers can tell the two apart.
  EXPECT_EQ(Pixlane().CountColorsUsed(&data, static_cast<unsigned long>(data.Size()), "wmf"), -1);
  EXPECT_EQ(Pixlane().CountColorsUsedInFile((dir / "missing.png").string()), -1);
  EXPECT_EQ(BuildHost().CountColorsUsedInFile((dir / "five.xyz").string()), 0) << "no plug-in";
  auto many = Source(200, 100);
  ASSERT_EQ(BuildHost().SaveFile(many.get(), (dir / "many.bmp").string(), 24, 0), 1);
  // The picture has 20,000 pixels, but they repeat one tile, so the count stays at the tile's 240
  // colours.
  EXPECT_EQ(BuildHost().CountColorsUsedInFile((dir / "many.bmp").string()), 240);
}

TEST(PixlaneThumbnails, FitTheBoxWithoutEnlarging) {
  TempDir dir;
  const fs::path photo = dir / "photo.jpg";
  ASSERT_TRUE(kv::test::Run("convert -seed 4 -size 800x600 plasma:red-blue -quality 92 " + photo.string()));
  struct Case {
    CSize box;
    int fill;
    CSize want;
  };
  // With fill 1 the result is as large as the box; with fill 0 it is the scaled picture alone. For
  // 800 x 600 in a 100 x 100 box the scale is 1/8, giving 100 x 75. A 3000 x 3000 box leaves the
  // size as it is, and in a 1 x 1 box the height of 0.75 is kept at one pixel.
  const Case cases[] = {
      {{160, 120}, 1, {160, 120}}, {{160, 120}, 0, {160, 120}}, {{100, 100}, 0, {100, 75}},
      {{100, 100}, 1, {100, 100}}, {{3000, 3000}, 0, {800, 600}}, {{1, 1}, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    auto thumb = BuildHost().CreateThumbnail(photo.string(), c.box, RGB(0, 255, 0), c.fill, 1);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetBitCount(), 24);
    // The height may be negative, which in Windows bitmaps marks rows stored from the top down, so
    // only its magnitude is compared.
    EXPECT_EQ(CSize(thumb->GetWidth(), std::abs(thumb->GetHeight())), c.want) << c.box.cx << "x" << c.box.cy;
  }
  // A filled box shows the background above and below a wide picture.
  auto boxed = BuildHost().CreateThumbnail(photo.string(), CSize(100, 100), RGB(0, 255, 0), 1, 1);
  // The scaled picture covers 75 of the 100 rows. The samples are the top left corner, the middle
  // of the bottom row (99) and the centre, which must show the photo.
  const std::vector<uint32_t> px = PixelsOf(*boxed);
  EXPECT_EQ(px[0], 0x00FF00u);
  EXPECT_EQ(px[99 * 100 + 50], 0x00FF00u);
  EXPECT_NE(px[50 * 100 + 50], 0x00FF00u);

  // The reduced decode and averaging look like ImageMagick's thumbnail of the same size.
  auto thumb = BuildHost().CreateThumbnail(photo.string(), CSize(160, 120), RGB(0, 0, 0), 0, 1);
  // The exclamation mark makes ImageMagick use exactly this size, so both pixel lists have the
  // same length.
  ASSERT_TRUE(kv::test::Run("convert " + photo.string() + " -thumbnail 160x120! " + (dir / "im.png").string()));
  const std::vector<uint32_t> ours = PixelsOf(*thumb), theirs = MagickPixels(dir / "im.png");
  ASSERT_EQ(ours.size(), theirs.size());
  double total = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    for (int shift : {0, 8, 16}) total += std::abs(int((ours[i] >> shift) & 0xFF) - int((theirs[i] >> shift) & 0xFF));
  // The sum covers three channels per pixel, so this is the mean difference per channel: under 3
  // steps of 255. Two different scalers cannot be expected to agree exactly.
  EXPECT_LT(total / (3.0 * double(ours.size())), 3.0);

  // Nearest-pixel scaling gives the same size.
  auto nearest = BuildHost().CreateThumbnail(photo.string(), CSize(100, 100), RGB(0, 0, 0), 0, 0);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(CSize(nearest->GetWidth(), std::abs(nearest->GetHeight())), CSize(100, 75));
}

TEST(PixlaneThumbnails, TransparentPartsShowTheBackground) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  ASSERT_TRUE(RunPillow("im = Image.open(src).convert('RGBA')\npx = im.load()\n"
                        "for y in range(im.height):\n  for x in range(10): px[x, y] = (9, 9, 9, 0)\nim.save(dst)",
                        dir / "source.ppm", dir / "clear.png"));
  auto thumb = BuildHost().CreateThumbnail((dir / "clear.png").string(), CSize(10, 10), RGB(0, 0, 255), 0, 1);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(CSize(thumb->GetWidth(), std::abs(thumb->GetHeight())), CSize(10, 6));
  const std::vector<uint32_t> px = PixelsOf(*thumb);
  EXPECT_EQ(px[0], 0x0000FFu);
  // Index 54 is row 5, the last of six, at column 4. The ten transparent columns shrink to five,
  // so this is the last column that must be pure background, while column 9 must show the picture.
  EXPECT_EQ(px[5 * 10 + 4], 0x0000FFu);
  EXPECT_NE(px[9], 0x0000FFu);
}

// The file browser's thumbnail threads call in while the user-interface thread loads.
TEST(PixlaneThumbnails, SeveralThreadsAtOnce) {
  TempDir dir;
  auto picture = Source(400, 300);
  ASSERT_EQ(BuildHost().SaveFile(picture.get(), (dir / "a.jpg").string(), 24, 2), 1);
  ASSERT_EQ(BuildHost().SaveFile(picture.get(), (dir / "a.png").string(), 8, 0), 1);
  CExtMgr& host = BuildHost();
  // Made before any thread starts, then only read by them, so each thread can compare against it
  // without a lock.
  auto reference = host.CreateThumbnail((dir / "a.jpg").string(), CSize(64, 64), 0, 1, 1);
  ASSERT_NE(reference, nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        auto thumb = host.CreateThumbnail((dir / "a.jpg").string(), CSize(64, 64), 0, 1, 1);
        if (!thumb || !thumb->IsEqual(*reference)) ++failures;
        std::unique_ptr<CPictureInfo> mask;
        // Only threads 1 and 3 also load the PNG, so full loads and thumbnails overlap. Each pass
        // has its own mask slot, leaving the host as the object under shared use.
        if (t % 2 && !host.LoadFile((dir / "a.png").string(), mask)) ++failures;
      }
    });
  // The threads hold references to the folder, the reference picture and the counter, so all must
  // finish before the count is read and these locals go away.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(PixlaneThumbnails, NothingForWhatCannotBeRead) {
  TempDir dir;
  WriteFile(dir / "empty.jpg", "");
  WriteFile(dir / "text.jpg", "no picture at all");
  for (const char* name : {"empty.jpg", "text.jpg", "missing.jpg"})
    EXPECT_EQ(BuildHost().CreateThumbnail((dir / name).string(), CSize(50, 50), 0, 1, 1), nullptr) << name;
  auto picture = Source();
  ASSERT_EQ(BuildHost().SaveFile(picture.get(), (dir / "ok.png").string(), 24, 0), 1);
  // This file is readable, so the null result must come from the box: a zero width or a negative
  // height gives no thumbnail.
  EXPECT_EQ(BuildHost().CreateThumbnail((dir / "ok.png").string(), CSize(0, 50), 0, 1, 1), nullptr);
  EXPECT_EQ(BuildHost().CreateThumbnail((dir / "ok.png").string(), CSize(50, -1), 0, 1, 1), nullptr);
}

}  // namespace
