#include "foundation/DrawSurface.h"

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"

namespace kv::pic {

bool DrawSurface::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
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
  dc_.Flush();
  if (bitmap_.GetDIBits(0, Height(), dib->bits, *dib->header) != Height()) return nullptr;
  return ToPicture(std::move(*dib));
}

}  // namespace kv::pic
