// Print jobs end to end on the real targets: every physical sheet a page of the job's one
// file on the PDF target, a document of its own on the image-file target and on a queue
// of a print scheduler of the test's own. Card printing is a stand-in that puts one drawn side on each sheet through the
// target's document protocol.
#include <gtest/gtest.h>

#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDrawPrint.h"
#include "foundation/ExtMgr.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/output/CardTestSupport.h"
#include "tests/output/PdfSides.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using kv::test::Quote;
using kv::test::TestCategory;

// One drawn side per physical sheet, as a document of its own on the job's target.
class SidePerSheetPrinting : public CPrintJobParts {
 public:
  int sheetsSent = 0;
  bool failBeforeDocument = false;

  bool PrintSheet(_tPRINT_INFO* job, int, int, int*) override {
    if (failBeforeDocument) return false;
    CPrinterObject* target = job->pPrinter;
    target->Close();
    if (!CreatePrinterDC(target, job)) return false;
    CSize physical;
    if (!target->GetPhysicalSize(physical)) return false;
    DOCINFO info;
    info.lpszDocName = "Doc";
    if (target->StartDoc(info) < 1 || target->StartPage() < 1) return false;
    CDC* dc = target->GetDC();
    dc->SetViewportOrg(-target->GetDeviceCaps(PHYSICALOFFSETX), -target->GetDeviceCaps(PHYSICALOFFSETY));
    kv::test::DrawPdfSide(*dc, 0, physical);
    if (target->EndPage() < 0) {
      target->AbortDoc();
      return false;
    }
    if (target->EndDoc() < 0) return false;
    ++sheetsSent;
    return true;
  }
  bool PrintCards(_tPRINT_INFO*, int, int) override { return false; }
  bool PrintParticipantSheet(_tPRINT_INFO*, int, const ParticipantList*, int) override { return false; }
  std::unique_ptr<CPrnSheetMemDC> CreateSheetMemDC(CXmlPage* page, int, bool, _tPRINT_INFO*, CPrintDlg*) override {
    return std::make_unique<CPrnSheetMemDC>(page->GetSize());
  }
  bool ConfirmBackSide() override { return true; }
  const ParticipantList* LoadParticipants() override { return nullptr; }
};

// A PDF target whose file dialog answers from a list; cancelled when it runs out.
class ListedPdfTarget : public CPrinterPDF {
 public:
  std::vector<std::string> answers;
  int asked = 0;

 protected:
  std::optional<std::string> AskFileName(const std::string&, const std::string&) override {
    if (size_t(asked) >= answers.size()) return std::nullopt;
    return answers[size_t(asked++)];
  }
};


// One A4 card per sheet, two cards: two physical sheets.
class PrintJobTargetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    kv::test::WholeA4Sheets(paper_);
    project_.GetPage(0)->GetSheet(0)->SetBackgroundColor(RGB(90, 120, 200));
    auto parts = std::make_unique<SidePerSheetPrinting>();
    parts_ = parts.get();
    manager_.SetJobParts(std::move(parts));
    job_.pPageType = &paper_;
    job_.pSheet = project_.GetPage(0);
    job_.nFirst = 1;
    job_.nLast = 2;
  }
  void TearDown() override { delete job_.pSheetDC; }
  // The poster files' folder below the temporary folder is not shared with other tests.
  kv::test::PrivateTempFolder temp_;

  CExtMgr host_;
  kv::MessageRecorder messages_;
  TestCategory category_{1, false};
  CXmlProject project_{&category_};
  CPrinterPageType paper_;
  CPrintManager manager_;
  SidePerSheetPrinting* parts_ = nullptr;
  _tPRINT_INFO job_;
};

TEST_F(PrintJobTargetsTest, PdfTargetWritesTheWholeJobIntoOneFileAndACancelEndsQuietly) {
  kv::test::TempDir dir;
  ListedPdfTarget pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  pdf.answers = {(dir / "eins.pdf").string(), (dir / "zwei.pdf").string()};
  job_.pPrinter = &pdf;
  ASSERT_TRUE(manager_.Print(&job_));
  EXPECT_EQ(parts_->sheetsSent, 2);
  // One file, asked for once, with a page per sheet.
  EXPECT_EQ(pdf.asked, 1);
  EXPECT_FALSE(fs::exists(dir / "zwei.pdf"));
  const fs::path file = dir / "eins.pdf";
  ASSERT_TRUE(fs::exists(file));
  const std::string info = kv::test::Tool("pdfinfo " + Quote(file));
  EXPECT_EQ(std::atoi(info.c_str() + info.find("Pages:") + 6), 2) << info;
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  kv::test::ExpectQpdfCheckPasses(file);
  auto reference = kv::test::RenderPdfSide(0);
  ASSERT_TRUE(reference);
  const double difference = kv::test::MeanDifferenceToSide(file, *reference, dir.Path());
  EXPECT_GE(difference, 0);
  EXPECT_LT(difference, 12.0);
  EXPECT_TRUE(messages_.Messages().empty());

  // The user cancels the file dialog: the job ends without a word and writes nothing.
  ListedPdfTarget cancelled;
  ASSERT_TRUE(cancelled.Initialize(""));
  job_.pPrinter = &cancelled;
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_EQ(cancelled.asked, 0);
  EXPECT_TRUE(messages_.Messages().empty());
  // A later failure on that target is not taken for the user's cancel.
  parts_->failBeforeDocument = true;
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kv::LoadString(kIdsPrintJobFailed)});
  parts_->failBeforeDocument = false;
  messages_.Clear();

  // A file that cannot be written: the job fails and the user hears about it once.
  ListedPdfTarget unwritable;
  ASSERT_TRUE(unwritable.Initialize(""));
  unwritable.answers = {(dir / "fehlt" / "vier.pdf").string()};
  job_.pPrinter = &unwritable;
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_FALSE(fs::exists(dir / "fehlt"));
  EXPECT_EQ(messages_.Messages().size(), 1u);
}

TEST_F(PrintJobTargetsTest, ImageFileTargetHandsEverySheetToThePosterProgram) {
  kv::test::ShellRecorder programs;
  CPrinterImageFile image;
  ASSERT_TRUE(image.Initialize(""));
  image.SetOpenAfterPrint(true);
  image.SetPosterProgram("/opt/poster/tessaly");
  job_.pPrinter = &image;
  job_.nCopies = 2;
  ASSERT_TRUE(manager_.Print(&job_));
  ASSERT_EQ(programs.started.size(), 4u);
  for (const auto& [program, argument] : programs.started) {
    EXPECT_EQ(program, "/opt/poster/tessaly");
    ASSERT_TRUE(fs::exists(argument)) << argument;
    EXPECT_EQ(kv::test::Tool("identify -format '%w x %h %m' " + Quote(argument)), "794 x 1123 JPEG");
  }
  EXPECT_NE(programs.started[0].second, programs.started[1].second);
  EXPECT_TRUE(messages_.Messages().empty());
  for (const auto& started : programs.started) fs::remove(started.second);
}

TEST_F(PrintJobTargetsTest, SchedulerQueueGetsOneJobPerSheet) {
  if (!kv::test::HaveScheduler())
    GTEST_SKIP() << "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";
  kv::test::SchedulerRoot root;
  ASSERT_FALSE(root.path.empty());
  kv::test::PrivateScheduler scheduler(root.path);
  ASSERT_TRUE(scheduler.Start()) << kv::test::ReadFile(root.path / "log/error_log");
  ASSERT_TRUE(scheduler.AddQueue());
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  ASSERT_TRUE(manager_.SelectPrinterByName(kv::test::kQueue));
  job_.pPrinter = manager_.GetCurrentPrinter();
  job_.dwFlags = kPrintJobCollate;
  ASSERT_TRUE(manager_.Print(&job_));
  EXPECT_EQ(parts_->sheetsSent, 2);
  ASSERT_TRUE(kv::test::WaitForFile(scheduler.Output() / "job.pdf")) << kv::test::ReadFile(root.path / "log/error_log");
  const std::string done = kv::test::RunCommand(std::string("lpstat -W completed -o ") + kv::test::kQueue + " 2>&1");
  EXPECT_EQ(std::count(done.begin(), done.end(), '\n'), 2) << done;
  const std::string info = kv::test::Tool("pdfinfo " + Quote(scheduler.Output() / "job.pdf"));
  EXPECT_EQ(std::atoi(info.c_str() + info.find("Pages:") + 6), 1) << info;
  EXPECT_TRUE(messages_.Messages().empty());
  scheduler.Stop();
  unsetenv("CUPS_SERVER");
}

}  // namespace
