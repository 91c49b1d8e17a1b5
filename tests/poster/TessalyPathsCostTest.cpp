// What the poster program's ways of reading a picture cost, on files of every kind: its
// open, the open dialog's preview, the batch list, a turn and a print. Each way runs on one
// file in a child (this test program started again), which reads how far its peak resident
// memory grew and how much processor time it took. Ordinary large pictures are read within
// what an ordinary picture of 108 megapixels may cost (a 16000 x 16000 one within the
// ceiling); files that claim more than their data hold are refused within that cost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "poster/PosterPageSettings.h"
#include "poster/program/BatchJob.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PreviewFileDialog.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolkitPictures.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

constexpr char kPathVariable[] = "KV_TESSALY_COST_PATH";
constexpr char kFileVariable[] = "KV_TESSALY_COST_FILE";
constexpr char kReportVariable[] = "KV_TESSALY_COST_REPORT";

// The ways a picture is read, as the child knows them.
const char* const kPaths[] = {"open", "preview", "batch", "rotate", "print"};

// A 2 x 2 poster of A4 sheets printed to a PDF file at 150 dpi.
bool PrintTwoByTwo(CMainFrame& frame, const fs::path& pdf) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  printer.setResolution(150);
  printer.setPageSize(QPageSize(QPageSize::A4));
  frame.View().UsePrinter(&printer);
  PosterPageSettings s;
  s.printableWidth = 20.0;
  s.printableHeight = 28.7;
  s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 0.5;
  s.paperName = "A4";
  s.resizeMethod = 7;
  s.posterWidth = 2 * s.UsableWidth();
  s.posterHeight = 2 * s.UsableHeight();
  frame.View().SetPageSettings(s);
  kv::MessageRecorder answers;
  answers.QueueAnswer(kv::IDOK);
  const bool printed = frame.View().PrintPoster();
  frame.View().UsePrinter(nullptr);
  return printed;
}

// One way on one file, in the child: whether the picture was read, and its cost.
bool RunPath(const std::string& path, const std::string& file, kv::test::Cost& cost) {
  kv::MessageRecorder messages;  // a refusal is told in a box
  bool read = false;
  if (path == "preview") {
    CPreviewFileDialog dialog(nullptr, QString::fromStdString(fs::path(file).parent_path().string()), "Alle (*)",
                              false);
    dialog.show();
    QApplication::processEvents();
    cost = kv::test::Measure([&] {
      dialog.ShowFile(QString::fromStdString(file));
      QElapsedTimer waited;
      waited.start();
      while (dialog.Pane()->Loading() && waited.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
      read = dialog.Pane()->HasPicture();
    });
    return read;
  }
  if (path == "batch") {
    BatchJob job;
    cost = kv::test::Measure([&] { read = job.AddPicture(file); });
    return read;
  }
  CMainFrame frame("");
  frame.resize(1200, 800);
  frame.show();
  QApplication::processEvents();
  cost = kv::test::Measure([&] {
    read = frame.OpenChosenFile(file);
    frame.View().repaint();
    if (!read) return;
    if (path == "rotate") {
      frame.View().Rotate90();
      frame.View().repaint();
      frame.View().Rotate180();
      frame.View().repaint();
    }
    if (path == "print") read = PrintTwoByTwo(frame, fs::path(file).parent_path() / "poster.pdf");
  });
  return read;
}

// The child's part: runs the way its environment names and writes what it found.
TEST(TessalyPathsCost, Child) {
  const char* path = std::getenv(kPathVariable);
  if (!path) GTEST_SKIP() << "run by the tests below in a child";
  kv::poster::test::StartTessalyTestProgram();
  kv::poster::test::FreshTessalyTestFolder();
  kv::test::Cost cost;
  const bool read = RunPath(path, std::getenv(kFileVariable), cost);
  std::ofstream(std::getenv(kReportVariable)) << read << " " << cost.cpuSeconds << " " << cost.peakGrowthMb << "\n";
}

struct Kind {
  std::string name;
  bool read;         // read, or refused as too large or no picture
  long maxPeakMb;    // how far the peak may grow
};

struct PathCost {
  bool ended = false, read = false;
  double cpuSeconds = 0;
  long peakMb = -1;
};

// Runs `path` on `file` in a child.
PathCost RunInChild(const std::string& path, const fs::path& file, const fs::path& folder) {
  using namespace kv::apptest;
  const fs::path report = folder / ("cost-" + path + ".txt"), output = folder / ("child-" + path + ".txt");
  fs::remove(report);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const pid_t pid = Spawn({self, "--gtest_filter=TessalyPathsCost.Child"},
                          Environment({{kPathVariable, path},
                                       {kFileVariable, file.string()},
                                       {kReportVariable, report.string()},
                                       {"QT_QPA_PLATFORM", "offscreen"},
                                       {"ASAN_OPTIONS", "detect_leaks=0"}}),
                          output);
  const auto code = WaitExit(pid, 300000);
  if (!code) Kill(pid);
  PathCost cost;
  std::ifstream in(report);
  cost.ended = code == 0 && bool(in >> cost.read >> cost.cpuSeconds >> cost.peakMb);
  if (!cost.ended) ADD_FAILURE() << path << " " << file.filename() << " ended badly:\n" << kv::test::ReadFile(output);
  return cost;
}

void ExpectEveryPathKeepsTheBound(const fs::path& folder, const std::vector<Kind>& kinds) {
  for (const Kind& kind : kinds)
    for (const char* path : kPaths) {
      SCOPED_TRACE(kind.name + " by " + path);
      const PathCost cost = RunInChild(path, folder / kind.name, folder);
      if (!cost.ended) continue;
      EXPECT_EQ(cost.read, kind.read);
      if (cost.peakMb >= 0) EXPECT_LE(cost.peakMb, kind.maxPeakMb);
      std::printf("%-24s %-8s %-8s peak %5ld MB  cpu %6.2f s\n", kind.name.c_str(), path,
                  cost.read ? "read" : "refused", cost.peakMb, cost.cpuSeconds);
    }
}

// What an ordinary picture of 108 megapixels may cost in the poster program, and what no
// picture may pass.
constexpr long kOrdinaryMb = 700;
constexpr long kCeilingMb = 1300;

// A scanned page and a flat poster of 108 megapixels, a camera's photo of 100, and a
// square photo of 16000 x 16000 are read in every way.
TEST(TessalyPathsCost, LargePicturesAreReadInEveryWayWithinTheirCost) {
  kv::test::TempDir dir;
  ASSERT_EQ(kv::test::WriteOrdinaryLargePictures(dir.Path()).size(), 3u);
  ASSERT_TRUE(kv::test::WriteFlatPng(dir / "square.png", 16000, 16000));
  ExpectEveryPathKeepsTheBound(dir.Path(), {{"scan.png", true, kOrdinaryMb},
                                            {"poster.png", true, kOrdinaryMb},
                                            {"camera.jpg", true, kOrdinaryMb},
                                            {"square.png", true, kCeilingMb}});
}

// Files of a few bytes to a megabyte whose headers claim 16000 to 17000 pixels a side, for
// the suite's readers and the toolkit's, are refused in every way within what an ordinary
// picture may cost.
TEST(TessalyPathsCost, SmallFilesOfHugePicturesAreRefusedInEveryWay) {
  kv::test::TempDir dir;
  std::vector<Kind> kinds;
  for (const std::string& name : kv::test::WriteHugePictureFiles(dir.Path())) kinds.push_back({name, false, kOrdinaryMb});
  ASSERT_EQ(kinds.size(), 5u);
  ASSERT_TRUE(kv::test::WriteBytes(dir / "lossless.webp", kv::test::OneColourLosslessWebp(16384, 16384, false)));
  ASSERT_TRUE(kv::test::WriteBytes(dir / "lossless-alpha.webp", kv::test::OneColourLosslessWebp(16384, 16384, true)));
  const std::string icon = kv::test::IconFileOfFlatPng(dir.Path(), 16384);
  ASSERT_FALSE(icon.empty());
  ASSERT_TRUE(kv::test::WriteBytes(dir / "huge.icns", icon));
  for (const char* name : {"lossless.webp", "lossless-alpha.webp", "huge.icns"}) kinds.push_back({name, false, kOrdinaryMb});
  ExpectEveryPathKeepsTheBound(dir.Path(), kinds);
}

// The toolkit's readers read what is within the cost: the same files at ordinary sizes.
TEST(TessalyPathsCost, OrdinaryFilesOfTheToolkitsFormatsAreRead) {
  kv::poster::test::StartTessalyTestProgram();
  kv::test::TempDir dir;
  ASSERT_TRUE(kv::test::WriteBytes(dir / "small.webp", kv::test::OneColourLosslessWebp(3000, 2000, true)));
  const std::string icon = kv::test::IconFileOfFlatPng(dir.Path(), 1024);
  ASSERT_TRUE(kv::test::WriteBytes(dir / "small.icns", icon));
  for (const char* name : {"small.webp", "small.icns"}) {
    SCOPED_TRACE(name);
    QImage image;
    EXPECT_EQ(ReadPictureFile((dir / name).string(), image), PictureRead::Read);
    EXPECT_FALSE(image.isNull());
  }
}

}  // namespace
