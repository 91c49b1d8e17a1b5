// File information from the header alone: format, size, depth, compression name and
// transparency, for the files the plug-ins read.
#include <gtest/gtest.h>

#include "foundation/PictureFileInfo.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/TiffFixtures.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// Checks GetPictureFileInfo on files made on the spot: by ImageMagick's convert, by the host's own
// writer, or byte by byte. The table drives one parametrised test, in which a row's recipe turns
// the common source picture into a file whose information is compared with the row and then read
// again from memory. The other tests cover what the table cannot: cut files, sizes beyond the int
// range, metafile headers and damaged input, where the call returns false.
struct InfoCase {
  const char* file;
  const char* recipe;  // convert arguments; SRC and DST stand for the paths
  int format;
  int bits;
  const char* compression;
  bool alpha;
};
// GoogleTest finds this by argument-dependent look-up, so it must stay in the namespace of
// InfoCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.file; }

// The bits count a whole stored pixel with all its channels: CMYK at 16 bits a channel gives 4 *
// 16 = 64, a palette picture gives the size of its index. Transparency is separate from depth, so
// an 8-bit PNG or a 4-bit icon can have it too.
const InfoCase kInfos[] = {
    {"rgb.bmp", "SRC -type truecolor BMP3:DST", kv::kFileFormatBmp, 24, "keine", false},
    {"rle.bmp", "SRC -colors 100 -type palette -compress RLE BMP3:DST", kv::kFileFormatBmp, 8, "RLE", false},
    {"alpha.bmp", "SRC -alpha set -channel A -fx 0.5 BMP:DST", kv::kFileFormatBmp, 32, "keine", true},
    {"os2.bmp", "SRC -type truecolor BMP2:DST", kv::kFileFormatBmp, 24, "keine", false},
    {"photo.jpg", "SRC DST", kv::kFileFormatJpeg, 24, "JPEG", false},
    {"progressive.jpg", "SRC -interlace Plane DST", kv::kFileFormatJpeg, 24, "JPEG", false},
    {"grey.jpg", "SRC -colorspace Gray DST", kv::kFileFormatJpeg, 8, "JPEG", false},
    {"cmyk.jpg", "SRC -colorspace CMYK DST", kv::kFileFormatJpeg, 32, "JPEG", false},
    {"rgb.png", "SRC PNG24:DST", kv::kFileFormatPng, 24, "Deflate", false},
    {"rgba.png", "SRC -alpha set -channel A -fx 0.5 PNG32:DST", kv::kFileFormatPng, 32, "Deflate", true},
    {"trns.png", "SRC -alpha set -channel A -fx 'i<5?0:1' +channel PNG8:DST", kv::kFileFormatPng, 8, "Deflate",
     true},
    {"plain.gif", "SRC -colors 200 DST", kv::kFileFormatGif, 8, "LZW", false},
    // Four colours and the transparent black: a table of eight.
    {"clear.gif", "SRC -colors 4 -fill black -draw 'point 0,0' -transparent black DST", kv::kFileFormatGif, 3,
     "LZW", true},
    {"rgb.pcx", "SRC DST", kv::kFileFormatPcx, 24, "RLE", false},
    {"icon.ico", "SRC -colors 16 -type palette DST", kv::kFileFormatIco, 4, "keine", true},
    {"plain.tif", "SRC DST", kv::kFileFormatTiff, 24, "keine", false},
    {"lzw.tif", "SRC -compress LZW DST", kv::kFileFormatTiff, 24, "LZW", false},
    {"zip-msb.tif", "SRC -endian MSB -compress Zip DST", kv::kFileFormatTiff, 24, "Deflate", false},
    {"jpeg.tif", "SRC -compress JPEG DST", kv::kFileFormatTiff, 24, "JPEG", false},
    {"palette.tif", "SRC -colors 16 -type palette DST", kv::kFileFormatTiff, 4, "keine", false},
    {"cmyk16.tif", "SRC -depth 16 -colorspace CMYK DST", kv::kFileFormatTiff, 64, "keine", false},
    {"rgba.tif", "SRC -alpha set -channel A -fx 0.5 DST", kv::kFileFormatTiff, 32, "keine", true},
};

class FileInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(FileInfo, ReadFromTheHeader) {
  const InfoCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  // A failed convert stops the test here, so a missing tool or format is not mistaken for a wrong
  // reading.
  ASSERT_TRUE(kv::test::Run("convert " + kv::test::FillInPaths(c.recipe, (dir / "source.ppm").string(), (dir / c.file).string())));

  kv::PictureFileInfo info;
  ASSERT_TRUE(kv::GetPictureFileInfo(dir / c.file, info));
  EXPECT_EQ(info.format, c.format);
  // No recipe resizes, so the source's sides hold for each row.
  EXPECT_EQ(info.width, kSourceWidth);
  EXPECT_EQ(info.height, kSourceHeight);
  EXPECT_EQ(info.bitsPerPixel, c.bits);
  EXPECT_EQ(info.compression, c.compression);
  EXPECT_EQ(info.hasAlpha, c.alpha);

  // The overload for memory gets the same bytes without a file name, so the format has to come
  // from the content.
  const std::string bytes = ReadFile(dir / c.file);
  kv::PictureFileInfo fromMemory;
  ASSERT_TRUE(kv::GetPictureFileInfo(bytes.data(), bytes.size(), fromMemory));
  EXPECT_EQ(fromMemory.format, info.format);
  EXPECT_EQ(fromMemory.width, info.width);
  EXPECT_EQ(fromMemory.hasAlpha, info.hasAlpha);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FileInfo, ::testing::ValuesIn(kInfos), [](const auto& info) {
  std::string name = info.param.file;
  // GoogleTest allows only letters, digits and underscores in a test name, so "zip-msb.tif"
  // becomes "zip_msb_tif". File names in the table must stay distinct after this change.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST(PictureFileInfo, OnlyTheHeaderIsRead) {
  // A JPEG cut right after its frame header: no picture, but its information.
  TempDir dir;
  auto picture = MakePicture24(300, 200, [](int x, int y) { return RGB(uint8_t(x), uint8_t(y), 0); });
  ASSERT_EQ(BuildHost().SaveFile(picture.get(), (dir / "a.jpg").string(), 24, 2), 1);
  std::string bytes = ReadFile(dir / "a.jpg");
  // FF DA is the JPEG marker that starts the scan. What stands before it includes the frame header
  // with the size, but no pixel data.
  const size_t sos = bytes.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  WriteFile(dir / "cut.jpg", bytes.substr(0, sos));
  kv::PictureFileInfo info;
  ASSERT_TRUE(kv::GetPictureFileInfo(dir / "cut.jpg", info));
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.height, 200);
  std::unique_ptr<CPictureInfo> mask;
  // The counterpart to the check above: the same file gives its information but cannot be decoded.
  EXPECT_EQ(BuildHost().LoadFile((dir / "cut.jpg").string(), mask), nullptr);

  // Pixlane's own cursors.
  ASSERT_EQ(BuildHost().SaveFile(picture->Trim(CRect(0, 0, 32, 32), 24).get(), (dir / "a.cur").string(), 8, 0), 1);
  ASSERT_TRUE(kv::GetPictureFileInfo(dir / "a.cur", info));
  EXPECT_EQ(info.format, kv::kFileFormatCur);
  EXPECT_EQ(info.bitsPerPixel, 8);
  EXPECT_EQ(info.width, 32);
}

// A TIFF states sides beyond what any reader takes; they are told as they stand, so the
// readers can refuse the picture by its size before they decode it.
TEST(PictureFileInfo, TiffSizeAsTheHeaderStatesIt) {
  TempDir dir;
  // Both byte orders are tried, since each number in a TIFF is stored in the order its header
  // names.
  for (const std::string endian : {"LSB", "MSB"}) {
    const fs::path file = dir / (endian + ".tif");
    ASSERT_TRUE(kv::test::Run("convert -size 30x20 xc:black -compress Zip -endian " + endian + " " + file.string()));
    const std::string bytes = ReadFile(file);
    kv::PictureFileInfo info;
    ASSERT_TRUE(kv::GetPictureFileInfo(bytes.data(), bytes.size(), info)) << endian;
    EXPECT_EQ(info.width, 30);
    EXPECT_EQ(info.height, 20);
    const std::string huge = WithTiffSize(bytes, 100000, 3000000000u);
    ASSERT_TRUE(kv::GetPictureFileInfo(huge.data(), huge.size(), info)) << endian;
    EXPECT_EQ(info.format, kv::kFileFormatTiff);
    EXPECT_EQ(info.width, 100000);
    // 3,000,000,000 does not fit a signed 32-bit int, so the height is held at 2,147,483,647
    // instead of wrapping to a negative number. The width of 100,000 fits and is told unchanged.
    EXPECT_EQ(info.height, INT32_MAX);
  }
  // A directory outside the file, or one without a size.
  const std::string bytes = ReadFile(dir / "LSB.tif");
  std::string outside = bytes;
  // Bytes 4 to 7 hold the offset of the first directory, lowest byte first in this file. With the
  // top byte at zero the offset becomes 0x7F7F7F, over eight million and far past the end of this
  // small file.
  outside[4] = outside[5] = outside[6] = char(0x7F);
  const std::string noWidth = WithTiffSize(bytes, 0, 20);
  kv::PictureFileInfo info;
  EXPECT_FALSE(kv::GetPictureFileInfo(outside.data(), outside.size(), info));
  EXPECT_FALSE(kv::GetPictureFileInfo(noWidth.data(), noWidth.size(), info));
}

TEST(PictureFileInfo, Metafiles) {
  // A placeable metafile header: key, handle, bounding box, units per inch, reserved,
  // checksum; then the metafile header.
  std::string wmf = std::string("\xD7\xCD\xC6\x9A\x00\x00", 6);
  // Lowest byte first. Masking makes negative values work too: -100 is written as 9C FF.
  auto put16 = [](std::string& s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
  };
  // Left, top, right, bottom and units per inch. The size is the difference of the sides, 1100 -
  // (-100) = 1200 and 650 - 50 = 600, so a reader that took right and bottom alone would fail.
  for (int v : {-100, 50, 1100, 650, 1440}) put16(wmf, v);
  // The checksum stays zero, which does not match the fields before it; the header must be
  // accepted all the same.
  wmf += std::string(6, '\0');
  wmf += std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(12, '\0');
  kv::PictureFileInfo info;
  ASSERT_TRUE(kv::GetPictureFileInfo(wmf.data(), wmf.size(), info));
  EXPECT_EQ(info.format, kv::kFileFormatWmf);
  EXPECT_EQ(info.width, 1200);
  EXPECT_EQ(info.height, 600);

  // An enhanced metafile header: bounds, frame in 0.01 mm, signature, and the reference
  // device (1000 x 800 pixels on 250 x 200 mm).
  std::string emf(88, '\0');
  // Writes at a fixed offset into the zeroed header, lowest byte first, so fields that are not set
  // stay zero.
  auto put32 = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) emf[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
  };
  put32(0, 1);
  put32(4, 88);
  // These bounds alone would make about 100 x 50 pixels. They differ from the expected size on
  // purpose, so the test shows that the frame decides.
  put32(16, 99);
  put32(20, 49);
  put32(32, 5000);  // frame right: 50 mm
  put32(36, 2500);  // frame bottom: 25 mm
  std::memcpy(emf.data() + 40, " EMF", 4);
  // The frame is turned into pixels by the reference device: 50 mm * 1000 / 250 mm = 200 wide and
  // 25 mm * 800 / 200 mm = 100 high.
  put32(72, 1000);
  put32(76, 800);
  put32(80, 250);
  put32(84, 200);
  ASSERT_TRUE(kv::GetPictureFileInfo(emf.data(), emf.size(), info));
  EXPECT_EQ(info.format, kv::kFileFormatEmf);
  EXPECT_EQ(info.width, 200);
  EXPECT_EQ(info.height, 100);
}

TEST(PictureFileInfo, UnknownOrDamagedFilesFail) {
  TempDir dir;
  WriteFile(dir / "text.png", "not a picture");
  WriteFile(dir / "empty.bmp", "");
  // The length is given because the text contains zero bytes. These 16 bytes end right after the
  // chunk name, before the width.
  WriteFile(dir / "short.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  // A complete GIF header, but with both sides zero, which must count as a failure.
  WriteFile(dir / "zero.gif", std::string("GIF89a\0\0\0\0\0\0\0;", 14));
  kv::PictureFileInfo info;
  for (const char* name : {"text.png", "empty.bmp", "short.png", "zero.gif", "missing.jpg"}) {
    EXPECT_FALSE(kv::GetPictureFileInfo(dir / name, info)) << name;
    // After a failure the format must read as unknown, so a caller who looks at it sees no
    // leftover value.
    EXPECT_EQ(info.format, kv::kFileFormatUnknown) << name;
  }
  // A null pointer must fail even when the size claims ten bytes.
  EXPECT_FALSE(kv::GetPictureFileInfo(nullptr, 10, info));
}

}  // namespace
