/*
 * Paints the rendered page of a preview document into a scrolling window and keeps the surrounding
 * frame informed. OnUpdate is the layout step: it sets the stretch and the paper's margins, which
 * OnDraw, DrawPrintArea and OnMouseMove then read, so it has to run after a change of bitmap or
 * zoom. Scrolling and mouse moves go on to the frame as ruler messages. Toolbar commands enter
 * through OnCmdMsg and its table; some change the document, others are handed to the dialog that
 * hosts the frame.
 */
#include "output/print/KVPreviewView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/XmlPage.h"
#include "output/PrintManager.h"
#include "output/print/PrintPreviewDocument.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/CentredPicture.h"
#include "platform/ui/CmdUI.h"

IMPLEMENT_DYNCREATE(CKVPreviewView, CScrollView)

namespace {

std::string FormatMargin(const char* format, double value, const std::string& unit) {
  char text[96];
  std::snprintf(text, sizeof text, format, value, unit.c_str());
  return text;
}

}  // namespace

// OnNcDestroy normally has detached the document already; this covers a view whose window was
// never created.
CKVPreviewView::~CKVPreviewView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// Null is allowed and detaches the view. The old document drops its pointer to the view before the
// new one gets it, so the view is registered with one document at a time.
void CKVPreviewView::SetDocument(CPrintPreviewDocument* document) {
  if (m_pDocument == document) return;
  if (m_pDocument) m_pDocument->RemoveView(this);
  m_pDocument = document;
  if (m_pDocument) m_pDocument->AddView(this);
}

// Null when there is no window yet or when the parent is of another class; callers test for it.
CPrintPreviewWndFrame* CKVPreviewView::GetParentFrame() const {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  return parent && parent->IsKindOf(RUNTIME_CLASS(CPrintPreviewWndFrame)) ? static_cast<CPrintPreviewWndFrame*>(parent)
                                                                           : nullptr;
}

BOOL CKVPreviewView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CScrollView::PreCreateWindow(cs);
}

void CKVPreviewView::TellRulers(UINT message, LPARAM horizontal, LPARAM vertical) const {
  CWnd* frame = GetSafeHwnd() ? GetParent() : nullptr;
  if (!frame) return;
  frame->SendMessage(message, 0, horizontal);
  frame->SendMessage(message, 1, vertical);
}

void CKVPreviewView::OnUpdate(CKVPreviewView*, intptr_t) {
  if (!m_pDocument || !GetSafeHwnd()) return;
  const int zoom = m_pDocument->GetZoom();
  // A zoom below 100 is not applied here: at 50 the bitmap is shown pixel for pixel and is taken
  // to be rendered that small already. At 150 the view stretches the bitmap by half.
  m_nViewZoom = zoom > 100 ? zoom : 100;
  const CSize bitmap = m_pDocument->GetBitmapSize();
  // The product is formed in 64 bits, since a large bitmap times the zoom could overflow an int.
  const CSize display(int(int64_t(bitmap.cx) * m_nViewZoom / 100), int(int64_t(bitmap.cy) * m_nViewZoom / 100));
  m_rectMargins = CentrePictureInView(*this, display, CSize(25, 20));

  const double scale = zoom / 100.0;
  // The messages carry the address of a local variable. That works because SendMessage returns
  // after the frame has handled it; a posted message would find the variable gone.
  TellRulers(kPreviewRulerScaleMsg, LPARAM(&scale), LPARAM(&scale));
  // The step shrinks as the zoom grows: 50 at 50 percent, 12 at 200 percent, and at least 1. A
  // zoom of 0 avoids the division.
  const int step = scale > 0 ? std::max(1, int(25 / scale)) : 1;
  TellRulers(kPreviewRulerStepMsg, step, step);
  TellRulers(kPreviewRulerOffsetMsg, m_rectMargins.left, m_rectMargins.top);
  const CPoint position = GetDeviceScrollPosition();
  TellRulers(kPreviewRulerOriginMsg, position.x, position.y);
  Invalidate(TRUE);
  // Page count and side may have changed with the document.
  if (CPrintPreviewWndFrame* frame = GetParentFrame()) frame->GetToolBar().UpdateButtons(this);
}

// Reports the background as erased. OnDraw covers the whole clip box itself, and erasing first
// would flicker.
BOOL CKVPreviewView::OnEraseBkgnd(CDC*) { return TRUE; }

void CKVPreviewView::OnDraw(CDC* dc) {
  // Everything here is in client pixels.
  dc->SetViewportOrg(0, 0);
  // Read after the origin is reset, so that the clip box is in client pixels like the paper
  // rectangle below.
  CRect clip;
  dc->GetClipBox(&clip);
  clip.NormalizeRect();
  const COLORREF grey = GetSysColor(COLOR_BTNSHADOW);
  const _tPRINT_INFO* job = m_pDocument ? m_pDocument->GetPrintSettings() : nullptr;
  CDC* page = m_pDocument ? m_pDocument->GetBitmapDC() : nullptr;
  if (!job || !page || clip.IsRectEmpty()) {
    dc->FillSolidRect(&clip, grey);
    return;
  }

  // The off-screen bitmap is only as large as the clip box, which is why drawing into it subtracts
  // clip.left and clip.top.
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, clip.Width(), clip.Height())) return;
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  memory.FillSolidRect(0, 0, clip.Width(), clip.Height(), grey);

  // The paper in client pixels, enlarged by the view's stretch.
  const CPoint scroll = GetDeviceScrollPosition();
  const CSize source = m_pDocument->GetBitmapSize();
  const CSize display(int(int64_t(source.cx) * m_nViewZoom / 100), int(int64_t(source.cy) * m_nViewZoom / 100));
  const CRect paper(CPoint(m_rectMargins.left - scroll.x, m_rectMargins.top - scroll.y), display);
  CRect visible;
  // The size tests also protect span, which divides by the source length.
  if (visible.IntersectRect(paper, clip) && source.cx > 0 && source.cy > 0) {
    // A half turn is a mirroring on both axes. Together with the mirror flag the two horizontal
    // mirrorings cancel out: with both flags set, mirrorX is false and mirrorY is true.
    const bool turn = (job->dwFlags & kPrintJobTurn) != 0;
    const bool mirrorX = ((job->dwFlags & kPrintJobMirror) != 0) != turn;
    const bool mirrorY = turn;
    // Per axis: the source columns (rows) that reach the visible part, and where they
    // land; a mirrored axis counts its source from the opposite edge.
    struct Span {
      int dest, destExtent, src, srcExtent;
    };
    // Rounds the visible part outward to whole source pixels, so that a partial repaint lands on
    // the same grid as a full one. With a paper start of 0, a source of 100 shown at 200 and 51 to
    // 99 visible, from is 25 and to is 50, which is drawn at 50 with extent 50. On a mirrored axis
    // the source then starts at 100 - 50 = 50.
    const auto span = [](int paperStart, int displayLength, int sourceLength, int visibleStart, int visibleEnd,
                         bool mirrored) {
      const auto toSource = [&](int d, bool up) {
        const double s = double(d - paperStart) * sourceLength / displayLength;
        return std::clamp(int(up ? std::ceil(s) : std::floor(s)), 0, sourceLength);
      };
      const auto toDisplay = [&](int s) { return paperStart + int(int64_t(s) * displayLength / sourceLength); };
      const int from = toSource(visibleStart, false), to = toSource(visibleEnd, true);
      // Shown position p holds source column sourceLength - 1 - p on a mirrored axis.
      return Span{toDisplay(from), toDisplay(to) - toDisplay(from), mirrored ? sourceLength - to : from, to - from};
    };
    const Span h = span(paper.left, display.cx, source.cx, visible.left, visible.right, mirrorX);
    const Span v = span(paper.top, display.cy, source.cy, visible.top, visible.bottom, mirrorY);
    const int oldMode = memory.SetStretchBltMode(COLORONCOLOR);
    // A mirrored axis draws from its far edge with a negative extent.
    memory.StretchBlt((mirrorX ? h.dest + h.destExtent : h.dest) - clip.left,
                      (mirrorY ? v.dest + v.destExtent : v.dest) - clip.top, mirrorX ? -h.destExtent : h.destExtent,
                      mirrorY ? -v.destExtent : v.destExtent, page, h.src, v.src, h.srcExtent, v.srcExtent, SRCCOPY);
    memory.SetStretchBltMode(oldMode);
  }
  memory.Flush();
  dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the context before both are destroyed.
  memory.SelectObject(oldBitmap);

  // Drawn after the copy, because the lines are XORed with the pixels that are already on the
  // screen.
  if (m_pDocument->IsShowPrintArea()) DrawPrintArea(dc);
}

// Expects a document; OnDraw has returned before this call when there is none.
void CKVPreviewView::DrawPrintArea(CDC* dc) {
  const CRect printable = m_pDocument->GetPrintableRect();
  const double t = m_nViewZoom / 100.0;
  // Rounds to the nearest pixel when enlarged and passes the value through at 100 percent.
  const auto stretch = [t](int v) { return t > 1 ? int(std::floor(v * t + 0.5)) : v; };
  const CPoint scroll = GetDeviceScrollPosition();
  const CPoint paperAt(m_rectMargins.left - scroll.x, m_rectMargins.top - scroll.y);
  CRect area(stretch(printable.left), stretch(printable.top), stretch(printable.right), stretch(printable.bottom));
  area.OffsetRect(paperAt);
  const CSize bitmap = m_pDocument->GetBitmapSize();
  const CRect paper(paperAt, CSize(int(int64_t(bitmap.cx) * m_nViewZoom / 100), int(int64_t(bitmap.cy) * m_nViewZoom / 100)));
  CRect client;
  GetClientRect(&client);

  CPen pen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
  CPen* oldPen = dc->SelectObject(&pen);
  // XOR keeps the lines visible on both grounds: the pen's grey gives black on the same grey and a
  // contrasting grey on white paper.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  const int oldBk = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->SetTextColor(RGB(255, 255, 255));
  LOGFONT lf{};
  lf.lfHeight = -10;
  // The structure is zeroed and its last byte is not written, so the name is terminated.
  std::strncpy(lf.lfFaceName, "Arial", sizeof(lf.lfFaceName) - 1);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = dc->SelectObject(&font);

  // The four lines run across the whole client area, past the paper, so that they reach the labels
  // beside it.
  dc->MoveTo(area.left, client.top);
  dc->LineTo(area.left, client.bottom);
  dc->MoveTo(area.right, client.top);
  dc->LineTo(area.right, client.bottom);
  dc->MoveTo(client.left, area.top);
  dc->LineTo(client.right, area.top);
  dc->MoveTo(client.left, area.bottom);
  dc->LineTo(client.right, area.bottom);

  // Each label is measured, then placed by one of its corners.
  const auto label = [dc](const std::string& text, const CPoint& corner, bool anchorRight, bool anchorBottom) {
    CRect box(0, 0, 0, 0);
    dc->DrawText(text, &box, DT_CALCRECT | DT_RIGHT);
    box.OffsetRect(anchorRight ? corner.x - box.Width() : corner.x, anchorBottom ? corner.y - box.Height() : corner.y);
    dc->DrawText(text, &box, DT_RIGHT);
  };
  // The order is left, top, right, bottom. The first and third text stand above and below the
  // paper, the second and fourth beside it.
  const std::array<std::string, 4> texts = MarginLabels();
  label(texts[0], CPoint(area.left + 1, paper.top), false, true);
  label(texts[1], CPoint(paper.left - 1, area.top), true, false);
  label(texts[2], CPoint(area.right - 1, paper.bottom), true, false);
  label(texts[3], CPoint(paper.right + 1, area.bottom), false, true);

  // The old objects go back in before pen and font are destroyed at the end of the function.
  dc->SelectObject(oldFont);
  dc->SetTextColor(oldText);
  dc->SetBkMode(oldBk);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
}

std::array<std::string, 4> CKVPreviewView::MarginLabels() const {
  // A printer names its margins in millimetres, whatever unit the rulers count in.
  const std::string unit = "mm";
  // Gives four empty strings.
  if (!m_pDocument) return {};
  // Top and bottom put the unit on a second line, which keeps these labels narrow beside the
  // paper.
  return {FormatMargin("%.2f %s", m_pDocument->GetMarginLeft(), unit),
          FormatMargin("%.2f\n%s", m_pDocument->GetMarginTop(), unit),
          FormatMargin("%.2f %s", m_pDocument->GetMarginRight(), unit),
          FormatMargin("%.2f\n%s", m_pDocument->GetMarginBottom(), unit)};
}

void CKVPreviewView::AfterScroll() {
  Invalidate(TRUE);
  const CPoint position = GetDeviceScrollPosition();
  TellRulers(kPreviewRulerOriginMsg, position.x, position.y);
}

void CKVPreviewView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  Invalidate(TRUE);
  CScrollView::OnHScroll(code, pos, bar);
  // Asked after the base class has scrolled, so that the ruler gets the new position. This axis
  // alone has moved.
  if (CWnd* frame = GetParent()) frame->SendMessage(kPreviewRulerOriginMsg, 0, GetDeviceScrollPosition().x);
}

void CKVPreviewView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  Invalidate(TRUE);
  CScrollView::OnVScroll(code, pos, bar);
  if (CWnd* frame = GetParent()) frame->SendMessage(kPreviewRulerOriginMsg, 1, GetDeviceScrollPosition().y);
}

BOOL CKVPreviewView::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  const BOOL moved = CScrollView::OnMouseWheel(flags, delta, screenPoint);
  // The wheel may leave the position unchanged; then neither a repaint nor a ruler message is
  // needed.
  if (moved) AfterScroll();
  return moved;
}

void CKVPreviewView::OnMouseMove(UINT flags, CPoint point) {
  TellRulers(kPreviewRulerMarkerMsg, point.x, point.y);
  if (m_pDocument && m_pDocument->GetZoom() > 0) {
    const CPoint scroll = GetDeviceScrollPosition();
    const double zoom = m_pDocument->GetZoom();
    // Goes back from client pixels to page units at 100 percent: at zoom 200, with the mouse at
    // 130, scrolled by 20 and a margin of 50, the result is (130 + 20 - 50) * 100 / 200 = 50. The
    // plain zoom is used here, not the view's stretch, so zooms below 100 count too.
    const double x = double((point.x + scroll.x - m_rectMargins.left) * 100) / zoom;
    const double y = double((point.y + scroll.y - m_rectMargins.top) * 100) / zoom;
    if (CPrintPreviewWndFrame* frame = GetParentFrame()) {
      char text[128];
      std::snprintf(text, sizeof text, "%.02f x %.02f %s", frame->ToUserUnits(x), frame->ToUserUnits(y),
                    frame->GetUnitName().c_str());
      frame->SetPositionText(text);
    }
  }
  CScrollView::OnMouseMove(flags, point);
}

void CKVPreviewView::OnNcDestroy() {
  // Detached before the base class finishes the window, because PostNcDestroy deletes the object.
  SetDocument(nullptr);
  CScrollView::OnNcDestroy();
}

// The view owns itself: it has to be created with new, and nobody else may delete it once its
// window exists.
void CKVPreviewView::PostNcDestroy() { delete this; }

// ---- commands -----------------------------------------------------------------------------

const kv::CommandEntry<CKVPreviewView> CKVPreviewView::kCommands[7] = {
    {ID_PREVIEW_PRINT, ID_PREVIEW_PRINT, &CKVPreviewView::OnPrint, &CKVPreviewView::OnUpdateAlways},
    {ID_PREVIEW_PRINTAREA, ID_PREVIEW_PRINTAREA, &CKVPreviewView::OnPrintArea, &CKVPreviewView::OnUpdatePrintArea},
    {ID_PREVIEW_RULER, ID_PREVIEW_RULER, &CKVPreviewView::OnRuler, &CKVPreviewView::OnUpdateRuler},
    {ID_PREVIEW_FIRST, ID_PREVIEW_PREV, &CKVPreviewView::OnPageCommand, &CKVPreviewView::OnUpdateFirstPrev},
    {ID_PREVIEW_LAST, ID_PREVIEW_NEXT, &CKVPreviewView::OnPageCommand, &CKVPreviewView::OnUpdateNextLast},
    {ID_PREVIEW_SIDE, ID_PREVIEW_SIDE, &CKVPreviewView::OnSide, &CKVPreviewView::OnUpdateSide},
    {ID_PREVIEW_FULLVIEW, ID_PREVIEW_FULLVIEW, &CKVPreviewView::OnFullView, &CKVPreviewView::OnUpdateAlways},
};

// The view's own table goes first; an id it does not take is left to the base class.
BOOL CKVPreviewView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (kv::RouteCommand(this, kCommands, id, code, cmdUI, probe)) return TRUE;
  return CScrollView::OnCmdMsg(id, code, cmdUI, probe);
}

void CKVPreviewView::OnPrint(UINT) {
  CPrintPreviewWndFrame* frame = GetParentFrame();
  CWnd* host = frame ? frame->GetParent() : nullptr;
  if (!host) return;
  CWnd* button = host->GetDlgItem(IDOK);
  // Acts like a click on the host's OK button, so printing from the toolbar passes the same checks
  // as the button.
  host->SendMessage(WM_COMMAND, IDOK, LPARAM(button ? button->GetSafeHwnd() : nullptr));
}

void CKVPreviewView::OnPrintArea(UINT) {
  if (!m_pDocument) return;
  m_pDocument->SetShowPrintArea(!m_pDocument->IsShowPrintArea());
  Invalidate(TRUE);
}

void CKVPreviewView::OnRuler(UINT) {
  if (!m_pDocument) return;
  m_pDocument->SetShowRulers(!m_pDocument->IsShowRulers());
  // The message carries no state; the switch stands in the document, which is therefore changed
  // first.
  if (CWnd* frame = GetParent()) frame->SendMessage(kPreviewShowRulersMsg);
  Invalidate(TRUE);
}

void CKVPreviewView::OnPageCommand(UINT id) {
  if (!m_pDocument) return;
  const int count = m_pDocument->GetPageCount(), current = m_pDocument->GetPage();
  int page = 0;
  switch (id) {
    case ID_PREVIEW_PREV: page = std::max(0, current - 1); break;
    // The document counts pages from 0: on the last of five pages, min(4 + 1, 5 - 1) stays at 4.
    // The number shown to the user is one higher.
    case ID_PREVIEW_NEXT: page = std::min(current + 1, count - 1); break;
    case ID_PREVIEW_LAST: page = count - 1; break;
    default: page = 0; break;
  }
  m_pDocument->SetPage(page);
  // The page asked for, also when there was none to go to.
  if (CPrintPreviewWndFrame* frame = GetParentFrame()) frame->ShowPageNumber(page + 1, count);
}

void CKVPreviewView::OnSide(UINT) {
  if (m_pDocument) m_pDocument->SetSide((m_pDocument->GetSide() + 1) % 2);
}

void CKVPreviewView::OnFullView(UINT) {
  CPrintPreviewWndFrame* frame = GetParentFrame();
  // The frame's parent is the dialog; it resizes the frame and hides its other controls.
  if (CWnd* host = frame ? frame->GetParent() : nullptr) host->SendMessage(kPreviewFullViewMsg, 0, 0);
}

void CKVPreviewView::OnUpdateAlways(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

void CKVPreviewView::OnUpdatePrintArea(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(m_pDocument && m_pDocument->IsShowPrintArea() ? 1 : 0);
}

void CKVPreviewView::OnUpdateRuler(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(m_pDocument && m_pDocument->IsShowRulers() ? 1 : 0);
}

void CKVPreviewView::OnUpdateFirstPrev(CCmdUI* cmdUI) {
  const int count = m_pDocument ? m_pDocument->GetPageCount() : 0;
  // The count is 0 without a document, so the test stops before m_pDocument is used. The same
  // holds for the next handler.
  cmdUI->Enable(count >= 2 && m_pDocument->GetPage() >= 1);
}

void CKVPreviewView::OnUpdateNextLast(CCmdUI* cmdUI) {
  const int count = m_pDocument ? m_pDocument->GetPageCount() : 0;
  cmdUI->Enable(count > 1 && m_pDocument->GetPage() < count - 1);
}

void CKVPreviewView::OnUpdateSide(CCmdUI* cmdUI) {
  const _tPRINT_INFO* job = m_pDocument ? m_pDocument->GetPrintSettings() : nullptr;
  // The button needs a two-sided sheet; its check mark means that side 1 is on show.
  cmdUI->Enable(job && job->pSheet && job->pSheet->IsTwoSided());
  cmdUI->SetCheck(m_pDocument && m_pDocument->GetSide() == 1 ? 1 : 0);
}
