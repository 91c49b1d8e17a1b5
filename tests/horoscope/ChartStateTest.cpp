/*
 * Pins down the state a chart starts with, which flags one reset touches, and the fixed tables and
 * number mapping that go with it. The tests of defaults and flags each build their own state, so
 * they don't depend on order.
 */
#include <gtest/gtest.h>

#include "horoscope/ChartState.h"

namespace {

TEST(ChartState, PlanetFileCodes) {
  // Body 1 becomes 2 and 8 becomes 9, which leaves 1 free for body 9; 10 and 11 keep their numbers
  // and -1 passes through.
  const int cases[][2] = {{0, 12}, {1, 2}, {8, 9}, {9, 1}, {10, 10}, {11, 11}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(PlanetFileCode(c[0]), c[1]) << c[0];
}

TEST(ChartState, DefaultsBeforeAnyReading) {
  ChartState state;
  EXPECT_FALSE(state.HasChart());
  EXPECT_EQ(state.birthLongitude, 9.44);
  EXPECT_EQ(state.birthLatitude, 52.22);
  EXPECT_EQ(state.birthSummerTime, ChartState::kSummerTimeUnknown);
  EXPECT_EQ(state.partnerSummerTime, 0);
  EXPECT_EQ(state.optionFlags, "000000000000");
  EXPECT_EQ(state.textFontName, "Arial");
  EXPECT_EQ(state.aspectCount, 0);
  EXPECT_EQ(&ProgramChartState(), &ProgramChartState());
}

TEST(ChartState, ReadingFlagsAreClearedTogetherButThePartnerFlagStays) {
  ChartState state;
  state.dailyHoroscopeShown = state.characterReadingDone = state.nameAnalysisShown = state.transitsInChart = 1;
  state.partnerShown = 1;
  state.ClearReadingFlags();
  EXPECT_EQ(state.dailyHoroscopeShown + state.characterReadingDone + state.nameAnalysisShown + state.transitsInChart,
            0);
  EXPECT_EQ(state.partnerShown, 1);
}

TEST(ChartState, StaticTables) {
  // The suffix carries the article's ending too, hence "ein" + "e Konjunktion", while other
  // entries start with a blank.
  EXPECT_EQ(std::string("bilden ein") + std::string(aspectNameSuffix[1]), "bilden eine Konjunktion");
  EXPECT_EQ(aspectNameSuffix[3], " Trigon");
  EXPECT_EQ(aspectNameSuffix[7], " Halbsextil");
  EXPECT_EQ(aspectNameSuffix[8], "");
  EXPECT_EQ(signGlyphs[0], "^");
  EXPECT_EQ(signGlyphs[11], "i");
  struct Letter {
    const char* group;
    int value;
  } letters[] = {{"SCH", 18}, {"CH", 8}, {"TH", 22}, {"Ä", 1}, {"Ü", 6}, {"Ö", 16}, {"P", 17}, {"X", 15}};
  for (const Letter& l : letters) {
    // -1 makes a group missing from the table fail the comparison.
    int found = -1;
    for (size_t i = 0; i < letterGroups.size(); ++i)
      if (letterGroups[i] == l.group) found = letterValues[i];
    EXPECT_EQ(found, l.value) << l.group;
  }
}

}  // namespace
