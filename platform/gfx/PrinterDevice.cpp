#include "platform/gfx/PrinterDevice.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>

#include "platform/gfx/QtBridge.h"
#include "platform/gfx/QueueResolutions.h"
#include "platform/gfx/WholeSheet.h"

namespace kv {

namespace {

std::mutex& ProviderMutex() {
  static std::mutex mutex;
  return mutex;
}
PrinterQueueProvider& Provider() {
  static PrinterQueueProvider provider;
  return provider;
}

int TenthsOfMm(double mm) { return int(std::lround(mm * 10.0)); }

// Making a printer for a queue asks the spooler for the queue's driver description and
// reads it: a queue keeps one printer made, for its next job. A printer that has printed
// comes back after the job (its job settings are set again for the next one), and only a
// printer nothing has been set on answers what the queue offers by default.
struct SparePrinter {
  std::unique_ptr<QPrinter> printer;
  bool fresh = false;
};

// One queue of the machine's spooler, through Qt's print support (CUPS).
class QtPrinterQueue : public PrinterQueue {
 public:
  explicit QtPrinterQueue(const QPrinterInfo& info) : info_(info), spare_(std::make_shared<SparePrinter>()) {
    std::vector<std::pair<std::string, int>> keys;
    for (const QPageSize& size : info_.supportedPageSizes())
      if (size.isValid()) {
        sizes_.push_back(size);
        keys.emplace_back(size.key().toStdString(), size.windowsId());
      }
    const std::vector<uint16_t> ids = AssignPaperIds(keys);
    for (size_t i = 0; i < sizes_.size(); ++i) {
      const QPageSize& size = sizes_[i];
      const QSizeF mm = size.size(QPageSize::Millimeter);
      PrinterPaper paper;
      paper.id = ids[i];
      paper.name = size.name().left(64).toStdString();
      paper.size = CSize(TenthsOfMm(mm.width()), TenthsOfMm(mm.height()));
      papers_.push_back(paper);
    }
  }

  std::string Name() const override { return info_.printerName().toStdString(); }
  std::string DriverName() const override {
    const QString model = info_.makeAndModel().trimmed();
    return (model.isEmpty() ? info_.printerName() : model).toStdString();
  }
  std::vector<PrinterPaper> Papers() const override { return papers_; }
  uint16_t DefaultPaperId() const override {
    const QPageSize def = info_.defaultPageSize();
    for (size_t i = 0; i < sizes_.size(); ++i)
      if (sizes_[i].isEquivalentTo(def)) return papers_[i].id;
    return papers_.empty() ? DMPAPER_A4 : papers_.front().id;
  }
  // The resolutions as the scheduler describes the queue. The toolkit knows only a
  // description's "Resolution" option, which the description of a driverless printer has
  // not, and answers its print engine's 72 dots per inch in its place: a coarse grid.
  std::vector<std::pair<int, int>> Resolutions() const override { return DriverResolutions().offered; }
  int DefaultResolution() const override {
    const int own = DriverResolutions().preferred.first;
    return own > 0 ? own : gfx::kUnnamedQueueResolution;
  }
  bool SupportsCopies() const override {
    if (!copies_) copies_ = AskFreshPrinter([](QPrinter& printer) { return printer.supportsMultipleCopies(); });
    return *copies_;
  }
  std::unique_ptr<PrinterPaintTarget> CreateTarget(const PrinterJobSetup& setup) override;

 private:
  // Answers `ask` from a printer nothing has been set on; a printer made for it stays as
  // the spare when there is none.
  template <typename Ask>
  std::invoke_result_t<Ask, QPrinter&> AskFreshPrinter(Ask ask) const {
    if (spare_->printer && spare_->fresh) return ask(*spare_->printer);
    auto printer = std::make_unique<QPrinter>(info_, QPrinter::HighResolution);
    auto answer = ask(*printer);
    if (!spare_->printer) {
      spare_->printer = std::move(printer);
      spare_->fresh = true;
    }
    return answer;
  }
  // The spare printer, or a new one.
  std::unique_ptr<QPrinter> TakePrinter() {
    spare_->fresh = false;
    if (spare_->printer) return std::move(spare_->printer);
    return std::make_unique<QPrinter>(info_, QPrinter::HighResolution);
  }

  const gfx::QueueResolutions& DriverResolutions() const {
    if (!resolutions_) resolutions_ = gfx::ReadQueueResolutions(info_.printerName().toStdString());
    return *resolutions_;
  }

  QPrinterInfo info_;
  std::shared_ptr<SparePrinter> spare_;
  // What the scheduler and the driver answer once, for the queue's lifetime.
  mutable std::optional<gfx::QueueResolutions> resolutions_;
  mutable std::optional<bool> copies_;
  std::vector<PrinterPaper> papers_;
  std::vector<QPageSize> sizes_;

  friend class QtPrinterTarget;
  QPageSize SizeOf(uint16_t id, const CSize& fallback) const {
    for (size_t i = 0; i < papers_.size(); ++i)
      if (papers_[i].id == id) return sizes_[i];
    return QPageSize(QSizeF(fallback.cx / 10.0, fallback.cy / 10.0), QPageSize::Millimeter);
  }
};

// The pages of one job: the device context paints on the printer between StartDoc and
// EndDoc; ending its painter sends the job. The printer addresses the whole sheet, and the
// device context starts at the corner of the area the printer can print, as a printer's
// does: its unprintable margins are the physical offsets and what the printable size
// leaves out, and nothing is drawn into them.
class QtPrinterTarget : public PrinterPaintTarget {
 public:
  QtPrinterTarget(std::unique_ptr<QPrinter> printer, std::shared_ptr<SparePrinter> spare, const QMargins& unprintable,
                  const QMarginsF& unprintableMm)
      : printer_(std::move(printer)), spare_(std::move(spare)), unprintable_(unprintable), unprintableMm_(unprintableMm) {}
  // A printer whose job ended well is its queue's spare again, when the queue has none.
  ~QtPrinterTarget() override {
    if (!inDoc_ && !printer_->paintingActive() && printer_->printerState() == QPrinter::Idle && !spare_->printer) {
      spare_->printer = std::move(printer_);
      spare_->fresh = false;
    }
  }

  QPaintDevice* PaintDevice() override { return inDoc_ ? printer_.get() : nullptr; }
  CSize SizePx() const override {
    const QRect printable = Sheet().marginsRemoved(unprintable_);
    return CSize(std::max(0, printable.width()), std::max(0, printable.height()));
  }
  CPoint PaintOrigin() const override { return CPoint(unprintable_.left(), unprintable_.top()); }
  int DpiX() const override { return printer_->resolution(); }
  int DpiY() const override { return printer_->resolution(); }
  int GetDeviceCaps(int index) const override {
    switch (index) {
      case TECHNOLOGY: return DT_RASPRINTER;
      case PHYSICALWIDTH: return Sheet().width();
      case PHYSICALHEIGHT: return Sheet().height();
      case PHYSICALOFFSETX: return unprintable_.left();
      case PHYSICALOFFSETY: return unprintable_.top();
      default: return PaintTarget::GetDeviceCaps(index);
    }
  }
  bool SupportsRasterOps() const override { return false; }
  bool UnprintableMarginsMm(double margins[4]) const override {
    margins[0] = unprintableMm_.left();
    margins[1] = unprintableMm_.top();
    margins[2] = unprintableMm_.right();
    margins[3] = unprintableMm_.bottom();
    return true;
  }

  int StartDoc(const std::string& documentName) override {
    if (inDoc_) return -1;
    printer_->setDocName(QString::fromStdString(documentName));
    inDoc_ = true;
    pages_ = 0;
    return 1;
  }
  int StartPage() override {
    if (!inDoc_) return -1;
    // The first page opens with the painter; every later one is a new sheet.
    if (pages_ > 0 && printer_->paintingActive() && !printer_->newPage()) return -1;
    ++pages_;
    return 1;
  }
  int EndPage() override { return inDoc_ ? 1 : -1; }
  int EndDoc(const std::function<void()>& flush) override {
    if (!inDoc_) return -1;
    const bool painted = printer_->paintingActive();
    if (flush) flush();
    if (pages_ > 0 && !painted && printer_->printerState() != QPrinter::Error) {
      // Nothing was drawn: the job still holds its blank page.
      QPainter blank;
      if (blank.begin(printer_.get())) blank.end();
    }
    inDoc_ = false;
    return printer_->printerState() == QPrinter::Error ? -1 : 1;
  }
  int AbortDoc() override {
    if (!inDoc_) return -1;
    printer_->abort();
    inDoc_ = false;
    return 1;
  }

 private:
  // The whole sheet in device pixels.
  QRect Sheet() const { return printer_->pageLayout().fullRectPixels(printer_->resolution()); }

  std::unique_ptr<QPrinter> printer_;
  std::shared_ptr<SparePrinter> spare_;
  QMargins unprintable_;  // device pixels, in the job's orientation
  QMarginsF unprintableMm_;  // the same in millimetres
  bool inDoc_ = false;
  int pages_ = 0;
};

std::unique_ptr<PrinterPaintTarget> QtPrinterQueue::CreateTarget(const PrinterJobSetup& setup) {
  // The device's own resolution is set as well: a printer that served a job keeps that
  // job's.
  const int dpi = setup.resolutionX > 0
                      ? std::min(setup.resolutionX, setup.resolutionY > 0 ? setup.resolutionY : setup.resolutionX)
                      : DefaultResolution();
  std::unique_ptr<QPrinter> printer = TakePrinter();
  if (!printer->isValid()) return nullptr;
  printer->setResolution(dpi);
  const QPageLayout::Orientation orientation =
      setup.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
  const QPageLayout upright = gfx::SetWholeSheet(*printer, SizeOf(setup.paperId, setup.paperSize), orientation);
  const QMargins unprintable = gfx::TurnMargins(upright.marginsPixels(dpi), orientation);
  const QMarginsF unprintableMm = gfx::TurnMargins(upright.margins(QPageLayout::Millimeter), orientation);
  printer->setCopyCount(std::max(1, setup.copies));
  printer->setDocName(QStringLiteral("Doc"));
  return std::make_unique<QtPrinterTarget>(std::move(printer), spare_, unprintable, unprintableMm);
}

}  // namespace

uint16_t PaperIdForKey(const std::string& key, int windowsId) {
  if (windowsId > 0 && windowsId < 256) return uint16_t(windowsId);
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  return uint16_t(256 + hash % (65536u - 256u));
}

std::vector<uint16_t> AssignPaperIds(const std::vector<std::pair<std::string, int>>& papers) {
  std::set<uint16_t> used;
  std::vector<uint16_t> ids;
  for (const auto& [key, windowsId] : papers) {
    uint16_t id = PaperIdForKey(key, windowsId);
    while (used.count(id)) id = uint16_t(id + 1 < 256 ? 256 : id + 1);
    used.insert(id);
    ids.push_back(id);
  }
  return ids;
}

void SetPrinterQueueProviderForTesting(PrinterQueueProvider provider) {
  std::lock_guard lock(ProviderMutex());
  Provider() = std::move(provider);
}

std::vector<std::string> PrinterQueueNames() {
  {
    std::lock_guard lock(ProviderMutex());
    if (Provider().names) return Provider().names();
  }
  gfx::EnsureGuiApplication();
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  return names;
}

std::string DefaultPrinterQueueName() {
  {
    std::lock_guard lock(ProviderMutex());
    if (Provider().defaultName) return Provider().defaultName();
  }
  gfx::EnsureGuiApplication();
  return QPrinterInfo::defaultPrinterName().toStdString();
}

std::unique_ptr<PrinterQueue> OpenPrinterQueue(const std::string& name) {
  {
    std::lock_guard lock(ProviderMutex());
    if (Provider().open) return Provider().open(name);
  }
  if (name.empty()) return nullptr;
  gfx::EnsureGuiApplication();
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
  if (info.isNull()) return nullptr;
  return std::make_unique<QtPrinterQueue>(info);
}

}  // namespace kv
