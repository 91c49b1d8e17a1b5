#include "foundation/Resampling.h"

#include <algorithm>
#include <cmath>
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

void ResampleNearest(const uint8_t* src, size_t srcStride, int sw, int sh, int n, uint8_t* dst, size_t dstStride,
                     int dw, int dh) {
  std::vector<int> xs(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) xs[size_t(x)] = std::min(int((x + 0.5) * sw / dw), sw - 1);
  for (int y = 0; y < dh; ++y) {
    const int sy = std::min(int((y + 0.5) * sh / dh), sh - 1);
    const uint8_t* srow = src + size_t(sy) * srcStride;
    uint8_t* drow = dst + size_t(y) * dstStride;
    for (int x = 0; x < dw; ++x) std::memcpy(drow + size_t(x) * n, srow + size_t(xs[size_t(x)]) * n, size_t(n));
  }
}

}  // namespace

uint64_t ResampleWorkingBytes(int sw, int sh, int n, int dw, int dh) {
  return uint64_t(dw) * uint64_t(sh) * uint64_t(n) * sizeof(float) + uint64_t(dw) * n * sizeof(float);
}

void ResampleInterleaved(const std::vector<uint8_t>& src, int sw, int sh, int n, std::vector<uint8_t>& dst, int dw,
                         int dh, ResampleKernel kernel, bool widen) {
  dst.assign(size_t(dw) * dh * n, 0);
  ResampleRows(src.data(), size_t(sw) * n, sw, sh, n, dst.data(), size_t(dw) * n, dw, dh, kernel, widen);
}

void ResampleRows(const uint8_t* src, size_t srcStride, int sw, int sh, int n, uint8_t* dst, size_t dstStride, int dw,
                  int dh, ResampleKernel kernel, bool widen) {
  if (kernel == ResampleKernel::Nearest) {
    ResampleNearest(src, srcStride, sw, sh, n, dst, dstStride, dw, dh);
    return;
  }
  const auto cx = TapsFor(sw, dw, kernel, widen);
  const auto cy = TapsFor(sh, dh, kernel, widen);
  std::vector<float> mid(size_t(dw) * sh * n);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* srow = src + size_t(y) * srcStride;
    float* mrow = mid.data() + size_t(y) * dw * n;
    for (int x = 0; x < dw; ++x) {
      const ResampleTaps& c = cx[size_t(x)];
      for (int k = 0; k < n; ++k) {
        float acc = 0;
        for (size_t t = 0; t < c.weights.size(); ++t) acc += c.weights[t] * srow[(size_t(c.first) + t) * n + k];
        mrow[size_t(x) * n + k] = acc;
      }
    }
  }
  std::vector<float> acc(size_t(dw) * n);
  for (int y = 0; y < dh; ++y) {
    const ResampleTaps& c = cy[size_t(y)];
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (size_t t = 0; t < c.weights.size(); ++t) {
      const float* mrow = mid.data() + (size_t(c.first) + t) * dw * n;
      const float wgt = c.weights[t];
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += wgt * mrow[i];
    }
    uint8_t* drow = dst + size_t(y) * dstStride;
    for (size_t i = 0; i < acc.size(); ++i) drow[i] = uint8_t(std::clamp(int(std::lround(acc[i])), 0, 255));
  }
}

}  // namespace kv
