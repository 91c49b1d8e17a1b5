/*
 * Lets the user calibrate a printer's margins: it prints a page with two lines at a nominal
 * distance from the paper's edges and takes back the distances measured there. OnInitDialog loads
 * the values kept for this printer, or the nominal 10 mm, into the fields. The Test button prints
 * the page without touching the fields, so it can be repeated before anything is saved. OnOK reads
 * the fields, hands the result to the print manager and stores it under the section OnInitDialog
 * reads next time. Distances are millimetres in the dialog and hundredths of a millimetre in the
 * settings.
 */
#include "output/print/PrnJustieren.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "output/PrintManager.h"
#include "output/PrinterObject.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/GermanNumbers.h"

namespace {

constexpr unsigned kIdsMeasureLines = 31335;
constexpr unsigned kIdsXDistance = 31336;
constexpr unsigned kIdsYDistance = 31337;

// PrintTestPage fetches these by id through kv::LoadString when it draws the page.
const kv::StringEntry kCalibrationTexts[] = {
    {kIdsMeasureLines,
     "Messen Sie bitte den Abstand der Linien zum Papierrand und tragen Sie die Werte in die entsprechenden Felder "
     "ein."},
    {kIdsXDistance, "X - Abstand in mm"},
    {kIdsYDistance, "Y - Abstand in mm"},
};
const kv::StringRegistrar kCalibrationRegistrar(kCalibrationTexts);

// Position and sizes are dialog units, which scale with the font named here. Controls with 0xFFFF
// are fixed labels; the code reaches the others by id, and OnInitDialog fills the empty ones.
const DialogTemplate kJustierenTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    220,
    118,
    "Drucker Justieren",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "Druckername:", 7, 9, 54, 8, SS_LEFT | WS_VISIBLE},
     {IDC_JUSTIEREN_PRINTER, "STATIC", "", 64, 9, 149, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Justieren Sie die Druckränder :", 7, 27, 150, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Normal", 150, 40, 40, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "X - Abstand in mm :", 7, 54, 82, 8, SS_LEFT | WS_VISIBLE},
     {IDC_JUSTIEREN_X, "EDIT", "", 92, 52, 50, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_JUSTIEREN_NORMAL_X, "STATIC", "", 150, 54, 30, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "mm", 182, 54, 15, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Y - Abstand in mm :", 7, 72, 82, 8, SS_LEFT | WS_VISIBLE},
     {IDC_JUSTIEREN_Y, "EDIT", "", 92, 70, 50, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_JUSTIEREN_NORMAL_Y, "STATIC", "", 150, 72, 30, 8, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "STATIC", "mm", 182, 72, 15, 8, SS_LEFT | WS_VISIBLE},
     {IDC_JUSTIEREN_TEST, "BUTTON", "Test", 7, 97, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "OK", 106, 97, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 163, 97, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kJustierenRegistration(IDD_PRN_JUSTIEREN, kJustierenTemplate);

}  // namespace

// Both pointers are kept but not owned, so the objects must outlive the dialog; the printer name
// is copied.
CPrnJustieren::CPrnJustieren(CPrinterObject* target, const std::string& printerName, CWnd* parent,
                             CPrintManager* manager)
    : CDialog(IDD_PRN_JUSTIEREN, parent), m_pTarget(target), m_strPrinterName(printerName), m_pManager(manager) {}

// Loading and saving both go through this function and so meet on the same section: "\\srv\laser"
// becomes "//srv/laser".
std::string CPrnJustieren::PrinterSection(const std::string& printerName) {
  std::string section = printerName;
  std::replace(section.begin(), section.end(), '\\', '/');
  return section;
}

BOOL CPrnJustieren::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a device context or a printer name there is nothing to calibrate, so the dialog ends
  // as cancelled before its fields are filled.
  if (!m_pTarget || !m_pTarget->GetDC() || m_strPrinterName.empty()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_nTestX = m_nTestY = 100;
  SetDlgItemText(IDC_JUSTIEREN_NORMAL_X, kv::FormatGermanDecimal(10, 2));
  SetDlgItemText(IDC_JUSTIEREN_NORMAL_Y, kv::FormatGermanDecimal(m_nTestY / 10.0, 2));
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  const std::string section = PrinterSection(m_strPrinterName);
  // Stored as hundredths of a millimetre: 1250 reads as 12.5, and a missing entry as 10.
  m_fOffsetX = float(settings.GetProfileInt(section, "PrintOffsetX", 1000)) / 100;
  m_fOffsetY = float(settings.GetProfileInt(section, "PrintOffsetY", 1000)) / 100;
  // Only a pair of zeros counts as not calibrated; a single zero is kept as a value.
  if (m_fOffsetX == 0 && m_fOffsetY == 0) m_fOffsetX = m_fOffsetY = 10;
  SetDlgItemText(IDC_JUSTIEREN_PRINTER, m_strPrinterName);
  SetDlgItemText(IDC_JUSTIEREN_X, kv::FormatGermanDecimal(m_fOffsetX, 2));
  SetDlgItemText(IDC_JUSTIEREN_Y, kv::FormatGermanDecimal(m_fOffsetY, 2));
  return TRUE;
}

BOOL CPrnJustieren::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_JUSTIEREN_TEST && HIWORD(wParam) == BN_CLICKED) {
    PrintTestPage();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

bool CPrnJustieren::PrintTestPage() {
  // The flag refuses a second test while one is still being printed.
  if (m_bPrinting || !m_pTarget || !m_pTarget->GetDC()) return false;
  m_bPrinting = true;
  DOCINFO info;
  info.lpszDocName = "Doc";
  bool printed = false;
  if (m_pTarget->StartDoc(info) > 0) {
    if (m_pTarget->StartPage() > 0) {
      CDC* dc = m_pTarget->GetDC();
      // Device dots per millimetre for each axis, as the two resolutions may differ; 600 dpi gives
      // about 23.6.
      const double dx = m_pTarget->GetDeviceCaps(LOGPIXELSX) / 25.4, dy = m_pTarget->GetDeviceCaps(LOGPIXELSY) / 25.4;
      const int x0 = int(m_nTestX * 0.1 * dx), y0 = int(m_nTestY * 0.1 * dy);
      const int lx = int(dx * 50), ly = int(dy * 50);
      // The device origin is the corner of the printable area, not of the paper, so the
      // unprintable margin is taken off. At 600 dpi, 10 mm are 236 dots; with a physical offset of
      // 100 the line lies at 136.
      const int X = x0 - m_pTarget->GetDeviceCaps(PHYSICALOFFSETX), Y = y0 - m_pTarget->GetDeviceCaps(PHYSICALOFFSETY);
      LOGFONT description{};
      description.lfHeight = 75;
      description.lfWeight = 400;
      std::snprintf(description.lfFaceName, sizeof(description.lfFaceName), "%s", "Arial");
      CFont font, turned;
      font.CreateFontIndirect(&description);
      // In tenths of a degree: 270 degrees counter-clockwise, so the text runs down the page.
      description.lfEscapement = description.lfOrientation = 2700;
      turned.CreateFontIndirect(&description);
      CFont* old = dc->SelectObject(&font);
      // Two lines of 50 mm from the common corner (X, Y), one to the right and one down; their
      // distances from the paper's edges are what the user measures.
      dc->MoveTo(X, Y);
      dc->LineTo(X + lx, Y);
      dc->MoveTo(X, Y);
      dc->LineTo(X, Y + ly);
      // A short line from the horizontal line up to the top of the printable area marks the Y
      // distance, with its label beside it.
      dc->MoveTo(2 * X, Y);
      dc->LineTo(2 * X, 0);
      dc->TextOut(int(2.3 * X), 0, kv::LoadString(kIdsYDistance));
      CRect text(3 * X, 3 * Y, 10 * X, 10 * Y);
      dc->DrawText(kv::LoadString(kIdsMeasureLines), &text, DT_WORDBREAK);
      dc->SelectObject(&turned);
      // The same for the X distance: from the vertical line to the left limit of the printable
      // area, labelled with the turned font.
      dc->MoveTo(X, 2 * Y);
      dc->LineTo(0, 2 * Y);
      dc->TextOut(int(0.8 * X), int(2.3 * Y), kv::LoadString(kIdsXDistance));
      // Both fonts must be out of the device context before their destructors run at the end of
      // this block.
      dc->SelectObject(old);
      printed = m_pTarget->EndPage() >= 0;
    }
    // A page that failed to start or to end discards the whole job; EndDoc is reached only after a
    // good page.
    if (printed) printed = m_pTarget->EndDoc() >= 0;
    else m_pTarget->AbortDoc();
  }
  m_bPrinting = false;
  return printed;
}

void CPrnJustieren::OnOK() {
  double x = 0, y = 0;
  const bool readX = kv::ParseGermanDecimal(GetDlgItemText(IDC_JUSTIEREN_X), x);
  // Both fields are parsed before any member changes, so bad input leaves the offsets as they were
  // and the dialog open. The focus goes to the first bad field, X when both are bad.
  if (!readX || !kv::ParseGermanDecimal(GetDlgItemText(IDC_JUSTIEREN_Y), y)) {
    kv::ShowMessage("Geben Sie eine Zahl ein.", kv::MB_OK | kv::MB_ICONWARNING);
    if (CWnd* field = GetDlgItem(readX ? IDC_JUSTIEREN_Y : IDC_JUSTIEREN_X)) field->SetFocus();
    return;
  }
  m_fOffsetX = float(x);
  m_fOffsetY = float(y);
  if (!m_strPrinterName.empty()) {
    kv::SettingsStore& settings = kv::SettingsStore::Instance();
    const std::string section = PrinterSection(m_strPrinterName);
    if (m_fOffsetX != 100 || m_fOffsetY != 100) {
      // The manager gets whole millimetres, rounded, while the settings keep the fraction: 12.5 is
      // passed on as 13 and stored as 1250.
      if (m_pManager) m_pManager->SetPrintOffset(int(m_fOffsetX + 0.5), int(m_fOffsetY + 0.5));
      settings.WriteProfileInt(section, "PrintOffsetX", int(m_fOffsetX * 100));
      settings.WriteProfileInt(section, "PrintOffsetY", int(m_fOffsetY * 100));
    } else {
      settings.WriteProfileInt(section, "PrintOffsetX", 0);
      settings.WriteProfileInt(section, "PrintOffsetY", 0);
    }
  }
  // Comes last because it closes the dialog.
  CDialog::OnOK();
}
