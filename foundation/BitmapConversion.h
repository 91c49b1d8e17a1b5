#pragma once
// Turning a region of a packed bitmap into a new packed bitmap of a chosen size and
// orientation while adjusting its colours: two-colour threshold, grey, or colour with
// brightness, contrast, gamma and saturation, optional sharpening, and reduction of
// true-colour pictures to a fixed 240-colour palette by error diffusion.
#include <cstddef>
#include <cstdint>

#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"

struct DibConvertOptions {
  float brightness = 0;  // added to the luminance, 0 keeps it
  float contrast = 1;
  float gamma = 1;
  float saturation = 1;
  float sharpenAmount = 0;
  bool sharpen = false;
  // 0 threshold, 1 grey, 2 colour, 3 colour with sharpening.
  int colorMode = 3;
  bool mirrorH = false;
  bool mirrorV = false;
  int quarterTurns = 0;  // counter-clockwise, 0 to 3

  // 1 to 11 turn and mirror the region; 0 and every other code keep it.
  int OrientationCode() const { return quarterTurns + (mirrorH ? 4 : 0) + (mirrorV ? 8 : 0); }
};

// Addressing of one bitmap region, top-left pixel first.
struct DibScan {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
  ptrdiff_t rowStride = 0;  // negative for bottom-up rows
  uint8_t* topLeft = nullptr;
};

// Palette methods: 0 and 1 reduce colour to the 240-colour cube (1 keeps 24 bits when
// sharpening), 2 keeps 24 bits.
// Colours of the result: 0 for 24 bits, 240, 256, the source's own count, or -1 when the
// combination is not supported. Without options the source's kind picks the mode (3 for
// true colour, 2 for colour tables).
int GetConvertedColorCount(const BITMAPINFOHEADER* source, size_t sourceSize, const DibConvertOptions* options,
                           int paletteMethod);

// The band [firstRow, firstRow + rowCount) (rows from the top) of the source rectangle
// scaled to width x height and oriented and coloured as the options say. The block holds
// the band's rows only while its header states the full height. Null for a damaged
// source or an unsupported combination.
kv::GlobalMemory ConvertDib(const BITMAPINFOHEADER* source, size_t sourceSize, int firstRow, int rowCount,
                            const CRect& sourceRect, int width, int height, const DibConvertOptions* options,
                            int sharpenRadius, int paletteMethod, COLORREF thresholdLow, COLORREF thresholdHigh);

// Unsharp mask on the rows [firstRow, firstRow + rowCount) (from the top) of an 8- or
// 24-bit packed bitmap, in place; edges repeat the border pixels of the band.
void SharpenDib(BITMAPINFOHEADER* dib, size_t size, int firstRow, int rowCount, float amount, int radius);
