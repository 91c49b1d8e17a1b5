#pragma once
// The send-mail sheet: the compose page (recipients, subject, text, text or HTML mail,
// picture size, "Senden") and the preview page. Sending renders every side that is not
// blank as a JPEG picture into a private temporary folder (removed afterwards) and mails
// them as attachments of a text mail or as pictures inside an HTML mail.
#include <string>
#include <vector>

#include "output/mail/MailPreview.h"
#include "platform/ui/PropertySheet.h"

class CXmlProject;

constexpr UINT IDD_SEND_MAIL = 6040;
constexpr UINT IDC_MAIL_TO = 1234;
constexpr UINT IDC_MAIL_CC = 1225;
constexpr UINT IDC_MAIL_SUBJECT = 1235;
constexpr UINT IDC_MAIL_TEXT = 1286;
constexpr UINT IDC_MAIL_KIND_TEXT = 1442;
constexpr UINT IDC_MAIL_KIND_HTML = 1443;
constexpr UINT IDC_MAIL_SEND = 1492;
constexpr UINT IDC_MAIL_OPEN_SETTINGS = 3;
constexpr UINT IDC_MAIL_OPEN_HELP = 4;
constexpr UINT IDC_MAIL_STATUS = 1287;
constexpr UINT IDC_MAIL_PROGRESS = 1283;

class CSendMailPropertyPage : public CPropertyPage {
 public:
  CSendMailPropertyPage();
  void SetProject(CXmlProject* project) { m_pProject = project; }
  int GetScale() const { return m_nScale; }

  // Handlers of the page's buttons (public for the keyboard-free tests).
  void OnSend();
  void OnMailSettings();
  void OnScaleChange();
  void OnPreview();
  void OnHelp();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CSendMailPropertySheet* MailSheet() const;
  void ShowSizeText(int scale);

  std::string m_strTo;
  std::string m_strCc;
  std::string m_strSubject;
  std::string m_strText;
  int m_nScale = 100;
  std::string m_strSize;
  CXmlProject* m_pProject = nullptr;
  bool m_bFilling = false;
};

class CSendMailPropertySheet : public CPropertySheet {
 public:
  explicit CSendMailPropertySheet(CXmlProject* project, CWnd* parent = nullptr);

  int GetImageScale() const { return m_nImageScale; }
  void SetImageScale(int percent) { m_nImageScale = percent; }
  CSendMailPropertyPage& GetSendPage() { return m_sendPage; }
  CMailPreviewPropertyPage& GetPreviewPage() { return m_previewPage; }

 protected:
  BOOL OnInitDialog() override;
  // The sheet has no OK: Enter in a field sends nothing and closes nothing.
  void OnOK() override {}

 private:
  int m_nImageScale = 100;
  CSendMailPropertyPage m_sendPage;
  CMailPreviewPropertyPage m_previewPage;
};

namespace kv::mail {
// The text as HTML: "&", "<" and ">" escaped, each line break "<br>", each blank "&nbsp;".
std::string MailTextToHtml(const std::string& text);
// The Content-IDs of the sides that are not blank, in page and side order: "1234568", ...
std::vector<std::string> MailContentIds(const CXmlProject& project);
// The HTML body: the text, then one picture per Content-ID.
std::string MailHtmlBody(const std::string& text, const std::vector<std::string>& contentIds);
// The progress callback of sending: context1 the progress bar, context2 the status label.
void SendProgressCallback(void* progressBar, void* statusLabel, const std::string& text);
}  // namespace kv::mail
