// The program tessaly as a user runs it on a virtual X server: a batch of a folder's
// pictures saved for a user whose documents folder does not exist yet, the batch log closed
// once by Escape and once by the window's close box, and the program closed by its own;
// and, under a window manager at the window's first size, a transparent picture shown, the
// preview closed by its own button and by Escape, and a batch saved.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/Settings.h"
#include "poster/PosterSettings.h"
#include "poster/program/PosterPicture.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kTimeoutMs = 90000;  // sanitizer builds start slowly

// Places in the window, which the settings put at 0,0 with 1200 x 800 pixels.
constexpr int kBatchButtonX = 540, kBatchButtonY = 25;            // "Stapel" in the tool bar
constexpr int kAddFolderX = 215, kAddFolderY = 588;               // "Ordner hinzufügen" in the pane
constexpr int kSaveBatchX = 700, kSaveBatchY = 588;               // "Stapelauftrag speichern"
constexpr int kDeselectAllX = 1028, kDeselectAllY = 588;          // "Auswahl aller aufheben"
constexpr int kPaneCloseX = 1192, kPaneCloseY = 560;              // the pane's close box
constexpr int kFirstRowX = 100, kFirstRowY = 640;                 // the list's first row

void SavePicture(const fs::path& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(200, 60, 30));
  // 30 dpi: the 64 cm wide output stays a small file.
  image.setDotsPerMeterX(1181);
  image.setDotsPerMeterY(1181);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// The folder dialog of "Ordner hinzufügen", answered with the folder it opened in.
void AnswerFolderDialog(const std::string& display, pid_t pid) {
  const std::string folderDialog = WaitForWindow(display, "^Ordner auswählen:$", pid, kTimeoutMs);
  ASSERT_FALSE(folderDialog.empty());
  PressIn(display, folderDialog, "Return");
  ASSERT_TRUE(WaitForWindowGone(display, "^Ordner auswählen:$", kTimeoutMs));
}

// The dialog of "Stapelauftrag speichern" answered as it opens: the log window of the run
// (its X id), empty when the dialog or the log did not come.
std::string RunBatchByItsDialog(const std::string& display, pid_t pid) {
  const std::string runDialog = WaitForWindow(display, "^Bilder Stapelverarbeitung$", pid, kTimeoutMs);
  if (runDialog.empty()) return {};
  PressIn(display, runDialog, "Return");
  return WaitForWindow(display, "^Stapelverarbeitung$", pid, kTimeoutMs);
}

// The main window closed by its close box; the program ends cleanly.
void CloseAndExpectCleanEnd(const std::string& display, const std::string& main, ProcessReaper& reaper,
                            const fs::path& output) {
  ASSERT_TRUE(SendCloseRequest(display, std::stoul(main)));
  const auto code = WaitExit(reaper.pid, kTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(output);
  reaper.pid = -1;
}

// Tessaly for a fresh user below `dir` on `display`, its window at 0,0 with 1200 x 800
// pixels, started in the folder "Bilder" of two pictures (a.png 300 x 200, b.png 200 x 300),
// where the folder dialog opens; its process id.
pid_t StartInAFolderOfTwoPictures(const fs::path& dir, const std::string& display) {
  const fs::path pictures = dir / "Bilder";
  fs::create_directories(pictures);
  SavePicture(pictures / "a.png", 300, 200);
  SavePicture(pictures / "b.png", 200, 300);
  const fs::path home = dir / "home";
  auto env = FreshUser(home);
  {
    kv::SettingsStore store(home / "config" / kv::poster::kMaker / "registry.conf");
    kv::poster::WriteWindowPosition(store, {0, 0, 1200, 800});
  }
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, display);
  return Spawn({(kv::test::BinDir() / "tessaly").string()}, Environment(env), dir / "output.txt", -1, pictures);
}

// "Stapel", then "Ordner hinzufügen" answered with the folder the program was started in.
void OpenBatchOfTheStartFolder(const std::string& display, pid_t pid, const fs::path& screen) {
  ClickAt(display, kBatchButtonX, kBatchButtonY);
  // The pane's tool bar replaces the white poster view under its buttons.
  std::string pixel = "255,255,255";
  for (const auto start = std::chrono::steady_clock::now(); pixel == "255,255,255" && ElapsedMs(start) < kTimeoutMs;)
    pixel = [&] {
      kv::test::RunCommand("DISPLAY=" + display + " import -window root '" + screen.string() + "'");
      return PixelOf(screen, kAddFolderX, kAddFolderY);
    }();
  ASSERT_NE(pixel, "255,255,255");
  ClickAt(display, kAddFolderX, kAddFolderY);
  AnswerFolderDialog(display, pid);
}

TEST(TessalyProcess, BatchIntoAMissingDocumentsFolderAndTheLogClosesLikeAnyWindow) {
  const fs::path program = kv::test::BinDir() / "tessaly";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");

  const pid_t pid = StartInAFolderOfTwoPictures(dir.Path(), x.Display());
  ProcessReaper reaper{pid};
  const fs::path documents = dir / "home" / "Documents";
  ASSERT_FALSE(fs::exists(documents));
  const auto click = [&](int px, int py) { ClickAt(x.Display(), px, py); };
  const auto press = [&](const std::string& window, const std::string& key) { PressIn(x.Display(), window, key); };

  const std::string main = WaitForWindow(x.Display(), "^Kolvane Tessalin", pid, kTimeoutMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(dir / "output.txt");
  ASSERT_NO_FATAL_FAILURE(OpenBatchOfTheStartFolder(x.Display(), pid, dir / "screen.png"));

  // Two runs, each into the documents folder that the dialog offers; the first makes it.
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "log closed by Escape" : "log closed by the window's close box");
    std::error_code ec;
    fs::remove(documents / "a.bmp", ec);
    fs::remove(documents / "b.bmp", ec);
    click(kSaveBatchX, kSaveBatchY);
    const std::string log = RunBatchByItsDialog(x.Display(), pid);
    ASSERT_FALSE(log.empty()) << kv::test::ReadFile(dir / "output.txt");
    // Every picture is saved (renamed into place whole, so being there means written).
    for (const auto start = std::chrono::steady_clock::now();
         !(fs::exists(documents / "a.bmp") && fs::exists(documents / "b.bmp")) && ElapsedMs(start) < kTimeoutMs;)
      ::usleep(200000);
    ASSERT_TRUE(fs::exists(documents / "a.bmp") && fs::exists(documents / "b.bmp"));
    EXPECT_EQ(QImage(QString::fromStdString((documents / "a.bmp").string())).size(), QSize(755, 503));
    if (byEscape)
      press(log, "Escape");
    else
      ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(log)));
    EXPECT_TRUE(WaitForWindowGone(x.Display(), "^Stapelverarbeitung$", kTimeoutMs));
  }

  CloseAndExpectCleanEnd(x.Display(), main, reaper, dir / "output.txt");
}

// Batch mode on a folder's pictures, a row chosen, then "Auswahl aller aufheben" and the
// pane's close box: the program asks whether batch mode is to end; "OK" ends it and leaves
// the program as without a picture, its title the program's name alone.
TEST(TessalyProcess, ClosingTheBatchPaneAfterDeselectingAllAsksAndLeavesNoPictureBehind) {
  const fs::path program = kv::test::BinDir() / "tessaly";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  const pid_t pid = StartInAFolderOfTwoPictures(dir.Path(), x.Display());
  ProcessReaper reaper{pid};
  const auto click = [&](int px, int py) { ClickAt(x.Display(), px, py); };
  const std::string main = WaitForWindow(x.Display(), "^Kolvane Tessalin", pid, kTimeoutMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(dir / "output.txt");
  const fs::path artefacts = kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  ASSERT_NO_FATAL_FAILURE(OpenBatchOfTheStartFolder(x.Display(), pid, dir / "screen.png"));

  // The first row chosen: its picture shows in the poster view, its name in the title.
  const QRect view(300, 62, 900, 480);
  const fs::path screen = dir / "screen.png";
  const auto pictureShown = [&] { return ColourBox(screen, qRgb(200, 60, 30), view).width() > 20; };
  click(kFirstRowX, kFirstRowY);
  ASSERT_TRUE(WaitForScreen(x.Display(), screen, pictureShown, kTimeoutMs)) << "the chosen row shows no picture";
  EXPECT_NE(OutputOf("DISPLAY=" + x.Display() + " xdotool getwindowname " + main).find("a.png"), std::string::npos);
  // "Auswahl aller aufheben" empties the view; the pane's close box asks.
  click(kDeselectAllX, kDeselectAllY);
  ASSERT_TRUE(WaitForScreen(x.Display(), screen, [&] { return !pictureShown(); }, kTimeoutMs));
  GrabScreen(x.Display(), artefacts / "tessaly-batch-close-1-deselected.png");
  // The question is a window of the program's that was not shown before.
  const std::string listWindows = "DISPLAY=" + x.Display() + " xdotool search --onlyvisible --pid " + std::to_string(pid);
  const auto shownWindows = [&] {
    std::set<std::string> ids;
    std::istringstream shown(OutputOf(listWindows));
    for (std::string id; std::getline(shown, id);)
      if (!id.empty()) ids.insert(id);
    return ids;
  };
  const std::set<std::string> before = shownWindows();
  click(kPaneCloseX, kPaneCloseY);
  std::string question;
  for (const auto start = std::chrono::steady_clock::now(); question.empty() && ElapsedMs(start) < kTimeoutMs;) {
    for (const std::string& id : shownWindows())
      if (!before.count(id)) question = id;
    if (question.empty()) ::usleep(200000);
  }
  GrabScreen(x.Display(), artefacts / "tessaly-batch-close-2-question.png");
  ASSERT_FALSE(question.empty()) << "closing the pane asked nothing";
  PressIn(x.Display(), question, "Return");
  // Batch mode ended: the title names no picture.
  std::string title;
  for (const auto start = std::chrono::steady_clock::now(); title != "Kolvane Tessalin 1.0" && ElapsedMs(start) < kTimeoutMs;) {
    title = OutputOf("DISPLAY=" + x.Display() + " xdotool getwindowname " + main);
    while (!title.empty() && title.back() == '\n') title.pop_back();
    if (title != "Kolvane Tessalin 1.0") ::usleep(200000);
  }
  EXPECT_EQ(title, "Kolvane Tessalin 1.0");
  GrabScreen(x.Display(), artefacts / "tessaly-batch-close-3-left.png");
  CloseAndExpectCleanEnd(x.Display(), main, reaper, dir / "output.txt");
}

// Processor time a process has spent so far, in seconds.
double CpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The fields after the command's name in parentheses; user and system time are the 14th
  // and 15th of the whole line.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atol(field.c_str());
  return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

// Processor time of the process once it has gone quiet (less than a tenth of a second in a
// second), at most `timeoutMs` later.
double CpuSecondsOnceQuiet(pid_t pid, int timeoutMs) {
  double before = CpuSecondsOf(pid);
  for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < timeoutMs;) {
    ::usleep(1000000);
    const double now = CpuSecondsOf(pid);
    if (now - before < 0.1) return now;
    before = now;
  }
  return before;
}

// "Abbrechen" while the open dialog's preview reads a scanned page of 108 megapixels: the
// dialog answers and closes, and the read stops with it; what the program does after the
// key is a small part of what the rest of the read would have cost.
TEST(TessalyProcess, AbbrechenWhileThePreviewReadsALargePictureStopsTheRead) {
  const fs::path program = kv::test::BinDir() / "tessaly";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  const fs::path pictures = dir / "Bilder";
  fs::create_directories(pictures);
  const fs::path page = pictures / "seite.png";
  ASSERT_TRUE(kv::test::WriteScannedPagePng(page, 12000, 9000));
  // What a whole read of it costs (the tests are built as the program is).
  const double whole = kv::test::Measure([&] {
                         QImage read;
                         EXPECT_EQ(kv::poster::ReadPictureFile(page.string(), read), kv::poster::PictureRead::Read);
                       }).cpuSeconds;

  const fs::path home = dir / "home";
  auto env = FreshUser(home);
  {
    kv::SettingsStore store(home / "config" / kv::poster::kMaker / "registry.conf");
    kv::poster::WriteWindowPosition(store, {0, 0, 1200, 800});
    kv::poster::WriteSetting(store, "OpenFilePath", pictures.string());
  }
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, x.Display());
  const pid_t pid = Spawn({program.string()}, Environment(env), dir / "output.txt", -1, pictures);
  ProcessReaper reaper{pid};
  const std::string main = WaitForWindow(x.Display(), "^Kolvane Tessalin", pid, kTimeoutMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(dir / "output.txt");

  ClickAt(x.Display(), 29, 25);  // "Öffnen"
  const std::string dialog = WaitForWindow(x.Display(), "^Öffnen$", pid, kTimeoutMs);
  ASSERT_FALSE(dialog.empty()) << kv::test::ReadFile(dir / "output.txt");
  // From the name field back to the file list, whose first file becomes the current one.
  const double before = CpuSecondsOf(pid);
  PressIn(x.Display(), dialog, "shift+Tab");
  // Under way: a quarter of a whole read's processor time spent since.
  for (const auto start = std::chrono::steady_clock::now();
       CpuSecondsOf(pid) - before < whole / 4 && ElapsedMs(start) < kTimeoutMs;)
    ::usleep(50000);
  ASSERT_GE(CpuSecondsOf(pid) - before, whole / 4) << "the preview did not read the picture";
  const double pressed = CpuSecondsOf(pid);
  PressIn(x.Display(), dialog, "Escape");
  ASSERT_TRUE(WaitForWindowGone(x.Display(), "^Öffnen$", kTimeoutMs));
  const double afterwards = CpuSecondsOnceQuiet(pid, kTimeoutMs) - pressed;
  EXPECT_LT(afterwards, whole / 3) << "a whole read takes " << whole << " s";

  CloseAndExpectCleanEnd(x.Display(), main, reaper, dir / "output.txt");
}

// Places in the window's client area at its first size, 800 x 600.
constexpr QPoint kOpenButton(29, 25);        // "Öffnen" in the tool bar: its yellow folder
constexpr QPoint kPreviewButton(409, 31);    // "Vorschau"
constexpr QPoint kBatchButtonSmall(539, 31);  // "Stapel"
constexpr QPoint kPreviewClose(342, 43);     // "Schließen", in the second row of the preview's bar
constexpr QPoint kAddFolderSmall(212, 388);  // "Ordner hinzufügen" in the pane
constexpr QPoint kSaveBatchSmall(259, 426);  // "Stapelauftrag speichern", in the pane's second row

TEST(TessalyProcess, AtItsFirstSizeEveryBarCommandIsInReach) {
  const fs::path program = kv::test::BinDir() / "tessaly";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("xdotool") || !kv::test::HaveCommand("xwininfo"))
    GTEST_SKIP() << "xdotool and xwininfo are needed";
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << "the print scheduler is not installed";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  WindowManager manager(x.Display(), dir / "openbox.txt");
  ASSERT_TRUE(manager.Running()) << kv::test::ReadFile(dir / "openbox.txt");
  kv::test::SchedulerRoot cups;
  kv::test::PrivateScheduler scheduler(cups.path);
  const std::string error = kv::test::StartWithDefaultQueue(scheduler, cups);
  ASSERT_TRUE(error.empty()) << error;

  // A photo whose left half is clear and whose right half is opaque red.
  const fs::path pictures = dir / "Bilder";
  fs::create_directories(pictures);
  const fs::path picture = pictures / "durchsichtig.png";
  {
    QImage image(1600, 1200, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 1200; ++y)
      for (int px = 800; px < 1600; ++px) image.setPixel(px, y, qRgb(220, 20, 20));
    image.setDotsPerMeterX(1181);  // 30 dpi: the saved poster stays a small file
    image.setDotsPerMeterY(1181);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
  }
  const fs::path home = dir / "home";
  auto env = FreshUser(home);
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  env["CUPS_SERVER"] = kv::test::PrivateScheduler::Socket().string();
  ShowOnDisplay(env, x.Display());
  const pid_t pid = Spawn({program.string(), picture.string()}, Environment(env), dir / "output.txt", -1, pictures);
  ProcessReaper reaper{pid};

  const std::string main = WaitForWindow(x.Display(), "^Kolvane Tessalin", pid, kTimeoutMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(dir / "output.txt");
  const QRect client = PlaceOnScreen(x.Display(), main);
  ASSERT_EQ(client.size(), QSize(800, 600));
  const fs::path screen = dir / "screen.png";
  const auto shot = [&] {
    return QImage(QString::fromStdString(screen.string())).convertToFormat(QImage::Format_RGB32);
  };
  const auto click = [&](QPoint at) { ClickAt(x.Display(), client.left() + at.x(), client.top() + at.y()); };
  const auto toolBarShown = [&] {
    const QRgb at = shot().pixel(client.topLeft() + kOpenButton);
    return qRed(at) > 200 && qGreen(at) > 150 && qBlue(at) < 120;  // the folder's yellow
  };

  // The picture's own pixels on the screen: its opaque half red, its clear half white.
  QRect red;
  ASSERT_TRUE(WaitForScreen(x.Display(), screen, [&] {
    red = ColourBox(shot(), qRgb(220, 20, 20), client);
    return red.width() > 50 && red.height() > 50;
  }, kTimeoutMs)) << "no picture in the poster view";
  {
    const QImage image = shot();
    int white = 0;
    const int y = red.center().y();
    for (int px = red.left() - red.width() / 2; px < red.left(); ++px)
      white += image.pixel(px, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, red.width() / 2 * 8 / 10) << "the clear half is not white";
  }

  // The preview, closed by its own "Schließen" and then by Escape.
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "closed by Escape" : "closed by its button");
    click(kPreviewButton);
    ASSERT_TRUE(WaitForScreen(x.Display(), screen, [&] { return !toolBarShown(); }, kTimeoutMs)) << "no preview";
    if (byEscape)
      PressIn(x.Display(), main, "Escape");
    else
      click(kPreviewClose);
    ASSERT_TRUE(WaitForScreen(x.Display(), screen, toolBarShown, kTimeoutMs)) << "the preview stays";
  }

  // A batch of the pictures folder saved with "Stapelauftrag speichern".
  click(kBatchButtonSmall);
  ASSERT_TRUE(WaitForScreen(x.Display(), screen, [&] {
    return shot().pixel(client.topLeft() + kSaveBatchSmall) != qRgb(255, 255, 255);
  }, kTimeoutMs));
  click(kAddFolderSmall);
  AnswerFolderDialog(x.Display(), pid);
  click(kSaveBatchSmall);
  const std::string log = RunBatchByItsDialog(x.Display(), pid);
  ASSERT_FALSE(log.empty()) << "Stapelauftrag speichern did not answer";
  const fs::path saved = home / "Documents" / "durchsichtig.bmp";
  for (const auto start = std::chrono::steady_clock::now(); !fs::exists(saved) && ElapsedMs(start) < kTimeoutMs;)
    ::usleep(200000);
  EXPECT_TRUE(fs::exists(saved));
  PressIn(x.Display(), log, "Escape");
  EXPECT_TRUE(WaitForWindowGone(x.Display(), "^Stapelverarbeitung$", kTimeoutMs));

  CloseAndExpectCleanEnd(x.Display(), main, reaper, dir / "output.txt");
}

}  // namespace
