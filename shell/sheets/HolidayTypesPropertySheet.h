#pragma once
// The editor of the day types, "Eigenschaften der Sondertage": page 1 lists every type
// with its day-cell format and creates, renames and removes holiday types; page 2 edits
// the format of the holiday names per special day kind and holiday type. All changes go
// to the holiday manager's edit copy; once every page that changed has applied, the
// sheet copies it into the main list and writes the types file.
#include <string>
#include <vector>

#include "platform/ui/PropertySheet.h"
#include "ui/ColorPicker.h"

class CHolidayType;
class CListBox;

constexpr UINT WM_HOLIDAYTYPES_PAGEAPPLIED = WM_USER + 1000;
constexpr UINT WM_HOLIDAYTYPES_PAGEMODIFIED = WM_USER + 1001;
constexpr UINT IDD_HOLIDAY_TYPES_PAGE1 = 6081;
constexpr UINT IDD_HOLIDAY_TYPES_PAGE2 = 6082;
constexpr UINT IDC_HOLIDAY_TYPE_NEW = 1480;
constexpr UINT IDC_HOLIDAY_TYPE_EDIT = 1481;
constexpr UINT IDC_HOLIDAY_TYPE_REMOVE = 1482;

// What both pages share: the type list, the font controls and the registration with
// the sheet.
class CHolidayTypesPageBase : public CPropertyPage {
  DECLARE_DYNAMIC(CHolidayTypesPageBase)

 public:
  CHolidayTypesPageBase(UINT templateId, int number);
  // The page's modified state; the sheet hears of it whatever the flag.
  void SetPageModified(bool modified);
  virtual void UpdateControls() = 0;
  CHolidayType* SelectedType() const;
  CListBox* TypeList() const;

  BOOL OnApply() override;
  void OnReset() override;

 protected:
  BOOL OnInitDialog() override;
  // Fills the list with the edit copy's types that `keep` accepts.
  void FillTypes(bool (*keep)(int typeClass));

  int m_nNumber;
  bool m_bFilling = false;
};

class CHolidayTypesPropertyPage1 : public CHolidayTypesPageBase {
  DECLARE_DYNAMIC(CHolidayTypesPropertyPage1)

 public:
  CHolidayTypesPropertyPage1();
  void UpdateControls() override;
  void OnNewType();
  void OnEditType();
  void OnRemoveType();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CColorPickerCtrl m_textColor;
  CColorPickerCtrl m_backColor;
};

class CHolidayTypesPropertyPage2 : public CHolidayTypesPageBase {
  DECLARE_DYNAMIC(CHolidayTypesPropertyPage2)

 public:
  CHolidayTypesPropertyPage2();
  void UpdateControls() override;
  BOOL OnSetActive() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CColorPickerCtrl m_textColor;
  int m_nShownType = -1;
};

class CHolidayTypesPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CHolidayTypesPropertySheet)

 public:
  CHolidayTypesPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT firstPage = 0);
  CHolidayTypesPropertySheet(const std::string& caption, CWnd* parent = nullptr, UINT firstPage = 0);

  bool IsSaved() const { return m_bSaved; }
  void OnPageModified(int page);
  // False when the types file could not be written (the user has been told).
  bool OnPageApplied(int page);
  CHolidayTypesPropertyPage1& GetPage1() { return m_page1; }
  CHolidayTypesPropertyPage2& GetPage2() { return m_page2; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void AddPages();
  CHolidayTypesPropertyPage1 m_page1;
  CHolidayTypesPropertyPage2 m_page2;
  std::vector<int> m_pending;
  bool m_bModified = false;
  bool m_bSaved = false;
};

namespace kv::shell {
// Writes the types file; the file layer tells a failure. True when written.
bool SaveHolidayTypesTold();
}  // namespace kv::shell
