// Ordinary large pictures with an alpha channel (12,000 x 9,000 RGBA of 8 and 16 bits a
// sample) are opened in the poster program's window, each in a
// child (this test program started again) whose peak memory stays within what an ordinary
// picture of 108 megapixels may cost there.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/MessageBox.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr char kAlphaFileVariable[] = "KV_TESSALY_ALPHA_FILE";
constexpr char kAlphaReportVariable[] = "KV_TESSALY_ALPHA_REPORT";

// The child's part: opens the file its environment names in the window, shows it, and
// writes whether it was read, whether its transparent edge lies on white and how far the
// peak rose meanwhile.
TEST(AlphaLargePictureOpen, Child) {
  const char* file = std::getenv(kAlphaFileVariable);
  if (!file) GTEST_SKIP() << "run by the test below in a child";
  kv::poster::test::StartTessalyTestProgram();
  kv::poster::test::FreshTessalyTestFolder();
  kv::MessageRecorder messages;  // a refusal is told in a box
  kv::poster::CMainFrame frame("");
  frame.resize(1200, 800);
  frame.show();
  QApplication::processEvents();
  bool read = false;
  const kv::test::Cost cost = kv::test::Measure([&] {
    read = frame.OpenChosenFile(file);
    frame.View().repaint();
  });
  // Transparent pixels lie on white, as the poster prints: the file's left edge is clear.
  const QImage& picture = frame.View().Picture().Source();
  const bool onWhite = read && picture.pixel(0, picture.height() / 2) == qRgb(255, 255, 255);
  std::ofstream(std::getenv(kAlphaReportVariable))
      << read << " " << onWhite << " " << cost.peakGrowthMb << " " << cost.cpuSeconds << "\n";
}

// What an ordinary picture of 108 megapixels may cost in the poster program.
constexpr long kOrdinaryPictureMb = 700;

TEST(AlphaLargePictureOpen, TransparentPicturesOf108MegapixelsAreOpened) {
  using namespace kv::apptest;
  kv::test::TempDir dir;
  const std::vector<std::string> names = kv::test::WriteOrdinaryAlphaPictures(dir.Path());
  ASSERT_EQ(names.size(), 2u);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name, report = file.string() + ".cost", output = file.string() + ".output";
    const pid_t child = Spawn({self, "--gtest_filter=AlphaLargePictureOpen.Child"},
                              Environment({{kAlphaFileVariable, file.string()},
                                           {kAlphaReportVariable, report.string()},
                                           {"QT_QPA_PLATFORM", "offscreen"},
                                           {"ASAN_OPTIONS", "detect_leaks=0"}}),
                              output);
    const auto code = WaitExit(child, 300000);
    if (!code) Kill(child);
    ASSERT_EQ(code, 0) << kv::test::ReadFile(output);
    bool read = false, onWhite = false;
    long peakMb = -1;
    double cpuSeconds = 0;
    std::ifstream(report) >> read >> onWhite >> peakMb >> cpuSeconds;
    EXPECT_TRUE(read);
    EXPECT_TRUE(onWhite);
    EXPECT_LE(peakMb, kOrdinaryPictureMb);
    std::printf("%s opened: %s, peak %ld MB, %.1f s\n", name.c_str(), read ? "read" : "refused", peakMb, cpuSeconds);
  }
}

}  // namespace
