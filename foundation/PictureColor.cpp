// Colour operations on the picture's own pixels.
#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"

using kv::DibLayout;
using namespace kv::pic;

namespace {

// trunc(0.299 r + 0.587 g + 0.114 b): truncated, not rounded.
inline int GreyLevel(int r, int g, int b) { return int(0.299 * r + 0.587 * g + 0.114 * b); }

// trunc(a * p / 100 + b * (1 - p / 100)).
inline uint8_t Blend(int a, int b, int percent) {
  // The first value gets percent of the result and the second the rest: Blend(200, 100, 25) is 50
  // + 75 = 125. So 100 keeps a and 0 gives b. A percent outside 0 to 100 can push the value past
  // either end, where the clamp stops it.
  const double v = a * percent / 100.0 + b * (1 - percent / 100.0);
  return uint8_t(std::clamp(int(v), 0, 255));
}

inline uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// The table lies right behind the header, which holds for the indexed depths the callers use it
// on. The memory is writable even when the picture is const.
RGBQUAD* TableOf(const CPictureInfo& p) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(p.GetInfoHeader()) + sizeof(BITMAPINFOHEADER));
}

bool Inside(const DibLayout& l, int x, int y) { return x >= 0 && x < l.width && y >= 0 && y < l.height; }

// The three bytes of the pixel at (x, y) counted from the top as seen.
inline uint8_t* Pixel24(const CPictureInfo& p, const DibLayout& l, int x, int y) {
  // There is no bounds test here, so callers check Inside first. The three bytes run blue, green,
  // red.
  return TopRow(p.GetBits(), l, y) + 3 * size_t(x);
}

template <typename Fn>
void ForEachPixel24(const CPictureInfo& p, const DibLayout& l, Fn fn) {
  // The callback gets coordinates counted from the top and a pointer to the pixel's blue byte; row
  // padding is not visited.
  for (int y = 0; y < l.height; ++y) {
    uint8_t* row = TopRow(p.GetBits(), l, y);
    for (int x = 0; x < l.width; ++x) fn(x, y, row + 3 * x);
  }
}

// Same size and the given depth: what the brushes and pixel blends need of a second
// picture before they read it.
std::optional<DibLayout> Matching(const CPictureInfo& other, const DibLayout& l, int bitCount) {
  // Because the sizes must be equal, callers can use one Inside test for both pictures.
  auto o = LayoutOf(other);
  if (!o || o->bitCount != bitCount || o->width != l.width || o->height != l.height) return std::nullopt;
  return o;
}

}  // namespace

// An indexed picture is inverted through its table and its pixels stay untouched, so the cost does
// not grow with its size. Depths other than 1, 8 and 24 bits are left as they are.
void CPictureInfo::Invert() {
  const auto l = LayoutOf(*this);
  if (!l) return;
  if (l->bitCount == 1 || l->bitCount == 8) {
    RGBQUAD* table = TableOf(*this);
    for (uint32_t i = 0; i < l->numColors; ++i) {
      table[i].rgbRed = uint8_t(255 - table[i].rgbRed);
      table[i].rgbGreen = uint8_t(255 - table[i].rgbGreen);
      table[i].rgbBlue = uint8_t(255 - table[i].rgbBlue);
    }
  } else if (l->bitCount == 24) {
    for (int y = 0; y < l->height; ++y) {
      uint8_t* row = TopRow(GetBits(), *l, y);
      for (size_t i = 0, n = size_t(l->width) * 3; i < n; ++i) row[i] = uint8_t(255 - row[i]);
    }
  }
}

// With identity, entry i must also be grey level i, so that a pixel's index can be used directly
// as its brightness. Depths other than 1 and 8 bits, and an empty table, answer false.
bool CPictureInfo::IsGrayscale(bool identity) const {
  const auto l = LayoutOf(*this);
  if (!l || (l->bitCount != 1 && l->bitCount != 8) || l->numColors == 0) return false;
  const RGBQUAD* table = TableOf(*this);
  for (uint32_t i = 0; i < l->numColors; ++i) {
    const RGBQUAD& q = table[i];
    if (q.rgbRed != q.rgbGreen || q.rgbRed != q.rgbBlue) return false;
    if (identity && q.rgbRed != i) return false;
  }
  return true;
}

void CPictureInfo::MakeGrayscale() {
  const kv::PictureBudgetScope charge(*this);
  const auto l = LayoutOf(*this);
  if (!l) return;
  if (l->bitCount == 8) {
    if (IsGrayscale(false)) return;
    const RGBQUAD* table = TableOf(*this);
    // Sized for every byte value, so an index past the end of a short table reads 0 here.
    uint8_t grey[256] = {};
    for (uint32_t i = 0; i < l->numColors; ++i) grey[i] = uint8_t(GreyLevel(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
    for (int y = 0; y < l->height; ++y) {
      uint8_t* row = TopRow(GetBits(), *l, y);
      for (int x = 0; x < l->width; ++x) row[x] = grey[row[x]];
    }
  } else if (l->bitCount == 16) {
    const Masks m = MasksOf(GetInfoHeader(), *l);
    if (Is555(m)) {
      for (int y = 0; y < l->height; ++y) {
        uint8_t* row = TopRow(GetBits(), *l, y);
        for (int x = 0; x < l->width; ++x) {
          const uint32_t v = GetRaw(row, x, 16);
          const int e = GreyLevel((v >> 10) & 31, (v >> 5) & 31, v & 31);
          // 0x421 has bits 0, 5 and 10 set, so the product puts the same 5-bit level into all
          // three channels: level 10 gives 0x294A. The top bit ends up clear.
          PutRaw(row, x, 16, uint32_t(e) * 0x421);
        }
      }
    } else {
      // Other layouts (5-6-5): the grey level of the 8-bit colour, written back into
      // every channel at that channel's own precision.
      const PixelReader reader(*this, *l);
      const uint32_t masks[3] = {m.red, m.green, m.blue};
      for (int r = 0; r < l->height; ++r) {
        uint8_t* row = StoredRow(GetBits(), *l, r);
        for (int x = 0; x < l->width; ++x) {
          const Bgra c = reader.ColorOfRaw(GetRaw(row, x, 16));
          const uint32_t e = uint32_t(GreyLevel(c.r, c.g, c.b));
          uint32_t v = 0;
          for (uint32_t mask : masks) {
            // An empty mask has no lowest set bit, and shifting by the count of 32 it would yield
            // is undefined.
            if (!mask) continue;
            const int shift = std::countr_zero(mask);
            const uint32_t max = mask >> shift;
            // Adding 127 rounds to the nearest step. Grey 128 in 5-6-5 becomes 16, 32 and 16,
            // packed as 0x8410.
            v |= (((e * max + 127) / 255) << shift) & mask;
          }
          PutRaw(row, x, 16, v);
        }
      }
    }
  } else if (l->bitCount == 24) {
    ForEachPixel24(*this, *l, [](int, int, uint8_t* p) {
      const uint8_t e = uint8_t(GreyLevel(p[2], p[1], p[0]));
      p[0] = p[1] = p[2] = e;
    });
  }
}

// Brings an 8-bit picture to the form in which a pixel's index is its own grey level, and a 1-bit
// picture to black as 0 and white as 1. Pixels are translated through the old table before that
// table is overwritten; the other order would lose the colours they stood for.
void CPictureInfo::NormalizeGrayPalette() {
  const auto l = LayoutOf(*this);
  if (!l) return;
  if (l->bitCount == 1) {
    if (l->numColors <= 1) return;
    RGBQUAD* table = TableOf(*this);
    if (table[0].rgbRed == 0 && table[1].rgbRed == 255) return;
    uint8_t* bits = GetBits();
    // Flipping the bits together with the table keeps a white-first picture looking the same: a 0
    // that meant white becomes a 1, and entry 1 is now white. Row padding is flipped as well,
    // which does not show.
    for (size_t i = 0; i < l->imageSize; ++i) bits[i] = uint8_t(~bits[i]);
    table[0].rgbRed = table[0].rgbGreen = table[0].rgbBlue = 0;
    table[1].rgbRed = table[1].rgbGreen = table[1].rgbBlue = 255;
  } else if (l->bitCount == 8 && l->numColors > 0) {
    // Indices become grey levels up to 255, so a shorter table is first widened to 256
    // entries; otherwise pixels would point past its end.
    if (l->numColors < 256) {
      auto dib = AllocateDib(l->width, l->height, 8, 256 * sizeof(RGBQUAD), GetInfoHeader());
      // Nothing has been changed yet, so a failed allocation leaves the picture as it was.
      if (!dib) return;
      // Zero stands for the full table of the depth, 256 entries here. With a shorter count the
      // call below would go on widening the picture without end.
      dib->header->biClrUsed = 0;
      dib->header->biClrImportant = 0;
      std::memcpy(dib->colors, TableOf(*this), l->numColors * sizeof(RGBQUAD));
      for (int r = 0; r < l->height; ++r)
        std::memcpy(StoredRow(dib->bits, dib->layout, r), StoredRow(GetBits(), *l, r), l->stride);
      // Taken before the block is moved away.
      const int size = int(dib->size);
      if (!SetBlock(std::move(dib->block), size)) return;
      // The layout in l describes the old block, so the work starts over with a fresh one.
      NormalizeGrayPalette();
      return;
    }
    RGBQUAD* table = TableOf(*this);
    // A table that already is the grey ramp leaves every index as it is (new masks).
    bool ramp = true;
    for (int i = 0; i < 256 && ramp; ++i) ramp = table[i].rgbRed == i && table[i].rgbGreen == i && table[i].rgbBlue == i;
    if (ramp) return;
    for (int y = 0; y < l->height; ++y) {
      uint8_t* row = TopRow(GetBits(), *l, y);
      // Only red is read, as the three channels are equal in a grey table; a coloured table is
      // reduced to its red channel. If entry 7 is grey 200, a pixel of 7 becomes 200, and entry
      // 200 becomes grey 200 just below.
      for (int x = 0; x < l->width; ++x) row[x] = table[row[x]].rgbRed;
    }
    for (int i = 0; i < 256; ++i) table[i].rgbRed = table[i].rgbGreen = table[i].rgbBlue = uint8_t(i);
  }
}

// An 8-bit picture is changed in its table, a 24-bit one in its pixels. A non-zero delta on a full
// grey ramp makes IsGrayscale(true) false, so ApplyMaskedColor ignores the picture until
// NormalizeGrayPalette has run.
void CPictureInfo::AdjustBrightness(int delta) {
  const auto l = LayoutOf(*this);
  if (!l) return;
  if (l->bitCount == 8) {
    RGBQUAD* table = TableOf(*this);
    for (uint32_t i = 0; i < l->numColors; ++i) {
      table[i].rgbRed = Clamp255(table[i].rgbRed + delta);
      table[i].rgbGreen = Clamp255(table[i].rgbGreen + delta);
      table[i].rgbBlue = Clamp255(table[i].rgbBlue + delta);
    }
  } else if (l->bitCount == 24) {
    ForEachPixel24(*this, *l, [delta](int, int, uint8_t* p) {
      for (int k = 0; k < 3; ++k) p[k] = Clamp255(p[k] + delta);
    });
  }
}

// Unlike AdjustBrightness, this scales the stored bytes at both depths. At 8 bits those are
// indices, so the result is a change of brightness only when the table is the grey ramp. A byte of
// 200 at 120 % gives 240.
void CPictureInfo::ScaleBrightness(uint8_t percent) {
  const auto l = LayoutOf(*this);
  if (!l || (l->bitCount != 8 && l->bitCount != 24)) return;
  const int bytes = l->bitCount == 8 ? l->width : 3 * l->width;
  for (int y = 0; y < l->height; ++y) {
    uint8_t* row = TopRow(GetBits(), *l, y);
    // Above 100 % a byte is capped rather than wrapped round.
    for (int i = 0; i < bytes; ++i) row[i] = uint8_t(std::min(row[i] * percent / 100, 255));
  }
}

// Zero is returned for a point outside and for other depths, and it is also the value of a black
// pixel, so a caller that must tell them apart has to check first.
COLORREF CPictureInfo::GetPixel(const CPoint& point) const {
  const auto l = LayoutOf(*this);
  if (!l || l->bitCount != 24 || !Inside(*l, point.x, point.y)) return 0;
  const uint8_t* p = Pixel24(*this, *l, point.x, point.y);
  return RGB(p[2], p[1], p[0]);
}

namespace {

// Paints one side of the rectangle's edge: everything beyond it when outside is set, otherwise
// what it encloses. The percentage is the share of the old pixel that is kept, so 100 changes
// nothing and 0 paints the plain colour.
void Tint(CPictureInfo& picture, const CRect& rect, COLORREF color, int percent, bool outside) {
  const auto l = LayoutOf(picture);
  if (!l || l->bitCount != 24) return;
  const int cb = GetBValue(color), cg = GetGValue(color), cr = GetRValue(color);
  ForEachPixel24(picture, *l, [&](int x, int y, uint8_t* p) {
    // Right and bottom are exclusive. The rectangle is only compared with and never used as an
    // index, so it may hang over the picture or be empty.
    const bool in = y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
    if (in == outside) return;
    p[0] = Blend(p[0], cb, percent);
    p[1] = Blend(p[1], cg, percent);
    p[2] = Blend(p[2], cr, percent);
  });
}

}  // namespace

void CPictureInfo::TintOutsideRect(const CRect& rect, COLORREF color, int percent) {
  Tint(*this, rect, color, percent, true);
}

void CPictureInfo::TintRect(const CRect& rect, COLORREF color, int percent) {
  Tint(*this, rect, color, percent, false);
}

// Paints a 10 x 10 square around point with what source shows at point + offset, percent being the
// share of that copy. Both blended values come from source, so stamping a spot twice does not
// build up as long as source is a separate, unchanged picture.
void CPictureInfo::CloneStamp(const CPictureInfo& source, const CPoint& offset, const CPoint& point, int percent) {
  const auto l = LayoutOf(*this);
  if (!l || l->bitCount != 24) return;
  const CPoint q = point + offset;
  if (!Inside(*l, point.x, point.y) || !Inside(*l, q.x, q.y)) return;
  const auto s = Matching(source, *l, 24);
  if (!s) return;
  for (int i = -5; i <= 4; ++i) {
    for (int j = -5; j <= 4; ++j) {
      const int ax = point.x + i, ay = point.y + j, bx = q.x + i, by = q.y + j;
      // The two squares can hang over different edges, so each pixel needs both tests even though
      // both centres are inside.
      if (!Inside(*l, ax, ay) || !Inside(*l, bx, by)) continue;
      uint8_t* a = Pixel24(*this, *l, ax, ay);
      const uint8_t* sa = Pixel24(source, *s, ax, ay);
      const uint8_t* sb = Pixel24(source, *s, bx, by);
      for (int k = 0; k < 3; ++k) a[k] = Blend(sb[k], sa[k], percent);
    }
  }
}

// Covers a square of 2 * radius pixels a side, from -radius to radius - 1; a radius of 0 paints
// nothing. The percentage is the share of reference that is kept. Since reference is read and not
// the painted pixels, overlapping strokes with the same colour and a separate reference do not
// deepen.
void CPictureInfo::ColorBrush(const CPictureInfo& reference, const CPoint& point, COLORREF color, int percent,
                              int radius) {
  const auto l = LayoutOf(*this);
  if (!l || !Inside(*l, point.x, point.y)) return;
  if (l->bitCount != 8 && l->bitCount != 24) return;
  const auto o = Matching(reference, *l, l->bitCount);
  if (!o) return;
  const int c[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  for (int i = -radius; i < radius; ++i) {
    for (int j = -radius; j < radius; ++j) {
      const int ax = point.x + i, ay = point.y + j;
      if (!Inside(*l, ax, ay)) continue;
      if (l->bitCount == 8) {
        TopRow(GetBits(), *l, ay)[ax] = Blend(TopRow(reference.GetBits(), *o, ay)[ax], c[0], percent);
      } else {
        uint8_t* a = Pixel24(*this, *l, ax, ay);
        const uint8_t* r = Pixel24(reference, *o, ax, ay);
        for (int k = 0; k < 3; ++k) a[k] = Blend(r[k], c[k], percent);
      }
    }
  }
}

// Channel 0 is blue, 1 is green and 2 is red, the order in which the bytes are stored. For another
// channel, or a picture that is not 24 bits deep, the new picture comes back without any channel
// copied into it.
std::unique_ptr<CPictureInfo> CPictureInfo::ExtractChannel(int channel) const {
  const kv::PictureBudgetScope charge(*this);
  auto out = CreateFilled(CSize(GetWidth(), std::abs(GetHeight())), 0, 8);
  if (!out) return nullptr;
  out->MakeGrayscale();
  // The table has to be the grey ramp before channel bytes are written as indices. This call may
  // replace the picture's block, so the layout of out is taken only afterwards.
  out->NormalizeGrayPalette();
  const auto l = LayoutOf(*this);
  const auto o = LayoutOf(*out);
  if (l && o && l->bitCount == 24 && channel >= 0 && channel <= 2) {
    for (int y = 0; y < l->height; ++y) {
      const uint8_t* src = TopRow(GetBits(), *l, y);
      uint8_t* dst = TopRow(out->GetBits(), *o, y);
      for (int x = 0; x < l->width; ++x) dst[x] = src[3 * x + channel];
    }
  }
  return out;
}

void CPictureInfo::AddPicture(const CPictureInfo& other) {
  const auto l = LayoutOf(*this);
  const auto o = LayoutOf(other);
  if (!l || !o || l->bitCount != 24 || o->bitCount != 24) return;
  // Over the area both pictures cover; a smaller picture is never read past its end.
  const int w = std::min(l->width, o->width), h = std::min(l->height, o->height);
  for (int y = 0; y < h; ++y) {
    uint8_t* a = TopRow(GetBits(), *l, y);
    const uint8_t* b = TopRow(other.GetBits(), *o, y);
    // The sum is formed as an int and capped: 200 + 100 gives 255, where a byte would wrap to 44.
    for (int i = 0; i < 3 * w; ++i) a[i] = uint8_t(std::min(a[i] + b[i], 255));
  }
}

// On a 24-bit picture this equals AdjustBrightness(-amount), but an 8-bit one is left alone. A
// negative amount brightens.
void CPictureInfo::Darken(int amount) {
  const auto l = LayoutOf(*this);
  if (!l || l->bitCount != 24) return;
  ForEachPixel24(*this, *l, [amount](int, int, uint8_t* p) {
    for (int k = 0; k < 3; ++k) p[k] = Clamp255(p[k] - amount);
  });
}

// The result is other mixed with the colour, percent being the share of other; the picture's own
// pixels are overwritten and not mixed in. Both are aligned at the top left, and pixels beyond the
// common area keep their value.
void CPictureInfo::BlendWithColor(const CPictureInfo& other, COLORREF color, int percent) {
  const auto l = LayoutOf(*this);
  const auto o = LayoutOf(other);
  if (!l || !o || l->bitCount != 24 || o->bitCount != 24) return;
  const int c[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  const int w = std::min(l->width, o->width), h = std::min(l->height, o->height);
  for (int y = 0; y < h; ++y) {
    uint8_t* a = TopRow(GetBits(), *l, y);
    const uint8_t* b = TopRow(other.GetBits(), *o, y);
    // A row starts with a blue byte, so i % 3 picks the matching entry of c.
    for (int i = 0; i < 3 * w; ++i) a[i] = Blend(b[i], c[i % 3], percent);
  }
}

// Lays the mask with its top left corner at point and paints the colour through it, skipping what
// falls outside the picture. Here percent is the strength of the colour, the reverse of its
// meaning in BlendWithColor.
void CPictureInfo::ApplyMaskedColor(const CPictureInfo& mask, const CPoint& point, COLORREF color, int percent) {
  const auto l = LayoutOf(*this);
  const auto m = LayoutOf(mask);
  if (!l || !m || m->bitCount != 8) return;
  // The blend below treats 8-bit pixels as grey levels, which holds only if entry i is level i.
  if (l->bitCount == 8 && !IsGrayscale(true)) return;
  if (l->bitCount != 8 && l->bitCount != 24) return;
  const int c[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  const int grey = GreyLevel(c[2], c[1], c[0]);
  for (int my = 0; my < m->height; ++my) {
    const int y = point.y + my;
    if (y < 0 || y >= l->height) continue;
    const uint8_t* mrow = TopRow(mask.GetBits(), *m, my);
    uint8_t* row = TopRow(GetBits(), *l, y);
    for (int mx = 0; mx < m->width; ++mx) {
      const int x = point.x + mx;
      if (x < 0 || x >= l->width || mrow[mx] == 0) continue;
      // The raw mask byte is the opacity; the mask's table is not consulted. Mask 128 at 50 %
      // gives 64 / 255, about 0.251, so a pixel of 100 painted with 200 becomes 125. The weight
      // stops at 1, so a percent above 100 strengthens weak mask values without overshooting the
      // colour.
      const double w = std::clamp(mrow[mx] * percent / 100.0, 0.0, 255.0) / 255.0;
      if (l->bitCount == 8) {
        row[x] = Clamp255(int(row[x] + (grey - row[x]) * w));
      } else {
        for (int k = 0; k < 3; ++k) row[3 * x + k] = Clamp255(int(row[3 * x + k] + (c[k] - row[3 * x + k]) * w));
      }
    }
  }
}
