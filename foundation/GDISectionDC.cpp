/*
 * Blends the attached section into a transparent picture, pixel by pixel, under a mask and an
 * alpha map. WalkOf turns each of the four bitmaps into a start address and steps, so that bitmaps
 * of different depths can be walked together. The result goes into the picture's own image and the
 * section is only read, so a second call blends the already blended image again.
 */
#include "foundation/GDISectionDC.h"

#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"

namespace {

struct Walk {
  uint8_t* first;  // first stored pixel
  int bytesPerPixel;
  int stride;  // bytes per stored row, padded to 4
};

// Depths under 8 bits are refused because the walk moves in whole bytes. A negative biHeight (rows
// stored top-down) fails the height test too.
bool WalkOf(const BITMAPINFOHEADER* h, uint8_t* bits, int width, int height, Walk& out) {
  if (!h || !bits || h->biBitCount < 8 || h->biWidth < width || h->biHeight < height || width <= 0 || height <= 0)
    return false;
  out.first = bits;
  out.bytesPerPixel = h->biBitCount / 8;
  // 5 pixels of 24 bits are 120 bits: (120 + 31) / 32 = 4 units of 4 bytes, so 16.
  out.stride = ((h->biWidth * h->biBitCount + 31) / 32) * 4;
  return true;
}

}  // namespace

void CGDISectionDC::AttachSection(const BITMAPINFOHEADER& header, uint8_t* bits) {
  m_bih = header;
  m_pBits = bits;
}

void CGDISectionDC::BlendPicture(const RECT& rect, CTransPicture& picture, const CPictureInfo& alphaMap) {
  CPoint org = GetViewportOrg();
  int width = (rect.right + org.x) - (rect.left + org.x);
  int height = (rect.bottom + org.y) - (rect.top + org.y);
  if (!picture.IsValid()) return;
  Walk section{}, image{}, mask{}, alpha{};
  if (!WalkOf(&m_bih, m_pBits, width, height, section) ||
      !WalkOf(picture.m_pImage->GetInfoHeader(), picture.m_pImage->GetBits(), width, height, image) ||
      !WalkOf(picture.m_pMask->GetInfoHeader(), picture.m_pMask->GetBits(), width, height, mask) ||
      !WalkOf(alphaMap.GetInfoHeader(), alphaMap.GetBits(), width, height, alpha))
    return;
  int channels = image.bytesPerPixel < section.bytesPerPixel ? image.bytesPerPixel : section.bytesPerPixel;
  // A fourth byte per pixel is left unblended.
  if (channels > 3) channels = 3;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = section.first + static_cast<ptrdiff_t>(y) * section.stride;
    uint8_t* p = image.first + static_cast<ptrdiff_t>(y) * image.stride;
    const uint8_t* m = mask.first + static_cast<ptrdiff_t>(y) * mask.stride;
    const uint8_t* a = alpha.first + static_cast<ptrdiff_t>(y) * alpha.stride;
    for (int x = 0; x < width; ++x) {
      if (*m == 255) {
        // With s = 100, p = 200 and a = 128 the result is 100 + (12800 >> 8) = 150; a = 255 gives
        // 199, as the divisor is 256.
        for (int c = 0; c < channels; ++c) p[c] = static_cast<uint8_t>(s[c] + ((*a * (p[c] - s[c])) >> 8));
      }
      s += section.bytesPerPixel;
      p += image.bytesPerPixel;
      m += mask.bytesPerPixel;
      a += alpha.bytesPerPixel;
    }
  }
}
