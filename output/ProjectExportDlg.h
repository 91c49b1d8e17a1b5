#pragma once
// The base of the dialogs that export the current project (PDF, web page, pictures, Word):
// the project stays the caller's and may go while the dialog is open, so the dialog keeps
// the project's life token beside its address. Once the project is gone the dialog ends as
// cancelled at its next command or the next time its modal loop idles; no command reaches
// the project after that.
#include <memory>

#include "platform/ui/Dialog.h"

class CXmlProject;

class CProjectExportDlg : public CDialog {
 public:
  // Without a project the dialog ends at once.
  CProjectExportDlg(UINT idd, CXmlProject* project, CWnd* parent);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // True (and the dialog ended, the project forgotten) once the project is gone; for the
  // places that ask a question before they go on with the project.
  bool ProjectGone();

  CXmlProject* m_pProject;

 private:
  std::weak_ptr<const void> m_life;
};
