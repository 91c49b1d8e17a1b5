/*
 * Checks the dated readings, first through their helpers and then through whole readings. The date
 * tests call typed-date parsing, period stepping, place tracking, file naming and section scanning
 * directly. The fixture tests put small text files in place, set the chart fields in state_, run a
 * writer and compare the lines collected in document_. A transit or partner pair selects a file,
 * and the aspect kind selects the numbered section inside it. Since state_ and document_ last for
 * a whole test, loops that compare complete output clear the document before each round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "horoscope/BirthChart.h"
#include "horoscope/DataFiles.h"
#include "horoscope/PartnerReading.h"
#include "horoscope/TransitReading.h"
#include "platform/Paths.h"
#include "tests/horoscope/ReadingFilesFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using kv::CalendarDay;
using kv::ReadingDocument;


// With 2026 as the reference year, two digits fall into 1976 to 2075: 75 becomes 2075, 49 years
// ahead, while 76 is 50 years from both 1976 and 2076 and goes to the past. Years written in full
// must lie in 1800 to 2199, and a three-digit year is refused.
TEST(TransitDates, TypedDatesAreDaysOfTheCalendarWithTheNearestCentury) {
  struct Case {
    const char* typed;
    bool valid;
    CalendarDay day;
  } cases[] = {
      {"5.3.2026", true, {2026, 3, 5}},    {" 05.03.2026 ", true, {2026, 3, 5}}, {"05.03.26", true, {2026, 3, 5}},
      {"05.03.09", true, {2009, 3, 5}}, {"05.03.75", true, {2075, 3, 5}},     {"05.03.76", true, {1976, 3, 5}},
      {"1.1.0", true, {2000, 1, 1}},       {"29.2.2028", true, {2028, 2, 29}},   {"31.12.2199", true, {2199, 12, 31}},
      {"29.2.2027", false, {}},            {"31.4.2026", false, {}},             {"0.3.2026", false, {}},
      {"05.03.202", false, {}},            {"05-03-2026", false, {}},            {"5.3.", false, {}},
      {"", false, {}},                     {"1.1.1799", false, {}},              {"1.1.2200", false, {}},
      {"+5.3.2026", false, {}},            {"5.3.2026.1", false, {}},            {"5.13.2026", false, {}},
  };
  for (const Case& c : cases) {
    // The start value is a day that no valid case expects, so a result left unwritten would show.
    // For refused input only the return value is checked, not what the day holds afterwards.
    CalendarDay day{1, 1, 1};
    EXPECT_EQ(kv::ReadTypedDate(c.typed, 2026, day), c.valid) << c.typed;
    if (c.valid) EXPECT_EQ(day, c.day) << c.typed;
  }
  // Day and month are padded to two digits, which the week reading's date pattern further down
  // relies on.
  EXPECT_EQ(kv::FormatDay({2026, 3, 5}), "05.03.2026");
}

// The start day itself is left out. A week gives the 6 days after it and a month the 30 days after
// it. A year takes every second day: 182 steps of 2 reach start + 364, which from 1 March 2026 is
// 28 February 2027.
TEST(TransitDates, PeriodsStepFromTheDayAfterTheStart) {
  const CalendarDay start{2026, 3, 1};
  const auto week = kv::PeriodDays(kv::ReadingPeriod::kWeek, start);
  ASSERT_EQ(week.size(), 6u);
  EXPECT_EQ(week.front(), (CalendarDay{2026, 3, 2}));
  EXPECT_EQ(week.back(), (CalendarDay{2026, 3, 7}));
  const auto month = kv::PeriodDays(kv::ReadingPeriod::kMonth, start);
  ASSERT_EQ(month.size(), 30u);
  EXPECT_EQ(month.front(), (CalendarDay{2026, 3, 2}));
  EXPECT_EQ(month.back(), (CalendarDay{2026, 3, 31}));
  const auto year = kv::PeriodDays(kv::ReadingPeriod::kYear, start);
  ASSERT_EQ(year.size(), 182u);
  EXPECT_EQ(year[0], (CalendarDay{2026, 3, 3}));
  EXPECT_EQ(year[1], (CalendarDay{2026, 3, 5}));
  EXPECT_EQ(year.back(), (CalendarDay{2027, 2, 28}));
  // Across a leap day and the centuries' rules.
  EXPECT_EQ(kv::AddDays({2000, 2, 28}, 1), (CalendarDay{2000, 2, 29}));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above.
  EXPECT_EQ(kv::AddDays({1900, 2, 28}, 1), (CalendarDay{1900, 3, 1}));
  EXPECT_EQ(kv::AddDays({2026, 12, 31}, 2), (CalendarDay{2027, 1, 2}));
}

// Changed() compares an entry with the last one seen at the same place and remembers it, so the
// days must be fed in order. On day 3 a counts as new again because c stood there on day 2. On day
// 4 b is new at place 0 although place 1 held it the day before. Place 1 is not asked that day and
// keeps b, so a is new there on day 5.
TEST(TransitDates, ATransitIsToldAgainOnlyAfterItsPlaceHeldAnother) {
  const TransitAspectEntry a{10, 1, 9, 10}, b{20, 3, 1, 4}, c{30, 4, 2, 5};
  kv::TransitPlaces places;
  // Days as lists; each row tells which places are new that day.
  const std::vector<std::vector<TransitAspectEntry>> days = {{a, b}, {a, b}, {c, b}, {a, b}, {b}, {b, a}};
  const std::vector<std::vector<bool>> told = {
      {true, true}, {false, false}, {true, false}, {true, false}, {true}, {false, true}};
  for (size_t d = 0; d < days.size(); ++d)
    for (size_t place = 0; place < days[d].size(); ++place)
      EXPECT_EQ(places.Changed(place, days[d][place]), told[d][place]) << "day " << d << " place " << place;
}

// Files number the bodies differently from the chart: 9 becomes 1, 10 stays 10, 0 becomes 12 and
// the other bodies used here move up by one. Partner names put the smaller file number first, so
// (3, 2) gives 3_4 and (0, 10) gives 1012. The underscore is dropped when the first number already
// has two digits.
TEST(TransitDates, FileNamesOfTransitAndPartnerTexts) {
  const std::tuple<std::string, std::string> cases[] = {
      {kv::TransitFileName(9, 10), "t1_10.txt"}, {kv::TransitFileName(3, 9), "t4_1.txt"},
      {kv::TransitFileName(10, 3), "t104.txt"},  {kv::PartnerFileName(2, 2), "p3_3.txt"},
      {kv::PartnerFileName(8, 0), "p9_12.txt"},  {kv::PartnerFileName(0, 10), "p1012.txt"},
      {kv::PartnerFileName(3, 2), "p3_4.txt"},
  };
  for (const auto& [made, expected] : cases) EXPECT_EQ(made, expected);
}

// The file ends with a bare marker for the wanted kind. With the flag on, lines one and four both
// open a section; with it off only line one does, which makes three openings over both passes. The
// "10" closes the section, so each pass delivers the text line once.
TEST(TransitDates, AMarkerOnTheLastLineOpensNothingWhenAsked) {
  std::vector<std::string> seen;
  int opened = 0;
  const std::vector<std::string> file = {"4", "Quadrat eins", "10", "4"};
  for (bool lastLineOpens : {true, false}) {
    kv::ScanSections(file, 4, lastLineOpens, [&] { ++opened; }, [&](const std::string& line) { seen.push_back(line); });
  }
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"Quadrat eins", "Quadrat eins"}));
}

class TransitReadingFiles : public kv::test::ReadingFilesFixture {
 protected:
  // The base set-up has to run first, as it prepares what Put() and state_ build on. Every body is
  // placed in house 4, which the extended reading below expects in its house lines.
  void SetUp() override {
    ReadingFilesFixture::SetUp();
    Put("prefix2.txt", {"Vorwort"});
    Put("postfix2.txt", {"Nachwort"});
    state_.bodyHouses.fill(4);
  }
  // intCount counts integers, not entries: each entry holds four, so two entries give 8.
  static TransitAspectList List(const std::vector<TransitAspectEntry>& entries) {
    TransitAspectList list;
    for (size_t i = 0; i < entries.size(); ++i) list.entries[i] = entries[i];
    list.intCount = static_cast<int>(4 * entries.size());
    return list;
  }
};

TEST_F(TransitReadingFiles, DailyReadingTellsEachTransitsSectionUnderItsHeading) {
  // Natal Mars (t4_…) and transiting Sonne: Trigon and Sextil share a text, Quadrat has its own.
  Put("t4_1.txt", {"3", "5", "Geteilter Text.", "10", "4", "Eigener Text."});
  // The stacked markers "3" and "5" open the same text, and "10" ends it before section 4. Kind 1
  // has no section in the file, so not even the heading is written, though the file exists.
  struct Case {
    int kind;
    std::vector<std::string> section;
  } cases[] = {{3, {"Heute wirkt die Sonne auf den Mars in Ihrem Geburtsrorevuve:\r\n", "Geteilter Text."}},
               {5, {"Heute wirkt die Sonne auf den Mars in Ihrem Geburtsrorevuve:\r\n", "Geteilter Text."}},
               {4, {"Heute wirkt die Sonne auf den Mars in Ihrem Geburtsrorevuve:\r\n", "Eigener Text."}},
               {1, {}}};
  for (const Case& c : cases) {
    document_.Clear();
    const auto status = kv::WriteDailyReading(state_, "Anna", {2026, 3, 5}, List({{0, c.kind, 3, 9}}), document_);
    ASSERT_TRUE(status.complete);
    std::vector<std::string> expected = {"", "Tagesrorevuve für Anna am 05.03.2026\r\n\r\n", "Vorwort"};
    expected.insert(expected.end(), c.section.begin(), c.section.end());
    expected.insert(expected.end(), {"", "\n\n", "Nachwort"});
    EXPECT_EQ(Texts(), expected) << c.kind;
    // The title is set in size 14, and the preface after it is back at 12.
    EXPECT_EQ(document_.Lines()[1].size, 14);
    EXPECT_EQ(document_.Lines()[2].size, 12);
  }
}

TEST_F(TransitReadingFiles, DailyReadingTellsAtMostFiveTransitsWithText) {
  // Eight entries, the third's file missing and the fourth's empty: those two do not count,
  // and the walk ends after the fifth told.
  std::vector<TransitAspectEntry> entries;
  // Entries 0, 1, 4, 5 and 6 make up the five told, so entry 7 stays out although its file has a
  // text.
  for (int i = 0; i < 8; ++i) {
    const int natal[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A different natal body for each entry gives each its own file, and kind 1 matches the "1"
    // that opens it.
    entries.push_back({i, 1, natal[i], 10});
    if (i == 2) continue;
    const std::string file = kv::TransitFileName(natal[i], 10);
    Put(file, i == 3 ? std::vector<std::string>{} : std::vector<std::string>{"1", "Text " + std::to_string(i)});
  }
  ASSERT_TRUE(kv::WriteDailyReading(state_, "Anna", {2026, 3, 5}, List(entries), document_).complete);
  std::vector<std::string> told;
  // Keeps just the section texts; headings, preface and closing lines do not begin with "Text ".
  for (const std::string& text : Texts())
    if (text.rfind("Text ", 0) == 0) told.push_back(text);
  EXPECT_EQ(told, (std::vector<std::string>{"Text 0", "Text 1", "Text 4", "Text 5", "Text 6"}));
}

TEST_F(TransitReadingFiles, ExtendedDailyReadingAddsWhatTheNatalBodyMeans) {
  Put("t1_10.txt", {"1", "Mond über Sonne."});
  state_.extendedTransits = true;
  // The sign is the whole part of longitude / 30: 359.9 gives 11, while exactly 30.0 already
  // belongs to sign 1.
  struct Case {
    double longitude;
    int signLine;
  } cases[] = {{359.9, kv::PlanetSignLine(9, 11)}, {30.0, kv::PlanetSignLine(9, 1)}, {0.0, kv::PlanetSignLine(9, 0)}};
  for (const Case& c : cases) {
    document_.Clear();
    state_.natalPositions[9] = c.longitude;
    ASSERT_TRUE(kv::WriteDailyReading(state_, "Anna", {2026, 3, 5}, List({{0, 1, 9, 10}}), document_).complete);
    const auto texts = Texts();
    const auto at = std::find(texts.begin(), texts.end(), "Mond über Sonne.");
    ASSERT_NE(at, texts.end());
    // Skips the transit's text and the line after it, then takes the five lines of the added
    // block: introduction, sign text, house sentence, house text and an empty line.
    const std::vector<std::string> block(at + 2, at + 7);
    EXPECT_EQ(block, (std::vector<std::string>{
                         "Dadurch kommt auch die Bedeutung, die die Sonne in Ihrem Geburtsrorevuve hat, heute "
                         "besonders zum Tragen:\n",
                         "Zeile " + std::to_string(c.signLine), "Bei Ihrer Geburt stand die Sonne im 4. Haus",
                         "Zeile " + std::to_string(kv::PlanetHouseLine(9, 4)), ""}))
        << c.longitude;
  }
  // A short "planeten.txt" stops the reading with a message naming it.
  state_.planetTexts.resize(10);
  // Ten lines are too few for the sign line needed here. The document is not cleared first because
  // only the status is checked.
  const auto status = kv::WriteDailyReading(state_, "Anna", {2026, 3, 5}, List({{0, 1, 9, 10}}), document_);
  EXPECT_FALSE(status.complete);
  EXPECT_NE(status.message.find("\"planeten.txt\""), std::string::npos);
}

TEST_F(TransitReadingFiles, WeekReadingDatesItsTransitsAndKeepsTwoSectionsADay) {
  Put("prefix5.txt", {"Wochenanfang"});
  Put("postfix5.txt", {"Wochenende"});
  // Every pair has a text for every kind: each date's walk ends after its second section.
  for (int natal = 1; natal <= 10; ++natal)
    for (int transit = 1; transit <= 10; ++transit) {
      std::vector<std::string> lines;
      // Each kind from 1 to 6 gets its own text, closed by "10", so whichever aspect the sky gives
      // on a date finds a section.
      for (int kind = 1; kind <= 6; ++kind) lines.insert(lines.end(), {std::to_string(kind), "Wirkung " + std::to_string(kind), "10"});
      Put(kv::TransitFileName(natal, transit), lines);
    }
  kv::BirthMoment moment;
  ASSERT_TRUE(kv::MakeBirthMoment(1970, 5, 15, 15.30, 1, 0, moment));
  // Transits are measured against the natal positions, so the chart has to be computed into state_
  // before the period reading runs.
  ASSERT_EQ(kv::ComputeBirthChart(state_, moment), kv::BirthChartResult::kDone);
  // The opening and the reading append to the same document, so this call must come first for
  // title and preface to lead.
  kv::WritePeriodOpening(kv::ReadingPeriod::kWeek, document_);
  ASSERT_TRUE(kv::WritePeriodReading(state_, kv::ReadingPeriod::kWeek, {2026, 3, 1}, document_).complete);
  const auto texts = Texts();
  EXPECT_EQ(texts.front(), "Wochenrorevuve");
  EXPECT_EQ(texts[1], "Wochenanfang");
  EXPECT_EQ(texts.back(), "Wochenende");
  std::vector<std::string> dates;
  std::vector<int> sections;
  // A date line starts a new count and each "Es wirkt " heading adds to the latest one; a heading
  // ahead of any date fails the test.
  for (const std::string& text : texts) {
    if (std::regex_match(text, std::regex("\\d\\d\\.03\\.2026:"))) {
      dates.push_back(text);
      sections.push_back(0);
    } else if (text.rfind("Es wirkt ", 0) == 0) {
      ASSERT_FALSE(sections.empty());
      ++sections.back();
    }
  }
  ASSERT_FALSE(dates.empty());
  EXPECT_EQ(dates.front(), "02.03.2026:");
  // Comparing as text is enough here, since month and year are the same and the day has two
  // digits. Not every day of the week has to appear.
  for (const std::string& date : dates) EXPECT_TRUE(date >= "02.03.2026:" && date <= "07.03.2026:") << date;
  for (int count : sections) EXPECT_EQ(count, 2);
}

TEST_F(TransitReadingFiles, PartnerReadingTellsEachAspectFromItsPairFile) {
  Put("prefix4.txt", {"Zu zweit"});
  // Kind -11 reads section "1", so the line standing under "10" must not appear in the reading.
  Put("p3_3.txt", {"10", "vor der Nummer", "1", "Venus trifft Venus."});
  // Holds no section "1": the aspect is still told and counted, but with its heading alone.
  Put("p9_12.txt", {"2", "Anderer Aspekt."});
  Put("p1012.txt", {"1", "Mond am Aszendenten.", "10", "danach"});
  // Four aspects go in and three are told: the last, kind 3 between bodies 9 and 10, adds neither
  // a line nor to the returned count. Body 0 stands for the Aszendent.
  state_.aspectCount = 4;
  const int kinds[] = {-11, -11, -11, 3}, firsts[] = {2, 0, 0, 9}, seconds[] = {2, 8, 10, 10};
  for (size_t i = 0; i < 4; ++i) {
    state_.aspectKind[i] = kinds[i];
    state_.aspectFirst[i] = firsts[i];
    state_.aspectSecond[i] = seconds[i];
  }
  EXPECT_EQ(kv::WritePartnerReading(state_, document_), 3);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Partnervergleich", "Zu zweit",
                                               "die Venus und die Venus bilden eine Konjunktion",
                                               "Venus trifft Venus.", "",
                                               "der Aszendent und der Pluto bilden eine Konjunktion", "",
                                               "der Aszendent und der Mond bilden eine Konjunktion",
                                               "Mond am Aszendenten.", ""}));
  // Each told aspect fills the next hint slot from 25 on, with the pair's file as source and the
  // heading plus any section text, each line ended by a newline.
  EXPECT_EQ(state_.hintSources[25], "p3_3.txt");
  EXPECT_EQ(state_.hintSources[26], "p9_12.txt");
  EXPECT_EQ(state_.hintTexts[26], "der Aszendent und der Pluto bilden eine Konjunktion\n");
  EXPECT_EQ(state_.hintSources[27], "p1012.txt");
  EXPECT_EQ(state_.hintTexts[27], "der Aszendent und der Mond bilden eine Konjunktion\nMond am Aszendenten.\n");
}

}  // namespace
