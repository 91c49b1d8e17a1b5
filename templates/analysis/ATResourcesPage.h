#pragma once
// "Check resources": lists, for the templates of one or every project type, the files and
// fonts they refer to that cannot be found, those that can, or all of them, in a text
// report; with the found ones it can copy every referenced file into one folder, sorted
// by kind, to gather what a set of templates needs. It never changes a template.
#include <string>
#include <vector>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CComboBox;
class CPrjType;

constexpr UINT IDD_AT_RESOURCES = 686;

namespace kv::templates::analysis {

// The kinds of references to album items, in the order the selectors show them.
inline const std::vector<int> kItemReferenceKinds = {6, 11, 7, 0, 3, 1, 2, 8};
constexpr int kFontReferenceKind = 13;
// The report types of a resource check, in selector order.
inline const std::vector<std::string> kResourceReportTypes = {"Invalid resource links", "Valid resource links",
                                                              "All resource links"};

// The font names a template uses, side by side: the faces of its text objects and text
// frames, then every font a month calendar on the side draws with (the calendars live in
// a library of their own, so theirs are found by class name: none where the program has
// no calendars).
void CollectFontNames(const CXmlProject& project, StringList& names);

// "Start Analyze" of a resource check with the report opened: for each paper kind and
// project type of the frame, one walk per kind that `kinds` selects (a warning line for a
// template without a path on the first only). With `copyTo`, the found files of the valid
// links are copied below it, each kind into its own folder.
void RunResourceCheck(AnalysisFrame& frame, const CComboBox* kinds, int reportType, TextReport& report,
                      const std::string& copyTo);
// One walk over the templates of a project type and paper kind for one kind of
// references. False when the user stopped it after a failed copy (the block then has no
// last line).
bool ResourceWalk(AnalysisFrame& frame, const CComboBox* kinds, CPrjType* type, int kind, int resType,
                  bool warnMissing, int reportType, TextReport& report, const std::string& destination);

}  // namespace kv::templates::analysis

class CATResourcesPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATResourcesPage)

 public:
  enum : UINT { IDC_REPORT_TYPE = 1350, IDC_RES_TYPE = 1034, IDC_COPY = 1495, IDC_TO_FOLDER = 1237, IDC_CHOOSE_TO = 1360 };
  enum ReportType { kInvalidLinks, kValidLinks, kAllLinks };

  CATResourcesPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }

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
