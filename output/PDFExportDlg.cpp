/*
 * Lets the user write the project to one PDF file at a chosen percentage and open the result. The
 * base dialog fills the controls, routes button clicks to the virtual OnBrowse, OnExport and
 * OnShow, and keeps the size text in step with the percentage being typed. OnExport takes the
 * controls into the members, passes the project a progress callback with the dialog as its
 * context, and after a success stores the folder and offers to show the file. The percentage and
 * progress helpers find their controls by number, so other dialogs with the same numbers can use
 * them. WritePdfImagePages stands apart from the dialog and turns JPEG pictures into PDF pages.
 */
#include "output/PDFExportDlg.h"

#include <filesystem>

#include "document/ProgressCallbackInfo.h"
#include "document/ProjectName.h"
#include "document/XmlProject.h"
#include "foundation/DesktopOpen.h"
#include "foundation/FileHelpers.h"
#include "output/ExportMgr.h"
#include "output/PrintTexts.h"
#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFElement.h"
#include "output/pdf/PDFImage.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/UiThread.h"

namespace {

const DialogTemplate kPdfExportTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    280,
    150,
    "PDF Export",
    "MS Sans Serif",
    8,
    {{0xFFFF, "BUTTON", "PDF-Datei", 7, 5, 266, 34, BS_GROUPBOX | WS_VISIBLE},
     {IDC_EXPORT_TARGET, "EDIT", "", 14, 18, 226, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_EXPORT_BROWSE, "BUTTON", "...", 246, 18, 20, 13, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "BUTTON", "Größe", 7, 44, 266, 34, BS_GROUPBOX | WS_VISIBLE},
     {0xFFFF, "STATIC", "Prozent:", 14, 59, 34, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_PERCENT, "EDIT", "", 50, 57, 36, 13, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_EXPORT_PERCENT_SPIN, UPDOWN_CLASS, "", 86, 57, 10, 13,
      UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Pixel:", 110, 59, 24, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_SIZE, "STATIC", "", 136, 59, 120, 8, SS_LEFT | WS_VISIBLE},
     {IDC_EXPORT_INCLUDE_EMPTY, "BUTTON", "auch leere Seiten exportieren", 14, 84, 200, 10,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     {IDC_EXPORT_PROGRESS, PROGRESS_CLASS, "", 7, 100, 266, 10, WS_BORDER | WS_VISIBLE},
     {IDC_EXPORT_START, "BUTTON", "PDF-Export", 7, 128, 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_EXPORT_SHOW_PDF, "BUTTON", "PDF anzeigen", 83, 128, 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "Schließen", 203, 128, 70, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
// Must stay below the template: objects of one source file are initialised in the order of their
// definition, and this one is handed the template.
const kv::DialogTemplateRegistration kPdfExportRegistration(IDD_PDF_EXPORT, kPdfExportTemplate);

const kv::StringEntry kPdfExportTexts[] = {
    {kIdsPdfExportDone, "Die PDF-Datei wurde erfolgreich erzeugt. Soll diese nun angezeigt werden?"},
    {kIdsPdfViewerFailed, "Fehler beim Ausführen des PDF-Anzeige Programms"},
};
const kv::StringRegistrar kPdfExportRegistrar(kPdfExportTexts);

constexpr const char* kPdfNothingToExport =
    "Alle Seiten des Projekts sind leer. Es wurde keine PDF-Datei erzeugt.\n\nWenn Sie die leeren Seiten "
    "exportieren möchten, kreuzen Sie \"auch leere Seiten exportieren\" an.";

// The proposed file: the project's name with the extension pdf in the folder.
std::string ProposedPdfPath(const std::string& folder, const std::string& projectName) {
  const std::string name = projectName + ".pdf";
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

// The number of the button that shows the result differs between the derived dialogs, so it is
// passed in and compared in OnCommand rather than fixed there.
CPercentExportDlg::CPercentExportDlg(UINT idd, UINT showId, CXmlProject* project, CWnd* parent)
    : CProjectExportDlg(idd, project, parent), m_nShowId(showId) {}

// The range check stands right behind the transfer of the percentage, because it judges the value
// just read and reports against that control. On saving, 10 and 300 pass while 9 and 301 make
// UpdateData return FALSE.
void CPercentExportDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_EXPORT_TARGET, m_strTarget);
  DDX_Text(dx, IDC_EXPORT_PERCENT, m_nPercent);
  DDV_MinMaxInt(dx, m_nPercent, kMinExportPercent, kMaxExportPercent);
  DDX_Check(dx, IDC_EXPORT_INCLUDE_EMPTY, m_bIncludeEmpty);
}

BOOL CPercentExportDlg::OnInitDialog() {
  if (!m_pProject) {
    CDialog::OnInitDialog();
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Setting the edit's text sends EN_CHANGE just as typing does. The flag keeps OnCommand from
  // recalculating the size until the fields are filled.
  m_bFilling = true;
  CDialog::OnInitDialog();
  m_sheetSize = m_pProject->GetPageSize(0);
  // Has to come before UpdateData: binding the spin resets the edit and would overwrite a
  // percentage already shown.
  InitExportPercent(*this, m_sheetSize);
  m_nPercent = 100;
  UpdateData(FALSE);
  // There is nothing to show yet; OfferToShow enables the button after a successful export.
  GetDlgItem(int(m_nShowId))->EnableWindow(FALSE);
  ResetExportProgress(*this, m_pProject->GetSheetCount());
  m_bFilling = false;
  return TRUE;
}

BOOL CPercentExportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED && id == IDC_EXPORT_BROWSE) return OnBrowse(), TRUE;
  if (code == BN_CLICKED && id == IDC_EXPORT_START) return OnExport(), TRUE;
  if (code == BN_CLICKED && id == m_nShowId) return OnShow(), TRUE;
  if (id == IDC_EXPORT_PERCENT && code == EN_CHANGE) {
    if (!m_bFilling && m_pProject) ShowTypedExportSize(*this, m_sheetSize);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The button is enabled before the question, so a user who answers no can still open the result
// later.
void CPercentExportDlg::OfferToShow(unsigned question) {
  GetDlgItem(int(m_nShowId))->EnableWindow(TRUE);
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES) OnShow();
}

// Sets the proposed target before any window exists; the UpdateData call in OnInitDialog puts it
// into the edit. Without an export manager the folder is empty and the proposal is the bare file
// name, for example "Karte.pdf".
CPDFExportDlg::CPDFExportDlg(CXmlProject* project, CWnd* parent)
    : CPercentExportDlg(IDD_PDF_EXPORT, IDC_EXPORT_SHOW_PDF, project, parent) {
  if (!m_pProject) return;
  const std::string folder = g_pExportMgr ? g_pExportMgr->GetPdfExportFolder() : std::string();
  if (!folder.empty()) CreateFolderTree(folder + "/");
  m_strTarget = ProposedPdfPath(folder, kv::ProjectDisplayName(m_pProject));
}

// A dialog without the spin still gets its size text. Where the spin exists the percentage edit
// must exist too, since its handle is taken without a check.
void InitExportPercent(CDialog& dialog, const CSize& sheet) {
  if (CWnd* spin = dialog.GetDlgItem(IDC_EXPORT_PERCENT_SPIN)) {
    spin->SendMessage(UDM_SETBUDDY, WPARAM(dialog.GetDlgItem(IDC_EXPORT_PERCENT)->GetSafeHwnd()));
    spin->SendMessage(UDM_SETRANGE32, WPARAM(kMinExportPercent), kMaxExportPercent);
  }
  dialog.SetDlgItemText(IDC_EXPORT_SIZE, std::to_string(sheet.cx) + " x " + std::to_string(sheet.cy));
}

// At 254 dots per inch one pixel covers 0.1 mm, so 100 % gives as many pixels as the sheet has
// tenths of a millimetre. The resolution is cut to a whole number first: 55 % gives 139, and a
// width of 2100 then becomes 1149 pixels, not 1155.
void ShowTypedExportSize(CDialog& dialog, const CSize& sheet) {
  // Nothing is validated while typing (the export reads the value again).
  BOOL valid = FALSE;
  const int percent = int(dialog.GetDlgItemInt(IDC_EXPORT_PERCENT, &valid, FALSE));
  // An edit emptied while typing leaves the last size on display.
  if (!valid) return;
  const int dpi = percent * 254 / 100;
  dialog.SetDlgItemText(IDC_EXPORT_SIZE, std::to_string(MulDiv(sheet.cx, dpi, 254)) + " x " +
                                             std::to_string(MulDiv(sheet.cy, dpi, 254)));
}

void ResetExportProgress(CDialog& dialog, int upper) {
  if (CWnd* progress = dialog.GetDlgItem(IDC_EXPORT_PROGRESS)) {
    progress->SendMessage(PBM_SETRANGE32, 0, upper);
    progress->SendMessage(PBM_SETSTEP, 1);
    progress->SendMessage(PBM_SETPOS, 0);
    // Painted directly, because the export that follows occupies the thread and a queued repaint
    // would wait until its end.
    kv::PaintOnScreenNow(progress->GetSafeHwnd());
  }
}

void StepExportProgress(void* context, const std::string&) {
  auto* dialog = static_cast<CDialog*>(context);
  // Painted now: the export holds the thread until it ends.
  if (CWnd* progress = dialog->GetDlgItem(IDC_EXPORT_PROGRESS)) {
    progress->SendMessage(PBM_STEPIT);
    kv::PaintOnScreenNow(progress->GetSafeHwnd());
  }
}

// Starts the file dialog from the text in the edit, so a path typed by hand is offered as well.
// Cancelling leaves the edit as it was.
void CPDFExportDlg::OnBrowse() {
  const std::string filter = kv::LoadString(kIdsPdfFileFilter) + " (*.pdf)|*.pdf||";
  m_strTarget = GetDlgItemText(IDC_EXPORT_TARGET);
  CFileDialog dialog(FALSE, "pdf", m_strTarget.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return;
  m_strTarget = dialog.GetPathName();
  SetDlgItemText(IDC_EXPORT_TARGET, m_strTarget);
}

void CPDFExportDlg::OnExport() {
  // A refused percentage has been reported; nothing is written.
  if (!UpdateData(TRUE) || m_strTarget.empty()) return;
  ResetExportProgress(*this, m_pProject->GetSheetCount());
  ProgressCallbackInfo steps;
  steps.callback = &StepExportProgress;
  // The cast matters: StepExportProgress turns the untyped pointer back into a CDialog, so it must
  // have been made from exactly that type.
  steps.context = static_cast<CDialog*>(this);
  bool nothingToExport = false;
  if (!m_pProject->ExportPdf(m_strTarget, m_nPercent, m_bIncludeEmpty != 0, &steps, &nothingToExport)) {
    // A failed write has told its cause; an export without a page would pass unnoticed.
    if (nothingToExport) kv::ShowMessage(kPdfNothingToExport, kv::MB_OK | kv::MB_ICONINFORMATION);
    return;
  }
  // The next export starts in the folder this one went to.
  const std::string folder = std::filesystem::path(m_strTarget).parent_path().string();
  // A bare file name has no parent folder; the stored folder is then kept. Failed exports have
  // returned above and do not change it either.
  if (g_pExportMgr && !folder.empty()) {
    g_pExportMgr->SetPdfExportFolder(folder);
    g_pExportMgr->SaveSettings();
  }
  OfferToShow(kIdsPdfExportDone);
}

// Opens the path that stands in the edit at this moment, not the one held in m_strTarget.
void CPDFExportDlg::OnShow() {
  const std::string path = GetDlgItemText(IDC_EXPORT_TARGET);
  OpenFileOnDesktop(path, kIdsPdfViewerFailed, kv::MB_ICONERROR);
}

// Consumes the pictures: each buffer that is used is moved into the document, so the entries
// cannot be written a second time. A picture that is refused leaves its page blank instead of
// dropping it, and the page numbers keep matching the entries.
bool WritePdfImagePages(const std::string& path, std::vector<kv::PdfImagePage>& pages) {
  PDF::CPDFDocument document;
  for (kv::PdfImagePage& entry : pages) {
    auto page = std::make_unique<PDF::CPDFPage>();
    const CRect mediaBox(0, 0, entry.mediaWidth, entry.mediaHeight);
    page->SetMediaBox(mediaBox);
    if (entry.jpeg && entry.jpegSize > 0) {
      auto image = std::make_unique<PDF::CPDFImageObject>();
      if (image->SetImage(&document, std::move(entry.jpeg), int(entry.jpegSize), entry.pixelWidth,
                          entry.pixelHeight)) {
        image->SetRect(mediaBox);
        // The page takes over the image when it returns an index; on a negative result the
        // unique_ptr still owns the image and frees it.
        if (page->AddElement(image.get(), -1) >= 0) image.release();
      }
    }
    document.AddPage(std::move(page));
  }
  return document.Save(path);
}
