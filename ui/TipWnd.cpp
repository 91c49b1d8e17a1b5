/*
 * Shows a font's name written in that font: ShowFont makes the font, measures the name, places the
 * window and repaints it at once, while erasing and painting work only from the stored font and
 * name.
 */
#include "ui/TipWnd.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CTipWnd, CWnd)

CTipWnd::CTipWnd() = default;
CTipWnd::~CTipWnd() = default;

BOOL CTipWnd::Create() {
  return CreateEx(0, AfxRegisterWndClass(0, 0, kNoBackground), "", WS_POPUP | WS_BORDER, CRect(0, 0, 0, 0),
                  nullptr, 0);
}

void CTipWnd::ShowFont(int x, int y, const std::string& fontName) {
  if (fontName == m_strFontName) return;
  m_strFontName = fontName;
  LOGFONT lf{};
  lf.lfHeight = -18;
  kv::SetLogFontFaceName(lf, fontName);  // cut to the 31 characters the record holds
  m_font = std::make_unique<CFont>();
  m_font->CreateFontIndirect(&lf);
  CSize size;
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(m_font.get());
    size = dc.GetTextExtent(m_strFontName);
    dc.SelectObject(old);
  }
  // The 8 extra pixels hold the border and a small gap: a name 100 wide gets a window 108 wide.
  SetWindowPos(&wndTop, x, y, size.cx + 8, size.cy + 8, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CTipWnd::OnEraseBkgnd(CDC* dc) {
  CRect box;
  dc->GetClipBox(&box);
  CBrush white(RGB(255, 255, 255));
  CBrush* old = dc->SelectObject(&white);
  dc->PatBlt(box.left, box.top, box.Width(), box.Height(), PATCOPY);
  // The brush is destroyed when this function returns, so it must leave the context first.
  dc->SelectObject(old);
  return TRUE;
}

void CTipWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CFont* old = m_font ? dc.SelectObject(m_font.get()) : nullptr;
  dc.DrawText(m_strFontName, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) dc.SelectObject(old);
}
