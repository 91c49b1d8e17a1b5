// Card printing: the print dialog's preview of an A4 sheet of ten business cards at the
// dialog's size, drawn again on every change of the dialog; one sheet of the same ten
// cards on the PDF target (its pages are 254 dpi), from the side's rendering to the
// written file; and the same sheet on a 600-dpi printer: the print scheduler's PDF
// printer in a scheduler of the benchmark's own, up to the job handed to the scheduler.
// Last, the memory a print needs: one A4 side with a frame over the whole side holding a
// 12-megapixel camera photo, printed at 600 dpi to that queue, with the peak resident memory
// of the print above the program's own (aim: below 60 MB). Under the address checks, run it
// with ASAN_OPTIONS=quarantine_size_mb=0, or the checker's quarantine counts as memory held.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "albums/ImageItems.h"
#include "bench/CameraPhotos.h"
#include "document/ProjectCategory.h"
#include "foundation/ExtMgr.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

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
  host.LoadPlugins(kv::test::BinDir());
  CardJob cards;
  BenchPdfTarget pdf;
  pdf.Initialize("");
  cards.job.pPrinter = &pdf;
  for (auto _ : state) benchmark::DoNotOptimize(cards.manager.Print(&cards.job));
  std::remove(pdf.path.c_str());
}
BENCHMARK(BM_TenCardsToPdf)->Unit(benchmark::kMillisecond);

// The scheduler's queue, made a printer whose own resolution is 600 dpi, with the program's
// resolution limit at 600 dpi; null (and the benchmark skipped) without it.
std::unique_ptr<kv::test::TestQueue> StartQueueAt600Dpi(benchmark::State& state) {
  if (!kv::test::HaveScheduler()) {
    state.SkipWithError(kv::test::kNoSchedulerReason);
    return nullptr;
  }
  auto queue = std::make_unique<kv::test::TestQueue>();
  if (!queue->failure.empty() || !queue->scheduler.AddQueue(kv::test::kQueue, kv::test::Name600DpiAsOwn)) {
    state.SkipWithError(queue->failure.empty() ? "the queue takes no description at 600 dpi" : queue->failure.c_str());
    return nullptr;
  }
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  return queue;
}

// The queue as the job's printer, prepared for the job's paper; null (and the benchmark
// skipped) when that fails.
CPrinterObject* ChooseQueue(benchmark::State& state, CPrintManager& manager, _tPRINT_INFO& job) {
  if (manager.LoadPrinters(true) != 0 || !manager.SelectPrinterByName(kv::test::kQueue)) {
    state.SkipWithError("the scheduler's queue is not listed");
    return nullptr;
  }
  CPrinterObject* printer = manager.GetCurrentPrinter();
  job.pPrinter = printer;
  if (!CreatePrinterDC(printer, &job)) {
    state.SkipWithError("the queue does not take A4");
    return nullptr;
  }
  return printer;
}

// Runs `lp` to hand `file` to the test queue; true when it exits with 0.
bool HandToQueueWithLp(const std::string& file) {
  const char* argv[] = {"lp", "-s", "-d", kv::test::kQueue, file.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "lp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One sheet of ten cards on a print queue that prints at 600 dpi, beside `lp` handing the
// PDF target's file of the same sheet to the same queue; each is timed up to the job in the
// scheduler's hands, and the queue runs dry, untimed, after each job.
void BM_TenCardsToAQueueAt600Dpi(benchmark::State& state) {
  const auto queue = StartQueueAt600Dpi(state);
  if (!queue) return;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
  CExtMgr host;  // the JPEG writer of the PDF target's pages
  host.LoadPlugins(kv::test::BinDir());
  BenchPdfTarget pdf;
  {
    CardJob sheet;
    pdf.Initialize("");
    sheet.job.pPrinter = &pdf;
    if (!sheet.manager.Print(&sheet.job) || !std::filesystem::exists(pdf.path)) {
      state.SkipWithError("the PDF target wrote no file");
      return;
    }
  }
  CardJob cards;
  CPrinterObject* printer = ChooseQueue(state, cards.manager, cards.job);
  if (!printer) return;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
  };
  double ours = 0, lp = 0;
  for (auto _ : state) {
    auto started = Clock::now();
    benchmark::DoNotOptimize(cards.manager.Print(&cards.job));
    const double once = ms(started);
    ours += once;
    state.SetIterationTime(once / 1000);
    queue->WaitForJob();
    started = Clock::now();
    if (!HandToQueueWithLp(pdf.path)) {
      state.SkipWithError("lp failed");
      break;
    }
    lp += ms(started);
    queue->WaitForJob();
  }
  std::remove(pdf.path.c_str());
  const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["dpi"] = double(printer->GetDeviceCaps(LOGPIXELSX));
  state.counters["ours_ms"] = ours / runs;
  state.counters["lp_ms"] = lp / runs;
  state.counters["ratio"] = lp > 0 ? ours / lp : 0;
}
BENCHMARK(BM_TenCardsToAQueueAt600Dpi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// An A4 side in one piece on A4 paper.
class FullPageCategory : public kv::ProjectCategory {
 public:
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override { return {1}; }
  CSize GetSize(int) const override { return CSize(2100, 2970); }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(210, 297); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override { return nullptr; }
};

// Resident memory of the process in megabytes: now (VmRSS), and its peak since the peak
// was last set back to now (VmHWM, the figure getrusage reports as ru_maxrss; read here
// because getrusage also keeps the peak of threads that ended before the reset).
double StatusMb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The photo side printed at 600 dpi: the print's peak memory above what the program held
// before it (the project with its photo loaded), and that of its two steps.
void BM_FullPagePhotoToAQueueAt600Dpi(benchmark::State& state) {
  const auto queue = StartQueueAt600Dpi(state);
  if (!queue) return;
  CExtMgr host;  // the JPEG reader of the photo
  host.LoadPlugins(kv::test::BinDir());
  const std::string photo = kv::bench::CameraPhotos("kv_bench_print_photo", 1).front();

  FullPageCategory category;
  CXmlProject project{&category};
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  auto object = std::make_unique<CDrawPicture>(CRect(0, 0, 2100, 2970), std::make_unique<CPictureKVObj>(photo));
  CDrawPicture* picture = object.get();
  side->AddObject(std::move(object), false);
  if (!picture->PrepareContent()) {
    state.SkipWithError("the photo does not load (are the plug-ins built?)");
    return;
  }
  CPrinterPageType paper;
  paper.m_strPaperFormat = "A4";
  paper.m_strOrientation = "Hoch";
  paper.m_fWidth = 21.0f;
  paper.m_fHeight = 29.7f;
  paper.m_nRows = 1;
  paper.m_nColumns = 1;
  CPrintManager manager;
  manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
  _tPRINT_INFO job;
  job.pPageType = &paper;
  job.pSheet = project.GetPage(0);
  job.nLast = 1;
  CPrinterObject* printer = ChooseQueue(state, manager, job);
  if (!printer) return;
  // Where the memory goes: the side rendered at a tenth of a millimetre per pixel, then its
  // plan placed on the printer's page, then the whole print as the user starts it.
  const auto peakAbove = [](const std::function<void()>& step) {
    ResetPeakResident();
    const double before = StatusMb("VmRSS:");
    step();
    return StatusMb("VmHWM:") - before;
  };
  const double own = StatusMb("VmRSS:");
  job.pSheetDC = nullptr;
  const double rendering =
      peakAbove([&] { job.pSheetDC = manager.CreateSheetMemDC(job.pSheet, 0, false, &job, nullptr); });
  const double placing = peakAbove([&] { benchmark::DoNotOptimize(manager.PrintSheet(&job, 0, 0, nullptr)); });
  delete job.pSheetDC;
  job.pSheetDC = nullptr;
  queue->WaitForJob();
  double above = 0;
  for (auto _ : state) above = std::max(above, peakAbove([&] { benchmark::DoNotOptimize(manager.Print(&job)); }));
  delete job.pSheetDC;
  job.pSheetDC = nullptr;
  queue->WaitForJob();
  state.counters["dpi"] = double(printer->GetDeviceCaps(LOGPIXELSX));
  state.counters["own_MB"] = own;
  state.counters["render_MB"] = rendering;
  state.counters["place_MB"] = placing;
  state.counters["print_peak_MB_above_own"] = above;
  state.counters["aim_MB"] = 60;
}
BENCHMARK(BM_FullPagePhotoToAQueueAt600Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The print job's windows need the widget application, made before anything draws.
int main(int argc, char** argv) {
  kv::EnsureUiApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
