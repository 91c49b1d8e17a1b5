#include "horoscope/Houses.h"

#include <cmath>

#include "horoscope/AngleMath.h"
#include "horoscope/PlanetPositions.h"

namespace {

constexpr double kPi = 3.141592653;
constexpr double kTwoPi = 6.283185306;

// Julian Day at 0 h universal time. The short day count holds from March 1800 to February
// 2100; outside that span it misses the Gregorian century rule, so the full count takes over.
double JulianDayAtMidnight(int day, int month, int year) {
  const double y = year, mo = month, d = day;
  const bool shortCountHolds = 100.0 * y + mo > 180002.5 && 100.0 * y + mo < 210002.5;
  if (!shortCountHolds) return JulianDay(year, month, day, 0.0);
  double jd0 = 367.0 * y - std::trunc(7.0 * (y + std::trunc((mo + 9.0) / 12.0)) / 4.0) + std::trunc(275.0 * mo / 9.0) +
               d + 1721013.5;
  if (100.0 * y + mo < 190002.5) jd0 += 1.0;  // 1900 was no leap year
  return jd0;
}

}  // namespace

bool ComputeHouses(double latitude, double longitude, double time, int day, int month, int year,
                   HouseCusps& houseCusps) {
  return ComputeHousesUt(DegMinToDecimal(latitude), DegMinToDecimal(longitude), DegMinToDecimal(time), day, month,
                         year, houseCusps);
}

bool ComputeHousesUt(double latitudeDeg, double westLongitudeDeg, double utHours, int day, int month, int year,
                     HouseCusps& houseCusps) {
  const double phi = DegToRad(latitudeDeg);
  const double h = utHours;
  const double T = (JulianDayAtMidnight(day, month, year) - 2415020.0 + h / 24.0) / 36525.0;
  const double obliquityDeg = 23.45229444 - 0.0130125 * T;

  // Within a polar circle the Medium Coeli's semi-arc is undefined for part of the day (the
  // arcsine below would get an argument beyond 1), so such places get no houses at all.
  if (!(std::fabs(latitudeDeg) + std::fabs(obliquityDeg) < 90.0)) return false;

  const double ramc =
      DegToRad(FloatMod((6.646065556 + 2400.051262 * T + 0.000025805 * T * T + h) * 15.0 - westLongitudeDeg, 360.0));
  const double eps = DegToRad(obliquityDeg);

  HouseCusps cusps{};
  double mc = std::atan(std::sin(ramc) / (std::cos(ramc) * std::cos(-eps)));
  if (mc < 0) mc += kPi;
  if (std::sin(ramc) < 0) mc += kPi;
  cusps[9] = RadToDeg(mc);

  const double ad = ArcSin(std::tan(phi) * std::tan(std::fabs(eps)) * std::sin(ramc));
  const double oa = ramc - ad;
  const double third = (kPi / 2.0 + ad) / 3.0;

  // n = 1 .. 5 give the cusps of houses 11, 12, 1, 2, 3 (indices 10, 11, 0, 1, 2).
  static constexpr int kCuspIndex[6] = {0, 10, 11, 0, 1, 2};
  for (int n = 1; n <= 5; ++n) {
    const double hour = FloatMod(n * third + oa, kTwoPi);
    const double p = std::atan(std::tan(phi) / std::cos(hour));
    double k = std::atan(std::cos(p) * std::tan(hour) / std::cos(std::fabs(eps) + p));
    if (k < 0) k += kPi;
    if (std::sin(hour) < 0) k += kPi;
    const int index = kCuspIndex[n];
    cusps[index] = RadToDeg(k);
    cusps[(index + 6) % 12] = FloatMod(cusps[index] + 180.0, 360.0);
  }
  cusps[3] = FloatMod(cusps[9] + 180.0, 360.0);

  for (double c : cusps)
    if (!std::isfinite(c)) return false;
  houseCusps = cusps;
  return true;
}
