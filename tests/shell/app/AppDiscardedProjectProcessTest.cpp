// A project the user discards in the running program on a virtual X server: its changes
// leave no trace on the template screen, and quitting asks nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace discarded_project_walk {

class AppDiscardedProjectProcess : public EditorWalk {};

// Whether `picture` shows a square of `size` by `size` pixels all of `colour` inside `area`.
bool HasSolidSquare(const fs::path& picture, const QRect& area, QRgb colour, int size) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  const QRect inside = area & image.rect();
  // Per column, how many rows in a row end here with a run of `size` of the colour.
  std::vector<int> rows(size_t(image.width()), 0);
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int run = 0;
    for (int x = inside.left(); x <= inside.right(); ++x) {
      run = (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF) ? run + 1 : 0;
      int& column = rows[size_t(x)];
      column = run >= size ? column + 1 : 0;
      if (column >= size) return true;
    }
  }
  return false;
}

constexpr QRgb kPureRed = qRgb(255, 0, 0);

// The user moves the photo placeholder of his card, goes to the main screen, answers
// "Nein" to the save question and opens the template screen: the placeholders there are
// grey as before, and quitting asks nothing, as the discarded project is gone.
TEST_F(AppDiscardedProjectProcess, ADiscardedProjectLeavesGreyPlaceholdersAndQuittingAsksNothing) {
  const std::string display = x_->Display();
  EditorSkin skin;
  const auto close = FindCloseButton();
  ASSERT_TRUE(skin.Read() && close) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty()) << "the birthday card could not be saved as a project";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("discard-" + name + ".png"); };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect placeholder = WaitForColourBox(display, step("1-editing"), kPlaceholderGrey, large, 30000);
  ASSERT_TRUE(large(placeholder)) << "no grey photo placeholder in project editing";
  // The picture the undo below is compared with.
  WaitForSettledBox(display, step("1-editing"), placeholder);

  // The placeholder dragged 80 pixels to the left.
  const QPoint grip = placeholder.center();
  std::string drag = "mousemove --sync " + std::to_string(grip.x()) + " " +
                     std::to_string(grip.y()) + " mousedown 1";
  for (int i = 1; i <= 4; ++i)
    drag += " mousemove --sync " + std::to_string(grip.x() - 20 * i) + " " + std::to_string(grip.y());
  drag += " mouseup 1";
  RunXdotool(display, drag);
  auto moved = [&](const QRect& box) { return large(box) && box.left() < placeholder.left() - 40; };
  ASSERT_TRUE(moved(WaitForColourBox(display, step("2-moved"), kPlaceholderGrey, moved, 10000)));

  // Home, and "Nein" (the second button) to the save question, once the box is active.
  const size_t asked = TextMark(log_);
  ClickAt(display, origin + RightAnchored(*skin.navType, *skin.mainWnd, window->width).center());
  const std::string question = WaitForNewReport(pid, asked, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(question.empty()) << "no save question\n" << kv::test::ReadFile(log_);
  EXPECT_TRUE(WaitForScreen(display, step("3-question"), [] { return true; }, 10000));
  // "Nein" clicked where the log names it.
  const auto no = WaitForControl(pid, display, asked, question, "Nein");
  ASSERT_TRUE(no) << "the save question shows no \"Nein\"\n" << kv::test::ReadFile(log_);
  ClickAt(display, *no);
  ASSERT_TRUE(WaitForScreen(display, step("4-main-screen"),
                            [&] { return WindowGone(display, question); }, 10000))
      << "the save question " << question << " stayed\n" << DescribeWindows(display);

  // The template screen of the type chosen on the main screen: its placeholders are the
  // grey of the templates, nowhere a block of pure red.
  ClickAt(display, origin + RightAnchored(*skin.navTemplate, *skin.mainWnd, window->width).center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);
  const QRect screen(0, 0, 1280, 1024);
  EXPECT_TRUE(WaitForScreen(display, step("5-templates"),
                            [&] { return HasSolidSquare(step("5-templates"), screen, kPlaceholderGrey, 12); }, 30000))
      << "no grey placeholder on the template screen";
  EXPECT_FALSE(HasSolidSquare(step("5-templates"), screen, kPureRed, 12)) << "a placeholder is drawn red";

  // Quitting asks nothing: the program ends by itself.
  ClickButton(display, *window, *close);
  const auto code = Finish(pid, 30000);
  if (!code) EXPECT_TRUE(WaitForScreen(display, step("6-quitting"), [] { return true; }, 5000));
  ASSERT_TRUE(code.has_value()) << "quitting asked about the discarded project";
  EXPECT_EQ(*code, 0);
}

}  // namespace discarded_project_walk
