#include <gtest/gtest.h>

#include <cmath>

#include "horoscope/AspectSearch.h"
#include "horoscope/ChartState.h"

namespace {

// A longitude array with all its bodies bunched within 0.01° at `offset`.
LongitudeArray Spread(double offset) {
  LongitudeArray a{};
  for (int body = 1; body <= 10; ++body) a[body] = offset + body * 0.001;
  return a;
}

TransitAspectList TransitSearch(double natalLongitude, double transitLongitude) {
  // Only natal body 9 and transit body 10 take part; the others hold no longitude at all.
  LongitudeArray natal{}, transit{};
  natal.fill(NAN);
  transit.fill(NAN);
  natal[9] = natalLongitude;
  transit[10] = transitLongitude;
  TransitAspectList list;
  FindTransitAspects(natal, transit, list);
  return list;
}

TEST(TransitAspects, WindowsKindsAndSortKeys) {
  struct Case {
    double natal, transit;
    int kind;  // 0: none
    int key;
  } cases[] = {
      {100.0, 100.0, 1, 0},      {100.0, 104.99, 1, 40},   {100.0, 105.0, 0, 0},    {358.0, 2.5, 1, 3550},
      {2.5, 358.0, 1, 3550},     {0.0, 175.5, 2, 1750},    {0.0, 185.0, 0, 0},      {0.0, 175.0, 0, 0},
      {10.0, 190.0, 2, 1800},    {0.0, 120.0, 3, 1200},    {0.0, 115.0, 0, 0},      {0.0, 124.99, 3, 1240},
      {0.0, 90.0, 4, 900},       {0.0, 270.0, 4, 2700},    {0.0, 60.0, 5, 1200},    {0.0, 64.99, 5, 1280},
      {0.0, 45.0, 6, 900},       {0.0, 40.0, 0, 0},        {0.0, 49.99, 6, 980},    {0.0, 30.0, 0, 0},
  };
  for (const Case& c : cases) {
    const TransitAspectList list = TransitSearch(c.natal, c.transit);
    if (c.kind == 0) {
      EXPECT_EQ(list.intCount, 0) << c.natal << " / " << c.transit;
      continue;
    }
    ASSERT_EQ(list.intCount, 4) << c.natal << " / " << c.transit;
    const TransitAspectEntry& e = list.entries[0];
    EXPECT_EQ(e.kind, c.kind) << c.natal << " / " << c.transit;
    EXPECT_EQ(e.sortKey, c.key) << c.natal << " / " << c.transit;
    EXPECT_EQ(e.natalBody, 9);
    EXPECT_EQ(e.transitBody, 10);
  }
}

TEST(TransitAspects, SortedByKeyWithTheExchangeProcedureDecidingTies) {
  LongitudeArray natal{}, transit{};
  natal.fill(NAN);
  transit.fill(NAN);
  // Natal 1 square transit 1 (key 900), natal 2 conjunct transit 2 through d2 (key 3550),
  // natal 3 semi-square transit 3 (key 900), natal 4 conjunct transit 4 (key 20).
  natal[1] = 10.0, transit[1] = 100.0;
  natal[2] = 358.0, transit[2] = 2.5;
  natal[3] = 200.0, transit[3] = 245.0;
  natal[4] = 30.0, transit[4] = 32.5;
  TransitAspectList list;
  FindTransitAspects(natal, transit, list);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.intCount, 16);
  // Found in the order square, conjunction, semi-square, conjunction (keys 900, 3550, 900,
  // 20). Position 0 takes the 20 and the square moves to the end; position 1 then takes the
  // semi-square, which the square's equal key never displaces.
  const int kinds[] = {1, 6, 4, 1};
  const int keys[] = {20, 900, 900, 3550};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(list.entries[n].kind, kinds[n]) << n;
    EXPECT_EQ(list.entries[n].sortKey, keys[n]) << n;
  }
}

TEST(TransitAspects, AtMostOneEntryPerPairAndAnEmptyListResets) {
  // Everything at one longitude: all 100 pairs are conjunctions.
  LongitudeArray all{};
  all.fill(123.4);
  TransitAspectList list;
  FindTransitAspects(all, all, list);
  EXPECT_EQ(list.Count(), 100);
  EXPECT_EQ(list.entries[99].natalBody, 10);
  FindTransitAspects(Spread(0.0), Spread(200.0), list);
  EXPECT_EQ(list.intCount, 0);
}

TEST(TransitAspects, ValuesThatAreNoLongitudesGiveNoEntries) {
  LongitudeArray natal{}, transit{};
  natal.fill(NAN);
  transit.fill(INFINITY);
  natal[5] = 10.0;
  TransitAspectList list;
  FindTransitAspects(natal, transit, list);
  EXPECT_EQ(list.intCount, 0);
}

struct ChartCase {
  double first, second;
  int kind;
};

ChartState PairState(double first, double second) {
  ChartState state;
  state.natalPositions.fill(NAN);  // bodies left out of the test
  state.houseCusps[0] = NAN;
  state.natalPositions[1] = first;
  state.natalPositions[2] = second;
  return state;
}

TEST(ChartAspects, WindowsWithinTheBirthChart) {
  // The first body is lifted by a turn when it lies below the second; then d2 is the exact
  // separation while d is truncated, so 0 / 109.5 is a trine but 109.5 / 0 is none.
  const ChartCase cases[] = {
      {50.0, 50.0, 1},   {50.0, 56.99, 1},  {50.0, 57.0, 0},   {355.0, 1.5, 1},  {10.0, 100.0, 4},
      {100.0, 10.0, 4},  {0.0, 169.0, 0},   {0.0, 170.0, 2},   {0.0, 190.99, 2}, {0.0, 191.0, 0},
      {0.0, 109.5, 3},   {109.5, 0.0, 0},   {0.0, 110.0, 3},   {0.0, 130.99, 3},  {0.0, 79.0, 0},   {0.0, 80.0, 4},
      {0.0, 100.99, 4},  {0.0, 57.0, 5},    {0.0, 63.99, 5},   {0.0, 56.99, 5},  {56.99, 0.0, 0},  {0.0, 64.0, 0},
      {0.0, 42.0, 6},    {0.0, 48.99, 6},   {0.0, 41.5, 6},    {41.5, 0.0, 0},    {190.99, 0.0, 2},  {191.5, 0.0, 0},  {0.0, 49.0, 0},   {0.0, 30.0, 0},
  };
  for (const ChartCase& c : cases) {
    ChartState state = PairState(c.first, c.second);
    EXPECT_TRUE(FindChartAspects(state, state.natalPositions));
    if (c.kind == 0) {
      EXPECT_EQ(state.aspectCount, 0) << c.first << " / " << c.second;
      continue;
    }
    ASSERT_EQ(state.aspectCount, 1) << c.first << " / " << c.second;
    EXPECT_EQ(state.aspectKind[0], c.kind) << c.first << " / " << c.second;
    EXPECT_EQ(state.aspectFirst[0], 1);
    EXPECT_EQ(state.aspectSecond[0], 2);
  }
}

TEST(ChartAspects, TheKindCarriesItsOrigin) {
  ChartState state;
  for (int body = 1; body <= 10; ++body) state.natalPositions[body] = 10.0 + 33.7 * body;
  state.houseCusps[0] = 1.0;
  state.partnerPositions = state.natalPositions;
  LongitudeArray transit = state.natalPositions;

  FindChartAspects(state, state.partnerPositions);
  const int partnerCount = state.aspectCount;
  ASSERT_GT(partnerCount, 0);
  FindChartAspects(state, transit);
  ASSERT_EQ(state.aspectCount, 2 * partnerCount);  // the list is only ever appended to
  for (int n = 0; n < partnerCount; ++n) {
    EXPECT_LE(state.aspectKind[n], -11);
    EXPECT_GE(state.aspectKind[n], -16);
    EXPECT_EQ(state.aspectKind[n + partnerCount], state.aspectKind[n] + 10);
    EXPECT_EQ(state.aspectFirst[n + partnerCount], state.aspectFirst[n]);
  }
  // Every body meets its own twin: conjunctions, first body 1 .. 10 against the same body.
  int twins = 0;
  for (int n = 0; n < partnerCount; ++n)
    twins += state.aspectKind[n] == -11 && state.aspectFirst[n] == state.aspectSecond[n];
  EXPECT_EQ(twins, 10);
}

TEST(ChartAspects, AscendantJoinsAsFirstBodyAndPairsAreCountedOnce) {
  // All eleven points at one longitude: 55 conjunctions within the chart, 110 against a
  // transit array, which the list's limit cuts short.
  ChartState state;
  state.natalPositions.fill(77.0);
  state.houseCusps[0] = 77.0;
  state.hintTexts = {"alt"};
  EXPECT_TRUE(FindChartAspects(state, state.natalPositions));
  EXPECT_TRUE(state.hintTexts.empty());
  EXPECT_EQ(state.natalPositions[0], 77.0);
  ASSERT_EQ(state.aspectCount, 55);
  for (int n = 0; n < 55; ++n) {
    EXPECT_EQ(state.aspectKind[n], 1);
    EXPECT_LT(state.aspectFirst[n], state.aspectSecond[n]);
    EXPECT_GE(state.aspectSecond[n], 1);
  }
  EXPECT_EQ(state.aspectFirst[0], 0);  // the ascendant comes first

  LongitudeArray transit{};
  transit.fill(77.0);
  state.aspectCount = 0;
  EXPECT_FALSE(FindChartAspects(state, transit));  // full: the caller beeps
  EXPECT_EQ(state.aspectCount, 96);
  EXPECT_EQ(state.aspectKind[95], -1);
}

TEST(ChartAspects, AListThatWasNeverResetStaysWithinItsRoom) {
  ChartState state;
  state.natalPositions.fill(77.0);
  state.houseCusps[0] = 77.0;
  LongitudeArray transit{};
  transit.fill(77.0);
  state.aspectCount = 0;
  FindChartAspects(state, transit);
  EXPECT_FALSE(FindChartAspects(state, transit));
  EXPECT_EQ(state.aspectCount, 97);
  for (int start : {100, 250, -3}) {
    state.aspectCount = start;
    EXPECT_FALSE(FindChartAspects(state, transit));
    EXPECT_EQ(state.aspectCount, start);
  }
}

TEST(ChartAspects, AscendantIsTakenFromTheHouses) {
  ChartState state = PairState(NAN, NAN);
  state.houseCusps[0] = 10.0;
  state.natalPositions[5] = 100.0;  // Jupiter square the ascendant
  FindChartAspects(state, state.natalPositions);
  ASSERT_EQ(state.aspectCount, 1);
  EXPECT_EQ(state.aspectKind[0], 4);
  EXPECT_EQ(state.aspectFirst[0], 0);
  EXPECT_EQ(state.aspectSecond[0], 5);
}

}  // namespace
