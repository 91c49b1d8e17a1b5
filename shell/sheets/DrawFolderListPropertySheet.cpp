/*
 * Lets the user choose and scan a folder, filter what is listed and set the look of the resulting
 * list, on two pages that edit one shared working copy. A finished scan replaces the working
 * copy's tree at once, while the other settings wait in controls or page fields until Apply. Both
 * pages report edits and applies to the sheet by message, with code 0 for the folder page and 1
 * for the format page. Once the change tracker agrees, the sheet compares the working copy with
 * the target, passes the differences on as one group of undo commands, and refills and repaints
 * the target.
 */
#include "shell/sheets/DrawFolderListPropertySheet.h"

#include <atomic>
#include <filesystem>

#include "foundation/TextHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Shell.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/TextFormatShared.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/NotShownWarning.h"
#include "ui/WorkerProgressDlg.h"
#include "tables/DrawFolderList.h"
#include "tables/FolderListCommands.h"
#include "tables/FolderScan.h"
#include "ui/BrowseFileFilter.h"
#include "ui/ColorPopup.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CFolderObjectPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CFolderTablePropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDrawFolderListPropertySheet, CPropertySheet)

namespace {

// The order here is the order in which FillFileTypeList adds the rows, so text files (120) come
// before Office files (119). An id added here needs a string of the form "label|patterns||" in the
// table below.
const unsigned kFileTypeStrings[] = {115, 116, 117, 118, 120, 119, 122};
const kv::StringEntry kFolderListStrings[] = {
    {IDS_CHOOSE_ROOT_FOLDER, "Wählen Sie bitte das Root-Verzeichnis aus ab dem die Liste erstellt werden soll."},
    {115, "Audiodateien (*.mp3;*.wav)|*.mp3;*.wav||"},
    {116, "Bilddateien (*.bmp,*.gif,*.jpg,*.png)|*.bmp;*.gif;*.jpg;*.png||"},
    {117, "Programmdateien (*.exe)|*.exe||"},
    {118, "Archivdateien (*.zip, *.rar, *.arj, *.tar, *.cab)|*.zip;*.rar;*.arj;*.tar;*.cab||"},
    {119, "Office - Dateien (*.doc, *.dot, *.xls)|*.doc;*.dot;*.xls||"},
    {120, "Textdateien (*.txt, *.rtf)|*.txt;*.rtf||"},
    {122, "Webseiten (*.htm, *.html)|*.htm;*.html||"},
    {IDS_FOLDERLIST_PROPERTIES, "Ordner-Liste"},
};
const kv::StringRegistrar kFolderListStringRegistrar(kFolderListStrings);

constexpr DWORD kFlLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kFlEdit = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kFlButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kFlCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// Has neither a group start nor a tab stop of its own; the radio that opens a group adds WS_GROUP
// | WS_TABSTOP in the template.
constexpr DWORD kFlRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kFlGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kFlColorButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
// UDS_SETBUDDYINT writes the position into the buddy field, but there is no UDS_AUTOBUDDY, so each
// page has to call SetBuddy in OnInitDialog before the arrows act on a field.
constexpr DWORD kFlSpin = UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | WS_VISIBLE;

const DialogTemplate kFolderTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    300,
    214,
    "Eigenschaften Ordner-Liste",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Ordner-Struktur", 7, 4, 130, 8, kFlLabel},
        {IDC_FOLDER_TREE, WC_TREEVIEW, "", 7, 14, 130, 174,
         TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_FOLDER_CHOOSE_ROOT, "BUTTON", "Root auswählen", 7, 193, 64, 14, kFlButton},
        {IDC_FOLDER_REFRESH, "BUTTON", "Aktualisieren", 73, 193, 64, 14, kFlButton | WS_DISABLED},
        {0xFFFF, "BUTTON", "Aufzulistende Informationen", 143, 4, 150, 66, kFlGroup},
        {0xFFFF, "STATIC", "Ebenen", 149, 17, 40, 8, kFlLabel},
        {IDC_FOLDER_LEVEL, "EDIT", "", 193, 15, 36, 12, kFlEdit | ES_NUMBER},
        {IDC_FOLDER_LEVEL_SPIN, UPDOWN_CLASS, "", 229, 15, 10, 12, kFlSpin},
        {IDC_FOLDER_ONLY_FOLDERS, "BUTTON", "nur Ordner", 149, 31, 140, 10, kFlRadio | WS_GROUP | WS_TABSTOP},
        {IDC_FOLDER_ONLY_FILES, "BUTTON", "nur Dateien", 149, 43, 140, 10, kFlRadio},
        {IDC_FOLDER_BOTH, "BUTTON", "Ordner und Dateien", 149, 55, 140, 10, kFlRadio},
        {0xFFFF, "BUTTON", "Filter", 143, 74, 150, 133, kFlGroup},
        {IDC_FOLDER_ALL_TYPES, "BUTTON", "Alle Dateitypen", 149, 86, 140, 10, kFlRadio | WS_GROUP | WS_TABSTOP},
        {IDC_FOLDER_COMMON_TYPES, "BUTTON", "Alle gängigen Dateitypen", 149, 98, 140, 10, kFlRadio},
        {IDC_FOLDER_TYPE_LIST, "LISTBOX", "", 157, 110, 132, 62,
         LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP |
             WS_DISABLED | WS_GROUP},
        {IDC_FOLDER_OWN_TYPES, "BUTTON", "Benutzerdefinierte Dateitypen", 149, 176, 140, 10, kFlRadio},
        {IDC_FOLDER_PATTERNS, "EDIT", "", 157, 189, 132, 12, kFlEdit | WS_DISABLED},
    }};
const kv::DialogTemplateRegistration kFolderRegistration(IDD_FOLDERLIST_FOLDER, kFolderTemplate);

// Built by a function because the font controls come from a shared helper and are appended to the
// fixed items. The rotation field and its arrows are disabled here: the page shows the angle but
// does not edit it.
DialogTemplate FolderFormatTemplate() {
  DialogTemplate format{WS_CHILD | WS_CAPTION,
                        0,
                        0,
                        0,
                        300,
                        214,
                        "Format",
                        "MS Sans Serif",
                        8,
                        {
                            {0xFFFF, "BUTTON", "Hintergrund der Textzellen", 7, 4, 110, 40, kFlGroup},
                            {0xFFFF, "STATIC", "Hintergrund-Farbe:", 13, 15, 98, 8, kFlLabel},
                            {IDC_FOLDERFMT_BACKGROUND, "BUTTON", "", 13, 25, 98, 13, kFlColorButton},
                            {0xFFFF, "BUTTON", "Anzeigen", 7, 48, 110, 50, kFlGroup},
                            {IDC_FOLDERFMT_SHOW_ROOT, "BUTTON", "Root", 13, 59, 98, 10, kFlCheck},
                            {IDC_FOLDERFMT_SHOW_ICONS, "BUTTON", "Symbole", 13, 71, 98, 10, kFlCheck},
                            {IDC_FOLDERFMT_SHOW_LINES, "BUTTON", "Linien", 13, 83, 98, 10, kFlCheck},
                            {0xFFFF, "STATIC", "Weite", 13, 108, 40, 8, kFlLabel},
                            {IDC_FOLDERFMT_TAB_SIZE, "EDIT", "", 55, 106, 40, 12, kFlEdit | ES_NUMBER},
                            {IDC_FOLDERFMT_TAB_SIZE_SPIN, UPDOWN_CLASS, "", 95, 106, 10, 12, kFlSpin},
                            {0xFFFF, "STATIC", "Farbe", 123, 162, 22, 8, kFlLabel},
                            {IDC_FOLDERFMT_COLOR, "BUTTON", "", 145, 160, 64, 13, kFlColorButton},
                            {0xFFFF, "STATIC", "Drehung", 211, 162, 32, 8, kFlLabel},
                            {IDC_FOLDERFMT_ROTATION, "EDIT", "", 245, 160, 36, 12, kFlEdit | ES_NUMBER | WS_DISABLED},
                            {IDC_FOLDERFMT_ROTATION_SPIN, UPDOWN_CLASS, "", 281, 160, 10, 12, kFlSpin | WS_DISABLED},
                        }};
  // Face, size, style and effects from (123, 4): the effect group ends at 158.
  for (const DialogItem& item : kv::dayformat::FontItems(123, 4)) format.items.push_back(item);
  return format;
}

// Has to stand before the registration that uses it: objects in one source file are initialized in
// the order of their definitions.
const DialogTemplate kFolderFormatTemplate = FolderFormatTemplate();
const kv::DialogTemplateRegistration kFolderFormatRegistration(IDD_FOLDERLIST_FORMAT, kFolderFormatTemplate);

// ---- the scan behind a progress window ------------------------------------------------

const DialogTemplate kScanTemplate = WorkerProgressTemplate("Ordner-Liste", "Der Ordner wird gelesen ...");

}  // namespace

// ---- folder page ----------------------------------------------------------------------

CFolderObjectPropertyPage::CFolderObjectPropertyPage() : CPropertyPage(IDD_FOLDERLIST_FOLDER) {}

CFolderObjectPropertyPage::~CFolderObjectPropertyPage() = default;

// One string for the whole program run, shared by all instances of the page, so the next sheet can
// refresh the folder chosen in an earlier one. It is empty until the first choice.
std::string& CFolderObjectPropertyPage::LastRootFolder() {
  static std::string folder;
  return folder;
}

// SendMessage returns only after the sheet has recorded the edit, so the tracker knows of page 0
// before the page is marked as modified.
void CFolderObjectPropertyPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SHEETPAGE_CHANGED, 0, 0);
  SetModified(TRUE);
}

// m_bFilling stays set while the controls get their first values, because setting the level and
// pattern texts raises change notifications that OnCommand would otherwise take for edits by the
// user. Each way out has to clear it again, including the early one without a folder. The page
// starts with "nur Ordner" and all file types; these choices are not read from the working copy.
BOOL CFolderObjectPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bFilling = true;
  m_tree.SubclassDlgItem(IDC_FOLDER_TREE, this);
  m_types.SubclassDlgItem(IDC_FOLDER_TYPE_LIST, this);
  if (m_images.Create(IDB_FOLDERLIST_TREE, 16, 1, RGB(255, 0, 255))) m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_FOLDER_LEVEL_SPIN))) {
    spin->SetBuddy(GetDlgItem(IDC_FOLDER_LEVEL));
    spin->SetRange32(0, kv::kMaxFolderScanLevel);
  }
  if (!m_pFolderList || !m_pFolderList->GetFolder()) {
    m_bFilling = false;
    EndDialog(IDCANCEL);
    return TRUE;
  }
  SetDlgItemInt(IDC_FOLDER_LEVEL, UINT(m_pFolderList->GetLevel()), FALSE);
  FillTree();
  FillFileTypeList();
  CheckRadioButton(IDC_FOLDER_ALL_TYPES, IDC_FOLDER_OWN_TYPES, IDC_FOLDER_ALL_TYPES);
  ApplyControlRule(IDC_FOLDER_ALL_TYPES);
  CheckRadioButton(IDC_FOLDER_ONLY_FOLDERS, IDC_FOLDER_BOTH, IDC_FOLDER_ONLY_FOLDERS);
  ApplyControlRule(IDC_FOLDER_ONLY_FOLDERS);
  SetDlgItemText(IDC_FOLDER_PATTERNS, "*.*");
  m_bFilling = false;
  return TRUE;
}

// Splits each string at '|' into label and pattern pairs and stops at the first empty label.
// "Programmdateien (*.exe)|*.exe||" gives four pieces, the label, "*.exe" and two empty ones: the
// first pair becomes a row, and the empty third piece ends the loop. A string that loads empty
// gives a single piece and no row.
void CFolderObjectPropertyPage::FillFileTypeList() {
  m_types.ResetContent();
  m_typePatterns.clear();
  for (unsigned id : kFileTypeStrings) {
    std::vector<std::string> pieces(1);
    for (char c : kv::LoadString(id)) {
      if (c == '|')
        pieces.emplace_back();
      else
        pieces.back() += c;
    }
    for (size_t i = 0; i + 1 < pieces.size() && !pieces[i].empty(); i += 2) {
      const int index = m_types.AddString(pieces[i]);
      if (index < 0) continue;
      // The row stores the index its pattern is about to get in m_typePatterns, so BuildFilterList
      // finds the pattern without relying on row numbers. A row that could not be added was
      // skipped above and leaves no pattern behind.
      m_types.SetItemData(index, m_typePatterns.size());
      m_typePatterns.push_back(kv::ToLower(pieces[i + 1]));
      m_types.SetCheck(index, 1);
    }
  }
}

// Enables the controls that fit the radio button `id`. A filter radio decides by its own id. The
// file modes instead look at which filter radio is still checked, since "nur Ordner" only disables
// the filter controls and keeps their checks: with the common types checked, a switch to "nur
// Ordner" and back to "nur Dateien" makes the type list usable again.
void CFolderObjectPropertyPage::ApplyControlRule(UINT id) {
  const auto enable = [this](UINT control, bool on) {
    if (CWnd* window = GetDlgItem(int(control))) window->EnableWindow(on ? TRUE : FALSE);
  };
  const bool common = IsDlgButtonChecked(IDC_FOLDER_COMMON_TYPES) == BST_CHECKED;
  const bool own = IsDlgButtonChecked(IDC_FOLDER_OWN_TYPES) == BST_CHECKED;
  switch (id) {
    case IDC_FOLDER_ALL_TYPES:
    case IDC_FOLDER_COMMON_TYPES:
    case IDC_FOLDER_OWN_TYPES:
      enable(IDC_FOLDER_TYPE_LIST, id == IDC_FOLDER_COMMON_TYPES);
      enable(IDC_FOLDER_PATTERNS, id == IDC_FOLDER_OWN_TYPES);
      break;
    case IDC_FOLDER_ONLY_FOLDERS:
      for (UINT control : {IDC_FOLDER_ALL_TYPES, IDC_FOLDER_COMMON_TYPES, IDC_FOLDER_TYPE_LIST, IDC_FOLDER_OWN_TYPES,
                           IDC_FOLDER_PATTERNS})
        enable(control, false);
      break;
    case IDC_FOLDER_ONLY_FILES:
    case IDC_FOLDER_BOTH:
      for (UINT control : {IDC_FOLDER_ALL_TYPES, IDC_FOLDER_COMMON_TYPES, IDC_FOLDER_OWN_TYPES}) enable(control, true);
      enable(IDC_FOLDER_TYPE_LIST, common);
      enable(IDC_FOLDER_PATTERNS, own);
      break;
    default:
      break;
  }
  // Any of these choices can change what a scan finds, so a refresh is offered again. The call
  // from OnInitDialog also turns on the button that the template creates disabled.
  enable(IDC_FOLDER_REFRESH, true);
}

// Rebuilds the tree control from the working copy with an explicit stack instead of recursion, so
// deep folders do not use up the call stack. Without a root folder the control is just emptied.
void CFolderObjectPropertyPage::FillTree() {
  const CFolderObject* root = m_pFolderList ? m_pFolderList->GetFolder() : nullptr;
  const bool wasFilling = m_bFilling;
  m_bFilling = true;
  m_tree.DeleteAllItems();
  if (root) {
    // Depth first, each item opened once its children are in.
    struct Step {
      const CFolderObject* entry;
      HTREEITEM parent;
    };
    std::vector<Step> pending{{root, TVI_ROOT}};
    std::vector<HTREEITEM> opened;
    while (!pending.empty()) {
      const Step step = pending.back();
      pending.pop_back();
      // The entry type doubles as the index into the image list; a type above kFile falls back to
      // image 0.
      const int image = int(step.entry->GetType() <= CFolderObject::kFile ? step.entry->GetType() : 0);
      const HTREEITEM item = m_tree.InsertItem(step.entry->GetPath(), image, image, step.parent, TVI_LAST);
      // The children are pushed only after their parent was inserted, because they need its
      // handle; if the insertion fails, the whole branch is left out.
      if (!item) continue;
      if (const CFolderObjectList* children = step.entry->GetChildren()) {
        // Pushed in reverse because the stack hands out the last one first: for children A and B,
        // B goes in before A, so A and everything below it is inserted before B.
        for (int i = children->GetCount() - 1; i >= 0; --i) pending.push_back({children->GetAt(i), item});
        opened.push_back(item);
      }
    }
    // Has to run while m_bFilling is still set, since OnNotify refuses to open or close items at
    // any other time.
    for (HTREEITEM item : opened) m_tree.Expand(item, TVE_EXPAND);
  }
  // Restores the earlier value instead of clearing it, because OnInitDialog calls this in the
  // middle of its own filling.
  m_bFilling = wasFilling;
}

// Turns the filter controls into the list that ScanFolder gets, or null when only folders are
// wanted. The list holds plain pointers to filters that belong to `owned`, so the caller has to
// keep `owned` alive for as long as the list is in use. Growth of the vector moves only the owning
// pointers; the filters themselves stay where they are.
std::unique_ptr<CBrowseFileFilterList> CFolderObjectPropertyPage::BuildFilterList(
    std::vector<std::unique_ptr<CExtensionFilter>>& owned) {
  if (IsDlgButtonChecked(IDC_FOLDER_ONLY_FOLDERS) == BST_CHECKED) return nullptr;
  auto list = std::make_unique<CBrowseFileFilterList>();
  const auto add = [&](const std::string& patterns) {
    owned.push_back(std::make_unique<CExtensionFilter>(patterns));
    list->AddTail(owned.back().get());
  };
  if (IsDlgButtonChecked(IDC_FOLDER_ALL_TYPES) == BST_CHECKED) {
    list->SetMatchMode(CBrowseFileFilterList::kMatchAll);
    add("*.*");
  } else if (IsDlgButtonChecked(IDC_FOLDER_COMMON_TYPES) == BST_CHECKED) {
    list->SetMatchMode(CBrowseFileFilterList::kMatchAny);
    for (int i = 0; i < m_types.GetCount(); ++i) {
      const size_t pattern = m_types.GetItemData(i);
      if (m_types.GetCheck(i) && pattern < m_typePatterns.size()) add(m_typePatterns[pattern]);
    }
  } else if (IsDlgButtonChecked(IDC_FOLDER_OWN_TYPES) == BST_CHECKED) {
    list->SetMatchMode(CBrowseFileFilterList::kMatchAll);
    // The text of the field goes into a single filter as typed; it is not split here.
    add(GetDlgItemText(IDC_FOLDER_PATTERNS));
  }
  return list;
}

// Scans `folder` with the current settings and puts the result into the working copy. It returns
// false, with the working copy unchanged, when there is no root object or the progress window ends
// with anything but IDOK. The target of the sheet is not touched before Commit.
bool CFolderObjectPropertyPage::ScanInto(const std::string& folder) {
  if (!m_pFolderList || !m_pFolderList->GetFolder()) return false;
  int level = int(GetDlgItemInt(IDC_FOLDER_LEVEL, nullptr, FALSE));
  // An empty field reads as 0 and is scanned as level 1. Only this scan uses the corrected number;
  // the field keeps its text, and OnApply refuses a value out of range instead of correcting it.
  level = std::clamp(level, 1, kv::kMaxFolderScanLevel);
  // Declared before `filters` so that it is destroyed after it, as the list points to the filters
  // held here.
  std::vector<std::unique_ptr<CExtensionFilter>> owned;
  std::unique_ptr<CBrowseFileFilterList> filters = BuildFilterList(owned);
  const bool foldersOnly = IsDlgButtonChecked(IDC_FOLDER_ONLY_FOLDERS) == BST_CHECKED;
  const bool filesOnly = IsDlgButtonChecked(IDC_FOLDER_ONLY_FILES) == BST_CHECKED;
  // The scan runs on a worker into a tree of its own, taken over here when it finished.
  auto tree = std::make_unique<CFolderObject>();
  kv::FolderScanState state;
  // The worker uses these locals by reference, and DoModal below keeps them in scope while the
  // scan runs. The control values were read beforehand, so the worker does not have to touch the
  // dialog.
  CWorkerProgressDlg progress(&kScanTemplate, this, [&](const std::atomic<bool>& cancel) {
    state.cancel = &cancel;
    ScanFolder(tree.get(), folder, 1, level, foldersOnly, filesOnly, filters.get(), &state);
  });
  if (progress.DoModal() != IDOK) return false;
  // The working copy's root takes the new tree; the list keeps its root object.
  CFolderObject* root = m_pFolderList->GetFolder();
  root->SetType(tree->GetType());
  root->SetPath(tree->GetPath());
  root->SetSize(tree->GetSize());
  // `tree` is a local and goes away on return, so the root gets a copy of the children that does
  // not depend on it.
  root->SetChildren(tree->GetChildren() ? tree->GetChildren()->Clone() : nullptr);
  FillTree();
  NotifyChanged();
  // The tree now matches the settings, so there is nothing to refresh until a radio button, a
  // checked type or the level changes.
  if (CWnd* refresh = GetDlgItem(IDC_FOLDER_REFRESH)) refresh->EnableWindow(FALSE);
  if (state.truncated)
    kv::ShowMessage(kv::Format("Der Ordner enthält mehr als %d Einträge. Die Liste wurde nach %d Einträgen "
                               "abgeschnitten.",
                               kv::kMaxFolderScanEntries, kv::kMaxFolderScanEntries),
                    kv::MB_OK | kv::MB_ICONINFORMATION);
  return true;
}

void CFolderObjectPropertyPage::OnChooseRoot() {
  if (!m_pFolderList || !m_pFolderList->GetFolder()) return;
  std::string start = LastRootFolder();
  if (start.empty()) {
    // The overload with an error code does not throw; if the current directory cannot be read, the
    // start folder just stays empty.
    std::error_code error;
    start = std::filesystem::current_path(error).string();
  }
  std::string chosen;
  // The working copy is emptied only once a folder was chosen and scanned.
  if (!kv::PickFolder(m_hWnd, start, chosen, kv::LoadString(IDS_CHOOSE_ROOT_FOLDER))) return;
  // Stored before the scan, so after a cancelled scan the refresh button still works on the folder
  // just chosen. OnRefresh reads it from here.
  LastRootFolder() = chosen;
  OnRefresh();
}

void CFolderObjectPropertyPage::OnRefresh() {
  // Nothing was chosen yet in this program run, so the chooser opens first and comes back here
  // with a folder.
  if (LastRootFolder().empty()) {
    OnChooseRoot();
    return;
  }
  ScanInto(LastRootFolder());
}

// Only the level is stored here, as ScanInto has already put the tree into the working copy.
// Returning FALSE for a level out of range refuses the Apply before the sheet hears of it.
BOOL CFolderObjectPropertyPage::OnApply() {
  if (m_pFolderList) {
    const int level = int(GetDlgItemInt(IDC_FOLDER_LEVEL, nullptr, FALSE));
    if (level < 1 || level > kv::kMaxFolderScanLevel) {
      kv::ShowMessage(kv::Format("Bitte geben Sie eine Zahl zwischen 1 und %d ein.", kv::kMaxFolderScanLevel),
                      kv::MB_OK);
      return FALSE;
    }
    m_pFolderList->SetLevel(level);
  }
  // Has to come after the working copy is complete: the sheet handles the message before
  // SendMessage returns and may run Commit within it.
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SHEETPAGE_APPLIED, 0, 0);
  return CPropertyPage::OnApply();
}

BOOL CFolderObjectPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pFolderList) return CPropertyPage::OnCommand(wParam, lParam);
  // The radio buttons are recognized by an id range, and the button for the root folder is
  // excluded so that its click reaches OnChooseRoot below. A changed filter is not reported as an
  // edit, because it has no effect until a scan, and ScanInto reports that itself.
  if (code == BN_CLICKED && id >= IDC_FOLDER_ALL_TYPES && id <= IDC_FOLDER_BOTH && id != IDC_FOLDER_CHOOSE_ROOT) {
    ApplyControlRule(id);
    return TRUE;
  }
  if (id == IDC_FOLDER_TYPE_LIST && code == CLBN_CHKCHANGE) {
    if (CWnd* refresh = GetDlgItem(IDC_FOLDER_REFRESH)) refresh->EnableWindow(TRUE);
    return TRUE;
  }
  // Unlike the filters, the level is reported at once, because OnApply stores it even without a
  // new scan.
  if (id == IDC_FOLDER_LEVEL && code == EN_CHANGE) {
    NotifyChanged();
    if (CWnd* refresh = GetDlgItem(IDC_FOLDER_REFRESH)) refresh->EnableWindow(TRUE);
    return TRUE;
  }
  if (id == IDC_FOLDER_CHOOSE_ROOT && code == BN_CLICKED) {
    OnChooseRoot();
    return TRUE;
  }
  if (id == IDC_FOLDER_REFRESH && code == BN_CLICKED) {
    OnRefresh();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CFolderObjectPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_FOLDER_TREE && header->code == TVN_ITEMEXPANDING) {
    // The structure always shows fully open.
    if (result) *result = m_bFilling ? 0 : 1;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

// ---- format page ----------------------------------------------------------------------

CFolderTablePropertyPage::CFolderTablePropertyPage() : CPropertyPage(IDD_FOLDERLIST_FORMAT) {}

void CFolderTablePropertyPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SHEETPAGE_CHANGED, 1, 0);
  SetModified(TRUE);
}

// m_bFilling keeps the first values from counting as edits. It is cleared before a page without a
// folder ends the dialog.
BOOL CFolderTablePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bFilling = true;
  m_background.SubclassDlgItem(IDC_FOLDERFMT_BACKGROUND, this);
  m_background.SetDefaultText(kv::LoadString(61527).c_str());
  m_textColor.SubclassDlgItem(IDC_FOLDERFMT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  kv::dayformat::FillFontLists(*this);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_FOLDERFMT_ROTATION_SPIN))) {
    spin->SetBuddy(GetDlgItem(IDC_FOLDERFMT_ROTATION));
    spin->SetRange32(0, 3599);
  }
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_FOLDERFMT_TAB_SIZE_SPIN))) {
    spin->SetBuddy(GetDlgItem(IDC_FOLDERFMT_TAB_SIZE));
    spin->SetRange32(0, CDrawFolderList::kMaxTabSize);
  }
  const bool filled = LoadFromObject();
  m_bFilling = false;
  if (!filled) EndDialog(IDCANCEL);
  return TRUE;
}

// Copies the settings of the working copy into the controls. Font and effect also go into m_font
// and m_effect, which the font commands change while the page is open and OnApply writes back.
bool CFolderTablePropertyPage::LoadFromObject() {
  if (!m_pFolderList || !m_pFolderList->GetFolder()) return false;
  const CTableBackground* background = m_pFolderList->GetCellBackground();
  // A picture background shows as none; it stays unless a colour is picked.
  m_background.SetColor(background->GetType() == 0 ? background->GetColor() : CTableBackground::kNoColor);
  m_bBackgroundPicked = false;
  m_font = m_pFolderList->GetFont();
  m_effect = m_pFolderList->GetEffect();
  kv::dayformat::ShowFont(*this, m_font, m_effect);
  m_textColor.SetColor(m_pFolderList->GetColor());
  const int style = m_pFolderList->GetStyle();
  CheckDlgButton(IDC_FOLDERFMT_SHOW_ROOT, (style & CDrawFolderList::kShowRoot) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FOLDERFMT_SHOW_ICONS, (style & CDrawFolderList::kShowIcons) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FOLDERFMT_SHOW_LINES, (style & CDrawFolderList::kShowLines) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(IDC_FOLDERFMT_ROTATION, UINT(m_pFolderList->GetAngle()), FALSE);
  // The value is passed as unsigned, so a tab size of -1 would show as 4294967295 without the
  // lower bound.
  SetDlgItemInt(IDC_FOLDERFMT_TAB_SIZE, UINT(std::max(0, m_pFolderList->GetTabSize())), FALSE);
  return true;
}

// Checks the tab size before writing anything, so a refused Apply leaves the working copy as it
// was. An empty field reads as 0 and is accepted.
BOOL CFolderTablePropertyPage::OnApply() {
  if (m_pFolderList && m_pFolderList->GetFolder()) {
    const int tabSize = int(GetDlgItemInt(IDC_FOLDERFMT_TAB_SIZE, nullptr, FALSE));
    // The number is read as unsigned and then converted, so a typed 4294967295 arrives as -1; the
    // lower bound catches such values.
    if (tabSize < 0 || tabSize > CDrawFolderList::kMaxTabSize) {
      kv::ShowMessage(kv::Format("Bitte geben Sie eine Zahl zwischen 0 und %d ein.", CDrawFolderList::kMaxTabSize), kv::MB_OK);
      return FALSE;
    }
    // For a background of type 1 the picker shows no colour, so writing it back unasked would
    // replace the picture; it is written only after the user picked one.
    if (m_bBackgroundPicked || m_pFolderList->GetCellBackground()->GetType() != 1)
      UndoRedo::folderlist::PutBackgroundColor(*m_pFolderList, m_background.GetColor());
    // The typed size counts as if the field had been left.
    bool handled = false;
    kv::dayformat::ApplyFontCommand(*this, IDC_DAYFMT_SIZE, CBN_KILLFOCUS, m_font, m_effect, handled);
    // The check boxes know only on and off, so any other weight ends up as one of these two: 600
    // becomes 700 or 400.
    m_font.lfWeight = IsDlgButtonChecked(IDC_DAYFMT_BOLD) == BST_CHECKED ? 700 : 400;
    m_font.lfItalic = IsDlgButtonChecked(IDC_DAYFMT_ITALIC) == BST_CHECKED ? 1 : 0;
    m_font.lfUnderline = IsDlgButtonChecked(IDC_DAYFMT_UNDERLINE) == BST_CHECKED ? 1 : 0;
    m_pFolderList->SetFont(m_font);
    m_pFolderList->SetColor(m_textColor.GetColor());
    m_pFolderList->SetEffect(m_effect);
    // Rebuilt from zero, so only the bits set below survive. A new display option needs a line
    // here and one in LoadFromObject.
    int style = 0;
    if (IsDlgButtonChecked(IDC_FOLDERFMT_SHOW_ROOT) == BST_CHECKED) style |= CDrawFolderList::kShowRoot;
    if (IsDlgButtonChecked(IDC_FOLDERFMT_SHOW_ICONS) == BST_CHECKED) style |= CDrawFolderList::kShowIcons;
    if (IsDlgButtonChecked(IDC_FOLDERFMT_SHOW_LINES) == BST_CHECKED) style |= CDrawFolderList::kShowLines;
    m_pFolderList->SetStyle(style);
    m_pFolderList->SetTabSize(tabSize);
  }
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SHEETPAGE_APPLIED, 1, 0);
  return CPropertyPage::OnApply();
}

// Font choices change m_font and m_effect right away, while the tab size and the display options
// are only reported as edits and read from their controls in OnApply.
BOOL CFolderTablePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pFolderList) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == IDC_DAYFMT_FACE && code == CBN_SELCHANGE) {
    // The face name is cut where a whole character ends.
    auto* faces = static_cast<CComboBox*>(GetDlgItem(IDC_DAYFMT_FACE));
    if (const int row = faces ? faces->GetCurSel() : -1; row >= 0) {
      kv::SetLogFontFaceName(m_font, faces->GetLBText(row));
      NotifyChanged();
    }
    return TRUE;
  }
  bool handled = false;
  // Two separate answers: the return value decides whether an edit is reported, and `handled`
  // whether the message ends here. A command can therefore be used up without marking the page as
  // changed.
  if (kv::dayformat::ApplyFontCommand(*this, id, code, m_font, m_effect, handled)) NotifyChanged();
  if (handled) return TRUE;
  if ((id == IDC_FOLDERFMT_TAB_SIZE && code == EN_CHANGE) ||
      (id == IDC_DAYFMT_SIZE && code == CBN_EDITCHANGE) ||
      (code == BN_CLICKED && id >= IDC_FOLDERFMT_SHOW_ROOT && id <= IDC_FOLDERFMT_SHOW_LINES)) {
    NotifyChanged();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Handles the choice of a colour in either picker; lParam holds the control id. Only the
// background needs a flag, because OnApply has to tell a picked colour from a picture that shows
// as none; the text colour is always written back.
BOOL CFolderTablePropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_PICKER_SELENDOK || m_bFilling || !m_pFolderList)
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
  if (result) *result = 1;
  if (UINT(lParam) == IDC_FOLDERFMT_BACKGROUND) m_bBackgroundPicked = true;
  NotifyChanged();
  return TRUE;
}

// ---- sheet ----------------------------------------------------------------------------

CDrawFolderListPropertySheet::CDrawFolderListPropertySheet(CDrawFolderList* workingCopy, CDrawFolderList* target,
                                                           CTemplatesView* view, CWnd* parent)
    : CPropertySheet(kv::LoadString(IDS_FOLDERLIST_PROPERTIES), parent, 0),
      m_pView(view),
      m_pTarget(target),
      m_pWorkingCopy(workingCopy) {
  // Both pages get the same object, so an Apply on one finds what the other has already stored.
  // They are added in the order of the codes 0 and 1 that they send.
  m_folderPage.SetFolderList(workingCopy);
  m_formatPage.SetFolderList(workingCopy);
  AddPage(&m_folderPage);
  AddPage(&m_formatPage);
}

BOOL CDrawFolderListPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SHEETPAGE_CHANGED) {
    OnPageChanged(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_SHEETPAGE_APPLIED) {
    OnPageApplied(int(wParam));
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

void CDrawFolderListPropertySheet::OnPageApplied(int page) {
  if (!m_changes.Applied(page)) return;
  if (!m_pWorkingCopy || !m_pTarget) return;
  Commit();
}

// Adds a command for each property that differs between the working copy and the target. The
// folder tree is the exception: it is not compared, so it gets a command whenever the working copy
// has one.
void CDrawFolderListPropertySheet::Commit() {
  using namespace UndoRedo;
  const bool viewAlive = m_pView && m_pView->m_hWnd;
  // Marks the area the list covers before the change; the second call further down marks the area
  // it covers afterwards, so both are repainted if the size changes.
  if (viewAlive) m_pView->InvalidateDrawObj(m_pTarget);
  CDrawFolderList& copy = *m_pWorkingCopy;
  CDrawFolderList& target = *m_pTarget;
  CSheetCommandGroup group;
  if (copy.GetAngle() != target.GetAngle()) group.Add(std::make_unique<CRotationCommand>(&target, copy.GetAngle()));
  // The command gets a clone, so the working copy keeps its own tree and the sheet can go on
  // editing it after an Apply.
  if (const CFolderObject* tree = copy.GetFolder()) group.Add(std::make_unique<CFolderCommand>(&target, tree->Clone()));
  if (copy.GetCellBackground()->GetColor() != target.GetCellBackground()->GetColor())
    group.Add(std::make_unique<CFolderBackgroundCommand>(&target, copy.GetCellBackground()->GetColor()));
  if (copy.GetStyle() != target.GetStyle())
    group.Add(std::make_unique<CFolderStyleCommand>(&target, copy.GetStyle()));
  if (!IsSameLogFont(copy.GetFont(), target.GetFont()))
    group.Add(std::make_unique<CFolderFontCommand>(&target, copy.GetFont()));
  if (copy.GetColor() != target.GetColor()) group.Add(std::make_unique<CFolderColorCommand>(&target, copy.GetColor()));
  if (copy.GetEffect() != target.GetEffect())
    group.Add(std::make_unique<CFolderEffectCommand>(&target, copy.GetEffect()));
  if (copy.GetTabSize() != target.GetTabSize())
    group.Add(std::make_unique<CFolderTabSizeCommand>(&target, copy.GetTabSize()));
  if (copy.GetLevel() != target.GetLevel())
    group.Add(std::make_unique<CFolderLevelCommand>(&target, copy.GetLevel()));
  group.End();
  // Comes after the group has ended, so the cells are filled from the new settings, and before the
  // entry counts are read for the notice at the end.
  target.FillCells();
  if (viewAlive) {
    m_pView->InvalidateDrawObj(m_pTarget);
    // Paints at once, so the changed list is already visible when the notice below appears.
    m_pView->UpdateWindow();
  }
  // What does not fit the page is told now, not found missing on the paper.
  kv::shell::TellFolderEntriesNotShown(target.GetEntryCount(), target.GetEntriesNotShown());
}
