// The window layer on a real window system: the tests named OnX* run again in a child
// of this program on a virtual X server, where grabbing the mouse and shaping windows
// are the X server's business rather than the layer's stand-ins of the offscreen
// platform. Input comes from xdotool, pictures from ImageMagick's import.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <string>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

bool OnX() {
  kv::EnsureUiApplication();
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

void Xdotool(const std::string& arguments) { kv::test::RunCommand("xdotool " + arguments + " 2>/dev/null"); }

// Waits until the X server shows `widget` (its window is mapped and exposed).
bool Exposed(QWidget* widget) {
  return kv::PumpUiEventsUntil(
      [widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }, 5000);
}

class CaptureWnd : public CWnd {
 public:
  int lostCapture = 0;
  int clicks = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_CAPTURECHANGED) ++lostCapture;
    if (m == WM_LBUTTONUP) ++clicks;
    return CWnd::WindowProc(m, w, l);
  }
};


TEST(OnX, AMenuTakesTheMouseFromTheWindowThatHeldItAndGivesNoneBack) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  CaptureWnd holder, other;
  ASSERT_TRUE(holder.CreateEx(0, nullptr, "Halter", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200), nullptr, 0));
  ASSERT_TRUE(other.CreateEx(0, nullptr, "Andere", WS_POPUP | WS_VISIBLE, CRect(400, 100, 600, 200), nullptr, 0));
  kv::PumpUiEventsUntil([] { return false; }, 300);
  holder.SetCapture();
  ASSERT_EQ(CWnd::GetCapture(), &holder);

  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 301, "Erster");
  menu.AppendMenu(MF_STRING, 302, "Zweiter");
  bool shown = false;
  kv::uitest::WhenModal([&] {
    QWidget* popup = QApplication::activePopupWidget();
    shown = popup && Exposed(popup);
    if (!shown) {
      kv::uitest::CloseMenus();
      return;
    }
    // A real click on the first item, wherever the menu lies.
    const QPoint item = popup->mapToGlobal(QPoint(popup->width() / 2, 8));
    Xdotool("mousemove " + std::to_string(item.x()) + " " + std::to_string(item.y()) + " click 1");
  });
  const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 120, 120, &holder);
  ASSERT_TRUE(shown) << "the menu was never shown";
  EXPECT_EQ(chosen, 301) << "the click went elsewhere than to the menu";
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(holder.lostCapture, 1);

  // The mouse is free again: a click on another window is that window's.
  Xdotool("mousemove 500 150 click 1");
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return other.clicks > 0; }, 5000));
  EXPECT_EQ(holder.clicks, 0);
  holder.DestroyWindow();
  other.DestroyWindow();
}

TEST(OnX, AWindowRegionLetsTheScreenShowThroughOutsideIt) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  if (!kv::test::HaveCommand("import")) GTEST_SKIP() << "ImageMagick's import is needed";
  kv::EnsureUiApplication();
  class Filled : public CWnd {
   protected:
    BOOL OnEraseBkgnd(CDC* dc) override {
      dc->FillSolidRect(0, 0, 200, 200, RGB(255, 0, 255));
      return TRUE;
    }
  } shaped;
  ASSERT_TRUE(shaped.CreateEx(0, nullptr, "Form", WS_POPUP, CRect(200, 200, 400, 400), nullptr, 0));
  CRgn circle;
  circle.CreateEllipticRgn(0, 0, 200, 200);
  shaped.SetWindowRgn(&circle, TRUE);
  shaped.ShowWindow(SW_SHOW);
  shaped.UpdateWindow();
  kv::PumpUiEventsUntil([] { return false; }, 500);

  kv::test::TempDir dir;
  const fs::path picture = dir.Path() / "screen.png";
  int status = 0;
  kv::test::RunCommand("import -window root '" + picture.string() + "' 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(PixelOf(picture, 300, 300), "255,0,255") << "the window's middle";
  EXPECT_NE(PixelOf(picture, 202, 202), "255,0,255") << "the corner outside the circle";
  shaped.DestroyWindow();
}

// Runs the OnX tests in a child of this program on a virtual X server.
TEST(XServer, TheWindowLayerHoldsOnARealWindowSystem) {
  if (OnX()) GTEST_SKIP() << "this is the run on the X server";
  if (!kv::test::HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir.Path() / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server could be started: " << kv::test::ReadFile(dir.Path() / "xvfb.txt");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = Spawn({self, "--gtest_filter=OnX.*"},
                          Environment({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.Display()}, {"WAYLAND_DISPLAY", ""}}),
                          dir.Path() / "run.txt");
  const auto code = WaitExit(pid, 120000);
  if (!code) Kill(pid);
  const std::string output = kv::test::ReadFile(dir.Path() / "run.txt");
  ASSERT_TRUE(code.has_value()) << "the run on the X server hangs\n" << output;
  EXPECT_EQ(*code, 0) << output;
  EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

}  // namespace
