#pragma once
// Packed bitmaps drawn into a device context in pieces, for devices (printer drivers
// above all) that refuse or mangle one large transfer.
#include <cstdint>

#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"

class CDC;

// Stretches the whole packed bitmap `dib` (header, colour table, rows) into `rect`.
// Unless `singleCall`, in tiles of at most 600 x 600 destination pixels, then 300, 200,
// 150 and 120 when the device refuses the first tile of a size. Answers the sum of the
// transfers' results (source rows drawn), 0 when every size was refused.
int StretchDibBanded(CDC* dc, const CRect& rect, const BITMAPINFO* dib, uint32_t rop, bool singleCall);

// The StretchDIBits transfer made one stored row at a time, bottom row first. Answers the
// rows drawn before the first refused one.
int StretchDibByRows(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, const void* bits, const BITMAPINFO* info, unsigned usage, uint32_t rop);
