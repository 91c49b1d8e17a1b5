#pragma once
// The resampling library's one export, as the program binds it by name at start-up.
//
// Resample(source, width, height, flag):
//  - source: a packed bitmap (40-byte header, colour table or bit masks, rows padded to
//    4 bytes, bottom-up or top-down) at 1, 4, 8, 16, 24 or 32 bits per pixel;
//  - width, height: the target size in pixels (at most 65536 each);
//  - flag: reserved, the program passes false.
// Returns a new bottom-up packed bitmap resampled with a Lanczos filter (three lobes):
// 32-bit pictures stay 32-bit (alpha filtered too), pictures with a grey colour table
// come back as 8-bit grey with the identity grey table, every other depth as 24-bit.
// The block is allocated with malloc; its size is 40 + colour table + biSizeImage, and
// the caller releases it with free. Null for an unusable source or size.
#include <cstdint>

#include "platform/DibFormat.h"

extern "C" BITMAPINFOHEADER* Resample(BITMAPINFOHEADER* source, uint32_t width, uint32_t height, bool flag);
