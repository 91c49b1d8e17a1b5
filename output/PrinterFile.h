#pragma once
// The two file targets: a PDF file (one JPEG image per page at 254 pixels per inch) and a
// JPEG file handed to the poster program (at the program's 96 pixels per inch). Both draw
// into a memory device context over a page bitmap and offer the same table of papers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "output/PrinterObject.h"

namespace PDF {
class CPDFDocument;
class CPDFPage;
}  // namespace PDF
class CBitmap;

struct PaperTableRow {
  uint16_t id;
  const char* name;
  int width;  // tenths of a millimetre
  int height;
};
// The 116 papers of the file targets, in table order.
const std::vector<PaperTableRow>& FileTargetPapers();

// What the two file targets share: the paper table, the imitated device-mode fields, the
// memory page and the capture of the finished page.
class CPrinterMemoryTarget : public CPrinterObject {
 public:
  ~CPrinterMemoryTarget() override;

  void Close() override;
  std::string GetPrinterName() const override { return m_strPrinterName; }
  std::string GetDriverName() const override { return m_strDriverName; }
  int FindPaperByName(const std::string& name) const override;
  bool GetPaperIdByName(const std::string& name, uint16_t& id) const override;
  bool GetPaperSizeAt(int index, CSize& size) const override;
  bool GetPaperSizeById(uint16_t id, CSize& size) const override;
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
  int AbortDoc() override { return 0; }
  bool IsFileTarget() const override { return true; }

  bool GetOpenAfterPrint() const { return m_bOpenAfterPrint; }
  void SetOpenAfterPrint(bool open) { m_bOpenAfterPrint = open; }
  // Writes the choice to "PdfOpenPrintout" of "Settings" (both file targets read it).
  bool SaveOpenAfterPrint() const;

 protected:
  CPrinterMemoryTarget(std::string printerName, std::string driverName);
  // Fields, paper A4 portrait, the open-after-print choice; false for a null name.
  bool InitializeCommon(const char* printerName);
  void CopyCommon(const CPrinterMemoryTarget& other);
  // Closes the page and finds the paper: its index and portrait size; false when the
  // table does not hold it.
  bool ClosePageForPaper(uint16_t paperId, int& index, CSize& paper);
  // The page bitmap of `pixelSize` in a memory context of `dpi` pixels per inch.
  bool CreatePageDC(const CSize& pixelSize, int dpi, uint32_t jobFlags);
  // The page as a 24-bit bottom-up picture of `pixelSize` (grey levels for a grey job).
  std::unique_ptr<CPictureInfo> CapturePage(const CSize& pixelSize) const;

  std::string m_strPrinterName;
  std::string m_strDriverName;
  uint32_t m_dwFields = 0;
  uint16_t m_nPaperSize = 0;
  short m_nOrientation = DMORIENT_PORTRAIT;
  CSize m_PaperSize;
  std::string m_strFileName;
  bool m_bOpenAfterPrint = true;
  bool m_bGray = false;
  std::unique_ptr<CBitmap> m_pPageBitmap;
};

class CPrinterPDF : public CPrinterMemoryTarget {
 public:
  CPrinterPDF();
  ~CPrinterPDF() override;

  bool Initialize(const char* printerName) override;
  bool ConfigurePrinter(CWnd* parent) override;
  int GetDeviceCaps(int index) override;
  int StartDoc(const DOCINFO& info) override;
  int StartPage() override;
  int EndPage() override;
  int EndDoc() override;
  // Within a job every document goes into one PDF file: the file is asked for once, at
  // the first document, and written at the end of the job.
  void BeginJob() override;
  bool EndJob(bool completed) override;
  std::unique_ptr<CPrinterObject> Clone() const override;
  void Copy(const CPrinterObject& other) override;
  bool SetPaperFormat(uint16_t paperId, int maxResX, int maxResY, uint32_t jobFlags, uint32_t& resultFlags,
                      short orientation, uint16_t copies) override;
  bool GetPrintableSize(CSize& size) const override;
  bool GetPhysicalSize(CSize& size) const override;

  int GetResolution() const { return m_nResolution; }
  const std::string& GetFileName() const { return m_strFileName; }

 protected:
  // The save-file dialog for the document's path; nothing when the user cancels.
  virtual std::optional<std::string> AskFileName(const std::string& defaultName, const std::string& filter);

 private:
  CSize m_PixelSize;
  int m_nResolution = 96;
  std::unique_ptr<PDF::CPDFDocument> m_pDocument;
  std::unique_ptr<PDF::CPDFPage> m_pPage;
  CRect m_mediaBox;
  bool m_bInJob = false;

  // Writes the document to the chosen file and opens it when asked to; -1 when the file
  // could not be written.
  int WriteDocument();
};

class CPrinterImageFile : public CPrinterMemoryTarget {
 public:
  CPrinterImageFile();

  bool Initialize(const char* printerName) override;
  bool ConfigurePrinter(CWnd*) override { return true; }
  int StartDoc(const DOCINFO& info) override;
  int StartPage() override;
  int EndPage() override;
  int EndDoc() override;
  std::unique_ptr<CPrinterObject> Clone() const override;
  void Copy(const CPrinterObject& other) override;
  bool SetPaperFormat(uint16_t paperId, int maxResX, int maxResY, uint32_t jobFlags, uint32_t& resultFlags,
                      short orientation, uint16_t copies) override;
  bool GetPrintableSize(CSize& size) const override;
  bool GetPhysicalSize(CSize& size) const override;

  const std::string& GetFileName() const { return m_strFileName; }
  // The poster program started with each finished file ("tessaloexe" of "Settings").
  void SetPosterProgram(const std::string& path) { m_strPosterProgram = path; }

  // The JPEG files of this program's earlier runs in the temporary folder are removed
  // before a new one is made; this is their name prefix.
  static constexpr const char* kFilePrefix = "jpg";

 private:
  CSize PagePixels() const;
  std::string m_strPosterProgram;
};
