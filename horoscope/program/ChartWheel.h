#pragma once
// The birth chart as a wheel on a painter: zodiac ring, houses, bodies, the transit or
// partner ring and the aspects, with the hover regions and texts of the chart picture.
#include <QImage>
#include <array>
#include <string>

#include "horoscope/ChartState.h"

class QPainter;

namespace kv {

// Base text size of the wheel: 12, 24 above radius 300, 48 above 600 and on paper.
int ChartWheelTextSize(int radius, bool forPrinter);

// Draws the wheel of radius `radius` around (cx, cy); `box` is the outer circle's bounding
// box. Writes the hover regions and, where empty, the hover texts into `state`.
void DrawChartWheel(QPainter& painter, ChartState& state, const std::array<QImage*, 18>& symbols,
                    const std::string& personName, int cx, int cy, int radius, int left, int top, int right,
                    int bottom, bool forPrinter);

// Point of a longitude at a radius: the ascendant at 9 o'clock, counter-clockwise.
QPoint WheelPoint(double longitude, double ascendant, int cx, int cy, double radius);

}  // namespace kv
