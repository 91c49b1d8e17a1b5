/*
 * Runs the holiday settings page and the settings sheet that owns it, and gives the rest of the
 * program its entry points for calendar and editor settings. Choosing a country fills the regions,
 * choosing a region fills the holidays, and each list entry carries the address of the record it
 * shows. Edits go straight into the manager's editable country list; OnApply then copies the
 * countries, stores year, language and choice, and rebuilds the months of an open project. While
 * m_bFilling is set, control messages caused by the page's own filling are ignored. The entry
 * points at the end run the sheet, or make a choice without it.
 */
#include "shell/settings/SetupPropSheet.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "albums/UserMgr.h"
#include "calendar/DrawMonth.h"
#include "calendar/Holiday.h"
#include "calendar/HolidayCountry.h"
#include "calendar/HolidayManager.h"
#include "calendar/HolidayRegion.h"
#include "calendar/HolidayType.h"
#include "calendar/KVDictionary.h"
#include "document/BaseProject.h"
#include "document/ProductServices.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ImageList.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/app/SelectionScreens.h"
#include "shell/editing/TemplatesView.h"
#include "shell/sheets/HolidayNameDialogs.h"
#include "shell/sheets/HolidayTypesPropertySheet.h"

IMPLEMENT_DYNAMIC(CSetupHolidaysPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CSetupPropSheet, CPropertySheet)

namespace {

constexpr unsigned kIdsNewRegion = 148;
constexpr unsigned kIdsColumnName = 149;
constexpr unsigned kIdsColumnFrom = 150;
constexpr unsigned kIdsColumnTo = 151;
constexpr unsigned kIdsNewHoliday = 152;
constexpr unsigned kIdsColumnType = 396;
constexpr unsigned kIdsColumnEveryYear = 406;
constexpr unsigned kIdsAskDeleteRegion = 522;
constexpr unsigned kIdsNewCountry = 541;
constexpr unsigned kIdsAskDeleteCountry = 542;
constexpr unsigned kIdsLastCountry = 544;
constexpr unsigned kIdsLastRegion = 545;
constexpr unsigned kIdsNoCountry = 556;
constexpr unsigned kIdsHolidayTypesCaption = 598;
constexpr unsigned kIdsProtectedHoliday = 658;
constexpr unsigned kIdsProtectedCountry = 659;
constexpr unsigned kIdsProtectedRegion = 660;
constexpr unsigned kIdsColumnShown = 662;
const kv::StringEntry kSetupStrings[] = {
    {IDS_SETUP_CAPTION, "Einstellungen"},
    {kIdsNewRegion, "<neues Gebiet>"},
    {kIdsColumnName, "Name"},
    {kIdsColumnFrom, "Ab"},
    {kIdsColumnTo, "Bis"},
    {kIdsNewHoliday, "<Neuer Feiertag>"},
    {kIdsColumnType, "Tages-Art"},
    {kIdsColumnEveryYear, "jedes Jahr"},
    {kIdsAskDeleteRegion, "Die Region '%s' wird nun gelöscht. Sind Sie sicher?"},
    {kIdsNewCountry, "<neues Land>"},
    {kIdsAskDeleteCountry, "Sie sind gerade dabei %s aus der Liste der Länder zu löschen. Sind Sie sicher?"},
    {kIdsLastCountry, "Es ist nicht möglich alle Länder zu löschen."},
    {kIdsLastRegion, "Es ist nicht möglich alle Regionen eines Landes zu löschen."},
    {kIdsNoCountry, "Keine"},
    {kIdsHolidayTypesCaption, "Eigenschaften der Sondertage"},
    {kIdsProtectedCountry, "Vordefinierte Länder können nicht geändert und auch nicht gelöscht werden."},
    {kIdsProtectedRegion, "Vordefinierte Regionen können nicht geändert und auch nicht gelöscht werden."},
    {kIdsColumnShown, "anzeigen"},
};
// The registrar makes these texts available to kv::LoadString under their ids; the page reads its
// column headings, placeholder entries and questions that way.
const kv::StringRegistrar kSetupStringRegistrar(kSetupStrings);

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;

// Positions and sizes are dialog units. For the drop-down lists the height covers the opened list
// too, hence 150 for a control that looks one line high. UDS_NOTHOUSANDS matters for reading the
// year back: with a separator the field could hold "2.025", which atoi reads as 2, and OnCommand
// would ignore it as below 100. LVS_NOSORTHEADER keeps the headings from acting as buttons, as the
// rows follow the region's own order.
const DialogTemplate kHolidaysTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    330,
    226,
    "Kalender",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "BUTTON", "Jahr", 7, 4, 90, 30, kGroup},
        {IDC_SETUP_YEAR, "EDIT", "", 13, 15, 60, 13, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_SETUP_YEAR_SPIN, UPDOWN_CLASS, "", 73, 15, 10, 13,
         UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
        {0xFFFF, "BUTTON", "Sprache", 103, 4, 220, 30, kGroup},
        {IDC_SETUP_LANGUAGE, "COMBOBOX", "", 109, 15, 208, 100, kDropList},
        {0xFFFF, "BUTTON", "Feiertage", 7, 38, 316, 182, kGroup},
        {0xFFFF, "STATIC", "Land:", 13, 52, 30, 8, kLabel},
        {IDC_SETUP_COUNTRY, "COMBOBOX", "", 45, 50, 150, 150, kDropList},
        {IDC_SETUP_COUNTRY_EDIT, "BUTTON", "Bearbeiten", 203, 49, 55, 14, kPush},
        {IDC_SETUP_COUNTRY_DELETE, "BUTTON", "Löschen", 262, 49, 55, 14, kPush},
        {0xFFFF, "STATIC", "Gebiet:", 13, 70, 30, 8, kLabel},
        {IDC_SETUP_REGION, "COMBOBOX", "", 45, 68, 150, 150, kDropList},
        {IDC_SETUP_REGION_EDIT, "BUTTON", "Bearbeiten", 203, 67, 55, 14, kPush},
        {IDC_SETUP_REGION_DELETE, "BUTTON", "Löschen", 262, 67, 55, 14, kPush},
        {0xFFFF, "STATIC", "Feiertage:", 13, 87, 60, 8, kLabel},
        {IDC_SETUP_HOLIDAYS, WC_LISTVIEW, "", 13, 97, 304, 98,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_ALIGNLEFT | LVS_NOSORTHEADER |
             WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_SETUP_HOLIDAY_NEW, "BUTTON", "Neu", 13, 200, 40, 14, kPush},
        {IDC_SETUP_HOLIDAY_DELETE, "BUTTON", "Löschen", 57, 200, 40, 14, kPush},
        {IDC_SETUP_HOLIDAY_TYPES, "BUTTON", "Tages-Arten", 101, 200, 56, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {IDC_SETUP_HOLIDAY_UP, "BUTTON", "nach vorne", 211, 200, 50, 14, kPush},
        {IDC_SETUP_HOLIDAY_DOWN, "BUTTON", "nach hinten", 265, 200, 52, 14, kPush},
    }};
const kv::DialogTemplateRegistration kHolidaysRegistration(IDD_SETUP_HOLIDAYS, kHolidaysTemplate);

// Item data of the closing "new" entries; a country or region entry carries its record.
constexpr uintptr_t kNewEntry = 2;
// Both markers share the item data with real addresses, so they must be values no record can have:
// 0 is the null pointer and 2 is no suitably aligned address for such an object.
constexpr uintptr_t kNoCountry = 0;
// The positions of "Bundesland" and "B_Bundesland" among a user's fields.
constexpr int kUserRegionField = 13;
constexpr int kUserBusinessRegionField = 27;

// Authoring mode lifts the protection of predefined countries, regions and holidays, marks new
// countries and regions as predefined, and adds the template page to the sheet.
bool Authoring() { return kv::GetProductServices().IsAuthoringMode(); }

// The result can be null, so callers test it before use and the page still opens without a
// manager, with empty lists.
CHolidayManager* Holidays() { return CHolidayManager::Instance(); }

// The "new" entry, "Keine" or no selection: no record.
template <class T>
T* RecordOf(const CComboBox* list) {
  // A missing list is treated like one without a selection. The caller names the record type T,
  // and nothing checks it: the country list must be read as countries and the region list as
  // regions, as SelectedCountry and SelectedRegion do.
  const int row = list ? list->GetCurSel() : -1;
  if (row < 0) return nullptr;
  const uintptr_t data = list->GetItemData(row);
  return data == kNewEntry || data == kNoCountry ? nullptr : reinterpret_cast<T*>(data);
}

// After deleting the entry at `row`: the entry now there, or the one above when that is
// the closing "new" entry.
int RowAfterDelete(const CComboBox* list, int row) {
  // Call this once the entry is gone, since it works on the new count. With A, B and "new",
  // deleting B (row 1) leaves "new" at row 1, so the result is 0; deleting A (row 0) leaves B
  // there, so 0 stays. If only "new" is left, its own row 0 is returned.
  const int count = list->GetCount();
  if (row >= count) row = count - 1;
  if (row >= 0 && list->GetItemData(row) == kNewEntry && row > 0) --row;
  return row;
}

// The region of `country` that the user's data name ("Bundesland" of "Meine Daten", else
// of the business address); null when neither is listed.
const CHolidayRegion* UsersRegion(const CHolidayCountry& country) {
  const CUserMgr* users = CUserMgr::GetInstance();
  const CUser* user = users ? users->GetCurrentUser() : nullptr;
  if (!user) return nullptr;
  // The first field that matches wins, and a filled field that matches no region does not end the
  // search: the business field is tried next. Names are compared trimmed and without regard to
  // case, so " bayern " finds "Bayern". The returned region still belongs to `country`.
  for (int position : {kUserRegionField, kUserBusinessRegionField}) {
    const std::string name = kv::Trim(user->GetFieldValueAt(position));
    if (name.empty()) continue;
    for (const auto& region : country.regions)
      if (kv::EqualsNoCase(region->GetName(), name)) return region.get();
  }
  return nullptr;
}

// Without a region chosen before, the one the user's data name is proposed; -1 when
// neither is listed.
int UsersRegionRow(const CHolidayCountry& country, CComboBox& regions) {
  // Rows are matched by record address, not by name, so `regions` must already be filled from this
  // same country object. FillRegions therefore calls this after its loop.
  const CHolidayRegion* region = UsersRegion(country);
  if (!region) return -1;
  for (int row = 0; row < regions.GetCount(); ++row)
    if (regions.GetItemData(row) == uintptr_t(region)) return row;
  return -1;
}

}  // namespace

// ---- page ---------------------------------------------------------------------------

CSetupHolidaysPage::CSetupHolidaysPage() : CPropertyPage(IDD_SETUP_HOLIDAYS) {
  // The page starts from the manager's current choice, with -1 standing for "none". A year of -1
  // becomes the present year, so the year field has a usable value from the start.
  CHolidayManager* holidays = Holidays();
  m_nCountryId = holidays ? holidays->GetCurrentCountryId() : -1;
  m_nRegionId = holidays ? holidays->GetCurrentRegionId() : -1;
  m_nYear = holidays && holidays->GetCurrentYear() != -1 ? holidays->GetCurrentYear()
                                                          : COleDateTime::GetCurrentTime().GetYear();
}

// The controls are looked up at each call and exist only once the page has its window; the
// constructor therefore keeps ids, and OnInitDialog turns them into selected rows.
CComboBox* CSetupHolidaysPage::Countries() const { return static_cast<CComboBox*>(GetDlgItem(int(IDC_SETUP_COUNTRY))); }
CComboBox* CSetupHolidaysPage::Regions() const { return static_cast<CComboBox*>(GetDlgItem(int(IDC_SETUP_REGION))); }
CComboBox* CSetupHolidaysPage::Languages() const {
  return static_cast<CComboBox*>(GetDlgItem(int(IDC_SETUP_LANGUAGE)));
}
CHolidayCountry* CSetupHolidaysPage::SelectedCountry() const { return RecordOf<CHolidayCountry>(Countries()); }
CHolidayRegion* CSetupHolidaysPage::SelectedRegion() const { return RecordOf<CHolidayRegion>(Regions()); }

void CSetupHolidaysPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_SETUP_YEAR, m_nYear);
  // The same limits, 100 to 9999, are set on the spin control and checked in OnCommand; change
  // them in all three places together.
  DDV_MinMaxInt(dx, m_nYear, 100, 9999);
}

// Fills the choices offered in the type column. `items` and `values` run in parallel: the name at
// position i belongs to the type id at position i, so both must be extended together. The column's
// entry has to be in m_columnEdits already, otherwise nothing happens. OnInitDialog calls this
// first, and OnHolidayTypes again after the types were saved.
void CSetupHolidaysPage::FillTypeEditor() {
  tCOLUMN_EDIT_INFO* typeEdit = nullptr;
  for (tCOLUMN_EDIT_INFO& edit : m_holidays.m_columnEdits)
    if (edit.column == CHolidayListCtrl::kType) typeEdit = &edit;
  if (!typeEdit) return;
  typeEdit->items.clear();
  typeEdit->values.clear();
  CHolidayManager* holidays = Holidays();
  if (!holidays) return;
  for (const auto& type : holidays->GetTypes(false).items) {
    // Placeholder and cell types are left out of the choices, so a user cannot give them to a
    // holiday here. TypeName still shows their names if a holiday has one.
    if (type->GetClass() == kTypeClassPlaceholder || type->GetClass() == kTypeClassCell) continue;
    typeEdit->items.push_back(type->GetName());
    typeEdit->values.push_back(DWORD(type->GetId()));
  }
}

BOOL CSetupHolidaysPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Filling sends change messages of its own, for example EN_CHANGE when the year is written. The
  // flag keeps OnCommand and OnNotify from taking them for input by the user.
  m_bFilling = true;
  m_holidays.SubclassDlgItem(IDC_SETUP_HOLIDAYS, this);
  m_holidays.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_holidays.InsertColumn(0, kv::LoadString(kIdsColumnName), LVCFMT_LEFT, 100);
  m_holidays.InsertColumn(1, kv::LoadString(kIdsColumnFrom), LVCFMT_LEFT, 70);
  m_holidays.InsertColumn(2, kv::LoadString(kIdsColumnTo), LVCFMT_LEFT, 70);
  m_holidays.InsertColumn(3, kv::LoadString(kIdsColumnEveryYear), LVCFMT_CENTER, 60);
  m_holidays.InsertColumn(4, kv::LoadString(kIdsColumnType), LVCFMT_LEFT, 70);
  m_holidays.InsertColumn(5, kv::LoadString(kIdsColumnShown), LVCFMT_CENTER, 60);
  m_holidays.m_columnEdits.clear();
  // Columns 1 to 5 get an editor of the list control. Column 0, the name, is not among them, as
  // the list view edits it itself through LVS_EDITLABELS.
  for (int column = 1; column <= 5; ++column) m_holidays.m_columnEdits.push_back(tCOLUMN_EDIT_INFO{column, {}, {}});
  if (CHolidayManager* holidays = Holidays()) holidays->CopyTypes(false);
  FillTypeEditor();

  m_yearSpin.SubclassDlgItem(IDC_SETUP_YEAR_SPIN, this);
  // The template does not ask for an automatic buddy, so the spin control has to be tied to the
  // year field by hand before its range and position are set.
  m_yearSpin.SetBuddy(GetDlgItem(int(IDC_SETUP_YEAR)));
  m_yearSpin.SetRange32(100, 9999);
  SetDlgItemText(IDC_SETUP_YEAR, std::to_string(m_nYear));
  m_yearSpin.SetPos32(m_nYear);

  CComboBox* countries = Countries();
  int chosen = -1;
  if (CHolidayManager* holidays = Holidays()) {
    // This call comes before the loop because the entries keep the addresses of the records in
    // GetCountries(true), the list in which the page makes its changes.
    holidays->CopyCountries(false);
    for (const auto& country : holidays->GetCountries(true).items) {
      const int row = countries->AddString(country->GetName());
      countries->SetItemData(row, uintptr_t(country.get()));
      if (country->GetId() == m_nCountryId) chosen = row;
    }
  }
  countries->SetItemData(countries->AddString(kv::LoadString(kIdsNewCountry)), kNewEntry);
  // The closing "new" entry is always counted, so more than one entry means at least one real
  // country. With none, `chosen` stays -1 and OnCountryChosen empties the regions and holidays.
  if (chosen < 0 && countries->GetCount() > 1) chosen = 0;
  countries->SetCurSel(chosen);
  m_bFilling = false;
  // Selecting a row from code sends no CBN_SELCHANGE, so the handler is called directly. It fills
  // the regions, and through them the holidays.
  OnCountryChosen();

  m_bFilling = true;
  CComboBox* languages = Languages();
  int language = -1;
  if (CKVDictionaryMgr* words = CKVDictionaryMgr::Instance())
    for (const auto& dictionary : words->GetDictionaries()) {
      const int row = languages->AddString(dictionary->GetName());
      languages->SetItemData(row, uintptr_t(dictionary.get()));
      if (dictionary.get() == words->GetCurrentDictionary()) language = row;
    }
  // Unlike the country list, this one has no "new" entry, so the first language is proposed only
  // when at least two are listed; a single one that is not current leaves the list without a
  // selection.
  if (language < 0 && languages->GetCount() > 1) language = 0;
  languages->SetCurSel(language);
  // The template creates this button without WS_VISIBLE, so it appears only through this call.
  if (CWnd* types = GetDlgItem(int(IDC_SETUP_HOLIDAY_TYPES))) types->ShowWindow(SW_SHOW);
  m_bFilling = false;
  UpdateButtons();
  return TRUE;
}

// Brings the buttons in line with the selection. A "new" or "Keine" entry has no record and counts
// as nothing selected, so with "Keine" as region no holiday can be added. The button for day types
// is not in the table and stays enabled. Call this after each change of a selection or of the
// rows.
void CSetupHolidaysPage::UpdateButtons() {
  const bool country = SelectedCountry() != nullptr;
  const bool region = SelectedRegion() != nullptr;
  const bool row = m_holidays.GetNextItem(-1, LVNI_SELECTED) >= 0;
  const std::pair<UINT, bool> states[] = {
      {IDC_SETUP_COUNTRY_EDIT, country}, {IDC_SETUP_COUNTRY_DELETE, country}, {IDC_SETUP_REGION_EDIT, region},
      {IDC_SETUP_REGION_DELETE, region}, {IDC_SETUP_HOLIDAY_NEW, region},     {IDC_SETUP_HOLIDAY_DELETE, row},
      {IDC_SETUP_HOLIDAY_UP, row},       {IDC_SETUP_HOLIDAY_DOWN, row},
  };
  for (const auto& [id, on] : states)
    if (CWnd* button = GetDlgItem(int(id))) button->EnableWindow(on);
}

void CSetupHolidaysPage::OnCountryChosen() {
  CComboBox* countries = Countries();
  const int row = countries->GetCurSel();
  // Choosing the same row again must not refill the regions, as that would lose the region
  // selected there. Code that puts another country at the same row has to reset m_nPrevCountry
  // first, as OnDeleteCountry does.
  if (row == m_nPrevCountry && row >= 0) return;
  if (row < 0) {
    Regions()->ResetContent();
    m_holidays.DeleteAllItems();
  } else {
    SetModified(TRUE);
    const uintptr_t data = countries->GetItemData(row);
    if (data == kNewEntry) {
      // Picking "new" asks for a name first. On cancel the former row is selected again; regions
      // and holidays were not touched, so they still fit it.
      CHolidayCountryDialog dialog(nullptr);
      CHolidayManager* holidays = Holidays();
      if (dialog.DoModal() != IDOK || !holidays) {
        countries->SetCurSel(m_nPrevCountry);
        UpdateButtons();
        return;
      }
      auto country = std::make_unique<CHolidayCountry>();
      country->SetId(holidays->GetNextCountryId(true));
      country->SetName(dialog.m_strName);
      country->SetSysCountry(Authoring());
      // The address is taken before the move, since `country` is empty afterwards. The list owns
      // records through smart pointers, so its growth moves only the pointers, and the addresses
      // in the entries stay valid.
      CHolidayCountry* raw = country.get();
      holidays->GetCountries(true).items.push_back(std::move(country));
      // Inserting at the row of "new" pushes that entry down, so it stays last. With A, B and
      // "new" at row 2, the new country gets row 2 and "new" goes to row 3.
      const int inserted = countries->InsertString(row, raw->GetName());
      countries->SetItemData(inserted, uintptr_t(raw));
      countries->SetCurSel(inserted);
      // This second pass runs the normal path for the country just inserted. It ends there because
      // the row now carries a record instead of the "new" marker.
      OnCountryChosen();
      // A country without regions lists only the "new" entry, so selecting row 0 at once asks for
      // the name of its first region. If the user cancels, m_nPrevRegion is -1 from FillRegions
      // and no region is selected.
      if (Regions()->GetCount() > 0) {
        Regions()->SetCurSel(0);
        OnRegionChosen();
      }
      return;
    }
    // The remembered region belongs to the country shown first. Once a country has been shown and
    // another is picked, it is dropped, so an equal region id in the other country is not
    // preselected.
    if (m_nPrevCountry >= 0) m_nRegionId = -1;
    FillRegions(data == kNoCountry ? nullptr : reinterpret_cast<CHolidayCountry*>(data));
  }
  m_nPrevCountry = row;
  UpdateButtons();
}

// Rebuilds the region list and picks one entry in this order: the remembered region, the one the
// user's data name, then the first real one. A null country gives the single entry "Keine". The
// selected row is then passed to OnRegionChosen, which shows its holidays.
void CSetupHolidaysPage::FillRegions(CHolidayCountry* country) {
  CComboBox* regions = Regions();
  regions->ResetContent();
  // The old row refers to the former list. Without this reset, cancelling a new region could
  // select a row that means something else, or that no longer exists.
  m_nPrevRegion = -1;
  int chosen = -1;
  if (!country) {
    regions->SetItemData(regions->AddString(kv::LoadString(kIdsNoCountry)), kNoCountry);
    chosen = 0;
  } else {
    for (const auto& region : country->regions) {
      const int row = regions->AddString(region->GetName());
      regions->SetItemData(row, uintptr_t(region.get()));
      if (region->GetId() == m_nRegionId) chosen = row;
    }
    regions->SetItemData(regions->AddString(kv::LoadString(kIdsNewRegion)), kNewEntry);
    if (chosen < 0) chosen = UsersRegionRow(*country, *regions);
    if (chosen < 0 && regions->GetCount() > 1) chosen = 0;
  }
  regions->SetCurSel(chosen);
  OnRegionChosen();
}

// Works like OnCountryChosen, but also runs for an unchanged row: after a deletion the same row
// can hold a different region, and its holidays must be shown.
void CSetupHolidaysPage::OnRegionChosen() {
  CComboBox* regions = Regions();
  const int row = regions->GetCurSel();
  if (row < 0) {
    m_holidays.DeleteAllItems();
  } else {
    SetModified(TRUE);
    const uintptr_t data = regions->GetItemData(row);
    if (data == kNewEntry) {
      CHolidayRegionDialog dialog(nullptr);
      CHolidayCountry* country = SelectedCountry();
      CHolidayManager* holidays = Holidays();
      if (dialog.DoModal() != IDOK || !country || !holidays) {
        regions->SetCurSel(m_nPrevRegion);
        // With no earlier region to return to, the holiday rows are removed, so the list does not
        // show holidays while no region is selected.
        if (m_nPrevRegion < 0) m_holidays.DeleteAllItems();
        UpdateButtons();
        return;
      }
      auto region = std::make_unique<CHolidayRegion>();
      region->SetId(holidays->GetNextRegionId(country));
      region->SetName(dialog.m_strName);
      region->SetSysRegion(Authoring());
      CHolidayRegion* raw = region.get();
      country->regions.push_back(std::move(region));
      const int inserted = regions->InsertString(row, raw->GetName());
      regions->SetItemData(inserted, uintptr_t(raw));
      regions->SetCurSel(inserted);
      // Runs once more for the inserted region, which takes the normal path to ShowHolidays and
      // records its row as the one to return to.
      OnRegionChosen();
      return;
    }
    ShowHolidays(data == kNoCountry ? nullptr : reinterpret_cast<CHolidayRegion*>(data));
  }
  m_nPrevRegion = row;
  UpdateButtons();
}

std::string CSetupHolidaysPage::TypeName(int typeId) const {
  CHolidayManager* holidays = Holidays();
  if (!holidays) return {};
  // An id that is not found falls back to the name of the first type, so the cell is not left
  // blank; only without a manager or any type is the result empty.
  if (const CHolidayType* type = holidays->FindType(typeId, false)) return type->GetName();
  const auto& types = holidays->GetTypes(false).items;
  return types.empty() ? std::string() : types.front()->GetName();
}

// The row keeps the holiday's address as item data. The region owns the holiday, so the row must
// be removed before the holiday is.
void CSetupHolidaysPage::AppendHolidayRow(CHoliday* holiday, const COleDateTime& first, const COleDateTime& last) {
  const int row = m_holidays.InsertItem(m_holidays.GetItemCount(), holiday->GetName());
  m_holidays.SetItemData(row, uintptr_t(holiday));
  m_holidays.FillRow(row, first, last, TypeName(holiday->GetType()));
}

// Lists the region's holidays that have dates in m_nYear, in the region's order; a null region
// leaves the list empty. Since others are skipped, a row number is no index into the region: if
// the second of three holidays has no dates that year, the third stands at row 1.
void CSetupHolidaysPage::ShowHolidays(CHolidayRegion* region) {
  // The former flag is put back rather than cleared, as a caller may be filling the page itself
  // and still need it set.
  const bool filling = m_bFilling;
  m_bFilling = true;
  m_holidays.DeleteAllItems();
  if (region)
    for (const auto& holiday : region->GetHolidays()) {
      COleDateTime first, last;
      if (!holiday->GetDatesForYear(m_nYear, first, last)) continue;
      AppendHolidayRow(holiday.get(), first, last);
    }
  m_bFilling = filling;
}

void CSetupHolidaysPage::OnEditCountry() {
  CComboBox* countries = Countries();
  CHolidayCountry* country = SelectedCountry();
  if (!country) return;
  if (country->IsSysCountry() && !Authoring()) {
    kv::ShowMessage(kIdsProtectedCountry, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  CHolidayCountryDialog dialog(nullptr);
  // The country's name is put into the dialog before it opens, so the user edits the present name.
  // A cancelled dialog leaves record and list as they were.
  dialog.m_strName = country->GetName();
  if (dialog.DoModal() != IDOK) return;
  country->SetName(dialog.m_strName);
  const int row = countries->GetCurSel();
  m_bFilling = true;
  // A combo box cannot change the text of an entry, so the entry is deleted and inserted again at
  // the same row with the same record. Deleting also loses the selection, which is why it is set
  // afterwards. The row number stays the same, so m_nPrevCountry remains right.
  countries->DeleteString(row);
  countries->SetItemData(countries->InsertString(row, country->GetName()), uintptr_t(country));
  countries->SetCurSel(row);
  m_bFilling = false;
  SetModified(TRUE);
}

void CSetupHolidaysPage::OnEditRegion() {
  CComboBox* regions = Regions();
  CHolidayRegion* region = SelectedRegion();
  if (!region) return;
  if (region->IsSysRegion() && !Authoring()) {
    kv::ShowMessage(kIdsProtectedRegion, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  CHolidayRegionDialog dialog(nullptr);
  dialog.m_strName = region->GetName();
  if (dialog.DoModal() != IDOK) return;
  region->SetName(dialog.m_strName);
  const int row = regions->GetCurSel();
  m_bFilling = true;
  // The entry is replaced at its own row for the new name, as for a country. The holidays shown
  // still belong to this region and need no refresh.
  regions->DeleteString(row);
  regions->SetItemData(regions->InsertString(row, region->GetName()), uintptr_t(region));
  regions->SetCurSel(row);
  m_bFilling = false;
  SetModified(TRUE);
}

void CSetupHolidaysPage::OnDeleteRegion() {
  CComboBox* regions = Regions();
  CHolidayCountry* country = SelectedCountry();
  CHolidayRegion* region = SelectedRegion();
  if (!country || !region) return;
  // A country keeps at least one region, and this is tested before the protection and the
  // question, so the user is not asked about a deletion that cannot happen.
  if (country->regions.size() <= 1) {
    kv::ShowMessage(kIdsLastRegion, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  if (region->IsSysRegion() && !Authoring()) {
    kv::ShowMessage(kIdsProtectedRegion, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  if (kv::ShowMessage(kv::Format(kv::LoadString(kIdsAskDeleteRegion).c_str(), region->GetName().c_str()),
                      kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return;
  // The remembered id is cleared while `region` can still be read; the erase below frees the
  // record.
  if (region->GetId() == m_nRegionId) m_nRegionId = -1;
  const int row = regions->GetCurSel();
  // The rows hold addresses of holidays that this region owns, so they have to go before the
  // region is erased.
  m_holidays.DeleteAllItems();
  auto& list = country->regions;
  list.erase(std::remove_if(list.begin(), list.end(), [region](const auto& r) { return r.get() == region; }),
             list.end());
  regions->DeleteString(row);
  regions->SetCurSel(RowAfterDelete(regions, row));
  OnRegionChosen();
}

void CSetupHolidaysPage::OnDeleteCountry() {
  CComboBox* countries = Countries();
  CHolidayCountry* country = SelectedCountry();
  CHolidayManager* holidays = Holidays();
  if (!country || !holidays) return;
  auto& list = holidays->GetCountries(true).items;
  if (list.size() <= 1) {
    kv::ShowMessage(kIdsLastCountry, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  if (country->IsSysCountry() && !Authoring()) {
    kv::ShowMessage(kIdsProtectedCountry, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  if (kv::ShowMessage(kv::Format(kv::LoadString(kIdsAskDeleteCountry).c_str(), country->GetName().c_str()),
                      kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDNO)
    return;
  // As with a region, the id is compared before the erase, after which `country` no longer points
  // to anything.
  if (country->GetId() == m_nCountryId) m_nCountryId = -1;
  const int row = countries->GetCurSel();
  // Holidays and regions on screen point into the country about to be freed. Both lists are
  // therefore emptied before the record goes.
  m_holidays.DeleteAllItems();
  Regions()->ResetContent();
  list.erase(std::remove_if(list.begin(), list.end(), [country](const auto& c) { return c.get() == country; }),
             list.end());
  countries->DeleteString(row);
  // If the first of two countries is deleted, the second moves up to the same row 0. Without this
  // reset OnCountryChosen would see an unchanged row, return early and leave the region list
  // empty.
  m_nPrevCountry = -1;
  countries->SetCurSel(RowAfterDelete(countries, row));
  OnCountryChosen();
}

// Adds a holiday to the selected region on today's day and month in the shown year, so its row
// fits the list at once. Its type is school holidays and its name a placeholder, which the user
// can overwrite right away because the label editor is opened.
void CSetupHolidaysPage::OnNewHoliday() {
  CHolidayRegion* region = SelectedRegion();
  if (!region) return;
  auto holiday = std::make_unique<CHoliday>();
  holiday->SetStartDate(kv::shell::NewHolidayStart(m_nYear, COleDateTime::GetCurrentTime()));
  holiday->SetType(kDayTypeSchoolHolidays);
  holiday->SetName(kv::LoadString(kIdsNewHoliday));
  CHoliday* raw = holiday.get();
  region->AddHoliday(std::move(holiday));
  const bool filling = m_bFilling;
  // The flag covers only the insertion. It is restored before the row is selected, so that
  // selection is handled like one made by the user.
  m_bFilling = true;
  const COleDateTime start = raw->GetStartDate();
  // Without an end date the holiday lasts one day, and the start is shown as both "Ab" and "Bis".
  AppendHolidayRow(raw, start, raw->GetEndDate() ? *raw->GetEndDate() : start);
  m_bFilling = filling;
  const int row = m_holidays.GetItemCount() - 1;
  m_holidays.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_holidays.EditLabel(row);
  m_bHolidaysChanged = true;
  SetModified(TRUE);
  UpdateButtons();
}

void CSetupHolidaysPage::OnDeleteHoliday() {
  const int row = m_holidays.GetNextItem(-1, LVNI_SELECTED);
  CHoliday* holiday = m_holidays.GetHoliday(row);
  CHolidayRegion* region = SelectedRegion();
  if (!holiday || !region) return;
  if (holiday->IsSysHoliday() && !Authoring()) {
    kv::ShowMessage(kIdsProtectedHoliday, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // The row goes first, as it carries the holiday's address; the erase below then frees the
  // holiday itself.
  m_holidays.DeleteItem(row);
  auto& list = region->GetHolidays();
  list.erase(std::remove_if(list.begin(), list.end(), [holiday](const auto& h) { return h.get() == holiday; }),
             list.end());
  SetModified(TRUE);
  m_bHolidaysChanged = true;
  UpdateButtons();
}

// Moves the selected holiday one place in the region's list; `step` is -1 for up and 1 for down.
// The position is searched by address because rows and list indexes can differ. At either end
// nothing happens: with three holidays, index 2 plus 1 gives 3, which is outside.
void CSetupHolidaysPage::OnMoveHoliday(int step) {
  const int row = m_holidays.GetNextItem(-1, LVNI_SELECTED);
  CHoliday* holiday = m_holidays.GetHoliday(row);
  CHolidayRegion* region = SelectedRegion();
  if (!holiday || !region) return;
  auto& list = region->GetHolidays();
  const auto at = std::find_if(list.begin(), list.end(), [holiday](const auto& h) { return h.get() == holiday; });
  if (at == list.end()) return;
  const auto index = at - list.begin();
  const auto target = index + step;
  if (target < 0 || target >= decltype(target)(list.size())) return;
  std::swap(list[size_t(index)], list[size_t(target)]);
  // Showing the list again deletes all rows and with them the selection, so the loop below finds
  // the moved holiday by its address and selects it. The user can press the button repeatedly.
  ShowHolidays(region);
  for (int i = 0; i < m_holidays.GetItemCount(); ++i)
    if (m_holidays.GetHoliday(i) == holiday) {
      m_holidays.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_holidays.EnsureVisible(i, FALSE);
    }
  SetModified(TRUE);
  UpdateButtons();
}

void CSetupHolidaysPage::OnHolidayTypes() {
  // Dialogs opened from the sheet take no parent: they are then owned by the sheet that
  // runs (a parent would hand them to the main window, which the sheet has disabled).
  CHolidayTypesPropertySheet sheet(kIdsHolidayTypesCaption, nullptr, 0);
  sheet.DoModal();
  // A sheet closed without saving changes nothing here. After saving, the choices of the type
  // column are read again, as names may have been added or changed.
  if (!sheet.IsSaved()) return;
  SetModified(TRUE);
  FillTypeEditor();
}

// Answers the list after a date was edited: 1 without a holiday, 2 if it recurs every year, 3 if
// the shown year lies within its span, and 0 once its row was removed. With 2024 shown, a holiday
// from 2023 to 2025 gives 3, while one moved to 2026 loses its row. Only the row goes; the region
// keeps the holiday.
LRESULT CSetupHolidaysPage::OnDateChanged(int row, CHoliday* holiday) {
  if (!holiday) return 1;
  if (holiday->IsEveryYear()) return 2;
  const int first = holiday->GetStartDate().GetYear();
  const int last = holiday->GetEndDate() ? holiday->GetEndDate()->GetYear() : first;
  if (m_nYear >= first && m_nYear <= last) return 3;
  m_holidays.DeleteItem(row);
  return 0;
}

// A holiday that no longer recurs is tied to the shown year, otherwise it could vanish from the
// list. With 2025 shown, one stored as 24 December 2019 becomes 24 December 2025. The answer is 1
// without a holiday, 2 if it still recurs, and 0 otherwise.
LRESULT CSetupHolidaysPage::OnEveryYearOff(CHoliday* holiday) {
  if (!holiday) return 1;
  if (holiday->IsEveryYear()) return 2;
  const COleDateTime start = holiday->GetStartDate();
  const COleDateTime movedStart(m_nYear, start.GetMonth(), start.GetDay(), 0, 0, 0);
  std::optional<COleDateTime> movedEnd;
  if (holiday->GetEndDate())
    movedEnd = COleDateTime(m_nYear, holiday->GetEndDate()->GetMonth(), holiday->GetEndDate()->GetDay(), 0, 0, 0);
  // A 29 February the year lacks stays where it was: no invalid date is stored.
  if (!movedStart.IsValid() || (movedEnd && !movedEnd->IsValid())) return 0;
  holiday->ClearEndDate();
  holiday->SetStartDate(movedStart);
  if (movedEnd) holiday->SetEndDate(*movedEnd);
  return 0;
}

// Answers the private messages of the holiday list, which learns the shown year and reports edits
// this way. The answer goes back through `result`, and TRUE says the message is done; others go to
// the base class.
BOOL CSetupHolidaysPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (message) {
    case WM_HOLIDAYLIST_GETYEAR: answer = m_nYear; break;
    case WM_HOLIDAYLIST_DATECHANGED: answer = OnDateChanged(int(wParam), reinterpret_cast<CHoliday*>(lParam)); break;
    case WM_HOLIDAYLIST_EVERYYEAROFF: answer = OnEveryYearOff(reinterpret_cast<CHoliday*>(lParam)); break;
    default: return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

BOOL CSetupHolidaysPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling) return CPropertyPage::OnCommand(wParam, lParam);
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case IDC_SETUP_COUNTRY: OnCountryChosen(); return TRUE;
      case IDC_SETUP_REGION: OnRegionChosen(); return TRUE;
      case IDC_SETUP_LANGUAGE: SetModified(TRUE); return TRUE;
      default: break;
    }
  }
  if (id == IDC_SETUP_YEAR && code == EN_CHANGE) {
    const std::string text = GetDlgItemText(IDC_SETUP_YEAR);
    const int year = std::atoi(text.c_str());
    // The field changes with each key, so unfinished years arrive here. Typing 2025 gives 2 and
    // 20, which are ignored, then 202 and 2025, which are both taken and shown. An ignored text
    // leaves m_nYear at the last valid year.
    if (year < 100 || year > 9999) return TRUE;
    m_nYear = year;
    SetModified(TRUE);
    ShowHolidays(SelectedRegion());
    UpdateButtons();
    return TRUE;
  }
  if (id == IDC_SETUP_HOLIDAYS && code == HLN_EDITED) {
    m_bHolidaysChanged = true;
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_SETUP_COUNTRY_EDIT: OnEditCountry(); return TRUE;
      case IDC_SETUP_COUNTRY_DELETE: OnDeleteCountry(); return TRUE;
      case IDC_SETUP_REGION_EDIT: OnEditRegion(); return TRUE;
      case IDC_SETUP_REGION_DELETE: OnDeleteRegion(); return TRUE;
      case IDC_SETUP_HOLIDAY_NEW: OnNewHoliday(); return TRUE;
      case IDC_SETUP_HOLIDAY_DELETE: OnDeleteHoliday(); return TRUE;
      case IDC_SETUP_HOLIDAY_UP: OnMoveHoliday(-1); return TRUE;
      case IDC_SETUP_HOLIDAY_DOWN: OnMoveHoliday(1); return TRUE;
      case IDC_SETUP_HOLIDAY_TYPES: OnHolidayTypes(); return TRUE;
      default: break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Follows the selection in the holiday list so that the buttons for deleting and moving fit it.
// The notification is passed on to the base class in either case.
BOOL CSetupHolidaysPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_SETUP_HOLIDAYS && header->code == LVN_ITEMCHANGED && !m_bFilling) {
    UpdateButtons();
    m_bHolidaysChanged = true;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

// Hands the page's state to the manager and stores it. It returns FALSE only if the holidays could
// not be saved or the base class refuses; without a manager just the base class runs.
BOOL CSetupHolidaysPage::OnApply() {
  CHolidayManager* holidays = Holidays();
  if (!holidays) return CPropertyPage::OnApply();
  if (CHolidayRegion* region = SelectedRegion()) holidays->SetCurrentRegion(region->GetId(), false);
  // The comparison has to come before SetCurrentYear below, after which both years would be equal
  // and the change would go unnoticed.
  if (m_nYear != holidays->GetCurrentYear()) m_bYearChanged = true;
  if (CHolidayCountry* country = SelectedCountry()) holidays->SetCurrentCountry(country->GetId(), false);
  holidays->CopyCountries(true);
  holidays->SetCurrentYear(m_nYear, true);
  CComboBox* languages = Languages();
  if (CKVDictionaryMgr* words = CKVDictionaryMgr::Instance(); words && languages->GetCurSel() >= 0) {
    auto* chosen = reinterpret_cast<CKVDictionary*>(languages->GetItemData(languages->GetCurSel()));
    // The new language is set and saved only if it differs from the current one, so confirming the
    // sheet without changing it does not report a change.
    if (chosen != words->GetCurrentDictionary()) {
      m_bLanguageChanged = true;
      words->SetCurrentDictionary(chosen);
      words->SaveSettings();
    }
  }
  // The choice is stored as it is made, so that a program that dies later keeps it.
  holidays->SaveSettings();
  // The file layer tells why a write failed; the sheet then stays open, so the user
  // does not take the holidays for stored.
  const bool saved = holidays->SaveCountries();
  // In an open project the months are built again from the new choice before the view is redrawn.
  // This happens even if saving failed, since the manager already holds the new choice.
  if (GetCurrentAppMode() == APPMODE_EDIT_PROJECT) {
    if (CPavrinoApp* app = CPavrinoApp::Instance())
      if (CBaseProject* project = app->GetCurrentProject()) kv::shell::RebuildMonthObjects(*project);
    if (CTemplatesView* view = CTemplatesView::GetCurrent()) view->Invalidate(TRUE);
  }
  if (!saved) return FALSE;
  return CPropertyPage::OnApply();
}

// ---- sheet --------------------------------------------------------------------------

CSetupPropSheet::CSetupPropSheet(UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(kv::LoadString(captionId), parent, firstPage) {
  AddPages();
}

CSetupPropSheet::CSetupPropSheet(const std::string& caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
  AddPages();
}

// The pages are members of the sheet, so they live as long as it does. Both constructors call
// this, so the sheet has the same pages however its caption was given.
void CSetupPropSheet::AddPages() {
  AddPage(&m_twainPage);
  AddPage(&m_interfacePage);
  AddPage(&m_editProjPage);
  AddPage(&m_holidaysPage);
  AddPage(&m_editPicturePage);
  if (Authoring()) AddPage(&m_createTplPage);
}

// Pages are compared by address. The result is -1 for a page that is not in the sheet, such as one
// removed by KeepOnly or the template page outside authoring mode.
int CSetupPropSheet::IndexOf(const CPropertyPage& page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i) == &page) return i;
  return -1;
}

// Removes the other pages so that the sheet shows one subject, but spares the template page, which
// is present in authoring mode. It counts down because removing page i shifts those after it;
// counting up would skip the next page. Call it before DoModal.
void CSetupPropSheet::KeepOnly(CPropertyPage& keep) {
  for (int i = GetPageCount() - 1; i >= 0; --i)
    if (GetPage(i) != &keep && GetPage(i) != &m_createTplPage) RemovePage(i);
}

namespace kv::shell {

namespace {
constexpr UINT kCmdSettings = 776;
}  // namespace

// Keeps today's month and limits the day to the length of that month in `year`. For 29 February
// 2024 and the year 2025, min(29, 28) gives 28 February 2025.
COleDateTime NewHolidayStart(int year, const COleDateTime& today) {
  // 29 February in a year without it: the day before.
  const int day = std::min(today.GetDay(), kv::DaysInMonth(year, today.GetMonth()));
  return COleDateTime(year, today.GetMonth(), day, 0, 0, 0);
}

// Walks through pages, sheets and objects, and rebuilds the content of each object that is a
// month; other objects fail the cast and are left alone. Missing pages and sheets are skipped.
// Redrawing is left to the caller.
void RebuildMonthObjects(CBaseProject& project) {
  for (int p = 0; p < project.GetPageCount(); ++p) {
    CXmlPage* page = project.GetPage(p);
    for (int s = 0; page && s < page->GetSheetCount(); ++s)
      if (CXmlSheet* side = page->GetSheet(s))
        for (const auto& object : side->GetObjectList())
          if (auto* month = dynamic_cast<CDrawMonth*>(object.get())) month->RebuildContent(true);
  }
}

intptr_t ShowCalendarSettings(CWnd* parent) {
  CSetupPropSheet sheet(IDS_SETUP_CAPTION, parent, 0);
  sheet.KeepOnly(sheet.GetHolidaysPage());
  return sheet.DoModal();
}

// Makes the calendar choice without a dialog, using the region that the user's data name. It
// returns false and changes nothing if region and year are already set, if there is no country, or
// if no region can be found. It does not fall back to the country's first region.
bool ApplyProposedCalendarChoice() {
  CHolidayManager* holidays = CHolidayManager::Instance();
  if (!holidays || (holidays->GetCurrentRegion() && holidays->GetCurrentYear() != -1)) return false;
  // The country the page shows first: the current one, else the first of the list.
  const CHolidayCountry* country = holidays->GetCurrentCountry();
  const auto& countries = holidays->GetCountries(false).items;
  if (!country && !countries.empty()) country = countries.front().get();
  if (!country) return false;
  const CHolidayRegion* region = holidays->GetCurrentRegion();
  if (!region) region = UsersRegion(*country);
  if (!region) return false;
  holidays->SetCurrentCountry(country->GetId(), false);
  holidays->SetCurrentRegion(region->GetId(), false);
  // A year that was already chosen is kept; only a missing one becomes the present year.
  if (holidays->GetCurrentYear() == -1) holidays->SetCurrentYear(COleDateTime::GetCurrentTime().GetYear(), false);
  holidays->RebuildDayTable();
  holidays->SaveSettings();
  return true;
}

// Makes sure that a year and a country are set before the caller uses the calendar. If one is
// missing, the user sees the message and the settings, then the proposal is tried, then fixed
// values. True means the user was asked, false that there was no manager or nothing was missing.
bool EnsureCalendarChoice(CWnd* parent, unsigned messageId) {
  CHolidayManager* holidays = CHolidayManager::Instance();
  // The lambda uses the pointer without a test, so it may run only after the null check in the
  // next statement. It is called again after each step, so a later fallback applies only if the
  // earlier ones left a gap. A missing region does not count here.
  const auto missing = [holidays] { return holidays->GetCurrentYear() == -1 || holidays->GetCurrentCountryId() == -1; };
  if (!holidays || !missing()) return false;
  kv::ShowMessage(messageId, kv::MB_OK | kv::MB_ICONWARNING);
  ShowCalendarSettings(parent);
  // Left without a choice, the calendar takes what the page proposed, else Germany, its
  // first region and the present year.
  if (missing()) ApplyProposedCalendarChoice();
  if (missing()) {
    holidays->SetCurrentCountry(1, true);
    holidays->SetCurrentRegion(1, true);
    holidays->SetCurrentYear(COleDateTime::GetCurrentTime().GetYear(), true);
    holidays->SaveSettings();
  }
  return true;
}

intptr_t ShowEditorSettings(CWnd* parent) {
  CSetupPropSheet sheet(IDS_SETUP_CAPTION, parent, 0);
  sheet.KeepOnly(sheet.GetEditProjPage());
  return sheet.DoModal();
}

// Handles the settings command and returns false for any other id, so the caller can look
// elsewhere. With `probe` set it only tells that the command is known and opens nothing.
bool RouteSetupCommand(UINT id, bool probe) {
  if (id != kCmdSettings) return false;
  if (probe) return true;
  CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr;
  CSetupPropSheet sheet(IDS_SETUP_CAPTION, main ? static_cast<CWnd*>(main) : CWnd::GetActiveWindow(), 0);
  // The sheet opens on the page of the editor that is shown.
  const app_mode mode = GetCurrentAppMode();
  // The page is chosen before DoModal, as that call returns only when the sheet is closed. In
  // other modes the sheet opens on its first page.
  if (mode == APPMODE_EDIT_PROJECT) sheet.SetActivePage(&sheet.GetEditProjPage());
  if (mode == APPMODE_EDIT_PICTURE) sheet.SetActivePage(&sheet.GetEditPicturePage());
  sheet.DoModal();
  // The result of DoModal is not used: the sheet's flags decide. A selection screen is entered
  // again only if the calendar changed, whereas the project view is redrawn each time, as its grid
  // or background may have changed.
  const bool calendarChanged = sheet.IsYearChanged() || sheet.IsLanguageChanged() || sheet.AreHolidaysChanged();
  if ((mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_SELECT_FAMILY) && calendarChanged && main)
    OnSelectionModeEntered(*main, mode);
  else if (mode == APPMODE_EDIT_PROJECT)
    if (CTemplatesView* view = CTemplatesView::GetCurrent()) view->Invalidate(TRUE);
  return true;
}

}  // namespace kv::shell
