#pragma once
// A memory device context with its own bitmap, where the picture operations draw before
// they take the pixels back as a packed bitmap (the stand-in for a DIB section).
// Not for code outside the picture and graphics helpers.
#include <memory>

#include "foundation/PictureBudget.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/DeviceContext.h"

class CPictureInfo;

namespace kv::pic {

class DrawSurface {
 public:
  DrawSurface() = default;
  ~DrawSurface();
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;
  // False when the size is not positive or too large for a bitmap, or when the current
  // picture budget cannot take its pixels (4 bytes a pixel).
  bool Create(int width, int height);
  bool Create(const CSize& size) { return Create(size.cx, size.cy); }
  CDC& Dc() { return dc_; }
  CBitmap& Bitmap() { return bitmap_; }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  void Fill(COLORREF color);
  // The pixels as a new bottom-up packed bitmap of 24 or 32 bits per pixel with the fresh
  // 40-byte header; null when the picture would be too large.
  std::unique_ptr<CPictureInfo> TakePicture(int bitCount = 24);

 private:
  CDC dc_;
  CBitmap bitmap_;
  std::shared_ptr<PictureBudget> budget_;
  uint64_t charged_ = 0;
};

}  // namespace kv::pic
