// The shipped skin's panes of the selection modes: each mode shows its pane with its
// toolbars and the view its frame names.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "document/KVCategory.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "shell/app/SelectionScreens.h"
#include "templates/selection/SearchDialog.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectWizardView.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/support/TestPaths.h"
#include "ui/SkinControls.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLToolbar.h"

namespace {

// Fixture that runs the interface on a copy of the staged Standard skin, placed in the test's own
// skins directory. SetUp stops short of the main window: each test creates it and has to store its
// handle in hwnd_, because TearDown destroys only a window that handle still names.
class StandardSkinPanesTest : public kv::test::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    const std::filesystem::path shipped = kv::test::BinDir() / "Skins" / "Standard.zip";
    // A skip here leaves out the test body but not TearDown, which then finds main_ still null.
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "skin not staged";
    kv::RegisterSkinnedControls();
    std::filesystem::create_directories(dir_ / "skins");
    std::filesystem::copy_file(shipped, dir_ / "skins" / "Standard.zip");
    ASSERT_TRUE(Start("Standard"));
    intf_->SetWindowRect(CRect(0, 0, 1024, 768));
  }
  void TearDown() override {
    // The stored handle is asked before main_ is used, so a window already destroyed is not
    // reached through its old pointer.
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
  // One row per mode: the pane's id for GetGroupWnd, the id of the unit list on toolbar 1047, and
  // a check of the view's class. The checks capture nothing, which lets the lambdas convert to
  // plain function pointers.
  struct Case {
    app_mode mode;
    int group;
    int unitList;  // 0: none
    bool (*isView)(CXMLScrollView*);
  };
  const Case cases[] = {
      {APPMODE_SELECT_TYPE, 1, 0, [](CXMLScrollView* v) { return dynamic_cast<CSelectTypeView*>(v) != nullptr; }},
      {APPMODE_SELECT_TEMPLATE, 2, 1053, [](CXMLScrollView* v) { return dynamic_cast<CSelectTplView*>(v) != nullptr; }},
      {APPMODE_SELECT_FAMILY, 3, 3053,
       [](CXMLScrollView* v) { return dynamic_cast<CSelectFamilyView*>(v) != nullptr; }},
      {APPMODE_WIZARD, 4, 0, [](CXMLScrollView* v) { return dynamic_cast<CSelectWizardView*>(v) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // The mode is set first because UpdateLayoutForMode takes no argument and lays out for the
    // mode then current. The events are pumped before anything is checked, so pending window work
    // is done by then.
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
    // Panes 1 to 4 exclude each other: for the template row, group 2, the panes 1, 3 and 4 must be
    // hidden.
    for (int other = 1; other <= 4; ++other)
      if (other != c.group) EXPECT_FALSE(main_->GetGroupWnd(other)->IsShown()) << other;
  }
}

TEST_F(StandardSkinPanesTest, CommandsAndModeEntryReachThePaneOfTheCurrentMode) {
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", 1);
  main_ = intf_->CreateMainWnd();
  ASSERT_NE(main_, nullptr);
  hwnd_ = main_->GetSafeHwnd();
  main_->ShowWindow(SW_SHOW);
  const auto enter = [&](app_mode mode) {
    intf_->SetAppMode(mode);
    main_->UpdateLayoutForMode();
    kv::PumpUiEvents();
  };
  // A fresh recorder for each command keeps one command's messages out of the next result.
  // SendMessage returns only after the handler has run, so the list is complete when it is read.
  const auto texts = [&](UINT command) {
    kv::MessageRecorder messages;
    main_->SendMessage(WM_COMMAND, command, 0);
    return messages.Texts();
  };
  // Whole lists are compared, so a command that reports the same text twice fails just as one that
  // stays silent.
  const std::vector<std::string> none = {"Es ist kein Dokument ausgewählt!"};
  const std::vector<std::string> chooseFirst = {"Bitte wählen Sie zuerst eine Vorlage aus"};

  // The radio buttons choose how project types are selected.
  auto* types = dynamic_cast<CSelTypeGroupWnd*>(main_->GetGroupWnd(1));
  ASSERT_NE(types, nullptr);
  enter(APPMODE_SELECT_TYPE);
  // Choosing 1021 first moves the kind to 1, so the 0 expected after 1020 is a real change and not
  // merely the starting value.
  main_->SendMessage(WM_COMMAND, 1021, 0);
  EXPECT_EQ(types->GetSelectionKind(), 1);
  main_->SendMessage(WM_COMMAND, 1020, 0);
  EXPECT_EQ(types->GetSelectionKind(), 0);
  // Print, properties and e-mail by mode; nothing selected anywhere.
  EXPECT_TRUE(texts(kv::shell::kCmdPrint).empty());
  // Print gave no message in project-type selection. With the mode changed, the same command id
  // must report the missing document.
  enter(APPMODE_SELECT_TEMPLATE);
  EXPECT_EQ(texts(kv::shell::kCmdPrint), none);
  EXPECT_EQ(texts(kv::shell::kCmdProperties), none);
  EXPECT_EQ(texts(kv::shell::kCmdMail), none);
  enter(APPMODE_SELECT_FAMILY);
  EXPECT_EQ(texts(kv::shell::kCmdMail), none);
  EXPECT_EQ(texts(kv::shell::kCmdPrint), none);
  enter(APPMODE_WIZARD);
  EXPECT_EQ(texts(kv::shell::kCmdMail), none);
  EXPECT_EQ(texts(kv::shell::kCmdProperties), none);
  EXPECT_EQ(texts(kv::shell::kCmdPrint), none);
  EXPECT_EQ(texts(kv::shell::kCmdApplyVariant), chooseFirst);
  // Search opens its dialog in any mode.
  bool searched = false;
  // The action is queued before the command is sent, since SendMessage does not return while the
  // search dialog is open. The wait condition also assigns dialog, so the pointer is ready for
  // EndDialog, which lets the command finish.
  kv::uitest::WhenModal([&] {
    CSearchDialog* dialog = nullptr;
    kv::uitest::WaitFor([&] { return (dialog = dynamic_cast<CSearchDialog*>(CWnd::GetActiveWindow())) != nullptr; });
    searched = dialog != nullptr;
    if (dialog) dialog->EndDialog(IDCANCEL);
  });
  main_->SendMessage(WM_COMMAND, kv::shell::kCmdSearch, 0);
  EXPECT_TRUE(searched);
  // The template pane's unit list makes its entry's unit the category's current one.
  enter(APPMODE_SELECT_TEMPLATE);
  auto* templates = dynamic_cast<CSelTplGroupWnd*>(main_->GetGroupWnd(2));
  ASSERT_NE(templates, nullptr);
  CKVCategory category("Karte");
  // The ids 3 and 8 differ from the positions 0 and 1, so a mix-up of entry index and unit id
  // would show below.
  for (int id : {3, 8}) {
    CKVCategory::CUnit unit;
    unit.SetId(id);
    unit.SetName("Seite " + std::to_string(id));
    category.AddUnit(unit);
  }
  category.SetCurrentUnitId(3);
  templates->SetCategory(&category);
  CWnd* list = CSelectionPane::ToolbarControl(templates->FindToolbar(1047), 1053);
  ASSERT_NE(list, nullptr);
  // WPARAM carries the entry's index and LPARAM the handle of the list that sends. Entry 1 is the
  // second unit, so the current id goes from 3 to 8.
  main_->SendMessage(WM_XMLCOMBO_NOTIFY, 1, LPARAM(list->GetSafeHwnd()));
  EXPECT_EQ(category.GetCurrentUnitId(), 8);
  // Index 7 lies beyond the two units and must leave the current id at 8.
  main_->SendMessage(WM_XMLCOMBO_NOTIFY, 7, LPARAM(list->GetSafeHwnd()));
  EXPECT_EQ(category.GetCurrentUnitId(), 8);
  // The pane was given the address of a local category. It is taken back here because the main
  // window lives on until TearDown, after the local is gone.
  templates->SetCategory(nullptr);

  // Entering project-type selection forgets the family shown last.
  auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main_->GetGroupWnd(3));
  ASSERT_NE(family, nullptr);
  // Any non-null address will do here: the test only asks whether entering the mode sets the
  // pointer back to null.
  CObject stale;
  family->SetCurrentItem(&stale);
  enter(APPMODE_SELECT_TYPE);
  EXPECT_EQ(family->GetCurrentItem(), nullptr);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", 0);
}

}  // namespace
