#include "foundation/BmpFile.h"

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

bool OneRunOfBits(uint32_t mask) {
  if (!mask) return false;
  const uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

}  // namespace

bool BmpFileHeaders::DataWithin(size_t length) const {
  const uint64_t tableEnd = uint64_t(colorTableAt) + uint64_t(numColors) * colorEntrySize;
  if (tableEnd > length || pixelsAt > length) return false;
  return IsRle() ? pixelsAt < length : imageSize <= length - pixelsAt;
}

bool ReadBmpFileHeaders(const uint8_t* d, size_t size, BmpFileHeaders& out) {
  out = BmpFileHeaders();
  if (!d || size < kBmpFileHeaderSize + 4 || d[0] != 'B' || d[1] != 'M') return false;
  BmpFileHeaders h;
  h.fileSize = Le32(d + 2);
  const uint32_t offBits = Le32(d + 10);
  h.headerSize = Le32(d + kBmpFileHeaderSize);
  switch (h.headerSize) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return false;
  }
  if (size < kBmpFileHeaderSize + h.headerSize) return false;
  const uint8_t* info = d + kBmpFileHeaderSize;
  int64_t width, height;
  unsigned planes;
  uint32_t clrUsed = 0;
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
    if (!OneRunOfBits(h.alphaMask)) h.alphaMask = 0;
    h.compression = BI_BITFIELDS;
  }
  if (h.bitCount <= 8) h.numColors = clrUsed && clrUsed < (1u << h.bitCount) ? clrUsed : (1u << h.bitCount);
  const uint64_t tableEnd = uint64_t(h.colorTableAt) + uint64_t(h.numColors) * h.colorEntrySize;
  h.pixelsAt = size_t(offBits >= tableEnd ? offBits : tableEnd);
  h.stride = DibLineBytes(h.width, h.bitCount);
  h.imageSize = uint64_t(h.stride) * uint64_t(h.height);
  out = h;
  return true;
}

std::string BmpInfoRegion(const BmpFileHeaders& h, std::string_view file) {
  if (h.colorTableAt + size_t(h.numColors) * h.colorEntrySize > file.size()) return {};
  BITMAPINFOHEADER info{};
  if (h.headerSize >= sizeof info) std::memcpy(&info, file.data() + kBmpFileHeaderSize, sizeof info);
  info.biSize = sizeof info;
  info.biWidth = h.width;
  info.biHeight = h.topDown ? -h.height : h.height;
  info.biPlanes = 1;
  info.biBitCount = uint16_t(h.bitCount);
  info.biCompression = h.compression;
  if (!h.IsRle()) info.biSizeImage = uint32_t(h.imageSize);
  info.biXPelsPerMeter = h.xPelsPerMeter;
  info.biYPelsPerMeter = h.yPelsPerMeter;
  info.biClrUsed = h.numColors == (h.bitCount <= 8 ? (1u << h.bitCount) : 0u) ? 0 : h.numColors;
  info.biClrImportant = 0;
  std::string region(reinterpret_cast<const char*>(&info), sizeof info);
  if (h.compression == BI_BITFIELDS) {
    PutLe32(region, h.redMask);
    PutLe32(region, h.greenMask);
    PutLe32(region, h.blueMask);
  }
  for (uint32_t i = 0; i < h.numColors; ++i) {
    const char* e = file.data() + h.colorTableAt + size_t(i) * h.colorEntrySize;
    region.append(e, 3);
    region.push_back('\0');
  }
  return region;
}

std::unique_ptr<uint8_t[]> PackedDibOfBmpFile(std::string_view file, size_t* size) {
  const auto* d = reinterpret_cast<const uint8_t*>(file.data());
  BmpFileHeaders h;
  if (!ReadBmpFileHeaders(d, file.size(), h) || h.fileSize != file.size() || h.IsRle() ||
      !h.DataWithin(file.size()))
    return nullptr;
  std::string_view block;
  std::string rebuilt;
  BITMAPINFOHEADER info{};
  if (h.headerSize == sizeof info) std::memcpy(&info, file.data() + kBmpFileHeaderSize, sizeof info);
  if (h.headerSize == sizeof info && h.compression == info.biCompression &&
      h.pixelsAt == kBmpFileHeaderSize + GetDibBitsOffset(&info)) {
    block = file.substr(kBmpFileHeaderSize);  // already the program's own form
  } else {
    rebuilt = BmpInfoRegion(h, file);
    if (rebuilt.empty()) return nullptr;
    rebuilt.append(file.substr(h.pixelsAt, size_t(h.imageSize)));
    block = rebuilt;
  }
  if (block.size() > size_t(INT32_MAX) || !CheckPackedDib(block.data(), block.size())) return nullptr;
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[block.size()]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), block.data(), block.size());
  *size = block.size();
  return copy;
}

}  // namespace kv
