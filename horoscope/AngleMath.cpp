#include "horoscope/AngleMath.h"

#include <cmath>

namespace {
constexpr double kHousePi = 3.141592653;
}

double DegMinToDecimal(double x) {
  if (x < 0) return -DegMinToDecimal(-x);
  double w = std::trunc(x);
  return w + (x - w) * 1.6666666666666667;
}

double DegToRad(double x) { return x * kHousePi * (1.0 / 180.0); }

double RadToDeg(double x) { return x * 180.0 * 0.3183098862435492; }

double FloatMod(double a, double b) { return a - b * std::trunc(a / b); }

double ArcSin(double x) { return std::atan(x / std::sqrt(1.0 - x * x)); }

double NormalizeDegrees(double x) {
  if (!std::isfinite(x)) return x;
  // One exact remainder instead of stepping by 360: a far-off date must not turn this into
  // a loop of billions of steps. For ordinary angles the result is the same.
  x = std::fmod(x, 360.0);
  if (x < 0) x += 360.0;
  if (x >= 360.0) x -= 360.0;  // -1e-17 + 360 rounds to 360
  return x;
}
