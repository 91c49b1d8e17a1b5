// Twelve A4 sides exported to PDF the program's way (each side rendered by the device
// context at 2100 x 2970 pixels, encoded as JPEG by the plug-in host and placed on a page
// of the PDF writer) beside the same sides drawn through the device context straight onto
// Qt's QPdfWriter, in the same run. Counters: the file's size in bytes.
#include <benchmark/benchmark.h>

#include <QPageSize>
#include <QPdfWriter>
#include <filesystem>

#define KV_PDF_SIDES_IMPLEMENTATION
#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFImage.h"
#include "platform/gfx/QtBridge.h"
#include "tests/output/PdfSides.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSides = 12;

fs::path BenchFolder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / "kvbench-pdf";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

CExtMgr& BenchPluginHost() {
  static CExtMgr* host = [] {
    auto* h = new CExtMgr();
    h->LoadPlugins(kv::test::BinDir());
    return h;
  }();
  g_pExtMgr = host;
  return *host;
}

void BM_PdfWriterExport(benchmark::State& state) {
  if (!BenchPluginHost().FindOpenPlugin("jpg")) {
    state.SkipWithError("pixlane.phl not found");
    return;
  }
  const fs::path file = BenchFolder() / "writer.pdf";
  for (auto _ : state) {
    PDF::CPDFDocument doc;
    for (int index = 0; index < kSides; ++index) {
      auto picture = kv::test::RenderPdfSide(index);
      unsigned long size = 0;
      kv::GlobalMemory jpeg = kv::test::EncodePdfSideJpeg(BenchPluginHost(), *picture, size);
      auto page = std::make_unique<PDF::CPDFPage>();
      page->SetMediaBox(CRect(0, 0, 595, 842));
      auto* image = new PDF::CPDFImageObject;
      image->SetImage(&doc, std::move(jpeg), int(size), picture->GetWidth(), picture->GetHeight());
      image->SetRect(CRect(0, 0, 595, 842));
      page->AddElement(image, -1);
      doc.AddPage(std::move(page));
    }
    if (!doc.Save(file.string())) state.SkipWithError("Save failed");
  }
  state.counters["bytes"] = double(fs::file_size(file));
}

// A device-context target over a QPdfWriter.
class PdfWriterBenchTarget : public kv::PaintTarget {
 public:
  explicit PdfWriterBenchTarget(QPdfWriter* writer) : writer_(writer) {}
  QPaintDevice* PaintDevice() override { return writer_; }
  CSize SizePx() const override { return CSize(writer_->width(), writer_->height()); }
  int DpiX() const override { return writer_->resolution(); }
  int DpiY() const override { return writer_->resolution(); }
  bool SupportsRasterOps() const override { return false; }

 private:
  QPdfWriter* writer_;
};

void BM_QPdfWriterThroughDeviceContext(benchmark::State& state) {
  kv::gfx::EnsureGuiApplication();
  const fs::path file = BenchFolder() / "qpdfwriter.pdf";
  for (auto _ : state) {
    QPdfWriter writer(QString::fromStdString(file.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(254);
    CDC dc;
    dc.AttachTarget(std::make_unique<PdfWriterBenchTarget>(&writer));
    for (int index = 0; index < kSides; ++index) {
      if (index > 0) writer.newPage();
      kv::test::DrawPdfSide(dc, index, CSize(writer.width(), writer.height()));
    }
    dc.Flush();
  }
  state.counters["bytes"] = double(fs::file_size(file));
}

BENCHMARK(BM_PdfWriterExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QPdfWriterThroughDeviceContext)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
