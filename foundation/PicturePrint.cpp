// Putting pictures on a printer: one stretch per picture, pictures limited to 300 dots
// per inch before they reach the device, stretched copies and resampled drawing.
#include <algorithm>
#include <cmath>

#include "foundation/Dib.h"
#include "foundation/Log.h"
#include "foundation/PictureDraw.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resample.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

namespace {

// a × b / c rounded to the nearest integer, as the printer code has always scaled.
int ScaleRounded(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is taken in double because two large ints could overflow. The cast truncates
  // towards zero, so half a unit is added away from zero first: 1000 × 300 / 254 = 1181.1 gives
  // 1181, and -2.5 gives -3.
  const double value = double(a) * double(b) / double(c);
  return int(value < 0 ? value - 0.5 : value + 0.5);
}

// Largest printer resolution a picture is sent at.
constexpr int kPrintPictureDpi = 300;

}  // namespace

// Returns what StretchDIBits returns, or GDI_ERROR for a null `dc` or `dib`. The pixels are
// located from the header alone, so `dib` must be followed by its bits in the same block.
int CPictureInfo::PrintStretch(CDC* dc, const CRect& dest, const BITMAPINFO* dib, bool largeUnits) {
  WriteLog("PrintStretch: start function\n");
  if (!dc || !dib) return GDI_ERROR;
  const BITMAPINFOHEADER& header = dib->bmiHeader;
  const int width = dest.Width(), height = dest.Height();
  const int pictureHeight = std::abs(header.biHeight);
  WriteLog("PrintStretch: destination\tleft = %d; top = %d; width = %d; height = %d\n", dest.left, dest.top, width,
           height);
  WriteLog("PrintStretch: source image\twidth = %d; height = %d\n", header.biWidth, pictureHeight);
  // Every driver here takes the whole destination at once: one tile.
  WriteLog("PrintStretch: unit size\twidth = %d; height = %d\n", width, height);
  WriteLog("PrintStretch: table size\trows = %d; columns = %d\n", 1, 1);
  (void)largeUnits;
  const uint8_t* bits = GetDibBits(&header);
  const int result = dc->StretchDIBits(dest.left, dest.top, width, height, 0, 0, header.biWidth, pictureHeight, bits,
                                       dib, DIB_RGB_COLORS, SRCCOPY);
  WriteLog("PrintStretch: end function\n");
  return result;
}

void CPictureInfo::PrintVisiblePart(CDC* dc, const CRect& dest, const CRect& visible, int /*mode*/,
                                    bool largeUnits) const {
  if (!dc) return;
  std::unique_ptr<CPictureInfo> copy;
  if (const CPictureInfo* used = PictureForPrint(dest, visible, copy)) PrintPrepared(dc, visible, *used, largeUnits);
}

// Returns the picture to stretch over `visible`: this object, or a cropped or scaled one owned by
// `copy`. The pointer is good only while its owner lives; null means there is nothing to print.
const CPictureInfo* CPictureInfo::PictureForPrint(const CRect& dest, const CRect& visible,
                                                  std::unique_ptr<CPictureInfo>& copy) const {
  copy.reset();
  if (!IsValid() || dest.Width() == 0 || dest.Height() == 0) return nullptr;
  const double scaleX = double(GetWidth()) / dest.Width();
  const double scaleY = double(GetHeight()) / dest.Height();
  const auto picturePx = [](double value) { return int(std::trunc(value + 0.5)); };
  // Maps the visible part from device units back to picture pixels. For a picture 2000 pixels wide
  // on a destination from 100 to 1100 the scale is 2, so a visible left of 300 becomes pixel 400.
  const CRect source(picturePx((visible.left - dest.left) * scaleX), picturePx((visible.top - dest.top) * scaleY),
                     picturePx((visible.right - dest.left) * scaleX), picturePx((visible.bottom - dest.top) * scaleY));

  const CPictureInfo* used = this;
  if (visible != dest) {
    copy = Crop(source);
    used = copy.get();
  }
  if (!used || !used->IsValid()) return nullptr;

  // A source 1000 pixels wide gives 1181 here. Over a visible width of 2000 the ratio is 0.59 and
  // the picture is scaled; over 1500 it is 0.79 and, unless the height falls below 0.75, the
  // picture goes out unscaled.
  const int targetWidth = std::min(ScaleRounded(source.Width(), kPrintPictureDpi, 254), visible.Width());
  const int targetHeight = std::min(ScaleRounded(source.Height(), kPrintPictureDpi, 254), visible.Height());
  if (visible.Width() > 0 && visible.Height() > 0 &&
      (double(targetWidth) / visible.Width() < 0.75 || double(targetHeight) / visible.Height() < 0.75) &&
      targetWidth > 0 && targetHeight > 0) {
    // When scaling fails, the unscaled picture is still printed. On success the move frees the
    // cropped picture `used` may point to, so `used` has to be set again.
    if (auto scaled = used->Scale(CSize(targetWidth, targetHeight), 0, 4)) {
      copy = std::move(scaled);
      used = copy.get();
    }
  }
  return used;
}

void CPictureInfo::PrintPrepared(CDC* dc, const CRect& visible, const CPictureInfo& picture, bool largeUnits) {
  const int oldMode = dc->SetStretchBltMode(HALFTONE);
  PrintStretch(dc, visible, reinterpret_cast<const BITMAPINFO*>(picture.GetInfoHeader()), largeUnits);
  dc->SetStretchBltMode(oldMode);
}

// Lets GDI stretch into a memory bitmap, then reads that back as 24-bit rows into a new picture.
std::unique_ptr<CPictureInfo> CPictureInfo::StretchCopy(int width, int height) const {
  const kv::PictureBudgetScope charge(*this);
  if (!IsValid() || width <= 0 || height <= 0) return nullptr;
  auto result = CreateFilled(CSize(width, height), 0xFFFFFF, 24);
  if (!result) return nullptr;
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&memory, width, height)) return nullptr;
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.SetStretchBltMode(COLORONCOLOR);
  memory.StretchDIBits(0, 0, width, height, 0, 0, GetWidth(), GetHeight(), GetBits(),
                       reinterpret_cast<const BITMAPINFO*>(GetInfoHeader()), DIB_RGB_COLORS, SRCCOPY);
  memory.Flush();
  // GDI requires that a bitmap is not selected into a device context while GetDIBits reads it.
  // `bitmap` is also destroyed before `memory`, so it must be out of it by then.
  memory.SelectObject(old);
  if (bitmap.GetDIBits(0, height, result->GetBits(), *result->GetInfoHeader()) != height) return nullptr;
  return result;
}

// The plain stretch serves only when the resampler is unavailable; if converting or resampling
// fails, nothing is drawn.
void CPictureInfo::DrawResampled(CDC* dc, const CRect& rect, uint32_t rop) const {
  if (!dc || !IsValid() || GetWidth() == 0 || GetHeight() == 0) return;
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  // A mirrored rectangle has negative extents. The resampler gets their magnitudes, while the
  // stretch still receives `rect` with its signs.
  const int width = std::abs(rect.Width()), height = std::abs(rect.Height());
  if (GetResampleModule() && kv::ResampleFunction()) {
    std::unique_ptr<CPictureInfo> converted;
    const CPictureInfo* source = this;
    if (!Is24Bit()) {
      converted = ConvertTo24Bit();
      source = converted.get();
    }
    std::unique_ptr<CPictureInfo> resampled =
        source && width > 0 && height > 0 ? kv::ResamplePicture(*source, uint32_t(width), uint32_t(height)) : nullptr;
    if (resampled && resampled->GetWidth() > 0 && resampled->GetHeight() > 0)
      StretchDibBanded(dc, rect, reinterpret_cast<const BITMAPINFO*>(resampled->GetInfoHeader()), rop, false);
  } else {
    StretchDibBanded(dc, rect, reinterpret_cast<const BITMAPINFO*>(GetInfoHeader()), rop, false);
  }
  dc->SetStretchBltMode(oldMode);
}
