// The poster program's painted looks: task-panel captions of the own themes, the framed
// picture static and the about box, checked on offscreen pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <filesystem>

#include "platform/Paths.h"
#include "poster/PosterStrings.h"
#include "poster/program/AboutDlg.h"
#include "poster/program/PaintStatic.h"
#include "poster/program/TaskPanelTheme.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace kv::poster;

// Paints the program's own looks into images and compares single pixels with fixed colours and
// places. This function has to run first in each test, because widgets and fonts need the one
// application object, and it also registers the program's strings. Captions are drawn by a theme
// straight into an image, while the picture static and the about box are real widgets captured
// with grab(). The about box depends on the program folder, which is set before it is built.
void EnsureLooksApplication() {
  // Static because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "test_poster";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);  // lives for the whole run
  RegisterPosterStrings();
}

QImage DrawCaption(const TaskPanelTheme& theme, bool expanded) {
  QImage image(200, 30, QImage::Format_RGB32);
  // A colour that none of the checks expects, so a pixel the theme left unpainted is noticed.
  image.fill(Qt::magenta);
  QPainter painter(&image);
  CaptionState state;
  state.text = "Postergröße";
  state.expanded = expanded;
  theme.DrawGroupCaption(painter, QRect(0, 0, 200, 30), state);
  return image;
}

TEST(TessalyLooks, OwnThemesPaintGradientGripperAndTriangle) {
  EnsureLooksApplication();
  // The caption's middle row; gripper and triangle are placed relative to it.
  const int m = 15;  // (0 + 30) / 2
  for (int index : {7, 8}) {
    SCOPED_TRACE(index);
    const auto theme = MakeTaskPanelTheme(index);
    const QImage expanded = DrawCaption(*theme, true);
    // Two border lines at the top, rows 0 and 1, and two at the bottom, rows 28 and 29, each with
    // a fixed colour outside the gradient.
    EXPECT_EQ(expanded.pixelColor(100, 0), QColor(0x6B, 0x76, 0x83));
    EXPECT_EQ(expanded.pixelColor(100, 1), QColor(0xEB, 0xF0, 0xF5));
    EXPECT_EQ(expanded.pixelColor(100, 28), QColor(0xE3, 0xE9, 0xF1));
    EXPECT_EQ(expanded.pixelColor(100, 29), QColor(0xCB, 0xD1, 0xD9));
    // Five rows of gripper dots in two columns: dark ones at y 10, 12 and so on to 18, each with a
    // light one a pixel further right and down.
    for (int i = 0; i <= 8; i += 2) {
      EXPECT_EQ(expanded.pixelColor(4, m + i - 5), QColor(0x59, 0x62, 0x6D)) << i;
      EXPECT_EQ(expanded.pixelColor(7, m + i - 5), QColor(0x59, 0x62, 0x6D)) << i;
      EXPECT_EQ(expanded.pixelColor(5, m + i - 4), QColor(0xFF, 0xED, 0xDE)) << i;
      EXPECT_EQ(expanded.pixelColor(8, m + i - 4), QColor(0xFF, 0xED, 0xDE)) << i;
    }
    // Expanded: pointing down across x 14..22; collapsed: pointing right across x 17..21.
    EXPECT_EQ(expanded.pixelColor(15, m - 2), QColor(Qt::black));
    EXPECT_EQ(expanded.pixelColor(21, m - 2), QColor(Qt::black));
    EXPECT_EQ(expanded.pixelColor(18, m + 2), QColor(Qt::black));
    const QImage collapsed = DrawCaption(*theme, false);
    EXPECT_EQ(collapsed.pixelColor(17, m - 3), QColor(Qt::black));
    EXPECT_EQ(collapsed.pixelColor(20, m), QColor(Qt::black));
    // This point is black in the expanded triangle, so the check proves that the shape changes
    // with the state and is not just painted over.
    EXPECT_NE(collapsed.pixelColor(15, m - 2), QColor(Qt::black));
    EXPECT_NE(expanded.pixelColor(17, m - 4), QColor(Qt::black));
  }
  // "Standard" runs from the light top colour down to the dark one, "Slider" the other way.
  const QImage standard = DrawCaption(*MakeTaskPanelTheme(8), true);
  // Column 190 lies right of the text, so only the gradient is read there.
  EXPECT_GT(standard.pixelColor(190, 3).red(), standard.pixelColor(190, 26).red());
  // Rows 2 and 27 are the first and last inside the borders; the tolerance of 8 allows for
  // rounding in the gradient.
  EXPECT_NEAR(standard.pixelColor(190, 2).red(), 0xC6, 8);
  EXPECT_NEAR(standard.pixelColor(190, 27).red(), 0x7C, 8);
  const QImage slider = DrawCaption(*MakeTaskPanelTheme(7), true);
  EXPECT_LT(slider.pixelColor(190, 3).red(), slider.pixelColor(190, 26).red());
  EXPECT_EQ(MakeTaskPanelTheme(8)->GroupClient(), QColor(0xC6, 0xD0, 0xD3));
  EXPECT_EQ(MakeTaskPanelTheme(1)->Margins(), QMargins(8, 8, 0, 8));
  // An index without a theme gives a null pointer, so a caller has to test the result before using
  // it.
  EXPECT_EQ(MakeTaskPanelTheme(9), nullptr);
}

TEST(TessalyLooks, FramedPictureFitsTheReferenceSheet) {
  EnsureLooksApplication();
  CPaintStatic paintStatic(nullptr);
  paintStatic.resize(200, 300);
  paintStatic.SetFrame(0, 0, 2100, 2970);
  // The width decides the scale: 200 / 2100 = 0.0952, which makes 2970 units 282 pixels high, and
  // (300 - 282) / 2 = 9 centres the frame vertically.
  EXPECT_EQ(paintStatic.Frame(), QRect(0, 9, 200, 282));
  EXPECT_DOUBLE_EQ(paintStatic.Scale(), 200.0 / 2100);
  paintStatic.SetInsets(105, 105, 105, 105);
  // 105 units are 10 pixels at this scale, taken off each side of the frame: 0 + 10, 9 + 10, 200 -
  // 20 and 282 - 20.
  EXPECT_EQ(paintStatic.Target(), QRect(10, 19, 180, 262));
  const QImage shot = paintStatic.grab().toImage();
  // The middle of the sheet is white, and the frame's corner at (0, 9) belongs to its black
  // outline.
  EXPECT_EQ(shot.pixelColor(100, 150), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(0, 9), QColor(Qt::black));
}

TEST(TessalyLooks, AboutBoxShowsItsPictureWithTheTitleTopRight) {
  EnsureLooksApplication();
  kv::SetProgramFolder(kv::test::BinDir() / "Tessaly");
  CAboutDlg about(nullptr);
  ASSERT_TRUE(about.HasPicture());
  EXPECT_EQ(about.size(), QSize(600, 400));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The box centres itself on the primary screen while it is built; it has not been shown here.
  EXPECT_EQ(about.pos(), QPoint((screen.width() - 600) / 2, (screen.height() - 400) / 2));
  const QImage shot = about.grab().toImage();
  // White title pixels only in the top right corner.
  int whiteRight = 0, whiteLeft = 0;
  // Only the rows of the title are searched, and only pure white counts, so the softened edges of
  // letters are left out.
  for (int y = 8; y < 30; ++y)
    for (int x = 0; x < 600; ++x)
      if (shot.pixelColor(x, y) == QColor(Qt::white)) ++(x > 300 ? whiteRight : whiteLeft);
  // A lower limit instead of an exact count, because the number of white pixels depends on the
  // font.
  EXPECT_GT(whiteRight, 20);
  EXPECT_EQ(whiteLeft, 0);

  // No picture is found under this folder, so the next box falls back to its fixed size of 375 x
  // 494.
  kv::SetProgramFolder(kv::test::BinDir() / "fehlt");
  CAboutDlg empty(nullptr);
  EXPECT_FALSE(empty.HasPicture());
  EXPECT_EQ(empty.size(), QSize(375, 494));
}

}  // namespace
