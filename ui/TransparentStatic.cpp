/*
 * Paints a static control's text without filling the area behind it, after translating the
 * control's style bits into DrawText flags.
 */
#include "ui/TransparentStatic.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CTransparentStatic, CStatic)

namespace {
// DrawText flags the drawing interface names elsewhere.
constexpr UINT kPathEllipsis = 0x00004000;
constexpr UINT kWordEllipsis = 0x00040000;
}  // namespace

UINT CTransparentStatic::TextFlags(DWORD style) {
  // Bit tests, as the style bits were always read here.
  UINT flags = 0;
  if (style & SS_RIGHT) flags |= DT_RIGHT;
  if (style & SS_CENTER) flags |= DT_CENTER;
  if (style & SS_CENTERIMAGE) flags |= DT_VCENTER | DT_SINGLELINE;
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  const DWORD ellipsis = style & SS_ELLIPSISMASK;
  if (ellipsis) flags |= kWordEllipsis;
  // SS_WORDELLIPSIS consists of both the end and the path bit, so it sets all three ellipsis
  // flags.
  if (ellipsis & SS_ENDELLIPSIS) flags |= DT_END_ELLIPSIS;
  if (ellipsis & SS_PATHELLIPSIS) flags |= kPathEllipsis;
  // One bit from any of these masks is enough to turn wrapping off.
  if (!(style & (SS_ELLIPSISMASK | SS_CENTERIMAGE | SS_LEFTNOWORDWRAP))) flags |= DT_WORDBREAK;
  return flags;
}

void CTransparentStatic::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const std::string text = GetWindowText();
  CFont* font = GetFont();
  // Without a font of its own the control draws with the one already in the context.
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(text, &client, TextFlags(GetStyle()));
  if (old) dc.SelectObject(old);
}
