#pragma once
// "Change font for text objects": replaces font face names by the pairs of a grid in the
// text-bearing objects of one kind (or all of them) in every template of a project type
// and paper kind, saves the changed templates and lists them in a report and a grid, from
// which a template's document properties are edited or the template is opened.
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CPrjType;
struct CRuntimeClass;

constexpr UINT IDD_AT_CHANGE_FONT = 6096;

class CATChangeFontPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATChangeFontPage)

 public:
  enum : UINT {
    IDC_OBJECT_TYPE = 1738,
    IDC_PAIRS = 1737,
    IDC_CLEAR = 1452,
    IDC_RESULTS = 1739,
    IDC_VIEW_PROPERTIES = 1740,
    IDC_EDIT_TEMPLATE = 1741,
  };
  static constexpr int kPairRows = 10;
  static constexpr int kResultRows = 50;
  // A face name holds at most this many bytes.
  static constexpr size_t kMaxFaceName = 31;

  CATChangeFontPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  CGridCtrl& GetPairGrid() { return m_pairs; }
  CGridCtrl& GetResultGrid() { return m_results; }
  // The pairs of the grid up to the first incomplete row; replacements cut to a face
  // name's length at a character boundary.
  void ReadPairs(StringList& from, StringList& to) const;
  // The object classes the selected object type stands for (the six for "All types").
  std::vector<const CRuntimeClass*> SelectedClasses() const;
  // One run over the templates of the type and kind (0 blank, 1 design paper).
  void Run(CPrjType& type, int kind, kv::templates::analysis::TextReport& report, const StringList& from,
           const StringList& to, const std::vector<const CRuntimeClass*>& classes);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnStart();
  void OnClearPairs();

  kv::templates::analysis::AnalysisFrame frame_{*this};
  CGridCtrl m_pairs;
  CGridCtrl m_results;
};
