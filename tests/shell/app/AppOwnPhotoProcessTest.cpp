// A photo of the user's own put into the card's placeholder in the running program on a
// virtual X server, shown, undone and saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace own_photo_walk {

class AppOwnPhotoProcess : public EditorWalk {};

// The birthday card from the command line: a double click on its photo placeholder opens
// the picture file dialog with its controls; the photo's whole path typed there puts the
// photo into the frame; Ctrl+Z brings the grey placeholder back and Ctrl+Y the photo; the
// main-screen button's save question answered Yes stores the photo's path in the project.
TEST_F(AppOwnPhotoProcess, AnOwnPhotoPutIntoThePlaceholderIsShownAndSaved) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty()) << "the birthday card could not be saved as a project";
  const fs::path photo = dir_ / "Fotos" / "eigenes_foto.jpg";
  fs::create_directories(photo.parent_path());
  fs::copy_file(kv::test::Fixtures() / "eigenes_foto.jpg", photo);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("own-photo-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { RunXdotool(display, what); };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  // The main window's title names the project soon: it is found by the program's name at
  // the end.
  std::vector<std::string> mainIds;
  std::optional<Geometry> window;
  // A poll of the X server until it has mapped the main window at its maximised size.
  for (const auto start = std::chrono::steady_clock::now(); !window && ElapsedMs(start) < kStartTimeoutMs;) {
    mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
    const auto rect = mainIds.size() == 1 ? WindowRect(display, mainIds[0]) : std::nullopt;
    if (rect && rect->width() == 1280)
      window = Geometry{rect->x(), rect->y(), rect->width(), rect->height()};
    else
      ::usleep(50000);
  }
  ASSERT_TRUE(window) << "the main window is not shown maximised";
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect placeholder = WaitForColourBox(display, step("1-editing"), kPlaceholderGrey, large, 30000);
  ASSERT_TRUE(large(placeholder)) << "no grey photo placeholder in project editing";
  // The picture the undo below is compared with.
  ASSERT_TRUE(WaitForSettledBox(display, step("1-editing"), placeholder)) << "the side is not drawn in full";
  // Whether the middle of the frame shows the placeholder's grey.
  auto greyInFrame = [&](const fs::path& picture) {
    const QImage image(QString::fromStdString(picture.string()));
    return (image.pixel(placeholder.center()) & 0xFFFFFF) == (kPlaceholderGrey & 0xFFFFFF);
  };

  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + std::to_string(placeholder.center().x()) + " " + std::to_string(placeholder.center().y()) +
      " click --repeat 2 --delay 0 1");
  // The dialog takes the keys once the program reports it active.
  const std::string dialog = WaitForReport(pid, mark, "activated", "^Bild einfügen", 20000);
  ASSERT_FALSE(dialog.empty()) << "a double click on the placeholder opens the picture file dialog\n"
                               << kv::test::ReadFile(log_);
  // The name box, by its place in the dialog's 500 by 341 units: a click puts the focus there.
  const auto dialogRect = WindowRect(display, dialog);
  ASSERT_TRUE(dialogRect);
  EXPECT_TRUE(WaitForScreen(
      display, step("2-dialog"), [] { return true; }, 5000));
  ClickAt(display, dialogRect->topLeft() + QPoint(dialogRect->width() * 328 / 500, dialogRect->height() * 268 / 341));
  AnswerActiveFileDialog(display, photo);
  ASSERT_TRUE(WaitForScreen(
      display, step("3-photo"), [&] { return !greyInFrame(step("3-photo")); }, 20000))
      << "the photo does not show in the frame\n"
      << kv::test::ReadFile(log_);
  EXPECT_TRUE(VisibleWindows(display, "^Bild einfügen").empty());

  // The focus is back on the side (no click needed): one Ctrl+Z gives back the placeholder
  // exactly as it was shown, its grey and hint (inside the selection handles, apart from
  // the centre mark of the selection), one Ctrl+Y the photo.
  const QRect inside = placeholder.adjusted(12, 12, -12, -12);
  const QRect centreMark(placeholder.center() - QPoint(12, 12), QSize(25, 25));
  auto part = [&](const fs::path& picture) {
    return QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  };
  const QImage before = part(step("1-editing"));
  auto sameAsBefore = [&](const fs::path& picture) {
    const QImage now = part(picture);
    if (now.size() != before.size()) return false;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (!centreMark.contains(x, y) && now.pixel(x, y) != before.pixel(x, y)) return false;
    return true;
  };
  xdo("key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("4-undone"), [&] { return sameAsBefore(step("4-undone")); }, 10000))
      << "one undo does not give back the grey placeholder\n"
      << kv::test::ReadFile(log_);
  xdo("key ctrl+y");
  EXPECT_TRUE(WaitForScreen(display, step("5-redone"), [&] { return !greyInFrame(step("5-redone")); }, 10000))
      << "redo does not bring the photo back";

  // Home, and Yes (the default) to the save question: the project holds the photo. Each
  // key once the program reports the window it is meant for active.
  mark = TextMark(log_);
  ClickAt(display, QPoint(window->x, window->y) + RightAnchored(*skin.navType, *skin.mainWnd, window->width).center());
  const std::string question = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(question.empty()) << "no save question\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKey(display, "Return");
  const std::string saveDialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / ("Meine Karte" + card.extension().string());
  AnswerActiveFileDialog(display, saved);
  const std::string index = "unzip -p '" + saved.string() + "' index.xml 2>/dev/null";
  EXPECT_TRUE(WaitForScreen(display, step("6-saved"),
                            [&] { return kv::test::RunCommand(index).find(photo.string()) != std::string::npos; }))
      << "the saved project does not name the photo\n"
      << kv::test::RunCommand(index).substr(0, 2000);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

}  // namespace own_photo_walk
