#pragma once
// The settings of the PDF target: whether the written file is opened afterwards. The
// dialog also holds a paper list and an orientation choice that stay hidden.
#include "platform/ui/Dialog.h"

class CPrinterPDF;

constexpr UINT IDD_PDF_SETTINGS = 924;
constexpr UINT IDC_PDF_OPEN_AFTER_PRINT = 1668;
constexpr UINT IDC_PDF_PAPER = 1034;
constexpr UINT IDC_PDF_PORTRAIT = 1664;
constexpr UINT IDC_PDF_LANDSCAPE = 1665;

class CPrinterPDFSettingsDlg : public CDialog {
 public:
  explicit CPrinterPDFSettingsDlg(CPrinterPDF* target, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CPrinterPDF* m_pTarget;
};
