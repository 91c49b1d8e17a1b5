/*
 * Builds a modal property sheet with four pages around one project and writes the edited texts
 * back. The pages do not hold the project themselves: each one built here casts its owning sheet
 * to CDocPropSheet when its dialog starts and asks that for the project and, on the summary page,
 * for the read-only state. Both must therefore be set before DoModal. The summary page copies the
 * project's texts into its string members, data exchange moves them to and from the edits, and
 * after OK EditDocumentProperties reads them through the sheet's getters. Dialog templates and
 * texts register themselves during static initialisation.
 */
#include "templates/selection/DocPropSheet.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/preview/PrjPreviewWnd.h"
#include "foundation/FileHelpers.h"
#include "foundation/ShellHelpers.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"

IMPLEMENT_DYNAMIC(CDocPropGeneralPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDocPropSummaryPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDocPropSheet, CPropertySheet)

namespace {
constexpr unsigned IDS_FILE = 128;

// IDS_DOCUMENT_PROPERTIES is the caption EditDocumentProperties passes to the sheet; IDS_FILE is
// the word FormatType puts after an extension.
const kv::StringEntry kDocPropTexts[] = {
    {IDS_FILE, "Datei"},
    {IDS_DOCUMENT_PROPERTIES, "Dokument-Eigenschaften"},
};
// Objects at namespace scope in one source file are initialised in the order of their definition,
// so each table or template has to stand above the registrar that takes it.
const kv::StringRegistrar kDocPropRegistrar(kDocPropTexts);

using G = CDocPropGeneralPage;
using S = CDocPropSummaryPage;

// Controls with the id UINT(-1) are labels and lines that no code looks up. The type is a
// read-only edit rather than a static, so a long name can be scrolled. The check boxes are
// disabled because they report the state of the file and cannot change it. IDC_ICON has SS_BITMAP,
// which is why the icon is converted by IconBitmap before it is shown.
const DialogTemplate kGeneralPageTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    253,
    257,
    "Allgemein",
    "MS Sans Serif",
    8,
    {{G::IDC_ICON, "STATIC", "", 10, 10, 21, 20, SS_BITMAP | WS_VISIBLE},
     {G::IDC_FILE_NAME, "STATIC", "Static", 76, 16, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "", 10, 38, 235, 1, SS_ETCHEDHORZ | WS_VISIBLE},
     {UINT(-1), "STATIC", "Typ:", 10, 46, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_TYPE, "EDIT", "", 76, 46, 169, 10, ES_READONLY | ES_AUTOHSCROLL | WS_VISIBLE},
     {UINT(-1), "STATIC", "Speicherort:", 10, 60, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_LOCATION, "STATIC", "Static", 76, 60, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Größe:", 10, 74, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_SIZE, "STATIC", "Static", 76, 74, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "", 10, 90, 235, 1, SS_ETCHEDHORZ | WS_VISIBLE},
     {UINT(-1), "STATIC", "MS-DOS-Name:", 10, 98, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_SHORT_NAME, "STATIC", "Static", 76, 98, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Erstellt am:", 10, 112, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_CREATED, "STATIC", "Static", 76, 112, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Geändert am:", 10, 126, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_MODIFIED, "STATIC", "Static", 76, 126, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Geöffnet am:", 10, 140, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_ACCESSED, "STATIC", "Static", 76, 140, 169, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "", 10, 156, 235, 1, SS_ETCHEDHORZ | WS_VISIBLE},
     {UINT(-1), "STATIC", "Attribute:", 10, 164, 64, 10, SS_LEFT | WS_VISIBLE},
     {G::IDC_READ_ONLY, "BUTTON", "Schreibgeschützt", 76, 164, 80, 10, BS_AUTOCHECKBOX | WS_DISABLED | WS_VISIBLE},
     {G::IDC_HIDDEN, "BUTTON", "Verborgen", 158, 164, 87, 10, BS_AUTOCHECKBOX | WS_DISABLED | WS_VISIBLE},
     {G::IDC_ARCHIVE, "BUTTON", "Archiv", 76, 178, 80, 10, BS_AUTOCHECKBOX | WS_DISABLED | WS_VISIBLE},
     {G::IDC_SYSTEM, "BUTTON", "System", 158, 178, 87, 10, BS_AUTOCHECKBOX | WS_DISABLED | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kGeneralPageRegistration(IDD_DOCPROP_GENERAL, kGeneralPageTemplate);

// The labels differ from the member names: "Anlass" edits m_strSubject and "Stil" edits
// m_strComments. ES_WANTRETURN on the last edit makes Enter start a new line there instead of
// pressing the default button.
const DialogTemplate kSummaryPageTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    253,
    257,
    "Zusammenfassung",
    "MS Sans Serif",
    8,
    {{UINT(-1), "STATIC", "Projekt-Typ:", 10, 10, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_PRJ_TYPE, "STATIC", "", 64, 10, 180, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "Kategorie:", 10, 24, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_CATEGORY, "STATIC", "", 64, 24, 180, 10, SS_LEFT | WS_VISIBLE},
     {UINT(-1), "STATIC", "", 10, 40, 235, 1, SS_ETCHEDHORZ | WS_VISIBLE},
     {UINT(-1), "STATIC", "Titel:", 10, 50, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_TITLE, "EDIT", "", 64, 48, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Anlass:", 10, 68, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_SUBJECT, "EDIT", "", 64, 66, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Autor:", 10, 86, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_AUTHOR, "EDIT", "", 64, 84, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Firma:", 10, 104, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_COMPANY, "EDIT", "", 64, 102, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Stichwörter:", 10, 122, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_KEYWORDS, "EDIT", "", 64, 120, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Stil:", 10, 140, 50, 10, SS_LEFT | WS_VISIBLE},
     {S::IDC_COMMENTS, "EDIT", "", 64, 138, 180, 60,
      ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kSummaryPageRegistration(IDD_DOCPROP_SUMMARY, kSummaryPageTemplate);

// The preview page joins the sheet with the project preview window.
const DialogTemplate kPreviewPageTemplate{WS_CHILD | WS_CAPTION,
                                          0,
                                          0,
                                          0,
                                          253,
                                          257,
                                          "Vorschau",
                                          "MS Sans Serif",
                                          8,
                                          {{CDocPropPreviewPage::IDC_PREVIEW_PLACE, "BUTTON", "Vorschau", 7, 7, 239, 243, BS_GROUPBOX}}};
const kv::DialogTemplateRegistration kPreviewPageRegistration(IDD_DOCPROP_PREVIEW, kPreviewPageTemplate);

// A FILETIME (100-ns steps since 1601) as local date and time.
std::string FormatFileTime(uint64_t fileTime) {
  // The division drops the fraction of a second, and 11644473600 is the number of seconds from
  // 1601 to 1970. A value of 116444736000000000 thus becomes 0, the start of 1970 in UTC, before
  // localtime_r moves it to the local zone.
  const std::time_t seconds = std::time_t(fileTime / 10000000ULL) - std::time_t(11644473600LL);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  char text[64];
  // strftime returns 0 when the text does not fit, and the buffer is then undefined, so an empty
  // string is returned instead.
  return std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local) ? text : std::string();
}

// The icon over the dialog colour, as a bitmap a static shows.
std::unique_ptr<CBitmap> IconBitmap(const kv::IconImage& icon) {
  // A null result means there is no picture to show; OnInitDialog then leaves the icon control as
  // it is.
  if (icon.IsNull()) return nullptr;
  const COLORREF back = GetSysColor(COLOR_BTNFACE);
  std::vector<uint32_t> bits(icon.pixels.size());
  std::transform(icon.pixels.begin(), icon.pixels.end(), bits.begin(), [back](uint32_t argb) {
    const uint32_t a = argb >> 24;
    // Blends one channel by the alpha value in integers, rounding down. With alpha 128, an icon
    // value of 200 over a background of 240 gives (200 * 128 + 240 * 127) / 255 = 219. Alpha 0
    // yields the background and 255 the icon.
    auto mix = [a](uint32_t fore, uint32_t under) { return (fore * a + under * (255 - a)) / 255; };
    // The result has red in bits 16 to 23 and blue in the low byte, as a 32-bit DIB expects. A
    // COLORREF has them the other way round, so the background must be split with GetRValue and
    // its siblings and not by the same shifts.
    return mix((argb >> 16) & 0xFF, GetRValue(back)) << 16 | mix((argb >> 8) & 0xFF, GetGValue(back)) << 8 |
           mix(argb & 0xFF, GetBValue(back));
  });
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = icon.width;
  // A negative height marks the rows as running from top to bottom; with a positive one the icon
  // would appear upside down.
  info.bmiHeader.biHeight = -icon.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  auto bitmap = std::make_unique<CBitmap>();
  return bitmap->CreateFromDib(&info, bits.data()) ? std::move(bitmap) : nullptr;
}

// The second path name wins when it is set. A null project, or one that is not a CXmlProject,
// gives an empty path, which the general page takes as having no file to describe.
std::string ProjectFilePath(const CBaseProject* project) {
  const auto* xml = dynamic_cast<const CXmlProject*>(project);
  if (!xml) return {};
  return xml->GetSecondPathName().empty() ? xml->GetPathName() : xml->GetSecondPathName();
}
}  // namespace

// ---- "Allgemein" ----------------------------------------------------------------------------

CDocPropGeneralPage::CDocPropGeneralPage() : CPropertyPage(IDD_DOCPROP_GENERAL) {}

// Defined here, where CBitmap is a complete type: the header merely declares it, and the
// unique_ptr member needs the full type to delete the bitmap.
CDocPropGeneralPage::~CDocPropGeneralPage() = default;

// The text contains a single point, the decimal one, so replacing the first match is enough. 1536
// bytes divided by 1024 give "1.50KB", then "1,50KB".
std::string CDocPropGeneralPage::FormatSize(unsigned long long bytes) {
  std::string text = kv::Format("%.02fKB (%llu bytes)", double(bytes) / 1024.0, bytes);
  // The program speaks German: a decimal comma.
  if (size_t point = text.find('.'); point != std::string::npos) text[point] = ',';
  return text;
}

// When the desktop has no name for the type, the extension is stripped of its point and put in
// capitals: "album.abc" gives "ABC Datei". The lambda takes unsigned char because toupper is
// undefined for negative values, which bytes of UTF-8 text can have as plain char.
std::string CDocPropGeneralPage::FormatType(const std::string& path) {
  std::string type = kv::KnownFileTypeName(path);
  if (!type.empty()) return type;
  std::string extension = std::filesystem::path(path).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return kv::Format("%s %s", extension.c_str(), kv::LoadString(IDS_FILE).c_str());
}

BOOL CDocPropGeneralPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  auto* sheet = dynamic_cast<CDocPropSheet*>(GetSheet());
  const std::string path = ProjectFilePath(sheet ? sheet->GetProject() : nullptr);
  std::error_code error;
  // The overload with an error_code reports a failure in `error` instead of throwing. An empty
  // path, an error or a file that does not exist ends the method before any field is filled.
  const auto status = std::filesystem::status(path, error);
  if (path.empty() || error || !std::filesystem::exists(status)) return TRUE;

  CUseShGetFileInfo shell;
  if (auto* icon = dynamic_cast<CStatic*>(GetDlgItem(IDC_ICON))) {
    // The page keeps the bitmap in icon_ because the control receives a bare pointer; a local
    // bitmap would be gone while the control still shows it.
    icon_ = IconBitmap(shell.GetIcon(path, false));
    if (icon_) icon->SetBitmap(icon_.get());
  }
  SetDlgItemText(IDC_TYPE, FormatType(path).c_str());
  uint64_t size = 0;
  // GetFileSizeByName returns 0 for success, as GetFileTimes does below. On failure the fields
  // concerned are not written.
  if (GetFileSizeByName(path, size) == 0) SetDlgItemText(IDC_SIZE, FormatSize(size).c_str());
  // Linux files have no archive or system bits and no short names: those stay unchecked,
  // and the short name is the long one.
  const auto perms = status.permissions();
  // Tests the owner's write bit of the file mode, not whether the current user may in fact write
  // the file.
  const bool readOnly = (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
  const std::filesystem::path file(path);
  // A leading point in the name is the Linux convention for a hidden file.
  const bool hidden = file.filename().string().starts_with(".");
  if (auto* box = dynamic_cast<CButton*>(GetDlgItem(IDC_READ_ONLY))) box->SetCheck(readOnly ? 1 : 0);
  if (auto* box = dynamic_cast<CButton*>(GetDlgItem(IDC_HIDDEN))) box->SetCheck(hidden ? 1 : 0);
  std::string folder = file.parent_path().string();
  // parent_path has no slash at its end except for the root directory, so the test avoids showing
  // "//" for a file in "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  SetDlgItemText(IDC_LOCATION, folder.c_str());
  SetDlgItemText(IDC_FILE_NAME, file.filename().string().c_str());
  SetDlgItemText(IDC_SHORT_NAME, file.filename().string().c_str());
  uint64_t created = 0, accessed = 0, written = 0;
  if (GetFileTimes(path, created, accessed, written) == 0) {
    SetDlgItemText(IDC_CREATED, FormatFileTime(created).c_str());
    SetDlgItemText(IDC_ACCESSED, FormatFileTime(accessed).c_str());
    SetDlgItemText(IDC_MODIFIED, FormatFileTime(written).c_str());
  }
  return TRUE;
}

// ---- "Zusammenfassung" ------------------------------------------------------------------------

CDocPropSummaryPage::CDocPropSummaryPage() : CPropertyPage(IDD_DOCPROP_SUMMARY) {}

// The same six lines serve both directions; `dx` decides whether the strings go into the edits or
// come back from them. A new text property needs a line here, a load in OnInitDialog, a getter in
// the sheet and a setter call in EditDocumentProperties.
void CDocPropSummaryPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_AUTHOR, m_strAuthor);
  DDX_Text(dx, IDC_COMPANY, m_strCompany);
  DDX_Text(dx, IDC_SUBJECT, m_strSubject);
  DDX_Text(dx, IDC_TITLE, m_strTitle);
  DDX_Text(dx, IDC_KEYWORDS, m_strKeywords);
  DDX_Text(dx, IDC_COMMENTS, m_strComments);
}

BOOL CDocPropSummaryPage::OnInitDialog() {
  auto* sheet = dynamic_cast<CDocPropSheet*>(GetSheet());
  auto* project = dynamic_cast<CXmlProject*>(sheet ? sheet->GetProject() : nullptr);
  if (project) {
    // Type and category are plain labels outside the data exchange, so they are set directly. A
    // category without a project type still shows its own name.
    if (auto* category = dynamic_cast<CKVCategory*>(project->GetCategory())) {
      if (const CPrjType* type = category->GetPrjType()) SetDlgItemText(IDC_PRJ_TYPE, type->GetName().c_str());
      SetDlgItemText(IDC_CATEGORY, category->GetName().c_str());
    }
    // The members must be loaded before the base method runs, since that copies them into the
    // edits; loaded later, the edits would start empty and OK would bring back the empty texts.
    m_strComments = project->GetComments();
    m_strKeywords = project->GetKeywords();
    m_strAuthor = project->GetAuthor();
    m_strTitle = project->GetTitle();
    m_strCompany = project->GetCompany();
    m_strSubject = project->GetSubject();
  }
  CPropertyPage::OnInitDialog();  // moves the strings into the edits
  if (sheet && sheet->IsReadOnly())
    for (UINT id : {IDC_AUTHOR, IDC_COMPANY, IDC_SUBJECT, IDC_TITLE, IDC_KEYWORDS, IDC_COMMENTS})
      if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetReadOnly(TRUE);
  return TRUE;
}

// ---- the preview page ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocPropPreviewPage, CPropertyPage)

CDocPropPreviewPage::CDocPropPreviewPage() : CPropertyPage(IDD_DOCPROP_PREVIEW) {}

BOOL CDocPropPreviewPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  auto* sheet = dynamic_cast<CDocPropSheet*>(GetSheet());
  auto* project = sheet ? dynamic_cast<CXmlProject*>(sheet->GetProject()) : nullptr;
  CWnd* place = GetDlgItem(IDC_PREVIEW_PLACE);
  CRect rect;
  if (place) {
    // GetWindowRect gives screen coordinates and also works for a hidden window. The preview is a
    // child of this page, so the rectangle is converted to the page's client area first.
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  m_pFrame = place ? kv::EmbedProjectPreview(this, rect, project) : nullptr;
  // Without its preview the page cannot be shown: the sheet ends as cancelled.
  if (!m_pFrame) {
    // With IDCANCEL, DoModal does not return IDOK, so EditDocumentProperties leaves before it
    // stores any text.
    if (sheet) sheet->EndDialog(IDCANCEL);
    return TRUE;
  }
  m_pFrame->SetFocus();
  return TRUE;
}

// ---- the sheet --------------------------------------------------------------------------------

CDocPropSheet::CDocPropSheet(UINT captionId, CBaseProject* project, CWnd* parent, UINT selectPage)
    : CDocPropSheet(kv::LoadString(captionId), project, parent, selectPage) {}

CDocPropSheet::CDocPropSheet(const std::string& caption, CBaseProject* project, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_pProject(project) {
  AddPages();
}

// The order of the calls is the order of the tabs, with "Allgemein" at index 0. The pages are
// members of the sheet, so they live as long as it does and their strings can still be read after
// DoModal.
void CDocPropSheet::AddPages() {
  AddPage(&m_general);
  AddPage(&m_summary);
  AddPage(&m_contents);
  AddPage(&m_preview);
}

BOOL CDocPropSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // There is nothing to apply while the sheet is open: the texts reach the project after OK, in
  // EditDocumentProperties.
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->ShowWindow(SW_HIDE);
  // Overrides the constructor's selectPage. It also ensures that the summary page has loaded its
  // strings before OK can be pressed; the getters would otherwise hand back empty texts.
  SetActivePage(&m_summary);
  return result;
}

namespace kv::templates {

bool EditDocumentProperties(CXmlProject& project, bool readOnly, CWnd* parent,
                            const std::function<bool(CXmlProject&)>& save) {
  CDocPropSheet sheet(IDS_DOCUMENT_PROPERTIES, &project, parent);
  // Has to come before DoModal, because the summary page asks for the state while its dialog is
  // being initialised.
  sheet.SetReadOnly(readOnly);
  if (sheet.DoModal() != IDOK) return false;
  // The flag is cleared first so that IsModified below answers for the six setters alone. On
  // cancel the method has already returned and the project is untouched.
  project.SetModified(false);
  project.SetTitle(sheet.GetTitle());
  project.SetSubject(sheet.GetSubject());
  project.SetAuthor(sheet.GetAuthor());
  project.SetCompany(sheet.GetCompany());
  project.SetKeywords(sheet.GetKeywords());
  project.SetComments(sheet.GetComments());
  if (!project.IsModified()) return false;
  // A caller that supplies `save` decides where the project goes; its result is passed on as the
  // result of the whole call.
  const bool saved = save ? save(project) : project.Save(false, true);
  project.SetModified(false);
  return saved;
}

}  // namespace kv::templates
