/*
 * Searches template and project files for one phrase and lists the paths of those that match. The
 * whole search runs on the window's own thread inside OnStartStop: SearchCategories walks the
 * templates, SearchFolder the project files, and both pass candidates to CheckFile. Between files
 * KeepSearching lets waiting window messages through, so a click on stop or close is handled in
 * the middle of the search; it clears s_running, and the loops then return one after another.
 * s_running is static and so shared by all dialogs of the class, while gone_ keeps late calls away
 * from a destroyed window.
 */
#include "templates/selection/SearchDialog.h"

#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "foundation/ShellHelpers.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/SelectionPane.h"

IMPLEMENT_DYNAMIC(CSearchDialog, CDialog)

bool CSearchDialog::s_running = false;

namespace {
constexpr unsigned IDS_READY = 419;
constexpr unsigned IDS_ALL = 531;
constexpr unsigned IDS_START_SEARCH = 534;
constexpr unsigned IDS_STOP_SEARCH = 535;
constexpr unsigned IDS_FOUND_TEMPLATES = 588;
constexpr const char* kSeparator = "-----------";

const kv::StringEntry kSearchTexts[] = {
    {IDS_READY, "Fertig"},
    {IDS_ALL, "Alle"},
    {IDS_START_SEARCH, "Suche starten"},
    {IDS_STOP_SEARCH, "Suche anhalten"},
    {IDS_FOUND_TEMPLATES, "Gefundene Vorlagen"},
};
const kv::StringRegistrar kSearchRegistrar(kSearchTexts);

using D = CSearchDialog;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Labels and the fields behind them do not always share a name: "Stil" is bound to the comments,
// "Anlass" to the subject. The two boxes "suchen in ..." are created visible and hidden by
// OnInitDialog. The close button carries IDOK, so it ends the dialog through OnCommand.
const DialogTemplate kSearchTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    340,
    300,
    "Suche",
    "MS Sans Serif",
    8,
    {{UINT(-1), "STATIC", "Suchen nach:", 7, 9, 50, 10, SS_LEFT | WS_VISIBLE},
     {D::IDC_SEARCH_TEXT, "EDIT", "", 60, 7, 200, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {D::IDC_START, "BUTTON", "Suche starten", 266, 6, 67, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Durchsuchte Kategorien", 7, 26, 90, 10, SS_LEFT | WS_VISIBLE},
     {D::IDC_CATEGORIES, "COMBOBOX", "", 100, 24, 160, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
     {D::IDC_SEARCH_TEMPLATES, "BUTTON", "Vorlagen durchsuchen", 7, 42, 150, 10, kCheck | WS_VISIBLE},
     {D::IDC_IN_CATEGORY, "BUTTON", "suchen in Kategorie", 160, 42, 100, 10, BS_AUTOCHECKBOX | WS_VISIBLE},
     {D::IDC_SEARCH_PROJECTS, "BUTTON", "Projekte durchsuchen in Verzeichnis:", 7, 56, 150, 10, kCheck | WS_VISIBLE},
     {D::IDC_IN_FOLDER, "BUTTON", "suchen in Verzeichnis", 160, 56, 100, 10, BS_AUTOCHECKBOX | WS_VISIBLE},
     {D::IDC_FOLDER, "EDIT", "", 17, 69, 243, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE},
     {D::IDC_BROWSE, "BUTTON", "Durchsuchen ...", 266, 68, 67, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {D::IDC_SUBFOLDERS, "BUTTON", "Unterordner miteinbeziehen", 17, 85, 150, 10, kCheck | WS_VISIBLE},
     {UINT(-1), "BUTTON", "Suchen in", 7, 100, 326, 74, BS_GROUPBOX | WS_VISIBLE},
     {D::IDC_MATCH_KEYWORDS, "BUTTON", "Suchwörter", 15, 112, 70, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_COMMENTS, "BUTTON", "Stil", 90, 112, 70, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_TITLE, "BUTTON", "Titel", 165, 112, 70, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_SUBJECT, "BUTTON", "Anlass", 15, 126, 70, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_AUTHOR, "BUTTON", "Autor", 90, 126, 70, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_COMPANY, "BUTTON", "Firma", 165, 126, 70, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_TEXTS, "BUTTON", "In der Vorlage/Projekt enthaltener Text", 15, 140, 310, 10, kCheck | WS_VISIBLE},
     {D::IDC_MATCH_PATHS, "BUTTON", "Dateipfad der in der Vorlage/Projekt enthaltenen Objekte", 15, 154, 310, 10,
      kCheck | WS_VISIBLE},
     {D::IDC_CASE_SENSITIVE, "BUTTON", "Groß-/Kleinschreibung beachten", 7, 180, 150, 10, kCheck | WS_VISIBLE},
     {D::IDC_RESULTS, "SysListView32", "", 7, 194, 326, 66,
      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "durchsuchte Vorlagen:", 7, 264, 90, 10, SS_LEFT | WS_VISIBLE},
     {D::IDC_CHECKED_COUNT, "EDIT", "0", 100, 263, 40, 12, ES_READONLY | WS_BORDER | WS_VISIBLE},
     {UINT(-1), "STATIC", "Gefunden:", 150, 264, 40, 10, SS_LEFT | WS_VISIBLE},
     {D::IDC_FOUND_COUNT, "EDIT", "0", 192, 263, 40, 12, ES_READONLY | WS_BORDER | WS_VISIBLE},
     {D::IDC_STATUS, "STATIC", "", 7, 282, 130, 10, SS_LEFT | WS_VISIBLE},
     {D::IDC_EDIT_RESULT, "BUTTON", "Bearbeiten", 140, 279, 60, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {D::IDC_RESULT_PROPERTIES, "BUTTON", "Eigenschaften", 205, 279, 60, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "Schließen", 273, 279, 60, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kSearchRegistration(IDD_SEARCH, kSearchTemplate);

// The extension must come without its dot, since the file's own dot is cut off before comparing.
// Case does not count: "Card.ABC" fits "abc".
bool SameExtension(const std::filesystem::path& file, const std::string& extension) {
  std::string own = file.extension().string();
  if (!own.empty()) own.erase(0, 1);
  return kv::ToLower(own) == kv::ToLower(extension);
}
}  // namespace

CSearchDialog::CSearchDialog(CPrjType* type, CWnd* parent) : CDialog(IDD_SEARCH, parent), type_(type) {}

// The chosen category is not exchanged here; OnStartStop reads it from the list itself.
void CSearchDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_SEARCH_TEXT, text_);
  DDX_Check(dx, IDC_SEARCH_TEMPLATES, searchTemplates_);
  DDX_Check(dx, IDC_SEARCH_PROJECTS, searchProjects_);
  DDX_Check(dx, IDC_MATCH_KEYWORDS, matchKeywords_);
  DDX_Check(dx, IDC_MATCH_COMMENTS, matchComments_);
  DDX_Check(dx, IDC_MATCH_TITLE, matchTitle_);
  DDX_Check(dx, IDC_MATCH_SUBJECT, matchSubject_);
  DDX_Check(dx, IDC_MATCH_AUTHOR, matchAuthor_);
  DDX_Check(dx, IDC_MATCH_COMPANY, matchCompany_);
  DDX_Check(dx, IDC_MATCH_TEXTS, matchTexts_);
  DDX_Check(dx, IDC_MATCH_PATHS, matchPaths_);
  DDX_Check(dx, IDC_CASE_SENSITIVE, caseSensitive_);
  DDX_Check(dx, IDC_SUBFOLDERS, subfolders_);
  DDX_Text(dx, IDC_FOLDER, folder_);
}

BOOL CSearchDialog::OnInitDialog() {
  // Must come before the base call, which fills the controls from the members. If the current
  // folder cannot be determined, folder_ stays empty.
  if (folder_.empty()) {
    std::error_code error;
    folder_ = std::filesystem::current_path(error).string();
  }
  CDialog::OnInitDialog();
  if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CATEGORIES))) {
    // Only the categories of GetCategories(true) can be chosen singly; those of
    // GetCategories(false) are reached through the last row. The list has no sort style, so the
    // order stays: categories, separator with data -1, all with data 0.
    if (type_)
      for (CKVCategory* category : type_->GetCategories(true))
        list->SetItemDataPtr(list->AddString(category->GetName()), category);
    list->SetItemData(list->AddString(kSeparator), uintptr_t(-1));
    const int all = list->AddString(kv::LoadString(IDS_ALL));
    list->SetItemData(all, 0);
    list->SetCurSel(all);
  }
  if (auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS))) {
    // The list's client area has its size only once the dialog shows: the column is made
    // now and widened then.
    results->InsertColumn(0, kv::LoadString(IDS_FOUND_TEMPLATES), LVCFMT_LEFT, 100);
    PostMessage(kMsgFitResultColumn);
  }
  for (UINT id : {IDC_FOLDER, IDC_BROWSE})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(searchProjects_);
  for (UINT id : {IDC_IN_CATEGORY, IDC_IN_FOLDER})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  if (auto* inCategory = dynamic_cast<CButton*>(GetDlgItem(IDC_IN_CATEGORY))) inCategory->SetCheck(searchTemplates_);
  if (CWnd* start = GetDlgItem(IDC_START)) start->EnableWindow(!text_.empty());
  UpdateResultButtons();
  SetRunning(false);
  return TRUE;
}

void CSearchDialog::FitResultColumn() {
  auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS));
  if (!results) return;
  CRect client;
  results->GetClientRect(&client);
  // A client area 480 wide gives a column of 475, which fits without scrolling sideways; longer
  // paths are cut off.
  results->SetColumnWidth(0, client.Width() - 5);
}

LRESULT CSearchDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgFitResultColumn) {
    FitResultColumn();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// The flag is set before the window is looked at, so a running search stops even when no window is
// left to show it.
void CSearchDialog::SetRunning(bool running) {
  s_running = running;
  if (gone_ || !GetSafeHwnd()) return;
  SetDlgItemText(IDC_START, kv::LoadString(running ? IDS_STOP_SEARCH : IDS_START_SEARCH).c_str());
  if (!running) SetDlgItemText(IDC_STATUS, kv::LoadString(IDS_READY).c_str());
}

// The ids listed here count as handled whatever their notification code, so the base class sees
// none of their messages.
BOOL CSearchDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_START:
      if (code == BN_CLICKED) OnStartStop();
      return TRUE;
    case IDC_SEARCH_TEMPLATES:
    case IDC_SEARCH_PROJECTS:
      if (code == BN_CLICKED) OnSourceChecked(id);
      return TRUE;
    case IDC_SEARCH_TEXT:
      if (code == EN_CHANGE) {
        UpdateData(TRUE);
        if (CWnd* start = GetDlgItem(IDC_START)) start->EnableWindow(!text_.empty());
      }
      return TRUE;
    case IDC_CATEGORIES:
      if (code == CBN_SELENDOK) OnCategoryChosen();
      return TRUE;
    case IDC_EDIT_RESULT:
      if (code == BN_CLICKED) OnEditResult();
      return TRUE;
    case IDC_RESULT_PROPERTIES:
      if (code == BN_CLICKED) OnResultProperties();
      return TRUE;
    case IDC_BROWSE:
      if (code == BN_CLICKED) OnBrowse();
      return TRUE;
    case IDOK:
      // The click may have been dispatched from inside a running search, so the flag is cleared
      // before the dialog ends and the search finds it down when it continues.
      SetRunning(false);
      EndDialog(IDOK);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CSearchDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_RESULTS) {
    if (header->code == LVN_ITEMCHANGED) UpdateResultButtons();
    if (header->code == NM_DBLCLK) OnResultProperties();
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CSearchDialog::OnCancel() {
  SetRunning(false);
  CDialog::OnCancel();
}

// The order matters: SetRunning can still reach the controls, then gone_ bars later calls from
// touching them while a search still on the stack unwinds.
void CSearchDialog::OnDestroy() {
  SetRunning(false);
  gone_ = true;
  CDialog::OnDestroy();
}

// The auto check boxes have already changed when the click arrives. If only the templates were
// checked and are clicked off, both are off, and the box just clicked is checked again.
void CSearchDialog::OnSourceChecked(UINT id) {
  auto* templates = dynamic_cast<CButton*>(GetDlgItem(IDC_SEARCH_TEMPLATES));
  auto* projects = dynamic_cast<CButton*>(GetDlgItem(IDC_SEARCH_PROJECTS));
  if (!templates || !projects) return;
  // One of the two stays checked.
  if (!templates->GetCheck() && !projects->GetCheck()) (id == IDC_SEARCH_TEMPLATES ? templates : projects)->SetCheck(1);
  if (auto* inCategory = dynamic_cast<CButton*>(GetDlgItem(IDC_IN_CATEGORY))) {
    inCategory->SetCheck(templates->GetCheck());
    inCategory->EnableWindow(templates->GetCheck());
  }
  for (UINT control : {IDC_FOLDER, IDC_BROWSE})
    if (CWnd* wnd = GetDlgItem(control)) wnd->EnableWindow(projects->GetCheck());
}

void CSearchDialog::OnCategoryChosen() {
  auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CATEGORIES));
  if (!list) return;
  const int chosen = list->GetCurSel();
  // Moves the choice from the separator to the category above it. With no categories the separator
  // is row 0 and stays chosen; OnStartStop then treats its -1 like the row for all.
  if (chosen > 0 && list->GetItemData(chosen) == uintptr_t(-1)) list->SetCurSel(chosen - 1);
}

// Gives -1 when nothing is selected or the list is missing. The list allows one selection at most,
// so the first selected row is the only one.
int CSearchDialog::SelectedRow() const {
  auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS));
  return results ? results->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CSearchDialog::UpdateResultButtons() {
  const bool selected = SelectedRow() >= 0;
  for (UINT id : {IDC_EDIT_RESULT, IDC_RESULT_PROPERTIES})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(selected);
}

// UpdateWindow paints the numbers at once; otherwise they would wait until the search next lets
// paint messages through.
void CSearchDialog::ShowCounts() {
  SetDlgItemText(IDC_CHECKED_COUNT, std::to_string(checked_).c_str());
  SetDlgItemText(IDC_FOUND_COUNT, std::to_string(found_).c_str());
  if (CWnd* counter = GetDlgItem(IDC_CHECKED_COUNT)) counter->UpdateWindow();
  if (CWnd* counter = GetDlgItem(IDC_FOUND_COUNT)) counter->UpdateWindow();
}

void CSearchDialog::OnStartStop() {
  // This click arrives through the message pump of a search still on the stack. Starting again
  // would nest a second search, so only the flag is cleared and the outer call finishes.
  if (s_running) {
    SetRunning(false);
    return;
  }
  UpdateData(TRUE);
  SetRunning(true);
  // The whole text is one keyword: two words match only as that phrase.
  const std::vector<std::string> keywords{text_};
  auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CATEGORIES));
  const int chosen = list ? list->GetCurSel() : -1;
  // Ends before the list is emptied, so the former results stay.
  if (chosen < 0) {
    SetRunning(false);
    return;
  }
  if (auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS))) results->DeleteAllItems();
  checked_ = found_ = 0;
  ShowCounts();
  // The options are copied, like the keyword, so changes made in the dialog meanwhile do not alter
  // what a running search looks for. Sources and folder are read from the members as each group of
  // categories is started.
  CXmlProject::KeywordSearch where;
  where.keywords = matchKeywords_;
  where.comments = matchComments_;
  where.title = matchTitle_;
  where.subject = matchSubject_;
  where.author = matchAuthor_;
  where.company = matchCompany_;
  where.objectTexts = matchTexts_;
  where.resourcePaths = matchPaths_;
  where.ignoreCase = !caseSensitive_;
  // Kept because the window may be destroyed during the search; the saved handle can still be
  // tested afterwards.
  const HWND hwnd = GetSafeHwnd();
  const intptr_t value = intptr_t(list->GetItemData(chosen));
  // 0 is the row for all and -1 the separator; other rows hold a category's pointer. All
  // categories are searched in two groups, so the project folder is walked once for each group,
  // and a file is checked in the pass whose list holds its category.
  if (value < 1) {
    std::vector<CKVCategory*> blank, designPaper;
    if (type_) {
      for (CKVCategory* category : type_->GetCategories(true)) blank.push_back(category);
      for (CKVCategory* category : type_->GetCategories(false)) designPaper.push_back(category);
    }
    SearchCategories(keywords, blank, searchTemplates_, searchProjects_, where);
    if (::IsWindow(hwnd) && !gone_ && s_running)
      SearchCategories(keywords, designPaper, searchTemplates_, searchProjects_, where);
  } else {
    SearchCategories(keywords, {reinterpret_cast<CKVCategory*>(value)}, searchTemplates_, searchProjects_, where);
  }
  if (::IsWindow(hwnd) && !gone_) SetRunning(false);
}

// Called between files and folder entries. The handlers run by the pump may clear the flag or
// destroy the window, so both are tested again after it; a false result means the caller must
// return without touching the controls.
bool CSearchDialog::KeepSearching() {
  if (!s_running) return false;
  const HWND hwnd = GetSafeHwnd();
  kv::PumpUiEventsDroppingClose();
  return ::IsWindow(hwnd) && !gone_ && s_running;
}

void CSearchDialog::SearchCategories(const std::vector<std::string>& keywords,
                                     const std::vector<CKVCategory*>& categories, bool templates, bool projects,
                                     const CXmlProject::KeywordSearch& where) {
  // Without categories no project file could be accepted, so the folder need not be walked.
  if (categories.empty()) return;
  if (templates) {
    for (CKVCategory* category : categories)
      for (const auto& entry : category->GetAlbumList()) {
        auto* album = dynamic_cast<CTplAlbum*>(entry.get());
        if (!album) continue;
        for (const auto& family : album->GetFamilies()) {
          family->Read(false);
          const StringList paths = family->GetTemplateList();
          for (const std::string& path : paths) {
            CheckFile(family->GetFullPath(path), true, category, keywords, where);
            // Leaves the whole method, so a stop also skips the folder pass below.
            if (!KeepSearching()) return;
          }
        }
      }
  }
  if (projects) SearchFolder(keywords, categories, where, folder_, subfolders_);
}

void CSearchDialog::SearchFolder(const std::vector<std::string>& keywords, const std::vector<CKVCategory*>& categories,
                                 const CXmlProject::KeywordSearch& where, const std::string& folder, bool recursive) {
  // A fresh set for each pass: if it were kept over both groups of categories, the second pass
  // would skip the folders the first one visited.
  std::set<std::string> visited;
  SearchFolderEntries(keywords, categories, where, folder, recursive, visited);
}

void CSearchDialog::SearchFolderEntries(const std::vector<std::string>& keywords,
                                        const std::vector<CKVCategory*>& categories,
                                        const CXmlProject::KeywordSearch& where, const std::string& folder,
                                        bool recursive, std::set<std::string>& visited) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A folder reached twice (a symbolic link back up the tree) is searched once.
  const std::string canonical = fs::canonical(folder, error).string();
  // canonical resolves links, so two ways into one folder give the same string and the second
  // insert fails. A folder that does not exist or cannot be resolved is passed over without a
  // message.
  if (error || !visited.insert(canonical).second) return;
  const std::string extension = type_ ? type_->GetProjectExtension() : std::string();
  std::vector<fs::path> entries;
  // If reading the folder fails midway, the entries gathered until then are still searched.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) {
    SetDlgItemText(IDC_STATUS, entry.string().c_str());
    // With recursive off a folder goes on to the next branch, where the tests on extension and
    // file type turn it away.
    if (recursive && fs::is_directory(entry, error)) {
      SearchFolderEntries(keywords, categories, where, entry.string(), true, visited);
    } else if (SameExtension(entry, extension) && fs::is_regular_file(entry, error)) {
      CPrjType* type = nullptr;
      CKVCategory* category = nullptr;
      // The category is asked from the header first, so files of other categories are neither
      // loaded nor counted as checked.
      if (CXmlProject::ReadFileHeader(entry.string(), type, category) &&
          std::find(categories.begin(), categories.end(), category) != categories.end())
        CheckFile(entry.string(), false, category, keywords, where);
    }
    // Runs for skipped entries too, so a folder without matching files can still be stopped. After
    // a stop inside a subfolder it ends this level as well.
    if (!KeepSearching()) return;
  }
}

// Counts the file before trying it, so one that fails to load is counted as checked but not as
// found. The project lives only for this call; the row keeps just its path and kind.
void CSearchDialog::CheckFile(const std::string& path, bool isTemplate, CKVCategory* category,
                              const std::vector<std::string>& keywords, const CXmlProject::KeywordSearch& where) {
  ++checked_;
  ShowCounts();
  SetDlgItemText(IDC_STATUS, path.c_str());
  if (path.empty() || !category) return;
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  if (!project || !project->Load(path, false, true) || !project->MatchesKeywords(keywords, where)) return;
  auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS));
  if (!results) return;
  const int row = results->InsertItem(results->GetItemCount(), path);
  results->SetItemData(row, isTemplate ? kTemplateRow : kProjectRow);
  ++found_;
  ShowCounts();
  // The first match is selected at once, so the result buttons work while the search goes on;
  // later matches leave the selection alone.
  if (row == 0) {
    results->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateResultButtons();
  }
  results->UpdateWindow();
}

void CSearchDialog::OnEditResult() {
  auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS));
  const int row = SelectedRow();
  // open_ may be unset, and the button then does nothing.
  if (!results || row < 0 || !open_) return;
  open_(results->GetItemText(row, 0), results->GetItemData(row) == kProjectRow);
}

void CSearchDialog::OnResultProperties() {
  auto* results = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_RESULTS));
  const int row = SelectedRow();
  if (!results || row < 0) return;
  const std::string path = results->GetItemText(row, 0);
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  // The row holds only the path, so the category is read from the file again; a file that can no
  // longer be read ends the action here.
  if (!CXmlProject::ReadFileHeader(path, type, category) || !category) return;
  bool loaded = false;
  std::unique_ptr<CXmlProject> project = kv::templates::LoadTemplateProject(*category, path, path, &loaded);
  // A project pointer alone is not enough: the loaded flag must be set too, or no properties are
  // shown.
  if (!project || !loaded) return;
  kv::templates::EditDocumentProperties(*project, !kv::GetProductServices().IsAuthoringMode(), this);
}

void CSearchDialog::OnBrowse() {
  UpdateData(TRUE);
  char buffer[4096] = {};
  // Without a chosen folder the old one stays, both in folder_ and in its field.
  if (!BrowseForFolder(GetSafeHwnd(), folder_.c_str(), buffer, sizeof buffer)) return;
  folder_ = buffer;
  SetDlgItemText(IDC_FOLDER, folder_.c_str());
}
