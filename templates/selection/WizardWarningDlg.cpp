/*
 * Describes the note's dialog in code, registers it under its id and stores the state of its check
 * box as a setting. The constructor passes just that id to CDialog, so the template has to be
 * registered before a dialog is created.
 */
#include "templates/selection/WizardWarningDlg.h"

#include "platform/Settings.h"
#include "platform/ui/Button.h"

IMPLEMENT_DYNAMIC(CWizardWarningDlg, CDialog)

namespace {
// The plain texts share the id -1, since no code here looks them up.
const DialogTemplate kWizardWarningTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    311,
    122,
    "Design-Generator",
    "MS Shell Dlg",
    8,
    {{UINT(-1), "STATIC",
      "Der Modus Master-Vorlage\nSie können sich nun für die angezeigte Vorlage entweder vom Design-Generator\n"
      "Gestaltungsvorschläge berechnen lassen oder Sie laden die Vorlage mit einem\nDoppelklick in den Editiermodus.",
      7, 7, 297, 36, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Wählen Sie dazu links eine Ressource und eine Unterkategorie aus.", 7, 46, 297, 10,
      SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Klicken Sie dann auf \"Varianten erzeugen! \".", 7, 58, 297, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Eine Variante laden Sie mit \"Vorlage bearbeiten\" in den Editiermodus.", 7, 70, 297, 10,
      SS_LEFT | WS_VISIBLE},
     {CWizardWarningDlg::IDC_DONT_SHOW_AGAIN, "BUTTON", "Diese Meldung nicht mehr anzeigen", 7, 101, 180, 10,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "OK", 254, 98, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kWizardWarningRegistration(IDD_WIZARD_WARNING, kWizardWarningTemplate);
}  // namespace

CWizardWarningDlg::CWizardWarningDlg(CWnd* parent) : CDialog(IDD_WIZARD_WARNING, parent) {}

BOOL CWizardWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a click on the check box is handled here; OK and the rest go on to CDialog.
  if (LOWORD(wParam) == IDC_DONT_SHOW_AGAIN && HIWORD(wParam) == BN_CLICKED) {
    OnDontShowAgain();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CWizardWarningDlg::OnDontShowAgain() {
  // Written on every click, not when the note closes.
  auto* box = dynamic_cast<CButton*>(GetDlgItem(IDC_DONT_SHOW_AGAIN));
  // An auto check box has already changed when its click is reported, so GetCheck gives the new
  // state: ticking writes 1, unticking 0. A box that cannot be found counts as unticked.
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", box && box->GetCheck() ? 1 : 0);
}
