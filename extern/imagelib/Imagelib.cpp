// Lanczos resampling of packed bitmaps: a separable filter with three lobes, weights
// precomputed per target row and column in 14-bit fixed point, a horizontal pass into an
// 8-bit intermediate picture and a vertical pass over whole rows, both spread over the
// processor's cores.
#include "extern/imagelib/Imagelib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;
constexpr int kHalf = 1 << (kShift - 1);
constexpr int kMaxSide = 1 << 16;
constexpr double kLobes = 3.0;

double Lanczos(double x) {
  x = std::fabs(x);
  if (x < 1e-9) return 1.0;
  if (x >= kLobes) return 0.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For every target sample, the first source sample and a fixed-width row of weights
// (zero-padded), summing to exactly kOne so that flat areas stay exact.
struct Taps {
  int width = 0;  // weights per target sample
  std::vector<int> first;
  std::vector<int16_t> weights;
};

Taps MakeTaps(int from, int to) {
  Taps t;
  const double scale = double(from) / to;
  const double widen = std::max(scale, 1.0);
  const double reach = kLobes * widen;
  t.width = std::min(int(std::ceil(reach)) * 2 + 2, from);
  t.first.resize(size_t(to));
  t.weights.assign(size_t(to) * size_t(t.width), 0);
  std::vector<double> w(static_cast<size_t>(t.width));
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale;
    int lo = std::max(int(std::floor(centre - reach)), 0);
    int hi = std::min(int(std::ceil(centre + reach)), from);
    if (hi - lo > t.width) {
      // Keep the window inside the fixed width, centred.
      lo = std::clamp(int(centre) - t.width / 2, 0, from - t.width);
      hi = lo + t.width;
    }
    double sum = 0;
    for (int j = lo; j < hi; ++j) sum += w[size_t(j - lo)] = Lanczos((j + 0.5 - centre) / widen);
    if (sum == 0) {
      lo = std::clamp(int(centre), 0, from - 1);
      hi = lo + 1;
      w[0] = sum = 1;
    }
    int16_t* out = &t.weights[size_t(i) * size_t(t.width)];
    int total = 0, largest = 0;
    for (int j = 0; j < hi - lo; ++j) {
      out[j] = int16_t(std::lround(w[size_t(j)] / sum * kOne));
      total += out[j];
      if (std::abs(out[j]) > std::abs(out[largest])) largest = j;
    }
    out[largest] = int16_t(out[largest] + (kOne - total));
    t.first[size_t(i)] = lo;
  }
  return t;
}

inline uint8_t Clamp(int v) { return uint8_t(std::clamp(v >> kShift, 0, 255)); }

// Rows [0, rows) split over the cores; small jobs stay on the calling thread.
template <typename Fn>
void ParallelRows(int rows, size_t workPerRow, Fn fn) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t total = size_t(rows) * workPerRow;
  int parts = int(std::min<size_t>({size_t(cores), size_t(16), total / (1 << 18) + 1, size_t(rows)}));
  if (parts <= 1) {
    fn(0, rows);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(size_t(parts - 1));
  for (int p = 1; p < parts; ++p) {
    const int r0 = int(int64_t(rows) * p / parts), r1 = int(int64_t(rows) * (p + 1) / parts);
    threads.emplace_back([=] { fn(r0, r1); });
  }
  fn(0, int(int64_t(rows) / parts));
  for (auto& t : threads) t.join();
}

// Samples of `n` channels; row(y) counts from the top.
struct Plane {
  const uint8_t* top = nullptr;  // first byte of the top row
  ptrdiff_t step = 0;            // bytes from a row to the one below it
  const uint8_t* Row(int y) const { return top + ptrdiff_t(y) * step; }
};

// Rows are filtered horizontally in bands of kBand rows: a band is first turned so that
// the samples of one column lie side by side, which lets every tap of the filter work on
// all rows and channels of the band at once (vectorised like the vertical pass).
constexpr int kBand = 16;

#define KV_SIMD_CLONES __attribute__((target_clones("avx2", "default")))

KV_SIMD_CLONES
void FilterBand(const uint8_t* __restrict turned, int lanes, const Taps& taps, int dw, int32_t* __restrict acc,
                uint8_t* __restrict out) {
  const int tw = taps.width;
  for (int x = 0; x < dw; ++x) {
    for (int i = 0; i < lanes; ++i) acc[i] = kHalf;
    const int16_t* w = &taps.weights[size_t(x) * size_t(tw)];
    const uint8_t* s = turned + size_t(taps.first[size_t(x)]) * size_t(lanes);
    for (int t = 0; t < tw; ++t) {
      const int32_t c = w[t];
      const uint8_t* __restrict p = s + size_t(t) * size_t(lanes);
      for (int i = 0; i < lanes; ++i) acc[i] += c * p[i];
    }
    uint8_t* __restrict o = out + size_t(x) * size_t(lanes);
    for (int i = 0; i < lanes; ++i) o[i] = Clamp(acc[i]);
  }
}

// Source rows [y0, y1) filtered to width dw into `dst` (rows of dw * n bytes).
void Horizontal(const Plane& src, int sw, int n, uint8_t* dst, int dw, const Taps& taps, int y0, int y1) {
  const int lanes = kBand * n;
  // Columns past the last one carry zero weights; they read zeros.
  std::vector<uint8_t> turned((size_t(sw) + size_t(taps.width)) * size_t(lanes), 0);
  std::vector<uint8_t> out(size_t(dw) * size_t(lanes));
  std::vector<int32_t> acc(static_cast<size_t>(lanes));
  for (int band = y0; band < y1; band += kBand) {
    const int rows = std::min(kBand, y1 - band);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* row = src.Row(band + r);
      uint8_t* t = turned.data() + size_t(r) * size_t(n);
      for (int x = 0; x < sw; ++x)
        for (int c = 0; c < n; ++c) t[size_t(x) * size_t(lanes) + size_t(c)] = row[size_t(x) * size_t(n) + size_t(c)];
    }
    FilterBand(turned.data(), lanes, taps, dw, acc.data(), out.data());
    for (int r = 0; r < rows; ++r) {
      uint8_t* row = dst + size_t(band + r) * size_t(dw) * size_t(n);
      const uint8_t* o = out.data() + size_t(r) * size_t(n);
      for (int x = 0; x < dw; ++x)
        for (int c = 0; c < n; ++c) row[size_t(x) * size_t(n) + size_t(c)] = o[size_t(x) * size_t(lanes) + size_t(c)];
    }
  }
}

KV_SIMD_CLONES
void Vertical(const Plane& mid, int rowBytes, uint8_t* dstTop, ptrdiff_t dstStep, const Taps& taps, int y0,
              int y1) {
  std::vector<int32_t> acc(static_cast<size_t>(rowBytes));
  for (int y = y0; y < y1; ++y) {
    std::fill(acc.begin(), acc.end(), kHalf);
    const int16_t* w = &taps.weights[size_t(y) * size_t(taps.width)];
    const int first = taps.first[size_t(y)];
    for (int t = 0; t < taps.width; ++t) {
      const int32_t wt = w[t];
      if (wt == 0) continue;
      const uint8_t* __restrict row = mid.Row(first + t);
      int32_t* __restrict a = acc.data();
      for (int i = 0; i < rowBytes; ++i) a[i] += wt * row[i];
    }
    uint8_t* __restrict d = dstTop + ptrdiff_t(y) * dstStep;
    for (int i = 0; i < rowBytes; ++i) d[i] = Clamp(acc[size_t(i)]);
  }
}

struct Source {
  Plane plane;
  int n = 3;
  std::vector<uint8_t> decoded;  // when the depth needs unpacking first
};

bool Decode(const BITMAPINFOHEADER* h, Source& s) {
  const int w = h->biWidth, height = std::abs(h->biHeight);
  const int bits = h->biBitCount;
  const size_t stride = ((size_t(w) * size_t(bits) + 31) / 32) * 4;
  const auto* base = reinterpret_cast<const uint8_t*>(h);
  const uint32_t colours = bits <= 8 ? (h->biClrUsed ? h->biClrUsed : (1u << bits)) : 0;
  const auto* table = reinterpret_cast<const RGBQUAD*>(base + sizeof(BITMAPINFOHEADER));
  uint32_t masks[3] = {0, 0, 0};
  if (h->biCompression == BI_BITFIELDS) std::memcpy(masks, base + sizeof(BITMAPINFOHEADER), sizeof masks);
  const uint8_t* bits0 = base + sizeof(BITMAPINFOHEADER) + 4 * size_t(colours) +
                         (h->biCompression == BI_BITFIELDS ? 12 : 0);
  const bool bottomUp = h->biHeight > 0;
  auto storedRowOfTop = [&](int y) { return bits0 + size_t(bottomUp ? height - 1 - y : y) * stride; };

  bool grey = bits <= 8;
  bool identity = bits == 8 && colours == 256;
  for (uint32_t i = 0; i < colours; ++i) {
    grey = grey && table[i].rgbRed == table[i].rgbGreen && table[i].rgbRed == table[i].rgbBlue;
    identity = identity && table[i].rgbRed == i;
  }
  const bool plain32 = bits == 32 && (h->biCompression == BI_RGB ||
                                      (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF));
  if (bits == 24 || plain32 || (grey && identity)) {
    s.n = bits / 8;
    s.plane.top = storedRowOfTop(0);
    s.plane.step = bottomUp ? -ptrdiff_t(stride) : ptrdiff_t(stride);
    return true;
  }

  s.n = grey ? 1 : (bits == 32 ? 4 : 3);
  s.decoded.resize(size_t(w) * size_t(height) * size_t(s.n));
  int shift[3] = {0, 0, 0};
  uint32_t max[3] = {1, 1, 1};
  if (bits == 16 && h->biCompression == BI_RGB) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  for (int c = 0; c < 3; ++c)
    if (masks[c]) {
      shift[c] = std::countr_zero(masks[c]);
      max[c] = std::max(masks[c] >> shift[c], 1u);
    }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = storedRowOfTop(y);
    uint8_t* out = s.decoded.data() + size_t(y) * size_t(w) * size_t(s.n);
    for (int x = 0; x < w; ++x) {
      uint8_t rgb[3];
      if (bits <= 8) {
        uint32_t index;
        if (bits == 8)
          index = row[x];
        else if (bits == 4)
          index = (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
        else
          index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        const RGBQUAD q = index < colours ? table[index] : RGBQUAD{0, 0, 0, 0};
        rgb[0] = q.rgbRed;
        rgb[1] = q.rgbGreen;
        rgb[2] = q.rgbBlue;
      } else {
        uint32_t v = 0;
        std::memcpy(&v, row + size_t(x) * size_t(bits / 8), size_t(bits / 8));
        for (int c = 0; c < 3; ++c)
          rgb[c] = uint8_t((uint64_t((v & masks[c]) >> shift[c]) * 255 + max[c] / 2) / max[c]);
      }
      if (s.n == 1) {
        out[x] = rgb[0];
      } else {
        out[size_t(x) * s.n] = rgb[2];
        out[size_t(x) * s.n + 1] = rgb[1];
        out[size_t(x) * s.n + 2] = rgb[0];
        if (s.n == 4) out[size_t(x) * 4 + 3] = 255;
      }
    }
  }
  s.plane.top = s.decoded.data();
  s.plane.step = ptrdiff_t(w) * s.n;
  return true;
}

bool Usable(const BITMAPINFOHEADER* h, uint32_t width, uint32_t height) {
  if (!h || h->biSize != sizeof(BITMAPINFOHEADER) || h->biPlanes != 1) return false;
  switch (h->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (h->biCompression != BI_RGB &&
      !(h->biCompression == BI_BITFIELDS && (h->biBitCount == 16 || h->biBitCount == 32)))
    return false;
  if (h->biWidth <= 0 || h->biWidth > kMaxSide || h->biHeight == 0 || h->biHeight < -kMaxSide ||
      h->biHeight > kMaxSide)
    return false;
  if (h->biBitCount <= 8 && h->biClrUsed > (1u << h->biBitCount)) return false;
  return width >= 1 && height >= 1 && width <= uint32_t(kMaxSide) && height <= uint32_t(kMaxSide);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BITMAPINFOHEADER* Resample(BITMAPINFOHEADER* source, uint32_t width,
                                                                             uint32_t height, bool /*flag*/) {
  if (!Usable(source, width, height)) return nullptr;
  Source src;
  if (!Decode(source, src)) return nullptr;
  const int n = src.n;
  const int sw = source->biWidth, sh = std::abs(source->biHeight);
  const int dw = int(width), dh = int(height);

  const int outBits = n * 8;
  const size_t table = n == 1 ? 256 * sizeof(RGBQUAD) : 0;
  const size_t stride = ((size_t(dw) * size_t(outBits) + 31) / 32) * 4;
  const uint64_t total = sizeof(BITMAPINFOHEADER) + table + uint64_t(stride) * uint64_t(dh);
  if (total > uint64_t(INT32_MAX)) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(size_t(total)));
  if (!block) return nullptr;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block);
  std::memset(block, 0, sizeof(BITMAPINFOHEADER));
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = dw;
  h->biHeight = dh;
  h->biPlanes = 1;
  h->biBitCount = uint16_t(outBits);
  h->biCompression = BI_RGB;
  h->biSizeImage = uint32_t(stride * size_t(dh));
  auto* grey = reinterpret_cast<RGBQUAD*>(block + sizeof(BITMAPINFOHEADER));
  for (size_t i = 0; i < table / sizeof(RGBQUAD); ++i) grey[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  uint8_t* outTop = block + sizeof(BITMAPINFOHEADER) + table + stride * size_t(dh - 1);
  const ptrdiff_t outStep = -ptrdiff_t(stride);
  const int rowBytes = dw * n;

  try {
    // Horizontal pass into an intermediate picture of the target width (skipped when the
    // width stays), then the vertical pass straight into the result.
    Plane mid = src.plane;
    std::vector<uint8_t> midBytes;
    if (dw != sw) {
      const Taps tx = MakeTaps(sw, dw);
      midBytes.resize(size_t(rowBytes) * size_t(sh));
      ParallelRows(sh, size_t(dw) * size_t(tx.width) * size_t(n), [&](int y0, int y1) {
        Horizontal(src.plane, sw, n, midBytes.data(), dw, tx, y0, y1);
      });
      mid.top = midBytes.data();
      mid.step = rowBytes;
    }
    if (dh != sh) {
      const Taps ty = MakeTaps(sh, dh);
      ParallelRows(dh, size_t(rowBytes) * size_t(ty.width),
                   [&](int y0, int y1) { Vertical(mid, rowBytes, outTop, outStep, ty, y0, y1); });
    } else {
      for (int y = 0; y < dh; ++y) std::memcpy(outTop + ptrdiff_t(y) * outStep, mid.Row(y), size_t(rowBytes));
    }
  } catch (...) {
    std::free(block);
    return nullptr;
  }
  // Row padding is part of the block and must not carry stale heap bytes.
  if (stride > size_t(rowBytes))
    for (int y = 0; y < dh; ++y) std::memset(outTop + ptrdiff_t(y) * outStep + rowBytes, 0, stride - size_t(rowBytes));
  return h;
}
