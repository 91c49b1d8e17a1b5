#pragma once
// "Suche": searches the templates of a project type, and on request the project files of
// a folder, for a text in their document properties, in the texts of their objects or in
// the paths of the resources they use, and lists the files that hold it. From the list a
// file opens in the editor or shows its document properties. The search runs inside the
// start button's handler and keeps the dialog usable between files; the same button or
// closing the dialog stops it.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/XmlProject.h"
#include "platform/ui/Dialog.h"

class CKVCategory;
class CPrjType;

constexpr UINT IDD_SEARCH = 907;

class CSearchDialog : public CDialog {
  DECLARE_DYNAMIC(CSearchDialog)

 public:
  enum : UINT {
    IDC_SEARCH_TEXT = 1248,
    IDC_SEARCH_TEMPLATES = 1624,
    IDC_SEARCH_PROJECTS = 1625,
    IDC_MATCH_KEYWORDS = 1255,
    IDC_MATCH_COMMENTS = 1256,
    IDC_MATCH_TITLE = 1257,
    IDC_MATCH_SUBJECT = 1258,
    IDC_MATCH_AUTHOR = 1259,
    IDC_MATCH_COMPANY = 1261,
    IDC_MATCH_TEXTS = 1262,
    IDC_MATCH_PATHS = 1263,
    IDC_CASE_SENSITIVE = 1628,
    IDC_SUBFOLDERS = 1627,
    IDC_FOLDER = 1235,
    IDC_BROWSE = 1180,
    IDC_CHECKED_COUNT = 1626,
    IDC_FOUND_COUNT = 1609,
    IDC_CATEGORIES = 1034,
    IDC_RESULTS = 1372,
    IDC_START = 1234,
    IDC_EDIT_RESULT = 1471,
    IDC_RESULT_PROPERTIES = 1472,
    IDC_STATUS = 1629,
    IDC_IN_CATEGORY = 1622,
    IDC_IN_FOLDER = 1623,
  };
  // Row values of the result list.
  enum : int { kTemplateRow = 0, kProjectRow = 1 };

  CSearchDialog(CPrjType* type, CWnd* parent = nullptr);

  // Opens a result in the editor (path, a project file rather than a template); without
  // one "Bearbeiten" does nothing.
  using OpenHandler = std::function<void(const std::string& path, bool project)>;
  void SetOpenHandler(OpenHandler handler) { open_ = std::move(handler); }

  static bool IsSearchRunning() { return s_running; }
  int GetCheckedCount() const { return checked_; }
  int GetFoundCount() const { return found_; }
  std::string GetFolder() const { return folder_; }
  // The folder of project files; the current directory when none is set at the start.
  void SetFolder(const std::string& folder) { folder_ = folder; }

  void SearchCategories(const std::vector<std::string>& keywords, const std::vector<CKVCategory*>& categories,
                        bool templates, bool projects, const CXmlProject::KeywordSearch& where);
  void SearchFolder(const std::vector<std::string>& keywords, const std::vector<CKVCategory*>& categories,
                    const CXmlProject::KeywordSearch& where, const std::string& folder, bool recursive);
  void CheckFile(const std::string& path, bool isTemplate, CKVCategory* category,
                 const std::vector<std::string>& keywords, const CXmlProject::KeywordSearch& where);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnCancel() override;
  void OnDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Posted by the initialisation: the result column spans the list once the dialog shows.
  static constexpr UINT kMsgFitResultColumn = WM_USER + 31;
  void FitResultColumn();
  void SetRunning(bool running);
  void OnStartStop();
  void OnSourceChecked(UINT id);
  void OnCategoryChosen();
  void OnEditResult();
  void OnResultProperties();
  void OnBrowse();
  void UpdateResultButtons();
  void ShowCounts();
  // Handles the events that came meanwhile; false when the search must end (stopped, or
  // the dialog is gone).
  bool KeepSearching();
  void SearchFolderEntries(const std::vector<std::string>& keywords, const std::vector<CKVCategory*>& categories,
                           const CXmlProject::KeywordSearch& where, const std::string& folder, bool recursive,
                           std::set<std::string>& visited);
  int SelectedRow() const;

  static bool s_running;

  CPrjType* type_;
  OpenHandler open_;
  std::string text_;
  int searchTemplates_ = 1;
  int searchProjects_ = 0;
  int matchKeywords_ = 1, matchComments_ = 1, matchTitle_ = 0, matchSubject_ = 0;
  int matchAuthor_ = 0, matchCompany_ = 0, matchTexts_ = 1, matchPaths_ = 0;
  int caseSensitive_ = 0;
  int subfolders_ = 0;
  std::string folder_;
  int checked_ = 0;
  int found_ = 0;
  bool gone_ = false;  // the window went away during a search
};
