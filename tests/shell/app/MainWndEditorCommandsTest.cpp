// The main window's editor commands over the shipped skin and data: the master page, the
// front and back side of template selection, the category's information file, the calendar
// choice asked for on entering a calendar's templates and "E-Mail senden..." shown
// disabled; and the program-wide tools and clipboard format.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "calendar/HolidayManager.h"
#include "platform/MessageBox.h"
#include "platform/ShellRun.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "puzzles/DrawSudoku.h"
#include "shell/app/Globals.h"
#include "shell/app/MainMenus.h"
#include "shell/app/MainWndEditorCommands.h"
#include "shell/app/NavigationBarWnd.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/CategWnd.h"
#include "shell/settings/SetupPropSheet.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/shell/support/MainWndFixture.h"
#include "ui/XMLListCtrl.h"
#include "undo/PlacementCommands.h"

namespace main_wnd_editor_commands_test {

using namespace kv::uitest;

class EnableRecorder : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    told = true;
  }
  bool enabled = false;
  bool told = false;
};

class MainWndEditorCommandsTest : public kv::test::MainWndFixture {
 protected:
  void TearDown() override {
    if (CWnd* active = CWnd::GetActiveWindow(); active && active != main_) active->SendMessage(WM_COMMAND, IDCANCEL, 0);
    kv::SetShellRunHandlersForTesting({});
    MainWndFixture::TearDown();
  }
  // Whether a menu would show the command enabled: its update handler says so, or a
  // command handler takes it.
  bool ShowsEnabled(UINT id) {
    EnableRecorder state;
    state.m_nID = id;
    static_cast<CWnd*>(main_)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, false);
    if (state.told) return state.enabled;
    return static_cast<CWnd*>(main_)->OnCmdMsg(id, CN_COMMAND, nullptr, true) != FALSE;
  }
};

TEST_F(MainWndEditorCommandsTest, RestoringTheMasterPageTwiceGivesTwoIndependentCopies) {
  kv::MessageRecorder messages;
  CXmlProject* card = EditCard();
  ASSERT_NE(card, nullptr);
  main_->RestoreMasterPage();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es wurde zuvor keine Master-Vorlage gespeichert!"});
  EXPECT_EQ(Current(), card) << "without a master nothing changes";

  card->SetTitle("Meister");
  main_->SaveMasterPage();
  auto* master = dynamic_cast<CXmlProject*>(app_.GetMasterProject());
  ASSERT_NE(master, nullptr);
  EXPECT_NE(master, card);
  main_->RestoreMasterPage();
  CXmlProject* first = Current();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, master);
  EXPECT_EQ(first->GetTitle(), "Meister");
  first->SetTitle("geändert");
  main_->RestoreMasterPage();
  CXmlProject* second = Current();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, master);
  EXPECT_EQ(second->GetTitle(), "Meister") << "the change of the first copy reached neither the master nor the second";
  EXPECT_EQ(master->GetTitle(), "Meister");
  EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(MainWndEditorCommandsTest, FrontAndBackSideOfTemplateSelectionFollowTheUnit) {
  ASSERT_NE(ShowCards(), nullptr);
  CKVCategory* category = main_->GetCurrentCategory();
  ASSERT_NE(category, nullptr);
  CKVCategory::CUnit* unit = category->GetCurrentUnit();
  ASSERT_NE(unit, nullptr);
  const bool kept = unit->IsVerso();
  // A unit without a back side has none to show.
  unit->SetVerso(false);
  main_->SetCategoryOption(0);
  EXPECT_FALSE(ShowsEnabled(kv::shell::kCmdBackSide));
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdFrontSide));
  EXPECT_FALSE(ShowsEnabled(kv::shell::kCmdToggleSide)) << "no back side to turn to, none shown";
  Command(kv::shell::kCmdBackSide);
  EXPECT_EQ(main_->GetCategoryOption(), 0);
  main_->SetCategoryOption(1);
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdToggleSide)) << "a back side shown can be turned away from";
  Command(kv::shell::kCmdToggleSide);
  EXPECT_EQ(main_->GetCategoryOption(), 0);
  unit->SetVerso(true);
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdToggleSide));
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdBackSide));
  Command(kv::shell::kCmdBackSide);
  EXPECT_EQ(main_->GetCategoryOption(), 1);
  Command(kv::shell::kCmdFrontSide);
  EXPECT_EQ(main_->GetCategoryOption(), 0);
  Command(kv::shell::kCmdToggleSide);
  EXPECT_EQ(main_->GetCategoryOption(), 1);
  Command(kv::shell::kCmdToggleSide);
  EXPECT_EQ(main_->GetCategoryOption(), 0);
  unit->SetVerso(kept);
}

TEST_F(MainWndEditorCommandsTest, CategoryInformationOpensOrSaysWhyNot) {
  kv::MessageRecorder messages;
  std::vector<std::string> opened;
  int result = kv::kShellStarted;
  kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                       opened.push_back(path);
                                       return result;
                                     },
                                     {}});
  CXmlProject* card = EditCard();
  ASSERT_NE(card, nullptr);
  auto* category = dynamic_cast<CKVCategory*>(card->GetCategory());
  ASSERT_NE(category, nullptr);
  const std::string kept = category->GetInfoFilePath();
  // No information file: nothing is opened (the shell would show a folder).
  category->SetInfoFilePath("");
  category->ResolvePaths();
  EXPECT_FALSE(ShowsEnabled(kv::shell::kCmdCategoryInfo));
  Command(kv::shell::kCmdCategoryInfo);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Datei nicht gefunden!"});

  category->SetInfoFilePath("\\Info.pdf");
  category->ResolvePaths();
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdCategoryInfo));
  const struct {
    int result;
    const char* message;  // null: none
  } rows[] = {{kv::kShellStarted, nullptr},
              {kv::kShellFileNotFound, "Datei nicht gefunden!"},
              {kv::kShellPathNotFound, "Datei nicht gefunden!"},
              {kv::kShellNoAssociation, "PDF-Betrachter"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.result);
    messages.Clear();
    opened.clear();
    result = row.result;
    Command(kv::shell::kCmdCategoryInfo);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], category->GetInfoFullPath());
    EXPECT_NE(opened[0].find("Info.pdf"), std::string::npos);
    ASSERT_EQ(messages.Texts().size(), row.message ? 1u : 0u);
    if (row.message) EXPECT_NE(messages.Texts()[0].find(row.message), std::string::npos);
  }
  category->SetInfoFilePath(kept);
  category->ResolvePaths();
}

TEST_F(MainWndEditorCommandsTest, CalendarTemplatesAskForYearAndCountryAndFallBackWhenLeftUnset) {
  CHolidayManager holidays;
  CPrjType* calendars = objects_->FindPrjType(12);
  if (!calendars) GTEST_SKIP() << "no calendar type in the data";
  for (bool unset : {true, false}) {
    SCOPED_TRACE(unset);
    kv::MessageRecorder messages;
    if (unset) {
      holidays.SetCurrentYear(-1, false);
      holidays.SetCurrentCountry(-1, false);
    }
    std::vector<std::string> tabs;
    bool sheetShown = false;
    WhenModal([&] {
      auto* sheet = dynamic_cast<CSetupPropSheet*>(CWnd::GetActiveWindow());
      if (!sheet) return;
      sheetShown = true;
      for (int i = 0; i < sheet->GetPageCount(); ++i) tabs.push_back(sheet->GetPage(i)->m_strCaption);
      sheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    main_->SetCurrentPrjType(calendars);
    Enter(APPMODE_SELECT_TEMPLATE);
    WaitFor([&] { return !unset || sheetShown; }, 5000);
    if (!unset) {
      EXPECT_TRUE(messages.Texts().empty());
      EXPECT_FALSE(sheetShown);
      EXPECT_EQ(DropModalActions(), 1u) << "no sheet came";
      continue;
    }
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("das für den Kalender benötigte Jahr"), std::string::npos);
    EXPECT_TRUE(sheetShown);
    EXPECT_EQ(tabs, std::vector<std::string>{"Kalender"});
    // Cancelled without a choice: Germany, its first region and this year.
    std::time_t now = std::time(nullptr);
    EXPECT_EQ(holidays.GetCurrentYear(), std::localtime(&now)->tm_year + 1900);
    EXPECT_EQ(holidays.GetCurrentCountryId(), 1);
    EXPECT_EQ(holidays.GetCurrentRegionId(), 1);
    Enter(APPMODE_SELECT_TYPE);
  }
}

// "E-Mail senden..." and the e-mail button work on the selection of the template modes,
// the wizard and project editing; type selection has nothing to mail. An empty project
// asks first, and "Nein" opens no sheet.
TEST_F(MainWndEditorCommandsTest, MailShowsEnabledWhereThereIsSomethingToMail) {
  Enter(APPMODE_SELECT_TYPE);
  EXPECT_FALSE(ShowsEnabled(784));
  EXPECT_FALSE(ShowsEnabled(3006));
  for (app_mode mode : {APPMODE_SELECT_TEMPLATE, APPMODE_SELECT_FAMILY, APPMODE_WIZARD}) {
    Enter(mode);
    EXPECT_TRUE(ShowsEnabled(784)) << mode;
    EXPECT_TRUE(ShowsEnabled(3006)) << mode;
  }
  CXmlProject* card = EditCard();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(ShowsEnabled(784));
  EXPECT_TRUE(ShowsEnabled(3006));

  for (int page = 0; page < card->GetPageCount(); ++page)
    for (int side = 0; side < card->GetPage(page)->GetSheetCount(); ++side)
      card->GetPage(page)->GetSheet(side)->GetObjectList().clear();
  ASSERT_TRUE(card->IsEmpty());
  kv::MessageRecorder messages;
  messages.QueueAnswer(kv::IDNO);
  bool sheetShown = false;
  WhenModal([&] { sheetShown = true; });
  Command(784);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Das Dokument ist leer.  Soll die Mail trotzdem versandt werden?"});
  EXPECT_FALSE(sheetShown);
  DropModalActions();
}

// "Neue Sudokus" shows enabled where the project holds a sudoku; the master-page menu
// always, with or without a page-master window.
TEST_F(MainWndEditorCommandsTest, NewSudokusAndTheMasterMenuShowEnabledWhereTheyAct) {
  CXmlProject* card = EditCard();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(ShowsEnabled(kv::shell::kCmdNewSudokus));
  CXmlPage* page = card->GetPage(card->GetPageCount() - 1);
  ASSERT_NE(page, nullptr);
  CXmlSheet* side = page->GetSheet(page->GetSheetCount() - 1);
  ASSERT_NE(side, nullptr);
  side->AddObject(std::make_unique<CDrawSudoku>(CRect(100, 100, 460, 460)), true);
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdNewSudokus)) << "a sudoku on the last side counts";

  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdMasterPageMenu)) << "without a page-master window";
  main_->SetPageMasterWnd(main_);
  EXPECT_TRUE(ShowsEnabled(kv::shell::kCmdMasterPageMenu));
  main_->SetPageMasterWnd(nullptr);
}

// The master-page menu as it opens from "Master": in project editing nothing defines a
// master, so its entry shows disabled rather than doing nothing.
TEST_F(MainWndEditorCommandsTest, TheMasterMenuShowsItsEntryDisabledWhereNothingCarriesItOut) {
  ASSERT_NE(EditCard(), nullptr);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kv::MasterPageMenuId()));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  MENUINFO info{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, CMainWnd::kMenuButtonMaster};
  popup->SetMenuInfo(&info);
  main_->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
  const UINT state = popup->GetMenuState(kv::shell::kCmdDefineMaster, MF_BYCOMMAND);
  ASSERT_NE(state, UINT(-1)) << "the menu lacks \"Als Master-Vorlage definieren\"";
  EXPECT_TRUE(state & MF_GRAYED);
}

// The navigation bar keeps its place in the window as the window moves and grows, and
// in no mode covers a window of the pane shown.
TEST_F(MainWndEditorCommandsTest, NavigationBarStaysAtItsPlaceInTheWindowAndCoversNoPane) {
  CNavigationBarWnd* bar = main_->GetNavigationBar();
  ASSERT_NE(bar, nullptr);
  for (const CRect& place : {CRect(100, 50, 1124, 818), CRect(30, 20, 1254, 1000)}) {
    main_->MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
    kv::PumpUiEvents();
    CRect window, shown;
    main_->GetWindowRect(&window);
    bar->GetWindowRect(&shown);
    EXPECT_EQ(shown.TopLeft(), window.TopLeft()) << "the skin puts it at the window's top-left corner";
    EXPECT_EQ(shown.Size(), CSize(208, 40));
    for (app_mode mode : {APPMODE_SELECT_TYPE, APPMODE_SELECT_TEMPLATE, APPMODE_SELECT_FAMILY, APPMODE_WIZARD,
                          APPMODE_EDIT_PROJECT}) {
      Enter(mode);
      for (int skinId = CMainWnd::kGroupSelType; skinId <= CMainWnd::kGroupEditPicture; ++skinId) {
        CXMLGroupWnd* group = main_->GetGroupWnd(skinId);
        if (!group || !group->IsShown()) continue;
        for (const CXMLGroupWnd::Member& member : group->GetMembers()) {
          if (!member.wnd || !IsWindow(member.wnd->GetSafeHwnd()) || !member.wnd->IsWindowVisible()) continue;
          CRect pane, overlap;
          member.wnd->GetWindowRect(&pane);
          EXPECT_FALSE(overlap.IntersectRect(pane, shown))
              << "mode " << int(mode) << ": covers window " << member.wnd->GetDlgCtrlID();
        }
      }
    }
  }
}

// The editing keys act on the side also while another pane has the keyboard (here the
// album list); an edit field keeps them for its text.
TEST_F(MainWndEditorCommandsTest, TheEditingKeysWorkWhileTheAlbumListHasTheKeyboard) {
  LoadPicturePlugins();
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  CXmlSheet* side = Current()->GetCurrentSheet();
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_TRUE(categ && categ->GetAlbumListBox());
  const CRect before = picture->GetRect();
  CRect moved = before;
  moved.OffsetRect(100, 0);
  ASSERT_TRUE(undo_.Execute(
      std::make_unique<UndoRedo::CPositionCommand>(picture, moved.left, moved.top, moved.right, moved.bottom), true));
  ASSERT_EQ(picture->GetRect(), moved);
  const auto inAlbumList = [&](UINT vk, unsigned mods) {
    categ->GetAlbumListBox()->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), categ->GetAlbumListBox());
    Key(vk, mods);
    kv::PumpUiEvents();
  };
  inAlbumList('Z', kCtrl);
  EXPECT_EQ(picture->GetRect(), before) << "Ctrl+Z";
  inAlbumList('Y', kCtrl);
  EXPECT_EQ(picture->GetRect(), moved) << "Ctrl+Y";
  const size_t objects = side->GetObjectList().size();
  inAlbumList('C', kCtrl);
  inAlbumList('V', kCtrl);
  EXPECT_EQ(side->GetObjectList().size(), objects + 1) << "Ctrl+C, Ctrl+V";
  // The pasted photo is selected: Del asks what to remove, with the photo checked.
  bool asked = false;
  WhenModal([&asked] {
    asked = true;
    if (CDialog* shown = kv::test::ShownModalDialog()) shown->SendMessage(WM_COMMAND, IDOK);
  });
  inAlbumList(VK_DELETE, kNone);
  EXPECT_TRUE(asked) << "Del asks first";
  EXPECT_EQ(side->GetObjectList().size(), objects) << "Del";
  DropModalActions();

  // A text field among the panes keeps the keys for its text.
  kv::MessageRecorder messages;
  bool askedAgain = false;
  WhenModal([&askedAgain] {
    askedAgain = true;
    if (CDialog* shown = kv::test::ShownModalDialog()) shown->SendMessage(WM_COMMAND, IDCANCEL);
  });
  CEdit field;
  ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 120, 20), categ, 4711));
  field.SetFocus();
  ASSERT_EQ(CWnd::GetFocus(), &field);
  const int steps = undo_.GetUndoList().GetCount();
  Key(VK_DELETE);
  Key('Z', kCtrl);
  kv::PumpUiEvents();
  DropModalActions();
  EXPECT_FALSE(askedAgain) << "Del in a text field asked what to remove";
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(undo_.GetUndoList().GetCount(), steps) << "Ctrl+Z in a text field undid a step of the side";
  field.DestroyWindow();
}

// Every tool of the drawing tool table is found by its id once the program's objects
// exist; the ids between and past them name none.
TEST(ProgramObjectsTest, DrawingToolsAreFoundByTheirIds) {
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 19, 20, 21, 22}) {
    CDrawTool* tool = CDrawTool::FindTool(id);
    ASSERT_NE(tool, nullptr) << id;
    EXPECT_EQ(tool->GetId(), id);
  }
  for (int id : {0, 18, 23, 24, 100, -1}) EXPECT_EQ(CDrawTool::FindTool(id), nullptr) << id;
}

// Copy, paste and the paste state use the one format the program registered.
TEST(ProgramObjectsTest, PageObjectClipboardFormatIsOneHandleEverywhere) {
  kv::RegisterAppClipboardFormats();
  const unsigned format = kv::PageObjectClipboardFormat();
  EXPECT_NE(format, 0u);
  EXPECT_EQ(CTemplatesView::GetClipboardFormat(), format);
  EXPECT_NE(kv::LinkClipboardFormat(), format);
}

}  // namespace main_wnd_editor_commands_test
