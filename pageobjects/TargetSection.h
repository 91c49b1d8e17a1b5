#pragma once
// A part of a drawing target copied into 24-bit rows of one pixel per logical unit,
// worked on in memory and copied back: how objects blend themselves with what lies
// beneath them.
#include <cstdint>
#include <memory>
#include <vector>

#include "pageobjects/ShadowBlend.h"
#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"

class CBitmap;
class CDC;
class CPictureInfo;

namespace kv {

// Whether a cached picture of this many pixels may be made (one pixel per document unit);
// boxes beyond the limit (a damaged frame, a huge blur) are drawn without the effect.
bool CacheSizeAllowed(int64_t width, int64_t height);
// The pixels of the bitmap as a new 24-bit picture; null for an empty bitmap.
std::unique_ptr<CPictureInfo> PictureFromBitmap(const CBitmap& bitmap);
// A 24-bit bottom-up packed bitmap header.
BITMAPINFOHEADER Header24(int width, int height);

class TargetSection {
 public:
  bool CopyIn(CDC* target, const CRect& area);
  // Bottom-up rows, as packed bitmaps keep them.
  uint8_t* Bits() { return bits_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The same rows seen top row first.
  kv::PixelRows24 Rows();
  void CopyOut(CDC* target);

 private:
  CRect area_;
  int width_ = 0;
  int height_ = 0;
  BITMAPINFOHEADER header_{};
  std::vector<uint8_t> bits_;
};

}  // namespace kv
