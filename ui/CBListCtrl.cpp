/*
 * Adds cell editing through a drop-down list to a list control. A left click is resolved to row
 * and column by HitTestEx; if the row already had the focus and the column is a drop-down column,
 * ShowInPlaceList opens a list of choices over the cell. An edited text comes back as an
 * LVN_ENDLABELEDIT notification, which OnChildNotify writes into the cell.
 */
#include "ui/CBListCtrl.h"

#include <algorithm>

#include "platform/Text.h"
#include "ui/InPlaceEditors.h"

namespace {
constexpr int kNarrowestDropDownColumn = 10;
constexpr int kDroppedRows = 5;
}  // namespace

int CCBListCtrl::HitTestEx(CPoint point, int* column) const {
  int row = HitTest(point);
  if (column) *column = 0;
  // Outside report view there are no columns, so the plain hit test is enough and the column stays
  // 0.
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return row;
  const int top = GetTopIndex();
  const int bottom = std::min(top + GetCountPerPage(), GetItemCount());
  const int columns = GetHeaderItemCount();
  // The bound is inclusive to reach a row only partly visible below the full page: top 10 with 8
  // per page tests rows 10 to 18. A row past the end has no rectangle and is skipped.
  for (row = top; row <= bottom; ++row) {
    CRect rect;
    if (!GetItemRect(row, &rect, LVIR_BOUNDS) || !rect.PtInRect(point)) continue;
    int x = rect.left;
    for (int c = 0; c < columns; ++c) {
      const int width = GetColumnWidth(c);
      // Both edges count, so a shared border belongs to the left column: with widths 50 and 80
      // starting at 0, x = 50 is column 0.
      if (point.x >= x && point.x <= x + width) {
        if (column) *column = c;
        return row;
      }
      x += width;
    }
  }
  return -1;
}

// Returns null, with nothing left allocated, if the row cannot be shown, the column is invalid or
// narrower than 10 pixels, or the window cannot be created.
CInPlaceList* CCBListCtrl::ShowInPlaceList(int item, int column, const std::vector<std::string>& choices,
                                           const std::vector<DWORD>& choiceData, int selection) {
  if (!EnsureVisible(item, TRUE)) return nullptr;
  if (column < 0 || column >= GetHeaderItemCount() || GetColumnWidth(column) < kNarrowestDropDownColumn) return nullptr;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
  CRect rect, client;
  GetItemRect(item, &rect, LVIR_BOUNDS);
  GetClientRect(&client);
  // A column starting outside the client area is scrolled to its left edge. With offset 300 and
  // rect.left -50 the start is 250; the shift makes rect.left -300, and the list then begins at 4.
  if (offset + rect.left < 0 || offset + rect.left > client.right) {
    const int shift = offset + rect.left;
    Scroll(CSize(shift, 0));
    rect.left -= shift;
  }
  rect.left += offset + 4;
  rect.right = rect.left + GetColumnWidth(column) - 3;
  const int height = rect.Height();
  // A combo box's creation height includes its dropped part: a row of 16 gives 16 + 5 * 16 = 96.
  rect.bottom += kDroppedRows * height;
  if (rect.right > client.right) rect.right = client.right;

  auto* list = new CInPlaceList(item, column, choices, choiceData, selection);
  if (!list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DISABLENOSCROLL | CBS_DROPDOWNLIST, rect, this,
                    IDC_INPLACE_LIST)) {
    delete list;
    return nullptr;
  }
  // Index -1 addresses the closed field, which is made as tall as the row.
  list->SetItemHeight(-1, UINT(height));
  list->SetDroppedWidth(UINT(GetColumnWidth(column)));
  return list;
}

void CCBListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // Whether the row had the focus before this click: the toolkit's own handling of the
  // press focuses it at once.
  int column = 0;
  const int pressed = HitTestEx(point, &column);
  const bool wasFocused = pressed != -1 && (GetItemState(pressed, LVIS_FOCUSED) & LVIS_FOCUSED);
  CListCtrl::OnLButtonDown(flags, point);
  // Tested again because the base handling may have moved the rows. The list opens only if the
  // same row is still under the pointer.
  const int item = HitTestEx(point, &column);
  if (item == -1) return;
  if (std::find(m_dwaDropDownCols.begin(), m_dwaDropDownCols.end(), DWORD(column)) == m_dwaDropDownCols.end()) return;
  if (item != pressed || !wasFocused) {
    SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  if (!(GetStyle() & LVS_EDITLABELS)) return;
  const std::string text = GetItemText(item, column);
  // Stays -1, meaning no preselection, when the cell's text is not among the choices.
  int selection = -1;
  for (size_t i = 0; i < m_strList.size() && selection < 0; ++i)
    if (kv::EqualsNoCase(m_strList[i], text)) selection = int(i);
  ShowInPlaceList(item, column, m_strList, m_dwaItems, selection);
}

void CCBListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (GetFocus() != this) SetFocus();
  CListCtrl::OnHScroll(code, pos, bar);
}

void CCBListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (GetFocus() != this) SetFocus();
  CListCtrl::OnVScroll(code, pos, bar);
}

BOOL CCBListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ENDLABELEDIT) {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    // A null text means the edit was cancelled, and the cell keeps its content.
    if (info->item.pszText) SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText);
    if (result) *result = 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}
