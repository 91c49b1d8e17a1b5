#pragma once
// Sizes and offsets of packed device-independent bitmaps (header, colour table or bit
// masks, bottom-up rows padded to 4 bytes). These are the only places where the colour
// table and the pixel offset are computed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/DibFormat.h"

// --- Packed bitmaps with a 40-byte header (the pictures of the program) ---------------

// 0 from 16 bits per pixel on; biClrUsed when set; else 2^bits.
uint32_t GetDibNumColors(const BITMAPINFOHEADER* header);
// Bytes of the colour table: 0 from 24 bits on, 4 per colour for a 40-byte header, three
// bytes per colour for the 12-byte core header.
uint64_t GetDibPaletteSize(const BITMAPINFOHEADER* header);
// biSize + colour table, + 12 for the three masks of BI_BITFIELDS.
uint64_t GetDibBitsOffset(const BITMAPINFOHEADER* header);
uint8_t* GetDibBits(BITMAPINFOHEADER* header);
const uint8_t* GetDibBits(const BITMAPINFOHEADER* header);
// ((width * bits + 31) / 32) * 4 * height, in 64 bits.
int64_t DibImageSize(int width, int height, int bitsPerPixel);
// biSizeImage, filled in from the dimensions first when it is 0.
uint32_t DibFillImageSize(BITMAPINFOHEADER* header);
// The colour table as a logical palette (version 0x300); null without colours.
std::unique_ptr<kv::LogPalette> CreateDibLogPalette(const BITMAPINFOHEADER* header);

// --- Every header version (12, 40, 108 and 124 bytes) ---------------------------------
// The header must be readable for the size it states.

// The header's size when it is one of the four known ones, else 0.
uint32_t DibHeaderSize(const void* header);
uint32_t DibLineBytes(int width, int bitsPerPixel);
// Byte size of the whole packed bitmap, or 0.
uint64_t DibTotalSize(const void* header);
// Offset of the pixel data from the header start, or 0.
uint64_t DibBitsOffset(const void* header);
// Fills in a missing height (and image size) from the byte size of the whole bitmap.
bool DibFixHeight(void* header, uint64_t totalSize, bool topDown);
bool DibFillFileHeader(const void* header, BITMAPFILEHEADER* fileHeader);
// Width and absolute height; false for an unknown header size.
bool DibDimensions(const void* header, int* width, int* height);

namespace kv {

// Largest side of a picture the program accepts, in pixels.
constexpr int kMaxPictureSide = 1 << 16;

// What a packed bitmap with a 40-byte header looks like after it was checked.
struct DibLayout {
  int width = 0;
  int height = 0;  // absolute value
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t numColors = 0;
  size_t bitsOffset = 0;
  size_t stride = 0;     // bytes per row, a multiple of 4
  size_t imageSize = 0;  // stride * height
};

// Checks a packed bitmap that comes from outside (a file, an archive, a ZIP entry, a
// memory block, a plug-in) before anything reads its pixels: 40-byte header, one plane,
// 1/4/8/16/24/32 bits, BI_RGB or (16 and 32 bits) BI_BITFIELDS, width above 0, height not
// 0, both within kMaxPictureSide, colour count within 2^bits, and a block large enough
// for header, table and every row. False (with a reason when asked) for anything else.
bool CheckPackedDib(const void* block, size_t size, DibLayout* layout = nullptr,
                    std::string* why = nullptr);

}  // namespace kv
