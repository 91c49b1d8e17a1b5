// The shipped holiday data of Germany and its Länder against outside calendars, every
// day from the day of German unity to the end of 2040.
#include <gtest/gtest.h>

#include "calendar/HolidayManager.h"
#include "platform/MessageBox.h"
#include "tests/calendar/CalendarTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// Both ends are inclusive, so the range holds 2040 - 1990 + 1 = 51 years; the size check on the
// oracle's dates below counts on that.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2040;
// The order is that of the region ids in the shipped data: region id n is kLaender[n - 1], so id 3
// is "BE" and id 4 is "BB". A reordering here would compare a Land with the calendar of another.
const char* const kLaender[16] = {"BW", "BY", "BE", "BB", "HB", "HH", "HE", "MV",
                                  "NI", "NW", "RP", "SL", "SN", "ST", "SH", "TH"};

// Days the outside calendar lacks although the law has them.
const std::set<std::string> kOracleGaps = {
    // Mecklenburg-Vorpommern's Frauentag since 2023
    "MV 2023-03-08", "MV 2024-03-08", "MV 2025-03-08", "MV 2026-03-08", "MV 2027-03-08", "MV 2028-03-08",
    "MV 2029-03-08", "MV 2030-03-08", "MV 2031-03-08", "MV 2032-03-08", "MV 2033-03-08", "MV 2034-03-08",
    "MV 2035-03-08", "MV 2036-03-08", "MV 2037-03-08", "MV 2038-03-08", "MV 2039-03-08", "MV 2040-03-08",
    // Berlin's 8 May 2025
    "BE 2025-05-08"};

class ShippedHolidayData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder has to exist before LoadAll so that a message raised while loading is counted.
    // A fatal failure here keeps the test body from running on half-loaded data.
    kv::MessageRecorder messages;
    ASSERT_TRUE(manager_.LoadAll());
    ASSERT_TRUE(messages.Messages().empty());
    manager_.SetCurrentCountry(1, false);
  }

  // Every date of the region's days of `type` (by the day table), year by year.
  std::set<std::string> DaysOfType(int region, int type, int firstYear, int lastYear) {
    // Region first, then each year with true: the day table read below has to belong to this
    // region and year.
    manager_.SetCurrentRegion(region, false);
    std::set<std::string> days;
    for (int year = firstYear; year <= lastYear; ++year) {
      manager_.SetCurrentYear(year, true);
      // DaysInMonth bounds the inner loop, so 29 February is asked for in leap years only and each
      // date built here exists.
      for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= kv::DaysInMonth(year, month); ++day)
          if (manager_.GetDayType(month, day) == type)
            days.insert(kv::test::IsoDate(COleDateTime(year, month, day, 0, 0, 0)));
    }
    return days;
  }

  // The first region's dates of the holiday with this name.
  std::set<std::string> DatesOf(const std::string& name, int region = 1) {
    // The region has to exist, as the pointer from GetCurrentRegion is used unchecked.
    manager_.SetCurrentRegion(region, false);
    std::set<std::string> days;
    for (const auto& holiday : manager_.GetCurrentRegion()->GetHolidays()) {
      if (holiday->GetName() != name) continue;
      for (int year = kFirstYear; year <= kLastYear; ++year) {
        COleDateTime first, last;
        // A year without dates is left out rather than reported here; the caller sees it as a date
        // missing from the set.
        if (!holiday->GetDatesForYear(year, first, last)) continue;
        EXPECT_EQ(first, last) << name;
        days.insert(kv::test::IsoDate(first));
      }
    }
    return days;
  }

  // Members are constructed in the order of declaration, so the program folder is in place before
  // the manager is made and stays until after it is destroyed.
  kv::test::ProgramFolderScope folder_{kv::test::BinDir()};
  CHolidayManager manager_;
};

TEST_F(ShippedHolidayData, PublicHolidaysOfEveryLandEqualPythonHolidays) {
  auto oracle = kv::test::OracleDates(kFirstYear, kLastYear, "public");
  for (int region = 1; region <= 16; ++region) {
    const std::string land = kLaender[region - 1];
    // A misspelt key yields an empty list from operator[], not an error, which is why the next
    // line insists on at least one date.
    std::set<std::string> expected(oracle["public " + land].begin(), oracle["public " + land].end());
    ASSERT_FALSE(expected.empty()) << land;
    // A gap such as "MV 2023-03-08" matches the prefix "MV " and adds "2023-03-08". Since expected
    // is a set, a day that the outside calendar already has is not doubled.
    for (const std::string& gap : kOracleGaps)
      if (gap.compare(0, 3, land + " ") == 0) expected.insert(gap.substr(3));
    std::set<std::string> ours;
    // ISO dates sort as text in calendar order, so a plain string comparison cuts off the days of
    // 1990 before 3 October. Only our side is cut here; the oracle's list has to start at that day
    // by itself.
    for (const std::string& day : DaysOfType(region, 1000007, kFirstYear, kLastYear))
      if (day >= "1990-10-03") ours.insert(day);
    std::vector<std::string> missing, extra;
    // set_difference needs sorted ranges, which both sets provide. Taking it in both directions
    // tells a day we lack from a day we have too many.
    std::set_difference(expected.begin(), expected.end(), ours.begin(), ours.end(), std::back_inserter(missing));
    std::set_difference(ours.begin(), ours.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << land << " lacks " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << land << " has more: " << ::testing::PrintToString(extra);
  }
}

TEST_F(ShippedHolidayData, SpecialDaysEqualGcalDateutilAndZdump) {
  auto oracle = kv::test::OracleDates(kFirstYear, kLastYear, "easter gcal summer");
  // ASSERT_EQ leaves only this lambda, so one incomplete oracle list does not stop the calls after
  // it. The size check demands one distinct date per year, 51 in all, before the lists are
  // compared.
  auto expect = [&](const std::string& name, const std::string& key) {
    const std::set<std::string> wanted(oracle[key].begin(), oracle[key].end());
    ASSERT_EQ(wanted.size(), size_t(kLastYear - kFirstYear + 1)) << key;
    EXPECT_EQ(DatesOf(name), wanted) << name;
  };
  expect("Weiberfastnacht", "gcal weiberfastnacht");
  expect("Rosenmontag", "gcal rosenmontag");
  expect("Faschingsdienstag", "gcal faschingsdienstag");
  expect("Aschermittwoch", "gcal aschermittwoch");
  expect("Muttertag", "gcal muttertag");
  expect("Erntedankfest", "gcal erntedankfest");
  expect("Volkstrauertag", "gcal volkstrauertag");
  expect("Totensonntag", "gcal totensonntag");
  expect("1. Advent", "gcal advent1");
  expect("2. Advent", "gcal advent2");
  expect("3. Advent", "gcal advent3");
  expect("4. Advent", "gcal advent4");
  expect("Ostersonntag", "easter");
  expect("Beginn der Sommerzeit", "summer start");
  expect("Ende der Sommerzeit", "summer end");

  // gcal knows St Nicholas' eve; the day itself follows it.
  std::set<std::string> nicholas;
  // The first eight characters keep year and month: "2024-12-05" becomes "2024-12-" and then
  // "2024-12-06".
  for (const std::string& eve : oracle["gcal nikolausabend"]) nicholas.insert(eve.substr(0, 8) + "06");
  EXPECT_EQ(DatesOf("Nikolaus"), nicholas);

  // The other Easter days keep their distance to Easter Sunday.
  std::set<std::string> easter(oracle["easter"].begin(), oracle["easter"].end());
  // Offsets are days from Easter Sunday. For 31 March 2024 they give 28 March for -3, 9 May for 39
  // and 19 May for 49.
  for (auto [name, offset] : std::vector<std::pair<std::string, int>>{{"Gründonnerstag", -3},
                                                                      {"Karfreitag", -2},
                                                                      {"Ostermontag", 1},
                                                                      {"Christi Himmelfahrt", 39},
                                                                      {"Pfingstsonntag", 49},
                                                                      {"Pfingstmontag", 50}}) {
    std::set<std::string> moved;
    for (const std::string& day : easter) {
      // Year, month and day stand at positions 0, 5 and 8 of the ISO text. Going through a date
      // lets the offset cross month ends.
      const COleDateTime sunday(std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)), std::stoi(day.substr(8, 2)),
                                0, 0, 0);
      moved.insert(kv::test::IsoDate(sunday + COleDateTimeSpan(offset, 0, 0, 0)));
    }
    EXPECT_EQ(DatesOf(name), moved) << name;
  }
}

TEST_F(ShippedHolidayData, SpecialDaysAreSpecialEverywhereButBrandenburgsSundays) {
  // Easter and Whit Sunday are public holidays in Brandenburg and special days elsewhere.
  manager_.SetCurrentRegion(4, false);
  // In 2024 Easter Sunday is 31 March and Whit Sunday 19 May, so the two checks also show that a
  // public holiday outranks the plain Sunday type.
  manager_.SetCurrentYear(2024, true);
  EXPECT_EQ(manager_.GetDayType(3, 31), 1000007);
  EXPECT_EQ(manager_.GetDayType(5, 19), 1000007);
  manager_.SetCurrentRegion(3, false);
  // The year is unchanged but set again with true, since the region was switched with false and
  // the checks below read the table for region 3.
  manager_.SetCurrentYear(2024, true);
  EXPECT_EQ(manager_.GetDayType(3, 31), 1000008);
  EXPECT_EQ(manager_.GetDayType(2, 14), 1000008);
  EXPECT_EQ(manager_.GetDayType(12, 24), 1000008);
  EXPECT_EQ(manager_.GetDayType(12, 31), 1000008);
  EXPECT_EQ(manager_.GetDayType(11, 11), 1000008);
}

}  // namespace
