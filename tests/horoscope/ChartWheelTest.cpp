#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/horoscope/HoroscopeTestApplication.h"
#include "tests/support/TestPaths.h"

#include "horoscope/ChartState.h"
#include "horoscope/program/ChartWheel.h"

namespace {

const std::string kWheelSymbolFolder = (kv::test::SourceDir() / "data/Rorevuve/").string();

class ChartWheel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::test::EnsureHoroscopeApplication(); }
  void SetUp() override {
    for (int k = 1; k <= 17; ++k) {
      pictures_[static_cast<size_t>(k)].load(QString::fromStdString(kWheelSymbolFolder + std::to_string(k) + ".bmp"));
      ASSERT_FALSE(pictures_[static_cast<size_t>(k)].isNull()) << k;
      symbols_[static_cast<size_t>(k)] = &pictures_[static_cast<size_t>(k)];
    }
    // Ascendant 0, equal houses; bodies spread over the wheel.
    for (int k = 0; k < 12; ++k) state_.houseCusps[static_cast<size_t>(k)] = 30.0 * k;
    for (int b = 1; b <= 10; ++b) state_.natalPositions[static_cast<size_t>(b)] = 33.0 * b + 5;
    state_.aspectCount = 1;
    state_.aspectKind[0] = 3;
    state_.aspectFirst[0] = 1;
    state_.aspectSecond[0] = 5;
    state_.hintTexts.resize(200);
  }
  QImage Draw(int size = 640) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int a = size / 2;
    kv::DrawChartWheel(painter, state_, symbols_, "Anna", a, a, static_cast<int>(0.95 * a), static_cast<int>(0.05 * a),
                       static_cast<int>(0.05 * a), static_cast<int>(2 * a - 0.05 * a), static_cast<int>(2 * a - 0.05 * a),
                       false);
    return image;
  }
  std::array<QImage, 18> pictures_;
  std::array<QImage*, 18> symbols_{};
  ChartState state_;
};

// The marks and labels of the wheel lie on the picture, clear of its edges, on the pane of
// the first window (640 x 424 beside the input side) and of a maximised one, with the MC at
// the top where its mark reaches beyond the wheel.
TEST_F(ChartWheel, MarksAndLabelsLieOnThePicture) {
  state_.houseCusps[9] = 270.0;  // the MC straight above the centre
  for (const QSize pane : {QSize(383, 424), QSize(1343, 970), QSize(640, 640)}) {
    SCOPED_TRACE(std::to_string(pane.width()) + " x " + std::to_string(pane.height()));
    QImage image(pane, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // As the main form draws it: the wheel in the square at the pane's top left.
      QPainter painter(&image);
      const int a = std::min(pane.width(), pane.height()) / 2;
      kv::DrawChartWheel(painter, state_, symbols_, "Anna", a, a, static_cast<int>(0.95 * a),
                         static_cast<int>(0.05 * a), static_cast<int>(0.05 * a), static_cast<int>(2 * a - 0.05 * a),
                         static_cast<int>(2 * a - 0.05 * a), false);
    }
    const QRect inside = image.rect().adjusted(1, 1, -1, -1);
    for (int region = 10; region <= state_.lastHintRegion; region = region == 11 ? 25 : region + 1) {
      const HintRegion& r = state_.hintRegions[static_cast<size_t>(region)];
      EXPECT_TRUE(inside.contains(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom))))
          << "region " << region << " at " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
    }
  }
}

TEST_F(ChartWheel, TextSizeFollowsTheRadius) {
  const std::tuple<int, bool, int> cases[] = {{300, false, 12}, {301, false, 24}, {600, false, 24},
                                              {601, false, 48}, {1200, false, 48}, {100, true, 48}};
  for (auto [radius, printer, size] : cases) EXPECT_EQ(kv::ChartWheelTextSize(radius, printer), size) << radius;
}

TEST_F(ChartWheel, WidderBeginsAtNineOClockAndTheSignsRunCounterClockwise) {
  const QImage image = Draw();
  const int a = 320, R = static_cast<int>(0.95 * a);
  struct Case {
    double longitude;
    QRgb colour;
  } cases[] = {{7.5, qRgb(255, 0, 0)}, {37.5, qRgb(128, 0, 0)}, {67.5, qRgb(255, 255, 255)}, {352.5, qRgb(0, 255, 255)}};
  for (const Case& c : cases) {
    const QPoint p = kv::WheelPoint(c.longitude, 0.0, a, a, 0.94 * R);
    EXPECT_EQ(image.pixel(p), c.colour) << c.longitude;
  }
  // Widder lies just below the ascendant at the left, Fische just above it.
  EXPECT_LT(kv::WheelPoint(7.5, 0.0, a, a, R).x(), a - R * 9 / 10);
  EXPECT_GT(kv::WheelPoint(7.5, 0.0, a, a, R).y(), a);
  EXPECT_LT(kv::WheelPoint(352.5, 0.0, a, a, R).y(), a);
  // A turned chart: the ascendant's own longitude is at 9 o'clock.
  EXPECT_EQ(kv::WheelPoint(123.0, 123.0, a, a, 100), QPoint(a - 100, a));
}

TEST_F(ChartWheel, ABodyOnAnothersLongitudeMovesInwardJoinedByABlueLine) {
  state_.natalPositions[2] = state_.natalPositions[1];
  const QImage image = Draw();
  const HintRegion first = state_.hintRegions[0], second = state_.hintRegions[1];
  const int a = 320, R = static_cast<int>(0.95 * a);
  const auto radiusOf = [&](const HintRegion& r) {
    return std::hypot((r.left + r.right) / 2.0 - a, (r.top + r.bottom) / 2.0 - a);
  };
  EXPECT_NEAR(radiusOf(first), 0.8 * R, 2.0);
  // Moved by whole steps of half a picture until its centre leaves the first picture.
  const double steps = (0.8 * R - radiusOf(second)) / (R / 8 / 2);
  EXPECT_GE(steps, 0.9);
  EXPECT_NEAR(steps, std::round(steps), 0.1);
  const int secondX = (second.left + second.right) / 2, secondY = (second.top + second.bottom) / 2;
  EXPECT_FALSE(secondX >= first.left && secondX <= first.right && secondY >= first.top && secondY <= first.bottom);
  // Blue pixels on the body's radius between the two pictures.
  int blue = 0;
  for (double r = radiusOf(second); r < radiusOf(first); r += 0.5) {
    const QPoint p = kv::WheelPoint(state_.natalPositions[1], 0.0, a, a, r);
    for (int dx = -1; dx <= 1; ++dx)
      if (image.pixel(p.x() + dx, p.y()) == qRgb(0, 0, 255)) ++blue;
  }
  EXPECT_GT(blue, 0);
}

TEST_F(ChartWheel, RedrawingGivesTheSamePictureAndRegions) {
  const QImage first = Draw();
  const auto regions = state_.hintRegions;
  const QImage second = Draw();
  EXPECT_EQ(state_.hintRegions, regions);
  EXPECT_TRUE(first == second);
  EXPECT_EQ(state_.lastHintRegion, 25);
  EXPECT_EQ(state_.hintTexts[25], "Saturn * Tri * Merkur");
  // An empty aspect list leaves the last region alone.
  state_.aspectCount = 0;
  state_.lastHintRegion = 12;
  Draw();
  EXPECT_EQ(state_.lastHintRegion, 12);
}

TEST_F(ChartWheel, PartnerRingAndDottedInnerAspects) {
  state_.partnerShown = 1;
  for (int b = 1; b <= 10; ++b) state_.partnerPositions[static_cast<size_t>(b)] = 33.0 * b + 20;
  state_.aspectCount = 1;
  state_.aspectKind[0] = -13;  // a partner trigon
  const QImage image = Draw();
  // Every hover label names its body the same way, with no blank before the colon.
  EXPECT_EQ(state_.hintTexts[12], "Merkur: Position des Partners");
  EXPECT_EQ(state_.hintTexts[13], "Venus: Position des Partners");
  EXPECT_EQ(state_.hintTexts[1], "Venus: Position bei der Geburt");
  EXPECT_EQ(state_.hintTexts[25], "Saturn * Tri * Merkur");
  const int a = 320, R = static_cast<int>(0.95 * a);
  const double radius = std::hypot((state_.hintRegions[12].left + state_.hintRegions[12].right) / 2.0 - a,
                                   (state_.hintRegions[12].top + state_.hintRegions[12].bottom) / 2.0 - a);
  EXPECT_LT(radius, 0.7 * R);
  // The dotted green line between the inner ends has gaps.
  const QPoint pa = kv::WheelPoint(state_.natalPositions[1], 0.0, a, a, 0.65 * R);
  const QPoint pb = kv::WheelPoint(state_.partnerPositions[5], 0.0, a, a, 0.65 * R);
  int green = 0, other = 0;
  for (double t = 0.3; t < 0.7; t += 0.004) {
    const QPoint p(static_cast<int>(pa.x() + t * (pb.x() - pa.x())), static_cast<int>(pa.y() + t * (pb.y() - pa.y())));
    (image.pixel(p) == qRgb(0, 128, 0) ? green : other)++;
  }
  EXPECT_GT(green, 5);
  EXPECT_GT(other, 5);
}

}  // namespace
