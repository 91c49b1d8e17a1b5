/*
 * Fills dialog controls from an album, a family or a template and writes the user's edits back
 * into the object and its file. SetObject casts to the panel's class and passes on to the typed
 * setter, which applies pending edits, takes the new pointer and refills the controls. Apply reads
 * the controls, changes the object and saves it, after a name clash check for albums and families,
 * and tells the frame only when asked to. The panels hold plain pointers, so a shown object must
 * stay alive until another one, or null, is set; once it has been deleted, that call must pass
 * discard, which keeps the old pointer from being used.
 */
#include "authoring/TplPropertyPanels.h"

#include <array>
#include <ctime>

#include "authoring/TplManagerWnd.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"

namespace {
enum : unsigned { kStrAlbumTaken = 65511, kStrFamilyTaken = 65513 };

const kv::StringEntry kTplPanelTexts[] = {
    {kStrAlbumTaken, "Das Vorlagen-Archiv '%s' existiert bereits. Bitte wählen Sie einen anderen Namen."},
    {kStrFamilyTaken, "Die Vorlagen-Familie '%s' ist bereits vorhanden. Wählen Sie bitte einen anderen Namen."},
};
const kv::StringRegistrar kTplPanelRegistrar(kTplPanelTexts);

// Shared by the label controls, which the code never looks up.
constexpr UINT kNoId = UINT(-1);
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kReadOnly = kEdit | ES_READONLY;
// ES_WANTRETURN makes Enter start a new line in the box instead of pressing a dialog's default
// button.
constexpr DWORD kMultiLine = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

const DialogTemplate kAlbumPanelTemplate{WS_CHILD | DS_CONTROL, 0, 0, 0, 235, 68, "", "MS Sans Serif", 8,
                                         {{kNoId, "STATIC", "Name", 7, 9, 50, 9, kLabel},
                                          {CTplAlbumPropertiesDlg::IDC_NAME, "EDIT", "", 60, 7, 168, 13, kEdit}}};
// Has to stay below its template: objects in one source file are initialised in the order of their
// definitions, and this one takes the template as an argument. The same holds for the other two
// registrations.
const kv::DialogTemplateRegistration kAlbumPanelRegistration(IDD_TPL_ALBUM_PROPERTIES, kAlbumPanelTemplate);

// Every box ends at x = 228, which leaves 7 units of the 235 wide panel: 70 + 158 for the upper
// rows, 80 + 148 for the last one, whose label needs more room. A change to one number of a pair
// needs the other changed too.
const DialogTemplate kFamilyPanelTemplate{
    WS_CHILD | DS_CONTROL,
    0,
    0,
    0,
    235,
    68,
    "",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "Name:", 7, 7, 60, 9, kLabel},
     {CXmlTplFamilyPropertiesDialog::IDC_NAME, "EDIT", "", 70, 5, 158, 13, kEdit},
     {kNoId, "STATIC", "File path:", 7, 22, 60, 9, kLabel},
     {CXmlTplFamilyPropertiesDialog::IDC_PATH, "EDIT", "", 70, 20, 158, 13, kReadOnly},
     {kNoId, "STATIC", "Folder:", 7, 37, 60, 9, kLabel},
     {CXmlTplFamilyPropertiesDialog::IDC_FOLDER, "EDIT", "", 70, 35, 158, 13, kReadOnly},
     {kNoId, "STATIC", "Master template:", 7, 52, 70, 9, kLabel},
     {CXmlTplFamilyPropertiesDialog::IDC_MASTER, "EDIT", "", 80, 50, 148, 13, kReadOnly}}};
const kv::DialogTemplateRegistration kFamilyPanelRegistration(IDD_TPL_FAMILY_PROPERTIES, kFamilyPanelTemplate);

// The last four values are static texts and cannot be edited. SS_NOPREFIX shows an ampersand in
// them as it is, for example in a category name, instead of underlining the next letter.
const DialogTemplate kTemplatePanelTemplate{
    WS_CHILD | DS_CONTROL,
    0,
    0,
    0,
    235,
    136,
    "",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "Name:", 7, 7, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_TITLE, "EDIT", "", 60, 5, 168, 13, kEdit},
     {kNoId, "STATIC", "Author:", 7, 22, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_AUTHOR, "EDIT", "", 60, 20, 168, 13, kEdit},
     {kNoId, "STATIC", "Keywords:", 7, 37, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_KEYWORDS, "EDIT", "", 60, 35, 168, 22, kMultiLine},
     {kNoId, "STATIC", "Description:", 7, 61, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_COMMENTS, "EDIT", "", 60, 59, 168, 22, kMultiLine},
     {kNoId, "STATIC", "Version:", 7, 86, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_VERSION, "STATIC", "", 60, 86, 168, 9, kLabel | SS_NOPREFIX},
     {kNoId, "STATIC", "Category:", 7, 98, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_CATEGORY, "STATIC", "", 60, 98, 168, 9, kLabel | SS_NOPREFIX},
     {kNoId, "STATIC", "Created:", 7, 110, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_CREATED, "STATIC", "", 60, 110, 168, 9, kLabel | SS_NOPREFIX},
     {kNoId, "STATIC", "Modified:", 7, 122, 50, 9, kLabel},
     {CTemplatePropertiesDialog::IDC_MODIFIED, "STATIC", "", 60, 122, 168, 9, kLabel | SS_NOPREFIX}}};
const kv::DialogTemplateRegistration kTemplatePanelRegistration(IDD_TEMPLATE_PROPERTIES, kTemplatePanelTemplate);

// Switches an existing edit control at run time; an id the panel does not have is passed over.
void SetReadOnly(CWnd& panel, UINT id, bool readOnly) {
  if (CWnd* edit = panel.GetDlgItem(int(id))) edit->SendMessage(EM_SETREADONLY, readOnly ? 1 : 0);
}
}  // namespace

namespace kv {
// Builds the text from fixed German names, whatever the locale; only the time zone comes from the
// system. Midnight on 1 January 2008 has tm_wday 2, tm_mon 0 and tm_year 108 and gives "Dienstag,
// 1. Januar 2008 00:00:00". Zero and negative times count as not set and give an empty text.
std::string LongDateTimeText(std::time_t time) {
  // Starts with Sunday because tm_wday counts from Sunday as 0.
  static constexpr std::array<const char*, 7> kDays = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                                       "Donnerstag", "Freitag", "Samstag"};
  static constexpr std::array<const char*, 12> kMonths = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                          "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  std::tm local{};
  if (time <= 0 || !localtime_r(&time, &local)) return {};
  return Format("%s, %d. %s %d %02d:%02d:%02d", kDays[size_t(local.tm_wday)], local.tm_mday,
                kMonths[size_t(local.tm_mon)], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}
}  // namespace kv

// ---- common -----------------------------------------------------------------------------

CTplManagerPanel::~CTplManagerPanel() {
  // The derived panel is already destroyed here, so messages sent while the window goes down no
  // longer reach its overrides.
  if (GetSafeHwnd()) DestroyWindow();
}

// Works only while the panel's direct parent is a view inside a frame; otherwise nothing is sent.
// The pointer travels as a CObject*, so a receiver must cast it back to CObject* before going on
// to a derived class.
void CTplManagerPanel::NotifyFrame(CObject* object, bool tree) {
  auto* view = dynamic_cast<CView*>(GetParent());
  CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  if (!frame) return;
  if (tree) frame->SendMessage(WM_TM_ADD_OR_UPDATE_CHILD, 0, LPARAM(object));
  frame->SendMessage(WM_TM_REFRESH_ITEM, 0, LPARAM(object));
}

// ---- album ------------------------------------------------------------------------------

CObject* CTplAlbumPropertiesDlg::GetShownObject() const { return m_pAlbum; }
// The conversion to CObject* needs the complete class, which the header only declares by name.
CObject* CXmlTplFamilyPropertiesDialog::GetShownObject() const { return m_pFamily; }
CObject* CTemplatePropertiesDialog::GetShownObject() const { return m_pProject; }

void CTplAlbumPropertiesDlg::SetObject(CObject* object, bool discard) { SetAlbum(dynamic_cast<CTplAlbum*>(object), discard); }

void CTplAlbumPropertiesDlg::SetAlbum(CTplAlbum* album, bool discard) {
  // Must run before the pointer changes, since Apply takes the text from the box and the target
  // from m_pAlbum. Its result is not used: after a refused name the user has seen the message and
  // the panel still moves on.
  if (m_pAlbum && !discard && IsModified()) Apply(true);
  m_pAlbum = album;
  if (GetSafeHwnd()) SetDlgItemText(IDC_NAME, album ? album->GetName() : std::string());
}

// Letter case is ignored, so "brief" typed over "Brief" is no pending edit.
bool CTplAlbumPropertiesDlg::IsModified() {
  if (!m_pAlbum || !GetSafeHwnd()) return false;
  return !kv::EqualsNoCase(GetDlgItemText(IDC_NAME), m_pAlbum->GetName());
}

// False means that nothing was written: no album or window, no category or project type, a taken
// name or a failed save.
bool CTplAlbumPropertiesDlg::Apply(bool notify) {
  if (!m_pAlbum || !GetSafeHwnd()) return false;
  const std::string name = GetDlgItemText(IDC_NAME);
  CKVCategory* category = m_pAlbum->GetCategory();
  if (!category) return false;
  // The album's own name in other letters is no clash.
  kv::TemplateAlbum* holder = category->FindAlbumByName(name);
  if (holder && holder != m_pAlbum) {
    kv::ShowMessage(kv::Format(kv::LoadString(kStrAlbumTaken).c_str(), name.c_str()), kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  CPrjType* type = category->GetPrjType();
  if (!type) return false;
  const std::string old = m_pAlbum->GetName();
  // The save calls take no name, so the new one can reach the file only through the album and has
  // to be set first.
  m_pAlbum->SetName(name);
  bool saved = false;
  if (type->HasBlankoCategory(category))
    saved = type->SaveBlankoCategories();
  else if (type->HasDesignPaperCategory(category))
    saved = type->SaveDesignPaperCategories();
  else
    return false;
  if (!saved) {
    // The category keeps what its file holds.
    m_pAlbum->SetName(old);
    kv::ShowTplManagerSaveFailed(kv::CategoryCollectionFile(category));
    return false;
  }
  // Comes after the save, so that the tree and the list never show a name that was taken back.
  if (notify) NotifyFrame(m_pAlbum, true);
  return true;
}

// ---- family -----------------------------------------------------------------------------

void CXmlTplFamilyPropertiesDialog::SetObject(CObject* object, bool discard) {
  SetFamily(dynamic_cast<CXmlTplFamily*>(object), discard);
}

void CXmlTplFamilyPropertiesDialog::SetFamily(CXmlTplFamily* family, bool discard) {
  if (m_pFamily && !discard && IsModified()) Apply(true);
  m_pFamily = family;
  if (!GetSafeHwnd()) return;
  SetDlgItemText(IDC_NAME, family ? family->GetName() : std::string());
  SetDlgItemText(IDC_PATH, family ? family->GetPath() : std::string());
  SetDlgItemText(IDC_FOLDER, family ? family->GetFolder() : std::string());
  SetDlgItemText(IDC_MASTER, family ? family->GetMasterPath() : std::string());
  // A family of a single template is not renamed here; IsModified and Apply turn it down as well,
  // so the three conditions must stay in step.
  SetReadOnly(*this, IDC_NAME, !family || family->IsSingleTemplate());
}

bool CXmlTplFamilyPropertiesDialog::IsModified() {
  // A single template's name is not edited here.
  if (!m_pFamily || m_pFamily->IsSingleTemplate() || !GetSafeHwnd()) return false;
  return !kv::EqualsNoCase(GetDlgItemText(IDC_NAME), m_pFamily->GetName());
}

bool CXmlTplFamilyPropertiesDialog::Apply(bool notify) {
  if (!m_pFamily || m_pFamily->IsSingleTemplate() || !GetSafeHwnd()) return false;
  const std::string name = GetDlgItemText(IDC_NAME);
  CTplAlbum* album = m_pFamily->GetAlbum();
  if (!album) return false;
  bool taken = false;
  // Skips the family itself, so that its own name in other letters passes.
  for (const auto& other : album->GetFamilies())
    if (other.get() != m_pFamily && kv::EqualsNoCase(other->GetName(), name)) taken = true;
  if (taken) {
    kv::ShowMessage(kv::Format(kv::LoadString(kStrFamilyTaken).c_str(), name.c_str()), kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  const std::string old = m_pFamily->GetName();
  // Set before Write, which takes no name; a failed write puts the old one back.
  m_pFamily->SetName(name);
  if (!m_pFamily->Write()) {
    m_pFamily->SetName(old);
    const CPrjType* type = m_pFamily->GetPrjType();
    // GetPath carries no extension: "Brief" with the extension "abc" is reported as "Brief.abc".
    // Without a project type the bare path has to do.
    kv::ShowTplManagerSaveFailed(type ? m_pFamily->GetPath() + "." + type->GetFamilyExtension() : m_pFamily->GetPath());
    return false;
  }
  if (notify) NotifyFrame(m_pFamily, true);
  return true;
}

// ---- template ---------------------------------------------------------------------------

void CTemplatePropertiesDialog::SetObject(CObject* object, bool discard) {
  SetTemplate(dynamic_cast<CXmlProject*>(object), discard);
}

void CTemplatePropertiesDialog::SetTemplate(CXmlProject* project, bool discard) {
  if (m_pProject && !discard && IsModified()) Apply(true);
  m_pProject = project;
  if (!GetSafeHwnd()) return;
  // Without a project, or with a category of another class, this is null and the category line
  // stays empty.
  const CKVCategory* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  SetDlgItemText(IDC_TITLE, project ? project->GetTitle() : std::string());
  SetDlgItemText(IDC_AUTHOR, project ? project->GetAuthor() : std::string());
  SetDlgItemText(IDC_KEYWORDS, project ? project->GetKeywords() : std::string());
  SetDlgItemText(IDC_COMMENTS, project ? project->GetComments() : std::string());
  SetDlgItemText(IDC_VERSION, project ? project->GetVersion() : std::string());
  SetDlgItemText(IDC_CATEGORY, category ? category->GetName() : std::string());
  SetDlgItemText(IDC_CREATED, project ? kv::LongDateTimeText(project->GetCreatedTime()) : std::string());
  SetDlgItemText(IDC_MODIFIED, project ? kv::LongDateTimeText(project->GetModifiedTime()) : std::string());
}

// Compares just the four editable texts, again ignoring case; the static lines below them cannot
// differ through user input.
bool CTemplatePropertiesDialog::IsModified() {
  if (!m_pProject || !GetSafeHwnd()) return false;
  return !kv::EqualsNoCase(GetDlgItemText(IDC_TITLE), m_pProject->GetTitle()) ||
         !kv::EqualsNoCase(GetDlgItemText(IDC_AUTHOR), m_pProject->GetAuthor()) ||
         !kv::EqualsNoCase(GetDlgItemText(IDC_KEYWORDS), m_pProject->GetKeywords()) ||
         !kv::EqualsNoCase(GetDlgItemText(IDC_COMMENTS), m_pProject->GetComments());
}

bool CTemplatePropertiesDialog::Apply(bool notify) {
  CXmlProject* project = m_pProject;
  if (!project || !GetSafeHwnd()) return false;
  project->SetTitle(GetDlgItemText(IDC_TITLE));
  project->SetAuthor(GetDlgItemText(IDC_AUTHOR));
  project->SetKeywords(GetDlgItemText(IDC_KEYWORDS));
  project->SetComments(GetDlgItemText(IDC_COMMENTS));
  // Set before saving so that the file carries the new time.
  project->SetModifiedTime(std::time(nullptr));
  // Installed templates stay as shipped: the user's copy is written (and read from then on).
  const std::string target = kv::WritableCopyOf(project->GetPathName()).string();
  // An empty target means there is no place to write to; SaveAs is then not called and the message
  // names the template's present path instead.
  if (target.empty() || !project->SaveAs(target, false, true)) {
    kv::ShowTplManagerSaveFailed(target.empty() ? project->GetPathName() : target);
    return false;
  }
  // Only the list is told: the tree ends at the families and has no node for a template.
  if (notify) NotifyFrame(project, false);
  return true;
}
