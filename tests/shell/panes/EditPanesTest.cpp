// The panes of the two editors in the main window: the project-editing pane's zoom and
// page boxes, its toolbar and idle states, its draw-tool window and its opening of
// projects; the picture-editing pane's zoom box and draw-tool window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "albums/AddAlbumDlg.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/TextAlbum.h"
#include "albums/TextListCtrl.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/IntCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawRect.h"
#include "foundation/ExtMgr.h"
#include "platform/MessageBox.h"
#include "tests/support/TestPaths.h"
#include "ui/BrowseFileDlg.h"
#include "platform/Settings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiTest.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesTextListEditor.h"
#include "shell/editing/TemplatesView.h"
#include "shell/photo/ScanSettingsDlg.h"
#include "shell/photo/TwainMgr.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/shell/support/SaneTestConfig.h"
#include "tests/support/LargePictures.h"
#include "ui/SkinControls.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLStatic.h"
#include "undo/AppearanceCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

namespace {

// The # operator turns both arguments into text and the neighbouring string literals merge, so
// EDIT_PANE_BUTTON(2008, 100) becomes a bmpbutton element with id "2008" and left "100". The
// arguments have to be plain numbers: a macro or constant passed here would put its name into the
// skin, not its value.
#define EDIT_PANE_BUTTON(id, left) \
  "<bmpbutton id=\"" #id "\" left=\"" #left "\" top=\"2\" width=\"18\" height=\"18\"/>"

// Both editors' panes as the program's skin lays them out, small; the category window
// is a plain window holding its labels and side buttons.
const char* const kEditSkin =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><skin name=\"Edit\">"
    "<frame class=\"mainwnd\" width=\"640\" height=\"420\" minX=\"320\" minY=\"240\" title=\"Edit\">"
    "<ZONES><a width=\"640\" height=\"420\"><unit type=\"color\" src=\"16777215\" parentsize=\"true\"/></a></ZONES>"
    "<wndgroup id=\"5\">"
    "<window id=\"1040\" class=\"toolbar\" left=\"0\" top=\"0\" width=\"640\" height=\"24\">"
    "<combobox id=\"1003\" class=\"zoomcombobox\" left=\"0\" top=\"2\" width=\"90\" height=\"200\" edit=\"true\"/>"
    EDIT_PANE_BUTTON(2008, 100) EDIT_PANE_BUTTON(2009, 120) EDIT_PANE_BUTTON(3001, 140) EDIT_PANE_BUTTON(3002, 160)
    EDIT_PANE_BUTTON(3003, 180) EDIT_PANE_BUTTON(3004, 200) EDIT_PANE_BUTTON(3005, 220) EDIT_PANE_BUTTON(3006, 240)
    EDIT_PANE_BUTTON(3007, 260) EDIT_PANE_BUTTON(782, 280) EDIT_PANE_BUTTON(783, 300) EDIT_PANE_BUTTON(790, 320)
    "</window>"
    "<window id=\"1305\" left=\"0\" top=\"24\" width=\"120\" height=\"360\">"
    "<text id=\"3080\" left=\"0\" top=\"0\" width=\"120\" height=\"16\"/>"
    "<text id=\"3081\" left=\"0\" top=\"16\" width=\"120\" height=\"16\"/>"
    "<text id=\"3082\" left=\"0\" top=\"32\" width=\"120\" height=\"16\"/>"
    "<radiowndgroup><radiobutton id=\"2501\" left=\"0\" top=\"50\" width=\"18\" height=\"18\"/>"
    "<radiobutton id=\"2502\" left=\"20\" top=\"50\" width=\"18\" height=\"18\"/></radiowndgroup>"
    "</window>"
    "<window id=\"1105\" type=\"frame\" class=\"scrollviewframe\" left=\"120\" top=\"24\" width=\"520\" "
    "height=\"360\"><scrollview class=\"templatesview\"/></window>"
    "<window id=\"1047\" class=\"toolbar\" left=\"0\" top=\"384\" width=\"640\" height=\"36\">"
    "<combobox id=\"5053\" left=\"0\" top=\"2\" width=\"150\" height=\"200\" edit=\"false\"/>"
    EDIT_PANE_BUTTON(2250, 160) EDIT_PANE_BUTTON(2251, 180)
    "<radiowndgroup><radiobutton id=\"3009\" left=\"200\" top=\"2\" width=\"18\" height=\"18\"/>"
    "<radiobutton id=\"3010\" left=\"220\" top=\"2\" width=\"18\" height=\"18\"/></radiowndgroup>"
    EDIT_PANE_BUTTON(1250, 240)
    "<text id=\"3085\" left=\"260\" top=\"2\" width=\"200\" height=\"16\"/>"
    "<text id=\"3086\" left=\"460\" top=\"2\" width=\"100\" height=\"16\"/>"
    "</window></wndgroup>"
    "<wndgroup id=\"6\">"
    "<window id=\"1041\" class=\"toolbar\" left=\"0\" top=\"0\" width=\"640\" height=\"24\">"
    "<combobox id=\"1003\" class=\"zoomcombobox\" left=\"0\" top=\"2\" width=\"90\" height=\"200\" edit=\"true\"/>"
    EDIT_PANE_BUTTON(2016, 100)
    "</window></wndgroup>"
    "</frame>"
    "<wndclasses>"
    "<window class=\"drawtoolwnd\" type=\"custom\" width=\"60\" height=\"100\"><ZONES>"
    "<z0 width=\"60\" height=\"100\"><unit type=\"color\" src=\"255\" parentsize=\"true\"/></z0>"
    "<z1 width=\"60\" height=\"100\"><unit type=\"color\" src=\"65280\" parentsize=\"true\"/></z1></ZONES>"
    "<radiowndgroup><radiobutton id=\"2501\" left=\"0\" top=\"0\" width=\"18\" height=\"18\"/>"
    "<radiobutton id=\"2502\" left=\"20\" top=\"0\" width=\"18\" height=\"18\"/>"
    "<radiobutton id=\"2511\" left=\"40\" top=\"0\" width=\"18\" height=\"18\"/></radiowndgroup>"
    "<bmpbutton id=\"2515\" left=\"0\" top=\"40\" width=\"18\" height=\"18\"/>"
    "<bmpbutton id=\"2516\" left=\"20\" top=\"40\" width=\"18\" height=\"18\"/>"
    "</window>"
    "<window class=\"drawtoolpicturewnd\" type=\"custom\" width=\"60\" height=\"60\"/>"
    "</wndclasses></skin>";

#undef EDIT_PANE_BUTTON

// Runs a real main window over kEditSkin, with the project-editing pane and the picture-editing
// pane as its two window groups. A test normally sets a project with UseProject, switches panes
// with EnterMode, and then looks at controls by id through Control and the small predicates built
// on it. The window, the history and the project are taken down in that order, because each may
// still refer to the next.
class EditPanesTest : public kv::test::SkinFixture {
 protected:
  // The order matters: the control classes are registered and the skin written before Start reads
  // it, and the main window is made from the started skin. A failed assertion leaves here at once
  // with main_ and hwnd_ possibly still null, and googletest runs TearDown even then.
  void SetUp() override {
    SkinFixture::SetUp();
    // A quit of the program's loop asked for while no loop ran (an earlier test closing
    // a main window) would end the first dialog at once: one short run takes it.
    kv::RunUiEventLoop([](long) {
      kv::QuitUiEventLoop(0);
      return false;
    });
    kv::RegisterSkinnedControls();
    WriteSkin("Edit", kEditSkin);
    ASSERT_TRUE(Start("Edit"));
    intf_->SetWindowRect(CRect(0, 0, 640, 420));
    // UseProject takes the first category without checking, and front() on an empty list is
    // undefined, so missing data stop the test here with a hint instead.
    ASSERT_FALSE(shipped_.Categories().empty()) << "the data are staged by the build target kv_data";
    main_ = intf_->CreateMainWnd();
    ASSERT_NE(main_, nullptr);
    // The handle is kept beside the pointer so that TearDown can ask whether the window still
    // exists without going through main_.
    hwnd_ = main_->GetSafeHwnd();
    main_->ShowWindow(SW_SHOW);
    pane_ = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
    ASSERT_NE(pane_, nullptr);
  }
  // IsWindow covers both a window the test has already destroyed and a null handle left by a SetUp
  // that stopped early. The history is cleared before the project goes, since its commands hold
  // pointers to pages and sheets of that project.
  void TearDown() override {
    if (IsWindow(hwnd_)) main_->DestroyWindow();
    undo_.ClearAll();
    app_.SetCurrentProject(nullptr);
    // The settings store is one instance for the whole process. A test that sets "ST" to "1" and
    // then stops at a failed assertion would otherwise leave the authoring mode on for the tests
    // after it.
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "");
    SkinFixture::TearDown();
  }
  // A project of the first shipped category with `pages` sheets of paper, current.
  CXmlProject* UseProject(int pages) {
    CKVCategory* category = shipped_.Categories().front();
    // The number of pages a new project has depends on the shipped category, so the count is
    // corrected both ways: copies of page 0 are added until there are enough, or pages are taken
    // off the end until there are not too many. Starting from one page, pages = 2 makes a single
    // copy.
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    while (project->GetPageCount() < pages) project->DuplicatePage(0, 2, nullptr);
    while (project->GetPageCount() > pages) project->RemovePage(project->GetPage(project->GetPageCount() - 1));
    // The plain pointer is taken before release() hands the project to app_. It is for looking at
    // the project, not for deleting it, and should not be followed once another project has been
    // made current.
    CXmlProject* raw = project.get();
    app_.SetCurrentProject(project.release());
    return raw;
  }
  // Switches modes the way the program does: the layout of the mode being left is saved first,
  // while GetAppMode still names it, then the new mode is set and the window laid out for it.
  // Pumping the queued events at the end lets the assertions that follow see the finished state.
  void EnterMode(app_mode mode) {
    intf_->SaveModeLayout(intf_->GetAppMode());
    intf_->SetAppMode(mode);
    main_->UpdateLayoutForMode();
    kv::PumpUiEvents();
  }
  // A control of the pane shown now.
  CWnd* Control(int id) const {
    // Both panes have a control 1003, so an id alone does not name one control; asking just the
    // group that is shown decides which is meant. The result is null when neither group is shown
    // or the shown one lacks the id.
    for (CXMLGroupWnd* group : {main_->GetEditTplProjGroupWnd(), main_->GetEditPictureGroupWnd()})
      if (group->IsShown())
        if (CWnd* control = group->FindMemberControl(id)) return control;
    return nullptr;
  }
  // A missing control counts as not shown, and likewise as not enabled in Enabled. A negative
  // expectation therefore holds for an absent id too, so a new id should also be checked
  // positively somewhere.
  bool Shown(int id) const {
    CWnd* control = Control(id);
    return control && control->IsWindowVisible();
  }
  bool Enabled(int id) const {
    CWnd* control = Control(id);
    return control && control->IsWindowEnabled();
  }
  // Reads the pushed bit of the button state, which the toolbar uses to show that something is
  // switched on. This differs from the check mark of a radio button, which Checked reads. Null or
  // another kind of window gives false.
  static bool Pressed(CWnd* button) {
    auto* plain = dynamic_cast<CButton*>(button);
    return plain && (plain->GetState() & BST_PUSHED) != 0;
  }
  static bool Checked(CWnd* button) {
    auto* radio = dynamic_cast<CXMLRadioButton*>(button);
    return radio && radio->GetCheck() != 0;
  }
  std::string Text(int id) const {
    auto* label = dynamic_cast<CXMLStatic*>(Control(id));
    return label ? label->GetText() : "<none>";
  }
  std::vector<std::string> Entries(CXMLComboBox* combo) const {
    std::vector<std::string> entries;
    for (int i = 0; combo && i < combo->GetCount(); ++i) entries.push_back(combo->GetLBText(i));
    return entries;
  }

  // Members are destroyed from the last to the first, so the history goes before the application
  // object holding the project, and that goes before the shipped categories from which the project
  // was made. Keep this order when adding members.
  kv::test::ShippedTypes shipped_;
  CPavrinoApp app_;
  UndoRedo::CManager undo_;
  CMainWnd* main_ = nullptr;
  HWND hwnd_ = nullptr;
  CEditTplProjGroupWnd* pane_ = nullptr;
};

// The editing mode is entered twice with another mode between, so a box that was filled again on
// each entry would show twice the expected number of entries.
TEST_F(EditPanesTest, ZoomBoxIsFilledOnceAndFollowsTheView) {
  UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  EnterMode(APPMODE_SELECT_TEMPLATE);
  EnterMode(APPMODE_EDIT_PROJECT);
  CXMLComboBox* zoom = pane_->GetZoomCombo();
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(zoom->GetCount(), CEditTplProjGroupWnd::kZoomEntries);
  for (int i = 0; i < zoom->GetCount(); ++i) EXPECT_EQ(zoom->GetItemData(i), uintptr_t(i));
  EXPECT_EQ(zoom->GetLBText(0), "Beste Ansicht");
  EXPECT_EQ(zoom->GetLBText(15), "150 %");
  CTemplatesView* view = pane_->GetTemplatesView();
  ASSERT_NE(view, nullptr);
  // The zoom box reports straight to the view it scales, unlike the page box, whose reports go to
  // the main window.
  EXPECT_EQ(zoom->GetNotifyWnd(), view);
  // 70 is one of the listed values and selects entry 7. 75 lies between entries, so nothing may be
  // selected and the box has to show the value as text, or it would claim a zoom the view does not
  // have.
  view->ApplyZoom(70);
  EXPECT_EQ(zoom->GetCurSel(), 7);
  view->ApplyZoom(75);
  EXPECT_EQ(zoom->GetCurSel(), -1);
  EXPECT_EQ(zoom->GetWindowText(), "75 %");
}

TEST_F(EditPanesTest, PageBoxShowsWithTwoPagesAndChangesPagesAsOneUndoStep) {
  UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  CXMLComboBox* pages = pane_->GetPageCombo();
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetNotifyWnd(), main_);
  EXPECT_FALSE(pages->IsWindowVisible());
  EXPECT_FALSE(Shown(2250));
  EXPECT_FALSE(Shown(2251));

  // The two-page project replaces the one-page project. FillPageCombo then decides the entries and
  // also whether the box and its two buttons show, which is why their visibility is checked right
  // after it.
  CXmlProject* project = UseProject(2);
  pane_->FillPageCombo();
  EXPECT_TRUE(pages->IsWindowVisible());
  EXPECT_TRUE(Shown(2250));
  EXPECT_TRUE(Shown(2251));
  ASSERT_EQ(pages->GetCount(), 2);
  EXPECT_EQ(pages->GetItemDataPtr(1), project->GetPage(1));
  EXPECT_EQ(pages->GetCurSel(), 0);

  // Choosing the page that is already current must not leave an undo step that does nothing when
  // taken back.
  pane_->SetCurrentPage(0);
  EXPECT_FALSE(undo_.CanUndo());
  // With two pages the valid indexes are 0 and 1, so 2 is the first one past the end, 7 is well
  // past it and -1 lies below. They are ignored without moving the page or touching the history.
  for (int outside : {2, 7, -1}) pane_->SetCurrentPage(outside);
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_EQ(project->GetCurrentPageIndex(), 0);

  // The page box reports through the main window.
  pages->SetCurSel(1);
  // The test sends the notification itself, with the box's handle in LPARAM to tell the main
  // window which box is reporting. The page change must arrive as exactly one undo step.
  main_->SendMessage(WM_XMLCOMBO_NOTIFY, 1, LPARAM(pages->GetSafeHwnd()));
  EXPECT_EQ(project->GetCurrentPageIndex(), 1);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // The box is set to entry 1 explicitly, so that finding entry 0 after the undo proves the undo
  // moved the box along with the page.
  pages->SetCurSel(1);
  pane_->Undo();
  EXPECT_EQ(project->GetCurrentPageIndex(), 0);
  EXPECT_EQ(pages->GetCurSel(), 0);
  pane_->Redo();
  EXPECT_EQ(project->GetCurrentPageIndex(), 1);
  EXPECT_EQ(pages->GetCurSel(), 1);
}

// Each case builds its own category and project by hand, because the labels depend on the project
// type, on the name and verso flag of a page's unit and on the position of the page.
TEST_F(EditPanesTest, PageLabelsOfBooksAndNewspapers) {
  EnterMode(APPMODE_EDIT_PROJECT);
  struct UnitRow {
    int id;
    const char* name;
    bool verso;
  };
  struct Case {
    bool book;
    std::vector<UnitRow> units;
    std::vector<std::string> labels;
  };
  // In the book the cover has no number, the two-sided page takes 1/2, and the single-sided ones
  // go on with 3 and 4, odd on the right and even on the left. In the newspaper the two-sided
  // pages read 1 / 2 and 3 / 4, while the single-sided page after them is 3, so that number does
  // not continue the count of sides.
  const Case cases[] = {
      {true,
       {{0, "Umschlag", true}, {1, "Innen", true}, {2, "Blatt", false}, {2, "Blatt", false}},
       {"Umschlag", "Innen 1/2", "Blatt 3 rechts", "Blatt 4 links"}},
      {false,
       {{1, "Seite", true}, {2, "Seite", true}, {3, "Beilage", false}},
       {"Seite 1 / 2", "Seite 3 / 4", "Beilage 3 rechts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    CBookPrjType book;
    CNewspaperPrjType newspaper;
    CKVCategory category("Test");
    // The two types share just their base class, so one branch is cast to give the conditional
    // expression a common pointer type. The category keeps a pointer to a local, which is why both
    // types are declared before it.
    category.SetPrjType(c.book ? static_cast<CPrjType*>(&book) : &newspaper);
    for (const UnitRow& row : c.units) {
      // Several pages may use the same unit, as the last two pages of the book do with id 2. The
      // unit is added once, so four pages give three units.
      if (category.FindUnitById(row.id)) continue;
      CKVCategory::CUnit unit;
      unit.SetId(row.id);
      unit.SetName(row.name);
      unit.SetVerso(row.verso);
      category.AddUnit(unit);
    }
    auto project = std::make_unique<CXmlProject>(&category);
    for (size_t i = 0; i < c.units.size(); ++i) {
      // Pages are made on demand by copying the one before, and the unit id set next replaces the
      // copied one. A new project is taken to have a page already, because i = 0 would otherwise
      // ask for a copy of page -1.
      if (size_t(project->GetPageCount()) <= i) project->DuplicatePage(int(i) - 1, 2, nullptr);
      project->GetPage(int(i))->SetUnitId(c.units[i].id);
    }
    app_.SetCurrentProject(project.release());
    pane_->FillPageCombo();
    EXPECT_EQ(Entries(pane_->GetPageCombo()), c.labels);
    // The project refers to the category and the types, which are locals of this loop pass, so it
    // has to be dropped before they end.
    app_.SetCurrentProject(nullptr);
  }
}

TEST_F(EditPanesTest, IdleRefreshSetsTextsSidesAndToolbarStates) {
  CXmlProject* project = UseProject(1);
  project->SetSecondPathName("/tmp/Urlaub/Karte.kvp");
  EnterMode(APPMODE_EDIT_PROJECT);
  CXmlPage* page = project->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  // Whether the first shipped category has one or two sheets to a page depends on the data, so the
  // expectations for the side buttons are written against this value and hold for both.
  const bool twoSided = page->GetSheetCount() == 2;
  pane_->Refresh();
  const auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  EXPECT_EQ(Text(3080), "Projekttyp");
  EXPECT_EQ(Text(3081), category->GetPrjType()->GetName());
  EXPECT_EQ(Text(3082), category->GetName());
  EXPECT_EQ(Text(3085), "Karte.kvp");
  EXPECT_EQ(Text(3086), "");
  EXPECT_EQ(Enabled(3010), twoSided);
  EXPECT_TRUE(Checked(Control(3009)));
  EXPECT_EQ(Shown(2501), twoSided);
  EXPECT_EQ(Shown(2502), twoSided);
  if (twoSided) {
    page->SetCurrentSheet(1);
    pane_->Refresh();
    EXPECT_TRUE(Checked(Control(3010)));
    EXPECT_TRUE(Checked(Control(2502)));
    EXPECT_FALSE(Checked(Control(2501)));
  }

  // Toolbar: undo and save follow the history and the project; the grid and the
  // draw-tool window show as pressed.
  pane_->SetCurrentPage(0);
  project->SetModified(false);
  pane_->Refresh();
  EXPECT_FALSE(Enabled(3004));
  EXPECT_FALSE(Enabled(3005));
  EXPECT_FALSE(Enabled(3002));
  // The draw-tool window came up when the mode was entered, so its button already shows as
  // pressed, while the grid's button 782 stays up until the grid is switched on below.
  EXPECT_TRUE(Pressed(Control(2008)));
  EXPECT_FALSE(Pressed(Control(782)));
  intf_->GetEditProjModuleSettings()->SetGridVisible(true);
  // Changing the title marks the project as modified, and that is what brings the save button 3002
  // back at the next refresh.
  project->SetTitle("geändert");
  pane_->Refresh();
  EXPECT_TRUE(Enabled(3002));
  EXPECT_TRUE(Pressed(Control(782)));
  const int typeId = category->GetPrjType()->GetId();
  EXPECT_EQ(Enabled(790), typeId == 4 || typeId == 20);

  // Authoring mode enables 3001 and disables 3003, 3006 and 3007; outside it they keep
  // what they have.
  EXPECT_TRUE(Enabled(3003));
  kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "1");
  // The button is switched off by hand first; otherwise finding it enabled after the refresh would
  // not show that the refresh did it.
  Control(3001)->EnableWindow(FALSE);
  pane_->Refresh();
  EXPECT_TRUE(Enabled(3001));
  for (int id : {3003, 3006, 3007}) EXPECT_FALSE(Enabled(id)) << id;
  kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "");
  pane_->Refresh();
  EXPECT_FALSE(Enabled(3003));
}

TEST_F(EditPanesTest, DrawToolWindowComesAtItsSettingsPlaceAndIsForgottenWhenDestroyed) {
  UseProject(1);
  CEditProjModuleSettings* settings = intf_->GetEditProjModuleSettings();
  settings->SetDrawToolPos(CPoint(30, 40));
  // The current tool is a static value shared by the whole process, so it is fixed before the
  // window opens. The window is then expected to come up with the matching button 2501 checked.
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
  EnterMode(APPMODE_EDIT_PROJECT);
  CDrawToolWnd* tools = pane_->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->IsWindowVisible());
  EXPECT_EQ(tools->GetCurrentZoneIndex(), 1);
  // The stored place is measured from the client area of the main window, not from the screen, so
  // the tool window keeps its place relative to the main window wherever that stands.
  EXPECT_EQ(kv::shell::ToolWindowClientPos(tools), CPoint(30, 40));
  CRect rect;
  tools->GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), CSize(60, 100));
  EXPECT_TRUE(Checked(tools->FindChildById(2501)));

  // Tools 3 and 10 select their buttons, any other tool none of them changes.
  const std::pair<int, int> selections[] = {{3, 2502}, {10, 2511}};
  for (const auto& [tool, button] : selections) {
    CDrawTool::SetCurrentToolId(tool);
    tools->UpdateButtons();
    EXPECT_TRUE(Checked(tools->FindChildById(button))) << tool;
  }
  // Put back because the tool is shared by the process and would otherwise stay at 10 for whatever
  // runs next.
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);

  // 2515 and 2516 are for the project types 4 and 20; without a type they stay.
  CPrjType* type = shipped_.FindPrjType(4);
  CPrjType* other = shipped_.FindPrjType(1);
  // The shipped data may lack one of these types, and then this part is passed over without
  // failing the test.
  if (type && other) {
    main_->SetCurrentPrjType(other);
    tools->UpdateButtons();
    EXPECT_FALSE(tools->FindChildById(2515)->IsWindowEnabled());
    // Null comes straight after type 1, which switched the buttons off. They are expected to be
    // off still, which shows that a missing type does not turn them on.
    main_->SetCurrentPrjType(nullptr);
    tools->UpdateButtons();
    EXPECT_FALSE(tools->FindChildById(2516)->IsWindowEnabled());
    main_->SetCurrentPrjType(type);
    tools->UpdateButtons();
    EXPECT_TRUE(tools->FindChildById(2515)->IsWindowEnabled());
    EXPECT_TRUE(tools->FindChildById(2516)->IsWindowEnabled());
  }

  // Leaving the mode and hiding the pane keep where the user put the window.
  CPoint screen(75, 55);
  main_->ClientToScreen(&screen);
  // SetWindowPos takes screen coordinates for this window, hence the conversion above. With the
  // client area at (100, 80) the window moves to (175, 135), and the settings must hold (75, 55)
  // again. The zero size is ignored because of SWP_NOSIZE.
  tools->SetWindowPos(nullptr, screen.x, screen.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EnterMode(APPMODE_SELECT_TEMPLATE);
  EXPECT_EQ(settings->GetDrawToolPos(), CPoint(75, 55));
  EXPECT_FALSE(tools->IsWindowVisible());
  EnterMode(APPMODE_EDIT_PROJECT);
  // The same object comes back, so leaving the mode hides the window and does not destroy it.
  EXPECT_EQ(pane_->GetDrawToolWnd(), tools);
  EXPECT_TRUE(tools->IsWindowVisible());

  tools->DestroyWindow();
  // Once the window is destroyed, the pane must drop its pointer. The refresh that follows would
  // otherwise ask a window that is gone whether it is visible.
  EXPECT_EQ(pane_->GetDrawToolWnd(), nullptr);
  pane_->Refresh();
  EXPECT_FALSE(Pressed(Control(2008)));
}

TEST_F(EditPanesTest, OpeningKeepsEverythingOnFailureAndShowsTheProjectOnSuccess) {
  CXmlProject* before = UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  // A saved project of two pages.
  const std::filesystem::path saved = dir_ / "Zwei.kvp";
  {
    // The project lives in its own block, so it has been written and destroyed before the pane
    // opens the file; what is opened later comes from the disk alone.
    std::unique_ptr<CXmlProject> project = shipped_.Categories().front()->CreateProject();
    project->DuplicatePage(0, 2, nullptr);
    ASSERT_TRUE(project->SaveAs(saved.string(), false, false));
  }
  const std::filesystem::path junk = dir_ / "kein.kvp";
  std::ofstream(junk) << "kein Archiv";

  pane_->SetCurrentPage(0);
  before->GetCurrentSheet()->SetBackgroundColor(RGB(1, 2, 3));
  // Puts a step into the history, so that the empty history checked after the successful opening
  // really comes from the opening.
  ASSERT_TRUE(undo_.Execute(std::make_unique<UndoRedo::CCrtPageCommand>(before, 0)));
  kv::uitest::SetClipboardText("Kopie");
  kv::MessageRecorder messages;
  // Two ways to fail: a file that exists but is no project archive, and a path with no file at
  // all. Both must leave the current project and the clipboard as they are, so nothing may be
  // replaced before the new project has been read.
  for (const std::filesystem::path& path : {junk, dir_ / "fehlt.kvp"}) {
    EXPECT_FALSE(pane_->OpenProject(path.string())) << path;
    EXPECT_EQ(app_.GetCurrentProject(), before);
    EXPECT_EQ(kv::uitest::GetClipboardText(), "Kopie");
  }

  ASSERT_TRUE(pane_->OpenProject(saved.string()));
  auto* opened = dynamic_cast<CXmlProject*>(app_.GetCurrentProject());
  ASSERT_NE(opened, nullptr);
  // The old pointer is just compared here and not followed, since another project has taken the
  // place of the one it named.
  EXPECT_NE(opened, before);
  EXPECT_EQ(opened->GetSecondPathName(), saved.string());
  EXPECT_EQ(kv::uitest::GetClipboardText(), "Kopie") << "another program's text stays";
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_EQ(pane_->GetPageCombo()->GetCount(), 2);
  EXPECT_TRUE(pane_->GetPageCombo()->IsWindowVisible());
  // Best view: the whole page fits the view.
  CTemplatesView* view = pane_->GetTemplatesView();
  CRect window;
  view->GetWindowRect(&window);
  // The expected zoom is worked out from the outer window rectangle of the view, not from its
  // client area. The two differ as soon as scroll bars or borders take up space.
  EXPECT_EQ(view->GetZoom(), CTemplatesView::FitPageZoom(window.Size(), opened->GetCurrentPage()->GetSize()));

  // A template opens as a new project that remembers where it came from.
  EXPECT_FALSE(pane_->OpenTemplate(junk.string()));
  EXPECT_EQ(app_.GetCurrentProject(), opened);
  ASSERT_TRUE(pane_->OpenTemplate(saved.string()));
  auto* fromTemplate = dynamic_cast<CXmlProject*>(app_.GetCurrentProject());
  ASSERT_NE(fromTemplate, nullptr);
  EXPECT_NE(fromTemplate, opened);
  // The template's path is remembered as the origin, while the project's own path stays empty, so
  // the template file does not count as the file of the new project.
  EXPECT_EQ(fromTemplate->GetOriginalPathName(), saved.string());
  EXPECT_EQ(fromTemplate->GetSecondPathName(), "");
}

TEST_F(EditPanesTest, OpenCommandAsksToSaveOnlyAModifiedProject) {
  CXmlProject* project = UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  kv::MessageRecorder messages;
  int dialogs = 0;
  // Counts a dialog and cancels it. WhenModal holds such an action until a modal dialog runs, and
  // one queued action serves one dialog, so the counter tells how many dialogs really came.
  const auto cancelDialog = [&dialogs] {
    ++dialogs;
    kv::uitest::AnswerFileDialog(false);
  };

  // Unmodified: the open dialog comes at once.
  project->SetModified(false);
  kv::uitest::WhenModal(cancelDialog);
  pane_->OnFileOpen();
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(messages.Messages().empty());

  // Modified: the question; Cancel ends the command.
  project->SetTitle("geändert");
  messages.QueueAnswer(IDCANCEL);
  pane_->OnFileOpen();
  ASSERT_EQ(messages.Messages().size(), 1u);
  // rfind with start position 0 can match at the beginning and nowhere else, so this tests how the
  // text starts and leaves its ending free.
  EXPECT_EQ(messages.Messages()[0].text.rfind("Sie öffnen nun ein neues Projekt/Dokument.", 0), 0u);
  EXPECT_EQ(dialogs, 1);

  // Yes, and the save dialog cancelled: no open dialog follows, the project stays.
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal(cancelDialog);
  // Two actions are queued although one dialog is expected. If the open dialog did come after the
  // cancelled save, the second action would cancel it and the count would be 3, instead of the
  // test hanging in an unanswered dialog.
  kv::uitest::WhenModal(cancelDialog);
  pane_->OnFileOpen();
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(app_.GetCurrentProject(), project);
  // The action meant for an open dialog that never came is used up here.
  CFileDialog(TRUE).DoModal();

  // No: the open dialog without saving.
  messages.QueueAnswer(IDNO);
  kv::uitest::WhenModal(cancelDialog);
  pane_->OnFileOpen();
  // The count runs 1 for the unmodified project, still 1 after Cancel, 2 for the save dialog, 3
  // for the extra dialog the test opened itself to use up the spare action, and 4 for this one.
  EXPECT_EQ(dialogs, 4);
}

TEST_F(EditPanesTest, AScannedBackgroundIsKeptAsAFileAndPlacedAsOneUndoStep) {
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  // The scanner is the test device of SANE, so the scan runs through the usual route without any
  // hardware.
  kv::test::SaneTestConfig sane;
  sane.Configure("test\n", "mode Color\n");
  // These settings and the object manager over them belong to this test, so the scanned pictures
  // are written below its temporary folder.
  kv::SettingsStore settings(dir_ / "settings");
  settings.WriteProfileInt("Settings", "BackgroundInstallType", 0);
  settings.WriteProfileString("Settings", "BackgroundDataPath", (dir_ / "Hintergruende").string());
  std::filesystem::create_directories(dir_ / "Hintergruende");
  CKVObjMgr objects(&settings);
  ASSERT_TRUE(objects.LoadResTypes());
  objects.SetExtMgr(&host);
  // The list of sources is global and may still hold what an earlier test found.
  g_twainSources.clear();
  CTwainMgr twain;
  twain.SetSourceName("test:0");

  CXmlProject* project = UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  CXmlSheet* side = project->GetCurrentSheet();
  // The side starts without a picture and with a known colour, so the state that undoing must
  // bring back can be told from a default.
  side->RemoveBackground();
  side->SetBackgroundColor(RGB(1, 2, 3));
  kv::MessageRecorder messages;
  // Each scan asks for its settings first; the user takes them as offered.
  const auto takeSettings = [] {
    kv::uitest::WhenModal([] {
      if (auto* dialog = dynamic_cast<CScanSettingsDlg*>(kv::test::ShownModalDialog()))
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
  };
  // The action has to be queued before the scan starts, because ScanBackground does not return
  // while its settings dialog is open.
  takeSettings();
  ASSERT_TRUE(pane_->ScanBackground());
  const std::filesystem::path saved = dir_ / "Hintergruende" / "images" / "image0.bmp";
  EXPECT_TRUE(std::filesystem::exists(saved));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text,
            "Das importierte Bild wurde unter folgendem Pfad/Dateinamen gespeichert: " + saved.string() + ".");
  ASSERT_TRUE(side->HasBackground());
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // A second scan gets a new file.
  takeSettings();
  ASSERT_TRUE(pane_->ScanBackground());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Hintergruende" / "images" / "image1.bmp"));
  // Two scans made two steps, and taking both back must lead past the first picture to the plain
  // colour set at the start.
  undo_.Undo(2);
  EXPECT_FALSE(side->HasBackground());
  EXPECT_EQ(side->GetBackgroundColor(), RGB(1, 2, 3));
  // A picture that cannot be stored is told and not placed.
  std::filesystem::rename(dir_ / "Hintergruende" / "images", dir_ / "Hintergruende" / "images-alt");
  // A plain file now has the name of the picture folder, so no picture can be stored below it.
  // This makes the write fail without relying on file permissions, which would not stop a
  // privileged user.
  kv::test::WriteFile(dir_ / "Hintergruende" / "images", "keine Ordner");
  messages.Clear();
  takeSettings();
  EXPECT_FALSE(pane_->ScanBackground());
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text.rfind("Die Datei kann nicht geschrieben werden", 0), 0u);
  EXPECT_FALSE(side->HasBackground());
  // The two earlier steps were undone above, and a failed scan must not add one of its own, so
  // nothing is left to undo.
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  // The history goes before the project whose side its commands refer to.
  undo_.ClearAll();
  // Done here and not left to TearDown, which runs after the locals of this test are gone. This
  // way the project goes while the plug-in host and the object manager still exist.
  app_.SetCurrentProject(nullptr);
}

TEST_F(EditPanesTest, ClipboardStaysForPictureEditingAndGoesElsewhere) {
  UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  // Page objects of the program's own, and another program's text.
  const UINT objects = CTemplatesView::GetClipboardFormat();
  auto putObjects = [objects] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Two zero bytes are enough, as the test just asks whether the format is present. After a
    // successful SetClipboardData the memory belongs to the clipboard and must not be freed here.
    SetClipboardData(objects, kv::GlobalMemory::CopyOf(std::string("\0\0", 2)));
    CloseClipboard();
  };
  putObjects();
  EnterMode(APPMODE_EDIT_PICTURE);
  EXPECT_TRUE(IsClipboardFormatAvailable(objects));
  EnterMode(APPMODE_EDIT_PROJECT);
  // The same objects survived the change to picture editing and back. Leaving project editing for
  // the template choice is what removes them.
  EnterMode(APPMODE_SELECT_TEMPLATE);
  EXPECT_FALSE(IsClipboardFormatAvailable(objects));
  EnterMode(APPMODE_EDIT_PROJECT);
  kv::uitest::SetClipboardText("Text");
  EnterMode(APPMODE_SELECT_TEMPLATE);
  // The text was not put there by the program, so it stays even on the very change of mode that
  // cleared the program's own objects above.
  EXPECT_EQ(kv::uitest::GetClipboardText(), "Text");
}

TEST_F(EditPanesTest, PicturePaneZoomBoxAndDrawToolWindow) {
  UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  EnterMode(APPMODE_EDIT_PICTURE);
  auto* pane = dynamic_cast<CEditPictureGroupWnd*>(main_->GetEditPictureGroupWnd());
  ASSERT_NE(pane, nullptr);
  CXMLComboBox* zoom = pane->GetZoomCombo();
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(zoom->GetCount(), CEditPictureGroupWnd::kZoomEntries);
  EXPECT_EQ(zoom->GetLBText(21), "400 %");
  EXPECT_EQ(zoom->GetItemData(21), 21u);

  CDrawToolPictureWnd* tools = pane->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  // Control looks in the pane that is shown, so the button is fetched while picture editing is
  // active and the pointer is then used for the checks that follow.
  CWnd* button = Control(CEditPictureGroupWnd::kBtnDrawTools);
  EXPECT_TRUE(tools->IsWindowVisible());
  EXPECT_TRUE(Pressed(button));
  pane->ToggleDrawToolWnd();
  EXPECT_FALSE(tools->IsWindowVisible());
  EXPECT_FALSE(Pressed(button));
  pane->ToggleDrawToolWnd();
  EXPECT_TRUE(Pressed(button));

  // Two values other than the initial ones are set, so that finding 0 and false after leaving the
  // mode shows they are reset on the way out.
  pane->SetEffectStrength(40);
  pane->SetCommitted(true);
  EnterMode(APPMODE_EDIT_PROJECT);
  EXPECT_EQ(pane->GetEffectStrength(), 0);
  EXPECT_FALSE(pane->IsCommitted());
  EXPECT_FALSE(tools->IsWindowVisible());
  EnterMode(APPMODE_EDIT_PICTURE);
  // Entering the pane a second time must not append the zoom entries again.
  EXPECT_EQ(zoom->GetCount(), CEditPictureGroupWnd::kZoomEntries);
  tools->DestroyWindow();
  EXPECT_EQ(pane->GetDrawToolWnd(), nullptr);
}

}  // namespace

namespace {

TEST(BackgroundPictureCommand, PlacesAsOneStepAndUndoBringsBackWhatWasThere) {
  kv::test::TestCategory category(1, false);
  CXmlProject project(&category);
  CXmlSheet* side = project.GetCurrentSheet();
  ASSERT_NE(side, nullptr);
  side->SetBackgroundColor(RGB(10, 20, 30));
  // Declared after the project, so the history and the commands pointing at the sheet are
  // destroyed first.
  UndoRedo::CManager undo;

  auto first = std::make_unique<CDrawBackground>();
  // The command takes ownership of the picture, so its address is noted first. The later checks
  // compare addresses and thus show that undo and redo bring back the same object, not a copy.
  CDrawObj* firstRaw = first.get();
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CBkgImageCommand>(side, std::move(first))));
  EXPECT_EQ(side->GetBackground(), firstRaw);
  EXPECT_EQ(undo.GetUndoList().GetTail()->GetLabel(), "Bild hinzugefügt (Hintergrund)");
  // The colour is changed behind the history's back. Undo still gives (10, 20, 30), so the command
  // restores the colour recorded with it along with the picture.
  side->SetBackgroundColor(RGB(99, 99, 99));
  undo.Undo(1);
  EXPECT_FALSE(side->HasBackground());
  EXPECT_EQ(side->GetBackgroundColor(), RGB(10, 20, 30));
  undo.Redo(1);
  EXPECT_EQ(side->GetBackground(), firstRaw);

  // A second picture replaces the first; undo puts the first back.
  auto second = std::make_unique<CDrawBackground>();
  CDrawObj* secondRaw = second.get();
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CBkgImageCommand>(side, std::move(second))));
  EXPECT_EQ(side->GetBackground(), secondRaw);
  // The label follows from what was there and what comes: nothing then a picture reads
  // "hinzugefügt", one picture for another reads "geändert", and a picture then nothing reads
  // "gelöscht".
  EXPECT_EQ(undo.GetUndoList().GetTail()->GetLabel(), "Bild geändert (Hintergrund)");
  undo.Undo(1);
  EXPECT_EQ(side->GetBackground(), firstRaw);
  // Removing it: the label says so.
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CBkgImageCommand>(side, nullptr)));
  EXPECT_FALSE(side->HasBackground());
  EXPECT_EQ(undo.GetUndoList().GetTail()->GetLabel(), "Bild gelöscht (Hintergrund)");
  undo.Undo(1);
  EXPECT_EQ(side->GetBackground(), firstRaw);
}

}  // namespace

namespace {

// The album work of the project-editing pane over an object manager whose text and
// background albums live in a folder of the test's own.
class EditPaneAlbumsTest : public testing::Test {
 protected:
  // The text folder must be set and exist before LoadResTypes, since the object manager is built
  // over these settings. The texts' resource type, found under 12, is what the album tests work
  // on.
  void SetUp() override {
    kv::EnsureUiApplication();
    kv::SetProgramFolder(kv::test::BinDir());  // the file browser's pictures
    settings_.WriteProfileInt("Settings", "TextInstallType", 0);
    settings_.WriteProfileString("Settings", "TextDataPath", (dir_ / "Texte").string());
    std::filesystem::create_directories(dir_ / "Texte");
    objects_ = std::make_unique<CKVObjMgr>(&settings_);
    ASSERT_TRUE(objects_->LoadResTypes());
    texts_ = objects_->FindResType(12);
    ASSERT_NE(texts_, nullptr);
  }
  // Runs the pane's new-album command, typing `name` (nothing typed when empty),
  // pressing OK when `ok` says so and Cancel when the dialog is to stay open after that;
  // answers what the command made.
  CKVAlbum* AddAlbum(const std::string& name, bool ok, bool staysOpen, std::string* proposed = nullptr) {
    kv::uitest::WhenModal([&] {
      auto* dialog = dynamic_cast<CAddAlbumDlg*>(CWnd::GetActiveWindow());
      // A failed assertion cannot end the test from inside this callback, so a wrong window is
      // reported as a failure and the callback returns before using the null pointer.
      if (!dialog) {
        ADD_FAILURE() << "no album dialog";
        return;
      }
      if (proposed) *proposed = dialog->GetDlgItemText(IDC_ADD_ALBUM_NAME);
      if (!name.empty()) dialog->SetDlgItemText(IDC_ADD_ALBUM_NAME, name);
      if (ok) dialog->SendMessage(WM_COMMAND, IDOK);
      // A refused name leaves the dialog open, and AddAlbum would then never return. Callers that
      // expect a refusal, or that do not press OK, therefore have to pass staysOpen as true.
      if (staysOpen) dialog->EndDialog(IDCANCEL);
    });
    return pane_.AddAlbum();
  }

  // The settings are built from the folder and the object manager keeps a pointer to the settings,
  // so this order also makes them go in the right sequence: manager, settings, folder.
  kv::test::TempDir dir_;
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> objects_;
  CResType* texts_ = nullptr;
  CEditTplProjGroupWnd pane_;
};

TEST_F(EditPaneAlbumsTest, NewAlbumsGetUniqueNamesAndADuplicateIsRefused) {
  // Without a resource type the command must give up before showing its dialog; no action is
  // queued here that could close one.
  EXPECT_EQ(pane_.AddAlbum(), nullptr);  // no resource type chosen
  pane_.SetCurrentResType(texts_);
  std::string proposed;
  CKVAlbum* first = AddAlbum("", true, false, &proposed);
  EXPECT_EQ(proposed, "Neues Archiv");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTitle(), "Neues Archiv");
  EXPECT_EQ(texts_->FindAlbum("Neues Archiv"), first);
  EXPECT_NE(dynamic_cast<CKVTextAlbum*>(first), nullptr);

  kv::MessageRecorder messages;
  // "Neues Archiv" is taken by now, so the proposal counts on to "(2)". Cancelling must make no
  // album, even though the proposed name would be free.
  EXPECT_EQ(AddAlbum("", false, true, &proposed), nullptr);  // cancelled
  EXPECT_EQ(proposed, "Neues Archiv (2)");
  // The blanks around the name are dropped before it is compared, so this is the existing "Neues
  // Archiv", and the message names it without them. The dialog stays open for another name, hence
  // the last argument.
  EXPECT_EQ(AddAlbum("  Neues Archiv ", true, true), nullptr);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text,
            "Das Album/Archiv 'Neues Archiv' existiert bereits! Bitte wählen Sie einen anderen Namen.");
  CKVAlbum* second = AddAlbum(" Gedichte ", true, false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTitle(), "Gedichte");
}

TEST_F(EditPaneAlbumsTest, ATextAlbumGetsOneUntitledItemWithoutAFileBrowser) {
  // No album to import into is answered with 0 and not treated as an error.
  EXPECT_EQ(pane_.ImportItems(nullptr), 0);
  ASSERT_TRUE(objects_->CreateAlbum(texts_, "Sprüche", true));
  CKVAlbum* album = texts_->FindAlbum("Sprüche");
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(pane_.ImportItems(album), 1);
  ASSERT_EQ(album->GetObjCount(), 1);
  EXPECT_EQ(album->GetObjList().front()->GetTitle(), "kein Titel");
  EXPECT_NE(dynamic_cast<CTextKVObj*>(album->GetObjList().front()), nullptr);
}

// A picture too large to open (one colour over 16,000 pixels a side, under a megabyte)
// is skipped like an unreadable file, and named afterwards with the reason.
TEST_F(EditPaneAlbumsTest, ChosenPicturesBecomeUntitledItemsAndUnreadableFilesAreSkipped) {
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  std::vector<std::string> extensions;
  host.GetOpenExtensions(extensions);
  if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";
  settings_.WriteProfileInt("Settings", "PictureInstallType", 0);
  settings_.WriteProfileString("Settings", "PictureDataPath", (dir_ / "Fotos").string());
  std::filesystem::create_directories(dir_ / "Fotos");
  // texts_ pointed into the object manager dropped here and must not be used in the rest of this
  // test.
  objects_.reset();  // one object manager at a time
  objects_ = std::make_unique<CKVObjMgr>(&settings_);
  ASSERT_TRUE(objects_->LoadResTypes());
  objects_->SetExtMgr(&host);
  CResType* photos = objects_->FindResType(0);
  ASSERT_NE(photos, nullptr);
  ASSERT_TRUE(objects_->CreateAlbum(photos, "Urlaub", true));
  CKVAlbum* album = photos->FindAlbum("Urlaub");
  ASSERT_NE(album, nullptr);

  // The browser opens in the home folder on its first run; the pictures lie there.
  const std::filesystem::path home = dir_ / "home";
  std::filesystem::create_directories(home / "Desktop");  // the browser's tree starts there
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may become invalid as soon as setenv
  // changes the variable.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  CBrowseFileDlg::ForgetLastFolderForTesting();  // an earlier test may have browsed elsewhere
  auto picture = CPictureInfo::CreateFilled(CSize(40, 30), RGB(0, 128, 0), 24);
  ASSERT_TRUE(picture->SaveBmpFile(home / "strand.bmp"));
  std::ofstream(home / "kaputt.bmp") << "kein Bild";
  // At three bytes a pixel this picture would take 16000 x 16000 x 3 = 768,000,000 bytes unpacked,
  // while the file itself stays small because a single colour compresses well.
  ASSERT_TRUE(kv::test::WriteFlatPng(home / "plakat.png", 16000, 16000));
  kv::MessageRecorder messages;
  kv::uitest::WhenModal([] {
    auto* dialog = dynamic_cast<CBrowseFileDlg*>(CWnd::GetActiveWindow());
    if (!dialog) {
      ADD_FAILURE() << "no file browser";
      return;
    }
    dialog->SendMessage(WM_TIMER, 2);  // the first folder opens without waiting for the timer
    // The run that makes the thumbnails is allowed to finish before the dialog is closed by the OK
    // below.
    kv::uitest::WaitFor([dialog] { return !dialog->IsThumbnailRunActive(); });
    // Several files are given in one field, each name in its own quotes, as the browser would
    // write a multiple selection.
    dialog->SetDlgItemText(IDC_BROWSE_FILENAME, "\"strand.bmp\" \"kaputt.bmp\" \"plakat.png\"");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  const int added = pane_.ImportItems(album);
  ::setenv("HOME", savedHome.c_str(), 1);
  // Of the three files strand.bmp alone becomes an item. kaputt.bmp is passed over without a
  // message, and plakat.png is the one the single message names.
  EXPECT_EQ(added, 1);
  ASSERT_EQ(album->GetObjCount(), 1);
  EXPECT_EQ(album->GetObjList().front()->GetTitle(), "kein Titel");
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Das Bild ist zu groß, um es zu öffnen.\n\n" + (home / "plakat.png").string()});
}

// The text tool's list works on the pane's editing view: a double-click inserts its text
// in the middle of the visible page and a click fills the selected text object, each as
// one undo step; the selection is the view's, a drag is the view's drag of kind 9, and
// without a project nothing is inserted.
// The page buttons stay off while the properties dialog of a text, a round text, a user
// field or a counter is open, and come back after.
TEST_F(EditPanesTest, PageButtonsAreOffWhileATextLikePropertiesDialogIsOpen) {
  // Two pages are needed, because with one page the buttons 2250 and 2251 are hidden.
  CXmlProject* project = UseProject(2);
  EnterMode(APPMODE_EDIT_PROJECT);
  pane_->FillPageCombo();
  CTemplatesView* view = pane_->GetTemplatesView();
  ASSERT_NE(view, nullptr);
  std::vector<std::unique_ptr<CDrawObj>> objects;
  objects.push_back(std::make_unique<CDrawText>(CRect(100, 100, 400, 200), "Haus"));
  objects.push_back(std::make_unique<CDrawRoundText>(CRect(100, 300, 300, 500), "Rund"));
  objects.push_back(std::make_unique<CDrawUserData>(CRect(500, 100, 800, 160), 27));
  objects.push_back(std::make_unique<CDrawCounter>(CRect(500, 300, 700, 350), std::make_unique<CIntCounter>()));
  for (std::unique_ptr<CDrawObj>& object : objects) {
    CDrawObj* raw = object.get();
    ASSERT_TRUE(project->GetCurrentSheet()->AddObject(std::move(object), true));
    view->ClearSelection();
    view->SelectDrawObj(raw, false);
    // The buttons are switched on again for every object, so a pass does not depend on how the one
    // before left them.
    pane_->EnablePageButtons(true);
    ASSERT_TRUE(Enabled(2250) && Enabled(2251));
    bool opened = false;
    // This runs inside the dialog's own modal loop, the one moment when the buttons are supposed
    // to be off. OnObjectProperties returns after the dialog has ended, so the state after it is
    // checked outside.
    kv::uitest::WhenModal([&] {
      opened = true;
      kv::uitest::Pump();
      EXPECT_FALSE(Enabled(2250)) << raw->GetRuntimeClass()->m_lpszClassName;
      EXPECT_FALSE(Enabled(2251)) << raw->GetRuntimeClass()->m_lpszClassName;
      CWnd* active = CWnd::GetActiveWindow();
      // The active window need not be the properties dialog itself, so the walk goes through all
      // its sibling windows and ends every modal dialog among them. One left open would keep
      // OnObjectProperties from returning.
      for (CWnd* w = active ? active->GetWindow(GW_HWNDFIRST) : nullptr; w; w = w->GetWindow(GW_HWNDNEXT))
        if (auto* dialog = dynamic_cast<CDialog*>(w); dialog && dialog->IsModal()) dialog->EndDialog(IDCANCEL);
    });
    view->OnObjectProperties();
    // Without this the test would pass for an object whose dialog never opened, as the checks
    // inside the callback would simply not run.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Enabled(2250) && Enabled(2251));
  }
}

TEST_F(EditPanesTest, TheTextListWorksOnTheEditingViewOfThePane) {
  CXmlProject* project = UseProject(1);
  EnterMode(APPMODE_EDIT_PROJECT);
  CTemplatesView* view = pane_->GetTemplatesView();
  ASSERT_NE(view, nullptr);
  int scrollChecks = 0;
  CTemplatesTextListEditor editor([&scrollChecks] { ++scrollChecks; });
  EXPECT_EQ(editor.GetTemplatesView(), view);
  EXPECT_EQ(editor.GetAppMode(), CTextListCtrl::kTextEditMode);
  EXPECT_EQ(editor.GetPageOrigin(), view->GetPageOrigin());
  // The view converts the point in place while the editor returns a new one, so the view gets a
  // copy to work on and the two results are compared.
  CPoint doc(30, 40);
  view->ClientToDocPoint(doc);
  EXPECT_EQ(editor.ClientToDocPoint(CPoint(30, 40)), doc);

  // Declared before the list, because the list's item data hold a bare pointer to it and it has to
  // outlive them.
  CTextKVObj item;
  item.SetText("Frohes Fest");
  CTextListCtrl list(&editor);
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, CRect(0, 0, 100, 60),
                          main_, 4711));
  list.InsertColumn(0, "", LVCFMT_LEFT, 100);
  list.InsertItem(0, item.GetText());
  // The pointer travels as an integer, so it is first cast to the base class. The address of a
  // base part can differ from that of the whole object, and the integer must be read back as the
  // same type that was stored.
  list.SetItemData(0, uintptr_t(static_cast<CObject*>(&item)));
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_GT(scrollChecks, 0);

  CXmlSheet* sheet = project->GetCurrentSheet();
  LOGFONT font{};
  CSize extent;
  ASSERT_TRUE(list.MeasureText(item.GetText(), &font, &extent));
  list.OnDblClk();
  ASSERT_EQ(sheet->GetObjectList().size(), 1u);
  auto* text = dynamic_cast<CDrawText*>(sheet->GetObjectList().front().get());
  ASSERT_NE(text, nullptr);
  std::string said;
  text->GetPlainText(said);
  EXPECT_EQ(said, "Frohes Fest");
  EXPECT_EQ(text->GetLogFont()->lfHeight, CTextListCtrl::kNewTextHeight);
  CRect client;
  view->GetClientRect(&client);
  // Objects are placed relative to the page, so the page origin is taken off the converted centre.
  // A text measuring 100 x 20 around the centre (300, 200) gets the rectangle 240, 180 to 360,
  // 220: half the extent plus a margin of 10 on every side.
  const CPoint centre = editor.ClientToDocPoint(client.CenterPoint()) - editor.GetPageOrigin();
  EXPECT_EQ(text->GetRect(), CRect(centre.x - extent.cx / 2 - 10, centre.y - extent.cy / 2 - 10,
                                   centre.x + extent.cx / 2 + 10, centre.y + extent.cy / 2 + 10));

  // The selection the list asks about is the view's.
  EXPECT_EQ(editor.GetSelectedCount(), 0);
  view->SelectAll();
  EXPECT_EQ(editor.GetSelectedCount(), 1);
  EXPECT_TRUE(editor.IsSelectedObjectText());
  // A click puts the list's text into the selected text object as one step.
  CTextKVObj other;
  other.SetText("Viel Glück");
  list.SetItemData(0, uintptr_t(static_cast<CObject*>(&other)));
  list.OnClick();
  text->GetPlainText(said);
  EXPECT_EQ(said, "Viel Glück");
  undo_.Undo(1);
  text->GetPlainText(said);
  EXPECT_EQ(said, "Frohes Fest");

  list.OnBeginDrag();
  EXPECT_EQ(view->GetDragKind(), CTextListCtrl::kTextDragKind);
  EXPECT_EQ(CWnd::GetCapture(), view);
  // No mouse release comes in the test, so the drag is ended by hand before the undo steps change
  // the objects on the sheet.
  view->EndDrag();

  undo_.Undo(1);
  undo_.Undo(1);
  EXPECT_TRUE(sheet->GetObjectList().empty());
  app_.SetCurrentProject(nullptr);
  EXPECT_FALSE(editor.InsertTextObject("Frohes Fest", font, CRect(0, 0, 50, 20)));
  // The list is destroyed while the editor and the text items it points to still exist.
  list.DestroyWindow();
}

}  // namespace

namespace {

// The output commands of the main window in project editing: printing the current page
// (606 first when it holds placeholders) and the PDF export of the current project.
TEST_F(EditPanesTest, PrintAndPdfCommandsTakeTheCurrentProject) {
  CXmlProject* project = UseProject(1);
  project->SetPathName("/projekte/gruss.kvp");
  EnterMode(APPMODE_EDIT_PROJECT);
  CWnd* main = main_;  // commands as the save dialog and the menus send them
  // With the last argument true, the window is just asked whether it handles the command and
  // nothing is carried out; the calls further down pass false and run it.
  for (UINT command : {2015u, 3007u, 923u}) EXPECT_TRUE(main->OnCmdMsg(command, CN_COMMAND, nullptr, true)) << command;
  kv::MessageRecorder messages;

  // Nothing to ask for a page without placeholders.
  main->OnCmdMsg(2015, CN_COMMAND, nullptr, false);
  EXPECT_TRUE(messages.Messages().empty());
  // With one: 606, and Cancel ends there.
  auto placeholder = std::make_unique<CDrawRect>(CRect(10, 10, 200, 200));
  placeholder->SetPlaceholder(true);
  project->GetPage(0)->GetSheet(0)->AddObject(std::move(placeholder), true);
  // The answer has to be waiting before the command runs, because the question is asked within the
  // call.
  messages.QueueAnswer(IDCANCEL);
  main->OnCmdMsg(3007, CN_COMMAND, nullptr, false);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text.rfind("Diese Vorlage enthält Platzhalter", 0), 0u);

  // Without a project the command still answers and the dialog ends at once.
  app_.SetCurrentProject(nullptr);
  EXPECT_TRUE(main->OnCmdMsg(923, CN_COMMAND, nullptr, false));
  main->OnCmdMsg(2015, CN_COMMAND, nullptr, false);
  // The count is still the one from the placeholder question, so neither command asked anything
  // once the project was gone.
  EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
