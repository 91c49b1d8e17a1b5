/*
 * Paints a row of text panes along the bottom of a parent window. Texts and widths sit in two
 * vectors of equal length, sized at construction, and painting walks both from left to right.
 * Widths start at 0, so no pane shows before SetPaneWidths. The setters also work without a window
 * and then just store.
 */
#include "ui/PaneStatusBar.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CPaneStatusBar, CWnd)

BOOL CPaneStatusBar::Create(CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  CRect rect;
  parent->GetClientRect(&rect);
  rect.top = rect.bottom - GetBarHeight();
  return CWnd::Create(AfxRegisterWndClass(0, 0, GetSysColor(COLOR_BTNFACE)), "", WS_CHILD | WS_VISIBLE, rect, parent,
                      id);
}

int CPaneStatusBar::GetBarHeight() const { return 20; }

void CPaneStatusBar::SetPaneText(int index, const std::string& text) {
  // Unchanged text returns early and saves a repaint; new text is painted within the call.
  if (index < 0 || index >= GetPaneCount() || m_texts[size_t(index)] == text) return;
  m_texts[size_t(index)] = text;
  if (GetSafeHwnd()) {
    Invalidate();
    UpdateWindow();
  }
}

std::string CPaneStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetPaneCount() ? m_texts[size_t(index)] : std::string();
}

void CPaneStatusBar::SetPaneWidths(const std::vector<int>& widths) {
  // Panes without a given width get 0 and disappear; surplus widths are ignored.
  for (size_t i = 0; i < m_widths.size(); ++i) m_widths[i] = i < widths.size() ? widths[i] : 0;
  if (GetSafeHwnd()) Invalidate();
}

void CPaneStatusBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  CFont* oldFont = dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  int left = client.left;
  for (size_t i = 0; i < m_texts.size(); ++i) {
    // A width of 100 from 0 gives a pane from 2 to 98; a width of 4 or less draws nothing.
    CRect pane(left + 2, client.top + 2, left + m_widths[i] - 2, client.bottom - 1);
    left += m_widths[i];
    if (pane.Width() <= 0) continue;
    DrawEdge(&dc, &pane, BDR_SUNKENOUTER, BF_RECT);
    CRect text = pane;
    text.DeflateRect(3, 1);
    dc.DrawText(m_texts[i], &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SelectObject(oldFont);
}
