#pragma once
// A small modeless window with one line of text and a progress bar, shown while long
// operations run (loading a project, for one). The owner sets step and upper bound,
// creates the window from IDD_PROGRESS, then sets texts and steps the bar as it works.
// Text, step and bound live in members, so they may be set before the window exists.
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

constexpr UINT IDD_PROGRESS = 854;
constexpr UINT IDC_PROGRESS_BAR = 1283;
constexpr UINT IDC_PROGRESS_TEXT = 1440;

class CProgressDialog : public CDialog {
  DECLARE_DYNAMIC(CProgressDialog)

 public:
  explicit CProgressDialog(CWnd* parent = nullptr);

  void SetText(const std::string& text);
  void StepIt();
  void SetRange(int upper);
  void SetStep(int step);

  CProgressCtrl m_Progress;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnInitDialog() override;

 private:
  std::string m_strText;
  // Every owner sets both before creating the window; these are only safe defaults.
  int m_nStep = 1;
  int m_nUpper = 100;
};
