// Damaged and truncated files of every format give a failure result and never a crash
// (the sanitizers watch every call).
#include <gtest/gtest.h>

#include <random>

#include "tests/plugins/PluginTestSupport.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// Builds a set of good sample files in a temporary folder, damages copies of them and feeds each
// copy to the host's loading calls. Samples writes the files and returns their bytes, so a test
// can cut or overwrite a copy in memory while the original stays intact. TryAll then checks only
// that what loads is sound; a test that demands failure states that itself before calling it.
struct Sample {
  std::string name;
  std::string bytes;
};

// One good file of every kind a decoder has a path for.
std::vector<Sample> Samples(const TempDir& dir) {
  std::vector<Sample> out;
  auto picture = MakePicture24(kSourceWidth, kSourceHeight, [](int x, int y) {
    const uint32_t c = SourceColor(x, y);
    // SourceColor keeps red in bits 16 to 23, while RGB packs red lowest, so the channels are
    // taken apart and repacked.
    return RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  });
  const std::pair<const char*, int> ours[] = {{"a.bmp", 8}, {"b.bmp", 4}, {"c.bmp", 24}, {"a.pcx", 4}, {"b.pcx", 8},
                                              {"c.pcx", 24}, {"a.png", 8}, {"b.png", 24}, {"a.gif", 8},
                                              {"a.cur", 4},  {"a.jpg", 24}};
  for (const auto& [name, bits] : ours) {
    const fs::path file = dir / name;
    EXPECT_EQ(BuildHost().SaveFile(picture.get(), file.string(), bits, 2), 1) << name;
    out.push_back({name, ReadFile(file)});
  }
  WriteFile(dir / "source.ppm", SourcePpm());
  const std::pair<const char*, const char*> theirs[] = {
      {"progressive.jpg", "-interlace Plane"}, {"rle.bmp", "-colors 100 -type palette -compress RLE BMP3:"},
      {"interlaced.png", "-interlace PNG PNG24:"}, {"interlaced.gif", "-interlace GIF"},
      {"alpha.ico", "-alpha set -channel A -fx 0.5 ICO:"}, {"grey.jpg", "-colorspace Gray"},
      {"cmyk.jpg", "-colorspace CMYK"}};
  for (const auto& [name, args] : theirs) {
    std::string a = args;
    // A recipe ending in a colon ends in a format prefix, which must touch the path: "BMP3:" gives
    // "BMP3:<path>". The others need a blank there.
    const bool prefixed = !a.empty() && a.back() == ':';
    const fs::path file = dir / name;
    Run("convert " + (dir / "source.ppm").string() + " " + a + (prefixed ? "" : " ") + file.string());
    out.push_back({name, ReadFile(file)});
  }
  return out;
}

// Loads through every way in; whatever comes back must be a sound picture.
void TryAll(const fs::path& file) {
  std::unique_ptr<CPictureInfo> mask;
  auto picture = BuildHost().LoadFile(file.string(), mask);
  if (picture) {
    EXPECT_GT(picture->GetWidth(), 0);
    // Reading the pixels back touches the raster, so one smaller than its declared size can show
    // up under the sanitizers.
    EXPECT_FALSE(PixelsOf(*picture).empty());
  }
  mask.reset();
  // The type is "bmp" here and "png" below whatever the file holds, so contents that contradict
  // the stated type are tried too.
  BuildHost().LoadFileAs(file.string(), "bmp", mask, 24);
  BuildHost().CreateThumbnail(file.string(), CSize(40, 30), RGB(1, 2, 3), 1, 1);
  BuildHost().CountColorsUsedInFile(file.string());
  const std::string bytes = ReadFile(file);
  kv::GlobalMemory data = kv::GlobalMemory::CopyOf(bytes);
  mask.reset();
  BuildHost().LoadFromMemory(&data, static_cast<unsigned long>(bytes.size()), "png", mask);
}

TEST(PixlaneDamage, TruncatedFilesFail) {
  TempDir dir;
  for (const Sample& s : Samples(dir)) {
    // Over 40 bytes, each length below is a real cut.
    ASSERT_GT(s.bytes.size(), 40u) << s.name;
    // For a PNG, 8 bytes are the bare signature and 30 end inside the header chunk's checksum.
    for (size_t keep : {size_t(8), size_t(30), s.bytes.size() / 2}) {
      const fs::path cut = dir / ("cut-" + s.name);
      WriteFile(cut, s.bytes.substr(0, keep));
      std::unique_ptr<CPictureInfo> mask;
      EXPECT_EQ(BuildHost().LoadFile(cut.string(), mask), nullptr) << s.name << " cut to " << keep;
      // A failed load must not leave a mask behind.
      EXPECT_EQ(mask, nullptr);
      EXPECT_EQ(BuildHost().CreateThumbnail(cut.string(), CSize(40, 30), 0, 1, 1), nullptr) << s.name;
      EXPECT_EQ(BuildHost().FindOpenPlugin("bmp")->CountColorsUsedInFile(cut.string()), -1) << s.name;
      TryAll(cut);
    }
    // One byte short: some formats still hold the whole picture; nothing may go wrong.
    const fs::path shorter = dir / ("short-" + s.name);
    WriteFile(shorter, s.bytes.substr(0, s.bytes.size() - 1));
    TryAll(shorter);
  }
}

// A short run here; the fuzz target goes much further.
TEST(PixlaneDamage, CorruptedBytesNeverCrash) {
  TempDir dir;
  // The fixed seed repeats the same draws each run; adding a sample or a draw shifts the damage of
  // all that follow.
  std::mt19937 random(20261213);
  for (const Sample& s : Samples(dir)) {
    for (int round = 0; round < 15; ++round) {
      std::string bytes = s.bytes;
      const int flips = 1 + int(random() % 8);
      // An offset may come up twice or get its old value, so a file may stay loadable and no
      // failure is demanded.
      for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = char(random());
      const fs::path file = dir / ("bad-" + s.name);
      WriteFile(file, bytes);
      TryAll(file);
    }
  }
}

TEST(PixlaneDamage, HugeSizesInTinyFilesAreRefused) {
  TempDir dir;
  // A BMP header claiming 60000 x 60000 pixels at 32 bits with no pixels behind it.
  std::string bmp = "BM";
  // The explicit lengths keep the zero bytes, at which a plain literal would end. Pixels are said
  // to start at 0x36 = 54, exactly where the file ends: 2 + 12 + 16 + 24. The size 60 EA is 0xEA60
  // = 60000, so the raster would take 60000 x 60000 x 4 = 14.4 billion bytes, more than 32 bits
  // can count.
  bmp += std::string("\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 12);
  bmp += std::string("\x28\x00\x00\x00\x60\xEA\x00\x00\x60\xEA\x00\x00\x01\x00\x20\x00", 16);
  bmp += std::string(24, '\0');
  WriteFile(dir / "huge.bmp", bmp);
  std::unique_ptr<CPictureInfo> mask;
  EXPECT_EQ(BuildHost().LoadFile((dir / "huge.bmp").string(), mask), nullptr);
  TryAll(dir / "huge.bmp");
}

}  // namespace
