// The program's own skin "Standard" as the main window builds it: the panes, menus and
// bars of every mode, the navigation buttons and the navigation bar. A picture of each
// mode is kept for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Shell.h"
#include "platform/MessageBox.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/NavigationBarWnd.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/support/TestPaths.h"
#include "ui/SkinControls.h"
#include "ui/XMLAniButton.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLGroupWnd.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLToolbar.h"

namespace {

class StandardSkinTest : public kv::test::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    kv::RegisterSkinnedControls();
    const std::filesystem::path shipped = kv::test::BinDir() / "Skins" / "Standard.zip";
    ASSERT_TRUE(std::filesystem::exists(shipped)) << "the data are staged by the build target kv_data";
    std::filesystem::create_directories(dir_ / "skins");
    std::filesystem::copy_file(shipped, dir_ / "skins" / "Standard.zip");
    ASSERT_TRUE(Start("Standard"));
    // A screen with room for the skin's window.
    kv::SetPrimaryScreenInfoForTesting(&screen_);
    intf_->SetWindowRect(CRect(0, 0, 1024, 768));
    main_ = intf_->CreateMainWnd();
    ASSERT_NE(main_, nullptr);
    main_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (main_ && IsWindow(main_->GetSafeHwnd())) main_->DestroyWindow();
    kv::SetPrimaryScreenInfoForTesting(nullptr);
    SkinFixture::TearDown();
  }
  void EnterMode(app_mode mode) {
    intf_->SetAppMode(mode);
    main_->UpdateLayoutForMode();
    kv::PumpUiEvents();
  }
  // The menus of the menu buttons that show now.
  std::set<std::string> ShownMenus() const {
    std::set<std::string> menus;
    for (CWnd* child : main_->GetChildList())
      if (auto* button = dynamic_cast<CXMLMenuTextButton*>(child); button && button->IsWindowVisible())
        menus.insert(button->GetMenuId());
    return menus;
  }
  // A control of a shown toolbar of the main window.
  CWnd* ShownToolbarControl(int id) const {
    for (CWnd* child : main_->GetChildList())
      if (auto* bar = dynamic_cast<CXMLToolbar*>(child); bar && bar->IsWindowVisible())
        if (CWnd* control = bar->FindChildById(id)) return control;
    return nullptr;
  }

  CMainWnd* main_ = nullptr;
  kv::ScreenInfo screen_{1280, 1024, 32};
};

TEST_F(StandardSkinTest, EveryModeShowsItsMenusBarsAndView) {
  struct Row {
    app_mode mode;
    std::set<std::string> menus;
    std::set<int> toolbarControls;  // combos and buttons of the shown toolbars
  };
  const Row rows[] = {
      {APPMODE_SELECT_TYPE, {"FILE_TYPE", "SETTINGS_SELPRJTYPE"}, {}},
      {APPMODE_SELECT_TEMPLATE, {"FILE_TPL", "SETTINGS_TPL"}, {1053, 2250, 2251, 3009, 3010, 1250, 3085, 3001, 790, 1060, 1310}},
      {APPMODE_SELECT_FAMILY, {"FILE_TPL", "SETTINGS_TPL"}, {3053, 2250, 2251, 3009, 3010, 1250, 3085, 3007, 1310}},
      {APPMODE_WIZARD, {"FILE_TPL", "SETTINGS_TPL"}, {}},
      {APPMODE_EDIT_PROJECT,
       {"FILE", "EDIT", "WINDOW", "SETTINGS", "HELP"},
       {1003, 782,  783,  790,  2008, 2009, 3001, 3002, 3003, 3004, 3005,
        3006, 3007, 5053, 2250, 2251, 3009, 3010, 1250, 3085, 3086, 1310, 2254, 1201}},
      {APPMODE_EDIT_PICTURE, {"FILE_PICTURE", "EDIT", "WINDOW_PICTURE", "HELP"}, {1003, 2016, 782, 783}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.mode));
    EnterMode(row.mode);
    EXPECT_EQ(ShownMenus(), row.menus);
    for (int id : row.toolbarControls) EXPECT_NE(ShownToolbarControl(id), nullptr) << id;
    // The unit and page lists are combo boxes; the zoom list of editing too.
    for (int id : {1053, 3053, 5053, 1003})
      if (row.toolbarControls.count(id)) EXPECT_NE(dynamic_cast<CXMLComboBox*>(ShownToolbarControl(id)), nullptr) << id;
    // The group of the mode has the frame of its view.
    CXMLGroupWnd* group = main_->GetGroupWnd(int(row.mode) - 1);
    ASSERT_NE(group, nullptr);
    int frames = 0;
    for (const CXMLGroupWnd::Member& member : group->GetMembers())
      if (auto* frame = dynamic_cast<CXMLScrollViewFrame*>(member.wnd); frame && frame->IsWindowVisible()) ++frames;
    EXPECT_EQ(frames, 1);
    const kv::uitest::Picture picture = kv::uitest::Grab(main_);
    ASSERT_TRUE(picture.Valid());
    kv::uitest::SavePng(picture,
                        kv::uitest::ArtefactFolder() / ("standard-skin-mode" + std::to_string(int(row.mode)) + ".png"));
  }
}

TEST_F(StandardSkinTest, NavigationButtonsAndBar) {
  // Five animated radio buttons of one frame; the chosen one shows its "D" picture (a
  // blue tile), the others their frame (a slate tile), the one under the mouse its "H"
  // picture (a lighter slate). The type button is chosen at the start (the test has no
  // single project type).
  const COLORREF chosen = RGB(24, 110, 190), idle = RGB(52, 68, 90), hover = RGB(66, 86, 114);
  auto tileOf = [&](const kv::uitest::Picture& picture, int id) {
    CRect rect;
    main_->FindChildById(id)->GetWindowRect(&rect);
    main_->ScreenToClient(&rect);
    return picture.At(rect.left + 5, rect.top + rect.Height() / 2);
  };
  kv::uitest::Picture picture = kv::uitest::Grab(main_);
  for (int id = CMainWnd::kNavType; id <= CMainWnd::kNavProject; ++id) {
    SCOPED_TRACE(id);
    auto* button = dynamic_cast<CXMLAniRadioButton*>(main_->FindChildById(id));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetFrameCount(), 1u);
    EXPECT_EQ(button->GetSelected(), id == CMainWnd::kNavType ? 1 : 0);
    EXPECT_EQ(tileOf(picture, id), id == CMainWnd::kNavType ? chosen : idle);
  }
  kv::uitest::MouseMove(kv::uitest::ToScreen(main_->FindChildById(CMainWnd::kNavFamily), CPoint(18, 18)));
  kv::PumpUiEvents();
  EXPECT_EQ(tileOf(kv::uitest::Grab(main_), CMainWnd::kNavFamily), hover);
  kv::uitest::MouseMove(kv::uitest::ToScreen(main_, CPoint(500, 400)));
  EnterMode(APPMODE_EDIT_PROJECT);
  picture = kv::uitest::Grab(main_);
  EXPECT_EQ(tileOf(picture, CMainWnd::kNavProject), chosen);
  EXPECT_EQ(tileOf(picture, CMainWnd::kNavType), idle);

  // The bar offers the ways out of the mode, without labels; its anchor is button 1049.
  CNavigationBarWnd* bar = main_->GetNavigationBar();
  ASSERT_NE(bar, nullptr);
  for (int id : {1048, 1049}) EXPECT_NE(main_->FindChildById(id), nullptr) << id;
  const std::set<int> waysOut = {1008, 1009, 1010, 1011};
  for (int id = CMainWnd::kNavType; id <= CMainWnd::kNavProject; ++id) {
    CWnd* button = bar->FindChildById(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ((button->GetStyle() & WS_VISIBLE) != 0, waysOut.count(id) == 1) << id;
  }
  for (int id = 1080; id <= 1085; ++id) EXPECT_EQ(bar->FindChildById(id), nullptr) << id;
}

}  // namespace

namespace {

TEST_F(StandardSkinTest, DrawToolWindowsCarryEveryToolButton) {
  kv::MessageRecorder messages;  // a skin mistake would be reported here
  EnterMode(APPMODE_EDIT_PROJECT);
  auto* pane = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(pane, nullptr);
  CDrawToolWnd* tools = pane->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  for (int id = 2501; id <= 2521; ++id) {
    CWnd* button = tools->FindChildById(id);
    if (id == CDrawToolWnd::kBtnBucketColor)
      EXPECT_NE(dynamic_cast<CXMLColorBitmapButton*>(button), nullptr);
    else
      EXPECT_NE(dynamic_cast<CXMLRadioButton*>(button), nullptr) << id;
  }
  kv::uitest::SavePng(kv::uitest::Grab(tools), kv::uitest::ArtefactFolder() / "standard-skin-drawtools.png");

  EnterMode(APPMODE_EDIT_PICTURE);
  auto* picturePane = dynamic_cast<CEditPictureGroupWnd*>(main_->GetEditPictureGroupWnd());
  ASSERT_NE(picturePane, nullptr);
  CDrawToolPictureWnd* pictureTools = picturePane->GetDrawToolWnd();
  ASSERT_NE(pictureTools, nullptr);
  for (int id : {5501, 5502, 5503, 5511, 5512, 5513, 5514, 5516, 5517, 5518, 5519})
    EXPECT_NE(dynamic_cast<CXMLRadioButton*>(pictureTools->FindChildById(id)), nullptr) << id;
  EXPECT_NE(dynamic_cast<CXMLColorBitmapButton*>(pictureTools->FindChildById(5515)), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace

namespace {

void CollectScrollBars(CWnd* parent, std::vector<CXMLScrollBar*>& out) {
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
    if (auto* bar = dynamic_cast<CXMLScrollBar*>(child)) out.push_back(bar);
    CollectScrollBars(child, out);
  }
}

CRect ScreenRect(CWnd* wnd) {
  CRect rect;
  wnd->GetWindowRect(&rect);
  return rect;
}

// On a screen larger than the skin every view's bars stretch with their frame and keep
// their far arrow at their end, where the thumb's way ends too; and the drawing tools
// first appear clear of the album lists and their bars.
TEST_F(StandardSkinTest, StretchedScrollBarsKeepTheirFarArrowAtTheEndAndTheDrawToolsLeaveTheListsFree) {
  main_->MoveWindow(0, 0, 1280, 1024);
  for (app_mode mode : {APPMODE_SELECT_TYPE, APPMODE_SELECT_TEMPLATE, APPMODE_EDIT_PROJECT}) {
    SCOPED_TRACE(int(mode));
    EnterMode(mode);
    CXMLGroupWnd* group = main_->GetGroupWnd(int(mode) - 1);
    ASSERT_NE(group, nullptr);
    std::vector<CXMLScrollBar*> bars;
    for (const CXMLGroupWnd::Member& member : group->GetMembers()) {
      auto* frame = dynamic_cast<CXMLScrollViewFrame*>(member.wnd);
      if (!frame || !frame->IsWindowVisible()) continue;
      frame->UpdateScrollBars(100, 100, CPoint(0, 0));
      kv::PumpUiEvents();
      CRect view = ScreenRect(frame);
      for (int axis : {0, 1}) {
        CXMLScrollBar* bar = frame->GetScrollBar(axis);
        ASSERT_NE(bar, nullptr);
        bars.push_back(bar);
        // The bar runs along the whole frame (less the other bar's corner).
        const CRect along = ScreenRect(bar);
        if (axis == 0)
          EXPECT_GT(along.Width(), view.Width() - 40);
        else
          EXPECT_GT(along.Height(), view.Height() - 40);
      }
    }
    ASSERT_EQ(bars.size(), 2u);
    for (CXMLScrollBar* bar : bars) {
      const CRect whole = ScreenRect(bar);
      const CRect far = ScreenRect(bar->GetDlgItem(CXMLScrollBar::kIncrementId));
      if (bar->IsVertical())
        EXPECT_EQ(far.bottom, whole.bottom) << bar->GetDlgCtrlID();
      else
        EXPECT_EQ(far.right, whole.right) << bar->GetDlgCtrlID();
    }
    kv::uitest::SavePng(kv::uitest::Grab(main_), kv::uitest::ArtefactFolder() /
                                                     ("standard-skin-bars-mode" + std::to_string(int(mode)) + ".png"));
  }

  auto* pane = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(pane, nullptr);
  CDrawToolWnd* tools = pane->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  const CRect palette = ScreenRect(tools);
  std::vector<CXMLScrollBar*> listBars;
  for (const CXMLGroupWnd::Member& member : pane->GetMembers())
    if (member.wnd && member.wnd->IsWindowVisible()) CollectScrollBars(member.wnd, listBars);
  int lists = 0;
  for (CXMLScrollBar* bar : listBars) {
    if (!dynamic_cast<CXMLListCtrl*>(bar->GetParent())) continue;
    ++lists;
    CRect both;
    EXPECT_FALSE(both.IntersectRect(palette, ScreenRect(bar))) << bar->GetDlgCtrlID();
    EXPECT_FALSE(both.IntersectRect(palette, ScreenRect(bar->GetParent()))) << bar->GetDlgCtrlID();
  }
  EXPECT_GE(lists, 2);
}

}  // namespace
