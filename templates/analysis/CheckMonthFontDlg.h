#pragma once
// "Check months": finds the calendar templates whose month matrices show special days in a
// larger font than normal days, lists them, and can set the sizes equal and save the
// templates (into the user's copies). A modeless window of project editing; "Close" hides
// it with its last results.
#include "platform/ui/Dialog.h"
#include "platform/ui/GridCtrl.h"
#include "templates/analysis/AnalysisFrame.h"

constexpr UINT IDD_CHECK_MONTH_FONT = 6101;

class CCheckMonthFontDlg : public CDialog {
  DECLARE_DYNAMIC(CCheckMonthFontDlg)

 public:
  enum : UINT { IDC_RESULTS = 1739, IDC_EDIT_TEMPLATE = 1741, IDC_REPAIR = 1748 };
  static constexpr int kCalendarPrjTypeId = 12;
  static constexpr int kResultRows = 300;

  explicit CCheckMonthFontDlg(CWnd* parent = nullptr);

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  CGridCtrl& GetResultGrid() { return m_results; }
  // "Start Analyze": the blank-paper calendar templates.
  void Run();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  kv::templates::analysis::AnalysisFrame frame_{*this};
  CGridCtrl m_results;
};
