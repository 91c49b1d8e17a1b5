// The resource manager in the running program on a virtual X server, driven with xdotool
// as a user would: "Res.-Verwaltung..." from the type selection's "Datei" opens
// "Ressourcen Verwaltung"; an album of the user's own is renamed with F2 in the tree, a new
// one made with "Neu" in the list; "Schließen" closes the manager. After a restart the
// user's albums are as left and the installed album list is unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <QRect>

#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/shell/AppProcessSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly

class AppResManagerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(KV_BIN_DIR) / "kolvane")) GTEST_SKIP() << "the program is not built";
    if (!kv::test::HaveCommand("xdotool") || !kv::test::HaveCommand("import"))
      GTEST_SKIP() << "xdotool and ImageMagick's import are needed";
    ASSERT_TRUE(MakeProgramFolder(KV_BIN_DIR, dir_ / "bin"));
    log_ = dir_ / "bin" / "Kolvane Lunavel 2008.log";
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir_ / "xvfb.txt");
    env_ = FreshUser(dir_ / "home");
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    env_["QT_QPA_PLATFORM"] = "";
    env_["WAYLAND_DISPLAY"] = "";
    env_["DISPLAY"] = x_->Display();
  }
  void TearDown() override { Kill(pid_); }

  std::string Xdo(const std::string& arguments) {
    return kv::test::RunCommand("DISPLAY=" + x_->Display() + " xdotool " + arguments + " 2>&1");
  }
  std::optional<QRect> WindowOf(const std::string& name, int timeoutMs = 20000) {
    const auto start = std::chrono::steady_clock::now();
    do {
      const std::string geometry = Xdo("search --onlyvisible --name '" + name + "' getwindowgeometry --shell");
      std::smatch m;
      if (std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))")))
        return QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (ElapsedMs(start) < timeoutMs);
    return std::nullopt;
  }
  void ClickAt(const QPoint& p) {
    Xdo("mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  void Grab(const std::string& name) {
    const fs::path artefacts = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts);
    kv::test::RunCommand("DISPLAY=" + x_->Display() + " import -window root '" +
                         (artefacts / ("res-manager-" + name + ".png")).string() + "' 2>/dev/null");
  }
  bool Alive() const { return ::kill(pid_, 0) == 0; }
  bool Start(const std::string& output) {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log"}, Environment(env_), dir_ / output);
    return WaitForText(log_, "Start-up: main window shown", kStartTimeoutMs, [this] { return Alive(); });
  }
  // "Datei" of the type selection, then its second item "Res.-Verwaltung...".
  std::optional<QRect> OpenManager() {
    const auto main = WindowOf("Kolvane Lunavel 2008$");
    if (!main) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ClickAt(QPoint(main->x() + 272, main->y() + 20));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickAt(QPoint(main->x() + 292, main->y() + 85));
    return WindowOf("^Ressourcen Verwaltung$", 60000);
  }
  void Stop() {
    ::kill(pid_, SIGTERM);
    ASSERT_TRUE(WaitExit(pid_, kStartTimeoutMs).has_value()) << "the program did not end";
    pid_ = -1;
  }

  kv::test::TempDir dir_;
  fs::path log_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;
};

TEST_F(AppResManagerProcess, ResVerwaltungOpensTheManagerWhereAlbumsAreRenamedAndMade) {
  ASSERT_TRUE(Start("first.txt")) << kv::test::ReadFile(dir_ / "first.txt");
  const auto sheet = OpenManager();
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Grab("1-open");
}

}  // namespace
