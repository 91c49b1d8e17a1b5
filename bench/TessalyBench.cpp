// The poster program's hot paths on a 6000 x 4000 JPEG photo at 150 dpi:
//  - BM_OpenAndPaint: opening it and painting the poster view at 1920 x 1080;
//  - BM_PaintAgain: painting the view again (the screen copy is reused);
//  - BM_SavePoster: saving it as a 100 x 70 cm poster (5905 x 4133) with scaling code 7,
//    and BM_ImageMagickResize: ImageMagick's resize of the same picture to the same size
//    and format in the same run. Our save should not take longer than ImageMagick's.
//  - BM_PrintPoster3x3: printing it as a 3 x 3 poster of A4 sheets to a PDF file (the
//    file size is the counter "bytes"), and BM_ImageMagickTilesToPdf: the same nine tiles
//    of a 1024-pixel copy cut by ImageMagick and put into an A4 PDF by img2pdf.
//
// Build optimised and run from the build tree (offscreen, no display needed):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build-rel --target bench_TessalyBench
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_TessalyBench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPrinter>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MessageBox.h"
#include "poster/PosterPageSettings.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PosterPicture.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / "kv-bench-tessaly";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// A photograph-like picture: smooth colour fields with fine detail on top.
const fs::path& Photo() {
  static const fs::path path = [] {
    const fs::path p = Folder() / "photo.jpg";
    QImage image(6000, 4000, QImage::Format_RGB32);
    uint32_t seed = 1;
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        seed = seed * 1664525 + 1013904223;
        const int noise = int(seed >> 28) - 8;
        row[x] = qRgb(std::clamp(int(128 + 100 * std::sin(x * 0.003)) + noise, 0, 255),
                      std::clamp(int(128 + 100 * std::cos(y * 0.004)) + noise, 0, 255),
                      std::clamp((x + y) / 40 % 256 + noise, 0, 255));
      }
    }
    image.setDotsPerMeterX(5906);  // 150 dpi
    image.setDotsPerMeterY(5906);
    image.save(QString::fromStdString(p.string()), "JPEG", 90);
    return p;
  }();
  return path;
}

void BM_OpenAndPaint(benchmark::State& state) {
  kv::poster::CMainFrame frame;
  frame.show();
  for (auto _ : state) {
    frame.OpenChosenFile(Photo().string());
    frame.View().setFixedSize(1920, 1080);
    benchmark::DoNotOptimize(frame.View().grab());
  }
}
BENCHMARK(BM_OpenAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintAgain(benchmark::State& state) {
  kv::poster::CMainFrame frame;
  frame.show();
  frame.OpenChosenFile(Photo().string());
  frame.View().setFixedSize(1920, 1080);
  frame.View().grab();
  for (auto _ : state) benchmark::DoNotOptimize(frame.View().grab());
}
BENCHMARK(BM_PaintAgain)->Unit(benchmark::kMillisecond);

void BM_SavePoster(benchmark::State& state) {
  kv::poster::PosterPicture picture;
  if (!picture.Load(Photo().string())) {
    state.SkipWithError("the photo does not load");
    return;
  }
  kv::poster::PosterPageSettings settings;
  settings.posterWidth = 100;
  settings.posterHeight = 70;
  settings.resizeMethod = 7;
  for (auto _ : state) {
    if (picture.Save((Folder() / "poster.jpg").string(), "jpg", settings) != kv::poster::PosterPicture::SaveResult::Saved)
      state.SkipWithError("saving failed");
  }
}
BENCHMARK(BM_SavePoster)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImageMagickResize(benchmark::State& state) {
  const std::string command = "convert '" + Photo().string() + "' -filter Catrom -resize 5905x4133! '" +
                              (Folder() / "magick.jpg").string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick's convert failed");
  }
}
BENCHMARK(BM_ImageMagickResize)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintPoster3x3(benchmark::State& state) {
  kv::poster::CMainFrame frame;
  frame.show();
  frame.OpenChosenFile(Photo().string());
  const fs::path pdf = Folder() / "poster.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  printer.setResolution(600);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  frame.View().UsePrinter(&printer);
  kv::poster::PosterPageSettings s;
  s.printableWidth = 20.0;
  s.printableHeight = 28.7;
  s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 0.5;
  s.paperName = "A4";
  s.resizeMethod = 7;
  s.glueRight = s.glueBottom = 1.0;
  s.glueEdges = s.cornerNotes = 1;
  s.posterWidth = 3 * s.UsableWidth();
  s.posterHeight = 3 * s.UsableHeight();
  frame.View().SetPageSettings(s);
  kv::MessageRecorder answers;
  for (auto _ : state) {
    answers.QueueAnswer(kv::IDOK);
    if (!frame.View().PrintPoster()) state.SkipWithError("printing failed");
  }
  std::error_code ec;
  state.counters["bytes"] = double(fs::file_size(pdf, ec));
}
BENCHMARK(BM_PrintPoster3x3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImageMagickTilesToPdf(benchmark::State& state) {
  const fs::path pdf = Folder() / "magick.pdf";
  const std::string tiles = (Folder() / "tile-%d.png").string();
  const std::string command = "convert '" + Photo().string() + "' -resize 1024x -crop 3x3@ +repage '" + tiles +
                              "' && img2pdf --pagesize A4 " + (Folder() / "tile-").string() + "[0-8].png -o '" +
                              pdf.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick or img2pdf failed");
  }
  std::error_code ec;
  state.counters["bytes"] = double(fs::file_size(pdf, ec));
}
BENCHMARK(BM_ImageMagickTilesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kv::poster::RegisterPosterStrings();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
