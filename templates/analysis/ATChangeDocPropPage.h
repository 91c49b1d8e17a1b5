#pragma once
// "Search and change doc properties": collects the words of a document property (title,
// subject, author, company, keywords, comments, or all six) over every template of one or
// all project types, lists the words and the templates that hold them, replaces the chosen
// words by a text or by a value made from the template's place in the catalogue, and
// edits the properties of a single template.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "templates/analysis/AnalysisFrame.h"

class CKVCategory;
class CPrjType;
class CXmlProject;

constexpr UINT IDD_AT_CHANGE_DOC_PROP = 6090;

class CATChangeDocPropPage : public CPropertyPage {
  DECLARE_DYNAMIC(CATChangeDocPropPage)

 public:
  enum : UINT {
    IDC_FIELD = 1712,
    IDC_WORDS = 1372,
    IDC_TEMPLATES = 1200,
    IDC_TEMPLATE_COUNT = 1719,
    IDC_EDIT = 1713,
    IDC_BY_TEXT = 1442,
    IDC_BY_FORMULA = 1443,
    IDC_REPLACEMENT = 1718,
    IDC_FORMULA = 1034,
    IDC_NO_DUPLICATES = 1736,
    IDC_REPLACE = 1715,
  };
  static constexpr const char* kEmptyWord = "<Empty string>";

  // A template that holds a word: the walk's place of it and its full path.
  using Template = kv::templates::analysis::WalkItem;
  // The words found (compared with regard to case, so in byte order) with their templates.
  using WordMap = std::map<std::string, std::vector<Template>>;

  CATChangeDocPropPage();

  kv::templates::analysis::AnalysisFrame& Frame() { return frame_; }
  CListCtrl& GetWordList() { return m_words; }
  CListCtrl& GetTemplateList() { return m_templates; }

  // The value a formula gives for a template of the category: 0 its album's name,
  // 1 "type / category / album", 2 "category / album" (both empty without an album),
  // 3 the category's name.
  static std::string FormulaValue(int formula, const CKVCategory& category, const std::string& fullPath);

  // The analysis, the replacement of the selected words and the editing of the selected
  // template, as the buttons run them.
  void Analyse();
  void Replace();
  void EditSelectedTemplate();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  int SelectedField() const;
  void SetReplaceByText(bool byText);
  void FillTemplates();
  void ClearResults();
  void WriteReport(const std::vector<CPrjType*>& types);

  kv::templates::analysis::AnalysisFrame frame_{*this};
  CListCtrl m_words;
  CListCtrl m_templates;
  WordMap m_results;
  // The words of the rows of the word list, in row order (a row's item data is its index).
  std::vector<const WordMap::value_type*> m_rows;
  // The templates listed in the template list, in row order.
  std::vector<Template> m_listed;
};
