// Lanczos resampling of packed bitmaps: a separable filter with three lobes, weights
// precomputed per target row and column in 14-bit fixed point, a horizontal pass into an
// 8-bit intermediate picture and a vertical pass over whole rows. Every stage (unpacking,
// weights, both passes, the first touch of the large blocks) is spread over the cores the
// calling thread may run on; every target sample is computed alone, so the result does
// not depend on how the work was split.
#include "extern/imagelib/Imagelib.h"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The cores the calling thread may run on (a process pinned to a few cores gets as many
// workers as it has cores, not as the machine has).
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Rows [0, rows) handed out in chunks of `align` rows (the last one shorter) to workers
// on every usable core; small jobs stay on the calling thread. Workers take the next
// chunk when they finish one, so a core that is busy elsewhere holds up no more than a
// chunk. False when a chunk failed (out of memory); the other chunks are then skipped.
template <typename Fn>
bool ParallelRows(int rows, size_t workPerRow, Fn fn, int align = 1) {
  constexpr size_t kWorkPerWorker = size_t(1) << 18;
  const size_t total = size_t(rows) * std::max<size_t>(workPerRow, 1);
  const int chunks = (rows + align - 1) / align;
  const int workers = int(std::min<size_t>({size_t(UsableCores()), size_t(64), total / kWorkPerWorker + 1, size_t(chunks)}));
  std::atomic<bool> failed{false};
  auto run = [&](int r0, int r1) {
    try {
      fn(r0, r1);
    } catch (...) {
      failed = true;
    }
  };
  if (workers <= 1) {
    if (rows > 0) run(0, rows);
    return !failed;
  }
  // About eight chunks per worker, each a whole number of `align` rows.
  const int perChunk = std::max(1, chunks / (workers * 8)) * align;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int r0; !failed && (r0 = next.fetch_add(perChunk, std::memory_order_relaxed)) < rows;)
      run(r0, std::min(rows, r0 + perChunk));
  };
  std::vector<std::thread> threads;
  threads.reserve(size_t(workers - 1));
  try {
    for (int w = 1; w < workers; ++w) threads.emplace_back(work);
  } catch (...) {
    // Fewer threads than asked for: the ones there (and this one) share all the rows.
  }
  work();
  for (auto& t : threads) t.join();
  return !failed;
}

// A large block whose pages are first touched by the workers that fill it; on 2 MiB
// boundaries, so the system can back it with large pages (far fewer page faults).
constexpr size_t kLargePage = size_t(2) << 20;

void* AllocateLarge(size_t bytes) {
  if (bytes < 4 * kLargePage) return std::malloc(bytes);
  void* p = std::aligned_alloc(kLargePage, (bytes + kLargePage - 1) / kLargePage * kLargePage);
  if (p) ::madvise(p, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);
  return p;
}

struct FreeBlock {
  void operator()(uint8_t* p) const { std::free(p); }
};
using LargeBlock = std::unique_ptr<uint8_t[], FreeBlock>;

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
  const bool done = ParallelRows(to, size_t(t.width) * 64, [&](int i0, int i1) {
    std::vector<double> w(static_cast<size_t>(t.width));
    for (int i = i0; i < i1; ++i) {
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
  });
  if (!done) throw std::bad_alloc();
  return t;
}

inline uint8_t Clamp(int v) { return uint8_t(std::clamp(v >> kShift, 0, 255)); }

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

// Sums of `taps` weighted rows over `Width` bytes starting at byte i of each row, rounded
// and clamped into d; the sums stay in registers while the taps pass.
template <int Width>
__attribute__((always_inline)) inline void WeightedSum(const uint8_t* const* rows, const int16_t* w, int taps,
                                                       size_t i, uint8_t* __restrict d) {
  int32_t a[Width];
  for (int k = 0; k < Width; ++k) a[k] = kHalf;
  for (int t = 0; t < taps; ++t) {
    const int32_t c = w[t];
    if (c == 0) continue;
    const uint8_t* __restrict row = rows[t] + i;
    for (int k = 0; k < Width; ++k) a[k] += c * row[k];
  }
  for (int k = 0; k < Width; ++k) d[k] = Clamp(a[k]);
}

// A band turned so that each source column's samples (kBand rows x n channels = `lanes`
// bytes) lie side by side, filtered to dw columns of the same form.
KV_SIMD_CLONES
void FilterBand(const uint8_t* __restrict turned, int lanes, const Taps& taps, int dw, uint8_t* __restrict out) {
  const int tw = taps.width;
  std::vector<const uint8_t*> cols(static_cast<size_t>(tw));
  for (int x = 0; x < dw; ++x) {
    const int16_t* w = &taps.weights[size_t(x) * size_t(tw)];
    const uint8_t* s = turned + size_t(taps.first[size_t(x)]) * size_t(lanes);
    for (int t = 0; t < tw; ++t) cols[size_t(t)] = s + size_t(t) * size_t(lanes);
    uint8_t* o = out + size_t(x) * size_t(lanes);
    int i = 0;
    for (; i + 16 <= lanes; i += 16) WeightedSum<16>(cols.data(), w, tw, size_t(i), o + i);
    for (; i < lanes; ++i) WeightedSum<1>(cols.data(), w, tw, size_t(i), o + i);
  }
}

// The horizontal pass over bands of source rows, with its working rows kept from band to
// band.
class HorizontalFilter {
 public:
  HorizontalFilter(const Plane& src, int sw, int n, const Taps& taps)
      : src_(src), sw_(sw), n_(n), lanes_(kBand * n), taps_(taps),
        // Columns past the last one carry zero weights; they read zeros.
        turned_((size_t(sw) + size_t(taps.width)) * size_t(lanes_), 0),
        out_(taps.first.size() * size_t(lanes_)) {}

  // Source rows [y0, y1) filtered to the target width; rowOut(y) is where the filtered
  // row y goes.
  template <typename RowOut>
  void Filter(int y0, int y1, RowOut rowOut) {
    switch (n_) {
      case 1: FilterOf<1>(y0, y1, rowOut); break;
      case 3: FilterOf<3>(y0, y1, rowOut); break;
      default: FilterOf<4>(y0, y1, rowOut); break;
    }
  }

 private:
  // With the channel count known to the compiler, turning a band and back is a run of
  // fixed-size moves.
  template <int N, typename RowOut>
  void FilterOf(int y0, int y1, RowOut rowOut) {
    const int dw = int(taps_.first.size());
    constexpr size_t lanes = size_t(kBand) * N;
    for (int band = y0; band < y1; band += kBand) {
      const int rows = std::min(kBand, y1 - band);
      for (int r = 0; r < rows; ++r) {
        const uint8_t* __restrict row = src_.Row(band + r);
        uint8_t* __restrict t = turned_.data() + size_t(r) * N;
        for (int x = 0; x < sw_; ++x) std::memcpy(t + size_t(x) * lanes, row + size_t(x) * N, N);
      }
      FilterBand(turned_.data(), int(lanes), taps_, dw, out_.data());
      for (int r = 0; r < rows; ++r) {
        uint8_t* __restrict row = rowOut(band + r);
        const uint8_t* __restrict o = out_.data() + size_t(r) * N;
        for (int x = 0; x < dw; ++x) std::memcpy(row + size_t(x) * N, o + size_t(x) * lanes, N);
      }
    }
  }

  const Plane& src_;
  int sw_, n_, lanes_;
  const Taps& taps_;
  std::vector<uint8_t> turned_, out_;
};

// One target row from the rows its taps cover (rows[t] for weight w[t]; rows with a zero
// weight are not read and may be null), followed by `padding` zero bytes.
KV_SIMD_CLONES
void VerticalRow(const uint8_t* const* rows, const int16_t* w, int taps, int rowBytes, size_t padding,
                 uint8_t* __restrict d) {
  int i = 0;
  for (; i + 64 <= rowBytes; i += 64) WeightedSum<64>(rows, w, taps, size_t(i), d + i);
  for (; i + 16 <= rowBytes; i += 16) WeightedSum<16>(rows, w, taps, size_t(i), d + i);
  for (; i < rowBytes; ++i) WeightedSum<1>(rows, w, taps, size_t(i), d + i);
  std::memset(d + rowBytes, 0, padding);
}

// Target rows [y0, y1): row(r) is the horizontally filtered source row r. Each row's
// padding is cleared by the worker that fills the row, so the block's pages are first
// touched where they are filled.
template <typename MidRow>
void Vertical(MidRow row, int rowBytes, size_t padding, uint8_t* dstTop, ptrdiff_t dstStep, const Taps& taps,
              int y0, int y1) {
  std::vector<const uint8_t*> rows(static_cast<size_t>(taps.width));
  for (int y = y0; y < y1; ++y) {
    const int16_t* w = &taps.weights[size_t(y) * size_t(taps.width)];
    const int first = taps.first[size_t(y)];
    for (int t = 0; t < taps.width; ++t) rows[size_t(t)] = w[t] ? row(first + t) : nullptr;
    VerticalRow(rows.data(), w, taps.width, rowBytes, padding, dstTop + ptrdiff_t(y) * dstStep);
  }
}

// Both passes over target rows [y0, y1) at once, for pictures that grow in height: the
// source rows they need are filtered horizontally into a small ring of rows as the
// target rows advance, so no intermediate picture is made. The ring holds the rows of
// one target row's taps and the band being filtered.
void BothPasses(const Plane& src, int sw, int sh, int n, const Taps& tx, const Taps& ty, size_t padding,
                uint8_t* dstTop, ptrdiff_t dstStep, int y0, int y1) {
  const int dw = int(tx.first.size());
  const size_t rowBytes = size_t(dw) * size_t(n);
  int base = sh, end = 0;
  for (int y = y0; y < y1; ++y) {
    base = std::min(base, ty.first[size_t(y)]);
    end = std::max(end, std::min(sh, ty.first[size_t(y)] + ty.width));
  }
  const int ringRows = (ty.width + kBand - 1) / kBand * kBand + kBand;
  std::vector<uint8_t> ring(size_t(ringRows) * rowBytes);
  auto slot = [&](int r) { return ring.data() + size_t((r - base) % ringRows) * rowBytes; };
  HorizontalFilter horizontal(src, sw, n, tx);
  int done = base;  // source rows [base, done) have been filtered
  std::vector<const uint8_t*> rows(static_cast<size_t>(ty.width));
  for (int y = y0; y < y1; ++y) {
    const int16_t* w = &ty.weights[size_t(y) * size_t(ty.width)];
    const int first = ty.first[size_t(y)];
    const int need = std::min(end, first + ty.width);
    if (done < need) {
      // Whole bands from `done` (band starts stay kBand apart from `base`, so a band
      // never wraps around the ring), cut at the last row this range needs.
      const int upTo = std::min(end, done + (need - done + kBand - 1) / kBand * kBand);
      horizontal.Filter(done, upTo, slot);
      done = upTo;
    }
    for (int t = 0; t < ty.width; ++t) rows[size_t(t)] = w[t] ? slot(first + t) : nullptr;
    VerticalRow(rows.data(), w, ty.width, int(rowBytes), padding, dstTop + ptrdiff_t(y) * dstStep);
  }
}

struct Source {
  Plane plane;
  int n = 3;
  LargeBlock decoded;  // when the depth needs unpacking first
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
  s.decoded.reset(static_cast<uint8_t*>(AllocateLarge(size_t(w) * size_t(height) * size_t(s.n))));
  if (!s.decoded) return false;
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
  ParallelRows(height, size_t(w) * 4, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const uint8_t* row = storedRowOfTop(y);
      uint8_t* out = s.decoded.get() + size_t(y) * size_t(w) * size_t(s.n);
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
  });
  s.plane.top = s.decoded.get();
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
  // Released by the caller with free; the workers of the last pass touch its pages first.
  LargeBlock block(static_cast<uint8_t*>(AllocateLarge(size_t(total))));
  if (!block) return nullptr;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.get());
  std::memset(block.get(), 0, sizeof(BITMAPINFOHEADER));
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = dw;
  h->biHeight = dh;
  h->biPlanes = 1;
  h->biBitCount = uint16_t(outBits);
  h->biCompression = BI_RGB;
  h->biSizeImage = uint32_t(stride * size_t(dh));
  auto* grey = reinterpret_cast<RGBQUAD*>(block.get() + sizeof(BITMAPINFOHEADER));
  for (size_t i = 0; i < table / sizeof(RGBQUAD); ++i) grey[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  uint8_t* outTop = block.get() + sizeof(BITMAPINFOHEADER) + table + stride * size_t(dh - 1);
  const ptrdiff_t outStep = -ptrdiff_t(stride);
  const int rowBytes = dw * n;
  // Row padding is part of the block and must not carry stale heap bytes.
  const size_t padding = stride - size_t(rowBytes);

  try {
    bool done = false;
    const Taps ty = dh != sh ? MakeTaps(sh, dh) : Taps();
    if (dw != sw && dh > sh && std::is_sorted(ty.first.begin(), ty.first.end())) {
      // Growing in height: both passes at once, without an intermediate picture.
      const Taps tx = MakeTaps(sw, dw);
      // Long runs of target rows keep the rows filtered twice (where runs meet) few.
      done = ParallelRows(dh, size_t(rowBytes) * size_t(ty.width + tx.width), [&](int y0, int y1) {
        BothPasses(src.plane, sw, sh, n, tx, ty, padding, outTop, outStep, y0, y1);
      }, 64);
    } else {
      // Horizontal pass into an intermediate picture of the target width (skipped when
      // the width stays), then the vertical pass straight into the result.
      Plane mid = src.plane;
      LargeBlock midBytes;
      if (dw != sw) {
        const Taps tx = MakeTaps(sw, dw);
        midBytes.reset(static_cast<uint8_t*>(AllocateLarge(size_t(rowBytes) * size_t(sh))));
        if (!midBytes) return nullptr;
        uint8_t* midTop = midBytes.get();
        const bool filtered = ParallelRows(sh, size_t(dw) * size_t(tx.width) * size_t(n), [&](int y0, int y1) {
          HorizontalFilter(src.plane, sw, n, tx).Filter(y0, y1, [&](int y) { return midTop + size_t(y) * size_t(rowBytes); });
        }, kBand);
        if (!filtered) return nullptr;
        mid.top = midTop;
        mid.step = rowBytes;
      }
      if (dh != sh) {
        done = ParallelRows(dh, size_t(rowBytes) * size_t(ty.width), [&](int y0, int y1) {
          Vertical([&](int r) { return mid.Row(r); }, rowBytes, padding, outTop, outStep, ty, y0, y1);
        });
      } else {
        done = ParallelRows(dh, size_t(rowBytes), [&](int y0, int y1) {
          for (int y = y0; y < y1; ++y) {
            uint8_t* d = outTop + ptrdiff_t(y) * outStep;
            std::memcpy(d, mid.Row(y), size_t(rowBytes));
            std::memset(d + rowBytes, 0, padding);
          }
        });
      }
    }
    if (!done) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return reinterpret_cast<BITMAPINFOHEADER*>(block.release());
}
