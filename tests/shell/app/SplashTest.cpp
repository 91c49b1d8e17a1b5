// The splash window from the skin's "splashwnd" class: shown centred at the skin's size,
// deaf to the user's close until start-up allows it, absent when the skin has none.
#include <gtest/gtest.h>

#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/SplashWnd.h"
#include "tests/shell/support/InterfaceTestSkin.h"

namespace {

// The type is the only part that varies: "custom" gives a splash window, "plain" none. The colour
// 255 has its value in the low byte, which is red, so the zone fills the window with RGB(255, 0,
// 0).
std::string SkinWithSplash(const std::string& type) {
  return R"(<skin><frame class="mainwnd" width="640" height="480"/><wndclasses>
      <window class="splashwnd" type=")" + type + R"(" width="400" height="300">
        <ZONES><z width="400" height="300"><unit type="color" src="255" parentsize="true"/></z></ZONES>
      </window></wndclasses></skin>)";
}

class SplashTest : public kv::test::SkinFixture {};

TEST_F(SplashTest, ShownCentredAtTheSkinSizeAndClosedOnlyWhenAllowed) {
  WriteSkin("Splashy", SkinWithSplash("custom"));
  ASSERT_TRUE(Start("splashy"));
  ASSERT_TRUE(intf_->StartSplash());
  ASSERT_NE(g_pSplashThread, nullptr);
  CSplashWnd* splash = g_pSplashThread->GetSplashWnd();
  ASSERT_NE(splash, nullptr);
  // The handle is kept because IsWindow can still be asked about it after the window is destroyed,
  // when the pointer must not be used.
  const HWND hwnd = splash->GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(splash->IsWindowVisible());
  EXPECT_NE(splash->GetOwner(), nullptr);
  EXPECT_FALSE(splash->GetOwner()->IsWindowVisible());

  CRect rect;
  splash->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 400);
  EXPECT_EQ(rect.Height(), 300);
  // On a 1024 by 768 screen this gives left 312 and top 234.
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 400) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 300) / 2);
  const kv::uitest::Picture picture = kv::uitest::Grab(splash);
  // The index below uses 400 as the row length, so the width has to be right first. 150 * 400 +
  // 200 = 60200 is the pixel in the middle.
  ASSERT_EQ(picture.width, 400);
  EXPECT_EQ(picture.pixels[size_t(150 * 400 + 200)], RGB(255, 0, 0));
  kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / "splash-window.png");

  // The user's close is refused, from the window system (Alt+F4) or sent.
  splash->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  splash->SendMessage(WM_CLOSE);
  // Lets anything the two requests left in the queue run before the window is checked.
  kv::PumpUiEvents();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(splash->IsCloseAllowed());

  // Closes the window although the user's requests were refused, and clears the global thread
  // pointer.
  intf_->CloseSplash();
  kv::PumpUiEvents();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_pSplashThread, nullptr);
  intf_->CloseSplash();  // nothing left to close
}

TEST_F(SplashTest, NoSplashWithoutItsClass) {
  struct Case {
    const char* what;
    std::string index;
  };
  const Case cases[] = {
      {"no class", R"(<skin><frame class="mainwnd"/><wndclasses><window class="toolwnd"/></wndclasses></skin>)"},
      {"class spelled differently", R"(<skin><wndclasses><window class="SplashWnd" type="custom"/></wndclasses></skin>)"},
      {"no window classes", R"(<skin><frame class="mainwnd"/></skin>)"},
      // A plain window is no splash window: nothing is shown.
      {"not custom", SkinWithSplash("plain")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSkin("Plain", c.index);
    ASSERT_TRUE(Start("plain"));
    // A skin without a usable splash class is no failure: StartSplash still returns true, and the
    // missing thread shows that nothing was started.
    EXPECT_TRUE(intf_->StartSplash());
    EXPECT_EQ(g_pSplashThread, nullptr);
    // Must be harmless when no splash was started.
    intf_->CloseSplash();
  }
}

TEST_F(SplashTest, ClosingAfterTheWindowWentAwayDoesNothing) {
  WriteSkin("Splashy", SkinWithSplash("custom"));
  ASSERT_TRUE(Start("splashy"));
  ASSERT_TRUE(intf_->StartSplash());
  ASSERT_NE(g_pSplashThread, nullptr);
  CSplashWnd* splash = g_pSplashThread->GetSplashWnd();
  // Without this the WM_CLOSE would be refused, as in the first test. Here the window goes before
  // CloseSplash is called, which must still leave the global pointer null.
  splash->AllowClose();
  splash->SendMessage(WM_CLOSE);
  kv::PumpUiEvents();
  intf_->CloseSplash();
  EXPECT_EQ(g_pSplashThread, nullptr);
}

}  // namespace
