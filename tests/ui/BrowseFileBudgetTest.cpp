// "Bild einfügen" meeting the hostile picture files of every kind and the ordinary large
// pictures (tests/support/HostilePictures.h, LargePictures.h): the folder holding the file
// is shown, so the dialog's thumbnail worker makes its thumbnail, and the file is clicked at
// once, so the preview reads it while the thumbnail is being made. Each file in a child (this
// test program started again, so that no thread of earlier tests is missing in it) that reads
// how far its peak resident memory grew and how much processor time it took: a hostile file
// is refused or read within what an ordinary picture may cost, an ordinary large picture is
// read in both, and the dialog's own step of the preview only starts the read.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/ExtMgr.h"
#include "foundation/PictureBudget.h"
#include "foundation/PictureInfo.h"
#include "platform/ui/UiTest.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BrowseFileDlg.h"
#include "ui/DIBStatic1.h"

namespace {

using namespace kv::uitest;
namespace fs = std::filesystem;

constexpr char kFileVariable[] = "KV_BROWSE_BUDGET_FILE";
constexpr char kReportVariable[] = "KV_BROWSE_BUDGET_REPORT";

// What a file of little real data may cost: an ordinary picture and its copy, with what the
// address sanitizer keeps beside every byte (an eighth) and room for the libraries and the
// dialog.
double OrdinaryPictureCostMb() { return double(kv::ProgramPictureRule().ordinaryBytes) * 1.125 / (1 << 20) + 64; }

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// What the child saw: whether the list shows a thumbnail of the file and the preview a
// picture no larger than its area; whether the picture was there as soon as the dialog's
// step of the preview returned and how much processor time that step took on the dialog's
// thread; how far the child's memory grew and its processor time in all.
struct Seen {
  bool thumbnail = false, preview = false, previewFits = true, previewAtOnce = false;
  double stepCpuSeconds = 0, grownMb = 0, cpuSeconds = 0;
};

class BrowseFileBudget : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    host_.LoadPlugins(kv::test::BinDir());
  }

  // The dialog on the folder of `path`, which holds that file alone; the file is clicked as
  // soon as it is listed, its preview read to its end, then the thumbnails made to theirs.
  static Seen BrowseAndPreview(const fs::path& path) {
    Seen seen;
    CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, g_pExtMgr->GetOpenFilter(true).c_str());
    dialog.m_ofn.lpstrInitialDir = path.parent_path().string();
    WhenModal([&] {
      dialog.SendMessage(WM_TIMER, 2);  // the initial folder opens without waiting for the timer
      auto& list = *static_cast<CListCtrl*>(dialog.GetDlgItem(IDC_BROWSE_LIST));
      auto* preview = dynamic_cast<CDIBStatic1*>(dialog.GetDlgItem(IDC_BROWSE_PREVIEW));
      if (preview && list.GetItemCount() == 1) {
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        const double start = ThreadCpuSeconds();
        dialog.SendMessage(WM_TIMER, 1);
        seen.stepCpuSeconds = ThreadCpuSeconds() - start;
        seen.previewAtOnce = preview->GetPicture() != nullptr;
        // The read ends by itself; no event is taken meanwhile, so the thumbnail's answer
        // (a refused file leaves the list) cannot stop it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!CBrowseFileDlg::PreviewReadsIdle() && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Pump();
        if (const CPictureInfo* shown = preview->GetPicture()) {
          seen.preview = true;
          CRect area;
          preview->GetClientRect(&area);
          seen.previewFits = shown->GetWidth() <= area.Width() && shown->GetHeight() <= area.Height();
        }
      }
      if (WaitFor([&] { return !dialog.IsThumbnailRunActive(); }, 300000)) {
        Pump();
        seen.thumbnail = dialog.GetThumbnailImageList()->GetImageCount() > 0;
      }
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    return seen;
  }

  CExtMgr host_;
};

// The child's part: the file its environment names, its report written as one line.
TEST_F(BrowseFileBudget, Child) {
  const char* file = std::getenv(kFileVariable);
  if (!file) GTEST_SKIP() << "run by the tests below in a child";
  const long startKb = kv::test::ResidentKb();
  const double startCpu = kv::test::ProcessCpuSeconds();
  Seen seen = BrowseAndPreview(file);
  seen.grownMb = double(kv::test::PeakResidentKb() - startKb) / 1024.0;
  seen.cpuSeconds = kv::test::ProcessCpuSeconds() - startCpu;
  std::ofstream(std::getenv(kReportVariable))
      << seen.thumbnail << " " << seen.preview << " " << seen.previewFits << " " << seen.previewAtOnce << " "
      << seen.stepCpuSeconds << " " << seen.grownMb << " " << seen.cpuSeconds << "\n";
}

class BrowseFileBudgetFiles : public ::testing::TestWithParam<kv::test::PictureFileKind> {};

// A metafile is played within two seconds or not at all. A picture is decoded twice, for its
// thumbnail and for the preview, at the same time, the JPEG reader on every core: under the
// sanitizers a camera's photo of 100 megapixels takes about 100 s of processor time in all
// (20 s on the clock).
TEST_P(BrowseFileBudgetFiles, ThumbnailAndPreviewStayWithinAnOrdinaryPicture) {
  using namespace kv::apptest;
  const kv::test::PictureFileKind& kind = GetParam();
  // The folder shows this file alone (a link to the build's copy).
  kv::test::TempDir dir;
  const fs::path folder = dir / "Bilder";
  ASSERT_TRUE(kv::test::LinkPictureFixture(kind.name, folder));
  const fs::path report = dir / "report", output = dir / "output";
  const pid_t child = Spawn({fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=BrowseFileBudget.Child"},
                            Environment({{kFileVariable, (folder / kind.name).string()},
                                         {kReportVariable, report.string()},
                                         {"ASAN_OPTIONS", "detect_leaks=0"}}),
                            output);
  const auto code = WaitExit(child, 600000);
  if (!code) Kill(child);
  Seen seen;
  std::ifstream in(report);
  const bool told = bool(in >> seen.thumbnail >> seen.preview >> seen.previewFits >> seen.previewAtOnce >>
                         seen.stepCpuSeconds >> seen.grownMb >> seen.cpuSeconds);
  ASSERT_TRUE(code == 0 && told) << "the child ended badly:\n" << kv::test::ReadFile(output);
  EXPECT_LT(seen.grownMb, OrdinaryPictureCostMb());
  EXPECT_LT(seen.cpuSeconds, kv::test::IsMetafileName(kind.name) ? 2.0 : 180.0);
  // The picture comes from beside the dialog, through its events, and only as large as the
  // preview shows it.
  EXPECT_FALSE(seen.previewAtOnce);
  EXPECT_TRUE(seen.previewFits);
  if (kind.ordinary) {
    EXPECT_TRUE(seen.thumbnail);
    EXPECT_TRUE(seen.preview);
    EXPECT_LT(seen.stepCpuSeconds, seen.cpuSeconds / 4) << "the dialog read the picture itself";
  }
  std::printf(
      "%s in \"Bild einfügen\": thumbnail %s, preview %s, %.0f MB, %.1f s (the dialog's step of the preview %.3f s)\n",
      kind.name.c_str(), seen.thumbnail ? "shown" : "none", seen.preview ? "shown" : "none", seen.grownMb,
      seen.cpuSeconds, seen.stepCpuSeconds);
}

INSTANTIATE_TEST_SUITE_P(Files, BrowseFileBudgetFiles, ::testing::ValuesIn(kv::test::PictureFileKinds()),
                         [](const ::testing::TestParamInfo<kv::test::PictureFileKind>& info) {
                           return kv::test::KindWayTestName(info.param.name, "browse");
                         });

}  // namespace
