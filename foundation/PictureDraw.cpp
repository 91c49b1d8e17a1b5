// Pictures drawn into device contexts, scaled, converted to 24 bits and made into device
// bitmaps and small generated pictures.
#include "foundation/PictureDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Dib.h"
#include "foundation/DrawSurface.h"
#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resample.h"
#include "platform/gfx/DeviceContext.h"

namespace {

using kv::pic::DrawSurface;

// 0.5 added, then truncated toward zero (not true rounding for negative values).
int RoundUp(double v) {
  // Adding a half before the truncating cast sends 2.5 to 3 and 2.4 to 2, while -1.7 becomes -1.2
  // and ends as -1.
  v += 0.5;
  // Both limits are tested before the cast, because converting a double outside the int range is
  // undefined.
  if (v >= double(INT32_MAX)) return INT32_MAX;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  return int(v);
}

// The colour table follows the header in the same block, so the header pointer also serves as a
// BITMAPINFO. Nothing is copied; the pointer is good for as long as the picture keeps its block.
const BITMAPINFO* InfoOf(const CPictureInfo& picture) {
  return reinterpret_cast<const BITMAPINFO*>(picture.GetInfoHeader());
}

// The test callers make before they touch the header or the bits; a picture that fails it makes
// them draw nothing or answer null.
bool HasPixels(const CPictureInfo& picture) { return picture.GetInfoHeader() != nullptr && picture.GetSize() >= 1; }

// Keeps the context's stretch mode for the length of one drawing operation.
class StretchModeScope {
 public:
  // SetStretchBltMode answers the previous mode, so one call both sets the new mode and yields the
  // one to restore. The context is used unchecked, so callers test it for null first.
  StretchModeScope(CDC* dc, int mode) : dc_(dc), old_(dc->SetStretchBltMode(mode)) {}
  ~StretchModeScope() { dc_->SetStretchBltMode(old_); }
  // A copy would restore the old mode a second time, at the wrong moment.
  StretchModeScope(const StretchModeScope&) = delete;
  StretchModeScope& operator=(const StretchModeScope&) = delete;

 private:
  CDC* dc_;
  int old_;
};

// The picture copied 1:1 into a memory bitmap of its own size, as the stretching
// operations read it.
bool CopyToSurface(const CPictureInfo& picture, DrawSurface& surface) {
  // The height is signed, negative for rows stored top-down; the surface needs the plain extent.
  const int w = picture.GetWidth(), h = std::abs(picture.GetHeight());
  if (!surface.Create(w, h)) return false;
  surface.Dc().SetDIBitsToDevice(0, 0, w, h, 0, 0, 0, h, picture.GetBits(), InfoOf(picture), DIB_RGB_COLORS);
  surface.Dc().Flush();
  return true;
}

// The picture's 24-bit form: itself when it already is one, else a converted copy held
// in `keep`. Null when the conversion fails.
const CPictureInfo* As24Bit(const CPictureInfo& picture, std::unique_ptr<CPictureInfo>& keep) {
  // The result is borrowed: both the picture and `keep` must outlive its use. `keep` stays
  // untouched when no conversion was needed.
  if (picture.Is24Bit()) return &picture;
  keep = picture.ConvertTo24Bit();
  return keep.get();
}

// Stored rows [top, bottom) of a 24-bit picture, columns [left, right), as a new 24-bit
// picture; null when the rectangle (top-down) is not inside the picture.
std::unique_ptr<CPictureInfo> CutOut24(const CPictureInfo& picture, const CRect& s) {
  const auto l = kv::pic::LayoutOf(picture);
  if (!l || l->bitCount != 24) return nullptr;
  // Right and bottom are exclusive, so they may equal the width and height. These tests are what
  // keeps the row copy below inside the source bits.
  if (s.IsRectEmpty() || s.left < 0 || s.top < 0 || s.right > l->width || s.bottom > l->height) return nullptr;
  auto dib = kv::pic::AllocateDib24(s.Width(), s.Height());
  if (!dib) return nullptr;
  // The new header takes over the source's resolution, which the cut does not change.
  kv::pic::TakeResolution(*dib->header, picture.GetInfoHeader());
  // The stored rows h - bottom .. h - top - 1 are the ones the rectangle covers.
  for (int i = 0; i < s.Height(); ++i) {
    // Rows are stored bottom first. With a height of 100 and a rectangle from 10 to 30, i runs
    // over stored rows 70 to 89, and row 89 is the picture's row 10. Three bytes per pixel give
    // the column offset.
    const uint8_t* from = kv::pic::StoredRow(picture.GetBits(), *l, l->height - s.bottom + i) + size_t(s.left) * 3;
    // Only the pixel bytes are copied; the two strides differ when the cut is narrower, so each
    // row is addressed by its own picture's stride.
    std::memcpy(dib->bits + size_t(i) * dib->stride, from, size_t(s.Width()) * 3);
  }
  return kv::pic::ToPicture(std::move(*dib));
}

// Source rectangle of `part` in a picture of w x h imagined stretched to `full`.
CRect PartSource(const CSize& full, const CRect& part, int w, int h) {
  // The product is formed in 64 bits, since a coordinate times a picture side can exceed an int.
  // For a picture 400 wide imagined at 1000, a part from 250 to 500 maps to 100 to 200. Callers
  // must rule out a zero `full` side, which is the divisor.
  auto scale = [](int v, int size, int fullSize) { return int(int64_t(v) * size / fullSize); };
  return CRect(scale(part.left, w, full.cx), scale(part.top, h, full.cy), scale(part.right, w, full.cx),
               scale(part.bottom, h, full.cy));
}

// Nearest-neighbour scaling of the source rectangle `s` (top-down) into a new picture of
// `size`, read straight from the picture's rows: only the rows and columns the result
// samples are touched, no full-size copy is made. Pictures stored top-down and mirrored or
// outlying rectangles go the long way through a copy of the whole picture.
std::unique_ptr<CPictureInfo> StretchedCopy(const CPictureInfo& picture, const CSize& size, const CRect& s) {
  DrawSurface to;
  if (!to.Create(size)) return nullptr;
  // COLORONCOLOR drops or repeats rows and columns instead of blending them, which gives the
  // nearest-neighbour result.
  to.Dc().SetStretchBltMode(COLORONCOLOR);
  const int h = picture.GetHeight();
  // A positive height means the rows are stored bottom-up, which the flipped source row in the
  // transfer below relies on. Negative widths or heights of `s` fail here and take the other
  // branch.
  if (h > 0 && s.left >= 0 && s.top >= 0 && s.right <= picture.GetWidth() && s.bottom <= h && s.Width() > 0 &&
      s.Height() > 0) {
    // The source origin of a bottom-up bitmap is its lower left corner, hence h - s.bottom: for a
    // height of 100 and a bottom of 30 the transfer starts at stored row 70.
    to.Dc().StretchDIBits(0, 0, size.cx, size.cy, s.left, h - s.bottom, s.Width(), s.Height(), picture.GetBits(),
                          InfoOf(picture), DIB_RGB_COLORS, SRCCOPY);
  } else {
    DrawSurface from;
    if (!CopyToSurface(picture, from)) return nullptr;
    // A device context counts rows from the top, so `s` is used here without flipping.
    to.Dc().StretchBlt(0, 0, size.cx, size.cy, &from.Dc(), s.left, s.top, s.Width(), s.Height(), SRCCOPY);
  }
  return to.TakePicture();
}

// The source rectangle of a magnified view: `size` shrunk by `percent` about `centre`.
CRect MagnifiedSource(const CSize& size, const CPoint& centre, int percent) {
  // At 200 percent a 200 x 100 view about (50, 50) reads 100 x 50 source pixels, the rectangle (0,
  // 25, 100, 75). The lower limit of 1 keeps the source from vanishing at a very large percentage.
  // `percent` must be positive, and the rectangle is not clipped to the picture.
  const int sw = std::max(1, int(int64_t(size.cx) * 100 / percent));
  const int sh = std::max(1, int(int64_t(size.cy) * 100 / percent));
  const int left = centre.x - sw / 2, top = centre.y - sh / 2;
  return CRect(left, top, left + sw, top + sh);
}

}  // namespace

// ---- banded transfers ---------------------------------------------------------------------

int StretchDibBanded(CDC* dc, const CRect& r, const BITMAPINFO* dib, uint32_t rop, bool singleCall) {
  if (!dc || !dib) return 0;
  const BITMAPINFOHEADER& h = dib->bmiHeader;
  const void* bits = GetDibBits(&h);
  const int w = h.biWidth, ht = std::abs(h.biHeight);
  // The device gets the whole bitmap at once, and its answer is passed on without any retry.
  if (singleCall) return dc->StretchDIBits(r.left, r.top, r.Width(), r.Height(), 0, 0, w, ht, bits, dib, DIB_RGB_COLORS, rop);

  // The extents keep their sign, so a mirrored rectangle produces tiles with negative sizes and
  // stays mirrored.
  const double W = r.Width(), H = r.Height();
  // Each pass starts the whole drawing with a smaller tile limit; a pass is left early only when
  // its first tile is refused.
  for (int divisor = 1; divisor <= 5; ++divisor) {
    const int tile = 600 / divisor;
    // A width of 1300 at a limit of 600 gives 3 columns of about 433 pixels. The extra 1 also
    // makes sure that a small rectangle has one column.
    const int columns = std::abs(r.Width()) / tile + 1;
    const int rows = std::abs(r.Height()) / tile + 1;
    int sum = 0;
    bool drawn = false;
    bool refused = false;
    for (int k = 0; k < columns && !refused; ++k) {
      // The right edge of a column comes from the same formula as the left edge of the next one,
      // so rounding leaves neither gaps nor overlaps between tiles. The source edges below follow
      // the same rule.
      const int x0 = RoundUp(k * W / columns + r.left), x1 = RoundUp((k + 1) * W / columns + r.left);
      const int sx0 = RoundUp(double(k) * w / columns), sx1 = RoundUp(double(k + 1) * w / columns);
      for (int l = 0; l < rows; ++l) {
        const int y0 = RoundUp(l * H / rows + r.top), y1 = RoundUp((l + 1) * H / rows + r.top);
        // Source rows counted from the bottom, as the bitmap stores them.
        const int sy0 = ht - RoundUp(double(l + 1) * ht / rows), sy1 = ht - RoundUp(double(l) * ht / rows);
        const int result =
            dc->StretchDIBits(x0, y0, x1 - x0, y1 - y0, sx0, sy0, sx1 - sx0, sy1 - sy0, bits, dib, DIB_RGB_COLORS, rop);
        // A refusal counts only while nothing is drawn. Starting over after that would apply `rop`
        // a second time to tiles already on the device, which shows with combining operations.
        if (result == GDI_ERROR && !drawn) {
          refused = true;
          break;
        }
        drawn = true;
        sum += result;
      }
    }
    if (!refused) return sum;
  }
  return 0;
}

// Hands the device one-row bitmaps that share a single rebuilt header, moving the bits pointer
// from row to row. Row addresses are computed from a fixed stride, so the bits must be
// uncompressed, and `ySrc` with `srcHeight` must lie inside them because no range test is made
// here.
int StretchDibByRows(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     const void* bits, const BITMAPINFO* info, unsigned usage, uint32_t rop) {
  if (!dc || !bits || !info || srcHeight <= 0) return 0;
  // A header of one row in front of the bitmap's own colour region; the caller's header
  // stays untouched.
  const size_t colorBytes = size_t(GetDibBitsOffset(&info->bmiHeader) - info->bmiHeader.biSize);
  std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + colorBytes);
  // Only the leading BITMAPINFOHEADER part is kept. A longer header is cut to it, which is why
  // biSize is set again below.
  std::memcpy(header.data(), info, sizeof(BITMAPINFOHEADER));
  // The colour region is found by the size the caller's header states, not by that of the
  // structure, so it is picked up behind longer headers too.
  std::memcpy(header.data() + sizeof(BITMAPINFOHEADER),
              reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize, colorBytes);
  auto* one = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
  const size_t stride = DibLineBytes(one->biWidth, one->biBitCount);
  one->biSize = sizeof(BITMAPINFOHEADER);
  // With a height of 1 the device takes each row pointer as a complete bitmap; that is also why
  // the source row in the transfer below is 0.
  one->biHeight = 1;
  one->biSizeImage = uint32_t(stride);
  // Rounded up so that neighbouring strips overlap rather than leave gaps: 30 rows over a height
  // of 100 need 3.33 pixels each and get 4.
  const int rowHeight = int(std::ceil(double(height) / srcHeight));
  int drawn = 0;
  for (int i = 0; i < srcHeight; ++i) {
    // The first stored row is the lowest on the device. In the example of 30 rows over 100 pixels
    // it starts at floor(96.67) = 96 and covers 96 to 99, and the last one starts at 0.
    const int rowY = y + int(std::floor(double(height) / srcHeight * (srcHeight - i - 1)));
    const auto* row = static_cast<const uint8_t*>(bits) + size_t(ySrc + i) * stride;
    if (dc->StretchDIBits(x, rowY, width, rowHeight, xSrc, 0, srcWidth, 1, row,
                          reinterpret_cast<const BITMAPINFO*>(header.data()), usage, rop) == GDI_ERROR)
      break;
    ++drawn;
  }
  return drawn;
}

// ---- drawing ------------------------------------------------------------------------------

void CPictureInfo::Draw(CDC* dc, const CRect& rect, uint32_t rop, bool highQuality) const {
  DrawToHdc(dc, rect, rop, highQuality);
}

// Does nothing without a context or pixels. When no resampling function is available, a high
// quality request falls back to the plain banded stretch instead of failing.
void CPictureInfo::DrawToHdc(CDC* dc, const CRect& rect, uint32_t rop, bool highQuality) const {
  if (!dc || !HasPixels(*this)) return;
  StretchModeScope mode(dc, COLORONCOLOR);
  if (!highQuality || !kv::ResampleFunction()) {
    StretchDibBanded(dc, rect, InfoOf(*this), rop, false);
    return;
  }
  // Declared outside the conversion call because `source` may point into it until the resampling
  // is done.
  std::unique_ptr<CPictureInfo> converted;
  const CPictureInfo* source = As24Bit(*this, converted);
  if (!source) return;
  // A mirrored rectangle resamples to its size and is mirrored by the transfer.
  auto resampled = kv::ResamplePicture(*source, uint32_t(std::abs(rect.Width())), uint32_t(std::abs(rect.Height())));
  // The resampled picture already has the rectangle's size, so the transfer moves pixels one to
  // one. When resampling fails, nothing is drawn.
  if (resampled) StretchDibBanded(dc, rect, InfoOf(*resampled), rop, false);
}

// Takes the same path as DrawToHdc without high quality, whether or not a resampling function
// exists.
void CPictureInfo::DrawBanded(CDC* dc, const CRect& rect, uint32_t rop) const {
  if (!dc || !HasPixels(*this)) return;
  StretchModeScope mode(dc, COLORONCOLOR);
  StretchDibBanded(dc, rect, InfoOf(*this), rop, false);
}

// IsRectEmpty is also true for negative extents, so mirrored rectangles draw nothing here. The
// source is given top-down and is not clipped to the picture.
void CPictureInfo::DrawPart(CDC* dc, const CRect& dest, const CRect& source, uint32_t rop) const {
  if (!dc || !HasPixels(*this) || dest.IsRectEmpty() || source.IsRectEmpty()) return;
  StretchModeScope mode(dc, COLORONCOLOR);
  // One transfer without tiles. The source bottom is subtracted from the height because stored
  // rows count from the bottom.
  dc->StretchDIBits(dest.left, dest.top, dest.Width(), dest.Height(), source.left, GetHeight() - source.bottom,
                    source.Width(), source.Height(), GetBits(), InfoOf(*this), DIB_RGB_COLORS, rop);
}

// `dest` is where the whole picture would lie and `visible` the piece of it to draw, both in
// device coordinates. Only zero extents are refused, as they would be divisors.
void CPictureInfo::DrawVisiblePart(CDC* dc, const CRect& dest, const CRect& visible, uint32_t rop, bool exact) const {
  if (!dc || !HasPixels(*this) || dest.Width() == 0 || dest.Height() == 0) return;
  const long double sx = (long double)GetWidth() / dest.Width();
  const long double sy = (long double)GetHeight() / dest.Height();
  // Visible edges are mapped back to picture pixels. A picture 400 wide shown from 100 to 300 has
  // the factor 2, so a visible piece from 150 to 200 reads columns 100 to 200.
  const int left = RoundUp(double((visible.left - dest.left) * sx));
  const int right = RoundUp(double((visible.right - dest.left) * sx));
  const int top = RoundUp(double((visible.top - dest.top) * sy));
  const int bottom = RoundUp(double((visible.bottom - dest.top) * sy));
  StretchModeScope mode(dc, COLORONCOLOR);
  if (!exact) {
    dc->StretchDIBits(visible.left, visible.top, visible.Width(), visible.Height(), left, GetHeight() - bottom,
                      right - left, bottom - top, GetBits(), InfoOf(*this), DIB_RGB_COLORS, rop);
    return;
  }
  // The exact way scales first and crops afterwards, so the piece matches what the fully scaled
  // picture would show there instead of depending on rounded source edges.
  CRect v = visible, d = dest;
  v.NormalizeRect();
  d.NormalizeRect();
  // The crop is expected relative to the scaled picture, so the destination's corner is taken off.
  v.OffsetRect(-d.left, -d.top);
  if (auto part = ScaleAndCrop(d.Size(), v, 0, 4)) StretchDibBanded(dc, visible, InfoOf(*part), rop, false);
}

void CPictureInfo::DrawVisiblePartByRows(CDC* dc, const CRect& dest, const CRect& visible, uint32_t rop) const {
  if (!dc || !HasPixels(*this) || dest.Width() == 0 || dest.Height() == 0) return;
  const float sx = float(GetWidth()) / float(dest.Width());
  const float sy = float(GetHeight()) / float(dest.Height());
  const int left = RoundUp(double(float(visible.left - dest.left) * sx));
  const int right = RoundUp(double(float(visible.right - dest.left) * sx));
  const int top = RoundUp(double(float(visible.top - dest.top) * sy));
  const int bottom = RoundUp(double(float(visible.bottom - dest.top) * sy));
  // StretchDibByRows computes its row addresses itself, so a source range outside the picture
  // would read past the bits. An empty or reversed range of rows is dropped as well.
  if (left < 0 || top < 0 || right > GetWidth() || bottom > GetHeight() || bottom <= top) return;
  StretchModeScope mode(dc, COLORONCOLOR);
  StretchDibByRows(dc, visible.left, visible.top, visible.Width(), visible.Height(), left, GetHeight() - bottom,
                   right - left, bottom - top, GetBits(), InfoOf(*this), DIB_RGB_COLORS, rop);
}

// The wanted part is copied out first, so the banded transfer can work on a complete bitmap. The
// stretch mode is the one the context already has; a failed crop draws nothing.
void CPictureInfo::DrawCropped(CDC* dc, const CRect& dest, const CRect& source) const {
  if (!dc || !HasPixels(*this)) return;
  if (auto part = Crop(source)) StretchDibBanded(dc, dest, InfoOf(*part), SRCCOPY, false);
}

void CPictureInfo::DrawInRotatedBounds(CDC* dc, const CRect& rect, uint32_t rop, int angle) const {
  if (!dc || !HasPixels(*this)) return;
  // Angles count in tenths of a degree, so 3600 is one turn. An angle of -905 becomes 2695, and
  // the division below cuts it to 2690, a whole degree.
  if (angle < 0) angle += 3600;
  // The picture itself is not turned; it is stretched upright into the box that the rotated
  // rectangle occupies.
  Draw(dc, GetRotatedBoundingRect(rect, angle / 10 * 10), rop, false);
}

// ---- scaling ------------------------------------------------------------------------------

std::unique_ptr<CPictureInfo> CPictureInfo::Resize(const CSize& size, bool highQuality) const {
  // The scope object needs a name to last until the method returns; an unnamed temporary would end
  // on this line.
  const kv::PictureBudgetScope charge(*this);
  if (!HasPixels(*this)) return nullptr;
  if (highQuality) {
    // Unlike drawing, a high quality resize does not fall back to the plain way: without a
    // resampling function the caller gets null.
    if (!kv::ResampleFunction() || size.cx <= 0 || size.cy <= 0) return nullptr;
    std::unique_ptr<CPictureInfo> converted;
    const CPictureInfo* source = As24Bit(*this, converted);
    return source ? kv::ResamplePicture(*source, uint32_t(size.cx), uint32_t(size.cy)) : nullptr;
  }
  // The signed height is compared, so a picture stored top-down with height -50 does not match a
  // request for 50 and goes through StretchedCopy.
  if (size.cx == GetWidth() && size.cy == GetHeight()) return Clone();
  return StretchedCopy(*this, size, CRect(0, 0, GetWidth(), std::abs(GetHeight())));
}

// Gives the window `part` of the picture as if it were scaled to `full`, without building the full
// scaled picture. The result has the size of `part`.
std::unique_ptr<CPictureInfo> CPictureInfo::ResizePart(const CSize& full, const CRect& part, bool highQuality) const {
  const kv::PictureBudgetScope charge(*this);
  if (!HasPixels(*this) || full.cx == 0 || full.cy == 0) return nullptr;
  const CRect s = PartSource(full, part, GetWidth(), GetHeight());
  if (highQuality) {
    if (!kv::ResampleFunction() || part.Width() <= 0 || part.Height() <= 0) return nullptr;
    std::unique_ptr<CPictureInfo> converted;
    const CPictureInfo* source = As24Bit(*this, converted);
    if (!source) return nullptr;
    // Only rows and columns inside the picture are read.
    auto cut = CutOut24(*source, s);
    // The cut fails when the source rectangle is empty or leaves the picture, so high quality
    // refuses outlying parts that the plain way below still accepts.
    if (!cut) return nullptr;
    return kv::ResamplePicture(*cut, uint32_t(part.Width()), uint32_t(part.Height()));
  }
  return StretchedCopy(*this, part.Size(), s);
}

std::unique_ptr<CPictureInfo> CPictureInfo::ResizePartMasked(const CSize& full, const CRect& part,
                                                             COLORREF background, const CPictureInfo* mask) const {
  const kv::PictureBudgetScope charge(*this);
  if (!HasPixels(*this) || full.cx == 0 || full.cy == 0) return nullptr;
  DrawSurface to;
  if (!to.Create(part.Size())) return nullptr;
  to.Fill(background);
  const CRect dest(0, 0, part.Width(), part.Height());
  if (mask && HasPixels(*mask)) {
    // The mask is ORed in first: white turns the background to 0xFF, black leaves it. The AND that
    // follows then gives the picture's pixel where the mask is white. Where it is black, a
    // background of 0x40 survives only under a white picture pixel, 0x40 & 0xFF = 0x40. The two
    // steps cannot be swapped. The mask is scaled from its own size, so it may differ from the
    // picture's.
    mask->DrawPart(&to.Dc(), dest, PartSource(full, part, mask->GetWidth(), mask->GetHeight()), SRCPAINT);
    DrawPart(&to.Dc(), dest, PartSource(full, part, GetWidth(), GetHeight()), SRCAND);
  } else {
    DrawPart(&to.Dc(), dest, PartSource(full, part, GetWidth(), GetHeight()), SRCCOPY);
  }
  return to.TakePicture();
}

std::unique_ptr<CPictureInfo> CPictureInfo::ConvertTo24Bit() const {
  const kv::PictureBudgetScope charge(*this);
  if (m_nSize < 1 || !m_pBlock) return nullptr;
  const int w = GetWidth(), h = std::abs(GetHeight());
  DrawSurface to;
  if (!to.Create(w, h)) return nullptr;
  to.Dc().SetStretchBltMode(COLORONCOLOR);
  // Source and destination have equal sizes, so this transfer converts the colours and does no
  // scaling.
  if (to.Dc().StretchDIBits(0, 0, w, h, 0, 0, w, h, GetBits(), InfoOf(*this), DIB_RGB_COLORS, SRCCOPY) == GDI_ERROR)
    return nullptr;
  std::unique_ptr<CPictureInfo> converted = to.TakePicture();
  // The surface's picture knows nothing of the original's resolution, so it is carried over.
  if (converted && converted->GetInfoHeader()) kv::pic::TakeResolution(*converted->GetInfoHeader(), GetInfoHeader());
  return converted;
}

std::unique_ptr<CPictureInfo> CPictureInfo::CopyRectStretched(const CRect& size, const CRect& source) const {
  const kv::PictureBudgetScope charge(*this);
  if (!HasPixels(*this)) return nullptr;
  DrawSurface to;
  if (!to.Create(source.Size())) return nullptr;
  to.Dc().SetStretchBltMode(COLORONCOLOR);
  // Large transfers go in tiles, each a proportional piece of source and destination.
  const bool tiled = source.Width() > 900 || source.Height() > 500;
  // Below the limits there is a single tile. A source 1500 wide gets 1500 / 600 + 1 = 3 columns of
  // 500 pixels each.
  const int columns = tiled ? source.Width() / 600 + 1 : 1, rows = tiled ? source.Height() / 600 + 1 : 1;
  for (int k = 0; k < columns; ++k)
    for (int l = 0; l < rows; ++l) {
      // Edges are computed from the tile number with a 64-bit product, so the end of one tile is
      // exactly the start of the next.
      auto at = [](int from, int extent, int i, int n) { return from + int(int64_t(extent) * i / n); };
      const CRect s(at(source.left, source.Width(), k, columns), at(source.top, source.Height(), l, rows),
                    at(source.left, source.Width(), k + 1, columns), at(source.top, source.Height(), l + 1, rows));
      const CRect d(at(0, size.Width(), k, columns), at(0, size.Height(), l, rows), at(0, size.Width(), k + 1, columns),
                    at(0, size.Height(), l + 1, rows));
      DrawPart(&to.Dc(), d, s, SRCCOPY);
    }
  return to.TakePicture();
}

// ---- generated pictures -------------------------------------------------------------------

bool CPictureInfo::CreateThumbnail(const CSize& size, COLORREF background, const CPictureInfo* source) {
  DrawSurface surface;
  if (!surface.Create(size)) return false;
  surface.Dc().SetStretchBltMode(COLORONCOLOR);
  // The fill comes before the picture, so the margins beside it keep the background.
  surface.Fill(background);
  if (source && HasPixels(*source) && source->GetWidth() > 0 && source->GetHeight() > 0) {
    const double sw = source->GetWidth(), sh = source->GetHeight();
    // The smaller factor lets the whole picture fit. A 400 x 200 picture in 100 x 100 gets 0.25
    // and lands centred in (0, 25, 100, 75). Smaller pictures are enlarged by the same rule.
    const double s = std::min(double(size.cx) / sw, double(size.cy) / sh);
    const CRect rect(int((size.cx - sw * s) / 2), int((size.cy - sh * s) / 2), int((sw * s + size.cx) / 2),
                     int((sh * s + size.cy) / 2));
    source->Draw(&surface.Dc(), rect, SRCCOPY, false);
  }
  auto picture = surface.TakePicture();
  if (!picture) return false;
  // The block is replaced after all drawing is done, so `source` may be this very picture, and a
  // failure before this point leaves the object as it was. The temporary's size is zeroed to match
  // its emptied block.
  m_pBlock = std::move(picture->m_pBlock);
  m_nSize = picture->m_nSize;
  picture->m_nSize = 0;
  return true;
}

bool CPictureInfo::CreateEllipse(int width, int height, COLORREF background, COLORREF ellipse) {
  DrawSurface surface;
  if (!surface.Create(width, height)) return false;
  surface.Fill(background);
  CRgn region;
  region.CreateEllipticRgn(0, 0, width, height);
  // The background is filled before the clip is set and the ellipse after it, so the second fill
  // reaches just the pixels inside the region.
  surface.Dc().SelectClipRgn(&region);
  surface.Fill(ellipse);
  surface.Dc().SelectClipRgn(nullptr);
  auto picture = surface.TakePicture();
  if (!picture) return false;
  m_pBlock = std::move(picture->m_pBlock);
  m_nSize = picture->m_nSize;
  picture->m_nSize = 0;
  return true;
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateEllipseCutout(const CRect& rect, COLORREF color) const {
  // A rectangle of zeros stands for no cropping.
  return CreateEllipseCutoutCropped(rect, color, false, CRect());
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateEllipseCutoutCropped(const CRect& rect, COLORREF color,
                                                                       bool highQuality, const CRect& crop) const {
  if (!HasPixels(*this)) return nullptr;
  // Only the extents of `rect` count; its position is ignored and the cutout starts at the origin.
  const int w = std::abs(rect.Width()), h = std::abs(rect.Height());
  DrawSurface surface;
  if (!surface.Create(w, h)) return nullptr;
  surface.Fill(color);
  CRgn region;
  region.CreateEllipticRgn(0, 0, w, h);
  surface.Dc().SelectClipRgn(&region);
  // The whole picture is stretched to the cutout, and the clip keeps `color` outside the ellipse.
  Draw(&surface.Dc(), CRect(0, 0, w, h), SRCCOPY, highQuality);
  surface.Dc().SelectClipRgn(nullptr);
  auto picture = surface.TakePicture();
  // `crop` is applied to the finished cutout, so it is given in the cutout's coordinates, not in
  // the picture's.
  if (!picture || crop.IsRectNull()) return picture;
  return picture->Crop(crop);
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateRotatedEllipseCutout(const CRect& rect, COLORREF color,
                                                                       int angle) const {
  if (!HasPixels(*this)) return nullptr;
  const int w = std::abs(rect.Width()), h = std::abs(rect.Height());
  DrawSurface surface;
  if (!surface.Create(w, h)) return nullptr;
  surface.Fill(color);
  // Four Bezier curves that share their end points: one start and three points for each curve, 1 +
  // 4 * 3 = 13.
  POINT points[13];
  GetEllipseBezierPoints(CRect(0, 0, w, h), points);
  RotatePoints(angle, CPoint(w / 2, h / 2), points, 13);
  CDC& dc = surface.Dc();
  // Between BeginPath and EndPath the curves are recorded instead of drawn, and SelectClipPath
  // then turns the closed path into the clip region. Only the outline is rotated; the picture is
  // drawn upright inside it.
  dc.BeginPath();
  dc.PolyBezier(points, 13);
  dc.EndPath();
  dc.SelectClipPath(RGN_COPY);
  Draw(&dc, CRect(0, 0, w, h), SRCCOPY, false);
  dc.SelectClipRgn(nullptr);
  return surface.TakePicture();
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateMagnified(const CSize& size, COLORREF color, const CPoint& centre,
                                                            int percent) const {
  // MagnifiedSource divides by `percent`, so zero must be stopped here.
  if (!HasPixels(*this) || percent <= 0) return nullptr;
  DrawSurface surface;
  if (!surface.Create(size)) return nullptr;
  surface.Fill(color);
  DrawPart(&surface.Dc(), CRect(0, 0, size.cx, size.cy), MagnifiedSource(size, centre, percent), SRCCOPY);
  return surface.TakePicture();
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateMagnifiedEllipse(const CSize& size, COLORREF color,
                                                                   const CPoint& centre, int percent) const {
  // Without a mask the picture is copied straight into the ellipse.
  return CreateMagnifiedEllipseMasked(size, color, centre, percent, nullptr);
}

std::unique_ptr<CPictureInfo> CPictureInfo::CreateMagnifiedEllipseMasked(const CSize& size, COLORREF color,
                                                                         const CPoint& centre, int percent,
                                                                         const CPictureInfo* mask) const {
  if (!HasPixels(*this) || percent <= 0) return nullptr;
  DrawSurface surface;
  if (!surface.Create(size)) return nullptr;
  surface.Fill(color);
  CRgn region;
  region.CreateEllipticRgn(0, 0, size.cx, size.cy);
  surface.Dc().SelectClipRgn(&region);
  const CRect dest(0, 0, size.cx, size.cy);
  const CRect source = MagnifiedSource(size, centre, percent);
  if (mask && HasPixels(*mask)) {
    // The same OR and AND pair as in ResizePartMasked, in the same order. Here one source
    // rectangle serves both, so the mask must share the picture's pixel coordinates.
    mask->DrawPart(&surface.Dc(), dest, source, SRCPAINT);
    DrawPart(&surface.Dc(), dest, source, SRCAND);
  } else {
    DrawPart(&surface.Dc(), dest, source, SRCCOPY);
  }
  surface.Dc().SelectClipRgn(nullptr);
  return surface.TakePicture();
}

// ---- device bitmaps -----------------------------------------------------------------------

std::unique_ptr<CBitmap> CPictureInfo::CreateBitmap() const {
  if (!HasPixels(*this)) return nullptr;
  auto bitmap = std::make_unique<CBitmap>();
  // On failure the half-made bitmap object is destroyed with its owner and the caller gets null.
  if (!bitmap->CreateFromDib(InfoOf(*this), GetBits())) return nullptr;
  return bitmap;
}

std::unique_ptr<CBitmap> CPictureInfo::LoadBitmapFromZip(const std::string& name, zip_t* archive) {
  CPictureInfo picture;
  if (!picture.LoadFromZip(name, archive)) return nullptr;
  // The local picture is destroyed on return, so the bitmap must hold its own pixels by then.
  return picture.CreateBitmap();
}
