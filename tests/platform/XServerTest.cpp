// The window layer on a real window system: the tests named OnX* run again in a child
// of this program on a virtual X server, where grabbing the mouse and shaping windows
// are the X server's business rather than the layer's stand-ins of the offscreen
// platform. Input comes from xdotool, pictures from ImageMagick's import.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/MessageBox.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/Resources.h"
#include "platform/Paths.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialogClicks.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/XServer.h"
#include "poster/program/BatchDlg.h"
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

// A view that opens a modal dialog on a double click, as a double click on an object of a
// side opens its sheet.
class DoubleClickView : public CWnd {
 public:
  std::function<void()> onDoubleClick;
  int doubleClicks = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDBLCLK) {
      ++doubleClicks;
      if (onDoubleClick) onDoubleClick();
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

const DialogTemplate kQuestion = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 120, 50, "Frage", "MS Sans Serif", 8,
    {
        {IDOK, "BUTTON", "OK", 10, 28, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 65, 28, 45, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

std::string At(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

QPoint Centre(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  return QPoint(r.CenterPoint().x, r.CenterPoint().y);
}

QWindow* WindowOf(CWnd* wnd) {
  kv::ui::WindowCore* core = wnd->Core();
  return core && core->widget ? core->widget->windowHandle() : nullptr;
}

// Whether the window system shows `wnd`.
bool Shown(CWnd* wnd) {
  QWindow* window = WindowOf(wnd);
  return window && window->isExposed();
}

// Whether the window system shows `wnd` and has given it the keyboard.
bool ShownAndActive(CWnd* wnd) { return Shown(wnd) && WindowOf(wnd)->isActive(); }

// Whether `wnd` itself has the keyboard (isActive() also answers true for a window while a
// window it owns has it).
bool HasTheKeyboard(CWnd* wnd) { return Shown(wnd) && QGuiApplication::focusWindow() == WindowOf(wnd); }

// The user answers a modal dialog and double-clicks the window below at once, many
// times: with the mouse on the dialog's button (which leaves the mouse held by the button
// until its release) and with Escape (the keyboard goes back to the window below). The
// double click goes out together with the answer, so that it reaches the program while the
// program still handles the answer. Every double click reaches the view and opens the
// dialog again; every answer closes it.
TEST(OnXModal, EveryDoubleClickRightAfterAModalDialogClosedOpensItAgain) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  // A frameless main window, as the program's.
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Fenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  DoubleClickView view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &frame, 1));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame); }, 10000)) << "the window never came";

  constexpr int kRounds = 200;
  // Away from where the dialog shows, and the same point each time.
  const QPoint target(140, 440);
  const std::string doubleClick = "mousemove " + At(target) + " click --repeat 2 --delay 0 1";
  int opened = 0, closed = 0;
  bool answered = true;
  view.onDoubleClick = [&] {
    const int round = opened;
    CDialog dialog(&kQuestion, &view);
    kv::uitest::WhenModal([&] {
      ++opened;
      // The answer comes once the window system shows the dialog and gave it the keyboard.
      answered = kv::PumpUiEventsUntil([&] { return ShownAndActive(&dialog); }, 10000);
      if (!answered) {
        dialog.EndDialog(IDCANCEL);
        return;
      }
      std::string input =
          round % 2 == 0 ? "mousemove " + At(Centre(dialog.GetDlgItem(IDOK))) + " click 1" : std::string("key Escape");
      if (round + 1 < kRounds) input += " " + doubleClick;
      Xdotool(input);
    });
    dialog.DoModal();
    ++closed;
  };
  Xdotool(doubleClick);
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return closed > round; }, 20000))
        << "round " << round << ": the double click " << (opened == round ? "opened nothing" : "opened the dialog")
        << ", the " << (round % 2 == 0 ? "click on OK" : "Escape")
        << (closed == round && opened > round ? " did not close it" : "");
    ASSERT_TRUE(answered) << "round " << round << ": the dialog was never shown with the keyboard";
  }
  EXPECT_EQ(view.doubleClicks, kRounds);
  kv::uitest::DropModalActions();
  frame.DestroyWindow();
}

// A window that counts the presses it gets.
class PressCounter : public CWnd {
 public:
  int presses = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDOWN) ++presses;
    return CWnd::WindowProc(m, w, l);
  }
};

unsigned long XId(CWnd* wnd) {
  kv::ui::WindowCore* core = wnd->Core();
  return core && core->widget ? static_cast<unsigned long>(core->widget->winId()) : 0;
}

// A dialog opened over a frameless main window: it shows above the main window, and while
// it runs neither the window floating over the main window (as the navigation bar does)
// nor another window of the program takes a click. Afterwards both do again.
TEST(OnXModal, AModalDialogShowsAboveItsOwnerAndNoOtherWindowTakesInput) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  PressCounter bar, other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "Anderes", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, CRect(660, 320, 860, 460),
                             nullptr, 0));
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(660, 40, 760, 240), &frame, 0));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return Shown(&frame) && Shown(&bar) && Shown(&other); }, 10000))
      << "the windows never came";

  CDialog dialog(&kQuestion, &frame);
  std::vector<unsigned long> stacking;
  unsigned long dialogId = 0, dialogTransientFor = 0;
  bool shown = false;
  kv::uitest::WhenModal([&] {
    shown = kv::PumpUiEventsUntil([&] { return ShownAndActive(&dialog); }, 10000);
    if (!shown) {
      dialog.EndDialog(IDCANCEL);
      return;
    }
    stacking = StackingOrder();
    dialogId = XId(&dialog);
    dialogTransientFor = TransientFor(dialogId);
    Xdotool("mousemove " + At(Centre(&bar)) + " click 1");
    Xdotool("mousemove " + At(Centre(&other)) + " click 1");
    // The dialog's own button ends it: the clicks before it have been handled by then.
    Xdotool("mousemove " + At(Centre(dialog.GetDlgItem(IDOK))) + " click 1");
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_TRUE(shown) << "the dialog was never shown with the keyboard";
  EXPECT_EQ(bar.presses, 0) << "the window over the main window took a click under the dialog";
  EXPECT_EQ(other.presses, 0) << "another window took a click under the dialog";
  const size_t framePlace = StackPlace(stacking, XId(&frame));
  ASSERT_LT(framePlace, stacking.size()) << "the main window is not stacked";
  ASSERT_LT(StackPlace(stacking, dialogId), stacking.size()) << "the dialog is not stacked";
  EXPECT_GT(StackPlace(stacking, dialogId), framePlace) << "the dialog opened below the main window";
  // What keeps it there under any window manager: the dialog names the main window as the
  // one it belongs to, the main window none (it is no dialog of a hidden window).
  EXPECT_EQ(dialogTransientFor, XId(&frame)) << "the dialog is not transient for the main window";
  EXPECT_EQ(TransientFor(XId(&frame)), 0ul) << "the main window is transient for another window";
  EXPECT_EQ(TransientFor(XId(&bar)), XId(&frame)) << "the window over the main window is not transient for it";

  Xdotool("mousemove " + At(Centre(&bar)) + " click 1");
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return bar.presses == 1; }, 10000)) << "the bar takes no click afterwards";
  EXPECT_TRUE(frame.IsWindowEnabled() && bar.IsWindowEnabled() && other.IsWindowEnabled());
  other.DestroyWindow();
  frame.DestroyWindow();
}

// Windows owned by a main window that covers the screen without a frame stand above it
// and take clicks: one shown before the main window (as the navigation bar is), one shown
// later without taking the keyboard (as picture editing's "Historie"), also after a click
// on the main window has brought that up.
TEST(OnXModal, OwnedWindowsStandAboveAMainWindowThatCoversTheScreen) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  PressCounter frame, bar, history;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP,
                             CRect(0, 0, screen.width(), screen.height()), nullptr, 0));
  ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 40), &frame, 0));
  frame.ShowWindow(SW_SHOW);
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame) && Shown(&bar); }, 10000))
      << "the windows never came";
  ASSERT_TRUE(history.CreateEx(0, nullptr, "Historie", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(600, 200, 800, 500),
                               &frame, 0));
  history.ShowWindow(SW_SHOWNOACTIVATE);
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return Shown(&history); }, 10000)) << "the owned window never came";
  const auto clickAndWait = [&](const QPoint& at, int presses) {
    Xdotool("mousemove " + At(at) + " click 1");
    return kv::PumpUiEventsUntil([&] { return frame.presses + bar.presses + history.presses == presses; }, 10000);
  };
  ASSERT_TRUE(clickAndWait(QPoint(screen.width() / 2, screen.height() - 20), 1)) << "the main window took no click";
  EXPECT_EQ(frame.presses, 1);
  ASSERT_TRUE(clickAndWait(Centre(&bar), 2));
  EXPECT_EQ(bar.presses, 1) << "the window shown before the main window stands below it";
  ASSERT_TRUE(clickAndWait(Centre(&history), 3));
  EXPECT_EQ(history.presses, 1) << "the window shown without the keyboard stands below the main window";
  const std::vector<unsigned long> stacking = StackingOrder();
  const size_t framePlace = StackPlace(stacking, XId(&frame));
  ASSERT_LT(framePlace, stacking.size()) << "the main window is not stacked";
  EXPECT_GT(StackPlace(stacking, XId(&bar)), framePlace);
  EXPECT_GT(StackPlace(stacking, XId(&history)), framePlace);
  EXPECT_LT(StackPlace(stacking, XId(&history)), stacking.size());
  history.DestroyWindow();
  frame.DestroyWindow();
}

// A window that counts the keys it gets.
class KeyCounter : public CWnd {
 public:
  int keys = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KEYDOWN) ++keys;
    return CWnd::WindowProc(m, w, l);
  }
};

// A dialog that tells when it is cancelled.
class CancelWatch : public CDialog {
 public:
  using CDialog::CDialog;
  bool cancelled = false;

 protected:
  void OnCancel() override {
    cancelled = true;
    CDialog::OnCancel();
  }
};

// While a modal dialog runs, the keyboard of the window system may rest on a window below
// it (a window manager gives it to a window the user clicks; a tool window may still hold
// it): a key pressed then is the dialog's. Escape cancels the dialog and never reaches the
// window that held the keyboard.
TEST(OnXModal, AKeyUnderAModalDialogIsTheDialogsWhereverTheKeyboardRests) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  KeyCounter palette;
  ASSERT_TRUE(palette.CreateEx(WS_EX_TOOLWINDOW, nullptr, "Ausrichten", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                               CRect(660, 40, 800, 240), &frame, 0));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return Shown(&frame) && Shown(&palette); }, 10000)) << "the windows never came";

  CancelWatch dialog(&kQuestion, &frame);
  bool shown = false, cancelled = false;
  kv::uitest::WhenModal([&] {
    shown = kv::PumpUiEventsUntil([&] { return ShownAndActive(&dialog); }, 10000);
    if (!shown) {
      dialog.EndDialog(IDCANCEL);
      return;
    }
    Xdotool("windowfocus --sync " + std::to_string(XId(&palette)) + " key Escape");
    cancelled = kv::PumpUiEventsUntil([&] { return dialog.cancelled; }, 10000);
    if (!cancelled) dialog.EndDialog(IDOK);
  });
  const intptr_t result = dialog.DoModal();
  ASSERT_TRUE(shown) << "the dialog was never shown with the keyboard";
  EXPECT_TRUE(cancelled) << "Escape did not reach the dialog";
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(palette.keys, 0) << "the key reached the window below the dialog";
  frame.DestroyWindow();
}

// A window that runs `onClick` when the mouse button is let go over it, as a button of a
// tool window opens a dialog.
class ClickView : public CWnd {
 public:
  std::function<void()> onClick;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONUP && onClick) {
      onClick();
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

const DialogTemplate kOptions = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 80, "Optionen", "MS Sans Serif", 8,
    {
        {0xFFFF, "BUTTON", "Fülloptionen", 7, 7, 146, 40, BS_GROUPBOX | WS_VISIBLE},
        {101, "BUTTON", "Ein", 14, 19, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 10, 58, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 65, 58, 45, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

// A dialog opened by a click in a tool window that never takes the keyboard (as the
// alignment window opens "Objekt-Transparenz"), with a group box before its first control:
// the keys typed once it runs are its first control's, with no click into it. Space ticks
// the check box.
TEST(OnXModal, ADialogOpenedFromAToolWindowTakesKeysAtOnce) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  CWnd tools;
  ASSERT_TRUE(tools.CreateEx(WS_EX_NOACTIVATE, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(660, 40, 775, 211), &frame, 0));
  ClickView button;
  ASSERT_TRUE(button.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &tools, 1));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame) && Shown(&tools); }, 10000))
      << "the windows never came";
  bool checked = false, ready = false;
  button.onClick = [&] {
    CDialog dialog(&kOptions, &frame);
    kv::uitest::WhenModal([&] {
      ready = kv::PumpUiEventsUntil([&] { return ShownAndActive(&dialog); }, 10000);
      if (ready) {
        Xdotool("key space");
        checked = kv::PumpUiEventsUntil([&] { return dialog.IsDlgButtonChecked(101) != 0; }, 5000);
      }
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  };
  Xdotool("mousemove --sync " + At(Centre(&button)) + " click 1");
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ready || checked; }, 20000)) << "the click opened no dialog";
  EXPECT_TRUE(ready) << "the dialog was never shown with the keyboard";
  EXPECT_TRUE(checked) << "Space did not tick the dialog's first control";
  kv::uitest::DropModalActions();
  frame.DestroyWindow();
}

// A message box answered from the keyboard hands the keyboard back to the window it
// belonged to, as a dialog does: on a bare X server nobody else does, and a key pressed
// next (Ctrl+Z after answering a question) would reach no window. Many times, with the
// mouse resting outside every window, where it gives no window the keys.
TEST(OnXModal, AMessageBoxAnsweredGivesTheKeyboardBackToItsWindow) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  kv::MessagePresenter* before = kv::SetMessagePresenter(nullptr);
  kv::InstallQtMessagePresenter();
  KeyCounter frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame); }, 10000)) << "the window never came";
  Xdotool("mousemove 1000 740");
  for (int round = 0; round < 20; ++round) {
    // Return once the box is shown with the keyboard.
    bool asked = false;
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->windowHandle() || !box->windowHandle()->isExposed() || !box->isActiveWindow()) return;
      timer->stop();
      timer->deleteLater();
      asked = true;
      Xdotool("key Return");
    });
    timer->start();
    EXPECT_EQ(kv::ShowMessage("Speichern?", kv::MB_YESNO), IDYES) << "round " << round;
    ASSERT_TRUE(asked) << "round " << round << ": the box never had the keyboard";
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame); }, 5000))
        << "round " << round << ": the window is not active again after the box";
    const int keys = frame.keys;
    Xdotool("key a");
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return frame.keys > keys; }, 5000))
        << "round " << round << ": the key after the box reached no window";
  }
  kv::SetMessagePresenter(before);
  frame.DestroyWindow();
}

const DialogTemplate kProgress = {
    DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 186, 55, "Druck", "MS Sans Serif", 8,
    {{0xFFFF, "STATIC", "Seite 1", 11, 11, 163, 12, SS_LEFT | WS_VISIBLE}}};

// A progress window shows over its window while a job runs (as "Druck" while printing),
// the window disabled under it, and a save dialog of the job may come and go meanwhile:
// the progress window has the keyboard back when the dialog closes, and once the job is
// done (the window enabled again, the progress window hidden or destroyed) the window has
// it. With the mouse outside every window, where it gives no window the keys: on a bare X
// server nobody else hands the keyboard on.
TEST(OnXModal, AProgressWindowThatGoesHandsTheKeyboardBackToItsWindow) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  KeyCounter frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame); }, 10000)) << "the window never came";
  Xdotool("mousemove 1000 740");
  const struct {
    const char* name;
    bool saveDialog;
    bool destroyed;  // else hidden
  } cases[] = {{"save dialog, destroyed", true, true}, {"destroyed", false, true}, {"hidden", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDialog progress;
    ASSERT_TRUE(progress.CreateIndirect(&kProgress, &frame));
    frame.EnableWindow(FALSE);
    progress.ShowWindow(SW_SHOW);
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return HasTheKeyboard(&progress); }, 10000))
        << "the progress window never had the keyboard";
    if (c.saveDialog) {
      // The job asks for its file: a dialog without a window of its own, closed with Escape.
      bool asked = false;
      kv::uitest::WhenFileDialogShown([&] {
        QWidget* dialog = QApplication::activeModalWidget();
        asked = dialog && kv::PumpUiEventsUntil([&] { return Exposed(dialog) && dialog->isActiveWindow(); }, 10000);
        if (asked)
          Xdotool("key Escape");
        else if (dialog)
          static_cast<QDialog*>(dialog)->reject();
      });
      CFileDialog save(FALSE, "pdf", "Brief.pdf", OFN_OVERWRITEPROMPT, "PDF-Dateien (*.pdf)|*.pdf||");
      EXPECT_EQ(save.DoModal(), IDCANCEL);
      ASSERT_TRUE(asked) << "the save dialog never had the keyboard";
      EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return HasTheKeyboard(&progress); }, 5000))
          << "the progress window is not active again after the save dialog";
    }
    frame.EnableWindow(TRUE);
    if (c.destroyed)
      progress.DestroyWindow();
    else
      progress.ShowWindow(SW_HIDE);
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return HasTheKeyboard(&frame); }, 5000))
        << "the window is not active again after the progress window";
    const int keys = frame.keys;
    Xdotool("key a");
    EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return frame.keys > keys; }, 5000)) << "the key reached no window";
    if (progress.GetSafeHwnd()) progress.DestroyWindow();
  }
  frame.DestroyWindow();
}

const DialogTemplate kNameQuestion = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 60, "Name", "MS Sans Serif", 8,
    {
        {1001, "EDIT", "", 10, 10, 140, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 10, 38, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 65, 38, 45, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

// The first visible message box, or null.
QMessageBox* ShownMessageBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// A message shown before any window of the program has the keyboard stands alone, and a
// dialog posted for the same moment (as the first start's question for the user's data)
// runs modal from the box's loop, behind the box. Once the box is answered the dialog
// has the keyboard: letters typed next arrive in its first field, with no click into it.
TEST(OnXModal, AMessageBoxWithoutOwnerAnsweredGivesTheKeyboardToTheDialogThatRunsOn) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  kv::MessagePresenter* before = kv::SetMessagePresenter(nullptr);
  kv::InstallQtMessagePresenter();
  Xdotool("mousemove 1000 740");
  CDialog dialog(&kNameQuestion, nullptr);
  std::string failure = "the dialog never ran";
  QTimer::singleShot(0, [&] {
    kv::uitest::WhenModal([&] {
      QPointer<QMessageBox> box;
      const bool asked = kv::PumpUiEventsUntil(
          [&] {
            box = ShownMessageBox();
            return box && Exposed(box) && box->isActiveWindow() && Shown(&dialog);
          },
          10000);
      if (!asked) {
        failure = "the box with the keyboard and the dialog never showed together";
      } else {
        Xdotool("key Return");
        if (!kv::PumpUiEventsUntil([&] { return (!box || !box->isVisible()) && ShownAndActive(&dialog); }, 10000)) {
          failure = box && box->isVisible() ? "Return did not answer the box"
                                            : "the dialog did not get the keyboard when the box was answered";
        } else {
          Xdotool("type --delay 5 Anna");
          failure = kv::PumpUiEventsUntil([&] { return dialog.GetDlgItemText(1001) == "Anna"; }, 5000)
                        ? ""
                        : "the letters typed reached another window: the field holds \"" +
                              dialog.GetDlgItemText(1001) + "\"";
        }
      }
      // Whatever went wrong, the box does not outlive the test.
      if (box && box->isVisible()) box->reject();
      dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
  });
  kv::ShowMessage("Die Datei kann nicht als Projekt geöffnet werden.", kv::MB_OK | kv::MB_ICONWARNING);
  kv::uitest::DropModalActions();
  kv::SetMessagePresenter(before);
  EXPECT_EQ(failure, "");
}

// A control that counts the mouse moves it sees, as a skinned button that lights up and
// shows its tooltip under the mouse.
class MoveCounter : public CWnd {
 public:
  int moves = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_MOUSEMOVE) ++moves;
    return CWnd::WindowProc(m, w, l);
  }
};

// Under a running modal dialog with its field chosen, the user clicks the main window or a
// button of the window floating over it (as the navigation bar does) and types on: the
// window manager activates and raises the window clicked, which hands the keyboard back to
// the dialog at once. The keys typed next arrive in the dialog's field, the dialog stands
// above both windows again, and the button below never saw the mouse. Many times.
TEST(OnXManaged, AClickUnderAModalDialogGivesTheKeyboardBackToTheDialog) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  PressCounter frame;
  ASSERT_TRUE(frame.CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 540),
                             nullptr, 0));
  CWnd bar;
  ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(660, 40, 760, 240), &frame, 0));
  MoveCounter button;
  ASSERT_TRUE(button.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 60), &bar, 1008));
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame) && Shown(&bar); }, 10000))
      << "the windows never came";

  constexpr int kRounds = 50;
  CDialog dialog(&kNameQuestion, &frame);
  std::string failure = "the dialog never ran";
  kv::uitest::WhenModal([&] {
    if (!kv::PumpUiEventsUntil([&] { return HasTheKeyboard(&dialog); }, 10000)) {
      failure = "the dialog was never shown with the keyboard";
      dialog.EndDialog(IDCANCEL);
      return;
    }
    failure.clear();
    // The main window's corner away from the dialog, and the button on the floating window.
    const QPoint targets[] = {QPoint(80, 500), Centre(&button)};
    for (int round = 0; round < kRounds && failure.empty(); ++round) {
      dialog.SetDlgItemText(1001, "");
      Xdotool("mousemove " + At(targets[round % 2]) + " click 1 type --delay 5 300");
      // The keys arrive once the window manager has handled the click; the dialog stands
      // above the windows once it has handled the dialog's raise.
      const auto above = [&] {
        const std::vector<unsigned long> order = StackingOrder();
        const size_t place = StackPlace(order, XId(&dialog));
        return place < order.size() && place > StackPlace(order, XId(&frame)) && place > StackPlace(order, XId(&bar));
      };
      const std::string where = round % 2 ? "the floating window's button" : "the main window";
      if (!kv::PumpUiEventsUntil([&] { return dialog.GetDlgItemText(1001) == "300"; }, 10000))
        failure = "round " + std::to_string(round) + ", a click on " + where + ": the field holds \"" +
                  dialog.GetDlgItemText(1001) + "\"";
      else if (!kv::PumpUiEventsUntil([&] { return HasTheKeyboard(&dialog) && above(); }, 10000))
        failure = "round " + std::to_string(round) + ", a click on " + where + ": the dialog " +
                  (HasTheKeyboard(&dialog) ? "stands below the window clicked" : "lost the keyboard");
    }
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(frame.presses, 0) << "the main window took a click under the dialog";
  EXPECT_EQ(button.moves, 0) << "the button under the dialog saw the mouse";
  kv::uitest::DropModalActions();
  frame.DestroyWindow();
}

// A main window that lays its controls out for its size, as the program's does: a page
// above a bottom bar, a toolbar on the right.
class LaidOutFrame : public CWnd {
 public:
  CWnd page, bottom, toolbar;
  bool Make() {
    if (!CreateEx(WS_EX_APPWINDOW, nullptr, "Hauptfenster", WS_POPUP | WS_VISIBLE, CRect(60, 60, 660, 520), nullptr, 0))
      return false;
    for (CWnd* child : {&page, &bottom, &toolbar})
      if (!child->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 0)) return false;
    Place();
    return true;
  }
  // Each control's place in the window.
  std::vector<QRect> Places() {
    std::vector<QRect> places;
    for (CWnd* child : {&page, &bottom, &toolbar}) {
      CRect r;
      child->GetWindowRect(&r);
      ScreenToClient(&r);
      places.emplace_back(r.left, r.top, r.Width(), r.Height());
    }
    return places;
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    const LRESULT r = CWnd::WindowProc(m, w, l);
    if (m == WM_SIZE) Place();
    return r;
  }

 private:
  void Place() {
    if (!page.GetSafeHwnd() || !toolbar.GetSafeHwnd() || !bottom.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    page.MoveWindow(0, 0, client.Width() - 40, client.Height() - 30);
    toolbar.MoveWindow(client.Width() - 40, 0, 40, client.Height() - 30);
    bottom.MoveWindow(0, client.Height() - 30, client.Width(), 30);
  }
};

// A window minimised by the program (its own minimise button) or by the window manager
// comes back with every control where it was when the window manager brings it back, as a
// task bar does by activating it; meanwhile the window knows itself minimised.
TEST(OnXManaged, AMinimisedWindowComesBackLaidOutAsBefore) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  LaidOutFrame frame;
  ASSERT_TRUE(frame.Make());
  ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return ShownAndActive(&frame); }, 10000)) << "the window never came";
  const std::vector<QRect> before = frame.Places();
  const std::string id = std::to_string(XId(&frame));
  const auto iconic = [&] { return WindowOf(&frame)->windowStates() & Qt::WindowMinimized; };
  for (const bool byProgram : {true, false}) {
    SCOPED_TRACE(byProgram ? "minimised by the program" : "minimised by the window manager");
    if (byProgram)
      frame.ShowWindow(SW_MINIMIZE);
    else
      Xdotool("windowminimize " + id);
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return iconic() && !Shown(&frame); }, 10000))
        << "the window manager never took the window away";
    EXPECT_TRUE(frame.IsIconic());
    Xdotool("windowactivate " + id);
    ASSERT_TRUE(kv::PumpUiEventsUntil([&] { return !iconic() && Shown(&frame); }, 10000))
        << "the window manager never brought the window back";
    EXPECT_FALSE(frame.IsIconic());
    EXPECT_EQ(frame.Places(), before);
  }
  frame.DestroyWindow();
}

// Once a folder dialog shows: the path `typed` typed into its name field, which opens the
// list of folders that complete it, and one click on the dialog's choose button. What went
// wrong goes to `failure` (empty when the click closed the dialog).
void TypeAPathAndClickChooseOnce(const fs::path& typed, std::string& failure) {
  failure = "the folder dialog never came";
  kv::uitest::WhenFileDialogShown([&failure, typed] {
    QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* choose = nullptr;
    for (QAbstractButton* b : buttons ? buttons->buttons() : QList<QAbstractButton*>())
      if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) choose = qobject_cast<QPushButton*>(b);
    if (!name || !choose || !name->completer()) {
      failure = "the dialog has no name field with completion or no choose button";
      dialog->reject();
      return;
    }
    const bool ready = kv::PumpUiEventsUntil(
        [&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed() && dialog->isActiveWindow() &&
                     name->hasFocus(); },
        10000);
    if (!ready) {
      failure = "the dialog never took the keyboard";
      dialog->reject();
      return;
    }
    name->clear();
    Xdotool("type --delay 5 '" + typed.string() + "'");
    QWidget* list = name->completer()->popup();
    if (!kv::PumpUiEventsUntil([&] { return name->text() == QString::fromStdString(typed.string()) && list->isVisible(); },
                               10000)) {
      failure = "typing the path showed no completions: " + name->text().toStdString();
      dialog->reject();
      return;
    }
    Xdotool("mousemove --sync " + At(choose->mapToGlobal(choose->rect().center())) + " click 1");
    if (!kv::PumpUiEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 10000)) {
      failure = list->isVisible() ? "the click did not close the completions" : "the click closed only the completions";
      dialog->reject();
      return;
    }
    failure.clear();
  });
}

// A path typed into the name field of the folder dialog opens the list of folders that
// complete it; the first click after that, on the dialog's choose button, chooses the
// folder typed.
TEST(OnXFolderDialog, TheFirstClickAfterTypingAPathReachesItsTarget) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  kv::test::TempDir dir;
  const fs::path typed = dir.Path() / "Urlaub";
  fs::create_directories(typed);
  fs::create_directories(dir.Path() / "Urlaub2");
  std::string failure;
  TypeAPathAndClickChooseOnce(typed, failure);
  std::string chosen;
  const bool picked = kv::PickFolder(nullptr, dir.Path().string(), chosen, "Ordner wählen");
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(picked);
  EXPECT_EQ(fs::path(chosen), typed);
}

// The same in the poster program's folder pickers: ".." of the batch dialog's output
// folder, and the picker that it and the batch pane's "add a folder" share.
TEST(OnXFolderDialog, ThePosterProgramsFolderPickersTakeTheFirstClickToo) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  kv::test::TempDir dir;
  const fs::path typed = dir.Path() / "Plakate";
  fs::create_directories(typed);
  fs::create_directories(dir.Path() / "Plakate2");
  std::string failure;
  {
    kv::poster::CBatchDlg batch(nullptr);
    batch.SetFolder(dir.Path().string());
    batch.show();
    TypeAPathAndClickChooseOnce(typed, failure);
    batch.OnBrowse();
    EXPECT_EQ(failure, "") << "batch dialog";
    EXPECT_EQ(fs::path(batch.Folder()), typed);
  }
  TypeAPathAndClickChooseOnce(typed, failure);
  const QString picked = kv::ui::PickExistingFolder(nullptr, QStringLiteral("Ordner wählen"),
                                                    QString::fromStdString(dir.Path().string()));
  EXPECT_EQ(failure, "") << "folder picker";
  EXPECT_EQ(fs::path(picked.toStdString()), typed);
}

// A path typed into the open dialog's name field while the program runs on, as a user
// types: the list of completions opens and closes under the keys, and every key still
// reaches the field, so that Return opens the file typed.
TEST(OnXFileDialog, APathTypedWhileItsCompletionsComeAndGoArrivesWhole) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  kv::EnsureUiApplication();
  kv::test::TempDir dir;
  for (const char* name : {"Sonne", "Sommer", "Sonntag", "Winter", "Wald"}) fs::create_directories(dir.Path() / name);
  for (int round = 0; round < 6; ++round) {
    const fs::path wanted = dir.Path() / (round % 2 ? "Sommer" : "Sonntag") / ("Karte" + std::to_string(round) + ".txt");
    kv::test::WriteFile(wanted, "x");
    std::string failure = "the file dialog never came";
    std::thread typist;
    kv::uitest::WhenFileDialogShown([&] {
      QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      if (!name) return;
      if (!kv::PumpUiEventsUntil([&] { return dialog->isActiveWindow() && name->hasFocus(); }, 10000)) {
        failure = "the dialog never took the keyboard";
        dialog->reject();
        return;
      }
      failure.clear();
      // The keys come from another process while this one handles them, one by one.
      const std::string id = std::to_string(dialog->winId());
      typist = std::thread([path = wanted.string(), id] {
        Xdotool("windowfocus --sync " + id + " key --clearmodifiers ctrl+a type --delay 5 '" + path + "'");
        Xdotool("key --clearmodifiers Return");
      });
      // A busy program: the keys pile up between two turns of its event loop, as they do
      // on a loaded machine, so that some reach the list of completions after it closed.
      const auto start = std::chrono::steady_clock::now();
      while (dialog && dialog->isVisible() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
      if (dialog && dialog->isVisible()) {
        failure = "the dialog stayed open with \"" + name->text().toStdString() + "\" in its name field";
        dialog->reject();
      }
    });
    CFileDialog open(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Texte (*.txt)|*.txt||");
    open.m_strInitialDir = dir.Path().string();
    const intptr_t answer = open.DoModal();
    if (typist.joinable()) typist.join();
    EXPECT_EQ(failure, "") << "round " << round;
    EXPECT_EQ(answer, IDOK) << "round " << round;
    EXPECT_EQ(fs::path(open.GetPathName()), wanted) << "round " << round;
  }
}

// The toolkit's image-format plug-ins mapped into this process, one file a line.
std::string LoadedImageFormatPlugIns() {
  std::string loaded;
  std::istringstream maps(kv::test::ReadFile("/proc/self/maps"));
  for (std::string line; std::getline(maps, line);) {
    const std::string file = line.substr(line.find_last_of(' ') + 1);
    if (file.find("/imageformats/") != std::string::npos && loaded.find(file + "\n") == std::string::npos)
      loaded += file + "\n";
  }
  return loaded;
}

// Asked about an empty clipboard, or reading its own PNG icons, the program loads none of
// the toolkit's image-format plug-ins (nor the libraries they bring): both happen at every
// start. The run is a fresh child process of its own, so nothing loaded them before.
TEST(OnXStartUp, AnEmptyClipboardAndTheIconsAreReadWithoutImageFormatPlugIns) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  ASSERT_EQ(LoadedImageFormatPlugIns(), "");
  const UINT own = RegisterClipboardFormat("Kolvane Testobjekte");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_FALSE(IsClipboardFormatAvailable(own));
  EXPECT_TRUE(GetClipboardData(own).IsNull());
  EXPECT_EQ(kv::GetClipboardText(), "");
  EXPECT_EQ(LoadedImageFormatPlugIns(), "") << "after the questions about the clipboard";

  kv::test::TempDir program;
  fs::create_directories(program / "res");
  int status = -1;
  kv::test::RunCommand(kv::test::FillInPaths("convert -size 16x16 xc:red PNG32:'DST' 2>&1", "",
                                             (program / "res" / "Zeichen.png").string()),
                       &status);
  ASSERT_EQ(status, 0);
  const fs::path savedProgramFolder = kv::ProgramFolder();
  kv::SetProgramFolder(program.Path());
  EXPECT_NE(kv::LoadIconResource("Zeichen"), nullptr);
  kv::SetProgramFolder(savedProgramFolder);
  EXPECT_EQ(LoadedImageFormatPlugIns(), "") << "after reading an icon";
}

// What another program put on the clipboard is still there to read, and text the program
// puts there itself is read back.
TEST(OnXStartUp, AClipboardAnotherProgramOwnsIsReadAsBefore) {
  if (!OnX()) GTEST_SKIP() << "runs on an X server only";
  if (!kv::test::HaveCommand("xclip")) GTEST_SKIP() << "xclip is needed";
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "text.txt", "vom anderen Programm");
  const pid_t xclip = Spawn({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", (dir / "text.txt").string()},
                            Environment({}), dir / "xclip.txt");
  ASSERT_GT(xclip, 0);
  // xclip owns the clipboard once it has started; until then the clipboard is empty.
  EXPECT_TRUE(kv::PumpUiEventsUntil([] { return IsClipboardFormatAvailable(CF_TEXT) != FALSE; }, 10000))
      << kv::test::ReadFile(dir / "xclip.txt");
  EXPECT_EQ(kv::GetClipboardText(), "vom anderen Programm");
  EXPECT_TRUE(kv::SetClipboardText("vom Programm selbst"));
  EXPECT_EQ(kv::GetClipboardText(), "vom Programm selbst");
  Kill(xclip);
}

// Runs the tests that `filter` names in a child of this program on a virtual X server,
// under a window manager (openbox) when `managed`.
void RunOnX(const std::string& filter, int timeoutMs, bool managed = false) {
  if (OnX()) GTEST_SKIP() << "this is the run on the X server";
  if (!kv::test::HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is needed";
  if (managed && !kv::test::HaveCommand("openbox")) GTEST_SKIP() << "openbox is needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1024, 768, dir.Path() / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server could be started: " << kv::test::ReadFile(dir.Path() / "xvfb.txt");
  WindowManager manager(managed ? x.Display() : std::string(), dir.Path() / "openbox.txt");
  if (managed) ASSERT_TRUE(manager.Running()) << kv::test::ReadFile(dir.Path() / "openbox.txt");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = Spawn({self, "--gtest_filter=" + filter},
                          Environment({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.Display()}, {"WAYLAND_DISPLAY", ""}}),
                          dir.Path() / "run.txt");
  const auto code = WaitExit(pid, timeoutMs);
  if (!code) Kill(pid);
  const std::string output = kv::test::ReadFile(dir.Path() / "run.txt");
  ASSERT_TRUE(code.has_value()) << "the run on the X server hangs\n" << output;
  EXPECT_EQ(*code, 0) << output;
  EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

TEST(XServer, TheWindowLayerHoldsOnARealWindowSystem) { RunOnX("OnX.*", 120000); }

TEST(XServer, InputRightAfterAModalDialogReachesTheWindowItWasAimedAt) { RunOnX("OnXModal.*", 170000); }

TEST(XServer, AClickAfterTypingInAFolderDialogIsNotLost) { RunOnX("OnXFolderDialog.*", 60000); }

TEST(XServer, APathTypedIntoAFileDialogArrivesWhole) { RunOnX("OnXFileDialog.*", 120000); }

TEST(XServer, StartingUpLoadsNoImageFormatPlugInForTheClipboardOrTheIcons) { RunOnX("OnXStartUp.*", 60000); }

// The same dialog under a window manager, which stacks the windows by their hints. (A
// window manager takes a click on a window for itself and hands it on: clicks in quick
// succession get lost there whatever the program does, so the double clicks above run on
// the bare X server only.)
TEST(XServer, UnderAWindowManagerModalDialogsStayAboveAndModal) {
  RunOnX(
      "OnXModal.AModalDialogShowsAboveItsOwnerAndNoOtherWindowTakesInput:OnXModal.AKeyUnderAModalDialog*:"
      "OnXModal.OwnedWindowsStandAboveAMainWindowThatCoversTheScreen",
      120000, true);
}

// What a window manager does to the program's windows of its own accord: activate the
// window the user clicks under a modal dialog, minimise a window and bring it back.
TEST(XServer, UnderAWindowManagerWindowsFollowWhatItDoes) { RunOnX("OnXManaged.*", 170000, true); }

}  // namespace
