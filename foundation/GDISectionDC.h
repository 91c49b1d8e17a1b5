#pragma once
// A device context over a bitmap section whose pixel bits the caller can reach, with the
// blend of a transparent picture through a per-pixel alpha map.
#include <cstdint>

#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/DeviceContext.h"

class CPictureInfo;
class CTransPicture;

class CGDISectionDC : public CDC {
 public:
  CGDISectionDC() = default;

  // The section the context works on: its header and the address of its rows
  // (bottom-up). Both stay the caller's.
  void AttachSection(const BITMAPINFOHEADER& header, uint8_t* bits);
  uint8_t* GetSectionBits() const { return m_pBits; }
  const BITMAPINFOHEADER& GetSectionHeader() const { return m_bih; }

  // Only the size of `rect` matters (after moving it by the viewport origin). For every
  // pixel whose mask value is 255, each colour byte p of the picture's image becomes
  // s + (a * (p - s)) / 256, s being the section's byte there and a the alpha map's
  // value. Section, image, mask and alpha map must all be at least that large; smaller
  // ones are left alone.
  void BlendPicture(const RECT& rect, CTransPicture& picture, const CPictureInfo& alphaMap);

 private:
  uint8_t* m_pBits = nullptr;
  BITMAPINFOHEADER m_bih{};
};
