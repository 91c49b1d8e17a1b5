#pragma once
// "Vorlagen-Einstellungen": where templates go, the local path or the install path, and
// whether they are moved. "Weiter" ends the dialog with kLocalPath or kInstallPath.
#include "platform/ui/Dialog.h"

constexpr UINT IDD_CONFIGURE_TPL_DESTINATION = 545;
constexpr int IDC_TPL_DEST_LOCAL = 1209;
constexpr int IDC_TPL_DEST_INSTALL = 1210;
constexpr int IDC_TPL_DEST_MOVE = 1211;
constexpr int IDC_TPL_DEST_NEXT = 1212;

class CConfigureTemplateDestination : public CDialog {
  DECLARE_DYNAMIC(CConfigureTemplateDestination)

 public:
  static constexpr int kLocalPath = 100;
  static constexpr int kInstallPath = 101;

  explicit CConfigureTemplateDestination(CWnd* parent = nullptr);

  int m_nMoveTemplates = 0;

  BOOL OnInitDialog() override;
  // The keys Enter and Escape do nothing here.
  void OnOK() override {}
  void OnCancel() override {}

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
