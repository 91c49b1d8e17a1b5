// Drawing of CDib through a device context. Kept apart from the bitmap's storage so that
// code which only stores bitmaps does not pull in the drawing half.
#include "foundation/GlobalBitmap.h"
#include "platform/gfx/DeviceContext.h"

int CDib::Draw(CDC* dc, const RECT& dest, const RECT& src) const {
  const BITMAPINFOHEADER* info = GetInfo();
  if (!dc || !info || m_bits.IsNull()) return 0;
  // Our devices are true-colour: the colour table travels with the header, so there is
  // no palette to select around the transfer.
  int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info);
  int destW = dest.right - dest.left, destH = dest.bottom - dest.top;
  int srcW = src.right - src.left, srcH = src.bottom - src.top;
  int result;
  if (destW == srcW && destH == srcH) {
    // The source's y counts from the bottom row.
    result = dc->SetDIBitsToDevice(dest.left, dest.top, destW, destH, src.left, GetHeight() - src.bottom, 0,
                                   GetHeight(), m_bits.Data(), bmi, DIB_RGB_COLORS);
  } else {
    result = dc->StretchDIBits(dest.left, dest.top, destW, destH, src.left, GetHeight() - src.bottom, srcW, srcH,
                               m_bits.Data(), bmi, DIB_RGB_COLORS, SRCCOPY);
  }
  dc->SetStretchBltMode(oldMode);
  return result;
}
