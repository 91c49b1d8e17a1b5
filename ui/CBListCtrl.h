#pragma once
// A report list whose chosen columns are edited by picking a value from a drop-down list
// over the cell: the first click on a row selects it, a click on a drop-down cell of the
// focused row opens the list with the cell's text preselected, and the choice is written
// into the cell.
#include <string>
#include <vector>

#include "platform/ui/ListCtrl.h"

class CInPlaceList;

constexpr UINT IDC_INPLACE_LIST = 1000;

class CCBListCtrl : public CListCtrl {
 public:
  CCBListCtrl() = default;

  int HitTestEx(CPoint point, int* column) const;
  CInPlaceList* ShowInPlaceList(int item, int column, const std::vector<std::string>& choices,
                                const std::vector<DWORD>& choiceData, int selection);

  // Filled by the owner before use.
  std::vector<std::string> m_strList;
  std::vector<DWORD> m_dwaItems;
  std::vector<DWORD> m_dwaDropDownCols;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
