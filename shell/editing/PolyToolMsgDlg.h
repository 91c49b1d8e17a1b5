#pragma once
// The hint shown when the user picks the polygon tool: how a polygon is drawn, with a
// check box that stops the hint. Every way of closing it (its button, Escape, the close
// box) takes the check box into the setting "editprjShowPolyInfo".
#include "platform/ui/Dialog.h"

class CPolyToolMsgDlg : public CDialog {
  DECLARE_DYNAMIC(CPolyToolMsgDlg)

 public:
  static constexpr UINT IDD = 975;
  static constexpr int IDC_DONT_SHOW_AGAIN = 1731;

  explicit CPolyToolMsgDlg(CWnd* parent = nullptr);
  int GetCheck() const { return m_nCheck; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnCancel() override;

 private:
  int m_nCheck = 0;
};
