/*
 * Tests the line-based data files in two groups. The first feeds small made-up lines to the
 * functions that split text, read places, match summer-time periods and store persons. The second
 * points the program folder at the shipped data and checks whole files, partly against GeoNames
 * and the time zone database through a Python script. The program folder is shared state, so each
 * test that calls ReadDataLines sets it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "horoscope/DataFiles.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::SavedPerson;

const kv::fs::path kShippedData = kv::test::SourceDir() / "data" / "Rorevuve";

TEST(HoroscopeDataFiles, LinesEndAtCrLfLfOrCrAndAreWrittenWithCrLf) {
  // One string mixes all three line ends. The blank line before "e" is kept, whereas a line end at
  // the very end of the text adds no empty line.
  const std::vector<std::string> lines = kv::SplitTextLines("a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(kv::SplitTextLines("x\r\n"), std::vector<std::string>{"x"});
  EXPECT_TRUE(kv::SplitTextLines("").empty());
  // Umlauts go through UTF-8 in memory and come back byte for byte.
  const std::string bytes = "M\xfcller=5&3&1970&14,30&K\xf6ln&1\r\n\xc4rger=\r\n";
  EXPECT_EQ(kv::SplitTextLines(bytes)[0], "Müller=5&3&1970&14,30&Köln&1");
  // The round trip can be exact only because this text already uses CR LF throughout, including
  // after its last line.
  EXPECT_EQ(kv::JoinTextLines(kv::SplitTextLines(bytes)), bytes);
}

TEST(HoroscopeDataFiles, PlaceLines) {
  // Fields are found by column: the name takes 20 characters, "=" stands at index 20, longitude
  // starts at 21 and latitude at 28. Values stay in degrees.minutes, so 9.44 means 9°44'. A field
  // cut short by the line's end has no value, while a complete but unreadable one gives 0.
  struct Case {
    const char* line;
    const char* name;
    std::optional<double> longitude, latitude;
    int zone;
  } cases[] = {
      {"Hannover            =009.44 052.22   1", "Hannover            ", 9.44, 52.22, 1},
      {"Hannover            =009,44 052,22", "Hannover            ", 9.44, 52.22, 0},
      // Columns count characters: an umlaut in the name shifts nothing.
      {"Zürich              =008.33 047.22   1", "Zürich              ", 8.33, 47.22, 1},
      {"Hannover            =009.44 052.22    ", "Hannover            ", 9.44, 52.22, 0},
      {"Ohne Gleichheit      009.44 052.22  -2", "", 9.44, 52.22, -2},
      {"Zu kurz             =009.4", "Zu kurz             ", std::nullopt, std::nullopt, 0},
      {"Halb                =009.44 05", "Halb                ", 9.44, std::nullopt, 0},
      {"Unsinn              =abcdef ghijkl xyz", "Unsinn              ", 0.0, 0.0, 0},
      {"", "", std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kv::NameOfLine(c.line), c.name) << c.line;
    const kv::PlaceCoordinates place = kv::ReadPlaceLine(c.line);
    // These must be assertions that stop the test, since the lines below dereference the
    // optionals.
    ASSERT_EQ(place.longitude.has_value(), c.longitude.has_value()) << c.line;
    ASSERT_EQ(place.latitude.has_value(), c.latitude.has_value()) << c.line;
    if (c.longitude) EXPECT_NEAR(*place.longitude, *c.longitude, 1e-5) << c.line;
    if (c.latitude) EXPECT_NEAR(*place.latitude, *c.latitude, 1e-5) << c.line;
    EXPECT_EQ(place.zoneHours, c.zone) << c.line;
  }
}

TEST(HoroscopeDataFiles, SummerLinesMatchInclusiveOfBothEnds) {
  // The last two lines are malformed, one without dates and one with "xx" as its day. They share
  // the year 1980 with a good line, so the queries below also show that they are passed over.
  const std::vector<std::string> periods = {
      "1945    02.04.1945 bis    24.05.1945     1 Std. Sommerzeit",
      "1945    24.05.1945 bis    24.09.1945     2 Std. doppelte Sommerzeit",
      "1980    06.04.1980 bis    28.09.1980     1 Std. Sommerzeit",
      "1980 kaputt",
      "1980    xx.04.1980 bis    28.09.1980     1",
  };
  EXPECT_EQ(kv::MatchingSummerLines(periods, "1980", "6", "4"), std::vector<std::string>{periods[2]});
  EXPECT_EQ(kv::MatchingSummerLines(periods, "1980", "28", "9").size(), 1u);
  EXPECT_TRUE(kv::MatchingSummerLines(periods, "1980", "5", "4").empty());
  EXPECT_TRUE(kv::MatchingSummerLines(periods, "1980", "29", "9").empty());
  EXPECT_TRUE(kv::MatchingSummerLines(periods, "80", "1", "6").empty());  // years compare as text
  // 24 May 1945 ends the first period and begins the second, so both lines are offered.
  EXPECT_EQ(kv::MatchingSummerLines(periods, "1945", "24", "5").size(), 2u);
  EXPECT_TRUE(kv::MatchingSummerLines(periods, "1980", "abc", "6").empty());
  // A month too large for an int yields no match, just as text that isn't a number does.
  EXPECT_TRUE(kv::MatchingSummerLines(periods, "1980", "1", "99999999999").empty());
  EXPECT_EQ(kv::SummerLineHours(periods[1]), 2);
  EXPECT_EQ(kv::SummerLineHours(periods[2]), 1);
  EXPECT_EQ(kv::SummerLineHours("keine Sommerzeit"), 0);
}

TEST(HoroscopeDataFiles, SavedPersonValues) {
  SavedPerson person = kv::SplitPersonValue("5&3&1970&14,30&Hannover            &1");
  EXPECT_EQ(person.day, "5");
  EXPECT_EQ(person.month, "3");
  EXPECT_EQ(person.year, "1970");
  EXPECT_EQ(person.time, "14,30");
  // The padding blanks belong to the value; without them the joined text below would differ from
  // the input.
  EXPECT_EQ(person.place, "Hannover            ");
  EXPECT_EQ(person.summerTime, "1");
  EXPECT_EQ(kv::JoinPersonValue(person), "5&3&1970&14,30&Hannover            &1");

  // Written by the partner form: five fields and no summer-time answer.
  person = kv::SplitPersonValue("5&3&1970&14,30&Wien");
  EXPECT_EQ(person.place, "Wien");
  // No answer is kept apart from an answer of "0": the optional stays empty.
  EXPECT_FALSE(person.summerTime);
  // Fewer "&" than fields: the missing fields stay empty and the place gets the rest.
  person = kv::SplitPersonValue("5&3&Wien");
  EXPECT_EQ(person.day, "5");
  EXPECT_EQ(person.month, "3");
  EXPECT_EQ(person.year, "");
  EXPECT_EQ(person.place, "Wien");
  // The last field is cut to four characters, even if one of them is a separator: "-10&mehr"
  // leaves "-10&".
  EXPECT_EQ(kv::SplitPersonValue("1&2&3&4&Ort&-10&mehr").summerTime, "-10&");

  std::vector<std::string> lines = {"Anna=1&1&1980&12&Wien&0", "Müller=5&3&1970&14,30&Köln&1"};
  // The name is found without regard to case, umlauts included, and the whole line is replaced, so
  // the new spelling takes over. An unknown name is appended instead.
  kv::SetNamedValue(lines, "MÜLLER", "6&3&1970&14,30&Köln&-10");
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "MÜLLER=6&3&1970&14,30&Köln&-10");
  kv::SetNamedValue(lines, "Berta", "x");
  EXPECT_EQ(lines.back(), "Berta=x");
  EXPECT_EQ(kv::NamedValue(lines, "anna"), "1&1&1980&12&Wien&0");
  EXPECT_FALSE(kv::NamedValue(lines, "Anja"));
  EXPECT_EQ(kv::FindNamedLine(lines, "berta"), 2);
}

TEST(HoroscopeShippedData, PlaceListLoadsWholeAndHoldsHannover) {
  kv::SetProgramFolder(kShippedData);
  std::vector<std::string> places;
  ASSERT_TRUE(kv::ReadDataLines("STAEDTE.DAT", places));  // found without regard to case
  ASSERT_GT(places.size(), 1000u);
  std::map<std::string, int> seen;
  std::string previous;
  for (const std::string& line : places) {
    const std::string name = kv::NameOfLine(line);
    // Converted first because the column counts characters: in UTF-8 the "ü" of "München" takes
    // two bytes and would move the "=" to 21.
    ASSERT_EQ(kv::Utf8ToCp1252(line).find('='), 20u) << line;
    // Places are looked up by name and FindNamedLine gives a single index, so a second entry of
    // the same name could not be told apart.
    EXPECT_EQ(++seen[name], 1) << name;
    const kv::PlaceCoordinates place = kv::ReadPlaceLine(line);
    ASSERT_TRUE(place.longitude && place.latitude) << line;
    EXPECT_EQ(place.zoneHours, 1) << line;
    EXPECT_GE(*place.latitude, 45.0) << line;
    EXPECT_LE(*place.latitude, 55.5) << line;
    // Minutes below 60.
    EXPECT_LT(std::fmod(*place.latitude, 1.0), 0.595) << line;
    // The fraction holds minutes, so .59 is the largest allowed. The limit .595 leaves room for
    // rounding and still rejects .60.
    EXPECT_LT(std::fmod(*place.longitude, 1.0), 0.595) << line;
  }
  // The search name needs its blanks up to 20 characters, as the names in the list have them.
  const int hannover = kv::FindNamedLine(places, "Hannover            ");
  ASSERT_GE(hannover, 0);
  const kv::PlaceCoordinates place = kv::ReadPlaceLine(places[static_cast<size_t>(hannover)]);
  EXPECT_NEAR(*place.latitude, 52.22, 1e-5);
  EXPECT_NEAR(*place.longitude, 9.44, 1e-5);
  EXPECT_EQ(place.zoneHours, 1);
  for (const char* name : {"München             ", "Wien                ", "Zürich              "})
    EXPECT_GE(kv::FindNamedLine(places, name), 0) << name;
}

TEST(HoroscopeShippedData, EveryPlaceMatchesGeoNamesToTheMinute) {
  // The GeoNames packages are needed only to write the list; KV_GEONAMES_ROOT may name the
  // folder they were unpacked into (dpkg-deb -x), else an installed copy is used.
  const char* root = std::getenv("KV_GEONAMES_ROOT");
  const std::string folder = root ? root : "/";
  if (!kv::fs::exists(kv::fs::path(folder) / "usr/lib/x86_64-linux-gnu/libgeonames.so.0"))
    GTEST_SKIP() << "libgeonames0 and libgeonames-common are not at hand";
  // The script does the comparing itself and reports through its exit status; its output serves as
  // the failure message.
  int status = -1;
  const std::string output = kv::test::RunCommand("/usr/bin/python3 " + (kv::test::SourceDir() / "tools/make_horoscope_data.py").string() +
                                                  " --check-places --geonames-root '" +
                                                      folder + "'",
                                                  &status);
  EXPECT_EQ(status, 0) << output;
}

TEST(HoroscopeShippedData, SummerTimeAgreesWithTheTimeZoneDatabaseEveryDay) {
  kv::SetProgramFolder(kShippedData);
  std::vector<std::string> periods;
  ASSERT_TRUE(kv::ReadDataLines("sommer.txt", periods));
  // The lines of each year, so that each day is looked up among a few lines, not all.
  std::map<std::string, std::vector<std::string>> byYear;
  // The first four characters of a line are its year. A year without periods gets an empty list
  // from byYear below and so offers nothing.
  for (const std::string& line : periods) byYear[line.substr(0, 4)].push_back(line);
  int status = -1;
  const std::string days =
      kv::test::RunCommand("/usr/bin/python3 " + (kv::test::SourceDir() / "tools/make_horoscope_data.py").string() + " --days", &status);
  ASSERT_EQ(status, 0) << "Python's zoneinfo is needed";
  std::istringstream input(days);
  std::string line;
  int checked = 0;
  while (std::getline(input, line)) {
    std::istringstream fields(line);
    std::string year, month, day;
    fields >> year >> month >> day;
    std::vector<int> inForce;
    // After the date come the hours in force that day, possibly several. Zeros mean no summer time
    // and are dropped.
    for (int hours = 0; fields >> hours;)
      if (hours > 0) inForce.push_back(hours);
    std::vector<int> offered;
    for (const std::string& match : kv::MatchingSummerLines(byYear[year], year, day, month))
      offered.push_back(kv::SummerLineHours(match));
    // Only the offered hours are sorted, so the script has to print its own in ascending order.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, inForce) << day << "." << month << "." << year;
    ++checked;
  }
  // 122 years of 365 days are 44530, and 31 leap days from 1916 to 2036 make 44561.
  EXPECT_EQ(checked, 44561);  // every day of 1916 .. 2037
}

TEST(HoroscopeShippedData, PlanetTextsAndSymbols) {
  kv::SetProgramFolder(kShippedData);
  std::vector<std::string> texts;
  ASSERT_TRUE(kv::ReadDataLines("planeten.txt", texts));
  ASSERT_EQ(texts.size(), 480u);
  EXPECT_EQ(texts[0], "Sonne im Widder");
  // The index is 478, the last but one of 480 lines. With the first line checked too, a line lost
  // or added in between would show up as a shift.
  EXPECT_EQ(texts[432 + 2 * 12 + 22], "Mond im 12. Haus");
  for (int k = 1; k <= 17; ++k)
    EXPECT_TRUE(kv::fs::exists(kShippedData / (std::to_string(k) + ".bmp"))) << k;
}

}  // namespace
