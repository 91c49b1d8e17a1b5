/*
 * Turns the bytes of a .bmp file into one normalised packed bitmap. ReadBmpFileHeaders comes
 * first: it reduces the header versions to one BmpFileHeaders, and the other functions rely on the
 * limits it has checked. DataWithin and PlausibleRunLengths then compare those fields with the
 * real file length, which must happen before rows are allocated or copied. PackedDibOfBmpFile runs
 * this sequence and either takes the file's bytes as they are or has BmpInfoRegion build a new
 * header and table, with copied or expanded rows behind it.
 */
#include "foundation/BmpFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/Dib.h"
#include "platform/LittleEndian.h"

namespace kv {

namespace {

// Some writers mark channel masks that include an alpha mask with a code of their own.
constexpr uint32_t kAlphaBitfields = 6;

// Shifts the lowest set bit down to bit 0; a solid run is then one less than a power of two, so
// adding 1 shares no bit with it. 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x05 gives 5 & 6 = 4
// and fails. Zero is refused first because its 32 trailing zeros would make the shift undefined.
bool OneRunOfBits(uint32_t mask) {
  if (!mask) return false;
  const uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

}  // namespace

bool BmpFileHeaders::DataWithin(size_t length) const {
  // Summed in 64 bits. The test of pixelsAt against length must come before the subtraction below,
  // which would otherwise wrap.
  const uint64_t tableEnd = uint64_t(colorTableAt) + uint64_t(numColors) * colorEntrySize;
  if (tableEnd > length || pixelsAt > length) return false;
  return IsRle() ? pixelsAt < length : imageSize <= length - pixelsAt;
}

bool ReadBmpFileHeaders(const uint8_t* d, size_t size, BmpFileHeaders& out) {
  out = BmpFileHeaders();
  if (!d || size < kBmpFileHeaderSize + 4 || d[0] != 'B' || d[1] != 'M') return false;
  // Filled locally and copied to `out` only at the end, so a refused file leaves `out` at its
  // defaults.
  BmpFileHeaders h;
  h.fileSize = Le32(d + 2);
  const uint32_t offBits = Le32(d + 10);
  h.headerSize = Le32(d + kBmpFileHeaderSize);
  switch (h.headerSize) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return false;
  }
  // From here every fixed field of the stated header size can be read; masks behind a shorter
  // header get their own length check.
  if (size < kBmpFileHeaderSize + h.headerSize) return false;
  const uint8_t* info = d + kBmpFileHeaderSize;
  int64_t width, height;
  unsigned planes;
  uint32_t clrUsed = 0;
  // The core header stores unsigned 16-bit sizes, so such a picture is never top-down, and it has
  // no compression field.
  if (h.headerSize == 12) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    planes = Le16(info + 8);
    h.bitCount = Le16(info + 10);
    h.colorEntrySize = 3;
  } else {
    width = LeI32(info + 4);
    height = LeI32(info + 8);
    planes = Le16(info + 12);
    h.bitCount = Le16(info + 14);
    if (h.headerSize >= 20) h.compression = Le32(info + 16);
    if (h.headerSize >= 32) h.xPelsPerMeter = LeI32(info + 24), h.yPelsPerMeter = LeI32(info + 28);
    if (h.headerSize >= 36) clrUsed = Le32(info + 32);
    // The OS/2 headers number their compressions differently; only the common ones agree.
    if ((h.headerSize == 16 || h.headerSize == 64) && h.compression > BI_RLE4) return false;
  }
  if (planes != 1 || width <= 0 || height == 0) return false;
  h.topDown = height < 0;
  // Safe for the most negative 32-bit height as well, because the value is held in 64 bits.
  if (h.topDown) height = -height;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
  h.width = int(width), h.height = int(height);
  switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  switch (h.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (h.bitCount != 8 || h.topDown) return false; break;
    case BI_RLE4: if (h.bitCount != 4 || h.topDown) return false; break;
    case BI_BITFIELDS:
    case kAlphaBitfields: if (h.bitCount != 16 && h.bitCount != 32) return false; break;
    default: return false;  // embedded JPEG or PNG, Huffman, 24-bit run lengths
  }

  h.colorTableAt = kBmpFileHeaderSize + h.headerSize;
  if (h.compression == BI_BITFIELDS || h.compression == kAlphaBitfields) {
    const bool withAlpha = h.compression == kAlphaBitfields;
    // Offset 40 is inside the headers of 52 bytes and more. Of the shorter ones only the 40-byte
    // header can get here, since the others cannot carry a mask compression.
    const uint8_t* masks = info + 40;
    if (h.headerSize < 52) {
      // Behind a shorter header: three masks, or four with the alpha one.
      const size_t count = withAlpha ? 4 : 3;
      if (size < h.colorTableAt + 4 * count) return false;
      masks = d + h.colorTableAt;
      h.colorTableAt += 4 * count;
      if (withAlpha) h.alphaMask = Le32(masks + 12);
    } else if (h.headerSize >= 56) {
      h.alphaMask = Le32(masks + 12);
    }
    h.redMask = Le32(masks), h.greenMask = Le32(masks + 4), h.blueMask = Le32(masks + 8);
    if (!OneRunOfBits(h.redMask) || !OneRunOfBits(h.greenMask) || !OneRunOfBits(h.blueMask)) return false;
    // An unusable alpha mask is dropped rather than refused: the colours can still be read without
    // it.
    if (!OneRunOfBits(h.alphaMask)) h.alphaMask = 0;
    h.compression = BI_BITFIELDS;
  }
  // Above 8 bits a colour table is only a display hint; it is still bounded.
  if (clrUsed > (h.bitCount <= 8 ? (1u << h.bitCount) : 256u)) return false;
  // A count of zero means the full table, for example 256 entries at 8 bits.
  if (h.bitCount <= 8) h.numColors = clrUsed ? clrUsed : (1u << h.bitCount);
  const uint64_t tableEnd = uint64_t(h.colorTableAt) + uint64_t(h.numColors) * h.colorEntrySize;
  // An offset that points into the table is moved to its end: with a 40-byte header and 256
  // four-byte entries, 54 becomes 14 + 40 + 1024 = 1078.
  h.pixelsAt = size_t(offBits >= tableEnd ? offBits : tableEnd);
  h.stride = DibLineBytes(h.width, h.bitCount);
  h.imageSize = uint64_t(h.stride) * uint64_t(h.height);
  out = h;
  return true;
}

bool PlausibleRunLengths(const BmpFileHeaders& h, size_t fileLength) {
  constexpr uint64_t kMostPixelsPerByte = 32768;
  return h.pixelsAt < fileLength &&
         uint64_t(h.width) * uint64_t(h.height) <= uint64_t(fileLength - h.pixelsAt + 2) * kMostPixelsPerByte;
}

bool ExpandBmpRunLengths(const BmpFileHeaders& headers, const uint8_t* p, size_t size, uint8_t* rows,
                         size_t stride, uint64_t* realBytes) {
  const int w = headers.width, h = headers.height, bits = headers.bitCount;
  int x = 0, y = 0;  // y counts from the bottom
  size_t i = 0;
  uint64_t real = 0;
  struct Report {
    uint64_t* to;
    const uint64_t& real;
    // The destructor stores the count on every way out, including the failing returns.
    ~Report() {
      if (to) *to = real;
    }
  } report{realBytes, real};
  // One pixel of a 4-bit picture.
  auto put = [&](uint8_t index) {
    if (x < w && y < h) {
      uint8_t* row = rows + size_t(y) * stride;
      if (x & 1) {
        row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
      } else {
        row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (index << 4));
      }
    }
    // Advances outside the picture too, so an overlong run is clipped and does not wrap into the
    // next row.
    ++x;
  };
  // The part of a run of `count` pixels from x that lies inside the picture (8-bit rows
  // take whole spans at once; the pixel count of a large mask makes the difference).
  auto inside = [&](int count) -> size_t {
    return x < w && y < h ? size_t(std::min(count, w - x)) : 0;
  };
  while (i + 1 < size) {
    const uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count) {
      if (x < w && y < h) real += 2;
      if (bits == 8) {
        if (const size_t span = inside(count)) std::memset(rows + size_t(y) * stride + size_t(x), value, span);
        x += count;
      } else {
        // The two halves of the value alternate, high half first: count 5 with 0x1A gives 1, A, 1,
        // A, 1.
        for (int k = 0; k < count; ++k) put((k & 1) ? value & 0x0F : value >> 4);
      }
      continue;
    }
    if (value == 0) {  // end of line
      if (y < h) real += 2;
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      real += 2;
      return true;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= size) return false;
      if ((p[i] || p[i + 1]) && y < h) real += 4;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // literal run, padded to a 16-bit boundary
      // Two pixels share a byte at 4 bits, rounded up: 5 pixels take 3 bytes, and the padding step
      // below then moves on by 4.
      const size_t bytes = bits == 8 ? value : (value + 1) / 2;
      if (i + bytes > size) return false;
      if (x < w && y < h) real += 2 + bytes;
      if (bits == 8) {
        if (const size_t span = inside(value)) std::memcpy(rows + size_t(y) * stride + size_t(x), p + i, span);
        x += value;
      } else {
        for (int k = 0; k < value; ++k) put((k & 1) ? p[i + size_t(k / 2)] & 0x0F : p[i + size_t(k / 2)] >> 4);
      }
      i += (bytes + 1) & ~size_t(1);
    }
    if (y >= h) return true;
  }
  // Some writers leave out the final escape; the picture is complete once every row came.
  return y >= h - 1;
}

std::string BmpInfoRegion(const BmpFileHeaders& h, std::string_view file) {
  if (h.colorTableAt + size_t(h.numColors) * h.colorEntrySize > file.size()) return {};
  // The fields of the file's header as they are, as far as it has them; only what the
  // shorter form says differently changes.
  BITMAPINFOHEADER info{};
  // This also brings biClrUsed along, which matches the entries appended below. For shorter
  // headers it stays 0, which agrees with the full table the reader assumed.
  if (h.headerSize >= sizeof info) std::memcpy(&info, file.data() + kBmpFileHeaderSize, sizeof info);
  info.biSize = sizeof info;
  info.biWidth = h.width;
  info.biHeight = h.topDown ? -h.height : h.height;
  info.biPlanes = 1;
  info.biBitCount = uint16_t(h.bitCount);
  info.biCompression = h.compression;
  // For run lengths the field is left as copied, because imageSize describes the expanded rows.
  if (!h.IsRle()) info.biSizeImage = uint32_t(h.imageSize);
  info.biXPelsPerMeter = h.xPelsPerMeter;
  info.biYPelsPerMeter = h.yPelsPerMeter;
  if (h.bitCount > 8) info.biClrUsed = 0;  // the table of a deeper picture is not kept
  std::string region(reinterpret_cast<const char*>(&info), sizeof info);
  if (h.compression == BI_BITFIELDS) {
    PutLe32(region, h.redMask);
    PutLe32(region, h.greenMask);
    PutLe32(region, h.blueMask);
  }
  for (uint32_t i = 0; i < h.numColors; ++i) {
    const char* e = file.data() + h.colorTableAt + size_t(i) * h.colorEntrySize;
    // The three colour bytes come first in both entry sizes; the fourth is always written as zero.
    region.append(e, 3);
    region.push_back('\0');
  }
  return region;
}

std::unique_ptr<uint8_t[]> PackedDibOfBmpFile(std::string_view file, size_t* size) {
  const auto* d = reinterpret_cast<const uint8_t*>(file.data());
  BmpFileHeaders h;
  if (!ReadBmpFileHeaders(d, file.size(), h) || h.fileSize != file.size() || !h.DataWithin(file.size()) ||
      (h.IsRle() && !PlausibleRunLengths(h, file.size())))
    return nullptr;
  std::string_view block;
  std::string rebuilt;
  BITMAPINFOHEADER info{};
  if (h.headerSize == sizeof info) std::memcpy(&info, file.data() + kBmpFileHeaderSize, sizeof info);
  // Comparing the compression with the raw header sends files with the separate alpha code, which
  // the reader rewrote to BI_BITFIELDS, through the rebuild.
  if (h.headerSize == sizeof info && !h.IsRle() && h.compression == info.biCompression &&
      h.pixelsAt == kBmpFileHeaderSize + GetDibBitsOffset(&info)) {
    block = file.substr(kBmpFileHeaderSize);  // already the program's own form
  } else if (h.IsRle()) {
    // The picture holds its rows uncompressed.
    rebuilt = BmpInfoRegion(h, file);
    if (rebuilt.empty()) return nullptr;
    const size_t rowsAt = rebuilt.size();
    BITMAPINFOHEADER plain;
    std::memcpy(&plain, rebuilt.data(), sizeof plain);
    plain.biCompression = BI_RGB;
    plain.biSizeImage = uint32_t(h.imageSize);
    std::memcpy(rebuilt.data(), &plain, sizeof plain);
    // The zero fill is what gives skipped pixels index 0. Growing may move the buffer, so the row
    // pointer is taken only afterwards.
    rebuilt.resize(rowsAt + size_t(h.imageSize), '\0');
    if (!ExpandBmpRunLengths(h, d + h.pixelsAt, file.size() - h.pixelsAt,
                             reinterpret_cast<uint8_t*>(rebuilt.data() + rowsAt), h.stride))
      return nullptr;
    block = rebuilt;
  } else {
    rebuilt = BmpInfoRegion(h, file);
    if (rebuilt.empty()) return nullptr;
    // Leaves out any gap between table and rows and whatever follows the rows.
    rebuilt.append(file.substr(h.pixelsAt, size_t(h.imageSize)));
    block = rebuilt;
  }
  if (block.size() > size_t(INT32_MAX) || !CheckPackedDib(block.data(), block.size())) return nullptr;
  // `block` only views the file or `rebuilt`, so the caller gets its own copy; `size` is written
  // only on success.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[block.size()]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), block.data(), block.size());
  *size = block.size();
  return copy;
}

}  // namespace kv
