// Scaling with mirroring, cutting out, turning with a fill colour, filled pictures and
// combining pictures. Every operation works on a copy at the requested depth and
// returns a new bottom-up picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resampling.h"

using kv::DibLayout;
using namespace kv::pic;

namespace {

// Scales, trims, turns, fills and combines pictures, keeping the depth or changing it first. Most
// public methods take a working copy from ConvertDepth, read its layout and either change that
// copy in place or build a new bitmap with Like, which carries over header and colours; ToPicture
// then makes the bitmap a picture. The shaped variants trim or scale first and then let
// FillOutside colour whatever a shape test rejects. A step that fails gives null, which the
// callers pass on.
const uint8_t* ColorRegion(const CPictureInfo& p) {
  return reinterpret_cast<const uint8_t*>(p.GetInfoHeader()) + sizeof(BITMAPINFOHEADER);
}

// For writing into a picture that already exists; code that builds a new bitmap makes its encoder
// from that bitmap instead.
PixelEncoder EncoderOf(const CPictureInfo& p, const DibLayout& l) {
  return PixelEncoder(p.GetInfoHeader(), ColorRegion(p), l);
}

// A new bitmap of another size with the picture's header and colour region.
std::optional<NewDib> Like(const CPictureInfo& p, const DibLayout& l, int width, int height) {
  // Counts all bytes between header and pixels. Only these are copied, so the caller still has to
  // write every pixel.
  const size_t colorBytes = l.bitsOffset - sizeof(BITMAPINFOHEADER);
  auto dib = AllocateDib(width, height, l.bitCount, colorBytes, p.GetInfoHeader());
  if (dib) std::memcpy(dib->colors, ColorRegion(p), colorBytes);
  return dib;
}

// Bytes from one row to the row below it as seen: negative for rows stored bottom-up.
ptrdiff_t RowStepDown(const DibLayout& l) { return l.topDown ? ptrdiff_t(l.stride) : -ptrdiff_t(l.stride); }

// --- Resizing --------------------------------------------------------------------------

std::unique_ptr<CPictureInfo> ResizeNearest(const CPictureInfo& p, const DibLayout& l, int w, int h) {
  auto dib = Like(p, l, w, h);
  if (!dib) return nullptr;
  std::vector<int> xs(size_t(w), 0);
  // Source columns are worked out once for all rows, from pixel centres. From 4 columns to 2, the
  // targets take columns 1 and 3; from 2 to 4 they take 0, 0, 1 and 1. The minimum keeps rounding
  // from reaching past the last column.
  for (int x = 0; x < w; ++x) xs[size_t(x)] = std::min(int((x + 0.5) * l.width / w), l.width - 1);
  const uint8_t* src = p.GetBits();
  for (int y = 0; y < h; ++y) {
    const int sy = std::min(int((y + 0.5) * l.height / h), l.height - 1);
    const uint8_t* srow = TopRow(src, l, sy);
    uint8_t* drow = TopRow(dib->bits, dib->layout, y);
    switch (l.bitCount) {
      case 8:
        for (int x = 0; x < w; ++x) drow[x] = srow[xs[size_t(x)]];
        break;
      case 24:
        for (int x = 0; x < w; ++x) std::memcpy(drow + 3 * x, srow + 3 * xs[size_t(x)], 3);
        break;
      case 32:
        for (int x = 0; x < w; ++x) std::memcpy(drow + 4 * x, srow + 4 * xs[size_t(x)], 4);
        break;
      default:
        // Pixels that do not fill whole bytes, and 16-bit ones, move as raw values. No colour is
        // decoded, so table indexes come through unchanged.
        for (int x = 0; x < w; ++x) PutRaw(drow, x, l.bitCount, GetRaw(srow, xs[size_t(x)], l.bitCount));
        break;
    }
  }
  return ToPicture(std::move(*dib));
}

std::unique_ptr<CPictureInfo> ResizeFiltered(const CPictureInfo& p, const DibLayout& l, int w, int h, bool cubic) {
  const PixelReader reader(p, l);
  // An indexed picture is filtered only if its whole table is grey, since the mean of two indexes
  // names an unrelated colour. One coloured entry sends it to ResizeNearest, even if no pixel uses
  // that entry.
  const bool indexed = l.bitCount <= 8;
  if (indexed) {
    for (uint32_t i = 0; i < l.numColors; ++i) {
      const RGBQUAD& q = reader.Table()[i];
      // Colour tables cannot be blended: their pictures keep nearest-pixel sizing.
      if (q.rgbRed != q.rgbGreen || q.rgbRed != q.rgbBlue) return ResizeNearest(p, l, w, h);
    }
  }
  const auto kernel = cubic ? kv::ResampleKernel::CatmullRom : kv::ResampleKernel::Triangle;
  if (l.bitCount == 24 || (l.bitCount == 32 && l.compression == BI_RGB)) {
    // Samples as the filter takes them (blue, green, red and the fourth byte of 32-bit
    // pixels): scaled straight from the rows into the new bitmap.
    auto dib = Like(p, l, w, h);
    if (!dib) return nullptr;
    // Both sides start at the row seen on top and step downward. For a bottom-up picture with a
    // stride of 300 the step is -300 from the last stored row.
    kv::ResampleRows(TopRow(p.GetBits(), l, 0), RowStepDown(l), l.width, l.height, l.bitCount / 8,
                     TopRow(dib->bits, dib->layout, 0), RowStepDown(dib->layout), w, h, kernel, true);
    return ToPicture(std::move(*dib));
  }
  // Samples per pixel on the slower path: one for a grey table, four for 32-bit pixels with other
  // than plain RGB storage, three for 16-bit ones.
  const int n = indexed ? 1 : (l.bitCount == 32 ? 4 : 3);
  std::vector<uint8_t> src(size_t(l.width) * l.height * n);
  for (int y = 0; y < l.height; ++y) {
    uint8_t* out = src.data() + size_t(y) * l.width * n;
    // The reader counts rows from the bottom while the sample buffer runs from the top, so the row
    // is turned round.
    const int r = l.height - 1 - y;
    for (int x = 0; x < l.width; ++x) {
      const Bgra c = reader.Color(x, r);
      if (n == 1) {
        // Red, green and blue are equal in a grey table, so one of them stands for all three.
        out[x] = c.r;
      } else {
        out[size_t(x) * n] = c.b;
        out[size_t(x) * n + 1] = c.g;
        out[size_t(x) * n + 2] = c.r;
        if (n == 4) out[size_t(x) * n + 3] = c.a;
      }
    }
  }
  std::vector<uint8_t> dst;
  kv::ResampleInterleaved(src, l.width, l.height, n, dst, w, h, kernel, true);

  auto dib = Like(p, l, w, h);
  if (!dib) return nullptr;
  PixelEncoder encoder(*dib);
  const bool keepAlpha = l.bitCount == 32 && l.compression == BI_RGB;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = dst.data() + size_t(y) * w * n;
    uint8_t* row = TopRow(dib->bits, dib->layout, y);
    for (int x = 0; x < w; ++x) {
      Bgra c = n == 1 ? Bgra{in[x], in[x], in[x], 255}
                      : Bgra{in[size_t(x) * n], in[size_t(x) * n + 1], in[size_t(x) * n + 2], 255};
      // For an indexed picture the sample is a grey value and not an index, so the encoder has to
      // turn it back into a pixel value of this depth.
      uint32_t v = encoder.Encode(c);
      if (keepAlpha) v |= uint32_t(in[size_t(x) * n + 3]) << 24;
      PutRaw(row, x, l.bitCount, v);
    }
  }
  return ToPicture(std::move(*dib));
}

// Works in place by swapping pixels from both ends inward. Both values are read before either is
// written, and the middle pixel of an odd width stays put.
void MirrorLeftRight(CPictureInfo& p) {
  const auto l = LayoutOf(p);
  if (!l) return;
  for (int r = 0; r < l->height; ++r) {
    uint8_t* row = StoredRow(p.GetBits(), *l, r);
    for (int a = 0, b = l->width - 1; a < b; ++a, --b) {
      const uint32_t va = GetRaw(row, a, l->bitCount), vb = GetRaw(row, b, l->bitCount);
      PutRaw(row, a, l->bitCount, vb);
      PutRaw(row, b, l->bitCount, va);
    }
  }
}

// Swaps whole stored rows through one spare row, so it works at every depth and needs no pixel
// access.
void FlipTopBottom(CPictureInfo& p) {
  const auto l = LayoutOf(p);
  if (!l) return;
  std::vector<uint8_t> tmp(l->stride);
  uint8_t* bits = p.GetBits();
  for (int a = 0, b = l->height - 1; a < b; ++a, --b) {
    std::memcpy(tmp.data(), bits + size_t(a) * l->stride, l->stride);
    std::memcpy(bits + size_t(a) * l->stride, bits + size_t(b) * l->stride, l->stride);
    std::memcpy(bits + size_t(b) * l->stride, tmp.data(), l->stride);
  }
}

std::unique_ptr<CPictureInfo> ScaleLoaded(const CPictureInfo& p, const CSize& size, unsigned flags) {
  const auto l = LayoutOf(p);
  // A zero width or height is refused here, before the resizers divide by it.
  if (!l || size.cx == 0 || size.cy == 0) return nullptr;
  // The sign asks for mirroring and the amount is the size: (-50, 100) gives a picture 50 x 100,
  // mirrored left to right.
  const int w = std::abs(size.cx), h = std::abs(size.cy);
  std::unique_ptr<CPictureInfo> out;
  // An unchanged size skips the filters, so the pixels stay exact whatever the flags. Otherwise
  // flag 4 (cubic) wins over flag 2 (triangle), and neither means nearest pixel.
  if (w == l->width && h == l->height)
    out = p.Clone();
  else if (flags & 4)
    out = ResizeFiltered(p, *l, w, h, true);
  else if (flags & 2)
    out = ResizeFiltered(p, *l, w, h, false);
  else
    out = ResizeNearest(p, *l, w, h);
  if (!out) return nullptr;
  // Mirroring comes last and works on the new picture, so the source is left alone even when only
  // a sign was given.
  if (size.cx < 0) MirrorLeftRight(*out);
  if (size.cy < 0) FlipTopBottom(*out);
  return out;
}

// The part R (top-down) of a bottom-up picture; null when it misses the picture.
std::unique_ptr<CPictureInfo> TrimLoaded(const CPictureInfo& p, const CRect& rect) {
  const auto l = LayoutOf(p);
  if (!l) return nullptr;
  // A rectangle reaching over the edge is cut to the picture, so the result can be smaller than
  // asked.
  const auto clipped = ClipToPicture(rect, *l);
  if (!clipped) return nullptr;
  const CRect r = *clipped;
  auto dib = Like(p, *l, r.Width(), r.Height());
  if (!dib) return nullptr;
  const int bits = l->bitCount;
  for (int y = 0; y < r.Height(); ++y) {
    const uint8_t* srow = TopRow(p.GetBits(), *l, y + r.top);
    uint8_t* drow = TopRow(dib->bits, dib->layout, y);
    if (bits >= 8) {
      std::memcpy(drow, srow + size_t(r.left) * (bits / 8), size_t(r.Width()) * (bits / 8));
    } else {
      // The left edge may fall inside a byte. With left at 3 in a 1-bit picture, the fourth bit of
      // a source byte becomes the first of the target, which a byte copy cannot do.
      for (int x = 0; x < r.Width(); ++x) PutRaw(drow, x, bits, GetRaw(srow, x + r.left, bits));
    }
  }
  return ToPicture(std::move(*dib));
}

// Colours every pixel (top-down coordinates) for which `inside` is false.
void FillOutside(CPictureInfo& p, COLORREF color, const std::function<bool(int, int)>& inside) {
  const auto l = LayoutOf(p);
  if (!l) return;
  PixelEncoder encoder = EncoderOf(p, *l);
  // The colour is encoded once; the loop then writes the same raw value to each rejected pixel.
  const uint32_t v = encoder.Encode(FromColorRef(color));
  for (int y = 0; y < l->height; ++y) {
    uint8_t* row = TopRow(p.GetBits(), *l, y);
    for (int x = 0; x < l->width; ++x)
      if (!inside(x, y)) PutRaw(row, x, l->bitCount, v);
  }
}

// Maps the pixel centre to the range -1 to 1 and tests it against the unit circle. In a 4 x 4
// picture, pixel (0, 0) gives 0.5625 + 0.5625 = 1.125 and is outside; (1, 0) gives 0.625 and is
// inside.
bool InEllipse(int x, int y, int w, int h) {
  const double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
  return dx * dx + dy * dy <= 1;
}

// cw and ch are the full width and height of the corner ellipse, held to the picture's size. If
// either is 0 the corners stay square and every pixel is inside.
bool InRoundRect(int x, int y, int w, int h, int cw, int ch) {
  cw = std::clamp(cw, 0, w);
  ch = std::clamp(ch, 0, h);
  if (cw == 0 || ch == 0) return true;
  const double rx = cw / 2.0, ry = ch / 2.0;
  const double px = x + 0.5, py = y + 0.5;
  // Picks the nearest corner ellipse's centre; between the corners the distance becomes 0, so
  // straight edges pass. In a 10 x 10 picture with 4 x 4 corners, pixel (0, 0) measures from (2,
  // 2), gives 1.125 and is outside.
  const double cx = px < rx ? rx : (px > w - rx ? w - rx : px);
  const double cy = py < ry ? ry : (py > h - ry ? h - ry : py);
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

}  // namespace

std::unique_ptr<CPictureInfo> CPictureInfo::Scale(const CSize& size, int bitsPerPixel, unsigned sizeFlags) const {
  // A bottom-up picture of the depth asked for is scaled from its own rows: converting it
  // would only copy it.
  const auto own = LayoutOf(*this);
  if (own && !own->topDown && (bitsPerPixel == 0 || bitsPerPixel == own->bitCount))
    return ScaleLoaded(*this, size, sizeFlags);
  // A top-down picture takes this path even at its own depth.
  auto loaded = ConvertDepth(*this, bitsPerPixel);
  if (!loaded) return nullptr;
  return ScaleLoaded(*loaded, size, sizeFlags);
}

std::unique_ptr<CPictureInfo> CPictureInfo::ScaleAndCrop(const CSize& size, const CRect& part, int bitsPerPixel,
                                                         unsigned sizeFlags) const {
  // The rectangle counts in pixels of the scaled picture, not of this one. One that misses it
  // gives null.
  auto scaled = Scale(size, bitsPerPixel, sizeFlags);
  if (!scaled) return nullptr;
  return TrimLoaded(*scaled, part);
}

std::unique_ptr<CPictureInfo> CPictureInfo::Trim(const CRect& rect, int bitsPerPixel) const {
  auto loaded = ConvertDepth(*this, bitsPerPixel);
  if (!loaded) return nullptr;
  // Trimmed to the whole picture, the converted copy is the result: a second copy of a
  // large picture would double what its conversion holds.
  const auto l = LayoutOf(*loaded);
  if (l && rect.left <= 0 && rect.top <= 0 && rect.right >= l->width && rect.bottom >= l->height) return loaded;
  return TrimLoaded(*loaded, rect);
}

std::unique_ptr<CPictureInfo> CPictureInfo::RotateWithFill(int angle, COLORREF fill, int bitsPerPixel,
                                                           unsigned rotateFlags) const {
  auto loaded = ConvertDepth(*this, bitsPerPixel);
  if (!loaded) return nullptr;
  const auto l = LayoutOf(*loaded);
  if (!l) return nullptr;
  // Tenths of a degree again, here with the full value of pi.
  const double rad = angle * std::numbers::pi / 1800;
  const double c = std::cos(rad), s = std::sin(rad);
  int w = l->width, h = l->height;
  // Flag 1 grows the result to the box around the turned picture: 100 x 50 at 450 becomes 106 x
  // 106. Without it the size stays and the corners that turn out of it are lost.
  if (rotateFlags & 1) {
    w = std::max(1, int(std::lround(std::fabs(l->width * c) + std::fabs(l->height * s))));
    h = std::max(1, int(std::lround(std::fabs(l->width * s) + std::fabs(l->height * c))));
  }
  auto dib = Like(*loaded, *l, w, h);
  if (!dib) return nullptr;
  PixelEncoder encoder(*dib);
  const uint32_t bg = encoder.Encode(FromColorRef(fill));
  const uint8_t* src = loaded->GetBits();
  // Counter-clockwise as seen: each target pixel centre turned back about the centres.
  for (int y = 0; y < h; ++y) {
    uint8_t* row = TopRow(dib->bits, dib->layout, y);
    const double dy = y + 0.5 - h / 2.0;
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - w / 2.0;
      // At 900, 100 x 50 grown to 50 x 100, target pixel (0, 0) has dx -24.5 and dy -49.5 and
      // reads (99.5, 0.5), the source's top-right pixel.
      const double fx = l->width / 2.0 + dx * c - dy * s;
      const double fy = l->height / 2.0 + dx * s + dy * c;
      uint32_t v = bg;
      // Checked before the casts, so the reads stay inside the source; a centre that misses keeps
      // the fill colour. Pixels are copied raw, which holds because Like gave the result the same
      // colour table.
      if (fx >= 0 && fx < l->width && fy >= 0 && fy < l->height)
        v = GetRaw(TopRow(src, *l, int(fy)), int(fx), l->bitCount);
      PutRaw(row, x, l->bitCount, v);
    }
  }
  return ToPicture(std::move(*dib));
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateFilled(const CSize& size, COLORREF color, int bitsPerPixel) {
  // Depth 0 is refused because there is no picture here whose own depth it could mean.
  if (size.cx <= 0 || size.cy <= 0 || bitsPerPixel == 0) return nullptr;
  // A one-pixel picture of the colour converted to the depth brings the depth's own
  // colour table: a grey ramp for black, white and greys, the colour cube otherwise.
  auto seed = AllocateDib24(1, 1);
  if (!seed) return nullptr;
  // Pixels are stored blue first, while a COLORREF holds red in its lowest byte.
  seed->bits[0] = GetBValue(color);
  seed->bits[1] = GetGValue(color);
  seed->bits[2] = GetRValue(color);
  auto pixel = ToPicture(std::move(*seed));
  if (!pixel) return nullptr;
  auto one = ConvertDepth(*pixel, bitsPerPixel);
  if (!one) return nullptr;
  const auto l = LayoutOf(*one);
  if (!l) return nullptr;
  auto dib = Like(*one, *l, size.cx, size.cy);
  if (!dib) return nullptr;
  PixelEncoder encoder(*dib);
  const uint32_t v = encoder.Encode(FromColorRef(color));
  // One row is filled pixel by pixel; the others are copies of it.
  const uint8_t* first = StoredRow(dib->bits, dib->layout, 0);
  // Rounded up to whole bytes and without the row padding: 10 pixels take 2 bytes at 1 bit and 30
  // at 24 bits.
  const size_t rowBytes = (size_t(size.cx) * size_t(l->bitCount) + 7) / 8;
  // Row 0 has to come first, as the later rows copy it. At 8 bits a pixel is one byte, so each row
  // is set directly.
  for (int r = 0; r < size.cy; ++r) {
    uint8_t* row = StoredRow(dib->bits, dib->layout, r);
    if (l->bitCount == 8) {
      std::memset(row, int(v), size_t(size.cx));
    } else if (r > 0) {
      std::memcpy(row, first, rowBytes);
    } else {
      for (int x = 0; x < size.cx; ++x) PutRaw(row, x, l->bitCount, v);
    }
  }
  return ToPicture(std::move(*dib));
}

std::unique_ptr<CPictureInfo> CPictureInfo::Combine(const CPictureInfo* other, const CRect& rect,
                                                    unsigned operation) const {
  // Combining with nothing is a plain copy; an unknown operation gives null.
  if (!other) return Clone();
  if (operation != kCombineAnd && operation != kCombineCutToShape && operation != kCombineCopy) return nullptr;
  // Work is done on converted copies at their own depths, so neither input changes and the result
  // keeps this picture's depth.
  auto target = ConvertDepth(*this, 0);
  auto source = ConvertDepth(*other, 0);
  if (!target || !source) return nullptr;
  const auto tl = LayoutOf(*target);
  const auto sl = LayoutOf(*source);
  if (!tl || !sl) return nullptr;
  CRect r = rect;
  r.NormalizeRect();
  if (r.IsRectEmpty()) return nullptr;
  // Source origin (0, 0) lands on the rectangle's top-left; both pictures clip.
  const int x0 = std::max(r.left, 0), y0 = std::max(r.top, 0);
  // The source is placed without scaling and cut by the rectangle and by both pictures. With left
  // at -10 and a source 50 wide, columns 0 to 39 are written from source columns 10 to 49. Without
  // any overlap the loops do not run and the copy comes back unchanged.
  const int x1 = std::min({r.right, tl->width, r.left + sl->width});
  const int y1 = std::min({r.bottom, tl->height, r.top + sl->height});
  const PixelReader treader(*target, *tl), sreader(*source, *sl);
  PixelEncoder encoder = EncoderOf(*target, *tl);
  // When both sides have 24 bits the stored bytes can be combined directly, with no decoding and
  // encoding per pixel.
  const bool direct24 = tl->bitCount == 24 && sl->bitCount == 24;
  for (int y = y0; y < y1; ++y) {
    uint8_t* trow = TopRow(target->GetBits(), *tl, y);
    const int sr = sl->height - 1 - (y - r.top);
    const uint8_t* srow = StoredRow(source->GetBits(), *sl, sr);
    for (int x = x0; x < x1; ++x) {
      const int sx = x - r.left;
      if (direct24) {
        uint8_t* t = trow + 3 * x;
        const uint8_t* s = srow + 3 * sx;
        // AND leaves the target alone where the source is white, OR where it is black.
        for (int k = 0; k < 3; ++k)
          t[k] = operation == kCombineAnd ? uint8_t(t[k] & s[k])
                 : operation == kCombineCutToShape ? uint8_t(t[k] | s[k]) : s[k];
        continue;
      }
      const Bgra s = sreader.Color(sx, sr);
      Bgra t = treader.Color(x, tl->height - 1 - y);
      if (operation == kCombineAnd)
        t = Bgra{uint8_t(t.b & s.b), uint8_t(t.g & s.g), uint8_t(t.r & s.r), t.a};
      else if (operation == kCombineCutToShape)
        t = Bgra{uint8_t(t.b | s.b), uint8_t(t.g | s.g), uint8_t(t.r | s.r), t.a};
      else
        t = s;
      PutRaw(trow, x, tl->bitCount, encoder.Encode(t));
    }
  }
  return target;
}

std::unique_ptr<CPictureInfo> CPictureInfo::TrimAndFillEllipse(const CRect& rect, COLORREF color) const {
  auto out = Trim(rect, 0);
  if (!out) return nullptr;
  // The ellipse is fitted to the trimmed result. If the rectangle reached over the edge, the shape
  // fills the part that was left.
  const int w = out->GetWidth(), h = out->GetHeight();
  FillOutside(*out, color, [w, h](int x, int y) { return InEllipse(x, y, w, h); });
  return out;
}

std::unique_ptr<CPictureInfo> CPictureInfo::TrimAndFillRoundRect(const CRect& rect, const CSize& corner,
                                                                 COLORREF color) const {
  auto out = Trim(rect, 0);
  if (!out) return nullptr;
  // As with the ellipse, the rounded corners sit on the trimmed result, and a zero corner size
  // colours nothing.
  const int w = out->GetWidth(), h = out->GetHeight();
  FillOutside(*out, color, [=](int x, int y) { return InRoundRect(x, y, w, h, corner.cx, corner.cy); });
  return out;
}

std::unique_ptr<CPictureInfo> CPictureInfo::TrimAndFillPolygon(const std::vector<CPoint>& points, int fillMode,
                                                               COLORREF color) const {
  // Fewer than three points enclose no area.
  if (points.size() < 3) return nullptr;
  CRect bounds(points[0].x, points[0].y, points[0].x, points[0].y);
  for (const CPoint& p : points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  auto out = Trim(bounds, 0);
  if (!out) return nullptr;
  const auto l = LayoutOf(*out);
  if (!l) return nullptr;
  // Scan lines through the pixel centres; crossings carry the edge direction so that
  // both the alternate and the winding rule can be applied.
  std::vector<std::vector<std::pair<double, int>>> crossings(size_t(l->height));
  for (size_t i = 0; i < points.size(); ++i) {
    const CPoint a = points[i] - bounds.TopLeft();
    const CPoint b = points[(i + 1) % points.size()] - bounds.TopLeft();
    // A horizontal edge crosses no scan line, and skipping it also avoids dividing by zero below.
    if (a.y == b.y) continue;
    const int dir = b.y > a.y ? 1 : -1;
    const int ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
    // Rows run from the upper end up to but without the lower one, so two edges meeting at a point
    // do not both count for the same row. An edge from (0, 0) to (4, 4) crosses row 1 at height
    // 1.5 and so at x 1.5.
    for (int y = std::max(ylo, 0); y < std::min(yhi, l->height); ++y) {
      const double yc = y + 0.5;
      if (yc < ylo || yc >= yhi) continue;
      const double x = a.x + (yc - a.y) * (b.x - a.x) / double(b.y - a.y);
      crossings[size_t(y)].emplace_back(x, dir);
    }
  }
  // The test below stops at the first crossing right of the pixel centre, which works only on
  // crossings sorted by x.
  for (auto& row : crossings) std::sort(row.begin(), row.end());
  FillOutside(*out, color, [&](int x, int y) {
    int winding = 0, count = 0;
    for (const auto& [cx, dir] : crossings[size_t(y)]) {
      if (cx > x + 0.5) break;
      winding += dir;
      ++count;
    }
    // Mode 1 asks for an odd number of crossings, other modes for edge directions that do not
    // cancel out. Inside two nested outlines of the same direction the count is 2 and the winding
    // 2 or -2: mode 1 colours that pixel, the others keep it.
    return fillMode == 1 ? (count & 1) != 0 : winding != 0;
  });
  return out;
}

std::unique_ptr<CPictureInfo> CPictureInfo::ScaleAndFillEllipse(const CSize& size, int bitsPerPixel,
                                                                unsigned sizeFlags, COLORREF color) const {
  auto out = Scale(size, bitsPerPixel, sizeFlags);
  if (!out) return nullptr;
  // Taken from the result, as the size asked for may be negative to mirror the picture.
  const int w = out->GetWidth(), h = out->GetHeight();
  FillOutside(*out, color, [w, h](int x, int y) { return InEllipse(x, y, w, h); });
  return out;
}

std::unique_ptr<CPictureInfo> CPictureInfo::ExtendBorders(int left, int top, int right, int bottom) const {
  // Borders can only be added; a negative one gives null. The result has 24 bits whatever this
  // picture's depth.
  if (left < 0 || top < 0 || right < 0 || bottom < 0) return nullptr;
  auto loaded = ConvertDepth(*this, 24);
  if (!loaded) return nullptr;
  const auto l = LayoutOf(*loaded);
  if (!l) return nullptr;
  auto dib = AllocateDib24(l->width + left + right, l->height + top + bottom);
  if (!dib) return nullptr;
  TakeResolution(*dib->header, GetInfoHeader());
  // Margins repeat the nearest edge row or column; corners take the corner pixel.
  for (int y = 0; y < dib->layout.height; ++y) {
    const int sy = std::clamp(y - top, 0, l->height - 1);
    const uint8_t* srow = TopRow(loaded->GetBits(), *l, sy);
    uint8_t* row = TopRow(dib->bits, dib->layout, y);
    for (int x = 0; x < dib->layout.width; ++x) {
      // With left 2 and a picture 5 wide, target columns 0 to 2 read column 0, and columns 6 and
      // beyond read column 4.
      const int sx = std::clamp(x - left, 0, l->width - 1);
      std::memcpy(row + 3 * x, srow + 3 * sx, 3);
    }
  }
  return ToPicture(std::move(*dib));
}
