/*
 * Defines the layout of the polygon hint as a dialog template registered under the dialog's IDD,
 * and ties its check box to the user's editing settings. The constructor reads the setting into
 * m_nCheck, data exchange moves m_nCheck to and from the control, and closing writes it back.
 */
#include "shell/editing/PolyToolMsgDlg.h"

#include "shell/app/InterfaceMgr.h"

IMPLEMENT_DYNAMIC(CPolyToolMsgDlg, CDialog)

namespace {

const DialogTemplate kPolyToolMsgTemplate{
    0x80C000C8,
    0,
    0,
    0,
    223,
    66,
    "Wichtiger Hinweis für Polygone",
    "MS Shell Dlg",
    8,
    {{UINT(-1), "STATIC",
      "Um ein Polygon zu erstellen, klicken Sie einmal für jeden Eckpunkt. Wichtig! Das Polygon muss mit einem "
      "Doppelklick geschlossen werden.",
      7, 7, 213, 32, SS_LEFT | WS_VISIBLE},
     {CPolyToolMsgDlg::IDC_DONT_SHOW_AGAIN, "BUTTON", "Diesen Hinweis nicht mehr zeigen", 7, 50, 145, 10,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Schließen", 166, 47, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kPolyToolMsgRegistration(CPolyToolMsgDlg::IDD, kPolyToolMsgTemplate);

CEditProjModuleSettings* PolyHintSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}

}  // namespace

CPolyToolMsgDlg::CPolyToolMsgDlg(CWnd* parent) : CDialog(IDD, parent) {
  const CEditProjModuleSettings* settings = PolyHintSettings();
  const bool show = settings ? settings->GetShowPolyInfo() : CEditProjModuleSettings::GetDefaultShowPolyInfo();
  // The box is the inverse of the setting: a hint that is to be shown gives 0, unchecked. Without
  // settings the built-in default decides.
  m_nCheck = show ? 0 : 1;
}

void CPolyToolMsgDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_DONT_SHOW_AGAIN, m_nCheck);
}

void CPolyToolMsgDlg::OnCancel() {
  // The control has to be read first, or the setting would get the value m_nCheck had before the
  // user clicked.
  UpdateData(TRUE);
  if (CEditProjModuleSettings* settings = PolyHintSettings()) settings->SetShowPolyInfo(m_nCheck == 0);
  CDialog::OnCancel();
}
