/*
 * Shows the one PDF option as a check box, loaded from the target when the dialog opens and
 * written back and saved only on OK. Cancelling leaves the target as it was.
 */
#include "output/PrinterPDFSettingsDlg.h"

#include "output/PrinterFile.h"
#include "platform/ui/Button.h"

namespace {

// Only the entries with WS_VISIBLE appear: the check box, OK and Abbrechen. A control added
// without that flag exists in the dialog but stays hidden.
const DialogTemplate kPdfSettingsTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    200,
    92,
    "PDF-Erzeugung ",
    "MS Sans Serif",
    8,
    {{IDC_PDF_OPEN_AFTER_PRINT, "BUTTON", "PDF nach Erzeugung öffnen", 10, 10, 180, 12,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     // Not used: the paper and orientation of the PDF follow the print job.
     {0xFFFF, "STATIC", "Paper:", 10, 30, 40, 8, SS_LEFT},
     {IDC_PDF_PAPER, "COMBOBOX", "", 55, 28, 135, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {0xFFFF, "BUTTON", "Orientation", 10, 44, 180, 24, BS_GROUPBOX},
     {IDC_PDF_PORTRAIT, "BUTTON", "Portrait", 20, 54, 70, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
     {IDC_PDF_LANDSCAPE, "BUTTON", "Landscape", 100, 54, 70, 10, BS_AUTORADIOBUTTON},
     {IDOK, "BUTTON", "OK", 84, 72, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 140, 72, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
// Ties the template to the id that the constructor hands to CDialog, so both must use
// IDD_PDF_SETTINGS.
const kv::DialogTemplateRegistration kPdfSettingsRegistration(IDD_PDF_SETTINGS, kPdfSettingsTemplate);

}  // namespace

CPrinterPDFSettingsDlg::CPrinterPDFSettingsDlg(CPrinterPDF* target, CWnd* parent)
    : CDialog(IDD_PDF_SETTINGS, parent), m_pTarget(target) {}

BOOL CPrinterPDFSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a target there is nothing to load or change, so the dialog ends as cancelled before
  // the check box is read.
  if (!m_pTarget) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  CheckDlgButton(IDC_PDF_OPEN_AFTER_PRINT, m_pTarget->GetOpenAfterPrint() ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CPrinterPDFSettingsDlg::OnOK() {
  m_pTarget->SetOpenAfterPrint(IsDlgButtonChecked(IDC_PDF_OPEN_AFTER_PRINT) == BST_CHECKED);
  // Saving comes after the setter so that the new choice is what gets stored.
  m_pTarget->SaveOpenAfterPrint();
  CDialog::OnOK();
}
