/*
 * Draws a button from up to four bitmaps inside a clip region and lets mouse presses through to
 * the base class only where the hit test succeeds. SetRegions and LoadBitmaps supply the shapes
 * and pictures that DrawItem and InHitArea then use. A press sets m_bMouseDown, and both button
 * releases end in Released, which posts the parent's command. Two function pointers shared by the
 * buttons connect them to a view that receives their keys and gives the zoom to tick in a menu.
 */
#include "ui/MyBitmapButton.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CMyBitmapButton, CBitmapButton)
IMPLEMENT_DYNAMIC(CCustomSpinButtonCtrl, CSpinButtonCtrl)

namespace {
// Both stay null until SetLayoutViewAccess is called, so each use tests them first.
CWnd* (*g_layoutView)() = nullptr;
int (*g_layoutZoom)() = nullptr;
}  // namespace

CMyBitmapButton::CMyBitmapButton() = default;
CMyBitmapButton::~CMyBitmapButton() = default;

void CMyBitmapButton::SetLayoutViewAccess(CWnd* (*view)(), int (*zoom)()) {
  g_layoutView = view;
  g_layoutZoom = zoom;
}

void CMyBitmapButton::SetRegions(const CRgn* shape, const CRgn* hit, BOOL redraw) {
  // The window keeps its own copy of the shape, as the platform took over the one it got.
  SetWindowRgn(shape, redraw);
  // The old regions go first, so passing a null or invalid region clears the earlier one: drawing
  // is then unclipped, and the whole client area takes hits.
  m_clipRegion.DeleteObject();
  m_hitRegion.DeleteObject();
  if (shape && shape->IsValid()) m_clipRegion.CopyRgn(shape);
  if (hit && hit->IsValid()) m_hitRegion.CopyRgn(hit);
  m_hasRegions = true;
}

std::unique_ptr<CBitmap> CMyBitmapButton::LoadBitmapResource(const char* name) {
  return name ? kv::LoadBitmapResource(name) : nullptr;
}

// FALSE does not always mean an unusable button: when only the pressed, focus or disabled picture
// is missing, the normal one is kept and DrawItem falls back to it.
BOOL CMyBitmapButton::LoadBitmaps(const char* normal, const char* selected, const char* focus,
                                  const char* disabled) {
  m_bitmap.reset();
  m_bitmapSel.reset();
  m_bitmapFocus.reset();
  m_bitmapDisabled.reset();
  m_bitmap = LoadBitmapResource(normal);
  if (!m_bitmap) return FALSE;
  BOOL all = TRUE;
  if (selected && !(m_bitmapSel = LoadBitmapResource(selected))) all = FALSE;
  if (focus && !(m_bitmapFocus = LoadBitmapResource(focus))) all = FALSE;
  if (disabled && !(m_bitmapDisabled = LoadBitmapResource(disabled))) return FALSE;
  return all;
}

void CMyBitmapButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* dc = draw->hDC;
  if (m_clipRegion.IsValid()) dc->SelectClipRgn(&m_clipRegion);
  CBitmap* pic = m_bitmap.get();
  // The order decides between states that hold together: pressed wins over focus, and focus over
  // disabled. A state without a picture of its own passes on to the next.
  if ((draw->itemState & ODS_SELECTED) && m_bitmapSel) pic = m_bitmapSel.get();
  else if ((draw->itemState & ODS_FOCUS) && m_bitmapFocus) pic = m_bitmapFocus.get();
  else if ((draw->itemState & ODS_DISABLED) && m_bitmapDisabled) pic = m_bitmapDisabled.get();
  if (pic) {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(pic);
    const CRect r(draw->rcItem);
    dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap belongs to the button and outlives this DC, so it has to be deselected before the
    // DC goes.
    mem.SelectObject(old);
  }
  dc->SelectClipRgn(nullptr);
}

BOOL CMyBitmapButton::OnEraseBkgnd(CDC*) { return TRUE; }

// The point is in client coordinates, and so the hit region has to be as well.
bool CMyBitmapButton::InHitArea(CPoint point) const {
  if (m_hitRegion.IsValid()) return m_hitRegion.PtInRegion(point);
  CRect client;
  GetClientRect(&client);
  return client.PtInRect(point);
}

void CMyBitmapButton::OnLButtonDown(UINT flags, CPoint point) {
  if (InHitArea(point)) {
    m_bMouseDown = TRUE;
    CBitmapButton::OnLButtonDown(flags, point);
  } else {
    m_bMouseDown = FALSE;
    // The base class is not told of a press outside the area, so none begins there.
    SetState(FALSE);
  }
}

void CMyBitmapButton::OnMouseMove(UINT flags, CPoint point) {
  if (InHitArea(point)) {
    CBitmapButton::OnMouseMove(flags, point);
  } else if ((GetState() & BST_PUSHED) && m_bMouseDown) {
    // Dragging off the area while the button is held lets it pop up.
    SetState(FALSE);
  }
}

void CMyBitmapButton::Released(CPoint point, UINT code) {
  m_bMouseDown = FALSE;
  ReleaseCapture();
  if (code == 0)
    CBitmapButton::OnLButtonUp(0, point);
  else
    CBitmapButton::OnRButtonUp(0, point);
  // The base handler may have destroyed the window, hence the m_hWnd test. Posting lets the parent
  // act after this handler has returned. For control 1217 and the right button, the low word is
  // 1217 and the high word 5.
  if (m_hWnd && InHitArea(point))
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(m_hWnd));
}

void CMyBitmapButton::OnLButtonUp(UINT, CPoint point) { Released(point, 0); }

void CMyBitmapButton::OnRButtonUp(UINT, CPoint point) { Released(point, 5); }

// The listed zooms start at position 3: 10 gives 3, 100 (index 9) gives 12 and 400 (index 20)
// gives 23. A zoom not in the list, such as 45, gives 0.
int CMyBitmapButton::ZoomMenuPosition(int zoom) {
  static constexpr int kZooms[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110,
                                   120, 130, 140, 150, 175, 200, 225, 250, 300, 400};
  for (int i = 0; i < int(std::size(kZooms)); ++i)
    if (kZooms[i] == zoom) return 3 + i;
  return 0;  // "Beste Ansicht"
}

void CMyBitmapButton::OnRButtonDown(UINT flags, CPoint point) {
  if (!InHitArea(point)) {
    m_bMouseDown = FALSE;
    SetState(FALSE);
    return;
  }
  m_bMouseDown = TRUE;
  if (m_hitRegion.IsValid()) {
    const int id = GetDlgCtrlID();
    const UINT menuId = id == 1217 ? 532 : id == 1228 ? 534 : 0;
    CMenu menu;
    if (menuId && menu.LoadMenu(menuId)) {
      if (CMenu* popup = menu.GetSubMenu(0)) {
        if (id == 1217) {
          // Without an editor, 40 percent is assumed, which ticks position 6.
          const int zoom = g_layoutZoom ? g_layoutZoom() : 40;
          popup->CheckMenuItem(UINT(ZoomMenuPosition(zoom)), MF_BYPOSITION | MF_CHECKED);
        }
        CPoint screen = point;
        ClientToScreen(&screen);
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
      }
    }
  }
  // TrackPopupMenu returns only after the menu has closed, and by then the button's window may be
  // gone.
  if (m_hWnd) CBitmapButton::OnRButtonDown(flags, point);
}

void CMyBitmapButton::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (CWnd* view = g_layoutView ? g_layoutView() : nullptr)
    view->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(repeat, flags));
  CBitmapButton::OnKeyDown(vk, repeat, flags);
}

void CCustomSpinButtonCtrl::OnLButtonUp(UINT flags, CPoint point) {
  // Sent, not posted: the parent has dealt with the release before the spin button itself does.
  if (CWnd* parent = GetParent()) parent->SendMessage(kReleasedMessage);
  CSpinButtonCtrl::OnLButtonUp(flags, point);
}
