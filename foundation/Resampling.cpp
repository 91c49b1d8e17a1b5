#include "foundation/Resampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "foundation/PictureAccess.h"

namespace kv {

namespace {

struct ResampleTaps {
  int first = 0;
  std::vector<float> weights;
};

double TriangleKernel(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

double CatmullRomKernel(double x) {
  x = std::fabs(x);
  if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
  if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
  return 0;
}

// Weights of the source samples for every target sample.
std::vector<ResampleTaps> TapsFor(int from, int to, ResampleKernel kind, bool widenKernel) {
  const double support = kind == ResampleKernel::CatmullRom ? 2.0 : 1.0;
  const auto kernel = kind == ResampleKernel::CatmullRom ? CatmullRomKernel : TriangleKernel;
  std::vector<ResampleTaps> out(static_cast<size_t>(to));
  const double scale = double(from) / to;
  const double widen = widenKernel ? std::max(scale, 1.0) : 1.0;
  const double reach = support * widen;
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale;
    const int left = std::max(int(std::floor(centre - reach)), 0);
    const int right = std::min(int(std::ceil(centre + reach)), from);
    ResampleTaps& c = out[size_t(i)];
    c.first = left;
    double sum = 0;
    for (int j = left; j < right; ++j) {
      const double wgt = kernel((j + 0.5 - centre) / widen);
      c.weights.push_back(float(wgt));
      sum += wgt;
    }
    if (sum == 0) {
      c.first = std::min(int(centre), from - 1);
      c.weights.assign(1, 1.0f);
      continue;
    }
    for (float& wgt : c.weights) wgt = float(wgt / sum);
    // Samples at the kernel's edge weigh nothing: adding them would change no sum.
    while (c.weights.size() > 1 && c.weights.back() == 0.0f) c.weights.pop_back();
    size_t zeros = 0;
    while (zeros + 1 < c.weights.size() && c.weights[zeros] == 0.0f) ++zeros;
    c.weights.erase(c.weights.begin(), c.weights.begin() + ptrdiff_t(zeros));
    c.first += int(zeros);
  }
  return out;
}

void ResampleNearest(const ResampleRowSource& row, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride, int dw,
                     int dh) {
  std::vector<int> xs(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) xs[size_t(x)] = std::min(int((x + 0.5) * sw / dw), sw - 1);
  std::vector<uint8_t> scratch(size_t(sw) * size_t(n));
  for (int y = 0; y < dh; ++y) {
    const int sy = std::min(int((y + 0.5) * sh / dh), sh - 1);
    const uint8_t* srow = row(sy, scratch.data());
    uint8_t* drow = dst + ptrdiff_t(y) * dstStride;
    for (int x = 0; x < dw; ++x) std::memcpy(drow + size_t(x) * n, srow + size_t(xs[size_t(x)]) * n, size_t(n));
  }
}

// The most source rows one target row reads.
size_t WidestTaps(const std::vector<ResampleTaps>& taps) {
  size_t widest = 1;
  for (const ResampleTaps& t : taps) widest = std::max(widest, t.weights.size());
  return widest;
}

}  // namespace

uint64_t ResampleWorkingBytes(int sw, int sh, int n, int dw, int dh) {
  // Each band of target rows (one per usable core at most) holds the horizontally scaled
  // rows one target row reads (at most the kernel's reach over both scales), one row of
  // sums, one source row as floats and one as bytes (a row converted for it); all share the
  // weights across, as many per target sample as the widest reach.
  const double scaleY = dh > 0 ? double(sh) / dh : 1.0;
  const double scaleX = dw > 0 ? double(sw) / dw : 1.0;
  const uint64_t rows = std::min<uint64_t>(uint64_t(sh), uint64_t(std::ceil(4 * std::max(scaleY, 1.0))) + 2);
  const uint64_t band = ((rows + 1) * uint64_t(std::max(dw, 0)) + uint64_t(std::max(sw, 0))) * uint64_t(n) * sizeof(float) +
                        uint64_t(std::max(sw, 0)) * uint64_t(n);
  const uint64_t taps = uint64_t(std::max(dw, 0)) * (uint64_t(std::ceil(4 * std::max(scaleX, 1.0))) + 2) * sizeof(float);
  const uint64_t bands = uint64_t(std::min(pic::UsableCores(), 16));
  return bands * band + taps;
}

void ResampleInterleaved(const std::vector<uint8_t>& src, int sw, int sh, int n, std::vector<uint8_t>& dst, int dw,
                         int dh, ResampleKernel kernel, bool widen) {
  dst.assign(size_t(dw) * dh * n, 0);
  ResampleRows(src.data(), ptrdiff_t(sw) * n, sw, sh, n, dst.data(), ptrdiff_t(dw) * n, dw, dh, kernel, widen);
}

namespace {

// The taps of all target samples side by side: each target sample reads `count` weights
// from its row of `stride` weights (the rest of the row is zero), starting at source
// sample `first`.
struct FlatTaps {
  std::vector<int> first, count;
  std::vector<float> weights;
  size_t stride = 1;

  explicit FlatTaps(const std::vector<ResampleTaps>& taps) : stride(WidestTaps(taps)) {
    first.reserve(taps.size());
    count.reserve(taps.size());
    weights.assign(taps.size() * stride, 0.0f);
    for (size_t i = 0; i < taps.size(); ++i) {
      first.push_back(taps[i].first);
      count.push_back(int(taps[i].weights.size()));
      std::copy(taps[i].weights.begin(), taps[i].weights.end(), weights.begin() + ptrdiff_t(i * stride));
    }
  }
};

// The loops of a row below are built twice, for the eight-float vectors of processors that
// have them and for any processor (see RowLoops); the sums are the same either way: every
// sample is the sum of its taps in order.
#define KV_ROW_LOOP inline __attribute__((always_inline))

// One source row scaled across into `out`, n (three or four) channels a pixel. The row's
// samples come as floats, four to a pixel (a three-channel pixel with a fourth that is
// never used), followed by `taps.stride` pixels of zeros, so that each tap is one step over
// all channels and every target pixel sums as many taps (those past its own weigh zero and
// add nothing). Two target pixels are summed side by side. `out` holds one float more than
// its pixels for three channels: each pixel is stored as four and the next one overwrites
// the fourth.
KV_ROW_LOOP void ScaleAcross(const float* in, const FlatTaps& taps, int dw, float* out, int n) {
  const size_t stride = taps.stride;
  int x = 0;
  for (; x + 1 < dw; x += 2) {
    const float* w0 = taps.weights.data() + size_t(x) * stride;
    const float* w1 = w0 + stride;
    const float* s0 = in + size_t(taps.first[size_t(x)]) * 4;
    const float* s1 = in + size_t(taps.first[size_t(x) + 1]) * 4;
    float acc[8] = {};
    for (size_t t = 0; t < stride; ++t)
      for (size_t k = 0; k < 4; ++k) {
        acc[k] += w0[t] * s0[t * 4 + k];
        acc[4 + k] += w1[t] * s1[t * 4 + k];
      }
    std::memcpy(out + size_t(x) * size_t(n), acc, 4 * sizeof(float));
    std::memcpy(out + size_t(x + 1) * size_t(n), acc + 4, 4 * sizeof(float));
  }
  for (; x < dw; ++x) {
    const float* w0 = taps.weights.data() + size_t(x) * stride;
    const float* s0 = in + size_t(taps.first[size_t(x)]) * 4;
    float acc[4] = {};
    for (size_t t = 0; t < stride; ++t)
      for (size_t k = 0; k < 4; ++k) acc[k] += w0[t] * s0[t * 4 + k];
    std::memcpy(out + size_t(x) * size_t(n), acc, sizeof acc);
  }
}

void ScaleAcrossAny(const float* in, int n, const FlatTaps& taps, int dw, float* out) {
  for (int x = 0; x < dw; ++x) {
    const float* w = taps.weights.data() + size_t(x) * taps.stride;
    const float* s = in + size_t(taps.first[size_t(x)]) * size_t(n);
    for (int k = 0; k < n; ++k) {
      float acc = 0;
      for (int t = 0; t < taps.count[size_t(x)]; ++t) acc += w[t] * s[size_t(t) * size_t(n) + size_t(k)];
      out[size_t(x) * size_t(n) + size_t(k)] = acc;
    }
  }
}

// The sample nearest to `value` (halves away from zero), within 0 to 255.
KV_ROW_LOOP uint8_t ToSample(float value) {
  const float v = std::clamp(value, -1.0f, 256.0f);
  const int whole = int(v);  // towards zero; the difference below is exact
  return uint8_t(std::clamp(whole + int(v - float(whole) >= 0.5f), 0, 255));
}

KV_ROW_LOOP void AddWeighted(float* sums, const float* row, float weight, size_t count) {
  for (size_t i = 0; i < count; ++i) sums[i] += weight * row[i];
}

KV_ROW_LOOP void StoreSamples(const float* sums, uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = ToSample(sums[i]);
}

// The row loops for the processor the program runs on, chosen once (at run time, not
// while the library is loaded).
struct RowLoops {
  void (*scaleAcross)(const float* in, const FlatTaps& taps, int dw, float* out, int n);
  void (*addWeighted)(float* sums, const float* row, float weight, size_t count);
  void (*storeSamples)(const float* sums, uint8_t* out, size_t count);
};

__attribute__((target("avx2"))) void ScaleAcrossWide(const float* in, const FlatTaps& taps, int dw, float* out,
                                                     int n) {
  ScaleAcross(in, taps, dw, out, n);
}
__attribute__((target("avx2"))) void AddWeightedWide(float* sums, const float* row, float weight, size_t count) {
  AddWeighted(sums, row, weight, count);
}
__attribute__((target("avx2"))) void StoreSamplesWide(const float* sums, uint8_t* out, size_t count) {
  StoreSamples(sums, out, count);
}
void ScaleAcrossPlain(const float* in, const FlatTaps& taps, int dw, float* out, int n) {
  ScaleAcross(in, taps, dw, out, n);
}
void AddWeightedPlain(float* sums, const float* row, float weight, size_t count) {
  AddWeighted(sums, row, weight, count);
}
void StoreSamplesPlain(const float* sums, uint8_t* out, size_t count) { StoreSamples(sums, out, count); }

const RowLoops& Loops() {
  static const RowLoops loops = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? RowLoops{ScaleAcrossWide, AddWeightedWide, StoreSamplesWide}
                                          : RowLoops{ScaleAcrossPlain, AddWeightedPlain, StoreSamplesPlain};
  }();
  return loops;
}

}  // namespace

void ResampleRows(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride,
                  int dw, int dh, ResampleKernel kernel, bool widen) {
  ResampleRowsFrom([src, srcStride](int y, uint8_t*) { return src + ptrdiff_t(y) * srcStride; }, sw, sh, n, dst,
                   dstStride, dw, dh, kernel, widen);
}

void ResampleRowsFrom(const ResampleRowSource& row, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride, int dw,
                      int dh, ResampleKernel kernel, bool widen) {
  if (kernel == ResampleKernel::Nearest) {
    ResampleNearest(row, sw, sh, n, dst, dstStride, dw, dh);
    return;
  }
  const FlatTaps cx(TapsFor(sw, dw, kernel, widen));
  const auto cy = TapsFor(sh, dh, kernel, widen);
  const size_t rowFloats = size_t(dw) * n;
  const size_t slots = WidestTaps(cy);
  // Bands of target rows go to the cores; each scales across the source rows it reads.
  // The work of a row grows with the taps it sums, across and down.
  const size_t rowWork = rowFloats * sizeof(float) * std::max(slots, cx.stride);
  const RowLoops& loops = Loops();
  pic::ParallelRows(dh, rowWork, [&](int from, int to) {
    // Source rows scaled across are kept only while target rows read them: a ring of as
    // many rows as one target row reads, each slot knowing which row it holds.
    // Three and four channels go four floats to a pixel, with room for the taps past the
    // row's end (see ScaleAcross); each ring row has room for the last pixel's fourth float.
    const bool fourLanes = n == 3 || n == 4;
    const size_t ringRow = rowFloats + 1;
    std::vector<float> ring(slots * ringRow);
    std::vector<int> held(slots, -1);
    std::vector<float> samples(fourLanes ? (size_t(sw) + cx.stride) * 4 : size_t(sw) * n);
    std::vector<uint8_t> scratch(size_t(sw) * size_t(n));
    const auto scaledRow = [&](int y) -> const float* {
      const size_t slot = size_t(y) % slots;
      float* mrow = ring.data() + slot * ringRow;
      if (held[slot] == y) return mrow;
      const uint8_t* srow = row(y, scratch.data());
      if (fourLanes) {
        for (size_t x = 0; x < size_t(sw); ++x)
          for (size_t k = 0; k < size_t(n); ++k) samples[x * 4 + k] = float(srow[x * size_t(n) + k]);
        loops.scaleAcross(samples.data(), cx, dw, mrow, n);
      } else {
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(srow[i]);
        ScaleAcrossAny(samples.data(), n, cx, dw, mrow);
      }
      held[slot] = y;
      return mrow;
    };
    std::vector<float> acc(rowFloats);
    for (int y = from; y < to; ++y) {
      const ResampleTaps& c = cy[size_t(y)];
      std::fill(acc.begin(), acc.end(), 0.0f);
      float* sums = acc.data();
      for (size_t t = 0; t < c.weights.size(); ++t) {
        const float* mrow = scaledRow(c.first + int(t));
        const float wgt = c.weights[t];
        loops.addWeighted(sums, mrow, wgt, rowFloats);
      }
      uint8_t* drow = dst + ptrdiff_t(y) * dstStride;
      loops.storeSamples(sums, drow, rowFloats);
    }
  });
}

}  // namespace kv
