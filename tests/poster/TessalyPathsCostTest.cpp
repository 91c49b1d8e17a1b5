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
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "poster/PosterPageSettings.h"
#include "poster/program/BatchJob.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PreviewFileDialog.h"
#include "platform/ui/WindowCore.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToolkitPictures.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

constexpr char kFileVariable[] = "KV_TESSALY_COST_FILE";
constexpr char kReportVariable[] = "KV_TESSALY_COST_REPORT";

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
  s.resizeMethod = 5;  // what is cut and copied is the same with every method
  s.posterWidth = 2 * s.UsableWidth();
  s.posterHeight = 2 * s.UsableHeight();
  frame.View().SetPageSettings(s);
  kv::MessageRecorder answers;
  answers.QueueAnswer(kv::IDOK);
  const bool printed = frame.View().PrintPoster();
  frame.View().UsePrinter(nullptr);
  return printed;
}

// What one way cost in the child: whether it read the picture, its processor time and how
// far the peak rose above what the child had before its first way.
struct PathCost {
  bool read = false;
  double cpuSeconds = 0;
  long peakMb = -1;
};

// Every way on one file, in the child, in one process: the batch list and the preview, each
// of which lets its picture go, then the window's open, a turn and a print of the picture
// the open keeps.
std::vector<PathCost> RunEveryPath(const std::string& file) {
  kv::MessageRecorder messages;  // a refusal is told in a box
  const long startKb = kv::test::StatusKb("VmRSS:");
  std::vector<PathCost> costs;
  const auto measure = [&](const std::function<bool()>& way) {
    PathCost cost;
    const long beforeKb = kv::test::StatusKb("VmRSS:");
    const kv::test::Cost measured = kv::test::Measure([&] { cost.read = way(); });
    cost.cpuSeconds = measured.cpuSeconds;
    if (measured.peakGrowthMb >= 0) cost.peakMb = measured.peakGrowthMb + (beforeKb - startKb) / 1024;
    costs.push_back(cost);
    return cost.read;
  };
  measure([&] { return BatchJob().AddPicture(file); });
  {
    CPreviewFileDialog dialog(nullptr, QString::fromStdString(fs::path(file).parent_path().string()), "Alle (*)",
                              false);
    dialog.show();
    QApplication::processEvents();
    measure([&] {
      dialog.ShowFile(QString::fromStdString(file));
      while (dialog.Pane()->Loading()) kv::ui::WaitForUiEvents(100);
      return dialog.Pane()->HasPicture();
    });
  }
  CMainFrame frame("");
  frame.resize(1200, 800);
  frame.show();
  QApplication::processEvents();
  const bool opened = measure([&] {
    const bool read = frame.OpenChosenFile(file);
    frame.View().repaint();
    return read;
  });
  measure([&] {
    if (!opened) return false;
    frame.View().Rotate90();
    frame.View().repaint();
    frame.View().Rotate180();
    frame.View().repaint();
    return true;
  });
  measure([&] { return opened && PrintTwoByTwo(frame, fs::path(file + ".pdf")); });
  return costs;
}

// The ways in the order the child takes them.
const char* const kPaths[] = {"batch", "preview", "open", "rotate", "print"};

// The child's part: runs every way on the file its environment names and writes what each
// cost, a line each.
TEST(TessalyPathsCost, Child) {
  const char* file = std::getenv(kFileVariable);
  if (!file) GTEST_SKIP() << "run by the tests below in a child";
  kv::poster::test::StartTessalyTestProgram();
  kv::poster::test::FreshTessalyTestFolder();
  std::ofstream report(std::getenv(kReportVariable));
  for (const PathCost& cost : RunEveryPath(file))
    report << cost.read << " " << cost.cpuSeconds << " " << cost.peakMb << "\n";
}

struct Kind {
  std::string name;
  std::optional<bool> read;  // read, or refused as too large or no picture; either
  long maxPeakMb;            // how far the peak may rise
};

// A child running every way on one file.
struct Child {
  fs::path file, report, output;
  pid_t pid = -1;
};

Child StartChild(const fs::path& file) {
  using namespace kv::apptest;
  Child child{file, file.string() + ".cost", file.string() + ".output"};
  fs::remove(child.report);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  child.pid = Spawn({self, "--gtest_filter=TessalyPathsCost.Child"},
                    Environment({{kFileVariable, file.string()},
                                 {kReportVariable, child.report.string()},
                                 {"QT_QPA_PLATFORM", "offscreen"},
                                 {"ASAN_OPTIONS", "detect_leaks=0"}}),
                    child.output);
  return child;
}

// What each way cost in the child; nothing when the child did not end well.
std::vector<PathCost> CostsOf(const Child& child) {
  using namespace kv::apptest;
  const auto code = WaitExit(child.pid, 600000);
  if (!code) Kill(child.pid);
  std::vector<PathCost> costs;
  std::ifstream in(child.report);
  for (PathCost cost; in >> cost.read >> cost.cpuSeconds >> cost.peakMb;) costs.push_back(cost);
  if (code != 0 || costs.size() != std::size(kPaths)) {
    ADD_FAILURE() << child.file.filename() << " ended badly:\n" << kv::test::ReadFile(child.output);
    return {};
  }
  return costs;
}

// Three children at a time: each holds at most what a picture may cost.
void ExpectEveryPathKeepsTheBound(const fs::path& folder, const std::vector<Kind>& kinds) {
  constexpr size_t kAtOnce = 3;
  for (size_t first = 0; first < kinds.size(); first += kAtOnce) {
    std::vector<Child> children;
    for (size_t k = first; k < std::min(kinds.size(), first + kAtOnce); ++k)
      children.push_back(StartChild(folder / kinds[k].name));
    for (size_t c = 0; c < children.size(); ++c) {
      const Kind& kind = kinds[first + c];
      const std::vector<PathCost> costs = CostsOf(children[c]);
      for (size_t i = 0; i < costs.size(); ++i) {
        SCOPED_TRACE(kind.name + " by " + kPaths[i]);
        const PathCost& cost = costs[i];
        if (kind.read) EXPECT_EQ(cost.read, *kind.read);
        if (cost.peakMb >= 0) EXPECT_LE(cost.peakMb, kind.maxPeakMb);
        std::printf("%-24s %-8s %-8s peak %5ld MB  cpu %6.2f s\n", kind.name.c_str(), kPaths[i],
                    cost.read ? "read" : "refused", cost.peakMb, cost.cpuSeconds);
      }
    }
  }
}

// What an ordinary picture of 108 megapixels may cost in the poster program, and what no
// picture may pass.
constexpr long kOrdinaryMb = 700;
constexpr long kCeilingMb = 1300;

// A scanned page and a flat poster of 108 megapixels, a camera's photo of 100 and a panorama
// of 104 are read in every way (the files the build wrote, linked beside the printed ones).
TEST(TessalyPathsCost, LargePicturesAreReadInEveryWayWithinTheirCost) {
  kv::test::TempDir dir;
  std::vector<Kind> kinds;
  for (const kv::test::OrdinaryLargePicture& kind : kv::test::OrdinaryLargePictureKinds()) {
    ASSERT_TRUE(kv::test::LinkPictureFixture(kind.name, dir.Path())) << kind.name;
    kinds.push_back({kind.name, true, kOrdinaryMb});
  }
  ExpectEveryPathKeepsTheBound(dir.Path(), kinds);
}

// A photo of 16000 x 16000, whose file holds pixel data enough for it, is read in every way
// within the ceiling.
TEST(TessalyPathsCost, ASquarePhotoOf16000IsReadInEveryWayWithinTheCeiling) {
  kv::test::TempDir dir;
  ASSERT_TRUE(kv::test::WriteBytes(dir / "square.jpg", kv::test::SmoothPhotoJpeg(16000, 16000)));
  ExpectEveryPathKeepsTheBound(dir.Path(), {{"square.jpg", true, kCeilingMb}});
}

// Small files whose pictures cost more than their data may buy, of every format: strips
// and tiles that share their bytes, padding inside the pixel data, a JPEG inside a TIFF,
// pictures of few colours that are held at their own depth, and metafiles of many records.
// Each is refused, or read, in every way within what an ordinary picture may cost.
TEST(TessalyPathsCost, HostileFilesOfEveryKindKeepTheOrdinaryCostInEveryWay) {
  kv::test::TempDir dir;
  std::vector<Kind> kinds;
  for (const kv::test::HostilePicture& kind : kv::test::HostilePictureKinds()) {
    ASSERT_TRUE(kv::test::LinkPictureFixture(kind.name, dir.Path())) << kind.name;
    kinds.push_back({kind.name, std::nullopt, kOrdinaryMb});
  }
  ExpectEveryPathKeepsTheBound(dir.Path(), kinds);
}

// Files of a few bytes to a megabyte whose headers claim 16000 to 17000 pixels a side, for
// the suite's readers and the toolkit's (a lossless WebP of 34 bytes, an icon file holding
// a PNG), are refused in every way within what an ordinary picture may cost.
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
  // The user is told that the picture is too large, not that it is damaged.
  kv::poster::test::StartTessalyTestProgram();
  for (const Kind& kind : kinds) {
    QImage image;
    EXPECT_EQ(ReadPictureFile((dir / kind.name).string(), image), PictureRead::TooLarge) << kind.name;
  }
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
