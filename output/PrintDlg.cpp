/*
 * Shows a running print job's text and progress bar, and turns Esc into a flag that the job polls
 * between sides.
 */
#include "output/PrintDlg.h"

IMPLEMENT_DYNAMIC(CPrintDlg, CDialog)

namespace {

const DialogTemplate kPrintProgressTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION,
    0,
    0,
    0,
    186,
    55,
    "Druck",
    "MS Sans Serif",
    8,
    {{IDC_PRINT_PROGRESS_BAR, PROGRESS_CLASS, "", 11, 28, 163, 14, WS_VISIBLE},
     {IDC_PRINT_PROGRESS_TEXT, "STATIC", "", 11, 11, 163, 12, SS_LEFT | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kPrintProgressRegistration(IDD_PRINT_PROGRESS, kPrintProgressTemplate);

}  // namespace

void CPrintDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PRINT_PROGRESS_BAR, m_Progress);
  DDX_Text(dx, IDC_PRINT_PROGRESS_TEXT, m_strText);
}

BOOL CPrintDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // One dialog object serves job after job, so the last job's cancellation must not carry over.
  m_bCancelled = false;
  return TRUE;
}

void CPrintDlg::SetText(const std::string& text) {
  m_strText = text;
  if (GetSafeHwnd()) UpdateData(FALSE);
}

void CPrintDlg::OnCancel() {
  // The job ends quietly after the side being printed.
  m_bCancelled = true;
  // Enabled before this window goes, since a disabled window cannot take the activation back.
  if (CWnd* parent = GetParent()) parent->EnableWindow(TRUE);
  CDialog::OnCancel();
}
