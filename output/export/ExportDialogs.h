#pragma once
// The picture and web-page exports of the current project and the link window:
// "Grafik Export" (6052) writes every side as a picture file in a chosen format and
// resolution, "HTML Export" (6051) every side as a JPEG picture with a page "index.htm"
// showing them, both with a progress bar and an offer to open the result; "Link" (627)
// shows a link and copies it to the clipboard.
#include <memory>
#include <string>
#include <vector>

#include "foundation/WebAddress.h"
#include "output/PDFExportDlg.h"
#include "platform/ui/Dialog.h"

class CToolTipCtrl;
class CXmlProject;

constexpr UINT IDD_HTML_EXPORT = 6051;
constexpr UINT IDD_IMAGE_EXPORT = 6052;
constexpr UINT IDD_LINK = 627;
constexpr UINT IDC_EXPORT_72DPI = 1218;
constexpr UINT IDC_EXPORT_150DPI = 1219;
constexpr UINT IDC_EXPORT_300DPI = 1220;
constexpr UINT IDC_EXPORT_BMP = 1223;
constexpr UINT IDC_EXPORT_JPG = 1224;
constexpr UINT IDC_EXPORT_PNG = 1225;
constexpr UINT IDC_EXPORT_GIF = 1226;
constexpr UINT IDC_EXPORT_PCX = 1227;
constexpr UINT IDC_EXPORT_TIFF = 1228;
constexpr UINT IDC_EXPORT_WMF = 1229;
constexpr UINT IDC_EXPORT_72DPI_SIZE = 1570;
constexpr UINT IDC_EXPORT_150DPI_SIZE = 1571;
constexpr UINT IDC_EXPORT_300DPI_SIZE = 1572;
constexpr UINT IDC_EXPORT_SHOW_HTML = 1573;
constexpr UINT IDC_EXPORT_OPEN_FOLDER = 1578;
constexpr UINT IDC_LINK_TEXT = 1234;

constexpr unsigned kIdsHtmlExportDone = 484;
constexpr unsigned kIdsNoExportFolder = 485;
constexpr unsigned kIdsImageExportDone = 486;
// Our own: a second export into the same names, and an export that wrote nothing.
constexpr unsigned kIdsReplaceExported = 31995;
constexpr unsigned kIdsReplaceHtmlExported = 31994;
constexpr unsigned kIdsImageExportFailed = 31996;
constexpr unsigned kIdsCopyLinkTip = 61511;

// The name an export gives the project's files: the base name of the project's own file;
// empty for a project never saved, one made from a template included.
std::string ExportBaseName(const CXmlProject& project);

class CHtmlExportDlg : public CPercentExportDlg {
 public:
  explicit CHtmlExportDlg(CXmlProject* project, CWnd* parent = nullptr);

  // The folder the page goes to (the dialog's target).
  std::string GetFolder() const { return m_strTarget; }

 private:
  void OnBrowse() override;
  void OnExport() override;
  void OnShow() override;
};

class CImageExportDlg : public CProjectExportDlg {
 public:
  // The project stays the caller's; without one the dialog ends at once.
  explicit CImageExportDlg(CXmlProject* project, CWnd* parent = nullptr);

  std::string GetFolder() const { return m_strFolder; }
  // The files the last export wrote.
  const std::vector<std::string>& GetFiles() const { return m_files; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnBrowse();
  void OnExport();
  void OnOpenFolder();

  std::string m_strFolder;
  int m_bIncludeEmpty = 0;
  std::vector<std::string> m_files;
};

class CLinkDialog : public CDialog {
 public:
  explicit CLinkDialog(const std::string& link, CWnd* parent = nullptr);
  ~CLinkDialog() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // "Link kopieren" and Escape copy the link; the window stays open.
  void OnCancel() override;

 private:
  std::string m_strLink;
  std::unique_ptr<CToolTipCtrl> m_pToolTip;
};
