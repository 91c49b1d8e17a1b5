// Card printing: the print dialog's preview of an A4 sheet of ten business cards at the
// dialog's size, drawn again on every change of the dialog; one sheet of the same ten
// cards on the PDF target (its pages are 254 dpi), from the side's rendering to the
// written file; and the same sheet on a 600-dpi printer: the print scheduler's PDF
// printer in a scheduler of the benchmark's own, up to the job handed to the scheduler.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "document/ProjectCategory.h"
#include "foundation/ExtMgr.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"
#include "tests/output/PrivateScheduler.h"

namespace {

class BusinessCardCategory : public kv::ProjectCategory {
 public:
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override { return {1}; }
  CSize GetSize(int) const override { return CSize(850, 540); }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(85, 54); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override { return nullptr; }
};

// A PDF target that writes to one file without asking.
class BenchPdfTarget : public CPrinterPDF {
 public:
  std::string path = (std::filesystem::temp_directory_path() / "kv_bench_cards.pdf").string();

 protected:
  std::optional<std::string> AskFileName(const std::string&, const std::string&) override { return path; }
};

struct CardJob {
  BusinessCardCategory category;
  CXmlProject project{&category};
  CPrinterPageType paper;
  CPrintManager manager;
  _tPRINT_INFO job;

  CardJob() {
    CXmlSheet* side = project.GetPage(0)->GetSheet(0);
    side->SetBackgroundColor(RGB(30, 90, 200));
    for (int i = 0; i < 8; ++i) {
      auto shape = std::make_unique<CDrawRect>(CRect(40 + i * 90, 60 + i * 50, 200 + i * 80, 180 + i * 40));
      shape->SetFill(true);
      shape->SetFillColor(RGB(uint8_t(30 * i), 200, uint8_t(250 - 30 * i)));
      side->AddObject(std::move(shape), false);
    }
    paper.m_strPaperFormat = "A4";
    paper.m_strOrientation = "Hoch";
    paper.m_fWidth = 8.5f;
    paper.m_fHeight = 5.4f;
    paper.m_fLeftMargin = 1.5f;
    paper.m_fTopMargin = 0.95f;
    paper.m_fColumnGap = 1.0f;
    paper.m_fRowGap = 0.2f;
    paper.m_nRows = 5;
    paper.m_nColumns = 2;
    manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
    job.pPageType = &paper;
    job.pSheet = project.GetPage(0);
    job.nLast = 10;
  }
  ~CardJob() { delete job.pSheetDC; }
};

// The preview inside the print dialog: about 330 by 470 pixels for an A4 sheet.
void BM_PreviewOfTenCards(benchmark::State& state) {
  CardJob cards;
  const CSize pixels(330, 467);
  CDC dc;
  CBitmap bitmap;
  dc.CreateCompatibleDC(nullptr);
  bitmap.CreateCompatibleBitmap(&dc, pixels.cx, pixels.cy);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(2100, 2970);
  dc.SetViewportExt(pixels.cx, pixels.cy);
  for (auto _ : state) {
    cards.manager.RenderSheetPreview(&dc, &cards.job, 0, 0, double(pixels.cx) / 2100);
    dc.Flush();
  }
  dc.SelectObject(old);
}
BENCHMARK(BM_PreviewOfTenCards)->Unit(benchmark::kMillisecond);

// One sheet of ten cards on the PDF target.
void BM_TenCardsToPdf(benchmark::State& state) {
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
  CExtMgr host;  // the JPEG writer of the pages
  host.LoadPlugins(KV_BIN_DIR);
  CardJob cards;
  BenchPdfTarget pdf;
  pdf.Initialize("");
  cards.job.pPrinter = &pdf;
  for (auto _ : state) benchmark::DoNotOptimize(cards.manager.Print(&cards.job));
  std::remove(pdf.path.c_str());
}
BENCHMARK(BM_TenCardsToPdf)->Unit(benchmark::kMillisecond);

// One sheet of ten cards on a print queue that prints at 600 dpi.
void BM_TenCardsToAQueueAt600Dpi(benchmark::State& state) {
  if (!kv::test::HaveScheduler()) {
    state.SkipWithError(kv::test::kNoSchedulerReason);
    return;
  }
  kv::test::TestQueue queue;
  if (!queue.failure.empty()) {
    state.SkipWithError(queue.failure.c_str());
    return;
  }
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  CardJob cards;
  if (cards.manager.LoadPrinters(true) != 0 || !cards.manager.SelectPrinterByName(kv::test::kQueue)) {
    state.SkipWithError("the scheduler's queue is not listed");
    return;
  }
  CPrinterObject* printer = cards.manager.GetCurrentPrinter();
  cards.job.pPrinter = printer;
  if (!CreatePrinterDC(printer, &cards.job)) {
    state.SkipWithError("the queue does not take A4");
    return;
  }
  state.counters["dpi"] = double(printer->GetDeviceCaps(LOGPIXELSX));
  for (auto _ : state) benchmark::DoNotOptimize(cards.manager.Print(&cards.job));
  queue.WaitForJob();
}
BENCHMARK(BM_TenCardsToAQueueAt600Dpi)->Unit(benchmark::kMillisecond);

}  // namespace

// The print job's windows need the widget application, made before anything draws.
int main(int argc, char** argv) {
  kv::EnsureUiApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
