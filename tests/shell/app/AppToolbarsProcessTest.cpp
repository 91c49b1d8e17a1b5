// The toolbars of project editing and of the template screen in the running program on a
// virtual X server: every button that shows enabled does something the user sees.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace toolbars_walk {

struct ToolbarWalk;

class AppToolbarsProcess : public EditorWalk {
 protected:
  // Starts the program for a walk of the toolbars (defined below).
  void StartToolbarWalk(ToolbarWalk* walk);
};

// The buttons of a toolbar of the shipped skin: the toolbar element `toolbarStart` at or
// after `from`, each button (a "textbmpbutton" or "textradiobutton") with its id and its
// rectangle in the main window's skin coordinates.
std::vector<std::pair<int, QRect>> SkinToolbarButtons(const std::string& index, const std::string& toolbarStart,
                                                      size_t from) {
  std::vector<std::pair<int, QRect>> buttons;
  const auto toolbar = FindSkinElement(index, toolbarStart, from);
  if (!toolbar) return buttons;
  const size_t end = index.find("</window>", toolbar->at);
  const std::regex button(R"re(<(textbmpbutton|textradiobutton) id="(\d+)")re");
  for (auto it = std::sregex_iterator(index.begin() + long(toolbar->at), index.begin() + long(end), button);
       it != std::sregex_iterator(); ++it) {
    const auto element = FindSkinElement(index, it->str(0), toolbar->at + size_t(it->position(0)));
    if (element) buttons.emplace_back(std::stoi((*it)[2]), element->rect.translated(toolbar->rect.topLeft()));
  }
  return buttons;
}

// Whether the X window `id` is a tip (the window system's tooltip kind): a tip comes and
// goes with the mouse and is nobody's window to close.
bool IsTipWindow(const std::string& display, const std::string& id) {
  static std::map<std::string, bool> known;
  const std::string key = display + "/" + id;
  if (const auto it = known.find(key); it != known.end()) return it->second;
  const bool tip = kv::test::RunCommand("DISPLAY=" + display + " xprop -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null")
                       .find("_NET_WM_WINDOW_TYPE_TOOLTIP") != std::string::npos;
  return known[key] = tip;
}

// The shown windows of the program whose name matches `name`, tips left out.
std::vector<std::string> WindowsBesideTips(const std::string& display, const std::string& name) {
  std::vector<std::string> ids = VisibleWindows(display, name);
  std::erase_if(ids, [&](const std::string& id) { return IsTipWindow(display, id); });
  return ids;
}

// Waits until the program `pid` tells in its log `log` (after the mark `from`) that it
// handled the input given last and idles.
bool WaitForIdleReport(const fs::path& log, size_t from, pid_t pid) {
  return !WaitForWindowReport(log, from, "idle", "", 60000, [pid] { return ::kill(pid, 0) == 0; }).empty();
}

// Clicks every button of the toolbars that shows enabled: once the program handled the
// click, each must have opened a window or changed the screen elsewhere than on itself. A
// new window is closed with one Escape. The ids of the buttons found enabled and dead go
// to `enabled`/`dead`. `log` is the log of the program `pid`.
void WalkToolbarButtons(const std::string& display, const fs::path& log, pid_t pid, const QPoint& origin,
                        const std::vector<std::pair<int, QRect>>& buttons, const fs::path& picture,
                        std::vector<int>& enabled, std::vector<int>& dead) {
  for (const auto& [id, skinRect] : buttons) {
    const fs::path after = picture.parent_path() / (picture.stem().string() + "-" + std::to_string(id) + ".png");
    const QRect rect = skinRect.translated(origin);
    // Resting on the button first lets its hover look and tip come before the picture.
    RunXdotool(display, "mousemove --sync " + std::to_string(rect.center().x()) + " " +
                         std::to_string(rect.center().y()) + " sleep 1.2");
    const std::vector<std::string> windows = WindowsBesideTips(display, ".*");
    WaitForScreen(display, picture, [] { return true; }, 5000);
    if (!ShowsEnabled(picture, rect)) continue;
    enabled.push_back(id);
    std::vector<QRect> ignored = {rect.adjusted(-4, -4, 4, 4)};
    for (const std::string& w : VisibleWindows(display, ".*"))
      if (const auto r = WindowRect(display, w); r && r->width() < 600) ignored.push_back(*r);
    const QImage before = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const size_t mark = TextMark(log);
    RunXdotool(display, "click 1");
    EXPECT_TRUE(WaitForIdleReport(log, mark, pid)) << "the program never handled the click on button " << id;
    std::string opened;
    const bool changed = WaitForScreen(
        display, after,
        [&] {
          const std::vector<std::string> shown = WindowsBesideTips(display, ".*");
          for (const std::string& w : shown)
            if (std::find(windows.begin(), windows.end(), w) == windows.end()) opened = w;
          if (!opened.empty()) return true;
          // A tool window it hid counts too.
          for (const std::string& w : windows)
            if (std::find(shown.begin(), shown.end(), w) == shown.end()) return true;
          const QImage now = QImage(QString::fromStdString(after.string())).convertToFormat(QImage::Format_RGB32);
          if (now.size() != before.size()) return false;
          for (int y = 0; y < now.height(); y += 2)
            for (int x = 0; x < now.width(); x += 2)
              if (now.pixel(x, y) != before.pixel(x, y) &&
                  std::none_of(ignored.begin(), ignored.end(), [&](const QRect& r) { return r.contains(x, y); }))
                return true;
          return false;
        },
        15000);
    if (!changed) dead.push_back(id);
    if (opened.empty()) continue;
    // A window with a name that it opened (a dialog; a tool window stays) takes one Escape.
    std::vector<std::string> dialogs;
    for (const std::string& w : WindowsBesideTips(display, ".+"))
      if (std::find(windows.begin(), windows.end(), w) == windows.end()) dialogs.push_back(w);
    for (const std::string& w : dialogs) {
      // The Escape goes out once the program reports the window active (it has the keyboard).
      EXPECT_TRUE(WaitForReportOfWindow(log, mark, "activated", w, 10000, [pid] { return ::kill(pid, 0) == 0; }))
          << "the window that button " << id << " opened never became active\n" << ReadText(log);
      PressKey(display, "Escape");
    }
    EXPECT_TRUE(WaitForScreen(display, after, [&] {
      return std::all_of(dialogs.begin(), dialogs.end(), [&](const std::string& w) { return WindowGone(display, w); });
    })) << "the window that button " << id << " opened does not close on Escape\n" << DescribeWindows(display);
  }
}

// The program on the birthday card for the walks of the toolbars: its window's corner, the
// lower toolbar's corner and the buttons of the toolbars of project editing and of the
// template screen as the shipped skin places them.
struct ToolbarWalk {
  EditorSkin skin;
  std::vector<std::pair<int, QRect>> editButtons, editLower, upperButtons, lowerButtons;
  pid_t pid = -1;
  QPoint origin, lowerOrigin;
  fs::path artefacts;
};

void AppToolbarsProcess::StartToolbarWalk(ToolbarWalk* walk) {
  const std::string display = x_->Display();
  EditorSkin& skin = walk->skin;
  ASSERT_TRUE(skin.Read());
  const size_t editGroup = skin.index.find("<wndgroup id=\"5\">"), templateGroup = skin.index.find("<wndgroup id=\"2\">");
  walk->editButtons = SkinToolbarButtons(skin.index, "<window id=\"1040\"", editGroup);
  walk->editLower = SkinToolbarButtons(skin.index, "<window id=\"1047\"", editGroup);
  walk->upperButtons = SkinToolbarButtons(skin.index, "<window id=\"1046\"", templateGroup);
  walk->lowerButtons = SkinToolbarButtons(skin.index, "<window id=\"1047\"", templateGroup);
  ASSERT_TRUE(!walk->editButtons.empty() && !walk->editLower.empty() && !walk->upperButtons.empty() &&
              !walk->lowerButtons.empty());
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  walk->artefacts = ArtefactFolder();
  fs::create_directories(walk->artefacts);

  walk->pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(walk->pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  walk->origin = QPoint(window->x, window->y);
  // The lower toolbar stands at the window's bottom.
  walk->lowerOrigin = walk->origin + QPoint(0, window->height - skin.mainWnd->rect.height());
  ASSERT_TRUE(WaitForColourBox(display, walk->artefacts / "toolbars-editing.png", kPlaceholderGrey,
                               [](const QRect& box) { return box.width() > 40; }, 30000)
                  .width() > 40);
}

// Every toolbar button of project editing that shows enabled does something the user
// sees; the dead ones of old show disabled while their commands have no handler
// ("Gitter", "Lineal", "E-Mail", "Papierinfo") or nothing to do ("Speichern" on an
// unchanged project, the page buttons of a single page).
TEST_F(AppToolbarsProcess, EveryToolbarButtonOfProjectEditingThatShowsEnabledDoesSomething) {
  const std::string display = x_->Display();
  ToolbarWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartToolbarWalk(&walk));
  const pid_t pid = walk.pid;
  std::vector<int> enabled, dead;
  WalkToolbarButtons(display, log_, pid, walk.origin, walk.editButtons, walk.artefacts / "toolbars-editing.png", enabled,
                     dead);
  WalkToolbarButtons(display, log_, pid, walk.lowerOrigin, walk.editLower,
                     walk.artefacts / "toolbars-editing-lower.png", enabled, dead);
  // The front side's radio button stands for the side shown: choosing it again changes nothing.
  dead.erase(std::remove(dead.begin(), dead.end(), 3009), dead.end());
  EXPECT_TRUE(dead.empty()) << "buttons of project editing that show enabled and do nothing: "
                            << ::testing::PrintToString(dead);
  // "Speichern" waits for a change; one page has no other page to go to.
  for (int id : {3002, 2250, 2251})
    EXPECT_EQ(std::count(enabled.begin(), enabled.end(), id), 0) << "button " << id << " shows enabled";
  for (int id : {3006, 3007}) EXPECT_NE(std::count(enabled.begin(), enabled.end(), id), 0) << "button " << id << " shows disabled";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// Every toolbar button of the template screen (reached from the card's project editing)
// that shows enabled does something the user sees; those without a page to go to show
// disabled.
TEST_F(AppToolbarsProcess, EveryToolbarButtonOfTheTemplateScreenThatShowsEnabledDoesSomething) {
  const std::string display = x_->Display();
  ToolbarWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartToolbarWalk(&walk));
  const pid_t pid = walk.pid;
  const fs::path& artefacts = walk.artefacts;

  // The template screen of the card type.
  ClickAt(display, walk.origin + RightAnchored(*walk.skin.navTemplate, *walk.skin.mainWnd, 1280).center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);
  // A template chosen (its photo placeholder clicked), as printing and the properties need one.
  const QRect preview = WaitForColourBox(display, artefacts / "toolbars-templates.png", kPlaceholderGrey,
                                         [](const QRect& box) { return box.width() > 20; }, 30000);
  ASSERT_GT(preview.width(), 20) << "no template shown";
  const size_t chosen = TextMark(log_);
  ClickAt(display, preview.center());
  ASSERT_TRUE(WaitForIdleReport(log_, chosen, pid)) << "the template was never chosen";
  std::vector<int> enabled, dead;
  // "Drucken" of the chosen template asks first whether its placeholders are printed, a
  // question the print tests answer; here it stays out of the walk.
  auto templateButtons = walk.upperButtons;
  std::erase_if(templateButtons, [](const auto& b) { return b.first == 3007; });
  // "Meine Daten" opens the user settings, which ask a user without data to enter them
  // before Escape closes them; the user-data runs walk them.
  std::erase_if(templateButtons, [](const auto& b) { return b.first == 777; });
  WalkToolbarButtons(display, log_, pid, walk.origin, templateButtons, artefacts / "toolbars-templates.png", enabled,
                     dead);
  WalkToolbarButtons(display, log_, pid, walk.lowerOrigin, walk.lowerButtons,
                     artefacts / "toolbars-templates-lower.png", enabled, dead);
  EXPECT_TRUE(dead.empty()) << "buttons that show enabled and do nothing: " << ::testing::PrintToString(dead);
  // "Rückseite" (3010) works where the unit has a back side, so it is not among them.
  for (int id : {1250, 2250, 2251})
    EXPECT_EQ(std::count(enabled.begin(), enabled.end(), id), 0) << "button " << id << " shows enabled";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

}  // namespace toolbars_walk
