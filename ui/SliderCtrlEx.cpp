/*
 * Extends the track bar through its custom-draw notifications. The first stage of a repaint
 * reports a changed position to the callback and, if there are colour ranges, asks for
 * notifications about the single parts. When the thumb's turn comes, the ticks and channel already
 * drawn are copied to a buffer, coloured and put back, and the control then draws its thumb on
 * top. The mouse handlers only keep the button state that the callback is told.
 */
#include "ui/SliderCtrlEx.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"

CSliderCtrlEx::CSliderCtrlEx() = default;
CSliderCtrlEx::~CSliderCtrlEx() = default;

// Checked against the slider's present range, so set that first. Ranges are painted in the order
// added, a later one covering an earlier one where they overlap.
bool CSliderCtrlEx::AddColor(int nLow, int nHigh, COLORREF strColor, COLORREF endColor) {
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  if (nLow < lo || nHigh > hi) return false;
  m_colorList.push_back({nLow, nHigh, strColor, endColor});
  return true;
}

void CSliderCtrlEx::ClearColors() { m_colorList.clear(); }

void CSliderCtrlEx::SetRange(int nMin, int nMax, BOOL bRedraw) {
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  // Reaching past either old end is enough: from 0..100, a change to 50..150 drops the colours,
  // while 10..90 keeps them and PaintColors cuts them to fit.
  if (nMin < lo || nMax > hi) ClearColors();
  CSliderCtrl::SetRange(nMin, nMax, bRedraw);
}

void CSliderCtrlEx::SetCallback(Callback callback, uintptr_t param1, uintptr_t param2) {
  m_callback = callback;
  m_p1 = param1;
  m_p2 = param2;
}

void CSliderCtrlEx::ClearCallback() { SetCallback(nullptr, 0, 0); }

void CSliderCtrlEx::Refresh() {
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  CSliderCtrl::SetRange(lo, hi, TRUE);
  Invalidate(FALSE);
}

void CSliderCtrlEx::OnLButtonDown(UINT flags, CPoint point) {
  // Set before the base class acts on the click, so a repaint it causes already reports the button
  // as down. The release clears it first for the same reason.
  m_bMouseDown = true;
  CSliderCtrl::OnLButtonDown(flags, point);
}

void CSliderCtrlEx::OnLButtonUp(UINT flags, CPoint point) {
  m_bMouseDown = false;
  CSliderCtrl::OnLButtonUp(flags, point);
}

BOOL CSliderCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
  if (message != WM_NOTIFY || !cd || cd->hdr.code != NM_CUSTOMDRAW || cd->hdr.hwndFrom != GetSafeHwnd())
    return CSliderCtrl::OnChildNotify(message, wParam, lParam, result);
  LRESULT answer = CDRF_DODEFAULT;
  if (cd->dwDrawStage == CDDS_PREPAINT) {
    const int pos = GetPos();
    // Compares with the last position reported, so repaints at the same position stay silent. The
    // new one is stored before the call, so a repaint from within the callback does not report it
    // again.
    if (m_callback && pos != m_nLastPos) {
      m_nLastPos = pos;
      m_callback(m_p1, m_p2, pos, m_bMouseDown ? TRUE : FALSE);
    }
    // Without this answer the thumb stage below is not announced, and no colours are painted.
    if (!m_colorList.empty()) answer = CDRF_NOTIFYITEMDRAW;
  } else if (cd->dwDrawStage == CDDS_ITEMPREPAINT && cd->dwItemSpec == TBCD_THUMB) {
    PaintColors(cd->hdc);
  }
  if (result) *result = answer;
  return TRUE;
}

void CSliderCtrlEx::PaintColors(CDC* dc) {
  if (!dc) return;
  const bool vertical = (GetStyle() & TBS_VERT) != 0;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0) return;
  const COLORREF oldBk = dc->SetBkColor(RGB(0, 0, 0));
  const COLORREF oldText = dc->SetTextColor(RGB(255, 255, 255));

  CDC buffer;
  buffer.CreateCompatibleDC(dc);
  CBitmap bits;
  bits.CreateCompatibleBitmap(dc, w, h);
  CBitmap* oldBits = buffer.SelectObject(&bits);
  buffer.BitBlt(0, 0, w, h, dc, 0, 0, SRCCOPY);
  // The tick marks: every black pixel of what is drawn so far.
  std::vector<bool> ticks(size_t(w) * size_t(h));
  // Must be recorded before the gradients go in, since they cover the ticks and may hold black
  // pixels themselves.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ticks[size_t(y) * size_t(w) + size_t(x)] = buffer.GetPixel(x, y) == RGB(0, 0, 0);

  int lo = 0, hi = 0;
  GetRange(lo, hi);
  CRect channel, thumb;
  GetChannelRect(&channel);
  GetThumbRect(&thumb);
  if (vertical) {
    // A vertical track bar reports its channel as if it lay horizontally, so the axes are swapped
    // here.
    channel = CRect(channel.top, channel.left, channel.bottom, channel.right);
    channel.NormalizeRect();
  }
  // The thumb's centre marks the value, so colours start half a thumb into the channel. A channel
  // from 8 to 108 with a thumb 10 wide gives start 13 and span 90.
  const int start = vertical ? channel.top + thumb.Height() / 2 : channel.left + thumb.Width() / 2;
  const int span = vertical ? channel.Height() - thumb.Height() : channel.Width() - thumb.Width();
  // A channel no longer than the thumb has no room for colours.
  if (span > 0 && hi > lo) {
    const double unitsPerPixel = double(hi - lo) / span;
    bool haveStartMargin = false, haveEndMargin = false;
    COLORREF startMargin = 0, endMargin = 0;
    for (const clrRange& range : m_colorList) {
      if (range.nMax < range.nMin) continue;  // a backwards range paints nothing
      // Ranges kept after the slider was narrowed are cut here: with the slider now at 20..80, a
      // range of 10..50 is drawn as 20..50.
      const int low = (range.nMin < lo || range.nMin > hi) ? lo : range.nMin;
      const int high = (range.nMax < lo || range.nMax > hi) ? hi : range.nMax;
      if (high < low) continue;
      if (low == lo) {
        startMargin = range.strColor;
        haveStartMargin = true;
      }
      if (high == hi) {
        endMargin = range.endColor;
        haveEndMargin = true;
      }
      const int offset = int((low - lo) / unitsPerPixel);
      // The extra pixel closes the seam between neighbours. With start 13 and 2 units per pixel
      // from 0, 20..60 covers pixels 23 up to 44 and 60..100 begins at 43.
      const int length = int((high - low) / unitsPerPixel) + 1;
      const CRect band = vertical ? CRect(0, start + offset, w, start + offset + length)
                                  : CRect(start + offset, 0, start + offset + length, h);
      GradientFillRect(&buffer, band, range.strColor, range.endColor, vertical);
    }
    // The bands reach only as far as the thumb's centre travels. The strips beyond take the colour
    // of the last range touching that end of the slider.
    if (m_bExtendColors && haveStartMargin)
      buffer.FillSolidRect(0, 0, vertical ? w : start, vertical ? start : h, startMargin);
    if (m_bExtendColors && haveEndMargin) {
      if (vertical)
        buffer.FillSolidRect(0, h - start - 1, w, start, endMargin);
      else
        buffer.FillSolidRect(w - start - 1, 0, start, h, endMargin);
    }
  }

  // The tick marks stay black over the colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ticks[size_t(y) * size_t(w) + size_t(x)]) buffer.SetPixelV(x, y, RGB(0, 0, 0));
  dc->BitBlt(0, 0, w, h, &buffer, 0, 0, SRCCOPY);
  buffer.SelectObject(oldBits);
  dc->SetBkColor(oldBk);
  dc->SetTextColor(oldText);
}
