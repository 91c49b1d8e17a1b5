// Converting regions of packed bitmaps: result formats, orientation, colour rules,
// palette reduction and sharpening.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/BitmapConversion.h"
#include "foundation/PictureInfo.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::MakeDib;
using kv::test::MakePicture24;

// Gives each pixel of a small picture its own colour, so that a misplaced one is noticed. Red
// stays below 256 up to x = 6 (241) and green up to y = 4 (242).
COLORREF Unique(int x, int y) { return RGB(x * 40 + 1, y * 60 + 2, 7); }

// A converted block as a picture (full-height results only).
std::unique_ptr<CPictureInfo> AsPicture(const kv::GlobalMemory& m) {
  if (m.IsNull()) return nullptr;
  // SetBlock takes over a heap array, while the GlobalMemory keeps its own block, so the bytes are
  // copied.
  std::unique_ptr<uint8_t[]> block(new uint8_t[m.Size()]);
  std::memcpy(block.get(), m.Data(), m.Size());
  auto p = std::make_unique<CPictureInfo>();
  // A block that SetBlock refuses looks to the tests like a failed conversion: a null picture.
  if (!p->SetBlock(std::move(block), int(m.Size()))) return nullptr;
  return p;
}

int Count(const CPictureInfo& p, const DibConvertOptions* o, int method) {
  return GetConvertedColorCount(p.GetInfoHeader(), size_t(p.GetSize()), o, method);
}

TEST(BitmapConversion, ResultFormats) {
  auto rgb = MakePicture24(2, 2, Unique);
  // 16 entries, unlike the 240 and 256 of the converter's own palettes, so a palette that was kept
  // can be told from a new one.
  auto pal = MakeDib(2, 2, 8, std::vector<RGBQUAD>(16));
  DibConvertOptions o;
  // The count is the palette size of the result; 0 stands for true colour without a palette and -1
  // for a conversion that is refused. In modes 0 to 3 the palette picture keeps its 16 entries as
  // long as sharpening is off. With sharpening it gets the same results as the true-colour one,
  // for example 240 for both in mode 3 with method 0.
  const struct {
    int mode;
    bool sharpen;
    int method;
    int fromTrueColour, fromPalette;
  } cases[] = {
      {0, false, 0, 256, 16}, {1, false, 2, 256, 16}, {1, true, 0, 256, 256}, {2, false, 0, 240, 16},
      {2, false, 1, 240, 16}, {2, false, 2, 0, 16},   {2, false, 3, -1, 16},  {3, false, 0, 240, 16},
      {3, false, 1, 0, 16},   {3, false, 2, 0, 16},   {3, true, 0, 240, 240}, {3, true, 1, 0, 0},
      {3, true, 3, -1, -1},   {4, false, 0, -1, -1},
  };
  for (const auto& c : cases) {
    o.colorMode = c.mode;
    o.sharpen = c.sharpen;
    EXPECT_EQ(Count(*rgb, &o, c.method), c.fromTrueColour) << c.mode << " " << c.sharpen << " " << c.method;
    EXPECT_EQ(Count(*pal, &o, c.method), c.fromPalette) << c.mode << " " << c.sharpen << " " << c.method;
  }
  // Null options give the same counts as mode 2 without sharpening.
  EXPECT_EQ(Count(*rgb, nullptr, 0), 240);
  EXPECT_EQ(Count(*rgb, nullptr, 2), 0);
  EXPECT_EQ(Count(*pal, nullptr, 0), 16);
  // A 16-bit source is refused.
  EXPECT_EQ(Count(*MakeDib(2, 2, 16), nullptr, 0), -1);
}

TEST(BitmapConversion, KeepsAndScalesWithoutOptions) {
  auto p = MakePicture24(3, 2, Unique);
  // Method 2 keeps true colour, so pixels can be compared without palette rounding. The two
  // numbers after the size are the first row and the number of rows, here the whole height.
  auto same = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 2, CRect(0, 0, 3, 2), 3, 2, nullptr,
                                   0, 2, 0, 0));
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->IsEqual(*p));
  auto doubled = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 4, CRect(0, 0, 3, 2), 6, 4,
                                      nullptr, 0, 2, 0, 0));
  ASSERT_NE(doubled, nullptr);
  // Doubling repeats pixels instead of blending them: (5, 3) comes from (2, 1).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(doubled->GetPixel(CPoint(x, y)), Unique(x / 2, y / 2));
  // The region's right and bottom edges are exclusive: columns 1 and 2 of row 1 give a 2 x 1
  // result, whose second pixel is source (2, 1).
  auto part = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 1, CRect(1, 1, 3, 2), 2, 1, nullptr,
                                   0, 2, 0, 0));
  EXPECT_EQ(part->GetPixel(CPoint(1, 0)), Unique(2, 1));
}

TEST(BitmapConversion, Orientations) {
  auto p = MakePicture24(3, 2, Unique);
  DibConvertOptions o;
  o.colorMode = 2;
  o.quarterTurns = 1;
  // A quarter turn swaps width and height, so the 3 x 2 region is requested as 2 x 3.
  auto turned = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 3, CRect(0, 0, 3, 2), 2, 3, &o, 0,
                                     2, 0, 0));
  ASSERT_NE(turned, nullptr);
  // Rotate counts in tenths of a degree, so 900 is one quarter turn.
  EXPECT_TRUE(turned->IsEqual(*p->Rotate(900, 0)));
  // The options are reused, so the turn has to be taken back before mirroring is tested alone.
  o.quarterTurns = 0;
  o.mirrorH = true;
  auto mirrored = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 2, CRect(0, 0, 3, 2), 3, 2, &o,
                                       0, 2, 0, 0));
  EXPECT_TRUE(mirrored->IsEqual(*p->Flip(1)));
  o.mirrorV = true;  // code 12: both mirrors is not one of the codes and keeps the region
  auto kept = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 2, CRect(0, 0, 3, 2), 3, 2, &o, 0,
                                   2, 0, 0));
  EXPECT_TRUE(kept->IsEqual(*p));
}

TEST(BitmapConversion, ColourRules) {
  auto p = MakePicture24(3, 1, [](int x, int) { return x == 0 ? RGB(255, 255, 255) : x == 1 ? RGB(0, 0, 0) : RGB(255, 0, 0); });
  DibConvertOptions o;
  o.colorMode = 0;  // threshold at half brightness
  // The last two arguments are the colours given to dark and to bright pixels.
  auto t = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 1, CRect(0, 0, 3, 1), 3, 1, &o, 0, 0,
                                RGB(0, 0, 200), RGB(250, 250, 0)));
  ASSERT_NE(t, nullptr);
  // The result holds palette indices; a 24-bit copy gives colours to compare.
  auto t24 = t->Scale(CSize(3, 1), 24, 0);
  EXPECT_EQ(t24->GetPixel(CPoint(0, 0)), RGB(250, 250, 0));
  EXPECT_EQ(t24->GetPixel(CPoint(1, 0)), RGB(0, 0, 200));
  EXPECT_EQ(t24->GetPixel(CPoint(2, 0)), RGB(0, 0, 200));  // red: 0.3 of full brightness

  o.colorMode = 1;
  auto g = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 1, CRect(0, 0, 3, 1), 3, 1, &o, 0, 0, 0, 0));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->IsGrayscale(true));
  // In the grey palette the index is the brightness itself, so indices can be checked directly.
  EXPECT_EQ(kv::test::Index8(*g, 0, 0), 255);
  EXPECT_EQ(kv::test::Index8(*g, 2, 0), 77);  // 0.3 * 255 + 0.5

  o.colorMode = 2;
  // Brightness is added as a share of 255: black rises by 0.2 * 255 = 51 in each channel.
  o.brightness = 0.2f;
  auto b = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 1, CRect(0, 0, 3, 1), 3, 1, &o, 0, 2, 0, 0));
  EXPECT_EQ(b->GetPixel(CPoint(1, 0)), RGB(51, 51, 51));
}

TEST(BitmapConversion, CubeReduction) {
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  // The indices follow red + 6 * green + 48 * blue with 6, 8 and 5 levels, 240 entries together.
  // Full red is 5, full blue 4 * 48 = 192, and white 5 + 42 + 192 = 239.
  const int indices[] = {0, 5, 4 * 48, 239};
  auto p = MakePicture24(4, 1, [&](int x, int) { return colours[x]; });
  auto r = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 1, CRect(0, 0, 4, 1), 4, 1, nullptr, 0,
                                0, 0, 0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetInfoHeader()->biClrUsed, 240u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(kv::test::Index8(*r, x, 0), indices[x]) << x;

  // A mid grey field dithers between neighbouring levels with the right average.
  auto grey = MakePicture24(64, 8, [](int, int) { return RGB(128, 128, 128); });
  auto d = AsPicture(ConvertDib(grey->GetInfoHeader(), size_t(grey->GetSize()), 0, 8, CRect(0, 0, 64, 8), 64, 8,
                                nullptr, 0, 0, 0, 0));
  auto d24 = d->Scale(CSize(64, 8), 24, 0);
  double sum = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) sum += GetRValue(d24->GetPixel(CPoint(x, y)));
  // 512 is the number of pixels, 64 * 8. A single dithered pixel may lie well off 128, so just the
  // mean is held to within 4.
  EXPECT_NEAR(sum / 512, 128, 4);
}

TEST(BitmapConversion, BandsAndDamagedSources) {
  auto p = MakePicture24(4, 4, Unique);
  // Asks for two of the four rows, starting at row 1, so rows 1 and 2.
  kv::GlobalMemory band = ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 1, 2, CRect(0, 0, 4, 4), 4, 4,
                                     nullptr, 0, 2, 0, 0);
  ASSERT_FALSE(band.IsNull());
  BITMAPINFOHEADER h;
  std::memcpy(&h, band.Data(), 40);
  // The header still names the full height although the block holds two rows. Code that trusts
  // biHeight would read past the end of a band, so the number of rows has to be known from the
  // call.
  EXPECT_EQ(h.biHeight, 4);
  // A 40-byte header, no palette, and two rows of 4 * 3 = 12 bytes, which need no padding.
  EXPECT_EQ(band.Size(), 40u + 2 * 12);
  const uint8_t* lastBandRow = band.Data() + 40;  // rows stored bottom-up: row 2 first
  EXPECT_EQ(RGB(lastBandRow[2], lastBandRow[1], lastBandRow[0]), Unique(0, 2));

  std::string damaged(reinterpret_cast<const char*>(p->GetInfoHeader()), size_t(p->GetSize()));
  damaged[14] = 3;  // planes
  EXPECT_TRUE(ConvertDib(reinterpret_cast<const BITMAPINFOHEADER*>(damaged.data()), damaged.size(), 0, 4,
                         CRect(0, 0, 4, 4), 4, 4, nullptr, 0, 2, 0, 0)
                  .IsNull());
  // A size one byte short of the whole picture must give a null result.
  EXPECT_TRUE(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()) - 1, 0, 4, CRect(0, 0, 4, 4), 4, 4, nullptr, 0, 2,
                         0, 0)
                  .IsNull());
  // The region lies wholly outside the 4 x 4 picture.
  EXPECT_TRUE(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 4, CRect(10, 10, 20, 20), 4, 4, nullptr, 0, 2,
                         0, 0)
                  .IsNull());
  // The first row asked for, 5, is past the end of a result four rows high.
  EXPECT_TRUE(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 5, 4, CRect(0, 0, 4, 4), 4, 4, nullptr, 0, 2, 0, 0)
                  .IsNull());
}

TEST(BitmapConversion, Sharpening) {
  auto flat = MakePicture24(9, 9, [](int, int) { return RGB(100, 100, 100); });
  // SharpenDib works in place, so it gets a copy and the original stays for comparison.
  auto copy = flat->Clone();
  SharpenDib(copy->GetInfoHeader(), size_t(copy->GetSize()), 0, 9, 1.5f, 2);
  // In an even field no pixel differs from its surroundings, so there is nothing to amplify,
  // whatever the amount.
  EXPECT_TRUE(copy->IsEqual(*flat));

  auto edge = MakePicture24(10, 3, [](int x, int) { return x < 5 ? RGB(100, 100, 100) : RGB(200, 200, 200); });
  auto unchanged = edge->Clone();
  // Amount 0 must leave even a hard edge as it is.
  SharpenDib(unchanged->GetInfoHeader(), size_t(unchanged->GetSize()), 0, 3, 0.0f, 1);
  EXPECT_TRUE(unchanged->IsEqual(*edge));
  SharpenDib(edge->GetInfoHeader(), size_t(edge->GetSize()), 0, 3, 1.0f, 1);
  EXPECT_LT(GetRValue(edge->GetPixel(CPoint(4, 1))), 100);  // overshoot on both sides
  EXPECT_GT(GetRValue(edge->GetPixel(CPoint(5, 1))), 200);
  // Pixels 4 and 5 touch the edge between 100 and 200; pixel 0 is too far from it to change.
  EXPECT_EQ(GetRValue(edge->GetPixel(CPoint(0, 1))), 100);

  // Sharpening inside the conversion of a true-colour picture.
  auto p = MakePicture24(10, 3, [](int x, int) { return x < 5 ? RGB(100, 100, 100) : RGB(200, 200, 200); });
  DibConvertOptions o;
  // Mode 3 with method 2 yields true colour, so the overshoot can be read straight from the
  // pixels.
  o.colorMode = 3;
  o.sharpen = true;
  o.sharpenAmount = 1.0f;
  auto s = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 3, CRect(0, 0, 10, 3), 10, 3, &o, 1, 2,
                                0, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_LT(GetRValue(s->GetPixel(CPoint(4, 1))), 100);
  // The same options with method 0 still end in the 240-entry palette, so sharpening does not
  // force a true-colour result.
  auto s240 = AsPicture(ConvertDib(p->GetInfoHeader(), size_t(p->GetSize()), 0, 3, CRect(0, 0, 10, 3), 10, 3, &o, 1,
                                   0, 0, 0));
  ASSERT_NE(s240, nullptr);
  EXPECT_EQ(s240->GetInfoHeader()->biClrUsed, 240u);
}

}  // namespace
