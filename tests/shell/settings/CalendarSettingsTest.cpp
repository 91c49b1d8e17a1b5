// The calendar settings: the page "Kalender" of the program settings chooses Land, region,
// year and language and edits countries, regions and holidays; the holiday list edits a
// holiday's cells in place; the day-type editor and the name dialogs; the holiday-name
// page of a month calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "albums/UserMgr.h"
#include "calendar/DrawMonth.h"
#include "calendar/Holiday.h"
#include "calendar/HolidayCountry.h"
#include "calendar/HolidayManager.h"
#include "calendar/HolidayRegion.h"
#include "calendar/HolidayType.h"
#include "document/User.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MonthCalCtrl.h"
#include "platform/ui/UiTest.h"
#include "shell/settings/SetupPropSheet.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/DrawMonthPropertySheet.h"
#include "shell/sheets/HolidayNameDialogs.h"
#include "shell/sheets/HolidayTypesPropertySheet.h"
#include "tests/calendar/CalendarTestSupport.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/TestPaths.h"
#include "ui/ColorPopup.h"
#include "ui/InPlaceEditors.h"

namespace calendar_settings_test {

namespace fs = std::filesystem;
using namespace kv::uitest;

// Waits up to three seconds for the active window to become a Dialog, since a sheet may still be
// opening when the callback runs. The result is null if another window, or none, is active by
// then, so most callers assert on it first.
template <class Dialog>
Dialog* Active() {
  WaitFor([] { return dynamic_cast<Dialog*>(CWnd::GetActiveWindow()) != nullptr; }, 3000);
  return dynamic_cast<Dialog*>(CWnd::GetActiveWindow());
}

// The cast is unchecked: `id` must name a combo box on this page. A wrong id would show up as a
// bad pointer and not as a failed expectation.
CComboBox* Combo(CWnd& page, UINT id) { return static_cast<CComboBox*>(page.GetDlgItem(int(id))); }

// SetCurSel alone sends no notification, so the CBN_SELCHANGE that a user's choice would cause is
// sent by hand. Without it the page would go on showing the data of the row before.
void Choose(CWnd& page, UINT id, int row) {
  Combo(page, id)->SetCurSel(row);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(Combo(page, id)->m_hWnd));
}

// The search starts at the top because of -1. The result is -1 when no row has exactly this text,
// which one test uses to show that a country is gone.
int RowOf(CWnd& page, UINT id, const std::string& text) { return Combo(page, id)->FindStringExact(-1, text); }

// Sends the click to the page itself. SendMessage returns when the handler has finished, so a
// message box or dialog opened by the button has come and gone by then; answers must be queued
// before. The button's own check mark is not changed.
void Press(CWnd& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

// Takes the rows in display order, including the closing "<neues Land>" or "<neues Gebiet>" row,
// which is an entry for making a new one and not an existing item.
std::vector<std::string> Entries(CWnd& page, UINT id) {
  std::vector<std::string> texts;
  for (int i = 0; i < Combo(page, id)->GetCount(); ++i) texts.push_back(Combo(page, id)->GetLBText(i));
  return texts;
}

// Binary mode keeps line ends untouched, so two results are equal just when the files are. A file
// that cannot be opened gives an empty string, hence the check that the shipped file is not empty.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The list's own end of an edit, as the in-place editors report it.
void EndEdit(CHolidayListCtrl& list, int row, int column, const char* text, LPARAM value) {
  NMLVDISPINFO info{};
  // The list is named as the sender and also receives the message below, so its own handler runs
  // without an editor having been opened.
  info.hdr = NMHDR{list.m_hWnd, UINT_PTR(list.GetDlgCtrlID()), LVN_ENDLABELEDIT};
  info.item.iItem = row;
  info.item.iSubItem = column;
  // A null `text` passes through unchanged and means that the edit was cancelled.
  info.item.pszText = const_cast<char*>(text);
  // What the value means depends on the column: the address of a COleDateTime for the two dates,
  // the day type itself for the type, 0 for the name. A date must live until SendMessage returns.
  info.item.lParam = value;
  list.SendMessage(WM_NOTIFY, WPARAM(list.GetDlgCtrlID()), LPARAM(&info));
}

// Gives each test a freshly loaded holiday manager with a known choice. The shell functions get no
// manager as an argument, yet the tests read their effect from `holidays_`, so it has to exist
// before a sheet is opened and until the sheet is closed.
class CalendarSettingsTest : public kv::test::EditingViewFixture {
 protected:
  void SetUp() override {
    EditingViewFixture::SetUp();
    // Set before anything is loaded or shown, because the tests expect German date texts such as
    // "12.06.2025".
    kv::SetUserLocale("de_DE");
    holidays_ = std::make_unique<CHolidayManager>();
    ASSERT_TRUE(holidays_->LoadAll());
    // Known start for the tests: country 1, region 1, year 2025. The region is deliberately not
    // Berlin (id 3), so a test that ends with Berlin has really changed the choice, and one that
    // cancels must find region 1 again.
    holidays_->SetCurrentCountry(1, false);
    holidays_->SetCurrentRegion(1, false);
    holidays_->SetCurrentYear(2025, true);
  }
  // The base fixture goes first, while the manager still exists; the manager follows, and the
  // locale is put back last so that later tests do not inherit German formats.
  void TearDown() override {
    EditingViewFixture::TearDown();
    holidays_.reset();
    kv::SetUserLocale("C");
  }
  // Runs the calendar settings; `work` gets the page while the sheet is shown.
  intptr_t RunSettings(const std::function<void(CSetupPropSheet&, CSetupHolidaysPage&)>& work) {
    // The callback has to be registered first: ShowCalendarSettings blocks in its modal loop, and
    // the callback runs inside that loop.
    WhenModal([&] {
      auto* sheet = Active<CSetupPropSheet>();
      ASSERT_NE(sheet, nullptr);
      work(*sheet, sheet->GetHolidaysPage());
      // Ends the modal loop if `work` left the sheet open. A failed ASSERT inside `work` returns
      // just from `work`, so this line is still reached and the test cannot hang. After a
      // successful OK the sheet is gone and nothing more is pressed.
      if (::IsWindow(sheet->m_hWnd) && sheet->IsWindowVisible()) sheet->PressButton(PSBTN_CANCEL);
    });
    return kv::shell::ShowCalendarSettings(nullptr);
  }
  // Berlin stands at index 2 of country 1 and has the id 3. The region is looked up anew at each
  // call, so a call after OK sees what the live list holds then.
  CHolidayRegion* Berlin() const { return holidays_->FindCountry(1)->regions[2].get(); }
  // The middle of a cell of the holiday list, scrolled into view.
  static CPoint Cell(CHolidayListCtrl& list, int row, int column) {
    // FALSE means that a partly visible row does not count and is scrolled in fully. The scrolling
    // has to be done before the rectangle is read, hence the Pump.
    list.EnsureVisible(row, FALSE);
    Pump();
    CRect rect;
    list.GetItemRect(row, &rect, LVIR_BOUNDS);
    int x = rect.left;
    // Adds up the widths of the columns to the left, then half of the cell's own. With widths 100,
    // 80 and 80, column 2 starts at left + 180 and its middle is left + 220. This relies on the
    // columns being shown in index order.
    for (int c = 0; c < column; ++c) x += list.GetColumnWidth(c);
    return CPoint(x + list.GetColumnWidth(column) / 2, rect.CenterPoint().y);
  }
  // Column 0 holds the name. The order is that of the display, so the last element is the row that
  // "Neu" has just added.
  static std::vector<std::string> Names(CHolidayListCtrl& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetItemCount(); ++i) names.push_back(list.GetItemText(i, 0));
    return names;
  }

  // As a member it is set up before SetUp runs and undone after TearDown, so LoadAll already works
  // with the program folder that holds the shipped holiday.dat.
  kv::test::ProgramFolderScope folder_{kv::test::BinDir()};
  std::unique_ptr<CHolidayManager> holidays_;
};

// ---- the page "Kalender"

TEST_F(CalendarSettingsTest, LandRegionAndYearTakeEffectOnOkAndTheUsersCopyIsWritten) {
  // Remembered to show at the end that OK wrote the user's copy and left the program's own file as
  // it was.
  const std::string shipped = Bytes(kv::test::BinDir() / "holiday.dat");
  ASSERT_FALSE(shipped.empty());
  constexpr const char* kSection = "Settings\\Calendar";
  // A stale year in the settings: finding 2025 there later proves that OK wrote it, and that it
  // was not left over from SetUp.
  kv::SettingsStore::Instance().WriteProfileInt(kSection, "CurrentYear", 1999);
  std::string caption;
  std::vector<std::string> tabs;
  RunSettings([&](CSetupPropSheet& sheet, CSetupHolidaysPage& page) {
    caption = sheet.GetWindowText();
    for (int i = 0; i < sheet.GetPageCount(); ++i) tabs.push_back(sheet.GetPage(i)->m_strCaption);
    EXPECT_EQ(Entries(page, IDC_SETUP_COUNTRY).back(), "<neues Land>");
    Choose(page, IDC_SETUP_COUNTRY, RowOf(page, IDC_SETUP_COUNTRY, "Deutschland"));
    Choose(page, IDC_SETUP_REGION, RowOf(page, IDC_SETUP_REGION, "Berlin"));
    EXPECT_EQ(Entries(page, IDC_SETUP_REGION).back(), "<neues Gebiet>");
    // GetYear follows the text of the field at once, before OK. The year goes back to 2025
    // afterwards because the day types checked below are those of 2025.
    page.SetDlgItemText(IDC_SETUP_YEAR, "2024");
    EXPECT_EQ(page.GetYear(), 2024);
    page.SetDlgItemText(IDC_SETUP_YEAR, "2025");
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(caption, "Einstellungen");
  EXPECT_EQ(tabs, std::vector<std::string>{"Kalender"});
  EXPECT_EQ(holidays_->GetCurrentCountry()->GetName(), "Deutschland");
  EXPECT_EQ(holidays_->GetCurrentRegion()->GetName(), "Berlin");
  EXPECT_EQ(holidays_->GetCurrentYear(), 2025);
  // The arguments are month and day. 8 March and 8 May 2025 are holidays in Berlin, 6 January is
  // not, so the three lines together show that both the region and the year have reached the
  // marked days.
  EXPECT_EQ(holidays_->GetDayType(3, 8), kDayTypePublicHoliday);
  EXPECT_EQ(holidays_->GetDayType(5, 8), kDayTypePublicHoliday);
  EXPECT_NE(holidays_->GetDayType(1, 6), kDayTypePublicHoliday);
  EXPECT_TRUE(fs::exists(kv::UserDataFolder() / "holiday.dat"));
  EXPECT_EQ(Bytes(kv::test::BinDir() / "holiday.dat"), shipped);
  // The choice is in the settings file at once, as a program killed now would leave it.
  kv::SettingsStore stored(kv::SettingsStore::Instance().File());
  // Read through a second store opened on the same file, as the shared instance could answer from
  // memory. The default -1 equals none of the expected values, so a missing key fails.
  EXPECT_EQ(stored.GetProfileInt(kSection, "CurrentYear", -1), 2025);
  EXPECT_EQ(stored.GetProfileInt(kSection, "CurrentCountry", -1), 1);
  EXPECT_EQ(stored.GetProfileInt(kSection, "CurrentRegion", -1), Berlin()->GetId());
}

// Without a region chosen before, the page proposes the "Bundesland" of the user's data.
TEST_F(CalendarSettingsTest, WithoutAChosenRegionTheUsersBundeslandIsProposed) {
  CUserMgr users(&kv::SettingsStore::Instance());
  CUser me(true);
  // Field 13 of the user's data holds the name that the page compares with the names of the
  // regions.
  me.SetFieldValueAt(13, "Bayern");
  ASSERT_TRUE(users.SetCurrentUser(&me));
  // -1 stands for "none chosen". The country and the year from SetUp stay, so just the region is
  // open.
  holidays_->SetCurrentRegion(-1, false);
  std::string proposed;
  RunSettings([&](CSetupPropSheet&, CSetupHolidaysPage& page) {
    const int row = Combo(page, IDC_SETUP_REGION)->GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and there is no row to ask for a text then. The
    // empty string makes the comparison fail with a readable message.
    proposed = row < 0 ? std::string() : Combo(page, IDC_SETUP_REGION)->GetLBText(row);
  });
  EXPECT_EQ(proposed, "Bayern");
}

// Before the settings were ever confirmed, calendars take the region the page proposes:
// the "Bundesland" of the user's data, with the present year; a region chosen before, or
// user's data that name no region of the country, leave the choice as it is.
TEST_F(CalendarSettingsTest, TheProposedRegionAppliesBeforeTheSettingsWereConfirmed) {
  constexpr const char* kSection = "Settings\\Calendar";
  const int thisYear = COleDateTime::GetCurrentTime().GetYear();
  // The three numbers are the choice before the call, with -1 for "none". `applied` is the
  // expected return value, and `region_after` is the current region's name, empty if there is no
  // region.
  struct Case {
    const char* name;
    int country, region, year;
    const char* bundesland;
    bool applied;
    const char* region_after;
  } const cases[] = {
      {"fresh home", -1, -1, -1, "Bayern", true, "Bayern"},
      {"spelled in other letter case", -1, -1, -1, " bayern ", true, "Bayern"},
      {"a year but no region", 1, -1, 2027, "Bayern", true, "Bayern"},
      {"a region chosen before", 1, 3, 2025, "Bayern", false, "Berlin"},
      {"no region named", -1, -1, -1, "", false, ""},
      {"a region of no country", -1, -1, -1, "Tirol", false, ""},
  };
  // All cases share one manager and one settings store, so each round sets the user, country,
  // region and year anew. Leaving one out would let the case before decide the result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUserMgr users(&kv::SettingsStore::Instance());
    CUser me(true);
    me.SetFieldValueAt(13, c.bundesland);
    ASSERT_TRUE(users.SetCurrentUser(&me));
    holidays_->SetCurrentCountry(c.country, false);
    holidays_->SetCurrentRegion(c.region, false);
    holidays_->SetCurrentYear(c.year, true);
    EXPECT_EQ(kv::shell::ApplyProposedCalendarChoice(), c.applied);
    const CHolidayRegion* region = holidays_->GetCurrentRegion();
    EXPECT_EQ(region ? region->GetName() : std::string(), c.region_after);
    // The checks below are about Bavarian days and the stored choice. In the refused cases the
    // region is Berlin or none at all, so they would not hold.
    if (!c.applied) continue;
    // A year chosen before is kept: the case with 2027 and no region ends as Bayern in 2027. Just
    // a year of -1 is replaced by the present one.
    const int year = c.year == -1 ? thisYear : c.year;
    EXPECT_EQ(holidays_->GetCurrentYear(), year);
    // Heilige Drei Könige and Mariä Himmelfahrt are Bavarian holidays, marked at once.
    EXPECT_EQ(holidays_->GetDayType(1, 6), kDayTypePublicHoliday);
    EXPECT_EQ(holidays_->GetDayType(8, 15), kDayTypePublicHoliday);
    EXPECT_EQ(holidays_->GetDayHolidayNames(COleDateTime(year, 8, 15, 0, 0, 0), true), "Mariä Himmelfahrt");
    kv::SettingsStore stored(kv::SettingsStore::Instance().File());
    // -2 for a missing region differs from the default -1 for a missing key, so two absent values
    // cannot pass as equal.
    EXPECT_EQ(stored.GetProfileInt(kSection, "CurrentRegion", -1), region ? region->GetId() : -2);
    EXPECT_EQ(stored.GetProfileInt(kSection, "CurrentYear", -1), year);
  }
}

// A calendar started on a fresh home, with the settings it opens cancelled, takes the
// region the page showed rather than the first of the list.
TEST_F(CalendarSettingsTest, ACancelledFirstChoiceTakesTheProposedRegion) {
  CUserMgr users(&kv::SettingsStore::Instance());
  CUser me(true);
  me.SetFieldValueAt(13, "Bayern");
  ASSERT_TRUE(users.SetCurrentUser(&me));
  holidays_->SetCurrentCountry(-1, false);
  holidays_->SetCurrentRegion(-1, false);
  holidays_->SetCurrentYear(-1, true);
  kv::MessageRecorder messages;
  std::string shown;
  // Registered directly and not through RunSettings, because here EnsureCalendarChoice opens the
  // sheet by itself when it finds no choice.
  WhenModal([&] {
    auto* sheet = Active<CSetupPropSheet>();
    ASSERT_NE(sheet, nullptr);
    CSetupHolidaysPage& page = sheet->GetHolidaysPage();
    const int row = Combo(page, IDC_SETUP_REGION)->GetCurSel();
    shown = row < 0 ? std::string() : Combo(page, IDC_SETUP_REGION)->GetLBText(row);
    sheet->PressButton(PSBTN_CANCEL);
  });
  // The result is true although the sheet was cancelled: what counts is that there is a choice
  // afterwards, and the proposal supplies it.
  EXPECT_TRUE(kv::shell::EnsureCalendarChoice(nullptr, 0));
  EXPECT_EQ(shown, "Bayern");
  ASSERT_NE(holidays_->GetCurrentRegion(), nullptr);
  EXPECT_EQ(holidays_->GetCurrentRegion()->GetName(), "Bayern");
  EXPECT_EQ(holidays_->GetCurrentYear(), COleDateTime::GetCurrentTime().GetYear());
}

TEST_F(CalendarSettingsTest, CancelLeavesTheLiveListsAndWritesNothing) {
  // The live list is counted before the page adds its "<Neuer Feiertag>", so a page that edited
  // the live region directly would show up as one holiday too many.
  const size_t before = Berlin()->GetHolidays().size();
  RunSettings([&](CSetupPropSheet& sheet, CSetupHolidaysPage& page) {
    Choose(page, IDC_SETUP_REGION, RowOf(page, IDC_SETUP_REGION, "Berlin"));
    Press(page, IDC_SETUP_HOLIDAY_NEW);
    EXPECT_EQ(Names(page.GetHolidayList()).back(), "<Neuer Feiertag>");
    // Choosing the country again leaves the region that has just been edited. That step must not
    // carry the new holiday into the live list either.
    Choose(page, IDC_SETUP_COUNTRY, RowOf(page, IDC_SETUP_COUNTRY, "Deutschland"));
    sheet.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(Berlin()->GetHolidays().size(), before);
  EXPECT_EQ(holidays_->GetCurrentRegionId(), 1);
  EXPECT_FALSE(fs::exists(kv::UserDataFolder() / "holiday.dat"));
}

TEST_F(CalendarSettingsTest, CountriesAndRegionsOfTheUserCanBeChangedAndTheProgramsCannot) {
  auto empty = std::make_unique<CHolidayCountry>();
  // Each country is put into the list before the next id is asked for. Leerland and Zweiland so
  // get different, neighbouring ids, which the last check of this test counts on.
  empty->SetId(holidays_->GetNextCountryId(false));
  empty->SetName("Leerland");
  holidays_->GetCountries(false).items.push_back(std::move(empty));
  auto two = std::make_unique<CHolidayCountry>();
  two->SetId(holidays_->GetNextCountryId(false));
  two->SetName("Zweiland");
  for (const char* name : {"Nord", "Süd"}) {
    auto region = std::make_unique<CHolidayRegion>();
    // The id is taken from the regions that the country already has, so every region is added
    // before the next one asks.
    region->SetId(holidays_->GetNextRegionId(two.get()));
    region->SetName(name);
    two->regions.push_back(std::move(region));
  }
  holidays_->GetCountries(false).items.push_back(std::move(two));
  kv::MessageRecorder messages;
  RunSettings([&](CSetupPropSheet&, CSetupHolidaysPage& page) {
    // A country without regions: only "<neues Gebiet>", unselected, and no "Neu".
    Choose(page, IDC_SETUP_COUNTRY, RowOf(page, IDC_SETUP_COUNTRY, "Leerland"));
    EXPECT_EQ(Entries(page, IDC_SETUP_REGION), std::vector<std::string>{"<neues Gebiet>"});
    EXPECT_EQ(Combo(page, IDC_SETUP_REGION)->GetCurSel(), -1);
    EXPECT_FALSE(page.GetDlgItem(int(IDC_SETUP_HOLIDAY_NEW))->IsWindowEnabled());
    // Deleting stays possible for a country without regions, since it belongs to the user. It is
    // "Neu" for holidays that has nothing to work on.
    EXPECT_TRUE(page.GetDlgItem(int(IDC_SETUP_COUNTRY_DELETE))->IsWindowEnabled());

    // Deleting the last region selects the one above "<neues Gebiet>"; the only one stays.
    Choose(page, IDC_SETUP_COUNTRY, RowOf(page, IDC_SETUP_COUNTRY, "Zweiland"));
    // The rows are Nord (0), Süd (1) and "<neues Gebiet>" (2). Row 1 is the last real region, the
    // case in which the row taking its place would be the entry for a new one.
    Choose(page, IDC_SETUP_REGION, 1);
    // The answer must wait in the queue beforehand, because the question is asked and answered
    // while Press is still running.
    messages.QueueAnswer(IDYES);
    Press(page, IDC_SETUP_REGION_DELETE);
    EXPECT_EQ(Entries(page, IDC_SETUP_REGION), (std::vector<std::string>{"Nord", "<neues Gebiet>"}));
    EXPECT_EQ(Combo(page, IDC_SETUP_REGION)->GetCurSel(), 0);
    // Nord is now the only region. The page refuses without a question, so no answer is queued
    // here.
    Press(page, IDC_SETUP_REGION_DELETE);

    // The program's country and regions are refused.
    Choose(page, IDC_SETUP_COUNTRY, RowOf(page, IDC_SETUP_COUNTRY, "Deutschland"));
    Press(page, IDC_SETUP_COUNTRY_EDIT);
    Press(page, IDC_SETUP_REGION_DELETE);

    // A country of the user goes after the question.
    Choose(page, IDC_SETUP_COUNTRY, RowOf(page, IDC_SETUP_COUNTRY, "Leerland"));
    messages.QueueAnswer(IDYES);
    Press(page, IDC_SETUP_COUNTRY_DELETE);
    EXPECT_EQ(RowOf(page, IDC_SETUP_COUNTRY, "Leerland"), -1);
    EXPECT_NE(Combo(page, IDC_SETUP_COUNTRY)->GetItemData(Combo(page, IDC_SETUP_COUNTRY)->GetCurSel()), 2u);
  });
  const std::vector<std::string> texts = messages.Texts();
  // One text for each press that was asked about or refused, in the order of the presses: Süd, the
  // only region, the program's country, the program's region, Leerland.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], "Die Region 'Süd' wird nun gelöscht. Sind Sie sicher?");
  EXPECT_EQ(texts[1], "Es ist nicht möglich alle Regionen eines Landes zu löschen.");
  EXPECT_EQ(texts[2], "Vordefinierte Länder können nicht geändert und auch nicht gelöscht werden.");
  EXPECT_EQ(texts[3], "Vordefinierte Regionen können nicht geändert und auch nicht gelöscht werden.");
  EXPECT_EQ(texts[4], "Sie sind gerade dabei Leerland aus der Liste der Länder zu löschen. Sind Sie sicher?");
  // With both countries in the list the next free id is two above Leerland's: if Leerland has 7,
  // Zweiland has 8 and the next is 9. The sheet was closed with Cancel, so the deletion did not
  // reach the live list.
  EXPECT_NE(holidays_->FindCountry(holidays_->GetNextCountryId(false) - 2), nullptr) << "cancelled: kept";
}

TEST_F(CalendarSettingsTest, TheLastCountryCannotBeDeleted) {
  auto& countries = holidays_->GetCountries(false).items;
  // Leaves a single country and takes away its mark as the program's own. Otherwise the refusal
  // could come from the rule for predefined countries and the rule for the last one would not be
  // tested.
  countries.erase(countries.begin() + 1, countries.end());
  countries.front()->SetSysCountry(false);
  kv::MessageRecorder messages;
  RunSettings([&](CSetupPropSheet&, CSetupHolidaysPage& page) { Press(page, IDC_SETUP_COUNTRY_DELETE); });
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist nicht möglich alle Länder zu löschen."});
}

TEST_F(CalendarSettingsTest, AHolidayWithoutADayInTheYearIsNotListed) {
  std::vector<int> counts;
  RunSettings([&](CSetupPropSheet&, CSetupHolidaysPage& page) {
    Choose(page, IDC_SETUP_REGION, RowOf(page, IDC_SETUP_REGION, "Berlin"));
    for (const char* year : {"2025", "2024", "2020"}) {
      // Setting the text is enough to fill the list for the new year. The names are read anew each
      // round, as the number of rows may change.
      page.SetDlgItemText(IDC_SETUP_YEAR, year);
      const std::vector<std::string> names = Names(page.GetHolidayList());
      // Counted and not just searched, so that a holiday listed twice would fail as well. The
      // expected counts 1, 0, 1 belong to 2025, 2024 and 2020.
      counts.push_back(int(std::count(names.begin(), names.end(), "Tag der Befreiung")));
    }
  });
  EXPECT_EQ(counts, (std::vector<int>{1, 0, 1}));
}

TEST(NewHolidayStart, TakesTodayInTheShownYearAnd28FebruaryForAMissing29) {
  // "Today" is passed in, so the result does not depend on the clock. 29 February 2024 becomes 28
  // February in 2025 but stays the 29th in the leap year 2028; 3 July simply changes its year.
  const COleDateTime leapDay(2024, 2, 29, 0, 0, 0);
  EXPECT_EQ(kv::shell::NewHolidayStart(2025, leapDay), COleDateTime(2025, 2, 28, 0, 0, 0));
  EXPECT_EQ(kv::shell::NewHolidayStart(2028, leapDay), COleDateTime(2028, 2, 29, 0, 0, 0));
  EXPECT_EQ(kv::shell::NewHolidayStart(2025, COleDateTime(2024, 7, 3, 0, 0, 0)), COleDateTime(2025, 7, 3, 0, 0, 0));
}

// ---- the holiday list

TEST_F(CalendarSettingsTest, TheHolidayListStoresAcceptedEditsAndRefusesTheOthers) {
  kv::MessageRecorder messages;
  CHoliday* made = nullptr;
  // Both flags start with the value that fails, so a callback that ends early cannot pass for a
  // successful click.
  bool shownAfterClicks = true;
  bool everyYearAfterClicks = true;
  RunSettings([&](CSetupPropSheet& sheet, CSetupHolidaysPage& page) {
    Choose(page, IDC_SETUP_REGION, RowOf(page, IDC_SETUP_REGION, "Berlin"));
    CHolidayListCtrl& list = page.GetHolidayList();
    Press(page, IDC_SETUP_HOLIDAY_NEW);
    Pump();
    const int row = list.GetItemCount() - 1;
    made = list.GetHoliday(row);
    ASSERT_NE(made, nullptr);
    // "Neu" has opened the editor of the name. Moving the focus to the list ends it, so that it
    // does not get in the way of the edits sent by hand below.
    list.SetFocus();
    Pump();

    EndEdit(list, row, 0, "Omas Geburtstag", 0);
    // The counter runs on over the whole program, so just the difference counts.
    const int beeps = kv::BeepCount();
    EndEdit(list, row, 0, "", 0);
    EXPECT_EQ(kv::BeepCount(), beeps + 1) << "an empty name beeps";
    EXPECT_EQ(made->GetName(), "Omas Geburtstag");

    // Named variables and not temporaries, because the edits pass their addresses.
    COleDateTime start(2025, 6, 10, 0, 0, 0), otherYear(2024, 6, 12, 0, 0, 0), early(2025, 6, 1, 0, 0, 0),
        end(2025, 6, 12, 0, 0, 0);
    // The start has to come first, since each end is checked against it. 12.06.2024 lies in
    // another year and also before the start, yet the year is what gets reported; 01.06.2025 has
    // the right year but lies before 10.06.2025. Neither may leave an end date behind.
    EndEdit(list, row, 1, "10.06.2025", LPARAM(&start));
    EndEdit(list, row, 2, "12.06.2024", LPARAM(&otherYear));  // 597
    EndEdit(list, row, 2, "01.06.2025", LPARAM(&early));      // 410
    EXPECT_FALSE(made->GetEndDate().has_value());
    EndEdit(list, row, 2, "12.06.2025", LPARAM(&end));
    EXPECT_EQ(made->GetStartDate(), start);
    ASSERT_TRUE(made->GetEndDate().has_value());
    EXPECT_EQ(*made->GetEndDate(), end);
    EXPECT_EQ(list.GetItemText(row, 2), "12.06.2025");
    // For the type column the value is the day type itself, not an address.
    EndEdit(list, row, 4, "Geburtstag", kDayTypeBirthday);
    EXPECT_EQ(made->GetType(), kDayTypeBirthday);
    // Escape: nothing.
    EndEdit(list, row, 4, nullptr, kDayTypeSchoolHolidays);
    EXPECT_EQ(made->GetType(), kDayTypeBirthday);
    // OnDeleteDate is not told a row, so the new holiday's row must be the selected and focused
    // one beforehand.
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.OnDeleteDate();
    EXPECT_FALSE(made->GetEndDate().has_value());
    EXPECT_EQ(list.GetItemText(row, 2), "");

    // The program's first holiday: "anzeigen" toggles, "jedes Jahr" is refused.
    CHoliday* newYear = list.GetHoliday(0);
    // Makes sure that row 0 is a holiday of the program; for one of the user's own the refusal of
    // "jedes Jahr" would not come.
    ASSERT_TRUE(newYear->IsSysHoliday());
    const auto cell = [&](int r, int column) { return Cell(list, r, column); };
    kv::uitest::Click(&list, cell(0, 5));
    Pump();
    EXPECT_TRUE(newYear->IsEnabled()) << "the first click only selects";
    // The row is selected now, so this click reaches the box and hides the holiday.
    kv::uitest::Click(&list, cell(0, 5));
    Pump();
    shownAfterClicks = newYear->IsEnabled();
    // Row 0 is still selected, so a single click is enough to reach "jedes Jahr". It is answered
    // by the third recorded message.
    kv::uitest::Click(&list, cell(0, 3));
    Pump();
    // "jedes Jahr" of the new holiday switched off: its dates stay in the shown year.
    kv::uitest::Click(&list, cell(row, 3));
    Pump();
    // The selection has moved to another row, so once more the first click just selected it and
    // this second one switches the box.
    kv::uitest::Click(&list, cell(row, 3));
    Pump();
    everyYearAfterClicks = made->IsEveryYear();
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_FALSE(shownAfterClicks);
  EXPECT_FALSE(everyYearAfterClicks);
  const std::vector<std::string> texts = messages.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Sie können hier kein Datum aus einem andern Jahr eingeben.");
  EXPECT_EQ(texts[1], "Sie haben ein unzulässiges Datum gewählt! Das Start-Datum muss zeitlich vor dem Ende-Datum liegen.");
  // With position 0, rfind can match just at the start, so this tests a prefix and leaves the rest
  // of the message open. The same form is used for other long messages below.
  EXPECT_EQ(texts[2].rfind("Dieser Tag kann weder gelöscht noch geändert werden.", 0), 0u);
  // Taken over with OK: the new holiday is in Berlin's live list.
  const auto& live = Berlin()->GetHolidays();
  ASSERT_FALSE(live.empty());
  // The new holiday is expected at the end of the live list and the program's first one still at
  // its front.
  EXPECT_EQ(live.back()->GetName(), "Omas Geburtstag");
  EXPECT_EQ(live.back()->GetType(), kDayTypeBirthday);
  EXPECT_FALSE(live.front()->IsEnabled());
}

TEST_F(CalendarSettingsTest, TheCheckColumnsShowCheckBoxesAndTheProgramsHolidaysLieOnGrey) {
  RunSettings([&](CSetupPropSheet&, CSetupHolidaysPage& page) {
    Choose(page, IDC_SETUP_REGION, RowOf(page, IDC_SETUP_REGION, "Berlin"));
    CHolidayListCtrl& list = page.GetHolidayList();
    Pump();
    // Looks for a row of the program's own that is shown and not selected, because a selected row
    // is painted in the colours of the selection and would spoil the comparison with the grey.
    int row = -1;
    for (int i = 0; i < list.GetItemCount() && row < 0; ++i)
      if (list.GetHoliday(i) && list.GetHoliday(i)->IsSysHoliday() && list.GetHoliday(i)->IsEnabled() &&
          !(list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
        row = i;
    ASSERT_GE(row, 0);
    list.EnsureVisible(row, FALSE);
    Pump();
    EXPECT_EQ(list.GetItemText(row, CHolidayListCtrl::kShown), "") << "no character stands for the box";
    const kv::uitest::Picture picture = kv::uitest::Grab(&list);
    ASSERT_TRUE(picture.Valid());
    CRect rect;
    // The rectangle is used again for the name column further down, so the list must not be
    // scrolled from here on.
    list.GetItemRect(row, &rect, LVIR_BOUNDS);
    const int y = rect.CenterPoint().y;
    int left = rect.left;
    for (int c = 0; c < CHolidayListCtrl::kShown; ++c) left += list.GetColumnWidth(c);
    const int width = list.GetColumnWidth(CHolidayListCtrl::kShown);
    // Beside the box the cell is grey; the box in its middle is drawn in other colours.
    EXPECT_EQ(picture.At(left + 3, y), CHolidayListCtrl::kPredefinedBackground);
    EXPECT_EQ(picture.At(left + width - 4, y), CHolidayListCtrl::kPredefinedBackground);
    // Counts the pixels that differ from the background in a square of 9 by 9, that is 81, around
    // the middle of the cell. More than 20 of them mean that something with the size of a box is
    // drawn there, whatever its exact look.
    int drawn = 0;
    for (int dx = -4; dx <= 4; ++dx)
      for (int dy = -4; dy <= 4; ++dy)
        if (picture.At(left + width / 2 + dx, y + dy) != CHolidayListCtrl::kPredefinedBackground) ++drawn;
    EXPECT_GT(drawn, 20) << "a check box in the middle of the cell";
    const int nameEnd = list.GetColumnWidth(CHolidayListCtrl::kName) + rect.left;
    EXPECT_EQ(picture.At(nameEnd - 3, rect.top + 2), CHolidayListCtrl::kPredefinedBackground);

    // A hidden holiday's texts are grey, a shown one's dark: the darkest pixel of the name.
    const auto darkestOfName = [&](const kv::uitest::Picture& grab) {
      // Takes the smallest of the red, green and blue parts over the inside of the name cell: a
      // pixel of (140, 150, 160) counts as 140. The margins keep the edges of the cell out of the
      // search.
      int darkest = 255;
      for (int x = rect.left + 2; x < nameEnd - 2; ++x)
        for (int yy = rect.top + 1; yy < rect.bottom - 1; ++yy) {
          const COLORREF c = grab.At(x, yy);
          darkest = std::min(darkest, std::min({int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))}));
        }
      return darkest;
    };
    EXPECT_LT(darkestOfName(picture), 100);
    // The holiday is changed behind the list's back, so the list has to be told to repaint, and
    // the Pump lets it do so before the second picture is taken.
    list.GetHoliday(row)->SetEnabled(false);
    list.Invalidate();
    Pump();
    const int hidden = darkestOfName(kv::uitest::Grab(&list));
    EXPECT_GE(hidden, 140) << "no dark text in a hidden holiday's row";
    EXPECT_LT(hidden, 200) << "the name is still drawn";
    list.GetHoliday(row)->SetEnabled(true);
  });
}

TEST_F(CalendarSettingsTest, EscapeInTheInPlaceEditorsAndANarrowColumnChangeNothing) {
  CHoliday* made = nullptr;
  std::string name, startText, typeText;
  COleDateTime start;
  int type = 0;
  bool narrowEdited = true;
  RunSettings([&](CSetupPropSheet&, CSetupHolidaysPage& page) {
    Choose(page, IDC_SETUP_REGION, RowOf(page, IDC_SETUP_REGION, "Berlin"));
    CHolidayListCtrl& list = page.GetHolidayList();
    Press(page, IDC_SETUP_HOLIDAY_NEW);
    Pump();
    const int row = list.GetItemCount() - 1;
    made = list.GetHoliday(row);
    ASSERT_NE(made, nullptr);
    // Start and type as "Neu" has set them, kept to compare with after the cancelled edits.
    start = made->GetStartDate();
    type = made->GetType();
    // The name's editor opened by "Neu", then the date's calendar and the type's list,
    // each moved away from its value and left with Escape.
    Key(VK_END);
    // Goes to the window with the focus, which is the name's editor, so no click is needed first.
    // The added "x" would show in the name if Escape stored it.
    Type("x");
    Key(VK_ESCAPE);
    Pump();
    // Pairs a column with the test for its editor. An open editor is recognised by the class of
    // the window that has the focus.
    const struct {
      int column;
      bool (*open)();
    } editors[] = {
        {CHolidayListCtrl::kStart, [] { return dynamic_cast<CInPlaceCalendar*>(CWnd::GetFocus()) != nullptr; }},
        {CHolidayListCtrl::kType, [] { return dynamic_cast<CInPlaceList*>(CWnd::GetFocus()) != nullptr; }},
    };
    for (const auto& editor : editors) {
      // One click is enough here, since the row that "Neu" added is already selected.
      kv::uitest::Click(&list, Cell(list, row, editor.column));
      Pump();
      ASSERT_TRUE(editor.open()) << "column " << editor.column;
      // Moves the calendar or the list to another value first; without that, an Escape that
      // wrongly stored the value would go unnoticed.
      Key(VK_DOWN);
      Key(VK_ESCAPE);
      Pump();
      // A list left open by Escape ends when the focus moves on, cancelled all the same.
      if (editor.open()) list.SetFocus();
      Pump();
      EXPECT_FALSE(editor.open()) << "column " << editor.column;
    }
    // Read while the sheet is still open, because the list's window does not outlive it.
    name = list.GetItemText(row, CHolidayListCtrl::kName);
    startText = list.GetItemText(row, CHolidayListCtrl::kStart);
    typeText = list.GetItemText(row, CHolidayListCtrl::kType);
    // Under 10 pixels a column does not edit.
    narrowEdited = false;
    for (const auto& editor : editors) {
      const int width = list.GetColumnWidth(editor.column);
      // 9 is the largest width under the limit of 10. The old width is put back at the end of each
      // round, so the next column is tried in a list of the usual shape.
      list.SetColumnWidth(editor.column, 9);
      kv::uitest::Click(&list, Cell(list, row, editor.column));
      Pump();
      // Collects the result over both columns, so one editor that opens is enough to fail.
      narrowEdited = narrowEdited || editor.open();
      if (editor.open()) Key(VK_ESCAPE);
      list.SetColumnWidth(editor.column, width);
    }
  });
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(narrowEdited);
  EXPECT_EQ(name, "<Neuer Feiertag>");
  EXPECT_EQ(made->GetStartDate(), start);
  EXPECT_EQ(startText, HolidayDateText(start));
  EXPECT_EQ(made->GetType(), type);
  EXPECT_EQ(typeText, "Ferien");
}

// ---- name dialogs

TEST_F(CalendarSettingsTest, ANameOfBlanksBeepsAndCancelKeepsTheCallersName) {
  CHolidayRegionDialog dialog;
  dialog.m_strName = "Nord";
  bool stayed = false;
  const int beeps = kv::BeepCount();
  WhenModal([&] {
    // Three blanks are not an empty string, so this fails unless the dialog ignores blanks when it
    // looks for a name.
    dialog.SetDlgItemText(IDC_HOLIDAY_NAME, "   ");
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    stayed = ::IsWindow(dialog.m_hWnd) && dialog.IsWindowVisible();
    // A valid name is typed before Cancel. If the dialog wrote to `m_strName` before it was
    // confirmed, "Süd" would replace the caller's "Nord".
    dialog.SetDlgItemText(IDC_HOLIDAY_NAME, "Süd");
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(kv::BeepCount(), beeps + 1);
  EXPECT_EQ(dialog.m_strName, "Nord");

  CHolidayCountryDialog country;
  WhenModal([&] {
    EXPECT_EQ(country.GetWindowText(), "Land bearbeiten");
    country.SetDlgItemText(IDC_HOLIDAY_NAME, " Insel ");
    country.SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(country.DoModal(), IDOK);
  // Blanks matter just for the question whether there is a name at all. An accepted name is handed
  // over as typed, with the blanks around it.
  EXPECT_EQ(country.m_strName, " Insel ");
}

// ---- day-type editor

TEST_F(CalendarSettingsTest, TheTypeEditorSavesOnOkOnlyAndTellsAFailedWrite) {
  const fs::path userTypes = kv::UserDataFolder() / "holiday_types.dat";
  {
    // Each of the three parts uses a sheet of its own, so that IsSaved speaks for that run alone.
    CHolidayTypesPropertySheet sheet(598);
    WhenModal([&] { Active<CHolidayTypesPropertySheet>()->PressButton(PSBTN_CANCEL); });
    sheet.DoModal();
    EXPECT_FALSE(sheet.IsSaved());
    EXPECT_FALSE(fs::exists(userTypes));
    EXPECT_TRUE(holidays_->GetTypes(true).items.empty());
  }
  {
    CHolidayTypesPropertySheet sheet(598);
    WhenModal([&] {
      auto* shown = Active<CHolidayTypesPropertySheet>();
      EXPECT_EQ(shown->GetWindowText(), "Eigenschaften der Sondertage");
      // Apply writes the file and leaves the sheet open. The Cancel after it closes the sheet and
      // does not take the writing back.
      shown->PressButton(PSBTN_APPLYNOW);
      shown->PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    EXPECT_TRUE(sheet.IsSaved()) << "Apply then Cancel keeps";
    EXPECT_TRUE(fs::exists(userTypes));
  }
  // A types file that cannot be written: told, not saved, the sheet stays open.
  fs::remove(userTypes);
  // A directory under the file's name makes the writing fail without any change of access rights.
  fs::create_directories(userTypes);
  kv::MessageRecorder messages;
  {
    CHolidayTypesPropertySheet sheet(598);
    bool open = false;
    WhenModal([&] {
      auto* shown = Active<CHolidayTypesPropertySheet>();
      shown->PressButton(PSBTN_OK);
      open = ::IsWindow(shown->m_hWnd) && shown->IsWindowVisible();
      // The failed OK has left the sheet open, so it still needs a Cancel to end DoModal.
      shown->PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    EXPECT_TRUE(open);
    EXPECT_FALSE(sheet.IsSaved());
  }
  // Clears the directory away again, so that the path is free for a real file.
  fs::remove_all(userTypes);
  // The file layer tells why.
  ASSERT_EQ(messages.Texts().size(), 1u) << ::testing::PrintToString(messages.Texts());
  EXPECT_EQ(messages.Texts()[0].rfind("Die Datei kann nicht ersetzt werden", 0), 0u);
}

TEST_F(CalendarSettingsTest, TheTypePageProposesFreeNamesAndGuardsTheProgramsTypes) {
  // With "Tages-Art" and "Tages-Art (2)" both taken, the next free proposal is "Tages-Art (3)".
  holidays_->AddType("Tages-Art", false);
  holidays_->AddType("Tages-Art (2)", false);
  kv::MessageRecorder messages;
  std::string proposal;
  std::string sizeShown;
  std::vector<std::string> namedTypes;
  CHolidayTypesPropertySheet sheet(598);
  // Three modal loops lie inside each other here: the sheet, the name dialog and the name dialog
  // shown again. Each callback is registered just before the step that opens its window, since
  // that step does not return until the window is closed.
  WhenModal([&] {
    auto* shown = Active<CHolidayTypesPropertySheet>();
    CHolidayTypesPropertyPage1& page = shown->GetPage1();
    CListBox* list = page.TypeList();
    // Neu: the proposal, then a name that exists (402) and the dialog again, then Cancel.
    WhenModal([&] {
      auto* dialog = Active<CHolidayTypeNameDialog>();
      ASSERT_NE(dialog, nullptr);
      proposal = dialog->GetDlgItemText(IDC_HOLIDAY_NAME);
      dialog->SetDlgItemText(IDC_HOLIDAY_NAME, "Ferien");
      // Must be registered before OK is sent. The existing name "Ferien" is refused and the dialog
      // comes again, and without this Cancel nobody would close it.
      WhenModal([] {
        if (auto* again = Active<CHolidayTypeNameDialog>()) again->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Press(page, IDC_HOLIDAY_TYPE_NEW);
    // "Ferien" is the program's: 413.
    list->SetCurSel(list->FindStringExact(-1, "Ferien"));
    // As with the combo boxes, SetCurSel does not notify the page. Without this message the page
    // would still work on the type selected before.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_TYPES, LBN_SELCHANGE), LPARAM(list->m_hWnd));
    Press(page, IDC_HOLIDAY_TYPE_REMOVE);
    // A type whose height is -67 shows 19 points.
    for (int i = 0; i < list->GetCount(); ++i)
      if (static_cast<CHolidayType*>(list->GetItemDataPtr(i))->GetTextFormat().GetLogFont()->lfHeight == -67) {
        list->SetCurSel(i);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_TYPES, LBN_SELCHANGE), LPARAM(list->m_hWnd));
        sizeShown = page.GetDlgItemText(IDC_DAYFMT_SIZE);
        break;
      }
    // The second page is shown and the messages are handled before its list is read, because a
    // page of a property sheet gets its controls when it is first activated.
    shown->SetActivePage(1);
    Pump();
    CListBox* named = shown->GetPage2().TypeList();
    for (int i = 0; i < named->GetCount(); ++i) namedTypes.push_back(named->GetText(i));
    shown->PressButton(PSBTN_CANCEL);
  });
  sheet.DoModal();
  EXPECT_EQ(proposal, "Tages-Art (3)");
  EXPECT_EQ(sizeShown, "19");
  const std::vector<std::string> texts = messages.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Dieser Name für einen Ferien-/Feiertag existiert bereits.", 0), 0u);
  EXPECT_EQ(texts[1], "Dieser Ferien-/Feiertag gehört fest zum Programm und kann nicht gelöscht werden.");
  // The second page leaves out "Normal", while the program's "Feiertag" and the types added by the
  // user appear exactly once.
  EXPECT_EQ(std::count(namedTypes.begin(), namedTypes.end(), "Normal"), 0);
  EXPECT_EQ(std::count(namedTypes.begin(), namedTypes.end(), "Feiertag"), 1);
  EXPECT_EQ(std::count(namedTypes.begin(), namedTypes.end(), "Tages-Art (2)"), 1);
}

TEST_F(CalendarSettingsTest, TheTypePageTakesATypedSizeOnLeavingItChoosesNoFillAndKeepsAUsedType) {
  CHolidayType* used = holidays_->AddType("Vereinsfest", false);
  auto fest = std::make_unique<CHoliday>();
  fest->SetName("Sommerfest");
  fest->SetStartDate(COleDateTime(2025, 7, 5, 0, 0, 0));
  fest->SetType(used->GetId());
  // The holiday goes straight into Berlin's live list, so the type is in use before the sheet
  // opens. It refers to the type by its id.
  Berlin()->AddHoliday(std::move(fest));
  kv::MessageRecorder messages;
  // Answers the question that comes first when the type is removed. The refusal that follows
  // proves that even a Yes does not remove a type in use.
  messages.QueueAnswer(kv::IDYES);
  // Typed into the size box and left with Tab: the height stored and the sizes offered.
  const struct {
    const char* typed;
    int height;
  } typings[] = {{"13", -46}, {"100", -353}, {"abc", -353}, {"0", -353}};
  // The heights fit points times 254 / 72, rounded and made negative: 13 gives 45.9, so -46, and
  // 100 gives 352.8, so -353. "abc" and "0" are no usable sizes and leave the -353 of the entry
  // before.
  std::vector<int> heights;
  std::vector<std::string> offered;
  COLORREF picked = 0, noFill = 0;
  bool stillListed = false;
  CHolidayTypesPropertySheet sheet(598);
  WhenModal([&] {
    auto* shown = Active<CHolidayTypesPropertySheet>();
    ASSERT_NE(shown, nullptr);
    CHolidayTypesPropertyPage1& page = shown->GetPage1();
    CListBox* list = page.TypeList();
    list->SetCurSel(list->FindStringExact(-1, "Vereinsfest"));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_TYPES, LBN_SELCHANGE), LPARAM(list->m_hWnd));
    CHolidayType* type = page.SelectedType();
    ASSERT_NE(type, nullptr);
    CComboBox* size = Combo(page, IDC_DAYFMT_SIZE);
    for (const auto& typing : typings) {
      size->SetFocus();
      // From 0 to -1 selects the whole text, so the typed size replaces the old one and is not
      // added to it.
      size->SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      Type(typing.typed);
      // The size is taken when the field loses the focus. Taking it at each key would pass through
      // 1 on the way to 13, and 1 would turn up among the sizes offered.
      Key(VK_TAB);
      Pump();
      heights.push_back(type->GetTextFormat().GetLogFont()->lfHeight);
    }
    for (int i = 0; i < size->GetCount(); ++i) offered.push_back(size->GetLBText(i));
    // A colour of the palette, then "Keine Füllung".
    CWnd* back = page.GetDlgItem(int(IDC_DAYFMT_BACKGROUND));
    // First an ordinary colour, then the entry for no fill, so the second step has a fill to
    // remove.
    for (int cell : {0, int(CColorPopup::kDefault)}) {
      kv::uitest::Click(back, CPoint(5, 5));
      // The open colour popup holds the mouse capture, and that is how it is found here.
      auto* popup = dynamic_cast<CColorPopup*>(CWnd::GetCapture());
      ASSERT_NE(popup, nullptr);
      // The mouse over a cell marks it, and Return then takes the marked cell.
      MouseMove(ToScreen(popup, popup->GetCellRect(cell).CenterPoint()));
      Key(VK_RETURN);
      Pump();
      (cell == 0 ? picked : noFill) = type->GetTextFormat().GetBackgroundColor();
    }
    // Used by a holiday: asked, then refused.
    Press(page, IDC_HOLIDAY_TYPE_REMOVE);
    stillListed = list->FindStringExact(-1, "Vereinsfest") >= 0;
    shown->PressButton(PSBTN_CANCEL);
  });
  sheet.DoModal();
  EXPECT_EQ(heights, (std::vector<int>{-46, -353, -353, -353}));
  // 19 from the first type shown (-67), 13 from the typing; neither 1 nor 100.
  const std::vector<std::string> expected = {"8",  "9",  "10", "11", "12", "13", "14", "16", "18",
                                             "19", "20", "22", "24", "26", "28", "36", "48", "72"};
  EXPECT_EQ(offered, expected);
  // 0xFF000000 is the value kept for "no fill". The colour taken from the palette must be a
  // different one.
  EXPECT_NE(picked, COLORREF(0xFF000000));
  EXPECT_EQ(noFill, COLORREF(0xFF000000));
  EXPECT_TRUE(stillListed);
  const std::vector<std::string> texts = messages.Texts();
  ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0].rfind("Sie sind dabei 1 individuelle Ferien-/Feiertage zu löschen!", 0), 0u);
  EXPECT_EQ(texts[1],
            "Dieser Ferien-/Feiertag kann nicht entfernt werden! Er wird bereits verwendet. Entefernen Sie bitte "
            "zunächst diese Zuweisung.");
}

// ---- the month calendar's holiday-name page

TEST_F(CalendarSettingsTest, TheHolidayNamePageKeepsOnlyTheDifferingRecord) {
  auto object = std::make_unique<CDrawMonth>(CRect(100, 100, 500, 400), 1, 1);
  // The sheet takes over the object in the next step; this plain pointer stays for the checks at
  // the end and does not own it.
  CDrawMonth* month = object.get();
  Sheet()->AddObject(std::move(object), true);
  month->PrepareContent();
  // The properties command works on the selection, so the month must be the one selected object.
  view_->ClearSelection();
  view_->SelectDrawObj(month, false);
  std::vector<std::string> tabs;
  std::vector<std::string> listed;
  WhenModal([&] {
    auto* sheet = Active<CDrawMonthPropertySheet>();
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < sheet->GetPageCount(); ++i) tabs.push_back(sheet->GetPage(i)->m_strCaption);
    // Pages count from 0, so this is the third tab, "Sondertage-Name". It is activated before its
    // controls are used.
    sheet->SetActivePage(2);
    Pump();
    CMonthHolidaysPropertyPage& page = sheet->GetHolidaysPage();
    auto* list = static_cast<CListBox*>(page.GetDlgItem(int(IDC_DAYFMT_TYPES)));
    for (int i = 0; i < list->GetCount(); ++i) listed.push_back(list->GetText(i));
    list->SetCurSel(list->FindStringExact(-1, "Feiertag"));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_TYPES, LBN_SELCHANGE), LPARAM(list->m_hWnd));
    // The check mark is removed first and the click reported afterwards, because Press does not
    // change the mark and the page's handler would otherwise find it still set.
    page.CheckDlgButton(IDC_DAYFMT_SHOWNAMES, BST_UNCHECKED);
    Press(page, IDC_DAYFMT_SHOWNAMES);
    sheet->PressButton(PSBTN_OK);
  });
  // Opens the sheet and returns when the callback has closed it with OK, so the formats can be
  // checked afterwards.
  view_->OnProperties();
  Pump();
  EXPECT_EQ(tabs, (std::vector<std::string>{"Objekt-Layout", "Layout Tagesmatrix", "Sondertage-Name"}));
  EXPECT_EQ(listed, (std::vector<std::string>{"Ferien", "Feiertag", "Sondertag", "Geburtstag"}));
  const CHolidayTextFormatList* formats = month->GetGlobalHolidayTextFormat();
  ASSERT_NE(formats, nullptr);
  // Four types are listed but just "Feiertag" was changed. A single record shows that types
  // without a difference are not stored with the month.
  ASSERT_EQ(formats->items.size(), 1u);
  EXPECT_EQ(formats->items[0]->TypeId, kDayTypePublicHoliday);
  EXPECT_EQ(formats->items[0]->ShowHolidayName, 0);
}

}  // namespace calendar_settings_test
