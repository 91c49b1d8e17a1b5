#pragma once
// Mixing two sets of 24-bit pixel rows through an 8-bit weight map, the core of every
// partly transparent drawing of the editor. All row sets are bottom-up packed-bitmap rows
// of the same width and height, each row padded to 4 bytes; the padding is never touched.
#include <cstdint>

// Per colour byte: target = other + (((target - other) * w) >> 8), w the pixel's weight
// (0 gives the other byte, 255 leaves the target byte less a 256th of the difference).
void BlendPixelRows(int rows, int columns, uint8_t* target, const uint8_t* other, const uint8_t* weights);
// The same, only for pixels whose first mask byte (blue) is 0xFF; `mask` is 24-bit.
void BlendMaskedPixelRows(int rows, int columns, uint8_t* target, const uint8_t* other, const uint8_t* mask,
                          const uint8_t* weights);
