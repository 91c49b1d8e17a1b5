// Blending 24-bit pixel rows through weight maps.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor/PixelBlend.h"

namespace {

// Row sets of `columns` x `rows` with padding filled with a marker byte.
struct Rows {
  int columns, rows;
  // Bytes per row rounded up to a multiple of 4: 5 pixels of 3 bytes give (15 + 3) & ~3 = 16. It
  // must stay declared before bytes, whose initialiser uses it.
  size_t stride;
  std::vector<uint8_t> bytes;
  Rows(int c, int r, int bytesPerPixel, uint8_t value, uint8_t pad = 0xA5)
      : columns(c), rows(r), stride((size_t(c) * bytesPerPixel + 3) & ~size_t(3)), bytes(stride * r, pad) {
    for (int y = 0; y < r; ++y)
      for (size_t i = 0; i < size_t(c) * bytesPerPixel; ++i) bytes[y * stride + i] = value;
  }
  uint8_t* Data() { return bytes.data(); }
  uint8_t& At(int x, int y, int byte, int bytesPerPixel) { return bytes[y * stride + size_t(x) * bytesPerPixel + byte]; }
};

TEST(PixelBlendTest, WeightsMixTargetAndOther) {
  struct Case {
    uint8_t target, other, weight, expected;
  };
  // Expected is other + (((target - other) * weight) >> 8). For 255 over 0 at weight 255 that is
  // 65025 >> 8 = 254, so the full weight does not quite reach a brighter target. At weight 128, 50
  // * 128 >> 8 = 25 gives 75 from either side.
  for (const Case& c : {Case{255, 0, 255, 254}, Case{200, 40, 0, 40}, Case{0, 255, 255, 0},  // (-255 * 255) >> 8 rounds down to -255
                        Case{100, 50, 128, 75}, Case{50, 100, 128, 75}, Case{7, 7, 99, 7}}) {
    Rows target(1, 1, 3, c.target), other(1, 1, 3, c.other), weights(1, 1, 1, c.weight);
    BlendPixelRows(1, 1, target.Data(), other.Data(), weights.Data());
    for (int b = 0; b < 3; ++b)
      EXPECT_EQ(target.At(0, 0, b, 3), c.expected) << int(c.target) << " " << int(c.other) << " " << int(c.weight);
  }
}

TEST(PixelBlendTest, PaddingIsNeverTouchedAndEveryPixelFollowsTheFormula) {
  // 5 pixels: 15 bytes and one padding byte per 24-bit row, 5 weights and 3 padding bytes.
  std::mt19937 random(7);
  // These widths leave 0, 1, 2 and 3 padding bytes at least once in both the 24-bit rows and the
  // weight rows.
  for (int columns : {1, 2, 3, 4, 5, 7}) {
    // Each buffer has its own padding marker, so padding copied from one buffer into another would
    // show.
    Rows target(columns, 3, 3, 0), other(columns, 3, 3, 0, 0x5A), weights(columns, 3, 1, 0, 0x3C);
    Rows mask(columns, 3, 3, 0, 0x11);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < columns; ++x) {
        for (int b = 0; b < 3; ++b) {
          target.At(x, y, b, 3) = uint8_t(random());
          other.At(x, y, b, 3) = uint8_t(random());
        }
        weights.At(x, y, 0, 1) = uint8_t(random());
        // Bytes 1 and 2 of the mask pixel stay 0, yet 0xFF pixels are expected to blend: the first
        // byte alone decides.
        mask.At(x, y, 0, 3) = (x + y) % 2 ? 0xFF : 0xFE;
      }
    // Blending overwrites its target, so both calls work on copies and target keeps the input for
    // the formula below.
    Rows plain = target, masked = target;
    BlendPixelRows(3, columns, plain.Data(), other.Data(), weights.Data());
    BlendMaskedPixelRows(3, columns, masked.Data(), other.Data(), mask.Data(), weights.Data());
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < columns; ++x)
        for (int b = 0; b < 3; ++b) {
          const int t = target.At(x, y, b, 3), o = other.At(x, y, b, 3), w = weights.At(x, y, 0, 1);
          // The shift rounds towards minus infinity: t 10, o 20, w 100 gives -1000 >> 8 = -4 and
          // so 16.
          const uint8_t blended = uint8_t(o + (((t - o) * w) >> 8));
          ASSERT_EQ(plain.At(x, y, b, 3), blended);
          ASSERT_EQ(masked.At(x, y, b, 3), (x + y) % 2 ? blended : uint8_t(t));  // 0xFE is not opaque
        }
      // For 4 columns the row is full at 12 bytes and this loop has nothing to check.
      for (size_t i = size_t(columns) * 3; i < plain.stride; ++i) {
        ASSERT_EQ(plain.bytes[y * plain.stride + i], 0xA5) << columns;
        ASSERT_EQ(masked.bytes[y * masked.stride + i], 0xA5) << columns;
      }
    }
  }
}

TEST(PixelBlendTest, WeightZeroCopiesTheOtherRows) {
  Rows target(6, 2, 3, 200), other(6, 2, 3, 17), weights(6, 2, 1, 0);
  BlendPixelRows(2, 6, target.Data(), other.Data(), weights.Data());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(target.At(x, y, 1, 3), 17);
  BlendPixelRows(0, 6, target.Data(), other.Data(), weights.Data());  // nothing to do
  // A null target must return without writing; nothing is compared afterwards, so coming back from
  // the call is the whole check.
  BlendPixelRows(2, 6, nullptr, other.Data(), weights.Data());
}

}  // namespace
