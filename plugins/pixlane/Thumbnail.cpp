// Thumbnails: decode as small as the format allows, put transparent parts on the
// background colour, shrink to fit the box and, when asked, centre on a box-sized
// background.
#include <algorithm>
#include <cmath>
#include <vector>

#include "plugins/pixlane/Pixlane.h"

namespace kv::pixlane {

namespace {

// What RowToBgr needs to know about the decoded picture. MakeThumbnail fills it: bg has no initial
// value and must be set before a row is converted, and andMask only points at a vector that has to
// outlive this struct.
struct Source {
  PictureView view;
  int transparentIndex = -1;
  bool hasAlpha = false;
  const std::vector<uint8_t>* andMask = nullptr;
  uint8_t bg[3];  // blue, green, red
  // Indexed pictures: for every byte value, the blue-green-red bytes of the pixels it
  // holds, so a row of a two-tone page of many megapixels is turned into colours a byte,
  // not a pixel, at a time.
  std::vector<uint8_t> expand;
};

// Leaves expand empty for depths without a palette, and RowToBgr takes that emptiness as the sign
// to go pixel by pixel. The table stays small: 6144 bytes at 1 bit, 768 at 8 bits.
void PrepareExpansion(Source& s) {
  const PictureView& p = s.view;
  if (p.bitCount != 1 && p.bitCount != 4 && p.bitCount != 8) return;
  const int perByte = 8 / p.bitCount;
  s.expand.resize(size_t(256) * size_t(perByte) * 3);
  for (int value = 0; value < 256; ++value)
    for (int i = 0; i < perByte; ++i) {
      // The leftmost pixel sits in the highest bits: at 4 bits, byte 0xA3 gives index 10 for i = 0
      // and 3 for i = 1.
      const uint32_t index = (uint32_t(value) >> (8 - p.bitCount * (i + 1))) & ((1u << p.bitCount) - 1);
      // An index past the colour table becomes black instead of reading beyond the table.
      const RGBQUAD q = index < p.numColors && p.colors ? p.colors[index] : RGBQUAD{0, 0, 0, 0};
      uint8_t* to = s.expand.data() + (size_t(value) * size_t(perByte) + size_t(i)) * 3;
      to[0] = q.rgbBlue, to[1] = q.rgbGreen, to[2] = q.rgbRed;
    }
}

int IndexAt(const PictureView& p, int x, int y) {
  const uint8_t* row = p.Row(y);
  switch (p.bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    case 8: return row[x];
    default: return -1;
  }
}

// One source row as blue-green-red bytes with transparency put onto the background.
void RowToBgr(const Source& s, int y, uint8_t* out) {
  const PictureView& p = s.view;
  if (p.bitCount == 24) {
    std::copy_n(p.Row(y), size_t(p.width) * 3, out);
  } else if (!s.expand.empty()) {
    const uint8_t* row = p.Row(y);
    // A row of 10 pixels at 1 bit has one whole byte and a rest of 2, so only two pixels of the
    // second byte are copied and its unused bits never run past the end of out.
    const size_t perByte = size_t(8 / p.bitCount), whole = size_t(p.width) / perByte;
    for (size_t b = 0; b < whole; ++b)
      std::copy_n(s.expand.data() + row[b] * perByte * 3, perByte * 3, out + b * perByte * 3);
    const size_t rest = size_t(p.width) - whole * perByte;
    if (rest) std::copy_n(s.expand.data() + row[whole] * perByte * 3, rest * 3, out + whole * perByte * 3);
  } else {
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = PixelAt(p, x, y);
      out[3 * x] = uint8_t(c), out[3 * x + 1] = uint8_t(c >> 8), out[3 * x + 2] = uint8_t(c >> 16);
    }
  }
  // At most one kind of transparency is applied, opacity first. This branch steps four bytes per
  // pixel, so hasAlpha must only be set with 32-bit rows.
  if (s.hasAlpha) {
    const uint8_t* row = p.Row(y);
    for (int x = 0; x < p.width; ++x) {
      const int a = row[4 * x + 3];
      // Adding 127 rounds to nearest: colour 200 at opacity 128 over background 100 gives (25600 +
      // 12700 + 127) / 255 = 150.
      for (int c = 0; c < 3; ++c) out[3 * x + c] = uint8_t((out[3 * x + c] * a + s.bg[c] * (255 - a) + 127) / 255);
    }
  } else if (s.andMask) {
    const uint8_t* clear = s.andMask->data() + size_t(y) * size_t(p.width);
    for (int x = 0; x < p.width; ++x)
      if (clear[x]) std::copy_n(s.bg, 3, out + 3 * x);
  } else if (s.transparentIndex >= 0) {
    for (int x = 0; x < p.width; ++x)
      if (IndexAt(p, x, y) == s.transparentIndex) std::copy_n(s.bg, 3, out + 3 * x);
  }
}

}  // namespace

std::unique_ptr<CPictureInfo> MakeThumbnail(Bytes data, const CSize& box, COLORREF background, bool fillBox,
                                            bool smooth) {
  if (box.cx <= 0 || box.cy <= 0 || box.cx > kv::kMaxPictureSide || box.cy > kv::kMaxPictureSide) return nullptr;
  Raster r;
  // The box goes along as a hint, so the raster may already be smaller than the picture in the
  // file; the scale below is worked out from the decoded size.
  if (!DecodeAny(data, DecodeHints{box.cx, box.cy}, r)) return nullptr;
  Source s;
  s.transparentIndex = r.transparentIndex;
  s.hasAlpha = r.hasAlpha;
  // Taken out of the raster before ToPicture gives its block away, and kept in this function
  // because s only points at it.
  const std::vector<uint8_t> andMask = std::move(r.andMask);
  if (!andMask.empty()) s.andMask = &andMask;
  s.bg[0] = GetBValue(background), s.bg[1] = GetGValue(background), s.bg[2] = GetRValue(background);
  auto decoded = r.ToPicture();
  if (!decoded || !ViewOf(*decoded, s.view)) return nullptr;
  PrepareExpansion(s);

  const int sw = s.view.width, sh = s.view.height;
  // The 1.0 keeps small pictures from being enlarged. A 4000 x 3000 picture in a 160 x 160 box
  // gets 0.04 and becomes 160 x 120; the clamps below keep a very thin picture at least one pixel
  // wide or high.
  const double scale = std::min({1.0, double(box.cx) / sw, double(box.cy) / sh});
  const int tw = std::clamp(int(std::lround(sw * scale)), 1, int(box.cx));
  const int th = std::clamp(int(std::lround(sh * scale)), 1, int(box.cy));
  const int outW = fillBox ? box.cx : tw, outH = fillBox ? box.cy : th;
  const int left = (outW - tw) / 2, top = (outH - th) / 2;

  Raster out;
  if (!out.Allocate(outW, outH, 24)) return nullptr;
  if (fillBox)
    for (int y = 0; y < outH; ++y)
      for (int x = 0; x < outW; ++x) std::copy_n(s.bg, 3, out.Row(y) + 3 * x);

  // Each target pixel covers source columns [x0[i], x0[i + 1]) and rows likewise.
  std::vector<int> x0(size_t(tw) + 1), y0(size_t(th) + 1);
  // Widened to 64 bits because i * sw can pass the range of int. With sw = 10 and tw = 4 the edges
  // are 0, 2, 5, 7, 10, so the ranges meet without gap or overlap.
  for (int i = 0; i <= tw; ++i) x0[size_t(i)] = int(int64_t(i) * sw / tw);
  for (int i = 0; i <= th; ++i) y0[size_t(i)] = int(int64_t(i) * sh / th);
  std::vector<uint8_t> row(size_t(sw) * 3);
  std::vector<uint64_t> sums(size_t(tw) * 3);
  for (int ty = 0; ty < th; ++ty) {
    if (DecodeCancelled()) return nullptr;
    uint8_t* dst = out.Row(top + ty) + 3 * left;
    if (!smooth) {
      // Takes the source row under the middle of the target row: with sh = 10 and th = 4, rows 1,
      // 3, 6 and 8. Just one source row is converted per target row.
      RowToBgr(s, std::min(int((int64_t(ty) * 2 + 1) * sh / (2 * th)), sh - 1), row.data());
      for (int tx = 0; tx < tw; ++tx) {
        const int sx = std::min(int((int64_t(tx) * 2 + 1) * sw / (2 * tw)), sw - 1);
        std::copy_n(row.data() + 3 * sx, 3, dst + 3 * tx);
      }
      continue;
    }
    std::fill(sums.begin(), sums.end(), 0);
    const int ya = y0[size_t(ty)], yb = std::max(y0[size_t(ty) + 1], ya + 1);
    for (int sy = ya; sy < yb; ++sy) {
      RowToBgr(s, sy, row.data());
      for (int tx = 0; tx < tw; ++tx) {
        const int xa = x0[size_t(tx)], xb = std::max(x0[size_t(tx) + 1], xa + 1);
        uint64_t b = 0, g = 0, rd = 0;
        for (int sx = xa; sx < xb; ++sx) {
          b += row[3 * size_t(sx)], g += row[3 * size_t(sx) + 1], rd += row[3 * size_t(sx) + 2];
        }
        sums[3 * size_t(tx)] += b, sums[3 * size_t(tx) + 1] += g, sums[3 * size_t(tx) + 2] += rd;
      }
    }
    for (int tx = 0; tx < tw; ++tx) {
      // The number of source pixels summed for this target pixel, which varies as ranges differ in
      // width. Half of it is added before dividing to round: a sum of 1000 over 6 pixels gives
      // 167.
      const uint64_t n = uint64_t(yb - ya) * uint64_t(std::max(x0[size_t(tx) + 1], x0[size_t(tx)] + 1) - x0[size_t(tx)]);
      for (int c = 0; c < 3; ++c) dst[3 * tx + c] = uint8_t((sums[3 * size_t(tx) + size_t(c)] + n / 2) / n);
    }
  }
  return out.ToPicture();
}

}  // namespace kv::pixlane
