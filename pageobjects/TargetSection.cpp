/*
 * Copies an area of a drawing target into a bottom-up 24-bit buffer, hands out its rows and
 * stretches the result back. CopyIn has to succeed first, as it sets the area, size, header and
 * bits that Rows and CopyOut work from. The copy goes through a memory bitmap, where the stretch
 * turns the target's device pixels into one pixel per logical unit.
 */
#include "pageobjects/TargetSection.h"

#include <cstring>

#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

namespace kv {

namespace {
constexpr int64_t kMaxCachePixels = int64_t(1) << 28;
}  // namespace

bool CacheSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kv::kMaxPictureSide && height <= kv::kMaxPictureSide &&
         width * height <= kMaxCachePixels;
}

// The pixels of the bitmap as a new 24-bit picture.
std::unique_ptr<CPictureInfo> PictureFromBitmap(const CBitmap& bitmap) {
  const int width = bitmap.Width(), height = bitmap.Height();
  if (width <= 0 || height <= 0) return nullptr;
  const BITMAPINFOHEADER header = Header24(width, height);
  // A 24-bit bitmap has no palette, so the pixels follow the header directly.
  const size_t size = sizeof(BITMAPINFOHEADER) + header.biSizeImage;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  std::memcpy(block.get(), &header, sizeof(header));
  if (bitmap.GetDIBits(0, height, block.get() + sizeof(header), header) != height) return nullptr;
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetBlock(std::move(block), int(size))) return nullptr;
  return picture;
}


BITMAPINFOHEADER Header24(int width, int height) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  // Bitmap rows are padded to four bytes: 5 pixels need 15 bytes and take 16.
  h.biSizeImage = uint32_t(DibLineBytes(width, 24)) * uint32_t(height);
  return h;
}

bool TargetSection::CopyIn(CDC* target, const CRect& area) {
  area_ = area;
  width_ = area.Width();
  height_ = area.Height();
  if (!target || !CacheSizeAllowed(width_, height_)) return false;
  CDC memory;
  if (!memory.CreateCompatibleDC(target)) return false;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(target, width_, height_)) return false;
  CBitmap* old = memory.SelectObject(&bitmap);
  // Both contexts get the same stretch mode; the target belongs to the caller, so its old mode is
  // put back even when the copy fails.
  const int oldMemoryMode = memory.SetStretchBltMode(COLORONCOLOR);
  const int oldTargetMode = target->SetStretchBltMode(COLORONCOLOR);
  const bool copied =
      memory.StretchBlt(0, 0, width_, height_, target, area.left, area.top, area.Width(), area.Height(), SRCCOPY);
  target->SetStretchBltMode(oldTargetMode);
  memory.SetStretchBltMode(oldMemoryMode);
  memory.Flush();
  // GetDIBits needs a bitmap that isn't selected into a context, so it is taken out before the
  // pixels are read.
  memory.SelectObject(old);
  if (!copied) return false;
  header_ = Header24(width_, height_);
  bits_.assign(header_.biSizeImage, 0);
  return bitmap.GetDIBits(0, height_, bits_.data(), header_) == height_;
}

kv::PixelRows24 TargetSection::Rows() {
  const ptrdiff_t stride = ptrdiff_t(DibLineBytes(width_, 24));
  // The top row is stored last, hence the negative stride: with 3 rows of 16 bytes, row 0 starts
  // at byte 32 and row 2 at byte 0.
  return kv::PixelRows24{bits_.data() + (height_ - 1) * stride, -stride, width_, height_};
}

void TargetSection::CopyOut(CDC* target) {
  const int oldMode = target->SetStretchBltMode(COLORONCOLOR);
  target->StretchDIBits(area_.left, area_.top, area_.Width(), area_.Height(), 0, 0, width_, height_, bits_.data(),
                        reinterpret_cast<const BITMAPINFO*>(&header_), DIB_RGB_COLORS, SRCCOPY);
  target->SetStretchBltMode(oldMode);
}

}  // namespace kv
