#pragma once
// The outgoing-mail settings: the user's address, the SMTP server and, when the server
// asks for it, account and password. OK writes them (the password into the secret store);
// an account or password left empty while the server asks for a login is refused.
#include "platform/ui/Dialog.h"

constexpr UINT IDD_MAIL_SETTINGS = 6053;
constexpr UINT IDC_MAIL_SENDER = 1235;
constexpr UINT IDC_MAIL_SERVER = 1236;
constexpr UINT IDC_MAIL_AUTH = 1569;
constexpr UINT IDC_MAIL_ACCOUNT = 1237;
constexpr UINT IDC_MAIL_PASSWORD = 1238;
constexpr UINT IDC_MAIL_HELP = 3;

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
