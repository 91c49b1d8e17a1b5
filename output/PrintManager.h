#pragma once
// The print manager: the print targets of the machine and the current one. One instance
// serves the program.
#include <memory>
#include <string>

#include "output/PrinterMapping.h"
#include "output/PrinterObject.h"

class CPrintManager {
 public:
  CPrintManager();
  ~CPrintManager();
  CPrintManager(const CPrintManager&) = delete;
  CPrintManager& operator=(const CPrintManager&) = delete;

  // The instance of the running program; null before it was created.
  static CPrintManager* GetInstance();

  // Fills the list of targets: every installed printer that can be used, in the spooler's
  // order, then the PDF target and the image-file target. Without `refresh` an existing
  // list stays. 0 when the list holds targets, 3 when none could be made.
  int LoadPrinters(bool refresh);
  CPrinterObjectList& GetPrinterList() { return m_printers; }
  CPrinterObject* GetCurrentPrinter() const { return m_printers.GetAt(m_nCurrentPrinter); }
  CPrinterObject* GetPrinterAt(int index) const { return m_printers.GetAt(index); }
  bool SetCurrentPrinter(int index);
  int GetCurrentPrinterIndex() const { return m_nCurrentPrinter; }
  bool SelectPrinterByName(const std::string& name);
  // With `keep` remembers a clone of every target; without, gives every target the
  // settings of the remembered clone of the same printer name.
  void SaveTargetSettings(bool keep);
  // The name of the machine's default printer; empty without one.
  std::string GetDefaultPrinter() const;

  CPrinterMappingList& GetPrinterMappingList() { return m_mapping; }

 private:
  CPrinterObjectList m_printers;
  CPrinterObjectList m_keptTargets;
  int m_nCurrentPrinter = 0;
  CPrinterMappingList m_mapping;
};
