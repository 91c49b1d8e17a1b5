/*
 * Shows and saves the outgoing-mail settings in two dialogs that share one template and one
 * section of the settings store. The first fills its controls from the store when it opens, keeps
 * the login fields in step with the authentication box, and writes on OK once the login is
 * complete. Its password goes through the secret store instead of the settings. The second holds
 * its values in members, which data exchange moves to and from the controls, and uses keys of its
 * own, so neither dialog sees what the other saved.
 */
#include "output/mail/MailSettingsDlg.h"

#include "foundation/DesktopOpen.h"
#include "output/PrintTexts.h"
#include "output/mail/MailMgr.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/secret/SecretStore.h"
#include "platform/ui/Button.h"

namespace {

// Positions and sizes are in dialog units, not pixels. Controls that the code never addresses
// carry 0xFFFF; the others need the ids from the header, because the dialogs reach them by id
// alone.
const DialogTemplate kMailSettingsTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    236,
    154,
    "E-Mail-Einstellungen",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "E-Mail-Adresse:", 10, 12, 70, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_SENDER, "EDIT", "", 84, 10, 142, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "BUTTON", "SMTP", 6, 30, 224, 96, BS_GROUPBOX | WS_VISIBLE},
     {0xFFFF, "STATIC", "Postausgang:", 14, 46, 66, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_SERVER, "EDIT", "", 84, 44, 138, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_AUTH, "BUTTON", "SMTP-Mail-Server erfordert Authentifizierung", 14, 64, 208, 10,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "Kontoname:", 14, 84, 66, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_ACCOUNT, "EDIT", "", 84, 82, 138, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "Kennwort:", 14, 104, 66, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_PASSWORD, "EDIT", "", 84, 102, 138, 12,
      ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "OK", 68, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 124, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_HELP, "BUTTON", "Hilfe", 180, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
// Registered during static initialisation, so the template is known under its id before a dialog
// is built. Both classes pass this id to CDialog and therefore get the same controls.
const kv::DialogTemplateRegistration kMailSettingsRegistration(IDD_MAIL_SETTINGS, kMailSettingsTemplate);

const char kLoginMissing[] =
    "Bitte geben Sie den Kontonamen und das Kennwort ein, oder schalten Sie die Authentifizierung aus.";

}  // namespace

CMailSettingsDlg::CMailSettingsDlg(CWnd* parent) : CDialog(IDD_MAIL_SETTINGS, parent) {}

// The base call comes first. EnableLogin comes last because it reads the box that the line before
// it has set.
BOOL CMailSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  SetDlgItemText(IDC_MAIL_SENDER, store.GetProfileString(CMailMgr::kSection, "MailSender"));
  SetDlgItemText(IDC_MAIL_SERVER, store.GetProfileString(CMailMgr::kSection, "SMTPServer"));
  SetDlgItemText(IDC_MAIL_ACCOUNT, store.GetProfileString(CMailMgr::kSection, "SMTPAuthAccountName"));
  // Without a stored secret the field starts empty.
  SetDlgItemText(IDC_MAIL_PASSWORD, kv::LoadSecret(CMailMgr::kPasswordSecret).value_or(std::string()));
  // A missing value reads as 0, and a number other than 1 also leaves the box unchecked.
  CheckDlgButton(IDC_MAIL_AUTH, store.GetProfileInt(CMailMgr::kSection, "SMTPAuth", 0) == 1 ? BST_CHECKED : BST_UNCHECKED);
  EnableLogin();
  return TRUE;
}

// Disabled fields keep their text, so switching the box off and on again loses nothing, and OnOK
// still reads both fields.
void CMailSettingsDlg::EnableLogin() {
  const bool on = IsDlgButtonChecked(IDC_MAIL_AUTH) == BST_CHECKED;
  for (UINT id : {IDC_MAIL_ACCOUNT, IDC_MAIL_PASSWORD})
    if (CWnd* edit = GetDlgItem(int(id))) edit->EnableWindow(on);
}

// The box and the help button are handled here; everything else, OK and Cancel included, goes on
// to the base class.
BOOL CMailSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MAIL_AUTH) {
    EnableLogin();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MAIL_HELP) {
    OnHelp();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CMailSettingsDlg::OnOK() {
  const bool auth = IsDlgButtonChecked(IDC_MAIL_AUTH) == BST_CHECKED;
  const std::string account = GetDlgItemText(IDC_MAIL_ACCOUNT), password = GetDlgItemText(IDC_MAIL_PASSWORD);
  // Checked before the first write: a refused login leaves the stored settings untouched and the
  // dialog open. With the box off, both fields may be empty.
  if (auth && (account.empty() || password.empty())) {
    kv::ShowMessage(kLoginMissing, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  store.WriteProfileString(CMailMgr::kSection, "SMTPServer", GetDlgItemText(IDC_MAIL_SERVER));
  store.WriteProfileString(CMailMgr::kSection, "MailSender", GetDlgItemText(IDC_MAIL_SENDER));
  store.WriteProfileInt(CMailMgr::kSection, "SMTPAuth", auth ? 1 : 0);
  store.WriteProfileString(CMailMgr::kSection, "SMTPAuthAccountName", account);
  // Removes a password kept as an ordinary setting, since the secret store is its place now.
  store.DeleteValue(store.ProfileKey(CMailMgr::kSection), "SMTPAuthPassword");
  // Reached with an empty password only when authentication is off; the old secret is then deleted
  // instead of being replaced by an empty one.
  if (password.empty()) kv::ClearSecret(CMailMgr::kPasswordSecret);
  else kv::StoreSecret(CMailMgr::kPasswordSecret, password);
  CDialog::OnOK();
}

void CMailSettingsDlg::OnHelp() {
  kv::mail::OpenMailHelp(kv::SettingsStore::Instance().GetProfileString(CMailMgr::kSection, "EmailHelpFile"));
}

namespace kv::mail {

void OpenMailHelp(const std::string& name) {
  // Without a name the shell would open the program folder itself.
  OpenFileOnDesktop(name.empty() ? std::string() : kv::ProgramFolder().string() + "/" + name, kIdsNoPdfReader);
}

}  // namespace kv::mail

CMailSettings::CMailSettings(CWnd* parent) : CDialog(IDD_MAIL_SETTINGS, parent) {}

void CMailSettings::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_MAIL_SENDER, m_strEmailAddress);
  DDX_Text(dx, IDC_MAIL_SERVER, m_strServer);
}

// The members are loaded before the base call, because that call runs the data exchange that
// copies them into the controls. In the other order the fields would show the members' old values.
BOOL CMailSettings::OnInitDialog() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  m_strServer = store.GetProfileString(CMailMgr::kSection, "Server");
  m_strEmailAddress = store.GetProfileString(CMailMgr::kSection, "EmailAddress");
  return CDialog::OnInitDialog();
}

void CMailSettings::OnOK() {
  // Copies the controls into the members; when the exchange fails, nothing is written and the
  // dialog stays open.
  if (!UpdateData(TRUE)) return;
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  store.WriteProfileString(CMailMgr::kSection, "Server", m_strServer);
  store.WriteProfileString(CMailMgr::kSection, "EmailAddress", m_strEmailAddress);
  EndDialog(IDOK);
}
