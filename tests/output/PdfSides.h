#ifndef KV_TESTS_PDF_SIDES_H
#define KV_TESTS_PDF_SIDES_H
// A4 sides for the PDF writer's tests and benchmark, drawn by the device context in
// tenths of a millimetre: coloured areas, shapes, lines and text that differ by index.
// Include with KV_PDF_SIDES_IMPLEMENTATION defined in one file of a program.
#include <memory>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/GlobalMemory.h"
#include "platform/gfx/DeviceContext.h"

namespace kv::test {

constexpr int kSideWidth = 2100;  // tenths of a millimetre
constexpr int kSideHeight = 2970;

// Draws side `index` on a context whose device is `devicePx` large.
void DrawPdfSide(CDC& dc, int index, const CSize& devicePx);
// The side as a 24-bit picture of kSideWidth x kSideHeight pixels.
std::unique_ptr<CPictureInfo> RenderPdfSide(int index);
// The picture as JPEG through the plug-in host; a null block when no plug-in writes it.
kv::GlobalMemory EncodePdfSideJpeg(const CExtMgr& host, const CPictureInfo& picture, unsigned long& size);

}  // namespace kv::test

#endif  // KV_TESTS_PDF_SIDES_H

// Test files are compiled in batches, so the definitions follow their own guard: a file
// that includes this header before the one defining them does not hide them.
#if defined(KV_PDF_SIDES_IMPLEMENTATION) && !defined(KV_TESTS_PDF_SIDES_DEFINED)
#define KV_TESTS_PDF_SIDES_DEFINED
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/GlobalMemory.h"
#include "platform/gfx/DeviceContext.h"

namespace kv::test {

void DrawPdfSide(CDC& dc, int index, const CSize& devicePx) {
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(kSideWidth, kSideHeight);
  dc.SetViewportExt(devicePx.cx, devicePx.cy);
  const CRect side(0, 0, kSideWidth, kSideHeight);
  dc.FillSolidRect(&side, RGB(255, 255, 255));
  for (int band = 0; band < 12; ++band) {
    const CRect rect(0, band * 120, kSideWidth, band * 120 + 120);
    dc.FillSolidRect(&rect, RGB(uint8_t(20 * band + 15 * index), uint8_t(200 - 10 * band), uint8_t(90 + 5 * index)));
  }
  CBrush brush(RGB(uint8_t(240 - 30 * (index % 5)), 200, 40));
  CPen pen(PS_SOLID, 12, RGB(20, 40, uint8_t(160 + index)));
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Ellipse(200, 1600, 1100, 2500);
  dc.Rectangle(1200, 1700, 1900 - 20 * index, 2700);
  for (int i = 0; i < 10; ++i) {
    dc.MoveTo(150, 1550 + 30 * i);
    dc.LineTo(1950, 1550 + 30 * i + 10 * index);
  }
  CFont font;
  font.CreateFont(-120, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(10, 10, 10));
  dc.TextOut(200, 2750, "Seite " + std::to_string(index + 1) + ": Grüße aus Kolvane");
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

std::unique_ptr<CPictureInfo> RenderPdfSide(int index) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, kSideWidth, kSideHeight);
  CBitmap* old = dc.SelectObject(&bitmap);
  DrawPdfSide(dc, index, CSize(kSideWidth, kSideHeight));
  dc.Flush();
  dc.SelectObject(old);
  auto picture = CPictureInfo::CreateFilled(CSize(kSideWidth, kSideHeight), RGB(255, 255, 255), 24);
  if (!picture || bitmap.GetDIBits(0, kSideHeight, picture->GetBits(), *picture->GetInfoHeader()) != kSideHeight)
    return nullptr;
  return picture;
}

kv::GlobalMemory EncodePdfSideJpeg(const CExtMgr& host, const CPictureInfo& picture, unsigned long& size) {
  kv::GlobalMemory data;
  size = 0;
  // Quality factor 10: the fine end of the encoder's scale, as for printing.
  if (host.SaveFileInMemory(&picture, "jpg", 24, 10, data, size) != 1) return {};
  return data;
}

}  // namespace kv::test

#endif
