/*
 * Checks the two halves of the Chinese reading: working out sign and element numbers from a birth
 * date, a time and the current day, and turning such numbers into headings and texts from data
 * files. The year sign depends on the date of the Chinese New Year, which is compared with an
 * astronomical reference where PyEphem is installed. The reading test fills in the numbers by
 * hand, so it doesn't depend on the computation.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "horoscope/ChineseReading.h"
#include "horoscope/DataFiles.h"
#include "platform/Paths.h"
#include "tests/horoscope/ReadingFilesFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::CalendarDay;

TEST(ChineseSigns, YearDayAndHourSigns) {
  const CalendarDay today{2026, 3, 1};
  struct Case {
    CalendarDay birth;
    double time;
    int yearSign, yearElement, daySign, dayElement, hourSign;
  } cases[] = {
      // The day before the new year belongs to the year before.
      {{1970, 2, 6}, 14.30, 1, 4, 0, 0, 10},
      {{1970, 2, 5}, 0.00, 12, 3, 0, 0, 3},
      // The sixty-day cycle: Holz-Hund, Holz-Ratte, Erde-Pferd.
      {{1900, 1, 1}, 23.00, 0, 0, 1, 1, 3},
      {{1949, 10, 1}, 1.00, 0, 0, 3, 1, 4},
      {{2000, 1, 1}, 22.59, 0, 0, 9, 3, 2},
      // Years past the old table's end and the entries it had wrong.
      {{2010, 2, 14}, 12.00, 5, 4, 0, 0, 9},
      {{2026, 2, 17}, 12.00, 9, 2, 0, 0, 9},
      {{1972, 2, 14}, 12.00, 2, 4, 0, 0, 9},
      {{1972, 2, 15}, 12.00, 3, 5, 0, 0, 9},
      {{2009, 1, 25}, 12.00, 3, 3, 0, 0, 9},
      {{2009, 1, 26}, 12.00, 4, 3, 0, 0, 9},
      {{1850, 6, 1}, 12.00, 1, 4, 0, 0, 9},
      {{2199, 12, 31}, 12.00, 2, 3, 0, 0, 9},
  };
  for (const Case& c : cases) {
    const kv::ChineseSigns signs = kv::ComputeChineseSigns(c.birth, c.time, today);
    const std::string at = kv::FormatDay(c.birth);
    // A zero in the case marks a value that isn't compared.
    if (c.yearSign) {
      EXPECT_EQ(signs.yearSign, c.yearSign) << at;
      EXPECT_EQ(signs.yearElement, c.yearElement) << at;
    }
    if (c.daySign) {
      EXPECT_EQ(signs.daySign, c.daySign) << at;
      EXPECT_EQ(signs.dayElement, c.dayElement) << at;
    }
    EXPECT_EQ(signs.hourSign, c.hourSign) << at << " " << c.time;
  }
  // The prognosis counts the current year's animal from the Ratte: Schlange, then Pferd.
  EXPECT_EQ(kv::ComputeChineseSigns({1970, 1, 1}, 0, {2026, 2, 16}).prognosis, 6);
  // One day later the new year has begun, so the prognosis moves on by one. Pferd is 7 in this
  // count but 9 as a year sign.
  EXPECT_EQ(kv::ComputeChineseSigns({1970, 1, 1}, 0, {2026, 2, 17}).prognosis, 7);
}

TEST(ChineseSigns, NewYearTableFollowsTheNewMoons) {
  std::string python;
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    int status = -1;
    kv::test::RunCommand(std::string(candidate) + " -c 'import ephem' 2>/dev/null", &status);
    if (status == 0) {
      python = candidate;
      break;
    }
  }
  if (python.empty()) GTEST_SKIP() << "PyEphem missing; tools/setup.sh installs it";
  int status = -1;
  std::istringstream output(kv::test::RunCommand(
      python + " " + (kv::test::SourceDir() / "tests/horoscope/chinese_new_year_reference.py").string() + " 1900 2100", &status));
  ASSERT_EQ(status, 0);
  int years = 0, year = 0;
  std::string date;
  while (output >> year >> date) {
    CalendarDay day;
    ASSERT_TRUE(kv::ChineseNewYear(year, day)) << year;
    // The year is already the key, so only the first five characters are compared.
    EXPECT_EQ(kv::FormatDay(day).substr(0, 5), date) << year;
    ++years;
  }
  // The loop ends quietly at the first unreadable line; the count, 1900 to 2100 inclusive, exposes
  // a short answer.
  EXPECT_EQ(years, 201);
}

using ChineseReadingFiles = kv::test::ReadingFilesFixture;

TEST_F(ChineseReadingFiles, EachSignWithItsTexts) {
  // Each file holds its own name as text, so the expected list shows both which file was chosen
  // and in what order. CHZ1-7 combines year sign 1 with prognosis 7.
  for (const char* name : {"CHALLG.TXT", "CHJAHR.TXT", "CHZ1.TXT", "CHZ1-7.TXT", "CHE4.TXT", "CHTAG.TXT", "CHZ3.TXT",
                           "CHE1.TXT", "CHASZ.TXT", "CHS10.TXT"})
    Put(name, {std::string("Text ") + name});
  kv::ChineseSigns signs;
  signs.yearSign = 1, signs.yearElement = 4, signs.prognosis = 7;
  // The day sign has no text of its own and takes the sign's; the hour sign has its own.
  signs.daySign = 3, signs.dayElement = 1, signs.hourSign = 10;
  kv::WriteChineseReading(signs, document_);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                       "Text CHALLG.TXT", "Text CHJAHR.TXT", "Ihr Jahreszeichen ist Hund", "Text CHZ1.TXT",
                       "Text CHZ1-7.TXT", "Das Element Ihres Geburtsjahres ist Metall", "Text CHE4.TXT",
                       "Text CHTAG.TXT", "Ihr Tageszeichen ist Ratte", "Text CHZ3.TXT",
                       "Das Element Ihres Geburtstages ist Holz", "Text CHE1.TXT", "Text CHASZ.TXT",
                       "Ihr Stundenzeichen ist Schaf bzw. Ziege", "Text CHS10.TXT"}));
}

}  // namespace
