/*
 * Checks the sky positions computed for a date and time against reference longitudes, and the
 * rules around them: wrapping into 0 to 360 degrees, untouched slots, calendar changes and refused
 * years. Slots 1 to 8 hold Merkur to Pluto, 9 the Sun and 10 the Moon. JulianDay takes decimal
 * hours, while the position functions take hours.minutes, so 14.5 and 14.30 are the same time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "horoscope/AngleMath.h"
#include "horoscope/BirthChart.h"
#include "horoscope/PlanetPositions.h"

namespace {

// Fills with -1 first, which is no valid longitude, so a slot that was not written stays
// recognisable. The success flag is dropped, so this suits dates within the supported years.
LongitudeArray Compute(int year, int month, int day, float time) {
  LongitudeArray longitudes;
  longitudes.fill(-1.0);
  ComputePlanetPositions(year, month, day, time, longitudes);
  return longitudes;
}

TEST(PlanetPositions, NewYear2000AtNoonMatchesTheWorkedExample) {
  EXPECT_DOUBLE_EQ(JulianDay(2000, 1, 1, 12.0), 2451545.0);
  const LongitudeArray longitudes = Compute(2000, 1, 1, 12.0f);
  // Merkur .. Pluto, Sonne, Mond as the Swiss Ephemeris has them, to 0.01°.
  const double expected[] = {271.889, 241.566, 327.963, 25.253, 40.396, 314.809, 303.193, 251.455, 280.369, 223.324};
  for (int body = 1; body <= 10; ++body) EXPECT_NEAR(longitudes[body], expected[body - 1], 0.01) << "body " << body;
}

TEST(PlanetPositions, May1970AfternoonMatchesTheWorkedExample) {
  // Julian days begin at noon: 14.5 h is 2.5 h later, and 2.5 / 24 = 0.104167.
  EXPECT_NEAR(JulianDay(1970, 5, 15, 14.5), 2440722.104167, 1e-6);
  const LongitudeArray longitudes = Compute(1970, 5, 15, 14.30f);
  EXPECT_NEAR(longitudes[9], 54.339, 0.01);
  EXPECT_NEAR(longitudes[10], 168.060, 0.01);
  EXPECT_NEAR(longitudes[1], 44.788, 0.01);
}

TEST(PlanetPositions, LongitudesJustPastAFullTurnWrapIntoWidder) {
  // The Sun's sum is 360.434 here, the Moon's series -0.154 a month later.
  EXPECT_NEAR(Compute(2001, 3, 21, 0.0f)[9], 0.434, 0.01);
  EXPECT_NEAR(Compute(2001, 4, 21, 0.0f)[10], 359.846, 0.01);
  // The Moon moves about 13° a day, so these days take it through nearly the whole circle.
  for (int day = 1; day <= 28; ++day) {
    const LongitudeArray longitudes = Compute(2001, 3, day, 6.0f);
    for (int body = 1; body <= 10; ++body) {
      EXPECT_GE(longitudes[body], 0.0);
      EXPECT_LT(longitudes[body], 360.0);
    }
  }
}

TEST(PlanetPositions, SlotsBeyondTheBodiesAreLeftAndTheAscendantSlotCleared) {
  const LongitudeArray longitudes = Compute(1985, 7, 3, 8.15f);
  EXPECT_EQ(longitudes[0], 0.0);
  EXPECT_EQ(longitudes[11], -1.0);
  EXPECT_EQ(longitudes[12], -1.0);
}

TEST(PlanetPositions, JanuaryAndFebruaryContinueTheYearBefore) {
  // Midnight seen from both sides of a month and a year change is one instant.
  struct Case {
    int y1, m1, d1;
    int y2, m2, d2;
  } cases[] = {{1970, 1, 31, 1970, 2, 1}, {1970, 2, 28, 1970, 3, 1}, {1999, 12, 31, 2000, 1, 1},
               {2000, 2, 29, 2000, 3, 1}};
  // 24.0 on the first date must equal 0.0 on the second, including the leap day of 2000.
  // Longitudes are compared without wrapping, so a new case should keep every body away from 0°,
  // where 359.99 and 0.01 would count as far apart.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(JulianDay(c.y1, c.m1, c.d1, 24.0), JulianDay(c.y2, c.m2, c.d2, 0.0));
    const LongitudeArray before = Compute(c.y1, c.m1, c.d1, 24.0f);
    const LongitudeArray after = Compute(c.y2, c.m2, c.d2, 0.0f);
    for (int body = 1; body <= 10; ++body) EXPECT_NEAR(before[body], after[body], 1e-9);
  }
}

TEST(PlanetPositions, NegativeTimeReachesIntoTheDayBefore) {
  // -0.70 in hours.minutes is -1.1667 h, that is 22 h 50 min of the day before.
  const LongitudeArray negative = Compute(1970, 5, 15, -0.70f);
  const LongitudeArray dayBefore = Compute(1970, 5, 14, 22.50f);
  for (int body = 1; body <= 10; ++body) EXPECT_NEAR(negative[body], dayBefore[body], 1e-5);
}

TEST(PlanetPositions, YearsBeyondTheTheoryAreABadMoment) {
  LongitudeArray longitudes{};
  // The return value matters here: a refused call leaves zeros, which would pass the range check
  // below.
  ASSERT_TRUE(ComputePlanetPositions(1800, 1, 1, 0.0f, longitudes));
  ASSERT_TRUE(ComputePlanetPositions(2199, 12, 31, 23.59f, longitudes));
  for (int body = 1; body <= 10; ++body) {
    EXPECT_GE(longitudes[body], 0.0);
    EXPECT_LT(longitudes[body], 360.0);
  }
  // The outermost years lie near the limits of int, where year arithmetic could overflow unless
  // the range is checked first.
  for (int year : {-2000000000, -4000, 1, 1798, 2201, 9999, 20000, 2000000000}) {
    // The 5.0 shows what a refusal touches: slots 0 to 10 are cleared, slot 11 keeps its value.
    longitudes.fill(5.0);
    EXPECT_FALSE(ComputePlanetPositions(year, 6, 1, 12.0f, longitudes)) << year;
    for (int body = 0; body <= 10; ++body) EXPECT_EQ(longitudes[body], 0.0);
    EXPECT_EQ(longitudes[11], 5.0);
  }
  // The transits of a day beyond the range are refused the same way.
  ChartState state;
  TransitAspectList list;
  // A stale count, to show that a refusal empties the list.
  list.intCount = 8;
  EXPECT_FALSE(kv::ComputeDayTransits(state, 2500, 1, 1, list));
  EXPECT_EQ(list.intCount, 0);
}

TEST(AngleMath, NormalizeDegrees) {
  // The last case is a billion full turns plus 30, where doubles are about 6e-5 apart; hence the
  // wide tolerance.
  const double cases[][2] = {{0, 0}, {360, 0}, {360.45, 0.45}, {-0.178, 359.822}, {-720.5, 359.5}, {3.6e11 + 30, 30}};
  for (const auto& c : cases) EXPECT_NEAR(NormalizeDegrees(c[0]), c[1], 1e-3) << c[0];
  // -1e-17 + 360 rounds to exactly 360.0 in a double, which must not come out as a result.
  EXPECT_LT(NormalizeDegrees(-1e-17), 360.0);
}

}  // namespace
