#pragma once
// The program's settings, "Einstellungen": one property sheet whose pages take their
// values over when the user confirms it ("Twain", "Benutzeroberfläche", "Projekt-Modus",
// "Kalender", "Bildmodus" and, in authoring mode, "Create template"; the first four are
// in shell/SetupPages.h). The page "Kalender" chooses the calendar year,
// the country and region whose holidays calendars show and the language of the calendar
// words, and edits the countries, regions and holidays behind them.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/settings/SetupPages.h"
#include "shell/settings/SetupTwainPage.h"
#include "shell/sheets/HolidayListCtrl.h"

class CBaseProject;
class CComboBox;
class CHolidayCountry;
class CHolidayRegion;

constexpr UINT IDS_SETUP_CAPTION = 31315;
constexpr UINT IDD_SETUP_HOLIDAYS = 6069;
constexpr UINT IDC_SETUP_YEAR = 1466;
constexpr UINT IDC_SETUP_YEAR_SPIN = 1467;
constexpr UINT IDC_SETUP_LANGUAGE = 1632;
constexpr UINT IDC_SETUP_COUNTRY = 1631;
constexpr UINT IDC_SETUP_COUNTRY_EDIT = 1473;
constexpr UINT IDC_SETUP_COUNTRY_DELETE = 1038;
constexpr UINT IDC_SETUP_REGION = 1470;
constexpr UINT IDC_SETUP_REGION_EDIT = 1471;
constexpr UINT IDC_SETUP_REGION_DELETE = 1035;
constexpr UINT IDC_SETUP_HOLIDAY_NEW = 1037;
constexpr UINT IDC_SETUP_HOLIDAY_DELETE = 1036;
constexpr UINT IDC_SETUP_HOLIDAY_TYPES = 1450;
constexpr UINT IDC_SETUP_HOLIDAY_UP = 1484;
constexpr UINT IDC_SETUP_HOLIDAY_DOWN = 1485;
constexpr UINT IDC_SETUP_HOLIDAYS = 1001;

class CSetupHolidaysPage : public CPropertyPage {
  DECLARE_DYNAMIC(CSetupHolidaysPage)

 public:
  CSetupHolidaysPage();

  bool IsYearChanged() const { return m_bYearChanged; }
  bool IsLanguageChanged() const { return m_bLanguageChanged; }
  bool AreHolidaysChanged() const { return m_bHolidaysChanged; }
  int GetYear() const { return m_nYear; }
  CHolidayListCtrl& GetHolidayList() { return m_holidays; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

  // The handlers of the buttons and lists; also reachable by their commands.
  void OnCountryChosen();
  void OnRegionChosen();
  void OnEditCountry();
  void OnDeleteCountry();
  void OnEditRegion();
  void OnDeleteRegion();
  void OnNewHoliday();
  void OnDeleteHoliday();
  void OnMoveHoliday(int step);
  void OnHolidayTypes();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CComboBox* Countries() const;
  CComboBox* Regions() const;
  CComboBox* Languages() const;
  CHolidayCountry* SelectedCountry() const;
  CHolidayRegion* SelectedRegion() const;
  void FillTypeEditor();
  void FillRegions(CHolidayCountry* country);
  void ShowHolidays(CHolidayRegion* region);
  void AppendHolidayRow(CHoliday* holiday, const COleDateTime& first, const COleDateTime& last);
  std::string TypeName(int typeId) const;
  void UpdateButtons();
  LRESULT OnDateChanged(int row, CHoliday* holiday);
  LRESULT OnEveryYearOff(CHoliday* holiday);

  CHolidayListCtrl m_holidays;
  CSpinButtonCtrl m_yearSpin;
  int m_nRegionId = -1;
  int m_nCountryId = -1;
  int m_nYear = 0;
  int m_nPrevCountry = -1;
  int m_nPrevRegion = -1;
  bool m_bYearChanged = false;
  bool m_bLanguageChanged = false;
  bool m_bHolidaysChanged = false;
  bool m_bFilling = false;
};

class CSetupPropSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CSetupPropSheet)

 public:
  CSetupPropSheet(UINT captionId, CWnd* parent = nullptr, UINT firstPage = 0);
  CSetupPropSheet(const std::string& caption, CWnd* parent = nullptr, UINT firstPage = 0);

  bool IsYearChanged() const { return m_holidaysPage.IsYearChanged(); }
  bool IsLanguageChanged() const { return m_holidaysPage.IsLanguageChanged(); }
  bool AreHolidaysChanged() const { return m_holidaysPage.AreHolidaysChanged(); }
  CSetupTwainPage& GetTwainPage() { return m_twainPage; }
  CSetupHolidaysPage& GetHolidaysPage() { return m_holidaysPage; }
  CSetupInterfacePage& GetInterfacePage() { return m_interfacePage; }
  CSetupEditProjPage& GetEditProjPage() { return m_editProjPage; }
  CSetupEditPicturePage& GetEditPicturePage() { return m_editPicturePage; }
  CSetupCreateTplPage& GetCreateTplPage() { return m_createTplPage; }
  // Before the sheet is shown: every page but `keep` and "Create template" leaves it.
  void KeepOnly(CPropertyPage& keep);
  // The place of a page in the sheet, -1 when it is not there.
  int IndexOf(const CPropertyPage& page) const;

 private:
  void AddPages();
  CSetupTwainPage m_twainPage;
  CSetupInterfacePage m_interfacePage;
  CSetupEditProjPage m_editProjPage;
  CSetupHolidaysPage m_holidaysPage;
  CSetupEditPicturePage m_editPicturePage;
  CSetupCreateTplPage m_createTplPage;
};

namespace kv::shell {
// The settings command (776) of the main window: opens the sheet.
bool RouteSetupCommand(UINT id, bool probe);
// Opens the sheet with only "Kalender" (and "Create template" in authoring mode); the
// result of the sheet.
intptr_t ShowCalendarSettings(CWnd* parent);
// The same with only "Projekt-Modus", for the layout editor's own settings entry.
intptr_t ShowEditorSettings(CWnd* parent);
// Without a region (or a year) chosen, the choice the page "Kalender" proposes is taken
// and stored: the current country, else the first, with the region the user's data name
// and, without one, the present year. False when a choice was there or the user's data
// name no region of that country.
bool ApplyProposedCalendarChoice();
// Calendars need a holiday year and country: without either the message `messageId` is
// shown and the sheet with only "Kalender" opens; left still without a choice, the
// proposed choice, else country 1, region 1 and the present year are taken. False when
// nothing was missing.
bool EnsureCalendarChoice(CWnd* parent, unsigned messageId);
// The start of a holiday made with "Neu": today's month and day in the shown year.
COleDateTime NewHolidayStart(int year, const COleDateTime& today);
// Every month calendar of the project builds its days again.
void RebuildMonthObjects(CBaseProject& project);
}  // namespace kv::shell
