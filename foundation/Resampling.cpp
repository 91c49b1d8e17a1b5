#include "foundation/Resampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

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
  }
  return out;
}

void ResampleNearest(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride,
                     int dw, int dh) {
  std::vector<int> xs(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) xs[size_t(x)] = std::min(int((x + 0.5) * sw / dw), sw - 1);
  for (int y = 0; y < dh; ++y) {
    const int sy = std::min(int((y + 0.5) * sh / dh), sh - 1);
    const uint8_t* srow = src + ptrdiff_t(sy) * srcStride;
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
  // The horizontally scaled rows one target row reads (at most the kernel's reach over
  // both scales), and one row of sums.
  const double scale = dh > 0 ? double(sh) / dh : 1.0;
  const uint64_t rows = std::min<uint64_t>(uint64_t(sh), uint64_t(std::ceil(4 * std::max(scale, 1.0))) + 2);
  return (rows + 1) * uint64_t(std::max(dw, 0)) * uint64_t(n) * sizeof(float);
}

void ResampleInterleaved(const std::vector<uint8_t>& src, int sw, int sh, int n, std::vector<uint8_t>& dst, int dw,
                         int dh, ResampleKernel kernel, bool widen) {
  dst.assign(size_t(dw) * dh * n, 0);
  ResampleRows(src.data(), ptrdiff_t(sw) * n, sw, sh, n, dst.data(), ptrdiff_t(dw) * n, dw, dh, kernel, widen);
}

void ResampleRows(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride,
                  int dw, int dh, ResampleKernel kernel, bool widen) {
  if (kernel == ResampleKernel::Nearest) {
    ResampleNearest(src, srcStride, sw, sh, n, dst, dstStride, dw, dh);
    return;
  }
  const auto cx = TapsFor(sw, dw, kernel, widen);
  const auto cy = TapsFor(sh, dh, kernel, widen);
  // Source rows scaled across are kept only while target rows read them: a ring of as many
  // rows as one target row reads, each slot knowing which row it holds.
  const size_t rowFloats = size_t(dw) * n;
  const size_t slots = WidestTaps(cy);
  std::vector<float> ring(slots * rowFloats);
  std::vector<int> held(slots, -1);
  const auto scaledRow = [&](int y) -> const float* {
    const size_t slot = size_t(y) % slots;
    float* mrow = ring.data() + slot * rowFloats;
    if (held[slot] == y) return mrow;
    const uint8_t* srow = src + ptrdiff_t(y) * srcStride;
    for (int x = 0; x < dw; ++x) {
      const ResampleTaps& c = cx[size_t(x)];
      for (int k = 0; k < n; ++k) {
        float acc = 0;
        for (size_t t = 0; t < c.weights.size(); ++t) acc += c.weights[t] * srow[(size_t(c.first) + t) * n + k];
        mrow[size_t(x) * n + k] = acc;
      }
    }
    held[slot] = y;
    return mrow;
  };
  std::vector<float> acc(rowFloats);
  for (int y = 0; y < dh; ++y) {
    const ResampleTaps& c = cy[size_t(y)];
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (size_t t = 0; t < c.weights.size(); ++t) {
      const float* mrow = scaledRow(c.first + int(t));
      const float wgt = c.weights[t];
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += wgt * mrow[i];
    }
    uint8_t* drow = dst + ptrdiff_t(y) * dstStride;
    for (size_t i = 0; i < acc.size(); ++i) drow[i] = uint8_t(std::clamp(int(std::lround(acc[i])), 0, 255));
  }
}

}  // namespace kv
