// The print wizard's quick preview: the thirteen pages of a wall calendar (a cover and
// twelve months, each with its photo, a grid of days and a caption) laid out and rendered
// in the "All Pages" grid at the size the wizard gives it, beside pdftoppm rendering the
// same calendar's PDF, printed once on the PDF target, to the grid's cell size in the
// same run. The grid should not take longer than the PDF renderer does for its pictures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "document/ProjectCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "output/QuickPreview.h"
#include "output/print/CardPrinting.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 13;
// The preview's place on the photo page in "All Pages": the tab control's inside.
constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 330;

class WallCalendarCategory : public kv::ProjectCategory {
 public:
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override { return std::vector<int>(kPages, 100); }
  CSize GetSize(int) const override { return CSize(2100, 2970); }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(85, 120); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override { return nullptr; }
};

class BenchPdfTarget : public CPrinterPDF {
 public:
  std::string path = (fs::temp_directory_path() / "kv_bench_wizard_calendar.pdf").string();

 protected:
  std::optional<std::string> AskFileName(const std::string&, const std::string&) override { return path; }
};

void AddRect(CXmlSheet* side, const CRect& rect, COLORREF colour) {
  auto shape = std::make_unique<CDrawRect>(rect);
  shape->SetFill(true);
  shape->SetFillColor(colour);
  side->AddObject(std::move(shape), false);
}

struct WallCalendar {
  WallCalendarCategory category;
  CXmlProject project{&category};

  WallCalendar() {
    for (int p = 0; p < kPages; ++p) {
      CXmlSheet* side = project.GetPage(p)->GetSheet(0);
      side->SetBackgroundColor(RGB(250, 248, 240));
      // The photo, then for a month its grid of 6 weeks by 7 days and its caption.
      AddRect(side, CRect(150, 150, 1950, p == 0 ? 2700 : 1450), RGB(uint8_t(20 * p), 160, uint8_t(240 - 15 * p)));
      if (p == 0) continue;
      AddRect(side, CRect(150, 1550, 1950, 1700), RGB(60, 60, 60));
      for (int week = 0; week < 6; ++week)
        for (int day = 0; day < 7; ++day) {
          const int x = 150 + day * 257, y = 1800 + week * 170;
          AddRect(side, CRect(x, y, x + 230, y + 150), day == 6 ? RGB(220, 60, 40) : RGB(200, 200, 200));
        }
    }
    project.Initialize(-1, -1, nullptr);
  }
};

// The wall calendar as the wizard's job prints it: every page on its own A4 sheet.
bool PrintCalendarPdf(WallCalendar& calendar, const std::string& path) {
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
  CPrintManager manager;
  manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
  CPrinterPageType paper;
  paper.m_strPaperFormat = "A4";
  paper.m_strOrientation = "Hoch";
  paper.m_fWidth = 21;
  paper.m_fHeight = 29.7f;
  paper.m_nRows = paper.m_nColumns = 1;
  BenchPdfTarget pdf;
  pdf.path = path;
  if (!pdf.Initialize("")) return false;
  _tPRINT_INFO job;
  job.pPrinter = &pdf;
  job.pPageType = &paper;
  job.pSheet = calendar.project.GetPage(0);
  job.nFirst = job.nLast = 1;
  job.nCopies = 1;
  manager.SetPrintMode(2);
  manager.NewMotifPages();
  for (int p = 0; p < kPages; ++p) manager.AddToPrintList(calendar.project.GetPage(p));
  const bool printed = manager.Print(&job);
  delete job.pSheetDC;
  manager.ResetPrintList();
  return printed && fs::exists(path);
}

struct Fixture {
  CExtMgr host;  // the JPEG writer of the PDF pages
  WallCalendar calendar;
  CWnd page;
  CQuickPreview preview;
  std::string pdf = (fs::temp_directory_path() / "kv_bench_wizard_calendar.pdf").string();
  bool ready = false;

  Fixture() {
    host.LoadPlugins(kv::test::BinDir());
    if (!page.CreateEx(0, nullptr, "Fotos", WS_POPUP, CRect(0, 0, kPreviewWidth + 40, kPreviewHeight + 40), nullptr,
                       0) ||
        !preview.CreatePreview(&page))
      return;
    const CRect place(0, 0, kPreviewWidth, kPreviewHeight);
    preview.MoveWindow(&place);
    preview.SetProject(&calendar.project);
    preview.SetMode(CQuickPreview::kAllPages);
    ready = PrintCalendarPdf(calendar, pdf);
  }
  ~Fixture() {
    preview.DestroyWindow();
    page.DestroyWindow();
    std::error_code ec;
    fs::remove(pdf, ec);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_QuickPreviewGridOfThirteenPages(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ready) {
    state.SkipWithError("the preview or the calendar's PDF could not be made");
    return;
  }
  for (auto _ : state) {
    f.preview.BuildPreviews();
    f.preview.RecalcLayout();
  }
  state.counters["cell_width"] = f.preview.GetCellSize().cx;
  state.counters["cell_height"] = f.preview.GetCellSize().cy;
}
BENCHMARK(BM_QuickPreviewGridOfThirteenPages)->Unit(benchmark::kMillisecond);

void BM_PdftoppmThirteenPagesToTheCellSize(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ready || std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
    state.SkipWithError("pdftoppm or the calendar's PDF is missing");
    return;
  }
  const CSize cell = f.preview.GetCellSize();
  const fs::path out = fs::temp_directory_path() / "kv_bench_wizard_page";
  // Portrait pages: the long side is the cell's height.
  const std::string command =
      "pdftoppm -scale-to " + std::to_string(cell.cy) + " '" + f.pdf + "' '" + out.string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("pdftoppm failed");
      break;
    }
  for (int p = 1; p <= kPages; ++p) {
    std::error_code ec;
    fs::remove(out.string() + "-" + (p < 10 ? "0" : "") + std::to_string(p) + ".ppm", ec);
  }
}
BENCHMARK(BM_PdftoppmThirteenPagesToTheCellSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
