/*
 * Draws a picture centred on white inside a one-pixel border, or a diagonal cross when there is no
 * valid picture. LoadPicture makes the thumbnail synchronously and hands it to ShowPicture, which
 * takes ownership; a caller can also run PictureFor with the size from Area and pass the result on
 * later. Direct redraws and WM_PAINT both end in DrawInto.
 */
#include "ui/DIBStatic1.h"

#include <algorithm>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CDIBStatic1, CStatic)

CDIBStatic1::CDIBStatic1() = default;
CDIBStatic1::~CDIBStatic1() = default;

std::unique_ptr<CPictureInfo> CDIBStatic1::PictureFor(const std::string& path, const CSize& area,
                                                      const std::atomic<bool>* stop) {
  if (!g_pExtMgr || area.cx <= 0 || area.cy <= 0) return nullptr;
  // A picture's transparent parts are white, as the page shows them.
  return g_pExtMgr->CreateThumbnail(path, area, RGB(255, 255, 255), 0, 1, stop);
}

CSize CDIBStatic1::Area() const {
  CRect area;
  GetClientRect(&area);
  area.DeflateRect(1, 1);
  // At least 1 by 1, because PictureFor returns nothing for an empty area.
  return CSize(std::max<int>(area.Width(), 1), std::max<int>(area.Height(), 1));
}

bool CDIBStatic1::LoadPicture(const std::string& path) {
  const HCURSOR oldCursor = SetCursor(IDC_WAIT);
  m_pPicture.reset();
  ShowPicture(PictureFor(path, Area()));
  SetCursor(oldCursor);
  return m_pPicture && m_pPicture->IsValid();
}

void CDIBStatic1::ShowPicture(std::unique_ptr<CPictureInfo> picture) {
  m_pPicture = std::move(picture);
  Redraw();
  Invalidate(TRUE);
}

CRect CDIBStatic1::PictureRect(const CRect& area, int w, int h) {
  const int W = area.Width(), H = area.Height();
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return CRect(area.left, area.top, area.left, area.top);
  // Smaller in both directions: the picture keeps its own size and is only centred.
  if (w < W && h < H) {
    const int x = area.left + (W - w) / 2, y = area.top + (H - h) / 2;
    return CRect(x, y, x + w, y + h);
  }
  // Here the width is the tighter limit. A 400x200 picture in a 100x100 area compares 0.5 with
  // 0.25, so it becomes 100 wide and 200 * 100 / 400 = 50 high, starting 25 below the top. The
  // product is taken in 64 bits so that large sizes do not overflow.
  if (double(H) / h >= double(W) / w) {
    const int height = int(int64_t(h) * W / w);
    const int y = area.top + (H - height) / 2;
    return CRect(area.left, y, area.left + W, y + height);
  }
  const int width = int(int64_t(w) * H / h);
  const int x = area.left + (W - width) / 2;
  return CRect(x, area.top, x + width, area.top + H);
}

void CDIBStatic1::DrawInto(CDC* dc) {
  CRect area;
  GetClientRect(&area);
  area.DeflateRect(1, 1);
  if (area.IsRectEmpty()) return;
  dc->FillRect(&area, CDC::StockBrush(WHITE_BRUSH));
  if (m_pPicture && m_pPicture->IsValid()) {
    m_pPicture->Draw(dc, PictureRect(area, m_pPicture->GetWidth(), m_pPicture->GetHeight()), SRCCOPY, false);
    return;
  }
  dc->MoveTo(area.left, area.top);
  dc->LineTo(area.right, area.bottom);
  dc->MoveTo(area.right, area.top);
  dc->LineTo(area.left, area.bottom);
}

void CDIBStatic1::Redraw() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  DrawInto(&dc);
}

void CDIBStatic1::OnPaint() {
  CPaintDC dc(this);
  DrawInto(&dc);
}

// The picture covers the whole area; erasing would only make it flicker.
BOOL CDIBStatic1::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CDIBStatic1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Answered here, so the palette messages do not reach CStatic.
  if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED) return TRUE;
  return CStatic::WindowProc(message, wParam, lParam);
}
