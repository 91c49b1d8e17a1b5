// Layout and drawing of the multi-line text frame: the font fitted to the frame, the
// lines on screen, in masks and on printers, and the plain one-line form.
#include <algorithm>
#include <cstdlib>

#include "foundation/GraphicsHelpers.h"
#include "foundation/Log.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Wnd.h"

namespace {

// The tallest font the fitting starts from, and its step.
constexpr int kMaxFittedHeight = 1000;
constexpr int kFitStep = 5;
// The mark of a text cut by its frame.
constexpr int kCutMarkPx = 11;
constexpr COLORREF kCutMarkColor = 0x0000E0;  // red

}  // namespace

kv::TextLinePaint CDrawText::LinePaint(const LOGFONT& font) const {
  kv::TextLinePaint paint = kv::MakeTextLinePaint(*m_pTextInfo, m_pContent->GetText(), font);
  paint.wholeLines = true;
  return paint;
}

kv::FrameLineCount CDrawText::CountLines() {
  const CRect working = WorkingRect(m_rect);
  return kv::CountFrameLines(LinePaint(m_bJustified ? FitFontToFrame() : *GetLogFont()), working.Width(),
                                working.Height());
}

void CDrawText::DrawCutMark(CDC* dc) {
  if (!dc || CountLines().NotShown() <= 0) return;
  // A red square with a white plus, kCutMarkPx screen pixels whatever the zoom, inside the
  // frame's lower right corner, turned with the frame.
  SIZE size{kCutMarkPx, kCutMarkPx};
  dc->DPtoLP(&size);
  const int w = std::max(1, std::abs(int(size.cx))), h = std::max(1, std::abs(int(size.cy)));
  const CRect frame = kv::Normalized(m_rect);
  POINT centre{frame.right - w / 2 - 1, frame.bottom - h / 2 - 1};
  RotatePoints(m_nAngle, POINT{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}, &centre, 1);
  const CRect mark(centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h);
  dc->FillSolidRect(&mark, kCutMarkColor);
  const int barW = std::max(1, w / 5), barH = std::max(1, h / 5);
  dc->FillSolidRect(mark.left + w / 5, centre.y - barH / 2, w - 2 * (w / 5), barH, 0xFFFFFF);
  dc->FillSolidRect(centre.x - barW / 2, mark.top + h / 5, barW, h - 2 * (h / 5), 0xFFFFFF);
}

const LOGFONT& CDrawText::FitFontToFrame() {
  m_fittedFont = *GetLogFont();
  m_fittedFont.lfWidth = 0;
  const CRect area = WorkingRect(m_rect);
  const int start = std::min(MulDiv(area.Height(), 254, 72), kMaxFittedHeight);
  const std::string& text = m_pContent->GetText();
  const unsigned format = unsigned(GetHAlign()) | unsigned(GetVAlign()) | DT_CALCRECT | DT_NOPREFIX |
                          DT_EXPANDTABS | DT_NOCLIP;

  // Frame units are measuring pixels: a font as many pixels high as the frame is units.
  CDC screen;
  const bool measuring = screen.CreateCompatibleDC(nullptr);
  auto fits = [&](int height) {
    if (!measuring) return false;
    LOGFONT font = m_fittedFont;
    font.lfHeight = height;
    CFont made;
    if (!made.CreateFontIndirect(&font)) return false;
    CFont* old = screen.SelectObject(&made);
    RECT measured{0, 0, 0, 0};
    screen.DrawText(text, &measured, format);
    screen.SelectObject(old);
    return area.Width() >= measured.right - measured.left && area.Height() >= measured.bottom - measured.top;
  };

  // Stepping down from the start by 5 until the text fits, never below 5. Extents grow
  // with the height, so the first fitting step is found by halving the steps.
  int height = kFitStep;
  if (fits(start)) {
    height = start;
  } else {
    int low = 1, high = (start - kFitStep) / kFitStep, found = 0;
    while (low <= high) {
      const int mid = low + (high - low) / 2;
      if (fits(start - kFitStep * mid)) {
        found = mid;
        high = mid - 1;
      } else {
        low = mid + 1;
      }
    }
    if (found) height = start - kFitStep * found;
  }
  m_fittedFont.lfHeight = height;
  return m_fittedFont;
}

void CDrawText::DrawContent(CDC* dc, bool, const CRect& rect, const CRect& clip, bool output) {
  if (output) {
    WriteLog("Text print: Start draw\n");
    WriteLog("%s", m_pContent->GetText().c_str());
    WriteLog("\n");
  }
  if (dc && !clip.IsRectEmpty()) {
    const CRect working = WorkingRect(rect);
    if (!working.IsRectEmpty()) {
      const bool ellipse = MatLoaded() && m_pMat->IsEllipse();
      LOGFONT font = *GetLogFont();
      if (m_bJustified) font = FitFontToFrame();
      kv::PaintTextLines(dc, *this, LinePaint(font), working, rect, ellipse, m_nAngle);
      if (MatLoaded()) {
        const CRect turned = kv::Normalized(GetRotatedRect());
        m_pMat->DrawMasked(dc, turned, turned, output);
      }
    }
  }
  if (output) WriteLog("Text print : End draw\n");
}

void CDrawText::PrintText(CDC* dc, const CRect* destination, int, int offsetY, double, double scaleY, CRect card,
                          int overfill) {
  if (!dc || !destination) return;
  // Fitted afresh, as the screen does: a text printed before it was ever drawn (just read
  // from its file) would otherwise print in a font fitted to nothing.
  kv::PrintTextLines(dc, LinePaint(m_bJustified ? FitFontToFrame() : *GetLogFont()), kv::Normalized(m_rect),
                     *destination, offsetY, scaleY, card, overfill, m_nAngle);
}

void CDrawText::DrawPlainText(CDC* dc, const CRect& rect) {
  if (!dc) return;
  const kv::ShapeTools tools(dc, m_logpen, m_logbrush, true, 0);
  if (!tools.IsReady()) return;
  const kv::SavedClip clip(dc);
  dc->IntersectClipRect(&rect);
  dc->TextOut(rect.left, rect.top, m_pContent->GetText());
}
