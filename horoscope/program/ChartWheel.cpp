/*
 * Draws a birth chart as a wheel and notes in the chart state where each mark lies and what its
 * hover label says. The layers go from the outside in and cover each other, so their order
 * matters: zodiac sectors, house disc, inner circle, bodies, aspects, then the name and the axis
 * marks. The hint regions serve twice, for hovering and as obstacles that later symbols and labels
 * step away from. Slots 0 to 9 hold the birth bodies, 10 the ascendant, 11 the midheaven, 12 to 21
 * the ring of transit or partner bodies, and those from 25 on the aspect labels.
 */
#include "horoscope/program/ChartWheel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintDevice>
#include <cmath>

#include "horoscope/ReadingText.h"
#include "platform/Text.h"

namespace kv {

namespace {

const QColor kWheelRed(255, 0, 0), kWheelMaroon(128, 0, 0), kWheelWhite(255, 255, 255), kWheelAqua(0, 255, 255),
    kWheelGreen(0, 128, 0), kWheelBlack(0, 0, 0), kWheelNavy(0, 0, 128), kWheelBlue(0, 0, 255);

// Signs four apart share an element and so a colour: 0, 4 and 8 are the fire signs and red.
// `sign0` counts from 0, while ZodiacSymbol is called with numbers from 1.
QColor ElementColour(int sign0) {
  switch (sign0 % 4) {
    case 0: return kWheelRed;
    case 1: return kWheelMaroon;
    case 2: return kWheelWhite;
    default: return kWheelAqua;
  }
}

// The bare body name: "Merkur" of "der Merkur".
std::string BareBodyName(int body) {
  // The first four bytes, the article and its blank, are cut off. A number outside 0 to 12 gives
  // an empty name.
  if (body < 0 || body > 12) return {};
  const std::string_view name = planetNominative[static_cast<size_t>(body)];
  return name.size() > 4 ? std::string(name.substr(4, 20)) : std::string();
}

bool InRegionClosed(const HintRegion& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Text with its top-left corner at `at`, turned counter-clockwise by `tenths` of a degree,
// on an opaque background of the brush colour.
void WheelText(QPainter& painter, QPoint at, int tenths, const QString& text) {
  painter.save();
  painter.translate(at);
  // QPainter turns clockwise for positive angles, hence the minus sign.
  painter.rotate(-tenths / 10.0);
  painter.setBackgroundMode(Qt::OpaqueMode);
  // The background comes from the current brush, so callers must set the brush to the colour
  // beneath the text first.
  painter.setBackground(painter.brush().color());
  const QFontMetrics metrics = painter.fontMetrics();
  // drawText places the baseline; moving down by the ascent makes `at` the top-left corner.
  painter.drawText(QPoint(0, metrics.ascent()), text);
  painter.restore();
}

void SetPointSize(QPainter& painter, int points) {
  QFont font = painter.font();
  font.setPointSize(points > 0 ? points : 1);
  painter.setFont(font);
}

// The picture combined with what is below by AND where the device allows it; elsewhere (a
// printed page) the white of the picture is left out, which looks the same on white paper.
void StretchSymbol(QPainter& painter, const QRect& box, const QImage* picture) {
  if (!picture || picture->isNull() || box.width() <= 0 || box.height() <= 0) return;
  // Fast scaling repeats or drops pixels without blending them, so white stays exactly white for
  // the mask below.
  const QImage scaled = picture->scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const int type = painter.device() ? painter.device()->devType() : 0;
  if (type == QInternal::Image || type == QInternal::Pixmap) {
    painter.save();
    // Under AND a white pixel has all bits set and leaves the background as it is, while a black
    // one stays black.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(box.topLeft(), scaled.convertToFormat(QImage::Format_RGB32));
    painter.restore();
  } else {
    QImage masked = scaled.convertToFormat(QImage::Format_ARGB32);
    const QImage mask = masked.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor);
    masked.setAlphaChannel(mask.convertToFormat(QImage::Format_Grayscale8));
    painter.drawImage(box.topLeft(), masked);
  }
}

QRect SquareAround(QPoint centre, int half) {
  // QRect counts both corners as inside, so a half of 15 gives a box 31 pixels wide, and a half of
  // 0 still gives one pixel.
  return QRect(QPoint(centre.x() - half, centre.y() - half), QPoint(centre.x() + half, centre.y() + half));
}

HintRegion RegionOf(const QRect& box) { return {box.left(), box.top(), box.right(), box.bottom()}; }

// The marks keep this many pixels from the canvas' edges: on screen its left edge borders
// the input side, and a mark cut by an edge or glued to it cannot be read.
constexpr int kMarkMargin = 2;

// A mark's box moved as little as needed to lie wholly on the canvas.
HintRegion OnCanvas(const QPainter& painter, HintRegion box) {
  const QPaintDevice* device = painter.device();
  if (!device) return box;
  // Gives the shift along one axis. On a canvas 500 wide the room is 2 to 498: a mark from -5 to
  // 15 moves by 7 to lie from 2 to 22.
  const auto shift = [](int low, int high, int from, int to) {
    if (high - low > to - from) return from - low;  // larger than the room: its start shows
    if (low < from) return from - low;
    if (high > to) return to - high;
    return 0;
  };
  const int dx = shift(box.left, box.right, kMarkMargin, device->width() - kMarkMargin);
  const int dy = shift(box.top, box.bottom, kMarkMargin, device->height() - kMarkMargin);
  return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

}  // namespace

int ChartWheelTextSize(int radius, bool forPrinter) {
  if (forPrinter || radius > 600) return 48;
  return radius > 300 ? 24 : 12;
}

QPoint WheelPoint(double longitude, double ascendant, int cx, int cy, double radius) {
  // The added 90 degrees put the ascendant at the left: there the sine is 1 and the cosine 0,
  // giving cx - radius. Longitudes then grow counter-clockwise, so ascendant + 90 lies at the
  // bottom.
  const float a = static_cast<float>((longitude - ascendant + 90.0) * 2.0 * 3.14159276 / 360.0);
  return QPoint(static_cast<int>(cx - std::sin(a) * radius), static_cast<int>(cy - std::cos(a) * radius));
}

// `left` to `bottom` bound the zodiac circle, while `cx`, `cy` and `R` place everything computed
// through WheelPoint, so both must describe the same circle. Besides painting, this writes the
// hint regions and texts and `lastHintRegion` of `state`. The painter comes back with another pen,
// brush and font.
void DrawChartWheel(QPainter& painter, ChartState& state, const std::array<QImage*, 18>& symbols,
                    const std::string& personName, int cx, int cy, int R, int left, int top, int right, int bottom,
                    bool forPrinter) {
  const double asc = state.houseCusps[0];
  const double mc = state.houseCusps[9];
  auto P = [&](double longitude, double radius) { return WheelPoint(longitude, asc, cx, cy, radius); };
  // Qt counts angles counter-clockwise from 3 o'clock in sixteenths of a degree.
  auto qtAngle = [&](double longitude) { return static_cast<int>(std::lround((longitude - asc + 180.0) * 16.0)); };
  // Width of a sector in sixteenths of a degree, across 0 degrees too: from 350 to 20 the
  // remainder is -330, plus 360 gives 30, so 480. Equal ends give the full circle.
  auto span = [](double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d <= 0) d += 360.0;
    return static_cast<int>(std::lround(d * 16.0));
  };
  const QFont originalFont = painter.font();
  const int S = ChartWheelTextSize(R, forPrinter);
  SetPointSize(painter, S);
  // The unit for symbol sizes and steps: R = 240 gives v = 30, sign glyphs of 15 pixels and house
  // numbers of 10. Below R = 16, v / 2 is 0, which the loops that move symbols must check for.
  const int v = R / 8;
  const int thin = forPrinter ? 3 : 1;
  const int thick = forPrinter ? 4 : 2;
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QRect outer(QPoint(left, top), QPoint(right, bottom));

  // Zodiac sectors and their ticks.
  painter.setPen(QPen(kWheelGreen, thin));
  for (int n = 0; n < 12; ++n) {
    painter.setBrush(ElementColour(n));
    painter.drawPie(outer, qtAngle(30.0 * n), 30 * 16);
  }
  painter.setPen(QPen(kWheelBlack, thin));
  // The ticks run from the centre; the house disc painted later hides their inner part. Those at
  // sign borders reach 10 pixels further out.
  for (int l = 0; l < 360; l += 5) painter.drawLine(QPoint(cx, cy), P(l, l % 30 == 0 ? R + 10 : R));

  // Sign symbols.
  painter.setPen(QPen(kWheelBlack, thick));
  for (int n = 0; n < 12; ++n) {
    QFont glyphFont(QStringLiteral("DejaVu Sans"));
    glyphFont.setPixelSize(v / 2 > 0 ? v / 2 : 1);
    glyphFont.setWeight(QFont::ExtraBold);
    painter.setFont(glyphFont);
    const QColor back = ElementColour(n);
    painter.setBrush(back);
    painter.save();
    painter.setPen(back == kWheelRed || back == kWheelWhite ? kWheelBlack : kWheelWhite);
    // The turn makes the glyph's head point outward. Its top-left corner sits at 17 degrees, past
    // the sector's middle, because the text runs from there back towards smaller longitudes.
    WheelText(painter, P(30.0 * n + 17, 0.98 * R), static_cast<int>((30.0 * n + 15 - asc + 90) * 10),
              QString::fromStdString(ZodiacSymbol(n + 1)));
    painter.restore();
  }
  painter.drawLine(QPoint(cx, cy), QPoint(0, cy));

  // House disc.
  painter.setBrush(kWheelWhite);
  const QRect disc(QPoint(static_cast<int>(left + 0.1 * R), static_cast<int>(top + 0.1 * R)),
                   QPoint(static_cast<int>(right - 0.1 * R), static_cast<int>(bottom - 0.1 * R)));
  painter.setPen(QPen(kWheelBlue, thick));
  painter.drawEllipse(disc);
  painter.setPen(QPen(kWheelNavy, thick));
  // Houses 2 to 10 and, after the loop, house 12 are drawn as sectors. Houses 1 and 11 need none:
  // the edges of their neighbours already draw all their borders.
  for (int k = 2; k <= 10; ++k) {
    const double from = state.houseCusps[static_cast<size_t>(k - 1)];
    painter.drawPie(disc, qtAngle(from), span(from, state.houseCusps[static_cast<size_t>(k)]));
  }
  painter.drawPie(disc, qtAngle(state.houseCusps[11]), span(state.houseCusps[11], asc));
  {
    const QPoint m = P(mc, 1.05 * R);
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(QStringLiteral("MC")), h = metrics.height();
    // This box is also the first obstacle for the ring's symbols and the anchor of the "MC"
    // written at the end, so it must be set before the bodies are placed.
    state.hintRegions[11] = OnCanvas(painter, {m.x() - w / 2, m.y() - h / 2, m.x() + w / 2, m.y() + h / 2});
    painter.drawLine(P(mc, R), m);
  }

  // House numbers.
  painter.setBrush(kWheelWhite);
  for (int k = 1; k <= 12; ++k) {
    QFont numberFont(QString::fromStdString(state.textFontName));
    numberFont.setPixelSize(v / 3 > 0 ? v / 3 : 1);
    painter.setFont(numberFont);
    const double cusp = state.houseCusps[static_cast<size_t>(k - 1)];
    WheelText(painter, P(cusp + 10, 0.4 * R), static_cast<int>((cusp - asc + 90) * 10), QString::number(k));
  }
  {
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height(), w = metrics.horizontalAdvance(QStringLiteral("AC"));
    state.hintRegions[10] = OnCanvas(painter, {0, cy - h / 2, w, cy + h / 2});
  }
  // Covers the tips of the house sectors and leaves a white field for the name.
  painter.drawEllipse(QRect(QPoint(static_cast<int>(cx - 0.33 * R), static_cast<int>(cy - 0.33 * R)),
                            QPoint(static_cast<int>(cx + 0.33 * R), static_cast<int>(cy + 0.33 * R))));

  // Bodies, and the transit or partner ring. Every reading that draws the wheel has hover
  // texts for what it draws: the bodies and marks of the birth chart, the ring (its places
  // up to the aspect labels) when there is one.
  const bool ring = state.transitsInChart != 0 || state.partnerShown != 0;
  const size_t drawn = ring ? 200 : 12;
  // The lists only grow, and empty texts alone are filled below, so what a reading has already
  // stored stays.
  if (state.hintTexts.size() < drawn) state.hintTexts.resize(drawn);
  if (state.hintSources.size() < drawn) state.hintSources.resize(drawn);
  // A mark without a reading's text is named, as the bodies are.
  if (state.hintTexts[10].empty()) state.hintTexts[10] = BareBodyName(0) + ": Position bei der Geburt";
  if (state.hintTexts[11].empty()) state.hintTexts[11] = "Himmelsmitte (MC): Position bei der Geburt";
  for (int b = 1; b <= 10; ++b) {
    const double lb = state.natalPositions[static_cast<size_t>(b)];
    painter.setPen(QPen(kWheelBlack, thick));
    const QPoint tickEnd = P(lb, 0.925 * R);
    painter.drawLine(P(lb, 4 * R / 5 + v / 2), tickEnd);
    float r = static_cast<float>(0.8 * R);
    QPoint q = P(lb, r);
    QPoint penAt = tickEnd;
    // Moves the symbol inward by v / 2 while its centre lies in the box of an earlier body,
    // joining the places with a blue line. Every move asks for another pass, since the new place
    // may hit a box already checked. With R = 240, a second body exactly on the ascendant beside a
    // first goes from 192 to 177, still on the closed edge, and then to 162.
    for (bool moved = true; moved;) {
      moved = false;
      for (int j = 0; j <= b - 2; ++j) {
        if (!InRegionClosed(state.hintRegions[static_cast<size_t>(j)], q.x(), q.y())) continue;
        r -= static_cast<float>(v / 2);
        q = P(lb, r);
        painter.setPen(QPen(kWheelBlue, 1));
        painter.drawLine(penAt, q);
        penAt = q;
        moved = true;
        if (v / 2 == 0) break;  // a wheel too small to move anything
      }
      if (v / 2 == 0) break;
    }
    const QRect box = SquareAround(q, v / 2);
    state.hintRegions[static_cast<size_t>(b - 1)] = RegionOf(box);
    // A body without a reading's text (a partner comparison reads only the aspects) is
    // named on the wheel's hover label, as the partner's and the current bodies are.
    if (std::string& hint = state.hintTexts[static_cast<size_t>(b - 1)]; hint.empty())
      hint = BareBodyName(b) + ": Position bei der Geburt";
    StretchSymbol(painter, box, symbols[static_cast<size_t>(b)]);
    if (forPrinter) {
      // On paper the symbols also label a table below the wheel: one upright column here, and one
      // row beneath it in the next call. The aspect symbols drawn further down use the same
      // offsets to meet their row and column.
      StretchSymbol(painter, QRect(cx - R - v / 2, cy + R - (b * v) / 2 + v / 2 + 4 * v, v / 2, v / 2),
                    symbols[static_cast<size_t>(b)]);
      StretchSymbol(painter, QRect(cx - R + (11 * v) / 2 - (b * v) / 2 - v / 2, cy + R + v / 2 + 4 * v, v / 2, v / 2),
                    symbols[static_cast<size_t>(b)]);
    }
    // Finds a free radius for a ring symbol, testing the midheaven's box (11) and the ring bodies
    // placed before (12 to 10 + b). The limit of -R, beyond the centre, ends the search when no
    // place is free.
    auto innerPlace = [&](double longitude, double r0) {
      double ri = r0;
      QPoint t = P(longitude, ri + v / 4);
      for (bool moved = true; moved && v / 2 > 0;) {
        moved = false;
        for (int j = 11; j <= 10 + b; ++j) {
          if (InRegionClosed(state.hintRegions[static_cast<size_t>(j)], t.x(), t.y()) && ri > -R) {
            ri -= v / 2;
            t = P(longitude, ri + v / 4);
            moved = true;
          }
        }
      }
      return ri;
    };
    if (state.transitsInChart != 0) {
      const double tb = state.transitPositions[static_cast<size_t>(b)];
      painter.setPen(QPen(kWheelRed, thin));
      painter.drawLine(P(tb, 3 * R / 5 + v / 4), P(tb, R));
      const double ri = innerPlace(tb, R / 2);
      const QRect inner = SquareAround(P(tb, ri + v / 4), v / 4);
      state.hintRegions[static_cast<size_t>(b + 11)] = RegionOf(inner);
      StretchSymbol(painter, inner, symbols[static_cast<size_t>(b)]);
      // Unlike the birth bodies' texts, the ring's are always overwritten, so none stays from an
      // earlier drawing.
      state.hintTexts[static_cast<size_t>(b + 11)] = BareBodyName(b) + ": Aktuelle Position";
    }
    if (state.partnerShown != 0) {
      const double pb = state.partnerPositions[static_cast<size_t>(b)];
      painter.setPen(QPen(kWheelRed, thin));
      const double ri = innerPlace(pb, 2.0 * R / 3.0);
      painter.drawLine(P(pb, ri + v / 4), P(pb, R));
      const QRect inner = SquareAround(P(pb, ri), v / 4);
      state.hintRegions[static_cast<size_t>(b + 11)] = RegionOf(inner);
      StretchSymbol(painter, inner, symbols[static_cast<size_t>(b)]);
      state.hintTexts[static_cast<size_t>(b + 11)] = BareBodyName(b) + ": Position des Partners";
    }
  }
  // Drops the house numbers' font; the aspect labels start from the caller's font again.
  painter.setFont(originalFont);
  SetPointSize(painter, S);

  // Aspects with their labels.
  static constexpr std::string_view kLabels = "KonOppTriQuaSexHqu";
  const int count = std::min<int>(std::max<int>(state.aspectCount, 0), kChartAspectCapacity);
  for (int i = 0; i < count; ++i) {
    const int a = state.aspectFirst[static_cast<size_t>(i)];
    const int b = state.aspectSecond[static_cast<size_t>(i)];
    const int k = state.aspectKind[static_cast<size_t>(i)];
    if (a < 0 || a > 10 || b < 0 || b > 10) continue;
    // The kind also tells whose body is the second: 1 to 6 birth chart, -1 to -6 transit, -11 to
    // -16 partner. Thus -12 gives 2, the label "Opp" and a partner position. Numbers outside 1 to
    // 6 are skipped, which keeps the label lookup in range.
    const int base = k <= -10 ? std::abs(k + 10) : std::abs(k);
    if (base < 1 || base > 6) continue;
    const QString label = QString::fromLatin1(kLabels.substr(static_cast<size_t>(3 * base - 3), 3).data(), 3);
    const double rho = k >= 0 ? 0.9 * R : 0.65 * R;
    const bool hard = base == 2 || base == 4 || base == 6;
    QPen pen(hard ? kWheelRed : kWheelGreen, thick);
    if (k < 0) {
      // Only the first four kinds within the birth chart keep the thick line; transit and partner
      // aspects are dotted and thin, and kinds 5 and 6 are thin everywhere.
      pen.setStyle(Qt::DotLine);
      pen.setWidth(1);
    }
    if (base >= 5) pen.setWidth(1);
    const double lbB = k >= 1 ? state.natalPositions[static_cast<size_t>(b)]
                       : k <= -10 ? state.partnerPositions[static_cast<size_t>(b)]
                                  : state.transitPositions[static_cast<size_t>(b)];
    const QPoint pa = P(state.natalPositions[static_cast<size_t>(a)], rho);
    const QPoint pb = P(lbB, rho);
    // Label slots end at 198, so from the 175th aspect on only the line is drawn.
    if (25 + i <= 198) {
      const QFontMetrics metrics = painter.fontMetrics();
      const int w2 = metrics.horizontalAdvance(label) / 2, h2 = metrics.height() / 2;
      float f = 0.8f;
      auto boxAt = [&](double x, double y) { return QPoint(static_cast<int>(x - w2), static_cast<int>(y - h2)); };
      QPoint tl = boxAt(pa.x() + f * (pb.x() - pa.x()), pa.y() + f * (pb.y() - pa.y()));
      const bool conjunction = k == 1 || k == -1 || k == -11;
      // The ends of a conjunction lie close together, so sliding along its line would hardly move
      // the label. It moves along the radius instead, where the first step puts it at 0.95 of
      // `rho`.
      if (conjunction) f = 1.05f;
      // The obstacles are all slots before this label's own, earlier labels included. Each step
      // takes 0.1 off `f`, and the lower bound of 0.2 ends the search even in a crowded wheel.
      for (int j = 0; j <= 24 + i; ++j) {
        while (InRegionClosed(state.hintRegions[static_cast<size_t>(j)], tl.x() + w2, tl.y() + h2) && f > 0.2f) {
          f -= 0.1f;
          if (conjunction) {
            const QPoint c = P(lbB, rho * f);
            tl = boxAt(c.x(), c.y());
          } else {
            tl = boxAt(pa.x() + f * (pb.x() - pa.x()), pa.y() + f * (pb.y() - pa.y()));
          }
        }
      }
      QFont labelFont = painter.font();
      labelFont.setBold(true);
      labelFont.setPointSize(S / 4 > 0 ? S / 4 : 1);
      painter.setFont(labelFont);
      const QFontMetrics labelMetrics(labelFont, painter.device());
      if (!forPrinter) {
        painter.setPen(QPen(kWheelBlack, 1));
        painter.setBrush(kWheelWhite);
        WheelText(painter, tl, 0, label);
      }
      state.hintRegions[static_cast<size_t>(25 + i)] = {tl.x(), tl.y(), tl.x() + labelMetrics.horizontalAdvance(label),
                                                         tl.y() + labelMetrics.height()};
      labelFont.setBold(false);
      painter.setFont(labelFont);
      // Without a ring the list may hold just 12 texts, so it grows label by label here.
      if (state.hintTexts.size() <= static_cast<size_t>(25 + i)) state.hintTexts.resize(static_cast<size_t>(26 + i));
      std::string& hint = state.hintTexts[static_cast<size_t>(25 + i)];
      if (hint.empty()) hint = BareBodyName(b) + " * " + label.toStdString() + " * " + BareBodyName(a);
      state.lastHintRegion = 25 + i;
    }
    painter.setPen(pen);
    painter.drawLine(pa, pb);
    // Fills the printed table: `a` picks the row and `b` the column. With R = 240, b = 3 gives cx
    // - 135, just as for the symbol in the bottom row. The ascendant (0) has no row or column, and
    // transit or partner aspects stay out.
    if (forPrinter && a >= 1 && b >= 1 && k >= 1)
      StretchSymbol(painter,
                    QRect(cx - R - v / 2 + (9 * v) / 2 - ((b - 2) * v) / 2, cy + R + v / 2 - (a * v) / 2 + 4 * v, v / 2, v / 2),
                    symbols[static_cast<size_t>(10 + base)]);
  }

  // The name in the centre, the marks at the end.
  painter.setPen(QPen(kWheelBlack, 1));
  painter.setBrush(kWheelWhite);
  SetPointSize(painter, forPrinter ? 28 : S / 2);
  {
    const QString name = QString::fromStdString(personName);
    const QFontMetrics metrics = painter.fontMetrics();
    WheelText(painter, QPoint(cx - metrics.horizontalAdvance(name) / 2, cy - metrics.height() / 2), 0, name);
  }
  SetPointSize(painter, 12);
  {
    const QFontMetrics metrics = painter.fontMetrics();
    const int h = metrics.height();
    // Measured anew in the 12-point font used for the mark, as the box in slot 10 came from the
    // house numbers' font.
    const HintRegion ascendant =
        OnCanvas(painter, {0, cy - h / 2, metrics.horizontalAdvance(QStringLiteral("A")), cy - h / 2 + h});
    WheelText(painter, QPoint(ascendant.left, ascendant.top), 0, QStringLiteral("A"));
    // Here `mc` is the recorded box and hides the longitude of the same name. The mark starts at
    // its corner and is fitted to the canvas again, because its size in this font differs.
    const HintRegion& mc = state.hintRegions[11];
    const HintRegion mcMark =
        OnCanvas(painter, {mc.left, mc.top, mc.left + metrics.horizontalAdvance(QStringLiteral("MC")), mc.top + h});
    WheelText(painter, QPoint(mcMark.left, mcMark.top), 0, QStringLiteral("MC"));
  }
}

}  // namespace kv
