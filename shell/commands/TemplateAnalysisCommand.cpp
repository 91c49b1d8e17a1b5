/*
 * Opens the template-analysis windows when their commands arrive. RouteTemplateAnalysisCommand
 * filters the command, sets the selection host and then runs the modal sheet or shows one of two
 * modeless windows. The modeless ones are handed to the project-editing group window, which is
 * first asked for one it already holds, so a repeated command does not build a second.
 */
#include "shell/commands/TemplateAnalysisCommand.h"

#include <memory>

#include "document/ProductServices.h"
#include "shell/app/MainWnd.h"
#include "shell/app/SelectionScreens.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"
#include "templates/analysis/CheckMonthFontDlg.h"
#include "templates/analysis/TemplateResults.h"

namespace kv::shell {

namespace {

// A window project editing keeps is shown again while it exists; one whose window has
// gone is forgotten. True when it was shown.
template <class Window, class Forget>
bool ShowKeptWindow(Window* held, Forget forget) {
  if (!held) return false;
  if (IsWindow(held->GetSafeHwnd())) {
    held->ShowWindow(SW_SHOW);
    return true;
  }
  // The object can outlive its window; the holder drops it here, and the false result tells the
  // caller to build a new one.
  forget();
  return false;
}

void ShowModelessAnalyseSheet(CMainWnd& main) {
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
  if (!group || ShowKeptWindow(group->GetAnalyseSheet(), [group] { group->SetAnalyseSheet(nullptr); })) return;
  auto sheet = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption, &main);
  // If creation fails, the unique_ptr destroys the sheet and the group is left holding nothing.
  if (!sheet->Create(&main)) return;
  group->SetAnalyseSheet(std::move(sheet));
}

void ShowMonthFontCheck(CMainWnd& main) {
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
  if (!group || ShowKeptWindow(group->GetMonthFontDlg(), [group] { group->SetMonthFontDlg(nullptr); })) return;
  auto dialog = std::make_unique<CCheckMonthFontDlg>(&main);
  if (!dialog->Create(IDD_CHECK_MONTH_FONT, &main)) return;
  dialog->ShowWindow(SW_SHOW);
  group->SetMonthFontDlg(std::move(dialog));
}

}  // namespace

bool RouteTemplateAnalysisCommand(CMainWnd* main, UINT id, bool probe) {
  if ((id != kCmdAnalyseTemplatesModal && id != kCmdAnalyseTemplates && id != CMainWnd::kCmdCheckMonths) || !main) return false;
  // Tested before the probe, so outside authoring mode a probe is also told that the command is
  // not taken.
  if (!kv::GetProductServices().IsAuthoringMode()) return false;
  if (probe) return true;
  // A listed template opens in project editing through the selection screens' host.
  kv::templates::analysis::SetSelectionHost(&GetSelectionHost());
  if (id == CMainWnd::kCmdCheckMonths) {
    ShowMonthFontCheck(*main);
    return true;
  }
  if (id == kCmdAnalyseTemplates) {
    ShowModelessAnalyseSheet(*main);
    return true;
  }
  // The modal sheet lives on the stack until it closes and needs no group window to hold it.
  CAnalyseTemplatesPropSheet sheet(CAnalyseTemplatesPropSheet::kCaption, main);
  sheet.DoModal();
  return true;
}

}  // namespace kv::shell
