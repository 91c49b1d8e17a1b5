// The poster program's hot paths on a 6000 x 4000 JPEG photo at 150 dpi:
//  - BM_OpenAndPaint: opening it and painting the poster view at 1920 x 1080;
//  - BM_PaintAgain: painting the view again (the screen copy is reused);
//  - BM_SavePoster: saving it as a 100 x 70 cm poster (5905 x 4133) with scaling code 7,
//    and BM_ImageMagickResize: ImageMagick's resize of the same picture to the same size
//    and format in the same run. Our save should not take longer than ImageMagick's.
//  - BM_PrintPoster3x3: printing it as a 3 x 3 poster of A4 sheets to a PDF file (the
//    file size is the counter "bytes"; "--memory" measures the print's peak memory instead), and BM_ImageMagickTilesToPdf: the same nine tiles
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
#include <cstdio>
#include <fstream>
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

// The 3 x 3 poster of A4 sheets at 600 dpi into `pdf` with the photo open in the frame.
void SetUpPosterPrint(kv::poster::CMainFrame& frame, QPrinter& printer, const fs::path& pdf) {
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
}

void BM_PrintPoster3x3(benchmark::State& state) {
  kv::poster::CMainFrame frame;
  frame.show();
  frame.OpenChosenFile(Photo().string());
  const fs::path pdf = Folder() / "poster.pdf";
  QPrinter printer(QPrinter::HighResolution);
  SetUpPosterPrint(frame, printer, pdf);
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

// Peak memory of printing, measured by "--memory": the program runs itself twice under
// "/usr/bin/time -v", once only opening the photo ("--open"), once opening and printing it
// as BM_PrintPoster3x3 does ("--print"). Every sheet is cut from the whole picture, so
// printing should add less than one sheet's bitmap (A4 at 600 dpi, 24 bits) to the peak.
int OpenOrPrint(bool print) {
  kv::poster::CMainFrame frame;
  frame.show();
  if (!frame.OpenChosenFile(Photo().string())) return 2;
  if (!print) return 0;
  QPrinter printer(QPrinter::HighResolution);
  SetUpPosterPrint(frame, printer, Folder() / "poster.pdf");
  kv::MessageRecorder answers;
  answers.QueueAnswer(kv::IDOK);
  return frame.View().PrintPoster() ? 0 : 3;
}

// Peak resident memory in kB of this program run with `argument`, -1 when it failed.
long PeakKilobytes(const std::string& argument) {
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string report = (Folder() / "time.txt").string();
  const std::string command =
      "QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o '" + report + "' '" + self + "' " + argument + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(report);
  std::string line;
  const std::string label = "Maximum resident set size (kbytes):";
  while (std::getline(in, line))
    if (const size_t at = line.find(label); at != std::string::npos) return std::atol(line.c_str() + at + label.size());
  return -1;
}

int MeasurePrintMemory() {
  Photo();
  const long open = PeakKilobytes("--open"), print = PeakKilobytes("--print");
  if (open < 0 || print < 0) {
    std::printf("the runs failed (is /usr/bin/time installed?)\n");
    return 1;
  }
  const long sheet = std::lround(20.0 / 2.54 * 600) * std::lround(28.7 / 2.54 * 600) * 3 / 1024;
  std::printf("peak opening the photo:        %8ld kB\n", open);
  std::printf("peak opening and printing it:  %8ld kB (printing added %ld kB)\n", print, print - open);
  std::printf("one sheet's bitmap at 600 dpi: %8ld kB (the picture: %ld kB)\n", sheet, 6000L * 4000L * 3 / 1024);
  std::printf("%s\n", print - open < sheet ? "printing stays within one sheet" : "printing takes MORE than one sheet");
  return print - open < sheet ? 0 : 1;
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--open" || mode == "--print" || mode == "--memory") {
    kv::poster::RegisterPosterStrings();
    return mode == "--memory" ? MeasurePrintMemory() : OpenOrPrint(mode == "--print");
  }
  kv::poster::RegisterPosterStrings();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
