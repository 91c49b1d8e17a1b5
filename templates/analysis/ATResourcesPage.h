#pragma once
// "Check resources": lists, for the templates of one or every project type, the files and
// fonts they refer to that cannot be found, those that can, or all of them, in a text
// report; with the found ones it can copy every referenced file into one folder, sorted
// by kind, to gather what a set of templates needs. It never changes a template.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CPrjType;

constexpr UINT IDD_AT_RESOURCES = 686;

class CATResourcesPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATResourcesPage)

 public:
  enum : UINT { IDC_REPORT_TYPE = 1350, IDC_RES_TYPE = 1034, IDC_COPY = 1495, IDC_TO_FOLDER = 1237, IDC_CHOOSE_TO = 1360 };
  enum ReportType { kInvalidLinks, kValidLinks, kAllLinks };

  CATResourcesPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  // One walk over the templates of a project type and paper kind for one resource kind,
  // copying found files below `destination` when the page copies. False when the user
  // stopped it after a failed copy (the block then has no last line).
  bool ResourceWalk(CPrjType* type, int kind, int resType, bool warnMissing, int reportType,
                    kv::templates::analysis::TextReport& report, const std::string& destination);

  std::string m_strToFolder;
  int m_bCopy = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();
  void EnableCopyControls();

  kv::templates::analysis::AnalysisFrame frame_{*this};
};
