#pragma once
// Print targets: an installed printer, a PDF file or a JPEG file for the poster program.
// The print manager drives every target through this one interface, modelled on a
// printer: a device context to draw the page into, the document and page protocol, and
// the paper, orientation and field members of the printer's device mode.
//
// Paper ids are 16-bit paper numbers (9 = A4), sizes (width, height) in tenths of a
// millimetre in portrait, orientation 1 portrait and 2 landscape.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/PrinterDevice.h"

class CWnd;

// Job flags of the print settings that reach the targets.
constexpr uint32_t kPrintJobCollate = 0x40;    // "Sortieren"
constexpr uint32_t kPrintJobGrayscale = 0x80;  // "Graustufen"
// Job result flag: the device makes the copies itself.
constexpr uint32_t kPrintResultDeviceCopies = 0x100;

using AbortProc = bool (*)(void* dc, int code);

class CPrinterObject {
 public:
  CPrinterObject() = default;
  virtual ~CPrinterObject();
  CPrinterObject(const CPrinterObject&) = delete;
  CPrinterObject& operator=(const CPrinterObject&) = delete;

  // False for a null name or when the target cannot be used.
  virtual bool Initialize(const char* printerName) = 0;
  virtual bool ConfigurePrinter(CWnd* parent) = 0;
  virtual void Close() = 0;
  // Installs nothing in any target.
  virtual int SetAbortProc(AbortProc proc);
  virtual int SetStretchBltMode(int mode);
  virtual int GetDeviceCaps(int index);
  virtual int StartDoc(const DOCINFO& info) = 0;
  virtual int StartPage() = 0;
  virtual int EndPage() = 0;
  virtual int EndDoc() = 0;
  virtual int AbortDoc() = 0;
  // A file target (PDF or picture file) has no paper to turn over between the sides.
  virtual bool IsFileTarget() const { return false; }
  // One print job: between BeginJob and EndJob a target that collects jobs puts every
  // document the print manager starts into one output. EndJob writes it when the job was
  // completed and discards it otherwise; false when writing failed. Others ignore both.
  virtual void BeginJob() {}
  virtual bool EndJob(bool /*completed*/) { return true; }
  virtual CDC* GetDC() { return m_pDC.get(); }
  virtual std::unique_ptr<CPrinterObject> Clone() const = 0;
  // Copies `other` when it is of the same class; otherwise nothing happens.
  virtual void Copy(const CPrinterObject& other);
  virtual std::string GetPrinterName() const = 0;
  virtual std::string GetDriverName() const = 0;
  virtual int FindPaperByName(const std::string& name) const = 0;
  virtual bool GetPaperIdByName(const std::string& name, uint16_t& id) const = 0;
  virtual bool GetPaperSizeAt(int index, CSize& size) const = 0;
  virtual bool GetPaperSizeById(uint16_t id, CSize& size) const = 0;
  virtual bool SetPaperFormat(uint16_t paperId, int maxResX, int maxResY, uint32_t jobFlags, uint32_t& resultFlags,
                              short orientation, uint16_t copies) = 0;
  virtual bool GetPaperNames(std::vector<std::string>& names) const = 0;
  virtual bool GetPaperIds(std::vector<uint16_t>& ids) const = 0;
  virtual bool GetPaperIdAt(int index, uint16_t& id) const = 0;
  virtual bool GetPaperNameAt(int index, std::string& name) const = 0;
  virtual bool GetPaperNameById(uint16_t id, std::string& name) const = 0;
  virtual bool SetFields(uint32_t fields) = 0;
  virtual bool GetFields(uint32_t& fields) const = 0;
  virtual bool SetOrientation(short orientation) = 0;
  virtual bool GetOrientation(short& orientation) const = 0;
  virtual bool SetPaperSize(short paperId) = 0;
  virtual bool GetPaperSize(uint16_t& paperId) const = 0;
  // Installed printers answer false for an absent id; the file targets answer true and
  // leave `index` as it was (callers preset -1).
  virtual bool FindPaperId(uint16_t id, int& index) const = 0;
  virtual bool GetPrintableSize(CSize& size) const = 0;
  virtual bool GetPhysicalSize(CSize& size) const = 0;
  // True when the user declined the last document (a file target's file dialog).
  bool WasCancelledByUser() const { return m_bCancelledByUser; }
  void ForgetUserCancel() { m_bCancelledByUser = false; }

 protected:
  // A new target of the class of `self`, copied from it.
  template <class Target>
  static std::unique_ptr<CPrinterObject> CloneOf(const Target& self) {
    auto copy = std::make_unique<Target>();
    copy->Copy(self);
    return copy;
  }

  std::unique_ptr<CDC> m_pDC;
  bool m_bCancelledByUser = false;
};

// The targets of the print manager, in the order they are offered; owns them.
class CPrinterObjectList {
 public:
  void Add(std::unique_ptr<CPrinterObject> target) { m_targets.push_back(std::move(target)); }
  int GetCount() const { return int(m_targets.size()); }
  CPrinterObject* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_targets[size_t(index)].get() : nullptr;
  }
  void RemoveAll() { m_targets.clear(); }

 private:
  std::vector<std::unique_ptr<CPrinterObject>> m_targets;
};
