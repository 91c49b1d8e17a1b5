#pragma once
// Separable resampling of interleaved 8-bit samples (n channels per pixel, rows top-down,
// no padding): the one filter every scaled picture of the program goes through.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

enum class ResampleKernel {
  Nearest,   // the source pixel under each target pixel's centre
  Triangle,  // bilinear
  CatmullRom,  // bicubic
};

// Scales `src` (sw x sh) to dw x dh into `dst`. `widen`: when shrinking, the kernel is
// stretched by the scale so that every source sample contributes (area-true results);
// without it the kernel keeps its own width and only samples near each centre count.
// Throws std::bad_alloc when the working memory cannot be had.
void ResampleInterleaved(const std::vector<uint8_t>& src, int sw, int sh, int n, std::vector<uint8_t>& dst, int dw,
                         int dh, ResampleKernel kernel, bool widen);
// The same on rows that lie `srcStride` and `dstStride` bytes apart (padded bitmap rows;
// negative for rows stored bottom-up, `src` and `dst` then point at the top row); `dst`
// holds dh rows already.
void ResampleRows(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride,
                  int dw, int dh, ResampleKernel kernel, bool widen);

// The same with the source's rows handed over one at a time: `row(y, scratch)` gives row y
// (0 to sh - 1) as sw pixels of n samples, either in place or converted into `scratch`,
// which has room for them. A picture of another layout is so scaled without a converted
// copy of it; rows may be asked for on several threads at once, each with its own scratch.
using ResampleRowSource = std::function<const uint8_t*(int y, uint8_t* scratch)>;
void ResampleRowsFrom(const ResampleRowSource& row, int sw, int sh, int n, uint8_t* dst, ptrdiff_t dstStride, int dw,
                      int dh, ResampleKernel kernel, bool widen);

// Working memory ResampleInterleaved needs beyond source and result, in bytes.
uint64_t ResampleWorkingBytes(int sw, int sh, int n, int dw, int dh);

}  // namespace kv
