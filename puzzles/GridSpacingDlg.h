#pragma once
// "Gitternetzabstand": the spacing of the editing grid, in tenths of a millimetre (1 to
// 1000), and the record of a guide line. No command opens the dialog yet.
#include "platform/ui/Dialog.h"

constexpr UINT IDD_GRID_SPACING = 174;
constexpr int IDC_GRID_SPACING = 1234;
constexpr int IDC_GRID_SPACING_SPIN = 1457;

class CGridSpacingDlg : public CDialog {
  DECLARE_DYNAMIC(CGridSpacingDlg)

 public:
  explicit CGridSpacingDlg(int spacing, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  int m_nSpacing;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

class CGuideline : public CObject {
  DECLARE_DYNAMIC(CGuideline)

 public:
  CGuideline() = default;
  ~CGuideline() override = default;
};
