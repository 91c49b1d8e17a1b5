// The program kolvane as users start it: one copy per user, a clear word without a
// display, and a whole run on a virtual X server from the splash to closing the main
// window, with pictures of both kept as artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/Resample.h"
#include "albums/ClipartItems.h"
#include "albums/KVObjMgr.h"
#include "albums/OutlineItems.h"
#include "albums/ResType.h"
#include "albums/ImageItems.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/IntCounter.h"
#include "platform/OleDateTime.h"
#include "platform/Settings.h"
#include "platform/ui/Dialog.h"
#include "output/mail/SendMailPropertySheet.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "shell/app/PavrinoApp.h"
#include "shell/sheets/DrawFolderListPropertySheet.h"
#include "shell/sheets/DrawPlayListPropertySheet.h"
#include "tables/DrawTable.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/media/Mp3Fixtures.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace {

constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly
const char* const kLogName = "Kolvane Lunavel 2008.log";

struct CoverWalk;
struct EditorSkin;
struct ToolbarWalk;
struct Geometry;

class AppProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
    ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), dir_ / "bin"));
    program_ = (dir_ / "bin" / "kolvane").string();
    log_ = dir_ / "bin" / kLogName;
    env_ = FreshUser(dir_ / "home");
    // Leaks of the whole program are the in-process tests' business; here only the exit
    // code counts.
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
  }
  void TearDown() override {
    for (pid_t pid : started_) Kill(pid);
  }

  pid_t Start(const std::vector<std::string>& args, const std::string& outputName) {
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, Environment(env_), dir_ / outputName);
    started_.push_back(pid);
    return pid;
  }
  std::optional<int> Finish(pid_t pid, int timeoutMs) {
    auto code = WaitExit(pid, timeoutMs);
    if (code) started_.erase(std::remove(started_.begin(), started_.end(), pid), started_.end());
    return code;
  }
  bool WaitForLog(pid_t pid, const std::string& text) {
    return WaitForText(log_, text, kStartTimeoutMs, [pid] { return ::kill(pid, 0) == 0; });
  }
  // The X id of the first window the log reports as `what` after the offset `from` (a
  // TextMark taken before the input that leads to it) whose title matches `title`, while
  // the program `pid` runs; empty when none comes in `timeoutMs`.
  std::string WaitForReport(pid_t pid, size_t from, const std::string& what, const std::string& title,
                            int timeoutMs = 30000) {
    return WaitForWindowReport(log_, from, what, title, timeoutMs, [pid] { return ::kill(pid, 0) == 0; });
  }
  // Whether the log reports the window `id` (in decimal, as xdotool names windows) as `what`
  // after the offset `from`, waited for up to `timeoutMs` while the program `pid` runs.
  bool WaitForReportOf(pid_t pid, size_t from, const std::string& what, const std::string& id,
                       int timeoutMs = 30000) {
    return WaitForReportOfWindow(log_, from, what, id, timeoutMs, [pid] { return ::kill(pid, 0) == 0; });
  }
  // The X id of the first window the log reports as `what` after `from` whose title matches
  // `title` and that is none of `known` (a message box shares its title with the main
  // window); empty when none comes in `timeoutMs`.
  std::string WaitForNewReport(pid_t pid, size_t from, const std::string& what, const std::string& title,
                               const std::vector<std::string>& known, int timeoutMs = 30000) {
    return WaitForNewWindowReport(log_, from, what, title, known, timeoutMs, [pid] { return ::kill(pid, 0) == 0; });
  }
  // The centre on the screen `display` of the control that the log names after `from` (a
  // TextMark taken before the input that showed its window) in the window `id` (in decimal;
  // empty: any window), of a class matching `kind`, whose whole text matches `text` (a
  // regular expression); nothing when none is named in `timeoutMs`.
  std::optional<QPoint> WaitForControl(pid_t pid, const std::string& display, size_t from, const std::string& id,
                                       const std::string& text, const std::string& kind = "\\S+",
                                       int timeoutMs = 30000) {
    const auto rect = WaitForControlRect(pid, display, from, id, text, kind, timeoutMs);
    if (!rect) return std::nullopt;
    return rect->center();
  }
  // The same control's place on the screen.
  std::optional<QRect> WaitForControlRect(pid_t pid, const std::string& display, size_t from, const std::string& id,
                                          const std::string& text, const std::string& kind = "\\S+",
                                          int timeoutMs = 30000) {
    const auto control =
        WaitForControlReport(log_, from, id, kind, text, timeoutMs, [pid] { return ::kill(pid, 0) == 0; });
    if (!control) return std::nullopt;
    return ScreenRectOf(display, *control);
  }
  // Starts the program for a walk of the toolbars (defined below).
  void StartToolbarWalk(ToolbarWalk* walk);
  // Opens a file from the main screen's file menu (defined below).
  std::string OpenFromFileMenu(pid_t pid, const std::string& display, const QPoint& button, const fs::path& picture,
                               const fs::path& file);
  // Opens the pop-up menu of a menu button and clicks one of its items (defined below).
  bool ChooseMenuItem(pid_t pid, const std::string& display, const QPoint& button, const std::string& item);
  // Prints project editing's side to the PDF target (defined below).
  std::string PrintToPdfFile(pid_t pid, const std::string& display, const Geometry& window, const EditorSkin& skin,
                             const fs::path& pdf, const fs::path& dialogShot);
  void PrintToPdfTarget(pid_t pid, const std::string& display, const Geometry& window,
                        const EditorSkin& skin, const fs::path& pdf, const fs::path& dialogShot,
                        const fs::path& printed);
  // A virtual X server of 1280 by 1024 for the program; false (with the reason in
  // `why`) when it or the tools that drive it are missing.
  bool UseXServer(std::string* why) {
    if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool")) {
      *why = "ImageMagick's import and xdotool are needed";
      return false;
    }
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) {
      *why = "no X server could be started: " + kv::test::ReadFile(dir_ / "xvfb.txt");
      return false;
    }
    ShowOnDisplay(env_, x_->Display());
    return true;
  }
  // An offscreen screen of 1280 by 1024.
  void UseOffscreenScreen() {
    const fs::path config = dir_ / "screens.json";
    kv::test::WriteFile(config, R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": 1280,
      "height": 1024, "logicalDpiX": 96, "logicalDpiY": 96}]})");
    env_["QT_QPA_PLATFORM"] = "offscreen:configfile=" + config.string();
  }

  // Starts the program on the CD cover `project` (its side found by the green `marker`),
  // chooses the drawing tool whose button stands `toolX` pixels into the moved tool window
  // and drags it over the lower part of the cover, until the new object's sheet titled
  // `sheetTitle` opens; screenshots are named with `prefix`.
  void StartCoverAndDrawWithTool(const fs::path& project, const CRect& marker, int toolX,
                                 const std::string& sheetTitle, const std::string& prefix, struct CoverWalk* walk);

  kv::test::TempDir dir_;
  std::string program_;
  fs::path log_;
  std::map<std::string, std::string> env_;
  std::vector<pid_t> started_;
  std::unique_ptr<VirtualDisplay> x_;
};

std::vector<std::string> ShutDownSteps(const std::string& log) {
  std::vector<std::string> steps;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Shut-down: ", 0) == 0) steps.push_back(line.substr(11));
  return steps;
}

TEST_F(AppProcess, ASecondCopyEndsAtOnceWhileTheFirstRuns) {
  UseOffscreenScreen();
  const pid_t first = Start({"-log"}, "first.txt");
  ASSERT_TRUE(WaitForLog(first, "Start-up: main window shown")) << kv::test::ReadFile(log_);

  const pid_t second = Start({}, "second.txt");
  const auto code = Finish(second, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the second copy did not end";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(kv::test::ReadFile(dir_ / "second.txt").find("Kolvane"), std::string::npos);
  // The first copy runs on.
  EXPECT_FALSE(WaitExit(first, 0).has_value());
}

TEST_F(AppProcess, TheSessionsEndShutsDownInOrder) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    UseOffscreenScreen();
    std::error_code ec;
    fs::remove(log_, ec);
    const pid_t pid = Start({"-log"}, "out.txt");
    ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
    ::kill(pid, signal);
    const auto code = Finish(pid, kStartTimeoutMs);
    ASSERT_TRUE(code.has_value()) << "the program did not end";
    EXPECT_EQ(*code, 0);
    const std::vector<std::string> steps = ShutDownSteps(kv::test::ReadFile(log_));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "instance lock");
    EXPECT_EQ(steps.back(), "job queue");
  }
}

TEST_F(AppProcess, WithoutADisplayTheProgramSaysSoAndFails) {
  struct Case {
    const char* display;
    const char* reason;
  };
  for (const Case& c : {Case{"", "DISPLAY ist leer"}, Case{":4711", "antwortet nicht"}}) {
    SCOPED_TRACE(c.display);
    ShowOnDisplay(env_, c.display);
    const pid_t pid = Start({}, "out.txt");
    const auto code = Finish(pid, kStartTimeoutMs);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    const std::string said = kv::test::ReadFile(dir_ / "out.txt");
    EXPECT_NE(said.find("keine grafische Oberfläche"), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
  }
}

// Where the skin puts a caption button of the main window, from its right edge.
struct SkinButton {
  int fromRight = 0;  // centre, pixels left of the window's right edge
  int y = 0;          // centre, pixels below its top
};
std::optional<SkinButton> FindSkinButton(int id) {
  CSkin skin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard");
  std::string index;
  if (!skin.ReadEntry("index.xml", index)) return std::nullopt;
  std::smatch main, button;
  if (!std::regex_search(index, main, std::regex(R"re(<mainwnd[^>]*\swidth="(\d+)")re"))) return std::nullopt;
  if (!std::regex_search(index, button,
                         std::regex("<bmpbutton id=\"" + std::to_string(id) +
                                    R"re(" left="(\d+)" top="(\d+)" width="(\d+)" height="(\d+)")re")))
    return std::nullopt;
  const int skinWidth = std::stoi(main[1]);
  const int left = std::stoi(button[1]), top = std::stoi(button[2]);
  const int width = std::stoi(button[3]), height = std::stoi(button[4]);
  return SkinButton{skinWidth - (left + width / 2), top + height / 2};
}
std::optional<SkinButton> FindCloseButton() { return FindSkinButton(1001); }

fs::path ArtefactFolder() {
  if (const char* dir = std::getenv("KV_TEST_ARTEFACTS")) return dir;
  return kv::test::BinDir().parent_path() / "artefacts";
}

// The smallest rectangle holding every pixel of `colour` in a screen picture; empty when
// the picture cannot be read or has no such pixel. With `area`, only pixels inside it count.
QRect ColourBox(const fs::path& picture, QRgb colour, const QRect& area = {}) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  const QRect inside = area.isNull() ? image.rect() : area & image.rect();
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((row[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A picture of the whole screen once `ready` accepts what it shows; the last box seen.
template <typename Ready>
QRect WaitForColourBox(const std::string& display, const fs::path& file, QRgb colour, Ready ready, int timeoutMs) {
  QRect box;
  WaitForScreen(
      display, file,
      [&] {
        box = ColourBox(file, colour);
        return ready(box);
      },
      timeoutMs);
  return box;
}

// A picture of the whole screen once `box` shows the same in two pictures in a row and is
// not mostly black: where a window was just moved aside, the X server (which keeps no
// picture of covered windows) shows black until the program has drawn the side again.
bool WaitForSettledBox(const std::string& display, const fs::path& file, const QRect& box) {
  QImage last;
  return WaitForScreen(
      display, file,
      [&] {
        const QImage now =
            QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32).copy(box);
        int black = 0;
        for (int y = 0; y < now.height(); ++y)
          for (int x = 0; x < now.width(); ++x) black += (now.pixel(x, y) & 0xFFFFFF) == 0;
        const bool settled = !last.isNull() && now == last && black < now.width() * now.height() / 20;
        last = now;
        return settled;
      },
      10000);
}

// A picture of the whole screen once the pixel at (x, y) is no longer black.
bool Screenshot(const std::string& display, const fs::path& file, int x, int y, int timeoutMs) {
  return WaitForScreen(
      display, file,
      [&] {
        const QImage image(QString::fromStdString(file.string()));
        return image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) != 0;
      },
      timeoutMs);
}

TEST_F(AppProcess, RunsFromSplashToMainWindowOnAnXServerAndShutsDownInOrderWhenClosed) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  const auto close = FindCloseButton();
  ASSERT_TRUE(close) << "the shipped skin has no close button";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);

  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: splash after")) << kv::test::ReadFile(dir_ / "kolvane.txt");
  // The splash sits in the middle of the screen during its pause.
  EXPECT_TRUE(Screenshot(x.Display(), artefacts / "splash.png", 640, 512, 10000));
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  // The maximised main window covers the screen; its title bar is at the top.
  EXPECT_TRUE(Screenshot(x.Display(), artefacts / "main.png", 640, 20, 10000));
  EXPECT_TRUE(fs::exists(artefacts / "main.png"));

  const std::string geometry = kv::test::RunCommand(
      "DISPLAY=" + x.Display() +
      " xdotool search --onlyvisible --name '^Kolvane Lunavel 2008$' getwindowgeometry --shell 2>&1 | head -5");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+))"))) << geometry;
  const int clickX = std::stoi(m[1]) + std::stoi(m[3]) - close->fromRight;
  const int clickY = std::stoi(m[2]) + close->y;
  kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool mousemove " + std::to_string(clickX) + " " +
                       std::to_string(clickY) + " click 1");

  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "closing the main window did not end the program";
  EXPECT_EQ(*code, 0);
  const std::string log = kv::test::ReadFile(log_);
  EXPECT_NE(log.find("Main window closed"), std::string::npos);
  const std::vector<std::string> expected = {
      "instance lock",   "undo manager",   "resampling library", "holiday manager", "sudoku manager", "calendar word lists",
      "plug-in host",    "print manager",  "object manager",     "interface manager", "skin manager",
      "memory manager", "camera manager",  "user manager",  "shape manager",  "online update", "export manager", "template creation settings", "device manager", "job queue"};
  EXPECT_EQ(ShutDownSteps(log), expected) << log;
}

// The main window as the X server has it; nothing while it is not mapped.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}
std::optional<Geometry> MainWindowGeometry(const std::string& display) {
  const std::string said = kv::test::RunCommand(
      "DISPLAY=" + display +
      " xdotool search --onlyvisible --name 'Kolvane Lunavel 2008$' getwindowgeometry --shell %@ 2>/dev/null");
  // While a project is edited the title names it first; the largest such window is the
  // main window (a message box carries the program's name too).
  std::optional<Geometry> largest;
  const std::regex geometry(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))");
  for (auto it = std::sregex_iterator(said.begin(), said.end(), geometry); it != std::sregex_iterator(); ++it) {
    const Geometry g{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])};
    if (!largest || g.width * g.height > largest->width * largest->height) largest = g;
  }
  return largest;
}
// Waits until the mapped main window satisfies `wanted`; the last geometry seen. A poll of
// the X server, which places the window as the program asked (the log names no geometry).
template <typename Wanted>
std::optional<Geometry> WaitForMainWindow(const std::string& display, Wanted wanted, int timeoutMs = 30000) {
  const auto start = std::chrono::steady_clock::now();
  std::optional<Geometry> g;
  do {
    g = MainWindowGeometry(display);
    if (g && wanted(*g)) return g;
    ::usleep(50000);
  } while (ElapsedMs(start) < timeoutMs);
  return std::nullopt;
}
void ClickButton(const std::string& display, const Geometry& window, const SkinButton& button) {
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove " +
                       std::to_string(window.x + window.width - button.fromRight) + " " +
                       std::to_string(window.y + button.y) + " click 1");
}
// A new user's first start on a 1280 by 1024 screen: the shaped splash, the maximised
// main window, restore (never smaller than the skin's minimum), maximise, close; the
// next start restores to the same place.
TEST_F(AppProcess, AFirstStartRestoresMaximisesAndTheNextStartRestoresToTheSamePlace) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  const auto restore = FindSkinButton(1002), maximise = FindSkinButton(1005), close = FindSkinButton(1001);
  ASSERT_TRUE(restore && maximise && close) << "the shipped skin lacks a caption button";
  constexpr int kMinWidth = 1024, kMinHeight = 768;  // the shipped skin's "minX" and "minY"
  auto maximised = [](const Geometry& g) { return g.width == 1280 && g.height == 1024; };
  auto restored = [](const Geometry& g) { return g.width < 1280 || g.height < 1024; };

  const pid_t pid = Start({"-log"}, "first.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: splash after")) << kv::test::ReadFile(dir_ / "first.txt");
  // The splash (560 by 340, centred) is cut to its rounded corners: the screen shows
  // through where its picture is magenta.
  const fs::path splash = dir_ / "splash.png";
  ASSERT_TRUE(Screenshot(x.Display(), splash, 640, 512, 10000));
  EXPECT_NE(PixelOf(splash, 360, 342), "255,0,255") << "the splash's corner is not cut away";
  EXPECT_NE(PixelOf(splash, 640, 512), "0,0,0");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);

  auto g = WaitForMainWindow(x.Display(), maximised);
  ASSERT_TRUE(g) << "a first start shows the main window maximised: " << MainWindowGeometry(x.Display()).value_or(Geometry{});
  ClickButton(x.Display(), *g, *restore);
  const auto first = WaitForMainWindow(x.Display(), restored);
  ASSERT_TRUE(first) << "restoring lost the window";
  EXPECT_GE(first->width, kMinWidth);
  EXPECT_GE(first->height, kMinHeight);
  EXPECT_GE(first->x, 0);
  EXPECT_GE(first->y, 0);
  ClickButton(x.Display(), *first, *maximise);
  g = WaitForMainWindow(x.Display(), maximised);
  ASSERT_TRUE(g) << "maximising again failed";
  ClickButton(x.Display(), *g, *close);
  auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "closing the main window did not end the program";
  EXPECT_EQ(*code, 0);
  const std::string settings = kv::test::ReadFile(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  EXPECT_NE(settings.find("maximizedWnd"), std::string::npos) << settings;
  EXPECT_NE(settings.find("positionWndL"), std::string::npos) << settings;

  // The next start comes back maximised; restoring goes to where the window was.
  const pid_t next = Start({"-log"}, "next.txt");
  g = WaitForMainWindow(x.Display(), maximised, kStartTimeoutMs);
  ASSERT_TRUE(g) << kv::test::ReadFile(dir_ / "next.txt");
  ClickButton(x.Display(), *g, *restore);
  const auto second = WaitForMainWindow(x.Display(), restored);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  ClickButton(x.Display(), *second, *close);
  code = Finish(next, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// SIGTERM at random moments of start-up: every run ends through the shut-down, keeps
// the settings file and leaks nothing. The runs go five at a time, each with its own
// program folder (for its log) and user.
TEST_F(AppProcess, ASignalAtAnyMomentOfStartUpEndsInOrderAndKeepsTheSettings) {
  UseOffscreenScreen();
  env_["ASAN_OPTIONS"] = "detect_leaks=1";
  env_["LSAN_OPTIONS"] = "suppressions=" + (kv::test::SourceDir() / "tools/lsan.supp").string();
  const fs::path settingsName = fs::path("config") / "Orlenhaus" / "registry.conf";
  // A first run measures start-up and leaves the settings every later run starts with.
  pid_t pid = Start({"-log"}, "out.txt");
  ASSERT_TRUE(WaitForLog(pid, "Kolvane Lunavel 2008\n")) << kv::test::ReadFile(dir_ / "out.txt");
  const auto logged = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const int startUpMs = ElapsedMs(logged);
  ::kill(pid, SIGTERM);
  const auto first = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(*first, 0) << kv::test::ReadFile(dir_ / "out.txt");
  const std::string settings = kv::test::ReadFile(dir_ / "home" / settingsName);
  ASSERT_FALSE(settings.empty());

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(0, std::max(1, startUpMs));
  struct Run {
    fs::path folder;
    int delayMs = 0;
    pid_t pid = -1;
    std::optional<int> code;
  };
  for (int batch = 0; batch < 2; ++batch) {
    std::vector<Run> runs(5);
    for (size_t i = 0; i < runs.size(); ++i) {
      Run& run = runs[i];
      run.folder = dir_ / ("run" + std::to_string(batch) + std::to_string(i));
      run.delayMs = moment(random);
      ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), run.folder / "bin"));
      auto env = env_;
      for (const auto& [name, value] : FreshUser(run.folder / "home")) env[name] = value;
      kv::test::WriteFile(run.folder / "home" / settingsName, settings);
      run.pid = Spawn({(run.folder / "bin" / "kolvane").string(), "-log"}, Environment(env), run.folder / "out.txt");
      started_.push_back(run.pid);
    }
    std::vector<std::thread> signallers;
    for (Run& run : runs)
      signallers.emplace_back([&run] {
        SignalAfterFirstLogLine(run.pid, run.folder / "bin" / kLogName, run.delayMs, SIGTERM, kStartTimeoutMs);
      });
    for (std::thread& t : signallers) t.join();
    for (Run& run : runs) run.code = Finish(run.pid, kStartTimeoutMs);
    for (const Run& run : runs) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ": signal " + std::to_string(run.delayMs) +
                   " ms after the log's first line");
      const std::string output = kv::test::ReadFile(run.folder / "out.txt");
      ASSERT_TRUE(run.code.has_value()) << "the program did not end";
      EXPECT_EQ(*run.code, 0) << output;
      EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
      const std::string log = kv::test::ReadFile(run.folder / "bin" / kLogName);
      EXPECT_NE(log.find("Shut-down done, exit code 0"), std::string::npos) << log;
      EXPECT_FALSE(kv::test::ReadFile(run.folder / "home" / settingsName).empty()) << "the settings file is gone";
    }
  }
}

// A project of the first shipped category saved to `path`, its first side holding
// filled rectangles without a border, placed by the side's size; false when there is no
// shipped category or it cannot be saved.
using ColouredRects = std::vector<std::pair<COLORREF, CRect>>;
bool SaveProjectWithRects(const fs::path& path, const std::function<ColouredRects(const CSize&)>& place) {
  kv::test::ShippedTypes shipped;
  if (shipped.Categories().empty()) return false;
  std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
  CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
  if (!sheet) return false;
  for (const auto& [colour, rect] : place(sheet->GetSize())) {
    auto shape = std::make_unique<CDrawRect>(rect);
    shape->SetFill(true);
    shape->SetFillColor(colour);
    shape->SetBorderWidth(0);
    if (!sheet->AddObject(std::move(shape), true)) return false;
  }
  return made->SaveAs(path.string(), false, false);
}

// A project named on the command line opens in project editing with its side in the
// editing view; a rectangle dragged there moves, and Ctrl+Z puts it back. The pictures
// of the three moments are kept as artefacts.
TEST_F(AppProcess, AProjectFromTheCommandLineShowsItsSideWhereARectangleIsDraggedAndTheDragUndone) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  // A colour nothing of the program's own draws, to find the rectangle on the screen.
  constexpr COLORREF kFill = RGB(0x21, 0xB4, 0x5C);
  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Rechteck.kvp";
  ASSERT_TRUE(SaveProjectWithRects(project, [&](const CSize& size) {
    return ColouredRects{{kFill, CRect(size.cx / 5, size.cy / 5, size.cx / 2, size.cy / 2)}};
  })) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect before = WaitForColourBox(x.Display(), artefacts / "project.png", fill, shown, 20000);
  ASSERT_TRUE(shown(before)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);

  // Drag from the rectangle's middle by (80, 60) pixels in a few steps, as a hand does.
  const QPoint from = before.center();
  std::string drag = "DISPLAY=" + x.Display() + " xdotool mousemove --sync " + std::to_string(from.x()) + " " +
                     std::to_string(from.y()) + " mousedown 1";
  for (int step = 1; step <= 4; ++step)
    drag += " mousemove --sync " + std::to_string(from.x() + 20 * step) + " " + std::to_string(from.y() + 15 * step);
  drag += " mouseup 1";
  kv::test::RunCommand(drag);
  auto movedBy = [&before](int dx, int dy) {
    return [&before, dx, dy](const QRect& box) {
      return std::abs(box.left() - before.left() - dx) <= 2 && std::abs(box.top() - before.top() - dy) <= 2 &&
             std::abs(box.width() - before.width()) <= 2 && std::abs(box.height() - before.height()) <= 2;
    };
  };
  const QRect moved = WaitForColourBox(x.Display(), artefacts / "project-moved.png", fill, movedBy(80, 60), 10000);
  EXPECT_TRUE(movedBy(80, 60)(moved)) << "before " << before.x() << "," << before.y() << " " << before.width() << "x"
                                      << before.height() << ", after " << moved.x() << "," << moved.y() << " "
                                      << moved.width() << "x" << moved.height();

  kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool key ctrl+z");
  const QRect back = WaitForColourBox(x.Display(), artefacts / "project-undone.png", fill,
                                      [&before](const QRect& box) { return box == before; }, 10000);
  EXPECT_EQ(back, before) << "after undo " << back.x() << "," << back.y();
  // Where the rectangle was and where it went, handles included, the undone side is the
  // first picture again.
  const QImage first(QString::fromStdString((artefacts / "project.png").string()));
  const QImage undone(QString::fromStdString((artefacts / "project-undone.png").string()));
  const QRect around = before.united(moved).adjusted(-20, -20, 20, 20) & first.rect();
  int differing = 0;
  for (int y = around.top(); y <= around.bottom(); ++y)
    for (int x2 = around.left(); x2 <= around.right(); ++x2)
      if (first.pixel(x2, y) != undone.pixel(x2, y)) ++differing;
  EXPECT_EQ(differing, 0);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}


// ---- the whole way of a user, driven by mouse and keys ---------------------------------

// An element of the shipped skin: the first tag that begins with `start` at or after
// `from` in "index.xml", with its rectangle (in its parent's skin coordinates).
struct SkinElement {
  size_t at = std::string::npos;
  QRect rect;
  std::string tag;
};
std::optional<SkinElement> FindSkinElement(const std::string& index, const std::string& start, size_t from = 0) {
  const size_t at = index.find(start, from);
  if (at == std::string::npos) return std::nullopt;
  SkinElement element;
  element.at = at;
  element.tag = index.substr(at, index.find('>', at) - at);
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"left", "top", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    std::smatch m;
    // A window's own element has no place, only a size.
    if (std::regex_search(element.tag, m, std::regex(std::string("\\s") + names[i] + "=\"(-?\\d+)\"")))
      values[i] = std::stoi(m[1]);
    else if (i >= 2)
      return std::nullopt;
  }
  element.rect = QRect(values[0], values[1], values[2], values[3]);
  return element;
}
// A decimal Windows colour of the skin (red in the low byte).
QRgb SkinColour(unsigned long value) { return qRgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

// The tiles of the first row of a thumbnail view inside its border: the runs of pixels
// that differ from the view's background along a line a few pixels below the first row
// that has any.
std::vector<QRect> FirstRowTiles(const fs::path& picture, const QRect& area, QRgb background) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  auto differs = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF); };
  // The view's border goes first: the inset where the background begins.
  QRect inside = area & image.rect();
  int border = 0;
  while (border < 8 && border < inside.width() / 2 && differs(inside.left() + border, inside.top() + border)) ++border;
  inside.adjust(border, border, -border, -border);
  int top = -1;
  for (int y = inside.top(); y <= inside.bottom() && top < 0; ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (differs(x, y)) {
        top = y;
        break;
      }
  std::vector<QRect> tiles;
  if (top < 0 || top + 4 > inside.bottom()) return tiles;
  const int line = top + 4;
  for (int x = inside.left(); x <= inside.right(); ++x) {
    if (!differs(x, line)) continue;
    const int left = x;
    while (x <= inside.right() && differs(x, line)) ++x;
    const int centre = (left + x - 1) / 2;
    int bottom = line;
    while (bottom < inside.bottom() && differs(centre, bottom + 1)) ++bottom;
    tiles.emplace_back(QPoint(left, top), QPoint(x - 1, bottom));
  }
  return tiles;
}

// The visible windows of that name (a regular expression), by id.
std::vector<std::string> VisibleWindows(const std::string& display, const std::string& name) {
  std::istringstream said(kv::test::RunCommand("DISPLAY=" + display + " xdotool search --onlyvisible --name '" + name +
                                               "' 2>/dev/null"));
  std::vector<std::string> ids;
  for (std::string id; std::getline(said, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}
// Whether two lists of window ids hold the same windows; the order follows the stacking,
// which a raised window changes.
bool SameWindows(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}
// Whether the window `id` is no longer shown.
bool WindowGone(const std::string& display, const std::string& id) {
  const std::vector<std::string> shown = VisibleWindows(display, ".*");
  return std::find(shown.begin(), shown.end(), id) == shown.end();
}
std::optional<QRect> WindowRect(const std::string& display, const std::string& id) {
  const QRect shown = ShownWindowRect(display, id);
  if (shown.isNull()) return std::nullopt;
  return shown;
}
// The visible windows with their names and places, for a failure's message.
std::string DescribeWindows(const std::string& display) {
  std::string said;
  for (const std::string& id : VisibleWindows(display, ".*")) {
    said += id + " \"" + kv::test::RunCommand("DISPLAY=" + display + " xdotool getwindowname " + id + " 2>/dev/null") ;
    while (!said.empty() && said.back() == '\n') said.pop_back();
    const auto rect = WindowRect(display, id);
    said += "\"";
    if (rect) said += " " + std::to_string(rect->x()) + "," + std::to_string(rect->y()) + " " +
                      std::to_string(rect->width()) + "x" + std::to_string(rect->height());
    said += "\n";
  }
  said += "X input focus: " + kv::test::RunCommand("DISPLAY=" + display + " xdotool getwindowfocus -f 2>&1");
  return said;
}
// The id of the shown window of that size (a tool window's skin size); empty when none.
std::string ShownWindowOfSize(const std::string& display, const QSize& size) {
  for (const std::string& id : VisibleWindows(display, ".*"))
    if (const auto rect = WindowRect(display, id); rect && rect->size() == size) return id;
  return {};
}
// The alignment window (115 × 171, shown by default in project editing over the right of
// the side) moved to the screen's lower right corner, as a user drags it aside, so that it
// covers nothing a test looks at; waits for it a few seconds (a poll of the X server,
// where the tool window is known by its size).
void MoveAlignmentWindowAside(const std::string& display) {
  std::string id;
  for (const auto start = std::chrono::steady_clock::now();
       (id = ShownWindowOfSize(display, QSize(115, 171))).empty() && ElapsedMs(start) < 5000;)
    ::usleep(50000);
  if (!id.empty()) kv::test::RunCommand("DISPLAY=" + display + " xdotool windowmove --sync " + id + " 1160 813");
}
void ClickAt(const std::string& display, const QPoint& at) {
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(at.x()) + " " +
                       std::to_string(at.y()) + " click 1");
}
// Opens `file` through the open dialog `id`: whether the dialog went away.
bool OpenThroughFileDialog(const std::string& display, const std::string& id, const fs::path& file) {
  AnswerFileDialogOf(display, id, file);
  for (int i = 0; i < 300 && !WindowGone(display, id); ++i) ::usleep(50000);
  return WindowGone(display, id);
}
// The main screen's file menu (its button at `button`), its entry "Öffnen..." clicked where
// the log names it (the open menu kept in `picture`) and `file` typed into the open dialog
// once the program reports it active. What went wrong, or empty.
std::string AppProcess::OpenFromFileMenu(pid_t pid, const std::string& display, const QPoint& button,
                                         const fs::path& picture, const fs::path& file) {
  const size_t mark = TextMark(log_);
  ClickAt(display, button);
  const auto entry = WaitForControl(pid, display, mark, "", "Öffnen.*", "MenuItem", 10000);
  if (!entry) return "the file menu shows no \"Öffnen...\"\n" + kv::test::ReadFile(log_);
  WaitForScreen(display, picture, [] { return true; }, 5000);
  const size_t chosen = TextMark(log_);
  ClickAt(display, *entry);
  if (WaitForReport(pid, chosen, "activated", "^Öffnen$").empty())
    return "no open dialog on the main screen\n" + kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, file);
  return {};
}

// What the way through the selection screens clicks, as the shipped skin places it: the
// main window, its navigation buttons and file menu, the type view, the category window's
// lists and the template view, with the backgrounds of both views.
struct SelectionSkin {
  std::string index;
  std::optional<SkinElement> mainWnd, navType, navTemplate, fileMenu, typeFrame, typeScrollBar, categories, typeList,
      albumList, templateFrame, templateScrollBar;
  int rowPx = 0;
  QRgb typeViewColour = 0, templateViewColour = 0;
  bool Read() {
    if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index)) return false;
    mainWnd = FindSkinElement(index, "<mainwnd ");
    navType = FindSkinElement(index, "<aniradiobutton id=\"1008\"");
    navTemplate = FindSkinElement(index, "<aniradiobutton id=\"1009\"");
    const size_t typeGroup = index.find("<wndgroup id=\"1\">"), templateGroup = index.find("<wndgroup id=\"2\">");
    fileMenu = FindSkinElement(index, "<menubutton id=\"1210\"", typeGroup);
    typeFrame = FindSkinElement(index, "<window id=\"1100\"", typeGroup);
    typeScrollBar = FindSkinElement(index, "<scrollbar ", typeFrame ? typeFrame->at : 0);
    categories = FindSkinElement(index, "<window id=\"1302\"", templateGroup);
    typeList = FindSkinElement(index, "<list id=\"1053\"", categories ? categories->at : 0);
    albumList = FindSkinElement(index, "<list id=\"1054\"", categories ? categories->at : 0);
    templateFrame = FindSkinElement(index, "<window id=\"1102\"", templateGroup);
    templateScrollBar = FindSkinElement(index, "<scrollbar ", templateFrame ? templateFrame->at : 0);
    if (!mainWnd || !navType || !navTemplate || !fileMenu || !typeFrame || !typeScrollBar || !categories || !typeList ||
        !albumList || !templateFrame || !templateScrollBar)
      return false;
    std::smatch m;
    if (!std::regex_search(typeList->tag, m, std::regex(R"re(rowheight="(\d+)")re"))) return false;
    rowPx = std::stoi(m[1]);
    const std::regex viewColour(R"re(<scrollview class="selecttype"><ZONES><z0><unit type="color" src="(\d+)")re");
    if (!std::regex_search(index.cbegin() + long(typeFrame->at), index.cend(), m, viewColour)) return false;
    typeViewColour = SkinColour(std::stoul(m[1]));
    const std::regex tplColour(R"re(<scrollview class="selecttpl"><ZONES><z0><unit type="color" src="(\d+)")re");
    if (!std::regex_search(index.cbegin() + long(templateFrame->at), index.cend(), m, tplColour)) return false;
    templateViewColour = SkinColour(std::stoul(m[1]));
    return true;
  }
  // The type view: its frame stretched with the maximised window, without the scroll bars.
  QRect TypeView(const Geometry& window) const {
    return QRect(typeFrame->rect.topLeft(), typeFrame->rect.size() + QSize(window.width, window.height) - mainWnd->rect.size())
        .adjusted(0, 0, -typeScrollBar->rect.width(), -typeScrollBar->rect.width())
        .translated(window.x, window.y);
  }
  // The template view likewise. The maximised window lets the upper toolbar's edge reach a
  // few pixels into the frame: the view starts below it, well above the first row of templates.
  QRect TemplateView(const Geometry& window) const {
    return QRect(templateFrame->rect.topLeft(),
                 templateFrame->rect.size() + QSize(window.width, window.height) - mainWnd->rect.size())
        .adjusted(0, 8, -templateScrollBar->rect.width(), -templateScrollBar->rect.width())
        .translated(window.x, window.y);
  }
  // The centre of row `row` of one of the category window's lists.
  QPoint RowCentre(const QPoint& origin, const SkinElement& list, int row) const {
    return origin + categories->rect.topLeft() + list.rect.topLeft() + QPoint(list.rect.width() / 3, row * rowPx + rowPx / 2);
  }
};

// The tiles of the main screen's types once the first row shows them all in cells of one
// size; empty before.
std::vector<QRect> ShownTypeTiles(const fs::path& picture, const QRect& view, QRgb background) {
  std::vector<QRect> tiles = FirstRowTiles(picture, view, background);
  for (const QRect& tile : tiles)
    if (std::abs(tile.width() - tiles[0].width()) > 2 || std::abs(tile.height() - tiles[0].height()) > 2) return {};
  return tiles;
}
// Both clicks of a double click go out in one xdotool call: two calls are two processes,
// which may start further apart than the double-click time, and the program would see two
// clicks.
void DoubleClickAt(const std::string& display, const QPoint& at) {
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(at.x()) + " " +
                       std::to_string(at.y()) + " click --repeat 2 --delay 0 1");
}

// The place of the type `typeId` among the main screen's types (the program lists the type
// archives in name order), with its projects' extension; -1 when it is not staged.
int TypeTileIndex(int typeId, std::string* projectExtension) {
  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(kv::test::BinDir() / "Types"))
    if (entry.path().extension() == ".zip") archives.push_back(entry.path());
  std::sort(archives.begin(), archives.end());
  for (size_t i = 0; i < archives.size(); ++i)
    if (auto type = kv::CreatePrjType(archives[i].string()); type && type->GetId() == typeId) {
      *projectExtension = type->GetProjectExtension();
      return int(i);
    }
  return -1;
}

// The row of the first category of `type` (of that name, unless empty) with the album
// `album` in the category window, and the album's row in its album list, which lists the own
// templates first; -1 without.
std::pair<int, int> CategoryAndAlbumRow(CPrjType& type, const std::string& album, const std::string& name = {}) {
  for (int i = 0; i < type.GetCategories(true).GetCount(); ++i) {
    if (!name.empty() && type.GetCategories(true).GetAt(i)->GetName() != name) continue;
    const auto& albums = type.GetCategories(true).GetAt(i)->GetAlbumList();
    for (size_t a = 0; a < albums.size(); ++a)
      if (albums[a]->GetName() == album) return {i, 1 + int(a)};
  }
  return {-1, -1};
}

// A user's whole way: the main screen, the card type, a card category and its album in
// template selection's category window, the first template double-clicked, project editing with its red frame dragged by the mouse, the main-screen
// button, the save question answered Yes, the save dialog with a typed name, and the
// saved file opened from the main screen's file menu: the frame stands where it was
// dragged, on the screen and in the file. A picture of every step is kept.
TEST_F(AppProcess, TheWholeWayFromTheMainScreenToAReopenedProjectWithAnObjectDragged) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  const std::string display = x_->Display();
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("whole-way-" + name + ".png"); };

  // What the skin says of the places clicked.
  SelectionSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const auto &navType = skin.navType, &navTemplate = skin.navTemplate, &fileMenu = skin.fileMenu;
  const auto &typeList = skin.typeList, &albumList = skin.albumList;
  const QRgb typeViewColour = skin.typeViewColour, templateViewColour = skin.templateViewColour;

  // The card type's place among the types (the program lists the type archives in name
  // order), and the card template with the frame that is dragged.
  kv::test::ShippedTypes shipped;
  std::string projectExtension;
  const int cardIndex = TypeTileIndex(1, &projectExtension);
  ASSERT_GE(cardIndex, 0) << "no card type staged";
  CPrjType* cards = shipped.FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  // The card category with the album of greeting cards, among the blank-paper categories
  // the program starts with; its albums follow the own templates.
  const auto [categoryRow, albumRow] = CategoryAndAlbumRow(*cards, "Grußkarten");
  ASSERT_GE(categoryRow, 0) << "no category with the greeting cards";
  std::string dataPath = cards->GetDataPath();
  std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
  const fs::path shippedTemplate =
      kv::test::BinDir() / dataPath.substr(1) / "karten" / "geburtstag" / ("tpl0." + cards->GetTemplateExtension());
  // The birthday card, first of the greeting cards.
  const fs::path templateFile = shippedTemplate;
  ASSERT_TRUE(fs::exists(templateFile)) << templateFile;
  COLORREF frameColour = 0;
  CRect frameBefore;
  {
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(templateFile.string(), type, category) && category);
    std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
    ASSERT_TRUE(loaded->Load(templateFile.string(), false, true));
    for (const auto& object : loaded->GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* rect = dynamic_cast<CDrawRect*>(object.get())) {
        frameColour = rect->GetFillColor();
        frameBefore = rect->GetRect();
        break;
      }
    ASSERT_FALSE(frameBefore.IsRectEmpty()) << "the template has no rectangle";
  }
  const QRgb frame = qRgb(GetRValue(frameColour), GetGValue(frameColour), GetBValue(frameColour));

  // Start: the main screen with the types.
  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280 && g.height == 1024; });
  ASSERT_TRUE(window) << "the main window is not shown maximised";
  const std::vector<std::string> mainIds = VisibleWindows(display, "^Kolvane Lunavel 2008$");
  ASSERT_EQ(mainIds.size(), 1u);
  const QPoint origin(window->x, window->y);
  const QRect typeView = skin.TypeView(*window);
  std::vector<QRect> tiles;
  auto typesShown = [&](const fs::path& picture) {
    return [&, picture] {
      tiles = ShownTypeTiles(picture, typeView, typeViewColour);
      return int(tiles.size()) > cardIndex;
    };
  };
  ASSERT_TRUE(WaitForScreen(display, step("1-main-screen"), typesShown(step("1-main-screen"))))
      << tiles.size() << " types shown";

  // The card type, then the template button: template selection.
  ClickAt(display, tiles[size_t(cardIndex)].center());
  ClickAt(display, origin + navTemplate->rect.center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);

  // In the category window the card category, then its album of greeting cards: the
  // template view fills; a double click on its first template opens it in project editing.
  ClickAt(display, skin.RowCentre(origin, *typeList, categoryRow));
  ClickAt(display, skin.RowCentre(origin, *albumList, albumRow));
  const QRect templateView = skin.TemplateView(*window);
  // The birthday card is the template whose preview shows the frame's colour.
  QRect preview;
  ASSERT_TRUE(WaitForScreen(display, step("2-templates"), [&] {
    tiles = FirstRowTiles(step("2-templates"), templateView, templateViewColour);
    preview = ColourBox(step("2-templates"), frame);
    return !tiles.empty() && templateView.contains(preview) && preview.width() > 20 && preview.height() > 20;
  })) << tiles.size() << " templates shown\n" << kv::test::ReadFile(log_);
  DoubleClickAt(display, preview.center());
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  // Best view shows the whole page, the frame with it.
  const double frameRatio = double(frameBefore.Width()) / frameBefore.Height();
  // Larger than any preview of template selection: the editing view shows it.
  auto wholeFrame = [&](const QRect& box) {
    return box.width() > 40 && box.height() > 2 * preview.height() &&
           std::abs(double(box.width()) / box.height() - frameRatio) < 0.05;
  };
  const QRect before = WaitForColourBox(display, step("3-editing"), frame, wholeFrame, 30000);
  ASSERT_TRUE(wholeFrame(before)) << "the frame is not shown whole: " << before.width() << "x" << before.height();

  // The frame dragged by its left edge 80 pixels to the left, in steps as a hand does.
  const QPoint grip(before.left() + 6, before.center().y());
  std::string drag = "DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(grip.x()) + " " +
                     std::to_string(grip.y()) + " mousedown 1";
  for (int i = 1; i <= 4; ++i)
    drag += " mousemove --sync " + std::to_string(grip.x() - 20 * i) + " " + std::to_string(grip.y());
  drag += " mouseup 1";
  kv::test::RunCommand(drag);
  // Where the frame should be; a pixel either way is the rounding of its new place. The
  // greeting in the frame's colour stays and may stick out at the right.
  auto moved = [&before](const QRect& box) {
    const QRect want = before.translated(-80, 0);
    return std::abs(box.left() - want.left()) <= 1 && std::abs(box.top() - want.top()) <= 1 &&
           box.right() >= want.right() - 1 && box.right() < before.right() &&
           std::abs(box.bottom() - want.bottom()) <= 1;
  };
  const QRect dragged = WaitForColourBox(display, step("4-dragged"), frame, moved, 10000);
  ASSERT_TRUE(moved(dragged)) << "after the drag " << dragged.x() << "," << dragged.y() << " " << dragged.width()
                              << "x" << dragged.height() << ", before " << before.x() << "," << before.y() << " "
                              << before.width() << "x" << before.height();

  // The main-screen button: the save question, Yes (its default), the save dialog; each
  // key once the program reports the window it is meant for active.
  size_t mark = TextMark(log_);
  ClickAt(display, origin + navType->rect.center());
  const std::string question = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(question.empty()) << "no save question\n" << kv::test::ReadFile(log_);
  EXPECT_TRUE(WaitForScreen(display, step("5-save-question"), [] { return true; }, 10000));
  mark = TextMark(log_);
  PressKey(display, "Return");
  std::string dialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / ("Meine Karte." + projectExtension);
  AnswerActiveFileDialog(display, saved);
  ASSERT_TRUE(WaitForScreen(display, step("6-main-screen-again"), [&] { return fs::exists(saved); }))
      << "nothing saved";
  ASSERT_TRUE(WaitForScreen(display, step("6-main-screen-again"), typesShown(step("6-main-screen-again"))))
      << "the main screen did not come back";

  // The archive and its XML pass the outside tools.
  int status = -1;
  const std::string listing = kv::test::RunCommand("unzip -l '" + saved.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("index.xml"), std::string::npos) << listing;
  const std::string lint =
      kv::test::RunCommand("unzip -p '" + saved.string() + "' index.xml | xmllint --noout - 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  // The frame's new place in the file: 80 pixels at the zoom of the screen.
  {
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(saved.string(), type, category) && category);
    std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
    ASSERT_TRUE(loaded->Load(saved.string(), false, true));
    const CRect* after = nullptr;
    for (const auto& object : loaded->GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* rect = dynamic_cast<CDrawRect*>(object.get()); rect && rect->GetFillColor() == frameColour) {
        after = &rect->GetRect();
        break;
      }
    ASSERT_NE(after, nullptr);
    const double unitsPerPixel = double(frameBefore.Width()) / before.width();
    EXPECT_NEAR(after->left - frameBefore.left, -80 * unitsPerPixel, 2 * unitsPerPixel);
    EXPECT_EQ(after->top, frameBefore.top);
    EXPECT_EQ(after->Size(), frameBefore.Size());
  }

  // The main screen's file menu, its first entry "Öffnen...", the saved file: project
  // editing shows the frame where it was dragged.
  ASSERT_EQ(OpenFromFileMenu(pid, display, origin + fileMenu->rect.center(), step("7-file-menu"), saved), "");
  const QRect reopened = WaitForColourBox(display, step("8-reopened"), frame, moved, 30000);
  EXPECT_TRUE(moved(reopened)) << "reopened at " << reopened.x() << "," << reopened.y() << " " << reopened.width() << "x"
                               << reopened.height() << "\n"
                               << kv::test::ReadFile(log_);
  // No question came on the way: the saved project counted as unmodified. The main
  // window's title names the project now.
  EXPECT_TRUE(SameWindows(VisibleWindows(display, "Kolvane Lunavel 2008$"), mainIds));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}


// A user who wants a wall calendar: the main screen, the calendar type, in the category
// window "Wandkalender A4 hoch" and its album "Fotokalender", the family of wall calendars
// and in it the dark blue design double-clicked: project editing shows the design at its cover, whose bands in the design's
// colour run across the whole page from its top to its bottom.
TEST_F(AppProcess, TheWallCalendarOpensAtItsCoverFromTheMainScreen) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("wall-calendar-way-" + name + ".png"); };
  SelectionSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  kv::test::ShippedTypes shipped;
  std::string projectExtension;
  const int calendarIndex = TypeTileIndex(12, &projectExtension);
  ASSERT_GE(calendarIndex, 0) << "no calendar type staged";
  CPrjType* calendars = shipped.FindPrjType(12);
  ASSERT_NE(calendars, nullptr);
  const auto [categoryRow, albumRow] = CategoryAndAlbumRow(*calendars, "Fotokalender", "Wandkalender A4 hoch");
  ASSERT_GE(categoryRow, 0) << "no wall calendar with photo calendars";
  const QRgb blue = qRgb(0x1E, 0x32, 0x6E);
  // The user has chosen the calendar's country and year before (otherwise entering the
  // calendars asks for them first).
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto calendarKey = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
    settings.SetInt(calendarKey, "CurrentCountry", 1);
    settings.SetInt(calendarKey, "CurrentRegion", 1);
    settings.SetInt(calendarKey, "CurrentYear", COleDateTime::GetCurrentTime().GetYear());
  }

  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280 && g.height == 1024; });
  ASSERT_TRUE(window) << "the main window is not shown maximised";
  const QPoint origin(window->x, window->y);
  std::vector<QRect> tiles;
  ASSERT_TRUE(WaitForScreen(display, step("1-main-screen"), [&] {
    tiles = ShownTypeTiles(step("1-main-screen"), skin.TypeView(*window), skin.typeViewColour);
    return int(tiles.size()) > calendarIndex;
  })) << tiles.size() << " types shown";
  ClickAt(display, tiles[size_t(calendarIndex)].center());
  ClickAt(display, origin + skin.navTemplate->rect.center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);
  ClickAt(display, skin.RowCentre(origin, *skin.typeList, categoryRow));
  ClickAt(display, skin.RowCentre(origin, *skin.albumList, albumRow));
  // The dark blue design is the template whose preview shows its colour.
  const QRect templateView = skin.TemplateView(*window);
  QRect preview;
  ASSERT_TRUE(WaitForScreen(display, step("2-templates"), [&] {
    preview = ColourBox(step("2-templates"), blue);
    return templateView.contains(preview) && preview.width() > 20 && preview.height() > 20;
  })) << kv::test::ReadFile(log_);
  // Its preview stands for the family of the wall calendars: a double click shows the
  // family's designs, where a double click on the dark blue one opens it.
  DoubleClickAt(display, preview.center());
  ASSERT_TRUE(WaitForLog(pid, "Select family group: show group")) << kv::test::ReadFile(log_);
  // The family lists the dark blue design first, left of where the family's preview stood
  // (there the family shows another design): until the dark blue box has moved, the screen
  // still shows the templates, however long the program takes to paint the family.
  const QRect familyPreview = preview;
  ASSERT_TRUE(WaitForScreen(display, step("3-family"), [&] {
    preview = ColourBox(step("3-family"), blue, templateView);
    return preview.width() > 20 && preview.height() > 20 && preview.center().x() < familyPreview.left();
  })) << kv::test::ReadFile(log_);
  DoubleClickAt(display, preview.center());
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  // The cover's bands span the page: their box has the page's shape, larger than the preview.
  auto wholeCover = [&](const QRect& box) {
    return box.height() > 2 * preview.height() && std::abs(double(box.width()) / box.height() - 2100.0 / 2970) < 0.03;
  };
  const QRect cover = WaitForColourBox(display, step("4-cover"), blue, wholeCover, 60000);
  EXPECT_TRUE(wholeCover(cover)) << "no cover shown: " << cover.width() << "x" << cover.height();

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// ---- what a first-time user meets in the editors: a discarded project, the boxes and
// dialogs of the commands, the buttons of the toolbars ------------------------------------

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

// The words that OCR reads in a part of the screen picture, with their centres on the
// screen; the part is enlarged and made black and white first, as the screen font is too
// small and the dialogs' grey too dark for it (so greyed, disabled texts are not read).
constexpr int kOcrScale = 3;
// What tesseract says of a part of the screen picture, enlarged and made black and white,
// with `arguments` after the language; `threshold` (percent of white) divides black from
// white.
std::string RunOcr(const fs::path& picture, const QRect& part, const std::string& arguments, int threshold = 50) {
  const fs::path enlarged = picture.parent_path() / (picture.stem().string() + "-ocr.png");
  kv::test::RunCommand("convert '" + picture.string() + "' -crop " + std::to_string(part.width()) + "x" +
                       std::to_string(part.height()) + "+" + std::to_string(part.x()) + "+" + std::to_string(part.y()) +
                       " +repage -colorspace Gray -resize " + std::to_string(kOcrScale * 100) + "% -threshold " +
                       std::to_string(threshold) + "% '" +
                       enlarged.string() + "' 2>/dev/null");
  // One thread: tesseract's parallel threads crawl where the test programs share the cores.
  return kv::test::RunCommand("OMP_THREAD_LIMIT=1 timeout 60 tesseract '" + enlarged.string() + "' - -l deu " +
                              arguments + " 2>/dev/null");
}
std::map<std::string, QPoint> ReadScreenWords(const fs::path& picture, const QRect& part, int threshold = 50) {
  constexpr int kScale = kOcrScale;
  std::istringstream tsv(RunOcr(picture, part, "--psm 11 tsv", threshold));
  std::map<std::string, QPoint> words;
  for (std::string line; std::getline(tsv, line);) {
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    // level, page, block, paragraph, line, word, left, top, width, height, confidence, text
    if (fields.size() < 12 || fields[0] != "5" || fields[11].empty()) continue;
    // Labels and menu items are looked for without their colon or dots.
    std::string word = fields[11];
    while (!word.empty() && std::string(":;,.").find(word.back()) != std::string::npos) word.pop_back();
    if (word.empty()) continue;
    const int left = std::stoi(fields[6]), top = std::stoi(fields[7]);
    const int width = std::stoi(fields[8]), height = std::stoi(fields[9]);
    words.emplace(word, part.topLeft() + QPoint((left + width / 2) / kScale, (top + height / 2) / kScale));
  }
  return words;
}
bool HaveOcr() { return kv::test::HaveCommand("tesseract") && kv::test::HaveCommand("convert"); }
// How many letters must be inserted, removed or replaced to turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}
// The one line of text OCR reads in a part of the screen picture, without spaces.
std::string ReadScreenLine(const fs::path& picture, const QRect& part) {
  std::string line = RunOcr(picture, part, "--psm 7");
  std::erase_if(line, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  return line;
}
// The words of a window as OCR reads them once it shows all of `wanted` (30 s at most).
std::map<std::string, QPoint> WaitForWindowWords(const std::string& display, const std::string& id,
                                                 const fs::path& picture, const std::vector<std::string>& wanted) {
  std::map<std::string, QPoint> words;
  WaitForScreen(display, picture, [&] {
    const auto rect = WindowRect(display, id);
    if (!rect) return false;
    words = ReadScreenWords(picture, *rect);
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return words.count(w) > 0; });
  });
  return words;
}

// Rests the mouse at `at` and waits for a tooltip: a small window, none of `known`, whose
// line of text OCR reads as holding `word`. The tip is read from the first picture of the
// screen that shows it drawn (dark text inside the window the X server mapped), which keeps
// it however soon the tip hides again.
bool WaitForToolTip(const std::string& display, const QPoint& at, const std::vector<std::string>& known,
                    const std::string& word, const fs::path& picture) {
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(at.x() - 30) + " " +
                       std::to_string(at.y() + 60));
  // What lies under the tip before it shows: a window the X server mapped but the program
  // has not drawn yet still shows that.
  GrabScreen(display, picture);
  const QImage before = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(at.x()) + " " +
                       std::to_string(at.y()) + " mousemove_relative 1 0");
  std::optional<QRect> tip;
  const bool drawn = WaitForScreen(
      display, picture,
      [&] {
        const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
        for (const std::string& id : VisibleWindows(display, ".*")) {
          if (std::find(known.begin(), known.end(), id) != known.end()) continue;
          const auto rect = WindowRect(display, id);
          if (!rect || rect->height() >= 60 || rect->width() >= 400) continue;
          int dark = 0, changed = 0;
          const QRect inside = rect->adjusted(2, 2, -2, -2) & image.rect() & before.rect();
          for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
              dark += qGray(image.pixel(x, y)) < 96;
              changed += image.pixel(x, y) != before.pixel(x, y);
            }
          if (dark > 10 && changed * 2 > inside.width() * inside.height()) {
            tip = rect;
            return true;
          }
        }
        return false;
      },
      8000);
  return drawn && ReadScreenLine(picture, *tip).find(word) != std::string::npos;
}

// The birthday card of the shipped templates, saved as the user's project in `folder`.
fs::path SaveBirthdayCard(const fs::path& folder) {
  kv::test::ShippedTypes shipped;
  CPrjType* cards = shipped.FindPrjType(1);
  if (!cards) return {};
  std::string dataPath = cards->GetDataPath();
  std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
  const fs::path card =
      kv::test::BinDir() / dataPath.substr(1) / "karten" / "geburtstag" / ("tpl0." + cards->GetTemplateExtension());
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  if (!CXmlProject::ReadFileHeader(card.string(), type, category) || !category) return {};
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  const fs::path saved = folder / ("Karte." + cards->GetProjectExtension());
  if (!project->Load(card.string(), false, true) || !project->SaveAs(saved.string(), false, false)) return {};
  return saved;
}

// What the tests of this block use of the shipped skin: the main window's size, the
// navigation buttons and the menu buttons of project editing.
struct EditorSkin {
  std::string index;
  std::optional<SkinElement> mainWnd, navType, navTemplate, editFileMenu;
  bool Read() {
    if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index)) return false;
    mainWnd = FindSkinElement(index, "<mainwnd ");
    navType = FindSkinElement(index, "<aniradiobutton id=\"1008\"");
    navTemplate = FindSkinElement(index, "<aniradiobutton id=\"1009\"");
    editFileMenu = FindSkinElement(index, "<menubutton id=\"1218\"");
    return mainWnd && navType && navTemplate && editFileMenu;
  }
};

constexpr QRgb kPlaceholderGrey = qRgb(192, 192, 192);
constexpr QRgb kPureRed = qRgb(255, 0, 0);

// The user moves the photo placeholder of his card, goes to the main screen, answers
// "Nein" to the save question and opens the template screen: the placeholders there are
// grey as before, and quitting asks nothing, as the discarded project is gone.
TEST_F(AppProcess, ADiscardedProjectLeavesGreyPlaceholdersAndQuittingAsksNothing) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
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
  std::string drag = "DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(grip.x()) + " " +
                     std::to_string(grip.y()) + " mousedown 1";
  for (int i = 1; i <= 4; ++i)
    drag += " mousemove --sync " + std::to_string(grip.x() - 20 * i) + " " + std::to_string(grip.y());
  drag += " mouseup 1";
  kv::test::RunCommand(drag);
  auto moved = [&](const QRect& box) { return large(box) && box.left() < placeholder.left() - 40; };
  ASSERT_TRUE(moved(WaitForColourBox(display, step("2-moved"), kPlaceholderGrey, moved, 10000)));

  // Home, and "Nein" (the second button) to the save question, once the box is active.
  const size_t asked = TextMark(log_);
  ClickAt(display, origin + skin.navType->rect.center());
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
  ClickAt(display, origin + skin.navTemplate->rect.center());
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


// Opens the pop-up menu of the menu button `button` and clicks its item whose text begins
// with `item` (a regular expression), where the log names it; false when the menu names no
// such item.
bool AppProcess::ChooseMenuItem(pid_t pid, const std::string& display, const QPoint& button, const std::string& item) {
  const size_t mark = TextMark(log_);
  ClickAt(display, button);
  const auto entry = WaitForControl(pid, display, mark, "", item + ".*", "MenuItem", 10000);
  if (!entry) return false;
  ClickAt(display, *entry);
  return true;
}

// The PDF export's closing question ("Soll diese nun angezeigt werden?") comes up from
// the mouse release on "PDF-Export", which held the mouse: a click on its "Nein" closes it.
TEST_F(AppProcess, TheQuestionAfterAPdfExportTakesAMouseClick) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("pdf-question-" + name + ".png"); };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const size_t opened = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, QPoint(window->x, window->y) + skin.editFileMenu->rect.center(), "PDF"))
      << "no item \"PDF Datei...\" in the file menu";
  // The dialog's buttons are clicked once its loop runs (it takes input from then on).
  const std::string dialog = WaitForReport(pid, opened, "idle", "^PDF Export$");
  ASSERT_FALSE(dialog.empty()) << "no PDF export dialog\n" << kv::test::ReadFile(log_);
  const auto exportButton = WaitForControl(pid, display, opened, dialog, "PDF-Export");
  ASSERT_TRUE(exportButton) << "the dialog shows no button \"PDF-Export\"\n" << kv::test::ReadFile(log_);
  const size_t asked = TextMark(log_);
  ClickAt(display, *exportButton);
  // The export of the card at 300 dpi takes a while in a sanitizer build.
  const std::string question = WaitForReport(pid, asked, "activated", "^Kolvane Lunavel 2008$", 90000);
  ASSERT_FALSE(question.empty()) << "no question after the export\n" << kv::test::ReadFile(log_);
  const auto no = WaitForControl(pid, display, asked, question, "Nein");
  ASSERT_TRUE(no) << "the question shows no \"Nein\"\n" << kv::test::ReadFile(log_);
  ClickAt(display, *no);
  EXPECT_TRUE(WaitForScreen(display, step("4-answered"),
                            [&] { return WindowGone(display, question); }, 10000))
      << "the click on \"Nein\" did not close the question " << question << "\n" << DescribeWindows(display);
  // The dialog itself takes clicks as well: "Schließen" ends it.
  const auto close = WaitForControl(pid, display, opened, dialog, "Schließen");
  ASSERT_TRUE(close) << "the dialog shows no \"Schließen\"";
  ClickAt(display, *close);
  EXPECT_TRUE(WaitForScreen(display, step("6-closed"), [&] { return VisibleWindows(display, "^PDF Export$").empty(); },
                            10000));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// On the template screen "Einstellungen > Suche..." and "Datei > Eigenschaften..." open
// their windows with every control, all in German; the properties preview the template.
TEST_F(AppProcess, TheSearchAndThePropertiesOfATemplateShowTheirControls) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const auto fileMenu = FindSkinElement(skin.index, "<menubutton id=\"1212\"");
  const auto settingsMenu = FindSkinElement(skin.index, "<menubutton id=\"1213\"");
  ASSERT_TRUE(fileMenu && settingsMenu);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("template-dialogs-" + name + ".png"); };

  // The main screen starts with the first type chosen; its templates show.
  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  // On the main screen "Einstellungen > Einstellungen..." opens the program's settings.
  const auto typesSettingsMenu = FindSkinElement(skin.index, "<menubutton id=\"1211\"");
  ASSERT_TRUE(typesSettingsMenu);
  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + typesSettingsMenu->rect.center(), "Einstellungen"));
  std::string id = WaitForReport(pid, mark, "activated", "^Einstellungen$");
  ASSERT_FALSE(id.empty()) << "no settings sheet from the main screen\n" << kv::test::ReadFile(log_);
  PressKey(display, "Escape");
  ASSERT_TRUE(WaitForScreen(display, step("0-closed"),
                            [&] { return VisibleWindows(display, "^Einstellungen$").empty(); }, 10000));

  ClickAt(display, origin + skin.navTemplate->rect.center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);

  mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + settingsMenu->rect.center(), "Suche"));
  id = WaitForReport(pid, mark, "shown", "^Suche$");
  ASSERT_FALSE(id.empty()) << "no search window\n" << kv::test::ReadFile(log_);
  const std::vector<std::string> searchWords = {"Suchen",  "Kategorien", "Vorlagen", "Unterordner", "Suchwörter",
                                                "Titel",   "Autor",      "Firma",    "Gefunden",    "Schließen"};
  auto words = WaitForWindowWords(display, id, step("2-search"), searchWords);
  for (const std::string& word : searchWords) EXPECT_TRUE(words.count(word)) << "the search shows no \"" << word << "\"";
  for (const char* english : {"Search", "inside", "folder"}) EXPECT_FALSE(words.count(english)) << english;
  const auto close = WaitForControl(pid, display, mark, id, "Schließen");
  ASSERT_TRUE(close) << kv::test::ReadFile(log_);
  ClickAt(display, *close);
  ASSERT_TRUE(WaitForScreen(display, step("3-closed"), [&] { return VisibleWindows(display, "^Suche$").empty(); }, 10000));

  // The sheet's tabs are named once, as it comes up; the controls of a page as it shows.
  const size_t sheetOpened = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + fileMenu->rect.center(), "Eigenschaften"));
  id = WaitForReport(pid, sheetOpened, "shown", "^Dokument-Eigenschaften$");
  ASSERT_FALSE(id.empty()) << "no properties window\n" << kv::test::ReadFile(log_);
  // The sheet opens on its summary; the general page is the other tab.
  const std::vector<std::string> summaryWords = {"Allgemein", "Titel", "Anlass", "Autor", "Firma", "Stichwörter"};
  words = WaitForWindowWords(display, id, step("5-summary"), summaryWords);
  for (const std::string& word : summaryWords) EXPECT_TRUE(words.count(word)) << "the summary shows no \"" << word << "\"";
  const auto general = WaitForControl(pid, display, sheetOpened, id, "Allgemein", "Tab");
  ASSERT_TRUE(general) << kv::test::ReadFile(log_);
  ClickAt(display, *general);
  const std::vector<std::string> generalWords = {"Typ", "Speicherort", "Größe", "Attribute"};
  words = WaitForWindowWords(display, id, step("6-general"), generalWords);
  for (const std::string& word : generalWords) EXPECT_TRUE(words.count(word)) << "the general page shows no \"" << word << "\"";
  // "Inhalt" lists the template's sheets of paper, with its search beneath.
  const auto contents = WaitForControl(pid, display, sheetOpened, id, "Inhalt", "Tab");
  ASSERT_TRUE(contents) << "the sheet has no contents page";
  mark = TextMark(log_);
  ClickAt(display, *contents);
  const std::vector<std::string> contentsWords = {"Blatt", "Suchen", "Weitersuchen", "Rückwärts"};
  words = WaitForWindowWords(display, id, step("6-contents"), contentsWords);
  for (const std::string& word : contentsWords) EXPECT_TRUE(words.count(word)) << "the contents page shows no \"" << word << "\"";
  // A word typed into the search field opens the tree down to the first item that has it.
  const auto search = WaitForControl(pid, display, mark, id, ".*", "EDIT");
  ASSERT_TRUE(search) << kv::test::ReadFile(log_);
  ClickAt(display, *search);
  kv::test::RunCommand("DISPLAY=" + display + " xdotool type --delay 20 'position'");
  words = WaitForWindowWords(display, id, step("6-found"), {"Position", "Objekte"});
  EXPECT_TRUE(words.count("Position") && words.count("Objekte")) << "the search did not open the tree";
  // "Vorschau" shows the template's first sheet with the list of its sheets.
  const auto preview = WaitForControl(pid, display, sheetOpened, id, "Vorschau", "Tab");
  ASSERT_TRUE(preview) << "the sheet has no preview page";
  mark = TextMark(log_);
  ClickAt(display, *preview);
  // The preview lays the sheet on the grey of its view, which fills a good part of the page.
  const auto sheetRect = WindowRect(display, id);
  ASSERT_TRUE(sheetRect);
  EXPECT_TRUE(WaitForScreen(display, step("6-preview"), [&] {
    const QImage screen(QString::fromStdString(step("6-preview").string()));
    int grey = 0;
    for (int y = sheetRect->top(); y <= sheetRect->bottom(); y += 2)
      for (int x = sheetRect->left(); x <= sheetRect->right(); x += 2)
        grey += screen.valid(x, y) && (screen.pixel(x, y) & 0xFFFFFF) == 0x808080;
    return grey * 4 > sheetRect->width() * sheetRect->height() / 20;
  })) << "the preview page shows no preview";
  // Resting the mouse on the page list ("Seite 1", where the log names the list) or on the
  // button beside it that goes to the next sheet shows their tips over the sheet.
  const auto pageBox = WaitForControlRect(pid, display, mark, id, "Seite.*", "COMBOBOX");
  ASSERT_TRUE(pageBox) << "the preview shows no page list\n" << kv::test::ReadFile(log_);
  const std::optional<QPoint> pageList = QPoint(pageBox->left() + 18, pageBox->center().y());
  const std::vector<std::string> shownWindows = VisibleWindows(display, ".*");
  EXPECT_TRUE(WaitForToolTip(display, *pageList, shownWindows, "Select", step("6-list-tip")))
      << "no tip on the page list\n" << DescribeWindows(display);
  // The list is 100 pixels wide with "Seite 1" at its left; the next button follows it.
  EXPECT_TRUE(WaitForToolTip(display, *pageList + QPoint(100, 0), shownWindows, "Nächsten", step("6-button-tip")))
      << "no tip on the button of the next sheet\n" << DescribeWindows(display);
  // The sheet has kept the keyboard since it came (tips take no activation).
  ASSERT_TRUE(WaitForReportOf(pid, sheetOpened, "activated", id)) << kv::test::ReadFile(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForScreen(display, step("7-closed"),
                            [&] { return VisibleWindows(display, "^Dokument-Eigenschaften$").empty(); }, 10000));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}


// The buttons of a toolbar of the shipped skin: the toolbar element `toolbarStart` at or
// after `from`, each button (a "textbmpbutton" or "textradiobutton") with its id and its
// rectangle in the main window's skin coordinates.
std::vector<std::pair<int, QRect>> SkinToolbarButtons(const std::string& index, const std::string& toolbarStart,
                                                      size_t from) {
  std::vector<std::pair<int, QRect>> buttons;
  const auto toolbar = FindSkinElement(index, toolbarStart, from);
  if (!toolbar) return buttons;
  const size_t end = index.find("</window>", toolbar->at);
  const std::regex button(R"re(<(textbmpbutton|textradiobutton) id="(\d+)")re");
  for (auto it = std::sregex_iterator(index.begin() + long(toolbar->at), index.begin() + long(end), button);
       it != std::sregex_iterator(); ++it) {
    const auto element = FindSkinElement(index, it->str(0), toolbar->at + size_t(it->position(0)));
    if (element) buttons.emplace_back(std::stoi((*it)[2]), element->rect.translated(toolbar->rect.topLeft()));
  }
  return buttons;
}

// Whether a skinned text button shows its caption in the dark colour of an enabled one
// (a disabled one draws it light grey).
bool ShowsEnabled(const fs::path& picture, const QRect& button) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  const QRect inside = button & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(image.pixel(x, y)) < 120;
  return dark >= 6;
}

// Whether the X window `id` is a tip (the window system's tooltip kind): a tip comes and
// goes with the mouse and is nobody's window to close.
bool IsTipWindow(const std::string& display, const std::string& id) {
  static std::map<std::string, bool> known;
  const std::string key = display + "/" + id;
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const bool tip = kv::test::RunCommand("DISPLAY=" + display + " xprop -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null")
                       .find("_NET_WM_WINDOW_TYPE_TOOLTIP") != std::string::npos;
  return known[key] = tip;
}

// The shown windows of the program whose name matches `name`, tips left out.
std::vector<std::string> WindowsBesideTips(const std::string& display, const std::string& name) {
  std::vector<std::string> ids = VisibleWindows(display, name);
  std::erase_if(ids, [&](const std::string& id) { return IsTipWindow(display, id); });
  return ids;
}

// Waits until the program `pid` tells in its log `log` (after the mark `from`) that it
// handled the input given last and idles.
bool WaitForIdleReport(const fs::path& log, size_t from, pid_t pid) {
  return !WaitForWindowReport(log, from, "idle", "", 60000, [pid] { return ::kill(pid, 0) == 0; }).empty();
}

// Clicks every button of the toolbars that shows enabled: once the program handled the
// click, each must have opened a window or changed the screen elsewhere than on itself. A
// new window is closed with one Escape. The ids of the buttons found enabled and dead go
// to `enabled`/`dead`. `log` is the log of the program `pid`.
void WalkToolbarButtons(const std::string& display, const fs::path& log, pid_t pid, const QPoint& origin,
                        const std::vector<std::pair<int, QRect>>& buttons, const fs::path& picture,
                        std::vector<int>& enabled, std::vector<int>& dead) {
  for (const auto& [id, skinRect] : buttons) {
    const fs::path after = picture.parent_path() / (picture.stem().string() + "-" + std::to_string(id) + ".png");
    const QRect rect = skinRect.translated(origin);
    // Resting on the button first lets its hover look and tip come before the picture.
    kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(rect.center().x()) + " " +
                         std::to_string(rect.center().y()) + " sleep 1.2");
    const std::vector<std::string> windows = WindowsBesideTips(display, ".*");
    WaitForScreen(display, picture, [] { return true; }, 5000);
    if (!ShowsEnabled(picture, rect)) continue;
    enabled.push_back(id);
    std::vector<QRect> ignored = {rect.adjusted(-4, -4, 4, 4)};
    for (const std::string& w : VisibleWindows(display, ".*"))
      if (const auto r = WindowRect(display, w); r && r->width() < 600) ignored.push_back(*r);
    const QImage before = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const size_t mark = TextMark(log);
    kv::test::RunCommand("DISPLAY=" + display + " xdotool click 1");
    EXPECT_TRUE(WaitForIdleReport(log, mark, pid)) << "the program never handled the click on button " << id;
    std::string opened;
    const bool changed = WaitForScreen(
        display, after,
        [&] {
          const std::vector<std::string> shown = WindowsBesideTips(display, ".*");
          for (const std::string& w : shown)
            if (std::find(windows.begin(), windows.end(), w) == windows.end()) opened = w;
          if (!opened.empty()) return true;
          // A tool window it hid counts too.
          for (const std::string& w : windows)
            if (std::find(shown.begin(), shown.end(), w) == shown.end()) return true;
          const QImage now = QImage(QString::fromStdString(after.string())).convertToFormat(QImage::Format_RGB32);
          if (now.size() != before.size()) return false;
          for (int y = 0; y < now.height(); y += 2)
            for (int x = 0; x < now.width(); x += 2)
              if (now.pixel(x, y) != before.pixel(x, y) &&
                  std::none_of(ignored.begin(), ignored.end(), [&](const QRect& r) { return r.contains(x, y); }))
                return true;
          return false;
        },
        15000);
    if (!changed) dead.push_back(id);
    if (opened.empty()) continue;
    // A window with a name that it opened (a dialog; a tool window stays) takes one Escape.
    std::vector<std::string> dialogs;
    for (const std::string& w : WindowsBesideTips(display, ".+"))
      if (std::find(windows.begin(), windows.end(), w) == windows.end()) dialogs.push_back(w);
    for (const std::string& w : dialogs) {
      // The Escape goes out once the program reports the window active (it has the keyboard).
      EXPECT_TRUE(WaitForReportOfWindow(log, mark, "activated", w, 10000, [pid] { return ::kill(pid, 0) == 0; }))
          << "the window that button " << id << " opened never became active\n" << ReadText(log);
      PressKey(display, "Escape");
    }
    EXPECT_TRUE(WaitForScreen(display, after, [&] {
      return std::all_of(dialogs.begin(), dialogs.end(), [&](const std::string& w) { return WindowGone(display, w); });
    })) << "the window that button " << id << " opened does not close on Escape\n" << DescribeWindows(display);
  }
}

// The program on the birthday card for the walks of the toolbars: its window's corner, the
// lower toolbar's corner and the buttons of the toolbars of project editing and of the
// template screen as the shipped skin places them.
struct ToolbarWalk {
  EditorSkin skin;
  std::vector<std::pair<int, QRect>> editButtons, editLower, upperButtons, lowerButtons;
  pid_t pid = -1;
  QPoint origin, lowerOrigin;
  fs::path artefacts;
};
void AppProcess::StartToolbarWalk(ToolbarWalk* walk) {
  const std::string display = x_->Display();
  EditorSkin& skin = walk->skin;
  ASSERT_TRUE(skin.Read());
  const size_t editGroup = skin.index.find("<wndgroup id=\"5\">"), templateGroup = skin.index.find("<wndgroup id=\"2\">");
  walk->editButtons = SkinToolbarButtons(skin.index, "<window id=\"1040\"", editGroup);
  walk->editLower = SkinToolbarButtons(skin.index, "<window id=\"1047\"", editGroup);
  walk->upperButtons = SkinToolbarButtons(skin.index, "<window id=\"1046\"", templateGroup);
  walk->lowerButtons = SkinToolbarButtons(skin.index, "<window id=\"1047\"", templateGroup);
  ASSERT_TRUE(!walk->editButtons.empty() && !walk->editLower.empty() && !walk->upperButtons.empty() &&
              !walk->lowerButtons.empty());
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  walk->artefacts = ArtefactFolder();
  fs::create_directories(walk->artefacts);

  walk->pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(walk->pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  walk->origin = QPoint(window->x, window->y);
  // The lower toolbar stands at the window's bottom.
  walk->lowerOrigin = walk->origin + QPoint(0, window->height - skin.mainWnd->rect.height());
  ASSERT_TRUE(WaitForColourBox(display, walk->artefacts / "toolbars-editing.png", kPlaceholderGrey,
                               [](const QRect& box) { return box.width() > 40; }, 30000)
                  .width() > 40);
}

// Every toolbar button of project editing that shows enabled does something the user
// sees; the dead ones of old show disabled while their commands have no handler
// ("Gitter", "Lineal", "E-Mail", "Papierinfo") or nothing to do ("Speichern" on an
// unchanged project, the page buttons of a single page).
TEST_F(AppProcess, EveryToolbarButtonOfProjectEditingThatShowsEnabledDoesSomething) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  ToolbarWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartToolbarWalk(&walk));
  const pid_t pid = walk.pid;
  std::vector<int> enabled, dead;
  WalkToolbarButtons(display, log_, pid, walk.origin, walk.editButtons, walk.artefacts / "toolbars-editing.png", enabled,
                     dead);
  WalkToolbarButtons(display, log_, pid, walk.lowerOrigin, walk.editLower,
                     walk.artefacts / "toolbars-editing-lower.png", enabled, dead);
  // The front side's radio button stands for the side shown: choosing it again changes nothing.
  dead.erase(std::remove(dead.begin(), dead.end(), 3009), dead.end());
  EXPECT_TRUE(dead.empty()) << "buttons of project editing that show enabled and do nothing: "
                            << ::testing::PrintToString(dead);
  // "Speichern" waits for a change; one page has no other page to go to.
  for (int id : {3002, 2250, 2251})
    EXPECT_EQ(std::count(enabled.begin(), enabled.end(), id), 0) << "button " << id << " shows enabled";
  for (int id : {3006, 3007}) EXPECT_NE(std::count(enabled.begin(), enabled.end(), id), 0) << "button " << id << " shows disabled";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// Every toolbar button of the template screen (reached from the card's project editing)
// that shows enabled does something the user sees; those without a page to go to show
// disabled.
TEST_F(AppProcess, EveryToolbarButtonOfTheTemplateScreenThatShowsEnabledDoesSomething) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  ToolbarWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartToolbarWalk(&walk));
  const pid_t pid = walk.pid;
  const fs::path& artefacts = walk.artefacts;

  // The template screen of the card type.
  ClickAt(display, walk.origin + walk.skin.navTemplate->rect.center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);
  // A template chosen (its photo placeholder clicked), as printing and the properties need one.
  const QRect preview = WaitForColourBox(display, artefacts / "toolbars-templates.png", kPlaceholderGrey,
                                         [](const QRect& box) { return box.width() > 20; }, 30000);
  ASSERT_GT(preview.width(), 20) << "no template shown";
  const size_t chosen = TextMark(log_);
  ClickAt(display, preview.center());
  ASSERT_TRUE(WaitForIdleReport(log_, chosen, pid)) << "the template was never chosen";
  std::vector<int> enabled, dead;
  // "Drucken" of the chosen template asks first whether its placeholders are printed, a
  // question the print tests answer; here it stays out of the walk.
  auto templateButtons = walk.upperButtons;
  std::erase_if(templateButtons, [](const auto& b) { return b.first == 3007; });
  // "Meine Daten" opens the user settings, which ask a user without data to enter them
  // before Escape closes them; the user-data runs walk them.
  std::erase_if(templateButtons, [](const auto& b) { return b.first == 777; });
  WalkToolbarButtons(display, log_, pid, walk.origin, templateButtons, artefacts / "toolbars-templates.png", enabled,
                     dead);
  WalkToolbarButtons(display, log_, pid, walk.lowerOrigin, walk.lowerButtons,
                     artefacts / "toolbars-templates-lower.png", enabled, dead);
  EXPECT_TRUE(dead.empty()) << "buttons that show enabled and do nothing: " << ::testing::PrintToString(dead);
  // "Rückseite" (3010) works where the unit has a back side, so it is not among them.
  for (int id : {1250, 2250, 2251})
    EXPECT_EQ(std::count(enabled.begin(), enabled.end(), id), 0) << "button " << id << " shows enabled";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// The menus of the main screen and of project editing as a user opens them from the menu
// bar by the mouse: each pops up under its button, a few of its rows drawn dark where they
// work and grey where they wait, as the in-process walk of every menu has them, and a row
// of each screen chosen by the mouse opens its window: "Öffnen..." on the main screen
// opens the card for editing, "Über..." there shows the program's box, closed by Escape.
TEST_F(AppProcess, TheMenusOfTheMainScreenAndOfProjectEditingPopUpByTheMouseWithTheirRowsDrawnAsTheyWork) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("menus-" + name + ".png"); };

  // A menu button of the skin, the words of rows drawn dark and of rows drawn grey, and
  // the row chosen by the mouse with the window it opens (a name pattern).
  struct MenuRows {
    int button;
    std::vector<std::string> dark, grey;
    std::string choose = {}, opens = {};
  };
  const MenuRows mainScreen[] = {
      {1211, {"Einstellungen", "Meine"}, {"Online-Update"}},
      {1210, {"Assistent", "Beenden"}, {}, "Öffnen", "^Öffnen$"},
  };
  const MenuRows editing[] = {
      {1218, {"Eigenschaften", "Drucken", "E-Mail"}, {}},
      {1219, {"Löschen"}, {"Wiederholen", "Kopieren"}},
      {1220, {"Gitternetz", "Lineal"}, {}},
      {1221, {"Suche"}, {}},
      {1222, {"Hilfe"}, {}, "Über", "^Über Kolvane$"},
  };

  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);

  // After the program reported a window hidden, the X server unmaps it once it has read
  // the program's request: a poll of the server's state.
  const auto gone = [&](const std::string& id) {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < 5000; ::usleep(50000))
      if (WindowGone(display, id)) return true;
    return false;
  };
  // Opens a menu by a click on its button and checks it; the chosen row's window, or empty.
  const auto walk = [&](const MenuRows& m) -> std::string {
    SCOPED_TRACE("menu button " + std::to_string(m.button));
    const auto element = FindSkinElement(skin.index, "<menubutton id=\"" + std::to_string(m.button) + "\"");
    EXPECT_TRUE(element) << "the skin has no such menu button";
    if (!element) return {};
    const QRect button = element->rect.translated(origin);
    const fs::path picture = step(std::to_string(m.button));
    // The menu is the window whose items the log names after the click (a tool window of
    // the editor may still come up meanwhile); it pops up with its corner at the button's
    // lower left corner, and is read once the program reports it exposed.
    const size_t clicked = TextMark(log_);
    ClickAt(display, button.center());
    const auto item =
        WaitForControlReport(log_, clicked, "", "MenuItem", ".*", 10000, [pid] { return ::kill(pid, 0) == 0; });
    EXPECT_TRUE(item) << "no menu popped up\n" << kv::test::ReadFile(log_);
    if (!item) return {};
    const std::string menu = item->window;
    EXPECT_TRUE(WaitForReportOf(pid, clicked, "exposed", menu, 10000)) << kv::test::ReadFile(log_);
    const auto rect = WindowRect(display, menu);
    EXPECT_TRUE(rect && std::abs(rect->top() - button.bottom()) <= 8 && std::abs(rect->left() - button.left()) <= 8)
        << "the menu did not pop up under its button\n" << DescribeWindows(display);
    if (!rect) return {};
    // Grey rows are read too: the threshold makes them black as well.
    std::vector<std::string> wanted = m.dark;
    wanted.insert(wanted.end(), m.grey.begin(), m.grey.end());
    if (!m.choose.empty()) wanted.push_back(m.choose);
    std::map<std::string, QPoint> words;
    const bool read = WaitForScreen(
        display, picture,
        [&] {
          words = ReadScreenWords(picture, *rect, 80);
          return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return words.count(w) > 0; });
        },
        15000);
    EXPECT_TRUE(read) << "the menu lacks a row of " << ::testing::PrintToString(wanted);
    const auto drawnDark = [&](const std::string& word) {
      return ShowsEnabled(picture, QRect(words.at(word) - QPoint(12, 4), QSize(24, 9)));
    };
    for (const std::string& word : m.dark)
      if (words.count(word)) EXPECT_TRUE(drawnDark(word)) << word << " is drawn grey";
    for (const std::string& word : m.grey)
      if (words.count(word)) EXPECT_FALSE(drawnDark(word)) << word << " is drawn dark";
    if (!m.choose.empty()) {
      // The row is clicked where the log names it.
      const auto row = WaitForControl(pid, display, clicked, menu, m.choose + ".*", "MenuItem", 10000);
      EXPECT_TRUE(row) << "the log names no row " << m.choose << "\n" << kv::test::ReadFile(log_);
      if (!row) return {};
      const size_t chosen = TextMark(log_);
      ClickAt(display, *row);
      const std::string opened = WaitForReport(pid, chosen, "activated", m.opens, 20000);
      EXPECT_FALSE(opened.empty()) << m.choose << " opened nothing\n" << DescribeWindows(display);
      return opened;
    }
    // Escape closes the menu, which holds the keyboard while it is open.
    const size_t closing = TextMark(log_);
    kv::test::RunCommand("DISPLAY=" + display + " xdotool key Escape");
    EXPECT_TRUE(WaitForReportOf(pid, closing, "hidden", menu, 10000) && gone(menu)) << "the menu stays open";
    return {};
  };

  std::string openDialog;
  for (const MenuRows& m : mainScreen)
    if (std::string opened = walk(m); !opened.empty()) openDialog = opened;
  ASSERT_FALSE(openDialog.empty()) << "no open dialog from the file menu";
  AnswerActiveFileDialog(display, card);
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForColourBox(
                  display, step("editing"), kPlaceholderGrey, [](const QRect& box) { return box.width() > 40; }, 30000)
                  .width() > 40)
      << "the card is not shown for editing";

  std::string about;
  for (const MenuRows& m : editing)
    if (std::string opened = walk(m); !opened.empty()) about = opened;
  ASSERT_FALSE(about.empty());
  const size_t closing = TextMark(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForReportOf(pid, closing, "hidden", about, 10000) && gone(about))
      << "Escape did not close the box\n" << DescribeWindows(display);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

}  // namespace

// The objects of a project file as its "index.xml" writes them, one text each, in order.
std::vector<std::string> SavedObjectsXml(const fs::path& project) {
  const std::string index = kv::test::RunCommand("unzip -p '" + project.string() + "' index.xml 2>/dev/null");
  std::vector<std::string> objects;
  const auto opensAt = [&index](size_t at) {
    return index.compare(at, 7, "<object") == 0 && at + 7 < index.size() &&
           (index[at + 7] == ' ' || index[at + 7] == '>');
  };
  for (size_t at = index.find("<object"); at != std::string::npos; at = index.find("<object", at + 1)) {
    if (!opensAt(at)) continue;
    int depth = 0;
    size_t end = at;
    for (size_t i = at; i < index.size(); ++i) {
      if (opensAt(i)) ++depth;
      if (index.compare(i, 9, "</object>") == 0 && --depth == 0) {
        end = i + 9;
        break;
      }
    }
    if (end == at) break;
    objects.push_back(index.substr(at, end - at));
    at = end - 1;
  }
  return objects;
}

// The properties of objects in the running program: a double click on a shape opens
// "Eigenschaften", Escape closes it without a trace; the other kinds open theirs the
// same way, the clipart's and the outline's end with OK and change nothing, so
// "Speichern" has nothing to save; Alt+Enter on a selected text opens
// "Text-Eigenschaften", where a new word and OK change the side and one Ctrl+Z takes
// it back, and Alt+Enter opens it again right after it closed; Alt+Enter on every other
// kind opens its dialog, Enter alone none. Saved, the project holds the new word, and
// every other object as it was, byte for byte; started again on it, the program shows the
// new word, and a text drawn with the text tool opens its dialog at button-up.
TEST_F(AppProcess, ADoubleClickAndAltEnterOpenTheObjectsPropertiesAndOkIsOneUndoStep) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  constexpr COLORREF kFill = RGB(0x21, 0xB4, 0x5C);
  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Eigenschaften.kvp";
  CSize side;
  std::string extension;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    side = sheet->GetSize();
    auto rect = std::make_unique<CDrawRect>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2));
    rect->SetFill(true);
    rect->SetFillColor(kFill);
    rect->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(rect), true));
    ASSERT_TRUE(sheet->AddObject(
        std::make_unique<CDrawText>(CRect(side.cx / 5, side.cy * 6 / 10, side.cx / 2, side.cy * 8 / 10), "Hallo"), true));
    // One of each further kind in a column on the right.
    auto band = [&side](int row) {
      return CRect(side.cx * 60 / 100, side.cy * (8 + 17 * row) / 100, side.cx * 90 / 100, side.cy * (20 + 17 * row) / 100);
    };
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawRoundText>(band(0), "Rund"), true));
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawUserData>(band(1), 27), true));
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawCounter>(band(2), std::make_unique<CIntCounter>()), true));
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawSheetCounter>(band(3)), true));
    auto polygon = std::make_unique<CDrawPoly>(band(4));
    for (const CPoint& corner : {band(4).TopLeft(), CPoint(band(4).right, band(4).top), band(4).BottomRight(),
                                 CPoint(band(4).left, band(4).bottom)})
      polygon->AddPoint(corner, nullptr);
    polygon->SetFill(true);
    polygon->SetFillColor(RGB(0x80, 0x80, 0x80));
    ASSERT_TRUE(sheet->AddObject(std::move(polygon), true));
    // A clipart and an outline on the left, beside the text and the shape.
    const fs::path albums = kv::test::SourceDir() / "data" / "Albums";
    // The clipart's picture goes into the project file.
    auto clipartItem = std::make_unique<CClipartKVObj>();
    clipartItem->SetPersistent(false);
    clipartItem->SetRelativePath(false);
    clipartItem->SetUrl((albums / "Clipart" / "bilder" / "herz.bmp").string());
    clipartItem->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, RGB(0xC8, 0x20, 0x20));
    clipartItem->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(255, 255, 255));
    ASSERT_TRUE(sheet->AddObject(
        std::make_unique<CDrawClipart>(CRect(side.cx * 3 / 100, side.cy * 60 / 100, side.cx * 17 / 100, side.cy * 80 / 100),
                                       std::move(clipartItem)),
        true));
    auto outlineItem = std::make_unique<COutlineKVObj>();
    outlineItem->SetPersistent(false);
    outlineItem->SetRelativePath(false);
    outlineItem->SetUrl((albums / "Ausmalen" / "bilder" / "haus.bmp").string());
    ASSERT_TRUE(sheet->AddObject(
        std::make_unique<CDrawOutline>(CRect(side.cx * 3 / 100, side.cy * 20 / 100, side.cx * 17 / 100, side.cy * 50 / 100),
                                       std::move(outlineItem)),
        true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const std::vector<std::string> objectsBefore = SavedObjectsXml(project);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  MoveAlignmentWindowAside(x.Display());
  const QRect box = WaitForColourBox(x.Display(), artefacts / "properties.png", fill, shown, 20000);
  ASSERT_TRUE(shown(box)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const auto xdo = [&x](const std::string& what) { kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  // Every input is given once, when the program has said that the window it is meant for
  // takes it: a dialog once its loop ran dry and it is active (it has the keyboard), the
  // main window once it is active again.
  pid_t running = pid;
  const std::string mainTitle = "Kolvane Lunavel 2008$";
  // The dialog titled `title` that `input` (xdotool's words) opens, once it takes input;
  // empty when none opened.
  const auto openBy = [&](const std::string& input, const std::string& title) {
    const size_t mark = TextMark(log_);
    xdo(input);
    const std::string id = WaitForReport(running, mark, "idle", title, 20000);
    return id.empty() || !WaitForReportOf(running, mark, "activated", id, 20000) ? std::string() : id;
  };
  // `key` given to the active dialog `id`: whether the dialog went and the main window
  // became active again (it takes the next input then).
  const auto closeBy = [&](const std::string& id, const std::string& title, const std::string& key) {
    const size_t mark = TextMark(log_);
    PressKey(x.Display(), key);
    return WaitForReportOf(running, mark, "hidden", id, 10000) &&
           !WaitForReport(running, mark, "activated", mainTitle, 10000).empty();
  };
  // `input` given, and whether the program reports it handled ("idle": all it set off is done).
  const auto handled = [&](const std::string& input) {
    const size_t mark = TextMark(log_);
    xdo(input);
    return !WaitForReport(running, mark, "idle", ".*", 10000).empty();
  };

  const std::string shape = openBy("mousemove --sync " + at(box.center()) + " click --repeat 2 --delay 0 1", "^Eigenschaften$");
  ASSERT_FALSE(shape.empty()) << "a double click on the shape opens its dialog\n" << kv::test::ReadFile(log_);
  GrabScreen(x.Display(), (artefacts / "properties-shape.png").string());
  ASSERT_TRUE(closeBy(shape, "^Eigenschaften$", "Escape")) << "Escape does not close the shape's dialog";

  // Page units to the screen, by the shape's box at 0.2 of the side's width and height.
  const double scale = box.width() / (side.cx * 0.3);
  const auto screen = [&](double fx, double fy) {
    return box.topLeft() + QPoint(int((fx - 0.2) * side.cx * scale), int((fy - 0.2) * side.cy * scale));
  };
  const auto escape = [&](const std::string& id, const std::string& title) { return closeBy(id, title, "Escape"); };
  // The column on the right: each double click opens the dialog of its kind.
  const struct {
    const char* kind;
    const char* title;
  } kinds[] = {{"round text", "^Rund Text-Eigenschaften$"},  {"user field", "^Attribut Info$"},
               {"counter", "^Z.*hler-Eigenschaften$"},        {"page number", "^Seitenzahlen-Eigenschaften$"},
               {"polygon", "^Eigenschaften$"}};
  for (int row = 0; row < int(std::size(kinds)); ++row) {
    const std::string opened =
        openBy("mousemove --sync " + at(screen(0.75, (14 + 17 * row) / 100.0)) + " click --repeat 2 --delay 0 1",
               kinds[row].title);
    if (opened.empty()) GrabScreen(x.Display(), (artefacts / ("properties-row" + std::to_string(row) + ".png")).string());
    ASSERT_FALSE(opened.empty()) << "a double click on the " << kinds[row].kind << " opens its dialog\n"
                                 << kv::test::ReadFile(log_);
    ASSERT_TRUE(escape(opened, kinds[row].title)) << kinds[row].kind;
  }
  // The clipart's and the outline's information, on the left: a double click opens it,
  // OK (Return) closes it.
  const struct {
    const char* kind;
    const char* title;
    double x, y;
  } informed[] = {{"clipart", "^Clipart Info$", 0.10, 0.70}, {"outline", "^Outline Info$", 0.10, 0.35}};
  for (const auto& kind : informed) {
    const std::string opened =
        openBy("mousemove --sync " + at(screen(kind.x, kind.y)) + " click --repeat 2 --delay 0 1", kind.title);
    if (opened.empty()) GrabScreen(x.Display(), (artefacts / ("properties-" + std::string(kind.kind) + ".png")).string());
    ASSERT_FALSE(opened.empty()) << "a double click on the " << kind.kind << " opens its dialog\n"
                                 << kv::test::ReadFile(log_);
    ASSERT_TRUE(closeBy(opened, kind.title, "Return")) << "OK closes the " << kind.kind << "'s dialog";
    GrabScreen(x.Display(), (artefacts / ("properties-" + std::string(kind.kind) + ".png")).string());
  }
  // Alt+Enter on each kind selected with one click opens the same dialog; Enter alone
  // opens nothing.
  const struct {
    const char* kind;
    const char* title;
    QPoint point;
  } selected[] = {{"shape", "^Eigenschaften$", box.center()},
                  {"round text", kinds[0].title, screen(0.75, 0.14)},
                  {"user field", kinds[1].title, screen(0.75, 0.31)},
                  {"counter", kinds[2].title, screen(0.75, 0.48)},
                  {"page number", kinds[3].title, screen(0.75, 0.65)},
                  {"polygon", kinds[4].title, screen(0.75, 0.82)},
                  {"clipart", informed[0].title, screen(informed[0].x, informed[0].y)},
                  {"outline", informed[1].title, screen(informed[1].x, informed[1].y)}};
  for (const auto& kind : selected) {
    ASSERT_TRUE(handled("mousemove --sync " + at(kind.point) + " click 1")) << kv::test::ReadFile(log_);
    // Once the program reports Enter handled, no dialog came from it.
    const size_t mark = TextMark(log_);
    ASSERT_TRUE(handled("key Return")) << kv::test::ReadFile(log_);
    EXPECT_TRUE(WaitForReport(running, mark, "shown", kind.title, 0).empty()) << "Enter alone on the " << kind.kind;
    const std::string opened = openBy("key alt+Return", kind.title);
    ASSERT_FALSE(opened.empty()) << "Alt+Enter on the " << kind.kind << " opens its dialog\n" << kv::test::ReadFile(log_);
    ASSERT_TRUE(escape(opened, kind.title)) << kind.kind;
  }
  // Nothing was changed: "Speichern" on the toolbar still shows disabled.
  std::string skinIndex;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", skinIndex));
  const auto toolbar = FindSkinElement(skinIndex, "<window id=\"1040\"");
  const auto saveButton = FindSkinElement(skinIndex, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(toolbar && saveButton);
  const QRect save = saveButton->rect.translated(toolbar->rect.topLeft());
  const fs::path unchanged = artefacts / "properties-unchanged.png";
  GrabScreen(x.Display(), unchanged.string());
  EXPECT_FALSE(ShowsEnabled(unchanged, save)) << "dialogs closed without a change leave the project unmodified";

  // The text lies below the shape, 0.6 to 0.8 of the side's height; its inside, clear of
  // the selection's handles, shows what the dialog changed.
  const QPoint text = screen(0.35, 0.7);
  const QRect inside(screen(0.2, 0.6) + QPoint(10, 10), screen(0.5, 0.8) - QPoint(10, 10));
  const auto textArea = [&](const std::string& name) {
    const fs::path shot = artefacts / ("properties-" + name + ".png");
    GrabScreen(x.Display(), shot.string());
    return QImage(QString::fromStdString(shot.string())).copy(inside);
  };
  // The main window is active since the last dialog closed: the click selects the text.
  ASSERT_TRUE(handled("mousemove --sync " + at(text) + " click 1")) << kv::test::ReadFile(log_);
  const QImage hallo = textArea("hallo");
  const std::string first = openBy("key alt+Return", "^Text-Eigenschaften$");
  ASSERT_FALSE(first.empty()) << "Alt+Enter on the selected text opens its dialog\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(escape(first, "^Text-Eigenschaften$"));
  // The keyboard is the view's again: the next Alt+Enter needs no click.
  const std::string dialog = openBy("key alt+Return", "^Text-Eigenschaften$");
  ASSERT_FALSE(dialog.empty()) << "a second Alt+Enter right after the dialog closed opens it again";
  const auto dialogRect = WindowRect(x.Display(), dialog);
  ASSERT_TRUE(dialogRect.has_value());
  // Into the text box at the top, all of it selected, a new word.
  xdo("mousemove --sync " + at(dialogRect->topLeft() + QPoint(60, 30)) + " click 1");
  xdo("key ctrl+a");
  xdo("type --delay 20 'Tschuess'");
  GrabScreen(x.Display(), (artefacts / "properties-text.png").string());
  // Tab leaves the text box; Return is then the dialog's OK (the X server hands the keys on
  // in their order, after the typed ones).
  EXPECT_TRUE(closeBy(dialog, "^Text-Eigenschaften$", "Tab Return")) << "OK closes the dialog";
  // The text area once it shows what is wanted and holds still: the X server leaves a
  // closed dialog's pixels on the screen until the window below has drawn itself again on
  // the server's expose event, which the program does not report; the screen is read
  // again until two pictures a moment apart agree.
  const auto waitFor = [&](const std::string& name, const std::function<bool(const QImage&)>& wanted) {
    const auto since = std::chrono::steady_clock::now();
    QImage now = textArea(name);
    while (ElapsedMs(since) < 10000) {
      if (wanted(now)) {
        ::usleep(300000);
        const QImage later = textArea(name);
        if (later == now) break;
        now = later;
        continue;
      }
      ::usleep(100000);
      now = textArea(name);
    }
    return now;
  };
  const QImage changed = waitFor("changed", [&](const QImage& now) { return now != hallo; });
  EXPECT_NE(changed, hallo) << "OK puts the new words on the side";
  // One Ctrl+Z takes the dialog's change back, Ctrl+Y brings it back.
  xdo("mousemove --sync " + at(text) + " click 1");
  xdo("key ctrl+z");
  EXPECT_EQ(waitFor("undone", [&](const QImage& now) { return now == hallo; }), hallo);
  xdo("key ctrl+y");
  xdo("mousemove --sync " + at(text) + " click 1");
  EXPECT_EQ(waitFor("redone", [&](const QImage& now) { return now == changed; }), changed);
  // Changes ended with Escape leave the side as it was.
  const std::string again = openBy("mousemove --sync " + at(text) + " click --repeat 2 --delay 0 1", "^Text-Eigenschaften$");
  ASSERT_FALSE(again.empty()) << kv::test::ReadFile(log_);
  xdo("key ctrl+a");
  xdo("type --delay 20 'Anders'");
  EXPECT_TRUE(escape(again, "^Text-Eigenschaften$"));
  EXPECT_EQ(waitFor("cancelled", [&](const QImage& now) { return now == changed; }), changed);
  // Saved under a name of the user's: the new word is there, every other object is
  // written as it was, byte for byte.
  const fs::path changedShot = artefacts / "properties-modified.png";
  GrabScreen(x.Display(), changedShot.string());
  EXPECT_TRUE(ShowsEnabled(changedShot, save)) << "the new word leaves something to save";
  size_t mark = TextMark(log_);
  ClickAt(x.Display(), save.center());
  const std::string saveDialog = WaitForReport(running, mark, "activated", "^Speichern unter$", 20000);
  ASSERT_FALSE(saveDialog.empty()) << "the changed project asks for a name\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Gespeichert." + extension);
  mark = TextMark(log_);
  AnswerActiveFileDialog(x.Display(), named);
  EXPECT_FALSE(WaitForReport(running, mark, "hidden", "^Speichern unter$", 20000).empty()) << "the name was not taken";
  // The project is written after the dialog went (a sanitizer build takes its time for
  // it): a wait for the file.
  for (const auto since = std::chrono::steady_clock::now(); !fs::exists(named) && ElapsedMs(since) < 90000;)
    ::usleep(100000);
  GrabScreen(x.Display(), (artefacts / "properties-saved.png").string());
  ASSERT_TRUE(fs::exists(named)) << "the project was not saved";
  std::vector<std::string> objectsAfter = SavedObjectsXml(named);
  // A wait for the file's archive to be complete.
  for (const auto since = std::chrono::steady_clock::now(); objectsAfter.empty() && ElapsedMs(since) < 30000;) {
    ::usleep(200000);
    objectsAfter = SavedObjectsXml(named);
  }
  ASSERT_EQ(objectsAfter.size(), objectsBefore.size());
  int texts = 0;
  for (size_t i = 0; i < objectsBefore.size(); ++i) {
    if (objectsBefore[i].find("Hallo") != std::string::npos) {
      ++texts;
      EXPECT_NE(objectsAfter[i].find("Tschuess"), std::string::npos) << objectsAfter[i];
      EXPECT_EQ(objectsAfter[i].find("Anders"), std::string::npos) << "Escape kept the typing out";
      continue;
    }
    // The outline's areas are traced by the program when it loads the picture, which the
    // file written here had not done: they are left out of the comparison.
    const auto untraced = [](std::string xml) {
      static const std::regex regions(R"(<regions/>|<regions>[\s\S]*</regions>)");
      return std::regex_replace(xml, regions, "<regions/>");
    };
    EXPECT_EQ(untraced(objectsAfter[i]), untraced(objectsBefore[i])) << "object " << i;
  }
  EXPECT_EQ(texts, 1);
  // Opened again, the project shows the new word.
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> reopened = CPavrinoApp::LoadProjectFile(named.string());
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetCurrentSheet(), nullptr);
    std::vector<std::string> words;
    for (const auto& object : reopened->GetCurrentSheet()->GetObjectList())
      if (auto* frame = dynamic_cast<CDrawText*>(object.get()); frame && !dynamic_cast<CDrawRoundText*>(frame))
        frame->GetPlainText(words.emplace_back());
    EXPECT_NE(std::find(words.begin(), words.end(), "Tschuess"), words.end()) << ::testing::PrintToString(words);
  }

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";

  // Started again on the saved file, the side shows the new word as it was shown before.
  fs::remove(log_);
  const pid_t restarted = Start({"-log", named.string()}, "kolvane-reopened.txt");
  running = restarted;
  ASSERT_TRUE(WaitForLog(restarted, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  EXPECT_EQ(WaitForColourBox(x.Display(), artefacts / "properties-reopened.png", fill, shown, 20000), box);
  // Selected as it was when it changed: its handles are part of the picture.
  xdo("mousemove --sync " + at(text) + " click 1");
  EXPECT_EQ(waitFor("reopened", [&](const QImage& now) { return now == changed; }), changed)
      << "the reopened project shows the changed text";
  // A new text drawn with the text tool of the drawing tools ("Text", the third button of
  // the second row) opens its dialog at button-up.
  // The tool window is known by its size: a poll of the X server for it.
  std::string tools;
  for (const auto since = std::chrono::steady_clock::now(); tools.empty() && ElapsedMs(since) < 10000; ::usleep(100000))
    for (const std::string& id : VisibleWindows(x.Display(), ".*"))
      if (const auto rect = WindowRect(x.Display(), id); rect && rect->size() == QSize(88, 200)) tools = id;
  ASSERT_FALSE(tools.empty()) << "no drawing tools shown";
  xdo("windowmove --sync " + tools + " 1150 700");
  xdo("mousemove --sync 1222 744 click 1");
  xdo("mousemove --sync " + at(screen(0.25, 0.86)) + " mousedown 1");
  const std::string drawn = openBy("mousemove --sync " + at(screen(0.35, 0.90)) + " mousemove --sync " +
                                       at(screen(0.45, 0.95)) + " mouseup 1",
                                   "^Text-Eigenschaften$");
  GrabScreen(x.Display(), (artefacts / "properties-drawn.png").string());
  EXPECT_FALSE(drawn.empty()) << "a new text opens its dialog at button-up";
  if (!drawn.empty()) EXPECT_TRUE(escape(drawn, "^Text-Eigenschaften$"));
  ::kill(restarted, SIGTERM);
  EXPECT_TRUE(Finish(restarted, kStartTimeoutMs).has_value()) << "the program did not end";
}

// ---- arranging and the desktop clipboard in the running program ------------------------

// Two rectangles of a project from the command line: clicked and shift-clicked, copied
// with Ctrl+C (the desktop clipboard then offers the program's objects and a PNG of
// them, and no longer the text put there before), pasted with Ctrl+V 2 mm to the right
// and below, undone with Ctrl+Z; data of the program's type from another program that
// is no object list pastes nothing. The side's pictures are kept as artefacts.
TEST_F(AppProcess, CopyAndPasteGoThroughTheDesktopClipboard) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!kv::test::HaveCommand("xclip")) GTEST_SKIP() << "xclip is needed";
  const std::string display = x_->Display();
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb blue = qRgb(0x2A, 0x4B, 0xD7);
  // Saved under its type's project extension, the file opens as the user's project.
  std::string extension;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
  }
  const fs::path project = dir_ / ("Zwei." + extension);
  ASSERT_TRUE(SaveProjectWithRects(project, [](const CSize& size) {
    return ColouredRects{{RGB(0x21, 0xB4, 0x5C), CRect(size.cx / 5, size.cy / 5, size.cx * 2 / 5, size.cy * 2 / 5)},
                         {RGB(0x2A, 0x4B, 0xD7), CRect(size.cx / 2, size.cy / 2, size.cx * 3 / 4, size.cy * 3 / 4)}};
  })) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("clipboard-" + name + ".png"); };
  const std::string xclip = "DISPLAY=" + display + " xclip -selection clipboard ";
  kv::test::RunCommand("printf 'Text davor' | " + xclip + "-i >/dev/null 2>&1");

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect a = WaitForColourBox(display, shot("0-start"), green, shown, 20000);
  const QRect b = ColourBox(shot("0-start"), blue);
  ASSERT_TRUE(shown(a) && shown(b)) << kv::test::ReadFile(log_);

  auto click = [&](const QPoint& at, const std::string& keys) {
    std::string command = "DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(at.x()) + " " +
                          std::to_string(at.y());
    if (!keys.empty()) command += " keydown " + keys;
    command += " click 1";
    if (!keys.empty()) command += " keyup " + keys;
    kv::test::RunCommand(command);
  };
  click(a.center(), "");
  click(b.center(), "shift");
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+c");
  std::string targets;
  ASSERT_TRUE(WaitForScreen(display, shot("1-copied"), [&] {
    targets = kv::test::RunCommand(xclip + "-t TARGETS -o 2>/dev/null");
    return targets.find("application/x-kolvane-kolvane") != std::string::npos;
  })) << targets;
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << "the text put there before stays offered";
  const fs::path png = dir_ / "kopie.png";
  kv::test::RunCommand(xclip + "-t image/png -o > '" + png.string() + "'");
  const QImage copied(QString::fromStdString(png.string()));
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ((copied.pixel(2, 2) & 0xFFFFFF), (green & 0xFFFFFF));
  EXPECT_EQ((copied.pixel(copied.width() - 3, copied.height() - 3) & 0xFFFFFF), (blue & 0xFFFFFF));
  EXPECT_EQ((copied.pixel(copied.width() - 3, 2) & 0xFFFFFF), 0xFFFFFFu) << "white between the objects";

  // The copies lie 20 page units right and below: the green area grows by that much.
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+v");
  const QRect pasted = WaitForColourBox(display, shot("2-pasted"), green,
                                        [&a](const QRect& box) { return box.right() > a.right() + 2; }, 10000);
  EXPECT_EQ(pasted.topLeft(), a.topLeft());
  EXPECT_GT(pasted.bottom(), a.bottom());
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+z");
  const QRect undone =
      WaitForColourBox(display, shot("3-undone"), green, [&a](const QRect& box) { return box == a; }, 10000);
  EXPECT_EQ(undone, a);

  // Another program's bytes under the program's type: nothing is pasted.
  kv::test::RunCommand("head -c 64 /dev/urandom | " + xclip + "-t application/x-kolvane-kolvane -i >/dev/null 2>&1");
  // Two pastes, the side looked at once the program reports each handled.
  for (int paste = 0; paste < 2; ++paste) {
    const size_t mark = TextMark(log_);
    PressKey(display, "ctrl+v");
    ASSERT_FALSE(WaitForReport(pid, mark, "idle", ".*", 20000).empty()) << kv::test::ReadFile(log_);
  }
  EXPECT_TRUE(WaitForScreen(display, shot("4-garbage"), [&] { return ColourBox(shot("4-garbage"), green) == a; }));
  EXPECT_EQ(ColourBox(shot("4-garbage"), blue), b);

  // The blue one copied and pasted a further time, then "Speichern" on the toolbar: a project
  // opened from the command line has no file of the user's yet, so it asks for a name
  // and writes the project there, copy and all.
  click(b.center(), "");
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+c");
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+v");
  ASSERT_TRUE(WaitForScreen(display, shot("5-pasted"),
                            [&] { return ColourBox(shot("5-pasted"), blue).right() > b.right() + 2; }));
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"");
  const auto save = FindSkinElement(index, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(toolbar && save);
  const size_t saving = TextMark(log_);
  ClickAt(display, toolbar->rect.topLeft() + save->rect.center());
  const std::string dialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Gespeichert." + extension);
  AnswerActiveFileDialog(display, named);
  // A wait for the file the program writes.
  const auto start = std::chrono::steady_clock::now();
  while (!fs::exists(named) && ElapsedMs(start) < 10000) ::usleep(50000);
  kv::test::ShippedTypes shipped;
  std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(saved->GetCurrentSheet(), nullptr);
  EXPECT_EQ(saved->GetCurrentSheet()->GetObjectList().size(), 3u);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// ---- aligning, the history and the page window in the running program -------------------

// The toolbar of project editing in the shipped skin: the centre of a button, in screen
// coordinates of a maximised main window at the screen's corner.
std::optional<QPoint> EditToolbarButton(int id) {
  std::string index;
  if (!CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index))
    return std::nullopt;
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"");
  const auto button =
      toolbar ? FindSkinElement(index, "<textbmpbutton id=\"" + std::to_string(id) + "\"", toolbar->at) : std::nullopt;
  if (!button) return std::nullopt;
  return toolbar->rect.topLeft() + button->rect.center();
}
// The tool window of that size, opened by its toolbar button of project editing when it
// does not show yet, and moved to `to` when given (without a window manager, as a user
// drags it aside); its rectangle, or none. The window is known by its size: a poll of the X
// server for it.
std::optional<QRect> OpenToolWindow(const std::string& display, const QPoint& button, const QSize& size,
                                    std::optional<QPoint> to = std::nullopt) {
  std::string id = ShownWindowOfSize(display, size);
  if (id.empty()) {
    ClickAt(display, button);
    const auto start = std::chrono::steady_clock::now();
    while ((id = ShownWindowOfSize(display, size)).empty() && ElapsedMs(start) < 10000) ::usleep(50000);
  }
  if (id.empty()) return std::nullopt;
  if (to) {
    kv::test::RunCommand("DISPLAY=" + display + " xdotool windowmove --sync " + id + " " + std::to_string(to->x()) +
                         " " + std::to_string(to->y()));
  }
  return WindowRect(display, id);
}

// Two rectangles of a project from the command line, green clicked, blue shift-clicked:
// "Ausrichten" opens the alignment window, whose "Links ausrichten" moves the green one
// under the blue one's left edge; Ctrl+C and Ctrl+V put copies beside them; in the
// history window ("Verlauf") a click on the alignment's entry takes the paste back, and
// "Wiederholen" brings it again. "Speichern" asks for a name and writes the project;
// "Öffnen" reads it back and shows every object where it was left.
TEST_F(AppProcess, AlignedAndPastedObjectsUndoneThroughTheHistoryAreSavedAndReopenedWhereTheyWere) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb blue = qRgb(0x2A, 0x4B, 0xD7);
  std::string extension;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
  }
  const fs::path project = dir_ / ("Ausrichten." + extension);
  ASSERT_TRUE(SaveProjectWithRects(project, [](const CSize& size) {
    return ColouredRects{{RGB(0x21, 0xB4, 0x5C), CRect(size.cx / 5, size.cy / 5, size.cx * 2 / 5, size.cy * 2 / 5)},
                         {RGB(0x2A, 0x4B, 0xD7), CRect(size.cx / 2, size.cy / 2, size.cx * 3 / 4, size.cy * 3 / 4)}};
  }));
  const auto alignButton = EditToolbarButton(2009), historyButton = EditToolbarButton(2017);
  const auto redoButton = EditToolbarButton(3005), saveButton = EditToolbarButton(3002);
  const auto openButton = EditToolbarButton(3001);
  ASSERT_TRUE(alignButton && historyButton && redoButton && saveButton && openButton);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("arrange-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { kv::test::RunCommand("DISPLAY=" + display + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect a = WaitForColourBox(display, shot("0-start"), green, shown, 20000);
  const QRect b = ColourBox(shot("0-start"), blue);
  ASSERT_TRUE(shown(a) && shown(b)) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(a.center()) + " click 1");
  xdo("mousemove --sync " + at(b.center()) + " keydown shift click 1 keyup shift");

  // "Links ausrichten" (3504) in the fourth place of the alignment window's first row.
  const auto align = OpenToolWindow(display, *alignButton, QSize(115, 171));
  ASSERT_TRUE(align) << "\"Ausrichten\" opens no window";
  ClickAt(display, align->topLeft() + QPoint(87 + 13, 3 + 13));
  const QRect aligned = WaitForColourBox(display, shot("1-aligned"), green,
                                         [&](const QRect& box) { return box.left() == b.left(); }, 10000);
  EXPECT_EQ(aligned, a.translated(b.left() - a.left(), 0)) << "green " << aligned.x() << "," << aligned.y();

  // The click in the alignment window left the keys with the side. The copies lie 20
  // page units right and below: both colours reach further.
  xdo("key ctrl+c");
  xdo("key ctrl+v");
  const auto pastedBoth = [&](const fs::path& picture) {
    const QRect g = ColourBox(picture, green), bl = ColourBox(picture, blue);
    return g.topLeft() == aligned.topLeft() && g.right() > aligned.right() + 2 && bl.topLeft() == b.topLeft() &&
           bl.bottom() > b.bottom() + 2;
  };
  ASSERT_TRUE(WaitForScreen(display, shot("2-pasted"), [&] { return pastedBoth(shot("2-pasted")); }, 10000));
  const QRect pastedGreen = ColourBox(shot("2-pasted"), green), pastedBlue = ColourBox(shot("2-pasted"), blue);

  // The history, one row of 21 pixels each, the list 11 pixels inside the window:
  // "Rückgängig Anfang", the two selections, the alignment, then the paste. The
  // alignment's row (the fourth) undoes the paste.
  const auto history = OpenToolWindow(display, *historyButton, QSize(240, 330), QPoint(1000, 600));
  ASSERT_TRUE(history) << "\"Verlauf\" opens no window";
  EXPECT_TRUE(WaitForScreen(display, shot("3-history"), [] { return true; }, 5000));
  ClickAt(display, history->topLeft() + QPoint(80, 11 + 21 * 3 + 10));
  const auto undone = [&](const fs::path& picture) {
    return ColourBox(picture, green) == aligned && ColourBox(picture, blue) == b;
  };
  EXPECT_TRUE(WaitForScreen(display, shot("4-undone"), [&] { return undone(shot("4-undone")); }, 10000))
      << "the history's entry did not take the paste back";
  // "Wiederholen" on the toolbar brings it again.
  ClickAt(display, *redoButton);
  EXPECT_TRUE(WaitForScreen(display, shot("5-redone"), [&] {
    return ColourBox(shot("5-redone"), green) == pastedGreen && ColourBox(shot("5-redone"), blue) == pastedBlue;
  }, 10000)) << "\"Wiederholen\" did not bring the copies back";

  // "Speichern": the project from the command line has no file of the user's yet.
  size_t mark = TextMark(log_);
  ClickAt(display, *saveButton);
  const std::string saveDialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Ausgerichtet." + extension);
  AnswerActiveFileDialog(display, named);
  ASSERT_TRUE(WaitForScreen(display, shot("6-saved"),
                            [&] { return fs::exists(named) && VisibleWindows(display, "^Speichern unter$").empty(); }));
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->GetCurrentSheet(), nullptr);
    // The aligned pair, then its copies 20 units right and below.
    const auto& objects = saved->GetCurrentSheet()->GetObjectList();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->GetRect().left, objects[1]->GetRect().left);
    for (size_t i : {0u, 1u}) {
      CRect moved = objects[i]->GetRect();
      moved.OffsetRect(20, 20);
      EXPECT_EQ(objects[i + 2]->GetRect(), moved) << i;
    }
  }

  // "Öffnen" with the saved file: everything where it was left.
  mark = TextMark(log_);
  ClickAt(display, *openButton);
  const std::string openDialog = WaitForReport(pid, mark, "activated", "^Öffnen$");
  ASSERT_FALSE(openDialog.empty()) << "no open dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, named);
  ASSERT_TRUE(WaitForLog(pid, "Set current project prjpath = " + named.string())) << kv::test::ReadFile(log_);
  // Opened anew, the side is fitted to the view: the same picture at another scale.
  const auto sameShapes = [&](const QRect& g, const QRect& bl) {
    const double scale = double(bl.width()) / pastedBlue.width();
    const auto near = [scale](int now, int before) { return std::abs(now - before * scale) <= 2 + 0.02 * now; };
    return shown(g) && shown(bl) && std::abs(g.left() - bl.left()) <= 1 && near(g.width(), pastedGreen.width()) &&
           near(g.height(), pastedGreen.height()) && near(bl.height(), pastedBlue.height()) &&
           near(bl.top() - g.top(), pastedBlue.top() - pastedGreen.top());
  };
  EXPECT_TRUE(WaitForScreen(display, shot("7-reopened"), [&] {
    return sameShapes(ColourBox(shot("7-reopened"), green), ColourBox(shot("7-reopened"), blue));
  }, 20000)) << "reopened: green " << ColourBox(shot("7-reopened"), green).x() << ","
             << ColourBox(shot("7-reopened"), green).y();

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// A new book of the shipped book type with four pages, copies of its first; its
// project file's extension in `extension`. Null without the book type.
std::unique_ptr<CXmlProject> FourPageBook(kv::test::ShippedTypes& shipped, std::string* extension) {
  CPrjType* books = shipped.FindPrjType(13);
  if (!books) return nullptr;
  *extension = books->GetProjectExtension();
  std::unique_ptr<CXmlProject> made = books->GetCategories(true).GetAt(0)->CreateProject();
  if (!made) return nullptr;
  while (made->GetPageCount() > 1) made->RemovePage(made->GetPage(made->GetPageCount() - 1));
  made->DuplicatePage(0, 4, nullptr);
  return made;
}

// A book of four pages from the command line, each page with a square of its own
// colour: "Seiten" lists them; the fourth entry dragged onto the second puts its page
// after the second page; closing the program then asks to save, and "Ja" with a name
// writes the book in its new order.
TEST_F(AppProcess, ABookPageMovedInThePageWindowMakesClosingAskAndIsSavedInItsNewPlace) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  const auto close = FindCloseButton();
  const auto pagesButton = EditToolbarButton(900);
  ASSERT_TRUE(close && pagesButton);
  const COLORREF colours[4] = {RGB(0x21, 0xB4, 0x5C), RGB(0x2A, 0x4B, 0xD7), RGB(0xC8, 0x3A, 0x1E), RGB(0x8E, 0x2B, 0x9C)};
  const auto pageColours = [](const CXmlProject& book) {
    std::vector<COLORREF> out;
    for (int i = 0; i < book.GetPageCount(); ++i) {
      const CXmlSheet* sheet = book.GetPage(i)->GetSheet(0);
      const auto* rect = sheet && !sheet->GetObjectList().empty()
                             ? dynamic_cast<const CDrawRect*>(sheet->GetObjectList().front().get())
                             : nullptr;
      out.push_back(rect ? rect->GetFillColor() : COLORREF(0));
    }
    return out;
  };
  std::string extension;
  const fs::path project = dir_ / "Buch";
  fs::path file;
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> made = FourPageBook(shipped, &extension);
    ASSERT_NE(made, nullptr) << "the data are staged by the build target kv_data";
    ASSERT_EQ(made->GetPageCount(), 4);
    for (int i = 0; i < 4; ++i) {
      CXmlSheet* sheet = made->GetPage(i)->GetSheet(0);
      ASSERT_NE(sheet, nullptr);
      const CSize size = sheet->GetSize();
      auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 4, size.cx / 2, size.cy / 2));
      square->SetFill(true);
      square->SetFillColor(colours[i]);
      square->SetBorderWidth(0);
      ASSERT_TRUE(sheet->AddObject(std::move(square), true));
    }
    file = project.string() + "." + extension;
    ASSERT_TRUE(made->SaveAs(file.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("book-pages-" + name + ".png"); };

  const pid_t pid = Start({"-log", file.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  const QRgb first = qRgb(0x21, 0xB4, 0x5C);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("0-start"), first, shown, 20000))) << kv::test::ReadFile(log_);

  const auto pages = OpenToolWindow(display, *pagesButton, QSize(160, 330));
  ASSERT_TRUE(pages) << "\"Seiten\" opens no window";
  EXPECT_TRUE(WaitForScreen(display, shot("1-pages"), [] { return true; }, 5000));
  // The entries are pictures with their titles below, 52 pixels apart from the list's
  // top 10 pixels inside the window, 50 pixels from its left: the fourth one dragged by
  // its picture, in steps, to the top of the second.
  const auto entry = [&](int i) { return pages->topLeft() + QPoint(50, 10 + 52 * i + 14); };
  std::string drag = "DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(entry(3).x()) + " " +
                     std::to_string(entry(3).y()) + " mousedown 1";
  const QPoint to = entry(1) - QPoint(0, 7);
  for (int i = 1; i <= 4; ++i) {
    const QPoint p = entry(3) + (to - entry(3)) * i / 4;
    drag += " mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y());
  }
  kv::test::RunCommand(drag);
  // While the button is held, the entry's picture hangs at the pointer.
  const QRect under(to - QPoint(8, 8), QSize(24, 24));
  const QImage before(QString::fromStdString(shot("1-pages").string()));
  const auto pictureShown = [&] {
    const QImage now(QString::fromStdString(shot("2-dragging").string()));
    int changed = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
      for (int x = under.left(); x <= under.right(); ++x) changed += now.pixel(x, y) != before.pixel(x, y);
    return changed > 40;
  };
  EXPECT_TRUE(WaitForScreen(display, shot("2-dragging"), pictureShown, 5000)) << "no picture follows the pointer";
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mouseup 1");
  EXPECT_TRUE(WaitForScreen(display, shot("2-moved"), [] { return true; }, 5000));

  // Closing asks; "Ja" (the default) and a name save the book.
  size_t mark = TextMark(log_);
  ClickButton(display, *window, *close);
  // Return once the question is active, which is when it has the keyboard.
  const std::string question = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds, 10000);
  EXPECT_TRUE(WaitForScreen(display, shot("3-question"), [] { return true; }, 5000));
  ASSERT_FALSE(question.empty()) << "closing after the page move asked nothing\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKey(display, "Return");
  const std::string dialog = WaitForReport(pid, mark, "activated", "^Speichern unter$", 20000);
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Umgestellt." + extension);
  AnswerActiveFileDialog(display, named);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
  kv::test::ShippedTypes shipped;
  std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(pageColours(*saved), (std::vector<COLORREF>{colours[0], colours[1], colours[3], colours[2]}));
}

// ---- a photo of the user's own into the card -------------------------------------------

// The birthday card from the command line: a double click on its photo placeholder opens
// the picture file dialog with its controls; the photo's whole path typed there puts the
// photo into the frame; Ctrl+Z brings the grey placeholder back and Ctrl+Y the photo; the
// main-screen button's save question answered Yes stores the photo's path in the project.
TEST_F(AppProcess, AnOwnPhotoPutIntoThePlaceholderIsShownAndSaved) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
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
  const auto xdo = [&](const std::string& what) { kv::test::RunCommand("DISPLAY=" + display + " xdotool " + what); };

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
  ClickAt(display, QPoint(window->x, window->y) + skin.navType->rect.center());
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

// The text lines of a pop-up menu on the screen that are drawn dark (enabled entries):
// their vertical centres, top first.
std::vector<int> DarkMenuLines(const fs::path& picture, const QRect& menu) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  const QRect inside = menu.adjusted(2, 2, -2, -2) & image.rect();
  std::vector<int> lines;
  int top = -1;
  for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
    bool dark = false;
    for (int x = inside.left(); y <= inside.bottom() && x <= inside.right() && !dark; ++x)
      dark = qGray(image.pixel(x, y)) < 96;
    if (dark && top < 0) top = y;
    if (!dark && top >= 0) {
      lines.push_back((top + y - 1) / 2);
      top = -1;
    }
  }
  return lines;
}

// Deleting in the running program: Del and the context menu's "Löschen" ask first, "Nein"
// keeps the object, "Ja" removes it and Ctrl+Z brings it back.
TEST_F(AppProcess, DelAndTheContextMenusLoeschenAskFirstAndCtrlZBringsTheObjectBack) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb blue = qRgb(0xC8, 0x3C, 0x1C);
  std::string extension;
  fs::path project;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
    project = dir_ / ("Loeschen." + extension);
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    const CSize side = sheet->GetSize();
    for (const auto& [colour, rect] : {std::pair{RGB(0x21, 0xB4, 0x5C), CRect(side.cx / 10, side.cy / 5, side.cx * 4 / 10, side.cy / 2)},
                                       std::pair{RGB(0xC8, 0x3C, 0x1C), CRect(side.cx * 6 / 10, side.cy / 5, side.cx * 9 / 10, side.cy / 2)}}) {
      auto shape = std::make_unique<CDrawRect>(rect);
      shape->SetFill(true);
      shape->SetFillColor(colour);
      shape->SetBorderWidth(0);
      shape->SetShadowShow(false);
      ASSERT_TRUE(sheet->AddObject(std::move(shape), true));
    }
    auto text = std::make_unique<CDrawText>(CRect(side.cx / 10, side.cy * 6 / 10, side.cx * 9 / 10, side.cy * 9 / 10), "Hallo");
    text->SetTextColor(RGB(0x80, 0x20, 0xA0));
    text->SetFontHeight(-(side.cy / 5));
    ASSERT_TRUE(sheet->AddObject(std::move(text), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("delete-" + name + ".png"); };
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect greenBox = WaitForColourBox(x.Display(), step("1-shown"), green, shown, 20000);
  ASSERT_TRUE(shown(greenBox)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const QRect blueBox = ColourBox(step("1-shown"), blue);
  ASSERT_TRUE(shown(blueBox));
  const auto xdo = [&x](const std::string& what) { kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  std::vector<std::string> before = VisibleWindows(x.Display(), ".*");

  // Del on the green shape: "Nein" keeps it.
  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + at(greenBox.center()) + " click 1 key Delete");
  // The question answered once the program reports it active.
  std::string asked = WaitForNewReport(pid, mark, "activated", ".*", before, 10000);
  ASSERT_FALSE(asked.empty()) << "Del asks before it removes\n" << kv::test::ReadFile(log_);
  // "Nein" clicked where the log names it.
  const auto no = WaitForControl(pid, x.Display(), mark, asked, "Nein");
  ASSERT_TRUE(no) << "the question shows no \"Nein\"\n" << kv::test::ReadFile(log_);
  ClickAt(x.Display(), *no);
  EXPECT_TRUE(WaitForScreen(x.Display(), step("2-kept"), [&] {
    return VisibleWindows(x.Display(), ".*").size() <= before.size() && shown(ColourBox(step("2-kept"), green));
  }, 10000)) << "Nein keeps the shape";

  // The context menu's "Löschen" on the green shape, "Ja": it is gone; Ctrl+Z brings it back.
  before = VisibleWindows(x.Display(), ".*");
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(greenBox.center()) + " click 3");
  // The menu: the window whose items the log names, read once it is reported exposed.
  const auto firstItem =
      WaitForControlReport(log_, mark, "", "MenuItem", ".*", 10000, [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_TRUE(firstItem) << "a right click opens the context menu\n" << kv::test::ReadFile(log_);
  const std::string menu = firstItem->window;
  ASSERT_TRUE(WaitForReportOf(pid, mark, "exposed", menu, 10000)) << kv::test::ReadFile(log_);
  const auto menuRect = WindowRect(x.Display(), menu);
  ASSERT_TRUE(menuRect);
  std::vector<int> lines;
  // Enabled entries: "Ausschneiden", "Kopieren", ("Einfügen" is grey), "Löschen".
  ASSERT_TRUE(WaitForScreen(x.Display(), step("3-menu"), [&] {
    lines = DarkMenuLines(step("3-menu"), *menuRect);
    return lines.size() >= 4;
  }, 10000));
  const auto entry = WaitForControl(pid, x.Display(), mark, menu, "Löschen.*", "MenuItem", 10000);
  ASSERT_TRUE(entry) << "the menu offers no \"Löschen\"\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  ClickAt(x.Display(), *entry);
  asked = WaitForNewReport(pid, mark, "activated", ".*", before, 10000);
  ASSERT_FALSE(asked.empty()) << "\"Löschen\" asks before it removes\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  xdo("key Return");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("4-removed"), [&] { return !shown(ColourBox(step("4-removed"), green)); },
                            10000))
      << "\"Ja\" removes the shape";
  EXPECT_TRUE(shown(ColourBox(step("4-removed"), blue))) << "the other shape stays";
  // The closed box hands the keyboard back to the main window; a click on the empty desk
  // selects nothing (which records nothing) and Ctrl+Z follows.
  ASSERT_FALSE(WaitForReport(pid, mark, "activated", "Kolvane Lunavel 2008$", 10000).empty()) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(QPoint(blueBox.right() + 80, blueBox.bottom() + 40)) + " click 1 key ctrl+z");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("5-undone"), [&] { return ColourBox(step("5-undone"), green) == greenBox; },
                            10000))
      << "Ctrl+Z brings the shape back in its place";

  // Del on the text: "Entfernen" with "Objekt entfernen" checked (a text without mat can
  // lose only itself); OK removes it.
  const QRgb purple = qRgb(0x80, 0x20, 0xA0);
  const QRect textBox = ColourBox(step("5-undone"), purple);
  ASSERT_TRUE(shown(textBox)) << "the text is not shown";
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(textBox.center()) + " click 1 key Delete");
  const std::string remove = WaitForReport(pid, mark, "idle", "^Entfernen$", 10000);
  ASSERT_FALSE(remove.empty()) << "Del on a text opens \"Entfernen\"\n" << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + remove + " '" + step("5-entfernen").string() +
                       "' 2>/dev/null");
  // Return once the program reports the dialog active (it has the keyboard).
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", remove)) << kv::test::ReadFile(log_);
  xdo("key Return");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("5-text-removed"), [&] { return !shown(ColourBox(step("5-text-removed"), purple)); },
                            10000))
      << "OK removes the text";

  // The shadow settings of the red shape through its context menu ("Schatten" >
  // "Objekt-Schatten Einstellungen"): OK switches its shadow on, as the box shows checked.
  // Each row is clicked where the log names it, a submenu's row once the submenu is named.
  const auto chooseInContextMenu = [&](const std::string& row, const std::string& subRow, const std::string& title) {
    size_t opened = TextMark(log_);
    xdo("mousemove --sync " + at(blueBox.center()) + " click 3");
    const auto item = WaitForControl(pid, x.Display(), opened, "", row, "MenuItem", 10000);
    if (!item) return std::string();
    opened = TextMark(log_);
    ClickAt(x.Display(), *item);
    const auto subItem = WaitForControl(pid, x.Display(), opened, "", subRow, "MenuItem", 10000);
    if (!subItem) return std::string();
    opened = TextMark(log_);
    ClickAt(x.Display(), *subItem);
    // The dialog, once it takes input and has the keyboard.
    const std::string id = WaitForReport(pid, opened, "idle", title, 10000);
    return id.empty() || !WaitForReportOf(pid, opened, "activated", id, 10000) ? std::string() : id;
  };
  const std::string dialog = chooseInContextMenu("Schatten.*", ".*Einstellungen.*", "^Objekt Schatten$");
  ASSERT_FALSE(dialog.empty()) << "\"Objekt-Schatten Einstellungen\" opens the shadow dialog\n" << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + dialog + " '" + step("8-shadow-dialog").string() +
                       "' 2>/dev/null");
  xdo("key Return");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("9-shadow"), [&] { return VisibleWindows(x.Display(), "^Objekt Schatten$").empty(); },
                            10000))
      << "OK closes the shadow dialog";

  // The same way to "Transparenz" > "Objekt-Transparenz Einstellungen".
  const std::string blendingDialog = chooseInContextMenu("Transparenz.*", ".*Einstellungen.*", "^Objekt-Transparenz$");
  ASSERT_FALSE(blendingDialog.empty()) << "\"Objekt-Transparenz Einstellungen\" opens the transparency dialog\n"
                                       << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + blendingDialog + " '" +
                       step("12-transparency-dialog").string() + "' 2>/dev/null");
  xdo("key Escape");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("13-closed"),
                            [&] { return VisibleWindows(x.Display(), "^Objekt-Transparenz$").empty(); }, 10000));

  // "Speichern": the side as left, the green shape back, the text gone and, after the
  // shadow dialog's OK, the red shape's shadow on.
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"");
  const auto save = FindSkinElement(index, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(toolbar && save);
  mark = TextMark(log_);
  ClickAt(x.Display(), toolbar->rect.topLeft() + save->rect.center());
  const std::string saveDialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Geloescht." + extension);
  mark = TextMark(log_);
  AnswerActiveFileDialog(x.Display(), named);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "hidden", saveDialog)) << "the save dialog did not take the name\n"
                                                                 << kv::test::ReadFile(log_);
  // A wait for the file: the program writes the archive whole and renames it into place,
  // so it is complete once it is there.
  const auto saving = std::chrono::steady_clock::now();
  while (!fs::exists(named) && ElapsedMs(saving) < 30000) ::usleep(50000);
  ASSERT_TRUE(fs::exists(named)) << "nothing saved\n" << kv::test::ReadFile(log_);
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->GetCurrentSheet(), nullptr);
    const auto& objects = saved->GetCurrentSheet()->GetObjectList();
    ASSERT_EQ(objects.size(), 2u) << "the two shapes stay, the text is gone";
    EXPECT_TRUE(objects[1]->IsShadowShown()) << "OK in the shadow dialog switched the shadow on";
  }

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// A side of the program's own form: a photo from the shipped photo album below a green
// shape and a red one with its shadow on, all in the category's project file.
std::string PhotoAndShapesProject(const CKVCategory& category, const CSize& side) {
  auto position = [](int left, int top, int right, int bottom) {
    return "<position left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" right=\"" +
           std::to_string(right) + "\" bottom=\"" + std::to_string(bottom) + "\" angle=\"0\"/>";
  };
  auto shape = [&](int id, unsigned long colour, int left, bool shadow) {
    return "<object borderWidth=\"0\" brushColor=\"" + std::to_string(colour) + "\" id=\"" + std::to_string(id) +
           "\" fill=\"true\" type=\"rectangle\">" + position(left, side.cy / 5, left + side.cx * 3 / 10, side.cy / 2) +
           "<shadow show=\"" + (shadow ? "true" : "false") +
           "\" custom=\"true\" distance=\"25\" angle=\"135\" opacity=\"75\" color=\"0\" size=\"10\"/></object>";
  };
  const CPrjType* type = category.GetPrjType();
  return "<XMLProject version=\"\" title=\"\"><SHEETS><SHEET unitId=\"0\"><PAGES><page><background color=\"16777215\"/>"
         "<objects><object id=\"0\" type=\"picture\">" +
         position(side.cx / 10, side.cy * 6 / 10, side.cx * 4 / 10, side.cy * 9 / 10) +
         "<properties><picture path=\"\\bilder\\sonnenuntergang.bmp\" relpath=\"true\"><operations/></picture>"
         "</properties></object>" +
         shape(1, 0x5CB421, side.cx / 10, false) + shape(2, 0x1C3CC8, side.cx * 6 / 10, true) +
         "</objects></page></PAGES></SHEET></SHEETS><project_type id=\"" + std::to_string(type->GetId()) + "\" name=\"" +
         type->GetName() + "\"/><category id=\"" + std::to_string(category.GetId()) + "\" name=\"" + category.GetName() +
         "\"/></XMLProject>";
}

// Dark pixels (selection handles) in the square of `radius` around `at`.
int DarkPixelsAround(const fs::path& picture, const QPoint& at, int radius) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x)
      if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 96) ++dark;
  return dark;
}

// A photo gets a shipped mat from the album pane's "Fotorahmen"; "Löschen" on it offers
// only "Rahmen entfernen", OK takes the mat alone, Ctrl+Z brings it back and Ctrl+Y takes it
// again. Two shapes are grouped with the alignment window, ungrouped and grouped again by
// Ctrl+Z. "Speichern", the program ended and started again, the file opened with "Öffnen":
// the mat, the shadow and the group are as left, in the file and on the screen.
TEST_F(AppProcess, AMatAGroupAndAShadowGoThroughDeletingUndoSavingAndOpeningAgain) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb red = qRgb(0xC8, 0x3C, 0x1C);
  std::string extension;
  fs::path project;
  int matRow = -1;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    CKVCategory* category = shipped.Categories().front();
    extension = category->GetPrjType()->GetProjectExtension();
    project = dir_ / ("Rahmen." + extension);
    const CSize side = category->CreateProject()->GetCurrentSheet()->GetSize();
    kv::test::WriteProjectFile(project, PhotoAndShapesProject(*category, side));
    // The row of the mats among the category's resource types in the editor's list.
    kv::SettingsStore settings(dir_ / "settings");
    CKVObjMgr objects(&settings, kv::test::BinDir() / "DefaultSettings.ini");
    ASSERT_TRUE(objects.LoadResTypes());
    std::vector<CResType*> types;
    category->GetUsedResTypes(types);
    int row = 0;
    for (CResType* type : types) {
      if (!type || type->GetId() == 13 || type->GetId() == 11) continue;
      if (type->GetId() == 2) matRow = row;
      ++row;
    }
  }
  ASSERT_GE(matRow, 0) << "the category offers no mats";
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const size_t editing = index.find("<wndgroup id=\"5\">");
  const auto categories = FindSkinElement(index, "<window id=\"1305\"", editing);
  const auto typeList = FindSkinElement(index, "<list id=\"1053\"", categories ? categories->at : 0);
  const auto items = FindSkinElement(index, "<window id=\"1306\"", editing);
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"", editing);
  const auto save = FindSkinElement(index, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(editing != std::string::npos && categories && typeList && items && toolbar && save);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("mat-group-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { kv::test::RunCommand("DISPLAY=" + display + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };

  pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  MoveAlignmentWindowAside(display);
  const QRect greenBox = WaitForColourBox(display, step("1-shown"), green, shown, 20000);
  ASSERT_TRUE(shown(greenBox)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const QRect redBox = ColourBox(step("1-shown"), red);
  ASSERT_TRUE(shown(redBox));
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  ASSERT_EQ(mainIds.size(), 1u);
  const auto mainRect = WindowRect(display, mainIds[0]);
  ASSERT_TRUE(mainRect);
  // The photo's frame lies below the green shape, as high as it and a third of its height
  // apart; the photo keeps its proportions inside: what is not white there.
  const QRect photoFrame = greenBox.translated(0, greenBox.height() * 4 / 3);
  QRect photoBox;
  {
    const QImage image = QImage(QString::fromStdString(step("1-shown").string())).convertToFormat(QImage::Format_RGB32);
    for (int y = photoFrame.top() + 2; y < photoFrame.bottom() - 1; ++y)
      for (int x = photoFrame.left() + 2; x < photoFrame.right() - 1; ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) photoBox |= QRect(x, y, 1, 1);
  }
  ASSERT_TRUE(shown(photoBox)) << "the photo is not shown";
  // The mat's wood-and-gold border where the photo's sky is: the top strip inside the
  // frame turns from blue and violet to gold.
  auto matShown = [&](const fs::path& picture, const QRect& photo) {
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    int gold = 0, all = 0;
    for (int y = photo.top() + 3; y <= photo.top() + 5; ++y)
      for (int x = photo.left() + photo.width() / 5; x <= photo.right() - photo.width() / 5; ++x, ++all)
        if (qRed(image.pixel(x, y)) > qBlue(image.pixel(x, y)) + 40) ++gold;
    return gold * 2 > all;
  };
  ASSERT_FALSE(matShown(step("1-shown"), photoBox)) << "the photo has no mat yet";
  // The shadow: grey beside the shape's right edge, where it falls at 135°.
  auto shadowShown = [](const fs::path& picture, const QRect& shape) {
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const QRgb beside = image.pixel(shape.right() + 3, shape.center().y());
    return qGray(beside) < 230 && std::abs(qRed(beside) - qBlue(beside)) < 20;
  };
  ASSERT_TRUE(shadowShown(step("1-shown"), redBox)) << "the red shape shows no shadow";

  // The photo selected, "Fotorahmen" in the editor's list of items, the first mat of its
  // album clicked: the photo has the mat.
  xdo("mousemove --sync " + at(photoBox.center()) + " click 1");
  const QPoint origin = mainRect->topLeft();
  ClickAt(display, origin + categories->rect.topLeft() + typeList->rect.topLeft() +
                       QPoint(typeList->rect.width() / 3, matRow * 22 + 11));
  // The first tile of the album: the first dark pixels (the gold and wood of the mats) in
  // the item window, left first.
  const QRect tiles = QRect(origin + items->rect.topLeft(), QSize(items->rect.width(), 400));
  QPoint tile(-1, -1);
  ASSERT_TRUE(WaitForScreen(display, step("2-mats"), [&] {
    const QImage image = QImage(QString::fromStdString(step("2-mats").string())).convertToFormat(QImage::Format_RGB32);
    for (int y = tiles.top(); y <= tiles.bottom() && tile.x() < 0; ++y)
      for (int x = tiles.left(); x <= tiles.right(); ++x)
        if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 150 && qRed(image.pixel(x, y)) > qBlue(image.pixel(x, y)) + 40) {
          tile = QPoint(x, y);
          break;
        }
    return tile.x() >= 0;
  }, 15000)) << "the mats of \"Fotorahmen\" are not shown";
  ClickAt(display, tile + QPoint(12, 12));
  ASSERT_TRUE(WaitForScreen(display, step("3-mat"), [&] { return matShown(step("3-mat"), photoBox); }, 10000))
      << "the mat is not put on the photo";

  // "Löschen" from the photo's context menu: "Entfernen" with only "Rahmen entfernen"
  // checked, "Passepartout entfernen" greyed (the photo has none).
  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + at(photoBox.center()) + " click 3");
  // The menu: the window whose items the log names, read once it is reported exposed.
  const auto entry = WaitForControlReport(log_, mark, "", "MenuItem", "Löschen.*", 10000, [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_TRUE(entry) << "a right click opens no context menu with \"Löschen\"\n" << kv::test::ReadFile(log_);
  const std::string menu = entry->window;
  ASSERT_TRUE(WaitForReportOf(pid, mark, "exposed", menu, 10000)) << kv::test::ReadFile(log_);
  const auto menuRect = WindowRect(display, menu);
  ASSERT_TRUE(menuRect);
  std::vector<int> lines;
  ASSERT_TRUE(WaitForScreen(display, step("4-menu"), [&] {
    lines = DarkMenuLines(step("4-menu"), *menuRect);
    return lines.size() >= 4;
  }, 10000));
  mark = TextMark(log_);
  ClickAt(display, menuRect->topLeft() + entry->rect.center());
  // "Entfernen" takes the keys once the program reports it active.
  const std::string remove = WaitForReport(pid, mark, "activated", "^Entfernen$", 10000);
  ASSERT_FALSE(remove.empty()) << "\"Löschen\" on a photo opens \"Entfernen\"\n" << kv::test::ReadFile(log_);
  const auto removeRect = WindowRect(display, remove);
  ASSERT_TRUE(removeRect);
  // The boxes at 14,7 / 14,34 / 14,46 of the dialog's 201 × 64 units: a check mark is dark.
  auto boxDark = [&](const fs::path& picture, int unitsY) {
    const double sx = removeRect->width() / 201.0, sy = removeRect->height() / 64.0;
    const QRect box(removeRect->left() + int(15 * sx), removeRect->top() + int(unitsY * sy),
                    int(8 * sx), int(8 * sy));
    return DarkPixelsAround(picture, box.center(), box.width() / 2 - 1);
  };
  int objectBox = 0, stencilBox = 0, frameBox = 0;
  EXPECT_TRUE(WaitForScreen(display, step("5-entfernen"), [&] {
    objectBox = boxDark(step("5-entfernen"), 10);
    stencilBox = boxDark(step("5-entfernen"), 35);
    frameBox = boxDark(step("5-entfernen"), 47);
    return frameBox > 3;
  }, 10000)) << "\"Rahmen entfernen\" is not checked";
  EXPECT_LE(objectBox, 1) << "\"Objekt entfernen\" is checked";
  EXPECT_LE(stencilBox, 1) << "\"Passepartout entfernen\" is checked";
  // Its label greyed (no dark pixel), that of "Rahmen entfernen" not.
  auto labelDark = [&](int unitsY) {
    const double sx = removeRect->width() / 201.0, sy = removeRect->height() / 64.0;
    const QImage image =
        QImage(QString::fromStdString(step("5-entfernen").string())).convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = removeRect->top() + int((unitsY - 3) * sy); y <= removeRect->top() + int((unitsY + 3) * sy); ++y)
      for (int x = removeRect->left() + int(28 * sx); x <= removeRect->left() + int(100 * sx); ++x)
        if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 96) ++dark;
    return dark;
  };
  EXPECT_EQ(labelDark(39), 0) << "\"Passepartout entfernen\" is not greyed";
  EXPECT_GT(labelDark(51), 10) << "\"Rahmen entfernen\" is greyed";
  mark = TextMark(log_);
  xdo("key Return");
  // The photo stays: the sky shows where the mat was (once the side has painted again).
  const auto skyShown = [&](const fs::path& picture) {
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const QRgb sky = image.pixel(photoBox.center().x(), photoBox.top() + 4);
    return qBlue(sky) > qRed(sky);
  };
  EXPECT_TRUE(WaitForScreen(display, step("6-removed"), [&] {
    return WindowGone(display, remove) && !matShown(step("6-removed"), photoBox) && skyShown(step("6-removed"));
  }, 10000));
  EXPECT_FALSE(matShown(step("6-removed"), photoBox)) << "OK does not take the mat";
  EXPECT_TRUE(skyShown(step("6-removed"))) << "the photo went with the mat";
  // The keyboard back with the main window (the program reports it active again), without
  // a click that would change the selection.
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", mainIds[0])) << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("7-undone"), [&] { return matShown(step("7-undone"), photoBox); }, 10000))
      << "Ctrl+Z does not bring the mat back";
  xdo("key ctrl+y");
  EXPECT_TRUE(WaitForScreen(display, step("8-redone"), [&] { return !matShown(step("8-redone"), photoBox); }, 10000))
      << "Ctrl+Y does not take the mat again";
  xdo("key ctrl+z");
  ASSERT_TRUE(WaitForScreen(display, step("9-mat-again"), [&] { return matShown(step("9-mat-again"), photoBox); }, 10000));

  // The two shapes selected (the red one with Shift), "Gruppieren" in the alignment window:
  // one group, its handles around both, so one in the middle above the gap between them.
  const QPoint gapTop((greenBox.right() + redBox.left()) / 2, greenBox.top());
  // Both selected show their handles at their corners.
  xdo("mousemove --sync " + at(greenBox.center()) + " click 1 mousemove --sync " + at(redBox.center()) +
      " keydown shift click 1 keyup shift");
  EXPECT_TRUE(WaitForScreen(display, step("10-selected"), [&] {
    return DarkPixelsAround(step("10-selected"), greenBox.topLeft(), 4) > 0 &&
           DarkPixelsAround(step("10-selected"), redBox.topLeft(), 4) > 0;
  }, 10000)) << "the click and the Shift click do not select both shapes";
  const QPoint alignment(1160, 813);
  mark = TextMark(log_);
  ClickAt(display, alignment + QPoint(31 + 13, 87 + 13));
  EXPECT_TRUE(WaitForScreen(display, step("10-grouped"), [&] { return DarkPixelsAround(step("10-grouped"), gapTop, 8) > 0; },
                            10000))
      << "\"Gruppieren\" makes no group of the two shapes";
  ClickAt(display, alignment + QPoint(59 + 13, 87 + 13));
  EXPECT_TRUE(WaitForScreen(display, step("11-ungrouped"), [&] { return DarkPixelsAround(step("11-ungrouped"), gapTop, 8) == 0; },
                            10000))
      << "\"Gruppierung aufheben\" leaves the group";
  // The clicks in the alignment window left the keyboard with the main window: no other
  // window became active.
  EXPECT_EQ(WaitForReport(pid, mark, "activated", ".*", 0), "") << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("12-group-again"), [&] { return DarkPixelsAround(step("12-group-again"), gapTop, 8) > 0; },
                            10000))
      << "Ctrl+Z does not give the group back";

  // Nothing selected (a click on the empty desk), the side as it is left; "Speichern".
  xdo("mousemove --sync " + at(QPoint(redBox.right() + 60, redBox.bottom() + 200)) + " click 1");
  ASSERT_TRUE(WaitForScreen(display, step("13-left"), [&] { return DarkPixelsAround(step("13-left"), gapTop, 8) == 0; }, 10000));
  const fs::file_time_type written = fs::last_write_time(project);
  mark = TextMark(log_);
  ClickAt(display, origin + toolbar->rect.topLeft() + save->rect.center());
  fs::path saved = project;
  // Once the program reports the click handled, a save dialog it opened has been shown.
  ASSERT_FALSE(WaitForReport(pid, mark, "idle", ".*", 20000).empty()) << kv::test::ReadFile(log_);
  if (!WaitForReport(pid, mark, "shown", "^Speichern unter$", 0).empty()) {
    ASSERT_FALSE(WaitForReport(pid, mark, "activated", "^Speichern unter$").empty()) << kv::test::ReadFile(log_);
    saved = dir_ / ("Gespeichert." + extension);
    AnswerActiveFileDialog(display, saved);
  }
  ASSERT_TRUE(WaitForScreen(display, step("14-saved"), [&] {
    std::error_code ec;
    return fs::exists(saved) && (saved != project || fs::last_write_time(project, ec) != written);
  }, 15000)) << "nothing saved";
  // The program writes the archive whole and renames it into place: it is complete now.
  const std::string xml = kv::test::EntryOf(saved, "index.xml");
  EXPECT_NE(xml.find("<frame path=\"\\bilder\\gold.bmp\""), std::string::npos) << "the mat is not saved\n" << xml;
  EXPECT_NE(xml.find("type=\"group\""), std::string::npos) << "the group is not saved\n" << xml;
  EXPECT_NE(xml.find("<shadow show=\"true\""), std::string::npos) << "the shadow is not saved\n" << xml;
  ::kill(pid, SIGTERM);
  auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);

  // Started again: the main screen's file menu, "Öffnen...", the saved file.
  SelectionSkin selection;
  ASSERT_TRUE(selection.Read());
  fs::remove(log_);
  pid = Start({"-log"}, "kolvane-2.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForReport(pid, 0, "exposed", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  const std::vector<std::string> mainAgain = VisibleWindows(display, "Kolvane Lunavel 2008$");
  ASSERT_EQ(mainAgain.size(), 1u);
  const auto again = WindowRect(display, mainAgain[0]);
  ASSERT_TRUE(again);
  ASSERT_EQ(OpenFromFileMenu(pid, display, again->topLeft() + selection.fileMenu->rect.center(), step("15-file-menu"), saved), "");
  MoveAlignmentWindowAside(display);
  // The side as it was left, at the zoom of a project opened in the window as it is now:
  // the photo with its mat, the shapes and the red one's shadow.
  const QRect greenAgain = WaitForColourBox(display, step("16-reopened"), green, shown, 30000);
  ASSERT_TRUE(shown(greenAgain)) << "the side is not shown\n" << kv::test::ReadFile(log_);
  const QRect redAgain = ColourBox(step("16-reopened"), red);
  const double scale = double(greenAgain.height()) / greenBox.height();
  EXPECT_NEAR(redAgain.left() - greenAgain.left(), (redBox.left() - greenBox.left()) * scale, 3);
  EXPECT_NEAR(redAgain.height(), redBox.height() * scale, 3);
  const QRect photoAgain(greenAgain.topLeft() + (photoBox.topLeft() - greenBox.topLeft()) * scale, photoBox.size() * scale);
  EXPECT_TRUE(matShown(step("16-reopened"), photoAgain)) << "the reopened photo has no mat";
  EXPECT_TRUE(shadowShown(step("16-reopened"), redAgain)) << "the reopened red shape has no shadow";
  const QPoint gapAgain((greenAgain.right() + redAgain.left()) / 2, greenAgain.top());
  // The shapes are one group: a click on the green one selects both.
  xdo("mousemove --sync " + at(greenAgain.center()) + " click 1");
  EXPECT_TRUE(WaitForScreen(display, step("17-group"), [&] { return DarkPixelsAround(step("17-group"), gapAgain, 8) > 0; },
                            10000))
      << "the reopened shapes are no group";

  ::kill(pid, SIGTERM);
  code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// ---- leafing through a book ------------------------------------------------------------

// A book from the shipped template opens "Buch-Vorschau" from the button beside the page
// buttons; "Zur Nächsten Seite" turns the leaf in frames that differ from both still
// spreads, "Vollbild" fills the screen and comes back, and a double-click on the left
// side of the second spread closes the dialog with that side in the editor, one undo
// step away from the side shown before. Without a sound server the turn is silent and
// shows no message.
TEST_F(AppProcess, ABookLeafedThroughOpensTheDoubleClickedSideAsOneUndoStep) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  env_["PULSE_SERVER"] = "unix:/nonexistent/kv-no-sound-server";
  const std::string display = x_->Display();
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const size_t group = index.find("<wndgroup id=\"5\"");
  const auto lower =
      group != std::string::npos ? FindSkinElement(index, "<window id=\"1047\"", group) : std::nullopt;
  const auto button = lower ? FindSkinElement(index, "<textbmpbutton id=\"2253\"", lower->at) : std::nullopt;
  ASSERT_TRUE(button) << "no button 2253 in the lower toolbar of project editing";

  // Every side a square of its own colour.
  const auto colourOf = [](int side) { return qRgb(30 + 60 * (side % 4), 200 - 50 * (side % 4), 40 + 50 * (side / 4)); };
  std::string extension;
  fs::path file;
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> made = FourPageBook(shipped, &extension);
    ASSERT_NE(made, nullptr) << "the data are staged by the build target kv_data";
    ASSERT_GE(made->GetSheetCount(), 4);
    for (int s = 0; s < made->GetSheetCount(); ++s) {
      CXmlSheet* sheet = made->GetSheet(s);
      const CSize size = sheet->GetSize();
      auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 4, size.cx / 2, size.cy / 2));
      square->SetFill(true);
      const QRgb c = colourOf(s);
      square->SetFillColor(RGB(qRed(c), qGreen(c), qBlue(c)));
      square->SetBorderWidth(0);
      ASSERT_TRUE(sheet->AddObject(std::move(square), true));
    }
    file = (dir_ / "Blaettern").string() + "." + extension;
    ASSERT_TRUE(made->SaveAs(file.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("book-viewer-" + name + ".png"); };
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };

  const pid_t pid = Start({"-log", file.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("0-editor"), colourOf(0), shown, 20000)));
  const std::vector<std::string> before = VisibleWindows(display, ".*");

  // The lower toolbar keeps its place from the left and its distance from the bottom.
  const auto main = FindSkinElement(index, "<mainwnd");
  ASSERT_TRUE(main);
  const QPoint at(window->x + button->rect.center().x(),
                  window->y + window->height - (main->rect.height() - lower->rect.top()) + button->rect.center().y());
  size_t mark = TextMark(log_);
  ClickAt(display, at);
  // The dialog takes clicks once its loop runs and the X server has mapped it.
  const std::string dialog = WaitForReport(pid, mark, "idle", "^Buch-Vorschau$", 10000);
  ASSERT_FALSE(dialog.empty()) << "\"Buch-Vorschau\" did not open\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "exposed", dialog, 10000)) << kv::test::ReadFile(log_);
  const auto dialogRect = WindowRect(display, dialog);
  ASSERT_TRUE(dialogRect);
  // The frame lies on the placeholder at (7, 7) dialog units; the toolbar's fifth place
  // is "Zur Nächsten Seite", the fifteenth "Vollbild".
  const CRect place = kv::MapDialogUnits(CRect(7, 7, 428, 347), kv::DialogBaseUnits("MS Shell Dlg", 8));
  const QPoint frame = dialogRect->topLeft() + QPoint(place.left, place.top);
  const QPoint next = frame + QPoint(75, 13), fullScreen = frame + QPoint(386, 13);
  // Pictures of the dialog alone: quick enough to catch a turn of 0.4 s.
  const auto grabDialog = [&](const fs::path& to) {
    kv::test::RunCommand("DISPLAY=" + display + " import -window " + dialog + " '" + to.string() + "' 2>/dev/null");
  };
  grabDialog(shot("1-cover"));

  // Grabs while the leaf turns, started just before the click; a file tells when the last
  // is written.
  const fs::path grabbed = dir_ / "turn-grabs-done";
  const std::string grabs = "(for i in 1 2 3 4 5 6 7 8 9 10; do DISPLAY=" + display + " import -window " + dialog + " '" +
                            (artefacts / "book-viewer-turn-").string() + "'$i.png; done; touch '" + grabbed.string() +
                            "') >/dev/null 2>&1 &";
  kv::test::RunCommand(grabs);
  // The leaf turns within the click's handling: once the program reports the click
  // handled, the next spread stands.
  mark = TextMark(log_);
  ClickAt(display, next);
  ASSERT_FALSE(WaitForReport(pid, mark, "idle", ".*", 20000).empty()) << kv::test::ReadFile(log_);
  grabDialog(shot("2-spread"));
  const auto differs = [](const fs::path& a, const fs::path& b) {
    const std::string said = kv::test::RunCommand("compare -metric AE '" + a.string() + "' '" + b.string() +
                                                  "' null: 2>&1");
    return std::atol(said.c_str()) > 200;
  };
  EXPECT_TRUE(differs(shot("1-cover"), shot("2-spread"))) << "the next spread looks like the cover";
  // A wait for the grabs' files.
  for (const auto since = std::chrono::steady_clock::now(); !fs::exists(grabbed) && ElapsedMs(since) < 60000;)
    ::usleep(100000);
  int turning = 0;
  for (int i = 1; i <= 10; ++i) {
    const fs::path grab = artefacts / ("book-viewer-turn-" + std::to_string(i) + ".png");
    if (fs::exists(grab) && differs(grab, shot("1-cover")) && differs(grab, shot("2-spread"))) ++turning;
  }
  EXPECT_GT(turning, 0) << "no grab caught the leaf turning";
  // "Schließen" below the spread, read here so that its absence in full screen counts.
  const bool ocr = HaveOcr();
  if (ocr)
    EXPECT_TRUE(WaitForWindowWords(display, dialog, shot("2-words"), {"Schließen"}).count("Schließen"))
        << "OCR does not read \"Schließen\"";

  // Full screen and back.
  ClickAt(display, fullScreen);
  EXPECT_TRUE(WaitForScreen(display, shot("3-full"), [&] {
    const auto r = WindowRect(display, dialog);
    return r && r->width() >= 1280;
  }, 5000)) << "the dialog did not fill the screen";
  // The button now says how to leave full screen, the status bar tells the second spread,
  // and "Schließen" is gone with the dialog's bottom line.
  if (const auto full = WindowRect(display, dialog); ocr && full) {
    const QRect button(full->x() + 385, full->y() + 1, 110, 18);
    const QRect indicator(full->x() + full->width() / 2 + 4, full->y() + full->height() - 16, 240, 16);
    const std::string close = "schließen";
    std::string label, pane;
    EXPECT_TRUE(WaitForScreen(display, shot("3-words"), [&] {
      label = ReadScreenLine(shot("3-words"), button);
      pane = ReadScreenLine(shot("3-words"), indicator);
      return label.find(close) != std::string::npos && pane == "Seite2/3";
    }, 30000)) << "the button reads \"" << label << "\", the status bar \"" << pane << "\"";
    // The screen font is small for OCR: two letters of "Vollbild" may come out wrong.
    std::string rest = label.find(close) == std::string::npos ? label : label.substr(label.find(close) + close.size());
    std::erase_if(rest, [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); });
    EXPECT_LE(EditDistance(rest, "Vollbild"), 2u) << "the button reads \"" << label << "\"";
    EXPECT_EQ(ReadScreenWords(shot("3-words"), *full).count("Schließen"), 0u) << "\"Schließen\" shows in full screen";
  }
  if (const auto full = WindowRect(display, dialog)) ClickAt(display, full->topLeft() + QPoint(386, 13));
  EXPECT_TRUE(WaitForScreen(display, shot("4-back"), [&] {
    const auto r = WindowRect(display, dialog);
    return r && r->width() < 1280;
  }, 5000)) << "the dialog did not come back from full screen";

  // A double-click just left of the spine picks side 1.
  const auto back = WindowRect(display, dialog);
  ASSERT_TRUE(back);
  const QPoint frameNow = back->topLeft() + QPoint(place.left, place.top);
  mark = TextMark(log_);
  DoubleClickAt(display, frameNow + QPoint(place.Width() / 2 - 30, place.Height() / 2));
  EXPECT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "the double-click did not close the dialog";
  EXPECT_TRUE(shown(WaitForColourBox(display, shot("5-side"), colourOf(1), shown, 10000)))
      << "the editor does not show the chosen side";
  const auto undo = EditToolbarButton(3004);
  ASSERT_TRUE(undo);
  ClickAt(display, *undo);
  EXPECT_TRUE(shown(WaitForColourBox(display, shot("6-undone"), colourOf(0), shown, 10000)))
      << "one undo does not bring the former side back";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// A double click on a table opens "Tabellen-Eigenschaften"; a text typed into a cell shows
// on the side after OK, and one Ctrl+Z takes it away again.
TEST_F(AppProcess, ATablesDialogChangesTheTableOnTheSideAndOneUndoTakesItBack) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Tabelle.kvp";
  CSize side;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    side = sheet->GetSize();
    // A green marker in the top left quarter shows where the side is and its scale.
    auto rect = std::make_unique<CDrawRect>(CRect(side.cx / 10, side.cy / 10, side.cx * 3 / 10, side.cy * 3 / 10));
    rect->SetFill(true);
    rect->SetFillColor(RGB(0x21, 0xB4, 0x5C));
    rect->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(rect), true));
    auto table = std::make_unique<CDrawTable>(CRect(side.cx / 10, side.cy / 2, side.cx * 9 / 10, side.cy * 8 / 10), 2, 2);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) table->GetContent()->GetCell(r, c)->SetText("");
    ASSERT_TRUE(sheet->AddObject(std::move(table), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  MoveAlignmentWindowAside(x.Display());
  const QRect box = WaitForColourBox(x.Display(), artefacts / "table.png", fill, shown, 20000);
  ASSERT_TRUE(shown(box)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const auto xdo = [&x](const std::string& what) { kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  const double scale = box.width() / (side.cx * 0.2);
  const auto screen = [&](double fx, double fy) {
    return box.topLeft() + QPoint(int((fx - 0.1) * side.cx * scale), int((fy - 0.1) * side.cy * scale));
  };
  // The table's upper left cell, clear of the selection's handles.
  const QRect cell(screen(0.1, 0.5) + QPoint(8, 8), screen(0.5, 0.65) - QPoint(8, 8));
  const auto cellImage = [&](const std::string& name) {
    const fs::path shot = artefacts / ("table-" + name + ".png");
    GrabScreen(x.Display(), shot.string());
    return QImage(QString::fromStdString(shot.string())).copy(cell);
  };
  const QImage empty = cellImage("empty");
  const auto alive = [pid] { return ::kill(pid, 0) == 0; };
  // A part of the screen until it shows what is wanted: the X server shows what the program
  // drew once it has read its requests, and the part of the side a closed dialog covered
  // once the main window has drawn it again on the server's expose event, which the
  // program does not report: a poll of the screen until two pictures in a row show it.
  // The last picture.
  const auto waitForPart = [&](const std::function<QImage()>& grab, const std::function<bool(const QImage&)>& wanted) {
    QImage now = grab(), before;
    for (const auto since = std::chrono::steady_clock::now(); ElapsedMs(since) < 10000; now = grab()) {
      if (wanted(now) && now == before) break;
      before = now;
      ::usleep(100000);
    }
    return now;
  };

  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + at(screen(0.3, 0.57)) + " click --repeat 2 --delay 0 1");
  // The dialog takes clicks once its loop runs, keys once it is active.
  const std::string dialog = WaitForWindowReport(log_, mark, "idle", "^Tabellen-Eigenschaften$", 20000, alive);
  ASSERT_FALSE(dialog.empty()) << "a double click on the table opens its dialog\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", dialog)) << kv::test::ReadFile(log_);
  const auto dialogRect = WindowRect(x.Display(), dialog);
  ASSERT_TRUE(dialogRect.has_value());
  // The grid's first cell lies just right of and below its headers; the keys follow once
  // the program reports the click handled (the cell's editor open), in their order.
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(dialogRect->topLeft() + QPoint(40, 40)) + " click 1");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  xdo("type --delay 40 'Tabelle'");
  xdo("key Return");
  GrabScreen(x.Display(), (artefacts / "table-dialog.png").string());
  // Return stored the text and enabled OK: from the grid on to the cell text, then to OK.
  mark = TextMark(log_);
  xdo("key Tab Tab space");
  ASSERT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "OK closes the dialog";
  const QImage typed = waitForPart([&] { return cellImage("typed"); }, [&](const QImage& now) { return now != empty; });
  EXPECT_NE(typed, empty) << "the typed text shows in the table";

  // Ctrl+Z once the program reports the main window active again (it has the keyboard).
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "Kolvane Lunavel 2008$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  const QImage undone = waitForPart([&] { return cellImage("undone"); }, [&](const QImage& now) { return now == empty; });
  EXPECT_EQ(undone, empty) << "one undo takes the text away";

  // The table tool of the drawing tools: a table dragged out on the empty upper right,
  // two columns and two rows asked first, then the table's dialog.
  const std::string tools = ShownWindowOfSize(x.Display(), QSize(88, 200));
  ASSERT_FALSE(tools.empty()) << "the drawing tools are shown";
  const auto toolsRect = WindowRect(x.Display(), tools);
  ASSERT_TRUE(toolsRect.has_value());
  const QRect area(screen(0.55, 0.12), screen(0.9, 0.35));
  const auto areaImage = [&](const std::string& name) {
    const fs::path shot = artefacts / ("table-tool-" + name + ".png");
    GrabScreen(x.Display(), shot.string());
    return QImage(QString::fromStdString(shot.string())).copy(area.adjusted(-12, -12, 12, 12));
  };
  const QImage blank = areaImage("blank");
  // The drag starts once the program reports the click on the tool handled.
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(toolsRect->topLeft() + QPoint(16, 72)) + " click 1");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", 20000, alive).empty()) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(area.topLeft()) + " mousedown 1");
  for (int step = 1; step <= 5; ++step)
    xdo("mousemove --sync " + at(area.topLeft() + (area.bottomRight() - area.topLeft()) * step / 5));
  mark = TextMark(log_);
  xdo("mouseup 1");
  // Keys go as the user presses them, to the window with the keyboard focus, once the
  // program reports that window active.
  const std::string ask = WaitForWindowReport(log_, mark, "activated", "^Tabellen-Eigenschaften$", 20000, alive);
  ASSERT_FALSE(ask.empty()) << "the table tool asks the columns and rows\n" << kv::test::ReadFile(log_);
  const auto askRect = WindowRect(x.Display(), ask);
  ASSERT_TRUE(askRect.has_value());
  EXPECT_LT(askRect->width(), 400) << "first the small question of columns and rows";
  mark = TextMark(log_);
  xdo("key Escape");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", 20000, alive).empty()) << kv::test::ReadFile(log_);
  EXPECT_FALSE(VisibleWindows(x.Display(), "^Tabellen-Eigenschaften$").empty()) << "Escape leaves the question open";
  mark = TextMark(log_);
  xdo("key Return");
  const std::string properties = WaitForWindowReport(log_, mark, "activated", "^Tabellen-Eigenschaften$", 20000, alive);
  ASSERT_FALSE(properties.empty()) << "the new table's dialog follows\n" << kv::test::ReadFile(log_);
  EXPECT_NE(properties, ask);
  GrabScreen(x.Display(), (artefacts / "table-tool-dialog.png").string());
  // A cell chosen in the grid, "Eigenschaften" opens its sheet; Escape as the user presses
  // it (to the window with the keyboard focus) closes the sheet and leaves the dialog open.
  const auto propertiesRect = WindowRect(x.Display(), properties);
  ASSERT_TRUE(propertiesRect.has_value());
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(propertiesRect->topLeft() + QPoint(40, 40)) + " click 1");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  const CRect cellButton = kv::MapDialogUnits(CRect(287, 130, 397, 144), kv::DialogBaseUnits("MS Sans Serif", 8));
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(propertiesRect->topLeft() + QPoint(cellButton.CenterPoint().x, cellButton.CenterPoint().y)) +
      " click 1");
  const std::string cells = WaitForWindowReport(log_, mark, "activated", "^Zellen Eigenschaften$", 20000, alive);
  ASSERT_FALSE(cells.empty()) << "\"Eigenschaften\" of the chosen cell opens the cells' sheet\n" << kv::test::ReadFile(log_);
  GrabScreen(x.Display(), (artefacts / "table-cells-sheet.png").string());
  mark = TextMark(log_);
  xdo("key Escape");
  EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Zellen Eigenschaften$", 20000, alive).empty())
      << "Escape closes the cells' sheet\n" << kv::test::ReadFile(log_);
  EXPECT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << "the table's dialog takes the keyboard back\n" << kv::test::ReadFile(log_);
  EXPECT_FALSE(VisibleWindows(x.Display(), "^Tabellen-Eigenschaften$").empty()) << "the table's dialog stays open";
  mark = TextMark(log_);
  xdo("key Escape");
  EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << "Escape closes the table's dialog\n" << kv::test::ReadFile(log_);
  EXPECT_NE(waitForPart([&] { return areaImage("drawn"); }, [&](const QImage& now) { return now != blank; }), blank)
      << "the new table stands on the side";
  // Ctrl+Z once the program reports the main window active again (it has the keyboard).
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "Kolvane Lunavel 2008$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  const QImage gone = waitForPart([&] { return areaImage("undone"); }, [&](const QImage& now) { return now == blank; });
  EXPECT_EQ(gone, blank) << "one undo takes the new table away";
}

// ---- retouching a photo of the card ------------------------------------------------------

// A project of the first shipped category whose first side holds one photo of a single
// colour, saved to `path`; false when it cannot be made.
bool SaveProjectWithPhoto(const fs::path& path, const fs::path& photo, QRgb colour) {
  QImage picture(240, 180, QImage::Format_RGB32);
  picture.fill(colour);
  if (!picture.save(QString::fromStdString(photo.string()))) return false;
  kv::test::ShippedTypes shipped;
  if (shipped.Categories().empty()) return false;
  std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
  CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
  if (!sheet) return false;
  const CSize size = sheet->GetSize();
  auto object = std::make_unique<CDrawPicture>(CRect(size.cx / 5, size.cy / 5, size.cx / 2, size.cy / 2),
                                               std::make_unique<CPictureKVObj>(photo.string()));
  if (!sheet->AddObject(std::move(object), true)) return false;
  return made->SaveAs(path.string(), false, false);
}

// The card's photo selected, "Bearbeiten" → "Foto-Effekte", "Helligkeit" with the strength
// slider dragged to the right, "Übernehmen", "Zurück" and "Ja": the side shows the photo
// brighter; Ctrl+Z gives back the old photo and Ctrl+Y the bright one; saved from the main
// screen's save question and opened again, the photo is as bright.
TEST_F(AppProcess, APhotoBrightenedInPictureEditingShowsOnTheSideIsUndoneAndSurvivesSaving) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveProjectWithPhoto(project, dir_ / "foto.png", kPhoto)) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("photo-effects-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { kv::test::RunCommand("DISPLAY=" + display + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect photo = WaitForColourBox(display, step("1-editing"), kPhoto, large, 30000);
  ASSERT_TRUE(large(photo)) << "the photo is not shown\n" << kv::test::ReadFile(log_);
  // Each input once the program reports the one before handled ("idle": all it set off is
  // done).
  size_t input = TextMark(log_);
  const auto handled = [&] {
    const bool done = !WaitForReport(pid, input, "idle", "Kolvane Lunavel 2008$", 10000).empty();
    input = TextMark(log_);
    return done;
  };
  // Selected, then the edit menu's "Foto-Effekte".
  xdo("mousemove --sync " + at(photo.center()) + " click 1");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  const QPoint editMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1219\"")->rect.center();
  const size_t editing = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, editMenu, "Foto-Effekte")) << "no \"Foto-Effekte\" in the menu";
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group")) << kv::test::ReadFile(log_);
  // The effect pane lies below the toolbar; its controls under the list keep their distance
  // to the window's bottom.
  const int grown = window->height - 768;
  const QPoint pane = origin + QPoint(0, 78);
  ClickAt(display, pane + QPoint(60, 8 + 11));  // "Helligkeit", the first effect
  ASSERT_TRUE(WaitForScreen(display, step("3-effect"), [] { return true; }, 5000));
  // The thumb stands at the effect's strength 20 of -100 to 100; dragged 12 pixels right.
  const QPoint thumb = pane + QPoint(8 + 194 * 120 / 200 + 5, 518 + grown + 9);
  std::string drag = "mousemove --sync " + at(thumb) + " mousedown 1";
  for (int dx = 3; dx <= 12; dx += 3) drag += " mousemove --sync " + at(thumb + QPoint(dx, 0));
  input = TextMark(log_);
  xdo(drag + " mouseup 1");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  // The preview in the middle of the photo view: brighter than the photo.
  // The photo view lies between the toolbar and the effect strip (82 pixels high).
  const QPoint viewMiddle = origin + QPoint(220 + (window->width - 220) / 2, 78 + (window->height - 160) / 2);
  QRgb bright = 0;
  auto isBrighter = [&](QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c) > qRed(kPhoto) + qGreen(kPhoto) + qBlue(kPhoto) + 60 &&
           (c & 0xFFFFFF) != 0xFFFFFF;
  };
  // The drag's steps are previewed one after the other, each drawn in its turn, so the
  // colour counts once it has stayed the same for a second and a half.
  QRgb seen = 0;
  auto seenSince = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForScreen(display, step("4-strength"), [&] {
    const QRgb now = QImage(QString::fromStdString(step("4-strength").string())).pixel(viewMiddle);
    if (now != seen) seenSince = std::chrono::steady_clock::now();
    seen = now;
    bright = now;
    return isBrighter(now) && ElapsedMs(seenSince) >= 1500;
  }, 20000)) << "the photo view shows no brighter preview";
  const QRect preview = ColourBox(step("4-strength"), bright);
  input = TextMark(log_);
  ClickAt(display, pane + QPoint(110, 600 + grown + 12));  // "Übernehmen"
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  // "Historie" lists the start and the effect just committed.
  const std::string history = WaitForReport(pid, editing, "exposed", "^Historie$", 10000);
  ASSERT_FALSE(history.empty()) << kv::test::ReadFile(log_);
  // The first line is the start; the current step below it is light on dark, which the
  // reader misses: it reads an inverted copy for that.
  const auto historyRect = WindowRect(display, history);
  ASSERT_TRUE(historyRect.has_value());
  std::string firstLine;
  std::map<std::string, QPoint> currentWords;
  auto listsSteps = [&] { return firstLine.find("OriginalFoto") != std::string::npos && currentWords.count("Helligkeit"); };
  WaitForScreen(display, step("4-history"), [&] {
    firstLine = ReadScreenLine(step("4-history"), QRect(historyRect->topLeft(), QSize(historyRect->width(), 15)));
    QImage inverted(QString::fromStdString(step("4-history").string()));
    inverted.invertPixels();
    if (inverted.save(QString::fromStdString(step("4-history-inverted").string())))
      currentWords = ReadScreenWords(step("4-history-inverted"), *historyRect);
    return listsSteps();
  }, 15000);
  EXPECT_TRUE(listsSteps()) << "\"Historie\" does not read \"Original Foto\" and \"Helligkeit\": " << firstLine;
  input = TextMark(log_);
  ClickAt(display, pane + QPoint(110, 632 + grown + 12));  // "Zurück"
  // Return once the program reports the question active (it has the keyboard).
  const std::string question = WaitForNewReport(pid, input, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(question.empty()) << "leaving asks whether the photo is to be replaced\n" << kv::test::ReadFile(log_);
  const size_t answered = TextMark(log_);
  xdo("key Return");
  ASSERT_TRUE(WaitForReportOf(pid, answered, "hidden", question)) << kv::test::ReadFile(log_);
  // Project editing again, the side at its best view with the bright photo.
  auto onTheSide = [&](const QRect& box) { return large(box) && box.width() < preview.width() * 3 / 4; };
  const QRect shownBright = WaitForColourBox(display, step("5-back"), bright, onTheSide, 20000);
  ASSERT_TRUE(onTheSide(shownBright)) << "the side does not show the brightened photo\n" << kv::test::ReadFile(log_);

  // The main window active again since the question went, a click on the photo; Ctrl+Z
  // and Ctrl+Y.
  ASSERT_FALSE(WaitForReport(pid, answered, "activated", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(shownBright.center() + QPoint(shownBright.width() / 4, 0)) + " click 1 key ctrl+z");
  EXPECT_EQ(WaitForColourBox(display, step("6-undone"), kPhoto, large, 10000), shownBright)
      << "Ctrl+Z does not give back the photo as it was";
  xdo("key ctrl+y");
  EXPECT_EQ(WaitForColourBox(display, step("7-redone"), bright, large, 10000), shownBright)
      << "Ctrl+Y does not bring the bright photo back";

  // Saved through the main screen's save question; opened again, the photo is as bright.
  const size_t leaving = TextMark(log_);
  ClickAt(display, origin + skin.navType->rect.center());
  const std::string save = WaitForNewReport(pid, leaving, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(save.empty()) << "no save question\n" << kv::test::ReadFile(log_);
  const size_t saving = TextMark(log_);
  xdo("key Return");
  const std::string saveDialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / "Helle Karte.kvp";
  AnswerActiveFileDialog(display, saved);
  const std::string index = "unzip -p '" + saved.string() + "' index.xml 2>/dev/null";
  EXPECT_TRUE(WaitForScreen(display, step("8-saved"),
                            [&] { return kv::test::RunCommand(index).find("Helligkeit") != std::string::npos; }))
      << "the saved project does not hold the effect";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());

  const pid_t again = Start({"-log", saved.string()}, "kolvane-again.txt");
  ASSERT_TRUE(WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; }, 60000));
  const QRect reopened = WaitForColourBox(display, step("9-reopened"), bright, large, 60000);
  EXPECT_TRUE(large(reopened)) << "the reopened project does not show the bright photo";
  ::kill(again, SIGTERM);
  const auto code = Finish(again, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// A right click on the empty side offers "Hintergrund bearbeiten", which says that the
// side has no background picture. The photo of the card in picture editing: the crop
// tool's handle dragged from the
// photo's lower right corner to its middle and "Übernehmen" leave the upper left quarter;
// a stroke of the pencil darkens a band of it; "Datei" → "Speichern als..." writes the
// retouched picture to a file that reads back at that size with the band.
TEST_F(AppProcess, APhotoCroppedAndPaintedInPictureEditingIsSavedAsAPictureFile) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveProjectWithPhoto(project, dir_ / "foto.png", kPhoto)) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("photo-tools-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { kv::test::RunCommand("DISPLAY=" + display + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  // Small steps with pauses, as a hand moves: moves queued together reach the program as one.
  auto drag = [&](QPoint from, QPoint to) {
    std::string moves = "mousemove --sync " + at(from) + " mousedown 1";
    for (int i = 1; i <= 16; ++i) moves += " mousemove --sync " + at(from + (to - from) * i / 16) + " sleep 0.05";
    xdo(moves + " mouseup 1");
  };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect photo = WaitForColourBox(display, step("1-editing"), kPhoto, large, 30000);
  ASSERT_TRUE(large(photo)) << "the photo is not shown\n" << kv::test::ReadFile(log_);
  // A right click beside the photo offers "Hintergrund bearbeiten"; the card's side has no
  // background picture, which the program says.
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  const size_t clicked = TextMark(log_);
  xdo("mousemove --sync " + at(photo.bottomRight() + QPoint(photo.width() / 2, 10)) + " click 3");
  const auto background = WaitForControl(pid, display, clicked, "", "Hintergrund.*", "MenuItem", 10000);
  ASSERT_TRUE(background) << "the menu of the empty side lacks \"Hintergrund bearbeiten\"\n" << kv::test::ReadFile(log_);
  const size_t chosen = TextMark(log_);
  ClickAt(display, *background);
  const std::string noPicture = WaitForNewReport(pid, chosen, "activated", "^Kolvane Lunavel 2008$", mainIds, 10000);
  ASSERT_FALSE(noPicture.empty()) << "no word on the missing background picture\n" << kv::test::ReadFile(log_);
  EXPECT_TRUE(WaitForWindowWords(display, noPicture, step("2-no-background"), {"Hintergrund"}).count("Hintergrund"));
  // Each input once the program reports the one before handled ("idle": all it set off is
  // done).
  size_t input = TextMark(log_);
  const auto handled = [&] {
    const bool done = !WaitForReport(pid, input, "idle", "Kolvane Lunavel 2008$", 10000).empty();
    input = TextMark(log_);
    return done;
  };
  // The message has the keyboard since the program reported it active.
  xdo("key Return");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);

  xdo("mousemove --sync " + at(photo.center()) + " click 1");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  const QPoint editMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1219\"")->rect.center();
  ASSERT_TRUE(ChooseMenuItem(pid, display, editMenu, "Foto-Effekte")) << "no \"Foto-Effekte\" in the menu";
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group")) << kv::test::ReadFile(log_);
  const int grown = window->height - 768;
  const QPoint pane = origin + QPoint(0, 78);

  // The photo tools' window (88 x 116) opens with picture editing; it is known by its size:
  // a poll of the X server for it.
  std::string tools;
  for (const auto start = std::chrono::steady_clock::now();
       (tools = ShownWindowOfSize(display, QSize(88, 116))).empty() && ElapsedMs(start) < 10000;)
    ::usleep(50000);
  ASSERT_FALSE(tools.empty()) << DescribeWindows(display);
  const QPoint toolsAt = WindowRect(display, tools)->topLeft();
  // The photo in the view, before anything is chosen: the first effect's preview is
  // brighter, so the whole picture is the box that is not the grey around it.
  const QRgb kAround = qRgb(197, 196, 195);
  QRect whole;
  const QRect viewArea(origin + QPoint(220, 78), QSize(window->width - 220, window->height - 160));
  ASSERT_TRUE(WaitForScreen(display, step("3-view"), [&] {
    const QImage shot(QString::fromStdString(step("3-view").string()));
    const QRgb middle = shot.pixel(viewArea.center());
    // Not yet the grey around the photo, nor the white page of project editing that a
    // slow repaint may still show.
    if ((middle & 0xFFFFFF) == (kAround & 0xFFFFFF) || qGray(middle) > 240) return false;
    whole = ColourBox(step("3-view"), middle, viewArea);
    return large(whole);
  }, 20000)) << "the photo view shows no photo";

  // "Zuschneiden", the lower right handle to the middle, "Übernehmen".
  input = TextMark(log_);
  ClickAt(display, toolsAt + QPoint(44, 100));
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  // The region around the photo: an outline of black and white stripes that moves on.
  const QRect border = whole.adjusted(-3, -3, 3, 3);
  auto blackOnBorder = [&](const fs::path& file, int& white) {
    const QImage shot(QString::fromStdString(file.string()));
    std::vector<QPoint> black;
    white = 0;
    for (int y = border.top(); y <= border.bottom(); ++y)
      for (int x = border.left(); x <= border.right(); ++x) {
        if (border.adjusted(6, 6, -6, -6).contains(x, y)) continue;
        const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
        if (c == 0) black.push_back(QPoint(x, y));
        if (c == 0xFFFFFF) ++white;
      }
    return black;
  };
  std::vector<QPoint> stripes;
  ASSERT_TRUE(WaitForScreen(display, step("3-outline"), [&] {
    int white = 0;
    stripes = blackOnBorder(step("3-outline"), white);
    return stripes.size() >= 40 && white >= 40;
  }, 10000)) << "no black and white outline around the photo";
  EXPECT_TRUE(WaitForScreen(display, step("3-outline-moved"), [&] {
    int white = 0;
    return blackOnBorder(step("3-outline-moved"), white) != stripes;
  }, 5000)) << "the outline does not move";
  input = TextMark(log_);
  drag(whole.bottomRight() + QPoint(1, 1), whole.center());
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  ClickAt(display, pane + QPoint(110, 600 + grown + 12));  // "Übernehmen"
  QRect cropped;
  ASSERT_TRUE(WaitForScreen(display, step("4-cropped"), [&] {
    const QImage shot(QString::fromStdString(step("4-cropped").string()));
    cropped = ColourBox(step("4-cropped"), shot.pixel(viewArea.center()), viewArea);
    return large(cropped) && std::abs(cropped.width() - whole.width() / 2) <= 4 &&
           std::abs(cropped.height() - whole.height() / 2) <= 4;
  }, 20000)) << "the crop did not leave the upper left quarter: " << whole.width() << " x " << whole.height();
  const QRgb shown = QImage(QString::fromStdString(step("4-cropped").string())).pixel(cropped.center());

  // "Stift": a stroke across the middle paints 80 % photo and 20 % black.
  input = TextMark(log_);
  ClickAt(display, toolsAt + QPoint(16, 72));
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  drag(QPoint(cropped.left() + cropped.width() / 4, cropped.center().y()),
       QPoint(cropped.right() - cropped.width() / 4, cropped.center().y()));
  auto darker = [&](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < qRed(shown) + qGreen(shown) + qBlue(shown) - 30; };
  ASSERT_TRUE(WaitForScreen(display, step("5-painted"), [&] {
    const QImage shot(QString::fromStdString(step("5-painted").string()));
    return darker(shot.pixel(cropped.center())) && darker(shot.pixel(cropped.center() + QPoint(cropped.width() / 8, 0)));
  }, 10000)) << "the pencil left no darker band";

  // "Datei" → "Speichern als...": the file dialog with its panel "Neue Größe".
  const QPoint fileMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1223\"")->rect.center();
  size_t saving = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, fileMenu, "Speichern als")) << "no \"Speichern als...\" in \"Datei\"";
  const std::string saveDialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const auto panelWords = WaitForWindowWords(display, saveDialog, step("7-dialog"), {"Neue", "Farbtiefe"});
  EXPECT_TRUE(panelWords.count("Neue") && panelWords.count("Farbtiefe")) << "the dialog lacks its panel";
  const fs::path saved = dir_ / "Ausschnitt.bmp";
  saving = TextMark(log_);
  AnswerActiveFileDialog(display, saved);
  // The file, or first a question about fewer colours, which "Ja" (Return, once the
  // program reports the question active) answers: it saves anyway.
  QImage read;
  bool asked = false;
  EXPECT_TRUE(WaitForScreen(display, step("8-saved"), [&] {
    if (!asked && !WaitForNewReport(pid, saving, "activated", "^Kolvane Lunavel 2008$", mainIds, 0).empty()) {
      asked = true;
      xdo("key Return");
    }
    return read.load(QString::fromStdString(saved.string()));
  }, 20000)) << "no picture file written";
  if (!read.isNull()) {
    // The upper left quarter of the 240 x 180 photo, with the band darker than its corner.
    EXPECT_NEAR(read.width(), 120, 3);
    EXPECT_NEAR(read.height(), 90, 3);
    const QRgb corner = read.pixel(2, 2), band = read.pixel(read.width() / 2, read.height() / 2);
    EXPECT_LT(qRed(band) + qGreen(band) + qBlue(band), qRed(corner) + qGreen(corner) + qBlue(corner) - 30);
  }
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

// In picture editing the strip under the photo shows the chosen effect at ten strengths:
// "Weichzeichnen" and "Helligkeit" each fill it with ten tiles, those of "Helligkeit" from
// dark to bright, and a click on the brightest tile previews that strength on the photo.
TEST_F(AppProcess, TheEffectStripShowsTenStrengthsAndAClickedTilePreviewsOnThePhoto) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveProjectWithPhoto(project, dir_ / "foto.png", kPhoto)) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("effect-strip-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { kv::test::RunCommand("DISPLAY=" + display + " xdotool " + what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect photo = WaitForColourBox(display, step("1-editing"), kPhoto, large, 30000);
  ASSERT_TRUE(large(photo)) << "the photo is not shown\n" << kv::test::ReadFile(log_);
  // The photo selected, once the program reports the click handled ("idle").
  const size_t clicked = TextMark(log_);
  xdo("mousemove --sync " + at(photo.center()) + " click 1");
  ASSERT_FALSE(WaitForReport(pid, clicked, "idle", "Kolvane Lunavel 2008$", 10000).empty()) << kv::test::ReadFile(log_);
  const QPoint editMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1219\"")->rect.center();
  ASSERT_TRUE(ChooseMenuItem(pid, display, editMenu, "Foto-Effekte")) << "no \"Foto-Effekte\" in the menu";
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group")) << kv::test::ReadFile(log_);
  const int grown = window->height - 768;
  const QPoint pane = origin + QPoint(0, 78);
  // The strip's tiles (63 pixels wide, 5 apart): their middles and colours along the line
  // through them.
  const QRect strip(origin + QPoint(220, 662 + grown), QSize(window->width - 220, 82));
  const int tileRow = strip.top() + 4 + 5 + 31;
  std::vector<std::pair<int, QRgb>> tiles;
  auto readTiles = [&](const fs::path& file, size_t count = 10) {
    tiles.clear();
    const QImage shot = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    const QRgb background = shot.pixel(strip.left() + 2, tileRow) & 0xFFFFFF;
    int run = 0;
    for (int x = strip.left(); x <= strip.right() + 1; ++x) {
      if (x <= strip.right() && (shot.pixel(x, tileRow) & 0xFFFFFF) != background) {
        ++run;
        continue;
      }
      if (run >= 58 && run <= 68) tiles.emplace_back(x - run / 2, shot.pixel(x - run / 2, tileRow));
      run = 0;
    }
    return tiles.size() == count;
  };
  auto sum = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };

  // "Weichzeichnen", the fifth effect: ten tiles.
  ClickAt(display, pane + QPoint(60, 8 + 4 * 22 + 11));
  ASSERT_TRUE(WaitForScreen(display, step("3-blur"), [&] { return readTiles(step("3-blur")); }, 20000))
      << "the strip does not show ten tiles of \"Weichzeichnen\" (" << tiles.size() << ")";
  // "Helligkeit", the first: ten tiles from dark to bright.
  ClickAt(display, pane + QPoint(60, 8 + 11));
  ASSERT_TRUE(WaitForScreen(display, step("4-brightness"), [&] {
    return readTiles(step("4-brightness")) && sum(tiles.front().second) + 300 < sum(tiles.back().second);
  }, 20000)) << "the strip does not show \"Helligkeit\" from dark to bright";

  // The seventh tile clicked: the photo in the view takes its colour.
  const int tileX = tiles[6].first;
  const QRgb tileColour = tiles[6].second;
  ASSERT_GT(sum(tileColour), sum(kPhoto) + 60);
  ClickAt(display, QPoint(tileX, tileRow));
  const QPoint viewMiddle = origin + QPoint(220 + (window->width - 220) / 2, 78 + (window->height - 160) / 2);
  QRgb shown = 0;
  EXPECT_TRUE(WaitForScreen(display, step("5-previewed"), [&] {
    shown = QImage(QString::fromStdString(step("5-previewed").string())).pixel(viewMiddle);
    return std::abs(sum(shown) - sum(tileColour)) <= 12;
  }, 15000)) << "the photo does not show the strength of the clicked tile: " << std::hex << shown << " for "
             << tileColour;

  // "Rote Augen entfernen", the eighth: five eye colours.
  ClickAt(display, pane + QPoint(60, 8 + 7 * 22 + 11));
  EXPECT_TRUE(WaitForScreen(display, step("6-red-eye"), [&] { return readTiles(step("6-red-eye"), 5); }, 20000))
      << "the strip does not show five eye colours (" << tiles.size() << ")";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

// ---- the title manager ----------------------------------------------------------------

// A product type 4 (whose projects the title manager serves) over the data of the shipped
// cards, put into the user's data folder; its project extension, or empty.
std::string AddTitleType(const fs::path& userData) {
  kv::ZipReader cards(kv::test::BinDir() / "Types" / "Drucksachen.zip");
  std::vector<kv::ZipEntryData> entries;
  for (const std::string& name : cards.EntryNames()) {
    std::string bytes;
    if (!cards.ReadEntry(name, bytes, uint64_t{1} << 24)) return {};
    if (name == "index.xml") {
      bytes = std::regex_replace(bytes, std::regex("id=\"1\""), "id=\"4\"");
      bytes = std::regex_replace(bytes, std::regex("tpl_ext=\"kdt\" prj_ext=\"kdp\" tpl_family_ext=\"kdf\""),
                                 "tpl_ext=\"kct\" prj_ext=\"kcp\" tpl_family_ext=\"kcf\"");
      bytes = std::regex_replace(bytes, std::regex("name=\"[^\"]*\""), "name=\"CD-Etiketten\"");
    }
    entries.push_back({name, bytes});
  }
  fs::create_directories(userData / "Types");
  return kv::WriteZipArchive(userData / "Types" / "CD.zip", entries) ? "kcp" : "";
}

// A project of type 4 at `path`: its first side shows `word` and a square of `colour`.
bool SaveTitleProject(const fs::path& path, const std::string& word, QRgb colour) {
  kv::test::ShippedTypes shipped;
  CPrjType* cards = shipped.FindPrjType(1);
  if (!cards || cards->GetCategories(true).GetCount() == 0) return false;
  std::unique_ptr<CXmlProject> made = cards->GetCategories(true).GetAt(0)->CreateProject();
  CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
  if (!sheet) return false;
  const CSize size = sheet->GetSize();
  auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 3, size.cx * 3 / 4, size.cy * 2 / 3));
  square->SetFill(true);
  square->SetFillColor(RGB(qRed(colour), qGreen(colour), qBlue(colour)));
  square->SetBorderWidth(0);
  auto text = std::make_unique<CDrawText>(CRect(100, 100, size.cx - 100, 400), word);
  if (!sheet->AddObject(std::move(square), true) || !sheet->AddObject(std::move(text), true)) return false;
  if (!made->SaveAs(path.string(), false, false)) return false;
  // The same file as a project of type 4.
  kv::ZipReader saved(path);
  std::vector<kv::ZipEntryData> entries;
  for (const std::string& name : saved.EntryNames()) {
    std::string bytes;
    if (!saved.ReadEntry(name, bytes, uint64_t{1} << 24)) return false;
    if (name == "index.xml") bytes = std::regex_replace(bytes, std::regex("<project_type id=\"1\""), "<project_type id=\"4\"");
    entries.push_back({name, bytes});
  }
  return kv::WriteZipArchive(path, entries);
}

// Two own projects added through "Titel-Verwaltung" of project editing: "Alle anzeigen"
// lists both, a word of the second finds it and shows its first page, "Bearbeiten" opens
// it. After the first file is deleted, the next start lists it as missing.
TEST_F(AppProcess, TheTitleManagerAddsSearchesAndOpensOwnProjectsAndShowsAMissingOne) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  const auto button = EditToolbarButton(790);
  ASSERT_TRUE(button) << "no button 790 in the upper toolbar of project editing";
  const fs::path userData = dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008";
  const std::string extension = AddTitleType(userData);
  ASSERT_FALSE(extension.empty());
  const QRgb firstColour = qRgb(0xC8, 0x2A, 0x91), secondColour = qRgb(0x1E, 0x9B, 0xD2);
  // A short folder, so the list's first column shows the whole path.
  const fs::path own = fs::path("/tmp") / ("kv-tm-" + std::to_string(::getpid()));
  fs::create_directories(own);
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } cleanup{own};
  const fs::path first = own / ("Sonne." + extension), second = own / ("Winter." + extension);
  ASSERT_TRUE(SaveTitleProject(first, "Sonnenblume", firstColour)) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(SaveTitleProject(second, "Winterwald", secondColour));
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("title-manager-" + name + ".png"); };
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const CSize units = kv::DialogBaseUnits("MS Shell Dlg", 8);
  // The middle of a control of the title manager, given in dialog units.
  auto control = [&](const QRect& dialog, const CRect& du) {
    const CRect r = kv::MapDialogUnits(du, units);
    return dialog.topLeft() + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const CRect addButton(7, 162, 67, 176), showAll(145, 164, 215, 174), searchText(7, 179, 215, 191),
      editButton(340, 178, 398, 192);

  // The title manager takes clicks once its loop runs and the X server has mapped it.
  size_t opening = 0;
  auto openTitleManager = [&](pid_t pid, const QPoint& origin, const std::string& step) {
    opening = TextMark(log_);
    ClickAt(display, origin + *button);
    std::string id = WaitForReport(pid, opening, "idle", "^Titel Verwaltung$", 20000);
    if (!id.empty() && !WaitForReportOf(pid, opening, "exposed", id, 20000)) id.clear();
    if (id.empty()) ADD_FAILURE() << "no title manager after " << step << "\n" << kv::test::ReadFile(log_);
    return id;
  };

  pid_t pid = Start({"-log", first.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("0-editor"), firstColour, shown, 30000)));
  std::string dialog = openTitleManager(pid, QPoint(window->x, window->y), "the first start");
  ASSERT_FALSE(dialog.empty());
  auto rect = WindowRect(display, dialog);
  ASSERT_TRUE(rect);
  for (const fs::path& file : {first, second}) {
    // The path is typed once the program reports the file dialog active (it has the keyboard).
    const size_t mark = TextMark(log_);
    ClickAt(display, control(*rect, addButton));
    const std::string files =
        WaitForWindowReport(log_, mark, "activated", "^Öffnen$", 20000, [pid] { return ::kill(pid, 0) == 0; });
    ASSERT_FALSE(files.empty()) << "\"Hinzufügen...\" shows no file dialog\n" << kv::test::ReadFile(log_);
    EXPECT_TRUE(OpenThroughFileDialog(display, files, file)) << "the open dialog does not take " << file;
  }
  // The newest entry comes first in the stored list (a wait for the file the program writes).
  std::string list;
  for (int i = 0; i < 200 && (list = kv::test::ReadFile(userData / "prjmgr.dat")).find("Winter") == std::string::npos; ++i)
    ::usleep(50000);
  EXPECT_LT(list.find("Winter." + extension), list.find("Sonne." + extension)) << list;

  std::map<std::string, QPoint> words;
  auto listed = [&](const std::string& name) {
    return std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.first.find(name) != std::string::npos; });
  };
  // The words of the dialog once it shows all of `wanted` (as parts of words). The selected
  // row is light on dark, which the reader misses: it reads an inverted copy as well. The
  // selection's blue is about half grey, so at the usual threshold its letters melt into
  // blots; in the inverted copy a low threshold turns the bar white and leaves the letters
  // thin and black.
  auto waitForListed = [&](const std::string& step, const std::vector<std::string>& wanted) {
    WaitForScreen(display, shot(step), [&] {
      words = ReadScreenWords(shot(step), *rect);
      QImage inverted(QString::fromStdString(shot(step).string()));
      inverted.invertPixels();
      const fs::path negative = shot(step + "-inverted");
      if (inverted.save(QString::fromStdString(negative.string())))
        for (const auto& word : ReadScreenWords(negative, *rect, 30)) words.insert(word);
      return std::all_of(wanted.begin(), wanted.end(), listed);
    });
  };
  ClickAt(display, control(*rect, showAll));
  waitForListed("1-all", {"Sonne", "Winter"});
  EXPECT_TRUE(listed("Sonne")) << "\"Alle anzeigen\" lists the first project" << kv::test::ReadFile(log_);
  EXPECT_TRUE(listed("Winter")) << "\"Alle anzeigen\" lists the second project";

  // A word on the second project's page finds it; its first page shows beside the list.
  ClickAt(display, control(*rect, searchText));
  kv::test::RunCommand("DISPLAY=" + display + " xdotool type --delay 20 'wald'");
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key Return");
  const QRect preview =
      WaitForColourBox(display, shot("2-found"), secondColour, [&](const QRect& box) { return rect->contains(box); }, 20000);
  EXPECT_TRUE(rect->contains(preview)) << "the found project's page is not shown";

  size_t mark = TextMark(log_);
  ClickAt(display, control(*rect, editButton));
  EXPECT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "\"Bearbeiten\" leaves the title manager open";
  // The editor shows the square far larger than the preview did.
  auto opened = [&](const QRect& box) { return box.width() > preview.width() + 20; };
  EXPECT_TRUE(opened(WaitForColourBox(display, shot("3-opened"), secondColour, opened, 30000)))
      << "\"Bearbeiten\" does not open the found project";
  ::kill(pid, SIGTERM);
  auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);

  // The first file is gone: the next start lists it without project.
  fs::remove(first);
  fs::remove(log_);
  pid = Start({"-log", second.string()}, "kolvane-2.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("4-editor"), secondColour, shown, 30000)));
  dialog = openTitleManager(pid, QPoint(window->x, window->y), "the second start");
  ASSERT_FALSE(dialog.empty());
  rect = WindowRect(display, dialog);
  ASSERT_TRUE(rect);
  ClickAt(display, control(*rect, showAll));
  // "Datei nicht gefunden!" under "Projekt-Typ" (the column may cut its end).
  waitForListed("5-missing", {"Sonne", "nicht"});
  EXPECT_TRUE(listed("nicht")) << "the deleted file is not shown as missing";
  EXPECT_TRUE(listed("Sonne"));
  // Escape once the program reports the title manager active (it has the keyboard).
  ASSERT_TRUE(WaitForReportOf(pid, opening, "activated", dialog)) << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "Escape leaves the title manager open";
  ::kill(pid, SIGTERM);
  code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// "Drucken..." of project editing to the PDF target into `pdf`, the print dialog with the
// printer list open kept in `dialogShot`: each window acted on once the program reports it
// ready. What went wrong, or empty.
std::string AppProcess::PrintToPdfFile(pid_t pid, const std::string& display, const Geometry& window,
                                       const EditorSkin& skin, const fs::path& pdf, const fs::path& dialogShot) {
  size_t mark = TextMark(log_);
  if (!ChooseMenuItem(pid, display, QPoint(window.x, window.y) + skin.editFileMenu->rect.center(), "Drucken"))
    return "no item \"Drucken...\" in the file menu";
  // The print dialog takes clicks once its loop runs and the X server has mapped it.
  const std::string dialog = WaitForReport(pid, mark, "idle", "^Drucken\\.\\.\\.$", 60000);
  const auto rect = dialog.empty() || !WaitForReportOf(pid, mark, "exposed", dialog, 60000)
                        ? std::nullopt
                        : WindowRect(display, dialog);
  if (!rect) return "no print dialog\n" + kv::test::ReadFile(log_);
  if (!ChoosePdfTarget(display, rect->topLeft(), dialogShot)) return "the printer list stays open";
  mark = TextMark(log_);
  ClickAt(display, rect->topLeft() + QPoint(652, 540));
  if (WaitForReport(pid, mark, "activated", "^Speichern unter$", 60000).empty())
    return "no save dialog of the PDF target\n" + kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, pdf);
  // A wait for the printout until the file's size holds.
  std::uintmax_t size = 0;
  for (int i = 0; i < 600; ++i) {
    std::error_code ec;
    const std::uintmax_t now = fs::file_size(pdf, ec);
    if (!ec && now > 0 && now == size) break;
    if (!ec) size = now;
    ::usleep(100000);
  }
  // The main window does not become active again after printing (the program reports
  // "idle" with no active window once the save dialog and the progress window went), so
  // there is no report to wait for before the next keys: those go to the window under the
  // pointer.
  return {};
}

// A puzzle page printed by a user: "Drucken..." on the PDF target gives digits in exactly
// the given cells; a double click opens "Eigenschaften - Sudoku", where "Lösung anzeigen"
// and OK make the next printout show all 81 numbers. A double click on the crossword
// beside it opens the crossword's sheet.
TEST_F(AppProcess, ASudokuPrintsItsGivenCellsThenAfterItsSheetAllNumbers) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const CRect puzzleRect(300, 600, 1800, 2100);
  const CRect marker(300, 100, 800, 300);
  CSize side;
  std::vector<bool> given(81);
  CRect crosswordGrid;
  CRect crosswordList;
  const fs::path project = dir_ / "Sudoku.kvp";
  {
    CSudokuManager engine(kv::test::BinDir());
    ASSERT_TRUE(engine.LoadEngine());
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    ASSERT_NE(a4, nullptr) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> made = a4->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    side = sheet->GetSize();
    auto rect = std::make_unique<CDrawRect>(marker);
    rect->SetFill(true);
    rect->SetFillColor(RGB(0x21, 0xB4, 0x5C));
    rect->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(rect), true));
    auto sudoku = std::make_unique<CDrawSudoku>(puzzleRect);
    auto list = std::make_unique<CSudokuObject>();
    ASSERT_TRUE(list->AddNew(9, 0));
    for (int cell = 0; cell < 81; ++cell) given[cell] = list->GetCurrent()->GetGivenValue(cell) != 0;
    sudoku->SetSudoku(std::move(list));
    sudoku->RebuildContent(false);
    sudoku->FitFontsToCells();
    sudoku->RebuildContent(false);
    ASSERT_TRUE(sheet->AddObject(std::move(sudoku), true));
    auto crosswords = std::make_unique<CDrawCrosswords>(CRect(300, 2200, 1800, 2850));
    ASSERT_TRUE(crosswords->PrepareContent());
    crosswords->GetGenerator()->AddItem("Antwort", "Frage");
    crosswords->GetGenerator()->AddItem("Kolvane", "Ein Programm");
    int grid = -1;
    ASSERT_TRUE(crosswords->GetGenerator()->Generate(grid));
    crosswords->GetGenerator()->SetCurrentTable(grid);
    ASSERT_TRUE(crosswords->Rebuild(false));
    crosswordGrid = crosswords->GetHintsTable()->GetRect();
    crosswordList = crosswords->GetDefsTable()->GetRect();
    ASSERT_TRUE(sheet->AddObject(std::move(crosswords), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "PdfOpenPrintout", 0);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("sudoku-" + name + ".png"); };
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  MoveAlignmentWindowAside(display);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 10; };
  const QRect box = WaitForColourBox(display, step("1-side"), qRgb(0x21, 0xB4, 0x5C), shown, 30000);
  ASSERT_TRUE(shown(box)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const double scale = box.width() / double(marker.Width());
  const auto screen = [&](int x, int y) {
    return box.topLeft() + QPoint(int((x - marker.left) * scale), int((y - marker.top) * scale));
  };

  // "Drucken..." of the file menu, the PDF target, the file typed into its save dialog;
  // per cell whether the printed page shows ink in its middle.
  int printed = 0;
  const auto printCells = [&]() {
    std::vector<bool> inked;
    const std::string name = "print-" + std::to_string(++printed);
    const fs::path pdf = dir_ / (name + ".pdf");
    if (const std::string wrong = PrintToPdfFile(pid, display, *window, skin, pdf, step(name + "-dialog"));
        !wrong.empty()) {
      ADD_FAILURE() << wrong;
      return inked;
    }
    kv::test::RunCommand("pdftoppm -r 72 -png -singlefile '" + pdf.string() + "' '" + (dir_ / name).string() + "'");
    const QImage page = QImage(QString::fromStdString((dir_ / (name + ".png")).string())).convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
      ADD_FAILURE() << "the printout " << pdf << " cannot be read";
      return inked;
    }
    page.save(QString::fromStdString(step(name + "-page").string()));
    const double px = page.width() / double(side.cx), py = page.height() / double(side.cy);
    const int cell = puzzleRect.Width() / 9;
    for (int i = 0; i < 81; ++i) {
      const int left = puzzleRect.left + (i % 9) * cell, top = puzzleRect.top + (i / 9) * cell;
      int ink = 0;
      for (int y = int((top + cell / 4) * py); y < int((top + cell * 3 / 4) * py); ++y)
        for (int x = int((left + cell / 4) * px); x < int((left + cell * 3 / 4) * px); ++x)
          ink += qGray(page.pixel(x, y)) < 128;
      inked.push_back(ink > 3);
    }
    return inked;
  };
  EXPECT_EQ(printCells(), given) << "the puzzle prints the given numbers only";

  // The sheet: "Lösung anzeigen" ticked, then OK.
  const QPoint middle = screen(puzzleRect.CenterPoint().x, puzzleRect.CenterPoint().y);
  const size_t opened = TextMark(log_);
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(middle.x()) + " " +
                       std::to_string(middle.y()) + " click --repeat 2 --delay 0 1");
  // The sheet's controls are clicked where the log names them, once its loop runs.
  const std::string sheet = WaitForReport(pid, opened, "idle", "^Eigenschaften - Sudoku$", 20000);
  ASSERT_FALSE(sheet.empty()) << "a double click on the sudoku opens its sheet\n" << kv::test::ReadFile(log_);
  const auto solution = WaitForControl(pid, display, opened, sheet, ".*anzeigen");
  const auto ok = WaitForControl(pid, display, opened, sheet, "OK");
  ASSERT_TRUE(solution && ok) << "the sheet shows no \"Lösung anzeigen\" and OK\n" << kv::test::ReadFile(log_);
  ClickAt(display, *solution);
  WaitForScreen(display, step("3-ticked"), [] { return true; });
  ClickAt(display, *ok);
  ASSERT_TRUE(WaitForScreen(display, step("4-closed"), [&] { return WindowGone(display, sheet); }, 60000))
      << "OK closes the sheet\n" << DescribeWindows(display) << kv::test::ReadFile(log_);
  EXPECT_EQ(printCells(), std::vector<bool>(81, true)) << "the solution prints all 81 numbers";

  // A double click on the crossword's grid opens the crossword's sheet on the answers'
  // format, one on its question list on the questions' format; Escape closes it.
  const auto openCrosswordSheet = [&](const CRect& part, const std::string& name, const std::string& word) {
    const auto alive = [pid] { return ::kill(pid, 0) == 0; };
    const QPoint point = screen(part.CenterPoint().x, part.CenterPoint().y);
    size_t mark = TextMark(log_);
    DoubleClickAt(display, point);
    // The sheet takes keys once the program reports its loop idle and the sheet active.
    const std::string crosswordSheet = WaitForWindowReport(log_, mark, "idle", "^Titel-Liste$", 30000, alive);
    ASSERT_FALSE(crosswordSheet.empty()) << "a double click on the crossword opens its sheet\n" << DescribeWindows(display)
                                         << kv::test::ReadFile(log_);
    const auto shown = WaitForWindowWords(display, crosswordSheet, step(name), {word});
    EXPECT_TRUE(shown.count(word)) << "the sheet opens on the page with \"" << word << "\"\n"
                                   << DescribeWindows(display) << kv::test::ReadFile(log_);
    ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", crosswordSheet)) << kv::test::ReadFile(log_);
    // Escape as the user presses it, once, to the window with the keyboard focus. (Aimed at
    // a window, xdotool sends each half of a key either through the server's test input or
    // as a sent event, by where the focus is at that moment: when the press closed the window,
    // the release goes as a sent event, the server keeps the key down, and the next press of
    // that key never comes.)
    mark = TextMark(log_);
    kv::test::RunCommand("DISPLAY=" + display + " xdotool key Escape");
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Titel-Liste$", 20000, alive).empty())
        << "Escape closes the crossword's sheet " << name << "\n" << DescribeWindows(display) << kv::test::ReadFile(log_);
    EXPECT_TRUE(WaitForScreen(display, step(name + "-closed"), [&] { return WindowGone(display, crosswordSheet); }, 20000))
        << "the crossword's sheet " << name << " stays on the screen\n" << DescribeWindows(display);
  };
  openCrosswordSheet(crosswordGrid, "5-crossword-grid", "Buchstabenfelder");
  openCrosswordSheet(crosswordList, "6-crossword-list", "Textzellen");
}

// A signal while start-up waits for the answer to its message about the missing
// resampling library: the message ends as if answered, start-up stops and the program
// shuts down in order, as it does when the signal comes between its steps.
TEST_F(AppProcess, TheSessionsEndWhileAStartUpMessageWaitsShutsDownInOrder) {
  std::string why;
  if (!UseXServer(&why)) GTEST_SKIP() << why;
  fs::remove(dir_ / "bin" / kv::kResampleLibraryName);
  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: spelling")) << kv::test::ReadFile(log_);
  // The message is up once the program reports a window of its name shown (the splash has
  // none).
  ASSERT_FALSE(WaitForReport(pid, 0, "exposed", "^Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program waited for the message's answer";
  EXPECT_EQ(*code, 0);
  const std::string log = kv::test::ReadFile(log_);
  EXPECT_NE(log.find("Start-up: resampling library missing"), std::string::npos) << log;
  EXPECT_NE(log.find("Start-up ends: the session ended"), std::string::npos) << log;
  EXPECT_EQ(log.find("Start-up: main window"), std::string::npos) << log;
  const std::vector<std::string> steps = ShutDownSteps(log);
  ASSERT_FALSE(steps.empty()) << log;
  EXPECT_EQ(steps.back(), "job queue");
}

// The user's card leaves the program as pictures and as a web page: "Grafik Datei..."
// writes its side as a PNG file at 150 dpi into the folder of the last picture export,
// "HTML Datei..." a page "index.htm" with the card as a JPEG picture beside it, and the
// save dialog offers the exports under "Export als".
TEST_F(AppProcess, ACardIsExportedAsPicturesAndAsAWebPage) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  const fs::path pictures = dir_ / "Bilder";
  const fs::path web = dir_ / "Webseite";
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetString(key, "ImageExportFolder", pictures.string());
    settings.SetString(key, "HTMLExportFolder", web.string());
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("export-" + name + ".png"); };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint fileMenu = QPoint(window->x, window->y) + skin.editFileMenu->rect.center();

  // Each export dialog's controls are clicked where the log names them, once its loop runs;
  // the answer to the question after the export as well.
  // The dialog, still open, and where its "Schließen" is.
  struct Exported {
    std::string dialog;
    QPoint close;
  };
  const auto exportAndAnswer = [&](const std::string& item, const std::string& title, const std::vector<std::string>& choices,
                                   const std::string& start) -> std::optional<Exported> {
    const size_t opened = TextMark(log_);
    if (!ChooseMenuItem(pid, display, fileMenu, item)) return std::nullopt;
    const std::string dialog = WaitForReport(pid, opened, "idle", title);
    if (dialog.empty()) return std::nullopt;
    for (const std::string& choice : choices) {
      // A radio button is clicked on its circle.
      const auto radio = WaitForControlRect(pid, display, opened, dialog, choice);
      EXPECT_TRUE(radio) << "the dialog shows no \"" << choice << "\"";
      if (!radio) return std::nullopt;
      ClickAt(display, QPoint(radio->left() + 6, radio->center().y()));
    }
    const auto button = WaitForControl(pid, display, opened, dialog, start);
    EXPECT_TRUE(button) << "the dialog shows no button \"" << start << "\"";
    if (!button) return std::nullopt;
    const size_t asked = TextMark(log_);
    ClickAt(display, *button);
    const std::string question = WaitForReport(pid, asked, "activated", "^Kolvane Lunavel 2008$", 120000);
    EXPECT_FALSE(question.empty()) << "no question after the export\n" << kv::test::ReadFile(log_);
    const auto no = question.empty() ? std::nullopt : WaitForControl(pid, display, asked, question, "Nein");
    EXPECT_TRUE(no) << "the question shows no \"Nein\"";
    if (!no) return std::nullopt;
    ClickAt(display, *no);
    EXPECT_TRUE(WaitForScreen(display, step(title.substr(1, 4) + "-answered"), [&] { return WindowGone(display, question); },
                              10000));
    const auto close = WaitForControl(pid, display, opened, dialog, "Schließen");
    EXPECT_TRUE(close) << "the dialog shows no \"Schließen\"";
    if (!close) return std::nullopt;
    return Exported{dialog, *close};
  };
  const auto closeDialog = [&](const Exported& exported) {
    ClickAt(display, exported.close);
    return WaitForScreen(display, step(exported.dialog + "-closed"), [&] { return WindowGone(display, exported.dialog); },
                         10000);
  };

  // Pictures: 150 dpi, PNG.
  auto exported = exportAndAnswer("Grafik", "^Grafik Export$", {"150 dpi", "PNG"}, "Grafik Export");
  ASSERT_TRUE(exported) << "the picture export went wrong\n" << kv::test::ReadFile(log_);
  const fs::path png = pictures / "Karte_1_1.png";
  ASSERT_TRUE(fs::is_regular_file(png)) << "no " << png;
  QImage side(QString::fromStdString(png.string()));
  ASSERT_FALSE(side.isNull());
  // The card's side at 150 dpi, stated in the file.
  EXPECT_GT(side.width(), 500);
  EXPECT_NEAR(side.dotsPerMeterX(), 5905, 1);
  ASSERT_TRUE(closeDialog(*exported));

  // The web page.
  exported = exportAndAnswer("HTML", "^HTML Export$", {}, "HTML-Export");
  ASSERT_TRUE(exported) << "the HTML export went wrong\n" << kv::test::ReadFile(log_);
  const std::string page = kv::test::ReadFile(web / "index.htm");
  EXPECT_NE(page.find("<title> Karte </title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<IMG src=\"image_1_1.jpg\""), std::string::npos) << page;
  EXPECT_FALSE(QImage(QString::fromStdString((web / "image_1_1.jpg").string())).isNull());
  ASSERT_TRUE(closeDialog(*exported));

  // The save dialog offers the exports.
  const size_t saving = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, fileMenu, "Speichern als")) << "no \"Speichern als...\"";
  // Escape once the program reports the dialog active (it has the keyboard).
  const std::string saveDialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const auto words = WaitForWindowWords(display, saveDialog, step("13-save-dialog"), {"Export", "HTML", "Grafik", "PDF"});
  for (const char* word : {"Export", "HTML", "Grafik", "PDF"})
    EXPECT_TRUE(words.count(word)) << "the save dialog shows no \"" << word << "\"";
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForScreen(display, step("14-save-closed"), [&] { return WindowGone(display, saveDialog); }, 10000));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// "E-Mail senden..." of an open card: recipient, subject and a text with markup typed,
// "HTML-Mail" and "Senden" mail the card's side inside the HTML text to the SMTP server
// the settings name; the typed text arrives escaped.
TEST_F(AppProcess, ACardIsMailedAsAnHtmlMailWithItsPicture) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  kv::test::LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetString(key, "SMTPServer", server.Address());
    settings.SetString(key, "MailSender", "ich@example.org");
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("mail-" + name + ".png"); };
  auto type = [&](const QPoint& at, const std::string& text) {
    ClickAt(display, at);
    kv::test::RunCommand("DISPLAY=" + display + " xdotool type --delay 40 '" + text + "'");
  };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  const QPoint fileMenu = QPoint(window->x, window->y) + skin.editFileMenu->rect.center();
  const size_t chosen = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, fileMenu, "E-Mail")) << "no item \"E-Mail senden...\"";
  // The sheet once it takes input; a sanitizer build takes its time to set it up.
  const std::string sheet = WaitForReport(pid, chosen, "idle", "^E-Mail versenden$", 90000);
  ASSERT_FALSE(sheet.empty()) << "no send-mail sheet\n" << DescribeWindows(display) << kv::test::ReadFile(log_);
  // The fields and buttons where the log names them.
  const auto control = [&](const std::string& kind, const std::string& text) {
    const auto at = WaitForControl(pid, display, chosen, sheet, text, kind);
    EXPECT_TRUE(at) << "the sheet shows no " << kind << " \"" << text << "\"\n" << kv::test::ReadFile(log_);
    return at;
  };
  const auto to = control("EDIT " + std::to_string(IDC_MAIL_TO), ".*");
  const auto subject = control("EDIT " + std::to_string(IDC_MAIL_SUBJECT), ".*");
  const auto message = control("EDIT " + std::to_string(IDC_MAIL_TEXT), ".*");
  const auto htmlMail = control("BUTTON", "HTML-Mail");
  const auto send = control("BUTTON", "Senden");
  ASSERT_TRUE(to && subject && message && htmlMail && send);
  type(*subject, "Karte");
  type(*to, "Oma <oma@example.org>");
  type(*message, "a < b & c");
  ClickAt(display, *htmlMail);
  WaitForScreen(display, step("3-filled"), [] { return true; });
  size_t mark = TextMark(log_);
  ClickAt(display, *send);
  // Return once the program reports the message active (it has the keyboard).
  const std::string done = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds, 120000);
  ASSERT_FALSE(done.empty()) << "no message after sending\n" << kv::test::ReadFile(log_);
  WaitForScreen(display, step("4-sent"), [] { return true; });
  mark = TextMark(log_);
  PressKey(display, "Return");
  ASSERT_TRUE(WaitForScreen(display, step("5-answered"), [&] { return WindowGone(display, done); }, 10000));

  const std::string mail = server.Describe(1);
  EXPECT_NE(mail.find("type: multipart/related"), std::string::npos) << mail;
  EXPECT_NE(mail.find("header To: Oma <oma@example.org>"), std::string::npos) << mail;
  EXPECT_NE(mail.find("header Subject: Karte"), std::string::npos) << mail;
  // The typed text escaped, its blanks kept; the part's long lines are broken at blanks
  // ("|").
  const size_t text = mail.find("text: <html>");
  ASSERT_NE(text, std::string::npos) << mail;
  std::string body = mail.substr(text, mail.find('\n', text) - text);
  std::replace(body.begin(), body.end(), '|', ' ');
  const std::string html = "text: <html><body>a &lt; b &amp; c<br><img src=\"cid:";
  ASSERT_EQ(body.compare(0, html.size(), html), 0) << mail;
  const std::string cid = body.substr(html.size(), body.find('"', html.size()) - html.size());
  // The side as a JPEG picture under the Content-ID the text names.
  const size_t part = mail.find("part: image/jpeg charset=None cid=<" + cid + ">");
  ASSERT_NE(part, std::string::npos) << mail;
  const size_t bytes = mail.find("bytes: ", part);
  ASSERT_NE(bytes, std::string::npos);
  const std::string hex = mail.substr(bytes + 7, mail.find('\n', bytes) - bytes - 7);
  const QImage picture = QImage::fromData(QByteArray::fromHex(QByteArray::fromStdString(hex)), "JPG");
  EXPECT_GT(picture.width(), 500) << "the side at full size";

  // The sheet has the keyboard again once the program reports it active.
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", sheet)) << kv::test::ReadFile(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForScreen(display, step("6-closed"), [&] { return WindowGone(display, sheet); }, 10000));
  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// ---- CD covers ------------------------------------------------------------------------

namespace {

// A CD cover project with a green rectangle at `marker` on its side, to find the side on
// the screen by.
void SaveCdCoverWithMarker(const fs::path& project, const CRect& marker) {
  kv::test::ShippedTypes shipped;
  CKVCategory* cover = nullptr;
  for (CKVCategory* category : shipped.Categories())
    if (category->GetName() == "CD-Cover 12 × 12 cm") cover = category;
  ASSERT_NE(cover, nullptr) << "the data are staged by the build target kv_data";
  ASSERT_EQ(cover->GetPrjType()->GetId(), 4);
  std::unique_ptr<CXmlProject> made = cover->CreateProject();
  auto rect = std::make_unique<CDrawRect>(marker);
  rect->SetFill(true);
  rect->SetFillColor(RGB(0x21, 0xB4, 0x5C));
  rect->SetBorderWidth(0);
  ASSERT_TRUE(made->GetCurrentSheet()->AddObject(std::move(rect), true));
  ASSERT_TRUE(made->SaveAs(project.string(), false, false));
}

// "Drucken..." of project editing to the PDF target into `pdf`; the first page becomes
// the picture `printed` (100 dpi).
void AppProcess::PrintToPdfTarget(pid_t pid, const std::string& display, const Geometry& window, const EditorSkin& skin,
                                  const fs::path& pdf, const fs::path& dialogShot, const fs::path& printed) {
  ASSERT_EQ(PrintToPdfFile(pid, display, window, skin, pdf, dialogShot), "");
  kv::test::RunCommand("pdftoppm -r 100 -png -singlefile '" + pdf.string() + "' '" +
                       fs::path(printed).replace_extension().string() + "'");
}

}  // namespace

// ---- CD track lists -------------------------------------------------------------------

namespace {
// The program on a CD cover with a new object drawn by one of the drawing tools.
struct CoverWalk {
  pid_t pid = -1;
  std::optional<Geometry> window;
  QRect box;     // the side's marker on the screen
  double scale = 1;
  std::string sheet;  // the new object's sheet
  size_t sheetMark = 0;  // the log's length before the sheet opened
  std::function<fs::path(const std::string&)> step;
  std::function<QPoint(int, int)> screen;  // a point of the side on the screen
};
}  // namespace

void AppProcess::StartCoverAndDrawWithTool(const fs::path& project, const CRect& marker, int toolX,
                                           const std::string& sheetTitle, const std::string& prefix,
                                           CoverWalk* walk) {
  const std::string display = x_->Display();
  kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "PdfOpenPrintout", 0);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  walk->step = [artefacts, prefix](const std::string& name) { return artefacts / (prefix + name + ".png"); };
  walk->pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(walk->pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  walk->window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(walk->window);
  MoveAlignmentWindowAside(display);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 10; };
  walk->box = WaitForColourBox(display, walk->step("1-side"), qRgb(0x21, 0xB4, 0x5C), shown, 30000);
  ASSERT_TRUE(shown(walk->box)) << "the cover is not shown\n" << kv::test::ReadFile(log_);
  walk->scale = walk->box.width() / double(marker.Width());
  walk->screen = [box = walk->box, scale = walk->scale, marker](int x, int y) {
    return box.topLeft() + QPoint(int((x - marker.left) * scale), int((y - marker.top) * scale));
  };

  // The tool's button, then a drag over the lower part of the cover.
  const std::string tools = ShownWindowOfSize(display, QSize(88, 200));
  ASSERT_FALSE(tools.empty()) << "no drawing tools\n" << DescribeWindows(display);
  // Aside, as a user drags it off the cover.
  kv::test::RunCommand("DISPLAY=" + display + " xdotool windowmove --sync " + tools + " 1000 120");
  ClickAt(display, QPoint(1000 + toolX, 120 + 128));
  const QPoint from = walk->screen(100, 300), to = walk->screen(1100, 1100);
  walk->sheetMark = TextMark(log_);
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(from.x()) + " " +
                       std::to_string(from.y()) + " mousedown 1 mousemove --sync " + std::to_string(from.x() + 20) +
                       " " + std::to_string(from.y() + 20) + " mousemove --sync " + std::to_string(to.x()) + " " +
                       std::to_string(to.y()) + " mouseup 1");
  // The sheet takes clicks once its loop runs and the X server has mapped it.
  walk->sheet = WaitForReport(walk->pid, walk->sheetMark, "idle", "^" + sheetTitle + "$", 20000);
  ASSERT_FALSE(walk->sheet.empty()) << "the new object's sheet \"" << sheetTitle << "\" does not open\n"
                                    << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(walk->pid, walk->sheetMark, "exposed", walk->sheet, 20000)) << kv::test::ReadFile(log_);
}

// On a CD cover the track-list button and a drag put a track list on the side, whose sheet
// "Titel-Liste" opens at once; "MP3 Dateien auslesen" reads a folder of MP3 files with its
// subfolder, and OK shows the CD's title and the numbered tracks with their times on the
// cover and in the printout; one undo takes them back.
TEST_F(AppProcess, ATrackListReadFromMp3FilesShowsOnTheCoverPrintsAndIsUndoneInOneStep) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  if (!kv::test::HaveMp3Tools()) GTEST_SKIP() << "sox and lame are needed to make MP3 files";
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path music = dir_ / "musik" / "Album";
  ASSERT_TRUE(kv::test::MakeMp3Folder(music));
  const CRect marker(100, 60, 400, 200);
  const fs::path project = dir_ / "Cover.kdp";
  ASSERT_NO_FATAL_FAILURE(SaveCdCoverWithMarker(project, marker));
  CoverWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartCoverAndDrawWithTool(project, marker, 44, "Titel-Liste", "tracklist-", &walk));
  const pid_t pid = walk.pid;
  const auto& window = walk.window;
  const auto& step = walk.step;
  const auto& screen = walk.screen;
  const std::string sheet = walk.sheet;
  // The sheet's buttons are clicked where the log names them.
  const auto readButton = WaitForControl(pid, display, walk.sheetMark, sheet, "MP3 Dateien auslesen");
  const auto ok = WaitForControl(pid, display, walk.sheetMark, sheet, "OK");
  ASSERT_TRUE(readButton && ok) << "the sheet shows no \"MP3 Dateien auslesen\" and OK\n" << kv::test::ReadFile(log_);
  auto words = WaitForWindowWords(display, sheet, step("2-sheet"), {"Liedtitel"});
  EXPECT_TRUE(words.count("Liedtitel")) << "the track grid shows its headings";

  // The folder dialog takes the folder typed into it.
  const size_t reading = TextMark(log_);
  ClickAt(display, *readButton);
  // The folder is typed once the program reports the dialog active (it has the keyboard).
  const std::string folder =
      WaitForReport(pid, reading, "activated", "^Wählen Sie bitte ein Verzeichnis mit MP3 Dateien$", 20000);
  ASSERT_FALSE(folder.empty()) << "\"MP3 Dateien auslesen\" shows no folder dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, music);
  ASSERT_TRUE(WaitForScreen(display, step("3-folder-closed"), [&] { return WindowGone(display, folder); }, 20000));
  words = WaitForWindowWords(display, sheet, step("4-read"), {"Zugabe", "Schluss"});
  EXPECT_TRUE(words.count("Zugabe") && words.count("Schluss")) << "the subfolder's files are listed";
  ClickAt(display, *ok);
  ASSERT_TRUE(WaitForScreen(display, step("5-closed"), [&] { return WindowGone(display, sheet); }, 10000))
      << "OK closes the sheet";

  // The cover shows the album as the title and the numbered tracks.
  const QRect table(screen(100, 300), screen(1100, 1100));
  std::map<std::string, QPoint> cover;
  WaitForScreen(display, step("6-cover"), [&] {
    cover = ReadScreenWords(step("6-cover"), table);
    return cover.count("Zugabe") > 0;
  });
  EXPECT_TRUE(cover.count("Zugabe") && cover.count("Abend")) << "the tracks show on the cover";

  // "Drucken..." to the PDF target: the printout holds the table's texts.
  {
    const fs::path printed = step("9-printed");
    ASSERT_NO_FATAL_FAILURE(
        PrintToPdfTarget(pid, display, *window, skin, dir_ / "tracks.pdf", step("8-dialog"), printed));
    const QImage page(QString::fromStdString(printed.string()));
    ASSERT_FALSE(page.isNull()) << "the printout cannot be read";
    const auto read = ReadScreenWords(printed, page.rect());
    for (const char* word : {"Abend", "Zugabe", "Schluss"})
      EXPECT_TRUE(read.count(word)) << word << " is not printed";
  }

  // A double click opens the sheet again; on its page "Format" the text cells get a
  // yellow background from the palette of "Hintergrund-Farbe:".
  const QRgb yellow = qRgb(255, 255, 0);
  size_t closing = 0;
  {
    size_t mark = TextMark(log_);
    DoubleClickAt(display, screen(600, 700));
    // The sheet's controls are clicked where the log names them, once its loop runs.
    const std::string again = WaitForReport(pid, mark, "idle", "^Titel-Liste$", 20000);
    ASSERT_FALSE(again.empty()) << "a double click does not open the sheet\n" << kv::test::ReadFile(log_);
    const auto formatTab = WaitForControl(pid, display, mark, again, "Format", "Tab");
    const auto ok = WaitForControl(pid, display, mark, again, "OK");
    ASSERT_TRUE(formatTab && ok) << "the sheet shows no page \"Format\"\n" << kv::test::ReadFile(log_);
    mark = TextMark(log_);
    ClickAt(display, *formatTab);
    // The page "Format" shows its controls; the picker is the button under "Hintergrund-Farbe:".
    for (const char* check : {"Untertitel", "Spieldauer"})
      EXPECT_TRUE(WaitForControl(pid, display, mark, again, check, "BUTTON"))
          << "the page \"Format\" shows no \"" << check << "\"";
    const auto picker =
        WaitForControl(pid, display, mark, again, ".*", "BUTTON " + std::to_string(IDC_PLAYLIST_BACKGROUND));
    ASSERT_TRUE(picker) << "the page \"Format\" shows no background picker\n" << kv::test::ReadFile(log_);
    ClickAt(display, *picker);
    const QRect palette(*picker - QPoint(150, 0), QSize(400, 300));
    QRect cell;
    WaitForScreen(display, step("13-palette"), [&] {
      cell = ColourBox(step("13-palette"), yellow, palette);
      return cell.width() > 4 && cell.width() < 40;
    }, 10000);
    ASSERT_TRUE(cell.width() > 4 && cell.width() < 40) << "the background's palette does not open";
    ClickAt(display, cell.center());
    closing = TextMark(log_);
    ClickAt(display, *ok);
    ASSERT_TRUE(WaitForScreen(display, step("14-closed"), [&] { return WindowGone(display, again); }, 10000))
        << "OK closes the sheet";
  }
  const auto yellowCells = [&](const fs::path& picture) {
    const QRect box = ColourBox(picture, yellow, table);
    return box.width() > table.width() / 3 && box.height() > table.height() / 4;
  };
  EXPECT_TRUE(WaitForScreen(display, step("15-yellow"), [&] { return yellowCells(step("15-yellow")); }))
      << "the cover shows the yellow background of the track list";

  // Each OK was one step: the first undo takes the background back, the second the tracks;
  // the keys go once the program reports the main window active again.
  ASSERT_FALSE(WaitForReport(pid, closing, "activated", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(window->x + 640) + " " +
                       std::to_string(window->y + 5) + " key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("16-undone-format"), [&] {
    return !yellowCells(step("16-undone-format")) && ReadScreenWords(step("16-undone-format"), table).count("Zugabe");
  })) << "one undo takes the background back and keeps the tracks";
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+z");
  std::map<std::string, QPoint> undone;
  EXPECT_TRUE(WaitForScreen(display, step("10-undone"), [&] {
    undone = ReadScreenWords(step("10-undone"), table);
    return undone.count("Zugabe") == 0;
  })) << "one undo takes the tracks back";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

// ---- CD folder lists -------------------------------------------------------------------

// On a CD cover the folder-list button and a drag put a folder list on the side, whose
// sheet "Ordner-Liste" opens at once; with "Ebenen" 2 and "Ordner und Dateien", "Root
// auswählen" scans a prepared folder, the tree shows it fully open, and OK puts the rows
// with folder icons on the cover and into the printout; one undo takes them back, one
// redo brings them again.
TEST_F(AppProcess, AFolderListScannedFromAFolderShowsOnTheCoverPrintsAndIsUndoneInOneStep) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path data = dir_ / "Sicherung";
  fs::create_directories(data / "Urlaub" / "Strand");
  kv::test::WriteFile(data / "Urlaub" / "Strand" / "Muschel.jpg", "x");
  kv::test::WriteFile(data / "Urlaub" / "Sonne.jpg", "x");
  kv::test::WriteFile(data / "Rechnung.txt", "x");
  const CRect marker(100, 60, 400, 200);
  const fs::path project = dir_ / "Ordner.kdp";
  ASSERT_NO_FATAL_FAILURE(SaveCdCoverWithMarker(project, marker));
  CoverWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartCoverAndDrawWithTool(project, marker, 72, "Ordner-Liste", "folderlist-", &walk));
  const pid_t pid = walk.pid;
  const auto& window = walk.window;
  const auto& step = walk.step;
  const auto& screen = walk.screen;
  const std::string sheet = walk.sheet;
  // The sheet's controls are clicked where the log names them.
  const auto levels = WaitForControl(pid, display, walk.sheetMark, sheet, ".*", "EDIT " + std::to_string(IDC_FOLDER_LEVEL));
  const auto both = WaitForControlRect(pid, display, walk.sheetMark, sheet, "Ordner und Dateien", "BUTTON");
  const auto root = WaitForControl(pid, display, walk.sheetMark, sheet, "Root auswählen", "BUTTON");
  const auto ok = WaitForControl(pid, display, walk.sheetMark, sheet, "OK", "BUTTON");
  ASSERT_TRUE(levels && both && root && ok) << "the sheet lacks a control\n" << kv::test::ReadFile(log_);

  // "Ebenen" 2, "Ordner und Dateien" (on its circle), then the root folder.
  ClickAt(display, *levels);
  kv::test::RunCommand("DISPLAY=" + display + " xdotool key ctrl+a type 2");
  ClickAt(display, QPoint(both->left() + 6, both->center().y()));
  const size_t choosing = TextMark(log_);
  ClickAt(display, *root);
  // The folder is typed once the program reports the dialog active (it has the keyboard).
  const std::string folder = WaitForReport(pid, choosing, "activated", "^Wählen Sie bitte das Root-Verzeichnis", 20000);
  ASSERT_FALSE(folder.empty()) << "\"Root auswählen\" shows no folder dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, data);
  ASSERT_TRUE(WaitForScreen(display, step("3-folder-closed"), [&] { return WindowGone(display, folder); }, 20000));
  // Level 2 lists Strand without its picture; the tree is open down to it.
  const auto words = WaitForWindowWords(display, sheet, step("4-scanned"), {"Urlaub", "Strand", "Rechnung.txt"});
  EXPECT_TRUE(words.count("Urlaub") && words.count("Strand") && words.count("Rechnung.txt"))
      << "the tree shows the scanned folder fully open";
  EXPECT_FALSE(words.count("Muschel.jpg")) << "level 2 does not open Strand";
  // The format page shows the parts of the list and the column width.
  const auto formatTab = WaitForControl(pid, display, walk.sheetMark, sheet, "Format", "Tab");
  ASSERT_TRUE(formatTab) << "the sheet has no page \"Format\"";
  const size_t mark = TextMark(log_);
  ClickAt(display, *formatTab);
  for (const char* check : {"Symbole", "Linien", "Weite"})
    EXPECT_TRUE(WaitForControl(pid, display, mark, sheet, check)) << "the format page shows no \"" << check << "\"";
  ClickAt(display, *ok);
  ASSERT_TRUE(WaitForScreen(display, step("5-closed"), [&] { return WindowGone(display, sheet); }, 10000))
      << "OK closes the sheet";

  // The cover shows the rows, with the folder icons' yellow before the folders. The reader
  // may take an icon's edge for a letter before the name.
  const QRect table(screen(100, 300), screen(1100, 1100));
  const auto has = [](const std::map<std::string, QPoint>& read, const std::string& word) {
    for (const auto& entry : read)
      if (entry.first.find(word) != std::string::npos) return true;
    return false;
  };
  std::map<std::string, QPoint> cover;
  WaitForScreen(display, step("6-cover"), [&] {
    cover = ReadScreenWords(step("6-cover"), table);
    return has(cover, "Urlaub");
  });
  EXPECT_TRUE(has(cover, "Urlaub") && has(cover, "Sicherung")) << "the folders show on the cover";
  EXPECT_TRUE(ColourBox(step("6-cover"), qRgb(250, 200, 70), table).width() > 3) << "no folder icon on the cover";

  // "Drucken..." to the PDF target: the printout holds the names.
  {
    const fs::path printed = step("9-printed");
    ASSERT_NO_FATAL_FAILURE(
        PrintToPdfTarget(pid, display, *window, skin, dir_ / "ordner.pdf", step("8-dialog"), printed));
    const QImage page(QString::fromStdString(printed.string()));
    ASSERT_FALSE(page.isNull()) << "the printout cannot be read";
    const auto read = ReadScreenWords(printed, page.rect());
    for (const char* word : {"Sicherung", "Urlaub"}) EXPECT_TRUE(has(read, word)) << word << " is not printed";
  }

  // One undo takes the rows back, one redo brings them again.
  const auto key = [&](const char* keys) {
    kv::test::RunCommand("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(window->x + 640) + " " +
                         std::to_string(window->y + 5) + " key " + keys);
  };
  key("ctrl+z");
  std::map<std::string, QPoint> undone;
  EXPECT_TRUE(WaitForScreen(display, step("10-undone"), [&] {
    undone = ReadScreenWords(step("10-undone"), table);
    return !has(undone, "Urlaub");
  })) << "one undo takes the rows back";
  key("ctrl+y");
  std::map<std::string, QPoint> redone;
  EXPECT_TRUE(WaitForScreen(display, step("11-redone"), [&] {
    redone = ReadScreenWords(step("11-redone"), table);
    return has(redone, "Urlaub");
  })) << "one redo brings the rows again";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

// ---- scanning a background -------------------------------------------------------------

namespace {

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

}  // namespace

// With SANE's test scanner as the only device, project editing shows "Scannen"; pressing
// it scans, tells where the new picture is kept, and the side shows it as its background.
TEST_F(AppProcess, TheScanButtonOfProjectEditingPutsAScannedPictureOntoTheSide) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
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
  kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool mousemove " + std::to_string(window->x + kScanButtonX) +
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
TEST_F(AppProcess, ACameraPictureChosenThroughTheCameraAlbumLandsOnTheSide) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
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
  kv::test::RunCommand("DISPLAY=" + x.Display() + " xdotool mousemove " + std::to_string(window->x + 60) + " " +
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
