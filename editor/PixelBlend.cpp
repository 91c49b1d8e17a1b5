/*
 * Blends 24-bit rows in place, with one template behind both public functions. The mask test is
 * chosen at compile time, so the plain form never reads its null mask. Missing buffers or empty
 * sizes leave the target untouched.
 */
#include "editor/PixelBlend.h"

#include <cstddef>

namespace {

// Rounds up to 4 bytes: 5 columns of 3 bytes make 15, stored as 16.
constexpr size_t Stride(int columns, int bytesPerPixel) { return (size_t(columns) * bytesPerPixel + 3) & ~size_t(3); }

// The difference may be negative: the shift is arithmetic and rounds toward minus infinity.
inline uint8_t Mix(uint8_t target, uint8_t other, int weight) {
  // Target 100, other 200 and weight 128 give -12800 >> 8 = -50, so the result is 150. Weights
  // stay below 256, so the result lies between both bytes and the cast loses nothing.
  return uint8_t(int32_t(other) + ((int32_t(target) - int32_t(other)) * weight >> 8));
}

template <bool kMasked>
void Blend(int rows, int columns, uint8_t* target, const uint8_t* other, const uint8_t* mask, const uint8_t* weights) {
  if (rows <= 0 || columns <= 0 || !target || !other || !weights || (kMasked && !mask)) return;
  const size_t rgbStride = Stride(columns, 3), weightStride = Stride(columns, 1);
  for (int y = 0; y < rows; ++y) {
    uint8_t* t = target + size_t(y) * rgbStride;
    const uint8_t* o = other + size_t(y) * rgbStride;
    const uint8_t* m = kMasked ? mask + size_t(y) * rgbStride : nullptr;
    const uint8_t* w = weights + size_t(y) * weightStride;
    for (int x = 0; x < columns; ++x, t += 3, o += 3) {
      if constexpr (kMasked) {
        const bool opaque = m[3 * size_t(x)] == 0xFF;
        if (!opaque) continue;
      }
      const int weight = w[x];
      t[0] = Mix(t[0], o[0], weight);
      t[1] = Mix(t[1], o[1], weight);
      t[2] = Mix(t[2], o[2], weight);
    }
  }
}

}  // namespace

void BlendPixelRows(int rows, int columns, uint8_t* target, const uint8_t* other, const uint8_t* weights) {
  Blend<false>(rows, columns, target, other, nullptr, weights);
}

void BlendMaskedPixelRows(int rows, int columns, uint8_t* target, const uint8_t* other, const uint8_t* mask,
                          const uint8_t* weights) {
  Blend<true>(rows, columns, target, other, mask, weights);
}
