/*
 * Adds a check to each row of a list box and keeps these checks in a vector that runs parallel to
 * the items. Mouse and space bar input goes through ToggleCheck, which changes the state by
 * SetCheck and then tells the parent; DrawItem reads the state back when the row is repainted.
 */
#include "platform/ui/CheckListBox.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

int CCheckListBox::AddString(const std::string& text) {
  const int index = CListBox::AddString(text);
  // The new item may land between others, so its check goes in at the same place. With A unchecked
  // and C checked, adding B at index 1 turns {0, 1} into {0, 0, 1}, and C keeps its check.
  if (index >= 0) m_checks.insert(m_checks.begin() + std::min<size_t>(size_t(index), m_checks.size()), 0);
  return index;
}

void CCheckListBox::ResetContent() {
  CListBox::ResetContent();
  m_checks.clear();
}

int CCheckListBox::GetCheck(int index) const {
  return index >= 0 && size_t(index) < m_checks.size() ? m_checks[size_t(index)] : 0;
}

// Sends no notice to the parent; an index out of range is ignored.
void CCheckListBox::SetCheck(int index, int check) {
  if (index < 0 || size_t(index) >= m_checks.size()) return;
  m_checks[size_t(index)] = check;
  CRect item;
  if (GetItemRect(index, &item) != LB_ERR) InvalidateRect(&item);
}

void CCheckListBox::ToggleCheck(int index) {
  if (index < 0 || size_t(index) >= m_checks.size()) return;
  SetCheck(index, m_checks[size_t(index)] ? 0 : 1);
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(GetDlgCtrlID()), CLBN_CHKCHANGE), LPARAM(m_hWnd));
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  // An itemID of -1 means there is no row to draw, as in an empty list.
  if (!draw || !draw->hDC || draw->itemID == UINT(-1) || int(draw->itemID) >= GetCount()) return;
  CDC* dc = draw->hDC;
  const int index = int(draw->itemID);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool enabled = IsWindowEnabled();
  const int saved = dc->SaveDC();
  CRect rect(draw->rcItem);
  dc->FillSolidRect(&rect, GetSysColor(selected && enabled ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // The box is a square as wide as the row is high: in a row 16 high starting at x = 0 the text
  // begins at 18.
  const CRect box(rect.left, rect.top, rect.left + rect.Height(), rect.bottom);
  DrawCheckIndicator(dc, box, GetCheck(index) != 0);
  CRect text(rect.left + rect.Height() + 2, rect.top, rect.right, rect.bottom);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  dc->DrawText(GetText(index), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  dc->RestoreDC(saved);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = UINT(kItemHeight);
}

BOOL CCheckListBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_LBUTTONDOWN && IsWindowEnabled()) {
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    BOOL outside = FALSE;
    const int index = int(ItemFromPoint(point, outside));
    CRect item;
    // Uses the same square as DrawItem: in that row x = 15 toggles and x = 16 does not. The click
    // still goes on to the base class below.
    if (!outside && GetItemRect(index, &item) != LB_ERR && point.x < item.left + item.Height()) ToggleCheck(index);
  } else if (message == WM_KEYDOWN && wParam == VK_SPACE && IsWindowEnabled()) {
    // Without a selection the index is negative and ToggleCheck does nothing. The key ends here
    // and does not reach the list box.
    ToggleCheck(GetCurSel());
    if (result) *result = 0;
    return TRUE;
  }
  return CListBox::OnWndMsg(message, wParam, lParam, result);
}
