/*
 * Gives read access to a packed bitmap: ViewOf checks the block and fills a view of it, and
 * PixelAt and MaskOpacity then read single pixels through that view. The view's header, colours
 * and bits point into the picture's own block, so the picture must outlive it. PixelAt does not
 * check x against the width; callers must keep it in range.
 */
#include <bit>

#include "foundation/Dib.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

bool ViewOf(const CPictureInfo& picture, PictureView& view) {
  if (!picture.IsValid()) return false;
  kv::DibLayout l;
  if (!kv::CheckPackedDib(picture.GetInfoHeader(), size_t(picture.GetSize()), &l)) return false;
  const auto* base = reinterpret_cast<const uint8_t*>(picture.GetInfoHeader());
  view.width = l.width;
  view.height = l.height;
  view.bitCount = l.bitCount;
  view.topDown = l.topDown;
  view.stride = l.stride;
  view.header = picture.GetInfoHeader();
  view.numColors = l.bitCount <= 8 ? l.numColors : 0;
  view.colors = l.bitCount <= 8 ? reinterpret_cast<const RGBQUAD*>(base + sizeof(BITMAPINFOHEADER)) : nullptr;
  view.bits = base + l.bitsOffset;
  return true;
}

namespace {

// Scales a masked field to 0..255 by its own width. With mask 0x7C00 the shift is 10 and max is
// 31, so a field of 16 gives 16 * 255 / 31 = 131.
uint32_t Channel(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  return ((value & mask) >> shift) * 255 / max;
}

}  // namespace

uint32_t PixelAt(const PictureView& p, int x, int y) {
  const uint8_t* row = p.Row(y);
  auto fromTable = [&](uint32_t index) -> uint32_t {
    // An index past the colour table reads as black instead of reading into the pixel data.
    if (index >= p.numColors) return 0;
    const RGBQUAD& q = p.colors[index];
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
  };
  switch (p.bitCount) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      return fromTable((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
      return fromTable((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    case 8:
      return fromTable(row[x]);
    case 24: {
      const uint8_t* px = row + 3 * size_t(x);
      return (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
    }
    case 16:
    case 32: {
      uint32_t v;
      uint32_t r = 0x7C00, g = 0x03E0, b = 0x001F;
      if (p.bitCount == 16) {
        v = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
      } else {
        const uint8_t* px = row + 4 * size_t(x);
        v = uint32_t(px[0]) | (uint32_t(px[1]) << 8) | (uint32_t(px[2]) << 16) | (uint32_t(px[3]) << 24);
        r = 0x00FF0000, g = 0x0000FF00, b = 0x000000FF;
      }
      if (p.header->biCompression == BI_BITFIELDS) {
        const auto* masks = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(p.header) +
                                                              sizeof(BITMAPINFOHEADER));
        r = masks[0], g = masks[1], b = masks[2];
      }
      return (Channel(v, r) << 16) | (Channel(v, g) << 8) | Channel(v, b);
    }
    default:
      return 0;
  }
}

uint8_t MaskOpacity(const PictureView& mask, int x, int y) {
  const uint32_t c = PixelAt(mask, x, y);
  // The weights add up to 1000 and 500 rounds to nearest, so white gives exactly 255.
  return uint8_t((((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114 + 500) / 1000);
}

int32_t PerMetreFromDpi(double dpi) { return dpi > 0 ? int32_t(dpi / 0.0254 + 0.5) : 0; }
int DpiFromPerMetre(int32_t perMetre) { return perMetre > 0 ? int(perMetre * 0.0254 + 0.5) : 0; }

}  // namespace kv::pixlane
