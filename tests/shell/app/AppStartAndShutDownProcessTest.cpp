// The program kolvane as users start and end it: one copy per user, a clear word without a
// display, a whole run on a virtual X server from the splash to closing the main window
// (with pictures of both kept as artefacts), the main window's place kept for the next
// start, and the session's end or a signal at any moment of start-up ending it in order.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Resample.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace start_and_shut_down_walk {

class AppStartAndShutDownProcess : public ProgramWalk {};

std::vector<std::string> ShutDownSteps(const std::string& log) {
  std::vector<std::string> steps;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Shut-down: ", 0) == 0) steps.push_back(line.substr(11));
  return steps;
}

TEST_F(AppStartAndShutDownProcess, ASecondCopyEndsAtOnceWhileTheFirstRuns) {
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

TEST_F(AppStartAndShutDownProcess, TheSessionsEndShutsDownInOrder) {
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

TEST_F(AppStartAndShutDownProcess, WithoutADisplayTheProgramSaysSoAndFails) {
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

TEST_F(AppStartAndShutDownProcess, RunsFromSplashToMainWindowOnAnXServerAndShutsDownInOrderWhenClosed) {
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
  RunXdotool(x.Display(), "mousemove " + std::to_string(clickX) + " " +
                       std::to_string(clickY) + " click 1");

  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "closing the main window did not end the program";
  EXPECT_EQ(*code, 0);
  const std::string log = kv::test::ReadFile(log_);
  EXPECT_NE(log.find("Main window closed"), std::string::npos);
  const std::vector<std::string> expected = {
      "instance lock",   "undo manager",   "resampling library", "holiday manager", "sudoku manager", "calendar word lists",
      "plug-in host",    "print manager",  "spell-checker manager", "object manager",     "interface manager", "skin manager",
      "memory manager", "camera manager",  "user manager",  "shape manager",  "online update", "export manager", "template creation settings", "device manager", "job queue"};
  EXPECT_EQ(ShutDownSteps(log), expected) << log;
}

// A new user's first start on a 1280 by 1024 screen: the shaped splash, the maximised
// main window, restore (never smaller than the skin's minimum), maximise, close; the
// next start restores to the same place.
TEST_F(AppStartAndShutDownProcess, AFirstStartRestoresMaximisesAndTheNextStartRestoresToTheSamePlace) {
  if (std::string why; !UseXServer(&why)) GTEST_SKIP() << why;
  const VirtualDisplay& x = *x_;
  const auto restore = FindSkinButton(1002), maximise = FindSkinButton(1005), close = FindSkinButton(1001);
  ASSERT_TRUE(restore && maximise && close) << "the shipped skin lacks a caption button";
  constexpr int kMinWidth = 800, kMinHeight = 600;  // the shipped skin's "minX" and "minY"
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
TEST_F(AppStartAndShutDownProcess, ASignalAtAnyMomentOfStartUpEndsInOrderAndKeepsTheSettings) {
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

// A signal while start-up waits for the answer to its message about the missing
// resampling library: the message ends as if answered, start-up stops and the program
// shuts down in order, as it does when the signal comes between its steps.
TEST_F(AppStartAndShutDownProcess, TheSessionsEndWhileAStartUpMessageWaitsShutsDownInOrder) {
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

}  // namespace start_and_shut_down_walk
