// The shipped skin's panes of the selection modes: each mode shows its pane with its
// toolbars and the view its frame names.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/UiTest.h"
#include "shell/InterfaceMgr.h"
#include "shell/MainWnd.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "tests/shell/InterfaceTestSkin.h"
#include "ui/SkinControls.h"
#include "ui/XMLToolbar.h"

namespace {

// Runs against the shipped Standard.zip instead of a made-up skin: SetUp copies it into the
// fixture's own skins folder and starts the interface from there. The test creates the main window
// itself and stores it in main_ and hwnd_, which is how TearDown knows what to destroy.
class StandardSkinPanesTest : public kv::test::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    const std::filesystem::path shipped = std::filesystem::path(KV_BIN_DIR) / "Skins" / "Standard.zip";
    // The skip leaves SetUp at once and the test body is not run, so main_ is still null when
    // TearDown checks it.
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "skin not staged";
    kv::RegisterSkinnedControls();
    std::filesystem::create_directories(dir_ / "skins");
    std::filesystem::copy_file(shipped, dir_ / "skins" / "Standard.zip");
    ASSERT_TRUE(Start("Standard"));
    intf_->SetWindowRect(CRect(0, 0, 1024, 768));
  }
  void TearDown() override {
    // IsWindow is asked about the stored handle before main_ is used, so a window that is already
    // gone is not destroyed twice.
    if (main_ && IsWindow(hwnd_)) main_->DestroyWindow();
    SkinFixture::TearDown();
  }
  CMainWnd* main_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(StandardSkinPanesTest, EachSelectionModeShowsItsPaneAndView) {
  main_ = intf_->CreateMainWnd();
  ASSERT_NE(main_, nullptr);
  hwnd_ = main_->GetSafeHwnd();
  main_->ShowWindow(SW_SHOW);
  struct Case {
    app_mode mode;
    int group;
    // Id of the control expected on toolbar 1047; 0 also leaves out the checks of toolbar 1046 and
    // the progress bar.
    int unitList;  // 0: none
    bool (*isView)(CXMLScrollView*);
  };
  const Case cases[] = {
      {APPMODE_SELECT_TYPE, 1, 0, [](CXMLScrollView* v) { return dynamic_cast<CSelectTypeView*>(v) != nullptr; }},
      {APPMODE_SELECT_TEMPLATE, 2, 1053, [](CXMLScrollView* v) { return dynamic_cast<CSelectTplView*>(v) != nullptr; }},
      {APPMODE_SELECT_FAMILY, 3, 3053,
       [](CXMLScrollView* v) { return dynamic_cast<CSelectFamilyView*>(v) != nullptr; }},
  };
  for (const Case& c : cases) {
    // All cases share the same assertions, so the trace tells which group failed.
    SCOPED_TRACE(c.group);
    intf_->SetAppMode(c.mode);
    main_->UpdateLayoutForMode();
    kv::PumpUiEvents();
    auto* pane = dynamic_cast<CSelectionPane*>(main_->GetGroupWnd(c.group));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsShown());
    CXMLScrollView* view = pane->FindScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(c.isView(view));
    EXPECT_TRUE(view->IsWindowVisible());
    // The template and family panes have both toolbars and a progress bar.
    if (c.unitList) {
      EXPECT_NE(CSelectionPane::ToolbarControl(pane->FindToolbar(1046), 3001), nullptr);
      EXPECT_NE(CSelectionPane::ToolbarControl(pane->FindToolbar(1047), c.unitList), nullptr);
      EXPECT_NE(pane->FindProgressCtrl(), nullptr);
    }
    // With group 2 shown, groups 1 and 3 must exist and be hidden.
    for (int other = 1; other <= 3; ++other)
      if (other != c.group) EXPECT_FALSE(main_->GetGroupWnd(other)->IsShown()) << other;
  }
}

}  // namespace
