#pragma once
// The biorhythm: body (23 days), feelings (28) and mind (33) as sine curves over a grid of
// 14 or 28 days, white on black on the screen and black on white on paper.
#include <QDate>
#include <QRect>
#include <string>
#include <vector>

class QPainter;

namespace kv {

struct BiorhythmScale {
  double sx = 1;
  double sy = 1;
  int d = 0;  // left margin
};
// What the drawing spans in its own units: the grid's level lines end 347 units to the
// right of its left edge; the legend stands 275 units down, its text below that.
constexpr double kBiorhythmUnitsAcross = 347;
constexpr double kBiorhythmUnitsDown = 300;

// Scale factors and margin for a drawing area: on the screen in steps by its size; on
// paper (with a margin of its own) the drawing fills the page's width, at any resolution.
BiorhythmScale BiorhythmScaleFor(int width, int height, bool printer);

// Position of the line of day `day` (0 = the start day) for 14 (`days28` false) or 28 days.
int BiorhythmDayLineX(const BiorhythmScale& scale, int day, bool days28);
// The numbers written under the day lines: the calendar days from `start` on, 15 or 30 of them.
std::vector<int> BiorhythmDayNumbers(const QDate& start, bool days28);
// Height of the zero line.
inline int BiorhythmZeroY(const BiorhythmScale& scale) { return static_cast<int>(130 * scale.sy); }

// Draws the biorhythm of a person born on `birth` from `start` on into `area`.
void DrawBiorhythm(QPainter& painter, const QRect& area, bool printer, const QDate& birth, const QDate& start,
                   const std::string& name, bool days28);

}  // namespace kv
