// The progress dialog and the printing rich edit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/ProgressCtrl.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/PrintRichEditCtrl.h"
#include "ui/ProgressDialog.h"

namespace {

using kv::test::RecordingParent;
using kv::test::UiFixture;

class ProgressDialogTest : public UiFixture {};

TEST_F(ProgressDialogTest, ValuesSetBeforeCreationShowAtInitialisation) {
  RecordingParent owner;
  MakeParent(owner);
  CProgressDialog dialog(&owner);
  dialog.SetStep(5);
  dialog.SetRange(40);
  dialog.SetText("Projekt wird geladen");
  ASSERT_TRUE(dialog.Create(IDD_PROGRESS, &owner));

  EXPECT_EQ(dialog.GetWindowText(), "Kolvane Lunavel 2008");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_PROGRESS_TEXT), "Projekt wird geladen");
  int lower = -1, upper = -1;
  dialog.m_Progress.GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 40);
  dialog.StepIt();
  dialog.StepIt();
  EXPECT_EQ(dialog.m_Progress.GetPos(), 10);

  dialog.SetText("Seite 2");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_PROGRESS_TEXT), "Seite 2");
  dialog.SetRange(100000);  // beyond the 16-bit range of the old bar
  dialog.m_Progress.GetRange(lower, upper);
  EXPECT_EQ(upper, 100000);
  dialog.SetStep(1000);
  dialog.StepIt();
  EXPECT_EQ(dialog.m_Progress.GetPos(), 1010);
  dialog.DestroyWindow();
}

// Prints the control's text on the default queue of a scheduler of our own and answers
// the page count of the job pdfinfo reports (0 when no job came out); `printedText` gets
// the job's text as pdftotext reads it.
int PrintedPages(const std::string& text, const kv::test::PrivateScheduler& scheduler,
                 std::string* printedText = nullptr) {
  RecordingParent owner;
  owner.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
  CPrintRichEditCtrl edit;
  EXPECT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 200), &owner, 100));
  edit.SetWindowText(text);
  edit.Print(FALSE);
  const std::filesystem::path file = scheduler.Output() / "job.pdf";
  if (!kv::test::WaitForFile(file)) {
    ADD_FAILURE() << "no job came out";
    return 0;
  }
  const std::string job = kv::test::Quote(file);
  if (printedText) *printedText = kv::test::RunCommand("pdftotext " + job + " - 2>&1");
  const std::string info = kv::test::RunCommand("pdfinfo " + job + " 2>&1");
  const size_t pages = info.find("Pages:");
  return pages == std::string::npos ? 0 : std::atoi(info.c_str() + pages + 6);
}

// One scheduler for the suite: the printing library keeps the server it first talked to.
class PrintRichEditTest : public UiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!kv::test::HaveScheduler()) return;
    root_ = new kv::test::SchedulerRoot;
    scheduler_ = new kv::test::PrivateScheduler(root_->path);
    if (!kv::test::StartWithDefaultQueue(*scheduler_, *root_).empty()) TearDownTestSuite();
  }
  static void TearDownTestSuite() {
    delete scheduler_;
    scheduler_ = nullptr;
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    UiFixture::SetUp();
    if (!kv::test::HaveScheduler())
      GTEST_SKIP()
          << "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";
    ASSERT_NE(scheduler_, nullptr) << "the print scheduler did not start";
    std::error_code ec;
    std::filesystem::remove(scheduler_->Output() / "job.pdf", ec);
  }
  static kv::test::SchedulerRoot* root_;
  static kv::test::PrivateScheduler* scheduler_;
};
kv::test::SchedulerRoot* PrintRichEditTest::root_ = nullptr;
kv::test::PrivateScheduler* PrintRichEditTest::scheduler_ = nullptr;

TEST_F(PrintRichEditTest, EmptyTextPrintsOneBlankPage) { EXPECT_EQ(PrintedPages("", *scheduler_), 1); }

TEST_F(PrintRichEditTest, LongTextPrintsPageAfterPage) {
  // 300 short lines of the default font (about 16 px at 96 dpi each) need 5 pages of the
  // 10 inches an A4 or Letter page offers in whole inches: 3 at the least, 7 at the most.
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  std::string printed;
  const int pages = PrintedPages(text, *scheduler_, &printed);
  EXPECT_GE(pages, 3);
  EXPECT_LE(pages, 7);
  // Every line once: none lost or repeated where one page ends and the next begins.
  for (int i = 1; i <= 300; ++i) {
    const std::string line = "Zeile " + std::to_string(i) + "\n";
    const size_t at = printed.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) EXPECT_EQ(printed.find(line, at + 1), std::string::npos) << line;
  }
}

}  // namespace
