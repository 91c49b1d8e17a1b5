#pragma once
// A walk through the running program on a virtual X server: its own program folder and
// fresh user, the skin's "index.xml" for the places of controls, one program start.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace kv::apptest {

// The bounding box of the pixels of `colour` in a picture file; empty without one.
inline QRect ScreenColourBox(const std::filesystem::path& picture, QRgb colour) {
  return ColourBox(QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32), colour);
}

class ScreenWalk : public ::testing::Test {
 protected:
  static constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly

  void SetUp() override {
    namespace fs = std::filesystem;
    if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
    if (!kv::test::HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is needed";
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir_ / "xvfb.txt");
    display_ = x_->Display();
    ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), dir_ / "bin"));
    log_ = dir_ / "bin" / "Kolvane Lunavel 2008.log";
    ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index_));
  }
  void TearDown() override { Kill(program_.pid); }

  // The program started for a fresh user with `args`, its environment changed by `changes`;
  // through `wrapper` when given (a command that runs the program named after it).
  void Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& changes = {},
             const std::vector<std::string>& wrapper = {}) {
    auto env = FreshUser(dir_ / "home");
    for (const auto& [name, value] : changes) env[name] = value;
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    ShowOnDisplay(env, display_);
    std::vector<std::string> argv = wrapper;
    argv.push_back((dir_ / "bin" / "kolvane").string());
    argv.insert(argv.end(), args.begin(), args.end());
    program_.pid = Spawn(argv, Environment(env), dir_ / "kolvane.txt");
  }
  bool Alive() const { return program_.pid > 0 && ::kill(program_.pid, 0) == 0; }
  bool WaitForLog(const std::string& text, int timeoutMs = kStartTimeoutMs) const {
    return WaitForText(log_, text, timeoutMs, [this] { return Alive(); });
  }
  // Pictures of the screen into `picture` until the box of `colour` satisfies `ready`, for
  // up to `timeoutMs` while the program runs; the last box seen.
  template <typename Ready>
  QRect WaitForScreenColour(const std::filesystem::path& picture, QRgb colour, Ready ready, int timeoutMs = 20000) const {
    QRect box;
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < timeoutMs && Alive();) {
      GrabScreen(display_, picture);
      if (ready(box = ScreenColourBox(picture, colour))) break;
    }
    return box;
  }
  // The program asked to end as the session's end does; its exit status.
  std::optional<int> Quit() {
    ::kill(program_.pid, SIGTERM);
    const auto code = WaitExit(program_.pid, kStartTimeoutMs);
    if (code) program_.pid = -1;
    return code;
  }

  kv::test::TempDir dir_;
  std::unique_ptr<VirtualDisplay> x_;
  std::string display_;
  std::filesystem::path log_;
  std::string index_;
  ProcessReaper program_{-1};
};

}  // namespace kv::apptest
