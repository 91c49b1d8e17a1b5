// Pixlane against files of the outside encoders: what ImageMagick and Pillow write loads
// with the right size, depth, pixels and mask; what Pixlane writes ImageMagick reads with
// the same pixels; damaged files fail without harm.
#include <gtest/gtest.h>

#include "foundation/TransPicture.h"
#include "tests/plugins/PluginTestSupport.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// What a file's transparency must come back as.
enum class Mask {
  None,     // no mask
  Palette,  // a mask of the picture's depth, black exactly where the file is transparent
  Alpha,    // an 8-bit grey mask carrying the opacity
  Icon,     // a 1-bit mask from the icon's own mask
};

struct FileCase {
  const char* file;
  const char* tool;    // "magick": convert arguments; "pillow": a program with src and dst
  const char* recipe;  // SRC and DST stand for the two paths in convert arguments
  int bits;
  Mask mask;
  int tolerance;  // per channel, against Pillow's reading of the same file
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

// Pillow pieces: a palette picture whose first five columns use a transparent entry, and
// an RGBA picture with clear, half-clear and opaque columns.
#define PALETTE_WITH_CLEAR                                                  \
  "im = Image.open(src).quantize(7)\n"                                      \
  "im.putpalette(im.getpalette()[:21] + [1, 2, 3])\n"                       \
  "px = im.load()\n"                                                        \
  "for y in range(im.height):\n"                                            \
  "  for x in range(5): px[x, y] = 7\n"
#define RGBA_WITH_CLEAR                                                     \
  "im = Image.open(src).convert('RGBA')\n"                                  \
  "px = im.load()\n"                                                        \
  "for y in range(im.height):\n"                                            \
  "  for x in range(6): px[x, y] = px[x, y][:3] + ((0, 128)[x == 5],)\n"

const FileCase kFiles[] = {
    {"palette-trns.png", "pillow", PALETTE_WITH_CLEAR "im.save(dst, transparency=7)", 4, Mask::Palette, 0},
    {"rgba.png", "pillow", RGBA_WITH_CLEAR "im.save(dst)", 32, Mask::Alpha, 0},
    {"grey.png", "pillow", "Image.open(src).convert('L').save(dst)", 8, Mask::None, 0},
    {"bilevel.png", "pillow", "Image.open(src).convert('1').save(dst)", 1, Mask::None, 0},
    {"two-bit.png", "pillow", "Image.open(src).quantize(4).save(dst, bits=2)", 4, Mask::None, 0},
    {"rgb.png", "magick", "SRC PNG24:DST", 24, Mask::None, 0},
    {"interlaced.png", "magick", "SRC -interlace PNG PNG24:DST", 24, Mask::None, 0},
    {"transparent.gif", "pillow", PALETTE_WITH_CLEAR "im.save(dst, transparency=7)", 4, Mask::Palette, 0},
    {"full.gif", "magick", "SRC -colors 200 DST", 8, Mask::None, 0},
    {"interlaced.gif", "magick", "SRC -colors 200 -interlace GIF DST", 8, Mask::None, 0},
    {"mono.pcx", "pillow", "Image.open(src).convert('1').save(dst)", 1, Mask::None, 0},
    {"palette.pcx", "magick", "SRC -colors 200 -type palette DST", 8, Mask::None, 0},
    {"grey.pcx", "pillow", "Image.open(src).convert('L').save(dst)", 8, Mask::None, 0},
    {"truecolor.pcx", "magick", "SRC -type truecolor DST", 24, Mask::None, 0},
    {"palette.ico", "magick", "SRC -colors 16 -type palette DST", 4, Mask::None, 0},
    {"alpha.ico", "pillow", RGBA_WITH_CLEAR "im.save(dst + '.png')\nimport os\n"
                            "os.system(\"convert '%s.png' 'ICO:%s'\" % (dst, dst))", 32, Mask::Alpha, 0},
    {"png-entry.ico", "pillow", RGBA_WITH_CLEAR "im.resize((16, 16)).save(dst, sizes=[(16, 16)])", 32, Mask::Alpha,
     0},
    {"bilevel.bmp", "magick", "SRC -type bilevel BMP3:DST", 1, Mask::None, 0},
    {"palette16.bmp", "magick", "SRC -colors 16 -type palette BMP3:DST", 4, Mask::None, 0},
    {"palette.bmp", "magick", "SRC -colors 200 -type palette BMP3:DST", 8, Mask::None, 0},
    {"rle8.bmp", "magick", "SRC -colors 200 -type palette -compress RLE BMP3:DST", 8, Mask::None, 0},
    // Five- and six-bit channels widen with different rounding.
    {"rgb565.bmp", "magick", "SRC -define bmp:subtype=RGB565 DST", 16, Mask::None, 1},
    {"rgb555.bmp", "magick", "SRC -define bmp:subtype=RGB555 DST", 16, Mask::None, 1},
    {"truecolor.bmp", "magick", "SRC -type truecolor BMP3:DST", 24, Mask::None, 0},
    {"os2.bmp", "magick", "SRC -type truecolor BMP2:DST", 24, Mask::None, 0},
    {"alpha.bmp", "pillow", RGBA_WITH_CLEAR "im.save(dst + '.png')\nimport os\n"
                            "os.system(\"convert '%s.png' 'BMP:%s'\" % (dst, dst))", 32, Mask::Alpha, 0},
    {"grey.bmp", "pillow", "Image.open(src).convert('L').save(dst)", 8, Mask::None, 0},
    {"baseline.jpg", "magick", "SRC -quality 90 DST", 24, Mask::None, 1},
    {"progressive.jpg", "magick", "SRC -quality 90 -interlace Plane DST", 24, Mask::None, 1},
    {"grey.jpg", "magick", "SRC -colorspace Gray DST", 8, Mask::None, 1},
    {"cmyk.jpg", "magick", "SRC -colorspace CMYK DST", 24, Mask::None, 1},
    // TIFF reads every layout as 24-bit colour, a row or a band of rows at a time.
    {"plain.tif", "magick", "SRC DST", 24, Mask::None, 0},
    {"lzw-msb.tif", "magick", "SRC -endian MSB -compress LZW DST", 24, Mask::None, 0},
    {"one-strip.tif", "magick", "SRC -compress Zip -define tiff:rows-per-strip=100 DST", 24, Mask::None, 0},
    {"grey.tif", "magick", "SRC -colorspace Gray -compress LZW DST", 24, Mask::None, 0},
    {"bilevel.tif", "magick", "SRC -type bilevel -compress Group4 DST", 24, Mask::None, 0},
    {"palette.tif", "magick", "SRC -colors 16 -type palette DST", 24, Mask::None, 0},
    {"palette256.tif", "magick", "SRC -colors 200 -type palette -compress RLE DST", 24, Mask::None, 0},
    {"jpeg.tif", "magick", "SRC -quality 90 -compress JPEG DST", 24, Mask::None, 2},
    {"tiled.tif", "magick", "SRC -define tiff:tile-geometry=16x16 DST", 24, Mask::None, 0},
    {"planes.tif", "magick", "SRC -interlace Plane -compress LZW DST", 24, Mask::None, 0},
};

class OutsideFiles : public ::testing::TestWithParam<FileCase> {
 protected:
  // Makes every file, then has Pillow read them all back (one Python run for each
  // step: starting the interpreter costs more than the work).
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    WriteFile(Source(), SourcePpm());
    std::string program = "import os, sys\nfrom PIL import Image\n";
    for (const FileCase& c : kFiles) {
      const fs::path dst = *dir_ / c.file;
      if (std::string(c.tool) == "pillow") {
        // Each recipe runs in a function of its own, with src and dst bound.
        std::string body = c.recipe, indented = "  ";
        for (char ch : body) indented += ch == '\n' ? std::string("\n  ") : std::string(1, ch);
        program += "def make(src, dst):\n" + indented + "\nmake(sys.argv[1], '" + dst.string() + "')\n";
      } else {
        // The temporary folder's path has no blanks, so it needs no quotes (and a format
        // prefix such as "BMP3:" can stand right in front of it).
        kv::test::Run("convert " + kv::test::FillInPaths(c.recipe, Source().string(), dst.string()));
      }
    }
    program +=
        "for name in sys.argv[2:]:\n"
        "  im = Image.open(name).convert('RGBA')\n"
        "  open(name + '.rgba', 'wb').write(im.tobytes())\n";
    const fs::path script = *dir_ / "make.py";
    WriteFile(script, program);
    std::string command = PythonWithPillow() + " " + script.string() + " " + Source().string();
    for (const FileCase& c : kFiles) command += " " + (*dir_ / c.file).string();
    kv::test::Run(command);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Source() { return *dir_ / "source.ppm"; }

  // Pillow's reading of a file: 0xAARRGGBB per pixel, rows from the top.
  static std::vector<uint32_t> Theirs(const fs::path& file) {
    const std::string raw = ReadFile(file.string() + ".rgba");
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 3 < raw.size(); i += 4)
      out.push_back((uint32_t(uint8_t(raw[i + 3])) << 24) | (uint32_t(uint8_t(raw[i])) << 16) |
                    (uint32_t(uint8_t(raw[i + 1])) << 8) | uint8_t(raw[i + 2]));
    return out;
  }

  static TempDir* dir_;
};
TempDir* OutsideFiles::dir_ = nullptr;

uint8_t Grey(uint32_t c) { return uint8_t(c & 0xFF); }

TEST_P(OutsideFiles, LoadWithSizeDepthPixelsAndMask) {
  const FileCase& c = GetParam();
  const fs::path file = *dir_ / c.file;
  ASSERT_TRUE(fs::exists(file)) << c.file;
  const std::vector<uint32_t> theirs = Theirs(file);

  std::unique_ptr<CPictureInfo> mask;
  auto picture = BuildHost().LoadFile(file.string(), mask);
  ASSERT_NE(picture, nullptr) << c.file;
  const int w = picture->GetWidth(), h = std::abs(picture->GetHeight());
  ASSERT_EQ(theirs.size(), size_t(w) * size_t(h)) << c.file;
  EXPECT_EQ(picture->GetBitCount(), c.bits) << c.file;
  if (std::string(c.file) != "png-entry.ico") {
    EXPECT_EQ(w, kSourceWidth);
    EXPECT_EQ(h, kSourceHeight);
  }

  // The picture: the file's colours, put onto white where a mask says transparent.
  std::vector<uint32_t> expected;
  bool anyClear = false;
  for (uint32_t p : theirs) {
    const uint32_t a = p >> 24;
    anyClear |= a != 255;
    uint32_t rgb = p & 0xFFFFFF;
    if (c.mask != Mask::None) {
      rgb = 0;
      for (int shift : {0, 8, 16}) rgb |= (((((p >> shift) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << shift);
    }
    expected.push_back(rgb);
  }
  EXPECT_LE(MaxChannelDifference(PixelsOf(*picture), expected), c.tolerance) << c.file;

  if (c.mask == Mask::None) {
    EXPECT_EQ(mask, nullptr) << c.file;
    return;
  }
  ASSERT_TRUE(anyClear) << c.file << ": the file should have transparent parts";
  ASSERT_NE(mask, nullptr) << c.file;
  EXPECT_EQ(mask->GetWidth(), w);
  EXPECT_EQ(std::abs(mask->GetHeight()), h);
  const int maskBits = c.mask == Mask::Palette ? c.bits : c.mask == Mask::Alpha ? 8 : 1;
  EXPECT_EQ(mask->GetBitCount(), maskBits) << c.file;
  const std::vector<uint32_t> maskPixels = PixelsOf(*mask);
  for (size_t i = 0; i < theirs.size(); ++i) {
    const uint32_t a = theirs[i] >> 24;
    const uint8_t want = c.mask == Mask::Alpha ? uint8_t(a) : (a == 0 ? 0 : 255);
    ASSERT_EQ(Grey(maskPixels[i]), want) << c.file << " pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Pixlane, OutsideFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Pillow reads 16-bit grey by clipping, so this file is checked against the same picture
// written with 8-bit samples.
TEST(OutsideFile, SixteenBitGreyLoadsAsEightBits) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  ASSERT_TRUE(kv::test::Run("convert " + (dir / "source.ppm").string() + " -colorspace Gray -depth 16 " + (dir / "g16.png").string()));
  ASSERT_TRUE(kv::test::Run("convert " + (dir / "source.ppm").string() + " -colorspace Gray -depth 8 " + (dir / "g8.png").string()));
  std::unique_ptr<CPictureInfo> mask;
  auto sixteen = BuildHost().LoadFile((dir / "g16.png").string(), mask);
  auto eight = BuildHost().LoadFile((dir / "g8.png").string(), mask);
  ASSERT_NE(sixteen, nullptr);
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(sixteen->GetBitCount(), 8);
  // Both are rounded from the same 16-bit grey; the eight-bit file rounds once more.
  EXPECT_LE(MaxChannelDifference(PixelsOf(*sixteen), PixelsOf(*eight)), 1);
}

// 16-bit TIFFs read as their 8-bit form: RGB, grey and CMYK (as ImageMagick writes a
// 16-bit picture turned to CMYK), each against the same picture written with 8 bits.
TEST(OutsideFile, SixteenBitTiffsLoadAsTheirEightBitForm) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  for (const std::string form : {"-colorspace sRGB", "-colorspace Gray", "-colorspace CMYK", "-endian MSB -colorspace CMYK -compress Zip"}) {
    SCOPED_TRACE(form);
    const fs::path sixteenFile = dir / "16.tif", eightFile = dir / "8.tif";
    ASSERT_TRUE(kv::test::Run("convert " + (dir / "source.ppm").string() + " -depth 16 " + form + " " + sixteenFile.string()));
    ASSERT_TRUE(kv::test::Run("convert " + sixteenFile.string() + " -depth 8 " + eightFile.string()));
    std::unique_ptr<CPictureInfo> mask;
    auto sixteen = BuildHost().LoadFile(sixteenFile.string(), mask);
    auto eight = BuildHost().LoadFile(eightFile.string(), mask);
    ASSERT_NE(sixteen, nullptr);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(sixteen->GetWidth(), kSourceWidth);
    EXPECT_EQ(sixteen->GetBitCount(), 24);
    EXPECT_LE(MaxChannelDifference(PixelsOf(*sixteen), PixelsOf(*eight)), 1);
    EXPECT_NE(BuildHost().CreateThumbnail(sixteenFile.string(), CSize(8, 8), RGB(255, 255, 255), 1, 1), nullptr);
  }
}

// A TIFF's thumbnail, made from squares of pixels as they are read, looks as the same
// picture's thumbnail from a PNG does.
TEST(OutsideFile, TiffThumbnailsLookAsThoseOfPng) {
  TempDir dir;
  const std::string source = (dir / "source.png").string();
  ASSERT_TRUE(kv::test::Run("convert -size 500x300 gradient:red-blue -fill white -draw 'circle 250,150 250,60' " +
                            source));
  for (const char* form : {"-compress LZW", "-flip -orient BottomLeft -compress Zip", "-colorspace Gray"}) {
    SCOPED_TRACE(form);
    const std::string tiff = (dir / "picture.tif").string();
    ASSERT_TRUE(kv::test::Run("convert " + source + " " + form + " " + tiff));
    const std::string png = (dir / "same.png").string();
    ASSERT_TRUE(kv::test::Run("convert " + tiff + " -auto-orient PNG24:" + png));
    for (const bool smooth : {true, false}) {
      const auto fromTiff = BuildHost().CreateThumbnail(tiff, CSize(40, 40), RGB(255, 255, 255), 1, smooth);
      const auto fromPng = BuildHost().CreateThumbnail(png, CSize(40, 40), RGB(255, 255, 255), 1, smooth);
      ASSERT_NE(fromTiff, nullptr);
      ASSERT_NE(fromPng, nullptr);
      EXPECT_EQ(fromTiff->GetWidth(), fromPng->GetWidth());
      // Edges fall a little differently; on the whole the two agree.
      const std::vector<uint32_t> ours = PixelsOf(*fromTiff), theirs = PixelsOf(*fromPng);
      ASSERT_EQ(ours.size(), theirs.size());
      double sum = 0;
      for (size_t i = 0; i < ours.size(); ++i)
        for (int shift : {0, 8, 16}) sum += std::abs(int((ours[i] >> shift) & 0xFF) - int((theirs[i] >> shift) & 0xFF));
      EXPECT_LT(sum / double(ours.size() * 3), smooth ? 4 : 8) << smooth;
    }
  }
}

// A TIFF whose rows are stored from the bottom, or mirrored, is read upright.
TEST(OutsideFile, TiffOrientationIsTurnedUpright) {
  TempDir dir;
  WriteFile(dir / "source.ppm", SourcePpm());
  const std::string source = (dir / "source.ppm").string();
  std::unique_ptr<CPictureInfo> mask;
  ASSERT_TRUE(kv::test::Run("convert " + source + " " + (dir / "upright.tif").string()));
  const auto upright = BuildHost().LoadFile((dir / "upright.tif").string(), mask);
  ASSERT_NE(upright, nullptr);
  const std::vector<uint32_t> want = PixelsOf(*upright);
  // The rows turned over and mirrored, then marked so: as read, the picture is upright.
  for (const auto& [flip, orient] : {std::pair{"-flip", "BottomLeft"}, std::pair{"-flop", "TopRight"},
                                     std::pair{"-flip -flop", "BottomRight"}}) {
    for (const char* layout : {"", "-define tiff:tile-geometry=16x16"}) {
      SCOPED_TRACE(std::string(orient) + " " + layout);
      const fs::path file = dir / "turned.tif";
      ASSERT_TRUE(kv::test::Run("convert " + source + " " + flip + " -orient " + orient + " " + layout + " " +
                                file.string()));
      const auto turned = BuildHost().LoadFile(file.string(), mask);
      ASSERT_NE(turned, nullptr);
      EXPECT_EQ(PixelsOf(*turned), want);
    }
  }
}

// An icon made by hand: one 4-bit picture of 8 x 4 pixels whose mask clears the left
// three columns. `white` decides whether the palette has a white entry to put there.
std::string HandMadeIcon(int type, bool white) {
  std::string f;
  auto put16 = [&](uint32_t v) { f += char(v & 0xFF), f += char((v >> 8) & 0xFF); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  const uint32_t xorBytes = 4 * 4, andBytes = 4 * 4, image = 40 + 16 * 4 + xorBytes + andBytes;
  put16(0), put16(uint32_t(type)), put16(1);
  f += char(8), f += char(4), f += char(16), f += char(0);
  put16(type == 2 ? 3 : 1), put16(type == 2 ? 2 : 4);  // hot spot, or planes and depth
  put32(image), put32(22);
  put32(40), put32(8), put32(8), put16(1), put16(4), put32(0), put32(xorBytes + andBytes), put32(0), put32(0),
      put32(0), put32(0);
  for (int i = 0; i < 16; ++i) {  // blue, green, red, 0; entry 15 white or grey
    const int v = i == 15 ? (white ? 255 : 128) : i * 10;
    f += char(v), f += char(i == 15 ? v : 0), f += char(i == 15 ? v : 200 - i * 10), f += char(0);
  }
  for (int row = 0; row < 4; ++row) f += std::string("\x00\x01\x23\x45", 4);  // pixels 0 0 0 1 2 3 4 5
  for (int row = 0; row < 4; ++row) f += std::string("\xE0\x00\x00\x00", 4);  // left three clear
  return f;
}

TEST(OutsideFile, IconMasksPutWhiteUnderTheClearPixels) {
  TempDir dir;
  for (bool white : {true, false})
    for (int type : {1, 2}) {
      const fs::path file = dir / (type == 1 ? "hand.ico" : "hand.cur");
      WriteFile(file, HandMadeIcon(type, white));
      std::unique_ptr<CPictureInfo> mask;
      auto picture = BuildHost().LoadFile(file.string(), mask);
      ASSERT_NE(picture, nullptr) << type;
      EXPECT_EQ(picture->GetWidth(), 8);
      EXPECT_EQ(std::abs(picture->GetHeight()), 4);
      // Without a white entry the picture goes to 24 bits to have white at all.
      EXPECT_EQ(picture->GetBitCount(), white ? 4 : 24);
      ASSERT_NE(mask, nullptr);
      EXPECT_EQ(mask->GetBitCount(), 1);
      const std::vector<uint32_t> px = PixelsOf(*picture), m = PixelsOf(*mask);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
          const size_t i = size_t(y) * 8 + size_t(x);
          EXPECT_EQ(m[i], x < 3 ? 0u : 0xFFFFFFu) << x << "," << y;
          if (x < 3) EXPECT_EQ(px[i], 0xFFFFFFu) << x << "," << y;
        }
      EXPECT_EQ(px[3], 0xBE000Au) << "entry 1: red 190, blue 10";
    }
}

}  // namespace
