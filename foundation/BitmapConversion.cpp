/*
 * Produces a new DIB from a region of another one: cropped, scaled by picking single source
 * pixels, turned or mirrored, colour-adjusted, optionally sharpened and written as 24-bit or 8-bit
 * pixels. CountFor decides the output form first, and the colour table, the pixel loop and the
 * sharpening in ConvertDib must all agree with its answer. A call delivers a band of target rows
 * and keeps no state afterwards, so error diffusion and sharpening start afresh with each band.
 */
#include "foundation/BitmapConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Dib.h"

namespace {

// The 6 * 8 * 5 = 240 colours are the literal 240 that CountFor returns and ConvertDib tests, so
// changing a level count means changing those too.
constexpr int kCube[3] = {6, 8, 5};  // red, green, blue levels; red varies fastest

// Lookup tables by channel value. Row 0 is the channel's own share of the result and rows 1 to 3
// are the red, green and blue shares of the grey value. The constant offset sits in row 1 alone,
// so that a sum of the three adds it once.
struct Adjust {
  float row[5][256];
};

Adjust MakeAdjust(const DibConvertOptions* o, int mode) {
  float f = 1, g = 0, h = 0;
  float gamma = 1;
  if (o) {
    gamma = o->gamma;
    if (mode == 0) {
      f = 0;
      // Brightness shifts the grey value against the fixed threshold of 0.5 in Rule: at 0.2 the
      // offset is 0.1, so greys from 0.4 up become the high colour. Contrast and gamma play no
      // part in this mode.
      g = o->brightness * 0.5f;
      h = 1;
    } else if (mode == 1) {
      f = 0;
      h = o->contrast;
      g = o->brightness - o->contrast * 0.5f + 0.5f;
    } else {
      f = o->saturation * o->contrast;
      h = (1 - o->saturation) * o->contrast;
      g = o->brightness - o->contrast * 0.5f + 0.5f;
    }
  }
  Adjust a;
  for (int i = 0; i < 256; ++i) {
    double v = i / 255.0;
    // Zero is left out because its logarithm is infinite; black stays black whatever the gamma.
    if (mode != 0 && i != 0) v = std::exp(gamma * std::log(v));
    a.row[0][i] = float(f * v);
    a.row[1][i] = float(0.3 * h * v + g);
    a.row[2][i] = float(0.52 * h * v);
    a.row[3][i] = float(0.18 * h * v);
    a.row[4][i] = float((f + h) * v + g);
  }
  return a;
}

inline uint8_t ToByte(float v) { return uint8_t(std::clamp(int(255 * v + 0.5f), 0, 255)); }

struct Rgb {
  uint8_t r, g, b;
};

// The colour rule of a mode; for mode 0 the result is the threshold colour.
Rgb Rule(const Adjust& a, int mode, Rgb c, Rgb low, Rgb high) {
  const float y = a.row[1][c.r] + a.row[2][c.g] + a.row[3][c.b];
  if (mode == 0) return y >= 0.5f ? high : low;
  if (mode == 1) {
    const uint8_t v = ToByte(y);
    return Rgb{v, v, v};
  }
  return Rgb{ToByte(y + a.row[0][c.r]), ToByte(y + a.row[0][c.g]), ToByte(y + a.row[0][c.b])};
}

Rgb FromColorRef(COLORREF c) { return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Modes 2 and 3 share one colour rule and differ only in the output form CountFor picks for them.
int EffectiveMode(const kv::DibLayout& l, const DibConvertOptions* o) {
  if (o) return o->colorMode;
  return l.bitCount >= 24 ? 3 : 2;
}

// The result is the number of colour table entries, where 0 means 24-bit output and -1 an
// unsupported combination. An 8-bit source normally keeps its table size, since adjusting the
// table is enough. Sharpening in modes 1 and 3 makes colours the table lacks, so those cases get a
// grey ramp, the cube or 24 bits.
int CountFor(const kv::DibLayout& l, const DibConvertOptions* o, int method) {
  const int mode = EffectiveMode(l, o);
  const bool sharpen = o && o->sharpen;
  auto mode3 = [&]() { return method == 0 ? 240 : (method == 1 || method == 2) ? 0 : -1; };
  if (l.bitCount >= 24) {
    switch (mode) {
      case 0:
      case 1: return 256;
      case 2: return method == 0 || method == 1 ? 240 : method == 2 ? 0 : -1;
      case 3: return mode3();
      default: return -1;
    }
  }
  if (l.bitCount != 8) return -1;
  if (mode < 0 || mode > 3) return -1;
  if (mode == 1 && sharpen) return 256;
  if (mode == 3 && sharpen) return mode3();
  return int(l.numColors);
}

// Error diffusion into the colour cube: half of each channel's error goes to the right
// neighbour, half to the pixel below.
class CubeReducer {
 public:
  explicit CubeReducer(int width) : below_(size_t(width) * 3, 0) {}
  // Must be called from left to right within a row, rows from top to bottom, with NextRow between
  // them. For red 130 without earlier error, the level is 6 * 130 / 256 = 2 + 1 = 3, shown as 153,
  // so the error is -23: -11 goes right and -12 down.
  uint8_t Reduce(int x, Rgb c) {
    const int v[3] = {c.r, c.g, c.b};
    int level[3];
    for (int k = 0; k < 3; ++k) {
      const int n = kCube[k];
      const int value = v[k] + right_[k] + below_[size_t(x) * 3 + size_t(k)];
      int q = value < 0 ? 0 : value > 254 ? n - 1 : (n * value) / 256;
      q = std::clamp(q, 0, n - 1);
      const int error = value - q * 255 / (n - 1);
      right_[k] = error / 2;
      // The entry was read above for this pixel, so it can now hold the error for the same column
      // of the next row, and one row of storage suffices. Subtracting the half keeps the odd unit
      // that division drops.
      below_[size_t(x) * 3 + size_t(k)] = error - error / 2;
      level[k] = q;
    }
    // The same order in which ConvertDib fills the cube table; the highest index is 5 + 6 * (7 + 8
    // * 4) = 239.
    return uint8_t(level[0] + kCube[0] * (level[1] + kCube[1] * level[2]));
  }
  // Only the sideways error is dropped at a row's end; the error in below_ is what the next row
  // needs.
  void NextRow() { right_[0] = right_[1] = right_[2] = 0; }

 private:
  int right_[3] = {0, 0, 0};
  std::vector<int> below_;
};

// Source coordinate for a target coordinate: the centre of target sample k of d lands in
// source sample ((2k + 1) * s) / (2d), as stepping with half a step first does.
inline int Step(int k, int s, int d) { return int(((2 * int64_t(k) + 1) * s) / (2 * int64_t(d))); }

}  // namespace

// Uses the same decision as ConvertDib, so a caller can learn the output form beforehand. -1 also
// covers a source that fails the layout check.
int GetConvertedColorCount(const BITMAPINFOHEADER* source, size_t sourceSize, const DibConvertOptions* options,
                           int paletteMethod) {
  kv::DibLayout l;
  if (!kv::CheckPackedDib(source, sourceSize, &l)) return -1;
  return CountFor(l, options, paletteMethod);
}

// Unsharp masking in place: each value becomes (1 + amount) times itself minus amount times the
// mean of the square around it. On 8-bit data it works on the indexes themselves, which makes
// sense only where the index is a grey level.
void SharpenDib(BITMAPINFOHEADER* dib, size_t size, int firstRow, int rowCount, float amount, int radius) {
  kv::DibLayout l;
  if (!kv::CheckPackedDib(dib, size, &l) || (l.bitCount != 8 && l.bitCount != 24) || radius < 0) return;
  firstRow = std::max(firstRow, 0);
  rowCount = std::min(rowCount, l.height - firstRow);
  if (rowCount <= 0) return;
  radius = std::min(radius, 64);
  const int bpp = l.bitCount / 8;
  const int d = 2 * radius + 1;
  // Fixed-point scale for the whole square. With radius 1 and amount 0.5, e is 2304, keep 3456 and
  // take 128; a pixel of 100 whose 9 neighbours, itself included, sum to 810 becomes (345600 +
  // 1152 - 103680) / 2304 = 105.
  const int64_t e = int64_t(d) * d * 256;
  const int64_t keep = std::llround(e * (1.0 + amount));
  const int64_t take = std::llround(256.0 * amount);
  uint8_t* bits = GetDibBits(dib);
  auto row = [&](int y) {  // y from the top, inside the band
    const int stored = l.topDown ? firstRow + y : l.height - 1 - (firstRow + y);
    return bits + size_t(stored) * l.stride;
  };
  const int w = l.width;
  // A copy of the band with the border repeated, then box sums of it.
  const int pw = w + 2 * radius, ph = rowCount + 2 * radius;
  // The loop overwrites the rows it still needs as neighbours, so it reads from this copy. The
  // repeated border gives each square its full d * d pixels; rows outside the band are not
  // consulted.
  std::vector<uint8_t> padded(size_t(pw) * size_t(ph) * size_t(bpp));
  for (int y = 0; y < ph; ++y) {
    const uint8_t* src = row(std::clamp(y - radius, 0, rowCount - 1));
    for (int x = 0; x < pw; ++x)
      std::memcpy(&padded[(size_t(y) * size_t(pw) + size_t(x)) * size_t(bpp)],
                  src + size_t(std::clamp(x - radius, 0, w - 1)) * size_t(bpp), size_t(bpp));
  }
  // Column sums over d rows, kept running down the band.
  std::vector<int64_t> column(size_t(pw) * size_t(bpp), 0);
  for (int y = 0; y < d; ++y)
    for (size_t i = 0; i < column.size(); ++i) column[i] += padded[size_t(y) * column.size() + i];
  for (int y = 0; y < rowCount; ++y) {
    uint8_t* out = row(y);
    for (int c = 0; c < bpp; ++c) {
      int64_t sum = 0;
      // The window of d columns is summed once per row and then slides, so the cost per pixel does
      // not grow with the radius.
      for (int x = 0; x < d; ++x) sum += column[size_t(x) * size_t(bpp) + size_t(c)];
      for (int x = 0; x < w; ++x) {
        const int64_t p = padded[((size_t(y) + size_t(radius)) * size_t(pw) + size_t(x + radius)) * size_t(bpp) + size_t(c)];
        const int64_t v = (keep * p + e / 2 - take * sum) / e;
        out[size_t(x) * size_t(bpp) + size_t(c)] = uint8_t(std::clamp<int64_t>(v, 0, 255));
        // The last pixel must not slide the window: x + d would then be pw, one column past the
        // copy. The row update below stops early for the same reason.
        if (x + 1 < w)
          sum += column[size_t(x + d) * size_t(bpp) + size_t(c)] - column[size_t(x) * size_t(bpp) + size_t(c)];
      }
    }
    if (y + 1 < rowCount)
      for (size_t i = 0; i < column.size(); ++i)
        column[i] += int64_t(padded[(size_t(y) + size_t(d)) * column.size() + i]) - padded[size_t(y) * column.size() + i];
  }
}

// The band is firstRow to firstRow + rowCount of the full width by height target. The returned
// header states the full height although the block holds just the band's rows, so a reader must
// not take the row count from it.
kv::GlobalMemory ConvertDib(const BITMAPINFOHEADER* source, size_t sourceSize, int firstRow, int rowCount,
                            const CRect& sourceRect, int width, int height, const DibConvertOptions* options,
                            int sharpenRadius, int paletteMethod, COLORREF thresholdLow, COLORREF thresholdHigh) {
  kv::DibLayout l;
  if (!kv::CheckPackedDib(source, sourceSize, &l)) return {};
  const int count = CountFor(l, options, paletteMethod);
  if (count < 0) return {};
  if (width <= 0 || height <= 0 || width > kv::kMaxPictureSide || height > kv::kMaxPictureSide) return {};
  CRect r = sourceRect;
  r.NormalizeRect();
  // Scaling uses the clipped size, so a rectangle reaching beyond the picture has its inside part
  // stretched over the whole target.
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, l.width);
  r.bottom = std::min(r.bottom, l.height);
  if (r.IsRectEmpty()) return {};
  firstRow = std::max(firstRow, 0);
  // Rows past the end are cut off: height 1000 with firstRow 900 and rowCount 200 yields 100 rows.
  rowCount = std::min(rowCount, height - firstRow);
  if (rowCount <= 0) return {};

  const int mode = EffectiveMode(l, options);
  const bool sharpen = options && options->sharpen;
  const Adjust adjust = MakeAdjust(options, mode);
  const Rgb low = FromColorRef(thresholdLow), high = FromColorRef(thresholdHigh);
  const int code = options ? options->OrientationCode() : 0;
  // The low two bits count quarter turns, 4 mirrors left to right and 8 top to bottom. Code 6 is
  // thus a horizontal mirror with a half turn; codes outside 1 to 11 change nothing.
  const int quarter = code >= 1 && code <= 11 ? code % 4 : 0;
  const bool mirrorH = code >= 1 && code <= 11 && (code & 4);
  const bool mirrorV = code >= 1 && code <= 11 && (code & 8);

  const uint8_t* srcBits = GetDibBits(source);
  const auto* srcTable = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(source) + 40);
  const int srcBpp = l.bitCount / 8;
  auto sourceAt = [&](int x, int y) {  // (x, y) inside the rectangle, from its top-left
    const int sx = r.left + x, sy = r.top + y;
    const int stored = l.topDown ? sy : l.height - 1 - sy;
    return srcBits + size_t(stored) * l.stride + size_t(sx) * size_t(srcBpp);
  };
  const int sw = r.Width(), sh = r.Height();
  // Which source sample feeds target (x, y): turned counter-clockwise by quarter turns,
  // after the region has been mirrored.
  auto sourceOf = [&](int x, int y, int* u, int* v) {
    // Quarter turns swap the axes, so source width is scaled against target height. In case 1
    // target (0, 0) reads the source's top right corner. Step stays below the source size, which
    // keeps the flipped values in range.
    switch (quarter) {
      case 0: *u = Step(x, sw, width); *v = Step(y, sh, height); break;
      case 1: *u = sw - 1 - Step(y, sw, height); *v = Step(x, sh, width); break;
      case 2: *u = sw - 1 - Step(x, sw, width); *v = sh - 1 - Step(y, sh, height); break;
      default: *u = Step(y, sw, height); *v = sh - 1 - Step(x, sh, width); break;
    }
    // The lookup runs from target to source, so the mirror that comes first in the picture is
    // undone last here.
    if (mirrorH) *u = sw - 1 - *u;
    if (mirrorV) *v = sh - 1 - *v;
  };

  const bool indexedSource = l.bitCount == 8;
  const int outBits = count == 0 ? 24 : 8;
  const size_t stride = size_t(DibLineBytes(width, outBits));
  const size_t tableBytes = size_t(count) * sizeof(RGBQUAD);
  const uint64_t total = sizeof(BITMAPINFOHEADER) + tableBytes + uint64_t(stride) * uint64_t(rowCount);
  // The sum is formed in 64 bits, so a large target is refused here instead of wrapping to a small
  // allocation.
  if (total > uint64_t(INT32_MAX)) return {};
  kv::GlobalMemory memory = kv::GlobalMemory::Allocate(size_t(total), true);
  if (!memory) return {};
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(outBits);
  h.biCompression = BI_RGB;
  h.biSizeImage = uint32_t(stride * size_t(rowCount));
  h.biClrUsed = uint32_t(count);
  std::memcpy(memory.Data(), &h, sizeof h);
  auto* table = reinterpret_cast<RGBQUAD*>(memory.Data() + sizeof h);
  uint8_t* bits = memory.Data() + sizeof h + tableBytes;

  // Adjusted colours of a colour-table source.
  std::vector<Rgb> adjusted;
  if (indexedSource)
    for (uint32_t i = 0; i < l.numColors; ++i)
      adjusted.push_back(Rule(adjust, mode, Rgb{srcTable[i].rgbRed, srcTable[i].rgbGreen, srcTable[i].rgbBlue}, low, high));
  auto colourAt = [&](int u, int v) {
    const uint8_t* p = sourceAt(u, v);
    // A pixel may hold an index beyond the colour table; it is shown as black.
    if (indexedSource) return *p < adjusted.size() ? adjusted[*p] : Rgb{0, 0, 0};
    return Rule(adjust, mode, Rgb{p[2], p[1], p[0]}, low, high);
  };

  if (count == 240) {
    // The channel values equal those CubeReducer subtracts when it computes its error. Entry 7 is
    // red level 1, green level 1, blue level 0: (51, 36, 0).
    for (int b = 0, i = 0; b < kCube[2]; ++b)
      for (int g = 0; g < kCube[1]; ++g)
        for (int rr = 0; rr < kCube[0]; ++rr, ++i)
          table[i] = RGBQUAD{uint8_t(b * 255 / (kCube[2] - 1)), uint8_t(g * 255 / (kCube[1] - 1)),
                             uint8_t(rr * 255 / (kCube[0] - 1)), 0};
  } else if (count == 256 && !(indexedSource && l.numColors == 256 && !(mode == 1 && sharpen))) {
    // With a grey ramp the index is the grey level itself, which lets SharpenDib work on the 8-bit
    // result.
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    if (mode == 0) {
      table[0] = RGBQUAD{low.b, low.g, low.r, 0};
      table[1] = RGBQUAD{high.b, high.g, high.r, 0};
    }
  } else if (count > 0) {
    for (int i = 0; i < count && size_t(i) < adjusted.size(); ++i)
      table[i] = RGBQUAD{adjusted[size_t(i)].b, adjusted[size_t(i)].g, adjusted[size_t(i)].r, 0};
  }

  // Rows are written into the block in stored order, the band's last row first.
  auto bandRow = [&](int y) { return bits + size_t(rowCount - 1 - (y - firstRow)) * stride; };
  // The adjusted table already carries the colour change, so the pixels are copied as they are.
  // Thresholding a 16-colour source gives 16 entries, each the low or high colour, under unchanged
  // indexes.
  const bool keepIndices = indexedSource && count == int(l.numColors) && !(mode == 1 && sharpen);
  const bool greyOut = count == 256 && !keepIndices;

  // Cube indexes cannot be averaged, so sharpening has to come before the reduction.
  if (count == 240 && sharpen) {
    // Colour first into a 24-bit band, sharpened, then reduced without further scaling.
    const size_t tmpStride = size_t(DibLineBytes(width, 24));
    std::vector<uint8_t> tmp(sizeof h + tmpStride * size_t(rowCount));
    BITMAPINFOHEADER th = h;
    th.biBitCount = 24;
    // The temporary picture is exactly the band and has no colour table, so the height and the
    // count copied from h must be replaced before SharpenDib checks it.
    th.biHeight = rowCount;
    th.biClrUsed = 0;
    th.biSizeImage = uint32_t(tmpStride * size_t(rowCount));
    std::memcpy(tmp.data(), &th, sizeof th);
    uint8_t* tbits = tmp.data() + sizeof th;
    for (int y = firstRow; y < firstRow + rowCount; ++y) {
      uint8_t* out = tbits + size_t(rowCount - 1 - (y - firstRow)) * tmpStride;
      for (int x = 0; x < width; ++x) {
        int u, v;
        sourceOf(x, y, &u, &v);
        const Rgb c = colourAt(u, v);
        out[3 * x] = c.b;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.r;
      }
    }
    // options cannot be null here, because sharpen is only true when options exist.
    SharpenDib(reinterpret_cast<BITMAPINFOHEADER*>(tmp.data()), tmp.size(), 0, rowCount,
               options->sharpenAmount, sharpenRadius);
    CubeReducer reducer(width);
    for (int y = 0; y < rowCount; ++y) {
      const uint8_t* in = tbits + size_t(rowCount - 1 - y) * tmpStride;
      uint8_t* out = bits + size_t(rowCount - 1 - y) * stride;
      for (int x = 0; x < width; ++x) out[x] = reducer.Reduce(x, Rgb{in[3 * x + 2], in[3 * x + 1], in[3 * x]});
      reducer.NextRow();
    }
    return memory;
  }

  CubeReducer reducer(width);
  // Rows run from the top even though they are stored bottom-up, because the reducer passes its
  // error downwards; bandRow does the reversal.
  for (int y = firstRow; y < firstRow + rowCount; ++y) {
    uint8_t* out = bandRow(y);
    for (int x = 0; x < width; ++x) {
      int u, v;
      sourceOf(x, y, &u, &v);
      if (keepIndices) {
        out[x] = *sourceAt(u, v);
        continue;
      }
      const Rgb c = colourAt(u, v);
      if (count == 0) {
        out[3 * x] = c.b;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.r;
      } else if (count == 240) {
        out[x] = reducer.Reduce(x, c);
      } else if (greyOut) {
        // Rule returns only the low or the high colour in this mode, so comparing with high
        // recovers the table index.
        if (mode == 0)
          out[x] = (c.r == high.r && c.g == high.g && c.b == high.b) ? 1 : 0;
        else
          out[x] = c.r;
      }
    }
    reducer.NextRow();
  }
  // Threshold output is left out because its pixels are the indexes 0 and 1, not levels that could
  // be sharpened.
  if (sharpen && (count == 0 || (greyOut && mode != 0))) {
    // The block holds only the band: sharpen it through a header of the band's height.
    BITMAPINFOHEADER* bh = reinterpret_cast<BITMAPINFOHEADER*>(memory.Data());
    bh->biHeight = rowCount;
    SharpenDib(bh, memory.Size(), 0, rowCount, options->sharpenAmount, sharpenRadius);
    // Put back so that the caller again sees the height of the full target.
    bh->biHeight = height;
  }
  return memory;
}
