// The running program on a virtual X server, driven as a user does with xdotool: a photo
// of a card double-clicked in project editing opens in picture editing, whose toolbar
// shows the grid and the rulers over the photo.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QImage>

#include "albums/ImageItems.h"
#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace parts_walk {

class AppPartsProcess : public ProgramWalk {};

QImage ScreenOf(const fs::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// Pixels inside `box` (a rim of two pixels left out) that are not `colour`.
int OtherPixels(const QImage& image, const QRect& box, QRgb colour) {
  int other = 0;
  const QRect inside = box.adjusted(2, 2, -2, -2) & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) other += (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF);
  return other;
}

// The photo double-clicked on the side: picture editing opens with it. There the
// toolbar's "Gitter" draws the grid over the photo and "Lineal" shows the rulers beside
// the picture view.
TEST_F(AppPartsProcess, ADoubleClickedPhotoOpensInPictureEditingWhereGridAndRulersShow) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveCardWithPhoto(project, dir_ / "foto.png", QSize(240, 180), kPhoto))
      << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("parts-photo-" + name + ".png"); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  // The main window takes clicks once the X server has mapped it.
  const std::string main =
      WaitForReportedShown(log_, "^Fotokarte - Kolvane Lunavel 2008$", 30000, [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_FALSE(main.empty()) << "no main window\n" << kv::test::ReadFile(log_);
  const std::optional<QRect> window = ShownWindowRect(display, main);
  ASSERT_EQ(window->width(), 1280) << "the main window is not shown at its full width";
  const QPoint origin = window->topLeft();
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  QRect photo;
  ASSERT_TRUE(WaitForScreen(display, step("1-side"), [&] { return large(photo = ColourBox(ScreenOf(step("1-side")), kPhoto)); },
                            30000))
      << "the side does not show the photo\n" << kv::test::ReadFile(log_);

  // One double click on the photo.
  Xdo("mousemove --sync " + at(photo.center()) + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group"))
      << "the double click did not open picture editing\n" << kv::test::ReadFile(log_);
  // The picture view, between the effect pane and the effect strip, shows the photo in its
  // middle larger than the side did (in the colour of the effect's preview), without lines
  // over it.
  const QRect view(origin.x() + 220, origin.y() + 80, window->width() - 230, window->height() - 80 - 160);
  QRect shown;
  QRgb face = 0;
  ASSERT_TRUE(WaitForScreen(display, step("2-picture"), [&] {
    const QImage before = ScreenOf(step("2-picture"));
    face = before.pixel(view.center());
    shown = ColourBox(before, face, view);
    return shown.width() > photo.width() && shown.width() < view.width() - 40 && OtherPixels(before, shown, face) == 0;
  }, 30000)) << "the picture view does not show the photo";

  // "Gitter" on the toolbar of picture editing: lines across the photo. The mouse leaves
  // each button for an empty part of the title bar, so that no tooltip covers the view.
  const std::string away = " mousemove --sync " + at(origin + QPoint(800, 20));
  Xdo("mousemove --sync " + at(origin + QPoint(198 + 25, 42 + 6 + 12)) + " click 1" + away);
  int lines = 0;
  QImage grid;
  EXPECT_TRUE(WaitForScreen(display, step("3-grid"), [&] {
    grid = ScreenOf(step("3-grid"));
    lines = OtherPixels(grid, shown, face);
    return lines >= shown.height() - 4;
  }, 20000)) << "no grid over the photo (" << lines << " pixels of lines)";

  // "Lineal": the rulers take the top edge of the picture view.
  const QRect viewTop(origin.x() + 230, origin.y() + 80, window->width() - 260, 20);
  Xdo("mousemove --sync " + at(origin + QPoint(250 + 25, 42 + 6 + 12)) + " click 1" + away);
  EXPECT_TRUE(WaitForScreen(display, step("4-rulers"), [&] {
    return ScreenOf(step("4-rulers")).copy(viewTop) != grid.copy(viewTop);
  }, 20000)) << "no rulers over the picture view";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace parts_walk
