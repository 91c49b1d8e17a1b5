/*
 * Provides a bitmap to draw on, charges its pixels to the picture budget and copies the result out
 * as a picture.
 */
#include "foundation/DrawSurface.h"

#include <utility>

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"

namespace kv::pic {

DrawSurface::~DrawSurface() {
  if (budget_) budget_->Release(charged_);
}

bool DrawSurface::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  // The old charge goes back to the budget that took it, before budget_ is replaced. Setting
  // charged_ to 0 keeps a failure below from leading to a second release in the destructor.
  if (budget_) budget_->Release(std::exchange(charged_, 0));
  budget_ = CurrentPictureBudget();
  if (budget_) {
    if (!budget_->TryCharge(uint64_t(width) * uint64_t(height) * 4)) return false;
    charged_ = uint64_t(width) * uint64_t(height) * 4;
  }
  if (!dc_.IsValid() && !dc_.CreateCompatibleDC(nullptr)) return false;
  if (!bitmap_.CreateCompatibleBitmap(&dc_, width, height)) return false;
  dc_.SelectObject(&bitmap_);
  return dc_.GetCurrentBitmap() == &bitmap_;
}

void DrawSurface::Fill(COLORREF color) {
  const RECT all{0, 0, Width(), Height()};
  dc_.FillSolidRect(&all, color);
}

std::unique_ptr<CPictureInfo> DrawSurface::TakePicture(int bitCount) {
  if (bitCount != 24 && bitCount != 32) return nullptr;
  auto dib = AllocateDib(Width(), Height(), bitCount, 0);
  if (!dib) return nullptr;
  // Pending drawing must reach the bitmap before its pixels are read.
  dc_.Flush();
  // Fewer rows than asked for count as failure, so no partly filled picture gets out.
  if (bitmap_.GetDIBits(0, Height(), dib->bits, *dib->header) != Height()) return nullptr;
  return ToPicture(std::move(*dib));
}

}  // namespace kv::pic
