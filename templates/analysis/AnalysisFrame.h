#pragma once
// What every page of the template-analysis sheet shares: the frame of controls (project
// type, paper kind, report file, progress and the names of what is being walked), the walk
// over the catalogue of one project type and paper kind, loading and saving a template,
// and the two report writers (a text file framed by "REPORT START: " and "REPORT END: "
// lines, and a spreadsheet with the sheet "tabela1").
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "platform/ui/Dialog.h"

class CComboBox;
class CGridCtrl;
class CKVCategory;
class CPrjType;
class CXmlProject;
class CXmlTplFamily;

namespace kv::templates::analysis {

// Controls of the frame, the same ids on every page.
enum : UINT {
  IDC_AT_PRJ_TYPE = 1035,
  IDC_AT_KIND = 1357,
  IDC_AT_REPORT = 1234,
  IDC_AT_CHOOSE_REPORT = 1351,
  IDC_AT_START = 1352,
  IDC_AT_PROGRESS = 1353,
  IDC_AT_CATEGORY = 1354,
  IDC_AT_ALBUM = 1355,
  IDC_AT_PROCESSED = 1356,
  IDC_AT_TEMPLATE = 1235,
  IDC_AT_SHOW_REPORT = 1358,
  IDC_AT_PREVIEW = 1453,
};
constexpr unsigned IDS_FOR_DESIGN_PAPER = 31572;
constexpr const char* kAllTypes = "All types";
constexpr const char* kAllResources = "All resources";
constexpr const char* kFinished = "Finished";
constexpr const char* kTextReportFilter = "Text Datei(*.txt)|*.txt||";
constexpr const char* kExportReportFilter =
    "Export file (*.txt,*.xls)|*.txt;*.xls;| Txt Files (*.txt)|*.txt|Excel Files (*.xls)|*.xls||";

// The frame's controls in dialog units below `top`, for a page template: selectors,
// report path with its "..." button, "Start Analyze", progress, the four status fields
// and "Show report". The labels of the two selectors swap where `swapLabels` asks.
std::vector<DialogItem> FrameItems(short top, bool swapLabels);

// A text report: created or truncated when opened; every line reaches the file at once,
// so a run that ends early leaves what it wrote so far.
class TextReport {
 public:
  TextReport() = default;
  ~TextReport() { Close(); }
  TextReport(const TextReport&) = delete;
  TextReport& operator=(const TextReport&) = delete;
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(const std::string& text);
  void Close();

 private:
  std::FILE* file_ = nullptr;
};

// What a spreadsheet of that name is opened with: the sheet "tabela1" for a workbook
// (".xls", ".xlsx"); the default separator for a delimited text.
std::string SpreadsheetSheetArgument(const std::string& path);
// Writes a spreadsheet report anew: the header row, then one row per entry. A name
// ending ".xls" or ".xlsx" becomes a workbook with the sheet "tabela1" (written in the
// newer format: a new ".xls" comes out as "<name>.xlsx"), any other a comma-separated
// text. `written` receives the file's name. False when it cannot be written.
bool WriteSpreadsheetReport(const std::string& path, const std::vector<std::string>& header,
                            const std::vector<std::vector<std::string>>& rows, std::string* written = nullptr);

// The first and the last line of a report block: "REPORT START: " with the fields in
// tab-indented lines, "REPORT END: (" with the fields separated by commas.
std::string ReportStart(const std::vector<std::string>& fields);
std::string ReportEnd(const std::vector<std::string>& fields);

// A resource-kind selector: the kinds of `ids` that the installation has, by their names
// (item data the id), then "All resources" (-1); the first entry selected.
void FillResourceKinds(CComboBox& box, const std::vector<int>& ids);
// The kind ids a run covers: the selected one, or every kind of the list for "All resources".
std::vector<int> SelectedResourceKinds(const CComboBox* box);
// The selector's text of a kind id.
std::string ResourceKindText(const CComboBox* box, int id);

// Where `name` (a reference or relative path as templates hold it, with either separator)
// lands below `folder`: the two joined with a separator and normalised. Empty when the
// result would not lie below the folder ("..", a name that climbs out of it).
std::string PathBelow(const std::string& folder, const std::string& name);
// Copies `source` onto `target`, replacing a file there, or moves it there (a move does
// not replace an existing file), creating the target's folders first ("Failed to create
// folder %s" when that fails, and the transfer is tried all the same). A failed transfer
// asks whether to go on: false when the user answers No.
bool TransferFile(const std::string& source, const std::string& target, bool move);
// The folder picker for a page's copy folders (title string 113), starting at `folder`;
// the chosen path, without a separator at its end, goes into `folder`. False when cancelled.
bool ChooseFolder(CWnd& owner, std::string& folder);

// The pairs typed into two columns of a grid: rows from 1 on, up to the first row with an
// empty text in either column.
void ReadGridPairs(const CGridCtrl& grid, int fromColumn, int toColumn, StringList& from, StringList& to);

// The kinds a run walks: the one chosen, or blank paper and then design paper for 2.
inline std::vector<int> KindsOf(int kind) { return kind == 2 ? std::vector<int>{0, 1} : std::vector<int>{kind}; }

// The texts of the objects placed directly on every side of every page, in order: one
// string per text frame (empty ones too), one per filled table cell. False when none.
bool CollectTexts(const CXmlProject& project, StringList& texts);

// Calls of a walk around each family, for the pages that look at families themselves.
struct FamilyHooks {
  // Before the family's templates, with whether its file could be read; false passes
  // over its templates.
  std::function<bool(CXmlTplFamily&, bool read)> before;
  // After the family's last template.
  std::function<void(CXmlTplFamily&)> after;
};

// One template of the walk.
struct WalkItem {
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  std::string relativePath;  // as the family lists it
  std::string fullPath;      // empty when no file of that name exists
};

// The template loaded as a project of the category; null when it cannot be loaded (the
// loader's message goes to the log, not to the user, in the middle of a run).
std::unique_ptr<CXmlProject> LoadTemplate(const WalkItem& item);
// Saves a changed template: into the user's copy of a shipped file (the shipped file is
// never written) or over the user's own file, each through a complete new file that
// replaces the old one. With `previews` every page is prepared first and new preview
// images are written. False when nothing was written.
bool SaveTemplate(CXmlProject& project, const WalkItem& item, bool previews);

// The frame's values and behaviour; each page holds one and exchanges its strings.
class AnalysisFrame {
 public:
  explicit AnalysisFrame(CDialog& page) : page_(page) {}

  std::string m_strReportPath;
  std::string m_strTemplate;
  std::string m_strCategory;
  std::string m_strAlbum;
  std::string m_strProcessed;
  int m_bPreview = 0;
  // The file kinds "..." offers.
  const char* m_reportFilter = kTextReportFilter;

  // Data exchange of the strings (and of the preview flag when the page has 1453).
  void Exchange(CDataExchange* dx);
  // Fills both selectors and selects their first entries; `allTypesText`, when given,
  // is appended to the project types without a type.
  void FillSelectors(const char* allTypesText);
  // The project types a run walks: the selected one, or all of them for the last entry.
  std::vector<CPrjType*> SelectedPrjTypes() const;
  // 0 blank paper, 1 design paper, 2 both.
  int SelectedKind() const;
  // The kind selector's text for kind 0 or 1.
  std::string KindText(int kind) const;

  // A click on one of the frame's buttons: "..." for a report, "Show report", the
  // preview flag, and "Start Analyze", which calls `start`. False for other controls.
  bool OnClicked(UINT id, const std::function<void()>& start);
  // "...": a save dialog over the report path.
  void ChooseReportFile(const char* extension, const char* filter);
  // "Show report": the desktop opens the report file.
  void ShowReport() const;
  // Shows another report path (the file a spreadsheet was written to).
  void SetReportPath(const std::string& path) { SetStatus(m_strReportPath, IDC_AT_REPORT, path); }
  // Opens the report; shows "Error opening file %s" when it cannot.
  bool OpenReport(TextReport& report) const;
  // The start of "Start Analyze" on a page with a text report: reads the controls; false
  // without a report path or when the report cannot be opened.
  bool BeginRun(TextReport& report);

  // Walks the templates of the type and kind (0 blank, 1 design paper) in catalogue order,
  // counting them in the progress bar and 1356 and naming category and album (unless
  // `quiet`); calls `visit` for each. The page decides what to do with empty paths and
  // shows the path. `hooks`, when given, are called around each family. False when the
  // walk was stopped.
  bool Walk(CPrjType& type, int kind, const std::function<void(const WalkItem&)>& visit, bool quiet = false,
            const FamilyHooks* hooks = nullptr);
  // Ends the running walk after the current template, without its last count.
  void StopWalk() { stopped_ = true; }
  // A walk that changes templates: the report block "REPORT START: " with the fields, one
  // line per template that `change` changed and that was saved, "REPORT END: (...)".
  // Templates without a path are passed over, with a warning line when `warnMissing`;
  // `saved` hears of every template that was changed and saved.
  void ChangeWalk(CPrjType& type, int kind, TextReport& report, const std::vector<std::string>& fields,
                  bool warnMissing, const std::function<bool(CXmlProject&)>& change,
                  const std::function<void(const WalkItem&)>& saved = {});
  // Shows one status text now (template path, "Finished", ...).
  void ShowTemplate(const std::string& text) { SetStatus(m_strTemplate, IDC_AT_TEMPLATE, text); }
  // Saves the changed template and writes `line` to the report, or an error line when it
  // could not be saved. True when it was saved.
  bool SaveAndReport(CXmlProject& project, const WalkItem& item, TextReport& report, const std::string& line);

 private:
  void SetStatus(std::string& member, UINT id, const std::string& text);

  CDialog& page_;
  bool stopped_ = false;
};

}  // namespace kv::templates::analysis
