/*
 * Draws the classic 3-D look, mostly by filling strips one pixel wide. Ring paints one ring of an
 * edge and shrinks its rectangle by the sides drawn. DrawEdge nests an outer and an inner ring
 * this way, and DrawFrameControl asks it for the rectangle left over and fills that with the face,
 * arrow or tick. The check indicator goes to the Qt style instead, and DrawState writes text.
 * Rectangles exclude their right and bottom, so the last column is at right - 1.
 */
#include "platform/ui/DrawHelpers.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/ui/Wnd.h"

namespace {

// One ring of an edge: top and left in `tl`, right and bottom in `br`.
void Ring(CDC* dc, RECT& r, COLORREF tl, COLORREF br, UINT sides) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  if (sides & BF_TOP) dc->FillSolidRect(r.left, r.top, w, 1, tl);
  if (sides & BF_LEFT) dc->FillSolidRect(r.left, r.top, 1, h, tl);
  // Drawn after top and left, so the corners at top right and bottom left take `br`.
  if (sides & BF_BOTTOM) dc->FillSolidRect(r.left, r.bottom - 1, w, 1, br);
  if (sides & BF_RIGHT) dc->FillSolidRect(r.right - 1, r.top, 1, h, br);
  // Only the drawn sides move in: (0, 0, 10, 10) becomes (1, 1, 9, 9) with BF_RECT, but (0, 1, 10,
  // 10) with BF_TOP alone.
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

}  // namespace

BOOL DrawEdge(CDC* dc, RECT* rect, UINT edge, UINT flags) {
  if (!dc || !rect) return FALSE;
  // A copy, because the caller's rectangle may change only with BF_ADJUST. Two rings on all sides
  // leave 16 by 16 of 20 by 20.
  RECT r = *rect;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  const UINT sides = flags & BF_RECT;
  if (flags & (BF_FLAT | BF_MONO)) {
    const COLORREF c = (flags & BF_MONO) ? dark : shadow;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) Ring(dc, r, c, c, sides);
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) Ring(dc, r, (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_3DFACE), (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_3DFACE), sides);
  } else {
    // When a ring has both its raised and its sunken flag, raised wins.
    if (edge & BDR_RAISEDOUTER) Ring(dc, r, light, dark, sides);
    else if (edge & BDR_SUNKENOUTER) Ring(dc, r, shadow, hi, sides);
    if (edge & BDR_RAISEDINNER) Ring(dc, r, hi, shadow, sides);
    else if (edge & BDR_SUNKENINNER) Ring(dc, r, dark, light, sides);
  }
  if (flags & BF_MIDDLE) dc->FillSolidRect(&r, GetSysColor(COLOR_3DFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(CDC* dc, RECT* rect, UINT type, UINT state) {
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  const bool pushed = state & DFCS_PUSHED;
  const bool inactive = state & DFCS_INACTIVE;
  if (type == DFC_SCROLL || (type == DFC_BUTTON && (state & DFCS_BUTTONPUSH))) {
    if (state & DFCS_FLAT)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_FLAT);
    else if (pushed)
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_FLAT);
    else
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    dc->FillSolidRect(&r, GetSysColor(COLOR_3DFACE));
    if (type != DFC_SCROLL) return TRUE;
    // A solid arrow in the middle, one pixel lower and to the right when pushed.
    const int w = r.right - r.left, h = r.bottom - r.top;
    // In a field of 12 by 12 the size is 4: an up arrow then has rows 1, 3, 5 and 7 pixels wide,
    // from cy - 2 to cy + 1. Tiny fields still get two rows.
    const int size = std::max(2, std::min(w, h) / 3);
    int cx = r.left + w / 2 + (pushed ? 1 : 0), cy = r.top + h / 2 + (pushed ? 1 : 0);
    const UINT dir = state & 0xF;
    const COLORREF color = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    for (int i = 0; i < size; ++i) {
      switch (dir) {
        case DFCS_SCROLLUP: dc->FillSolidRect(cx - i, cy - size / 2 + i, 2 * i + 1, 1, color); break;
        case DFCS_SCROLLLEFT: dc->FillSolidRect(cx - size / 2 + i, cy - i, 1, 2 * i + 1, color); break;
        case DFCS_SCROLLRIGHT: dc->FillSolidRect(cx + size / 2 - i, cy - i, 1, 2 * i + 1, color); break;
        // Down runs the widths backwards, 7, 5, 3, 1 for a size of 4, and also serves values not
        // listed above, such as DFCS_SCROLLCOMBOBOX.
        default: dc->FillSolidRect(cx - (size - 1 - i), cy - size / 2 + i, 2 * (size - 1 - i) + 1, 1, color); break;
      }
    }
    return TRUE;
  }
  if (type == DFC_BUTTON) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    dc->FillSolidRect(&r, inactive || pushed ? GetSysColor(COLOR_3DFACE) : GetSysColor(COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
      const COLORREF c = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
      // The mark is seven columns wide, so it begins three pixels left of the middle.
      const int x = r.left + (r.right - r.left) / 2 - 3, y = r.top + (r.bottom - r.top) / 2;
      for (int i = 0; i < 7; ++i) dc->FillSolidRect(x + i, i < 2 ? y + i : y + 2 - (i - 2) + 1, 1, 3, c);
    }
    return TRUE;
  }
  return FALSE;
}

void DrawCheckIndicator(CDC* dc, const RECT& cell, bool checked) {
  if (!dc) return;
  RECT r = cell;
  // The style measures its indicator in pixels, so the cell is converted before centring: in a
  // cell 20 pixels wide, an indicator of 14 begins 3 pixels in.
  dc->LPtoDP(&r);
  dc->DrawWithPainter([&](QPainter& p) {
    QStyle* style = QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight);
    QStyleOptionButton option;
    option.rect = QRect(r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - h) / 2, w, h);
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p);
  });
}

void Draw3dRect(CDC* dc, const RECT* rect, COLORREF tl, COLORREF br) {
  // Ring shrinks the rectangle it is given, so it gets a copy.
  RECT r = *rect;
  Ring(dc, r, tl, br, BF_RECT);
}

int FrameRect(CDC* dc, const RECT* rect, CBrush* brush) {
  if (!dc || !rect || !brush) return 0;
  const CRect r(*rect);
  if (r.IsRectEmpty()) return 0;
  CRect edge(r.left, r.top, r.right, r.top + 1);
  dc->FillRect(&edge, brush);
  edge = CRect(r.left, r.bottom - 1, r.right, r.bottom);
  dc->FillRect(&edge, brush);
  edge = CRect(r.left, r.top, r.left + 1, r.bottom);
  dc->FillRect(&edge, brush);
  edge = CRect(r.right - 1, r.top, r.right, r.bottom);
  dc->FillRect(&edge, brush);
  return 1;
}

BOOL DrawState(CDC* dc, POINT pos, SIZE size, std::string_view text, UINT flags) {
  if (!dc) return FALSE;
  const UINT kind = flags & 0x000F;
  if (kind != DST_TEXT && kind != DST_PREFIXTEXT) return FALSE;
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0u);
  // Measured only when both are 0; a size of (0, 10) is taken as given.
  if (size.cx == 0 && size.cy == 0) {
    CRect measure(0, 0, 0, 0);
    dc->DrawText(text, &measure, format | DT_CALCRECT);
    size = CSize(measure.Width(), measure.Height());
  }
  // An opaque background would let the second pass wipe out the highlight drawn by the first.
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->GetTextColor();
  auto put = [&](int dx, int dy) {
    CRect box(pos.x + dx, pos.y + dy, pos.x + dx + size.cx, pos.y + dy + size.cy);
    dc->DrawText(text, &box, format);
  };
  if (flags & DSS_DISABLED) {
    dc->SetTextColor(GetSysColor(COLOR_3DHIGHLIGHT));
    put(1, 1);
    dc->SetTextColor(GetSysColor(COLOR_3DSHADOW));
  }
  put(0, 0);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  return TRUE;
}

void GradientFillRect(CDC* dc, const RECT& rect, COLORREF start, COLORREF end, bool vertical) {
  if (!dc) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const int steps = vertical ? height : width;
  if (width <= 0 || height <= 0) return;
  const auto channel = [&](int shift, int j) {
    const int a = int((start >> shift) & 0xFF), b = int((end >> shift) & 0xFF);
    // Dividing by steps - 1 makes the last step reach `end` exactly: from 0 to 255 in 6 steps, j =
    // 2 gives 102 and j = 5 gives 255. A single step would divide by zero, hence the lower limit
    // of 1, and shows `start`.
    return unsigned(a + (b - a) * j / std::max(steps - 1, 1)) << shift;
  };
  for (int j = 0; j < steps; ++j) {
    const COLORREF color = channel(0, j) | channel(8, j) | channel(16, j);
    if (vertical)
      dc->FillSolidRect(rect.left, rect.top + j, width, 1, color);
    else
      dc->FillSolidRect(rect.left + j, rect.top, 1, height, color);
  }
}
