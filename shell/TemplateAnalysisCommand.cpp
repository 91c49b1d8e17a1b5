/*
 * Opens the template analysis sheet, modal or modeless, when the program is in authoring mode. The
 * modeless sheet is owned by the project editing pane, so a repeated command shows the existing
 * one again.
 */
#include "shell/TemplateAnalysisCommand.h"

#include <memory>

#include "document/ProductServices.h"
#include "shell/EditTplProjGroupWnd.h"
#include "shell/MainWnd.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"

namespace kv::shell {

namespace {

void ShowModelessAnalyseSheet(CMainWnd& main) {
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
  if (!group) return;
  if (CAnalyseTemplatesPropSheet* held = group->GetAnalyseSheet()) {
    if (IsWindow(held->GetSafeHwnd())) {
      held->ShowWindow(SW_SHOW);
      return;
    }
    // The window is gone but its object is still held; it is dropped before a new sheet is made.
    group->SetAnalyseSheet(nullptr);
  }
  auto sheet = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption, &main);
  // If creation fails, the sheet is deleted here and the pane holds none.
  if (!sheet->Create(&main)) return;
  group->SetAnalyseSheet(std::move(sheet));
}

}  // namespace

bool RouteTemplateAnalysisCommand(CMainWnd* main, UINT id, bool probe) {
  if ((id != kCmdAnalyseTemplatesModal && id != kCmdAnalyseTemplates) || !main) return false;
  if (!kv::GetProductServices().IsAuthoringMode()) return false;
  // A probe only asks whether the command is available, so nothing may open.
  if (probe) return true;
  if (id == kCmdAnalyseTemplates) {
    ShowModelessAnalyseSheet(*main);
    return true;
  }
  CAnalyseTemplatesPropSheet sheet(CAnalyseTemplatesPropSheet::kCaption, main);
  sheet.DoModal();
  return true;
}

}  // namespace kv::shell
