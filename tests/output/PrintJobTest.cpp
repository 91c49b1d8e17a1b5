// The job loop of the print manager: which physical sheets, sides and copies it sends in
// which order, the prompt before the back sides, counters, the print list, the progress
// window and the report of a failed job. Card printing is a recorder here that notes
// each call and moves the counters as printing cards does.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDrawPrint.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "output/PrintDlg.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "pageobjects/DrawObj.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/UiTest.h"
#include "tests/document/DocumentTestSupport.h"

namespace {

using kv::test::TestCategory;

// A counter on a side: its value moves with the side's counters.
class CountingObject : public CDrawObj {
 public:
  CountingObject() : CDrawObj(CRect(0, 0, 100, 100)) {}
  void AdvanceCounter(int steps) override { value += steps; }
  void ResetCounter() override { value = 0; }
  int value = 0;
};

// A project copy that notes when it is deleted.
class WatchedProject : public CXmlProject {
 public:
  WatchedProject(kv::ProjectCategory* category, bool& deleted) : CXmlProject(category), deleted_(deleted) {}
  ~WatchedProject() override { deleted_ = true; }

 private:
  bool& deleted_;
};

struct SheetCall {
  char kind;  // 'S' own sheet, 'C' print list, 'P' participants
  int side;
  int sheet;
  int counter;  // the front's counter when the call began
  bool operator==(const SheetCall&) const = default;
};

class JobRecorder : public CPrintJobParts {
 public:
  std::vector<SheetCall> calls;
  int renders = 0;
  int prompts = 0;
  std::deque<bool> promptAnswers;  // OK when empty
  CountingObject* counter = nullptr;
  ParticipantList participants;
  bool withParticipants = false;
  // Runs inside every sheet call; answering false fails the call.
  std::function<bool(const SheetCall&)> during;

  bool PrintSheet(_tPRINT_INFO* job, int side, int sheetIndex, int* cardCount) override {
    if (!Note('S', side, sheetIndex)) return false;
    // The cards of this physical sheet, as card printing places them.
    const int positions = job->pPageType->m_nRows * job->pPageType->m_nColumns;
    int cards = 0;
    for (int p = sheetIndex * positions; p < (sheetIndex + 1) * positions; ++p)
      if (p >= job->nFirst - 1 && p < job->nLast) ++cards;
    job->pSheet->GetSheet(side)->AdvanceCounters(cards);
    *cardCount += cards;
    return true;
  }
  bool PrintCards(_tPRINT_INFO*, int side, int sheetIndex) override { return Note('C', side, sheetIndex); }
  bool PrintParticipantSheet(_tPRINT_INFO*, int side, const ParticipantList* list, int sheetIndex) override {
    return list == &participants && Note('P', side, sheetIndex);
  }
  std::unique_ptr<CPrnSheetMemDC> CreateSheetMemDC(CXmlPage* page, int, bool, _tPRINT_INFO*, CPrintDlg*) override {
    ++renders;
    return std::make_unique<CPrnSheetMemDC>(page->GetSize());
  }
  bool ConfirmBackSide() override {
    ++prompts;
    if (promptAnswers.empty()) return true;
    const bool answer = promptAnswers.front();
    promptAnswers.pop_front();
    return answer;
  }
  const ParticipantList* LoadParticipants() override { return withParticipants ? &participants : nullptr; }

  std::vector<std::pair<int, int>> SidesAndSheets() const {
    std::vector<std::pair<int, int>> result;
    for (const SheetCall& call : calls) result.emplace_back(call.side, call.sheet);
    return result;
  }

 private:
  bool Note(char kind, int side, int sheetIndex) {
    calls.push_back({kind, side, sheetIndex, counter ? counter->value : 0});
    return !during || during(calls.back());
  }
};

// The recorder draws nothing on the target; for the job it stands for a printer with
// paper to turn over, which a file target is not.
class PaperTarget : public CPrinterPDF {
 public:
  bool IsFileTarget() const override { return false; }
};

class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paper_.m_fWidth = 8.5f;
    paper_.m_fHeight = 5.5f;
    paper_.m_nRows = 5;
    paper_.m_nColumns = 2;
    paper_.m_strOrientation = "Hoch";
    auto recorder = std::make_unique<JobRecorder>();
    recorder_ = recorder.get();
    manager_.SetJobParts(std::move(recorder));
    // Front and back both print something.
    for (int side = 0; side < 2; ++side) project_.GetPage(0)->GetSheet(side)->SetBackgroundColor(RGB(200, 220, 240));
    // The recorder stands in for what draws on the target.
    ASSERT_TRUE(target_.Initialize(""));
    job_.pPrinter = &target_;
    job_.pPageType = &paper_;
    job_.pSheet = project_.GetPage(0);
    job_.nSides = 1;
  }
  void TearDown() override {
    delete job_.pSheetDC;
    job_.pSheetDC = nullptr;
  }
  CountingObject* AddCounter() {
    auto object = std::make_unique<CountingObject>();
    CountingObject* counter = object.get();
    project_.GetPage(0)->GetSheet(0)->AddObject(std::move(object), true);
    recorder_->counter = counter;
    return counter;
  }

  kv::MessageRecorder messages_;
  TestCategory category_{1, true};
  CXmlProject project_{&category_};
  CPrinterPageType paper_;
  PaperTarget target_;
  CPrintManager manager_;
  JobRecorder* recorder_ = nullptr;
  _tPRINT_INFO job_;
};

TEST_F(PrintJobTest, SheetsCopiesAndTheirOrder) {
  using Sheets = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    int first, last, copies;
    uint32_t flags, devFields;
    Sheets expected;
  } cases[] = {
      {"first position 3, ten cards", 3, 12, 1, 0, 0, {{0, 0}, {0, 1}}},
      {"one full sheet", 1, 10, 1, 0, 0, {{0, 0}}},
      {"collated", 1, 30, 2, kPrintJobCollate, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 2}}},
      {"not collated", 1, 30, 2, 0, 0, {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 2}, {0, 2}}},
      {"device copies", 1, 30, 2, 0, kPrintResultDeviceCopies, {{0, 0}, {0, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    recorder_->calls.clear();
    job_.nFirst = c.first;
    job_.nLast = c.last;
    job_.nCopies = c.copies;
    job_.dwFlags = c.flags;
    job_.dwDevFields = c.devFields;
    EXPECT_TRUE(manager_.Print(&job_)) << c.name;
    EXPECT_EQ(recorder_->SidesAndSheets(), c.expected) << c.name;
  }
  EXPECT_TRUE(messages_.Messages().empty());
  // A side without counters is rendered once per sheet when collated, once per job when not.
  EXPECT_EQ(recorder_->renders, 1 + 1 + 6 + 1 + 1);
}

TEST_F(PrintJobTest, BackSidePromptAndItsCancel) {
  struct Case {
    const char* name;
    uint32_t flags;
    int sides;
    std::deque<bool> answers;
    int prompts;
    std::vector<std::pair<int, int>> expected;
  } cases[] = {
      {"collated: once per sheet", kPrintJobCollate, 3, {}, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"collated: cancel skips that back", kPrintJobCollate, 3, {false, true}, 2, {{0, 0}, {0, 1}, {1, 1}}},
      {"not collated: once per job", 0, 3, {}, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"not collated: cancel skips every back", 0, 3, {false}, 1, {{0, 0}, {0, 1}}},
      {"back alone: no prompt", 0, 2, {}, 0, {{1, 0}, {1, 1}}},
  };
  job_.nFirst = 1;
  job_.nLast = 20;
  for (const Case& c : cases) {
    recorder_->calls.clear();
    recorder_->prompts = 0;
    recorder_->promptAnswers = c.answers;
    job_.dwFlags = c.flags;
    job_.nSides = c.sides;
    EXPECT_TRUE(manager_.Print(&job_)) << c.name;
    EXPECT_EQ(recorder_->prompts, c.prompts) << c.name;
    EXPECT_EQ(recorder_->SidesAndSheets(), c.expected) << c.name;
    EXPECT_FALSE(manager_.IsBackSidePass()) << c.name;
  }

  // A file target has no paper to turn: every back follows without a prompt.
  CPrinterPDF file;
  ASSERT_TRUE(file.Initialize(""));
  job_.pPrinter = &file;
  for (const uint32_t flags : {0u, kPrintJobCollate}) {
    recorder_->calls.clear();
    recorder_->prompts = 0;
    recorder_->promptAnswers = {false, false};
    job_.dwFlags = flags;
    job_.nSides = 3;
    EXPECT_TRUE(manager_.Print(&job_)) << flags;
    EXPECT_EQ(recorder_->prompts, 0) << flags;
    EXPECT_EQ(recorder_->calls.size(), 4u) << flags;
  }
  job_.pPrinter = &target_;

  // A category printed on one side never prints backs.
  TestCategory oneSided(1, false);
  CXmlProject flat(&oneSided);
  flat.GetPage(0)->GetSheet(0)->SetBackgroundColor(RGB(1, 2, 3));
  job_.pSheet = flat.GetPage(0);
  job_.nSides = 3;
  recorder_->calls.clear();
  recorder_->prompts = 0;
  EXPECT_TRUE(manager_.Print(&job_));
  EXPECT_EQ(recorder_->prompts, 0);
  EXPECT_EQ(recorder_->calls.size(), 2u);
}

TEST_F(PrintJobTest, EveryCopyOfASheetShowsTheSameCounterValues) {
  CountingObject* counter = AddCounter();
  job_.nFirst = 1;
  job_.nLast = 20;
  for (const uint32_t flags : {0u, kPrintJobCollate}) {
    recorder_->calls.clear();
    job_.nCopies = 3;
    job_.dwFlags = flags;
    ASSERT_TRUE(manager_.Print(&job_));
    std::vector<int> starts;
    for (const SheetCall& call : recorder_->calls) starts.push_back(call.counter);
    // Sheet 1 starts at the first value and sheet 2 at the eleventh, in every copy.
    const std::vector<int> expected =
        flags ? std::vector<int>{0, 10, 0, 10, 0, 10} : std::vector<int>{0, 0, 0, 10, 10, 10};
    EXPECT_EQ(starts, expected) << flags;
    EXPECT_EQ(counter->value, 0) << "counters are reset after the job";
  }
}

TEST_F(PrintJobTest, PrintListAndParticipants) {
  CPrjType type;
  type.SetId(7);
  manager_.SetPrjType(&type);
  manager_.SetSheet(job_.pSheet);
  manager_.SetCurrentProjectSource([this] { return &project_; });
  manager_.NewMotifPages();
  ASSERT_TRUE(manager_.RestartPrintList());
  manager_.NewMotifPages();
  bool deletedA = false, deletedB = false;
  auto copyA = std::make_unique<WatchedProject>(&category_, deletedA);
  auto copyB = std::make_unique<WatchedProject>(&category_, deletedB);
  CXmlPage* a = copyA->GetPage(0);
  CXmlPage* b = copyB->GetPage(0);
  ASSERT_TRUE(manager_.AddToPrintList(a, std::move(copyA)));
  ASSERT_TRUE(manager_.AddToPrintList(nullptr));
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(manager_.AddToPrintList(b, i == 0 ? std::move(copyB) : nullptr));
  ASSERT_EQ(manager_.GetPrintListCount(), 13);
  ASSERT_EQ(manager_.GetMotifPages()->size(), 2u);

  // Thirteen entries fill two sheets; the back of a verso category follows each front.
  manager_.SetPrintMode(2);
  job_.nFirst = 1;
  job_.nSides = 3;
  job_.dwFlags = kPrintJobCollate;
  ASSERT_TRUE(manager_.Print(&job_));
  EXPECT_EQ(recorder_->calls, (std::vector<SheetCall>{{'C', 0, 0, 0}, {'C', 1, 0, 0}, {'C', 0, 1, 0}, {'C', 1, 1, 0}}));
  EXPECT_TRUE(messages_.Messages().empty());

  // Removing takes the last entries of B first; B's copy goes with its last entry.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(manager_.RemoveFromPrintList(nullptr));
  EXPECT_FALSE(deletedB);
  ASSERT_TRUE(manager_.RemoveFromPrintList(nullptr));
  EXPECT_TRUE(deletedB);
  EXPECT_FALSE(deletedA);
  EXPECT_EQ(manager_.GetPrintList(), (std::vector<CXmlPage*>{a, a}));
  EXPECT_EQ(*manager_.GetMotifPages(), std::vector<CXmlPage*>{a});
  ASSERT_TRUE(manager_.RemoveFromPrintList(nullptr));
  EXPECT_EQ(manager_.GetPrintList(), std::vector<CXmlPage*>{a});
  EXPECT_EQ(*manager_.GetMotifPages(), std::vector<CXmlPage*>{a});

  // Another format: No goes back to printing one motif, Yes starts a new list.
  CPrjType other;
  other.SetId(8);
  manager_.SetPrjType(&other);
  messages_.QueueAnswer(kv::IDNO);
  EXPECT_FALSE(manager_.Print(&job_));
  ASSERT_EQ(messages_.Texts(), std::vector<std::string>{kv::LoadString(kIdsPrintListOtherFormat)});
  EXPECT_EQ(messages_.Messages()[0].type, kv::MB_YESNO | kv::MB_ICONQUESTION);
  EXPECT_EQ(manager_.GetPrintMode(), 1);
  EXPECT_EQ(manager_.GetPrintListCount(), 1);
  manager_.SetPrintMode(2);
  messages_.QueueAnswer(kv::IDYES);
  EXPECT_TRUE(manager_.CheckPrintListFormat());
  EXPECT_EQ(manager_.GetPrintListCount(), 0);
  EXPECT_EQ(manager_.GetMotifPages(), nullptr);
  EXPECT_TRUE(deletedA);
  messages_.Clear();

  // Removing a motif that is not the last one takes that motif out, not the last.
  manager_.NewMotifPages();
  bool deletedC = false, deletedD = false;
  auto copyC = std::make_unique<WatchedProject>(&category_, deletedC);
  auto copyD = std::make_unique<WatchedProject>(&category_, deletedD);
  CXmlPage* c = copyC->GetPage(0);
  CXmlPage* d = copyD->GetPage(0);
  ASSERT_TRUE(manager_.AddToPrintList(c, std::move(copyC)));
  ASSERT_TRUE(manager_.AddToPrintList(d, std::move(copyD)));
  ASSERT_TRUE(manager_.RemoveFromPrintList(c));
  EXPECT_EQ(manager_.GetPrintList(), std::vector<CXmlPage*>{d});
  EXPECT_EQ(*manager_.GetMotifPages(), std::vector<CXmlPage*>{d});
  EXPECT_TRUE(deletedC);
  EXPECT_FALSE(deletedD);
  manager_.ResetPrintList();
  EXPECT_TRUE(deletedD);
  EXPECT_EQ(manager_.GetPrintListCount(), 0);

  // Serial print: one card per participant, twelve of them on two sheets.
  manager_.SetPrintMode(1);
  recorder_->calls.clear();
  recorder_->withParticipants = true;
  recorder_->participants.assign(12, nullptr);
  job_.dwFlags = kPrintJobSerial;
  job_.nSides = 1;
  job_.nCopies = 2;
  ASSERT_TRUE(manager_.Print(&job_));
  EXPECT_EQ(recorder_->calls, (std::vector<SheetCall>{{'P', 0, 0, 0}, {'P', 0, 0, 0}, {'P', 0, 1, 0}, {'P', 0, 1, 0}}));
}

// The pages of a book fill the positions one after the other, each once, as the cards of
// the print list do: thirteen pages on sheets of ten positions are two sheets. A file
// target takes each sheet's back right after its front, in the order the pages are read.
TEST_F(PrintJobTest, TheJobsPagesFillThePositionsOneAfterTheOther) {
  std::vector<std::unique_ptr<CXmlProject>> owners;
  for (int i = 0; i < 13; ++i) {
    owners.push_back(std::make_unique<CXmlProject>(&category_));
    job_.vPages.push_back(owners.back()->GetPage(0));
  }
  EXPECT_EQ(manager_.CardPages(job_), &job_.vPages);
  CPrinterPDF file;
  ASSERT_TRUE(file.Initialize(""));
  using Sheets = std::vector<std::pair<int, int>>;  // side and sheet of each call
  struct Case {
    const char* name;
    CPrinterObject* target;
    int sides, copies;
    uint32_t flags;
    Sheets expected;
  } cases[] = {
      {"fronts, two copies", &target_, 1, 2, 0, {{0, 0}, {0, 0}, {0, 1}, {0, 1}}},
      {"fronts, two copies collated", &target_, 1, 2, kPrintJobCollate, {{0, 0}, {0, 1}, {0, 0}, {0, 1}}},
      {"both sides: every front, then every back", &target_, 3, 1, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"both sides into a file: each back after its front", &file, 3, 1, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
  };
  job_.nFirst = 1;
  job_.nLast = 13;
  for (const Case& c : cases) {
    recorder_->calls.clear();
    job_.pPrinter = c.target;
    job_.nSides = c.sides;
    job_.nCopies = c.copies;
    job_.dwFlags = c.flags;
    EXPECT_TRUE(manager_.Print(&job_)) << c.name;
    EXPECT_EQ(recorder_->SidesAndSheets(), c.expected) << c.name;
    for (const SheetCall& call : recorder_->calls) EXPECT_EQ(call.kind, 'C') << c.name;
  }
  job_.pPrinter = &target_;
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(PrintJobTest, ProgressWindowEnterKeepsItEscEndsTheJobQuietly) {
  CPrintDlg& progress = CPrintManager::GetProgressDialog();
  const auto press = [&progress](UINT key) {
    progress.SetActiveWindow();
    progress.SetFocus();
    kv::uitest::Pump();
    kv::uitest::Key(key);
  };
  job_.nFirst = 1;
  job_.nLast = 30;
  recorder_->during = [&](const SheetCall& call) {
    EXPECT_TRUE(progress.IsWindowVisible()) << call.sheet;
    if (call.sheet == 0) press(VK_RETURN);
    if (call.sheet == 1) press(VK_ESCAPE);
    return true;
  };
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_EQ(recorder_->SidesAndSheets(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
  EXPECT_TRUE(messages_.Messages().empty());
  EXPECT_EQ(progress.GetSafeHwnd(), nullptr);

  // The next job opens the window afresh.
  recorder_->calls.clear();
  recorder_->during = nullptr;
  EXPECT_TRUE(manager_.Print(&job_));
  EXPECT_EQ(recorder_->calls.size(), 3u);
}

TEST_F(PrintJobTest, AFailedJobIsReportedOnce) {
  job_.nFirst = 1;
  job_.nLast = 30;
  const std::string failed = kv::LoadString(kIdsPrintJobFailed);
  ASSERT_FALSE(failed.empty());

  // A sheet that fails silently: the job's own report.
  recorder_->during = [](const SheetCall& call) { return call.sheet != 1; };
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_EQ(recorder_->calls.size(), 2u);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{failed});

  // A sheet that told the user why: that message alone.
  messages_.Clear();
  recorder_->during = [](const SheetCall&) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  };
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kv::LoadString(kIdsPaperNotSupported)});

  // Missing parts of the job: nothing started, nothing shown.
  messages_.Clear();
  _tPRINT_INFO empty;
  EXPECT_FALSE(manager_.Print(&empty));
  EXPECT_FALSE(manager_.Print(nullptr));
  // A paper format without positions fails instead of dividing by zero.
  paper_.m_nRows = 0;
  EXPECT_FALSE(manager_.Print(&job_));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{failed});
}

// Pictures made for the job (here one made and dropped while a sheet prints) are not kept
// by the program as spare blocks once the job is done.
TEST_F(PrintJobTest, TheJobsPicturesAreNotKeptAfterwards) {
  kv::ReleaseSparePictureBlocks();
  recorder_->during = [](const SheetCall&) {
    return CPictureInfo::CreateFilled(CSize(1200, 900), RGB(40, 150, 90), 24) != nullptr;
  };
  ASSERT_TRUE(manager_.Print(&job_));
  EXPECT_FALSE(recorder_->calls.empty());
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
}

TEST(PrintJob, WithoutCardPrintingAJobFails) {
  kv::MessageRecorder messages;
  TestCategory category(1, false);
  CXmlProject project(&category);
  project.GetPage(0)->GetSheet(0)->SetBackgroundColor(RGB(1, 2, 3));
  CPrinterPageType paper;
  paper.m_nRows = paper.m_nColumns = 1;
  CPrinterPDF target;
  ASSERT_TRUE(target.Initialize(""));
  _tPRINT_INFO job;
  job.pPrinter = &target;
  job.pPageType = &paper;
  job.pSheet = project.GetPage(0);
  CPrintManager manager;
  EXPECT_FALSE(manager.Print(&job));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kv::LoadString(kIdsPrintJobFailed)});
}

}  // namespace
