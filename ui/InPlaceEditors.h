#pragma once
// Short-lived editors that a list control places over one of its cells: a drop-down list
// of choices, a month calendar and the colour popup. Each reports the result as the
// list's end-of-label-edit notification (LVN_ENDLABELEDIT with an NMLVDISPINFO; a null
// text when cancelled) once it loses the focus, then closes and deletes itself: the
// owner creates it with `new` and never deletes it.
#include <string>
#include <vector>

#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MonthCalCtrl.h"
#include "ui/ColorPopup.h"

// The text of a committed colour edit; it marks the commit and carries nothing else.
constexpr char kColorPickerText[] = "color picker";

class CInPlaceList : public CComboBox {
 public:
  CInPlaceList(int item, int subItem, const std::vector<std::string>& items, const std::vector<DWORD>& itemData,
               int initialSelection);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnKillFocus(CWnd* newWnd) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override { delete this; }

 private:
  int m_iItem;
  int m_iSubItem;
  std::vector<std::string> m_lstItems;
  std::vector<DWORD> m_lstItemData;
  int m_nSel;
  BOOL m_bESC = FALSE;
};

class CInPlaceCalendar : public CMonthCalCtrl {
 public:
  CInPlaceCalendar(int item, int subItem) : m_iItem(item), m_iSubItem(subItem) {}

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* newWnd) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override { delete this; }

 private:
  int m_iItem;
  int m_iSubItem;
  BOOL m_bESC = TRUE;  // only a day the user chose commits
};

class CInPlaceColorPicker : public CColorPopup {
 public:
  CInPlaceColorPicker(int& item, int& subItem, COLORREF& color);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* newWnd) override;

 private:
  int m_iItem;
  int m_iSubItem;
  BOOL m_bESC = FALSE;
};
