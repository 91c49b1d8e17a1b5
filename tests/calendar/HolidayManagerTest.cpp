// The holiday manager: day types, type list operations and the two holiday files.
#include <gtest/gtest.h>

#include "calendar/HolidayManager.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "tests/calendar/CalendarTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using kv::test::D;

using kv::test::IsoDate;
using kv::test::ReadFile;
using kv::test::WriteFile;

// A manager with one country and one region holding the given holidays.
class DayTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto country = std::make_unique<CHolidayCountry>();
    country->SetId(1);
    auto region = std::make_unique<CHolidayRegion>();
    region->SetId(1);
    // The raw pointer is taken before the region is moved away. Ownership goes to the country and
    // then to the manager, while the object stays where it is, so region_ is valid as long as the
    // manager keeps this country.
    region_ = region.get();
    country->regions.push_back(std::move(region));
    manager_.GetCountries(false).items.push_back(std::move(country));
    manager_.CreateDefaultTypes();
    manager_.SetCurrentCountry(1, false);
    manager_.SetCurrentRegion(1, false);
    // Region and year are set with false because there are no holidays yet. ComputeDayType works
    // from the holiday list directly; a test that reads GetDayType has to call RebuildDayTable
    // after its last Add.
    manager_.SetCurrentYear(2008, false);
  }

  CHoliday* Add(const char* name, int type, int month, int day) {
    auto holiday = std::make_unique<CHoliday>();
    holiday->SetName(name);
    holiday->SetType(type);
    holiday->SetStartDate(D(2008, month, day));
    region_->AddHoliday(std::move(holiday));
    // The region owns the holiday. The returned pointer is for changing it afterwards, as the
    // first test does with SetEnabled, and must not be deleted.
    return region_->GetHolidays().back().get();
  }

  CHolidayManager manager_;
  CHolidayRegion* region_ = nullptr;
};

// The holidays are placed so that two rules compete on one day: a public holiday and a vacation
// day each on a Sunday, two entries on one Saturday, and a vacation day on a Monday. Each type
// check shows which rule wins, and the names have to follow the same choice.
TEST_F(DayTypeTest, RulesDecideInTheirOrder) {
  Add("Ostersonntag", 1000007, 3, 23);  // a Sunday
  Add("Ferien", 1000006, 3, 30);        // a Sunday
  Add("Geburtstag", 1000009, 3, 29);    // a Saturday
  Add("Vereinsfest", 1000010, 3, 29);
  Add("Ferientag", 1000006, 3, 31);  // a Monday
  CHoliday* off = Add("Aus", 1000007, 4, 1);
  off->SetEnabled(false);

  EXPECT_EQ(manager_.ComputeDayType(D(2008, 3, 23), true), 1000007);
  EXPECT_EQ(manager_.GetDayHolidayNames(D(2008, 3, 23), true), "Ostersonntag");
  // Type 1000006 gives way to the weekend: 30 March 2008 stays a Sunday, and its name is that of
  // the Sunday type instead of "Ferien". On Monday 31 March the same type does come through.
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 3, 30), true), 1000001);
  EXPECT_EQ(manager_.GetDayHolidayNames(D(2008, 3, 30), true), "Sonntag");
  // Two holidays share this Saturday. 1000010 wins over 1000009 and over the weekend, and only the
  // winner's name is returned, not both.
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 3, 29), true), 1000010);
  EXPECT_EQ(manager_.GetDayHolidayNames(D(2008, 3, 29), true), "Vereinsfest");
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 3, 31), true), 1000006);
  // No holiday falls on 22 March, so the Saturday itself decides.
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 3, 22), true), 1000002);
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 4, 1), true), 1000000);
  // The second argument tells whether disabled holidays are passed over. With true the
  // switched-off entry leaves Tuesday 1 April an ordinary day; with false it counts as if it were
  // on.
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 4, 1), false), 1000007);
  // Another year is always the neighbouring kind, holiday or not.
  EXPECT_EQ(manager_.ComputeDayType(D(2009, 3, 23), true), 1000003);
  EXPECT_EQ(manager_.GetDayHolidayNames(D(2009, 3, 23), true), "");

  // The table is a snapshot and was not built after the Add calls, so it has to be rebuilt before
  // GetDayType is asked.
  manager_.RebuildDayTable();
  EXPECT_EQ(manager_.GetDayType(3, 23), 1000007);
  EXPECT_EQ(manager_.GetDayType(4, 1), 1000000);  // disabled
  // 2008 is a leap year, yet February ends at 29. A cell without a date reads as an ordinary day.
  EXPECT_EQ(manager_.GetDayType(2, 30), 1000000);
  // Months and days outside the table give the ordinary day type too, so callers need no range
  // check of their own. Only the first pair spells out its type; the braced ones after it take
  // theirs from it.
  for (auto [m, d] : {std::pair{0, 1}, {13, 1}, {1, 0}, {1, 32}}) EXPECT_EQ(manager_.GetDayType(m, d), 1000000);
}

TEST_F(DayTypeTest, WithoutRegionOnlyWeekendsCount) {
  Add("Heiligabend", 1000008, 12, 24);
  // No region has id 7, so there is no current region and the holiday of region 1 must not show
  // through. Weekends need no region: 28 December 2008 is still a Sunday.
  manager_.SetCurrentRegion(7, false);
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 12, 24), true), 1000000);  // a Wednesday
  EXPECT_EQ(manager_.GetDayHolidayNames(D(2008, 12, 24), true), "");
  EXPECT_EQ(manager_.ComputeDayType(D(2008, 12, 28), true), 1000001);
}

TEST_F(DayTypeTest, TypeListOperations) {
  // The built-in types end at 1000009, so the first added type gets 1000010. Adding a name twice
  // does not fail: the second type gets the next id and the suffix " (2)".
  EXPECT_EQ(manager_.AddType("Schulfest", false)->GetId(), 1000010);
  EXPECT_EQ(manager_.AddType("Schulfest", false)->GetId(), 1000011);
  EXPECT_EQ(manager_.FindType(1000011, false)->GetName(), "Schulfest (2)");
  EXPECT_EQ(manager_.MakeUniqueTypeName("Schulfest", false), "Schulfest (3)");
  // The index is 1 for the second added type and -1 for a built-in one, so it is not a position in
  // the whole type list.
  EXPECT_EQ(manager_.GetTypeIndex(1000011, false), 1);
  EXPECT_EQ(manager_.GetTypeIndex(1000007, false), -1);
  // The argument is a bit mask: 1 matches class 1 and also class 3, which has that bit set. With 1
  // | 2 the count is 10 built-in types plus the 2 added here.
  EXPECT_EQ(manager_.CountTypesOfClass(1), 8);       // classes 1 and 3
  EXPECT_EQ(manager_.CountTypesOfClass(1 | 2), 12);  // all but the placeholder

  // A type in use in any country of either list stays.
  manager_.CopyCountries(false);
  // The manager keeps two lists of countries and two of types, picked by the bool argument. After
  // these copies the calls with true work on the second pair and leave the first as it was.
  manager_.CopyTypes(false);
  auto other = std::make_unique<CHolidayCountry>();
  other->SetId(2);
  other->regions.push_back(std::make_unique<CHolidayRegion>());
  auto holiday = std::make_unique<CHoliday>();
  // The type alone makes the entry count as a use; the holiday needs neither name nor date.
  holiday->SetType(1000010);
  other->regions[0]->AddHoliday(std::move(holiday));
  manager_.GetCountries(true).items.push_back(std::move(other));
  // Refused because a holiday in the second country of the edited list has this type. "Schulfest
  // (2)" has no user and goes.
  EXPECT_FALSE(manager_.RemoveTypeById(1000010, true));
  EXPECT_NE(manager_.FindType(1000010, true), nullptr);
  EXPECT_TRUE(manager_.RemoveTypeByName("Schulfest (2)", true));
  EXPECT_EQ(manager_.FindType(1000011, true), nullptr);
  // An id that does not exist is reported as removed: false is the answer for a type still in use,
  // not for one that is absent.
  EXPECT_TRUE(manager_.RemoveTypeById(4711, true));
  // The highest country id is 2, so the next is 3. Without a country to look at, region ids start
  // at 1.
  EXPECT_EQ(manager_.GetNextCountryId(true), 3);
  EXPECT_EQ(manager_.GetNextRegionId(nullptr), 1);
}

TEST(HolidayManagerSettings, ReadAndWrittenInTheCalendarSection) {
  // The store is one instance shared by the whole process, so the values have to be written before
  // LoadSettings and remain there after the test.
  auto& settings = kv::SettingsStore::Instance();
  settings.WriteProfileInt("Settings\\Calendar", "CurrentCountry", 1);
  settings.WriteProfileInt("Settings\\Calendar", "CurrentRegion", 2);
  settings.WriteProfileInt("Settings\\Calendar", "CurrentYear", 2009);
  settings.WriteProfileString("Settings\\Calendar", "pluginPath", "");
  CHolidayManager manager;
  ASSERT_TRUE(manager.LoadSettings());
  EXPECT_EQ(manager.GetSavedCountryId(), 1);
  EXPECT_EQ(manager.GetCurrentRegionId(), 2);
  EXPECT_EQ(manager.GetCurrentYear(), 2009);
  EXPECT_EQ(manager.GetPluginPath(), "\\holidays");
  // The year differs from the 2009 written above, so the value read back at the end can only come
  // from SaveSettings.
  manager.SetCurrentYear(2011, false);
  ASSERT_TRUE(manager.SaveSettings());
  EXPECT_EQ(settings.GetProfileInt("Settings\\Calendar", "CurrentYear", 0), 2011);
}

// The shipped files, read from the staged program folder.
class ShippedHolidayFiles : public ::testing::Test {
 protected:
  // The scope is entered before the test body runs, so the managers made there already find the
  // shipped files.
  kv::test::ProgramFolderScope folder_{kv::test::BinDir()};
};

TEST_F(ShippedHolidayFiles, BavariaIn2009) {
  CHolidayManager manager;
  kv::MessageRecorder messages;
  ASSERT_TRUE(manager.LoadAll());
  EXPECT_TRUE(messages.Messages().empty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(manager.GetMoonPictures()[i].IsValid()) << i;
    EXPECT_EQ(manager.GetMoonPictures()[i].GetWidth(), 32);
  }
  ASSERT_NE(manager.FindCountry(1), nullptr);
  EXPECT_EQ(manager.FindCountry(1)->GetName(), "Deutschland");
  manager.SetCurrentCountry(1, false);
  manager.SetCurrentRegion(2, false);
  ASSERT_EQ(manager.GetCurrentRegion()->GetName(), "Bayern");
  manager.SetCurrentYear(2009, true);
  // Easter 2009 is 12 April, which puts Good Friday on 10 April and Corpus Christi, 60 days later,
  // on 11 June. 15 August is a Saturday and 1 November a Sunday, so a public holiday has to win
  // over both weekend types.
  for (auto [m, d] : {std::pair{4, 10}, {6, 11}, {8, 15}, {11, 1}}) EXPECT_EQ(manager.GetDayType(m, d), 1000007);
  EXPECT_EQ(manager.GetDayHolidayNames(D(2009, 6, 11), true), "Fronleichnam");
  EXPECT_EQ(manager.GetDayType(12, 6), 1000008);   // Nikolaus, a Sunday
  // 31 October 2009 is a Saturday, so the plain Saturday type is what remains when no holiday
  // claims the day.
  EXPECT_EQ(manager.GetDayType(10, 31), 1000002);  // no Reformationstag in Bavaria in 2009
  EXPECT_EQ(manager.GetTypeTextFormat(1000002)->GetFillColor(), 0x606060u);
  EXPECT_EQ(manager.GetTypeHolidayTextFormat(1000007)->ShowHolidayName, 1);
  // The user's own birthdays show whose they are, as holidays and special days do.
  EXPECT_EQ(manager.GetTypeHolidayTextFormat(1000009)->ShowHolidayName, 1);
  // 700 is the weight of a bold font.
  EXPECT_EQ(manager.GetTypeTextFormat(1000004)->GetLogFont()->lfWeight, 700);
}

TEST_F(ShippedHolidayFiles, BothFilesRoundTrip) {
  CHolidayManager manager;
  ASSERT_TRUE(manager.LoadAll());
  ASSERT_TRUE(manager.SaveCountries());
  ASSERT_TRUE(manager.SaveTypes());
  for (const char* name : {"holiday.dat", "holiday_types.dat"}) {
    // Saving goes to the user data folder, which leaves the shipped files in the program folder as
    // they are.
    const auto written = kv::UserDataFolder() / name;
    // The comparison is byte for byte against the source tree, so a change in attribute order,
    // spacing or line ends in the writer fails here even if the content is equal.
    EXPECT_EQ(ReadFile(written), ReadFile(kv::test::SourceDir() / "data" / name)) << name;
    // Starting at -1 makes the check fail if the command never sets a status. The quotes in the
    // command keep a path with blanks in one piece.
    int status = -1;
    kv::test::RunCommand("xmllint --noout '" + written.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << name;
  }
  // The type file keeps no placeholder type.
  EXPECT_EQ(ReadFile(kv::UserDataFolder() / "holiday_types.dat").find("id=\"-1\""), std::string::npos);
}

// The box that names a holiday library that is absent or cannot be loaded.
std::string Missing(const std::string& library) {
  // The text has to match the message box exactly, and the library appears as the file spells it,
  // path included.
  return "Das Feiertagsmodul \"" + library + "\" fehlt oder ist beschädigt. Dieser Feiertag wird nicht angezeigt.";
}

class OwnHolidayFiles : public ::testing::Test {
 protected:
  kv::test::OwnProgramFolder folder_;
};

TEST_F(OwnHolidayFiles, AbsentLibraryIsReportedAndPathsLoadNothing) {
  // Four holidays: one library that does not exist, two that reach an existing library by a
  // relative and an absolute path, and one given by its bare file name. Only the last may load.
  WriteFile(folder_ / "holiday.dat",
            "<countries><country id=\"1\" name=\"Land\"><region id=\"1\" name=\"R\">"
            "<holiday type=\"1000007\" name=\"Fehlt\" dll=\"fehlt.so\" enabled=\"1\"/>"
            "<holiday type=\"1000007\" name=\"Pfad\" dll=\"../holidays/karfreitag.so\" enabled=\"1\"/>"
            "<holiday type=\"1000007\" name=\"Absolut\" dll=\"" +
                (kv::test::BinDir() / "holidays/karfreitag.so").string() + "\" enabled=\"1\"/>"
            "<holiday type=\"1000007\" name=\"Karfreitag\" dll=\"karfreitag.so\" enabled=\"1\"/>"
            "</region></country></countries>");
  kv::MessageRecorder messages;
  CHolidayManager manager;
  // A library that cannot be used does not fail the load; it costs one message and the holiday
  // stays in the list without dates.
  EXPECT_TRUE(manager.LoadCountries());
  ASSERT_EQ(messages.Texts().size(), 3u);
  EXPECT_EQ(messages.Texts()[0], Missing("fehlt.so"));
  EXPECT_EQ(messages.Texts()[1], Missing("../holidays/karfreitag.so"));
  manager.SetCurrentCountry(1, false);
  manager.SetCurrentRegion(1, false);
  manager.SetCurrentYear(2009, true);
  const auto& holidays = manager.GetCurrentRegion()->GetHolidays();
  // The file has no sysHoliday attribute: naming a library is enough, even one that could not be
  // loaded.
  EXPECT_TRUE(holidays[0]->IsSysHoliday());
  for (int i = 0; i < 3; ++i) {
    COleDateTime first, last;
    EXPECT_FALSE(holidays[i]->GetDatesForYear(2009, first, last)) << i;
  }
  // The first three give no dates, so the public holiday on 10 April 2009 can only come from the
  // fourth entry.
  EXPECT_EQ(manager.GetDayType(4, 10), 1000007);
  EXPECT_EQ(manager.GetDayHolidayNames(D(2009, 4, 10), true), "Karfreitag");

  // Written back without dates and every_year.
  ASSERT_TRUE(manager.SaveCountries());
  const std::string saved = ReadFile(kv::UserDataFolder() / "holiday.dat");
  // sysHoliday="1" is added on writing although the file read above did not have it.
  EXPECT_NE(saved.find("<holiday type=\"1000007\" name=\"Karfreitag\" dll=\"karfreitag.so\" sysHoliday=\"1\" "
                       "enabled=\"1\"/>"),
            std::string::npos)
      << saved;
}

// A holiday library cut short in the program folder (a broken copy or download) is refused
// before it is loaded, like a missing one: the other holidays of the region still load and
// answer, and the program does not end inside the loader.
TEST_F(OwnHolidayFiles, ACutOffLibraryIsRefusedAndTheOthersLoad) {
  const std::filesystem::path shipped = kv::test::BinDir() / "holidays";
  // std::filesystem::remove takes away a link itself, never its target, and throws on a directory
  // that is not empty. The shipped libraries are thus untouched, and a real directory takes the
  // place of the old entry.
  std::filesystem::remove(folder_ / "holidays");
  std::filesystem::create_directory(folder_ / "holidays");
  std::filesystem::copy_file(shipped / "karfreitag.so", folder_ / "holidays" / "karfreitag.so");
  std::string cut = ReadFile(shipped / "advent1.so");
  // The library has to be longer than 3000 bytes, or resize would cut nothing and pad it instead.
  ASSERT_GT(cut.size(), 3000u);
  // The first 3000 bytes still hold the ELF header, so the file begins like a proper library and
  // its beginning alone does not give the damage away.
  cut.resize(3000);
  WriteFile(folder_ / "holidays" / "advent1.so", cut);
  WriteFile(folder_ / "holiday.dat",
            "<countries><country id=\"1\" name=\"Land\"><region id=\"1\" name=\"R\">"
            "<holiday type=\"1000007\" name=\"1. Advent\" dll=\"advent1.so\" enabled=\"1\"/>"
            "<holiday type=\"1000007\" name=\"Karfreitag\" dll=\"karfreitag.so\" enabled=\"1\"/>"
            "</region></country></countries>");
  kv::MessageRecorder messages;
  CHolidayManager manager;
  EXPECT_TRUE(manager.LoadCountries());
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], Missing("advent1.so"));
  manager.SetCurrentCountry(1, false);
  manager.SetCurrentRegion(1, false);
  manager.SetCurrentYear(2009, true);
  COleDateTime first, last;
  // The refused holiday keeps its place at index 0 and merely has no dates, so the order of the
  // region's list is that of the file.
  EXPECT_FALSE(manager.GetCurrentRegion()->GetHolidays()[0]->GetDatesForYear(2009, first, last));
  EXPECT_EQ(manager.GetDayHolidayNames(D(2009, 4, 10), true), "Karfreitag");
}

// Every region of a country names the same movable holidays: one library cut short is
// reported once for the whole start, not once per region, and each library once by name.
TEST_F(OwnHolidayFiles, ALibraryThatManyRegionsNameIsReportedOncePerStart) {
  std::filesystem::remove(folder_ / "holidays");
  std::filesystem::create_directory(folder_ / "holidays");
  std::string cut = ReadFile(kv::test::BinDir() / "holidays" / "advent1.so");
  ASSERT_GT(cut.size(), 3000u);
  cut.resize(3000);
  WriteFile(folder_ / "holidays" / "advent1.so", cut);
  std::string file = "<countries><country id=\"1\" name=\"Land\">";
  // Sixteen regions with two unusable libraries each make 32 references, but only two messages may
  // come, in the order in which the libraries are first named.
  for (int region = 1; region <= 16; ++region)
    file += "<region id=\"" + std::to_string(region) + "\" name=\"R\">"
            "<holiday type=\"1000007\" name=\"1. Advent\" dll=\"advent1.so\" enabled=\"1\"/>"
            "<holiday type=\"1000007\" name=\"Fehlt\" dll=\"fehlt.so\" enabled=\"1\"/></region>";
  WriteFile(folder_ / "holiday.dat", file + "</country></countries>");
  kv::MessageRecorder messages;
  {
    // The inner block ends this manager before the next one is made. What has been reported must
    // not be remembered beyond it.
    CHolidayManager manager;
    EXPECT_TRUE(manager.LoadCountries());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{Missing("advent1.so"),
                                                          Missing("fehlt.so")}));
    manager.SetCurrentCountry(1, false);
    ASSERT_NE(manager.FindRegion(16), nullptr);
    // The last region keeps both entries: leaving out a repeated message must not leave out the
    // holiday.
    EXPECT_EQ(manager.FindRegion(16)->GetHolidays().size(), 2u);
  }
  // The next start says it again.
  CHolidayManager next;
  EXPECT_TRUE(next.LoadCountries());
  // The recorder runs on across both managers: two messages from the first and two from the
  // second.
  EXPECT_EQ(messages.Texts().size(), 4u);
}

TEST_F(OwnHolidayFiles, LibraryThatAnswersForSomeYearsOnly) {
  auto holiday = std::make_unique<CHoliday>();
  // No manager and no BindDll call are needed here; the holiday reaches its library by itself when
  // it is asked for dates.
  holiday->SetDll("reformationstag_2017.so");
  COleDateTime first, last;
  EXPECT_FALSE(holiday->GetDatesForYear(2016, first, last));
  // The asked year decides, not the library as a whole: false for 2016, a date for 2017 and false
  // again for 2018. The assertion is fatal because the date is read right after it.
  ASSERT_TRUE(holiday->GetDatesForYear(2017, first, last));
  EXPECT_EQ(IsoDate(first), "2017-10-31");
  EXPECT_FALSE(holiday->GetDatesForYear(2018, first, last));

  // A library that is none of ours: no message, no dates.
  const std::filesystem::path zlib = "/usr/lib/x86_64-linux-gnu/libz.so.1";
  // The skip affects only the part below; the checks above have already run, and a failure there
  // still counts.
  if (!std::filesystem::exists(zlib)) GTEST_SKIP() << "no zlib to stand for a foreign library";
  std::filesystem::remove(folder_ / "holidays");
  std::filesystem::create_directory(folder_ / "holidays");
  std::filesystem::copy_file(zlib, folder_ / "holidays" / "fremd.so");
  kv::MessageRecorder messages;
  CHoliday foreign;
  foreign.SetDll("fremd.so");
  // The file is a sound library, so the message for an absent or damaged one does not apply.
  // Binding still fails, and asking for dates afterwards has to return false as well.
  EXPECT_FALSE(foreign.BindDll());
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_FALSE(foreign.GetDatesForYear(2017, first, last));
}

TEST_F(OwnHolidayFiles, TypeFileRenamesBuiltInsAndDropsUnknownCellKinds) {
  WriteFile(folder_ / "holiday_types.dat",
            "<types><type id=\"1000007\" class=\"2\" name=\"Gesetzlicher Feiertag\"/>"
            "<type id=\"1000077\" class=\"1\" name=\"Zelle\"/>"
            "<type id=\"1000078\" class=\"3\" name=\"Eigene\"/></types>");
  CHolidayManager manager;
  // The file is merged into the built-in types instead of replacing them: a known id takes the new
  // name, an unknown id of class 1 is dropped, and an unknown id of class 3 is added.
  EXPECT_TRUE(manager.LoadTypes());
  EXPECT_EQ(manager.FindType(1000007, false)->GetName(), "Gesetzlicher Feiertag");
  EXPECT_EQ(manager.FindType(1000077, false), nullptr);
  EXPECT_NE(manager.FindType(1000078, false), nullptr);
  // 11 types without a file, placeholder included, plus "Eigene" make 12; the renamed type adds
  // nothing.
  EXPECT_EQ(manager.GetTypeCount(), 12);
}

TEST_F(OwnHolidayFiles, OldFileWithOneCountry) {
  // Here a single country is the root element, without the enclosing list and without an id.
  WriteFile(folder_ / "holiday.dat",
            "<country><region id=\"1\" name=\"Bayern\"><holiday type=\"1000007\" name=\"Neujahr\" "
            "start_year=\"1990\" start_month=\"1\" start_day=\"1\" every_year=\"1\"/></region></country>");
  CHolidayManager manager;
  EXPECT_TRUE(manager.LoadCountries());
  ASSERT_EQ(manager.GetCountries(false).items.size(), 1u);
  // The missing id reads as 0, while the current country id is 1 although the test never sets it.
  EXPECT_EQ(manager.GetCountries(false).items[0]->GetId(), 0);
  EXPECT_EQ(manager.GetCurrentCountryId(), 1);
}

TEST_F(OwnHolidayFiles, MissingOrBrokenFilesLeaveTheLists) {
  CHolidayManager manager;
  // With neither file present the load fails as a whole, but the 11 built-in types are there all
  // the same.
  EXPECT_FALSE(manager.LoadAll());
  EXPECT_TRUE(manager.GetCountries(false).items.empty());
  EXPECT_EQ(manager.GetTypeCount(), 11);
  WriteFile(folder_ / "holiday.dat", "<countries><country");
  // The recorder starts only now, so the single message counted below belongs to the broken XML
  // and not to the missing files before.
  kv::MessageRecorder messages;
  EXPECT_FALSE(manager.LoadCountries());
  EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
