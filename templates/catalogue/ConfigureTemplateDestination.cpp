/*
 * Shows a dialog with two radio buttons and a check box and hands the choice back in two ways: the
 * destination as the dialog's result, the move option in m_nMoveTemplates. OnInitDialog preselects
 * the local path. Since OnOK and OnCancel do nothing, the "Weiter" branch of OnCommand is what
 * ends the dialog.
 */
#include "templates/catalogue/ConfigureTemplateDestination.h"

IMPLEMENT_DYNAMIC(CConfigureTemplateDestination, CDialog)

namespace {
// WS_GROUP on the first radio button and on the check box bounds the radio group, so that choosing
// one path clears the other.
const DialogTemplate kConfigureTplDestinationTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION,
    0,
    0,
    0,
    200,
    92,
    "Vorlagen-Einstellungen",
    "MS Sans Serif",
    8,
    {{UINT(-1), "BUTTON", "Zielpfad der Vorlagen auswählen", 7, 7, 186, 44, BS_GROUPBOX | WS_VISIBLE},
     {IDC_TPL_DEST_LOCAL, "BUTTON", "Lokaler Pfad", 15, 19, 170, 10,
      BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
     {IDC_TPL_DEST_INSTALL, "BUTTON", "Installationspfad", 15, 33, 170, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {IDC_TPL_DEST_MOVE, "BUTTON", "Vorlagen verschieben", 15, 56, 170, 10,
      BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
     {IDC_TPL_DEST_NEXT, "BUTTON", "Weiter", 139, 71, 54, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kConfigureTplDestinationRegistration(IDD_CONFIGURE_TPL_DESTINATION,
                                                                          kConfigureTplDestinationTemplate);
}  // namespace

CConfigureTemplateDestination::CConfigureTemplateDestination(CWnd* parent)
    : CDialog(IDD_CONFIGURE_TPL_DESTINATION, parent) {}

BOOL CConfigureTemplateDestination::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckRadioButton(IDC_TPL_DEST_LOCAL, IDC_TPL_DEST_INSTALL, IDC_TPL_DEST_LOCAL);
  return TRUE;
}

void CConfigureTemplateDestination::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_TPL_DEST_MOVE, m_nMoveTemplates);
}

BOOL CConfigureTemplateDestination::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TPL_DEST_NEXT && HIWORD(wParam) == BN_CLICKED) {
    // Must come before EndDialog: it runs DoDataExchange, which brings the check box into
    // m_nMoveTemplates for the caller.
    UpdateData(TRUE);
    EndDialog(IsDlgButtonChecked(IDC_TPL_DEST_LOCAL) == BST_CHECKED ? kLocalPath : kInstallPath);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
