/*
 * Darkens 24-bit rows through an 8-bit shadow mask, and builds 8-bit weight maps for fading
 * objects. The blend first folds the mask's palette and the opacity into one 256-entry table, then
 * walks the area common to both pictures and looks every mask byte up in it. The two helpers read
 * the packed bitmap directly through its header. The map builder fills a new picture of its own
 * and shares no state with the blend.
 */
#include "pageobjects/ShadowBlend.h"

#include <algorithm>
#include <cstring>

#include "foundation/PictureInfo.h"

namespace kv {

namespace {

// Row y (0 = top as seen) of a bottom-up or top-down packed bitmap.
const uint8_t* PictureRow(const CPictureInfo& picture, int y) {
  const BITMAPINFOHEADER* h = picture.GetInfoHeader();
  const int height = picture.GetHeight();
  const int stored = h->biHeight > 0 ? height - 1 - y : y;
  return picture.GetBits() + ptrdiff_t(stored) * picture.GetBytesPerLine();
}

const RGBQUAD* Palette(const CPictureInfo& picture) {
  const BITMAPINFOHEADER* h = picture.GetInfoHeader();
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(h) + h->biSize);
}

}  // namespace

void BlendShadow8(const PixelRows24& pixels, const CPictureInfo& shadow, int opacityPercent, COLORREF color) {
  if (!shadow.IsValid() || shadow.GetBitCount() != 8) return;
  const int width = std::min(pixels.width, shadow.GetWidth());
  const int height = std::min(pixels.height, shadow.GetHeight());
  const RGBQUAD* palette = Palette(shadow);
  // A biClrUsed of 0 stands for the full 256 entries. Indexes past a shorter table get grey 255,
  // no shadow, so the palette isn't read beyond its end.
  const uint32_t colors = shadow.GetInfoHeader()->biClrUsed ? shadow.GetInfoHeader()->biClrUsed : 256;
  const int c[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  // The darkness for each grey level, worked out once.
  uint8_t darkness[256];
  for (int index = 0; index < 256; ++index) {
    const int grey = uint32_t(index) < colors ? palette[index].rgbRed : 255;
    // Grey 55 at 50 percent gives 255 - 200 * 50 / 100 = 155.
    int64_t e = 255 - int64_t(255 - grey) * opacityPercent / 100;
    darkness[index] = uint8_t(std::clamp<int64_t>(e, 0, 255));
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = PictureRow(shadow, y);
    uint8_t* p = pixels.Row(y);
    for (int x = 0; x < width; ++x, p += 3) {
      const int e = darkness[s[x]];
      // Skipping 255 keeps unshaded pixels exact: the shift divides by 256, so a 200 over colour 0
      // would come out as 199.
      if (e == 255) continue;
      for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t(((e * (int(p[ch]) - c[ch])) >> 8) + c[ch]);
    }
  }
}

std::unique_ptr<CPictureInfo> CreateBlendingMap(int width, int height, int mode, int percent) {
  if (width <= 0 || height <= 0) return nullptr;
  auto map = CPictureInfo::CreateFilled(CSize(width, height), 0, 8);
  if (!map) return nullptr;
  map->NormalizeGrayPalette();
  const int stride = map->GetBytesPerLine();
  uint8_t* bits = map->GetBits();
  if (mode == 0) {
    // 25 percent gives 75 * 255 / 100 = 191.
    const uint8_t value = uint8_t(int64_t(100 - int64_t(percent)) * 255 / 100);
    for (int y = 0; y < height; ++y) std::memset(bits + ptrdiff_t(y) * stride, value, size_t(width));
  } else if (mode == 1 || mode == 2) {
    // Unsigned 32-bit arithmetic, left to right, each division truncating; row 0 is the
    // bottom row.
    const uint32_t up = uint32_t(percent);
    const uint32_t base = mode == 1 ? (up * 255u / 100u) * up / 100u : up * 255u / 100u;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = bits + ptrdiff_t(y) * stride;
      for (int x = 0; x < width; ++x) {
        // In mode 2 with base 127 and width 100, x = 0 gives 12700, capped to weight 0, and x = 99
        // gives 127, weight 128.
        uint32_t v = base * uint32_t(width) / uint32_t(x + 1);
        if (mode == 1) v = v * uint32_t(height) / uint32_t(y + 1);
        row[x] = uint8_t(255 - std::min<uint32_t>(255, v));
      }
    }
  }
  return map;
}

}  // namespace kv
