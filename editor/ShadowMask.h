#pragma once
// The soft drop shadow of a page object: its 8-bit shape mask blurred by a pyramid kernel.
#include <memory>

class CPictureInfo;

// Widest blur the shadow settings allow is 50; above 255 the full kernel weight (radius^4)
// no longer fits the 32-bit sums.
constexpr int kMaxShadowRadius = 255;

// `mask`: 8 bits per pixel; a byte of exactly 255 is covered, anything else empty.
// Answers a new 8-bit picture with the identity grey table, `radius` - 1 pixels larger on
// every side, holding per pixel the weight of the background: 0 full shadow, 255 none.
// The kernel is t(u) * t(v) with t = 1, 2, ..., radius, ..., 2, 1 (side 2 * radius - 1,
// total weight radius^4). Radii below 2 count as 2. Null for another depth, an empty
// picture or a radius above kMaxShadowRadius.
std::unique_ptr<CPictureInfo> CreateShadowMask(const CPictureInfo& mask, int radius);
