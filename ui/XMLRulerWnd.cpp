/*
 * Paints a horizontal or vertical ruler whose zero point, scroll offset, tick step and pixels per
 * unit are set by the owner. Each OnPaint fills the background, works out the tick spacing and
 * hands PaintScale a function that turns a tick number into label text; PaintScale draws the edge
 * line, the ticks and labels, and the marker last. The setters store their value and repaint only
 * if the window exists, so they can be called before creation. The preview ruler shares the scale
 * and differs in background, font, spacing and label text.
 */
#include "ui/XMLRulerWnd.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ui/PaintDC.h"
#include "ui/XMLWndData.h"

IMPLEMENT_DYNAMIC(CXMLRulerWnd, CXMLDibWnd)
IMPLEMENT_DYNAMIC(CPreviewRulerWnd, CXMLRulerWnd)

namespace {

// Ticks left of the zero point stop this far from the left edge.
constexpr int kLeftMarginPx = 30;

// Ticks are counted outwards from zero in both directions, so k is never negative here. Tick 8
// gets 15 pixels and a label, tick 6 gets 10, tick 7 gets 5.
int TickLength(long long k) {
  switch (k % 4) {
    case 0: return 15;
    case 2: return 10;
    default: return 5;
  }
}

std::unique_ptr<CFont> MakeLabelFont(int height, const std::string& face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = 400;
  // The face name field holds 31 characters; longer names are cut.
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
  auto font = std::make_unique<CFont>();
  if (!font->CreateFontIndirect(&lf)) return nullptr;
  return font;
}

}  // namespace

CXMLRulerWnd* CXMLRulerWnd::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  auto* ruler = new CXMLRulerWnd;
  return CreateSkinnedChild(ruler, parent, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? ruler : nullptr;
}

int CXMLRulerWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPSIBLINGS);
  if (skinNode_) vertical_ = kv::skin::FlagAttr(skinNode_, "orientation", false);
  // A virtual call: the preview ruler gets its own font through this same OnCreate.
  LoadFont();
  return 0;
}

void CXMLRulerWnd::LoadFont() {
  if (!skinNode_) return;
  font_ = MakeLabelFont(kv::skin::IntAttr(skinNode_, "fontsize", 0), kv::skin::TextAttr(skinNode_, "fontname"));
}

void CXMLRulerWnd::SetScrollOffset(int zeroPx) {
  zeroPx_ = zeroPx;
  if (GetSafeHwnd()) RedrawWindow();
}

void CXMLRulerWnd::SetZoom(int tickStep) {
  tickStep_ = tickStep;
  if (GetSafeHwnd()) RedrawWindow();
}

void CXMLRulerWnd::SetOrigin(int scrolledPx) {
  scrolledPx_ = scrolledPx;
  if (GetSafeHwnd()) RedrawWindow();
}

// One pixel thick and four fifths of the ruler deep: a horizontal ruler 20 pixels high gives a
// line from 0 to 16. The position is in client pixels and is not shifted by scrolling.
CRect CXMLRulerWnd::MarkerRect(int position) const {
  CRect client;
  GetClientRect(&client);
  if (vertical_) return CRect(0, position, client.Width() * 4 / 5, position + 1);
  return CRect(position, 0, position + 1, client.Height() * 4 / 5);
}

void CXMLRulerWnd::SetMarker(int position, bool force) {
  if (!force && position == marker_) return;
  const int old = marker_;
  // Stored before the repaint, since OnPaint draws the line from this field. UpdateWindow then
  // paints at once instead of waiting for the next paint message.
  marker_ = position;
  if (!GetSafeHwnd()) return;
  if (old != kNoMarker) {
    const CRect gone = MarkerRect(old);
    InvalidateRect(&gone, FALSE);
  }
  const CRect now = MarkerRect(position);
  InvalidateRect(&now, FALSE);
  UpdateWindow();
}

// Zero lies at zeroPx_ minus scrolledPx_. With 50, 20 and a spacing of 25 it is at 30, the next
// ticks are at 55 and 80, and the next label is at tick 4, pixel 130. A missing font leaves the
// device context's own font in use.
void CXMLRulerWnd::PaintScale(CDC& dc, double spacingPx, const std::function<std::string(long long k)>& label) {
  CRect client;
  GetClientRect(&client);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc.SelectObject(&pen);
  const int oldBk = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  CFont* oldFont = font_ ? dc.SelectObject(font_.get()) : nullptr;

  if (vertical_) {
    dc.MoveTo(client.right - 1, 0);
    dc.LineTo(client.right - 1, client.bottom);
  } else {
    dc.MoveTo(0, client.bottom - 1);
    dc.LineTo(client.right, client.bottom - 1);
  }

  // A spacing below one pixel (high zooms send a tick step of 0) would never move on:
  // such a scale has no ticks and no labels.
  if (spacingPx >= 1.0 && std::isfinite(spacingPx)) {
    const double start = double(zeroPx_) - double(scrolledPx_);
    const double firstEdge = vertical_ ? client.top : client.left;
    const double lastEdge = vertical_ ? client.bottom : client.right;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    auto tick = [&](long long k, long long pos) {
      const int p = int(pos);
      const int length = TickLength(k);
      if (vertical_) {
        dc.MoveTo(0, p);
        dc.LineTo(length, p);
      } else {
        dc.MoveTo(p, 0);
        dc.LineTo(p, length);
      }
      if (k % 4 != 0) return;
      const std::string text = label(k);
      if (!vertical_) {
        dc.TextOut(p + 2, 4, text);
        return;
      }
      // Written downwards, one character under the other.
      int y = p;
      for (char c : text) {
        const std::string one(1, c);
        // The cell starts empty; DT_CALCRECT grows it to the character's size before the second
        // call draws into it. The step down is at least one pixel.
        CRect cell(8, y, 8, y);
        dc.DrawText(one, &cell, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        dc.DrawText(one, &cell, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        y += std::max<int>(int(tm.tmAscent), 1);
      }
    };
    // Ticks off the window are skipped by starting at the first one that can show.
    long long k = start < firstEdge ? (long long)((firstEdge - start) / spacingPx) : 0;
    // Each position is computed from the start rather than added up, so truncation errors do not
    // accumulate. With the start at -130 and a spacing of 25 the loop begins at k = 5, pixel -5.
    for (;; ++k) {
      const double pos = std::trunc(start + double(k) * spacingPx);
      if (pos > lastEdge) break;
      tick(k, (long long)pos);
    }
    // Only horizontal rulers have ticks before zero. They use the same positive k, so labels left
    // of zero carry no minus sign.
    if (!vertical_) {
      const double leftStop = firstEdge + kLeftMarginPx;
      k = start > lastEdge ? (long long)((start - lastEdge) / spacingPx) : 0;
      for (;; ++k) {
        const double pos = std::trunc(start - double(k) * spacingPx);
        if (pos < leftStop) break;
        tick(k, (long long)pos);
      }
    }
  }

  // The old objects go back before the local pen is destroyed, because a pen must not be deleted
  // while it is selected.
  if (oldFont) dc.SelectObject(oldFont);
  dc.SetTextColor(oldText);
  dc.SetBkMode(oldBk);
  dc.SelectObject(oldPen);

  // The marker goes on top of everything.
  if (marker_ != kNoMarker) {
    const CRect line = MarkerRect(marker_);
    dc.FillSolidRect(&line, RGB(0, 0, 0));
  }
}

void CXMLRulerWnd::OnPaint() {
  CPaintDC dc(this);
  CRect clip;
  dc.GetClipBox(&clip);
  DrawZone(&dc, clip);
  // Whole pixels between ticks, as the scale has always been drawn.
  const double spacing = std::trunc(double(tickStep_) * unitScale_);
  // The product is formed in 64 bits, and a divisor of 0 counts as 1. A tick step of 100 at 0.255
  // pixels per unit gives 25 whole pixels per tick, and tick 4 is labelled 400.
  const long long step = tickStep_, divisor = labelDivisor_ ? labelDivisor_ : 1;
  PaintScale(dc, spacing, [step, divisor](long long k) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", k * step / divisor);
    return std::string(text);
  });
}

// ---- the print preview's ruler ---------------------------------------------------------------

CPreviewRulerWnd::CPreviewRulerWnd(std::function<double(double)> toUserUnits)
    : toUserUnits_(std::move(toUserUnits)) {}

void CPreviewRulerWnd::LoadFont() { font_ = MakeLabelFont(-9, "Arial"); }

void CPreviewRulerWnd::OnPaint() {
  CPaintDC dc(this);
  CRect clip;
  dc.GetClipBox(&clip);
  dc.FillSolidRect(&clip, background_);
  const double step = tickStep_;
  // Here the spacing keeps its fraction and only positions are truncated: step 100 at 0.255 puts
  // ticks 25, 51 and 76 pixels from a zero at pixel 0. Without a conversion function the label
  // shows document units.
  PaintScale(dc, step * unitScale_, [this, step](long long k) {
    const double value = double(k) * step;
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", toUserUnits_ ? toUserUnits_(value) : value);
    return std::string(text);
  });
}
