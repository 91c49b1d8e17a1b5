/*
 * Decides when a tooltip appears, measures and paints it, and takes it down again. Mouse messages
 * are matched against the registered tools, and a hit is copied into the pending tool, which is
 * shown after a delay, or at once if another tip is up. The picture and the title must reach the
 * tip window before it is shown, because its size depends on both. The tip window's timers report
 * back to the context, which ends the delay, limits the time shown and polls whether the mouse is
 * still over the tool.
 */
#include "ui/ToolTipContext.h"

#include <algorithm>
#include <chrono>

#include "foundation/TransPicture.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"

namespace {

// These timers belong to the tip window, so they end when that window is destroyed.
enum TipTimer : UINT_PTR { kShowTimer = 1, kAutoPopTimer = 2, kLeaveTimer = 3 };
constexpr UINT kLeaveCheckMs = 100;
constexpr int kPictureTipStyle = 6;

constexpr UINT kTipTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_CENTER;
constexpr UINT kTipTitleFormat = DT_SINGLELINE | DT_NOPREFIX;

// Read from a steady clock, so setting the system time cannot make the value jump.
uint64_t TipClockMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Selects a font into a context for the life of the object.
class TipFontScope {
 public:
  // A null font selects nothing and leaves old_ null, so the destructor has nothing to put back.
  // Declare the scope after its context, so that the old font returns before the context goes.
  TipFontScope(CDC* dc, CFont* font) : dc_(dc), old_(font ? dc->SelectObject(font) : nullptr) {}
  ~TipFontScope() {
    if (old_) dc_->SelectObject(old_);
  }
  TipFontScope(const TipFontScope&) = delete;
  TipFontScope& operator=(const TipFontScope&) = delete;

 private:
  CDC* dc_;
  CFont* old_;
};

// A single line is not wrapped, so the result is the title's full extent, even where that exceeds
// `width`.
CSize TitleExtent(CDC* dc, CFont* font, const std::string& title, int width) {
  TipFontScope scope(dc, font);
  CRect r(0, 0, std::max(width, 1), 0);
  dc->DrawText(title, &r, DT_CALCRECT | kTipTitleFormat);
  return CSize(r.Width(), r.Height());
}

}  // namespace

// ---- the plain tip ---------------------------------------------------------------------

CXTPToolTipContextToolTip::CXTPToolTipContextToolTip(CXTPToolTipContext* context) : m_pContext(context) {}

CXTPToolTipContextToolTip::~CXTPToolTipContextToolTip() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CXTPToolTipContextToolTip::Create() {
  return CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, 0, RGB(255, 255, 255)), "", WS_POPUP, CRect(0, 0, 0, 0),
                  nullptr, 0);
}

std::string CXTPToolTipContextToolTip::ToolText(const CXTPToolTipToolItem* tool) const {
  return tool ? m_pContext->GetToolText(*tool) : std::string();
}

// DT_CALCRECT draws nothing and fits the rectangle to the text instead. The width stays at least
// 1, since margins can use up the whole maximum width.
CSize CXTPToolTipContextToolTip::MeasureText(CDC* dc, const std::string& text, int width) const {
  CRect r(0, 0, std::max(width, 1), 0);
  dc->DrawText(text, &r, DT_CALCRECT | kTipTextFormat);
  return CSize(r.Width(), r.Height());
}

// An empty text gives (0, 0), which ShowTool takes as nothing to show. Otherwise the margin and 3
// pixels go on each side: with margins of 2 and a maximum width of 200, extra.cx is 10, the text
// wraps at 190, and a text 120 wide gives a tip 130 wide.
CSize CXTPToolTipContextToolTip::GetTipSize(const CXTPToolTipToolItem* tool) {
  const std::string text = ToolText(tool);
  if (text.empty()) return CSize(0, 0);
  const CRect& m = m_pContext->GetMargin();
  const CSize extra(m.left + m.right + 6, m.top + m.bottom + 6);
  CClientDC dc(this);
  TipFontScope scope(&dc, m_pContext->GetFont());
  const CSize s = MeasureText(&dc, text, m_pContext->GetMaxTipWidth() - extra.cx);
  return CSize(s.cx + extra.cx, s.cy + extra.cy);
}

// Takes off the margins and the 3 pixels that GetTipSize added and uses the format flags of
// MeasureText. Change them together, or lines may break elsewhere than measured.
void CXTPToolTipContextToolTip::DrawContent(CDC* dc, const CXTPToolTipToolItem* tool, CRect rect) {
  const CRect& m = m_pContext->GetMargin();
  rect = CRect(rect.left + m.left + 3, rect.top + m.top + 3, rect.right - m.right - 3, rect.bottom - m.bottom - 3);
  dc->DrawText(ToolText(tool), &rect, kTipTextFormat);
}

void CXTPToolTipContextToolTip::DrawBackground(CDC* dc, const CXTPToolTipToolItem*, CRect rect) {
  dc->FillSolidRect(&rect, m_pContext->GetTipBkColor());
  CBrush black(RGB(0, 0, 0));
  FrameRect(dc, &rect, &black);
}

void CXTPToolTipContextToolTip::ShowTool(const CXTPToolTipToolItem* tool) {
  // The same tool again changes nothing: no flicker, no restarted timers, no new change time.
  if (tool ? (m_bHasTool && *tool == m_currentTool) : !m_bHasTool) return;
  const CSize size = tool ? GetTipSize(tool) : CSize(0, 0);
  // A tool without text counts as no tool, so a tip shown before it is still hidden.
  if (size.cx == 0 && size.cy == 0) tool = nullptr;
  if (GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  if (tool && GetSafeHwnd()) {
    CPoint cursor;
    GetCursorPos(&cursor);
    CWnd* toolWnd = CWnd::FromHandle(tool->hwnd);
    CRect rc;
    // A tool that covers its window gets the tip one cursor height below the mouse position,
    // shifted to its left in a right-to-left window. A tool with a rectangle gets it at its lower
    // left corner.
    if (tool->rect.IsRectEmpty() || !toolWnd) {
      const int top = cursor.y + GetSystemMetrics(SM_CYCURSOR);
      rc = CRect(cursor.x, top, cursor.x + size.cx, top + size.cy);
      if (toolWnd && (toolWnd->GetExStyle() & WS_EX_LAYOUTRTL)) rc.OffsetRect(-size.cx, 0);
    } else {
      CPoint at(tool->rect.left, tool->rect.bottom);
      toolWnd->ClientToScreen(&at);
      rc = CRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
    }
    rc = m_pContext->PlaceInWorkArea(rc, cursor);
    // `size` leaves out the shadow, so its room is added here.
    SetWindowPos(&wndTopMost, rc.left, rc.top, size.cx + ShadowSize(), size.cy + ShadowSize(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate(FALSE);
    // Kept as a copy, because the caller's tool may lie in the context's list, which can change
    // while the tip is up. Later paints and the leave check read this copy.
    m_currentTool = *tool;
    m_bHasTool = true;
    m_pContext->m_bPending = false;
    SetTimer(kLeaveTimer, kLeaveCheckMs);
    // With a delay of 0 or less no timer is set here, and the tip waits for the mouse to leave, a
    // press or another tool.
    if (m_pContext->GetAutoPopDelay() > 0) SetTimer(kAutoPopTimer, UINT(m_pContext->GetAutoPopDelay()));
  } else {
    m_bHasTool = false;
    if (GetSafeHwnd()) {
      KillTimer(kLeaveTimer);
      KillTimer(kAutoPopTimer);
    }
  }
  m_nLastChange = TipClockMs();
}

// Reports the background as erased, since OnPaint fills the whole client area itself.
BOOL CXTPToolTipContextToolTip::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTPToolTipContextToolTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const CXTPToolTipToolItem* tool = GetCurrentTool();
  // The screen behind the tip cannot be read here; the shadow falls on the window colour,
  // afresh at every paint.
  dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
  // Must follow the fill, because a shadow darkens the pixels it finds, and precede the text,
  // which is drawn over it without a background of its own.
  DrawBackground(&dc, tool, client);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.SetTextColor(m_pContext->GetTipTextColor());
  {
    TipFontScope scope(&dc, m_pContext->GetFont());
    DrawContent(&dc, tool, client);
  }
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
}

void CXTPToolTipContextToolTip::OnTimer(UINT_PTR id) { m_pContext->OnTimer(id); }

// ---- the picture tip -----------------------------------------------------------------

CXTPToolTipContext::CKVToolTip::CKVToolTip(CXTPToolTipContext* context) : CXTPToolTipContextToolTip(context) {}
CXTPToolTipContext::CKVToolTip::~CKVToolTip() = default;

LRESULT CXTPToolTipContext::CKVToolTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_XTP_SETTOOLTIPPICTURE) {
    m_pPicture.reset();
    // The tip owns a clone, so the sender's picture need only live until SendMessage returns.
    if (lParam) m_pPicture = reinterpret_cast<const CTransPicture*>(lParam)->Clone();
    return 0;
  }
  return CXTPToolTipContextToolTip::WindowProc(message, wParam, lParam);
}

// Handles text alone, with a picture, with a title, or with both. The pixel constants belong with
// the offsets in DrawContent, so a change to one needs a look at the other.
CSize CXTPToolTipContext::CKVToolTip::GetTipSize(const CXTPToolTipToolItem* tool) {
  const std::string text = ToolText(tool);
  if (text.empty()) return CSize(0, 0);
  const CRect& m = m_pContext->GetMargin();
  const CSize extra(m.left + m.right + 6, m.top + m.bottom + 6);
  const int maxWidth = m_pContext->GetMaxTipWidth();
  CClientDC dc(this);
  TipFontScope scope(&dc, m_pContext->GetFont());
  CSize s = MeasureText(&dc, text, maxWidth - extra.cx);
  const CSize picture = m_pPicture ? CSize(m_pPicture->GetWidth(), m_pPicture->GetHeight()) : CSize(0, 0);
  if (!m_strTitle.empty() && m_pPicture) {
    // Picture at the top left, the title beside it, the text below the picture.
    const CSize title = TitleExtent(&dc, m_pContext->GetTitleFont(), m_strTitle, maxWidth - extra.cx - 25);
    // Example without margins: a 32x32 picture, a 60x13 title and an 80x16 text give a header of
    // max(32, 15) = 32, a width of max(80, 32, 97) = 97 and a height of 32 + 5 + 16 = 53. With the
    // 6 extra pixels the tip is 103x59.
    const int header = std::max<int>(picture.cy, title.cy + 2);
    s.cx = std::max<int>({s.cx, picture.cx, title.cx + picture.cx + 1 + 4});
    s.cy = header + 5 + s.cy;
    return CSize(s.cx + extra.cx, s.cy + extra.cy);
  }
  if (m_pPicture) {
    s.cy += picture.cy + 3;
    s.cx = std::max<int>(s.cx, picture.cx);
    s.cy = std::max<int>(s.cy, picture.cy);
  }
  if (!m_strTitle.empty()) {
    const CSize title = TitleExtent(&dc, m_pContext->GetTitleFont(), m_strTitle, maxWidth - extra.cx - 25);
    s.cy += title.cy + 20;
    // Only a title without a picture gets here. The 25 is the indent of 10 left and 15 right in
    // DrawContent: a text 100 wide gives 125 with a title of 110, but 134 with a title of 130.
    s.cx = title.cx + 4 < s.cx + 25 ? s.cx + 25 : title.cx + 4;
  }
  return CSize(s.cx + extra.cx, s.cy + extra.cy);
}

void CXTPToolTipContext::CKVToolTip::DrawContent(CDC* dc, const CXTPToolTipToolItem* tool, CRect r) {
  const CRect& m = m_pContext->GetMargin();
  r = CRect(r.left + m.left + 3, r.top + m.top + 3, r.right - m.right - 3, r.bottom - m.bottom - 3);
  CRect titleRect(r.left + 2, r.top + 2, r.right - 2, r.bottom);
  int pictureHeight = 0;
  if (m_pPicture) {
    m_pPicture->Draw(dc, CRect(r.left, r.top, r.left + m_pPicture->GetWidth(), r.top + m_pPicture->GetHeight()), false);
    pictureHeight = m_pPicture->GetHeight();
  }
  if (!m_strTitle.empty()) {
    TipFontScope scope(dc, m_pContext->GetTitleFont());
    if (m_pPicture) {
      // Beside the picture; the text goes below whichever of the two is taller.
      titleRect.left += m_pPicture->GetWidth() + 1;
      const int titleHeight = dc->DrawText(m_strTitle, &titleRect, kTipTitleFormat);
      pictureHeight = std::max(pictureHeight, titleHeight + 2);
    } else {
      // Without a picture the title has its own line, and the text moves below it by the height
      // DrawText returns.
      r.top += dc->DrawText(m_strTitle, &titleRect, kTipTitleFormat);
      r = CRect(r.left + 10, r.top + 12, r.right - 15, r.bottom);
    }
  }
  // The gap of 5 is added at the bottom too, so it takes no height from the text.
  CRect text(r.left, r.top + pictureHeight + 5, r.right, r.bottom + 5);
  dc->DrawText(ToolText(tool), &text, kTipTextFormat);
}

void CXTPToolTipContext::CKVToolTip::DrawShadow(CDC* dc, const CRect& rect) {
  constexpr int kDepth = 5;
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  // Only the rings near the edges change; the pixels further in stay as they are.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance to the nearest edge, 0 on the outermost ring.
      const int depth = std::min({x, y, w - 1 - x, h - 1 - y});
      if (depth >= kDepth) {
        // In a rectangle 100 wide, a middle row reaches depth 5 at x = 5, jumps to 94 and goes on
        // at 95, where the depth is 4 again.
        x = std::max(x, w - 1 - kDepth);  // jump to the right-hand ring
        continue;
      }
      // The subtraction is done in int and stops at 0, so a dark channel such as 40 less 75
      // becomes 0 and does not wrap round to a bright one.
      const int amount = 15 * (depth + 1);
      const COLORREF c = dc->GetPixel(rect.left + x, rect.top + y);
      if (c == CLR_INVALID) continue;
      dc->SetPixelV(rect.left + x, rect.top + y,
                    RGB(std::max(GetRValue(c) - amount, 0), std::max(GetGValue(c) - amount, 0),
                        std::max(GetBValue(c) - amount, 0)));
    }
}

// The body is painted after the shadow and covers its upper left part, so only the strips at the
// right and bottom remain visible, darkest next to the body.
void CXTPToolTipContext::CKVToolTip::DrawBackground(CDC* dc, const CXTPToolTipToolItem*, CRect r) {
  DrawShadow(dc, CRect(r.left + 5, r.top + 5, r.right, r.bottom));
  CRect body(r.left, r.top, r.right - 5, r.bottom - 5);
  dc->FillSolidRect(&body, m_pContext->GetTipBkColor());
  Draw3dRect(dc, &body, GetSysColor(COLOR_3DFACE), RGB(0, 0, 0));
  body.DeflateRect(1, 1);
  Draw3dRect(dc, &body, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
}

void CXTPToolTipContext::CKVToolTip::ShowTool(const CXTPToolTipToolItem* tool) {
  CXTPToolTipContextToolTip::ShowTool(tool);
}

// ---- the context -----------------------------------------------------------------------

CXTPToolTipContext::CXTPToolTipContext() : m_clrBack(GetSysColor(COLOR_INFOBK)) {}

CXTPToolTipContext::~CXTPToolTipContext() = default;

void CXTPToolTipContext::SetStyle(int style) { m_nStyle = style; }

CFont* CXTPToolTipContext::GetFont() const { return m_pFont ? m_pFont : CDC::StockFont(DEFAULT_GUI_FONT); }

// A title font set by the caller wins. Otherwise a bold copy of the text font in use at the first
// call is made and kept.
CFont* CXTPToolTipContext::GetTitleFont() const {
  if (m_pTitleFont) return m_pTitleFont;
  if (!m_pBoldFont) {
    LOGFONT lf = GetFont()->Data();
    lf.lfWeight = FW_BOLD;
    m_pBoldFont = std::make_unique<CFont>();
    m_pBoldFont->CreateFontIndirect(&lf);
  }
  return m_pBoldFont.get();
}

int CXTPToolTipContext::GetMaxTipWidth() const {
  return m_nMaxTipWidth > 0 ? m_nMaxTipWidth : GetSystemMetrics(SM_CXSCREEN);
}

// The callback is asked both when the tip is measured and whenever it is painted, so it should be
// quick and give the same text each time.
std::string CXTPToolTipContext::GetToolText(const CXTPToolTipToolItem& tool) const {
  if (!tool.text.empty() || !m_textCallback) return tool.text;
  return m_textCallback(tool);
}

void CXTPToolTipContext::ShowImage(bool show, std::function<const CTransPicture*(UINT_PTR id)> cache) {
  m_bShowImage = show;
  m_imageCache = std::move(cache);
}

void CXTPToolTipContext::AddTool(CWnd* wnd, UINT_PTR id, const CRect& rect, const std::string& text,
                                 const std::string& title, const std::string& description) {
  if (!wnd) return;
  m_tools.push_back({wnd->GetSafeHwnd(), id, rect, text, title, description});
}

// The shown and the pending tool are copies, so removing tools does not by itself hide a tip.
void CXTPToolTipContext::RemoveTools(CWnd* wnd) {
  const HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  std::erase_if(m_tools, [hwnd](const CXTPToolTipToolItem& t) { return t.hwnd == hwnd; });
}

// The first match in order of registration wins, so a whole-window tool added early covers smaller
// ones added later. The pointer leads into m_tools and holds only until the list changes.
const CXTPToolTipToolItem* CXTPToolTipContext::HitTest(CWnd* wnd, CPoint client) const {
  if (!wnd) return nullptr;
  CRect clientRect;
  wnd->GetClientRect(&clientRect);
  for (const CXTPToolTipToolItem& t : m_tools)
    if (t.hwnd == wnd->GetSafeHwnd() && (t.rect.IsRectEmpty() ? clientRect : t.rect).PtInRect(client)) return &t;
  return nullptr;
}

CXTPToolTipContextToolTip* CXTPToolTipContext::GetToolTip() {
  if (m_pToolTip && m_nToolTipStyle != m_nStyle) m_pToolTip.reset();
  if (!m_pToolTip) {
    if (m_nStyle == kPictureTipStyle)
      m_pToolTip = std::make_unique<CKVToolTip>(this);
    else
      m_pToolTip = std::make_unique<CXTPToolTipContextToolTip>(this);
    m_nToolTipStyle = m_nStyle;
    // After a failure nothing is kept, so the next call tries again; callers must expect null.
    if (!m_pToolTip->Create()) {
      m_pToolTip.reset();
      return nullptr;
    }
  }
  return m_pToolTip.get();
}

void CXTPToolTipContext::ShowToolNow(const CXTPToolTipToolItem* tool) {
  CXTPToolTipContextToolTip* tip = GetToolTip();
  if (!tip) return;
  // Picture and title go first, because ShowTool measures the tip with them.
  if (tool && m_bShowImage && tip->GetSafeHwnd()) {
    const CTransPicture* picture = m_imageCache ? m_imageCache(tool->id) : nullptr;
    tip->SendMessage(WM_XTP_SETTOOLTIPPICTURE, 0, LPARAM(picture));
  }
  if (tool) tip->m_strTitle = tool->title;
  tip->ShowTool(tool);
}

// Takes the tool now under the mouse, or null to cancel the wait and hide the tip.
void CXTPToolTipContext::Pending(const CXTPToolTipToolItem* tool) {
  CXTPToolTipContextToolTip* tip = GetToolTip();
  if (!tip) return;
  if (!tool) {
    m_bPending = false;
    tip->KillTimer(kShowTimer);
    ShowToolNow(nullptr);
    return;
  }
  if (const CXTPToolTipToolItem* shown = tip->GetCurrentTool(); shown && *shown == *tool) return;
  // Moves within a waiting tool must not restart its delay, or the tip would not come until the
  // mouse rests. The flag also stays set for a tool that turned out to have no text, so further
  // moves over it do not ask again.
  if (m_bPending && m_pendingTool == *tool) return;
  // Copied, since `tool` may point into the list, which can change before the timer fires.
  m_pendingTool = *tool;
  m_bPending = true;
  if (tip->GetCurrentTool() || m_nInitialDelay <= 0) {
    ShowToolNow(&m_pendingTool);
    return;
  }
  tip->SetTimer(kShowTimer, UINT(m_nInitialDelay));
}

// A press or a turn of the wheel only cancels: the next move over the tool starts the delay
// afresh.
void CXTPToolTipContext::FilterToolTipMessage(CWnd* wnd, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      Pending(HitTest(wnd, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
      break;
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
      Pending(nullptr);
      break;
    default:
      break;
  }
}

void CXTPToolTipContext::OnTimer(UINT_PTR id) {
  CXTPToolTipContextToolTip* tip = m_pToolTip.get();
  if (!tip) return;
  switch (id) {
    case kShowTimer:
      // Window timers repeat until killed, and this one should fire once.
      tip->KillTimer(kShowTimer);
      if (m_bPending) ShowToolNow(&m_pendingTool);
      break;
    case kAutoPopTimer:
      tip->KillTimer(kAutoPopTimer);
      ShowToolNow(nullptr);
      break;
    case kLeaveTimer: {
      // The mouse left the tool (or its window went away): hide.
      const CXTPToolTipToolItem* tool = tip->GetCurrentTool();
      CWnd* toolWnd = tool ? CWnd::FromHandle(tool->hwnd) : nullptr;
      if (!tool) break;
      CPoint cursor;
      GetCursorPos(&cursor);
      bool inside = false;
      // A tool window that is gone leaves `inside` false, so its tip is hidden too.
      if (toolWnd && IsWindow(tool->hwnd)) {
        toolWnd->ScreenToClient(&cursor);
        CRect area = tool->rect;
        if (area.IsRectEmpty()) toolWnd->GetClientRect(&area);
        inside = area.PtInRect(cursor);
      }
      if (!inside) {
        m_bPending = false;
        ShowToolNow(nullptr);
      }
      break;
    }
    default:
      break;
  }
}

// The right edge is handled before the left, so a tip too wide for the area keeps its left side
// visible. Example: with the cursor at y = 1000 and the work area ending at 1040, a tip from 1020
// to 1080 moves by -83 to 937 to 997.
CRect CXTPToolTipContext::PlaceInWorkArea(CRect rc, CPoint cursor) const {
  const CRect work = GetWorkAreaAt(cursor);
  if (rc.right > work.right - 4) rc.OffsetRect(work.right - 4 - rc.right, 0);
  if (rc.left < work.left + 4) rc.OffsetRect(work.left + 4 - rc.left, 0);
  if (rc.bottom > work.bottom) rc.OffsetRect(0, cursor.y - 3 - rc.Height() - rc.top);
  return rc;
}
