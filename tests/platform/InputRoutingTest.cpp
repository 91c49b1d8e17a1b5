// Where keys go: they stay with the focus window and never travel on to its parent, and a
// window under a modal dialog takes none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <vector>

#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/Wnd.h"

namespace {

using namespace kv::uitest;

class InputLog : public CWnd {
 public:
  std::vector<UINT> keys;  // WM_KEYDOWN keys
  std::vector<CPoint> releases;  // WM_LBUTTONUP points

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KEYDOWN) keys.push_back(UINT(w));
    if (m == WM_LBUTTONUP) releases.emplace_back(short(LOWORD(l)), short(HIWORD(l)));
    return CWnd::WindowProc(m, w, l);
  }
};

class InputRoutingTest : public testing::Test {
 protected:
  void SetUp() override { kv::EnsureUiApplication(); }
  void TearDown() override {
    ReleaseCapture();
    Pump();
  }
};

TEST_F(InputRoutingTest, KeysAnEditIgnoresStayWithIt) {
  InputLog top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "Oben", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 30), &top, 2));
  edit.SetFocus();
  Pump();
  Key(VK_UP);
  Key(VK_DOWN);
  Key('A');
  EXPECT_TRUE(top.keys.empty());
  EXPECT_EQ(edit.GetWindowText(), "a");
}

// The window system hands the release of a press to the window that was pressed, also when
// another window took the capture meanwhile (a drag from an album panel onto the page):
// the capturing window gets the release at the point under the mouse, in its own client
// coordinates, not at the pressed window's.
TEST_F(InputRoutingTest, AReleaseHandedToThePressedWindowReachesTheCaptureWhereTheMouseIs) {
  InputLog top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "Oben", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 500), nullptr, 0));
  InputLog panel, page;
  ASSERT_TRUE(panel.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 400), &top, 3));
  ASSERT_TRUE(page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 50, 600, 350), &top, 4));
  Pump();
  page.SetCapture();
  const CPoint drop(170, 120);  // in the page
  const CPoint screen = ToScreen(&page, drop);
  QWidget* pressed = panel.Core()->widget;
  const QPointF local = pressed->mapFromGlobal(QPointF(screen.x, screen.y));
  QMouseEvent release(QEvent::MouseButtonRelease, local, local, QPointF(screen.x, screen.y), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(pressed, &release);
  Pump();
  EXPECT_TRUE(panel.releases.empty());
  EXPECT_EQ(page.releases, std::vector<CPoint>{drop});
}

// The window system may hand a key to the window under a modal dialog (its keyboard
// focus lags behind the dialog): the disabled window and its children do not take it, the
// dialog running on top does.
TEST_F(InputRoutingTest, AKeyForTheWindowUnderAModalDialogGoesToTheDialog) {
  InputLog top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "Unten", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
  InputLog child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 100), &top, 3));
  Pump();
  const auto deliver = [](CWnd& wnd) {
    QWidget* widget = wnd.Core()->widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  };
  top.EnableWindow(FALSE);
  for (InputLog* wnd : {&top, &child}) deliver(*wnd);
  Pump();
  for (InputLog* wnd : {&top, &child}) EXPECT_TRUE(wnd->keys.empty()) << wnd->GetDlgCtrlID();
  {
    InputLog dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "Oben", WS_POPUP | WS_VISIBLE, CRect(150, 150, 350, 250), &top, 0));
    kv::ui::ModalDialogScope running(dialog.m_hWnd);
    for (InputLog* wnd : {&top, &child}) deliver(*wnd);
    Pump();
    for (InputLog* wnd : {&top, &child}) EXPECT_TRUE(wnd->keys.empty()) << wnd->GetDlgCtrlID();
    EXPECT_EQ(dialog.keys, (std::vector<UINT>{VK_ESCAPE, VK_ESCAPE})) << "the keys reach the dialog on top";
    dialog.DestroyWindow();
  }
  top.EnableWindow(TRUE);
  for (InputLog* wnd : {&top, &child}) deliver(*wnd);
  Pump();
  for (InputLog* wnd : {&top, &child}) EXPECT_EQ(wnd->keys, std::vector<UINT>{VK_ESCAPE}) << wnd->GetDlgCtrlID();
}

}  // namespace
