/*
 * Runs the book preview modally from the current sheet of a book or newspaper project, and turns
 * the sheet chosen there into a page change and a sheet change that undo as one step.
 */
#include "shell/commands/BookViewerCommand.h"

#include <memory>

#include "document/BaseProject.h"
#include "document/ProjectKinds.h"
#include "document/XmlPage.h"
#include "media/MultipagePrjViewerDlg.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "undo/PlacementCommands.h"
#include "undo/SheetCommands.h"
#include "undo/UndoManager.h"

namespace kv::shell {

bool RouteBookViewerCommand(UINT id, bool probe) {
  if (id != kCmdBookViewer) return false;
  CPavrinoApp* app = CPavrinoApp::Instance();
  CBaseProject* project = app ? app->GetCurrentProject() : nullptr;
  if (!dynamic_cast<CBookProject*>(project) && !dynamic_cast<CNewspaperProject*>(project)) return false;
  if (probe) return true;

  CMultipagePrjViewerDlg dialog(project, nullptr);
  dialog.SetStartSheet(project->GetCurrentSheetIndex());
  // Cancelling still returns true, because the command was taken even though nothing changed.
  if (dialog.DoModal() != IDOK) return true;
  CXmlSheet* sheet = dialog.GetPlayer().GetChosenSheet();
  CXmlPage* page = sheet ? project->FindPageOfSheet(sheet) : nullptr;
  if (!page || !g_pUndoManager) return true;
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  CTemplatesView* view = group ? group->GetTemplatesView() : nullptr;
  // The early returns all lie above this line, so a group once begun is also ended. The page
  // command runs before the sheet command because the sheet index counts within that page.
  g_pUndoManager->BeginGroup();
  if (view) view->DeselectAll(false);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CCrtPageCommand>(project, project->GetPageIndex(page)));
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CCrtSheetCommand>(page, page->GetSheetIndex(sheet)));
  g_pUndoManager->EndGroup();
  if (view) view->Invalidate(TRUE);
  if (group) {
    group->FillPageCombo();
    group->Refresh();
  }
  return true;
}

}  // namespace kv::shell
