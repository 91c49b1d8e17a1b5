// Packed bitmaps drawn through StretchDIBits and SetDIBitsToDevice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "tests/platform/GfxTestCanvas.h"

namespace kv {
namespace {

using test::Canvas;

constexpr COLORREF R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255), W = RGB(255, 255, 255),
                   K = RGB(0, 0, 0), Y = RGB(255, 255, 0);

// A packed bitmap in one block, as pictures hold them: header, colour table, rows.
struct PackedDib {
  std::vector<uint8_t> block;
  size_t bitsOffset = 0;
  // Points into the block and is computed on each call, so a copied bitmap refers to its own data.
  // The pointer is valid only while this object lives and its block is not resized.
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
  const void* Bits() const { return block.data() + bitsOffset; }
};

// Builds a bitmap of `rows` (top-down as seen) at the given depth. 1, 4 and 8 bits use
// a colour table of the distinct colours; 16 bits 5-5-5; 32 bits with masks.
PackedDib MakeDib(const std::vector<std::vector<COLORREF>>& rows, int bitCount, bool topDown = false) {
  // The rows must not be empty and must all be as long as the first.
  const int h = int(rows.size()), w = int(rows[0].size());
  std::vector<COLORREF> table;
  if (bitCount <= 8)
    for (const auto& r : rows)
      for (COLORREF c : r)
        if (std::find(table.begin(), table.end(), c) == table.end()) table.push_back(c);
  // A negative height marks rows stored from the top down. The number of table colours is given
  // explicitly and is 0 at the depths that have no table.
  BITMAPINFOHEADER hdr{40, w, topDown ? -h : h, 1, uint16_t(bitCount),
                       bitCount == 32 ? uint32_t(BI_BITFIELDS) : uint32_t(BI_RGB), 0, 0, 0,
                       uint32_t(table.size()), 0};
  // Rows are padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits, (72 + 31) /
  // 32 = 3 words, so 12 bytes instead of 9.
  const size_t stride = ((size_t(w) * bitCount + 31) / 32) * 4;
  PackedDib dib;
  // Between header and rows lie four bytes per table colour, or three 4-byte masks at 32 bits, or
  // nothing.
  const size_t extra = bitCount <= 8 ? table.size() * 4 : (bitCount == 32 ? 12 : 0);
  dib.bitsOffset = 40 + extra;
  dib.block.assign(dib.bitsOffset + stride * h, 0);
  std::memcpy(dib.block.data(), &hdr, 40);
  uint8_t* p = dib.block.data() + 40;
  for (COLORREF c : table) {
    // Table entries hold blue first, the reverse of a COLORREF, so the colour cannot be copied as
    // it is.
    RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    std::memcpy(p, &q, 4);
    p += 4;
  }
  if (bitCount == 32) {
    // Masks in an unusual order to prove they are honoured: blue high, red low.
    const uint32_t masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    // At 32 bits the table is empty, so p still points right behind the header, where the masks
    // belong.
    std::memcpy(p, masks, 12);
  }
  for (int y = 0; y < h; ++y) {
    // Without topDown the last row seen is stored first: of two rows, row 0 goes to place 1.
    const int stored = topDown ? y : h - 1 - y;
    uint8_t* row = dib.block.data() + dib.bitsOffset + stride * stored;
    for (int x = 0; x < w; ++x) {
      const COLORREF c = rows[y][x];
      // Meaningful only up to 8 bits. At greater depths the table is empty, the index is 0 and
      // goes unused.
      const int index = int(std::find(table.begin(), table.end(), c) - table.begin());
      switch (bitCount) {
        // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7. The index must be 0 or
        // 1, which limits the picture to two colours. Combining with OR relies on the block having
        // been zeroed.
        case 1: row[x / 8] |= uint8_t(index << (7 - x % 8)); break;
        // The left pixel of each pair takes the high four bits.
        case 4: row[x / 2] |= uint8_t(x % 2 ? index : index << 4); break;
        case 8: row[x] = uint8_t(index); break;
        case 16: {
          // Keeps the top five bits of each channel, red highest. Channels of 0 and 255 become 0
          // and 31, so pure colours can come back unchanged; other values may lose their low bits.
          uint16_t v = uint16_t(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
          std::memcpy(row + 2 * x, &v, 2);
          break;
        }
        case 24:
          row[3 * x] = GetBValue(c);
          row[3 * x + 1] = GetGValue(c);
          row[3 * x + 2] = GetRValue(c);
          break;
        case 32: {
          // Must agree with the masks written above: red in the low byte, blue in the third.
          uint32_t v = uint32_t(GetRValue(c)) | (uint32_t(GetGValue(c)) << 8) | (uint32_t(GetBValue(c)) << 16);
          std::memcpy(row + 4 * x, &v, 4);
          break;
        }
      }
    }
  }
  return dib;
}

// Returns rows from the top down, the layout MakeDib takes, so a result compares directly with the
// source picture.
std::vector<std::vector<COLORREF>> Read(const Canvas& c, int x0, int y0, int w, int h) {
  std::vector<std::vector<COLORREF>> out(h, std::vector<COLORREF>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[y][x] = c.At(x0 + x, y0 + y);
  return out;
}

// Six different colours, so a swapped row, column or channel changes the result.
const std::vector<std::vector<COLORREF>> kPicture = {{W, K, Y}, {R, G, B}};

TEST(StretchDIBits, EveryDepthDrawsTheSamePicture) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    // One bit holds two colours only.
    const auto picture = bits == 1 ? std::vector<std::vector<COLORREF>>{{W, K, W}, {K, K, W}} : kPicture;
    for (bool topDown : {false, true}) {
      PackedDib dib = MakeDib(picture, bits, topDown);
      // The canvas is larger than the picture and has a grey that the picture lacks. The corners
      // checked below lie outside the target, which covers columns 1 to 3 and rows 1 to 2.
      Canvas canvas(5, 4, RGB(7, 7, 7));
      EXPECT_EQ(canvas.dc.StretchDIBits(1, 1, 3, 2, 0, 0, 3, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
      EXPECT_EQ(Read(canvas, 1, 1, 3, 2), picture) << "top-down " << topDown;
      EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7));
      EXPECT_EQ(canvas.At(4, 3), RGB(7, 7, 7));
    }
  }
}

TEST(StretchDIBits, SourceRowsCountFromTheBottom) {
  PackedDib dib = MakeDib(kPicture, 24);
  Canvas canvas(3, 1);
  // Stored row 0 is the bottom row as seen.
  canvas.dc.StretchDIBits(0, 0, 3, 1, 0, 0, 3, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(Read(canvas, 0, 0, 3, 1), (std::vector<std::vector<COLORREF>>{{R, G, B}}));
  // Source row 1 from the bottom is the top row as seen. Starting at column 1 with two pixels
  // gives black and yellow.
  canvas.dc.StretchDIBits(0, 0, 2, 1, 1, 1, 2, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(Read(canvas, 0, 0, 2, 1), (std::vector<std::vector<COLORREF>>{{K, Y}}));
}

TEST(StretchDIBits, NegativeExtentsMirror) {
  PackedDib dib = MakeDib(kPicture, 24);
  // A negative extent runs back from the start point: x = 3 with width -3 covers columns 0 to 2
  // and reverses them. Negating source and destination alike cancels out, as the last case shows.
  struct Case {
    const char* name;
    int x, y, w, h;
    int sx, sy, sw, sh;
    std::vector<std::vector<COLORREF>> expected;
  } cases[] = {
      {"destination width", 3, 0, -3, 2, 0, 0, 3, 2, {{Y, K, W}, {B, G, R}}},
      {"destination height", 0, 2, 3, -2, 0, 0, 3, 2, {{R, G, B}, {W, K, Y}}},
      {"both", 3, 2, -3, -2, 0, 0, 3, 2, {{B, G, R}, {Y, K, W}}},
      {"source width", 0, 0, 3, 2, 3, 0, -3, 2, {{Y, K, W}, {B, G, R}}},
      {"source and destination width", 3, 0, -3, 2, 3, 0, -3, 2, {{W, K, Y}, {R, G, B}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(3, 2);
    EXPECT_NE(canvas.dc.StretchDIBits(c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, dib.Bits(), dib.Info(),
                                      DIB_RGB_COLORS, SRCCOPY),
              GDI_ERROR);
    EXPECT_EQ(Read(canvas, 0, 0, 3, 2), c.expected);
  }
}

TEST(StretchDIBits, StretchModes) {
  PackedDib dib = MakeDib(kPicture, 24);
  Canvas big(6, 4);
  big.dc.SetStretchBltMode(COLORONCOLOR);
  big.dc.StretchDIBits(0, 0, 6, 4, 0, 0, 3, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  // Nearest: every source pixel becomes a 2 x 2 block.
  EXPECT_EQ(Read(big, 0, 0, 6, 4), (std::vector<std::vector<COLORREF>>{
                                       {W, W, K, K, Y, Y}, {W, W, K, K, Y, Y}, {R, R, G, G, B, B}, {R, R, G, G, B, B}}));

  // Each target pixel covers one white and one black source pixel, so the average is 127.5. The
  // tolerance of 1 allows rounding either way.
  PackedDib bw = MakeDib({{W, K, K, W}}, 24);
  Canvas small(2, 1);
  small.dc.SetStretchBltMode(HALFTONE);
  small.dc.StretchDIBits(0, 0, 2, 1, 0, 0, 4, 1, bw.Bits(), bw.Info(), DIB_RGB_COLORS, SRCCOPY);
  // Halftone averages what a destination pixel covers.
  for (int x = 0; x < 2; ++x) {
    const COLORREF c = small.At(x, 0);
    EXPECT_NEAR(GetRValue(c), 128, 1);
    EXPECT_EQ(GetRValue(c), GetBValue(c));
  }
  small.dc.SetStretchBltMode(COLORONCOLOR);
  small.dc.StretchDIBits(0, 0, 2, 1, 0, 0, 4, 1, bw.Bits(), bw.Info(), DIB_RGB_COLORS, SRCCOPY);
  // Without averaging, the result must be one of the source colours. Which neighbour is picked is
  // left open.
  EXPECT_TRUE(small.At(0, 0) == W || small.At(0, 0) == K);
}

// The whole canvas as 32-bit rows, read in one go.
std::vector<uint32_t> AllPixels(const Canvas& c) {
  const int w = c.bitmap.Width(), h = c.bitmap.Height();
  // The negative height asks for rows from the top down. At 32 bits a row needs no padding, so
  // width times height values are exactly enough.
  BITMAPINFOHEADER format{40, w, -h, 1, 32, uint32_t(BI_RGB), 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  EXPECT_EQ(c.bitmap.GetDIBits(0, h, pixels.data(), format), h);
  return pixels;
}

// Seven by five pixels, each of another colour.
std::vector<std::vector<COLORREF>> SevenByFive() {
  std::vector<std::vector<COLORREF>> picture(5, std::vector<COLORREF>(7));
  // Red grows with x and green with y, up to 240 each, so neither wraps and the pair alone makes
  // every pixel distinct.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) picture[y][x] = RGB(x * 40, y * 60, (x * y * 23) & 0xFF);
  return picture;
}

// A stretch over a large area reaches the device in parts; every row of it is the row the
// same stretch gives when it is clipped to a strip of a few rows around it.
TEST(StretchDIBits, LargeStretchesGiveThePixelsOfTheirParts) {
  const auto picture = SevenByFive();
  const PackedDib dib = MakeDib(picture, 24);
  // The size is a multiple of the strip height, so 22 strips cover the canvas without gap or
  // overlap.
  constexpr int kSize = 1100, kStrip = 50;
  struct Case {
    const char* name;
    int mode;
    bool mirrored;
  } cases[] = {{"nearest", COLORONCOLOR, false}, {"halftone", HALFTONE, false}, {"halftone, upside down", HALFTONE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto draw = [&](Canvas& canvas) {
      canvas.dc.SetStretchBltMode(c.mode);
      // Upside down means starting at the bottom edge with a negative height. The result counts
      // source rows, 5, however large the target is.
      EXPECT_EQ(canvas.dc.StretchDIBits(0, c.mirrored ? kSize : 0, kSize, c.mirrored ? -kSize : kSize, 0, 0, 7, 5,
                                        dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY),
                5);
    };
    Canvas whole(kSize, kSize);
    draw(whole);
    Canvas strips(kSize, kSize);
    for (int top = 0; top < kSize; top += kStrip) {
      CRgn strip;
      strip.CreateRectRgn(0, top, kSize, top + kStrip);
      strips.dc.SelectClipRgn(&strip);
      // The whole stretch is requested again for every strip, and only the clip changes.
      // Stretching a part of the source instead could place the sampling differently.
      draw(strips);
    }
    // Compared as a plain truth value, so a failure does not print more than a million pixels.
    EXPECT_TRUE(AllPixels(whole) == AllPixels(strips));
  }
}

// A plain copy onto a bitmap inside a rectangular clip is written straight into the
// bitmap's rows: the same pixels as through the painter (which a clip with a hole in it
// takes), and nothing outside the clip.
TEST(StretchDIBits, APlainCopyGivesWhatThePainterGivesInsideItsClip) {
  const auto picture = SevenByFive();
  const PackedDib dib = MakeDib(picture, 24);
  constexpr int kW = 60, kH = 40;
  // The hole is a single pixel, (20, 10), because right and bottom are exclusive. That is enough
  // to make the clip no longer a rectangle.
  const CRect clip(5, 4, 50, 33), hole(20, 10, 21, 11);
  for (const int mode : {COLORONCOLOR, HALFTONE})
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << mode << (mirrored ? " mirrored" : ""));
      const auto draw = [&](Canvas& canvas) {
        canvas.dc.SetStretchBltMode(mode);
        EXPECT_EQ(canvas.dc.StretchDIBits(mirrored ? kW : 0, 0, mirrored ? -kW : kW, kH, 0, 0, 7, 5, dib.Bits(),
                                          dib.Info(), DIB_RGB_COLORS, SRCCOPY),
                  5);
      };
      Canvas straight(kW, kH, Y), painted(kW, kH, Y);
      straight.dc.IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
      draw(straight);
      CRgn inside, gap, holed;
      inside.CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
      gap.CreateRectRgn(hole.left, hole.top, hole.right, hole.bottom);
      // CombineRgn stores its result in an existing region, so an empty one is created first.
      holed.CreateRectRgn(0, 0, 0, 0);
      holed.CombineRgn(&inside, &gap, RGN_DIFF);
      painted.dc.SelectClipRgn(&holed);
      draw(painted);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const CPoint at(x, y);
          if (!clip.PtInRect(at)) {
            ASSERT_EQ(straight.At(x, y), Y) << x << "," << y;
            ASSERT_EQ(painted.At(x, y), Y) << x << "," << y;
          } else if (hole.PtInRect(at)) {
            // The hole is part of the other canvas's clip, so only the painted canvas is expected
            // to keep the background here.
            ASSERT_EQ(painted.At(x, y), Y);
          } else {
            ASSERT_EQ(straight.At(x, y), painted.At(x, y)) << x << "," << y;
          }
        }
      // Guards against both ways being wrong alike. A source pixel spans about 8.6 columns and 8
      // rows, so (5, 4) falls into the first one, or into column 6 when mirrored. Halftone is left
      // out because it may blend colours.
      if (mode == COLORONCOLOR) EXPECT_EQ(straight.At(5, 4), picture[0][mirrored ? 6 : 0]);
    }
}

TEST(StretchDIBits, RasterOperationsApply) {
  PackedDib dib = MakeDib({{RGB(0xAA, 0x55, 0xFF)}}, 24);
  Canvas canvas(1, 1, RGB(0x0F, 0x33, 0xF0));
  canvas.dc.StretchDIBits(0, 0, 1, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCAND);
  // Each channel is ANDed separately: AA with 0F gives 0A, 55 with 33 gives 11, and FF with F0
  // gives F0.
  EXPECT_EQ(canvas.At(0, 0), RGB(0x0A, 0x11, 0xF0));
}

TEST(StretchDIBits, DamagedHeadersAreRefused) {
  PackedDib dib = MakeDib(kPicture, 24);
  Canvas canvas(3, 2, RGB(7, 7, 7));
  auto with = [&](auto change) {
    // Every change works on a fresh copy, so one broken header field never carries over to the
    // next check.
    PackedDib copy = dib;
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(copy.block.data());
    change(*hdr);
    return canvas.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, copy.Bits(), copy.Info(), DIB_RGB_COLORS, SRCCOPY);
  };
  EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biBitCount = 7; }), GDI_ERROR);
  EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biSize = 12; }), GDI_ERROR);
  EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biWidth = 0; }), GDI_ERROR);
  EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biHeight = 0; }), GDI_ERROR);
  EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }), GDI_ERROR);
  EXPECT_EQ(canvas.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, nullptr, dib.Info(), DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  // One check after all the refusals is enough, since a pixel drawn by an earlier call would still
  // show.
  EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7));
  // A source rectangle partly outside the picture draws the part that exists.
  EXPECT_NE(canvas.dc.StretchDIBits(0, 0, 6, 2, 0, 0, 6, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY),
            GDI_ERROR);
  EXPECT_EQ(Read(canvas, 0, 0, 3, 2), kPicture);
}

// A device that refuses transfers wider than a limit, as some printer drivers do.
class BandLimitedTarget : public MemoryTarget {
 public:
  // Accepts at most two columns, so the same bitmap can be refused and accepted by changing only
  // the width.
  bool AcceptsBlit(const RECT& r) const override { return r.right - r.left <= 2; }
};

TEST(StretchDIBits, RefusedTransferReportsErrorAndDrawsNothing) {
  PackedDib dib = MakeDib(kPicture, 24);
  CDC dc;
  dc.AttachTarget(std::make_unique<BandLimitedTarget>());
  CBitmap bitmap;
  bitmap.CreateBitmap(3, 2);
  dc.SelectObject(&bitmap);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  // Must come before the narrower transfer, which paints this pixel white. The bitmap is black
  // until then.
  EXPECT_EQ(bitmap.GetPixel(0, 0), K);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(bitmap.GetPixel(0, 0), W);
}

// A bitmap of a memory context is read straight from its rows, a packed bitmap through
// its format: the same pixels and rectangles give the same picture either way, copied
// 1:1, mirrored, shrunk or enlarged, one transfer after another.
TEST(StretchBlt, MemoryBitmapsGiveWhatTheSamePackedBitmapGives) {
  constexpr int kW = 9, kH = 7;
  std::vector<std::vector<COLORREF>> picture(kH, std::vector<COLORREF>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) picture[y][x] = RGB(x * 28, y * 36, (x * 7 + y * 13) * 5 & 0xFF);
  // Stored from the top down so that source rows count from the top, as they do in a memory
  // context. From the bottom up, the same sy would select other rows in the two calls.
  const PackedDib dib = MakeDib(picture, 24, true);
  Canvas source(kW, kH);
  ASSERT_EQ(source.dc.SetDIBitsToDevice(0, 0, kW, kH, 0, 0, 0, kH, dib.Bits(), dib.Info(), DIB_RGB_COLORS), kH);
  // The memory bitmap must match first, or the later comparisons would start from different
  // sources.
  ASSERT_EQ(Read(source, 0, 0, kW, kH), picture);
  struct Case {
    const char* name;
    // Mirrored cases give the far edge as the start: x = 2 + 6 with width -6 covers columns 2 to
    // 7.
    int x, y, w, h, sx, sy, sw, sh;
  } cases[] = {
      {"whole, 1:1", 3, 2, kW, kH, 0, 0, kW, kH},
      {"part, 1:1", 1, 4, 5, 3, 2, 3, 5, 3},
      {"mirrored left to right", 2 + 6, 1, -6, 4, 1, 2, 6, 4},
      {"upside down", 4, 1 + 5, 3, -5, 5, 1, 3, 5},
      {"shrunk", 0, 0, 4, 3, 1, 0, 8, 7},
      {"enlarged", 1, 1, 23, 17, 2, 1, 5, 4},
      {"enlarged, mirrored both ways", 25, 19, -22, -15, 0, 2, 6, 5},
      {"a column at a time", 6, 3, 1, kH, 4, 0, 1, kH},
  };
  Canvas fromMemory(30, 24), fromPacked(30, 24);
  fromMemory.dc.SetStretchBltMode(COLORONCOLOR);
  fromPacked.dc.SetStretchBltMode(COLORONCOLOR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both canvases are reused for all cases, so they are whitened to keep one result out of the
    // next.
    fromMemory.dc.FillSolidRect(0, 0, 30, 24, W);
    fromPacked.dc.FillSolidRect(0, 0, 30, 24, W);
    ASSERT_TRUE(fromMemory.dc.StretchBlt(c.x, c.y, c.w, c.h, &source.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
    ASSERT_EQ(fromPacked.dc.StretchDIBits(c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, dib.Bits(), dib.Info(),
                                          DIB_RGB_COLORS, SRCCOPY),
              c.sh);
    // Two blank canvases would also compare equal, so something must have been drawn.
    EXPECT_NE(fromMemory.Ink(W).right, 0);
    EXPECT_EQ(Read(fromMemory, 0, 0, 30, 24), Read(fromPacked, 0, 0, 30, 24));
  }
}

TEST(SetDIBitsToDevice, CopiesAPackedBitmapUnscaled) {
  PackedDib dib = MakeDib(kPicture, 8);
  Canvas canvas(4, 3);
  canvas.dc.SetMapMode(MM_ANISOTROPIC);  // only the origin is mapped
  // Window 10 to viewport 5 halves coordinates, so the origin (2, 2) lands on pixel (1, 1), while
  // the picture keeps its 3 x 2 pixels.
  canvas.dc.SetWindowExt(10, 10);
  canvas.dc.SetViewportExt(5, 5);
  EXPECT_EQ(canvas.dc.SetDIBitsToDevice(2, 2, 3, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(Read(canvas, 1, 1, 3, 2), kPicture);

  // A device bitmap made from the packed bitmap holds the same pixels.
  CBitmap fromDib;
  ASSERT_TRUE(fromDib.CreateFromDib(dib.Info(), dib.Bits()));
  EXPECT_EQ(fromDib.GetPixel(0, 0), W);
  EXPECT_EQ(fromDib.GetPixel(2, 1), B);
}

}  // namespace
}  // namespace kv
