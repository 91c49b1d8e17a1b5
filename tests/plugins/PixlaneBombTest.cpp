// Decompression bombs: small files that declare huge pictures, frames far outside the
// screen, endless progressive scans and scans that stop early. Each must end in a clean
// failure or a picture no larger than the file can hold, quickly and in little memory,
// through every way a file is read (load, load as, thumbnail).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <functional>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/Settings.h"
#include "plugins/pixlane/Codecs.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TiffFixtures.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

// Processor time of each way in, in seconds.
struct WayCosts {
  double load = 1.0, loadAs = 1.0, thumbnail = 1.0;
};

// Every way in: whatever comes back is at most `maxPixels` large, and each call stays
// within 100 MB and within its processor time in `bounds` (a second unless given). The
// costs measured come back, as the bound of a damaged copy of the same file, say.
WayCosts ExpectHarmless(const fs::path& file, uint64_t maxPixels, const WayCosts& bounds = {}) {
  auto check = [&](const char* how, double bound, const std::function<std::unique_ptr<CPictureInfo>()>& call,
                   bool thumbnail = false) {
    std::unique_ptr<CPictureInfo> picture;
    const Cost cost = Measure([&] { picture = call(); });
    EXPECT_LT(cost.cpuSeconds, bound) << file.filename() << " " << how;
    EXPECT_LT(cost.peakGrowthMb, 100) << file.filename() << " " << how;
    if (picture && !thumbnail)
      EXPECT_LE(uint64_t(picture->GetWidth()) * uint64_t(std::abs(picture->GetHeight())), maxPixels)
          << file.filename() << " " << how;
    return cost.cpuSeconds;
  };
  const std::string path = file.string();
  std::string ext = file.extension().string().substr(1);
  WayCosts costs;
  costs.load = check("LoadFile", bounds.load, [&] {
    std::unique_ptr<CPictureInfo> mask;
    return BuildHost().LoadFile(path, mask);
  });
  costs.loadAs = check("LoadFileAs", bounds.loadAs, [&] {
    std::unique_ptr<CPictureInfo> mask;
    return BuildHost().LoadFileAs(path, ext, mask, 24);
  });
  costs.thumbnail = check(
      "thumbnail", bounds.thumbnail,
      [&] { return BuildHost().CreateThumbnail(path, CSize(96, 96), RGB(255, 255, 255), 1, 1); }, true);
  return costs;
}

// --- Files made for the purpose ---------------------------------------------------------------

void PutBe16(std::string& s, size_t at, int v) {
  s[at] = char((v >> 8) & 0xFF);
  s[at + 1] = char(v & 0xFF);
}

// A grey JPEG of the given size from libjpeg; `scans` (component 0 only) makes it
// progressive with that script.
std::string GreyJpeg(int width, int height, const std::vector<jpeg_scan_info>& scans = {},
                     const std::function<uint8_t(int, int)>& pixel = {}) {
  return CompressJpeg(
      width, height, 1,
      [&](jpeg_compress_struct& cinfo) {
        if (scans.empty()) return;
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
      },
      [&](uint32_t y, std::vector<uint8_t>& row) {
        for (int x = 0; x < width; ++x) row[size_t(x)] = pixel ? pixel(x, int(y)) : 128;
      });
}

// The file with the frame header's size replaced.
std::string WithJpegSize(std::string jpeg, int width, int height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
      PutBe16(jpeg, i + 5, height);
      PutBe16(jpeg, i + 7, width);
      return jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A GIF with a two-colour table, the given screen and one frame of 1 x 1 at (left, top).
std::string GifOfOnePixel(int screenW, int screenH, int left, int top) {
  std::string g = "GIF89a";
  auto le16 = [&](int v) {
    g += char(v & 0xFF);
    g += char((v >> 8) & 0xFF);
  };
  le16(screenW), le16(screenH);
  g += std::string("\x80\x00\x00", 3);
  g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += ',';
  le16(left), le16(top), le16(1), le16(1);
  g += '\0';
  g += std::string("\x02\x02\x44\x01\x00", 5);
  g += ';';
  return g;
}

// A PNG whose header is changed to the given size (with its checksum mended).
std::string WithPngSize(std::string png, uint32_t width, uint32_t height) {
  auto be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
  };
  be32(16, width), be32(20, height);
  be32(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

TEST(PixlaneBombs, TinyFilesDeclaringHugePicturesStayCheap) {
  TempDir dir;
  // The two files of the report: a 35-byte GIF of a 65535 x 32767 screen holding one
  // pixel, and a small JPEG of 26000 x 27000 whose scan ends at once.
  const std::string gif = GifOfOnePixel(65535, 32767, 0, 0);
  ASSERT_EQ(gif.size(), 35u);
  WriteFile(dir / "screen.gif", gif);
  const std::string jpeg = WithJpegSize(GreyJpeg(16, 16), 26000, 27000);
  EXPECT_LT(jpeg.size(), 400u);
  WriteFile(dir / "huge.jpg", jpeg);
  // Below the pixel limit, so only what the file can hold stops them.
  WriteFile(dir / "below-limit.jpg", WithJpegSize(GreyJpeg(16, 16), 16000, 16000));
  const std::vector<jpeg_scan_info> progression = {{1, {0}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 0},
                                                   {1, {0}, 0, 0, 1, 0}};
  WriteFile(dir / "progressive.jpg", WithJpegSize(GreyJpeg(16, 16, progression), 16000, 16000));
  WriteFile(dir / "outside.gif", GifOfOnePixel(10, 10, 60000, 60000));
  WriteFile(dir / "big-frame.gif", [] {
    std::string g = GifOfOnePixel(16000, 16000, 0, 0);
    g[24] = g[26] = char(0x80), g[25] = g[27] = char(0x3E);  // the frame 16000 x 16000 too
    return g;
  }());
  ASSERT_TRUE(kv::test::Run("convert -size 8x8 xc:red PNG24:" + (dir / "small.png").string()));
  WriteFile(dir / "huge.png", WithPngSize(ReadFile(dir / "small.png"), 16000, 16000));

  for (const char* name : {"screen.gif", "huge.jpg", "below-limit.jpg", "progressive.jpg", "outside.gif",
                           "big-frame.gif", "huge.png"})
    ExpectHarmless(dir / name, 1);

  // The one pixel of each GIF is all there is to see.
  std::unique_ptr<CPictureInfo> mask;
  auto picture = BuildHost().LoadFile((dir / "screen.gif").string(), mask);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 1);
  EXPECT_EQ(picture->GetHeight(), 1);
  picture = BuildHost().LoadFile((dir / "outside.gif").string(), mask);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 1);
}

TEST(PixlaneBombs, SmallFramesOnSmallScreensKeepTheScreen) {
  TempDir dir;
  WriteFile(dir / "sprite.gif", GifOfOnePixel(40, 30, 5, 6));
  std::unique_ptr<CPictureInfo> mask;
  auto picture = BuildHost().LoadFile((dir / "sprite.gif").string(), mask);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 40);
  EXPECT_EQ(picture->GetHeight(), 30);
}

TEST(PixlaneBombs, EndlessProgressiveScansAreCutOff) {
  TempDir dir;
  // One DC scan and an AC scan that is then repeated a thousand times: each repetition
  // is allowed by the format and passes over the whole picture again.
  std::string jpeg = GreyJpeg(4096, 4096, {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}});
  size_t lastScan = std::string::npos;
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == 0xDA) lastScan = i;
  ASSERT_NE(lastScan, std::string::npos);
  const std::string scan = jpeg.substr(lastScan, jpeg.size() - 2 - lastScan);
  std::string endless = jpeg.substr(0, jpeg.size() - 2);
  for (int i = 0; i < 1000; ++i) endless += scan;
  endless += "\xFF\xD9";
  WriteFile(dir / "endless.jpg", endless);
  ExpectHarmless(dir / "endless.jpg", 4096 * 4096);
  std::unique_ptr<CPictureInfo> mask;
  EXPECT_EQ(BuildHost().LoadFile((dir / "endless.jpg").string(), mask), nullptr);

  // The same picture with its scans as written loads.
  WriteFile(dir / "plain.jpg", jpeg);
  EXPECT_NE(BuildHost().LoadFile((dir / "plain.jpg").string(), mask), nullptr);
}

TEST(PixlaneBombs, ScansThatStopEarlyAreDamageNotGrey) {
  TempDir dir;
  auto noise = [](int x, int y) { return uint8_t((x * 7919 + y * 104729 + x * y) % 251); };
  const std::string baseline = GreyJpeg(3000, 3000, {}, noise);
  const std::string progressive =
      GreyJpeg(3000, 3000, {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}}, noise);
  for (const auto& [name, bytes] : {std::pair{"baseline", baseline}, std::pair{"progressive", progressive}}) {
    // A damaged copy costs no more than the intact file (whose thumbnail is a picture of
    // nine megapixels decoded on every core): twice its time and a fifth of a second.
    const fs::path intact = dir / (std::string(name) + ".jpg");
    WriteFile(intact, bytes);
    constexpr double kUnbounded = 1e9;
    const WayCosts whole = ExpectHarmless(intact, 3000 * 3000, {kUnbounded, kUnbounded, kUnbounded});
    const WayCosts bounds{2 * whole.load + 0.2, 2 * whole.loadAs + 0.2, 2 * whole.thumbnail + 0.2};
    // Cut in the middle of the last scan: once as the end of the file, once with an end
    // marker right there.
    const std::string cut = bytes.substr(0, bytes.size() * 3 / 4);
    WriteFile(dir / (std::string(name) + "-cut.jpg"), cut);
    WriteFile(dir / (std::string(name) + "-ended.jpg"), cut + "\xFF\xD9");
    for (const char* kind : {"-cut.jpg", "-ended.jpg"}) {
      const fs::path file = dir / (std::string(name) + kind);
      ExpectHarmless(file, 3000 * 3000, bounds);
      std::unique_ptr<CPictureInfo> mask;
      EXPECT_EQ(BuildHost().LoadFile(file.string(), mask), nullptr) << file.filename();
      EXPECT_EQ(BuildHost().CreateThumbnail(file.string(), CSize(64, 64), 0, 1, 1), nullptr) << file.filename();
    }
  }
}

// Deflated TIFFs of zeros, some 90 KB for 5000 x 5000 pixels: in one strip and in
// ImageMagick's usual strips. A load holds the picture and little beside it, never a
// second full-size copy nor the whole decompressed strip; a thumbnail not even the picture.
TEST(PixlaneBombs, TiffDecodesIntoThePictureAlone) {
  TempDir dir;
  constexpr long kPictureMb = 5000L * 5000 * 3 >> 20;
  for (const char* rows : {"5000", "16"}) {
    SCOPED_TRACE(rows);
    const fs::path file = dir / "zeros.tif";
    ASSERT_TRUE(kv::test::Run("convert -size 5000x5000 xc:black -type TrueColor -compress Zip "
                              "-define tiff:rows-per-strip=" + std::string(rows) + " " + file.string()));
    EXPECT_LT(fs::file_size(file), 1u << 20);
    std::unique_ptr<CPictureInfo> picture;
    const Cost load = Measure([&] {
      std::unique_ptr<CPictureInfo> mask;
      picture = BuildHost().LoadFile(file.string(), mask);
    });
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 5000);
    EXPECT_EQ(picture->GetBitCount(), 24);
    picture.reset();
    const Cost thumbnail = Measure([&] {
      picture = BuildHost().CreateThumbnail(file.string(), CSize(96, 96), RGB(255, 255, 255), 1, 1);
    });
    EXPECT_NE(picture, nullptr);
    if (load.peakGrowthMb < 0) GTEST_SKIP() << "the system cannot reset the peak";
    EXPECT_LT(load.peakGrowthMb, kPictureMb + 24);
    EXPECT_LT(thumbnail.peakGrowthMb, 24);
  }
}

// What a picture costs is counted at the depth it is read to, with its decoder's buffers,
// the depth its caller asked for and a program's full-size copy; what a file may buy is
// counted by its pixel data alone. Pictures as large as an ordinary one of 108 megapixels
// are read however small their pixel data; beyond that each byte of it buys 200.
TEST(PixlaneBombs, ACostIsCountedAsHeldAndBoughtByPixelDataAlone) {
  using kv::pixlane::Affordable;
  constexpr uint64_t kMb = 1'000'000;
  const struct {
    const char* what;
    uint64_t width, height;
    int bits;
    uint64_t decoderBytes;
    int resultBits;
    uint64_t pixelData;
    bool read;
  } cases[] = {
      {"clean scan page", 12000, 9000, 24, 0, 0, 1'600'000, true},
      {"flat poster", 9000, 12000, 24, 0, 0, 500'000, true},
      {"camera photo of 100 MP", 12240, 8160, 24, 0, 0, 30 * kMb, true},
      {"progressive camera photo", 12240, 8160, 24, 12240ull * 8160 * 3, 0, 30 * kMb, true},
      {"two-tone page kept at one bit", 17000, 17000, 1, 0, 0, 70'000, true},
      {"the same page asked for at 24 bits", 17000, 17000, 1, 0, 24, 70'000, false},
      {"a TIFF page, read at 24 bits", 17000, 17000, 24, 0, 0, 18'000, false},
      {"coefficients beside the raster", 17000, 17000, 24, 17000ull * 17000 * 6, 0, 4'400'000, false},
      {"a large picture with its pixel data", 17000, 17000, 24, 0, 0, 20 * kMb, true},
      {"a side no picture has", 70000, 10, 24, 0, 0, 1000 * kMb, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Affordable(c.width, c.height, c.bits, c.decoderBytes, c.resultBits, c.pixelData), c.read) << c.what;
}

// The hostile files of the report at 16000 to 17000 pixels a side, made at test time: a
// white fax page of one bit, a grey page of two bits, a white page as a two-tone PNG, a
// progressive JPEG padded with application segments to 1/200 of its picture and a flat
// PNG padded so with a private chunk. Through every way in, each is refused from its
// header (quickly, in little memory, said to be too large) or read within what its pixel
// data may buy.
TEST(PixlaneBombs, SmallPixelDataNeverBuysMoreThanAnOrdinaryPicture) {
  TempDir dir;
  ASSERT_EQ(WriteHugePictureFiles(dir.Path()).size(), 5u);
  // What an ordinary picture of 108 megapixels costs, in MB.
  const long ordinaryMb = long(kv::pixlane::CostCeiling(0) >> 20);
  const struct Way {
    const char* name;
    std::function<std::unique_ptr<CPictureInfo>(const std::string&)> call;
  } ways[] = {
      {"LoadFile",
       [](const std::string& path) {
         std::unique_ptr<CPictureInfo> mask;
         return BuildHost().LoadFile(path, mask);
       }},
      {"LoadFile at 24 bits",
       [](const std::string& path) {
         std::unique_ptr<CPictureInfo> mask;
         return BuildHost().LoadFile(path, mask, 24);
       }},
      {"thumbnail",
       [](const std::string& path) {
         return BuildHost().CreateThumbnail(path, CSize(96, 96), RGB(255, 255, 255), 1, 1);
       }},
  };
  const struct {
    const char* name;
    bool readAtOwnDepth;  // else refused every way
  } files[] = {
      {"fax.tif", false}, {"grey.tif", false}, {"page.png", true}, {"padded.jpg", false}, {"padded.png", false}};
  for (const auto& file : files) {
    const std::string path = (dir / file.name).string();
    EXPECT_LT(fs::file_size(dir / file.name), 5u << 20) << file.name;
    for (const Way& way : ways) {
      const bool read = file.readAtOwnDepth && std::string(way.name) != "LoadFile at 24 bits";
      std::unique_ptr<CPictureInfo> picture;
      const Cost cost = Measure([&] { picture = way.call(path); });
      EXPECT_EQ(picture != nullptr, read) << file.name << " " << way.name;
      EXPECT_EQ(CExtMgr::LastLoadTooLarge(), !read) << file.name << " " << way.name;
      if (read) {
        EXPECT_LT(cost.peakGrowthMb, ordinaryMb) << file.name << " " << way.name;
        EXPECT_LT(cost.cpuSeconds, 20.0) << file.name << " " << way.name;
      } else {
        EXPECT_LT(cost.peakGrowthMb, 24) << file.name << " " << way.name;
        EXPECT_LT(cost.cpuSeconds, 0.5) << file.name << " " << way.name;
      }
    }
  }
  // The two-tone page comes back as it is kept: one bit a pixel.
  std::unique_ptr<CPictureInfo> mask;
  const auto page = BuildHost().LoadFile((dir / "page.png").string(), mask);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetBitCount(), 1);
  EXPECT_EQ(page->GetWidth(), 17000);
}

// Ordinary large pictures that compress well, up to the size of the largest a camera, a
// scanner at 600 dpi or a poster exported at print size gives: each is read, whatever its
// file's size.
TEST(PixlaneBombs, OrdinaryLargePicturesAreReadHoweverWellTheyCompress) {
  const fs::path dir = PictureFixtures();
  for (const OrdinaryLargePicture& kind : OrdinaryLargePictureKinds()) {
    const std::string name = kind.name;
    const fs::path file = dir / name;
    std::unique_ptr<CPictureInfo> mask;
    const auto picture = BuildHost().LoadFile(file.string(), mask);
    ASSERT_NE(picture, nullptr) << name << " of " << fs::file_size(file) << " bytes";
    EXPECT_GE(uint64_t(picture->GetWidth()) * uint64_t(picture->GetHeight()), 99'000'000u) << name;
  }
  EXPECT_LT(fs::file_size(dir / "scan.png"), 3u << 20);
  EXPECT_LT(fs::file_size(dir / "poster.png"), 1u << 20);
}

// A thumbnail stops when the flag it was handed is raised: the decoding ends at once,
// long before the picture would have been read.
TEST(PixlaneBombs, ARaisedCancelFlagStopsTheDecoding) {
  TempDir dir;
  ASSERT_TRUE(WriteScannedPagePng(dir / "scan.png", 4000, 3000));
  ASSERT_TRUE(WriteGreyTwoBitTiff(dir / "grey.tif", 4000, 3000));
  WriteFile(dir / "camera.jpg", CameraJpeg(4000, 3000));
  for (const char* name : {"scan.png", "grey.tif", "camera.jpg"}) {
    const std::string path = (dir / name).string();
    std::atomic<bool> stop{false};
    const Cost whole =
        Measure([&] { EXPECT_NE(BuildHost().CreateThumbnail(path, CSize(96, 96), 0, 1, 1, &stop), nullptr); });
    stop = true;
    std::unique_ptr<CPictureInfo> thumbnail;
    const Cost stopped = Measure([&] { thumbnail = BuildHost().CreateThumbnail(path, CSize(96, 96), 0, 1, 1, &stop); });
    EXPECT_EQ(thumbnail, nullptr) << name;
    EXPECT_LT(stopped.cpuSeconds, whole.cpuSeconds / 4) << name;
    EXPECT_FALSE(CExtMgr::LastLoadTooLarge()) << name;
    // The flag belongs to that one call.
    EXPECT_NE(BuildHost().CreateThumbnail(path, CSize(96, 96), 0, 1, 1), nullptr) << name;
  }
}

// A layout the library has to convert whole strips of (here: colour planes one after the
// other), kept in a strip of many megabytes: refused before that strip is decompressed,
// where the same picture in ordinary strips loads.
TEST(PixlaneBombs, TiffStripsTooLargeToConvertAreRefused) {
  TempDir dir;
  for (const char* rows : {"5000", "16"}) {
    const fs::path file = dir / (std::string("planes-") + rows + ".tif");
    ASSERT_TRUE(kv::test::Run("convert -size 5000x5000 xc:black -type TrueColor -interlace Plane -compress Zip "
                              "-define tiff:rows-per-strip=" + std::string(rows) + " " + file.string()));
  }
  std::unique_ptr<CPictureInfo> mask, refused;
  const Cost cost = Measure([&] { refused = BuildHost().LoadFile((dir / "planes-5000.tif").string(), mask); });
  EXPECT_EQ(refused, nullptr);
  if (cost.peakGrowthMb >= 0) EXPECT_LT(cost.peakGrowthMb, 24);
  const auto banded = BuildHost().LoadFile((dir / "planes-16.tif").string(), mask);
  ASSERT_NE(banded, nullptr);
  EXPECT_EQ(banded->GetWidth(), 5000);
}

TEST(PixlaneBombs, PixelLimitComesFromTheProfile) {
  EXPECT_EQ(kv::pixlane::DecodePixelLimit(), kv::pixlane::kDefaultDecodePixelLimit);
  auto& settings = kv::SettingsStore::Instance();
  settings.WriteProfileInt(kv::pixlane::kPixelLimitSection, kv::pixlane::kPixelLimitEntry, 1);
  kv::pixlane::LoadDecodePixelLimit();
  EXPECT_EQ(kv::pixlane::DecodePixelLimit(), 1'000'000u);
  TempDir dir;
  ASSERT_TRUE(kv::test::Run("convert -size 1100x1000 xc:blue PNG24:" + (dir / "a.png").string()));
  kv::pixlane::Raster raster;
  const std::string bytes = ReadFile(dir / "a.png");
  EXPECT_FALSE(kv::pixlane::DecodePng(
      kv::pixlane::Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), raster));
  settings.WriteProfileInt(kv::pixlane::kPixelLimitSection, kv::pixlane::kPixelLimitEntry, 0);
  kv::pixlane::LoadDecodePixelLimit();
  EXPECT_EQ(kv::pixlane::DecodePixelLimit(), kv::pixlane::kDefaultDecodePixelLimit);
  EXPECT_TRUE(kv::pixlane::DecodePng(
      kv::pixlane::Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), raster));
}

}  // namespace
