// "Hilfe" under a window manager (openbox) on a virtual X server, with a desktop opener
// that takes its time to answer: the program reports the click handled while the opener
// runs, "Über..." chosen next opens its box before the opener ends, and the opener's
// refusal is told when it comes.
//
// The walk waits for what the program reports in its log ("Window exposed|idle") and acts
// once on each report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/support/TestSupport.h"

namespace app_desktop_opener_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

class AppDesktopOpener : public ManagedCardEditingWalk {};

// The opener notes that it runs and waits until the test lets it go (a user's viewer that
// takes its time to come up), then refuses the file. The test lets it go once "Über..."
// chosen from the menu "Hilfe" after "Hilfe" opened its box: a program that waited for the
// opener before it went on would take the opener, still running then, for one that shows
// the manual, and tell no refusal.
TEST_F(AppDesktopOpener, UeberOpensItsBoxWhileTheOpenerOfHilfeRunsAndItsRefusalIsToldLater) {
  const fs::path openers = dir_ / "openers", runs = dir_ / "opener-runs", release = dir_ / "opener-release";
  fs::create_directories(openers);
  kv::test::WriteFile(openers / "xdg-open", "#!/bin/sh\n: > '" + runs.string() + "'\ni=0\nwhile [ ! -e '" +
                                                release.string() +
                                                "' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\nexit 3\n");
  fs::permissions(openers / "xdg-open", fs::perms::owner_all);
  // Project editing has the menu "Hilfe".
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  const char* path = std::getenv("PATH");
  Start({"-log", card.string()}, {{"PATH", openers.string() + ":" + (path ? path : "/usr/bin:/bin")}});
  const auto alive = [this] { return Alive(); };
  main_ = WaitForWindowReport(log_, 0, "exposed", "^Karte - Kolvane Lunavel 2008$", kStartTimeoutMs, alive);
  ASSERT_FALSE(main_.empty()) << Log();
  ASSERT_TRUE(WaitForLog("Start-up: main window shown")) << Log();

  ASSERT_TRUE(ChooseMenuItem("Hilfe", "Hilfe")) << Log();
  // The program started the opener before it reported the click handled.
  EXPECT_TRUE(fs::exists(runs)) << "no opener was asked\n" << Log();
  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem("Hilfe", "Über\\.\\.\\.")) << Log();
  // The box takes input: its modal loop reported idle.
  const std::string box = WaitForWindowReport(log_, mark, "idle", "^Über Kolvane$", kWaitMs, alive);
  ASSERT_FALSE(box.empty()) << "\"Über...\" opened no box\n" << Log();
  // Let go, the opener refuses the manual, and the program says so over the box.
  mark = TextMark(log_);
  kv::test::WriteFile(release, "");
  const auto told = WaitForControlReport(log_, mark, "", "QLabel", ".*PDF-Betrachter.*", kWaitMs, alive);
  ASSERT_TRUE(told) << "the opener's refusal was not told\n" << Log();
  EXPECT_TRUE(WaitForReportOfWindow(log_, mark, "activated", told->window, kWaitMs, alive)) << Log();
  EXPECT_TRUE(PressKeysHandled(display_, log_, "Escape", kWaitMs, alive)) << Log();
  EXPECT_TRUE(WaitForReportOfWindow(log_, mark, "hidden", told->window, kWaitMs, alive)) << Log();
  EXPECT_TRUE(PressKeysHandled(display_, log_, "Escape", kWaitMs, alive)) << Log();
  EXPECT_TRUE(WaitForReportOfWindow(log_, mark, "hidden", box, kWaitMs, alive)) << Log();

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

}  // namespace app_desktop_opener_test
