#pragma once
// "Change path for resources": rewrites the paths by which the templates of a project type
// refer to album items (photos, cliparts, backgrounds, ...), by pairs of a path text and
// its replacement, and lists the changed templates in a text report. It can fill the pairs
// with the referenced files that are missing and with replacement files chosen from disk.
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CPrjType;
class CResType;

constexpr UINT IDD_AT_CHANGE_PATH = 6034;

class CATChangePathPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATChangePathPage)

 public:
  enum : UINT {
    IDC_RES_TYPE = 1034,
    IDC_PAIRS = 1291,
    IDC_CLEAR_GRID = 1454,
    IDC_LOAD_INVALID = 1450,
    IDC_BROWSE_NEW = 1451,
  };
  static constexpr int kPairRows = 101;
  static constexpr int kFromColumn = 1;
  static constexpr int kToColumn = 2;

  CATChangePathPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  CGridCtrl& GetPairGrid() { return m_grid; }
  // The pairs of the grid in lower case: rows from 1 on, up to the first row with an
  // empty text.
  void ReadPairs(StringList& from, StringList& to) const;
  // The resource type ids a run covers: the selected one, or every entry for "All resources".
  std::vector<int> SelectedResTypes() const;
  // One pass over the templates of a project type and kind for one resource type.
  void ChangeWalk(CPrjType* type, int kind, int resType, bool firstPass, kv::templates::analysis::TextReport& report,
                  const StringList& from, const StringList& to);
  // "Load invalid files": the referenced files of the selected kinds and types that do not
  // exist, sorted, into the first column of the pairs.
  void LoadInvalidFiles();
  // Puts the chosen files, relative to the type's data folder, into "Replace with" from
  // the first empty cell on. Refused with a message when the first file lies outside it.
  bool AddReplacementFiles(const CResType& type, const std::vector<std::string>& files);
  void ClearGrid();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();
  void OnBrowse();
  std::string ResTypeText(int resType) const;

  kv::templates::analysis::AnalysisFrame frame_{*this};
  CGridCtrl m_grid;
};
