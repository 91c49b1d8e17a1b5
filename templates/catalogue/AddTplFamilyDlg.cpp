/*
 * Asks for a folder and a name for a new template family and accepts them only if the folder
 * matches the project type's data and the path is not yet taken in the album. OnBrowse fills the
 * folder, and OnOK runs the checks in order and stores the relative folder for the caller before
 * closing. GetRootFolder and MakeRelative both draw on TypeDataFolders, so the picker starts in
 * one of the folders the check accepts. Comparisons are made in lower case.
 */
#include "templates/catalogue/AddTplFamilyDlg.h"

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "foundation/ShellHelpers.h"
#include "foundation/StringHelpers.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "templates/catalogue/TplAlbum.h"

IMPLEMENT_DYNAMIC(CAddTplFamilyDlg, CDialog)

namespace {
constexpr unsigned IDS_CHOOSE_TPL_FOLDER = 31352;
constexpr unsigned IDS_NO_NAME = 65500;
constexpr unsigned IDS_NO_FOLDER = 65501;
constexpr unsigned IDS_NAME_EXISTS = 65502;

const kv::StringEntry kAddTplFamilyTexts[] = {
    {IDS_CHOOSE_TPL_FOLDER, "Wählen Sie ein Projekt-Logo aus."},
    {IDS_NO_NAME, "Es ist kein Name eingegeben!"},
    {IDS_NO_FOLDER, "Es ist kein Ordner ausgewählt!"},
    {IDS_NAME_EXISTS, "Dieser Name existiert bereits!"},
};
// Must stay below the text table, since objects in one source file are initialised in the order
// they are written.
const kv::StringRegistrar kAddTplFamilyRegistrar(kAddTplFamilyTexts);

const DialogTemplate kAddTplFamilyTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    250,
    142,
    "Neue Master-Vorlage",
    "MS Sans Serif",
    8,
    {{UINT(-1), "BUTTON", "Schritt 1", 7, 7, 236, 48, BS_GROUPBOX | WS_VISIBLE},
     {IDC_TPL_FAMILY_BROWSE, "BUTTON", "Ordner für Master-Vorlage wählen", 15, 19, 220, 14,
      BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_TPL_FAMILY_FOLDER, "EDIT", "", 15, 36, 220, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE},
     {UINT(-1), "BUTTON", "Schritt 2", 7, 60, 236, 52, BS_GROUPBOX | WS_VISIBLE},
     {UINT(-1), "STATIC", "Bitte einen Namen für die neue Master-Vorlage eingeben.", 15, 72, 220, 10,
      SS_LEFT | WS_VISIBLE},
     {IDC_TPL_FAMILY_NAME, "EDIT", "", 15, 88, 220, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "Erzeugen", 131, 120, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 189, 120, 54, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
// Registers the template under the id that the constructor passes to CDialog; it too has to follow
// the object it refers to.
const kv::DialogTemplateRegistration kAddTplFamilyRegistration(IDD_ADD_TPL_FAMILY, kAddTplFamilyTemplate);

// The type's data folder in the user's data and in the installed data.
std::vector<std::filesystem::path> TypeDataFolders(const CTplAlbum* album) {
  const CKVCategory* category = album ? album->GetCategory() : nullptr;
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  // A missing album, category or type all end here with an empty list, which callers must check
  // before indexing.
  if (!type) return {};
  const std::filesystem::path relative = kv::DataFileRelative(kv::GetPrjTypeFolder(type));
  if (relative.empty()) return {};
  // The order matters: GetRootFolder relies on index 0 being the user's folder and index 1 the
  // installed one, and MakeRelative tries them in that order.
  return {kv::UserDataFolder() / relative, kv::ResolveCaseInsensitive(kv::InstalledDataFolder() / relative)};
}

void Refuse(unsigned text) {
  // The value 0xFFFFFFFF asks for the plain beep rather than one of the sounds tied to a message
  // icon.
  MessageBeep(0xFFFFFFFF);
  kv::ShowMessage(text, kv::MB_ICONWARNING);
}
}  // namespace

CAddTplFamilyDlg::CAddTplFamilyDlg(CTplAlbum* album, CWnd* parent)
    : CDialog(IDD_ADD_TPL_FAMILY, parent), m_pAlbum(album) {}

void CAddTplFamilyDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_TPL_FAMILY_FOLDER, m_strFolder);
  DDX_Text(dx, IDC_TPL_FAMILY_NAME, m_strName);
}

BOOL CAddTplFamilyDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TPL_FAMILY_BROWSE && HIWORD(wParam) == BN_CLICKED) {
    OnBrowse();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

std::string CAddTplFamilyDlg::GetRootFolder() const {
  const auto folders = TypeDataFolders(m_pAlbum);
  if (folders.empty()) return {};
  std::error_code ec;
  // The error-code overload does not throw; a user folder that is missing or cannot be examined
  // simply leads to the installed one.
  return std::filesystem::is_directory(folders[0], ec) ? folders[0].string() : folders[1].string();
}

void CAddTplFamilyDlg::SetChosenFolder(const std::string& folder) {
  m_strFolder = folder;
  // The member is set in either case, so a folder can be given before the window exists; the
  // control is updated only once there is one.
  if (GetSafeHwnd()) SetDlgItemText(IDC_TPL_FAMILY_FOLDER, m_strFolder.c_str());
}

void CAddTplFamilyDlg::OnBrowse() {
  char buffer[4096] = {};
  const std::string title = kv::LoadString(IDS_CHOOSE_TPL_FOLDER);
  // Cancelling leaves both the folder and the typed name as they were.
  if (!BrowseForFolder(GetSafeHwnd(), GetRootFolder().c_str(), buffer, sizeof buffer, title.c_str())) return;
  // Brings the typed name into its member first. The folder follows because this call also reads
  // the folder box, which still shows the previous choice.
  UpdateData(TRUE);
  SetChosenFolder(buffer);
}

// Yields the part of the folder behind a data folder, in lower case, with backslashes and none at
// the end: a remainder "Flowers/Roses/" becomes "flowers\roses". Choosing the data folder itself
// succeeds with an empty result. On failure `relative` is left unchanged.
bool CAddTplFamilyDlg::MakeRelative(const std::string& folder, std::string& relative) const {
  const std::string chosen = kv::ToLower(NormalizePath(folder));
  for (const auto& root : TypeDataFolders(m_pAlbum)) {
    const std::string base = kv::ToLower(NormalizePath(root.string()));
    const size_t at = chosen.find(base);
    // An empty root has to be skipped explicitly, because searching for an empty string succeeds
    // at position 0 and the whole path would pass as relative.
    if (base.empty() || at == std::string::npos) continue;
    relative = chosen.substr(at + base.size());
    std::replace(relative.begin(), relative.end(), '/', '\\');
    while (!relative.empty() && relative.back() == '\\') relative.pop_back();
    return true;
  }
  return false;
}

// Each refusal returns before the base class is called, so the dialog stays open with its entries
// for another try. The folder is checked before the name, so with both missing only the folder is
// reported.
void CAddTplFamilyDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strFolder.empty()) return Refuse(IDS_NO_FOLDER);
  m_strFolder = kv::ToLower(m_strFolder);
  if (m_strName.empty()) return Refuse(IDS_NO_NAME);
  std::string relative;
  // A folder outside the project type's data has no place in the catalogue.
  if (!MakeRelative(m_strFolder, relative)) return Refuse(IDS_NO_FOLDER);
  // The path tested is folder plus name: "\flowers" and "Roses" give "\flowers\Roses". The folder
  // part is lower case while the name keeps its typed case. Without an album this test is skipped.
  if (m_pAlbum && !m_pAlbum->IsFamilyPathUnique(relative + "\\" + m_strName)) return Refuse(IDS_NAME_EXISTS);
  // Set only after every check has passed, and before the base class closes the dialog, so a
  // refused attempt never changes the result.
  m_strResultFolder = relative;
  CDialog::OnOK();
}
