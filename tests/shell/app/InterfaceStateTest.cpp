// What the interface manager keeps besides the skin: the application mode with its
// history and its effect on clipboard and undo history, the units shown to the user,
// and the settings with their defaults.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Settings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/TemplatesView.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "undo/Command.h"
#include "undo/UndoManager.h"

namespace {

// Runs the interface manager with no skin loaded and checks what it keeps: the mode with its
// history, the units, and the settings. Mode changes also act on two things the manager is never
// handed, the clipboard and the undo manager, so the tests fill those first and look at them after
// each switch. Settings come in through LoadSettings and go back to the profile store as the
// manager is destroyed, so the tests of saving end its scope before they look at the store. That
// store is shared by the whole process and outlives each test.
class Step : public UndoRedo::CCommand {
 public:
  Step() : CCommand("Schritt") {}
  bool Do() override { return true; }
  bool Undo() override { return true; }
};

class InterfaceStateTest : public testing::Test {
 protected:
  // Clearing before the test keeps values stored earlier from passing for defaults.
  void SetUp() override {
    kv::EnsureUiApplication();
    kv::test::ClearProfileSettings();
  }
  // Managers local to a test body are destroyed, and save, before this runs, so what they wrote is
  // removed here as well.
  void TearDown() override { kv::test::ClearProfileSettings(); }
  kv::SettingsStore& Store() { return kv::SettingsStore::Instance(); }
};

// ---- modes

TEST_F(InterfaceStateTest, ModeHistory) {
  CInterfaceMgr intf;
  EXPECT_EQ(intf.GetAppMode(), APPMODE_SELECT_TYPE);
  EXPECT_EQ(GetCurrentAppMode(), APPMODE_SELECT_TYPE);
  // Start-up in mode 2 leaves the history empty.
  intf.SetAppMode(APPMODE_SELECT_TYPE);
  EXPECT_EQ(intf.GetPreviousMode(), APPMODE_NONE);
  EXPECT_TRUE(intf.GetModeHistory().empty());

  // A switch records the mode being left, and a repeated request records nothing: type to template
  // adds type, template to template adds nothing, template to wizard adds template. The current
  // mode is not in the history, and the previous mode is its last entry.
  intf.SetAppMode(APPMODE_SELECT_TEMPLATE);
  intf.SetAppMode(APPMODE_SELECT_TEMPLATE);
  intf.SetAppMode(APPMODE_WIZARD);
  EXPECT_EQ(intf.GetAppMode(), APPMODE_WIZARD);
  EXPECT_EQ(intf.GetPreviousMode(), APPMODE_SELECT_TEMPLATE);
  EXPECT_EQ(intf.GetModeHistory(), (std::vector<app_mode>{APPMODE_SELECT_TYPE, APPMODE_SELECT_TEMPLATE}));
}

TEST_F(InterfaceStateTest, LeavingProjectEditingEmptiesClipboardAndUndoHistory) {
  CInterfaceMgr intf;
  UndoRedo::CManager undo;
  // The page objects copied in project editing go with it.
  const UINT objects = CTemplatesView::GetClipboardFormat();
  auto fill = [&] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The length is given because a string built from the bare literal would stop at the first
    // zero byte and be empty.
    SetClipboardData(objects, kv::GlobalMemory::CopyOf(std::string("\0\0", 2)));
    CloseClipboard();
    undo.Execute(std::make_unique<Step>());
  };
  auto kept = [&] { return IsClipboardFormatAvailable(objects) && undo.CanUndo(); };
  // Not the negation of kept: if only the clipboard or only the undo history were cleared, both
  // would be false and the case would fail whichever result it expects.
  auto emptied = [&] { return !IsClipboardFormatAvailable(objects) && !undo.CanUndo(); };

  struct Case {
    std::vector<app_mode> path;  // from mode 2
    bool keeps;
  };
  const Case cases[] = {
      {{APPMODE_EDIT_PROJECT, APPMODE_EDIT_PICTURE, APPMODE_EDIT_PROJECT}, true},
      // Only leaving project editing clears: 7 -> 2 does not.
      {{APPMODE_EDIT_PROJECT, APPMODE_EDIT_PICTURE, APPMODE_SELECT_TYPE}, true},
      {{APPMODE_EDIT_PROJECT, APPMODE_SELECT_TEMPLATE}, false},
      {{APPMODE_EDIT_PROJECT, APPMODE_SELECT_FAMILY}, false},
      {{APPMODE_EDIT_PROJECT, APPMODE_WIZARD}, false},
      {{APPMODE_SELECT_TEMPLATE, APPMODE_EDIT_PICTURE}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    // The first mode is entered before filling, so only the later steps of the path can clear
    // anything. For project editing to wizard, the data is put there during project editing and
    // the single step after it must remove it.
    intf.SetAppMode(c.path.front());
    fill();
    for (size_t i = 1; i < c.path.size(); ++i) intf.SetAppMode(c.path[i]);
    EXPECT_TRUE(c.keeps ? kept() : emptied());
    // The next path starts from mode 2 again, with no undo step left over from a case that keeps
    // its history.
    intf.SetAppMode(APPMODE_SELECT_TYPE);
    undo.ClearAll();
  }
  // What another program put on the clipboard stays.
  intf.SetAppMode(APPMODE_EDIT_PROJECT);
  ASSERT_TRUE(kv::SetClipboardText("Kopie"));
  intf.SetAppMode(APPMODE_SELECT_TEMPLATE);
  EXPECT_EQ(kv::GetClipboardText(), "Kopie");
}

TEST_F(InterfaceStateTest, EnteringProjectEditingAppliesThePendingSelectionSetting) {
  CInterfaceMgr intf;
  UndoRedo::CManager undo;
  // Taken from the manager instead of assumed, so the test holds whichever way recording is set at
  // the start.
  const bool initial = undo.GetRecordSelection();
  // The new value only waits here: GetRecordSelection goes on giving the old one until project
  // editing is entered from a mode other than picture editing.
  undo.SetRecordSelection(!initial);
  intf.SetAppMode(APPMODE_EDIT_PICTURE);
  intf.SetAppMode(APPMODE_EDIT_PROJECT);  // from picture editing: not applied
  EXPECT_EQ(undo.GetRecordSelection(), initial);
  intf.SetAppMode(APPMODE_SELECT_TEMPLATE);
  intf.SetAppMode(APPMODE_EDIT_PROJECT);
  EXPECT_EQ(undo.GetRecordSelection(), !initial);
}

// ---- units

TEST_F(InterfaceStateTest, LengthsInTheUsersUnit) {
  // Lengths are held in tenths of a millimetre, so 254 is 25.4 mm, 2.54 cm or exactly 1 inch:
  // units 1, 2 and 3 divide by 10, 100 and 254. An unknown unit such as 7 or -1 leaves the number
  // as it is and has an empty name.
  CInterfaceMgr intf;
  struct Case {
    int unit;
    double tenthMm;
    double shown;
    const char* name;
  };
  const Case cases[] = {
      {0, 254.0, 254.0, "1/10 mm"}, {1, 254.0, 25.4, "mm"},     {2, 254.0, 2.54, "cm"},
      {3, 254.0, 1.0, "inch"},      {3, -508.0, -2.0, "inch"},  {1, 0.0, 0.0, "mm"},
      {7, 254.0, 254.0, ""},        {-1, 12.5, 12.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    intf.SetUnit(c.unit);
    EXPECT_DOUBLE_EQ(intf.ToUserUnits(c.tenthMm), c.shown);
    EXPECT_DOUBLE_EQ(intf.FromUserUnits(c.shown), c.tenthMm);
    EXPECT_EQ(intf.GetUnitName(), c.name);
  }
}

TEST_F(InterfaceStateTest, AnglesInTheUsersUnit) {
  CInterfaceMgr intf;
  struct Case {
    int unit;
    int tenthDegrees;
    int shown;
    int back;
  };
  // Unit 1 shows whole degrees, cut towards zero, so the way back can lose the tenths: -15 shows
  // as -1 and returns as -10, 3599 shows as 359 and returns as 3590, and -9 becomes 0. Other unit
  // numbers pass the tenths through unchanged.
  const Case cases[] = {
      {1, -15, -1, -10}, {1, 15, 1, 10},     {1, 3599, 359, 3590}, {1, -9, 0, 0},
      {0, -15, -15, -15}, {0, 3599, 3599, 3599}, {5, 450, 450, 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.tenthDegrees);
    intf.SetRotationUnit(c.unit);
    EXPECT_EQ(intf.RotationToUser(c.tenthDegrees), c.shown);
    EXPECT_EQ(intf.RotationFromUser(c.shown), c.back);
  }
  intf.SetRotationUnit(0);
  EXPECT_EQ(intf.GetRotationUnitName(), "0.1°");
  intf.SetRotationUnit(1);
  EXPECT_EQ(intf.GetRotationUnitName(), "1°");
  intf.SetRotationUnit(2);
  EXPECT_EQ(intf.GetRotationUnitName(), "");
}

// ---- settings

TEST_F(InterfaceStateTest, DefaultsOfAFreshUser) {
  CInterfaceMgr intf;
  // The store was just cleared, so loading must succeed with nothing in it.
  ASSERT_TRUE(intf.LoadSettings());
  EXPECT_EQ(intf.GetUnit(), 0);
  EXPECT_EQ(intf.GetRotationUnit(), 1);
  EXPECT_TRUE(intf.IsMaximized());
  EXPECT_EQ(intf.GetWindowRect(), CRect(0, 0, 0, 0));
  EXPECT_TRUE(intf.IsShowGuideObjects());
  EXPECT_EQ(intf.GetHistoryWndPos(), CPoint(700, 150));

  CSelectTplModuleSettings* tpl = intf.GetSelectTplModuleSettings();
  EXPECT_EQ(tpl->GetPreviewDelayAutoPop(), 5000);
  EXPECT_EQ(tpl->GetPreviewDelayInitial(), 3000);
  EXPECT_TRUE(tpl->GetShowTplPreview());
  CEditProjModuleSettings* proj = intf.GetEditProjModuleSettings();
  EXPECT_EQ(proj->GetEditBkColor(), RGB(255, 255, 255));
  EXPECT_EQ(proj->GetGridSpacing(), 100);
  EXPECT_EQ(proj->GetGridColor(), RGB(132, 130, 132));
  EXPECT_FALSE(proj->GetSnapToGrid());
  EXPECT_EQ(proj->GetShadowSize(), 10);
  EXPECT_EQ(proj->GetShadowAngle(), 135);
  EXPECT_EQ(proj->GetShadowOpacity(), 75);
  EXPECT_EQ(proj->GetShadowDistance(), 25);
  EXPECT_EQ(proj->GetDrawToolPos(), CPoint(232, 100));
  EXPECT_EQ(proj->GetAlignToolPos(), CPoint(720, 70));
  EXPECT_EQ(proj->GetPageLayoutPos(), CPoint(720, 400));
  EXPECT_TRUE(proj->GetWorkspaceList().empty());
  // Picture editing has a grid of its own, apart from the one of project editing.
  EXPECT_EQ(intf.GetEditPictureModuleSettings()->GetGridSpacing(), 100);
  EXPECT_EQ(intf.GetEditPictureModuleSettings()->GetHistoryDlgRect(), CRect(200, 150, 320, 370));
}

TEST_F(InterfaceStateTest, SettingsRoundTripThroughTheStore) {
  {
    CInterfaceMgr intf;
    intf.LoadSettings();
    intf.SetUnit(3);
    intf.SetRotationUnit(0);
    intf.SetMaximized(false);
    // A negative left edge must survive as a signed number.
    intf.SetWindowRect(CRect(-20, 10, 1004, 778));
    intf.SetShowGuideObjects(false);
    intf.GetSelectTplModuleSettings()->SetShowTplPreview(false);
    CEditProjModuleSettings* proj = intf.GetEditProjModuleSettings();
    proj->SetEditBkColor(RGB(1, 2, 3));
    EXPECT_TRUE(proj->SetGridSpacing(50));
    // The setter tells whether the value changed, so the same spacing a second time gives false.
    EXPECT_FALSE(proj->SetGridSpacing(50));
    proj->SetSnapToGrid(true);
    proj->SetGridStyle(1);
    proj->SetShowPolyInfo(false);
    proj->SetDrawToolPos(CPoint(11, 12));
    proj->SetPageLayoutPos(CPoint(-5, 600));
    intf.GetEditPictureModuleSettings()->SetGridColor(RGB(9, 9, 9));
  }  // saved when it goes
  // The fallback 99 differs from the expected values, so an entry that was never written would
  // show.
  EXPECT_EQ(Store().GetProfileInt("Settings", "positionWndL", 99), -20);
  EXPECT_EQ(Store().GetProfileInt("Settings", "maximizedWnd", 99), 0);

  CInterfaceMgr intf;
  intf.LoadSettings();
  EXPECT_EQ(intf.GetUnit(), 3);
  EXPECT_EQ(intf.GetRotationUnit(), 0);
  EXPECT_FALSE(intf.IsMaximized());
  EXPECT_EQ(intf.GetWindowRect(), CRect(-20, 10, 1004, 778));
  EXPECT_FALSE(intf.IsShowGuideObjects());
  EXPECT_FALSE(intf.GetSelectTplModuleSettings()->GetShowTplPreview());
  CEditProjModuleSettings* proj = intf.GetEditProjModuleSettings();
  EXPECT_EQ(proj->GetEditBkColor(), RGB(1, 2, 3));
  EXPECT_EQ(proj->GetGridSpacing(), 50);
  EXPECT_TRUE(proj->GetSnapToGrid());
  EXPECT_FALSE(proj->IsSnapActive());  // the grid is not shown after a start
  EXPECT_EQ(proj->GetGridStyle(), 1);
  EXPECT_FALSE(proj->GetShowPolyInfo());
  EXPECT_EQ(proj->GetDrawToolPos(), CPoint(11, 12));
  // Not set above, so the default must come through saving and loading unchanged.
  EXPECT_EQ(proj->GetAlignToolPos(), CPoint(720, 70));
  EXPECT_EQ(proj->GetPageLayoutPos(), CPoint(-5, 600));
  EXPECT_EQ(intf.GetEditPictureModuleSettings()->GetGridColor(), RGB(9, 9, 9));
}

TEST_F(InterfaceStateTest, StoredValuesThatAreIgnoredOrReadLoosely) {
  Store().WriteProfileInt("Settings", "unitId", 7);
  // Any value but zero counts as true, as 5 here and -1 below.
  Store().WriteProfileInt("Settings", "maximizedWnd", 5);
  Store().WriteProfileInt("Settings", "showGuideObjects", -1);
  Store().WriteProfileInt("Settings", "editprjShowShadow", 0);
  Store().WriteProfileInt("Settings", "editprjCustomShadow", 0);
  Store().WriteProfileInt("Settings", "previewDelayInitial", 7);
  {
    CInterfaceMgr intf;
    intf.LoadSettings();
    EXPECT_DOUBLE_EQ(intf.ToUserUnits(254.0), 254.0);
    // The empty name shows that the stored 7 was taken over as it is; unit 0 would give the same
    // length but the name "1/10 mm".
    EXPECT_EQ(intf.GetUnitName(), "");
    EXPECT_TRUE(intf.IsMaximized());
    EXPECT_TRUE(intf.IsShowGuideObjects());
    // Shadows stay on whatever is stored, and 1 goes back at shut-down.
    EXPECT_TRUE(intf.GetEditProjModuleSettings()->GetShowShadow());
    EXPECT_TRUE(intf.GetEditProjModuleSettings()->GetCustomShadow());
    // The store holds seconds and the module milliseconds: 7 becomes 7000. The family module reads
    // the same entry as template selection.
    EXPECT_EQ(intf.GetSelectFamilyModuleSettings()->GetPreviewDelayInitial(), 7000);
    // The family module's own change is lost: only template selection writes.
    intf.GetSelectFamilyModuleSettings()->SetShowTplPreview(false);
  }
  // Read with 0 as the fallback, so the 1 must really have been written over the stored 0.
  EXPECT_EQ(Store().GetProfileInt("Settings", "editprjShowShadow", 0), 1);
  EXPECT_EQ(Store().GetProfileInt("Settings", "editprjCustomShadow", 0), 1);
  EXPECT_EQ(Store().GetProfileInt("Settings", "previewDelayInitial", 0), 7);
  // Template selection still had its preview on and wrote 1, in spite of the family module's
  // false.
  EXPECT_EQ(Store().GetProfileInt("Settings", "showTplPreview", 0), 1);
}

}  // namespace
