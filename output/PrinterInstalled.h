#pragma once
// The print target of one installed printer queue. It keeps the queue and its own record
// of the printing preferences (paper, orientation, resolution, copies); a side to print
// writes into that record and opens the queue's device from it.
#include <memory>

#include "output/PrinterObject.h"

// The device-mode fields that the print targets read and write.
struct PrinterDevMode {
  uint32_t dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  uint16_t dmPaperSize = DMPAPER_A4;
  short dmPaperLength = 0;  // tenths of a millimetre
  short dmPaperWidth = 0;
  short dmCopies = 1;
  short dmPrintQuality = 0;  // horizontal dots per inch
  short dmYResolution = 0;
  bool operator==(const PrinterDevMode&) const = default;
};

class CPrinterInstalled : public CPrinterObject {
 public:
  CPrinterInstalled();
  ~CPrinterInstalled() override;

  bool Initialize(const char* printerName) override;
  bool ConfigurePrinter(CWnd* parent) override;
  void Close() override;
  int StartDoc(const DOCINFO& info) override;
  int StartPage() override;
  int EndPage() override;
  int EndDoc() override;
  int AbortDoc() override;
  std::unique_ptr<CPrinterObject> Clone() const override;
  void Copy(const CPrinterObject& other) override;
  std::string GetPrinterName() const override;
  std::string GetDriverName() const override;
  int FindPaperByName(const std::string& name) const override;
  bool GetPaperIdByName(const std::string& name, uint16_t& id) const override;
  bool GetPaperSizeAt(int index, CSize& size) const override;
  bool GetPaperSizeById(uint16_t id, CSize& size) const override;
  bool SetPaperFormat(uint16_t paperId, int maxResX, int maxResY, uint32_t jobFlags, uint32_t& resultFlags,
                      short orientation, uint16_t copies) override;
  bool GetPaperNames(std::vector<std::string>& names) const override;
  bool GetPaperIds(std::vector<uint16_t>& ids) const override;
  bool GetPaperIdAt(int index, uint16_t& id) const override;
  bool GetPaperNameAt(int index, std::string& name) const override;
  bool GetPaperNameById(uint16_t id, std::string& name) const override;
  bool SetFields(uint32_t fields) override;
  bool GetFields(uint32_t& fields) const override;
  bool SetOrientation(short orientation) override;
  bool GetOrientation(short& orientation) const override;
  bool SetPaperSize(short paperId) override;
  bool GetPaperSize(uint16_t& paperId) const override;
  bool FindPaperId(uint16_t id, int& index) const override;
  bool GetPrintableSize(CSize& size) const override;
  bool GetPhysicalSize(CSize& size) const override;

  // The preferences record; null before a successful Initialize or Copy.
  const PrinterDevMode* GetDevMode() const { return m_pQueue ? &m_devMode : nullptr; }

 private:
  std::vector<kv::PrinterPaper> Papers() const;

  std::unique_ptr<kv::PrinterQueue> m_pQueue;
  PrinterDevMode m_devMode;
  kv::PrinterPaintTarget* m_pTarget = nullptr;  // owned by m_pDC
};
