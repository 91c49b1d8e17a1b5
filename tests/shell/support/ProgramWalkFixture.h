#pragma once
// A walk through the running program kolvane as a user starts it: a program folder of its
// own (which keeps the log), a fresh user's home, the virtual X server it shows on, and the
// waits for what it reports in its log. The programs the walk started end with the test.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPoint>
#include <QRect>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::apptest {

// Picture editing's effect pane in a main window at `window`: "Sepia", the seventh effect of
// its list, and "Übernehmen" and "Zurück" below it (the pane's buttons keep their distance to
// its bottom).
struct EffectPanePoints {
  QPoint sepia, take, back;
};
inline EffectPanePoints EffectPaneOf(const QRect& window) {
  const int belowSkin = window.height() - 768;
  return {window.topLeft() + QPoint(60, 78 + 8 + 6 * 22 + 11), window.topLeft() + QPoint(110, 78 + 600 + belowSkin + 12),
          window.topLeft() + QPoint(110, 78 + 632 + belowSkin + 12)};
}

class ProgramWalk : public ::testing::Test {
 protected:
  static constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly
  static constexpr const char* kLogName = "Kolvane Lunavel 2008.log";

  // With `xTools`, every test runs on a virtual X server of its own, driven by those
  // programs, and is skipped without them; without, a test that needs one starts it
  // (UseXServer). `firstStart`: the user has not answered the first start's question for
  // their data yet.
  explicit ProgramWalk(std::vector<std::string> xTools = {}, bool firstStart = false)
      : xTools_(std::move(xTools)), firstStart_(firstStart) {}

  void SetUp() override {
    if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
    ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), dir_ / "bin"));
    program_ = (dir_ / "bin" / "kolvane").string();
    log_ = dir_ / "bin" / kLogName;
    env_ = FreshUser(dir_ / "home", firstStart_);
    // Leaks of the whole program are the in-process tests' business; here only the exit
    // code counts.
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    if (std::string why; !xTools_.empty() && !UseXServer(&why, xTools_)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    Kill(pid_);
    for (pid_t pid : started_) Kill(pid);
  }

  // A virtual X server of 1280 by 1024 for the program; false (with the reason in `why`)
  // when it or the tools that drive it are missing.
  bool UseXServer(std::string* why, const std::vector<std::string>& tools = {"import", "xdotool"}) {
    for (const std::string& tool : tools)
      if (!kv::test::HaveCommand(tool)) {
        *why = tool + " is needed to drive the screen";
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

  // The program started with `args`, its output going to `outputName` in the test's folder;
  // it is ended after the test unless Finish saw it end.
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
  // The walk's one program `pid_` started with `args`; with `freshLog`, the log of the start
  // before is gone first, so that the waits hear this start only.
  void Launch(const std::vector<std::string>& args, const std::string& outputName, bool freshLog = false) {
    if (freshLog) {
      std::error_code ec;
      fs::remove(log_, ec);
    }
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = Spawn(argv, Environment(env_), dir_ / outputName);
  }
  // `args` with `project` after them, when there is one.
  static std::vector<std::string> WithProject(std::vector<std::string> args, const std::string& project) {
    if (!project.empty()) args.push_back(project);
    return args;
  }
  bool Alive() const { return ::kill(pid_, 0) == 0; }
  // `pid_` asked to end as a user's window close ends it.
  void Quit() {
    ::kill(pid_, SIGTERM);
    ASSERT_TRUE(WaitExit(pid_, kStartTimeoutMs).has_value()) << "the program did not end";
    pid_ = -1;
  }

  // Keys pressed one after the other, and text typed a character at a time, each once
  // `pid_` reports the one before handled.
  void Keys(const std::string& keys) {
    EXPECT_TRUE(PressKeysHandled(x_->Display(), log_, keys, 30000, [this] { return Alive(); }))
        << "of the keys " << keys << " one was never handled\n" << kv::test::ReadFile(log_);
  }
  void Type(const std::string& text) {
    EXPECT_TRUE(TypeTextHandled(x_->Display(), log_, text, 30000, [this] { return Alive(); }))
        << "of the typed \"" << text << "\" a key was never handled\n" << kv::test::ReadFile(log_);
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

  // Where the walks keep their pictures of the screen.
  static fs::path ArtefactFolder() {
    if (const char* dir = std::getenv("KV_TEST_ARTEFACTS")) return dir;
    return kv::test::BinDir().parent_path() / "artefacts";
  }

  // xdotool on the walk's X server with `arguments`; what it wrote to its standard output.
  std::string Xdo(const std::string& arguments) const {
    return RunXdotool(x_->Display(), arguments + " 2>/dev/null");
  }
  // The place of the window `id` on the screen; empty when the X server does not say.
  QRect RectOf(const std::string& id) const { return ShownWindowRect(x_->Display(), id); }
  // Its top left corner; (-1, -1) when the X server does not say.
  QPoint Origin(const std::string& id) const {
    const QRect rect = RectOf(id);
    return rect.isNull() ? QPoint(-1, -1) : rect.topLeft();
  }

  kv::test::TempDir dir_;
  std::string program_;
  fs::path log_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;                // the walk's one program, when it starts one at a time
  std::vector<pid_t> started_;  // the programs Start started

 private:
  std::vector<std::string> xTools_;
  bool firstStart_ = false;
};

}  // namespace kv::apptest
