// The window shown while a work runs on a worker thread: "Abbrechen" asks the work to
// stop, and the window goes on answering until the work has returned; the user-interface
// thread never waits for the work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/WorkerProgressDlg.h"

namespace {

using kv::test::UiFixture;
using namespace kv::uitest;

const DialogTemplate kTemplate = WorkerProgressTemplate("Titel-Liste", "Die MP3 Dateien werden gelesen ...");

class WorkerProgressDlgTest : public UiFixture {};

TEST_F(WorkerProgressDlgTest, AbbrechenReturnsAtOnceAndTheWindowClosesWhenTheWorkHasReturned) {
  std::atomic<bool> started{false}, release{false}, cancelSeen{false};
  // A work that looks at the flag only late (a slow file): it returns once the test lets it.
  CWorkerProgressDlg dialog(&kTemplate, nullptr, [&](const std::atomic<bool>& cancel) {
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelSeen = cancel.load();
  });
  bool buttonOff = false;
  WhenModal([&] {
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    CWnd* progress = CWnd::GetActiveWindow();
    ASSERT_NE(progress, nullptr);
    CWnd* button = progress->GetDlgItem(IDCANCEL);
    progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(button->m_hWnd));
    // Back here while the work still runs: the click did not wait for it.
    buttonOff = !button->IsWindowEnabled();
    release = true;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(buttonOff);
  EXPECT_TRUE(cancelSeen);

  CWorkerProgressDlg finished(&kTemplate, nullptr, [](const std::atomic<bool>&) {});
  EXPECT_EQ(finished.DoModal(), IDOK);
}

// A preparation runs on this thread once the window shows, before the work; one that
// answers false keeps the work from running.
TEST_F(WorkerProgressDlgTest, APreparationRunsOnThisThreadWithTheWindowShownBeforeTheWork) {
  struct Case {
    const char* name;
    bool prepares;
    intptr_t result;
  };
  for (const Case& c : {Case{"prepared", true, IDOK}, Case{"refused", false, IDCANCEL}}) {
    bool preparedShown = false, preparedHere = false;
    std::atomic<bool> worked{false}, workAfterPreparation{false};
    bool prepared = false;
    CWorkerProgressDlg dialog(&kTemplate, nullptr, [&](const std::atomic<bool>&) {
      worked = true;
      workAfterPreparation = prepared;
    });
    const std::thread::id here = std::this_thread::get_id();
    dialog.SetPreparation([&](const std::atomic<bool>&) {
      preparedHere = std::this_thread::get_id() == here;
      preparedShown = dialog.IsWindowVisible() != FALSE;
      prepared = true;
      return c.prepares;
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    EXPECT_TRUE(prepared) << c.name;
    EXPECT_TRUE(preparedHere) << c.name;
    EXPECT_TRUE(preparedShown) << c.name;
    EXPECT_EQ(worked.load(), c.result == IDOK) << c.name;
    if (worked) EXPECT_TRUE(workAfterPreparation) << c.name;
  }
}

}  // namespace
