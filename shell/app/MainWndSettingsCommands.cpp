/*
 * Carries out or updates the main window's commands for help, about, grid, rulers, guide objects,
 * the draw tool window and stepping through pages or units. RouteWindowCommand is the way in: by
 * message code it answers a probe, runs the command through RunCommand or sets its menu state
 * through UpdateCommand. Both work on the current app mode, the current project and panes looked
 * up afresh on each call, so a missing pane shows up as a null pointer and not as a stale one.
 * FamilyButtonState, OpenHelpFile and OpenDocumentReported stand beside that routing and can be
 * called directly.
 */
#include "shell/app/MainWndSettingsCommands.h"

#include <string>

#include "albums/Occasion.h"
#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/ProductServices.h"
#include "foundation/DesktopOpen.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/app/SelectionScreens.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/settings/WorkspaceModuleSettings.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelectTplView.h"

namespace kv::shell {

namespace {

constexpr unsigned kIdsNoPdfReader = 65494;  // ours: the manual's and the information's (138 is the printout's)
constexpr unsigned kIdsFileNotFound = 31304;
const kv::StringEntry kWindowCommandStrings[] = {
    {kIdsNoPdfReader,
     "Es wurde kein Programm zum Anzeigen von PDF-Dateien gefunden. Bitte installieren Sie einen PDF-Betrachter aus "
     "den Paketen Ihrer Linux-Distribution."},
    {kIdsFileNotFound, "Datei nicht gefunden!"},
};
const kv::StringRegistrar kWindowCommandStringRegistrar(kWindowCommandStrings);

CBaseProject* CurrentProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? app->GetCurrentProject() : nullptr;
}

// Null both when the main window has no such pane and when the pane is of another class, so
// callers test the result before use.
CEditTplProjGroupWnd* EditGroup(const CMainWnd& main) {
  return dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
}

CTemplatesView* EditingView(const CMainWnd& main) {
  CEditTplProjGroupWnd* group = EditGroup(main);
  return group ? group->GetTemplatesView() : nullptr;
}

CEditProjModuleSettings* EditSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}

// The order of the tests matters: the pointer first, then the handle, since a window object can
// outlive its window, and visibility last.
bool IsShown(CWnd* wnd) { return wnd && ::IsWindow(wnd->GetSafeHwnd()) && wnd->IsWindowVisible(); }

// The guide objects' switch, then what shows them paints again.
void ToggleGuideObjects(CMainWnd& main) {
  if (!g_pInterfaceMgr) return;
  g_pInterfaceMgr->SetShowGuideObjects(!g_pInterfaceMgr->IsShowGuideObjects());
  const app_mode mode = GetCurrentAppMode();
  if (mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_SELECT_FAMILY) {
    // The selection screens are brought up to date by running their mode entry again with the mode
    // unchanged.
    OnSelectionModeEntered(main, mode);
  } else if (mode == APPMODE_EDIT_PROJECT) {
    // RDW_UPDATENOW paints the view before the call returns, so it already shows the new switch
    // when the pane is refreshed next.
    if (CTemplatesView* view = EditingView(main)) view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    if (CEditTplProjGroupWnd* group = EditGroup(main)) group->Refresh();
  }
}

// Whether a step back or forward leads anywhere: a page of the project in project
// editing, a sheet unit of the category in template and family selection.
bool CanStep(const CMainWnd& main, int step) {
  const app_mode mode = GetCurrentAppMode();
  if (mode == APPMODE_EDIT_PROJECT) {
    CBaseProject* project = CurrentProject();
    // Without a project the target is -1, which fails the range test before the null project is
    // asked for its page count. With 5 pages, a step of 1 from index 4 gives 5 and is refused, as
    // is -1 from index 0.
    const int target = project ? project->GetCurrentPageIndex() + step : -1;
    return EditGroup(main) && target >= 0 && target < project->GetPageCount();
  }
  if (mode != APPMODE_SELECT_TEMPLATE && mode != APPMODE_SELECT_FAMILY) return false;
  if (mode == APPMODE_SELECT_FAMILY) {
    auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
    if (!family || !family->GetCurrentItem()) return false;
  }
  CKVCategory* category = main.GetCurrentCategory();
  const int target = category ? category->GetCurrentUnitIndex() + step : -1;
  return category && target >= 0 && target < category->GetUnitCount();
}

// One sheet unit back or forward in template and family selection, one page in project
// editing; nothing before the first or past the last.
void StepUnit(CMainWnd& main, int step) {
  // Checks the range itself and does not ask CanStep, so a command that arrives without a prior
  // menu update still cannot leave the valid indexes. Keep the conditions of the two in line, or a
  // button will show enabled and do nothing.
  const app_mode mode = GetCurrentAppMode();
  if (mode == APPMODE_EDIT_PROJECT) {
    CBaseProject* project = CurrentProject();
    CEditTplProjGroupWnd* group = EditGroup(main);
    const int target = project ? project->GetCurrentPageIndex() + step : -1;
    if (group && target >= 0 && target < project->GetPageCount()) group->SetCurrentPage(target);
    return;
  }
  CKVCategory* category = main.GetCurrentCategory();
  if (!category) return;
  const int target = category->GetCurrentUnitIndex() + step;
  if (target < 0 || target >= category->GetUnitCount()) return;
  if (mode == APPMODE_SELECT_TEMPLATE) {
    auto* templates = dynamic_cast<CSelTplGroupWnd*>(main.GetSelTplGroupWnd());
    // Template selection moves by the unit's id, not its index. The id is set first, then the list
    // follows it, then the pane is refreshed.
    const CKVCategory::CUnit* unit = category->GetUnit(target);
    if (!templates || !unit) return;
    templates->SetCurrentUnitId(unit->GetId());
    templates->SelectCurrentUnitInList();
    templates->Refresh();
  } else if (mode == APPMODE_SELECT_FAMILY) {
    auto* family = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
    if (!family || !family->GetCurrentItem()) return;
    // Here the category itself is moved by index before the list and the family pane are told, so
    // both already find the new unit as the current one.
    category->SetCurrentUnitByIndex(target);
    family->SelectCurrentUnitInList();
    family->OnUnitSelected(target);
  }
}

// True means the command belongs here, even if it had nothing to act on: the grid command outside
// project editing does nothing yet counts as handled. False leaves an unknown id to the caller.
bool RunCommand(CMainWnd& main, UINT id) {
  const bool editing = GetCurrentAppMode() == APPMODE_EDIT_PROJECT;
  switch (id) {
    case kCmdAbout: {
      CAboutDlg about(&main);
      about.DoModal();
      return true;
    }
    case kCmdGrid:
      if (CTemplatesView* view = editing ? EditingView(main) : nullptr) view->OnToggleGrid();
      return true;
    case kCmdRulers:
      if (CTemplatesView* view = editing ? EditingView(main) : nullptr) view->ToggleRulers();
      return true;
    case CMainWnd::kCmdShowGuideObjects: ToggleGuideObjects(main); return true;
    case kCmdDrawToolWnd:
      if (CEditProjModuleSettings* settings = EditSettings()) {
        // The setting is switched before the pane is called, because ShowDrawToolWnd is given no
        // state of its own.
        settings->ToggleDrawToolWndShown();
        if (CEditTplProjGroupWnd* group = EditGroup(main)) group->ShowDrawToolWnd();
      }
      return true;
    case kCmdHelp: OpenHelpFile(); return true;
    case kCmdPrevUnit: StepUnit(main, -1); return true;
    case kCmdNextUnit: StepUnit(main, 1); return true;
    default: return false;
  }
}

// The update handlers: enabled with a project (grid and rulers only where the editing
// view shows them); the check marks follow the editing view in project editing.
bool UpdateCommand(CMainWnd& main, UINT id, CCmdUI& cmdUI) {
  const bool editing = GetCurrentAppMode() == APPMODE_EDIT_PROJECT;
  const bool project = CurrentProject() != nullptr;
  // Null outside project editing, so a test of the view also covers the mode.
  CTemplatesView* view = editing ? EditingView(main) : nullptr;
  switch (id) {
    case kCmdGrid: {
      const CEditProjModuleSettings* settings = EditSettings();
      cmdUI.Enable(project && view ? TRUE : FALSE);
      // The grid's check mark comes from the module settings, while that of the rulers is read
      // from the view.
      cmdUI.SetCheck(editing && settings && settings->IsGridVisible() ? 1 : 0);
      return true;
    }
    case kCmdRulers:
      cmdUI.Enable(project && view ? TRUE : FALSE);
      cmdUI.SetCheck(view && view->AreRulersShown() ? 1 : 0);
      return true;
    case kCmdDrawToolWnd: {
      CEditTplProjGroupWnd* group = EditGroup(main);
      cmdUI.Enable(project ? TRUE : FALSE);
      // The mark follows the window's real visibility, not the stored setting, so it is absent
      // while the window is hidden for whatever reason.
      cmdUI.SetCheck(editing && group && IsShown(group->GetDrawToolWnd()) ? 1 : 0);
      return true;
    }
    case kCmdPrevUnit:
    case kCmdNextUnit:
      // Shows enabled only where it leads somewhere.
      cmdUI.Enable(CanStep(main, id == kCmdPrevUnit ? -1 : 1) ? TRUE : FALSE);
      return true;
    default: return false;
  }
}

}  // namespace

// Gives 1 where the chosen family has several templates to show, 0 where it has not or nothing is
// chosen, and -1 where the question does not apply, such as an unsuitable mode or a missing pane.
int FamilyButtonState(const CMainWnd& main, int mode) {
  const bool authoring = kv::GetProductServices().IsAuthoringMode();
  if (mode == APPMODE_SELECT_TEMPLATE) {
    auto* templates = dynamic_cast<CSelTplGroupWnd*>(main.GetSelTplGroupWnd());
    CSelectTplView* view = templates ? templates->GetSelectView() : nullptr;
    if (!view || !view->GetSelectedPreview()) return 0;
    // Authoring mode needs just a selected preview; the object behind it is not looked at.
    if (authoring) return 1;
    CObject* chosen = view->GetSelectedObject();
    if (!chosen) return -1;
    // A family of one template has no family screen to show.
    if (auto* family = dynamic_cast<CXmlTplFamily*>(chosen))
      return family->IsSingleTemplate() || family->GetTemplateCount() == 1 ? 0 : 1;
    // These families are measured by their custom templates alone: 1 gives 0, 2 gives 1.
    if (auto* family = dynamic_cast<COccTplFamily*>(chosen)) return family->GetCustomTemplateCount() > 1 ? 1 : 0;
    return 1;
  }
  // The range test relies on the numeric order of the app modes, so renumbering them changes which
  // ones pass. Authoring mode ends here with -1, unlike in template selection.
  if (mode < APPMODE_SELECT_FAMILY || mode > APPMODE_EDIT_PROJECT || authoring) return -1;
  auto* pane = dynamic_cast<CSelFamilyGroupWnd*>(main.GetSelFamilyGroupWnd());
  if (!pane) return -1;
  CObject* current = pane->GetCurrentItem();
  if (!current) return 0;
  if (auto* family = dynamic_cast<CXmlTplFamily*>(current))
    return !family->IsSingleTemplate() && family->GetTemplateCount() >= 2 ? 1 : 0;
  if (auto* family = dynamic_cast<COccTplFamily*>(current)) return family->GetCustomTemplateCount() >= 2 ? 1 : 0;
  // An object of neither family class gives -1 here, but 1 in template selection.
  return -1;
}

void OpenHelpFile() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  // A missing app object is treated like an empty name and ends in the same message.
  const std::string name = app ? app->GetHelpFile() : std::string();
  // Without a name the program folder itself would open.
  if (name.empty()) {
    kv::ShowMessage(kIdsFileNotFound, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  OpenDocumentReported((kv::ProgramFolder() / name).string());
}

// Hands the path on unchecked, even an empty one, which the category information command passes
// when there is no category. The id names the message about a missing PDF viewer.
void OpenDocumentReported(const std::string& path) { OpenFileOnDesktop(path, kIdsNoPdfReader); }

// A probe only reports whether the id would be taken and changes nothing. Its lists repeat the
// case labels of RunCommand and UpdateCommand, so a new command has to be added in both places.
// The update list is shorter because about, help and the guide objects have no update handler
// here.
bool RouteWindowCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (code == CN_COMMAND) {
    if (probe)
      return id == kCmdAbout || id == kCmdGrid || id == kCmdRulers || id == CMainWnd::kCmdShowGuideObjects ||
             id == kCmdDrawToolWnd || id == kCmdHelp || id == kCmdPrevUnit || id == kCmdNextUnit;
    return RunCommand(main, id);
  }
  if (code != CN_UPDATE_COMMAND_UI) return false;
  if (probe)
    return id == kCmdGrid || id == kCmdRulers || id == kCmdDrawToolWnd || id == kCmdPrevUnit || id == kCmdNextUnit;
  return cmdUI && UpdateCommand(main, id, *cmdUI);
}

}  // namespace kv::shell
