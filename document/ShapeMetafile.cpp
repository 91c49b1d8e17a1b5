#include "document/ShapeMetafile.h"

#include <cstdlib>

#include "foundation/PictureInfo.h"
#include "platform/gfx/Region.h"

namespace {

// Every channel may lie this much above the shape colour (capped at 255, so for white
// the area is the pure white pixels).
constexpr uint32_t kShapeTolerance = 0x101010;

// The picture helpers compare key colours with blue in the lowest byte.
uint32_t KeyOf(COLORREF color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace

CShapeMetafile::CShapeMetafile() = default;

CShapeMetafile::~CShapeMetafile() {
  for (Slot& slot : m_slots) slot.region.reset();
}

std::unique_ptr<CPictureInfo> CShapeMetafile::Render(const CSize& sizePx, COLORREF color) const {
  const CSize size(std::abs(sizePx.cx), std::abs(sizePx.cy));
  if (size.cx == 0 || size.cy == 0) return nullptr;
  return CreateDib(size, color);
}

bool CShapeMetafile::BuildRegion(const CSize& sizePx, COLORREF color) {
  std::unique_ptr<CPictureInfo> picture = Render(sizePx, color);
  // A negative width asks for the region of the back of a sheet: mirrored left to right
  // (and a negative height upside down).
  if (picture && sizePx.cx < 0) picture = picture->Flip(1);
  if (picture && sizePx.cy < 0) picture = picture->FlipVertical();
  if (!picture) return false;
  // The picture helper gives the area outside the colour range; the shape is the rest.
  const std::unique_ptr<CRgn> outside = picture->CreateRegionFromColor(KeyOf(color), kShapeTolerance);
  if (!outside) return false;
  auto region = std::make_unique<CRgn>();
  region->CreateRectRgn(0, 0, picture->GetWidth(), std::abs(picture->GetHeight()));
  if (region->CombineRgn(region.get(), outside.get(), RGN_DIFF) == ERROR_REGION) return false;

  int slot = 0;
  if (m_nNextSlot < kSlotCount) slot = m_nNextSlot++;
  m_slots[size_t(slot)].region = std::move(region);
  m_slots[size_t(slot)].sizePx = sizePx;
  return true;
}

bool CShapeMetafile::HasRegion(const CSize& sizePx) const { return GetRegion(sizePx) != nullptr; }

CRgn* CShapeMetafile::GetRegion(const CSize& sizePx) const {
  for (const Slot& slot : m_slots)
    if (slot.region && slot.sizePx.cx == sizePx.cx && slot.sizePx.cy == sizePx.cy) return slot.region.get();
  return nullptr;
}
