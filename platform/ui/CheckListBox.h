#pragma once
// A list box with a check box before every item (owner-drawn, LBS_OWNERDRAWFIXED with
// LBS_HASSTRINGS in the template). A click on an item's box or the space bar on the
// focused item toggles its check; the parent then gets WM_COMMAND with CLBN_CHKCHANGE.
// The item data stays the caller's.
#include <string>
#include <vector>

#include "platform/ui/ListBox.h"

constexpr UINT CLBN_CHKCHANGE = 40;

class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)

 public:
  static constexpr int kItemHeight = 16;

  // These keep the checks in step with the items.
  int AddString(const std::string& text);
  void ResetContent();
  int GetCheck(int index) const;
  void SetCheck(int index, int check);
  // Toggles the check as a click on its box does, and tells the parent.
  void ToggleCheck(int index);

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::vector<int> m_checks;
};
