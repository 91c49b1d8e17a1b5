#include "shell/app/MainWndEditorCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/Menu.h"
#include "puzzles/DrawSudoku.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainMenus.h"
#include "shell/app/MainWnd.h"
#include "shell/app/MainWndSettingsCommands.h"
#include "shell/app/PavrinoApp.h"
#include "shell/app/SelectionScreens.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelectionHost.h"
#include "ui/ProgressDialog.h"

namespace kv::shell {

namespace {

constexpr unsigned kIdsNoMasterPage = 62015;
constexpr unsigned kIdsNewSudokus = 710;
const kv::StringEntry kEditorCommandStrings[] = {
    {kIdsNoMasterPage, "Es wurde zuvor keine Master-Vorlage gespeichert!"},
    {kIdsNewSudokus, "Neue Sudokus werden generiert. Bitte warten."},
};
const kv::StringRegistrar kEditorCommandStringRegistrar(kEditorCommandStrings);

// The project-editing pane and its layout view; null while they do not exist.
CEditTplProjGroupWnd* EditGroup(const CMainWnd&) { return CEditTplProjGroupWnd::GetCurrent(); }

CTemplatesView* EditingView(const CMainWnd&) {
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  return group ? group->GetTemplatesView() : nullptr;
}

CBaseProject* CurrentProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? app->GetCurrentProject() : nullptr;
}

// The category whose information file 1310 opens, by mode.
CKVCategory* InfoCategory(const CMainWnd& main) {
  switch (GetCurrentAppMode()) {
    case APPMODE_SELECT_TEMPLATE: return main.GetCurrentCategory();
    case APPMODE_SELECT_FAMILY: {
      auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
      return family && family->GetCurrentItem() ? main.GetCurrentCategory() : nullptr;
    }
    case APPMODE_EDIT_PROJECT: {
      CBaseProject* project = CurrentProject();
      return project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
    }
    default: return nullptr;
  }
}

// The family view shows the current family again for the category's current unit and
// the back-side option.
void RefillFamilyView(CMainWnd& main) {
  auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
  if (!family || !family->GetCurrentItem()) return;
  family->Refresh();
  ShowCurrentFamily(main);
  family->Refresh();
}

// 3009 (front) and 3010 (back) on the template screens; `back` the side wanted.
void ChooseSide(CMainWnd& main, bool back) {
  const app_mode mode = GetCurrentAppMode();
  const BYTE wanted = back ? 1 : 0;
  if (main.GetCategoryOption() == wanted) return;
  if (mode == APPMODE_SELECT_TEMPLATE) {
    CKVCategory* category = main.GetCurrentCategory();
    if (!category) return;
    // Only a unit with a back side has one to show.
    const CKVCategory::CUnit* unit = category->GetCurrentUnit();
    if (back && !(unit && unit->IsVerso())) return;
    main.SetCategoryOption(wanted);
    GetSelectionHost().OnAlbumSelectionChanged();
  } else if (mode == APPMODE_SELECT_FAMILY) {
    auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
    if (!family || !family->GetCurrentItem()) return;
    main.SetCategoryOption(wanted);
    RefillFamilyView(main);
  }
}

// 1060: the back-side option toggles on a unit with a back side and is cleared on
// any other.
void ToggleSide(CMainWnd& main) {
  CKVCategory* category = main.GetCurrentCategory();
  if (!category) return;
  const CKVCategory::CUnit* unit = category->GetCurrentUnit();
  main.SetCategoryOption(unit && unit->IsVerso() ? BYTE(main.GetCategoryOption() ? 0 : 1) : BYTE(0));
  GetSelectionHost().OnAlbumSelectionChanged();
}

void ShowMasterPageMenu(CMainWnd& main) {
  CMenu menu;
  if (!menu.LoadMenu(kv::MasterPageMenuId())) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // Marked as the menu of its button, so that authoring mode adds "Check months" to it.
  MENUINFO info{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, CMainWnd::kMenuButtonMaster};
  popup->SetMenuInfo(&info);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 0, 0, &main);
}

bool RunCommand(CMainWnd& main, UINT id) {
  switch (id) {
    case kCmdProperties6:
      if (CEditTplProjGroupWnd* group = EditGroup(main)) group->ShowProperties();
      return true;
    case kCmdCategoryInfo: {
      const CKVCategory* category = InfoCategory(main);
      OpenDocumentReported(category ? category->GetInfoFullPath() : std::string());
      return true;
    }
    case kCmdFrontSide:
    case kCmdBackSide: ChooseSide(main, id == kCmdBackSide); return true;
    case kCmdToggleSide: ToggleSide(main); return true;
    case kCmdMasterPageMenu: ShowMasterPageMenu(main); return true;
    case kCmdMasterPageNone: return true;
    case kCmdNewSudokus:
      if (CBaseProject* project = CurrentProject()) {
        RenewSudokus(*project, &main);
        if (CTemplatesView* view = EditingView(main)) view->Invalidate(TRUE);
      }
      return true;
    default: return false;
  }
}

// Which of this file's commands the mode takes. The side buttons of project editing
// belong to its pane; 904 of the selection screens to theirs.
bool Takes(const CMainWnd& main, UINT id) {
  const app_mode mode = GetCurrentAppMode();
  switch (id) {
    case kCmdProperties6: return mode == APPMODE_EDIT_PROJECT && EditGroup(main);
    case kCmdFrontSide:
    case kCmdBackSide: return mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_SELECT_FAMILY;
    case kCmdCategoryInfo:
    case kCmdToggleSide:
    case kCmdMasterPageMenu:
    case kCmdMasterPageNone: return true;
    case kCmdNewSudokus: return mode == APPMODE_EDIT_PROJECT && CurrentProject();
    default: return false;
  }
}

// The sudokus on every side of a page.
std::vector<CDrawObj*> PageSudokus(CXmlPage* page) {
  std::vector<CDrawObj*> sudokus;
  for (int s = 0; page && s < page->GetSheetCount(); ++s)
    if (CXmlSheet* side = page->GetSheet(s)) side->CollectObjectsOfClass(RUNTIME_CLASS(CDrawSudoku), sudokus);
  return sudokus;
}

// Whether the project holds a sudoku that 2254 could renew.
bool HasSudoku(CBaseProject& project) {
  for (int p = 0; p < project.GetPageCount(); ++p)
    if (!PageSudokus(project.GetPage(p)).empty()) return true;
  return false;
}

// The buttons show enabled only where they act: the side buttons of the template screens
// (the back side only for a unit that has one, and in family selection only with a family
// shown); turning the side where there is a back side or the back side is shown; the
// product's information where its category names a file; new sudokus where the project
// holds one. The master-page menu always opens.
bool IsEnabled(const CMainWnd& main, UINT id) {
  switch (id) {
    case kCmdCategoryInfo: {
      const CKVCategory* category = InfoCategory(main);
      return category && !category->GetInfoFilePath().empty();
    }
    case kCmdNewSudokus: return CurrentProject() && HasSudoku(*CurrentProject());
    case kCmdToggleSide: {
      CKVCategory* category = main.GetCurrentCategory();
      const CKVCategory::CUnit* unit = category ? category->GetCurrentUnit() : nullptr;
      return category && ((unit && unit->IsVerso()) || main.GetCategoryOption() != 0);
    }
    case kCmdFrontSide:
    case kCmdBackSide: break;
    default: return true;
  }
  CKVCategory* category = main.GetCurrentCategory();
  if (!category) return false;
  if (GetCurrentAppMode() == APPMODE_SELECT_FAMILY) {
    auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
    if (!family || !family->GetCurrentItem()) return false;
  }
  const CKVCategory::CUnit* unit = category->GetCurrentUnit();
  return id == kCmdFrontSide || (unit && unit->IsVerso());
}

}  // namespace

int RenewSudokus(CBaseProject& project, CWnd* owner) {
  CProgressDialog progress(owner);
  if (owner) {
    progress.SetRange(std::max(1, project.GetPageCount()));
    progress.SetStep(1);
    if (progress.Create(IDD_PROGRESS, owner)) {
      progress.SetText(kv::LoadString(kIdsNewSudokus));
      progress.ShowWindow(SW_SHOW);
    }
  }
  int renewed = 0;
  for (int p = 0; p < project.GetPageCount(); ++p) {
    for (CDrawObj* object : PageSudokus(project.GetPage(p))) {
      static_cast<CDrawSudoku*>(object)->Regenerate();
      ++renewed;
    }
    if (progress.GetSafeHwnd()) progress.StepIt();
  }
  if (progress.GetSafeHwnd()) progress.DestroyWindow();
  if (renewed) project.SetModified(true);
  return renewed;
}

bool RouteEditorCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!Takes(main, id)) return false;
    if (!probe && cmdUI) cmdUI->Enable(IsEnabled(main, id) ? TRUE : FALSE);
    return true;
  }
  if (code != CN_COMMAND || !Takes(main, id)) return false;
  return probe || RunCommand(main, id);
}

}  // namespace kv::shell

// ---- the master page ------------------------------------------------------------------------

void CMainWnd::SaveMasterPage() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  auto* project = app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr;
  if (!project) return;
  std::unique_ptr<CXmlProject> copy = project->Clone(nullptr);
  if (copy) app->SetMasterProject(copy.release());
}

void CMainWnd::RestoreMasterPage() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  auto* master = app ? dynamic_cast<CXmlProject*>(app->GetMasterProject()) : nullptr;
  if (!master) {
    kv::ShowMessage(kv::shell::kIdsNoMasterPage, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  CTemplatesView* view = kv::shell::EditingView(*this);
  if (view) view->ClearSelection();
  std::unique_ptr<CXmlProject> copy = master->Clone(nullptr);
  if (!copy) return;
  app->SetCurrentProject(copy.release());
  if (view) view->Invalidate(TRUE);
}
