/*
 * Tests the project's life token before each command or idle message and swallows the message once
 * the token has expired.
 */
#include "output/ProjectExportDlg.h"

#include "document/XmlProject.h"

CProjectExportDlg::CProjectExportDlg(UINT idd, CXmlProject* project, CWnd* parent)
    : CDialog(idd, parent), m_pProject(project) {
  // Without a project the token stays empty, which counts as expired, so ProjectGone ends the
  // dialog.
  if (project) m_life = project->LifeToken();
}

LRESULT CProjectExportDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_COMMAND || message == WM_KICKIDLE) && ProjectGone()) return 0;
  return CDialog::WindowProc(message, wParam, lParam);
}

bool CProjectExportDlg::ProjectGone() {
  if (!m_life.expired()) return false;
  m_pProject = nullptr;
  EndDialog(IDCANCEL);
  return true;
}
