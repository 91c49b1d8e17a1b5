// What Pixlane writes: read back by ImageMagick with the same pixels at every depth the
// formats offer, transparency kept where the format can hold it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/TransPicture.h"
#include "tests/plugins/PluginTestSupport.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

struct WriteCase {
  const char* extension;
  int bits;       // asked for; 0 keeps the picture's depth
  int written;    // the depth the file holds
  int tolerance;  // per channel
  // ImageMagick reads 1-bit PCX files inverted whatever their palette says (0 as white),
  // unlike Pillow and the format's other readers; that one file is checked with Pillow.
  bool pillow = false;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.extension << "@" << c.bits; }

// 16-bit channels have five bits, which the readers widen with their own rounding.
const WriteCase kWrites[] = {
    {"bmp", 1, 1, 0},   {"bmp", 4, 4, 0},   {"bmp", 8, 8, 0},   {"bmp", 16, 16, 1}, {"bmp", 24, 24, 0},
    {"bmp", 32, 32, 0}, {"bmp", 0, 24, 0},  {"pcx", 1, 1, 0, true},   {"pcx", 4, 4, 0},   {"pcx", 8, 8, 0},
    {"pcx", 24, 24, 0}, {"png", 1, 1, 0},   {"png", 4, 4, 0},   {"png", 8, 8, 0},   {"png", 24, 24, 0},
    {"gif", 8, 8, 0},   {"gif", 0, 8, 0},   {"cur", 1, 1, 0},   {"cur", 4, 4, 0},   {"cur", 8, 8, 0},
    {"cur", 24, 24, 0}, {"jpg", 24, 24, 6}, {"jpeg", 0, 24, 6},
};

std::unique_ptr<CPictureInfo> Source() {
  return MakePicture24(kSourceWidth, kSourceHeight, [](int x, int y) {
    const uint32_t c = SourceColor(x, y);
    return RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  });
}

std::unique_ptr<CPictureInfo> AtDepth(const CPictureInfo& p, int bits) {
  return p.Trim(CRect(0, 0, p.GetWidth(), std::abs(p.GetHeight())), bits);
}

class Writes : public ::testing::TestWithParam<WriteCase> {};

// The pixels a save at `bits` should hold: the picture converted for the deeper depths;
// at the indexed depths the colours are reduced with a palette of the saver's own
// choosing, so what counts there is that every reader sees the same pixels, which our
// own reading of the file gives.
std::vector<uint32_t> ExpectedPixels(const CPictureInfo& source, int written, const CPictureInfo& readBack) {
  return written <= 8 ? PixelsOf(readBack) : PixelsOf(*AtDepth(source, written));
}

TEST_P(Writes, ImageMagickReadsTheSamePixels) {
  const WriteCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir / (std::string("out.") + c.extension);
  auto source = Source();
  ASSERT_EQ(BuildHost().SaveFile(source.get(), file.string(), c.bits, 2), 1);

  std::unique_ptr<CPictureInfo> mask;
  auto back = BuildHost().LoadFile(file.string(), mask);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBitCount(), c.written);
  EXPECT_EQ(mask, nullptr);
  const std::vector<uint32_t> expected = ExpectedPixels(*source, c.written, *back);
  EXPECT_LE(MaxChannelDifference(c.pillow ? PillowRgb(file) : MagickPixels(file), expected), c.tolerance);
  EXPECT_LE(MaxChannelDifference(PixelsOf(*back), expected), c.tolerance);
  // The source's 240 colours fit an 8-bit palette and are kept exactly.
  if (c.written == 8) EXPECT_EQ(PixelsOf(*back), PixelsOf(*source));
}

INSTANTIATE_TEST_SUITE_P(Pixlane, Writes, ::testing::ValuesIn(kWrites), [](const auto& info) {
  return std::string(info.param.extension) + "_" + std::to_string(info.param.bits);
});

TEST(PixlaneWrite, DepthsTheFormatCannotWriteAreRefused) {
  TempDir dir;
  auto source = Source();
  EXPECT_EQ(BuildHost().SaveFile(source.get(), (dir / "a.jpg").string(), 8, 2), kv::plugin::kSaveBadDepth);
  EXPECT_EQ(BuildHost().SaveFile(source.get(), (dir / "a.gif").string(), 24, 2), kv::plugin::kSaveBadDepth);
  EXPECT_EQ(BuildHost().SaveFile(source.get(), (dir / "a.png").string(), 7, 2), kv::plugin::kSaveBadDepth);
  auto big = MakePicture24(300, 2, [](int, int) { return RGB(1, 2, 3); });
  EXPECT_EQ(BuildHost().SaveFile(big.get(), (dir / "a.cur").string(), 24, 0), kv::plugin::kSaveTooLarge);
  EXPECT_FALSE(fs::exists(dir / "a.jpg"));
  EXPECT_FALSE(fs::exists(dir / "a.cur"));
}

TEST(PixlaneWrite, AFailedSaveLeavesTheOldFile) {
  TempDir dir;
  const fs::path file = dir / "keep.jpg";
  WriteFile(file, "old");
  auto source = Source();
  EXPECT_NE(BuildHost().SaveFile(source.get(), file.string(), 8, 2), 1);
  EXPECT_EQ(ReadFile(file), "old");
  fs::create_directories(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0)  // root writes anywhere
    EXPECT_EQ(BuildHost().SaveFile(source.get(), (dir / "locked" / "a.bmp").string(), 24, 0),
              kv::plugin::kSaveWriteFailed);
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(PixlaneWrite, DamagedPicturesAreNotWritten) {
  TempDir dir;
  CPictureInfo empty;
  EXPECT_EQ(BuildHost().SaveFile(&empty, (dir / "a.bmp").string(), 0, 0), kv::plugin::kSaveBadPicture);
  kv::GlobalMemory data;
  unsigned long size = 0;
  EXPECT_EQ(BuildHost().SaveFileInMemory(&empty, "png", 0, 2, data, size), 0);
  EXPECT_TRUE(data.IsNull());
}

// A picture white in its first five columns and a mask black there.
void MakeTransparentSource(CTransPicture& t) {
  t.m_pImage = MakePicture24(kSourceWidth, kSourceHeight, [](int x, int y) {
    const uint32_t c = x < 5 ? 0xFFFFFF : SourceColor(x, y);
    return RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
  });
  t.m_pMask = MakeDib(kSourceWidth, kSourceHeight, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  for (int y = 0; y < kSourceHeight; ++y)
    for (int x = 5; x < kSourceWidth; ++x)
      t.m_pMask->GetBits()[size_t(kSourceHeight - 1 - y) * t.m_pMask->GetBytesPerLine() + size_t(x / 8)] |=
          uint8_t(0x80 >> (x % 8));
}

struct TransCase {
  const char* extension;
  int bits;
};
void PrintTo(const TransCase& c, std::ostream* os) { *os << c.extension << "@" << c.bits; }

class TransparentWrites : public ::testing::TestWithParam<TransCase> {};

TEST_P(TransparentWrites, MaskBecomesTheFilesTransparency) {
  const TransCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir / (std::string("clear.") + c.extension);
  CTransPicture t;
  MakeTransparentSource(t);
  ASSERT_EQ(BuildHost().SaveTransPicture(&t, file.string(), c.bits, 0), 1);

  // Our own reading gives the mask back, black exactly there, and white under it.
  std::unique_ptr<CPictureInfo> mask;
  auto back = BuildHost().LoadFile(file.string(), mask);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(mask, nullptr);

  const std::vector<uint8_t> alpha = MagickAlpha(file);
  ASSERT_EQ(alpha.size(), size_t(kSourceWidth * kSourceHeight));
  const std::vector<uint32_t> colors = MagickPixels(file);
  const std::vector<uint32_t> expected = ExpectedPixels(*t.m_pImage, c.bits, *back);
  for (int y = 0; y < kSourceHeight; ++y)
    for (int x = 0; x < kSourceWidth; ++x) {
      const size_t i = size_t(y) * kSourceWidth + size_t(x);
      ASSERT_EQ(alpha[i], x < 5 ? 0 : 255) << x << "," << y;
      if (x >= 5) ASSERT_EQ(colors[i], expected[i]) << x << "," << y;
    }
  const std::vector<uint32_t> maskPixels = PixelsOf(*mask), pixels = PixelsOf(*back);
  for (int y = 0; y < kSourceHeight; ++y)
    for (int x = 0; x < kSourceWidth; ++x) {
      const size_t i = size_t(y) * kSourceWidth + size_t(x);
      ASSERT_EQ(maskPixels[i], x < 5 ? 0u : 0xFFFFFFu) << x << "," << y;
      if (x < 5) ASSERT_EQ(pixels[i], 0xFFFFFFu) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Pixlane, TransparentWrites,
                         ::testing::Values(TransCase{"png", 24}, TransCase{"png", 8}, TransCase{"png", 4},
                                           TransCase{"png", 1}, TransCase{"gif", 8}, TransCase{"cur", 24},
                                           TransCase{"cur", 8}),
                         [](const auto& info) {
                           return std::string(info.param.extension) + "_" + std::to_string(info.param.bits);
                         });

TEST(PixlaneWrite, FormatsWithoutTransparencyWriteThePictureAlone) {
  TempDir dir;
  CTransPicture t;
  MakeTransparentSource(t);
  for (const char* name : {"a.jpg", "a.bmp", "a.pcx"}) {
    const fs::path file = dir / name;
    ASSERT_EQ(BuildHost().SaveTransPicture(&t, file.string(), 24, 2), 1) << name;
    std::unique_ptr<CPictureInfo> mask;
    EXPECT_NE(BuildHost().LoadFile(file.string(), mask), nullptr) << name;
    EXPECT_EQ(mask, nullptr) << name;
  }
  CTransPicture half;
  half.m_pImage = Source();
  EXPECT_EQ(BuildHost().SaveTransPicture(&half, (dir / "b.png").string(), 24, 0), kv::plugin::kSaveBadPicture);
  EXPECT_EQ(BuildHost().SaveTransPicture(nullptr, (dir / "b.png").string(), 24, 0), 0);
}

}  // namespace
