#pragma once
// The shadow blend of page-object drawing, over 24-bit pixel rows copied from the target.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/GdiTypes.h"

class CPictureInfo;

namespace kv {

// A run of 24-bit pixel rows in memory, top row first, `stride` bytes apart.
struct PixelRows24 {
  uint8_t* top = nullptr;
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  uint8_t* Row(int y) const { return top + y * stride; }
};

// Darkens the pixels towards `color` where the 8-bit shadow picture (same size; its
// palette's red component is the grey level, 255 = no shadow) is below 255:
// e = 255 - (255 - grey) * opacity / 100, then each channel ((e * (pixel - c)) >> 8) + c.
// The opacity (percent) is applied once, so every value from 0 to 100 gives its own
// darkness.
void BlendShadow8(const PixelRows24& pixels, const CPictureInfo& shadow, int opacityPercent, COLORREF color);

// The blending weights of an object of `width` by `height` pixels: an 8-bit picture with
// the identity grey table, per pixel the weight of the background (0 the object alone).
// Mode 0 is uniform, (100 - percent) * 255 / 100; mode 1 fades towards the top-right
// corner and mode 2 towards the right edge; other modes leave the object opaque. Null for
// an empty size.
std::unique_ptr<CPictureInfo> CreateBlendingMap(int width, int height, int mode, int percent);

}  // namespace kv
