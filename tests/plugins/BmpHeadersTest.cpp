// .bmp files with the larger headers that ImageMagick and most tools write load alike
// from a file, a ZIP entry and a memory block, in the picture class and in the plug-in;
// the memory path checks the signature and the size field as the file path does.
#include <gtest/gtest.h>
#include <zip.h>

#include "foundation/BmpFile.h"
#include "tests/plugins/PluginTestSupport.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

struct Made {
  const char* name;
  const char* args;     // ImageMagick's options before the output
  uint32_t headerSize;  // of the file it writes
  int bits;
};

const Made kMade[] = {
    {"v5-24.bmp", "BMP:", 124, 24},
    {"v5-8.bmp", "-colors 20 -type palette BMP:", 124, 8},
    {"v5-32.bmp", "-alpha set -channel A -fx 1 +channel BMP:", 124, 32},
    {"v4-24.bmp", "BMP:", 108, 24},  // the 124-byte header cut to the 108 of the older version
    {"core-24.bmp", "BMP2:", 12, 24},
    {"info-8.bmp", "-colors 20 -type palette BMP3:", 40, 8},
};

// A file with the 124-byte header turned into one with the 108-byte header.
std::string AsVersion4(std::string v5) {
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(v5.data() + at, &v, 4); };
  uint32_t fileSize, offBits;
  std::memcpy(&fileSize, v5.data() + 2, 4);
  std::memcpy(&offBits, v5.data() + 10, 4);
  put32(2, fileSize - 16);
  put32(10, offBits - 16);
  put32(14, 108);
  return v5.erase(14 + 108, 16);
}

// The picture of a ZIP archive's single entry, through the picture class.
std::unique_ptr<CPictureInfo> FromZip(const fs::path& archive, const std::string& entry) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!zip) return nullptr;
  auto picture = std::make_unique<CPictureInfo>();
  const bool ok = picture->LoadFromZip(entry, zip);
  zip_close(zip);
  return ok ? std::move(picture) : nullptr;
}

TEST(BmpHeaders, EveryHeaderVersionLoadsAlikeFromFileZipAndMemory) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  for (const Made& m : kMade) {
    SCOPED_TRACE(m.name);
    const fs::path file = dir / m.name;
    ASSERT_TRUE(kv::test::Run("convert " + (dir / "source.ppm").string() + " " + m.args + file.string()));
    if (m.headerSize == 108) WriteFile(file, AsVersion4(ReadFile(file)));
    const std::string bytes = ReadFile(file);
    kv::BmpFileHeaders headers;
    ASSERT_TRUE(kv::ReadBmpFileHeaders(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), headers));
    ASSERT_EQ(headers.headerSize, m.headerSize);
    ASSERT_EQ(headers.bitCount, m.bits);
    const std::vector<uint32_t> want = MagickPixels(file);
    ASSERT_EQ(want.size(), size_t(kSourceWidth * kSourceHeight));

    CPictureInfo fromFile;
    ASSERT_TRUE(fromFile.LoadBmpFile(file));
    EXPECT_EQ(PixelsOf(fromFile), want);

    kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(bytes);
    CPictureInfo fromMemory;
    ASSERT_TRUE(fromMemory.SetFromGlobalBmpFile(memory, int(bytes.size())));
    EXPECT_TRUE(fromMemory.IsEqual(fromFile));

    const fs::path archive = dir / (std::string(m.name) + ".zip");
    ASSERT_TRUE(kv::test::Run("cd " + dir.Path().string() + " && zip -q " + archive.string() + " " + m.name));
    auto fromZip = FromZip(archive, m.name);
    ASSERT_NE(fromZip, nullptr);
    EXPECT_TRUE(fromZip->IsEqual(fromFile));

    // The plug-in reads the same pixels, from the file and from memory.
    std::unique_ptr<CPictureInfo> mask;
    auto plugged = BuildHost().LoadFile(file.string(), mask);
    ASSERT_NE(plugged, nullptr);
    EXPECT_EQ(PixelsOf(*plugged), want);
    auto pluggedMemory = BuildHost().LoadFromMemory(&memory, static_cast<unsigned long>(bytes.size()), "bmp", mask);
    ASSERT_NE(pluggedMemory, nullptr);
    EXPECT_EQ(PixelsOf(*pluggedMemory), want);
  }
}

TEST(BmpHeaders, MemoryBlocksAreCheckedAsFilesAre) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  ASSERT_TRUE(kv::test::Run("convert " + (dir / "source.ppm").string() + " BMP:" + (dir / "a.bmp").string()));
  const std::string good = ReadFile(dir / "a.bmp");
  auto load = [](const std::string& bytes, int size) {
    kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(bytes);
    CPictureInfo p;
    return p.SetFromGlobalBmpFile(memory, size);
  };
  EXPECT_TRUE(load(good, int(good.size())));
  std::string wrongSignature = good;
  wrongSignature[0] = 'X';
  EXPECT_FALSE(load(wrongSignature, int(good.size())));
  // A size field that disagrees with the block's length, either way.
  EXPECT_FALSE(load(good + "junk", int(good.size()) + 4));
  EXPECT_FALSE(load(good.substr(0, good.size() - 1), int(good.size()) - 1));
  std::string wrongSize = good;
  wrongSize[2] = char(wrongSize[2] + 1);
  EXPECT_FALSE(load(wrongSize, int(good.size())));
  // Rows cut off behind a correct size field.
  std::string cut = good.substr(0, good.size() - 20);
  const uint32_t cutSize = uint32_t(cut.size());
  std::memcpy(cut.data() + 2, &cutSize, 4);
  EXPECT_FALSE(load(cut, int(cut.size())));
}

}  // namespace
