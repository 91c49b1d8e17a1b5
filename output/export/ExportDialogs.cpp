/*
 * Runs three dialogs: a web-page export, a picture export and a window that shows a link. Both
 * exports take the same path: they read the controls, insist on a folder, ask before replacing
 * files, check that the project is still there, and then let the project write while a callback
 * moves the progress bar. Only a successful export stores its folder in the export manager, and
 * the commands that open the result read the folder back from there. The dialog layouts and German
 * texts are registered by static objects under the ids that the dialog classes and messages use.
 */
#include "output/export/ExportDialogs.h"

#include <filesystem>

#include "document/ProgressCallbackInfo.h"
#include "document/ProjectName.h"
#include "document/XmlProject.h"
#include "foundation/DesktopOpen.h"
#include "foundation/FileHelpers.h"
#include "foundation/ShellHelpers.h"
#include "output/ExportMgr.h"
#include "output/PDFExportDlg.h"
#include "platform/MessageBox.h"
#include "platform/ui/Shell.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/ToolTipCtrl.h"

namespace {

// For controls the user can reach with Tab. Labels, group boxes, the spin button and the progress
// bar get only WS_VISIBLE, so the focus passes over them.
constexpr DWORD kChild = WS_VISIBLE | WS_TABSTOP;

// Controls with id 0xFFFF are labels and frames that no code addresses. UDS_SETBUDDYINT lets the
// spin button write into its buddy, but without UDS_AUTOBUDDY the percent field has to be made
// that buddy in code. The default button is "Schließen", so Enter does not start an export.
const DialogTemplate kHtmlExportTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    280,
    150,
    "HTML Export",
    "MS Sans Serif",
    8,
    {{0xFFFF, "BUTTON", "Export-Verzeichnis", 7, 5, 266, 34, BS_GROUPBOX | WS_VISIBLE},
     {IDC_EXPORT_TARGET, "EDIT", "", 14, 18, 226, 13, ES_AUTOHSCROLL | WS_BORDER | kChild},
     {IDC_EXPORT_BROWSE, "BUTTON", "...", 246, 18, 20, 13, BS_PUSHBUTTON | kChild},
     {0xFFFF, "BUTTON", "Größe", 7, 44, 266, 34, BS_GROUPBOX | WS_VISIBLE},
     {0xFFFF, "STATIC", "Prozent:", 14, 59, 34, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_PERCENT, "EDIT", "", 50, 57, 36, 13, ES_NUMBER | WS_BORDER | kChild},
     {IDC_EXPORT_PERCENT_SPIN, UPDOWN_CLASS, "", 86, 57, 10, 13,
      UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Pixel:", 110, 59, 24, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_SIZE, "STATIC", "", 136, 59, 120, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_INCLUDE_EMPTY, "BUTTON", "auch leere Seiten exportieren", 14, 84, 200, 10, BS_AUTOCHECKBOX | kChild},
     {IDC_EXPORT_PROGRESS, PROGRESS_CLASS, "", 7, 100, 266, 10, WS_BORDER | WS_VISIBLE},
     {IDC_EXPORT_START, "BUTTON", "HTML-Export", 7, 128, 70, 14, BS_PUSHBUTTON | kChild},
     {IDC_EXPORT_SHOW_HTML, "BUTTON", "HTML anzeigen", 83, 128, 70, 14, BS_PUSHBUTTON | kChild},
     {IDOK, "BUTTON", "Schließen", 203, 128, 70, 14, BS_DEFPUSHBUTTON | kChild}}};
const kv::DialogTemplateRegistration kHtmlExportRegistration(IDD_HTML_EXPORT, kHtmlExportTemplate);

// The order of the entries matters here: WS_GROUP on "72 dpi", "BMP" and the check box marks where
// one radio group ends and the next begins. Without it on "BMP", choosing a format would clear the
// chosen resolution, as automatic radio buttons switch off the others of their group.
const DialogTemplate kImageExportTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    280,
    168,
    "Grafik Export",
    "MS Sans Serif",
    8,
    {{0xFFFF, "BUTTON", "Export-Verzeichnis", 7, 5, 266, 34, BS_GROUPBOX | WS_VISIBLE},
     {IDC_EXPORT_TARGET, "EDIT", "", 14, 18, 226, 13, ES_AUTOHSCROLL | WS_BORDER | kChild},
     {IDC_EXPORT_BROWSE, "BUTTON", "...", 246, 18, 20, 13, BS_PUSHBUTTON | kChild},
     {0xFFFF, "BUTTON", "Auflösung", 7, 44, 130, 58, BS_GROUPBOX | WS_VISIBLE},
     {IDC_EXPORT_72DPI, "BUTTON", "72 dpi", 14, 57, 44, 10, BS_AUTORADIOBUTTON | WS_GROUP | kChild},
     {IDC_EXPORT_150DPI, "BUTTON", "150 dpi", 14, 71, 44, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_300DPI, "BUTTON", "300 dpi", 14, 85, 44, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_72DPI_SIZE, "STATIC", "", 60, 58, 74, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_150DPI_SIZE, "STATIC", "", 60, 72, 74, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_300DPI_SIZE, "STATIC", "", 60, 86, 74, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "BUTTON", "Format", 143, 44, 130, 58, BS_GROUPBOX | WS_VISIBLE},
     {IDC_EXPORT_BMP, "BUTTON", "BMP", 150, 57, 36, 10, BS_AUTORADIOBUTTON | WS_GROUP | kChild},
     {IDC_EXPORT_JPG, "BUTTON", "JPG", 150, 71, 36, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_PNG, "BUTTON", "PNG", 150, 85, 36, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_PCX, "BUTTON", "PCX", 192, 57, 36, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_GIF, "BUTTON", "GIF", 192, 71, 36, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_TIFF, "BUTTON", "TIFF", 192, 85, 36, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_WMF, "BUTTON", "WMF", 234, 57, 36, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_EXPORT_INCLUDE_EMPTY, "BUTTON", "auch leere Seiten exportieren", 14, 110, 200, 10,
      BS_AUTOCHECKBOX | WS_GROUP | kChild},
     {IDC_EXPORT_PROGRESS, PROGRESS_CLASS, "", 7, 128, 266, 10, WS_BORDER | WS_VISIBLE},
     {IDC_EXPORT_START, "BUTTON", "Grafik Export", 7, 146, 70, 14, BS_PUSHBUTTON | kChild},
     {IDC_EXPORT_OPEN_FOLDER, "BUTTON", "Export-Ordner öffnen", 83, 146, 90, 14, BS_PUSHBUTTON | kChild},
     {IDOK, "BUTTON", "Schließen", 203, 146, 70, 14, BS_DEFPUSHBUTTON | kChild}}};
const kv::DialogTemplateRegistration kImageExportRegistration(IDD_IMAGE_EXPORT, kImageExportTemplate);

// No system menu: closing the window would be the copy command, which keeps it open.
const DialogTemplate kLinkTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION,
                                   0,
                                   0,
                                   0,
                                   304,
                                   68,
                                   "Link",
                                   "MS Sans Serif",
                                   8,
                                   {{IDC_LINK_TEXT, "EDIT", "", 7, 10, 290, 13, ES_AUTOHSCROLL | WS_BORDER | kChild},
                                    {IDCANCEL, "BUTTON", "Link kopieren", 7, 44, 80, 14, BS_PUSHBUTTON | kChild},
                                    {IDOK, "BUTTON", "Schließen", 227, 44, 70, 14, BS_DEFPUSHBUTTON | kChild}}};
const kv::DialogTemplateRegistration kLinkRegistration(IDD_LINK, kLinkTemplate);

// The number of %s in a text must match the arguments at its kv::Format call. The replace
// questions and the picture success text take a list of paths, the failure text takes the format
// name, and the others are used without formatting.
const kv::StringEntry kExportDialogTexts[] = {
    {kIdsHtmlExportDone, "Die HTML-Datei wurde erfolgreich erzeugt. Soll diese nun angezeigt werden?"},
    {kIdsNoExportFolder, "Sie haben kein Export-Verzeichnis ausgewählt. Bitte wählen Sie ein Verzeichnis."},
    {kIdsImageExportDone,
     "Die Grafik-Datei wurde erfolgreich exportiert:\n%s.\n\nMöchten Sie mit dem Dateimanager nun das "
     "Export-Verzeichnis öffnen, in dem diese Grafik-Datei liegt?"},
    {kIdsCopyLinkTip, "Kopiert den Link in die Zwischenablage"},
    {kIdsReplaceExported, "Im Export-Verzeichnis gibt es diese Grafik-Dateien schon:\n%s.\n\nSollen sie ersetzt werden?"},
    {kIdsReplaceHtmlExported, "Im Export-Verzeichnis gibt es diese Dateien schon:\n%s.\n\nSollen sie ersetzt werden?"},
    {kIdsImageExportFailed,
     "Die Grafik-Dateien konnten nicht im Format %s geschrieben werden. Bitte wählen Sie ein anderes Format oder ein "
     "anderes Export-Verzeichnis."},
};
const kv::StringRegistrar kExportDialogRegistrar(kExportDialogTexts);

// The page and picture names do not depend on the project, so two projects exported into one
// folder meet on the same files. CHtmlExportDlg::OnExport asks about that first.
constexpr char kHtmlFileName[] = "index.htm";
constexpr char kHtmlPictureName[] = "image";
constexpr int kFolderBuffer = 260;

// Ties a radio button to the file extension handed to the export. The extension is the only thing
// that tells the project which format was chosen.
struct PictureFormat {
  UINT button;
  const char* extension;
};
// In the order the choice is read.
// The paths as the messages list them, each on a line of its own.
std::string PathLines(const std::vector<std::string>& paths) {
  // Every path brings its own leading line break: "a.png" and "b.png" become "\n- a.png\n- b.png".
  // As the message texts already have a line break before their %s, an empty line sets the list
  // off. No paths give an empty string.
  std::string lines;
  for (const std::string& path : paths) lines += "\n- " + path;
  return lines;
}

// OnExport takes the first checked entry. A new format needs its button in the template, an entry
// here and an id inside the range that OnInitDialog passes to CheckRadioButton.
constexpr PictureFormat kPictureFormats[] = {
    {IDC_EXPORT_BMP, "bmp"}, {IDC_EXPORT_JPG, "jpg"}, {IDC_EXPORT_PNG, "png"},  {IDC_EXPORT_PCX, "pcx"},
    {IDC_EXPORT_GIF, "gif"}, {IDC_EXPORT_TIFF, "tif"}, {IDC_EXPORT_WMF, "wmf"},
};

// The folder picker over the field: a chosen folder replaces its text.
void BrowseExportFolder(CDialog& dialog, std::string& folder) {
  // Reads the field and not the member, so the picker receives what the user has typed so far. If
  // the picker is cancelled, `folder` keeps that typed text and the field stays untouched.
  folder = dialog.GetDlgItemText(IDC_EXPORT_TARGET);
  char buffer[kFolderBuffer] = {};
  if (!BrowseForFolder(dialog.GetSafeHwnd(), folder.c_str(), buffer, sizeof buffer)) return;
  folder = buffer;
  // The field has to follow the choice, because the next UpdateData(TRUE) copies the field into
  // the member and would otherwise bring the old folder back.
  dialog.SetDlgItemText(IDC_EXPORT_TARGET, folder);
}

// The size the export writes at `dpi`, reckoned as the export reckons it.
std::string PixelSizeLabel(const CXmlProject& project, int dpi) {
  const CSize pixels = project.GetExportPixelSize(dpi);
  return kv::Format("%d x %d pixels", pixels.cx, pixels.cy);
}

}  // namespace

// Only the last extension is dropped: "Karte.v2.xml" gives "Karte.v2". An empty path gives an
// empty name.
std::string ExportBaseName(const CXmlProject& project) {
  return std::filesystem::path(kv::ProjectOwnPath(&project)).stem().string();
}

// ---- HTML -------------------------------------------------------------------------------

CHtmlExportDlg::CHtmlExportDlg(CXmlProject* project, CWnd* parent)
    : CPercentExportDlg(IDD_HTML_EXPORT, IDC_EXPORT_SHOW_HTML, project, parent) {
  // Starts with the folder of the last successful export. Without an export manager the target
  // keeps the value the base class gave it.
  if (g_pExportMgr) m_strTarget = g_pExportMgr->GetHtmlExportFolder();
}

void CHtmlExportDlg::OnBrowse() { BrowseExportFolder(*this, m_strTarget); }

// Each check ends the export before anything is written, and the progress bar is reset only after
// the last of them, so a declined question leaves it as it was.
void CHtmlExportDlg::OnExport() {
  // A refused percentage has been reported; nothing is written.
  if (!UpdateData(TRUE)) return;
  if (m_strTarget.empty()) {
    kv::ShowMessage(kIdsNoExportFolder, kv::MB_OK | kv::MB_ICONINFORMATION);
    return;
  }
  // The page and its pictures have fixed names: an earlier export in the folder, of this
  // project or another, is replaced only when the user says so.
  std::vector<std::string> existing = m_pProject->ExistingExportFiles(m_strTarget, kHtmlPictureName, "jpg");
  // The error_code overload does not throw; a path that cannot be examined counts as not existing.
  // The page is put in front of the pictures so that it heads the list in the question.
  if (std::error_code ec; std::filesystem::exists(m_strTarget + "/" + kHtmlFileName, ec))
    existing.insert(existing.begin(), m_strTarget + "/" + kHtmlFileName);
  // The question appears only if something would be replaced. Anything but an explicit yes ends
  // the export.
  if (!existing.empty() &&
      kv::ShowMessage(kv::Format(kv::LoadString(kIdsReplaceHtmlExported).c_str(), PathLines(existing).c_str()),
                      kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return;
  // Messages go on being handled while the question is open, so the project may have disappeared.
  // This test must come before the next use of m_pProject.
  if (ProjectGone()) return;
  ResetExportProgress(*this, m_pProject->GetSheetCount());
  ProgressCallbackInfo steps;
  steps.callback = &StepExportProgress;
  // Passed as a CDialog pointer because both export dialogs share this callback, which can
  // therefore rely on nothing beyond the base type.
  steps.context = static_cast<CDialog*>(this);
  // The project works in dpi, so the percentage is converted first. `steps` lives on the stack and
  // is valid only during this call. After a failure the stored folder remains that of the last
  // successful export.
  if (!m_pProject->ExportHtml(ExportBaseName(*m_pProject), m_strTarget, kHtmlFileName, kHtmlPictureName,
                              CXmlProject::ExportDpiForPercent(m_nPercent), m_bIncludeEmpty != 0, &steps))
    return;
  // Must come before the offer to show the page, since OnShow takes the folder from the manager
  // and would otherwise open the page of an earlier export.
  if (g_pExportMgr) {
    g_pExportMgr->SetHtmlExportFolder(m_strTarget);
    g_pExportMgr->SaveSettings();
  }
  OfferToShow(kIdsHtmlExportDone);
}

void CHtmlExportDlg::OnShow() {
  // The manager's folder is where the last successful export went; the field may have been changed
  // since. If the user exports to A and then types B, the page in A is still the one shown.
  const std::string folder = g_pExportMgr ? g_pExportMgr->GetHtmlExportFolder() : m_strTarget;
  OpenFileOnDesktop(folder + "/" + kHtmlFileName, kIdsBrowserFailed, kv::MB_ICONERROR);
}

// ---- pictures ---------------------------------------------------------------------------

CImageExportDlg::CImageExportDlg(CXmlProject* project, CWnd* parent)
    : CProjectExportDlg(IDD_IMAGE_EXPORT, project, parent) {
  // As in the HTML dialog, the member is filled before the window exists, and the data exchange
  // carries it into the field.
  if (g_pExportMgr) m_strFolder = g_pExportMgr->GetImageExportFolder();
}

// Covers only the folder and the check box. The radio buttons have no members; OnExport asks them
// directly.
void CImageExportDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_EXPORT_TARGET, m_strFolder);
  DDX_Check(dx, IDC_EXPORT_INCLUDE_EMPTY, m_bIncludeEmpty);
}

BOOL CImageExportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Has to come before the size labels, which dereference the project.
  if (!m_pProject) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // The three sizes depend only on the project and the resolution, so they are worked out once and
  // not updated when another radio button is chosen.
  SetDlgItemText(IDC_EXPORT_72DPI_SIZE, PixelSizeLabel(*m_pProject, 72));
  SetDlgItemText(IDC_EXPORT_150DPI_SIZE, PixelSizeLabel(*m_pProject, 150));
  SetDlgItemText(IDC_EXPORT_300DPI_SIZE, PixelSizeLabel(*m_pProject, 300));
  // CheckRadioButton clears every id between the first two arguments and checks the third, so the
  // ids of a group must be consecutive. The formats run from 1223 (BMP) to 1229 (WMF), which
  // includes GIF and PCX although their ids are in a different order from the table.
  CheckRadioButton(IDC_EXPORT_72DPI, IDC_EXPORT_300DPI, IDC_EXPORT_72DPI);
  CheckRadioButton(IDC_EXPORT_BMP, IDC_EXPORT_WMF, IDC_EXPORT_BMP);
  // There is nothing to open until an export has succeeded; OnExport enables the button then.
  GetDlgItem(IDC_EXPORT_OPEN_FOLDER)->EnableWindow(FALSE);
  ResetExportProgress(*this, m_pProject->GetSheetCount());
  return TRUE;
}

// Handles the three push buttons of this dialog itself. Everything else, "Schließen" and the radio
// buttons included, goes on to CDialog.
BOOL CImageExportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_EXPORT_BROWSE:
        BrowseExportFolder(*this, m_strFolder);
        return TRUE;
      case IDC_EXPORT_START:
        OnExport();
        return TRUE;
      case IDC_EXPORT_OPEN_FOLDER:
        OnOpenFolder();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Same order as the HTML export, but this one also collects the written files, reports a failure
// with the format's name and offers the folder instead of a page.
void CImageExportDlg::OnExport() {
  UpdateData(TRUE);
  if (m_strFolder.empty()) {
    kv::ShowMessage(kIdsNoExportFolder, kv::MB_OK | kv::MB_ICONINFORMATION);
    return;
  }
  std::string extension;
  // OnInitDialog checks BMP and the group keeps one button checked, so the loop finds an entry and
  // `extension` does not stay empty.
  for (const PictureFormat& format : kPictureFormats)
    if (IsDlgButtonChecked(int(format.button))) {
      extension = format.extension;
      break;
    }
  // Resolutions are tested from the highest down, with 72 as the remaining case, so `dpi` has a
  // usable value whatever the buttons say.
  const int dpi = IsDlgButtonChecked(IDC_EXPORT_300DPI)   ? 300
                  : IsDlgButtonChecked(IDC_EXPORT_150DPI) ? 150
                                                          : 72;
  const std::string baseName = ExportBaseName(*m_pProject);
  // Files of an earlier export are replaced only when the user says so.
  if (const std::vector<std::string> existing = m_pProject->ExistingExportFiles(m_strFolder, baseName, extension);
      !existing.empty() &&
      kv::ShowMessage(kv::Format(kv::LoadString(kIdsReplaceExported).c_str(), PathLines(existing).c_str()),
                      kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return;
  // The project may have gone while the question stood.
  if (ProjectGone()) return;
  ResetExportProgress(*this, m_pProject->GetSheetCount());
  ProgressCallbackInfo steps;
  steps.callback = &StepExportProgress;
  steps.context = static_cast<CDialog*>(this);
  // Emptied first so that GetFiles and the success message name only the files of this run, not
  // those of an earlier one.
  m_files.clear();
  if (!m_pProject->ExportSheetImages(m_strFolder, baseName, extension, dpi, m_bIncludeEmpty != 0, &m_files, 0xFFFFFF,
                                     &steps)) {
    // Shows the extension in capitals, so a failed TIFF export is reported as "TIF".
    kv::ShowMessage(kv::Format(kv::LoadString(kIdsImageExportFailed).c_str(), kv::ToUpper(extension).c_str()),
                    kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // Stored before the question below, because OnOpenFolder prefers the manager's folder to the
  // member.
  if (g_pExportMgr) {
    g_pExportMgr->SetImageExportFolder(m_strFolder);
    g_pExportMgr->SaveSettings();
  }
  // Stays enabled from here on. If a later export fails, the button still opens the folder of the
  // last successful one.
  GetDlgItem(IDC_EXPORT_OPEN_FOLDER)->EnableWindow(TRUE);
  if (kv::ShowMessage(kv::Format(kv::LoadString(kIdsImageExportDone).c_str(), PathLines(m_files).c_str()),
                      kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES)
    OnOpenFolder();
}

// Serves both the button and the yes after an export. It opens the folder of the last successful
// export, even if the field now names another; only without a manager does it use the member.
void CImageExportDlg::OnOpenFolder() {
  // Whether a file manager came is not reported.
  kv::OpenDocumentOnDesktop(g_pExportMgr ? g_pExportMgr->GetImageExportFolder() : m_strFolder, {});
}

// ---- link -------------------------------------------------------------------------------

CLinkDialog::CLinkDialog(const std::string& link, CWnd* parent) : CDialog(IDD_LINK, parent), m_strLink(link) {}

// Defined here because the header only declares CToolTipCtrl, and the unique_ptr member needs the
// complete type to delete it.
CLinkDialog::~CLinkDialog() = default;

void CLinkDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_LINK_TEXT, m_strLink);
}

BOOL CLinkDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The tip is an extra: if its window cannot be created, the object is dropped and the dialog
  // works without it.
  m_pToolTip = std::make_unique<CToolTipCtrl>();
  if (m_pToolTip->Create(this)) {
    m_pToolTip->Activate(TRUE);
    // The copy button carries the id IDCANCEL, so this is where the tip belongs.
    if (CWnd* copy = GetDlgItem(IDCANCEL)) m_pToolTip->AddTool(copy, kv::LoadString(kIdsCopyLinkTip));
  } else {
    m_pToolTip.reset();
  }
  return TRUE;
}

BOOL CLinkDialog::PreTranslateMessage(MSG* msg) {
  // The tip learns of mouse movement over the button only through these relayed messages. They are
  // passed on before the base class, which may consume a message.
  if (m_pToolTip && m_pToolTip->GetSafeHwnd()) m_pToolTip->RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

// Leaving out the base call keeps the window open, since CDialog::OnCancel would end the dialog.
// That leaves "Schließen" as the button that closes it.
void CLinkDialog::OnCancel() { kv::SetClipboardText(m_strLink); }
