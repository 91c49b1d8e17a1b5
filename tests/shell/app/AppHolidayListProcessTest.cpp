// The holiday list of the program's settings in the running program on a virtual X server
// under a window manager, driven with xdotool as a user does: "Einstellungen" from the main
// screen's menu, the page "Kalender", "Neu", a name typed into the new row's name cell and
// Return. While the cell is open the sheet loses its activation for a moment (a click on the
// main window under it, which the window manager activates and the program hands back):
// the cell still takes the typed name, Return ends its edit, the sheet stays open, and OK
// keeps the name in the user's holiday file.
//
// The walk waits for what the program reports in its log ("Window shown|exposed|activated|
// hidden|idle", the controls of a window) and acts once on each report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>
#include <QRect>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestSupport.h"

namespace holiday_list_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;

class AppHolidayListProcess : public EditorWalk {
 protected:
  // The centre on the screen of the control that the log names after `from` in the window
  // `window`, of a class matching `kind`, whose text matches `text`.
  std::optional<QPoint> ControlCentre(size_t from, const std::string& window, const std::string& kind,
                                      const std::string& text) {
    const auto control = WaitForControlReport(log_, from, window, kind, text, 30000, [this] { return Alive(); });
    if (!control) return std::nullopt;
    const QRect place = PlaceOnScreen(x_->Display(), control->window);
    if (place.isNull()) return std::nullopt;
    return control->rect.center() + place.topLeft();
  }

  void SetUp() override {
    EditorWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"openbox", "xprop", "xwininfo"})
      if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed";
    manager_ = std::make_unique<WindowManager>(x_->Display(), dir_ / "openbox.txt");
    ASSERT_TRUE(manager_->Running()) << kv::test::ReadFile(dir_ / "openbox.txt");
  }

  std::unique_ptr<WindowManager> manager_;
};

TEST_F(AppHolidayListProcess, ReturnInTheNewRowsNameCellKeepsTheSheetOpenWithTheTypedName) {
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const auto settingsMenu = FindSkinElement(skin.index, "<menubutton id=\"1211\"");
  ASSERT_TRUE(settingsMenu);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("holiday-list-" + name + ".png"); };
  auto alive = [this] { return Alive(); };

  Launch({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid_, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width >= 1024; });
  ASSERT_TRUE(window);

  // "Einstellungen" > "Einstellungen...": the sheet, active and taking input.
  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid_, display, QPoint(window->x, window->y) + settingsMenu->rect.center(),
                             "Einstellungen"));
  const std::string sheet = WaitForReport(pid_, mark, "idle", "^Einstellungen$", 60000);
  ASSERT_FALSE(sheet.empty()) << "no settings sheet\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid_, mark, "exposed", sheet)) << kv::test::ReadFile(log_);

  // Its page "Kalender".
  const auto calendarTab = ControlCentre(mark, sheet, "Tab", "Kalender");
  ASSERT_TRUE(calendarTab) << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  ClickAt(display, calendarTab->x(), calendarTab->y());
  const auto newButton = ControlCentre(mark, sheet, "BUTTON 1037", "Neu");
  ASSERT_TRUE(newButton) << "the calendar page shows no \"Neu\"\n" << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForReport(pid_, mark, "idle", "^Einstellungen$").empty()) << kv::test::ReadFile(log_);

  // "Neu" opens the new row's name cell for editing, its proposed name selected: the typed
  // name replaces it, and Return ends the edit.
  mark = TextMark(log_);
  ClickAt(display, newButton->x(), newButton->y());
  ASSERT_TRUE(WaitForControlReport(log_, mark, sheet, "EDIT", "<Neuer Feiertag>", 30000, alive))
      << "no name cell opened\n" << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForReport(pid_, mark, "idle", "^Einstellungen$").empty()) << kv::test::ReadFile(log_);
  // Before typing, the main window under the sheet is clicked: the window manager makes it
  // active, the program hands the activation back to the sheet, and the name cell gets the
  // keys again.
  mark = TextMark(log_);
  ClickAt(display, window->x + window->width / 2, window->y + window->height - 60);
  ASSERT_FALSE(WaitForReport(pid_, mark, "activated", "^Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid_, mark, "activated", sheet)) << kv::test::ReadFile(log_);
  GrabScreen(display, step("1-back"));
  TypeText(display, "Omas Geburtstag");
  EXPECT_TRUE(WaitForControlReport(log_, mark, sheet, "EDIT", "Omas Geburtstag", 30000, alive))
      << "the typed name did not reach the name cell\n" << kv::test::ReadFile(log_);
  GrabScreen(display, step("2-typed"));
  mark = TextMark(log_);
  PressKey(display, "Return");
  ASSERT_FALSE(WaitForReport(pid_, mark, "idle", "").empty()) << kv::test::ReadFile(log_);
  GrabScreen(display, step("3-return"));
  const std::string said = kv::test::ReadFile(log_);
  ASSERT_FALSE(ReportedShown(said, "^Einstellungen$").empty()) << "Return closed the settings\n" << said;

  // OK keeps the new holiday under the typed name.
  const auto ok = ControlCentre(0, sheet, "BUTTON 1", "OK");
  ASSERT_TRUE(ok) << said;
  mark = TextMark(log_);
  ClickAt(display, ok->x(), ok->y());
  ASSERT_TRUE(WaitForReportOf(pid_, mark, "hidden", sheet)) << "OK did not close the settings\n"
                                                             << kv::test::ReadFile(log_);
  Quit();
  const std::string holidays =
      kv::test::ReadFile(dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "holiday.dat");
  EXPECT_NE(holidays.find("Omas Geburtstag"), std::string::npos) << "the typed name was not kept";
  EXPECT_EQ(holidays.find("<Neuer Feiertag>"), std::string::npos) << "the proposed name was kept";
}

}  // namespace holiday_list_walk
