// The chart's bodies against the Swiss Ephemeris, linked into this test only: every body at
// 2000 moments spread over the accepted years, and the moments a body leaves one sign for the
// next, where a reading names the other sign.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "horoscope/PlanetPositions.h"

namespace {

constexpr double kTolerance = 0.05;  // degrees
constexpr int kSpreadMoments = 2000;
const char* const kChartBodyName[11] = {"",       "Merkur", "Venus",  "Mars",  "Jupiter", "Saturn",
                                   "Uranus", "Neptun", "Pluto", "Sonne", "Mond"};
// The Swiss Ephemeris's number of each chart body.
constexpr int kSweBody[11] = {-1, SE_MERCURY, SE_VENUS, SE_MARS,    SE_JUPITER, SE_SATURN,
                              SE_URANUS, SE_NEPTUNE, SE_PLUTO, SE_SUN,     SE_MOON};

// Signed difference a - b folded into (-180, 180].
double LongitudeDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class SwissEphemeris : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe")); }
  static void TearDownTestSuite() { swe_close(); }

  // The apparent longitude of date, as a chart shows it.
  static double Longitude(int body, int year, int month, int day, double utHours) {
    double xx[6] = {};
    char error[AS_MAXCH] = {};
    const double jd = swe_julday(year, month, day, utHours, SE_GREG_CAL);
    EXPECT_GE(swe_calc_ut(jd, kSweBody[body], SEFLG_SWIEPH, xx, error), 0) << error;
    return xx[0];
  }
};

TEST_F(SwissEphemeris, EveryBodyWithinTheToleranceFrom1800To2199) {
  // One moment in each of 2000 equal stretches of the four centuries.
  const double first = swe_julday(1800, 1, 1, 0.0, SE_GREG_CAL);
  const double last = swe_julday(2200, 1, 1, 0.0, SE_GREG_CAL);
  std::mt19937_64 random(18002199);
  std::uniform_real_distribution<double> within(0.0, 1.0);
  double worst[11] = {};
  for (int k = 0; k < kSpreadMoments; ++k) {
    const double jd = first + (last - first) * (k + within(random)) / kSpreadMoments;
    int year = 0, month = 0, day = 0;
    double hours = 0;
    swe_revjul(jd, SE_GREG_CAL, &year, &month, &day, &hours);
    LongitudeArray ours{};
    ASSERT_TRUE(ComputePlanetPositionsUt(year, month, day, hours, ours));
    for (int body = 1; body <= 10; ++body) {
      const double diff = std::fabs(LongitudeDiff(ours[body], Longitude(body, year, month, day, hours)));
      worst[body] = std::max(worst[body], diff);
      EXPECT_LE(diff, kTolerance) << kChartBodyName[body] << " on " << day << "." << month << "." << year << ", "
                                  << hours << " h UT";
    }
  }
  for (int body = 1; body <= 10; ++body)
    std::printf("  %-8s largest difference %.4f°\n", kChartBodyName[body], worst[body]);
}

// Moments 0.06° before and after a body enters a sign (by the Swiss Ephemeris): any longitude
// within the tolerance names the sign the body is really in. Jupiter in 1895 and Saturn in
// 2010 move backwards.
struct SignMoment {
  int body, year, month, day;
  double utHours;
  int sign;  // 0 Widder .. 11 Fische
};
constexpr SignMoment kSignMoments[] = {
    {1, 1821, 3, 3, 20.5964, 11},   {1, 1821, 3, 3, 22.5355, 0},    {1, 1987, 9, 7, 12.9766, 5},
    {1, 1987, 9, 7, 14.7475, 6},    {1, 2150, 1, 8, 17.7041, 8},    {1, 2150, 1, 8, 19.7340, 9},
    {2, 1850, 6, 23, 4.8800, 3},    {2, 1850, 6, 23, 7.2729, 4},    {2, 2003, 1, 7, 11.6729, 7},
    {2, 2003, 1, 7, 14.5727, 8},    {3, 1803, 3, 6, 5.9770, 2},     {3, 1803, 3, 6, 14.9988, 3},
    {3, 2035, 1, 11, 10.8266, 7},   {3, 2035, 1, 11, 15.2120, 8},   {4, 1895, 1, 1, 0.8289, 3},
    {4, 1895, 1, 1, 22.8012, 2},    {4, 2120, 5, 24, 13.3901, 2},   {4, 2120, 5, 25, 2.6749, 3},
    {5, 1820, 2, 23, 18.2167, 11},  {5, 1820, 2, 24, 18.8718, 0},   {5, 2010, 4, 6, 23.1011, 6},
    {5, 2010, 4, 8, 14.6157, 5},    {6, 1813, 12, 19, 11.1553, 7},  {6, 1813, 12, 21, 14.2649, 8},
    {6, 2025, 7, 5, 23.5586, 1},    {6, 2025, 7, 8, 16.0191, 2},    {7, 1861, 4, 12, 3.7185, 11},
    {7, 1861, 4, 15, 13.2346, 0},   {7, 2025, 3, 28, 21.5399, 11},  {7, 2025, 4, 1, 2.3882, 0},
    {8, 1822, 4, 13, 23.0634, 11},  {8, 1822, 4, 19, 4.5048, 0},    {8, 2023, 3, 20, 4.9478, 9},
    {8, 2023, 3, 26, 19.8314, 10},  {9, 1800, 3, 20, 18.7371, 11},  {9, 1800, 3, 20, 21.6410, 0},
    {9, 2000, 3, 20, 6.1373, 11},   {9, 2000, 3, 20, 9.0375, 0},    {9, 2199, 9, 22, 19.4063, 5},
    {9, 2199, 9, 22, 22.3536, 6},   {10, 1815, 7, 1, 17.0252, 0},   {10, 1815, 7, 1, 17.2478, 1},
    {10, 1999, 12, 31, 9.4886, 6},  {10, 1999, 12, 31, 9.7243, 7},  {10, 2199, 12, 1, 17.4746, 1},
    {10, 2199, 12, 1, 17.7058, 2},
};

TEST_F(SwissEphemeris, BodiesChangeSignWhenTheEphemerisSaysSo) {
  for (const SignMoment& m : kSignMoments) {
    // The table itself holds against the oracle: the body lies in the sign, 0.05° or more
    // away from either edge.
    const double reference = Longitude(m.body, m.year, m.month, m.day, m.utHours);
    ASSERT_EQ(static_cast<int>(reference / 30), m.sign) << kChartBodyName[m.body] << " " << m.year;
    const double intoSign = reference - 30.0 * m.sign;
    ASSERT_TRUE(intoSign >= kTolerance && intoSign <= 30.0 - kTolerance) << kChartBodyName[m.body] << " " << m.year;
    LongitudeArray ours{};
    ASSERT_TRUE(ComputePlanetPositionsUt(m.year, m.month, m.day, m.utHours, ours));
    EXPECT_EQ(static_cast<int>(ours[m.body] / 30), m.sign)
        << kChartBodyName[m.body] << " on " << m.day << "." << m.month << "." << m.year << ", " << m.utHours
        << " h UT: " << ours[m.body] << "°";
  }
}

}  // namespace
