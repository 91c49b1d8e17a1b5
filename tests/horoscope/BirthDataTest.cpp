/*
 * Follows birth data from the typed texts to the finished chart. The texts are checked and parsed,
 * local time becomes a universal time moment, and that moment gives the planets, house cusps,
 * aspects and the house of each body. Typed times and places carry minutes after the separator,
 * while the moment counts in decimal hours, so many expected values here depend on that
 * conversion. A refused text must leave its output as it was, but a failed chart computation must
 * clear the chart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "horoscope/BirthChart.h"
#include "horoscope/BirthData.h"
#include "horoscope/BirthHouses.h"
#include "horoscope/Houses.h"
#include "horoscope/PlanetPositions.h"

namespace {

using kv::BirthDataTexts;
using kv::BirthMoment;

// A text that is not a number as a whole gives 0, and so does one whose exponent leaves the range
// of float. The caller therefore cannot tell a typed zero from a refused text by the result.
TEST(BirthData, ParseDecimalCommaReadsTheGermanComma) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {{"14,30", 14.30f}, {"9,44", 9.44f}, {" 052,22 ", 52.22f}, {"-0,5", -0.5f}, {"+3", 3.0f},
               {",5", 0.5f},      {"7,", 7.0f},    {"1,5e2", 150.0f},   {"", 0.0f},     {"abc", 0.0f},
               {"14.30", 0.0f},   {"1,2,3", 0.0f}, {"12 30", 0.0f},     {",", 0.0f},    {"-", 0.0f},
               {"1e", 0.0f},      {"1e999", 0.0f}, {"1e-999", 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseDecimalComma(c.text), c.value) << '"' << c.text << '"';
}

// The result keeps hours before the point and minutes after it, so 14,30 gives 14.30 and not 14.5.
// Without a comma, three or four digits end in two minute digits: 930 is 9.30. One or two digits
// are hours alone.
TEST(BirthData, BirthTimeInItsTypedForms) {
  struct Case {
    const char* text;
    double time;
  } cases[] = {{"14,30", 14.30}, {"1430", 14.30}, {"930", 9.30}, {"9", 9.0},    {"0,30", 0.30},
               {"23,59", 23.59}, {" 7,05 ", 7.05}, {"0", 0.0},   {"00,00", 0.0}, {"2359", 23.59}};
  for (const Case& c : cases) {
    double time = -1.0;
    ASSERT_TRUE(kv::ParseBirthTime(c.text, time)) << '"' << c.text << '"';
    EXPECT_NEAR(time, c.time, 1e-9) << '"' << c.text << '"';
  }
  // Texts that used to be reinterpreted as some other time are refused.
  for (const char* text : {"25", "24", "2400", "24,30", "14,61", "99,99", "-1,00", "abc", "", " ", "14,3", "14,300",
                           "1,2,3", "14.30", "+9", "12345", ",30", "9,", "1e3", "14, 30"}) {
    // The start value lies outside the times of a day, so a parser that wrote to its output before
    // refusing would be noticed.
    double time = -1.0;
    EXPECT_FALSE(kv::ParseBirthTime(text, time)) << '"' << text << '"';
    EXPECT_EQ(time, -1.0);
  }
}

// An empty result means that the texts are accepted; otherwise it is the message for the user.
TEST(BirthData, RefusedTextsNameWhatToMend) {
  using kv::CheckBirthTexts;
  EXPECT_EQ(CheckBirthTexts({"15", "5", "1970", "14,30"}), "");
  EXPECT_EQ(CheckBirthTexts({"29", "2", "2000", "14,30"}), "");
  EXPECT_EQ(CheckBirthTexts({"31", "4", "1970", "14,30"}),
            "Den 31.4.1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr.");
  // The years here are in range, so the refusal must come from the day or month. 1900 is divisible
  // by 100 but not by 400 and has no 29 February, unlike 2000 above. Letters and empty fields get
  // the same kind of message as impossible dates.
  for (BirthDataTexts texts : std::initializer_list<BirthDataTexts>{{"0", "5", "1970", "12"},
                                                                   {"32", "5", "1970", "12"},
                                                                   {"29", "2", "1971", "12"},
                                                                   {"29", "2", "1900", "12"},
                                                                   {"1", "0", "1970", "12"},
                                                                   {"1", "14", "1970", "12"},
                                                                   {"1", "2147483647", "1970", "12"},
                                                                   {"", "5", "1970", "12"},
                                                                   {"1", "Mai", "1970", "12"}})
    EXPECT_NE(CheckBirthTexts(texts).find("gibt es nicht"), std::string::npos) << texts.day << "." << texts.month;
  // 1799 and 2200 lie just outside the accepted years; the two checks after this loop show that
  // the first day of 1800 and the last minute of 2199 still pass.
  for (const char* year : {"1", "70", "1799", "2200", "20000", "", "19,70", "-1970", "99999999999"})
    EXPECT_EQ(CheckBirthTexts({"15", "5", year, "12"}), kv::kBirthYearMessage) << year;
  EXPECT_EQ(CheckBirthTexts({"1", "1", "1800", "0"}), "");
  EXPECT_EQ(CheckBirthTexts({"31", "12", "2199", "23,59"}), "");
  EXPECT_EQ(CheckBirthTexts({"15", "5", "1970", "25"}), kv::kBirthTimeMessage);
  // The year is judged first, then the date, then the time.
  EXPECT_EQ(CheckBirthTexts({"31", "4", "1", "abc"}), kv::kBirthYearMessage);
  EXPECT_NE(CheckBirthTexts({"31", "4", "1970", "abc"}).find("31.4.1970"), std::string::npos);
}

// Zone and summer hours are both subtracted from the local time after its minutes have become a
// fraction: 15,30 is 15.5, and with one hour of each it gives 13.5. A result below 0 or from 24
// upwards moves the date, across month, leap day and year. For 22,15 in zone -5, 22.25 + 5 =
// 27.25, which is 3.25 on the next day.
TEST(BirthData, LocalTimeBecomesUniversalTimeOnce) {
  struct Case {
    BirthDataTexts texts;
    int zone, summer;
    BirthMoment expected;
  } cases[] = {
      {{"15", "5", "1970", "15,30"}, 0, 1, {1970, 5, 15, 14.5}},
      {{"15", "5", "1970", "15,30"}, 1, 1, {1970, 5, 15, 13.5}},
      // Half past midnight, one hour to take off: half an hour before midnight the day before.
      {{"15", "5", "1970", "0,30"}, 1, 0, {1970, 5, 14, 23.5}},
      {{"1", "3", "2000", "0,30"}, 0, 1, {2000, 2, 29, 23.5}},
      {{"1", "3", "1900", "1,00"}, 1, 1, {1900, 2, 28, 23.0}},
      {{"1", "1", "2000", "0"}, 1, 0, {1999, 12, 31, 23.0}},
      // West of Greenwich the zone hours are negative and the instant can pass midnight.
      {{"31", "12", "1999", "22,15"}, -5, 0, {2000, 1, 1, 3.25}},
      {{"30", "4", "1985", "2330"}, -1, 0, {1985, 5, 1, 0.5}},
      {{" 7 ", "+8", "1988", "1430"}, 1, 0, {1988, 8, 7, 13.5}},
  };
  for (const Case& c : cases) {
    BirthMoment moment;
    ASSERT_TRUE(kv::ReadBirthMoment(c.texts, c.zone, c.summer, moment)) << c.texts.time;
    EXPECT_EQ(moment.year, c.expected.year) << c.texts.time;
    EXPECT_EQ(moment.month, c.expected.month) << c.texts.time;
    EXPECT_EQ(moment.day, c.expected.day) << c.texts.time;
    EXPECT_NEAR(moment.utHours, c.expected.utHours, 1e-5) << c.texts.time;
  }
}

// An unknown summer time setting refuses the data even when all four texts are good, since the
// universal time cannot be worked out without it.
TEST(BirthData, UnusableBirthDataIsRefusedAndLeavesTheMomentAlone) {
  const BirthMoment untouched{1, 2, 3, 4.0};
  struct Case {
    BirthDataTexts texts;
    int summer;
  } cases[] = {
      {{"", "5", "1970", "12"}, 0},         {{"15", "Mai", "1970", "12"}, 0},
      {{"15", "5", "19,70", "12"}, 0},      {{"15", "5", "99999999999", "12"}, 0},
      {{"15", "5", "1970", "12"}, ChartState::kSummerTimeUnknown},
      {{"15", "5", "1970", "1e30"}, 0},     {{"31", "4", "1970", "12"}, 0},
      {{"1", "2147483647", "1970", "12"}, 0}, {{"15", "5", "1970", "25"}, 0},
      {{"15", "5", "20000", "12"}, 0},
  };
  for (const Case& c : cases) {
    BirthMoment moment = untouched;
    EXPECT_FALSE(kv::ReadBirthMoment(c.texts, 0, c.summer, moment)) << c.texts.day << "." << c.texts.month;
    EXPECT_EQ(moment.year, 1);
    EXPECT_EQ(moment.utHours, 4.0);
  }
}

ChartState Hannover() {
  ChartState state;
  // Degrees and minutes, not a decimal fraction: 52.22 stands for 52°22'. East is positive in the
  // chart state.
  state.birthLatitude = 52.22;
  state.birthLongitude = 9.44;
  return state;
}

TEST(BirthChart, PlanetsAndHousesShareTheInstantOfTheTypedLocalTime) {
  // Born 15.5.1970 at 15,30 summer time at 52°22' N, 9°44' E: 14.30 universal time, for which
  // both worked examples give the Sun at 54.339 and the ascendant at 187.068.
  ChartState state = Hannover();
  BirthMoment moment;
  ASSERT_TRUE(kv::ReadBirthMoment({"15", "5", "1970", "15,30"}, 0, 1, moment));
  ASSERT_EQ(kv::ComputeBirthChart(state, moment), kv::BirthChartResult::kDone);
  // Index 9 holds the Sun. The cusps are counted from 0, so index 9 among them is the start of
  // house 10.
  EXPECT_NEAR(state.natalPositions[9], 54.339, 0.01);
  EXPECT_NEAR(state.natalPositions[10], 168.060, 0.01);
  EXPECT_NEAR(state.houseCusps[0], 187.068, 0.0005);
  EXPECT_NEAR(state.houseCusps[9], 99.314, 0.0005);
  // Slot 0 of the positions repeats the ascendant, which is the first cusp.
  EXPECT_EQ(state.natalPositions[0], state.houseCusps[0]);
}

TEST(BirthChart, EarlyMorningBirthsKeepTheirMinutes) {
  // 0,30 local with one zone hour is 23.30 universal time the day before, for the planets and
  // the houses alike.
  ChartState state = Hannover();
  BirthMoment moment;
  ASSERT_TRUE(kv::ReadBirthMoment({"15", "5", "1970", "0,30"}, 1, 0, moment));
  ASSERT_EQ(kv::ComputeBirthChart(state, moment), kv::BirthChartResult::kDone);

  LongitudeArray dayBefore{};
  // The direct calls take the time as hours and minutes, so 23.30 here is the same instant as 23.5
  // in the moment.
  ASSERT_TRUE(ComputePlanetPositions(1970, 5, 14, 23.30f, dayBefore));
  HouseCusps cusps{};
  // The longitude has the opposite sign to the one in the chart state, and the date runs day,
  // month, year, the reverse of the planet call above.
  ASSERT_TRUE(ComputeHouses(52.22, -9.44, 23.30, 14, 5, 1970, cusps));
  for (int body = 1; body <= 10; ++body) EXPECT_NEAR(state.natalPositions[body], dayBefore[body], 1e-4);
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(state.houseCusps[k], cusps[k], 1e-4);
}

TEST(BirthChart, AFailedComputationLeavesNoChart) {
  // Polar birthplace and a moment beyond the theory: neither may leave the old houses and
  // aspects beside new planets, nor zeroed planets beside old houses.
  for (int variant = 0; variant < 2; ++variant) {
    ChartState state = Hannover();
    BirthMoment moment{1970, 5, 15, 14.5};
    // A good chart comes first, so that there are planets, houses and aspects for the failure to
    // clear.
    ASSERT_EQ(kv::ComputeBirthChart(state, moment), kv::BirthChartResult::kDone);
    ASSERT_TRUE(state.HasChart());
    ASSERT_GT(state.aspectCount, 0);
    kv::BirthChartResult expected = kv::BirthChartResult::kNoHouses;
    if (variant == 0) {
      state.birthLatitude = 70.00;  // beyond the polar circle
      state.birthLongitude = 18.57;
    } else {
      moment = BirthMoment{20000, 5, 15, 14.5};
      expected = kv::BirthChartResult::kBadMoment;
    }
    EXPECT_EQ(kv::ComputeBirthChart(state, moment), expected);
    EXPECT_FALSE(state.HasChart());
    EXPECT_EQ(state.aspectCount, 0);
    // The loop starts at 0 to include the ascendant's slot.
    for (int body = 0; body <= 10; ++body) EXPECT_EQ(state.natalPositions[body], 0.0) << body;
    for (double cusp : state.houseCusps) EXPECT_EQ(cusp, 0.0);
  }
  ChartState polar = Hannover();
  polar.birthLatitude = 69.39;
  // The house step is also called by itself, at 69°39' north, where it must report the failure
  // through its return value.
  EXPECT_FALSE(ComputeBirthHouses(polar, BirthMoment{1970, 5, 15, 14.5}));
  EXPECT_STRNE(kNoHousesMessage, "");
}

TEST(BirthChart, BodyHousesFromTheCusps) {
  ChartState state;
  // House 1 from 350 to 20 crosses 0° Widder; the rest are 30° wide.
  for (int k = 0; k < 12; ++k) state.houseCusps[k] = std::fmod(350.0 + 30.0 * k, 360.0);
  state.houseCusps[1] = 20.0;
  // No house has the number -1, so a body that was passed over shows up in the comparison.
  state.bodyHouses.fill(-1);
  // A house includes its starting cusp and ends just before the next: 350.0 is in house 1 and
  // 349.99 in house 12, while 19.999 is still in house 1 and 20.0 is in house 2. 355.0 and 5.0 lie
  // on either side of the zero point within house 1.
  const double positions[] = {355.0, 5.0, 349.99, 20.0, 350.0, 19.999, 185.0, 80.0, 200.0, 319.99};
  const int houses[] = {1, 1, 12, 2, 1, 1, 7, 4, 8, 11};
  for (int body = 1; body <= 10; ++body) state.natalPositions[body] = positions[body - 1];
  kv::AssignBodyHouses(state);
  for (int body = 1; body <= 10; ++body) EXPECT_EQ(state.bodyHouses[body], houses[body - 1]) << positions[body - 1];

  // A body outside every house keeps its previous entry.
  state.natalPositions[1] = NAN;
  // The entry differs from the 1 assigned above, so the check shows that the value was kept and
  // not worked out again.
  state.bodyHouses[1] = 4;
  kv::AssignBodyHouses(state);
  EXPECT_EQ(state.bodyHouses[1], 4);
}

// Twelve moments spread over the year and the day, from 1.9 to 22.8 hours, bring the bodies and
// cusps into varied positions.
TEST(BirthChart, EveryNatalBodyGetsAHouse) {
  ChartState state = Hannover();
  for (int month = 1; month <= 12; ++month) {
    // A body without a house keeps its old entry, so last month's numbers must go first or they
    // would hide a gap. 0 fails the lower bound below.
    state.bodyHouses.fill(0);
    ASSERT_EQ(kv::ComputeBirthChart(state, BirthMoment{1990, month, 11, month * 1.9}), kv::BirthChartResult::kDone);
    for (int body = 1; body <= 10; ++body) {
      EXPECT_GE(state.bodyHouses[body], 1);
      EXPECT_LE(state.bodyHouses[body], 12);
    }
  }
}

}  // namespace
