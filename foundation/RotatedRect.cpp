/*
 * Computes the handle positions of a turned rectangle and fits such a rectangle into a new
 * bounding box. The fit takes the four turned corners from the handle function, notes where they
 * touch the old box, and solves for the rectangle that touches the new box in the matching places.
 * Quarter turns skip that calculation. Edges in swapped order (left > right, top > bottom) mean a
 * mirrored rectangle, and that order is carried into the result.
 */
#include "foundation/RotatedRect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double Radians(double tenths) { return tenths * kPi / 1800; }

}  // namespace

CFPoint GetRotatedHandlePoint(int handle, int angle, CFRect rect) {
  const double cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const double w = (rect.right - rect.left) / 2, h = (rect.bottom - rect.top) / 2;
  const double r = std::sqrt(w * w + h * h);
  // A rectangle without extent has no diagonal; its handles all lie on the centre.
  const int d = w == 0 && h == 0 ? 0 : int(std::atan(h / w) * 10 * 180 / kPi + 0.5);
  // Directions from the centre to corners 1, 3, 5 and 7 in tenths of a degree. A square has d =
  // 450, so unturned they are 1350, 450, 3150 and 2250.
  const int a1 = 1800 - d + angle, a3 = d + angle, a5 = 3600 - d + angle, a7 = d + angle + 1800;
  // atan only covers -90 to 90 degrees, so a rectangle with left > right gets its directions from
  // the opposite side; the sign turns them back.
  const double s = w >= 0 ? 1 : -1;
  auto corner = [&](int t, double radius) {
    return CFPoint(cx + s * radius * std::cos(Radians(t)), cy - s * radius * std::sin(Radians(t)));
  };
  // The midpoint of a side is the mean of its two corners, both at distance r from the centre.
  auto middle = [&](int t, int u) {
    return CFPoint(cx + s / 2 * r * (std::cos(Radians(t)) + std::cos(Radians(u))),
                   cy - s / 2 * r * (std::sin(Radians(t)) + std::sin(Radians(u))));
  };
  switch (handle) {
    case 1: return corner(a1, r);
    case 2: return middle(a1, a3);
    case 3: return corner(a3, r);
    case 4: return middle(a3, a5);
    case 5: return corner(a5, r);
    case 6: return middle(a5, a7);
    case 7: return corner(a7, r);
    case 8: return middle(a7, a1);
    case 9: return corner(a1, r + 20);
    default: return CFPoint(0, 0);
  }
}

void ResizeRotatedRect(CFRect rect, double angle, const CRect& bounds, CFRect& outRect, double& outAngle) {
  const bool mirrorX = rect.left > rect.right;
  const bool mirrorY = rect.top > rect.bottom;
  outAngle = angle;
  const double W = bounds.Width(), H = bounds.Height();
  const double cx = (double(bounds.left) + bounds.right) / 2, cy = (double(bounds.top) + bounds.bottom) / 2;

  auto keepMirroring = [&](CFRect r) {
    if (mirrorX) std::swap(r.left, r.right);
    if (mirrorY) std::swap(r.top, r.bottom);
    outRect = r;
  };
  if (angle == 0) {
    keepMirroring(CFRect(bounds));
    return;
  }
  // A quarter turn swaps the sides: a box 100 wide and 40 high centred on (50, 20) gives the
  // unturned rectangle (30, -30, 70, 70).
  if (angle == 900 || angle == 2700) {
    keepMirroring(CFRect(cx - H / 2, cy - W / 2, cx + H / 2, cy + W / 2));
    return;
  }
  if (angle == 1800) {
    keepMirroring(CFRect(cx - W / 2, cy - H / 2, cx + W / 2, cy + H / 2));
    return;
  }

  const CFPoint c[4] = {GetRotatedHandlePoint(1, int(angle), rect), GetRotatedHandlePoint(3, int(angle), rect),
                        GetRotatedHandlePoint(5, int(angle), rect), GetRotatedHandlePoint(7, int(angle), rect)};
  // Corner 1 wins the first comparison only when strictly more extreme.
  CFPoint rightmost = c[0].x > c[1].x ? c[0] : c[1];
  CFPoint leftmost = c[0].x < c[1].x ? c[0] : c[1];
  CFPoint topmost = c[0].y < c[1].y ? c[0] : c[1];
  CFPoint bottommost = c[0].y > c[1].y ? c[0] : c[1];
  for (int i = 2; i < 4; ++i) {
    if (c[i].x > rightmost.x) rightmost = c[i];
    if (c[i].x < leftmost.x) leftmost = c[i];
    if (c[i].y < topmost.y) topmost = c[i];
    if (c[i].y > bottommost.y) bottommost = c[i];
  }
  const double oldLeft = leftmost.x, oldTop = topmost.y;
  const double oldW = rightmost.x - leftmost.x, oldH = bottommost.y - topmost.y;
  // Contact places as fractions of the old box: tx along the top edge from the left, ty down the
  // left edge from the top.
  const double tx = std::fabs((topmost.x - oldLeft) / oldW);
  const double ty = std::fabs((leftmost.y - oldTop) / oldH);

  // k is the old fraction that is kept exactly, measured along the shorter side of the new box.
  // When the old and new boxes are not longer in the same direction, the fraction comes from the
  // other edge, reversed if the contacts lie in different halves.
  double k;
  if ((tx > 0.5 && ty > 0.5) || (tx < 0.5 && ty < 0.5))
    k = std::fabs(oldH) <= std::fabs(oldW) ? ty : tx;
  else if (std::fabs(oldH) <= std::fabs(oldW))
    k = std::fabs(H) <= std::fabs(W) ? ty : 1 - ty;
  else
    k = std::fabs(H) <= std::fabs(W) ? 1 - tx : tx;

  // Rounding near a square box can push the discriminant just below 0; the exact value
  // there is 0.
  double a, b;
  // With a the top contact's distance from the left and b the left contact's distance from the
  // top, right angles require a(W - a) = b(H - b). The shorter side's value is set and the longer
  // one solved for, as only this way round is a real root certain. For W = H = 100 and k = 0.25, b
  // is 25 and a is 25 or 75; the old half decides which.
  if (std::fabs(H) <= std::fabs(W)) {
    b = std::fabs(H * k);
    const double D = std::max(W * W - 4 * (std::fabs(H) * b - b * b), 0.0);
    a = tx > 0.5 ? (std::fabs(W) + std::sqrt(D)) / 2 : (std::fabs(W) - std::sqrt(D)) / 2;
  } else {
    a = std::fabs(W * k);
    const double D = std::max(H * H - 4 * (std::fabs(W) * a - a * a), 0.0);
    b = ty > 0.5 ? (std::fabs(H) + std::sqrt(D)) / 2 : (std::fabs(H) - std::sqrt(D)) / 2;
  }

  // No usable rectangle (a box without width or height, a contact at the very corner, a
  // degenerate source rectangle): the member keeps its angle and takes the new box.
  if (!std::isfinite(a) || !std::isfinite(b) || a == 0 || W == 0 || H == 0) {
    keepMirroring(CFRect(bounds));
    return;
  }

  // N is the side between the left and top contacts, O the side next to it, and f the slope of N.
  const double N = std::sqrt(a * a + b * b);
  const double O = std::sqrt((std::fabs(W) - a) * (std::fabs(W) - a) + (std::fabs(H) - b) * (std::fabs(H) - b));
  const double f = std::fabs(std::atan(b / a));
  double sx = mirrorX ? -1 : 1, sy = mirrorY ? -1 : 1;
  if (W < 0) sx = -sx;
  if (H < 0) sy = -sy;

  // Column of the angle table: (W > 0, H > 0), (W < 0, H > 0), (W < 0, H < 0), (W > 0, H < 0).
  const int column = W > 0 ? (H > 0 ? 0 : 3) : (H > 0 ? 1 : 2);
  // The row tells which side of the rectangle runs from the left to the top contact: in row 0 it
  // is the width, in the others the height.
  int row;
  if (angle < 900 || (angle > 1800 && angle < 2700))
    row = 0;
  else if (angle > 900 && angle < 1800)
    row = 1;
  else
    row = 2;
  const double table[3][4] = {{f, kPi - f, kPi + f, 2 * kPi - f},
                              {kPi / 2 + f, kPi / 2 - f, 3 * kPi / 2 + f, 3 * kPi / 2 - f},
                              {3 * kPi / 2 + f, 3 * kPi / 2 - f, 5 * kPi / 2 + f, 5 * kPi / 2 - f}};
  // The added half makes a later cut to whole tenths round to the nearest.
  outAngle = table[row][column] * 180 / kPi * 10 + 0.5;
  if (row == 0 && angle > 900) outAngle = double(int(outAngle + 1800) % 3600);
  if (row == 2 && outAngle >= 3600) outAngle = double(int(outAngle) % 3600);

  const double halfN = N / 2 + 0.5, halfO = O / 2 + 0.5;
  if (row == 0)
    outRect = CFRect(cx - sx * halfN, cy - sy * halfO, cx + sx * halfN, cy + sy * halfO);
  else
    outRect = CFRect(cx - sy * halfO, cy - sx * halfN, cx + sy * halfO, cy + sx * halfN);
}
