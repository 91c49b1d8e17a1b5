/*
 * Builds the strip's child controls from left to right and turns their notifications into messages
 * for the parent window. CreateBar makes the window, tries to read the arrow pictures and then
 * settles for all four buttons together whether they are owner-drawn or show text. OnCommand
 * relays clicks and page choices, while SelectPageData works the other way and lets the owner move
 * the list to a page. The current page is kept nowhere but in the list's own selection.
 */
#include "templates/selection/TplManagerNavigateToolBar.h"

#include "platform/gfx/DeviceContext.h"

IMPLEMENT_DYNAMIC(CTplManagerNavigateToolBar, CWnd)

namespace {
constexpr int kButtonWidth = 26;
constexpr int kComboWidth = 100;
constexpr int kGap = 4;
constexpr int kImageWidth = 16;
constexpr COLORREF kMaskColour = RGB(255, 0, 255);
}  // namespace

BOOL CTplManagerNavigateToolBar::CreateBar(CWnd* parent, const CRect& rect, bool visible) {
  const char* cls = AfxRegisterWndClass(0, 0, GetSysColor(COLOR_BTNFACE));
  // The bitmap's resource number also serves as the strip's child window id.
  if (!CreateEx(0, cls, "", WS_CHILD | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), rect, parent,
                IDR_TPLMANAGER_NAVIGATE))
    return FALSE;
  // First and previous left of the page list, next and last right of it.
  const struct {
    UINT id;
    const char* text;
  } buttons[] = {{ID_TPLNAV_FIRST, "|<"}, {ID_TPLNAV_PREVIOUS, "<"}, {ID_TPLNAV_NEXT, ">"}, {ID_TPLNAV_LAST, ">|"}};
  const int height = rect.Height();
  // Without the arrows the buttons keep their text.
  if (!m_images.GetSafeHandle() && !m_images.Create(IDR_TPLMANAGER_NAVIGATE, kImageWidth, 0, kMaskColour))
    m_images.DeleteImageList();
  // A bitmap that yields fewer than four pictures counts as none, because button i draws picture
  // i.
  const bool pictures = m_images.GetSafeHandle() && m_images.GetImageCount() >= 4;
  int x = 0;
  // x runs along the strip: buttons at 0 and 26, the list at 56 after a gap, then buttons at 160
  // and 186, which end at 212.
  for (int i = 0; i < 4; ++i) {
    if (i == 2) {
      // The height given to a drop-down list includes its opened part, so the extra 500 pixels are
      // room for the entries.
      if (!m_pages.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                          CRect(x, 0, x + kComboWidth, height + 500), this, IDC_TPLNAV_PAGES))
        return FALSE;
      m_pages.SetFont(CDC::StockFont(DEFAULT_GUI_FONT));
      x += kComboWidth + kGap;
    }
    // Set before Create, so that the first DrawItem already finds its picture.
    m_buttons[i].images = pictures ? &m_images : nullptr;
    m_buttons[i].image = i;
    if (!m_buttons[i].Create(buttons[i].text, WS_CHILD | WS_VISIBLE | (pictures ? BS_OWNERDRAW : BS_PUSHBUTTON),
                             CRect(x, 0, x + kButtonWidth, height), this, buttons[i].id))
      return FALSE;
    m_buttons[i].SetFont(CDC::StockFont(DEFAULT_GUI_FONT));
    x += kButtonWidth + (i == 1 ? kGap : 0);
  }
  return TRUE;
}

void CTplManagerNavigateToolBar::SelectPageData(uintptr_t data) {
  // The first match wins when several entries carry the same data.
  for (int i = 0; i < m_pages.GetCount(); ++i)
    if (m_pages.GetItemData(i) == data) {
      m_pages.SetCurSel(i);
      return;
    }
}

BOOL CTplManagerNavigateToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  if (!parent) return CWnd::OnCommand(wParam, lParam);
  const UINT id = LOWORD(wParam);
  if (id == IDC_TPLNAV_PAGES) {
    // Other notifications of the list end here and do not reach the parent.
    if (HIWORD(wParam) == CBN_SELCHANGE) {
      const int index = m_pages.GetCurSel();
      if (index >= 0) parent->SendMessage(WM_TPLNAV_NAVIGATE, 1, LPARAM(m_pages.GetItemData(index)));
    }
    return TRUE;
  }
  if (id == ID_TPLNAV_FIRST || id == ID_TPLNAV_PREVIOUS || id == ID_TPLNAV_NEXT || id == ID_TPLNAV_LAST) {
    // The zero lParam makes the click look like a menu command to the parent.
    if (HIWORD(wParam) == BN_CLICKED) parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CTplManagerNavigateToolBar::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void CTplManagerNavigateToolBar::CArrowButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* dc = draw->hDC;
  if (!dc || !images) return CButton::DrawItem(draw);
  const CRect r(draw->rcItem);
  const bool pressed = (draw->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
  // A raised edge, sunken while pressed.
  const COLORREF light = GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  const COLORREF dark = GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  dc->FillSolidRect(r.left, r.top, r.Width(), 1, light);
  dc->FillSolidRect(r.left, r.top, 1, r.Height(), light);
  dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, dark);
  dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), dark);
  const CSize size = images->GetImageSize();
  // Centred: a picture 16 pixels wide in a button of 26 starts 5 pixels from the left, or 6 while
  // pressed.
  CPoint at(r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2);
  if (pressed) at.Offset(1, 1);
  images->Draw(dc, image, at, ILD_TRANSPARENT);
}
