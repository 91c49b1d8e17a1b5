// The design generator in the maximised window, under a window manager (openbox) on a
// virtual X server: the birthday card opened, "Bearbeiten" > "Vorlagengenerator", the
// first target and its first album chosen, "Assistent starten" clicked: the generator's
// view shows the variants beside the master (at least twice as much drawn as the master
// alone).
//
// The walk waits for what the program reports in its log ("Window exposed|idle") and acts
// once on each report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QImage>
#include <QRect>

#include "platform/Settings.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/support/TestSupport.h"

namespace app_wizard_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

// How many pixels of `area` in the picture `shot` show something: they differ from the
// view's own colour, which its bottom right corner shows (the previews fill the view
// from its top left).
int DrawnPixels(const fs::path& shot, const QRect& area) {
  const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
  const QRect inside = area.intersected(image.rect()).adjusted(0, 0, -20, -20);
  if (inside.isEmpty()) return 0;
  const QRgb empty = image.pixel(inside.bottomRight());
  int drawn = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (image.pixel(x, y) != empty) ++drawn;
  return drawn;
}

class AppWizard : public ManagedCardEditingWalk {
 protected:
  // A maximised window at the last end, the generator's introduction switched off.
  void LeaveMaximised() {
    fs::create_directories(dir_ / "home" / "config" / "Orlenhaus");
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const kv::KeyPath key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetInt(key, "maximizedWnd", 1);
    settings.SetInt(key, "wizard_warning", 1);
  }
};

TEST_F(AppWizard, StartedInTheMaximisedWindowItMakesItsVariants) {
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  LeaveMaximised();
  ASSERT_TRUE(StartEditing({card.string()})) << Log();
  ASSERT_TRUE(WaitForLog("Start-up: main window shown")) << Log();

  const size_t entered = kv::apptest::TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem("Bearbeiten", "Vorlagengenerator")) << Log();
  ASSERT_TRUE(WaitForLog("select wizard group: show group")) << Log();
  const auto targets = ControlOnScreen(entered, "SysListView32 1053", ".*");
  const auto start = ControlOnScreen(entered, "BUTTON 1062", "Assistent starten");
  const auto view = ControlOnScreen(entered, "AfxWnd 1104", "Ansicht");
  ASSERT_TRUE(targets && start && view) << Log();
  // The first target (the sheet's background): its first album is chosen with it.
  ASSERT_TRUE(ClickHandled(QPoint(targets->left() + targets->width() / 3, targets->top() + ListRowHeight() / 2)))
      << Log();
  const fs::path before = Artefact("wizard", "master");
  ASSERT_TRUE(GrabScreen(display_, before));
  const int master = DrawnPixels(before, *view);
  ASSERT_GT(master, 0) << "no master in sight";

  ASSERT_TRUE(ClickHandled(start->center())) << Log();
  const fs::path after = Artefact("wizard", "variants");
  int shown = 0;
  WaitForScreen(display_, after, [&] { return (shown = DrawnPixels(after, *view)) > 2 * master; }, 20000);
  EXPECT_GT(shown, 2 * master) << "no variants beside the master\n" << Log();
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << Log();
  EXPECT_EQ(*code, 0);
}

}  // namespace app_wizard_test
