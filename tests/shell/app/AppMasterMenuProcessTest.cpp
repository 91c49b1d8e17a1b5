// The running program on a virtual X server: "Master" of project editing opens its menu
// with "Als Master-Vorlage definieren"; with the authoring tools on, the menu also offers
// "Check months", whose check of the calendar templates runs to its end.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/support/TestSupport.h"

namespace master_menu_walk {

using namespace kv::apptest;
using AppMasterMenuProcess = CardEditingWalk;

TEST_F(AppMasterMenuProcess, MasterOpensItsMenuAndInAuthoringCheckMonthsRuns) {
  const auto project = WriteCardProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const auto alive = [this] { return Alive(); };
  struct Case {
    bool authoring;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.authoring ? "authoring" : "no authoring");
    if (c.authoring) {
      ASSERT_TRUE(Quit().has_value()) << "the program did not end";
      std::error_code ec;
      std::filesystem::remove(log_, ec);
      UseAuthoring();
    }
    ASSERT_TRUE(StartEditing({project.string()})) << kv::test::ReadFile(log_);
    const auto master = ControlOnScreen(0, "BUTTON 1201", "Master");
    ASSERT_TRUE(master) << kv::test::ReadFile(log_);

    size_t mark = TextMark(log_);
    ClickAt(display_, master->center().x(), master->center().y());
    const auto define = WaitForControlReport(log_, mark, "", "MenuItem", "Als Master-Vorlage definieren", kWaitMs, alive);
    ASSERT_TRUE(define) << "\"Master\" opens no menu\n" << kv::test::ReadFile(log_);
    ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "exposed", define->window, kWaitMs, alive));
    GrabScreen(display_, Artefact("master-menu", c.authoring ? "authoring" : "plain"));
    // The menu's items are all named before it is shown.
    const auto check = WaitForControlReport(log_, mark, define->window, "MenuItem", "Check months", 0, alive);
    if (!c.authoring) {
      EXPECT_FALSE(check) << "\"Check months\" without the authoring tools";
      PressKey(display_, "Escape");
      continue;
    }
    ASSERT_TRUE(check) << "the menu lacks \"Check months\"\n" << kv::test::ReadFile(log_);
    const auto place = ScreenRectOf(display_, *check);
    ASSERT_TRUE(place);
    mark = TextMark(log_);
    ClickAt(display_, place->center().x(), place->center().y());
    const std::string dialog = WaitForWindowReport(log_, mark, "activated", "^Check months$", kWaitMs, alive);
    ASSERT_FALSE(dialog.empty()) << "\"Check months\" opens no dialog\n" << kv::test::ReadFile(log_);
    const auto start = ControlOnScreen(mark, "BUTTON 1352", "Start Analyze", dialog);
    ASSERT_TRUE(start);
    mark = TextMark(log_);
    ASSERT_TRUE(ClickHandled(start->center()));
    // The check walks the calendar templates and says so at its end.
    EXPECT_TRUE(WaitForControlReport(log_, mark, dialog, "EDIT 1235", "Finished", kWaitMs, alive))
        << kv::test::ReadFile(log_);
    GrabScreen(display_, Artefact("master-menu", "check-months"));
  }
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

}  // namespace master_menu_walk
