#pragma once
// The small window that shows what a print job is doing: one line of text and a progress
// bar. Enter does not close it; Esc closes it and marks the job as cancelled.
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

constexpr UINT IDD_PRINT_PROGRESS = 656;
constexpr UINT IDC_PRINT_PROGRESS_BAR = 1335;
constexpr UINT IDC_PRINT_PROGRESS_TEXT = 1336;

class CPrintDlg : public CDialog {
  DECLARE_DYNAMIC(CPrintDlg)

 public:
  CPrintDlg() = default;

  // Shows the text at once.
  void SetText(const std::string& text);
  bool IsCancelled() const { return m_bCancelled; }

  CProgressCtrl m_Progress;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

 private:
  std::string m_strText;
  bool m_bCancelled = false;
};
