// The running program on a virtual X server saves workspaces of project editing as a
// user does it: "Fenster", "Arbeitsbereich", "Speichern...", a name typed and Return.
// A name with umlauts, a new one, one that exists already (in other letter case) and no
// name at all: the program goes on after each, also when the main window is asked to
// close while the dialog is open, and the workspaces are kept for the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QPoint>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartMs = 90000;  // sanitizer builds start slowly
constexpr int kWindowMs = 30000;

class AppWorkspaceSaveProcess : public ProgramWalk {
 protected:
  AppWorkspaceSaveProcess() : ProgramWalk({"xdotool"}) {}

  bool Running() const { return ::kill(pid_, 0) == 0 && !WaitExit(pid_, 0).has_value(); }
};

TEST_F(AppWorkspaceSaveProcess, SavingWorkspacesOfEveryNameKeepsTheProgramRunning) {
  const fs::path project = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_), dir_ / "out.txt");
  ASSERT_TRUE(WaitForText(log_, "Edit template group: show group", kStartMs, [this] { return Running(); }))
      << kv::test::ReadFile(dir_ / "out.txt");
  const auto alive = [this] { return Running(); };
  // The main window takes clicks once the X server has mapped it.
  const std::string main = WaitForReportedShown(log_, "^Karte - Kolvane Lunavel 2008$", kWindowMs, alive);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QPoint menu = Origin(main) + QPoint(444, 20);  // "Fenster"

  struct Name {
    const char* typed;
    bool asksToOverwrite;
  } names[] = {{"Büro Ähre", false}, {"Abend", false}, {"abend", true}, {"", false}};
  for (const Name& name : names) {
    SCOPED_TRACE(std::string("name \"") + name.typed + "\"");
    // "Fenster" opens its menu (a window without a title), which takes the keys once mapped.
    size_t mark = TextMark(log_);
    ClickAt(x_->Display(), menu.x(), menu.y());
    ASSERT_FALSE(WaitForNewWindowExposed(log_, mark, "^$", kWindowMs, alive).empty())
        << "the menu did not open\n" << kv::test::ReadFile(log_);
    // Its last row, "Arbeitsbereich", opens the submenu; its first row is clicked where the
    // log names it.
    mark = TextMark(log_);
    ASSERT_TRUE(PressKeysHandled(x_->Display(), log_, "Up Right", kWindowMs, alive)) << kv::test::ReadFile(log_);
    const std::string submenu = WaitForNewWindowExposed(log_, mark, "^$", kWindowMs, alive);
    ASSERT_FALSE(submenu.empty()) << "the submenu did not open\n" << kv::test::ReadFile(log_);
    const auto item = WaitForControlReport(log_, mark, submenu, "MenuItem 0", ".*", kWindowMs, alive);
    const auto save = item ? ScreenRectOf(x_->Display(), *item) : std::nullopt;
    ASSERT_TRUE(save) << "the submenu names no first row\n" << kv::test::ReadFile(log_);
    mark = TextMark(log_);
    ClickAt(x_->Display(), save->center().x(), save->center().y());
    // The dialog takes the keys once it is active.
    const std::string dialog = WaitForWindowReport(log_, mark, "activated", "^Arbeitsbereich speichern$", kWindowMs, alive);
    ASSERT_FALSE(dialog.empty()) << "no dialog\n" << kv::test::ReadFile(log_);
    // A click on the main window's close box while the dialog is open ends nothing: the
    // dialog stays and takes the name.
    ASSERT_TRUE(SendCloseRequest(x_->Display(), std::stoul(main)));
    if (*name.typed) TypeText(x_->Display(), name.typed);
    const size_t confirmed = TextMark(log_);
    PressKeys(x_->Display(), "Return");
    if (name.asksToOverwrite) {
      ASSERT_FALSE(WaitForWindowReport(log_, confirmed, "activated", "^Kolvane Lunavel 2008$", kWindowMs, alive).empty())
          << "no question whether to overwrite";
      PressKeys(x_->Display(), "Return");
    }
    // Without a name "Speichern" does nothing; Escape leaves the dialog.
    if (!*name.typed) PressKeys(x_->Display(), "Escape");
    EXPECT_FALSE(
        WaitForWindowReport(log_, confirmed, "hidden", "^Arbeitsbereich speichern$", kWindowMs, alive).empty());
    ASSERT_TRUE(Running()) << "the program ended\n" << kv::test::ReadFile(log_);
    // The main window takes the next click once the focus came back to it.
    ASSERT_FALSE(
        WaitForWindowReport(log_, confirmed, "activated", "^Karte - Kolvane Lunavel 2008$", kWindowMs, alive).empty())
        << "the main window is gone\n" << kv::test::ReadFile(log_);
  }
  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitExit(pid_, kStartMs).has_value()) << "the program did not end";
  pid_ = -1;
  // Two workspaces are kept: "Abend" (overwritten once) and the one of the first name.
  const std::string settings = kv::test::ReadFile(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  const std::string key = "[Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Workspaces\\EditProj\\";
  size_t kept = 0;
  for (size_t at = settings.find(key); at != std::string::npos; at = settings.find(key, at + 1)) ++kept;
  EXPECT_EQ(kept, 2u) << settings;
  EXPECT_NE(settings.find(key + "Abend]"), std::string::npos) << settings;
}

}  // namespace
