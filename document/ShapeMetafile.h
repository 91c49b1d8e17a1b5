#pragma once
// The shape of a product category: a metafile whose area in a given colour (white for
// every caller) marks where the product's content shows. Drawing a side is clipped to
// the region of that area at the output's pixel size. Making the region means rendering
// the metafile and scanning its pixels, so the regions of the last three sizes are kept;
// the shape never changes, so they never go stale.
#include <array>
#include <memory>

#include "foundation/Metafile.h"
#include "platform/GdiTypes.h"

class CPictureInfo;
class CRgn;

class CShapeMetafile : public CMetafile {
 public:
  CShapeMetafile();
  ~CShapeMetafile() override;
  CShapeMetafile(const CShapeMetafile&) = delete;
  CShapeMetafile& operator=(const CShapeMetafile&) = delete;

  // Renders the shape at `sizePx` on `color` (a COLORREF) and keeps the region of the
  // pixels between that colour and 16 above it in each channel. The first three sizes
  // fill the three slots in turn; every later size replaces the first slot. False, with
  // the cache untouched, when the shape cannot be rendered at that size (width or height
  // 0, or too large for a picture). A negative width gives the region mirrored left to
  // right, a negative height upside down.
  bool BuildRegion(const CSize& sizePx, COLORREF color);
  // True when a slot holds exactly that size (both components) and a region.
  bool HasRegion(const CSize& sizePx) const;
  // The region of the first slot holding exactly that size, in pixels from (0, 0); null
  // when none. The shape keeps it.
  CRgn* GetRegion(const CSize& sizePx) const;
  // A new 24-bit picture of the absolute width and height of `sizePx`, filled with
  // `color` and with the shape played over the whole picture; null for an empty size.
  // The content is the white area: a caller that cuts a picture with
  // CPictureInfo::Combine (256 keeps the picture where the shape is black) inverts the
  // rendered shape first.
  std::unique_ptr<CPictureInfo> Render(const CSize& sizePx, COLORREF color) const;

 private:
  static constexpr int kSlotCount = 3;
  struct Slot {
    CSize sizePx;
    std::unique_ptr<CRgn> region;
  };
  std::array<Slot, kSlotCount> m_slots;
  int m_nNextSlot = 0;  // 0 to 3; at 3 every new size goes into slot 0
};
