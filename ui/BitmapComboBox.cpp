/*
 * Paints a combo box by hand. The name, rectangles, colours and font are plain settings that the
 * drawing code reads, so they should be in place before the control is attached or created.
 * OnPaint draws the closed face from the bitmaps, while DrawItem draws list entries and the text
 * field. The mouse handlers only switch the pressed flag and have the button repainted; opening
 * the list is left to the base class.
 */
#include "ui/BitmapComboBox.h"

#include <cstring>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

// The rest of the font description stays zero, which leaves size and weight to the system's
// defaults.
CBitmapComboBox::CBitmapComboBox(UINT textFormat, COLORREF textColor) : m_crText(textColor), m_nTextFormat(textFormat) {
  std::strcpy(m_lf.lfFaceName, "Arial");
}

CBitmapComboBox::~CBitmapComboBox() = default;

// SetBitmapName has to come first. A name "combo" loads "combo" and "combobutton". FALSE can also
// mean that the window was attached but the button bitmap is missing.
BOOL CBitmapComboBox::SubclassBitmapCombo(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  return LoadBitmaps(m_strBitmapName, m_strBitmapName + "button");
}

std::unique_ptr<CBitmap> CBitmapComboBox::LoadDIBResource(const std::string& name) {
  return kv::LoadBitmapResource(name);
}

BOOL CBitmapComboBox::LoadBitmaps(const std::string& backgroundName, const std::string& buttonName) {
  m_bmpBackground = LoadDIBResource(backgroundName);
  m_bmpButton = LoadDIBResource(buttonName);
  // Only the button decides the result; without a background OnPaint just skips that part.
  return m_bmpButton != nullptr;
}

void CBitmapComboBox::SetRects(RECT background, RECT text, RECT button) {
  m_rcBackground = background;
  m_rcText = text;
  m_rcButton = button;
}

void CBitmapComboBox::SetColors(COLORREF background, COLORREF focusItem, COLORREF selectedItem) {
  m_crBackground = background;
  m_crFocusItem = focusItem;
  m_crSelectedItem = selectedItem;
}

int CBitmapComboBox::OnCreate(LPCREATESTRUCT cs) {
  if (CComboBox::OnCreate(cs) == -1) return -1;
  // Keeps the parent's painting from covering the edit child.
  ModifyStyle(0, WS_CLIPCHILDREN);
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    child->SetWindowPos(nullptr, m_rcText.left, m_rcText.top, m_rcText.Width(), m_rcText.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
    m_hEdit = child->GetSafeHwnd();
    // Held as a member because WM_SETFONT is posted and handled later, and a window does not take
    // ownership of the font it is given.
    m_editFont = std::make_unique<CFont>();
    m_editFont->CreateFontIndirect(&m_lf);
    child->PostMessage(WM_SETFONT, WPARAM(m_editFont.get()), FALSE);
  }
  return 0;
}

void CBitmapComboBox::OnDestroy() {
  CComboBox::OnDestroy();
  m_bmpButton.reset();
  m_bmpBackground.reset();
  m_editFont.reset();
}

void CBitmapComboBox::OnPaint() {
  CPaintDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  if (m_bmpBackground) {
    CBitmap* old = mem.SelectObject(m_bmpBackground.get());
    const CSize size = m_bmpBackground->GetSize();
    dc.BitBlt(m_rcBackground.left, m_rcBackground.top, size.cx, size.cy, &mem, 0, 0, SRCCOPY);
    // A bitmap must not stay selected when its device context goes away, so the old one is put
    // back.
    mem.SelectObject(old);
  }
  // Covers the background bitmap in the text area, which also wipes the previous text.
  dc.FillSolidRect(&m_rcText, m_crBackground);
  const int selected = GetCurSel();
  if (selected != CB_ERR) {
    CFont font;
    font.CreateFontIndirect(&m_lf);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    CRect r = m_rcText;
    dc.DrawText(GetLBText(selected), &r, m_nTextFormat);
    // The font is local and must be out of the device context before it is destroyed.
    dc.SelectObject(oldFont);
  }
  if (m_bmpButton) {
    // For a button 16 wide, the normal face is copied from x = 0 and the pressed one from x = 16.
    CBitmap* old = mem.SelectObject(m_bmpButton.get());
    dc.BitBlt(m_rcButton.left, m_rcButton.top, m_rcButton.Width(), m_rcButton.Height(), &mem,
              m_bButtonPressed ? m_rcButton.Width() : 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
}

void CBitmapComboBox::RepaintButton() {
  InvalidateRect(&m_rcButton, FALSE);
  // Paints at once instead of waiting for the next paint message, so the button follows the mouse
  // directly.
  UpdateWindow();
}

// The button is repainted before the base class handles the click. A click outside both the button
// and the text area is swallowed.
void CBitmapComboBox::OnLButtonDown(UINT flags, CPoint point) {
  if (m_rcButton.PtInRect(point)) {
    m_bButtonPressed = TRUE;
    RepaintButton();
    CComboBox::OnLButtonDown(flags, point);
  } else if (m_rcText.PtInRect(point)) {
    CComboBox::OnLButtonDown(flags, point);
  }
}

void CBitmapComboBox::OnLButtonUp(UINT flags, CPoint point) {
  // Released wherever the pointer is, even if it has left the button.
  m_bButtonPressed = FALSE;
  RepaintButton();
  CComboBox::OnLButtonUp(flags, point);
}

void CBitmapComboBox::OnMouseMove(UINT flags, CPoint point) {
  // An exact comparison: with Ctrl or Shift held as well, the flags differ and the pressed state
  // stays as it was.
  if (flags == MK_LBUTTON) {
    m_bButtonPressed = m_rcButton.PtInRect(point);
    RepaintButton();
  }
  CComboBox::OnMouseMove(flags, point);
}

// The range covers the colour requests of all child control types. A null brush paints nothing, so
// the face drawn here shows behind the children.
BOOL CBitmapComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    if (result) *result = LRESULT(CDC::StockBrush(NULL_BRUSH));
    return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CBitmapComboBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* dc = draw->hDC;
  if (!dc) return;
  // Selection wins over focus when an item has both.
  const COLORREF fill = (draw->itemState & ODS_SELECTED) ? m_crSelectedItem
                        : (draw->itemState & ODS_FOCUS)  ? m_crFocusItem
                                                         : m_crBackground;
  const bool dropped = GetDroppedState();
  CRect r;
  if (dropped) {
    r = draw->rcItem;
    // Extends the row to whichever reaches further right, the background or the button.
    r.right = std::max(m_rcBackground.right, m_rcButton.right);
    r.bottom += 1;
  } else {
    r = m_rcText;
  }
  dc->FillSolidRect(&r, fill);
  // An itemID of -1 means no item; the area is then only filled.
  if (GetCount() > 0 && int(draw->itemID) >= 0) {
    CFont font;
    font.CreateFontIndirect(&m_lf);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_crText);
    dc->DrawText(GetLBText(int(draw->itemID)), &r, m_nTextFormat);
    dc->SelectObject(old);
  }
  // The closed field lies over the painted face, which has to show again around it. The
  // toolkit may be painting now, so the face is repainted with the next paint.
  if (!dropped) Invalidate();
}

void CBitmapComboBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  measure->CtlType = ODT_COMBOBOX;
  measure->CtlID = UINT(GetDlgCtrlID());
  measure->itemWidth = UINT(m_rcBackground.Width());
  // Item -1 stands for the closed field. With a background 30 high it gets 24, while list rows
  // take the height of the text area.
  measure->itemHeight = UINT(int(measure->itemID) == -1 ? m_rcBackground.Height() - 6 : m_rcText.Height());
}
