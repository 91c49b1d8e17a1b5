#pragma once
// Calibrating a printer: a test page with lines 10 mm from the paper's top and left
// edges; the user enters the distances measured on the paper, which are kept per printer
// and move every later printout by the difference.
#include <string>

#include "platform/ui/Dialog.h"

class CPrinterObject;
class CPrintManager;

constexpr UINT IDD_PRN_JUSTIEREN = 415;
constexpr UINT IDC_JUSTIEREN_PRINTER = 1000;
constexpr UINT IDC_JUSTIEREN_X = 1006;
constexpr UINT IDC_JUSTIEREN_Y = 1007;
constexpr UINT IDC_JUSTIEREN_TEST = 1116;
constexpr UINT IDC_JUSTIEREN_NORMAL_X = 1117;
constexpr UINT IDC_JUSTIEREN_NORMAL_Y = 1118;

class CPrnJustieren : public CDialog {
 public:
  // `target` prints the test page and has its device context; `manager` takes the new
  // calibration (both may be null).
  CPrnJustieren(CPrinterObject* target, const std::string& printerName, CWnd* parent,
                CPrintManager* manager = nullptr);

  // The settings section of a printer: its name with every "\" turned into "/".
  static std::string PrinterSection(const std::string& printerName);
  // Prints the test page; false when the document or the page cannot be started.
  bool PrintTestPage();

  float m_fOffsetX = 10;
  float m_fOffsetY = 10;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  CPrinterObject* m_pTarget;
  std::string m_strPrinterName;
  CPrintManager* m_pManager;
  int m_nTestX = 100;
  int m_nTestY = 100;
  bool m_bPrinting = false;
};
