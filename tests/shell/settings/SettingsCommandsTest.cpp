// The program settings "Einstellungen" with its pages for the user interface, the
// project and picture editors and the author data of new templates, and the workspace
// dialogs and commands of project editing, over the main window of the shipped skin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/MainWndSettingsCommands.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "shell/settings/SetupPropSheet.h"
#include "shell/editing/TemplatesView.h"
#include "shell/settings/WorkspaceDlgs.h"
#include "shell/settings/WorkspaceModuleSettings.h"
#include "templates/catalogue/CreateTplMgr.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelectTplView.h"
#include "tests/shell/support/MainWndFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/undo/UndoTestSupport.h"

namespace settings_commands_test {

using namespace kv::uitest;

// The tests send these ids as plain numbers through the main window, so they must stay equal to
// the ids the window handles.
constexpr UINT kCmdSettings = 776;
constexpr UINT kCmdLoadWorkspace = 893;
constexpr UINT kCmdSaveWorkspace = 894;
constexpr UINT kCmdDeleteWorkspace = 895;

// Waits up to five seconds for a window of the wanted type to become active. On a timeout, or with
// a window of another type in front, it returns null, so callers check the result before using it.
template <class Dialog>
Dialog* Active() {
  WaitFor([] { return dynamic_cast<Dialog*>(CWnd::GetActiveWindow()) != nullptr; }, 5000);
  return dynamic_cast<Dialog*>(CWnd::GetActiveWindow());
}

// Sends the click notification to the page itself and leaves the button's own state alone. A check
// box therefore needs SetCheck before this call. The control must exist, because its handle is
// read without a null check.
void Press(CWnd& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

void SetText(CWnd& dialog, UINT id, const std::string& text) { dialog.GetDlgItem(int(id))->SetWindowText(text); }

CComboBox* List(CWnd& dialog) { return static_cast<CComboBox*>(dialog.GetDlgItem(int(IDC_WORKSPACE_LIST))); }

// The user ends a choice in the drop-down list.
void Choose(CWnd& dialog, int row) {
  // Setting the selection from code sends no notification to the parent, so the dialog learns of
  // the choice through the message sent next.
  List(dialog)->SetCurSel(row);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WORKSPACE_LIST, CBN_SELENDOK), LPARAM(List(dialog)->m_hWnd));
}

std::vector<std::string> Entries(CWnd& dialog) {
  std::vector<std::string> texts;
  for (int i = 0; i < List(dialog)->GetCount(); ++i) texts.push_back(List(dialog)->GetLBText(i));
  return texts;
}

// The handle is tested before visibility because a dialog may already be destroyed while its C++
// object is still there.
bool IsShown(CWnd* wnd) { return wnd && ::IsWindow(wnd->m_hWnd) && wnd->IsWindowVisible(); }

// Takes the place of a menu item or button when a command's state is asked for. Both flags start
// as false, so a command that no handler answers reads as disabled and unchecked.
class EnableRecorder : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check != 0; }
  bool enabled = false;
  bool checked = false;
};

class SettingsCommandsTest : public kv::test::MainWndFixture {
 protected:
  void TearDown() override {
    // A test that stopped early can leave a dialog in front. It is cancelled before the base class
    // tears down the main window, and the main window itself is left out.
    if (CWnd* active = CWnd::GetActiveWindow(); active && active != main_) active->SendMessage(WM_COMMAND, IDCANCEL, 0);
    MainWndFixture::TearDown();
  }
  // Runs a command whose modal window `work` handles; the window is cancelled after
  // `work` unless `work` closed it (and said so in closed_).
  template <class Dialog>
  void RunModal(UINT command, const std::function<void(Dialog&)>& work) {
    // Stays false when the command opens no window or one of another type, and the check at the
    // end then fails. Without it the checks inside `work` could be skipped unnoticed.
    bool seen = false;
    closed_ = false;
    // The action has to be registered before the command is sent, because Command comes back only
    // after the modal window has ended.
    WhenModal([&] {
      Dialog* dialog = Active<Dialog>();
      ASSERT_NE(dialog, nullptr);
      seen = true;
      work(*dialog);
      // After `work` has closed the window, the dialog must not be sent anything more.
      if (!closed_) dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(command);
    EXPECT_TRUE(seen);
  }
  static std::vector<std::string> Tabs(CSetupPropSheet& sheet) {
    std::vector<std::string> tabs;
    for (int i = 0; i < sheet.GetPageCount(); ++i) tabs.push_back(sheet.GetPage(i)->m_strCaption);
    return tabs;
  }
  EnableRecorder State(UINT id) {
    EnableRecorder state;
    state.m_nID = id;
    // Asks over the main window's command routing, so the answer comes from whichever handler is
    // responsible in the current mode.
    static_cast<CWnd*>(main_)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, false);
    return state;
  }
  bool Enabled(UINT id) { return State(id).enabled; }
  // Authoring mode: the profile says so before the object manager reads it.
  void UseAuthoring() {
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "1");
    // The old manager is destroyed before its successor is built, so two of them never exist at
    // the same time. The mode is read from the profile, which is why the value is written first.
    objects_.reset();
    objects_ = std::make_unique<CKVObjMgr>(&kv::SettingsStore::Instance(),
                                           kv::test::BinDir() / "DefaultSettings.ini");
    objects_->LoadResTypes();
    ASSERT_TRUE(objects_->LoadPrjTypes());
    ASSERT_TRUE(objects_->IsAuthoringMode());
  }
  // Presses a button that ends the modal window.
  void Close(CWnd& dialog, UINT id) {
    // Setting the flag keeps RunModal from cancelling afterwards. It is meant for a button that
    // really ends the window: if the dialog refuses and stays open, RunModal will not close it.
    closed_ = true;
    dialog.SendMessage(WM_COMMAND, id, 0);
  }
  bool closed_ = false;
  CEditProjModuleSettings& Workspaces() { return *intf_->GetEditProjModuleSettings(); }
  std::vector<std::string> WorkspaceNames() {
    std::vector<std::string> names;
    for (const auto& ws : Workspaces().GetWorkspaceList()) names.push_back(ws->GetName());
    return names;
  }
};

// ---- "Einstellungen"

TEST_F(SettingsCommandsTest, PagesInTheirOrderAndTheFirstByTheEditorShown) {
  struct Row {
    bool authoring;
    app_mode mode;
    const char* first;
  };
  // The authoring row comes last because UseAuthoring replaces the object manager for the rest of
  // the test. The loop over the two direct entries below relies on that mode still being on.
  const Row rows[] = {{false, APPMODE_SELECT_TEMPLATE, "Twain"},
                      {false, APPMODE_EDIT_PROJECT, "Projekt-Modus"},
                      {true, APPMODE_EDIT_PICTURE, "Bildmodus"}};
  CCreateTplMgr templates;
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.mode));
    if (row.authoring) UseAuthoring();
    intf_->SetAppMode(row.mode);
    std::vector<std::string> tabs;
    std::string first, caption;
    // Captions are copied out while the sheet is open and compared after it has closed.
    RunModal<CSetupPropSheet>(kCmdSettings, [&](CSetupPropSheet& sheet) {
      tabs = Tabs(sheet);
      first = sheet.GetActivePage()->m_strCaption;
      caption = sheet.GetWindowText();
    });
    // The order of the tabs is the same in all three modes and just the page in front changes:
    // index 0 for template selection, 2 for project editing, 4 for picture editing. Authoring mode
    // appends a sixth page.
    std::vector<std::string> expected = {"Twain", "Benutzeroberfläche", "Projekt-Modus", "Kalender", "Bildmodus"};
    if (row.authoring) expected.push_back("Create template");
    EXPECT_EQ(tabs, expected);
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(caption, "Einstellungen");
  }
  // The calendar tools' and the layout editor's own entries keep their page (and the
  // author data in authoring mode).
  for (auto show : {kv::shell::ShowCalendarSettings, kv::shell::ShowEditorSettings}) {
    std::vector<std::string> tabs;
    // These entries are plain functions without a command id, so RunModal cannot be used and the
    // action is registered directly.
    WhenModal([&] {
      CSetupPropSheet* sheet = Active<CSetupPropSheet>();
      ASSERT_NE(sheet, nullptr);
      tabs = Tabs(*sheet);
      sheet->PressButton(PSBTN_CANCEL);
    });
    show(nullptr);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs.back(), "Create template");
  }
}

// The editing view's own settings command (956) opens the sheet with the page of project
// editing only; outside project editing nobody takes it.
TEST_F(SettingsCommandsTest, TheEditorsSettingsCommandShowsTheProjectPageOnly) {
  ASSERT_NE(EditCard(), nullptr);
  std::vector<std::string> tabs;
  std::string caption;
  RunModal<CSetupPropSheet>(956, [&](CSetupPropSheet& sheet) {
    tabs = Tabs(sheet);
    caption = sheet.GetWindowText();
  });
  EXPECT_EQ(tabs, (std::vector<std::string>{"Projekt-Modus"}));
  EXPECT_EQ(caption, "Einstellungen");
  Enter(APPMODE_SELECT_TYPE);
  // Asked through OnCmdMsg because its return value tells whether any handler took the command.
  EXPECT_FALSE(static_cast<CWnd*>(main_)->OnCmdMsg(956, CN_COMMAND, nullptr, true));
}

// The rows sit on both sides of each limit: 0 and 1001 are just outside, 1 and 1000 just inside. A
// refused value brings one message, leaves the sheet open and does not touch the stored spacing.
TEST_F(SettingsCommandsTest, GridSpacingOutsideOneToThousandIsRefused) {
  kv::MessageRecorder messages;
  const struct {
    const char* text;
    int stored;  // -1: refused, the sheet stays open
  } rows[] = {{"0", -1}, {"1001", -1}, {"1", 1}, {"1000", 1000}};
  intf_->SetAppMode(APPMODE_EDIT_PICTURE);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    messages.Clear();
    // Each row starts from 100, a value none of them enters, so a refused row can be told from one
    // that stored its number or kept that of the row before.
    intf_->GetEditPictureModuleSettings()->SetGridSpacing(100);
    bool open = false;
    RunModal<CSetupPropSheet>(kCmdSettings, [&](CSetupPropSheet& sheet) {
      SetText(sheet.GetEditPicturePage(), IDC_SETUP_GRID_SPACING, row.text);
      // OK ends the sheet for an accepted value. For a refused one the flag stays false and
      // RunModal cancels the sheet that is still open.
      closed_ = row.stored >= 0;
      sheet.PressButton(PSBTN_OK);
      open = IsShown(&sheet);
    });
    if (row.stored < 0) EXPECT_TRUE(open);
    EXPECT_EQ(messages.Texts().size(), row.stored < 0 ? 1u : 0u);
    EXPECT_EQ(intf_->GetEditPictureModuleSettings()->GetGridSpacing(), row.stored < 0 ? 100 : row.stored);
  }
}

TEST_F(SettingsCommandsTest, ProjectPageRepaintsOnlyForAGridChangeAndWritesTheUndoStepsAtOnce) {
  ASSERT_NE(EditCard(), nullptr);
  CTemplatesView* view = CTemplatesView::GetCurrent();
  ASSERT_NE(view, nullptr);
  Pump();
  kv::test::Document doc;
  // Six steps labelled by their number, c0 to c5. With the limit lowered to 2 further down, c4 and
  // c5 remain and c4 is the head of the list.
  for (int i = 0; i < 6; ++i) undo_.Execute(std::make_unique<kv::test::TestCommand>(doc, i));
  ASSERT_EQ(undo_.GetUndoCount(), 6u);

  // Unchanged: only the view's own repaint after the sheet; the undo steps are written.
  view->ValidateRect(nullptr);
  // Starts as true so that the check after the sheet passes only if the action ran and found
  // nothing to repaint.
  bool painted = true;
  RunModal<CSetupPropSheet>(kCmdSettings, [&](CSetupPropSheet& sheet) {
    ASSERT_EQ(sheet.GetActivePage(), &sheet.GetEditProjPage());
    // The page is driven by hand in the order a property sheet uses, leaving the page first and
    // applying second. The view is validated in between, so a dirty area found afterwards comes
    // from OnApply alone.
    sheet.GetEditProjPage().OnKillActive();
    view->ValidateRect(nullptr);
    sheet.GetEditProjPage().OnApply();
    CRect dirty;
    painted = view->GetUpdateRect(&dirty) != FALSE;
  });
  EXPECT_FALSE(painted);
  // The fallback of 0 separates a missing entry from the 20 that applying has written, although
  // nothing was changed on the page.
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileInt("Settings", "UndoSteps", 0), 20);

  // Fewer steps drop the oldest at once; a new spacing repaints.
  RunModal<CSetupPropSheet>(kCmdSettings, [&](CSetupPropSheet& sheet) {
    SetText(sheet.GetEditProjPage(), IDC_SETUP_UNDO_STEPS, "2");
    SetText(sheet.GetEditProjPage(), IDC_SETUP_GRID_SPACING, "50");
    sheet.GetEditProjPage().OnKillActive();
    view->ValidateRect(nullptr);
    sheet.GetEditProjPage().OnApply();
    CRect dirty;
    painted = view->GetUpdateRect(&dirty) != FALSE;
    // Checked while the sheet is still open: the surplus steps are gone on applying, not on
    // closing.
    EXPECT_EQ(undo_.GetUndoCount(), 2u);
    EXPECT_EQ(undo_.GetUndoList().GetHead()->GetLabel(), "c4");
  });
  EXPECT_TRUE(painted);
  // RunModal ended the sheet with Cancel, and the values applied before that remain.
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileInt("Settings", "UndoSteps", 0), 2);
  EXPECT_EQ(intf_->GetEditProjModuleSettings()->GetGridSpacing(), 50);
  // The commands were built on the local document, which goes out of scope before the fixture's
  // undo list does.
  undo_.ClearAll();
}

TEST_F(SettingsCommandsTest, InterfacePageWritesTheWizardHintAtOnceAndDefaultsAskFirst) {
  kv::MessageRecorder messages;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", 0);
  intf_->SetAppMode(APPMODE_EDIT_PROJECT);
  int written = -1;
  RunModal<CSetupPropSheet>(kCmdSettings, [&](CSetupPropSheet& sheet) {
    sheet.SetActivePage(&sheet.GetInterfacePage());
    CSetupInterfacePage& page = sheet.GetInterfacePage();
    auto* hint = static_cast<CButton*>(page.GetDlgItem(int(IDC_SETUP_WIZARD_HINT)));
    // The check box shows the reverse of the stored number: a stored 0 appears as checked, and
    // clearing the box writes 1.
    ASSERT_EQ(hint->GetCheck(), 1);
    hint->SetCheck(0);
    Press(page, IDC_SETUP_WIZARD_HINT);
    sheet.PressButton(PSBTN_APPLYNOW);
    // Read before the sheet closes, so the value must have been written by Apply.
    written = kv::SettingsStore::Instance().GetProfileInt("Settings", "wizard_warning", 0);
    // "Standardeinstellungen" of the project page: No keeps, Yes puts the defaults in.
    sheet.SetActivePage(&sheet.GetEditProjPage());
    CSetupEditProjPage& editor = sheet.GetEditProjPage();
    SetText(editor, IDC_SETUP_GRID_SPACING, "70");
    // The answer is queued before the press because the question is asked and answered inside it.
    messages.QueueAnswer(kv::IDNO);
    Press(editor, IDC_SETUP_DEFAULTS);
    EXPECT_EQ(editor.GetDlgItemText(int(IDC_SETUP_GRID_SPACING)), "70");
    messages.QueueAnswer(kv::IDYES);
    Press(editor, IDC_SETUP_DEFAULTS);
    // The default shows in the edit field here. The test does not apply it, and the sheet is
    // cancelled afterwards.
    EXPECT_EQ(editor.GetDlgItemText(int(IDC_SETUP_GRID_SPACING)), "100");
  });
  EXPECT_EQ(written, 1);
  // One question for each press of the defaults button; changing the hint and applying it asked
  // nothing.
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], "Zurück zu den Standardeinstellungen?");
}

// ---- workspaces

TEST_F(SettingsCommandsTest, SavingTrimsTheNameAndAsksBeforeOverwriting) {
  kv::MessageRecorder messages;
  RunModal<CWorkspaceSaveDlg>(kCmdSaveWorkspace, [&](CWorkspaceSaveDlg& dialog) {
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    // A name of blanks counts as empty and keeps OK disabled. The later " Layout " enables it and
    // is stored without its outer blanks.
    SetText(dialog, IDC_WORKSPACE_NAME, "   ");
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    SetText(dialog, IDC_WORKSPACE_NAME, " Layout ");
    EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
    Close(dialog, IDOK);
  });
  EXPECT_EQ(WorkspaceNames(), std::vector<std::string>{"Layout"});
  EXPECT_TRUE(messages.Texts().empty());

  // The same name in other letters: asked; No keeps the dialog, Yes overwrites.
  Workspaces().SetDrawToolPos(CPoint(33, 44));
  RunModal<CWorkspaceSaveDlg>(kCmdSaveWorkspace, [&](CWorkspaceSaveDlg& dialog) {
    SetText(dialog, IDC_WORKSPACE_NAME, "layout");
    messages.QueueAnswer(kv::IDNO);
    // Sent directly and not through Close, because after No the dialog has to stay open for the
    // second try.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsShown(&dialog));
    messages.QueueAnswer(kv::IDYES);
    Close(dialog, IDOK);
  });
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>(
                2, "Der Arbeitsbereich 'layout' ist bereits vorhanden. Möchten Sie diesen überschreiben?"));
  // The question quotes the name as typed, 'layout', while the list keeps the spelling of the
  // first save and gains no second entry.
  EXPECT_EQ(WorkspaceNames(), std::vector<std::string>{"Layout"});
  // Entry 0 holds the position of the draw-tool window. The point was set after the first save, so
  // finding it here proves that the contents were replaced.
  EXPECT_EQ(Workspaces().FindWorkspace("Layout")->GetToolbarRect(0).TopLeft(), CPoint(33, 44));
}

TEST_F(SettingsCommandsTest, DeletingOneOrAllAndTheSeparator) {
  kv::MessageRecorder messages;
  // Without workspaces: load and delete show disabled; the dialog opens on the
  // separator, and only "Alle" deletes.
  EXPECT_FALSE(Enabled(kCmdLoadWorkspace));
  EXPECT_FALSE(Enabled(kCmdDeleteWorkspace));
  // Built directly, since the command that normally opens it is disabled while there are no
  // workspaces.
  CWorkspaceDeleteDlg empty;
  WhenModal([&] {
    CWorkspaceDeleteDlg* dialog = Active<CWorkspaceDeleteDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Entries(*dialog), (std::vector<std::string>{"-----------", "Alle"}));
    EXPECT_EQ(List(*dialog)->GetCurSel(), 0);
    // OK on the separator neither closes the dialog nor asks anything, which is why a single
    // message is expected at the end.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsShown(dialog));
    Choose(*dialog, 1);
    messages.QueueAnswer(kv::IDYES);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
  });
  // The action registered above runs inside this call. Kind 1 is the result for deleting all.
  EXPECT_EQ(empty.DoModal(), IDOK);
  EXPECT_EQ(empty.GetResultKind(), 1);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sollen alle Arbeitsbereiche gelöscht werden?"});

  Workspaces().AddWorkspace("Links");
  Workspaces().AddWorkspace("Rechts");
  EXPECT_TRUE(Enabled(kCmdLoadWorkspace));
  EXPECT_TRUE(Enabled(kCmdDeleteWorkspace));
  messages.Clear();
  RunModal<CWorkspaceDeleteDlg>(kCmdDeleteWorkspace, [&](CWorkspaceDeleteDlg& dialog) {
    EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"Links", "Rechts", "-----------", "Alle"}));
    // Row 2 is the separator here, and choosing it moves the selection to the row above, "Rechts"
    // at index 1. The deletion then applies to that workspace.
    Choose(dialog, 2);
    EXPECT_EQ(List(dialog)->GetCurSel(), 1);
    messages.QueueAnswer(kv::IDYES);
    Close(dialog, IDOK);
  });
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Soll der Arbeitsbereich 'Rechts' gelöscht werden?"});
  EXPECT_EQ(WorkspaceNames(), std::vector<std::string>{"Links"});

  RunModal<CWorkspaceDeleteDlg>(kCmdDeleteWorkspace, [&](CWorkspaceDeleteDlg& dialog) {
    // With one workspace left the rows are "Links", the separator and "Alle", so the same row 2
    // now means deleting all.
    Choose(dialog, 2);
    messages.QueueAnswer(kv::IDYES);
    Close(dialog, IDOK);
  });
  EXPECT_TRUE(WorkspaceNames().empty());
}

TEST_F(SettingsCommandsTest, LoadingMovesTheToolWindowsOfProjectEditing) {
  ASSERT_NE(EditCard(), nullptr);
  Workspaces().SetDrawToolPos(CPoint(40, 60));
  Workspaces().AddWorkspace("Oben");
  // Puts the current positions back to the built-in ones, so that (40, 60) can return only from
  // the stored workspace.
  Workspaces().ResetLayout();
  RunModal<CWorkspaceLoadDlg>(kCmdLoadWorkspace, [&](CWorkspaceLoadDlg& dialog) {
    // The list for loading has neither a separator nor "Alle". No row is chosen before OK, so the
    // dialog opens with the single entry selected.
    EXPECT_EQ(Entries(dialog), std::vector<std::string>{"Oben"});
    Close(dialog, IDOK);
  });
  EXPECT_EQ(Workspaces().GetDrawToolPos(), CPoint(40, 60));
}

// ---- window and help commands

TEST_F(SettingsCommandsTest, HelpOpensTheManualOrSaysWhyNot) {
  kv::MessageRecorder messages;
  std::vector<std::string> opened;
  int result = 0;
  // The replacement opener notes the path and returns the result of the current row. It holds
  // references to locals of this test, so it is removed again after the loop.
  kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                       opened.push_back(path);
                                       return result;
                                     },
                                     {}});
  const struct {
    const char* helpFile;
    int result;
    const char* message;  // null: none
  } rows[] = {{"Handbuch.pdf", kv::kShellStarted, nullptr},
              {"Handbuch.pdf", kv::kShellFileNotFound, "Datei nicht gefunden!"},
              {"Handbuch.pdf", kv::kShellPathNotFound, "Datei nicht gefunden!"},
              {"Handbuch.pdf", kv::kShellNoAssociation, "PDF-Betrachter"},
              // A profile without the value takes the shipped one.
              {"", kv::kShellStarted, nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.helpFile) + " " + std::to_string(row.result));
    kv::SettingsStore::Instance().WriteProfileString("Settings", "HelpFile", row.helpFile);
    // The help file name reaches the application through this reload; writing it to the store is
    // not enough.
    app_.LoadAppSettings();
    messages.Clear();
    opened.clear();
    result = row.result;
    Command(kv::shell::kCmdHelp);
    // The name from the settings is joined to the program folder and the opener is asked exactly
    // once, also in the rows where it fails.
    EXPECT_EQ(opened, std::vector<std::string>{(kv::ProgramFolder() / "Handbuch.pdf").string()});
    // Stops the test on a wrong count, because the next line reads the first message without
    // looking.
    ASSERT_EQ(messages.Texts().size(), row.message ? 1u : 0u);
    if (row.message) EXPECT_NE(messages.Texts()[0].find(row.message), std::string::npos);
  }
  kv::SetShellRunHandlersForTesting({});
  // The shipped settings name the shipped manual.
  EXPECT_TRUE(std::filesystem::is_regular_file(kv::test::BinDir() / "Handbuch.pdf"));
}

// "Hilfe" hands the manual to the desktop's opener and the window goes on at once: with an
// opener that takes its time, "Über" opens its box while the opener still runs, and the
// opener's answer that no program takes the manual is told when it comes.
TEST_F(SettingsCommandsTest, HelpLeavesTheWindowWorkingWhileTheDesktopsOpenerRuns) {
  kv::test::TempDir dir;
  const std::string release = (dir / "weiter").string();
  // The opener refuses once it is let go, or by itself after 8 s.
  const std::filesystem::path opener = dir / "xdg-open";
  // The script looks for the release file up to 80 times with 0.1 s between, which gives the 8 s.
  // Its exit status 3 leads to the same message as a missing association.
  kv::test::WriteFile(opener, "#!/bin/sh\ni=0\nwhile [ ! -e '" + release +
                                  "' ] && [ $i -lt 80 ]; do sleep 0.1; i=$((i+1)); done\nexit 3\n");
  // Without the execute right the search along PATH would pass over the script.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  // Copied before the variable is changed, since the pointer from getenv may not outlive setenv. A
  // missing PATH becomes an empty string.
  const std::string savedPath = path ? path : "";
  // The folder goes in front, so this opener is found before an installed one. The rest of the
  // path stays because the script itself calls sleep.
  setenv("PATH", (dir.Path().string() + ":" + savedPath).c_str(), 1);
  kv::SettingsStore::Instance().WriteProfileString("Settings", "HelpFile", "Handbuch.pdf");
  app_.LoadAppSettings();
  kv::MessageRecorder messages;
  Command(kv::shell::kCmdHelp);
  bool boxWhileAsking = false;
  WhenModal([&] {
    auto* about = Active<CAboutDlg>();
    // True only if the box is open while the opener is still held back and has not been answered
    // for. The release file is written right after this, even if the box is missing, so that the
    // opener can end.
    boxWhileAsking = about && !std::filesystem::exists(release) && messages.Texts().empty();
    kv::test::WriteFile(release, "");
    if (about) about->EndDialog(IDCANCEL);
  });
  Command(kv::shell::kCmdAbout);
  // If no box came up, its action would still be waiting and could run on a later modal window.
  DropModalActions();
  // Restored before the checks, so that a failing assertion cannot leave the changed path to other
  // tests.
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_TRUE(boxWhileAsking) << "\"Über\" waited for the desktop's opener";
  // The opener answers as soon as it is let go, or by itself after 8 s.
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return !messages.Texts().empty(); }, 20000))
      << "the opener's refusal was never told";
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("PDF-Betrachter"), std::string::npos) << messages.Texts()[0];
  EXPECT_NE(messages.Texts()[0].find((kv::ProgramFolder() / "Handbuch.pdf").string()), std::string::npos);
}

TEST_F(SettingsCommandsTest, PagesStepWithinTheProjectAndGridAndRulersShowTheirChecks) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  // Two copies of the first page make three pages, with indexes 0 to 2.
  for (int i = 0; i < 2; ++i) project->AddPage(project->GetPage(0)->Clone(project, nullptr));
  ASSERT_EQ(project->GetPageCount(), 3);
  EXPECT_FALSE(State(kv::shell::kCmdPrevUnit).enabled);
  EXPECT_TRUE(State(kv::shell::kCmdNextUnit).enabled);
  // The command is sent although it shows as disabled: the handler has to keep the limit on its
  // own and stay on page 0.
  Command(kv::shell::kCmdPrevUnit);
  EXPECT_EQ(project->GetCurrentPageIndex(), 0);
  // Two steps for three pages, from index 0 to 2. One more step forward stays at 2, and the step
  // back after it leads to 1.
  for (int i = 1; i < project->GetPageCount(); ++i) Command(kv::shell::kCmdNextUnit);
  EXPECT_EQ(project->GetCurrentPageIndex(), project->GetPageCount() - 1);
  EXPECT_FALSE(State(kv::shell::kCmdNextUnit).enabled);
  Command(kv::shell::kCmdNextUnit);
  EXPECT_EQ(project->GetCurrentPageIndex(), project->GetPageCount() - 1);
  Command(kv::shell::kCmdPrevUnit);
  EXPECT_EQ(project->GetCurrentPageIndex(), project->GetPageCount() - 2);

  for (UINT id : {kv::shell::kCmdGrid, kv::shell::kCmdRulers}) {
    SCOPED_TRACE(id);
    // Compared with the state found at the start and not with a fixed value. The second switch
    // brings that state back for what follows.
    const bool before = State(id).checked;
    EXPECT_TRUE(State(id).enabled);
    Command(id);
    EXPECT_NE(State(id).checked, before);
    Command(id);
    EXPECT_EQ(State(id).checked, before);
  }
  // The draw-tool window follows its switch.
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  const bool shown = State(kv::shell::kCmdDrawToolWnd).checked;
  Command(kv::shell::kCmdDrawToolWnd);
  EXPECT_NE(State(kv::shell::kCmdDrawToolWnd).checked, shown);
  Command(kv::shell::kCmdDrawToolWnd);
  EXPECT_EQ(State(kv::shell::kCmdDrawToolWnd).checked, shown);
  // Without a project neither shows enabled.
  app_.SetCurrentProject(nullptr);
  // The project is taken away before the mode changes, so both commands are then asked with no
  // project to act on.
  Enter(APPMODE_SELECT_TEMPLATE);
  EXPECT_FALSE(State(kv::shell::kCmdGrid).enabled);
  EXPECT_FALSE(State(kv::shell::kCmdRulers).enabled);
}

TEST_F(SettingsCommandsTest, ClosingKeepsWhereTheToolWindowsWere) {
  ASSERT_NE(EditCard(), nullptr);
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  CWnd* tools = group->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  CPoint to(211, 187);
  // The point is given in client coordinates of the main window, while a top-level tool window is
  // placed in screen coordinates. The stored position is compared in client coordinates again, so
  // it does not depend on where the main window stands.
  main_->ClientToScreen(&to);
  // SWP_NOSIZE makes the two zeros for width and height have no effect; the window is just moved.
  tools->SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  main_->SendMessage(WM_CLOSE);
  kv::PumpUiEvents();
  EXPECT_EQ(Workspaces().GetDrawToolPos(), CPoint(211, 187));
}

TEST_F(SettingsCommandsTest, FamilyButtonFollowsTheChosenFamily) {
  CXmlTplFamily* family = ShowCards();
  ASSERT_NE(family, nullptr);
  // A family with several templates shows that the button follows the flag and not the number of
  // templates.
  ASSERT_GE(family->GetTemplateCount(), 2);
  CWnd* button = main_->FindChildById(CMainWnd::kNavFamily);
  ASSERT_NE(button, nullptr);
  for (app_mode mode : {APPMODE_SELECT_TEMPLATE, APPMODE_SELECT_FAMILY}) {
    SCOPED_TRACE(int(mode));
    // The mode is entered only if it is not the current one already.
    if (mode != Mode()) Enter(mode);
    family->SetSingleTemplate(false);
    // The button state is worked out in this call, so it is repeated after each change of the flag
    // or the selection.
    main_->UpdateNavigationButtons();
    EXPECT_TRUE(button->IsWindowEnabled());
    family->SetSingleTemplate(true);
    main_->UpdateNavigationButtons();
    EXPECT_FALSE(button->IsWindowEnabled());
  }
  // With the flag cleared the button would be enabled for a chosen template, so its being off
  // below comes from the empty selection.
  family->SetSingleTemplate(false);
  // Nothing chosen in template selection: off.
  Enter(APPMODE_SELECT_TEMPLATE);
  TemplateView()->SelectItem(nullptr);
  main_->UpdateNavigationButtons();
  EXPECT_FALSE(button->IsWindowEnabled());
}

}  // namespace settings_commands_test
