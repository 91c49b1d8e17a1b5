/*
 * Draws a scaled preview of thumbnail size or spacing from a value and a maximum per axis.
 * LoadPattern puts the sample bitmap into a memory context, the setters store the numbers, and
 * OnPaint turns the two ratios into box or gap sizes and has DrawSample stretch the picture into
 * an off-screen buffer. The setters do not repaint, so after changing a value the caller has to
 * invalidate the window.
 */
#include "ui/StaticThmbSize.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CStaticThmbSize, CStatic)

namespace {
constexpr unsigned kSamplePictureId = 6008;
constexpr int kSampleSide = 100;  // the sample picture is square
constexpr int kSmallestThumb = 32;

// A maximum stored as 0 makes OnPaint leave the boxes out instead of dividing by zero.
int NotBelowOne(int value) { return value < 1 ? 0 : value; }
int RoundHalfUp(double v) { return int(v + 0.5); }
}  // namespace

CStaticThmbSize::CStaticThmbSize() = default;
CStaticThmbSize::~CStaticThmbSize() { FreePattern(); }

void CStaticThmbSize::SetHorzValue(int value) { m_nHorzValue = NotBelowOne(value); }
void CStaticThmbSize::SetHorzMax(int value) { m_nHorzMax = NotBelowOne(value); }
void CStaticThmbSize::SetVertValue(int value) { m_nVertValue = NotBelowOne(value); }
void CStaticThmbSize::SetVertMax(int value) { m_nVertMax = NotBelowOne(value); }
void CStaticThmbSize::SetMode(int mode) { m_nMode = mode; }

BOOL CStaticThmbSize::LoadPattern() {
  FreePattern();
  CClientDC screen(this);
  m_pPatternDC = std::make_unique<CDC>();
  m_pPatternDC->CreateCompatibleDC(&screen);
  m_pPatternBitmap = kv::LoadBitmapResource(kSamplePictureId);
  // Without the sample the boxes are drawn black.
  if (m_pPatternBitmap)
    m_pOldPatternBitmap = m_pPatternDC->SelectObject(m_pPatternBitmap.get());
  else
    m_pPatternDC.reset();
  return TRUE;
}

// Runs from LoadPattern, OnDestroy and the destructor, so a repeated call must find nothing left
// to do. The old bitmap goes back first, because GDI does not delete a bitmap that is still
// selected.
void CStaticThmbSize::FreePattern() {
  if (m_pPatternDC) {
    m_pPatternDC->SelectObject(m_pOldPatternBitmap);
    m_pPatternDC->DeleteDC();
  }
  m_pOldPatternBitmap = nullptr;
  m_pPatternDC.reset();
  m_pPatternBitmap.reset();
}

void CStaticThmbSize::OnDestroy() {
  CStatic::OnDestroy();
  FreePattern();
}

void CStaticThmbSize::DrawSample(CDC* dc, int x, int y, int width, int height) {
  if (m_pPatternDC) {
    // This mode drops surplus pixel lines; the default one would combine them and darken a
    // shrunken colour picture.
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(x, y, width, height, m_pPatternDC.get(), 0, 0, kSampleSide, kSampleSide, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
  } else {
    CGdiObject* old = dc->SelectStockObject(BLACK_BRUSH);
    dc->PatBlt(x, y, width, height, PATCOPY);
    if (auto* b = dynamic_cast<CBrush*>(old)) dc->SelectObject(b);
  }
}

void CStaticThmbSize::OnPaint() {
  CPaintDC paintDc(this);
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  CDC mem;
  mem.CreateCompatibleDC(&paintDc);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(&paintDc, std::max(w, 1), std::max(h, 1));
  CBitmap* oldBitmap = mem.SelectObject(&buffer);
  CGdiObject* oldPen = mem.SelectStockObject(NULL_PEN);
  CGdiObject* oldBrush = mem.SelectStockObject(WHITE_BRUSH);
  // Without a pen the rectangle fills one pixel less at the right and bottom.
  mem.Rectangle(0, 0, w + 1, h + 1);
  if (auto* b = dynamic_cast<CBrush*>(oldBrush)) mem.SelectObject(b);

  if (m_nHorzMax > 0 && m_nVertMax > 0) {
    const double rx = double(m_nHorzValue) / m_nHorzMax;
    const double ry = double(m_nVertValue) / m_nVertMax;
    if (m_nMode == 1) {
      // With a width of 100 and a ratio of 0.5, boxW is 34 + 32 = 66 and the box starts at 17; a
      // ratio of 1 fills the client area.
      const int boxW = RoundHalfUp((w - kSmallestThumb) * rx) + kSmallestThumb;
      const int boxH = RoundHalfUp((h - kSmallestThumb) * ry) + kSmallestThumb;
      DrawSample(&mem, (w - boxW) / 2, (h - boxH) / 2, boxW, boxH);
    } else if (m_nMode == 2) {
      // The 84 is two squares of 32 plus 20, so a ratio of 1 leaves a margin of 10 on either side.
      // With a width of 184 and a ratio of 0.5 the gap is 50, x0 is 35 and the second column
      // starts at 117.
      const int gapW = RoundHalfUp((w - 84) * rx);
      const int gapH = RoundHalfUp((h - 84) * ry);
      const int x0 = (w - gapW - 64) / 2;
      const int y0 = (h - gapH - 64) / 2;
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) DrawSample(&mem, x0 + col * (32 + gapW), y0 + row * (32 + gapH), 32, 32);
    }
  }

  paintDc.BitBlt(0, 0, w, h, &mem, 0, 0, SRCCOPY);
  // The buffer is declared after mem and so destroyed before it; it must be out of the context by
  // then.
  if (auto* p = dynamic_cast<CPen*>(oldPen)) mem.SelectObject(p);
  mem.SelectObject(oldBitmap);
}
