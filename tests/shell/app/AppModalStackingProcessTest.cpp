// The program's modal dialogs under a window manager (openbox) on a virtual X server,
// driven with xdotool as a user would. "Druck Assistent", "PDF Export" and "Grafik
// Export" open above the main window (the window manager's stacking order says so); the
// navigation bar floating over the main window takes no click while one of them runs, so
// the mode stays; Home clicked under "Grafik Export" leaves the project to the dialog,
// whose export then runs and closes without a crash. Picture editing's "Historie" opens
// above the main window and stays above it when the user clicks the main window. A zoom
// typed into the zoom box leaves the main window shown, and minimised and brought back it
// shows as before. A click on the main window or on the navigation bar under "Position des
// Objekts" gives the keyboard back to the dialog.
//
// The walks wait for what the program reports in its log ("Window shown|exposed|
// activated|hidden|idle") and act once on each report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "platform/Settings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiTest.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestSupport.h"

namespace app_modal_stacking_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr QRgb kCardPhoto = qRgb(60, 100, 140);
constexpr int kDialogTimeoutMs = 60000;  // sanitizer builds open the export dialogs slowly

// Where a pop-up menu of the main window shows its rows: from its top edge on, each
// text row 26 pixels and each separator 9 pixels high (the platform's menu style).
constexpr int kMenuFrame = 0, kMenuRow = 26, kMenuSeparator = 9;

// The middle of the menu row `row` (counted over the text rows) that has `separators`
// separators above it, in the menu window placed at `menu`.
QPoint MenuRow(const QRect& menu, int row, int separators) {
  return QPoint(menu.x() + menu.width() / 2,
                menu.y() + kMenuFrame + row * kMenuRow + separators * kMenuSeparator + kMenuRow / 2);
}

// The X id a log report gives a window (as "0x<hex>"), from its decimal form.
std::string Hex(const std::string& id) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(id));
  return hex;
}

class AppModalStacking : public ScreenWalk {
 protected:
  void SetUp() override {
    ScreenWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"openbox", "xprop"})
      if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed";
    manager_ = std::make_unique<WindowManager>(display_, dir_ / "openbox.txt");
    ASSERT_TRUE(manager_->Running()) << kv::test::ReadFile(dir_ / "openbox.txt");
    // The picture export writes into a folder of this run.
    exportFolder_ = dir_ / "Export";
    fs::create_directories(exportFolder_);
    fs::create_directories(dir_ / "home" / "config" / "Orlenhaus");
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetString(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "ImageExportFolder",
                       exportFolder_.string());
  }

  std::string Log() const { return kv::test::ReadFile(log_); }
  // The id of the first window reported as `what` after `from` whose title matches `title`.
  std::string Report(size_t from, const std::string& what, const std::string& title, int timeoutMs = kDialogTimeoutMs) {
    return WaitForWindowReport(log_, from, what, title, timeoutMs, [this] { return Alive(); });
  }
  // Whether the window `id` is reported as `what` after `from`.
  bool ReportOf(size_t from, const std::string& what, const std::string& id, int timeoutMs = kDialogTimeoutMs) {
    return WaitForText(
        log_, "Window " + what + ": " + Hex(id) + " ", timeoutMs, [this] { return Alive(); }, from);
  }
  // The main window once the X server shows it, with its place on the screen.
  void AwaitMainWindow() {
    main_ = Report(0, "exposed", "Kolvane Lunavel 2008$", kStartTimeoutMs);
    ASSERT_FALSE(main_.empty()) << Log();
    origin_ = PlaceOnScreen(display_, main_);
    ASSERT_FALSE(origin_.isEmpty());
  }
  // The navigation bar: the shown window at the skin's place and size of the bar over the
  // main window; empty without one.
  std::string NavigationBar() const {
    const auto place = SkinTagRect(index_, "<window class=\"navigationbar\"");
    if (!place) return {};
    const std::string log = Log();
    const std::string shown = "Window shown: 0x";
    for (size_t at = log.find(shown); at != std::string::npos; at = log.find(shown, at + 1)) {
      const std::string id = std::to_string(std::stoul(log.substr(at + shown.size(), 16), nullptr, 16));
      if (PlaceOnScreen(display_, id) == place->translated(origin_.topLeft())) return id;
    }
    return {};
  }
  // Opens the menu of the skin's menu button `button` and chooses its row `row` below
  // `separators` separators, once the menu is shown.
  void Choose(const std::string& button, int row, int separators) {
    const auto place = SkinTagRect(index_, button);
    ASSERT_TRUE(place) << button;
    const size_t mark = TextMark(log_);
    ClickAt(display_, origin_.x() + place->center().x(), origin_.y() + place->center().y());
    // The menu: the window exposed then that the window manager leaves alone (a tooltip
    // of the window under the mouse may come and go meanwhile).
    std::string menu;
    const std::regex exposed("Window exposed: 0x([0-9a-f]+) ");
    WaitForFileText(
        log_, mark,
        [&](std::string_view said) {
          const std::string text(said);
          for (std::sregex_iterator m(text.begin(), text.end(), exposed), end; m != end; ++m) {
            const std::string id = std::to_string(std::stoul((*m)[1].str(), nullptr, 16));
            const std::string info = OutputOf("DISPLAY=" + display_ + " xwininfo -id " + id + " 2>/dev/null");
            if (info.find("Override Redirect State: yes") != std::string::npos &&
                info.find("Map State: IsViewable") != std::string::npos) {
              menu = id;
              return true;
            }
          }
          return false;
        },
        20000, [this] { return Alive(); });
    ASSERT_FALSE(menu.empty()) << "no menu of " << button << "\n" << Log();
    const QRect rect = PlaceOnScreen(display_, menu);
    GrabScreen(display_, kv::uitest::ArtefactFolder() / "modal-stacking-menu.png");
    const QPoint item = MenuRow(rect, row, separators);
    ClickAt(display_, item.x(), item.y());
  }
  // Whether the window manager stacks the window `upper` above the main window; says
  // where both stand otherwise.
  ::testing::AssertionResult StackedAboveMain(const std::string& upper) const {
    const std::vector<unsigned long> order = StackingOrder(display_);
    const size_t above = StackPlace(order, std::stoul(upper)), below = StackPlace(order, std::stoul(main_));
    if (above < order.size() && below < order.size() && above > below) return ::testing::AssertionSuccess();
    std::string said;
    for (unsigned long id : order) said += " " + Hex(std::to_string(id));
    return ::testing::AssertionFailure() << Hex(upper) << " stands at " << above << ", the main window " << Hex(main_)
                                         << " at " << below << " of the stacking order (bottom first):" << said;
  }
  // The navigation bar's button `button` (1008 Home, 1009 templates) clicked: the bar
  // floats at the main window's corner.
  void ClickNavigationBar(int button) {
    const size_t bar = index_.find("<window class=\"navigationbar\"");
    ASSERT_NE(bar, std::string::npos);
    const auto place = SkinTagRect(index_, "<anibutton id=\"" + std::to_string(button) + "\"", bar);
    ASSERT_TRUE(place);
    ClickAt(display_, origin_.x() + place->center().x(), origin_.y() + place->center().y());
  }
  // What the log tells from `from` on of modes entered and of windows with a title shown
  // (a question, a dialog), but for the windows `expected`; the main window's title, which
  // names the project, at the end.
  std::string ChangesSince(size_t from, const std::vector<std::string>& expected) const {
    const std::string log = kv::test::ReadFile(log_).substr(from);
    std::string changes;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = log.substr(start, end - start);
      if (std::any_of(expected.begin(), expected.end(),
                      [&](const std::string& id) { return line.find(Hex(id) + " ") != std::string::npos; }))
        continue;
      if ((line.find("Window shown") != std::string::npos && line.find("\"\"") == std::string::npos) ||
          line.find("group: show group") != std::string::npos)
        changes += line + "\n";
    }
    return changes + MainTitle();
  }
  std::string MainTitle() const {
    return RunXdotool(display_, "getwindowname " + main_ + " 2>/dev/null");
  }
  // A click on the control of the dialog `id` at `units` (its dialog units), taken where
  // the dialog stands at the moment of the click: the window manager may still move a
  // dialog that has just shown (it centres it over its owner).
  void ClickInDialog(const std::string& id, const CRect& units) const {
    const CRect r = kv::MapDialogUnits(units, kv::DialogBaseUnits("MS Sans Serif", 8));
    RunXdotool(display_, "mousemove --sync --window " + id + " " +
             std::to_string(r.CenterPoint().x) + " " + std::to_string(r.CenterPoint().y) + " click 1 2>&1");
  }

  // The program started with `args` until the log says `ready` and the X server shows the
  // main window; the navigation bar floats above it.
  void StartAndAwait(const std::vector<std::string>& args, const std::string& ready) {
    Start(args);
    ASSERT_TRUE(WaitForLog(ready)) << kv::test::ReadFile(dir_ / "kolvane.txt");
    AwaitMainWindow();
    if (HasFatalFailure()) return;
    const std::string bar = NavigationBar();
    ASSERT_FALSE(bar.empty()) << "no navigation bar\n" << Log();
    EXPECT_TRUE(StackedAboveMain(bar)) << "the navigation bar";
  }
  // A card with a photo, saved, opened from the command line.
  void OpenPhotoCard() {
    const fs::path card = dir_ / "Fotokarte.kvp";
    ASSERT_TRUE(SaveCardWithPhoto(card, dir_ / "foto.png", QSize(240, 180), kCardPhoto))
        << "the data are staged by the build target kv_data";
    StartAndAwait({"-log", card.string()}, "Edit template group: show group");
  }
  // The dialog `title` opened by the menu row `row` below `separators` separators of the
  // skin's menu button `button`, once it takes input: it stands above the main window.
  std::string OpenDialog(const std::string& button, int row, int separators, const std::string& title,
                         int timeoutMs = kDialogTimeoutMs) {
    const size_t mark = TextMark(log_);
    Choose(button, row, separators);
    if (HasFatalFailure()) return {};
    const std::string dialog = Report(mark, "idle", "^" + title + "$", timeoutMs);
    EXPECT_FALSE(dialog.empty()) << "no \"" << title << "\"\n" << Log();
    if (dialog.empty()) return {};
    EXPECT_TRUE(ReportOf(mark, "activated", dialog)) << Log();
    EXPECT_TRUE(StackedAboveMain(dialog)) << "\"" << title << "\"";
    return dialog;
  }
  // The navigation bar's button `button` clicked under the dialog `dialog`, then Escape
  // to the dialog: the click came first, and nothing came of it.
  void NavigateUnder(const std::string& dialog, int button) {
    const std::string title = MainTitle();
    const size_t mark = TextMark(log_);
    ClickNavigationBar(button);
    PressIn(display_, dialog, "Escape");
    ASSERT_TRUE(ReportOf(mark, "hidden", dialog)) << "Escape did not close the dialog\n" << Log();
    EXPECT_EQ(ChangesSince(mark, {dialog}), title) << "the navigation bar's button " << button << " acted";
  }

  std::unique_ptr<WindowManager> manager_;
  fs::path exportFolder_;
  std::string main_;
  QRect origin_;
};

// A card with a photo opened for editing: "Datei > PDF Datei..." and "Datei > Grafik
// Datei..." each open their dialog above the main window, and Home in the navigation bar
// under it changes nothing. Under "Grafik Export" the export then runs on the card and the
// dialog closes. Picture editing's "Historie" stands above the main window, also after a
// click on the main window.
TEST_F(AppModalStacking, ExportDialogsAndHistoryStandAboveTheMainWindowAndTheBarWaits) {
  OpenPhotoCard();
  if (HasFatalFailure()) return;

  // "PDF Datei..." (the seventh row, below one separator), and Home under it.
  const std::string pdf = OpenDialog("<menubutton id=\"1218\"", 6, 1, "PDF Export");
  if (pdf.empty() || HasFatalFailure()) return;
  NavigateUnder(pdf, 1008);
  if (HasFatalFailure()) return;

  // "Grafik Datei..." (the fifth row, below one separator). Home under the dialog, then
  // its button "Grafik Export": the card's side is exported and the program asks whether
  // to open the folder.
  const std::string pictures = OpenDialog("<menubutton id=\"1218\"", 4, 1, "Grafik Export");
  if (pictures.empty() || HasFatalFailure()) return;
  const std::string title = MainTitle();
  size_t mark = TextMark(log_);
  ClickNavigationBar(1008);
  ClickInDialog(pictures, CRect(7, 146, 77, 160));
  // (The message boxes carry the program's name, as the main window does, which is
  // shown already.)
  const std::string done = Report(mark, "shown", "^Kolvane Lunavel 2008$");
  GrabScreen(display_, kv::uitest::ArtefactFolder() / "modal-stacking-export.png");
  ASSERT_FALSE(done.empty()) << "no answer to \"Grafik Export\"\n" << Log();
  ASSERT_TRUE(ReportOf(mark, "activated", done)) << Log();
  EXPECT_EQ(ChangesSince(mark, {pictures, done}), title) << "Home under \"Grafik Export\" acted";
  EXPECT_FALSE(fs::is_empty(exportFolder_)) << "nothing was exported";
  // "Nein" to opening the folder, then Escape closes the dialog.
  size_t answered = TextMark(log_);
  PressIn(display_, done, "Escape");
  ASSERT_TRUE(ReportOf(answered, "hidden", done)) << Log();
  ASSERT_TRUE(ReportOf(answered, "activated", pictures)) << Log();
  answered = TextMark(log_);
  PressIn(display_, pictures, "Escape");
  ASSERT_TRUE(ReportOf(answered, "hidden", pictures)) << "\"Grafik Export\" stayed open\n" << Log();
  ASSERT_TRUE(Alive()) << Log();

  // The photo selected, then "Bearbeiten > Foto-Effekte" (the seventh row, below two
  // separators): picture editing with its "Historie".
  const fs::path shot = kv::uitest::ArtefactFolder() / "modal-stacking-card.png";
  const QRect photo = WaitForScreenColour(shot, kCardPhoto, [](const QRect& box) { return box.width() > 40; });
  ASSERT_GT(photo.width(), 40) << "the card shows no photo";
  ClickAt(display_, photo.center().x(), photo.center().y());
  mark = TextMark(log_);
  Choose("<menubutton id=\"1219\"", 6, 2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitForLog("Edit picture group: show group")) << Log();
  const std::string history = Report(mark, "exposed", "^Historie$");
  ASSERT_FALSE(history.empty()) << "no \"Historie\"\n" << Log();
  EXPECT_TRUE(StackedAboveMain(history)) << "\"Historie\" opened";
  // The user turns to "Historie" (the window manager activates it), then clicks the main
  // window's status bar, which brings the main window up, "Historie" with it.
  mark = TextMark(log_);
  RunXdotool(display_, "windowactivate --sync " + history + " 2>&1");
  GrabScreen(display_, kv::uitest::ArtefactFolder() / "modal-stacking-history.png");
  ASSERT_TRUE(ReportOf(mark, "activated", history)) << Log();
  mark = TextMark(log_);
  ClickAt(display_, origin_.center().x(), origin_.bottom() - 8);
  ASSERT_TRUE(ReportOf(mark, "activated", main_)) << Log();
  EXPECT_TRUE(StackedAboveMain(history)) << "\"Historie\" after a click on the main window";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

// A card opened from the command line: a click into the zoom box, Ctrl+A, "100" and Return
// set the zoom, and the main window stays shown: the window manager holds it neither hidden
// nor minimised.
TEST_F(AppModalStacking, AZoomTypedIntoTheZoomBoxLeavesTheMainWindowShown) {
  OpenPhotoCard();
  if (HasFatalFailure()) return;
  const auto alive = [this] { return Alive(); };
  // A click on the status bar, which does nothing: the log then names the controls of the
  // main window, the zoom box among them.
  size_t mark = TextMark(log_);
  ClickAt(display_, origin_.center().x(), origin_.bottom() - 8);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", kDialogTimeoutMs, alive).empty()) << Log();
  const auto box = WaitForControlReport(log_, 0, main_, "COMBOBOX 1003", ".*", kDialogTimeoutMs, alive);
  ASSERT_TRUE(box) << "no zoom box\n" << Log();
  mark = TextMark(log_);
  const QPoint into = box->rect.translated(origin_.topLeft()).center();
  ClickAt(display_, into.x(), into.y());
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", kDialogTimeoutMs, alive).empty()) << Log();
  EXPECT_TRUE(PressKeysHandled(display_, log_, "ctrl+a", kDialogTimeoutMs, alive)) << Log();
  EXPECT_TRUE(TypeTextHandled(display_, log_, "100", kDialogTimeoutMs, alive)) << Log();
  EXPECT_TRUE(PressKeysHandled(display_, log_, "Return", kDialogTimeoutMs, alive)) << Log();
  GrabScreen(display_, kv::uitest::ArtefactFolder() / "modal-stacking-zoom.png");
  const std::string shown = OutputOf("DISPLAY=" + display_ + " xwininfo -id " + main_ + " 2>&1");
  EXPECT_NE(shown.find("Map State: IsViewable"), std::string::npos) << shown;
  const std::string state = OutputOf("DISPLAY=" + display_ + " xprop -id " + main_ + " _NET_WM_STATE 2>&1");
  EXPECT_EQ(state.find("_NET_WM_STATE_HIDDEN"), std::string::npos) << state;

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

// "Position des Objekts" opened from the photo's context menu: fifty times a click on the
// main window or on the navigation bar under it, then Ctrl+A and a number typed; each time
// the dialog takes the keyboard back and the number reaches its preselected field.
TEST_F(AppModalStacking, KeysAfterAClickBesideTheModalDialogReachItsField) {
  OpenPhotoCard();
  if (HasFatalFailure()) return;
  const auto alive = [this] { return Alive(); };
  const QRect photo = WaitForScreenColour(kv::uitest::ArtefactFolder() / "modal-stacking-position.png", kCardPhoto,
                                          [](const QRect& box) { return box.width() > 40; });
  ASSERT_GT(photo.width(), 40) << "the card shows no photo";
  ClickAt(display_, photo.center().x(), photo.center().y());
  size_t mark = TextMark(log_);
  RunXdotool(display_, "mousemove --sync " + std::to_string(photo.center().x() + 2) + " " +
           std::to_string(photo.center().y()) + " click 3 2>&1");
  const auto item = WaitForControlReport(log_, mark, "", "MenuItem", "Position\\.\\.\\.", kDialogTimeoutMs, alive);
  ASSERT_TRUE(item) << "no \"Position...\" in the photo's context menu\n" << Log();
  ASSERT_TRUE(ReportOf(mark, "exposed", item->window)) << Log();
  const auto at = ScreenRectOf(display_, *item);
  ASSERT_TRUE(at);
  mark = TextMark(log_);
  ClickAt(display_, at->center().x(), at->center().y());
  const std::string dialog = Report(mark, "idle", "^Position des Objekts$");
  ASSERT_FALSE(dialog.empty()) << Log();
  ASSERT_TRUE(ReportOf(mark, "activated", dialog)) << Log();
  const std::string bar = NavigationBar();
  ASSERT_FALSE(bar.empty());
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    mark = TextMark(log_);
    // The main window's status bar, or the navigation bar's templates button.
    if (round % 2 == 0)
      ClickAt(display_, origin_.center().x(), origin_.bottom() - 8);
    else
      ClickNavigationBar(1009);
    ASSERT_TRUE(ReportOf(mark, "activated", dialog)) << "the dialog did not take the keyboard back\n" << Log();
    const std::string number = std::to_string(300 + round);
    ASSERT_TRUE(PressKeysHandled(display_, log_, "ctrl+a", kDialogTimeoutMs, alive)) << Log();
    ASSERT_TRUE(TypeTextHandled(display_, log_, number, kDialogTimeoutMs, alive)) << Log();
    ASSERT_TRUE(WaitForControlReport(log_, mark, dialog, "EDIT 1006", number, kDialogTimeoutMs, alive))
        << "the keys did not reach the field\n" << Log();
    EXPECT_TRUE(StackedAboveMain(dialog));
  }
  mark = TextMark(log_);
  PressIn(display_, dialog, "Escape");
  ASSERT_TRUE(ReportOf(mark, "hidden", dialog)) << Log();
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

// A card opened: the main window minimised by its own caption button, then by the window
// manager, and each time brought back by the window manager, as a task bar does: it shows
// as before, each control where it was.
TEST_F(AppModalStacking, MinimisedAndBroughtBackTheMainWindowShowsAsBefore) {
  OpenPhotoCard();
  if (HasFatalFailure()) return;
  const auto alive = [this] { return Alive(); };
  // The main window as the screen shows it after a click on its status bar, which does
  // nothing (the pointer rests there each time, a pixel aside from the time before: a
  // synchronous move to where the pointer already is waits for a motion that never comes).
  // The X server shows the program's drawing once it has read its requests, which the
  // program does not report: the screen is read until two pictures in a row agree, or
  // until it shows `expected`.
  int clicks = 0;
  const auto shown = [&](const std::string& name, const QImage& expected) {
    const size_t mark = TextMark(log_);
    ClickAt(display_, origin_.center().x() + clicks++ % 2, origin_.bottom() - 8);
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "idle", "", kDialogTimeoutMs, alive).empty()) << Log();
    const fs::path shot = kv::uitest::ArtefactFolder() / ("modal-stacking-" + name + ".png");
    QImage last, now;
    WaitForScreen(display_, shot, [&] {
      last = std::exchange(now, QImage(QString::fromStdString(shot.string())).copy(origin_));
      return expected.isNull() ? now == last : now == expected;
    }, 10000);
    return now;
  };
  const QImage before = shown("before-minimising", QImage());
  ASSERT_FALSE(before.isNull());
  // The caption button "Minimieren" (the scroll bars' slider buttons carry its id too).
  std::optional<ReportedControl> minimize;
  for (size_t from = 0; !minimize || minimize->rect.size() != QSize(46, 40);) {
    minimize = WaitForControlReport(log_, from, main_, "BUTTON 1003", "", kDialogTimeoutMs, alive);
    ASSERT_TRUE(minimize) << Log();
    from = Log().find("BUTTON 1003 ", from) + 1;
  }
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "minimised by its button" : "minimised by the window manager");
    const size_t mark = TextMark(log_);
    if (byButton) {
      const QPoint at = minimize->rect.translated(origin_.topLeft()).center();
      ClickAt(display_, at.x(), at.y());
    } else {
      RunXdotool(display_, "windowminimize --sync " + main_ + " 2>&1");
    }
    ASSERT_TRUE(ReportOf(mark, "hidden", main_)) << Log();
    RunXdotool(display_, "windowactivate --sync " + main_ + " 2>&1");
    ASSERT_TRUE(ReportOf(mark, "shown", main_)) << Log();
    EXPECT_TRUE(shown(byButton ? "restored-after-button" : "restored-by-manager", before) == before)
        << "the main window shows otherwise than before";
  }
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

// On the main screen "Datei > Druck Assistent..." opens the wizard above the main window;
// the navigation bar's templates button under it changes nothing.
TEST_F(AppModalStacking, ThePrintWizardStandsAboveTheMainWindowAndTheBarWaits) {
  StartAndAwait({"-log"}, "Start-up: main window shown");
  if (HasFatalFailure()) return;
  // "Druck Assistent..." (the third row of the main screen's "Datei"); the wizard loads
  // and draws every design of its album before it shows. The templates button under it.
  const std::string wizard = OpenDialog("<menubutton id=\"1210\"", 2, 0, "Druck Assistent", 150000);
  if (wizard.empty() || HasFatalFailure()) return;
  NavigateUnder(wizard, 1009);
  if (HasFatalFailure()) return;

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

}  // namespace app_modal_stacking_test
