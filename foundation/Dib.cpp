/*
 * Computes where the parts of a packed bitmap lie and how large they are, working from the header
 * alone. The GetDib* functions take a typed header and serve the 40-byte form, while the Dib*
 * functions take raw bytes, read the size field first and branch on the header version.
 * CheckPackedDib stands in front of the first group: it tests the fields against the block size
 * and then uses the same helpers to fill the layout. Totals are summed in 64 bits, so that the
 * large 32-bit fields of a header cannot wrap them.
 */
#include "foundation/Dib.h"

#include <cstring>

namespace {

// Copies the bytes out instead of casting the pointer, so a header may start at an address that is
// not aligned for its fields.
template <typename T>
T ReadAt(const void* p, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + offset, sizeof(T));
  return v;
}

template <typename T>
void WriteAt(void* p, size_t offset, T v) {
  std::memcpy(static_cast<uint8_t*>(p) + offset, &v, sizeof(T));
}

// Colour entries of any header version, in bytes.
uint64_t ColorEntryBytes(const void* header) {
  const uint32_t size = ReadAt<uint32_t>(header, 0);
  if (size == sizeof(BITMAPCOREHEADER)) {
    const uint16_t bits = ReadAt<uint16_t>(header, offsetof(BITMAPCOREHEADER, bcBitCount));
    // The core header has no colour count, so the table is always full, at 3 bytes an entry: 8
    // bits give 3 << 8 = 768 bytes.
    return bits <= 8 ? 3ull << bits : 0;
  }
  const uint16_t bits = ReadAt<uint16_t>(header, offsetof(BITMAPINFOHEADER, biBitCount));
  const uint32_t used = ReadAt<uint32_t>(header, offsetof(BITMAPINFOHEADER, biClrUsed));
  // A stated count is used at any depth, since a true-colour bitmap may carry a table too: 24 bits
  // with 16 colours still put 64 bytes before the pixels.
  if (used != 0) return 4ull * used;
  return bits <= 8 ? 4ull << bits : 0;
}

}  // namespace

// biClrUsed is returned without a cap at 2^bits. CheckPackedDib makes that comparison before it
// asks for the count.
uint32_t GetDibNumColors(const BITMAPINFOHEADER* header) {
  if (header->biBitCount >= 16) return 0;
  if (header->biSize == sizeof(BITMAPINFOHEADER) && header->biClrUsed != 0) return header->biClrUsed;
  return 1u << header->biBitCount;
}

uint64_t GetDibPaletteSize(const BITMAPINFOHEADER* header) {
  if (header->biBitCount >= 24) return 0;
  if (header->biSize == sizeof(BITMAPINFOHEADER)) return 4ull * GetDibNumColors(header);
  return header->biBitCount < 16 ? 3ull << header->biBitCount : 0;
}

uint64_t GetDibBitsOffset(const BITMAPINFOHEADER* header) {
  uint64_t offset = header->biSize + GetDibPaletteSize(header);
  // The three masks are 32-bit values between header and pixels: a 16-bit picture with masks has
  // its pixels at 40 + 0 + 12 = 52.
  if (header->biCompression == BI_BITFIELDS) offset += 12;
  return offset;
}

uint8_t* GetDibBits(BITMAPINFOHEADER* header) {
  return reinterpret_cast<uint8_t*>(header) + GetDibBitsOffset(header);
}

const uint8_t* GetDibBits(const BITMAPINFOHEADER* header) {
  return reinterpret_cast<const uint8_t*>(header) + GetDibBitsOffset(header);
}

int64_t DibImageSize(int width, int height, int bitsPerPixel) {
  // Rounds each row up to whole 32-bit words. Width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes a row and 160 bytes for 10 rows.
  return ((int64_t(width) * bitsPerPixel + 31) / 32) * 4 * height;
}

uint32_t DibFillImageSize(BITMAPINFOHEADER* header) {
  if (header->biSizeImage == 0) {
    const int64_t size = DibImageSize(header->biWidth, header->biHeight, header->biBitCount);
    // A size that is not positive, as a negative height gives, or that needs more than 32 bits
    // leaves the field at 0.
    header->biSizeImage = size > 0 && size <= int64_t(UINT32_MAX) ? uint32_t(size) : 0;
  }
  return header->biSizeImage;
}

std::unique_ptr<kv::LogPalette> CreateDibLogPalette(const BITMAPINFOHEADER* header) {
  const uint32_t count = GetDibNumColors(header);
  if (count == 0) return nullptr;
  auto palette = std::make_unique<kv::LogPalette>();
  palette->entries.resize(count);
  const auto* table = reinterpret_cast<const uint8_t*>(header) + header->biSize;
  for (uint32_t i = 0; i < count; ++i) {
    // The table stores blue first and the palette entry red first, so the channels are assigned by
    // name and not copied as a block.
    const RGBQUAD q = ReadAt<RGBQUAD>(table, 4 * i);
    palette->entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return palette;
}

uint32_t DibHeaderSize(const void* header) {
  const uint32_t size = ReadAt<uint32_t>(header, 0);
  switch (size) {
    case sizeof(BITMAPCOREHEADER):
    case sizeof(BITMAPINFOHEADER):
    case sizeof(BITMAPV4HEADER):
    case sizeof(BITMAPV5HEADER):
      return size;
    default:
      return 0;
  }
}

uint32_t DibLineBytes(int width, int bitsPerPixel) {
  // The product is formed in 64 bits, so width times depth cannot wrap before the rounding. Three
  // pixels at 24 bits give 72 bits, 3 words, 12 bytes.
  return uint32_t(((uint64_t(uint32_t(width)) * uint32_t(bitsPerPixel) + 31) / 32) * 4);
}

uint64_t DibTotalSize(const void* header) {
  const uint32_t size = DibHeaderSize(header);
  if (size == 0) return 0;
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* core = static_cast<const BITMAPCOREHEADER*>(header);
    // In the 12-byte header the width is at offset 4, the height at 6 and the bit count at 10,
    // each an unsigned 16-bit value. There are therefore no top-down rows to consider here.
    return size + ColorEntryBytes(header) +
           uint64_t(DibLineBytes(ReadAt<uint16_t>(core, 4), ReadAt<uint16_t>(core, 10))) *
               ReadAt<uint16_t>(core, 6);
  }
  const BITMAPINFOHEADER info = ReadAt<BITMAPINFOHEADER>(header, 0);
  uint64_t total = size + ColorEntryBytes(header);
  if (info.biSizeImage != 0) {
    total += info.biSizeImage;
  } else {
    // The length of compressed rows does not follow from the dimensions, so without biSizeImage
    // the total is unknown and 0 is returned.
    if (info.biCompression != BI_RGB && info.biCompression != BI_BITFIELDS) return 0;
    // Widened before the sign changes, because the negative of INT32_MIN does not fit in 32 bits.
    const int64_t height = info.biHeight < 0 ? -int64_t(info.biHeight) : info.biHeight;
    total += uint64_t(DibLineBytes(info.biWidth, info.biBitCount)) * uint64_t(height);
  }
  // Only the 40-byte header is followed by separate masks; the 108- and 124-byte headers have
  // fields for them inside.
  if (size == sizeof(BITMAPINFOHEADER) && info.biCompression == BI_BITFIELDS) total += 12;
  if (size == sizeof(BITMAPV5HEADER)) {
    const uint32_t profileData = ReadAt<uint32_t>(header, offsetof(BITMAPV5HEADER, bV5ProfileData));
    const uint32_t profileSize = ReadAt<uint32_t>(header, offsetof(BITMAPV5HEADER, bV5ProfileSize));
    // bV5ProfileData counts from the start of the header. A profile that begins beyond the end of
    // the pixels leaves a gap, and the gap belongs to the total.
    if (profileData > total) total = profileData;
    total += profileSize;
  }
  return total;
}

uint64_t DibBitsOffset(const void* header) {
  const uint32_t size = DibHeaderSize(header);
  if (size == 0) return 0;
  uint64_t offset = size + ColorEntryBytes(header);
  if (size == sizeof(BITMAPINFOHEADER) &&
      ReadAt<uint32_t>(header, offsetof(BITMAPINFOHEADER, biCompression)) == BI_BITFIELDS)
    offset += 12;
  if (size == sizeof(BITMAPV5HEADER)) {
    const uint32_t profileData = ReadAt<uint32_t>(header, offsetof(BITMAPV5HEADER, bV5ProfileData));
    // A profile that starts no later than the end of the colour table lies before the pixels and
    // pushes them back. With no colours, a 500-byte profile at 124 moves the pixels from 124 to
    // 624. A profile behind the pixels changes nothing.
    if (offset >= profileData) offset += ReadAt<uint32_t>(header, offsetof(BITMAPV5HEADER, bV5ProfileSize));
  }
  return offset;
}

// A height that is already set is kept and counts as success. Otherwise the number of whole rows
// that fit is stored, and a header of unknown size or with empty rows is refused.
bool DibFixHeight(void* header, uint64_t totalSize, bool topDown) {
  const uint32_t size = DibHeaderSize(header);
  if (size == 0) return false;
  if (size == sizeof(BITMAPCOREHEADER)) {
    if (ReadAt<uint16_t>(header, 6) != 0) return true;
    const uint32_t line = DibLineBytes(ReadAt<uint16_t>(header, 4), ReadAt<uint16_t>(header, 10));
    // A width or depth of 0 gives empty rows, which would make the division below divide by zero.
    if (line == 0) return false;
    const uint64_t used = size + ColorEntryBytes(header);
    // Division drops a partial last row: 342 bytes less the 12-byte header leave 330, which at 32
    // bytes a row are 10 rows. Data shorter than header and table gives 0 rows instead of wrapping
    // around.
    const uint64_t rows = totalSize > used ? (totalSize - used) / line : 0;
    WriteAt<uint16_t>(header, 6, uint16_t(rows > 0xFFFF ? 0xFFFF : rows));
    return true;
  }
  BITMAPINFOHEADER info = ReadAt<BITMAPINFOHEADER>(header, 0);
  if (info.biHeight != 0) return true;
  const uint32_t line = DibLineBytes(info.biWidth, info.biBitCount);
  if (line == 0) return false;
  // A stated image size takes precedence over totalSize; the space left after header, table, masks
  // and profile is used only without one.
  if (info.biSizeImage == 0) {
    uint64_t used = size + ColorEntryBytes(header);
    if (size == sizeof(BITMAPINFOHEADER) && info.biCompression == BI_BITFIELDS) used += 12;
    if (size == sizeof(BITMAPV5HEADER)) used += ReadAt<uint32_t>(header, offsetof(BITMAPV5HEADER, bV5ProfileSize));
    const uint64_t image = totalSize > used ? totalSize - used : 0;
    info.biSizeImage = uint32_t(image > UINT32_MAX ? UINT32_MAX : image);
  }
  uint64_t rows = info.biSizeImage / line;
  if (rows > uint64_t(INT32_MAX)) rows = INT32_MAX;
  // The sign of the height carries the row order, negative for top-down. The limit above keeps the
  // negation in range.
  info.biHeight = topDown ? -int32_t(rows) : int32_t(rows);
  // Writes back just the first 40 bytes, so the further fields of the longer headers stay as they
  // were.
  WriteAt(header, 0, info);
  return true;
}

bool DibFillFileHeader(const void* header, BITMAPFILEHEADER* fileHeader) {
  const uint64_t total = DibTotalSize(header);
  const uint64_t offset = DibBitsOffset(header);
  // 14 is the size of the file header in front of the bitmap. The file format has 32-bit sizes, so
  // a larger total is refused before fileHeader is touched.
  if (total == 0 || offset == 0 || total + 14 > UINT32_MAX) return false;
  fileHeader->bfType = kBmpFileType;
  fileHeader->bfSize = uint32_t(total + 14);
  fileHeader->bfReserved1 = 0;
  fileHeader->bfReserved2 = 0;
  // Counted from the start of the file: a 24-bit picture with a 40-byte header and no table has
  // its pixels at 40 + 14 = 54.
  fileHeader->bfOffBits = uint32_t(offset + 14);
  return true;
}

bool DibDimensions(const void* header, int* width, int* height) {
  const uint32_t size = DibHeaderSize(header);
  if (size == 0) return false;
  if (size == sizeof(BITMAPCOREHEADER)) {
    *width = ReadAt<uint16_t>(header, 4);
    *height = ReadAt<uint16_t>(header, 6);
    return true;
  }
  // The three longer headers share these offsets: width at 4 and height at 8, both signed.
  const int32_t w = ReadAt<int32_t>(header, 4);
  const int32_t h = ReadAt<int32_t>(header, 8);
  *width = w;
  *height = h == INT32_MIN ? INT32_MAX : (h < 0 ? -h : h);
  return true;
}

namespace kv {

// The order of the tests matters: the block must hold a header before one is read, and the sides
// are limited before they are negated or multiplied. The layout is written only after the last
// test, so a refused block leaves the caller's copy unchanged.
bool CheckPackedDib(const void* block, size_t size, DibLayout* layout, std::string* why) {
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (!block) return fail("kein Bild");
  if (size < sizeof(BITMAPINFOHEADER)) return fail("Bilddaten zu kurz");
  const BITMAPINFOHEADER h = ReadAt<BITMAPINFOHEADER>(block, 0);
  if (h.biSize != sizeof(BITMAPINFOHEADER)) return fail("unbekannter Bildkopf");
  if (h.biPlanes != 1) return fail("ungültige Ebenenzahl");
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return fail("ungültige Farbtiefe");
  }
  if (h.biCompression != BI_RGB &&
      !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return fail("nicht unterstützte Kompression");
  if (h.biWidth <= 0 || h.biWidth > kMaxPictureSide) return fail("ungültige Bildbreite");
  if (h.biHeight == 0 || h.biHeight < -kMaxPictureSide || h.biHeight > kMaxPictureSide)
    return fail("ungültige Bildhöhe");
  // Keeps the table within 2^bits entries, at most 256 * 4 = 1024 bytes, so the pixel offset below
  // stays small.
  if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) return fail("zu viele Farben");

  DibLayout l;
  l.width = h.biWidth;
  l.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  l.topDown = h.biHeight < 0;
  l.bitCount = h.biBitCount;
  l.compression = h.biCompression;
  // These helpers look only at header fields, so the local copy is enough and the block itself
  // need not be aligned.
  l.numColors = GetDibNumColors(&h);
  l.bitsOffset = size_t(GetDibBitsOffset(&h));
  l.stride = size_t(DibLineBytes(l.width, l.bitCount));
  l.imageSize = l.stride * size_t(l.height);  // at most 2^16 * 2^18 bytes: no overflow
  // A 10 by 10 picture at 24 bits needs 40 + 32 * 10 = 360 bytes. A longer block is accepted and
  // its rest ignored.
  if (uint64_t(l.bitsOffset) + l.imageSize > size) return fail("Bilddaten unvollständig");
  if (layout) *layout = l;
  return true;
}

}  // namespace kv
