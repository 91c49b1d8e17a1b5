#include "editor/ShadowMask.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"

// The pyramid kernel is the product of two triangles, and a triangle of side 2r - 1 is a
// box of r convolved with itself. So the blur is four running box sums, two along the
// rows and two down the columns, and costs the same per pixel whatever the radius; the
// sums are exactly the kernel sums, so the output is bit for bit that of adding the
// kernel once per covered pixel.
std::unique_ptr<CPictureInfo> CreateShadowMask(const CPictureInfo& mask, int radius) {
  const auto in = kv::pic::LayoutOf(mask);
  if (!in || in->bitCount != 8 || radius > kMaxShadowRadius) return nullptr;
  const int r = std::max(radius, 2);
  const int w = in->width, h = in->height;
  const int outW = w + 2 * r - 2, outH = h + 2 * r - 2;

  std::vector<RGBQUAD> grey(256);
  for (int i = 0; i < 256; ++i) grey[size_t(i)] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  auto out = kv::pic::AllocateDib(outW, outH, 8, grey.size() * sizeof(RGBQUAD));
  if (!out) return nullptr;
  std::memcpy(out->colors, grey.data(), grey.size() * sizeof(RGBQUAD));

  const size_t W = size_t(outW);
  std::vector<uint32_t> box(size_t(w + r - 1));
  // The last r rows of the horizontal sums and of the first vertical sums, and the two
  // running vertical sums (the second one is the accumulator of the output row).
  std::vector<uint32_t> horizontal, firstPass, column(W, 0), accumulator(W, 0);
  try {
    horizontal.assign(size_t(r) * W, 0);
    firstPass.assign(size_t(r) * W, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }

  // Sum of the triangle over one input row, for every output column.
  auto horizontalRow = [&](int y, uint32_t* dst) {
    const uint8_t* row = kv::pic::StoredRow(mask.GetBits(), *in, y);
    uint32_t run = 0;
    for (int x = 0; x < w + r - 1; ++x) {
      if (x < w && row[x] == 255) ++run;
      if (x - r >= 0 && row[x - r] == 255) --run;
      box[size_t(x)] = run;
    }
    uint32_t sum = 0;
    for (int x = 0; x < outW; ++x) {
      if (x < w + r - 1) sum += box[size_t(x)];
      if (x - r >= 0) sum -= box[size_t(x - r)];
      dst[x] = sum;
    }
  };

  const float divisor = float(uint64_t(r) * r * r * r) / 256.0f;
  for (int y = 0; y < outH; ++y) {
    // First vertical box: add horizontal row y, drop row y - r (it shares the ring slot).
    uint32_t* hSlot = horizontal.data() + size_t(y % r) * W;
    if (y - r >= 0 && y - r < h)
      for (size_t x = 0; x < W; ++x) column[x] -= hSlot[x];
    if (y < h) {
      horizontalRow(y, hSlot);
      for (size_t x = 0; x < W; ++x) column[x] += hSlot[x];
    }
    // Second vertical box over the rows of the first.
    uint32_t* vSlot = firstPass.data() + size_t(y % r) * W;
    if (y - r >= 0)
      for (size_t x = 0; x < W; ++x) accumulator[x] -= vSlot[x];
    std::memcpy(vSlot, column.data(), W * sizeof(uint32_t));
    for (size_t x = 0; x < W; ++x) accumulator[x] += vSlot[x];

    uint8_t* dst = out->bits + size_t(y) * out->stride;
    for (size_t x = 0; x < W; ++x) {
      const int q = accumulator[x] ? int(float(accumulator[x]) / divisor) : 0;
      dst[x] = uint8_t(std::max(0, 255 - q));
    }
    // The padding holds what an empty neighbourhood gives.
    std::memset(dst + W, 255, out->stride - W);
  }
  return kv::pic::ToPicture(std::move(*out));
}
