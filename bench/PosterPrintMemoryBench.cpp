// Peak memory of printing a poster: a 6000 x 4000 JPEG photo printed as a 3 x 3 poster of
// A4 sheets at 600 dpi to a PDF file. Every sheet is cut from the whole picture, so printing
// should add less than one sheet's bitmap to the memory that holding the picture takes.
//
// The program runs itself twice under "/usr/bin/time -v" (package "time"): once only opening
// the photo, once opening and printing it, and prints both peaks ("Maximum resident set
// size") beside that bound. Build optimised and run from the build tree:
//   cmake --build build-rel --target bench_PosterPrintMemoryBench
//   build-rel/bench/bench_PosterPrintMemoryBench
#include <QApplication>
#include <QImage>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MessageBox.h"
#include "poster/PosterPageSettings.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::temp_directory_path() / "kv-bench-poster-memory";

fs::path WritePhoto() {
  const fs::path path = kFolder / "photo.jpg";
  if (fs::exists(path)) return path;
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
  image.save(QString::fromStdString(path.string()), "JPEG", 90);
  return path;
}

// The child: opens the photo and, with `print`, prints the poster.
int Child(const std::string& photo, bool print) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  kv::poster::RegisterPosterStrings();
  kv::poster::CMainFrame frame;
  frame.show();
  if (!frame.OpenChosenFile(photo)) return 2;
  if (!print) return 0;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((kFolder / "poster.pdf").string()));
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
  answers.QueueAnswer(kv::IDOK);
  return frame.View().PrintPoster() ? 0 : 3;
}

// Peak resident memory in kB of the program run with `arguments`, -1 when it failed.
long PeakKilobytes(const std::string& self, const std::string& arguments) {
  const std::string report = (kFolder / "time.txt").string();
  const std::string command =
      "/usr/bin/time -v -o '" + report + "' '" + self + "' " + arguments + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  FILE* file = std::fopen(report.c_str(), "r");
  if (!file) return -1;
  char line[256];
  long peak = -1;
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, " Maximum resident set size (kbytes): %ld", &peak) == 1) break;
  std::fclose(file);
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--open") return Child(argv[2], false);
  if (argc == 3 && std::string(argv[1]) == "--print") return Child(argv[2], true);
  fs::create_directories(kFolder);
  const fs::path photo = WritePhoto();
  const std::string self = fs::canonical("/proc/self/exe").string();
  const long open = PeakKilobytes(self, "--open '" + photo.string() + "'");
  const long print = PeakKilobytes(self, "--print '" + photo.string() + "'");
  if (open < 0 || print < 0) {
    std::printf("the runs failed (is /usr/bin/time installed?)\n");
    return 1;
  }
  // One A4 sheet at 600 dpi in 24 bits, and the picture in 24 bits.
  const long sheet = long(std::lround(20.0 / 2.54 * 600) * std::lround(28.7 / 2.54 * 600) * 3 / 1024);
  const long picture = 6000L * 4000L * 3 / 1024;
  std::printf("peak opening the photo:          %7ld kB\n", open);
  std::printf("peak opening and printing it:    %7ld kB\n", print);
  std::printf("printing added:                  %7ld kB\n", print - open);
  std::printf("one sheet's bitmap at 600 dpi:   %7ld kB (the picture: %ld kB)\n", sheet, picture);
  std::printf("%s\n", print - open < sheet ? "within one sheet" : "MORE than one sheet");
  return print - open < sheet ? 0 : 1;
}
