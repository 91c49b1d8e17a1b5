/*
 * Answers capability queries from a target's virtual size and resolution, and gives a memory
 * target the image of whichever bitmap is selected at the moment of the call.
 */
#include "platform/gfx/PaintTarget.h"

#include <cmath>

#include "platform/gfx/QtBridge.h"

namespace kv {

int PaintTarget::GetDeviceCaps(int index) const {
  const CSize size = SizePx();
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return size.cx;
    case VERTRES: return size.cy;
    // Rounds to the nearest millimetre: 1000 pixels at 96 per inch are 264.58 mm, reported as 265.
    case HORZSIZE: return int(std::floor(size.cx * 25.4 / DpiX() + 0.5));
    case VERTSIZE: return int(std::floor(size.cy * 25.4 / DpiY() + 0.5));
    case LOGPIXELSX: return DpiX();
    case LOGPIXELSY: return DpiY();
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP | RC_DIBTODEV;
    // A display has no paper: its physical size and offsets are 0.
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}

QPaintDevice* MemoryTarget::PaintDevice() {
  // The result points into the bitmap's own image, so it must not be used after that image goes.
  if (!bitmap_ || !bitmap_->IsValid() || bitmap_->GetImpl()->image.isNull()) return nullptr;
  return &bitmap_->GetImpl()->image;
}

QImage* MemoryTarget::Pixels() {
  if (!bitmap_ || !bitmap_->IsValid() || bitmap_->GetImpl()->image.isNull()) return nullptr;
  return &bitmap_->GetImpl()->image;
}

CSize MemoryTarget::SizePx() const {
  // Size queries still get an answer here, although PaintDevice() returns null.
  if (!bitmap_ || !bitmap_->IsValid()) return CSize(1, 1);  // the empty 1x1 default bitmap
  return bitmap_->GetSize();
}

}  // namespace kv
