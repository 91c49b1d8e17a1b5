/*
 * Shows a progress window from a dialog template built in code. The setters store their value and
 * pass it on when the controls exist; OnInitDialog passes on what was stored earlier. StepIt keeps
 * no count, so a step made before the window exists is lost.
 */
#include "ui/ProgressDialog.h"

#include "platform/Paths.h"
#include "platform/ui/Static.h"

IMPLEMENT_DYNAMIC(CProgressDialog, CDialog)

namespace {

const DialogTemplate kProgressTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                       0,
                                       0,
                                       0,
                                       186,
                                       55,
                                       "",
                                       "MS Shell Dlg",
                                       8,
                                       {{IDC_PROGRESS_TEXT, "STATIC", "", 7, 7, 172, 18, SS_LEFT | WS_VISIBLE},
                                        {IDC_PROGRESS_BAR, PROGRESS_CLASS, "", 7, 35, 172, 14, WS_VISIBLE}}};
// Registers the template under its id during static initialisation; the constructor passes just
// that id.
const kv::DialogTemplateRegistration kProgressRegistration(IDD_PROGRESS, kProgressTemplate);

}  // namespace

CProgressDialog::CProgressDialog(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

void CProgressDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROGRESS_BAR, m_Progress);
}

int CProgressDialog::OnCreate(LPCREATESTRUCT cs) {
  if (CDialog::OnCreate(cs) == -1) return -1;
  SetWindowText(kv::AppProduct());
  return 0;
}

BOOL CProgressDialog::OnInitDialog() {
  // The base call comes first because it runs DoDataExchange, which attaches m_Progress to the
  // bar.
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_PROGRESS_TEXT, m_strText);
  m_Progress.SetStep(m_nStep);
  m_Progress.SetRange32(0, m_nUpper);
  return TRUE;
}

void CProgressDialog::SetText(const std::string& text) {
  m_strText = text;
  if (GetSafeHwnd() && GetDlgItem(IDC_PROGRESS_TEXT)) SetDlgItemText(IDC_PROGRESS_TEXT, m_strText);
}

void CProgressDialog::StepIt() {
  if (!m_Progress.GetSafeHwnd()) return;
  m_Progress.StepIt();
  // RDW_UPDATENOW paints the text within this call, so it appears even if the caller is busy and
  // handles no messages.
  if (CWnd* text = GetDlgItem(IDC_PROGRESS_TEXT))
    text->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CProgressDialog::SetRange(int upper) {
  m_nUpper = upper;
  if (GetSafeHwnd() && m_Progress.GetSafeHwnd()) m_Progress.SetRange32(0, m_nUpper);
}

void CProgressDialog::SetStep(int step) {
  m_nStep = step;
  if (GetSafeHwnd() && m_Progress.GetSafeHwnd()) m_Progress.SetStep(m_nStep);
}
