/*
 * Drives one printer queue from choosing the paper to ending the document. Initialize or Copy
 * opens the queue and fills the preferences in m_devMode; without a queue the paper lookups find
 * nothing and the setters return false. SetPaperFormat then turns preferences and job settings
 * into a paint target, owned by the device context m_pDC and also reachable through m_pTarget. The
 * document and page calls go to that target and return -1 while there is none. Close drops target
 * and context but keeps the queue and preferences, so another SetPaperFormat can follow.
 */
#include "output/PrinterInstalled.h"

#include <cerrno>

#include "foundation/Log.h"
#include "output/PrintTexts.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/QueueResolutions.h"
#include "platform/ui/CommonDialogs.h"

CPrinterInstalled::CPrinterInstalled() = default;

CPrinterInstalled::~CPrinterInstalled() { CPrinterInstalled::Close(); }

// Queue and preferences are built in locals and stored only at the end, so a failed call leaves
// the earlier ones in place.
bool CPrinterInstalled::Initialize(const char* printerName) {
  if (!printerName) return false;
  std::unique_ptr<kv::PrinterQueue> queue = kv::OpenPrinterQueue(printerName);
  if (!queue) {
    WriteLog("CPrinterInstalled::Initialize ERROR: cannot open printer %s\n", printerName);
    return false;
  }
  PrinterDevMode mode;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperSize = queue->DefaultPaperId();
  mode.dmCopies = 1;
  const int dpi = queue->DefaultResolution();
  mode.dmPrintQuality = mode.dmYResolution = short(dpi > 0 ? dpi : 0);
  // Width and length come from the listed paper with the default id, in tenths of a millimetre: an
  // A4 sheet gives 2100 and 2970. Without a match both stay 0.
  for (const kv::PrinterPaper& paper : queue->Papers())
    if (paper.id == mode.dmPaperSize) {
      mode.dmPaperWidth = short(paper.size.cx);
      mode.dmPaperLength = short(paper.size.cy);
    }
  WriteLog("CPrinterInstalled::Initialize: printer %s - get printing preferences succeeded.\n", printerName);
  m_pQueue = std::move(queue);
  m_devMode = mode;
  return true;
}

// The dialog edits a copy, so cancelling changes nothing. Only paper id and orientation are taken
// over; width and length wait for SetPaperFormat.
bool CPrinterInstalled::ConfigurePrinter(CWnd* parent) {
  if (!m_pQueue) return false;
  PrinterPageChoice choice;
  choice.paperId = m_devMode.dmPaperSize;
  choice.orientation = m_devMode.dmOrientation;
  if (ShowPrinterPageSetup(m_pQueue->Name(), choice, parent) != IDOK) return false;
  m_devMode.dmPaperSize = choice.paperId;
  m_devMode.dmOrientation = choice.orientation;
  return true;
}

// m_pTarget points at an object that m_pDC owns, so it is cleared before the context goes.
void CPrinterInstalled::Close() {
  m_pTarget = nullptr;
  m_pDC.reset();
}

int CPrinterInstalled::StartDoc(const DOCINFO& info) {
  return m_pTarget ? m_pTarget->StartDoc(info.lpszDocName) : -1;
}
int CPrinterInstalled::StartPage() { return m_pTarget ? m_pTarget->StartPage() : -1; }
int CPrinterInstalled::EndPage() { return m_pTarget ? m_pTarget->EndPage() : -1; }
// The flush is handed over as a callback, so the target decides when it runs. m_pDC is set and
// cleared together with m_pTarget, which is why checking the target is enough.
int CPrinterInstalled::EndDoc() {
  if (!m_pTarget) return -1;
  CDC* dc = m_pDC.get();
  return m_pTarget->EndDoc([dc] { dc->Flush(); });
}
int CPrinterInstalled::AbortDoc() {
  if (!m_pTarget) return -1;
  m_pDC->Flush();
  return m_pTarget->AbortDoc();
}

std::unique_ptr<CPrinterObject> CPrinterInstalled::Clone() const { return CloneOf(*this); }

// The queue has a single owner, so the copy opens its own by name. A source without a queue
// empties this object's queue and preferences too; another class, the object itself or a queue
// that fails to open leaves them as they were. An open device context is not carried over.
void CPrinterInstalled::Copy(const CPrinterObject& other) {
  const auto* printer = dynamic_cast<const CPrinterInstalled*>(&other);
  if (!printer || printer == this) return;
  if (!printer->m_pQueue) {
    m_pQueue.reset();
    m_devMode = PrinterDevMode{};
    return;
  }
  const std::string name = printer->m_pQueue->Name();
  std::unique_ptr<kv::PrinterQueue> queue = kv::OpenPrinterQueue(name);
  if (!queue) {
    WriteLog("CPrinterInstalled::Copy ERROR: cannot open printer %s\n", name.c_str());
    return;
  }
  m_pQueue = std::move(queue);
  m_devMode = printer->m_devMode;
}

std::string CPrinterInstalled::GetPrinterName() const { return m_pQueue ? m_pQueue->Name() : std::string(); }
std::string CPrinterInstalled::GetDriverName() const { return m_pQueue ? m_pQueue->DriverName() : std::string(); }

std::vector<kv::PrinterPaper> CPrinterInstalled::Papers() const {
  return m_pQueue ? m_pQueue->Papers() : std::vector<kv::PrinterPaper>();
}

// Listed names are cut to 64 bytes, as GetPaperNames returns them, then compared trimmed and
// without regard to case, so " a4 " finds "A4". The first match wins; -1 means none.
int CPrinterInstalled::FindPaperByName(const std::string& name) const {
  const auto papers = Papers();
  const std::string wanted = kv::Trim(name);
  for (size_t i = 0; i < papers.size(); ++i)
    if (kv::EqualsNoCase(kv::Trim(papers[i].name.substr(0, 64)), wanted)) return int(i);
  return -1;
}

bool CPrinterInstalled::GetPaperIdByName(const std::string& name, uint16_t& id) const {
  const int index = FindPaperByName(name);
  return index >= 0 && GetPaperIdAt(index, id);
}

bool CPrinterInstalled::GetPaperSizeAt(int index, CSize& size) const {
  const auto papers = Papers();
  if (index < 0 || index >= int(papers.size())) return false;
  size = papers[size_t(index)].size;
  return true;
}

bool CPrinterInstalled::GetPaperSizeById(uint16_t id, CSize& size) const {
  int index = -1;
  return FindPaperId(id, index) && GetPaperSizeAt(index, size);
}

// Names are appended behind whatever the vector already holds. Having no queue fails silently,
// whereas a queue without papers also shows a message.
bool CPrinterInstalled::GetPaperNames(std::vector<std::string>& names) const {
  if (!m_pQueue) return false;
  const auto papers = Papers();
  if (papers.empty()) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  for (const auto& paper : papers) names.push_back(paper.name.substr(0, 64));
  return true;
}

bool CPrinterInstalled::GetPaperIds(std::vector<uint16_t>& ids) const {
  if (!m_pQueue) return false;
  const auto papers = Papers();
  if (papers.empty()) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  for (const auto& paper : papers) ids.push_back(paper.id);
  return true;
}

bool CPrinterInstalled::GetPaperIdAt(int index, uint16_t& id) const {
  const auto papers = Papers();
  if (index < 0 || index >= int(papers.size())) return false;
  id = papers[size_t(index)].id;
  return true;
}

bool CPrinterInstalled::GetPaperNameAt(int index, std::string& name) const {
  const auto papers = Papers();
  if (index < 0 || index >= int(papers.size())) return false;
  name = papers[size_t(index)].name.substr(0, 64);
  return true;
}

bool CPrinterInstalled::GetPaperNameById(uint16_t id, std::string& name) const {
  int index = -1;
  return FindPaperId(id, index) && GetPaperNameAt(index, name);
}

bool CPrinterInstalled::SetFields(uint32_t fields) {
  if (!m_pQueue) return false;
  m_devMode.dmFields = fields;
  return true;
}
bool CPrinterInstalled::GetFields(uint32_t& fields) const {
  if (!m_pQueue) return false;
  fields = m_devMode.dmFields;
  return true;
}
// Changes the stored preference only: SetPaperFormat takes the orientation as an argument and
// overwrites this field.
bool CPrinterInstalled::SetOrientation(short orientation) {
  if (!m_pQueue) return false;
  m_devMode.dmOrientation = orientation;
  return true;
}
bool CPrinterInstalled::GetOrientation(short& orientation) const {
  if (!m_pQueue) return false;
  orientation = m_devMode.dmOrientation;
  return true;
}
bool CPrinterInstalled::SetPaperSize(short paperId) {
  if (!m_pQueue) return false;
  // An id above 32767 arrives as a negative short, and the cast restores it: -32768 becomes 32768.
  m_devMode.dmPaperSize = uint16_t(paperId);
  return true;
}
bool CPrinterInstalled::GetPaperSize(uint16_t& paperId) const {
  if (!m_pQueue) return false;
  paperId = m_devMode.dmPaperSize;
  return true;
}

// The lookups by id go through here to get a table index. On failure `index` keeps the value it
// had.
bool CPrinterInstalled::FindPaperId(uint16_t id, int& index) const {
  const auto papers = Papers();
  for (size_t i = 0; i < papers.size(); ++i)
    if (papers[i].id == id) {
      index = int(i);
      return true;
    }
  return false;
}

bool CPrinterInstalled::GetPrintableSize(CSize& size) const {
  if (!m_pDC) return false;
  size = CSize(m_pDC->GetDeviceCaps(HORZRES), m_pDC->GetDeviceCaps(VERTRES));
  return true;
}

bool CPrinterInstalled::GetPhysicalSize(CSize& size) const {
  if (!m_pDC) return false;
  size = CSize(m_pDC->GetDeviceCaps(PHYSICALWIDTH), m_pDC->GetDeviceCaps(PHYSICALHEIGHT));
  return true;
}

bool CPrinterInstalled::SetPaperFormat(uint16_t paperId, int maxResX, int maxResY, uint32_t jobFlags,
                                       uint32_t& resultFlags, short orientation, uint16_t copies) {
  int index = -1;
  if (!FindPaperId(paperId, index)) return false;
  // The paper was checked first, so an unknown id leaves the open target alone. From here on a
  // failure leaves no target.
  Close();
  if (!m_pQueue) return false;

  // Only the device context gets the resolution of the job; the preferences keep the
  // user's. A resolution above the limit comes down to it, and one coarser than the pages
  // are laid out at goes up to one the queue offers that keeps what the PDF shows.
  const short oldQuality = m_devMode.dmPrintQuality;
  const short oldYResolution = m_devMode.dmYResolution;
  const auto fitting = [](int own, int limit) { return own >= kv::gfx::kPageResolution && own <= limit; };
  // One axis out of range is enough to choose both anew: 600 by 600 with limits 600 and 300 fails
  // on the second axis.
  if (!fitting(oldQuality, maxResX) || !fitting(oldYResolution, maxResY)) {
    const auto [x, y] =
        kv::gfx::ChoosePrintResolution(m_pQueue->Resolutions(), {oldQuality, oldYResolution}, {maxResX, maxResY});
    m_devMode.dmPrintQuality = short(x);
    m_devMode.dmYResolution = short(y);
  }
  const auto papers = m_pQueue->Papers();
  // The list has been read again, while the index came from the earlier reading, so it is checked
  // against the new length.
  if (index >= int(papers.size())) {
    m_devMode.dmPrintQuality = oldQuality;
    m_devMode.dmYResolution = oldYResolution;
    std::string text = kv::LoadString(kIdsReadPapersFailed);
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(errno));
    kv::ShowMessage(text);
    return false;
  }
  const CSize size = papers[size_t(index)].size;
  m_devMode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  m_devMode.dmOrientation = orientation;
  m_devMode.dmPaperLength = short(size.cy);
  m_devMode.dmPaperWidth = short(size.cx);
  m_devMode.dmPaperSize = paperId;
  // A collated job, or a queue without support for copies, gets one copy from the device, and the
  // cleared flag tells the caller so. For 3 copies that means dmCopies 1 without the flag,
  // otherwise dmCopies 3 with it.
  if ((jobFlags & kPrintJobCollate) || !m_pQueue->SupportsCopies()) {
    resultFlags &= ~kPrintResultDeviceCopies;
    m_devMode.dmCopies = 1;
  } else {
    resultFlags |= kPrintResultDeviceCopies;
    m_devMode.dmFields |= DM_COPIES;
    m_devMode.dmCopies = short(copies);
  }

  kv::PrinterJobSetup setup;
  setup.paperId = paperId;
  setup.paperSize = size;
  setup.orientation = orientation;
  setup.resolutionX = m_devMode.dmPrintQuality;
  setup.resolutionY = m_devMode.dmYResolution;
  setup.copies = m_devMode.dmCopies;
  std::unique_ptr<kv::PrinterPaintTarget> target = m_pQueue->CreateTarget(setup);

  // Restored before the target is checked, so a failed CreateTarget keeps the user's resolution
  // too. Paper, orientation and copies stay as set above.
  m_devMode.dmPrintQuality = oldQuality;
  m_devMode.dmYResolution = oldYResolution;
  if (!target) return false;
  // The raw pointer is taken now because the move below empties `target`.
  m_pTarget = target.get();
  m_pDC = std::make_unique<CDC>();
  m_pDC->AttachTarget(std::move(target));
  return true;
}
