/*
 * Tries the visible rows from the top and then walks the columns from the row's left edge; the
 * first match wins.
 */
#include "ui/ListCellHit.h"

#include <algorithm>

int ListCellFromPoint(const CListCtrl& list, CPoint point, CRect* cell, int* column) {
  const bool report = (list.GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
  const int columns = report ? list.GetHeaderItemCount() : 1;
  const int top = list.GetTopIndex();
  // GetCountPerPage counts fully visible rows only, so this bound includes a partly visible one
  // below them. In an empty list it is -1 and no row is tried.
  const int last = std::min(top + list.GetCountPerPage(), list.GetItemCount() - 1);
  CRect client;
  list.GetClientRect(&client);
  for (int row = top; row <= last; ++row) {
    CRect icon, label, bounds;
    if (report) {
      list.GetItemRect(row, &bounds, LVIR_BOUNDS);
      if (!bounds.PtInRect(point)) continue;
    } else {
      list.GetItemRect(row, &icon, LVIR_ICON);
      list.GetItemRect(row, &label, LVIR_LABEL);
      const bool inIcon = icon.PtInRect(point);
      if (!inIcon && !label.PtInRect(point)) continue;
      bounds = inIcon ? icon : label;
    }
    int left = bounds.left;
    for (int c = 0; c < columns; ++c) {
      // Outside report view the one column reaches far past any client area.
      const int width = report ? list.GetColumnWidth(c) : 100000;
      // Both edges count, so a shared edge belongs to the left column: with widths 50 and 80 from
      // 0, x = 50 is column 0.
      if (point.x >= left && point.x <= left + width) {
        if (cell)
          *cell = report ? CRect(left, bounds.top, std::min(left + width, int(client.right)), bounds.bottom) : bounds;
        if (column) *column = c;
        return row;
      }
      left += width;
    }
  }
  return -1;
}
