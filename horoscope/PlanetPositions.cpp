#include "horoscope/PlanetPositions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "horoscope/AngleMath.h"

namespace {

// The theory's own degree factor, kept rounded as its constants were fitted with it.
constexpr double kDeg = 57.2957795;

double SinD(double deg) { return std::sin(deg / kDeg); }
double CosD(double deg) { return std::cos(deg / kDeg); }
double TanD(double deg) { return std::tan(deg / kDeg); }
double AtanD(double x) { return std::atan(x) * kDeg; }

struct Poly {
  double c0, c1, c2, c3;
  double At(double t) const { return c0 + c1 * t + c2 * t * t + c3 * t * t * t; }
};

// Mean elements per planet, Merkur .. Pluto (body indices 1 .. 8). Those of Saturn, Uranus
// and Pluto are kept for their place in the table only: these three come from their series.
struct Elements {
  Poly meanLongitude;
  double semiMajorAxis;  // AU
  Poly eccentricity;
  Poly inclination;
  Poly node;
  Poly meanAnomaly;  // zero for Uranus, Neptun and Pluto: they derive it from the longitude
};

constexpr Elements kElements[8] = {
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
    // Jupiter
    {{238.049257, 3036.301986, 0.0003347, -0.00000165},
     5.202561,
     {0.04833475, 0.00016418, -0.0000004676, -0.0000000017},
     {1.308736, -0.0056961, 0.0000039, 0},
     {99.443414, 1.01053, 0.00035222, -0.00000851},
     {225.32833, 3034.69202, -0.0007220001, 0}},
    // Saturn
    {{266.564377, 1223.509884, 0.0003245, -0.0000058},
     9.554746,
     {0.05589232, -0.0003455, -0.000000728, 0.00000000074},
     {2.492519, -0.0039189, -0.00001549, 0.00000004},
     {112.790414, 0.8731951, -0.00015218, -0.00000531},
     {175.46622, 1221.55147, -0.000502, 0}},
    // Uranus
    {{243.49747, 429.863546, 0.000316, -0.0000006},
     19.21814,
     {0.0463444, -0.00002658, 0.000000077, 0},
     {0.772464, 0.0006253, 0.0000395, 0},
     {73.477111, 0.4986678, 0.0013117, 0},
     {0, 0, 0, 0}},
    // Neptun
    {{84.957994, 219.885914, 0.0003205, 0.0000006},
     30.10957,
     {0.00897704, 0.00000633, -0.000000002, 0},
     {1.779242, -0.009543599, -0.0000091, 0},
     {130.681389, 1.098935, 0.00024987, -0.000004718},
     {0, 0, 0, 0}},
    // Pluto
    {{181.64632, 0, 0, 0}, 39.43871, {0.250236, 0, 0, 0}, {17.1699, 0, 0, 0}, {109.88562, 0, 0, 0}, {0, 0, 0, 0}},
};

constexpr int kJupiter = 4, kSaturn = 5, kUranus = 6, kNeptun = 7, kPluto = 8;

// The accepted days: the years 1800 to 2199 with a day's margin on either side.
constexpr double kFirstDay = 2378495.5;  // 1799-12-31 0h UT
constexpr double kLastDay = 2524594.5;   // 2200-01-02 0h UT

// Saturn, Uranus and Pluto are perturbed too strongly for mean elements over four centuries:
// their heliocentric places come from Chebyshev series fitted segment by segment over the
// accepted days (x, y, z each of degree 10, ecliptic and equinox of date, AU).
constexpr int kSeriesDegree = 10;
struct OuterSeries {
  int segments;
  double coefficients[40 * 3 * (kSeriesDegree + 1)];
};
#include "horoscope/OuterPlanetSeries.inc"

// Heliocentric ecliptic x, y, z of date at `jd` (within the accepted days).
std::array<double, 3> OuterPlace(const OuterSeries& series, double jd) {
  const double length = (kLastDay - kFirstDay) / series.segments;
  const int segment = std::clamp(static_cast<int>((jd - kFirstDay) / length), 0, series.segments - 1);
  const double x = 2.0 * (jd - kFirstDay - segment * length) / length - 1.0;
  std::array<double, 3> place{};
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

const OuterSeries* SeriesOf(int body) {
  switch (body) {
    case kSaturn: return &kSaturnSeries;
    case kUranus: return &kUranusSeries;
    case kPluto: return &kPlutoSeries;
    default: return nullptr;
  }
}

// atan of k = y / x in degrees, brought into the quadrant given by the signs of k and y.
double QuadrantAtan(double k, double y) {
  double angle = AtanD(k);
  if ((k > 0 && y < 0) || (k < 0 && y > 0)) angle += 180.0;
  else if (k < 0 && y < 0) angle += 360.0;
  return angle;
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

  const double jd = JulianDay(year, month, day, utHours);
  // The theory keeps its accuracy for the birth years 1800 to 2199 (one day more on either
  // side, for a local time that reaches across the year's first or last midnight).
  if (!(jd >= kFirstDay && jd < kLastDay)) {
    std::fill(positions.begin(), positions.begin() + 11, 0.0);
    return false;
  }
  const double T = (jd - 2415020.0) / 36525.0;
  const double T2 = T * T, T3 = T2 * T;

  // Sun: mean longitude plus the equation of the centre.
  const double sunMeanLongitude = NormalizeDegrees(279.69668 + 36000.76892 * T + 0.0003025 * T2);
  const double ms = NormalizeDegrees(358.47583 + 35999.04975 * T - 0.00015 * T2 - 0.0000033 * T3);
  const double ecc = 0.01675104 - 0.0000418 * T - 0.000000126 * T2;
  const double centre = (1.91946 - 0.004789 * T - 0.000014 * T2) * SinD(ms) + (0.020094 - 0.0001 * T) * SinD(2 * ms) +
                        0.000293 * SinD(3 * ms);
  const double sun = sunMeanLongitude + centre;
  const double v = ms + centre;
  const double sunDistance = 1.0000002 * (1.0 - ecc * ecc) / (1.0 + ecc * CosD(v));

  // Moon: 14-term series. Its solar terms use the Sun's true anomaly v.
  const double lm = NormalizeDegrees(270.434164 + 481267.8831 * T);
  const double mm = 296.104608 + 477198.8491 * T;
  const double dm = NormalizeDegrees(350.737486 + 445267.1142 * T);
  const double fm = 11.250889 + 483202.0251 * T;
  const double em = 1.0 - 0.002495 * T - 0.00000752 * T2;
  double moon = lm;
  moon += 6.28875 * SinD(mm);
  moon += 1.274018 * SinD(2 * dm - mm);
  moon += 0.658309 * SinD(2 * dm);
  moon += 0.213616 * SinD(2 * mm);
  moon -= 0.185596 * em * SinD(v);
  moon -= 0.114336 * SinD(2 * fm);
  moon += 0.058793 * SinD(2 * dm - 2 * mm);
  moon += 0.057212 * em * SinD(2 * dm - v - mm);
  moon += 0.05332 * SinD(2 * dm + mm);
  moon += 0.045874 * em * SinD(2 * dm - v);
  moon += 0.041024 * em * SinD(mm - v);
  moon -= 0.034718 * SinD(dm);
  moon -= 0.030465 * em * SinD(v + mm);

  // Great inequality of Jupiter; these angles are in radians.
  const double tau = T / 5.0 + 0.1;
  const double p = (237.47555 + 3034.9061 * T) / kDeg;
  const double q = (265.9165 + 1222.1139 * T) / kDeg;
  const double bigV = 5 * q - 2 * p;
  const double zeta = q - p;
  const double aj = 0.331 * std::sin(bigV) - 0.064 * tau * std::cos(bigV) - 0.034 * std::cos(zeta) * std::sin(q) -
                    0.036 * std::sin(zeta) * std::cos(q);
  const double bj =
      -0.02 * std::cos(bigV) + 0.034 * std::cos(zeta) * std::sin(q) + 0.037 * std::sin(zeta) * std::cos(q);

  for (int body = 1; body <= 8; ++body) {
    if (const OuterSeries* series = SeriesOf(body)) {
      const std::array<double, 3> place = OuterPlace(*series, jd);
      const double helioLongitude = std::atan2(place[1], place[0]) * kDeg;
      const double rc = std::hypot(place[0], place[1]);
      const double n = rc * SinD(helioLongitude - sun);
      const double dn = rc * CosD(helioLongitude - sun) + sunDistance;
      positions[body] = NormalizeDegrees(std::atan2(n, dn) * kDeg + sun);
      continue;
    }
    const Elements& el = kElements[body - 1];
    const double e = el.eccentricity.At(T);
    const double incl = el.inclination.At(T);
    const double node = el.node.At(T);

    double l = el.meanLongitude.At(T);
    if (body == kJupiter) l += aj;

    double m = el.meanAnomaly.At(T);
    if (body == kJupiter) m += aj - bj / e;
    m = NormalizeDegrees(m);
    if (body == kNeptun) m = l - node - 276.045975 - 0.3256394 * T;
    if (m < 0) m += 360.0;
    if (m < 0) m += 360.0;

    double ea = m;
    for (int n = 0; n < 6; ++n) ea = m + kDeg * e * SinD(ea);

    double nu = 2.0 * AtanD(std::sqrt((1.0 + e) / (1.0 - e)) * TanD(ea / 2.0));
    if (nu < 0) nu += 360.0;
    if (nu > 360) nu -= 360.0;
    const double r = el.semiMajorAxis * (1.0 - e * CosD(ea));
    const double u = l + nu - m - node;

    // Heliocentric longitude and latitude.
    const double y = CosD(incl) * SinD(u);
    const double k = y / CosD(u);
    double helioLongitude = QuadrantAtan(k, y) + node;
    if (helioLongitude > 360.0) helioLongitude -= 360.0;
    const double s = SinD(u) * SinD(incl);
    const double helioLatitude = std::atan(s / std::sqrt(1.0 - s * s));  // radians

    // Seen from the Earth.
    const double rc = r * std::cos(helioLatitude);
    const double n = rc * SinD(helioLongitude - sun);
    const double dn = rc * CosD(helioLongitude - sun) + sunDistance;
    positions[body] = NormalizeDegrees(QuadrantAtan(n / dn, n) + sun);
  }

  positions[9] = NormalizeDegrees(sun);
  positions[10] = NormalizeDegrees(moon);

  for (int body = 1; body <= 10; ++body) {
    if (!std::isfinite(positions[body])) {
      std::fill(positions.begin(), positions.begin() + 11, 0.0);
      return false;
    }
  }
  return true;
}
