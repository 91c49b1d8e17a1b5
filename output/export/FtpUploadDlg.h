#pragma once
// "FTP-Upload": puts exported pictures onto the user's FTP server. The user names the
// server and logs in (the password is asked for each connection and kept nowhere), then
// browses the server's folders, makes and deletes folders, renames by editing a label and
// uploads one of the pictures into the chosen folder. Disconnecting offers the uploaded
// picture's path on the server as its link.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CFtpTreeCtrl;
class CUT_FTPClient;

constexpr UINT IDD_FTP_UPLOAD = 6098;
constexpr UINT IDC_FTP_SERVER = 1001;
constexpr UINT IDC_FTP_PORT = 1002;
constexpr UINT IDC_FTP_USER = 1003;
constexpr UINT IDC_FTP_PASSWORD = 1004;
constexpr UINT IDC_FTP_CONNECT = 1005;
constexpr UINT IDC_FTP_DISCONNECT = 1006;
constexpr UINT IDC_FTP_TREE = 1007;
constexpr UINT IDC_FTP_NEW_FOLDER = 1008;
constexpr UINT IDC_FTP_DELETE = 1009;
constexpr UINT IDC_FTP_UPLOAD = 1010;
constexpr UINT IDC_FTP_PICTURE = 1011;

class CFtpUploadDlg : public CDialog {
 public:
  // `pictures`: the local files the user may upload (full paths).
  explicit CFtpUploadDlg(std::vector<std::string> pictures, CWnd* parent = nullptr);
  ~CFtpUploadDlg() override;

  CFtpTreeCtrl& GetTree() { return *m_pTree; }
  bool IsConnected() const;
  // The link of the picture uploaded last, taken when disconnecting; empty for none.
  const std::string& GetLink() const { return m_strLink; }
  // Whether disconnecting shows the link in its own window (on by default).
  void SetShowLink(bool show) { m_bShowLink = show; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;

 private:
  void OnConnect();
  void Disconnect();
  void OnUpload();
  void Report(int result);
  void EnableConnected(bool connected);

  std::vector<std::string> m_pictures;
  std::unique_ptr<CUT_FTPClient> m_pClient;
  std::unique_ptr<CFtpTreeCtrl> m_pTree;
  std::string m_strLink;
  bool m_bShowLink = true;
};
