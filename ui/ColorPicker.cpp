/*
 * Runs the button side of the colour picker. A click opens a palette window that reports back by
 * messages; OnWndMsg takes those, updates the colour slot picked by the selection mode, and passes
 * them on to the containing window with this control's id. m_bActive spans the time from the click
 * to the closing message and keeps the arrow drawn as pushed. The geometry set when the window is
 * attached is shared by painting and by the text measurement.
 */
#include "ui/ColorPicker.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawHelpers.h"

IMPLEMENT_DYNCREATE(CColorPickerCtrl, CButton)

CColorPickerCtrl::CColorPickerCtrl()
    : m_crColourBk(GetSysColor(COLOR_BTNFACE)),
      m_crColourText(GetSysColor(COLOR_BTNTEXT)),
      m_strCustomText("Benutzerdefiniert") {}

CColorPickerCtrl::~CColorPickerCtrl() = default;

COLORREF CColorPickerCtrl::GetColor() const { return m_nSelectionMode == 1 ? m_crColourText : m_crColourBk; }

void CColorPickerCtrl::SetColor(COLORREF color) {
  if (m_nSelectionMode == 1)
    SetTextColor(color);
  else
    SetBackgroundColor(color);
}

void CColorPickerCtrl::SetBackgroundColor(COLORREF color) {
  m_crColourBk = color;
  // The colour may be set before the window exists, and then it is only stored. With a window,
  // RDW_UPDATENOW paints before the call returns, so the new colour shows before OnWndMsg notifies
  // the parent.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorPickerCtrl::SetTextColor(COLORREF color) {
  m_crColourText = color;
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorPickerCtrl::SetDefaultText(const char* text) { m_strDefaultText = text ? text : ""; }
void CColorPickerCtrl::SetCustomText(const char* text) { m_strCustomText = text ? text : ""; }

void CColorPickerCtrl::PreSubclassWindow() {
  // Without the owner-draw style Windows would paint a standard button and DrawItem would not be
  // called.
  ModifyStyle(0, BS_OWNERDRAW);
  CButton::PreSubclassWindow();
  SetWindowSize();
}

// Fixes the height from the system metrics and widens the control only if it is too narrow. With
// 2-pixel edges and 17-pixel scroll bar parts the arrow is 17 square, the height 21 and the least
// width 38. m_ArrowRect is taken from the client area after the move, so it matches the final
// size.
void CColorPickerCtrl::SetWindowSize() {
  const CSize edge(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  const int arrowWidth = std::max(GetSystemMetrics(SM_CXHTHUMB), 5 * edge.cx);
  const int arrowHeight = std::max(GetSystemMetrics(SM_CYVTHUMB), 5 * edge.cy);
  const int arrow = std::max(arrowWidth, arrowHeight);
  CRect rect;
  GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
  // parent's client area.
  if (CWnd* parent = GetParent(); parent && (GetStyle() & WS_CHILD)) parent->ScreenToClient(&rect);
  const int width = std::max(rect.Width(), 2 * edge.cx + 2 * arrow);
  rect.right = rect.left + width;
  rect.bottom = rect.top + arrow + 2 * edge.cy;
  MoveWindow(&rect);
  GetClientRect(&rect);
  m_ArrowRect = CRect(rect.right - arrow - edge.cx, rect.top + edge.cy, rect.right - edge.cx, rect.bottom - edge.cy);
}

// Takes the same edge and arrow off the client width as DrawItem does, so both must change
// together. A client width of 100 with 2-pixel edges and a 17-pixel arrow leaves 79; a text of 90
// pixels answers 11. Without a text, window or device context the answer is 0.
int CColorPickerCtrl::DefaultTextOverflowPx() {
  if (m_strDefaultText.empty() || !GetSafeHwnd()) return 0;
  const CSize edge(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  CRect room;
  GetClientRect(&room);
  room.DeflateRect(edge.cx, edge.cy);
  room.right -= m_ArrowRect.Width();
  CDC* dc = GetDC();
  if (!dc) return 0;
  CFont* oldFont = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  const CSize text = dc->GetTextExtent(m_strDefaultText);
  if (oldFont) dc->SelectObject(oldFont);
  ReleaseDC(dc);
  return std::max(0, int(text.cx) - room.Width());
}

void CColorPickerCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* dc = draw->hDC;
  CRect rect(draw->rcItem);
  UINT state = draw->itemState;
  const CSize edge(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  // The palette is a window of its own, so the button is no longer held down while it is open; the
  // flag keeps the arrow pushed.
  if (m_bActive) state |= ODS_SELECTED;
  UINT arrowState = DFCS_SCROLLDOWN;
  if (state & ODS_SELECTED) arrowState |= DFCS_PUSHED;
  if (state & ODS_DISABLED) arrowState |= DFCS_INACTIVE;
  CRect arrow = m_ArrowRect;
  DrawFrameControl(dc, &arrow, DFC_SCROLL, arrowState);
  DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT);
  rect.DeflateRect(edge.cx, edge.cy);
  rect.right -= m_ArrowRect.Width();
  dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
  // CLR_NONE leaves the field empty, CLR_DEFAULT shows the default text, if there is one, and
  // other values are drawn as a framed swatch.
  if (m_crColourBk != CLR_NONE) {
    if (m_crColourBk == CLR_DEFAULT) {
      if (!m_strDefaultText.empty()) {
        // In the dialog's font, as the other controls' texts.
        CFont* oldFont = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
        dc->SetBkMode(TRANSPARENT);
        if (state & ODS_DISABLED) {
          CRect shifted = rect;
          // A highlight copy one pixel down and right, with the shadow-coloured text drawn over
          // it, gives the engraved look of disabled text.
          shifted.OffsetRect(1, 1);
          dc->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
          dc->DrawText(m_strDefaultText, &shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
          dc->SetTextColor(GetSysColor(COLOR_3DSHADOW));
        } else {
          dc->SetTextColor(m_crColourText == CLR_DEFAULT ? RGB(0, 0, 0) : m_crColourText);
        }
        dc->DrawText(m_strDefaultText, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (oldFont) dc->SelectObject(oldFont);
      }
    } else {
      rect.DeflateRect(edge.cx, edge.cy);
      CPen pen(PS_SOLID, 1, RGB(21, 0, 0));
      CBrush fill(m_crColourBk);
      CPen* oldPen = dc->SelectObject(&pen);
      CBrush* oldBrush = dc->SelectObject(&fill);
      dc->Rectangle(&rect);
      dc->SelectObject(oldPen);
      dc->SelectObject(oldBrush);
    }
  }
  if (state & ODS_FOCUS) {
    rect.DeflateRect(1, 1);
    dc->DrawFocusRect(&rect);
  }
}

// Takes the button's own click notification here and answers TRUE, so it counts as handled; other
// notifications go to the base class.
BOOL CColorPickerCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    OnClicked();
    if (result) *result = 0;
    return TRUE;
  }
  return CButton::OnChildNotify(message, wParam, lParam, result);
}

void CColorPickerCtrl::OnClicked() {
  m_bActive = TRUE;
  Invalidate();
  CRect rect;
  GetWindowRect(&rect);
  // The palette deletes itself when it is done.
  new CColorPopup(CPoint(rect.left, rect.bottom), GetColor(), this,
                  m_strDefaultText.empty() ? nullptr : m_strDefaultText.c_str(),
                  m_strCustomText.empty() ? nullptr : m_strCustomText.c_str());
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_PICKER_DROPDOWN, GetColor(), GetDlgCtrlID());
}

BOOL CColorPickerCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* parent = GetParent();
  const auto color = COLORREF(wParam);
  const int id = GetDlgCtrlID();
  switch (message) {
    case WM_PICKER_SELCHANGE:
      // Without tracking, the colour pointed at is only reported to the parent and the stored one
      // stays as it was.
      if (m_bTrackSelection) SetColor(color);
      if (parent) parent->SendMessage(WM_PICKER_SELCHANGE, color, id);
      *result = 0;
      return TRUE;
    case WM_PICKER_SELENDOK:
    case WM_PICKER_SELENDCANCEL:
      m_bActive = FALSE;
      // On a cancel the palette sends the colour it was opened with, so this also undoes what
      // tracking had changed.
      SetColor(color);
      if (parent) parent->SendMessage(WM_PICKER_CLOSEUP, color, id);
      // The handler of the close-up message may have destroyed the parent's window, hence the
      // second test.
      if (parent && IsWindow(parent->m_hWnd)) parent->SendMessage(message, color, id);
      *result = 0;
      return TRUE;
    default:
      return CButton::OnWndMsg(message, wParam, lParam, result);
  }
}

void DDX_ColorPicker(CDataExchange* dx, int id, COLORREF& color) {
  const HWND hwnd = dx->PrepareCtrl(id);
  auto* picker = dynamic_cast<CColorPickerCtrl*>(CWnd::FromHandle(hwnd));
  // If the control is not attached to a CColorPickerCtrl, nothing is transferred and color keeps
  // its value.
  if (!picker) return;
  if (dx->m_bSaveAndValidate)
    color = picker->GetColor();
  else
    picker->SetColor(color);
}
