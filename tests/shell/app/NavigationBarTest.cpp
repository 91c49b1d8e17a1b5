// The navigation bar: which buttons and labels each mode shows, the mode texts, where
// its outline animation starts and ends, the frames and pauses of that animation, and
// the main window's buttons that hide and show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/NavigationBarWnd.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "ui/SkinControls.h"
#include "ui/XMLStatic.h"

namespace {

// The bar with its five buttons, their labels and the mode text; the main window with
// the buttons that hide (1048) and show (1049) it.
const char* kBarSkin = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin name="Bar">
  <frame class="mainwnd" width="400" height="300" title="Bar">
    <ZONES><z width="400" height="300"><unit type="color" src="16777215" parentsize="true"/></z></ZONES>
    <window id="1048" left="300" top="10" width="20" height="20"/>
    <window id="1049" left="330" top="10" width="20" height="30"/>
    <window class="navigationbar" left="20" top="40" width="300" height="60">
      <ZONES><z width="300" height="60"><unit type="color" src="12632256" parentsize="true"/></z></ZONES>
      <window id="1008" left="0" top="0" width="20" height="20"/>
      <window id="1009" left="40" top="0" width="20" height="20"/>
      <window id="1010" left="80" top="0" width="20" height="20"/>
      <window id="1011" left="120" top="0" width="20" height="20"/>
      <window id="1012" left="160" top="0" width="20" height="20"/>
      <text id="1081" left="0" top="20" width="40" height="10"/>
      <text id="1082" left="40" top="20" width="40" height="10"/>
      <text id="1083" left="80" top="20" width="40" height="10"/>
      <text id="1084" left="120" top="20" width="40" height="10"/>
      <text id="1085" left="160" top="20" width="40" height="10"/>
      <text id="1080" left="0" top="40" width="300" height="10"/>
    </window>
  </frame>
</skin>
)";

std::string Repeated(const std::string& word, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += word;
  return out;
}

class NavigationBarTest : public kv::test::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    kv::RegisterSkinnedControls();
    WriteSkin("Bar", kBarSkin);
    ASSERT_TRUE(Start("Bar"));
    intf_->SetWindowRect(CRect(0, 0, 400, 300));
    CNavigationBarWnd::SetSleeper([this](uint32_t ms) { pauses_.push_back(ms); });
    main_ = intf_->CreateMainWnd();
    ASSERT_NE(main_, nullptr);
    main_->ShowWindow(SW_SHOW);
    bar_ = main_->GetNavigationBar();
    ASSERT_NE(bar_, nullptr);
  }
  void TearDown() override {
    if (main_ && IsWindow(main_->GetSafeHwnd())) main_->DestroyWindow();
    CNavigationBarWnd::SetSleeper(nullptr);
    SkinFixture::TearDown();
  }
  bool BarShows(int id) const {
    CWnd* child = bar_->FindChildById(id);
    return child && (child->GetStyle() & WS_VISIBLE);
  }
  std::string Label(int id) const {
    auto* label = dynamic_cast<CXMLStatic*>(bar_->FindChildById(id));
    return label ? label->GetText() : "<none>";
  }
  CPoint CentreOf1049() const {
    CRect rect;
    main_->FindChildById(1049)->GetWindowRect(&rect);
    return rect.CenterPoint();
  }

  CMainWnd* main_ = nullptr;
  CNavigationBarWnd* bar_ = nullptr;
  std::vector<uint32_t> pauses_;
};

TEST_F(NavigationBarTest, CreatedFromTheSkinWithItsLabelsAndAnchor) {
  EXPECT_EQ(bar_->GetSafeHwnd() != nullptr, true);
  EXPECT_EQ(bar_->GetStyle() & WS_CHILD, 0u);
  // The skin's size.
  EXPECT_EQ(bar_->GetSize(), CSize(300, 60));
  EXPECT_EQ(Label(1081), "go to main screen");
  EXPECT_EQ(Label(1082), "go to templates mode");
  EXPECT_EQ(Label(1083), "go to families mode");
  EXPECT_EQ(Label(1084), "go to wizard mode");
  EXPECT_EQ(Label(1085), "go to edit project");
  EXPECT_EQ(bar_->GetAnimationPoint(), CentreOf1049());
  EXPECT_EQ(bar_->GetShowStyle(), 0);
  EXPECT_EQ(bar_->GetHideStyle(), 2);
  EXPECT_TRUE(bar_->IsAnimationEnabled());
}

TEST_F(NavigationBarTest, EachModeOffersTheWaysOut) {
  struct Row {
    app_mode mode;
    std::vector<int> shown;  // buttons shown, with their labels
    std::string text;
  };
  const Row rows[] = {
      {APPMODE_SELECT_TYPE, {1009}, Repeated("text ", 39)},
      {APPMODE_SELECT_TEMPLATE, {1008, 1010, 1012}, Repeated("text_1 ", 15)},
      {APPMODE_SELECT_FAMILY, {1008, 1009, 1012}, Repeated("text_2 ", 10)},
      {APPMODE_WIZARD, {1012}, Repeated("text_wizard ", 7)},
      {APPMODE_EDIT_PROJECT, {1008, 1009, 1010, 1011}, Repeated("text_edit ", 7)},
      // Project editing first leaves 1009 shown, so the templates label must follow its
      // button on the main screen.
      {APPMODE_SELECT_TYPE, {1009}, Repeated("text ", 39)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.mode));
    intf_->SetAppMode(row.mode);
    bar_->UpdateForMode();
    for (int button = 1008; button <= 1012; ++button) {
      const bool shown = std::find(row.shown.begin(), row.shown.end(), button) != row.shown.end();
      EXPECT_EQ(BarShows(button), shown) << button;
      EXPECT_EQ(BarShows(button + 73), shown) << button + 73;
    }
    EXPECT_EQ(Label(1080), row.text);
  }
  // Picture editing changes nothing.
  intf_->SetAppMode(APPMODE_EDIT_PICTURE);
  bar_->UpdateForMode();
  EXPECT_TRUE(BarShows(1009));
  EXPECT_FALSE(BarShows(1008));
  EXPECT_EQ(Label(1080), Repeated("text ", 39));
}

TEST_F(NavigationBarTest, CollapsedRectangles) {
  bar_->SetAnimationPoint(500, 400);
  const CRect bar(10, 20, 110, 70);
  const struct {
    uint16_t style;
    CRect result;
  } rows[] = {
      {0, {500, 400, 501, 401}}, {1, {60, 45, 61, 46}},   {2, {10, 20, 11, 21}},   {3, {110, 20, 111, 21}},
      {4, {10, 70, 11, 71}},     {5, {110, 70, 111, 71}}, {6, {10, 20, 11, 70}},   {7, {10, 20, 110, 21}},
      {8, {109, 20, 110, 70}},   {9, {10, 69, 110, 70}},  {11, {500, 400, 501, 401}}, {0xFFFF, {500, 400, 501, 401}},
  };
  for (const auto& row : rows) EXPECT_EQ(bar_->GetCollapsedRect(bar, row.style), row.result) << row.style;
  // Style 10: a point from two successive values of the C library's generator.
  std::srand(1);
  EXPECT_EQ(bar_->GetCollapsedRect(bar, 10), CRect(10 + 1804289383 % 100, 20 + 846930886 % 50,
                                                    11 + 1804289383 % 100, 21 + 846930886 % 50));
  // An empty rectangle stays itself in every style.
  for (uint16_t style : {0, 1, 5, 10}) EXPECT_EQ(bar_->GetCollapsedRect(CRect(5, 5, 5, 30), style), CRect(5, 5, 5, 30));
}

TEST_F(NavigationBarTest, OutlineFrames) {
  const CRect from(0, 0, 100, 50);
  const CRect to(50, 25, 51, 26);
  const std::vector<CRect> frames = CNavigationBarWnd::OutlineFrames(from, to, 25);
  ASSERT_EQ(frames.size(), 25u);
  EXPECT_EQ(frames[0], from);
  // i / 25 of the way, truncated toward zero: the right edge moves 49 × 1/25 = 1.96 to
  // 98.04 in the second frame, 49 × 24/25 = 47.04 to 52.96 in the last.
  EXPECT_EQ(frames[1], CRect(2, 1, 98, 49));
  EXPECT_EQ(frames[24], CRect(48, 24, 52, 26));
  for (const CRect& frame : frames) EXPECT_NE(frame, to);
  // Toward negative coordinates the edges are truncated toward zero too.
  EXPECT_EQ(CNavigationBarWnd::OutlineFrames(CRect(0, 0, 10, 10), CRect(-10, -10, 0, 0), 3)[1], CRect(-3, -3, 6, 6));
  const std::vector<CRect> still = CNavigationBarWnd::OutlineFrames(CRect(5, 5, 5, 30), CRect(5, 5, 5, 30), 25);
  ASSERT_EQ(still.size(), 25u);
  for (const CRect& frame : still) EXPECT_EQ(frame, CRect(5, 5, 5, 30));
}

TEST_F(NavigationBarTest, PausesOfShowingAndHiding) {
  // The defaults: a first wait of 50 ms, then 25 frames of 10 ms; the bar is hidden or
  // shown before the outline runs.
  std::vector<uint32_t> expected(1, 50);
  expected.resize(26, 10);
  bar_->HideAnimated();
  EXPECT_FALSE(bar_->IsWindowVisible());
  EXPECT_EQ(pauses_, expected);
  pauses_.clear();
  bar_->ShowAnimated();
  EXPECT_TRUE(bar_->IsWindowVisible());
  EXPECT_EQ(pauses_, expected);

  // Without pause, without steps or switched off: no frame and no wait.
  const struct {
    BOOL on;
    uint32_t pause, steps;
  } off[] = {{FALSE, 10, 25}, {TRUE, 0, 25}, {TRUE, 10, 0}};
  for (const auto& row : off) {
    SCOPED_TRACE(testing::Message() << row.on << " " << row.pause << " " << row.steps);
    bar_->SetAnimation(row.on, row.pause, row.steps);
    EXPECT_FALSE(bar_->IsAnimationEnabled());
    pauses_.clear();
    bar_->HideAnimated();
    EXPECT_FALSE(bar_->IsWindowVisible());
    bar_->ShowAnimated();
    EXPECT_TRUE(bar_->IsWindowVisible());
    EXPECT_TRUE(pauses_.empty());
  }
}

TEST_F(NavigationBarTest, MainWindowButtonsHideAndShowTheBarFromButton1049) {
  bar_->SetAnimationStyles(3, 4);
  bar_->SetAnimationPoint(1, 1);
  main_->SendMessage(WM_COMMAND, CMainWnd::kCmdHideNavigationBar);
  EXPECT_FALSE(bar_->IsWindowVisible());
  EXPECT_EQ(bar_->GetShowStyle(), 0);
  EXPECT_EQ(bar_->GetHideStyle(), 0);
  EXPECT_EQ(bar_->GetAnimationPoint(), CentreOf1049());
  EXPECT_EQ(pauses_.size(), 26u);

  bar_->SetAnimationStyles(3, 4);
  bar_->SetAnimationPoint(1, 1);
  main_->SendMessage(WM_COMMAND, CMainWnd::kCmdShowNavigationBar);
  EXPECT_TRUE(bar_->IsWindowVisible());
  EXPECT_EQ(bar_->GetShowStyle(), 0);
  EXPECT_EQ(bar_->GetAnimationPoint(), CentreOf1049());
}

}  // namespace
