#pragma once
// The warp library: CalcNewShape distorts a 24-bit picture onto a quadrilateral by a
// perspective transform. The source's bottom-left corner goes to the origin, its
// bottom-right corner to (x1, y1), its top-left corner to (x2, y2) and its top-right
// corner to (x3, y3); coordinates are pixels of the result, x from the left and y from
// the bottom. The result is as wide as the largest x and as high as the largest y; what
// lies outside the shape takes the fill colour (its lowest byte is blue, the next green,
// the third red).
//
// Pictures are packed bitmaps (40-byte header, no colour table, bottom-up rows padded to
// 4 bytes) in memory blocks. The source stays the caller's; the result is a new block the
// caller owns and deletes, or null when the source is damaged, not 24 bits, wider than
// 32000 or higher than 3200 pixels, or the points give no usable transform.
//
// Callers load the library with dlopen and look the name up; the signature is fixed here.
#include <cstdint>

#include "platform/GlobalMemory.h"

extern "C" __attribute__((visibility("default"))) kv::GlobalMemory* CalcNewShape(const kv::GlobalMemory* source,
                                                                                 int32_t x1, int32_t y1, int32_t x2,
                                                                                 int32_t y2, int32_t x3, int32_t y3,
                                                                                 uint32_t fill);

namespace kv::morvak {
inline constexpr char kCalcNewShape[] = "CalcNewShape";
using CalcNewShapeFn = kv::GlobalMemory* (*)(const kv::GlobalMemory*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                             int32_t, uint32_t);
}  // namespace kv::morvak
