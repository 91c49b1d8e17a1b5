#pragma once
// "Change texts": finds the texts of every template of a project type and paper kind and
// lists them in a spreadsheet (per template, or grouped per text), or replaces texts by
// the pairs of a grid (typed in or loaded from a spreadsheet) and lists the changed
// templates in a text report.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/StringHelpers.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CPrjType;

constexpr UINT IDD_AT_CHANGE_TEXT = 6042;

class CATChangeTextPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATChangeTextPage)

 public:
  enum : UINT {
    IDC_FIND_TEXTS = 1502,
    IDC_REPLACE_TEXTS = 1504,
    IDC_PAIRS = 1291,
    IDC_LOAD_PAIRS = 1359,
    IDC_FULL_TEXT = 1524,
  };
  static constexpr int kPairRows = 21;

  // Texts found by a find run: a key (template path, or the text when grouping) with
  // its strings, in the order the keys were first met.
  class FindResult {
   public:
    StringList& Entry(const std::string& key);
    void Replace(const std::string& key, StringList list) { Entry(key) = std::move(list); }
    const std::vector<std::pair<std::string, StringList>>& Entries() const { return entries_; }

   private:
    std::vector<std::pair<std::string, StringList>> entries_;
    std::unordered_map<std::string, size_t> index_;
  };

  CATChangeTextPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  CGridCtrl& GetPairGrid() { return m_grid; }
  // The pairs of the grid: rows from 1 on, up to the first row with an empty text.
  void ReadPairs(StringList& find, StringList& replace) const;
  // Adds the pairs of a spreadsheet's data rows in front of the grid's rows.
  bool LoadPairs(const std::string& path);

  // The walks of one project type and kind (0 blank, 1 design paper).
  void FindWalk(CPrjType* type, int kind, bool grouped, FindResult& result);
  void ReplaceWalk(CPrjType* type, int kind, kv::templates::analysis::TextReport& report, const StringList& find,
                   const StringList& replace, bool fullText);
  // The rows of the find spreadsheet, its header first.
  static std::vector<std::vector<std::string>> FindRows(const FindResult& result, bool grouped);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  bool IsReplaceMode() const { return IsDlgButtonChecked(IDC_REPLACE_TEXTS) == BST_CHECKED; }
  void SetMode(bool replace);
  void OnStart();
  void OnLoadPairs();

  kv::templates::analysis::AnalysisFrame frame_{*this};
  CGridCtrl m_grid;
  bool m_bFullText = false;
};
