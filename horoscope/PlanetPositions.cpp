#include "horoscope/PlanetPositions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "horoscope/AngleMath.h"

namespace {

constexpr double kRadPerDeg = 0.017453292519943295769;
constexpr double kEpoch = 2415020.0;  // 1900 January 0.5: T counts Julian centuries from here
constexpr double kLightDaysPerAu = 0.0057755183;

double SinD(double deg) { return std::sin(deg * kRadPerDeg); }

struct Poly {
  double c0, c1, c2, c3;
  double At(double t) const { return c0 + t * (c1 + t * (c2 + t * c3)); }
};

// Mean elements of Merkur, Venus and Mars; their fitted corrections below take up what
// the Kepler orbit leaves out (the pull of the other planets).
struct Elements {
  Poly meanLongitude;
  double semiMajorAxis;  // AU
  Poly eccentricity;
  Poly inclination;
  Poly node;
  Poly meanAnomaly;
};

constexpr Elements kElements[3] = {
    // Merkur
    {{178.179078, 149474.07078, 0.0003011, 0},
     0.3870986,
     {0.20561421, 0.000020463, -0.00000003, 0},
     {7.002881, 0.0018608, -0.0000183, 0},
     {47.145944, 1.1852083, 0.0001739, 0},
     {102.27938, 149472.51529, 0.000007, 0}},
    // Venus
    {{342.767053, 58519.21191, 0.0003097, 0},
     0.7233316,
     {0.00682069, -0.00004774, 0.00000009099999, 0},
     {3.393631, 0.0010058, -0.000001, 0},
     {75.779647, 0.8998499, 0.00041, 0},
     {212.60322, 58517.80387, 0.001286, 0}},
    // Mars
    {{293.737334, 19141.69551, 0.0003107, 0},
     1.5236883,
     {0.09331289, 0.00009206399, -0.000000077, 0},
     {1.850333, -0.000675, 0.0000126, 0},
     {48.786442, 0.7709917, -0.0000014, -0.00000533},
     {319.51913, 19139.85475, 0.000181, 0}},
};

// A periodic term of a correction: sin and cos of a sum of whole multiples of mean angles
// (degrees), with amplitudes that change with T. All multipliers zero make a polynomial.
struct PeriodicTerm {
  int8_t multipliers[9];
  double s0, s1, s2, c0, c1, c2;
};

// The angles of the planetary terms: mean longitudes of Merkur, Venus, Earth, Mars, Jupiter,
// Saturn, Uranus, Neptun and the Moon's elongation.
constexpr double kPlanetAngles[9][2] = {{178.179078, 149474.07078}, {342.767053, 58519.21191},
                                        {99.69668, 36000.76892},    {293.737334, 19141.69551},
                                        {238.049257, 3036.301986},  {266.564377, 1223.509884},
                                        {243.49747, 429.863546},    {84.957994, 219.885914},
                                        {350.737486, 445267.1142}};
// The angles of the lunar terms: elongation D, the Sun's and the Moon's mean anomalies, the
// Moon's argument of latitude, its node and Venus's long-period argument.
constexpr double kMoonAngles[6][2] = {{350.737486, 445267.1142}, {358.47583, 35999.04975},
                                      {296.104608, 477198.8491}, {11.250889, 483202.0251},
                                      {259.183275, -1934.1419},  {-12.099, 131.849}};

struct OuterSeries {
  int segments;
  const double* coefficients;  // per segment x, y, z, each kSeriesDegree + 1 values
};
constexpr int kSeriesDegree = 10;

// The accepted days: the years 1800 to 2199 with a day's margin on either side.
constexpr double kFirstDay = 2378495.5;  // 1799-12-31 0h UT
constexpr double kLastDay = 2524594.5;   // 2200-01-02 0h UT

#include "horoscope/OuterPlanetSeries.inc"
#include "horoscope/PlanetCorrections.inc"

template <size_t TermCount, size_t AngleCount>
double SumTerms(const PeriodicTerm (&terms)[TermCount], double cube, const double (&angles)[AngleCount][2],
                double t) {
  double values[AngleCount];
  for (size_t i = 0; i < AngleCount; ++i) values[i] = angles[i][0] + angles[i][1] * t;
  double total = cube * t * t * t;
  for (const PeriodicTerm& term : terms) {
    double phase = 0;
    for (size_t i = 0; i < AngleCount; ++i) phase += term.multipliers[i] * values[i];
    phase *= kRadPerDeg;
    total += (term.s0 + t * (term.s1 + t * term.s2)) * std::sin(phase) +
             (term.c0 + t * (term.c1 + t * term.c2)) * std::cos(phase);
  }
  return total;
}

// Delta T (TT - UT) in days, from the five-yearly table.
double DeltaTDays(double jdUt) {
  constexpr double kTableStart = 2376670.5;  // 1795-01-01 0h
  constexpr double kStep = 365.2425 * 5;
  constexpr int kCount = sizeof kDeltaTSeconds / sizeof kDeltaTSeconds[0];
  const double x = (jdUt - kTableStart) / kStep;
  const int i = std::clamp(static_cast<int>(std::floor(x)), 0, kCount - 2);
  const double f = x - i;
  return (kDeltaTSeconds[i] + (kDeltaTSeconds[i + 1] - kDeltaTSeconds[i]) * f) / 86400.0;
}

// Eccentric anomaly (radians) for the mean anomaly in degrees.
double EccentricAnomaly(double meanAnomalyDeg, double e) {
  const double m = meanAnomalyDeg * kRadPerDeg;
  double ea = m;
  for (int n = 0; n < 50; ++n) {
    const double step = (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
    ea -= step;
    if (std::fabs(step) < 1e-14) break;
  }
  return ea;
}

double TrueAnomaly(double ea, double e) { return 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(ea / 2.0)); }

using Place = std::array<double, 3>;  // ecliptic x, y, z of date in AU

// The Earth seen from the Sun at T (TT).
Place EarthPlace(double t) {
  const double mean = 279.69668 + 36000.76892 * t + 0.0003025 * t * t;
  const double ms = 358.47583 + 35999.04975 * t - 0.00015 * t * t - 0.0000033 * t * t * t;
  const double ecc = 0.01675104 - 0.0000418 * t - 0.000000126 * t * t;
  const double ea = EccentricAnomaly(ms, ecc);
  const double sun = mean - ms + TrueAnomaly(ea, ecc) / kRadPerDeg +
                     SumTerms(kSunLongitudeTerms, kSunLongitudeCube, kPlanetAngles, t);
  const double r = 1.0000002 * (1.0 - ecc * std::cos(ea)) + SumTerms(kSunRadiusTerms, kSunRadiusCube, kPlanetAngles, t);
  const double l = (sun + 180.0) * kRadPerDeg;
  return {r * std::cos(l), r * std::sin(l), 0.0};
}

// Merkur (1), Venus (2) or Mars (3) seen from the Sun at T (TT).
Place InnerPlace(int body, double t) {
  const Elements& el = kElements[body - 1];
  const double e = el.eccentricity.At(t);
  const double incl = el.inclination.At(t) * kRadPerDeg;
  const double node = el.node.At(t);
  const double m = el.meanAnomaly.At(t);
  const double ea = EccentricAnomaly(m, e);
  double r = el.semiMajorAxis * (1.0 - e * std::cos(ea));
  const double u = (el.meanLongitude.At(t) - m - node) * kRadPerDeg + TrueAnomaly(ea, e);
  double longitude = std::atan2(std::cos(incl) * std::sin(u), std::cos(u)) / kRadPerDeg + node;
  const double latitude = std::asin(std::sin(u) * std::sin(incl));
  switch (body) {
    case 1:
      longitude += SumTerms(kMercuryLongitudeTerms, kMercuryLongitudeCube, kPlanetAngles, t);
      r += SumTerms(kMercuryRadiusTerms, kMercuryRadiusCube, kPlanetAngles, t);
      break;
    case 2:
      longitude += SumTerms(kVenusLongitudeTerms, kVenusLongitudeCube, kPlanetAngles, t);
      r += SumTerms(kVenusRadiusTerms, kVenusRadiusCube, kPlanetAngles, t);
      break;
    default:
      longitude += SumTerms(kMarsLongitudeTerms, kMarsLongitudeCube, kPlanetAngles, t);
      r += SumTerms(kMarsRadiusTerms, kMarsRadiusCube, kPlanetAngles, t);
      break;
  }
  const double l = longitude * kRadPerDeg;
  return {r * std::cos(latitude) * std::cos(l), r * std::cos(latitude) * std::sin(l), r * std::sin(latitude)};
}

// Jupiter .. Pluto seen from the Sun on the day `jd` (TT), from their series.
Place OuterPlace(const OuterSeries& series, double jd) {
  const double length = (kLastDay - kFirstDay) / series.segments;
  const int segment = std::clamp(static_cast<int>((jd - kFirstDay) / length), 0, series.segments - 1);
  const double x = 2.0 * (jd - kFirstDay - segment * length) / length - 1.0;
  Place place{};
  for (int c = 0; c < 3; ++c) {
    const double* a = series.coefficients + (segment * 3 + c) * (kSeriesDegree + 1);
    // Clenshaw's recurrence.
    double b1 = 0, b2 = 0;
    for (int k = kSeriesDegree; k >= 1; --k) {
      const double b = 2.0 * x * b1 - b2 + a[k];
      b2 = b1;
      b1 = b;
    }
    place[static_cast<size_t>(c)] = x * b1 - b2 + a[0];
  }
  return place;
}

Place PlanetPlace(int body, double jd, double t) {
  static constexpr const OuterSeries* kOuter[] = {&kJupiterSeries, &kSaturnSeries, &kUranusSeries, &kNeptunSeries,
                                                  &kPlutoSeries};
  return body <= 3 ? InnerPlace(body, t) : OuterPlace(*kOuter[body - 4], jd);
}

// Nutation in longitude, degrees (its four largest terms).
double Nutation(double t) {
  const double t2000 = t - 1.0;
  const double omega = 125.04452 - 1934.136261 * t2000;
  const double sun = 280.4665 + 36000.7698 * t2000;
  const double moon = 218.3165 + 481267.8813 * t2000;
  return (-17.20 * SinD(omega) - 1.32 * SinD(2 * sun) - 0.23 * SinD(2 * moon) + 0.21 * SinD(2 * omega)) / 3600.0;
}

// The short lunar series the Moon's fitted terms build on, degrees.
double MoonSeries(double t) {
  const double lm = 270.434164 + 481267.8831 * t;
  const double mm = 296.104608 + 477198.8491 * t;
  const double dm = 350.737486 + 445267.1142 * t;
  const double fm = 11.250889 + 483202.0251 * t;
  const double ms = 358.47583 + 35999.04975 * t;
  const double em = 1.0 - 0.002495 * t - 0.00000752 * t * t;
  return lm + 6.28875 * SinD(mm) + 1.274018 * SinD(2 * dm - mm) + 0.658309 * SinD(2 * dm) + 0.213616 * SinD(2 * mm) -
         0.185596 * em * SinD(ms) - 0.114336 * SinD(2 * fm) + 0.058793 * SinD(2 * dm - 2 * mm) +
         0.057212 * em * SinD(2 * dm - ms - mm) + 0.05332 * SinD(2 * dm + mm) + 0.045874 * em * SinD(2 * dm - ms) +
         0.041024 * em * SinD(mm - ms) - 0.034718 * SinD(dm) - 0.030465 * em * SinD(ms + mm);
}

}  // namespace

double JulianDay(int year, int month, int day, double hours) {
  // January and February count as months 13 and 14 of the year before.
  double y = month > 2 ? year : year - 1.0;
  double mo = month > 2 ? month : month + 12.0;
  double a = std::trunc(y / 100.0);
  double b = 2.0 - a + std::trunc(a * 0.25);
  return std::trunc(365.25 * y) + std::trunc(30.6001 * (mo + 1.0)) + day + hours / 24.0 + 1720994.5 + b;
}

bool ComputePlanetPositions(int year, int month, int day, float time, LongitudeArray& positions) {
  double t = time;
  double h = std::trunc(t);
  return ComputePlanetPositionsUt(year, month, day, h + (t - h) * 100.0 / 60.0, positions);
}

bool ComputePlanetPositionsUt(int year, int month, int day, double utHours, LongitudeArray& positions) {
  positions[0] = positions[1] = positions[2] = 0.0;

  const double jdUt = JulianDay(year, month, day, utHours);
  // The series hold for the birth years 1800 to 2199 (one day more on either side, for a
  // local time that reaches across the year's first or last midnight).
  if (!(jdUt >= kFirstDay && jdUt < kLastDay)) {
    std::fill(positions.begin(), positions.begin() + 11, 0.0);
    return false;
  }
  // The bodies move in terrestrial time; the birth moment is given in universal time.
  const double jd = jdUt + DeltaTDays(jdUt);
  const double t = (jd - kEpoch) / 36525.0;
  const double nutation = Nutation(t);

  // Each planet where it was when the light now seen left it, seen from where the Earth was
  // then: that is light time and aberration together.
  for (int body = 1; body <= 8; ++body) {
    double lightDays = 0;
    Place seen{};
    for (int pass = 0; pass < 2; ++pass) {
      const double then = t - lightDays / 36525.0;
      const Place planet = PlanetPlace(body, jd - lightDays, then);
      const Place earth = EarthPlace(then);
      for (size_t c = 0; c < 3; ++c) seen[c] = planet[c] - earth[c];
      lightDays = kLightDaysPerAu * std::sqrt(seen[0] * seen[0] + seen[1] * seen[1] + seen[2] * seen[2]);
    }
    positions[body] = NormalizeDegrees(std::atan2(seen[1], seen[0]) / kRadPerDeg + nutation);
  }
  const Place now = EarthPlace(t);
  const Place earth = EarthPlace(t - kLightDaysPerAu * std::hypot(now[0], now[1]) / 36525.0);
  positions[9] = NormalizeDegrees(std::atan2(-earth[1], -earth[0]) / kRadPerDeg + nutation);
  positions[10] = NormalizeDegrees(MoonSeries(t) + SumTerms(kMoonTerms, kMoonCube, kMoonAngles, t) + nutation);

  for (int body = 1; body <= 10; ++body) {
    if (!std::isfinite(positions[body])) {
      std::fill(positions.begin(), positions.begin() + 11, 0.0);
      return false;
    }
  }
  return true;
}
