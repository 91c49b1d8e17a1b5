// Pictures from devices onto the side in the running program on a virtual X server: the
// scan button with SANE's test scanner, and a camera's picture chosen through the camera
// album.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace scanner_and_camera_walk {

class AppScannerAndCameraProcess : public EditorWalk {};

// The scan button of project editing: the row of album buttons sits at the foot of the
// categories window (left edge of the main window), "Neu" first and "Scannen" third.
constexpr QRgb kAlbumButtonFace = qRgb(0xE9, 0xEC, 0xF0);

// Left edges of the faces (no text there), and the centre of "Scannen".
constexpr int kNewButtonX = 8 + 3, kScanButtonEdgeX = 146 + 3, kScanButtonX = 146 + 33;

// How many pixels of every fourth row and column of `view` differ between `first` and
// the screenshot `after` and have a colour that `counts`.
int ChangedPixels(const QImage& first, const fs::path& after, const QRect& view, bool (*counts)(QRgb)) {
  const QImage now = QImage(QString::fromStdString(after.string())).convertToFormat(QImage::Format_RGB32);
  int changed = 0;
  for (int y = view.top(); y < view.bottom(); y += 4)
    for (int x = view.left(); x < view.right(); x += 4)
      if (now.pixel(x, y) != first.pixel(x, y) && counts(now.pixel(x, y))) ++changed;
  return changed;
}

// The screen row of the album buttons: the middle of the first face below the lists at
// the left edge of "Neu" (the page buttons further down have the same face).
int AlbumButtonRow(const QImage& screen, const Geometry& window) {
  for (int y = window.y + 100; y < window.y + window.height; ++y)
    if ((screen.pixel(window.x + kNewButtonX, y) & 0xFFFFFF) == (kAlbumButtonFace & 0xFFFFFF)) return y + 11;
  return -1;
}

// With SANE's test scanner as the only device, project editing shows "Scannen"; pressing
// it scans, tells where the new picture is kept, and the side shows it as its background.
TEST_F(AppScannerAndCameraProcess, TheScanButtonOfProjectEditingPutsAScannedPictureOntoTheSide) {
  const VirtualDisplay& x = *x_;
  const fs::path sane = dir_ / "sane";
  fs::create_directories(sane);
  kv::test::WriteFile(sane / "dll.conf", "test\n");
  kv::test::WriteFile(sane / "test.conf",
                      "number_of_devices 1\nmode Color\nresolution 50.0\ntl_x 0.0\ntl_y 0.0\nbr_x 100.0\nbr_y 140.0\n"
                      "test-picture \"Color pattern\"\n");
  env_["SANE_CONFIG_DIR"] = sane.string();
  const fs::path project = dir_ / "Leer.kvp";
  ASSERT_TRUE(SaveProjectWithRects(project, [](const CSize&) { return ColouredRects{}; }));
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(x.Display(), [](const Geometry& g) { return g.width > 800; });
  ASSERT_TRUE(window);
  // The button shows once the scanner has been looked for.
  const fs::path before = artefacts / "scan-before.png";
  int row = -1;
  ASSERT_TRUE(WaitForScreen(x.Display(), before, [&] {
    const QImage screen(QString::fromStdString(before.string()));
    row = AlbumButtonRow(screen, *window);
    return row > 0 && (screen.pixel(window->x + kScanButtonEdgeX, row) & 0xFFFFFF) == (kAlbumButtonFace & 0xFFFFFF);
  })) << "no scan button beside the album buttons";

  const std::vector<std::string> known = VisibleWindows(x.Display(), ".*");
  size_t mark = TextMark(log_);
  RunXdotool(x.Display(), "mousemove " + std::to_string(window->x + kScanButtonX) +
                       " " + std::to_string(row) + " click 1");
  // The scan's settings come first; Return takes them as offered, once the program reports
  // them active (they have the keyboard).
  const std::string settings = WaitForReport(pid, mark, "activated", "^Scannen$", 60000);
  ASSERT_FALSE(settings.empty()) << "no settings before the scan\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKey(x.Display(), "Return");
  // The message with the new file's path; Return closes it.
  const std::string message = WaitForNewReport(pid, mark, "activated", "Kolvane Lunavel 2008$", known, 60000);
  ASSERT_FALSE(message.empty()) << "no message after the scan\n" << kv::test::ReadFile(log_);
  Screenshot(x.Display(), artefacts / "scan-message.png", 10, 10, 5000);
  PressKey(x.Display(), "Return");
  fs::path stored;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home"))
    if (entry.path().filename() == "image0.bmp") stored = entry.path();
  EXPECT_FALSE(stored.empty()) << "the scanned picture was not kept as a file";

  // The side shows the colour pattern: the view's pixels change where the white side was.
  const QImage first = QImage(QString::fromStdString(before.string())).convertToFormat(QImage::Format_RGB32);
  const fs::path after = artefacts / "scan-after.png";
  const QRect view(window->x + 300, window->y + 150, window->width - 400, window->height - 300);
  int changed = 0;
  WaitForScreen(
      x.Display(), after,
      [&] {
        changed = ChangedPixels(first, after, view, [](QRgb c) { return qRed(c) < 200; });
        return changed > 500;
      },
      20000);
  EXPECT_GT(changed, 500) << "the side does not show the scanned picture";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// A camera in the running program: the photo albums' "- von DigiCam (WIA) -" offers the
// pictures of the folder camera; the chosen one lands on the side.
TEST_F(AppScannerAndCameraProcess, ACameraPictureChosenThroughTheCameraAlbumLandsOnTheSide) {
  const VirtualDisplay& x = *x_;
  const fs::path card = dir_ / "card";
  fs::create_directories(card);
  fs::copy_file(kv::test::Fixtures() / "eigenes_foto.jpg", card / "IMG_0001.jpg");
  env_["KV_CAMERA_FOLDERS"] = card.string();
  const fs::path project = dir_ / "Leer.kvp";
  ASSERT_TRUE(SaveProjectWithRects(project, [](const CSize&) { return ColouredRects{}; }));
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(x.Display(), [](const Geometry& g) { return g.width > 800; });
  ASSERT_TRUE(window);
  const fs::path before = artefacts / "camera-before.png";
  int row = -1;
  ASSERT_TRUE(WaitForScreen(x.Display(), before, [&] {
    const QImage screen(QString::fromStdString(before.string()));
    row = AlbumButtonRow(screen, *window);
    return row > 0;
  }));
  // The camera entry is the fourth row above "Neu" in the photo albums' list.
  const size_t mark = TextMark(log_);
  RunXdotool(x.Display(), "mousemove " + std::to_string(window->x + 60) + " " +
                       std::to_string(row - 116) + " click 1");
  const std::string dialog = WaitForReport(pid, mark, "activated", "^Bilder von der Kamera$", 60000);
  ASSERT_FALSE(dialog.empty()) << "the camera entry offers no pictures\n" << kv::test::ReadFile(log_);
  Screenshot(x.Display(), artefacts / "camera-pictures.png", 10, 10, 5000);
  // The only picture is chosen already; the default button takes it (Return, as the dialog
  // has the keyboard since the program reported it active).
  PressKey(x.Display(), "Return");
  // A wait for the file the program keeps of the picture.
  fs::path stored;
  for (int i = 0; i < 100 && stored.empty(); ++i) {
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home"))
      if (entry.path().filename() == "image0.jpg") stored = entry.path();
    if (stored.empty()) ::usleep(100000);
  }
  ASSERT_FALSE(stored.empty()) << "the camera picture was not kept as a file";
  EXPECT_EQ(kv::test::ReadFile(stored), kv::test::ReadFile(card / "IMG_0001.jpg"));
  // The side shows the photo: its red disc turns pixels of the white side red.
  const QImage first = QImage(QString::fromStdString(before.string())).convertToFormat(QImage::Format_RGB32);
  const fs::path after = artefacts / "camera-after.png";
  const QRect view(window->x + 300, window->y + 100, window->width - 400, window->height - 250);
  int changed = 0;
  WaitForScreen(
      x.Display(), after,
      [&] {
        changed = ChangedPixels(first, after, view, [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 110; });
        return changed > 20;
      },
      20000);
  EXPECT_GT(changed, 20) << "the side does not show the camera picture";
  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace scanner_and_camera_walk
