#include "horoscope/program/Biorhythm.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

void BiorhythmText(QPainter& painter, int x, int y, const QString& text, const QColor& fore, const QColor& back,
                   int points) {
  QFont font = painter.font();
  font.setPointSize(points);
  painter.setFont(font);
  painter.setPen(fore);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(back);
  // Measured on the device: a point is more pixels on paper than on the screen.
  painter.drawText(QPoint(x, y + QFontMetrics(font, painter.device()).ascent()), text);
}

}  // namespace

BiorhythmScale BiorhythmScaleFor(int width, int height, bool printer) {
  BiorhythmScale scale;
  if (!printer) {
    scale.sx = width > 2250 ? 6 : width > 1500 ? 4 : width > 750 ? 2 : width > 600 ? 1.5 : 1;
    scale.sy = height > 1800 ? 6 : height > 1200 ? 4 : height > 600 ? 2 : height > 450 ? 1.5 : 1;
    return scale;
  }
  // On paper the grid spans the page's width within the margin on either side, however
  // many pixels the printer has, and keeps the screen's proportions as far as the page's
  // height allows.
  scale.d = (width / 220) * 15;
  const double across = (width - 2 * scale.d - 20) / kBiorhythmUnitsAcross;
  const double down = (height - scale.d) / kBiorhythmUnitsDown;
  scale.sx = std::max(1.0, across);
  scale.sy = std::max(1.0, std::min(across, down));
  return scale;
}

std::vector<int> BiorhythmDayNumbers(const QDate& start, bool days28) {
  const int r = days28 ? 2 : 1;
  std::vector<int> numbers;
  for (int day = 0; 2 + 23 * day < 340 * r; ++day) numbers.push_back(start.addDays(day).day());
  return numbers;
}

int BiorhythmDayLineX(const BiorhythmScale& scale, int day, bool days28) {
  const int r = days28 ? 2 : 1;
  return static_cast<int>((2 + 23 * day) * scale.sx / r + scale.d + 20);
}

void DrawBiorhythm(QPainter& painter, const QRect& area, bool printer, const QDate& birth, const QDate& start,
                   const std::string& name, bool days28) {
  const int r = days28 ? 2 : 1;
  const QColor bg = printer ? Qt::white : Qt::black;
  const QColor fg = printer ? Qt::black : Qt::white;
  const BiorhythmScale s = BiorhythmScaleFor(area.width(), area.height(), printer);
  const double sx = s.sx, sy = s.sy;
  const int d = s.d;
  const double E = d + 20;
  painter.fillRect(area, bg);
  const long long lived = birth.daysTo(start);

  BiorhythmText(painter, d + 10, 5,
                QString::fromStdString("Biorhythmus für " + name + " ab ") + start.toString(QStringLiteral("dd.MM.yyyy")),
                fg, bg, 10);
  const int legendY = static_cast<int>(275 * sy);
  BiorhythmText(painter, d + 10, legendY, QStringLiteral("Geist"), bg, Qt::red, 10);
  BiorhythmText(painter, static_cast<int>(d + 100 * sx), legendY, QStringLiteral("Körper"), bg, fg, 10);
  BiorhythmText(painter, static_cast<int>(d + 200 * sx), legendY, QStringLiteral("Gefühle"), bg, Qt::blue, 10);
  {
    QFont font = painter.font();
    font.setPointSize(14);
    const int plusHeight = QFontMetrics(font, painter.device()).height();
    BiorhythmText(painter, d + 5, static_cast<int>(30 * sy), QStringLiteral("+"), fg, bg, 14);
    BiorhythmText(painter, d + 5, static_cast<int>(230 * sy - plusHeight), QStringLiteral("-"), fg, bg, 14);
  }

  // Level lines at 30, 50, ... 230, the zero line thick. Each is placed from its own level:
  // steps of a scale that is no whole number would add up their cut-off fractions.
  const QColor green(0, 128, 0);
  for (int level = 30; level <= 199 + 30 + 20; level += 20) {
    const int y = static_cast<int>(level * sy);
    painter.setPen(QPen(green, level == 130 ? 3 : 1));
    painter.drawLine(static_cast<int>(E + 2 * sx), y, static_cast<int>(E + 4 * sx + 343 * sx), y);
  }
  // Day lines, numbered with the calendar's days.
  painter.setPen(QPen(green, 1));
  int lastDay = 0;
  const std::vector<int> numbers = BiorhythmDayNumbers(start, days28);
  for (int day = 0; 2 + 23 * day <= 347 * r; ++day) {
    const int off = 2 + 23 * day;
    const int x = BiorhythmDayLineX(s, day, days28);
    painter.drawLine(x, static_cast<int>(30 * sy), x, static_cast<int>(199 * sy + 30 * sy + 2 * sy));
    if (off < 340 * r) {
      BiorhythmText(painter, static_cast<int>(off * sx / r + d + 24), static_cast<int>(240 * sy),
                    QString::number(numbers[static_cast<size_t>(day)]), fg, bg, 8);
      painter.setPen(QPen(green, 1));
    }
    lastDay = day;
  }

  // The curves, each day on its own day line: samples every fifth of a day up to the last line.
  struct Curve {
    double period;
    QColor colour;
    double length;
  };
  const Curve curves[] = {{28, Qt::blue, 4}, {33, Qt::red, 3}, {23, fg, 4}};
  const int samples = lastDay * 5;
  for (int i = 0; i <= samples; ++i) {
    const double t = 0.2 * i;
    const int x = static_cast<int>(E + (2 + 23 * t) * sx / r);
    for (const Curve& c : curves) {
      const double phase = std::fmod(static_cast<double>(lived) + t, c.period) / c.period * 6.2831853;
      const int y = static_cast<int>(-std::sin(phase) * 90 * sy + 130 * sy);
      painter.setPen(QPen(c.colour, 3, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(x, y, static_cast<int>(x + c.length * sx), y);
    }
  }
  painter.setPen(QPen(bg, 1));
}

}  // namespace kv
