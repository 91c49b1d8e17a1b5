/*
 * Runs the resource check in a modal dialog around the shared analysis frame. OnInitDialog fills
 * the selectors, OnCommand passes the frame's choose and start buttons on, and OnStart opens the
 * report and hands everything to RunResourceCheck. The dialog itself keeps no state beyond the
 * frame's.
 */
#include "templates/analysis/AnalyseTemplateDlg.h"

#include "platform/ui/ComboBox.h"
#include "templates/analysis/ATResourcesPage.h"

IMPLEMENT_DYNAMIC(CAnalyseTemplateDlg, CDialog)

namespace kvta = kv::templates::analysis;

namespace {

const DialogTemplate& AnalyseTemplateDialogTemplate() {
  static const DialogTemplate dialog = [] {
    DialogTemplate t{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                     0,
                     0,
                     0,
                     337,
                     216,
                     "Check resources",
                     "MS Sans Serif",
                     8,
                     kvta::FrameItems(7, false)};
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    // Placed from 156 on, below the shared controls that FrameItems lays out from 7.
    t.items.insert(t.items.end(),
                   {{UINT(-1), "STATIC", "Report type", 7, 158, 106, 8, SS_LEFT | WS_VISIBLE},
                    {CAnalyseTemplateDlg::IDC_REPORT_TYPE, "COMBOBOX", "", 116, 156, 160, 60, list},
                    {UINT(-1), "STATIC", "Resource type", 7, 174, 106, 8, SS_LEFT | WS_VISIBLE},
                    {CAnalyseTemplateDlg::IDC_RES_TYPE, "COMBOBOX", "", 116, 172, 160, 120, list},
                    {IDCANCEL, "BUTTON", "Close", 260, 195, 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}});
    return t;
  }();
  return dialog;
}

}  // namespace

CAnalyseTemplateDlg::CAnalyseTemplateDlg(CWnd* parent) : CDialog(&AnalyseTemplateDialogTemplate(), parent) {}

// The two selectors of the dialog are not exchanged; OnStart reads them straight from the
// controls.
void CAnalyseTemplateDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  frame_.Exchange(dx);
}

BOOL CAnalyseTemplateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE))) {
    // The index in this list is the report type that OnStart passes on, so the texts must be added
    // in their given order.
    for (const std::string& text : kvta::kResourceReportTypes) reports->AddString(text);
    reports->SetCurSel(0);
  }
  if (auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE)))
    kvta::FillResourceKinds(*kinds, kvta::kItemReferenceKinds);
  frame_.FillSelectors(nullptr);
  // Comes last, to show the frame's fields once the selectors are filled.
  UpdateData(FALSE);
  return TRUE;
}

BOOL CAnalyseTemplateDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) switch (LOWORD(wParam)) {
      case kvta::IDC_AT_CHOOSE_REPORT:
      case kvta::IDC_AT_START:
        // The frame calls the lambda for the start button only; choosing a report file it handles
        // alone.
        frame_.OnClicked(LOWORD(wParam), [this] { OnStart(); });
        return TRUE;
      default:
        break;
    }
  return CDialog::OnCommand(wParam, lParam);
}

void CAnalyseTemplateDlg::OnStart() {
  kvta::TextReport report;
  if (!frame_.BeginRun(report)) return;
  auto* reports = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPORT_TYPE));
  const int reportType = reports ? reports->GetCurSel() : -1;
  // Without a selected report type nothing is checked. The empty last argument is the copy folder,
  // so no file is copied.
  if (reportType >= 0)
    kvta::RunResourceCheck(frame_, dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE)), reportType, report, {});
}
