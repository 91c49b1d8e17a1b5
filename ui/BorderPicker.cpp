/*
 * Draws the pen samples and keeps the index of the chosen one. The constructor fills one table of
 * pens and rectangles, and painting, hit-testing and pen lookup all work on it, so a sample's
 * drawn place is also its click area. A click, an index or a matching pen changes only the index;
 * the pen itself is read back from the table.
 */
#include "ui/BorderPicker.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CBorderPickerCtrl, CStatic)

CBorderPickerCtrl::CBorderPickerCtrl() {
  struct Row {
    uint32_t style;
    int width;
    RECT rect;
  };
  static constexpr Row kRows[kEntries] = {
      {PS_NULL, 0, {10, 20, 50, 40}},        {PS_SOLID, 1, {10, 40, 50, 60}},
      {PS_DASH, 1, {10, 60, 50, 80}},        {PS_DOT, 1, {10, 80, 50, 100}},
      {PS_DASHDOT, 1, {10, 100, 50, 120}},   {PS_DASHDOTDOT, 1, {10, 120, 50, 140}},
      {PS_SOLID, 2, {60, 20, 100, 40}},      {PS_DASH, 2, {60, 40, 100, 60}},
      {PS_DOT, 2, {60, 60, 100, 80}},        {PS_DASHDOT, 2, {60, 80, 100, 100}},
      {PS_DASHDOTDOT, 2, {60, 100, 100, 120}}, {PS_SOLID, 3, {60, 120, 100, 140}},
  };
  for (int i = 0; i < kEntries; ++i)
    m_entries[i] = Entry{LOGPEN{kRows[i].style, POINT{kRows[i].width, 0}, RGB(0, 0, 0)}, kRows[i].rect};
}

void CBorderPickerCtrl::SetColor(COLORREF color) {
  for (Entry& e : m_entries) e.pen.lopnColor = color;
  // Before the window exists only the pens change, and the first paint shows the new colour.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CBorderPickerCtrl::SetSelected(int index) {
  // An index outside 0 to 11 becomes -1, for which GetSelectedBorder returns null.
  m_nSelected = index >= 0 && index < kEntries ? index : -1;
  if (m_hWnd) Invalidate();
}

void CBorderPickerCtrl::SelectBorder(LOGPEN pen) {
  m_nSelected = 0;
  for (int i = 0; i < kEntries; ++i)
    if (m_entries[i].pen.lopnStyle == pen.lopnStyle && m_entries[i].pen.lopnWidth.x == pen.lopnWidth.x) {
      m_nSelected = i;
      return;
    }
}

const LOGPEN* CBorderPickerCtrl::GetSelectedBorder() const {
  if (m_nSelected < 0 || m_nSelected >= kEntries) return nullptr;
  // Points into the control's own table, so a later SetColor shows through it.
  return &m_entries[m_nSelected].pen;
}

void CBorderPickerCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.SelectStockObject(WHITE_BRUSH);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  for (int i = 0; i < kEntries; ++i) {
    const Entry& e = m_entries[i];
    CRect r(e.rect);
    if (i == m_nSelected) {
      // A dotted black frame, filled white by the selected brush.
      CPen frame(PS_DOT, 1, RGB(0, 0, 0));
      CPen* old = dc.SelectObject(&frame);
      dc.Rectangle(&r);
      // The pen must leave the device context before its destructor deletes it.
      dc.SelectObject(old);
    }
    if (e.pen.lopnStyle == PS_NULL) {
      dc.SetTextColor(e.pen.lopnColor);
      dc.SetBkMode(TRANSPARENT);
      dc.DrawText("Keine", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      continue;
    }
    // Wide samples are one-pixel lines side by side, so that the dashes show.
    CPen pen(e.pen.lopnStyle, 1, e.pen.lopnColor);
    CPen* old = dc.SelectObject(&pen);
    const int middle = (r.top + r.bottom) / 2;
    // A width of 3 in the rectangle from y 120 to 140 gives lines at 130, 131 and 132.
    for (int k = 0; k < e.pen.lopnWidth.x; ++k) {
      dc.MoveTo(r.left, middle + k);
      dc.LineTo(r.right, middle + k);
    }
    dc.SelectObject(old);
  }
}

void CBorderPickerCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // PtInRect leaves out the right and bottom edges, so y = 40 in the left column belongs to the
  // second sample.
  for (int i = 0; i < kEntries; ++i)
    if (CRect(m_entries[i].rect).PtInRect(point)) {
      m_nSelected = i;
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      break;
    }
  CStatic::OnLButtonDown(flags, point);
}
