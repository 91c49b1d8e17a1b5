#include "pageobjects/ShapeDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Dib.h"
#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"

namespace kv {

namespace {
constexpr LOGBRUSH kNullLogBrush{BS_NULL, 0, 0};
}  // namespace

// ---- pen and brush -------------------------------------------------------------------

ShapeTools::ShapeTools(CDC* dc, const LOGPEN& pen, const LOGBRUSH& brush, bool fill, int32_t fillEffectType) : dc_(dc) {
  Select(pen, pen.lopnWidth.x, brush, fill, fillEffectType);
}

ShapeTools::ShapeTools(CDC* dc, const LOGPEN& pen, int penWidth, const LOGBRUSH& brush, bool fill,
                       int32_t fillEffectType)
    : dc_(dc) {
  Select(pen, penWidth, brush, fill, fillEffectType);
}

void ShapeTools::Select(const LOGPEN& pen, int penWidth, const LOGBRUSH& brush, bool fill, int32_t fillEffectType) {
  if (!dc_) return;
  const bool solid = fill && fillEffectType < 1;
  if (solid ? !brush_.CreateBrushIndirect(&brush) : !brush_.CreateBrushIndirect(&kNullLogBrush)) return;
  if (pen.lopnWidth.x != 0) {
    LOGPEN scaled = pen;
    scaled.lopnWidth = POINT{penWidth, penWidth};
    if (!pen_.CreatePenIndirect(&scaled)) return;
  } else if (!pen_.CreatePen(PS_NULL, 0, 0)) {
    return;
  }
  oldPen_ = dc_->SelectObject(&pen_);
  oldBrush_ = dc_->SelectObject(&brush_);
  ready_ = true;
}

ShapeTools::~ShapeTools() {
  if (!ready_) return;
  dc_->SelectObject(oldPen_);
  dc_->SelectObject(oldBrush_);
}

// ---- clip ----------------------------------------------------------------------------

SavedClip::SavedClip(CDC* dc) : dc_(dc) { hadClip_ = dc_ && dc_->GetClipRgn(&saved_) == 1; }

SavedClip::~SavedClip() {
  if (!dc_) return;
  dc_->SelectClipRgn(hadClip_ ? &saved_ : nullptr);
}

void SavedClip::SelectWithin(const CRgn& region) {
  if (!dc_) return;
  if (hadClip_) {
    dc_->SelectClipRgn(&saved_);
    dc_->SelectClipRgn(&region, RGN_AND);
  } else {
    dc_->SelectClipRgn(&region);
  }
}

// ---- masks ---------------------------------------------------------------------------

namespace {
// As the base's caches: one pixel per document unit, within the picture limits.
constexpr int64_t kMaxShapePixels = int64_t(1) << 28;
}  // namespace

bool ShapePictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxShapePixels;
}

std::unique_ptr<CPictureInfo> RenderWhiteOnBlackMask(const CRect& box, const std::function<void(CDC&)>& draw) {
  if (box.IsRectEmpty() || !ShapePictureSizeAllowed(box.Width(), box.Height())) return nullptr;
  const int width = box.Width(), height = box.Height();
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap bitmap;
  // A new bitmap is black: the background of the mask.
  if (!bitmap.CreateCompatibleBitmap(&dc, width, height)) return nullptr;
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.SetWindowOrg(box.left, box.top);
  draw(dc);
  dc.Flush();
  dc.SelectObject(old);

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = -height;  // top row first, as the mask rows are walked below
  header.biPlanes = 1;
  // Whole pixels of four bytes, one row at a time: each pixel is one word to read and test,
  // and no copy of the whole bitmap is made.
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  auto mask = CPictureInfo::CreateFilled(CSize(width, height), 0, 8);
  if (!mask) return nullptr;
  mask->NormalizeGrayPalette();
  const bool bottomUp = mask->GetInfoHeader()->biHeight > 0;
  std::vector<uint32_t> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    if (bitmap.GetDIBits(y, 1, row.data(), header) != 1) return nullptr;
    uint8_t* dst = mask->GetBits() + size_t(bottomUp ? height - 1 - y : y) * size_t(mask->GetBytesPerLine());
    for (int x = 0; x < width; ++x) dst[x] = (row[size_t(x)] & 0x00FFFFFFu) ? 0xFF : 0;
  }
  return mask;
}

// ---- outlines ------------------------------------------------------------------------

namespace {
POINT RoundedCentre(const CRect& rect) {
  return POINT{int32_t((double(rect.left) + rect.right) / 2.0 + 0.5),
               int32_t((double(rect.top) + rect.bottom) / 2.0 + 0.5)};
}
}  // namespace

int RoundRectOutline(const CRect& rect, const CPoint& roundness, int angle, POINT points[25]) {
  RECT r = rect;
  // Corners larger than the frame (only damaged files have them) are drawn as the printer
  // draws them: at most as large as the frame. Larger ones would turn the outline inside
  // out and reach far beyond the frame.
  const int64_t width = std::abs(int64_t(rect.right) - rect.left);
  const int64_t height = std::abs(int64_t(rect.bottom) - rect.top);
  const int cornerWidth = int(std::clamp<int64_t>(roundness.x, 0, width));
  const int cornerHeight = int(std::clamp<int64_t>(roundness.y, 0, height));
  GetRoundRectBezierPoints(r, points, cornerWidth, cornerHeight);
  RotatePoints(angle, RoundedCentre(rect), points, 25);
  return 25;
}

int EllipseOutline(const CRect& rect, int angle, POINT points[13]) {
  GetEllipseBezierPoints(rect, points);
  RotatePoints(angle, RoundedCentre(rect), points, 13);
  return 13;
}

}  // namespace kv
