/*
 * Provides value, angle and curve arithmetic, plus a check of the screen against fixed minimums.
 * The arithmetic functions keep no state; the parameterless screen check reads the primary screen
 * and passes its figures to the other overload, which shows the message on failure.
 */
#include "foundation/Helpers.h"

#include <cmath>
#include <numbers>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/Shell.h"

namespace {

constexpr int kMinScreenWidth = 1024;
constexpr int kMinScreenHeight = 768;
constexpr int kMinBitsPerPixel = 16;

}  // namespace

int32_t SwapValues(int32_t& first, int32_t& second) {
  int32_t old = first;
  first = second;
  second = old;
  return old;
}

// The array references fix the length at four, so a shorter array does not compile.
bool IsSameValueQuad(const int32_t (&a)[4], const int32_t (&b)[4]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

double VectorAngle(int32_t a, int32_t b) {
  constexpr double pi = std::numbers::pi;
  // A vertical vector is decided by sign, since a / b would divide by zero.
  if (b == 0) return a > 0 ? pi / 2 : a < 0 ? 3 * pi / 2 : 0;
  double t = std::atan(static_cast<double>(a) / static_cast<double>(b));
  // The arctangent covers just the right half plane: (1, -1) gives -π/4 and needs half a turn to
  // reach 3π/4, while (-1, 1) needs a full turn to reach 7π/4.
  if (b < 0) return t + pi;
  return a >= 0 ? t : t + 2 * pi;
}

double PageLiftFlat(double) { return 0; }
// A parabola through zero at the spine: it peaks at about 33 pixels near x = 148 and turns
// negative beyond about 297.
double PageLiftSlight(double x) { return x * (-0.0015 * x) + 0.445 * x; }
double PageLiftMedium(double x) { return x * (-0.0033 * x) + 0.9211 * x; }
// The steepest curve peaks at about 118 pixels near x = 133 and crosses zero again at about 266.
double PageLiftStrong(double x) { return x * (-0.0067 * x) + 1.7823 * x; }
double FlipCurve0(double x) { return PageLiftFlat(x); }
double FlipCurve1(double x) { return PageLiftSlight(x); }
double FlipCurve2(double x) { return PageLiftMedium(x); }
double FlipCurve3(double x) { return PageLiftStrong(x); }

bool CheckScreenRequirements(int bitsPerPixel, int width, int height) {
  if (height >= kMinScreenHeight && width >= kMinScreenWidth && bitsPerPixel >= kMinBitsPerPixel) return true;
  kv::ShowMessage(kv::Format("Bitte ändern Sie Ihre Bildschirmeinstellungen in %dx%d und %d Bit-Farbe! ",
                             kMinScreenWidth, kMinScreenHeight, kMinBitsPerPixel),
                  kv::MB_OK | kv::MB_ICONERROR, kv::AppProduct());
  return false;
}

bool CheckScreenRequirements() {
  kv::ScreenInfo screen;
  if (!kv::GetPrimaryScreenInfo(screen)) return true;
  return CheckScreenRequirements(screen.bitsPerPixel, screen.width, screen.height);
}
