#pragma once
// "Check resources" as a dialog of its own: the resource check of the analysis sheet for
// one project type, without fonts and without copying. Nothing in the program opens it.
#include "platform/ui/Dialog.h"
#include "templates/analysis/AnalysisFrame.h"

class CAnalyseTemplateDlg : public CDialog {
  DECLARE_DYNAMIC(CAnalyseTemplateDlg)

 public:
  enum : UINT { IDC_REPORT_TYPE = 1350, IDC_RES_TYPE = 1034 };

  explicit CAnalyseTemplateDlg(CWnd* parent = nullptr);

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();

  kv::templates::analysis::AnalysisFrame frame_{*this};
};
