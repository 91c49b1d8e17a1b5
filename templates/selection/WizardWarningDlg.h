#pragma once
// "Design-Generator": a note that explains the design generator, with the check box
// "Diese Meldung nicht mehr anzeigen" whose state is written at once as "wizard_warning".
// The wizard pane shows the same introduction as a tip instead.
#include "platform/ui/Dialog.h"

constexpr UINT IDD_WIZARD_WARNING = 802;

class CWizardWarningDlg : public CDialog {
  DECLARE_DYNAMIC(CWizardWarningDlg)

 public:
  enum : UINT { IDC_DONT_SHOW_AGAIN = 1030 };

  explicit CWizardWarningDlg(CWnd* parent = nullptr);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDontShowAgain();
};
