// The running program on a virtual X server asks a new user for their data: the first
// start shows the hint and "Benutzereinstellungen"; a last name typed and "Schließen"
// (saving when asked) stores the user, and the next start does not ask again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/shell/AppProcessSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kUserDataStartMs = 90000;  // sanitizer builds start slowly

class AppUserDataProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(KV_BIN_DIR) / "kolvane")) GTEST_SKIP() << "the program is not built";
    if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
      GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
    ASSERT_TRUE(MakeProgramFolder(KV_BIN_DIR, dir_ / "bin"));
    log_ = dir_ / "bin" / "Kolvane Lunavel 2008.log";
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir_ / "xvfb.txt");
    env_ = FreshUser(dir_ / "home", true);
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    env_["QT_QPA_PLATFORM"] = "";
    env_["WAYLAND_DISPLAY"] = "";
    env_["DISPLAY"] = x_->Display();
  }
  void TearDown() override { Kill(pid_); }

  std::string Xdo(const std::string& arguments) {
    return kv::test::RunCommand("DISPLAY=" + x_->Display() + " xdotool " + arguments + " 2>&1");
  }
  // The id of the first visible window whose title matches `name` and that is lower than
  // `maxHeight`; empty after the time.
  std::string WindowId(const std::string& name, int timeoutMs, int maxHeight = 100000) {
    const auto start = std::chrono::steady_clock::now();
    do {
      std::istringstream ids(Xdo("search --onlyvisible --name '" + name + "'"));
      for (std::string id; ids >> id;) {
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::smatch m;
        const std::string geometry = Xdo("getwindowgeometry --shell " + id);
        if (std::regex_search(geometry, m, std::regex(R"(HEIGHT=(\d+))")) && std::stoi(m[1]) < maxHeight) return id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (ElapsedMs(start) < timeoutMs);
    return {};
  }
  // A message box of the program: a low window of its name (the start-up picture is
  // higher).
  std::string MessageBoxId(int timeoutMs) { return WindowId("^Kolvane Lunavel 2008$", timeoutMs, 200); }
  void Grab(const std::string& name) {
    const fs::path artefacts = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts);
    kv::test::RunCommand("DISPLAY=" + x_->Display() + " import -window root '" +
                         (artefacts / ("user-data-" + name + ".png")).string() + "' 2>/dev/null");
  }
  bool Start(const std::string& output) {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log"}, Environment(env_), dir_ / output);
    return WaitForText(log_, "Start-up: main window shown", kUserDataStartMs, [this] { return ::kill(pid_, 0) == 0; });
  }
  void Stop() {
    ::kill(pid_, SIGTERM);
    ASSERT_TRUE(WaitExit(pid_, kUserDataStartMs).has_value()) << "the program did not end";
    pid_ = -1;
  }

  kv::test::TempDir dir_;
  fs::path log_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;
};

TEST_F(AppUserDataProcess, TheFirstStartAsksForTheUsersDataAndTheNextDoesNot) {
  ASSERT_TRUE(Start("first.txt")) << kv::test::ReadFile(dir_ / "first.txt") << kv::test::ReadFile(log_);
  // The hint comes first (a small box of the program's name), then the dialog.
  const std::string hint = MessageBoxId(30000);
  ASSERT_FALSE(hint.empty()) << "no hint on the first start\n" << kv::test::ReadFile(log_);
  Grab("1-hint");
  Xdo("windowfocus --sync " + hint + " key --clearmodifiers Return");
  const std::string dialog = WindowId("^Benutzereinstellungen$", 30000);
  ASSERT_FALSE(dialog.empty()) << "no user settings on the first start\n" << kv::test::ReadFile(log_);
  // From the list of users: first name, last name.
  Xdo("windowfocus --sync " + dialog + " key --clearmodifiers Tab type --delay 20 'Anna'");
  Xdo("key --clearmodifiers Tab type --delay 20 'Berg'");
  Grab("2-typed");
  // "Schließen" asks whether to save: yes.
  Xdo("key --clearmodifiers Return");
  const std::string question = MessageBoxId(20000);
  ASSERT_FALSE(question.empty()) << "no question whether to save";
  Grab("3-question");
  Xdo("windowfocus --sync " + question + " key --clearmodifiers Return");
  const auto closed = std::chrono::steady_clock::now();
  while (!WindowId("^Benutzereinstellungen$", 0).empty() && ElapsedMs(closed) < 20000)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(WindowId("^Benutzereinstellungen$", 0).empty()) << "the dialog stays open";
  Stop();

  // The user is stored and the question answered.
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    EXPECT_EQ(settings.GetProfileInt("Settings", "InitUserData", 0), 1);
  }
  bool stored = false;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home" / "data", ec))
    stored = stored || (entry.path().filename() == "users_2.dat" &&
                        kv::test::ReadFile(entry.path()).find("Berg") != std::string::npos);
  EXPECT_TRUE(stored) << "no users file with the user in the user's data folder";

  // The next start shows the main window without asking.
  ASSERT_TRUE(Start("second.txt")) << kv::test::ReadFile(log_);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Grab("4-next-start");
  EXPECT_TRUE(WindowId("^Benutzereinstellungen$", 0).empty()) << "the next start asks again";
}

}  // namespace
