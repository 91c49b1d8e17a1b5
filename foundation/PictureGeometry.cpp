// Cutting out, turning and mirroring pictures on their pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"

using kv::DibLayout;
using namespace kv::pic;

// Cuts rectangles out of pictures, turns them and mirrors them, with each result built as a new
// picture while the source stays as it is. The three rotating methods share TurnPicture: FrameFor
// gives the size of the turned box, the background is filled in, then CopyTurned overwrites the
// pixels that have a source, with InsideSpan narrowing each row first. That order matters, because
// the copy leaves the background standing wherever no source pixel lands. Flip and FlipVertical go
// through Mirrored24 and answer at 24 bits, while FlipIndexed keeps the picture's depth and colour
// table.
std::unique_ptr<CPictureInfo> CPictureInfo::Crop(const CRect& rect) const {
  const kv::PictureBudgetScope charge(*this);
  const auto l = LayoutOf(*this);
  if (!l) return nullptr;
  // A rectangle that misses the picture leaves nothing to cut out.
  const auto clipped = ClipToPicture(rect, *l);
  if (!clipped) return nullptr;
  const CRect r = *clipped;
  // Only 8 and 24 bits are cut out. Other depths get a default-constructed picture, not null, so a
  // caller has to tell this answer from the null of a rectangle that misses.
  if (l->bitCount != 8 && l->bitCount != 24) return std::make_unique<CPictureInfo>();

  const uint8_t* src = GetBits();
  std::optional<NewDib> dib;
  int bytesPerPixel = 3;
  if (l->bitCount == 8) {
    bytesPerPixel = 1;
    // Everything between the header and the pixels goes along, so the copied 8-bit indexes keep
    // their meaning.
    const size_t colorBytes = l->bitsOffset - sizeof(BITMAPINFOHEADER);
    dib = AllocateDib(r.Width(), r.Height(), 8, colorBytes, GetInfoHeader());
    if (dib) std::memcpy(dib->colors, reinterpret_cast<const uint8_t*>(GetInfoHeader()) + 40, colorBytes);
  } else {
    dib = AllocateDib24(r.Width(), r.Height());
    if (dib) TakeResolution(*dib->header, GetInfoHeader());
  }
  if (!dib) return nullptr;
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(TopRow(dib->bits, dib->layout, y - r.top), TopRow(src, *l, y) + size_t(r.left) * bytesPerPixel,
                size_t(r.Width()) * bytesPerPixel);
  return ToPicture(std::move(*dib));
}

namespace {

constexpr double kPi = 3.141592;  // the program has always turned with this value

// The box around the turned picture, measured from the source corner that stays at (0, 0), with
// the cosine and sine in double precision for the sampling.
struct RotationFrame {
  int minX = 0, minY = 0, width = 0, height = 0;
  double c = 1, s = 0;
};

RotationFrame FrameFor(int angle, int w, int h) {
  // Angles are in tenths of a degree. A 100 x 50 picture at 900 has corner columns 0, -50, -49 and
  // 0 and corner rows 0, 0, 100 and 100, so minX is -50 and the box is 50 x 100.
  const double rad = angle * kPi / 1800;
  // The turned size comes from single-precision corners, truncated toward zero.
  const float c = float(std::cos(rad));
  const float s = float(std::sin(rad));
  const int xs[4] = {0, int(-h * s), int(w * c - h * s), int(w * c)};
  const int ys[4] = {0, int(h * c), int(h * c + w * s), int(w * s)};
  RotationFrame f;
  f.minX = *std::min_element(xs, xs + 4);
  f.minY = *std::min_element(ys, ys + 4);
  f.width = *std::max_element(xs, xs + 4) - f.minX;
  f.height = *std::max_element(ys, ys + 4) - f.minY;
  f.c = std::cos(rad);
  f.s = std::sin(rad);
  return f;
}

// The columns [first, last) of a target row whose centres may land inside the source
// (one column of slack each side for rounding; the exact test is made per pixel).
void InsideSpan(double x0, double y0, const RotationFrame& f, int w, int h, int width, int* first, int* last) {
  // The range of columns only ever shrinks: each limit raises lo or lowers hi. Once hi is below
  // lo, a later limit cannot make the row count again.
  double lo = 0, hi = width;
  auto limit = [&](double a, double b, double length) {  // 0 <= a + b * j < length
    // The coordinate hardly changes along the row, so the row is wholly in or wholly out, and
    // dividing by b would blow up. Angle 0 comes here for the vertical limit, as its sine is 0.
    if (std::fabs(b) < 1e-12) {
      if (!(a >= 0 && a < length)) hi = lo - 1;
      return;
    }
    double j0 = (0 - a) / b, j1 = (length - a) / b;
    if (j0 > j1) std::swap(j0, j1);
    lo = std::max(lo, j0);
    hi = std::min(hi, j1);
  };
  limit(x0, f.c, w);
  limit(y0, -f.s, h);
  // Past this test lo and hi both lie within 0 and width, so the conversions to int below cannot
  // overflow.
  if (hi < lo) {
    *first = *last = 0;
    return;
  }
  *first = std::clamp(int(std::floor(lo)) - 1, 0, width);
  *last = std::clamp(int(std::ceil(hi)) + 1, 0, width);
}

// Copies every target pixel whose centre, turned back, lands inside the source, and
// clears its mask bit. Sampling at pixel centres keeps right-angle turns exact.
template <int Bits>
void CopyTurned(const uint8_t* src, const DibLayout& sl, uint8_t* dst, const DibLayout& dl,
                const RotationFrame& f, uint8_t* mask, size_t maskStride) {
  const int w = sl.width, h = sl.height;
  // Bands of target rows run in parallel. Each row writes only its own picture row and its own
  // mask row, so the bands share nothing they write.
  ParallelRows(dl.height, dl.stride, [&](int i0, int i1) {
    for (int i = i0; i < i1; ++i) {
      uint8_t* drow = StoredRow(dst, dl, i);
      uint8_t* mrow = mask ? mask + size_t(i) * maskStride : nullptr;
      const double Y = f.minY + i + 0.5;
      // Start of the row turned back into the source; each column then adds c to x and takes s
      // from y. In the 100 x 50 example at 900, target row 0 begins near (0.5, 49.5), the source's
      // top-left pixel, which lands bottom-left: a counter-clockwise turn.
      const double x0 = f.c * (f.minX + 0.5) + f.s * Y;
      const double y0 = f.c * Y - f.s * (f.minX + 0.5);
      int first, last;
      InsideSpan(x0, y0, f, w, h, dl.width, &first, &last);
      for (int j = first; j < last; ++j) {
        const double fx = x0 + f.c * j;
        const double fy = y0 - f.s * j;
        // InsideSpan lets through up to a column too many on each side, so this test is what keeps
        // the reads inside the source. It also makes fx and fy non-negative, so the casts round
        // down.
        if (!(fx >= 0 && fx < w && fy >= 0 && fy < h)) continue;
        const int x = int(fx), y = int(fy);
        const uint8_t* srow = StoredRow(src, sl, y);
        if constexpr (Bits == 24) {
          std::memcpy(drow + 3 * j, srow + 3 * x, 3);
        } else if constexpr (Bits == 8) {
          drow[j] = srow[x];
        } else if constexpr (Bits == 32) {
          std::memcpy(drow + 4 * j, srow + 4 * x, 4);
        } else {
          PutRaw(drow, j, Bits, GetRaw(srow, x, Bits));
        }
        // The leftmost pixel is the highest bit of its byte: column 10 clears 0x20 in byte 1.
        if (mrow) mrow[j >> 3] &= uint8_t(~(0x80 >> (j & 7)));
      }
    }
  });
}

// With duplicate colours the lowest index wins; -1 means the colour is not in the table.
int FirstTableIndexOf(const RGBQUAD* table, uint32_t count, uint8_t r, uint8_t g, uint8_t b) {
  for (uint32_t i = 0; i < count; ++i)
    if (table[i].rgbRed == r && table[i].rgbGreen == g && table[i].rgbBlue == b) return int(i);
  return -1;
}

struct Turned {
  std::unique_ptr<CPictureInfo> image;
  std::unique_ptr<CPictureInfo> mask;
};

// whiteFill: the background of the masked turn (white at every depth) instead of the
// fill colour's own rules.
Turned TurnPicture(const CPictureInfo& picture, int angle, COLORREF fill, bool whiteFill, bool withMask) {
  Turned out;
  const auto l = LayoutOf(picture);
  // The turn counts stored row 0 as the bottom row. With row 0 on top the same formulas would turn
  // the other way, so top-down pictures get no result.
  if (!l || l->topDown) return out;
  const RotationFrame f = FrameFor(angle, l->width, l->height);
  // Truncated corners can leave a tiny picture without width: 1 x 1 at 450 gives a box 0 wide, and
  // so no result.
  if (f.width <= 0 || f.height <= 0) return out;

  const BITMAPINFOHEADER* sh = picture.GetInfoHeader();
  const size_t colorBytes = l->bitsOffset - sizeof(BITMAPINFOHEADER);
  auto dib = AllocateDib(f.width, f.height, l->bitCount, colorBytes, sh);
  if (!dib) return out;
  std::memcpy(dib->colors, reinterpret_cast<const uint8_t*>(sh) + sizeof(BITMAPINFOHEADER), colorBytes);

  const uint8_t fr = GetRValue(fill), fg = GetGValue(fill), fb = GetBValue(fill);
  const auto* table = reinterpret_cast<const RGBQUAD*>(dib->colors);
  const size_t image = dib->layout.imageSize;
  switch (l->bitCount) {
    case 1:
      // One-bit pictures are filled by bit value without a look at the table. A fill other than
      // white leaves the bits as allocated.
      if (whiteFill || fill == 0xFFFFFF) std::memset(dib->bits, 0xFF, image);
      break;
    case 4:
    case 8: {
      const int index = whiteFill ? FirstTableIndexOf(table, l->numColors, 255, 255, 255)
                                  : FirstTableIndexOf(table, l->numColors, fr, fg, fb);
      // A 4-bit index is doubled to fill both halves of a byte: 3 becomes 0x33. Index 0 or a
      // colour missing from the table leaves the pixels as allocated.
      if (index > 0) std::memset(dib->bits, l->bitCount == 4 ? index * 0x11 : index, image);
      break;
    }
    default: {
      // The fill is packed once as a raw pixel. RGB(255, 128, 0) becomes 0x7E00 at 5-5-5, 0xFC00
      // at 5-6-5 and 0xFF8000 at 24 or 32 bits, where blue is the lowest byte, unlike in a
      // COLORREF.
      uint32_t bg;
      if (l->bitCount == 16) {
        const bool is555 = Is555(MasksOf(sh, *l));
        if (whiteFill)
          bg = is555 ? 0x7FFF : 0xFFFF;
        else
          bg = is555 ? ((fr >> 3) << 10) + ((fg >> 3) << 5) + (fb >> 3)
                     : ((fr >> 3) << 11) + ((fg >> 2) << 5) + (fb >> 3);
      } else {
        bg = whiteFill ? 0xFFFFFF : (uint32_t(fb) | (uint32_t(fg) << 8) | (uint32_t(fr) << 16));
      }
      const int bits = l->bitCount;
      const DibLayout& dl = dib->layout;
      uint8_t* dbits = dib->bits;
      ParallelRows(f.height, dl.stride, [=](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
          uint8_t* row = StoredRow(dbits, dl, i);
          for (int j = 0; j < dl.width; ++j) PutRaw(row, j, bits, bg);
        }
      });
      break;
    }
  }

  std::optional<NewDib> mask;
  if (withMask) {
    // The colour counts and the compression belong to the source's pixels, so they are reset for a
    // mask with its own two-entry table.
    BITMAPINFOHEADER mh = *sh;
    mh.biClrUsed = 0;
    mh.biClrImportant = 0;
    mh.biCompression = BI_RGB;
    mask = AllocateDib(f.width, f.height, 1, 2 * sizeof(RGBQUAD), &mh);
    // Without its mask the picture is given up too, as out is still empty here.
    if (!mask) return out;
    // Bit 0 is white and bit 1 black. All bits start at 1 and CopyTurned clears those it copies,
    // so the picture's shape ends up white on black.
    const RGBQUAD bw[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    std::memcpy(mask->colors, bw, sizeof bw);
    std::memset(mask->bits, 0xFF, mask->layout.imageSize);
  }
  uint8_t* maskBits = mask ? mask->bits : nullptr;
  const size_t maskStride = mask ? mask->stride : 0;
  const uint8_t* src = picture.GetBits();
  switch (l->bitCount) {
    case 1: CopyTurned<1>(src, *l, dib->bits, dib->layout, f, maskBits, maskStride); break;
    case 4: CopyTurned<4>(src, *l, dib->bits, dib->layout, f, maskBits, maskStride); break;
    case 8: CopyTurned<8>(src, *l, dib->bits, dib->layout, f, maskBits, maskStride); break;
    case 16: CopyTurned<16>(src, *l, dib->bits, dib->layout, f, maskBits, maskStride); break;
    case 24: CopyTurned<24>(src, *l, dib->bits, dib->layout, f, maskBits, maskStride); break;
    default: CopyTurned<32>(src, *l, dib->bits, dib->layout, f, maskBits, maskStride); break;
  }
  out.image = ToPicture(std::move(*dib));
  if (mask && out.image) out.mask = ToPicture(std::move(*mask));
  return out;
}

}  // namespace

// The result is null for a top-down picture, an empty box or a failed allocation.
std::unique_ptr<CPictureInfo> CPictureInfo::Rotate(int angle, COLORREF fill) const {
  const kv::PictureBudgetScope charge(*this);
  return TurnPicture(*this, angle, fill, false, false).image;
}

// The target is freed before the turn, so a failed turn does not leave its former picture there.
// Image and mask are handed over together or not at all.
void CPictureInfo::RotateWithMask(int angle, CTransPicture* target) const {
  const kv::PictureBudgetScope charge(*this);
  if (!target) return;
  target->Free();
  Turned t = TurnPicture(*this, angle, 0xFFFFFF, true, true);
  if (!t.image || !t.mask) return;
  target->m_pImage = std::move(t.image);
  target->m_pMask = std::move(t.mask);
}

std::unique_ptr<CPictureInfo> CPictureInfo::RotateMasked(int angle, std::unique_ptr<CPictureInfo>* mask) const {
  const kv::PictureBudgetScope charge(*this);
  Turned t = TurnPicture(*this, angle, 0xFFFFFF, true, mask != nullptr);
  // On failure the caller's mask keeps what it held. A null mask pointer skips making one.
  if (mask && t.image) *mask = std::move(t.mask);
  return std::move(t.image);
}

namespace {

// The picture at 24 bits, mirrored as asked, as drawing it into a 24-bit section does.
std::unique_ptr<CPictureInfo> Mirrored24(const CPictureInfo& picture, bool leftRight, bool topBottom) {
  const kv::PictureBudgetScope charge(picture);
  const auto l = LayoutOf(picture);
  if (!l) return nullptr;
  auto dib = AllocateDib24(l->width, l->height);
  if (!dib) return nullptr;
  TakeResolution(*dib->header, picture.GetInfoHeader());
  const PixelReader reader(picture, *l);
  for (int r = 0; r < l->height; ++r) {
    // Rows count from the bottom here. With 10 rows mirrored top to bottom, row 0 reads row 9.
    const int sr = topBottom ? l->height - 1 - r : r;
    uint8_t* row = StoredRow(dib->bits, dib->layout, r);
    for (int x = 0; x < l->width; ++x) {
      const Bgra c = reader.Color(leftRight ? l->width - 1 - x : x, sr);
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return ToPicture(std::move(*dib));
}

}  // namespace

// Mode 1 mirrors left to right; every other mode mirrors both ways, which is a half turn.
std::unique_ptr<CPictureInfo> CPictureInfo::Flip(int mode) const {
  return mode == 1 ? Mirrored24(*this, true, false) : Mirrored24(*this, true, true);
}

std::unique_ptr<CPictureInfo> CPictureInfo::FlipVertical() const { return Mirrored24(*this, false, true); }

// Modes differ from Flip: 1 mirrors left to right, but any other value only swaps top and bottom.
std::unique_ptr<CPictureInfo> CPictureInfo::FlipIndexed(int mode) const {
  const kv::PictureBudgetScope charge(*this);
  const auto l = LayoutOf(*this);
  if (!l) return nullptr;
  // The clone brings the header and colour table along. Pixels are read from this picture and
  // written to the clone, so no row is read after being overwritten.
  auto copy = Clone();
  uint8_t* bits = copy->GetBits();
  const uint8_t* src = GetBits();
  if (mode == 1) {
    for (int r = 0; r < l->height; ++r) {
      const uint8_t* srow = src + size_t(r) * l->stride;
      uint8_t* drow = bits + size_t(r) * l->stride;
      if (l->bitCount == 8) {
        for (int j = 0; j < l->width; ++j) drow[j] = srow[l->width - 1 - j];
      } else {
        // Clearing the whole row also zeroes the spare bits behind the last pixel.
        if (l->bitCount == 1) std::memset(drow, 0, l->stride);
        for (int j = 0; j < l->width; ++j)
          PutRaw(drow, j, l->bitCount, GetRaw(srow, l->width - 1 - j, l->bitCount));
      }
    }
  } else {
    for (int r = 0; r < l->height; ++r)
      std::memcpy(bits + size_t(l->height - 1 - r) * l->stride, src + size_t(r) * l->stride, l->stride);
  }
  return copy;
}
