/*
 * Writes the first sheet of a project as a JPEG into a chosen folder and has the desktop open a
 * document for it. The folder starts with the value remembered by the export manager and is stored
 * back only after the picture was written. If a sample document is configured and can be copied,
 * that copy is opened; any failure on the way falls back to the picture itself.
 */
#include "output/export/WordExportDlg.h"

#include <filesystem>
#include <system_error>

#include "albums/KVObjMgr.h"
#include "document/XmlProject.h"
#include "foundation/FileHelpers.h"
#include "foundation/ShellHelpers.h"
#include "output/ExportMgr.h"
#include "output/PDFExportDlg.h"
#include "output/export/ExportDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ui/Shell.h"
#include "platform/Text.h"

namespace {

const DialogTemplate kWordExportTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    280,
    72,
    "Word Export",
    "MS Sans Serif",
    8,
    {{0xFFFF, "BUTTON", "Export-Verzeichnis wählen", 7, 5, 266, 34, BS_GROUPBOX | WS_VISIBLE},
     {IDC_EXPORT_TARGET, "EDIT", "", 14, 18, 226, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_EXPORT_BROWSE, "BUTTON", "...", 246, 18, 20, 13, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_EXPORT_START, "BUTTON", "Word Export", 7, 50, 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "Schließen", 203, 50, 70, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kWordExportRegistration(IDD_WORD_EXPORT, kWordExportTemplate);

constexpr int kWordPictureDpi = 150;
constexpr int kFolderBufferSize = 260;
constexpr char kWordPictureKept[] =
    "Das Bild für Ihre Textverarbeitung wurde unter folgendem Pfad/Dateinamen gespeichert: %s.\n"
    "Es wurde kein Programm gefunden, das es öffnet.";

}  // namespace

CWordExportDlg::CWordExportDlg(CXmlProject* project, CWnd* parent)
    : CProjectExportDlg(IDD_WORD_EXPORT, project, parent) {
  if (g_pExportMgr) m_strFolder = g_pExportMgr->GetWordExportFolder();
}

void CWordExportDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_EXPORT_TARGET, m_strFolder);
}

BOOL CWordExportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // OnExport uses m_pProject without a test, so a dialog without a project must not stay open.
  if (!m_pProject) EndDialog(IDCANCEL);
  return TRUE;
}

BOOL CWordExportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_EXPORT_BROWSE) {
      // Takes over what was typed, so browsing starts from there; if BrowseForFolder returns
      // false, the field keeps its text.
      m_strFolder = GetDlgItemText(IDC_EXPORT_TARGET);
      char buffer[kFolderBufferSize] = {};
      if (BrowseForFolder(GetSafeHwnd(), m_strFolder.c_str(), buffer, sizeof buffer)) {
        m_strFolder = buffer;
        SetDlgItemText(IDC_EXPORT_TARGET, m_strFolder);
      }
      return TRUE;
    }
    if (LOWORD(wParam) == IDC_EXPORT_START) {
      OnExport();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CWordExportDlg::OnExport() {
  // Read again from the control, since the user may have typed after the last browse.
  m_strFolder = GetDlgItemText(IDC_EXPORT_TARGET);
  if (m_strFolder.empty()) {
    kv::ShowMessage(kIdsNoExportFolder, kv::MB_OK | kv::MB_ICONINFORMATION);
    return;
  }
  std::string picture;
  if (!m_pProject->ExportSheetImage(0, 0, m_strFolder, ExportBaseName(*m_pProject), "jpg", kWordPictureDpi, picture))
    return;
  // Reached only after a successful export, so a folder that did not work is never remembered.
  if (g_pExportMgr) g_pExportMgr->SetWordExportFolder(m_strFolder);

  // The installation's sample document, when it names one, is copied beside the picture
  // and opened; otherwise the picture itself goes to the desktop's program for it.
  std::string toOpen = picture;
  const std::string sample = g_pExportMgr ? g_pExportMgr->GetWordSampleFile() : std::string();
  if (!sample.empty()) {
    CKVObjMgr* objects = CKVObjMgr::Instance();
    const std::filesystem::path source = std::filesystem::path(objects ? objects->GetDataPath() : std::string()) / sample;
    const std::filesystem::path target = std::filesystem::path(m_strFolder) / sample;
    // The sample name may contain a subfolder: "Sub/a.doc" in folder "/out" gives the target
    // "/out/Sub/a.doc", and "/out/Sub" has to exist before copying.
    const std::string targetFolder = target.parent_path().string();
    // Only reported, not fatal: copying into a folder that does not exist fails below, and toOpen
    // remains the picture.
    if (!EnsureFolderExists(targetFolder, false))
      kv::ShowMessage(kv::Format("Failed to create folder %s", targetFolder.c_str()), kv::MB_OK);
    // With an error_code the filesystem calls return false instead of throwing. An existing copy
    // from an earlier export is overwritten.
    std::error_code error;
    if (std::filesystem::is_regular_file(source, error) &&
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error)) {
      m_strDocument = target.string();
      toOpen = m_strDocument;
    }
  }
  // Where nothing takes it, the user learns where the picture is.
  kv::OpenDocumentOnDesktop(toOpen, [picture](int result) {
    // Follows the ShellExecute convention, where values above 32 mean success. The path is
    // captured by value, so the callback does not depend on the local variable still existing.
    if (result <= 32) kv::ShowMessage(kv::Format(kWordPictureKept, picture.c_str()), kv::MB_OK | kv::MB_ICONINFORMATION);
  });
}
