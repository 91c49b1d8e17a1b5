#pragma once
// The Word export (dialog 6094 "Word Export"): the front of the project's first page as a
// JPEG picture in a chosen folder, handed to the user's word processor through the
// desktop: the installation's sample document (named by the profile value
// "WordSampleFile") copied beside the picture and opened, or without one the picture
// itself. When nothing opens it, the user is told where the picture is.
#include <string>

#include "output/ProjectExportDlg.h"

class CXmlProject;

constexpr UINT IDD_WORD_EXPORT = 6094;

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
