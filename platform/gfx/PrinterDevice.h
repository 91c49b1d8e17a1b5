#pragma once
// Installed printers: the machine's print queues, their papers, resolutions and copy
// support, and a paint target that sends the pages drawn on it to the queue. Paper ids
// are the old 16-bit paper numbers (9 = A4) where the paper has one; other papers get
// numbers from 256 up that depend only on the paper's key, so they stay the same in
// every run. Sizes are in tenths of a millimetre, portrait.
//
// Tests install their own queue provider below this interface where no spooler can
// offer what they need (resolutions, copy support).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PaintTarget.h"

// The device-mode field bits that the print targets touch.
constexpr uint32_t DM_ORIENTATION = 0x00000001;
constexpr uint32_t DM_PAPERSIZE = 0x00000002;
constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
constexpr uint32_t DM_COPIES = 0x00000100;
constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
constexpr uint32_t DM_YRESOLUTION = 0x00002000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_A4 = 9;

// The document information of StartDoc.
struct DOCINFO {
  int cbSize = 20;
  std::string lpszDocName;
  std::string lpszOutput;
  std::string lpszDatatype;
  uint32_t fwType = 0;
};

namespace kv {

struct PrinterPaper {
  uint16_t id = 0;
  std::string name;  // at most 64 characters
  CSize size;        // tenths of a millimetre, portrait
};

// What a job asks of the device when its context is created.
struct PrinterJobSetup {
  uint16_t paperId = DMPAPER_A4;
  CSize paperSize;  // tenths of a millimetre, portrait
  short orientation = DMORIENT_PORTRAIT;
  int resolutionX = 0;  // dots per inch; 0: the device's own
  int resolutionY = 0;
  int copies = 1;  // the device makes them when above 1
};

// A paint target that prints. Its page protocol follows the printer device context:
// results of 1 or more (StartDoc, StartPage) or 0 or more (EndPage, EndDoc) are success.
class PrinterPaintTarget : public PaintTarget {
 public:
  virtual int StartDoc(const std::string& documentName) = 0;
  virtual int StartPage() = 0;
  virtual int EndPage() = 0;
  // Ends the document; `flush` ends the drawing on the target first (the device context's
  // painter), which sends the pages to the queue.
  virtual int EndDoc(const std::function<void()>& flush) = 0;
  virtual int AbortDoc() = 0;
  // The unprintable margins of the sheet in millimetres (left, top, right, bottom) as the
  // driver names them, finer than the whole device pixels of PHYSICALOFFSETX and the
  // like; false for a device that names none.
  virtual bool UnprintableMarginsMm(double margins[4]) const { return false; }
};

class PrinterQueue {
 public:
  virtual ~PrinterQueue() = default;
  virtual std::string Name() const = 0;
  // The queue's make and model, or its name when it has none.
  virtual std::string DriverName() const = 0;
  virtual std::vector<PrinterPaper> Papers() const = 0;
  virtual uint16_t DefaultPaperId() const = 0;
  // (x, y) pairs in dots per inch; empty when the device does not say.
  virtual std::vector<std::pair<int, int>> Resolutions() const = 0;
  // The device's own resolution in dots per inch: 300 where the device names none.
  virtual int DefaultResolution() const = 0;
  virtual bool SupportsCopies() const = 0;
  // A target for one job; null when the device cannot be opened.
  virtual std::unique_ptr<PrinterPaintTarget> CreateTarget(const PrinterJobSetup& setup) = 0;
};

// The names of the installed queues in the spooler's order, and the default queue's name
// (empty without one). Both are empty when no spooler answers.
std::vector<std::string> PrinterQueueNames();
std::string DefaultPrinterQueueName();
// The queue of that name; null when there is none.
std::unique_ptr<PrinterQueue> OpenPrinterQueue(const std::string& name);

// Replaces the machine's queues (tests); an empty provider restores them.
struct PrinterQueueProvider {
  std::function<std::vector<std::string>()> names;
  std::function<std::string()> defaultName;
  std::function<std::unique_ptr<PrinterQueue>(const std::string&)> open;
};
void SetPrinterQueueProviderForTesting(PrinterQueueProvider provider);

// The paper number of a page-size key (the queue's own key, as "A4" or "Custom.4x6in"):
// the old number when `windowsId` is one (1 to 255), else 256 and up from the key.
uint16_t PaperIdForKey(const std::string& key, int windowsId);
// The numbers of a queue's papers, given as (key, old number) in the queue's order: a
// number already taken moves on to the next free one from 256.
std::vector<uint16_t> AssignPaperIds(const std::vector<std::pair<std::string, int>>& papers);

}  // namespace kv
