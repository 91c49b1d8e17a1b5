/*
 * Carries out the side and design paper commands of project editing. Each routing function checks
 * the command id and the application mode, answers a probe without side effects, and only then
 * acts. RouteSideCommand goes through the pane's view to ShowSide, which changes the side as an
 * undo step.
 */
#include "shell/editing/SideCommands.h"

#include <memory>

#include "albums/BackgroundItems.h"
#include "albums/ResourceInfoDlg.h"
#include "document/BaseProject.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "undo/SheetCommands.h"
#include "undo/UndoManager.h"

void CTemplatesView::ShowSide(int index) {
  CXmlPage* page = GetCurrentPage();
  // The side already shown needs no undo step, and an index past the last sheet is refused: the
  // back (1) does nothing on a page with one sheet.
  if (!page || !g_pUndoManager || page->GetCurrentSheetIndex() == index || index >= page->GetSheetCount()) return;
  g_pUndoManager->BeginGroup();
  // The deselection joins the group, so one undo brings back both the former side and what was
  // selected on it.
  DeselectAll(false);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CCrtSheetCommand>(page, index));
  g_pUndoManager->EndGroup();
  InvalidateAll(true);
}

namespace kv::shell {

bool RouteSideCommand(UINT id, bool fromCategoryWindow, bool probe) {
  const UINT front = fromCategoryWindow ? CEditTplProjGroupWnd::kSideFront : CEditTplProjGroupWnd::kRadioFront;
  const UINT back = fromCategoryWindow ? CEditTplProjGroupWnd::kSideBack : CEditTplProjGroupWnd::kRadioBack;
  if ((id != front && id != back) || GetCurrentAppMode() != APPMODE_EDIT_PROJECT) return false;
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  CTemplatesView* view = group ? group->GetTemplatesView() : nullptr;
  if (!view) return false;
  if (probe) return true;
  view->ShowSide(id == front ? 0 : 1);
  // The page box and the side buttons follow the side shown.
  group->Refresh();
  return true;
}

bool RouteDesignPaperInfoCommand(CWnd* main, UINT id, bool probe) {
  if (id != CEditTplProjGroupWnd::kDesignPaperInfo || GetCurrentAppMode() != APPMODE_EDIT_PROJECT) return false;
  if (probe) return true;
  const CXmlSheet* side = CTemplatesView::GetCurrentSheet();
  const auto* background = side ? dynamic_cast<const CDrawBackground*>(side->GetBackground()) : nullptr;
  // A side with another kind of background or item opens no dialog, yet the command still counts
  // as handled.
  if (auto* paper = background ? dynamic_cast<CDPBackgroundKVObj*>(background->GetItem()) : nullptr) {
    CResourceInfoDlg dialog(paper, IDD_DESIGN_PAPER_INFO, main);
    dialog.DoModal();
  }
  return true;
}

}  // namespace kv::shell
