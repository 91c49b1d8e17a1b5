/*
 * Loads up to four bitmaps and paints the one that fits the button's state. LoadBitmaps fills the
 * pictures that SizeToContent measures and DrawItem copies to the screen, so it has to come first:
 * without a normal bitmap the size stays as it is.
 */
#include "platform/ui/BitmapButton.h"

#include <string>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(const char* normal, const char* selected, const char* focus, const char* disabled) {
  m_bitmap = normal ? kv::LoadBitmapResource(normal) : nullptr;
  m_bitmapSel = selected ? kv::LoadBitmapResource(selected) : nullptr;
  m_bitmapFocus = focus ? kv::LoadBitmapResource(focus) : nullptr;
  m_bitmapDisabled = disabled ? kv::LoadBitmapResource(disabled) : nullptr;
  return m_bitmap && (!selected || m_bitmapSel) && (!focus || m_bitmapFocus) && (!disabled || m_bitmapDisabled);
}

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
  auto name = [](UINT id) { return id ? std::to_string(id) : std::string(); };
  // These strings must live until the call below returns, as it gets pointers into them. An id of
  // 130 becomes the name "130"; for the last three, 0 means no picture.
  const std::string n = name(normal), s = name(selected), f = name(focus), d = name(disabled);
  return LoadBitmaps(n.c_str(), selected ? s.c_str() : nullptr, focus ? f.c_str() : nullptr,
                     disabled ? d.c_str() : nullptr);
}

void CBitmapButton::SizeToContent() {
  if (!m_bitmap) return;
  SetWindowPos(nullptr, 0, 0, m_bitmap->Width(), m_bitmap->Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CBitmap* pic = m_bitmap.get();
  // The first state with a picture wins: a pressed, focused button shows the pressed bitmap, or
  // the focus bitmap if no pressed one was loaded.
  if ((draw->itemState & ODS_SELECTED) && m_bitmapSel) pic = m_bitmapSel.get();
  else if ((draw->itemState & ODS_FOCUS) && m_bitmapFocus) pic = m_bitmapFocus.get();
  else if ((draw->itemState & ODS_DISABLED) && m_bitmapDisabled) pic = m_bitmapDisabled.get();
  if (!pic) return;
  CDC mem;
  mem.CreateCompatibleDC(draw->hDC);
  CBitmap* old = mem.SelectObject(pic);
  const CRect r(draw->rcItem);
  draw->hDC->BitBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap must leave the memory context before that context is destroyed.
  mem.SelectObject(old);
}
