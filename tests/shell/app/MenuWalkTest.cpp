// Every menu of the main window in every mode, as the user opens it from its skinned
// menu button: each row that shows enabled does something the user sees when chosen (a
// dialog or message, another mode, another project, a changed view or setting), and the
// rows that show disabled are exactly those of the table below, each waiting for the
// named piece of work or for the state it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "albums/UserMgr.h"
#include "photo/PictureView.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiTest.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/AlignToolWnd.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/settings/WorkspaceModuleSettings.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "tests/shell/support/MainWndFixture.h"
#include "ui/XMLMenuButton.h"

namespace menu_walk_test {

using namespace kv::uitest;

// The situations walked: the mode, whether a project is open and authoring mode.
struct Situation {
  app_mode mode;
  bool project;
  bool authoring;
};

std::ostream& operator<<(std::ostream& out, const Situation& s) {
  return out << "mode " << int(s.mode) << (s.project ? " with project" : " without project")
             << (s.authoring ? ", authoring" : "");
}

// The rows shown disabled and why. Mode 0: every mode that shows the row.
struct Waiting {
  int mode;
  UINT id;
  const char* why;
};
const Waiting kWaiting[] = {
    {APPMODE_SELECT_TYPE, 784, "e-mail: a project type is nothing to mail"},
    {APPMODE_EDIT_PICTURE, 784, "e-mail: picture editing mails nothing"},
    {0, 858, "online update: no update page in the settings"},
    {0, 2006, "cut: offered by the editing view only with a selection"},
    {0, 2004, "undo: nothing to undo"},
    {0, 2005, "redo: nothing to redo"},
    {0, 893, "load workspace: no workspace saved"},
    {0, 895, "delete workspace: no workspace saved"},
};

bool IsWaiting(const Situation& s, UINT id, bool project) {
  // Without a project the editor's switches have nothing to show.
  if (!project && (id == 782 || id == 783 || id == 2008 || id == 2016)) return true;
  // The new card of project editing: unchanged (nothing to save), nothing selected (no
  // photo to edit, nothing to copy) and nothing on the clipboard.
  if (s.mode == APPMODE_EDIT_PROJECT && (id == 3002 || id == 2031 || id == 2010 || id == 2011)) return true;
  // Outside project editing there is nothing to save, copy, paste or delete yet, and
  // the photo effects start from a selected photo of project editing.
  if (s.mode != APPMODE_EDIT_PROJECT && (id == 3002 || id == 2010 || id == 2011)) return true;
  if (s.mode != APPMODE_EDIT_PROJECT && s.mode != APPMODE_EDIT_PICTURE && id == 2031) return true;
  // In picture editing the project's edit commands are off.
  if (s.mode == APPMODE_EDIT_PICTURE && id == 2012) return true;
  for (const Waiting& w : kWaiting)
    if (w.id == id && (w.mode == 0 || w.mode == int(s.mode))) return true;
  return false;
}

constexpr UINT kCmdResetPalettes = 896;

struct Row {
  std::string menu;
  std::string text;
  UINT id = 0;
  bool enabled = false;
};

class MenuWalkTest : public kv::test::MainWndFixture {
 protected:
  CUserMgr users_{nullptr};

  void TearDown() override {
    DropModalActions();
    kv::SetShellRunHandlersForTesting({});
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "");
    MainWndFixture::TearDown();
  }

  void Prepare(const Situation& s) {
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", s.authoring ? "1" : "");
    app_.SetCurrentProject(nullptr);
    undo_.ClearAll();
    Enter(APPMODE_SELECT_TYPE);
    if (s.mode == APPMODE_SELECT_TYPE && !s.project) return;
    ASSERT_NE(ShowCards(), nullptr);
    // Picture editing is entered as the user does: a photo of the card selected, then
    // "Foto-Effekte".
    if (s.mode == APPMODE_EDIT_PICTURE) {
      if (!plugins_) LoadPicturePlugins();
      ASSERT_NE(CardWithPhoto(), nullptr);
      Command(2031);
      ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
      return;
    }
    if (s.project) {
      ASSERT_NE(EditCard(), nullptr);
      Current()->SetModified(false);
    }
    Enter(s.mode);
  }

  // The menu buttons of the pane shown.
  std::vector<CXMLMenuTextButton*> MenuButtons() const {
    std::vector<CXMLMenuTextButton*> buttons;
    for (int skinId = CMainWnd::kGroupSelType; skinId <= CMainWnd::kGroupEditPicture; ++skinId) {
      CXMLGroupWnd* group = main_->GetGroupWnd(skinId);
      if (!group || !group->IsShown()) continue;
      for (const CXMLGroupWnd::Member& member : group->GetMembers())
        if (auto* button = dynamic_cast<CXMLMenuTextButton*>(member.wnd);
            button && IsWindow(button->GetSafeHwnd()) && button->IsWindowVisible())
          buttons.push_back(button);
    }
    return buttons;
  }

  // The rows of a menu as the user sees them open, submenus' rows included.
  static void ReadRows(CMenu& menu, CWnd* target, const std::string& name, std::vector<Row>& rows) {
    UpdateMenuCommandUI(&menu, target, TRUE);
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      const CMenu::Item& item = menu.Items()[size_t(i)];
      const auto* text = (item.flags & MF_OWNERDRAW) && item.data ? reinterpret_cast<const std::string*>(item.data)
                                                                  : &item.text;
      if (item.submenu) {
        target->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.submenu), WPARAM(i));
        ReadRows(*item.submenu, target, name + " > " + *text, rows);
        continue;
      }
      if (item.flags & MF_SEPARATOR || item.id == 0) continue;
      rows.push_back({name, *text, item.id, !(menu.GetMenuState(UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))});
    }
  }

  std::vector<Row> OpenMenu(CXMLMenuTextButton* button) {
    std::vector<Row> rows;
    OpenMenuOfButton(button, [&] {
      if (CMyMenu* popup = button->GetPopupMenu()) ReadRows(*popup, button->GetParent(), button->GetMenuId(), rows);
    });
    // A menu that did not open leaves nothing waiting for a later one.
    DropModalActions();
    return rows;
  }

  // What the user could see change: mode, project, settings, views and windows.
  std::string Snapshot() const {
    std::ostringstream out;
    out << Mode() << '|' << app_.GetCurrentProject() << '|' << (Current() && Current()->IsModified()) << '|'
        << intf_->IsShowGuideObjects() << '|' << int(main_->GetCategoryOption());
    if (CEditProjModuleSettings* settings = intf_->GetEditProjModuleSettings())
      out << '|' << settings->IsGridVisible() << settings->IsDrawToolWndShown() << settings->GetWorkspaceList().size();
    if (auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd())) {
      if (CTemplatesView* view = group->GetTemplatesView()) out << '|' << view->AreRulersShown();
      for (CWnd* tool : {static_cast<CWnd*>(group->GetDrawToolWnd()), static_cast<CWnd*>(group->GetAlignToolWnd())})
        if (tool && IsWindow(tool->GetSafeHwnd())) {
          CRect rect;
          tool->GetWindowRect(&rect);
          out << '|' << rect.left << ',' << rect.top;
        }
    }
    if (auto* pane = dynamic_cast<CEditPictureGroupWnd*>(main_->GetEditPictureGroupWnd()))
      if (CPictureView* view = pane->GetPictureView())
        out << "|picture " << view->IsGridShown() << view->AreRulersShown();
    for (CWnd* w = main_->GetWindow(GW_HWNDFIRST); w; w = w->GetWindow(GW_HWNDNEXT))
      if (w->IsWindowVisible()) {
        CRect rect;
        w->GetWindowRect(&rect);
        out << '|' << w->GetSafeHwnd() << '@' << rect.left << ',' << rect.top;
      }
    return out.str();
  }

  // Chooses the row: true when something the user sees happened.
  bool Choose(CXMLMenuTextButton* button, UINT id) {
    kv::MessageRecorder messages;
    std::vector<std::string> opened;
    kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                         opened.push_back(path);
                                         return kv::kShellStarted;
                                       },
                                       {}});
    bool modal = false;
    std::function<void()> dismiss = [&] {
      modal = true;
      Pump();
      if (AnswerFileDialog(false) || AnswerColorDialog(false)) return;
      CloseMenus();
      CWnd* active = CWnd::GetActiveWindow();
      if (!active || active == main_) return;
      const HWND window = active->GetSafeHwnd();
      active->SendMessage(WM_COMMAND, IDCANCEL, 0);
      Pump();
      // A dialog that wants an entry before it may be cancelled ("Meine Daten" of a new
      // user) is closed with its "Schließen".
      if (IsWindow(window) && CWnd::FromHandle(window)->IsWindowVisible())
        CWnd::FromHandle(window)->SendMessage(WM_COMMAND, IDOK, 0);
    };
    WhenModal(dismiss);
    WhenModal(dismiss);
    // "Paletten Pos. reset" shows only on tool windows the user had moved.
    if (id == kCmdResetPalettes)
      if (auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd()))
        for (CWnd* tool : {static_cast<CWnd*>(group->GetDrawToolWnd()), static_cast<CWnd*>(group->GetAlignToolWnd())})
          if (tool && IsWindow(tool->GetSafeHwnd())) {
            CRect rect;
            tool->GetWindowRect(&rect);
            tool->MoveWindow(rect.left + 40, rect.top + 40, rect.Width(), rect.Height());
          }
    Pump();
    const std::string before = Snapshot();
    button->GetParent()->SendMessage(WM_COMMAND, id, 0);
    Pump();
    DropModalActions();
    kv::SetShellRunHandlersForTesting({});
    return modal || !messages.Texts().empty() || !opened.empty() || Snapshot() != before;
  }

  // Walks every menu of the pane shown in the situation.
  void Walk(const Situation& s) {
    SCOPED_TRACE(::testing::PrintToString(s));
    Prepare(s);
    if (HasFatalFailure()) return;
    std::string baseline = Snapshot();
    const std::vector<CXMLMenuTextButton*> buttons = MenuButtons();
    ASSERT_FALSE(buttons.empty());
    for (size_t b = 0; b < buttons.size(); ++b) {
      if (Snapshot() != baseline) {
        Prepare(s);
        if (HasFatalFailure()) return;
        baseline = Snapshot();
      }
      const std::string menu = buttons[b]->GetMenuId();
      const std::vector<Row> rows = OpenMenu(buttons[b]);
      EXPECT_FALSE(rows.empty()) << menu << " opened no rows";
      for (const Row& row : rows) {
        SCOPED_TRACE(row.menu + ": " + row.text + " (" + std::to_string(row.id) + ")");
        EXPECT_FALSE(row.text.empty()) << "a row without text";
        EXPECT_EQ(row.enabled, !IsWaiting(s, row.id, s.project)) << (row.enabled ? "shows enabled" : "shows disabled");
        // "Beenden" ends the program and the printing rows start printing: the closing
        // and printing tests walk them.
        if (!row.enabled || row.id == CMainWnd::kCmdExit || row.id == 2015 || row.id == 2019) continue;
        // "Löschen" of project editing deletes the selection, which the new card lacks; the
        // editing view's tests delete with it.
        if (s.mode == APPMODE_EDIT_PROJECT && row.id == 2012) continue;
        // Only a row that changed something needs the situation made again.
        if (Snapshot() != baseline) {
          Prepare(s);
          if (HasFatalFailure()) return;
          baseline = Snapshot();
        }
        CXMLMenuTextButton* button = MenuButtons().size() > b ? MenuButtons()[b] : nullptr;
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(Choose(button, row.id)) << "chosen, it does nothing the user sees";
      }
    }
  }
};

// Each situation is a test of its own, and so a process of its own in the test command.
TEST_F(MenuWalkTest, EveryRowOfTheTypeChoiceWithoutAProject) { Walk({APPMODE_SELECT_TYPE, false, false}); }

TEST_F(MenuWalkTest, EveryRowOfTheTemplateChoiceWithoutAProject) { Walk({APPMODE_SELECT_TEMPLATE, false, false}); }

TEST_F(MenuWalkTest, EveryRowOfTheFamilyChoiceWithoutAProject) { Walk({APPMODE_SELECT_FAMILY, false, false}); }

TEST_F(MenuWalkTest, EveryRowOfTheWizardWithoutAProject) { Walk({APPMODE_WIZARD, false, false}); }

TEST_F(MenuWalkTest, EveryRowOfTheTemplateChoiceWithAProject) { Walk({APPMODE_SELECT_TEMPLATE, true, false}); }

TEST_F(MenuWalkTest, EveryRowOfProjectEditing) { Walk({APPMODE_EDIT_PROJECT, true, false}); }

TEST_F(MenuWalkTest, EveryRowOfProjectEditingInAuthoringMode) { Walk({APPMODE_EDIT_PROJECT, true, true}); }

TEST_F(MenuWalkTest, EveryRowOfPictureEditing) { Walk({APPMODE_EDIT_PICTURE, true, false}); }

}  // namespace menu_walk_test
