#pragma once
// The headers of .bmp files: the 14-byte file header and every version of the info
// header that writers use (the 12-byte core header, the OS/2 headers of 16 and 64 bytes,
// 40, 52 and 56 bytes, and the 108- and 124-byte headers most tools write today). Every
// path that takes a .bmp file (picture files, ZIP entries, memory blocks, the plug-in,
// file information) reads them here, so one file is judged the same way everywhere.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DibFormat.h"

namespace kv {

inline constexpr size_t kBmpFileHeaderSize = 14;
// The smallest .bmp file: the file header and the 12-byte core header.
inline constexpr size_t kBmpFileMinSize = kBmpFileHeaderSize + 12;
// Enough bytes for every header version with the channel masks behind it.
inline constexpr size_t kBmpHeadersMaxSize = kBmpFileHeaderSize + 124 + 16;

struct BmpFileHeaders {
  uint32_t fileSize = 0;    // as the file header states it
  uint32_t headerSize = 0;  // of the info header
  int width = 0;
  int height = 0;  // absolute
  bool topDown = false;
  int bitCount = 0;
  // BI_RGB, BI_RLE8, BI_RLE4 or BI_BITFIELDS (which also stands for the channel masks with
  // an alpha mask that some writers mark with a code of their own).
  uint32_t compression = BI_RGB;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;  // BI_BITFIELDS only
  int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
  uint32_t numColors = 0;      // colour table entries to read (indexed depths only)
  size_t colorEntrySize = 4;   // 3 in files with the core header
  size_t colorTableAt = 0;     // from the start of the file
  size_t pixelsAt = 0;         // the rows: where the file header says, never inside the table
  size_t stride = 0;           // bytes per uncompressed row
  uint64_t imageSize = 0;      // stride * height

  bool IsRle() const { return compression == BI_RLE8 || compression == BI_RLE4; }
  // The colour table and the rows are within `length` bytes (compressed rows: at least
  // one byte of them).
  bool DataWithin(size_t length) const;
};

// Reads the headers from the first `size` bytes of a file (enough for the headers and
// the masks behind them; the colour table and the rows need not be there). False for
// anything that is no usable bitmap: no "BM", an unknown header size, planes other than
// one, an unknown depth, a compression the depth cannot have (or embedded JPEG and PNG),
// no size or one above kMaxPictureSide, or channel masks that are not one run of bits.
bool ReadBmpFileHeaders(const uint8_t* data, size_t size, BmpFileHeaders& out);

// Run lengths cover at most a row (or 255 x 255 pixels) with every escape of two to four
// bytes: false when the picture is larger than the file's run-length data can hold.
bool PlausibleRunLengths(const BmpFileHeaders& headers, size_t fileLength);

// Expands run-length coded rows (BI_RLE8, BI_RLE4: counts and values, escapes for the
// end of a line, the end of the picture, moves and literal runs) into uncompressed rows
// of `stride` bytes stored bottom-up from `rows`, which start zeroed (skipped pixels keep
// index 0). False when the data breaks off before the picture is complete. `realBytes`,
// when given, receives the bytes that made the picture: runs that put pixels inside it,
// ends of lines and moves within it (never codes that change nothing, nor what follows the
// end of the picture).
bool ExpandBmpRunLengths(const BmpFileHeaders& headers, const uint8_t* data, size_t size, uint8_t* rows,
                         size_t stride, uint64_t* realBytes = nullptr);

// The packed bitmap of a complete .bmp file in the program's own form (40-byte header,
// the masks of BI_BITFIELDS, a colour table of four-byte entries, uncompressed rows),
// checked; null for a damaged file or one whose size field differs from its length. `size` receives the block's byte size. A file already in that form gives
// its bytes behind the file header unchanged.
std::unique_ptr<uint8_t[]> PackedDibOfBmpFile(std::string_view file, size_t* size);

// The 40-byte header, masks and colour table of a .bmp file in the program's own form
// (the rows stay where they are); run-length compression is kept. Empty when the table
// is not within the file.
std::string BmpInfoRegion(const BmpFileHeaders& headers, std::string_view file);

}  // namespace kv
