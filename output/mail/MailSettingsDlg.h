#pragma once
// The outgoing-mail settings: the user's address, the SMTP server and, when the server
// asks for it, account and password. OK writes them (the password into the secret store);
// an account or password left empty while the server asks for a login is refused.
#include <string>

#include "platform/ui/Dialog.h"

constexpr UINT IDD_MAIL_SETTINGS = 6053;
constexpr UINT IDC_MAIL_SENDER = 1235;
constexpr UINT IDC_MAIL_SERVER = 1236;
constexpr UINT IDC_MAIL_AUTH = 1569;
constexpr UINT IDC_MAIL_ACCOUNT = 1237;
constexpr UINT IDC_MAIL_PASSWORD = 1238;
constexpr UINT IDC_MAIL_HELP = 3;

namespace kv::mail {
// Opens the e-mail help file (relative to the program folder); a missing file or a
// missing reader is said.
void OpenMailHelp(const std::string& name);
}  // namespace kv::mail

class CMailSettingsDlg : public CDialog {
 public:
  explicit CMailSettingsDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void EnableLogin();
  void OnHelp();
};

// The older form of the settings: only the sender and the server, kept under the keys
// "EmailAddress" and "Server". Nothing of the program opens it.
class CMailSettings : public CDialog {
 public:
  explicit CMailSettings(CWnd* parent = nullptr);
  std::string m_strEmailAddress;
  std::string m_strServer;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};
