#pragma once
// The Word export (dialog 6094 "Word Export"): the front of the project's first page as a
// JPEG picture in a chosen folder, its path left in the settings store under the key a
// document macro reads ("Bilddatei"), and the installation's sample document (named by
// the profile value "WordSampleFile") copied beside it and opened.
#include <string>

#include "output/ProjectExportDlg.h"

class CXmlProject;

constexpr UINT IDD_WORD_EXPORT = 6094;
constexpr char kWordExportKey[] = "Software\\VB and VBA Program Settings\\QX51\\Word-Export";
constexpr char kWordExportPictureValue[] = "Bilddatei";

class CWordExportDlg : public CProjectExportDlg {
 public:
  // The project stays the caller's; without one the dialog ends at once.
  explicit CWordExportDlg(CXmlProject* project, CWnd* parent = nullptr);

  // The copied sample document that was opened; empty when none.
  std::string GetDocument() const { return m_strDocument; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnExport();

  std::string m_strFolder;
  std::string m_strDocument;
};
