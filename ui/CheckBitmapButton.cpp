/*
 * Shows a toggle button as one of up to five pictures. LoadBitmaps fills the set, SizeToContent
 * fits the window to the normal picture, and DrawItem picks one from the check flag and the item
 * state. The check flag is kept here and flipped on each left press.
 */
#include "ui/CheckBitmapButton.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CCheckBitmapButton, CButton)

CCheckBitmapButton::CCheckBitmapButton() = default;
CCheckBitmapButton::~CCheckBitmapButton() = default;

void CCheckBitmapButton::FreeBitmaps() {
  m_normal.reset();
  m_focus.reset();
  m_checked.reset();
  m_checkedFocus.reset();
  m_disabled.reset();
}

bool CCheckBitmapButton::LoadBitmaps(const char* normal, const char* focus, const char* checked,
                                     const char* checkedFocus, const char* disabled) {
  // The old set goes first, so after a failed load the button has no pictures and DrawItem draws
  // nothing.
  FreeBitmaps();
  if (!normal) return false;
  m_normal = kv::LoadBitmapResource(normal);
  if (!m_normal) return false;
  auto load = [this](const char* name) -> std::shared_ptr<CBitmap> {
    // A name not given stays null, unlike one that fails to load; DrawItem relies on the
    // difference to fall back to another state's picture.
    if (!name) return nullptr;
    std::shared_ptr<CBitmap> b = kv::LoadBitmapResource(name);
    return b ? b : m_normal;
  };
  m_focus = load(focus);
  m_checked = load(checked);
  m_checkedFocus = load(checkedFocus);
  m_disabled = load(disabled);
  return true;
}

void CCheckBitmapButton::SizeToContent() {
  if (!m_normal) return;  // nothing to size to after a failed load
  SetWindowPos(nullptr, 0, 0, m_normal->Width(), m_normal->Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CCheckBitmapButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CBitmap* pic = m_bChecked ? m_checked.get() : m_normal.get();
  // The order ranks pressed above focus and focus above disabled. A pressed button shows the
  // checked picture whatever its check state, provided there is one.
  if ((draw->itemState & ODS_SELECTED) && m_checked) {
    pic = m_checked.get();
  } else if (draw->itemState & ODS_FOCUS) {
    // Unchecked with focus shows the focus picture, even when none was named.
    if (!m_bChecked)
      pic = m_focus.get();
    else if (m_checkedFocus)
      pic = m_checkedFocus.get();
  } else if ((draw->itemState & ODS_DISABLED) && m_disabled) {
    pic = m_disabled.get();
  }
  if (!pic) return;
  CDC mem;
  mem.CreateCompatibleDC(draw->hDC);
  CBitmap* old = mem.SelectObject(pic);
  const CRect r(draw->rcItem);
  // Copies without scaling, so the window should have the picture's size.
  draw->hDC->BitBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

int CCheckBitmapButton::OnCreate(LPCREATESTRUCT cs) { return CButton::OnCreate(cs) == -1 ? -1 : 0; }

// Reports the background as erased, which avoids a flash before the picture is drawn.
BOOL CCheckBitmapButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CCheckBitmapButton::OnLButtonDown(UINT flags, CPoint point) {
  m_bChecked = !m_bChecked;
  CButton::OnLButtonDown(flags, point);
}

void CCheckBitmapButton::OnLButtonUp(UINT flags, CPoint point) { CButton::OnLButtonUp(flags, point); }

void CCheckBitmapButton::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  // The parent gets the key before the button does, with lParam put together again from repeat
  // count and flags.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(repeat, flags));
  CButton::OnKeyDown(vk, repeat, flags);
}

void CCheckBitmapButton::OnDestroy() {
  FreeBitmaps();
  CButton::OnDestroy();
}
