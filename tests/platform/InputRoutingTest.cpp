// Where keys go: they stay with the focus window and never travel on to its parent.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"

namespace {

using namespace kv::uitest;

class InputLog : public CWnd {
 public:
  std::vector<UINT> keys;  // WM_KEYDOWN keys

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KEYDOWN) keys.push_back(UINT(w));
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

}  // namespace
