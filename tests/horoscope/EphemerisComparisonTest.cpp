// The chart computation against real ephemerides (PyEphem and the Swiss Ephemeris, both from
// the distribution): many random moments and places, one run of the reference program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "horoscope/AspectSearch.h"
#include "horoscope/BirthHouses.h"
#include "horoscope/Houses.h"
#include "horoscope/PlanetPositions.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

// Only the random moments; SetUpTestSuite adds 400 yearly ones, so the tests run over 800.
constexpr int kMoments = 400;
constexpr double kHouseTolerance = 0.02;  // degrees, up to 60° latitude
// Without nutation, which the theory leaves out, only rounding in the constants remains.
constexpr double kMeanHouseTolerance = 0.005;
// Accuracy of the chart's bodies over 1800 .. 2199, by body index 1 .. 10. PyEphem's own Moon
// lies up to 0.05° from the Swiss Ephemeris's, hence the Moon's wider bound here.
constexpr double kBodyTolerance[11] = {kHouseTolerance, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.1};
// Indexed like kBodyTolerance. Slot 0 is the ascendant, which comes from the house computation and
// therefore carries the house tolerance.
const char* const kBodyName[11] = {"Aszendent", "Merkur", "Venus",  "Mars",  "Jupiter", "Saturn",
                                   "Uranus",    "Neptun", "Pluto", "Sonne", "Mond"};

// Longitude counts east as positive here, and latitude is decimal, unlike the degrees.minutes that
// ChartState keeps.
struct Moment {
  int year, month, day;
  double utHours;
  double latitude, eastLongitude;  // decimal degrees
};

// The expected values for one moment, stored at the same index as the moment itself. Slot 0 of the
// body arrays is not filled from the reference, which supplies bodies 1 to 10.
struct Reference {
  LongitudeArray ephemBodies{};
  LongitudeArray sweBodies{};
  HouseCusps cusps{};
  HouseCusps meanCusps{};  // mean equinox, no nutation
};

// Signed difference a - b folded into (-180, 180].
double AngleDiff(double a, double b) {
  // fmod leaves a value between -360 and 360 with the sign of the difference, so one correction is
  // enough. For 359 and 1 it gives 358, which becomes -2; without the fold, neighbours on either
  // side of 0° would seem a full circle apart.
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Civil date of a day count from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long z, int& y, int& m, int& d) {
  // Moves day 0 to 1 March of year 0. Years that start in March have their leap day at the end, so
  // month lengths follow one formula.
  z += 719468;
  // An era is 400 years, or 146097 days. Division truncates toward zero, hence the correction that
  // rounds negative counts down.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Day 0 of 1970 gives day 306 of its March year, so mp is 10:
  // January, with the year raised by one below.
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::vector<Moment> RandomMoments() {
  // The fixed seed makes every run use the same moments, so a failure can be repeated.
  std::mt19937_64 random(19700515);
  // The top 53 bits scaled by 2^-53 give a fraction from 0 up to but not including 1. Spelling
  // this out keeps the sequence the same everywhere, since the standard leaves the algorithm of
  // uniform_real_distribution open.
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(random() >> 11) * 0x1p-53); };
  // 1800-01-01 .. 2199-12-31 as days from 1970-01-01: every birth year the program takes.
  const long long first = -62091, last = 84005;
  std::vector<Moment> moments;
  for (int n = 0; n < kMoments; ++n) {
    Moment m{};
    // The upper end is the day after the last, so 31 December 2199 is covered up to midnight.
    const double day = uniform(static_cast<double>(first), static_cast<double>(last + 1));
    const long long whole = static_cast<long long>(std::floor(day));
    CivilFromDays(whole, m.year, m.month, m.day);
    // The part of the day that floor removed becomes the time in hours, also for days before 1970,
    // because floor rounds down.
    m.utHours = (day - static_cast<double>(whole)) * 24.0;
    // Kept within 60° because Koch houses break down near and beyond the polar circles.
    m.latitude = uniform(-60.0, 60.0);
    m.eastLongitude = uniform(-180.0, 180.0);
    moments.push_back(m);
  }
  return moments;
}

// Returns the first interpreter that can load both ephemerides, or an empty string if neither can.
std::string PythonWithEphemerides() {
  // The distribution's interpreter carries the ephemeris module; a private one may not.
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    int status = -1;
    RunCommand(std::string(candidate) + " -c 'import ephem, ctypes; ctypes.CDLL(\"libswe.so.2\")' 2>/dev/null",
               &status);
    if (status == 0) return candidate;
  }
  return {};
}

// Runs the reference program once for the whole suite and shares moments and answers as static
// members, which the tests only read. Setup problems are kept in error_, and SetUp turns them into
// a failure of each test before any reference is used.
class EphemerisComparison : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    moments_ = RandomMoments();
    // And 1 January 12:00 UT of every accepted year.
    yearlyStart_ = moments_.size();
    for (int year = 1800; year <= 2199; ++year) moments_.push_back(Moment{year, 1, 1, 12.0, 0.0, 0.0});
    const std::string python = PythonWithEphemerides();
    if (python.empty()) {
      error_ = "PyEphem or the Swiss Ephemeris library is missing; tools/setup.sh installs them";
      return;
    }
    TempDir dir;
    std::ostringstream input;
    // Seventeen significant digits carry a double through text unchanged, so both sides compute
    // for exactly the same moment.
    input.precision(17);
    for (size_t i = 0; i < moments_.size(); ++i) {
      const Moment& m = moments_[i];
      input << i << ' ' << m.year << ' ' << m.month << ' ' << m.day << ' ' << m.utHours << ' ' << m.latitude << ' '
            << m.eastLongitude << '\n';
    }
    WriteFile(dir / "moments.txt", input.str());
    int status = -1;
    const std::string output = RunCommand(python + " " + (kv::test::SourceDir() / "tests/horoscope/ephemeris_reference.py").string() + " < " +
                                              (dir / "moments.txt").string(),
                                          &status);
    if (status != 0) {
      error_ = "the reference program failed";
      return;
    }
    std::istringstream lines(output);
    std::string line;
    // Sized before parsing, because answers are stored by their id and not by the order of the
    // lines.
    references_.resize(moments_.size());
    size_t parsed = 0;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      size_t id = 0;
      // Lines that don't start with a known id are ignored; the final count shows whether an
      // answer is missing.
      if (!(fields >> id) || id >= moments_.size()) continue;
      Reference& ref = references_[id];
      bool ok = true;
      // The order of reading must match the script's output: PyEphem bodies, Swiss Ephemeris
      // bodies, cusps, then cusps without nutation. After one failed read ok stays false, and the
      // line isn't counted.
      for (int body = 1; body <= 10; ++body) ok = ok && static_cast<bool>(fields >> ref.ephemBodies[body]);
      for (int body = 1; body <= 10; ++body) ok = ok && static_cast<bool>(fields >> ref.sweBodies[body]);
      for (double& cusp : ref.cusps) ok = ok && static_cast<bool>(fields >> cusp);
      for (double& cusp : ref.meanCusps) ok = ok && static_cast<bool>(fields >> cusp);
      if (ok) ++parsed;
    }
    if (parsed != moments_.size()) error_ = "the reference program answered " + std::to_string(parsed) + " moments";
  }

  void SetUp() override { ASSERT_TRUE(error_.empty()) << error_; }

  static inline std::vector<Moment> moments_;
  // Index of the first yearly moment. OuterPlanetsHoldEveryYear starts here, so RandomMoments has
  // to fill the list first.
  static inline size_t yearlyStart_ = 0;
  static inline std::vector<Reference> references_;
  static inline std::string error_;
};

// Each body is held against both ephemerides separately, so it must lie within its tolerance of
// the farther one.
TEST_F(EphemerisComparison, BodiesLieWithinTheKnownAccuracyOfTheTheory) {
  double worst[11] = {};
  int signsCompared = 0;
  for (size_t i = 0; i < moments_.size(); ++i) {
    const Moment& m = moments_[i];
    LongitudeArray ours{};
    ASSERT_TRUE(ComputePlanetPositionsUt(m.year, m.month, m.day, m.utHours, ours));
    for (int body = 1; body <= 10; ++body) {
      for (const LongitudeArray* reference : {&references_[i].ephemBodies, &references_[i].sweBodies}) {
        const double diff = std::fabs(AngleDiff(ours[body], (*reference)[body]));
        worst[body] = std::max(worst[body], diff);
        EXPECT_LE(diff, kBodyTolerance[body]) << kBodyName[body] << " at " << m.year << "-" << m.month << "-" << m.day
                                              << " " << m.utHours << " h";
      }
      // Away from a sign boundary both name the same sign.
      const double reference = references_[i].sweBodies[body];
      // Position within the sign. With a tolerance of 0.05°, a body at 29.97° is left out, because
      // an allowed error could already put it in the next sign.
      const double intoSign = std::fmod(reference, 30.0);
      if (intoSign > kBodyTolerance[body] && intoSign < 30.0 - kBodyTolerance[body]) {
        ++signsCompared;
        EXPECT_EQ(static_cast<int>(ours[body] / 30), static_cast<int>(reference / 30)) << kBodyName[body];
      }
    }
  }
  // A floor of 3600 out of 8000 possible comparisons, so the test can't pass by skipping nearly
  // everything.
  EXPECT_GT(signsCompared, kMoments * 9);
  for (int body = 1; body <= 10; ++body)
    std::printf("  %-8s largest difference %.4f° (allowed %.2f°)\n", kBodyName[body], worst[body], kBodyTolerance[body]);
}

TEST_F(EphemerisComparison, OuterPlanetsHoldEveryYear) {
  const int bodies[] = {5, 6, 8};  // Saturn, Uranus, Pluto
  for (size_t i = yearlyStart_; i < moments_.size(); ++i) {
    const Moment& m = moments_[i];
    LongitudeArray ours{};
    ASSERT_TRUE(ComputePlanetPositionsUt(m.year, m.month, m.day, m.utHours, ours));
    for (int body : bodies)
      EXPECT_LE(std::fabs(AngleDiff(ours[body], references_[i].ephemBodies[body])), 0.1)
          << kBodyName[body] << " on 1 January " << m.year;
  }
  // 15.04.1820 12:00 UT: Pluto at the end of Pisces, not in Aries.
  LongitudeArray ours{};
  ASSERT_TRUE(ComputePlanetPositionsUt(1820, 4, 15, 12.0, ours));
  EXPECT_NEAR(ours[8], 357.79, 0.1);
  // Signs count from 0 at Aries, so 357.79 / 30 cut to 11 is Pisces.
  EXPECT_EQ(static_cast<int>(ours[8] / 30), 11);
}

TEST_F(EphemerisComparison, KochCuspsMatchUpTo60DegreesLatitude) {
  double worst = 0, worstMean = 0;
  for (size_t i = 0; i < moments_.size(); ++i) {
    const Moment& m = moments_[i];
    HouseCusps ours{};
    // The longitude is negated because ComputeHousesUt counts west as positive. Its date also runs
    // day, month, year after the hours, the reverse of ComputePlanetPositionsUt.
    ASSERT_TRUE(ComputeHousesUt(m.latitude, -m.eastLongitude, m.utHours, m.day, m.month, m.year, ours));
    for (int k = 0; k < 12; ++k) {
      const double diff = std::fabs(AngleDiff(ours[k], references_[i].cusps[k]));
      worst = std::max(worst, diff);
      EXPECT_LE(diff, kHouseTolerance) << "house " << k + 1 << " at " << m.year << "-" << m.month << "-" << m.day
                                       << " " << m.utHours << " h, latitude " << m.latitude;
      // The same cusps are also compared with the reference without nutation, where the tighter
      // bound can reveal an error that the wider one would hide.
      const double meanDiff = std::fabs(AngleDiff(ours[k], references_[i].meanCusps[k]));
      worstMean = std::max(worstMean, meanDiff);
      EXPECT_LE(meanDiff, kMeanHouseTolerance) << "house " << k + 1 << " without nutation at " << m.year << "-"
                                               << m.month << "-" << m.day << ", latitude " << m.latitude;
    }
  }
  std::printf("  cusps    largest difference %.4f° (allowed %.2f°), without nutation %.4f° (allowed %.3f°)\n",
              worst, kHouseTolerance, worstMean, kMeanHouseTolerance);
}

// Aspect kind of every pair (first body, second body) as an aspect search lists it.
using PairKinds = std::array<std::array<int, 11>, 11>;

// Runs the chart search and spreads its list into a table in which 0 means no aspect. The state
// outlives the call, so positions, ascendant and count are all set again each time. The ascendant
// goes in as the first house cusp.
PairKinds ChartAspects(const LongitudeArray& natal, double ascendant) {
  static ChartState state;  // one state for all calls: its text tables are costly to build
  state.natalPositions = natal;
  state.houseCusps[0] = ascendant;
  state.aspectCount = 0;
  FindChartAspects(state, state.natalPositions);
  PairKinds kinds{};
  for (int n = 0; n < state.aspectCount; ++n) kinds[state.aspectFirst[n]][state.aspectSecond[n]] = state.aspectKind[n];
  return kinds;
}

// Here the row is the natal body and the column the transit body, so [n][t] and [t][n] are
// different pairs, unlike in a single chart.
PairKinds TransitAspects(const LongitudeArray& natal, const LongitudeArray& transit) {
  TransitAspectList list;
  FindTransitAspects(natal, transit, list);
  PairKinds kinds{};
  for (int n = 0; n < list.Count(); ++n) kinds[list.entries[n].natalBody][list.entries[n].transitBody] = list.entries[n].kind;
  return kinds;
}

// A pair lies near an orb boundary when moving its first body by `slack` either way changes
// its aspect: the theory's error may then decide it. The windows are wider than twice any
// slack and so are the gaps between them, so the two ends of the interval tell.
template <typename Search>
bool NearOrbBoundary(const Search& search, LongitudeArray first, int body, int second, double slack) {
  // The positions came in by value, so shifting a body below doesn't change the caller's chart.
  const int kind = search(first)[body][second];
  const double base = first[body];
  for (double shift : {-slack, slack}) {
    // Each shift starts from base, so the two don't add up. Adding 360 keeps the result from going
    // negative: 0.02 shifted by -0.1 gives 359.92.
    first[body] = std::fmod(base + shift + 360.0, 360.0);
    if (search(first)[body][second] != kind) return true;
  }
  return false;
}

TEST_F(EphemerisComparison, ChartAspectsAgreeAwayFromOrbBoundaries) {
  int compared = 0;
  for (size_t i = 0; i < moments_.size(); ++i) {
    const Moment& m = moments_[i];
    LongitudeArray ours{};
    HouseCusps cusps{};
    ASSERT_TRUE(ComputePlanetPositionsUt(m.year, m.month, m.day, m.utHours, ours));
    ASSERT_TRUE(ComputeHousesUt(m.latitude, -m.eastLongitude, m.utHours, m.day, m.month, m.year, cusps));
    // The reference chart with its ascendant in slot 0, where the search puts it too.
    LongitudeArray reference = references_[i].sweBodies;
    reference[0] = references_[i].cusps[0];
    // The ascendant is taken from slot 0 of the array passed in. When NearOrbBoundary shifts body
    // 0, the ascendant therefore moves too; a fixed value would hide that.
    auto search = [](const LongitudeArray& natal) { return ChartAspects(natal, natal[0]); };
    const PairKinds ourKinds = ChartAspects(ours, cusps[0]);
    const PairKinds referenceKinds = search(reference);
    for (int first = 0; first <= 10; ++first) {
      for (int second = first + 1; second <= 10; ++second) {
        // Both bodies may be off at once, so their tolerances add up: 0.05 for Merkur and 0.1 for
        // Mond make 0.15. Shifting one body by the sum covers the change in their distance.
        const double slack = kBodyTolerance[first] + kBodyTolerance[second];
        if (NearOrbBoundary(search, reference, first, second, slack)) continue;
        ++compared;
        EXPECT_EQ(ourKinds[first][second], referenceKinds[first][second])
            << kBodyName[first] << " / " << kBodyName[second] << " at " << m.year << "-" << m.month << "-" << m.day;
      }
    }
  }
  // 800 moments with 55 pairs each give 44000 pairs, of which more than 17600 must remain after
  // skipping.
  EXPECT_GT(compared, kMoments * 55 * 8 / 10);
}

TEST_F(EphemerisComparison, TransitAspectsAgreeAwayFromOrbBoundaries) {
  // Every second moment's chart against the next moment's sky.
  int compared = 0;
  // Moments are used in separate pairs, 0 with 1, 2 with 3 and so on, so the 800 moments make 400
  // comparisons of charts.
  for (size_t i = 0; i + 1 < moments_.size(); i += 2) {
    LongitudeArray natal{}, transit{};
    const Moment& a = moments_[i];
    const Moment& b = moments_[i + 1];
    ASSERT_TRUE(ComputePlanetPositionsUt(a.year, a.month, a.day, a.utHours, natal));
    ASSERT_TRUE(ComputePlanetPositionsUt(b.year, b.month, b.day, b.utHours, transit));
    const LongitudeArray& referenceTransit = references_[i + 1].sweBodies;
    // Only the natal positions vary here. The transit sky stays fixed, and the shift of the natal
    // body stands for the errors of both.
    auto search = [&](const LongitudeArray& n) { return TransitAspects(n, referenceTransit); };
    const PairKinds ourKinds = TransitAspects(natal, transit);
    const PairKinds referenceKinds = search(references_[i].sweBodies);
    for (int n = 1; n <= 10; ++n) {
      for (int t = 1; t <= 10; ++t) {
        const double slack = kBodyTolerance[n] + kBodyTolerance[t];
        if (NearOrbBoundary(search, references_[i].sweBodies, n, t, slack)) continue;
        ++compared;
        EXPECT_EQ(ourKinds[n][t], referenceKinds[n][t]) << kBodyName[n] << " / " << kBodyName[t];
      }
    }
  }
  // At least 40 of the 100 body pairs per chart, measured over the 400 charts, must remain.
  EXPECT_GT(compared, kMoments / 2 * 100 * 8 / 10);
}

TEST_F(EphemerisComparison, BodiesFallIntoTheSameHousesAwayFromCusps) {
  int compared = 0;
  for (size_t i = 0; i < moments_.size(); ++i) {
    const Moment& m = moments_[i];
    ChartState ours, reference;
    // Birthplace in degrees.minutes, as the chart state keeps it.
    auto toDegMin = [](double deg) {
      // trunc keeps the sign on both parts: 52.5 becomes 52.30 and -52.5 becomes -52.30. With
      // floor the negative value would split into -53 and a positive rest.
      const double whole = std::trunc(deg);
      return whole + (deg - whole) * 0.6;
    };
    ours.birthLatitude = toDegMin(m.latitude);
    // East stays positive here, whereas ComputeHousesUt takes the negated value.
    ours.birthLongitude = toDegMin(m.eastLongitude);
    ASSERT_TRUE(ComputePlanetPositionsUt(m.year, m.month, m.day, m.utHours, ours.natalPositions));
    ASSERT_TRUE(ComputeBirthHouses(ours, kv::BirthMoment{m.year, m.month, m.day, m.utHours}));
    // The reference chart skips the house computation: positions and cusps are copied in, and
    // AssignBodyHouses then needs both to place the bodies.
    reference.natalPositions = references_[i].sweBodies;
    reference.houseCusps = references_[i].cusps;
    kv::AssignBodyHouses(reference);
    for (int body = 1; body <= 10; ++body) {
      double nearest = 360;
      for (double cusp : reference.houseCusps)
        nearest = std::min(nearest, std::fabs(AngleDiff(reference.natalPositions[body], cusp)));
      // Body and cusp may both be off, so the tolerances add up, with a little extra for the
      // detour through degrees.minutes. For Mond the limit is 0.1201°.
      if (nearest <= kBodyTolerance[body] + kHouseTolerance + 1e-4) continue;
      ++compared;
      EXPECT_EQ(ours.bodyHouses[body], reference.bodyHouses[body]) << kBodyName[body];
    }
  }
  // The same guard as for signs: more than 3600 of the 8000 body positions must have been
  // compared.
  EXPECT_GT(compared, kMoments * 9);
}

}  // namespace
