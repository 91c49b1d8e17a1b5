#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/horoscope/HoroscopeTestApplication.h"

#include "horoscope/program/Biorhythm.h"

namespace {

class Biorhythm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::test::EnsureHoroscopeApplication(); }
  static QImage Draw(const QDate& birth, const QDate& start, bool days28, int w = 640, int h = 400) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    kv::DrawBiorhythm(painter, QRect(0, 0, w, h), false, birth, start, "Anna", days28);
    return image;
  }
};

// On paper the grid spans the page's width within its margin on either side, and keeps the
// screen's proportions, whatever the printer's resolution: an A4 page at 300, 600 and
// 1200 dots per inch.
TEST_F(Biorhythm, ScaleAndMargin) {
  for (const int dpi : {300, 600, 1200}) {
    SCOPED_TRACE(dpi);
    const int width = 2100 * dpi / 254, height = 2970 * dpi / 254;
    const kv::BiorhythmScale page = kv::BiorhythmScaleFor(width, height, true);
    EXPECT_EQ(page.d, (width / 220) * 15);
    const double gridEnd = page.d + 20 + kv::kBiorhythmUnitsAcross * page.sx;
    EXPECT_NEAR(gridEnd, width - page.d, 1);
    EXPECT_EQ(page.sy, page.sx);
    EXPECT_LT(kv::kBiorhythmUnitsDown * page.sy, height);
  }
  const kv::BiorhythmScale screen = kv::BiorhythmScaleFor(640, 400, false);
  EXPECT_EQ(screen.sx, 1.5);
  EXPECT_EQ(screen.sy, 1);
  EXPECT_EQ(screen.d, 0);
}

TEST_F(Biorhythm, DayLinesCountAndTheBodyCurveCrossesZeroOnTheirLines) {
  const QDate start(2026, 3, 5);
  for (bool days28 : {false, true}) {
    const QDate birth = start.addDays(-23 * 400);  // days lived divide by 23
    const QImage image = Draw(birth, start, days28);
    const kv::BiorhythmScale s = kv::BiorhythmScaleFor(640, 400, false);
    // Green day lines: count the columns with green in the row just below the top level line.
    const int row = static_cast<int>(35 * s.sy);
    int lines = 0;
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, row) == qRgb(0, 128, 0)) ++lines;
    EXPECT_EQ(lines, days28 ? 31 : 16) << days28;
    // The body curve (white) at zero height on day lines 0 and 23, above it a little later.
    const int zero = kv::BiorhythmZeroY(s);
    for (int day : days28 ? std::vector<int>{0, 23} : std::vector<int>{0}) {
      const int x = kv::BiorhythmDayLineX(s, day, days28);
      EXPECT_EQ(image.pixel(x + 1, zero), qRgb(255, 255, 255)) << day;
      const int later = kv::BiorhythmDayLineX(s, day + 2, days28);
      bool above = false;
      for (int y = 0; y < zero - 5; ++y)
        if (image.pixel(later + 1, y) == qRgb(255, 255, 255)) above = true;
      EXPECT_TRUE(above) << day;
    }
  }
}

TEST_F(Biorhythm, DayNumbersFollowTheCalendar) {
  const auto numbers = [](int y, int m, int d, bool days28) { return kv::BiorhythmDayNumbers(QDate(y, m, d), days28); };
  EXPECT_EQ(numbers(2026, 3, 5, false).size(), 15u);
  EXPECT_EQ(numbers(2026, 3, 5, true).size(), 30u);
  // Leap and common Februaries, 1900 and 2100 among them (no 29th), and two month ends in one view.
  EXPECT_EQ(numbers(2024, 2, 20, false), (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 1, 2, 3, 4, 5}));
  EXPECT_EQ(numbers(1900, 2, 20, false), (std::vector<int>{20, 21, 22, 23, 24, 25, 26, 27, 28, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(numbers(2100, 2, 27, false)[2], 1);
  EXPECT_EQ(numbers(2000, 2, 27, false)[2], 29);
  const std::vector<int> twoEnds = numbers(2026, 1, 31, true);  // January's and February's ends
  EXPECT_EQ(twoEnds[0], 31);
  EXPECT_EQ(twoEnds[1], 1);
  EXPECT_EQ(twoEnds[28], 28);
  EXPECT_EQ(twoEnds[29], 1);
}

}  // namespace
