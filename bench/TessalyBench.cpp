// The poster program's hot paths on a 6000 x 4000 JPEG photo at 150 dpi:
//  - BM_OpenAndPaint: opening it and painting the poster view at 1920 x 1080;
//  - BM_PaintAgain: painting the view again (the screen copy is reused);
//  - BM_SavePoster: saving it as a 100 x 70 cm poster (5905 x 4133) with scaling code 7,
//    and BM_ImageMagickResize: ImageMagick's resize of the same picture to the same size
//    and format in the same run. Our save should not take longer than ImageMagick's.
//  - BM_PrintPoster3x3: printing it as a 3 x 3 poster of A4 sheets to a PDF file (the
//    file size is the counter "bytes"; "--memory" measures the print's peak memory instead), and BM_ImageMagickTilesToPdf: the same nine tiles
//    of a 1024-pixel copy cut by ImageMagick and put into an A4 PDF by img2pdf.
//  - BM_StepOnScanPage: each step a user takes on a scanned page of 12000 x 9000 (108
//    megapixels) in a window of 1200 x 800, from the click to the view drawn again: a 1 cm
//    step of the poster size, "150" typed into "Breite:" key by key, a crop of a quarter,
//    a turn by 90 degrees and the undo of a crop. Each should answer within 0.5 s.
//  - "--kinds": the peak memory and the time of the program opening files of every kind
//    and of the open dialog's preview showing them, each in a process of its own (under
//    "/usr/bin/time -v"), beside the file's size: the ordinary large pictures, a photo of
//    16000 x 16000, small files claiming huge pictures and the hostile kinds of every format.
//
// Build optimised and run from the build tree (offscreen, no display needed):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build-rel --target bench_TessalyBench
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_TessalyBench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "poster/PosterPageSettings.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PosterPicture.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/PreviewFileDialog.h"
#include "poster/PosterStrings.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"
#include "tests/support/ToolkitPictures.h"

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

// The clean scan page of 108 megapixels.
const fs::path& ScanPage() {
  static const fs::path path = [] {
    const fs::path p = Folder() / "scan.png";
    if (!fs::exists(p)) kv::test::WriteScannedPagePng(p, 12000, 9000);
    return p;
  }();
  return path;
}

void TypeInto(QLineEdit* box, const std::string& text) {
  box->setFocus();
  box->selectAll();
  for (const char c : text)
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
      QCoreApplication::sendEvent(box, &event);
      QApplication::processEvents();
    }
}

enum Step { kSizeStep, kTypeWidth, kCrop, kTurn, kUndoCrop };

// A crop of about the picture's top-left quarter, applied; a part of its own each `round`,
// so that no copy made for the screen before serves it.
void CropQuarter(kv::poster::CMaravinView& view, int round) {
  view.repaint();
  const kv::poster::ScreenRect p = view.Layout().Picture();
  view.SetCropRect({p.left + round, p.top, p.left + p.Width() / 2 + round, p.top + p.Height() / 2});
  view.ApplyCrop();
}

void BM_StepOnScanPage(benchmark::State& state) {
  const Step step = Step(state.range(0));
  static const char* const kNames[] = {"1 cm step", "typing 150", "crop", "turn 90", "undo crop"};
  state.SetLabel(kNames[step]);
  kv::poster::CMainFrame frame;
  frame.resize(1200, 800);
  frame.show();
  QApplication::processEvents();
  if (!frame.OpenChosenFile(ScanPage().string())) {
    state.SkipWithError("the scan page does not open");
    return;
  }
  kv::poster::CMaravinView& view = frame.View();
  view.repaint();
  int round = 0;
  for (auto _ : state) {
    ++round;
    state.PauseTiming();
    if (step == kCrop || step == kUndoCrop) {
      frame.OnTaskPanelNotify(kv::poster::IDS_CROP_LINK);  // crop mode, a new history
      view.repaint();
    }
    if (step == kUndoCrop) {
      CropQuarter(view, round);
      view.repaint();
    }
    state.ResumeTiming();
    switch (step) {
      case kSizeStep: frame.PosterSize().OnWidthPlus(); break;
      case kTypeWidth: TypeInto(frame.PosterSize().WidthBox(), "150"); break;
      case kCrop: CropQuarter(view, round); break;
      case kTurn: view.Rotate90(); break;
      case kUndoCrop: view.UndoCrop(); break;
    }
    view.repaint();
    state.PauseTiming();
    if (step == kCrop || step == kUndoCrop) frame.OnTaskPanelNotify(kv::poster::IDS_CROP_LINK);  // reset the crop
    if (step == kTypeWidth) frame.PosterSize().WidthBox()->setText("64,00");
    view.repaint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StepOnScanPage)->DenseRange(kSizeStep, kUndoCrop)->Unit(benchmark::kMillisecond)->Iterations(5);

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

// What a run of this program cost, as "/usr/bin/time -v" tells it.
struct RunCost {
  int status = -1;  // the program's exit status; -1 when it could not be run
  long peakKb = -1;
  double cpuSeconds = 0, wallSeconds = 0;
};

RunCost RunSelf(const std::string& arguments) {
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string report = (Folder() / "time.txt").string();
  const std::string command = "QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o '" + report + "' '" + self + "' " +
                              arguments + " > /dev/null 2>&1";
  RunCost cost;
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) return cost;
  cost.status = WEXITSTATUS(status);
  std::ifstream in(report);
  std::string line;
  const auto field = [&line](const std::string& label, auto read) {
    if (const size_t at = line.find(label); at != std::string::npos) read(line.c_str() + at + label.size());
  };
  while (std::getline(in, line)) {
    field("Maximum resident set size (kbytes):", [&](const char* v) { cost.peakKb = std::atol(v); });
    field("User time (seconds):", [&](const char* v) { cost.cpuSeconds += std::atof(v); });
    field("System time (seconds):", [&](const char* v) { cost.cpuSeconds += std::atof(v); });
    field("Elapsed (wall clock) time (h:mm:ss or m:ss):", [&](const char* v) {
      // m:ss.cc or h:mm:ss
      double total = 0;
      for (std::string part; *v;) {
        const char* colon = std::strchr(v, ':');
        part.assign(v, colon ? size_t(colon - v) : std::strlen(v));
        total = total * 60 + std::atof(part.c_str());
        v = colon ? colon + 1 : v + part.size();
      }
      cost.wallSeconds = total;
    });
  }
  if (cost.status == 0 && cost.peakKb < 0) cost.status = -1;
  return cost;
}

// Peak resident memory in kB of this program run with `argument`, -1 when it failed.
long PeakKilobytes(const std::string& argument) {
  const RunCost cost = RunSelf(argument);
  return cost.status == 0 ? cost.peakKb : -1;
}

// "--open-file <file>" and "--preview-file <file>": the program's window opens the file, or
// the open dialog's preview shows it; status 0 when it was read, 3 when it was refused.
int OpenOrPreviewFile(bool preview, const std::string& file) {
  kv::MessageRecorder messages;
  if (preview) {
    kv::poster::CPreviewFileDialog dialog(nullptr, QString::fromStdString(fs::path(file).parent_path().string()),
                                          "Alle (*)", false);
    dialog.show();
    QApplication::processEvents();
    dialog.ShowFile(QString::fromStdString(file));
    while (dialog.Pane()->Loading()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return dialog.Pane()->HasPicture() ? 0 : 3;
  }
  kv::poster::CMainFrame frame;
  frame.resize(1200, 800);
  frame.show();
  QApplication::processEvents();
  const bool read = frame.OpenChosenFile(file);
  frame.View().repaint();
  return read ? 0 : 3;
}

struct Kind {
  std::string name;
  std::function<bool(const fs::path&)> write;
};

// Every kind of file the program meets: ordinary large pictures, and small files that
// claim huge pictures, for the suite's readers and the toolkit's.
std::vector<Kind> Kinds() {
  const auto bytes = [](std::function<std::string()> make) {
    return [make](const fs::path& path) { return kv::test::WriteBytes(path, make()); };
  };
  std::vector<Kind> kinds = {
      {"scan.png", [](const fs::path& p) { return kv::test::WriteScannedPagePng(p, 12000, 9000); }},
      {"poster.png", [](const fs::path& p) { return kv::test::WriteFlatPng(p, 9000, 12000); }},
      {"camera.jpg", bytes([] { return kv::test::CameraJpeg(12240, 8160); })},
      {"fax.tif", [](const fs::path& p) { return kv::test::WriteWhiteFaxTiff(p, 17000, 17000); }},
      {"grey.tif", [](const fs::path& p) { return kv::test::WriteGreyTwoBitTiff(p, 16000, 16000); }},
      {"page.png", [](const fs::path& p) { return kv::test::WriteWhiteTwoTonePng(p, 17000, 17000); }},
      {"padded.jpg", bytes([] { return kv::test::PaddedProgressiveJpeg(17000, 17000, 17000ull * 17000 * 3 / 200); })},
      {"padded.png", [](const fs::path& p) { return kv::test::WriteFlatPng(p, 16000, 16000, 16000ull * 16000 * 3 / 200); }},
      {"lossless.webp", bytes([] { return kv::test::OneColourLosslessWebp(16384, 16384, false); })},
      {"lossless-alpha.webp", bytes([] { return kv::test::OneColourLosslessWebp(16384, 16384, true); })},
      {"huge.icns", [](const fs::path& p) { return kv::test::WriteBytes(p, kv::test::IconFileOfFlatPng(p.parent_path(), 16384)); }},
      {"square.jpg", bytes([] { return kv::test::SmoothPhotoJpeg(16000, 16000); })},
  };
  for (const kv::test::HostilePicture& kind : kv::test::HostilePictureKinds()) kinds.push_back({kind.name, bytes(kind.make)});
  return kinds;
}

// "--kinds": each kind opened by the window and shown by the preview, each in a process of
// its own.
int MeasureKinds() {
  const fs::path folder = Folder() / "kinds";
  fs::create_directories(folder);
  std::printf("%-22s %10s  %-8s %9s %9s %9s  %-8s %9s %9s %9s\n", "kind", "file kB", "open", "wall s", "cpu s",
              "peak MB", "preview", "wall s", "cpu s", "peak MB");
  int failed = 0;
  for (const Kind& kind : Kinds()) {
    const fs::path file = folder / kind.name;
    if (!fs::exists(file) && !kind.write(file)) {
      std::printf("%-22s could not be written\n", kind.name.c_str());
      ++failed;
      continue;
    }
    std::printf("%-22s %10ld", kind.name.c_str(), long(fs::file_size(file) / 1024));
    for (const char* mode : {"--open-file", "--preview-file"}) {
      const RunCost cost = RunSelf(std::string(mode) + " '" + file.string() + "'");
      const char* what = cost.status == 0 ? "read" : cost.status == 3 ? "refused" : "FAILED";
      failed += cost.status != 0 && cost.status != 3;
      std::printf("  %-8s %9.2f %9.2f %9ld", what, cost.wallSeconds, cost.cpuSeconds, cost.peakKb / 1024);
    }
    std::printf("\n");
  }
  return failed ? 1 : 0;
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
  if ((mode == "--open-file" || mode == "--preview-file") && argc > 2) {
    kv::poster::RegisterPosterStrings();
    return OpenOrPreviewFile(mode == "--preview-file", argv[2]);
  }
  if (mode == "--kinds") {
    kv::poster::RegisterPosterStrings();
    return MeasureKinds();
  }
  kv::poster::RegisterPosterStrings();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
