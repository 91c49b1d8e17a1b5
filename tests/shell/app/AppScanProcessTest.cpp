// The running program on a virtual X server with SANE's test scanner, driven as a user
// does with xdotool: "Scannen" in project editing asks for the scan's settings, scans with
// the resolution typed there and keeps the picture; a second scan, slowed down, is
// cancelled in its progress window and told.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace scan_walk {

constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly
const char* const kLogName = "Kolvane Lunavel 2008.log";
// The album buttons at the foot of the categories window: "Neu" first, "Scannen" third,
// both with this face.
constexpr QRgb kAlbumButtonFace = qRgb(0xE9, 0xEC, 0xF0);
constexpr int kNewButtonX = 8 + 3, kScanButtonEdgeX = 146 + 3, kScanButtonX = 146 + 33;

// SANE's test scanner alone, a colour pattern of 20 by 25 mm at 50 dpi, with `extra`
// settings.
void ConfigureSane(const fs::path& folder, const std::string& extra) {
  kv::test::WriteFile(folder / "dll.conf", "test\n");
  kv::test::WriteFile(folder / "test.conf",
                      "number_of_devices 1\nmode Color\nresolution 50.0\ntl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 25.0\n"
                      "test-picture \"Color pattern\"\n" +
                          extra);
}

// The screen row of the album buttons, once "Scannen" shows beside "Neu"; -1 when it
// never did.
int WaitForScanButtonRow(const std::string& display, const QRect& window, const fs::path& picture) {
  for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < 60000; ::usleep(200000)) {
    if (!GrabScreen(display, picture)) continue;
    const QImage screen = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const auto face = [&](int x, int y) {
      return x < screen.width() && y < screen.height() && (screen.pixel(x, y) & 0xFFFFFF) == (kAlbumButtonFace & 0xFFFFFF);
    };
    for (int y = window.y() + 100; y < window.y() + window.height(); ++y)
      if (face(window.x() + kNewButtonX, y)) {
        if (face(window.x() + kScanButtonEdgeX, y + 11)) return y + 11;
        break;
      }
  }
  return -1;
}

// The width of a BMP file in pixels; 0 when it is none.
int BmpWidth(const fs::path& file) {
  const std::string bytes = ReadText(file);
  if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return 0;
  return int(uint8_t(bytes[18]) | uint8_t(bytes[19]) << 8 | uint8_t(bytes[20]) << 16 | uint8_t(bytes[21]) << 24);
}

std::vector<fs::path> ScannedFiles(const fs::path& home) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(home, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (std::regex_match(it->path().filename().string(), std::regex(R"(image\d+\.bmp)"))) files.push_back(it->path());
  return files;
}

TEST(AppScanProcess, TheScanCommandAsksForItsSettingsScansWithThemAndACancelInItsProgressWindowIsTold) {
  if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is needed to drive the screen";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir.Path() / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir.Path() / "xvfb.txt");
  const std::string& display = x.Display();
  ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), dir.Path() / "bin"));
  const fs::path log = dir.Path() / "bin" / kLogName;
  std::map<std::string, std::string> env = FreshUser(dir.Path() / "home");
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, display);
  const fs::path sane = dir.Path() / "sane";
  fs::create_directories(sane);
  ConfigureSane(sane, "");
  env["SANE_CONFIG_DIR"] = sane.string();
  kv::test::ShippedTypes shipped;
  ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
  std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
  ASSERT_NE(made, nullptr);
  const fs::path project = dir.Path() / "Leer.kvp";
  ASSERT_TRUE(made->SaveAs(project.string(), false, false));

  const pid_t pid = Spawn({(dir.Path() / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env),
                          dir.Path() / "kolvane.txt");
  ProcessReaper reaper{pid};
  const auto alive = [pid] { return ::kill(pid, 0) == 0; };
  const auto logSays = [&](const std::string& text) { return WaitForText(log, text, kStartTimeoutMs, alive); };
  ASSERT_TRUE(logSays("Edit template group: show group")) << kv::test::ReadFile(log);
  // The main window takes clicks once the X server has mapped it.
  const std::string main = WaitForReportedShown(log, "^Leer - Kolvane Lunavel 2008$", kStartTimeoutMs, alive);
  ASSERT_FALSE(main.empty()) << "no main window\n" << kv::test::ReadFile(log);
  const QRect window = ShownWindowRect(display, main);
  ASSERT_EQ(window.width(), 1280) << "the main window is not shown at its full width";
  const int row = WaitForScanButtonRow(display, window, dir.Path() / "screen.png");
  ASSERT_GT(row, 0) << "no scan button beside the album buttons";
  const auto clickScan = [&] { ClickAt(display, window.x() + kScanButtonX, row); };
  // Each window is answered with keys once the program reported it active: the keys reach
  // it from then on.
  const auto activated = [&](size_t mark, const std::string& title, int timeoutMs) {
    return WaitForWindowReport(log, mark, "activated", title, timeoutMs, alive);
  };

  // "Scannen": the settings; the resolution (after the colour mode) typed as 100 dpi.
  size_t mark = TextMark(log);
  clickScan();
  ASSERT_FALSE(activated(mark, "^Scannen$", 60000).empty()) << "no settings before the scan\n" << kv::test::ReadFile(log);
  PressKeys(display, "Tab ctrl+a");
  TypeText(display, "100");
  mark = TextMark(log);
  PressKeys(display, "Return");
  // The message that tells where the picture is kept.
  ASSERT_TRUE(logSays("Scan: started")) << kv::test::ReadFile(log);
  ASSERT_FALSE(activated(mark, "^Kolvane Lunavel 2008$", 120000).empty())
      << "no message after the scan\n" << kv::test::ReadFile(log);
  PressKeys(display, "Return");
  ASSERT_TRUE(WaitForWindowGone(display, "^Scanvorgang$", 30000));
  const std::vector<fs::path> files = ScannedFiles(dir.Path() / "home");
  ASSERT_EQ(files.size(), 1u) << "the scanned picture was not kept as one file";
  // 20 mm at 100 dpi, where the device's own 50 dpi would give 39 pixels.
  EXPECT_EQ(BmpWidth(files[0]), 78);

  // A slow scan, cancelled in its progress window.
  ConfigureSane(sane, "read-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 100000\n");
  ASSERT_TRUE(WaitForWindowGone(display, "^Scannen$", 30000));
  mark = TextMark(log);
  clickScan();
  ASSERT_FALSE(activated(mark, "^Scannen$", 60000).empty())
      << "no settings before the second scan\n" << kv::test::ReadFile(log);
  mark = TextMark(log);
  PressKeys(display, "Return");
  ASSERT_FALSE(activated(mark, "^Scanvorgang$", 60000).empty()) << "no progress window\n" << kv::test::ReadFile(log);
  mark = TextMark(log);
  PressKeys(display, "Escape");
  ASSERT_TRUE(logSays("Scan: cancelled")) << kv::test::ReadFile(log);
  ASSERT_FALSE(activated(mark, "^Kolvane Lunavel 2008$", 60000).empty()) << "the cancel was not told";
  PressKeys(display, "Return");
  EXPECT_TRUE(WaitForWindowGone(display, "^Scanvorgang$", 30000));
  EXPECT_EQ(ScannedFiles(dir.Path() / "home").size(), 1u) << "the cancelled scan kept a picture";

  ::kill(pid, SIGTERM);
  const std::optional<int> code = WaitExit(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  reaper.pid = -1;
  EXPECT_EQ(*code, 0);
}

}  // namespace scan_walk
