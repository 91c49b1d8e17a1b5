#pragma once
// The print manager: the print targets of the machine and the current one. One instance
// serves the program.
#include <map>
#include <memory>
#include <string>

#include "output/PrinterMapping.h"
#include "output/PrinterObject.h"
#include "output/PrintSettings.h"

class CPrinterPageType;
class CPrnSheetMemDC;
class CXmlPage;

// One print job, filled by its owner (the print dialog) before it is printed.
struct _tPRINT_INFO {
  CPrinterObject* pPrinter = nullptr;   // the target; set when its context is created
  CPrnSheetMemDC* pSheetDC = nullptr;   // the side rendered for printing, owned by the job
  uint32_t dwFlags = 0;                 // 1 mirror, 2 contour, 4 serial print, 16 turn, 64 collate, 128 grey
  uint32_t dwDevFields = 0;             // 0x100: the device makes the copies
  CPrinterPageType* pPageType = nullptr;
  CXmlPage* pSheet = nullptr;
  int nFirst = 1;
  int nLast = 1;
  int nSides = 1;
  int nCopies = 1;
  int nOverfill = 0;
  float fScaleX = 1;
  float fScaleY = 1;
  uint8_t bPlaceholders = 0;
};

// Makes the device context of `target` for the job's paper format unless the target has
// one already: the paper through the page mapping, orientation and resolution limits from
// the job and the settings. On success the target becomes the job's target; otherwise the
// user is told that the paper is not supported.
bool CreatePrinterDC(CPrinterObject* target, _tPRINT_INFO* job);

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
  CPrintSettingsList& GetPrintSettingsList() { return m_printSettings; }

  // The page mapping, the paper choices, the overfill per driver and the poster program;
  // true when the mapping and the paper choices were read.
  bool LoadSettings();
  // True when the mapping and the paper choices were written.
  bool SaveSettings();
  int GetOverfill(const std::string& driverName) const;
  int* SetOverfill(const std::string& driverName, int percent);
  int GetWin9xShape() const { return m_nWin9xShape; }
  // The poster program: the program folder joined with "tessaloexe" of "Settings".
  std::string GetPosterProgramPath() const;

 private:
  CPrinterObjectList m_printers;
  CPrinterObjectList m_keptTargets;
  int m_nCurrentPrinter = 0;
  CPrinterMappingList m_mapping;
  CPrintSettingsList m_printSettings;
  std::map<std::string, int> m_overfill;
  int m_nWin9xShape = 2;
};
