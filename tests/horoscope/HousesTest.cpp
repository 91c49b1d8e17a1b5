#include <gtest/gtest.h>

#include <cmath>

#include "horoscope/AngleMath.h"
#include "horoscope/Houses.h"
#include "horoscope/PlanetPositions.h"

namespace {

TEST(AngleMath, DegreesMinutesAndRemainders) {
  EXPECT_NEAR(DegMinToDecimal(51.30), 51.5, 1e-12);
  EXPECT_NEAR(DegMinToDecimal(14.30), 14.5, 1e-12);
  EXPECT_NEAR(DegMinToDecimal(-0.70), -1.1666666666666667, 1e-12);
  EXPECT_NEAR(DegMinToDecimal(-9.44), -(9 + 44 / 60.0), 1e-12);
  EXPECT_EQ(FloatMod(-30, 360), -30);
  EXPECT_EQ(FloatMod(390, 360), 30);
  EXPECT_NEAR(ArcSin(0.5), std::asin(0.5), 1e-15);
  EXPECT_TRUE(std::isnan(ArcSin(1.5)));
  EXPECT_NEAR(RadToDeg(DegToRad(90.0)), 90.0, 1e-7);
}

// 52°22' N, 9°44' E, given west positive.
constexpr double kLatitude = 52.22, kWestLongitude = -9.44;

TEST(Houses, NewYear2000MatchesTheWorkedExample) {
  HouseCusps cusps{};
  // 12.00 universal time (13.00 in the zone one hour ahead).
  ASSERT_TRUE(ComputeHouses(kLatitude, kWestLongitude, 12.00, 1, 1, 2000, cusps));
  const double expected[] = {45.001,  73.289,  92.859,  108.647, 138.008, 182.020,
                             225.001, 253.289, 272.859, 288.647, 318.008, 2.020};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(cusps[k], expected[k], 0.0005) << "house " << k + 1;
}

TEST(Houses, May1970MatchesTheWorkedExample) {
  HouseCusps cusps{};
  ASSERT_TRUE(ComputeHouses(kLatitude, kWestLongitude, 14.30, 15, 5, 1970, cusps));
  EXPECT_NEAR(cusps[0], 187.068, 0.0005);
  EXPECT_NEAR(cusps[9], 99.314, 0.0005);
}

TEST(Houses, OppositeHousesAreExactOppositesAndAllWithinATurn) {
  HouseCusps cusps{};
  for (int hour = 0; hour < 24; ++hour) {
    for (double latitude : {-60.0, -33.5, 0.0, 48.08, 66.0}) {
      ASSERT_TRUE(ComputeHouses(latitude, 122.25, hour, 9, 11, 1989, cusps));
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(std::fmod(cusps[k] + 180.0, 360.0), cusps[k + 6], 1e-9);
      for (double c : cusps) {
        EXPECT_GE(c, 0.0);
        EXPECT_LT(c, 360.0);
      }
    }
  }
}

TEST(Houses, OnTheEquatorCuspsFollowRightAscensionInStepsOf30Degrees) {
  // With latitude 0 the oblique ascension of cusp 11, 12, 1, 2, 3 is RAMC + 30°, 60°, ...,
  // so each cusp is the ecliptic point of that right ascension.
  HouseCusps cusps{};
  ASSERT_TRUE(ComputeHouses(0.0, kWestLongitude, 12.00, 1, 1, 2000, cusps));
  const double ramc = 290.194, eps = (23.45229444 - 0.0130125) * M_PI / 180;
  const int cuspIndex[] = {10, 11, 0, 1, 2};
  for (int n = 1; n <= 5; ++n) {
    const double ra = (ramc + 30 * n) * M_PI / 180;
    double longitude = std::atan2(std::sin(ra), std::cos(ra) * std::cos(eps)) * 180 / M_PI;
    if (longitude < 0) longitude += 360;
    EXPECT_NEAR(cusps[cuspIndex[n - 1]], longitude, 0.002) << "n " << n;
  }
}

TEST(Houses, DayCountAgreesWithTheCalendarAcrossLeapCenturies) {
  // Midnight seen from both sides of a day change gives one set of houses, also around
  // February 1900 (no leap day) and 2000 (leap day) and beyond the short count's span.
  struct Case {
    int y1, m1, d1, y2, m2, d2;
  } cases[] = {{1900, 2, 28, 1900, 3, 1}, {1900, 1, 31, 1900, 2, 1}, {2000, 2, 29, 2000, 3, 1},
               {2100, 2, 28, 2100, 3, 1}, {1800, 2, 28, 1800, 3, 1}, {1750, 6, 30, 1750, 7, 1}};
  for (const Case& c : cases) {
    HouseCusps before{}, after{};
    ASSERT_TRUE(ComputeHousesUt(48.0, -11.5, 24.0, c.d1, c.m1, c.y1, before));
    ASSERT_TRUE(ComputeHousesUt(48.0, -11.5, 0.0, c.d2, c.m2, c.y2, after));
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(before[k], after[k], 1e-6) << c.y2 << "-" << c.m2 << " house " << k + 1;
  }
}

TEST(Houses, HousesAndPlanetsShareOneDayCount) {
  // The planets' calendar is right in every century; the houses must name the same day, so
  // the sidereal time at a given instant does not jump by a day's 3m56s in 1750 or 2150.
  for (int year : {1750, 1850, 1950, 2050, 2150}) {
    HouseCusps noon{}, nextNoon{};
    ASSERT_TRUE(ComputeHousesUt(40.0, 0.0, 12.0, 15, 3, year, noon));
    ASSERT_TRUE(ComputeHousesUt(40.0, 0.0, 36.0, 14, 3, year, nextNoon));
    EXPECT_NEAR(noon[9], nextNoon[9], 1e-6) << year;
  }
}

TEST(Houses, PolarLatitudesAreRefusedWithoutTouchingTheCusps) {
  HouseCusps cusps;
  cusps.fill(7.0);
  for (double latitude : {66.40, 70.00, -69.39, 89.59, 95.00, double(NAN), double(INFINITY)}) {
    for (int hour : {0, 6, 12, 18}) {
      EXPECT_FALSE(ComputeHouses(latitude, kWestLongitude, hour, 21, 6, 2000, cusps)) << latitude;
      for (double c : cusps) EXPECT_EQ(c, 7.0);
    }
  }
  // Just inside the polar circle every hour of the day has houses.
  for (int hour = 0; hour < 24; ++hour) EXPECT_TRUE(ComputeHouses(66.30, kWestLongitude, hour, 21, 6, 2000, cusps));
}

TEST(Houses, NonFiniteTimesAndLongitudesAreRefused) {
  HouseCusps cusps{};
  EXPECT_FALSE(ComputeHousesUt(50.0, NAN, 12.0, 1, 1, 2000, cusps));
  EXPECT_FALSE(ComputeHousesUt(50.0, 0.0, INFINITY, 1, 1, 2000, cusps));
}

}  // namespace
