#pragma once
// "Seiten zuordnen": the papers a printer takes for the program's paper formats. The user
// picks another of the printer's papers for a format or deletes a mapping; OK writes the
// changes back into the print manager's page mapping, the mappings of other printers
// unchanged.
#include <string>

#include "output/PrinterMapping.h"
#include "platform/ui/Dialog.h"
#include "ui/CBListCtrl.h"

class CPrinterObject;

constexpr UINT IDD_PAGE_MAP = 685;
constexpr UINT IDC_PAGE_MAP_PRINTER = 1348;
constexpr UINT IDC_PAGE_MAP_LIST = 1346;
constexpr UINT IDC_PAGE_MAP_DELETE = 1035;

class CPageMapDialog : public CDialog {
 public:
  explicit CPageMapDialog(CWnd* parent = nullptr) : CDialog(IDD_PAGE_MAP, parent) {}
  void SetPrinter(CPrinterObject* target) { m_pPrinter = target; }

  CCBListCtrl& GetList() { return m_List; }
  // The delete button's work: every selected row goes with its mapping.
  void OnDelete();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  bool LoadPaperNames();

  CCBListCtrl m_List;
  std::string m_strPrinterName;
  CPrinterObject* m_pPrinter = nullptr;
  // The working copy of the print manager's mappings.
  CPrinterMappingList m_Mappings;
};
