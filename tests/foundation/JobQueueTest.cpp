/*
 * Runs jobs on real worker threads and observes them from the test thread. Test jobs report to a
 * shared Journal, while events used as gates hold workers busy until a test has set up the
 * situation it wants; WaitUntil polls for that state. The Journal is declared ahead of the queue
 * so that it outlives the jobs that refer to it. Several tests put the queue in an inner block,
 * because its destructor stops and joins the workers and the final checks need that to have
 * happened. Later tests cover downloads, work handed to the user-interface thread, and the search
 * sequence, which needs no queue.
 */
#include "foundation/JobQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ui/UiThread.h"
#include "platform/ui/WindowCore.h"
#include "tests/foundation/LocalHttpServer.h"

namespace {

// Spins (without sleeping) until the condition holds; false after ten seconds.
bool WaitUntil(const std::function<bool()>& condition) {
  // The steady clock keeps the limit independent of changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// What the jobs of one test share.
struct Journal {
  // Guards only order; the counters are atomic, so tests can poll them without the lock.
  std::mutex lock;
  std::vector<std::string> order;
  std::atomic<int> running{0};
  std::atomic<int> mostRunning{0};
  std::atomic<int> finished{0};
  std::atomic<int> deleted{0};

  void Record(const std::string& label) {
    std::lock_guard g(lock);
    order.push_back(label);
  }
  // Returns a copy made under the lock, so the caller can inspect it while workers go on
  // recording.
  std::vector<std::string> Order() {
    std::lock_guard g(lock);
    return order;
  }
};

// Records its start, optionally blocks on a gate, then counts itself finished. Its destructor
// counts deletions, which shows whether the queue disposed of it. A null gate means it runs
// straight through.
class TestJob : public CJob {
 public:
  TestJob(Journal& journal, std::string label, kv::Event* gate = nullptr)
      : journal_(journal), label_(std::move(label)), gate_(gate) {}
  ~TestJob() override { ++journal_.deleted; }
  void Execute() override {
    thread = std::this_thread::get_id();
    int now = ++journal_.running;
    int most = journal_.mostRunning;
    // Raises the peak without a lock. A failed exchange reloads most, so if now is 2 and another
    // thread has just stored 3, the loop sees 3 and stops instead of lowering the peak.
    while (now > most && !journal_.mostRunning.compare_exchange_weak(most, now)) {
    }
    // Recorded ahead of the gate, so the journal shows the order in which jobs start, not the
    // order in which they end.
    journal_.Record(label_);
    if (gate_) gate_->Wait();
    // Lowered before finished is raised, so a test that sees n jobs finished knows that they no
    // longer count as running.
    --journal_.running;
    ++journal_.finished;
  }
  // Not atomic: read it only once the queue has ended and its workers are joined.
  std::thread::id thread;

 private:
  Journal& journal_;
  std::string label_;
  kv::Event* gate_;
};

TEST(JobQueue, PrioritiesRunHighestFirstAndInOrderAmongEquals) {
  Journal journal;
  kv::Event holdA, holdB;
  {
    CMThreadedJobQMgr queue;
    queue.AddJob(new TestJob(journal, "A", &holdA));
    queue.AddJob(new TestJob(journal, "B", &holdB));
    // Without this wait a later job could start at once on a free worker and escape the sorting by
    // priority.
    ASSERT_TRUE(WaitUntil([&] { return journal.running == 2; }));
    // Both workers are busy; these wait in the queue.
    for (auto [label, priority] : {std::pair{"5a", 5}, {"7", 7}, {"5b", 5}, {"9", 9}}) {
      auto* job = new TestJob(journal, label);
      job->SetPriority(priority);
      queue.AddJob(job);
    }
    // One worker comes free and takes the waiting jobs one after the other.
    holdB.Set();
    // Five are B and the four waiting jobs. A is still held, so a single worker ran all four,
    // which makes their order predictable.
    ASSERT_TRUE(WaitUntil([&] { return journal.finished == 5; }));
    holdA.Set();
    ASSERT_TRUE(WaitUntil([&] { return journal.finished == 6; }));
    // Workers stay after their jobs are done.
    EXPECT_EQ(queue.GetExecuterCount(), 2);
  }
  std::vector<std::string> expected{"A", "B", "9", "7", "5a", "5b"};
  auto order = journal.Order();
  // A and B start in either order.
  if (order.size() >= 2 && order[0] == "B") std::swap(order[0], order[1]);
  EXPECT_EQ(order, expected);
  // Checked after the queue's block, since a job counts itself finished before it is deleted.
  EXPECT_EQ(journal.deleted, 6);
}

TEST(JobQueue, NeverMoreWorkersThanTheMaximum) {
  Journal journal;
  kv::Event gate;
  CMThreadedJobQMgr queue;
  EXPECT_EQ(queue.GetMaxExecuters(), 2);
  for (int i = 0; i < 5; ++i) queue.AddJob(new TestJob(journal, "j", &gate));
  ASSERT_TRUE(WaitUntil([&] { return journal.running == 2; }));
  EXPECT_EQ(queue.GetExecuterCount(), 2);
  // One Set releases all five jobs, including the three that reach the gate later, so the event
  // stays signalled.
  gate.Set();
  ASSERT_TRUE(WaitUntil([&] { return journal.finished == 5; }));
  // The recorded peak also catches a third job that ran only briefly, which polling could miss.
  EXPECT_EQ(journal.mostRunning, 2);
  EXPECT_EQ(queue.GetExecuterCount(), 2);
}

TEST(JobQueue, MaximumTakesTwoToTen) {
  Journal journal;
  kv::Event gate;
  CMThreadedJobQMgr queue;
  queue.SetMaxExecuters(1);
  EXPECT_EQ(queue.GetMaxExecuters(), 2);
  // A value out of range is ignored, not clamped; clamping would give 10 here.
  queue.SetMaxExecuters(11);
  EXPECT_EQ(queue.GetMaxExecuters(), 2);
  queue.SetMaxExecuters(10);
  EXPECT_EQ(queue.GetMaxExecuters(), 10);
  // Two more jobs than workers, so the limit is what holds the count at ten.
  for (int i = 0; i < 12; ++i) queue.AddJob(new TestJob(journal, "j", &gate));
  ASSERT_TRUE(WaitUntil([&] { return journal.running == 10; }));
  EXPECT_EQ(queue.GetExecuterCount(), 10);
  gate.Set();
  ASSERT_TRUE(WaitUntil([&] { return journal.finished == 12; }));
  EXPECT_EQ(journal.mostRunning, 10);
}

TEST(JobQueue, LoweredMaximumRetiresWorkers) {
  Journal journal;
  kv::Event first, second;
  CMThreadedJobQMgr queue;
  queue.SetMaxExecuters(4);
  for (int i = 0; i < 4; ++i) queue.AddJob(new TestJob(journal, "j", &first));
  ASSERT_TRUE(WaitUntil([&] { return journal.running == 4; }));
  // Set while all four are busy. Running jobs are not interrupted; the surplus workers leave after
  // their current job.
  queue.SetMaxExecuters(2);
  first.Set();
  // The worker count is polled as well, because a worker retires only after its job has raised
  // finished.
  ASSERT_TRUE(WaitUntil([&] { return journal.finished == 4 && queue.GetExecuterCount() == 2; }))
      << journal.finished << " " << queue.GetExecuterCount();
  // The first round left the peak at 4. All four jobs have finished, so nothing else is updating
  // it.
  journal.mostRunning = 0;
  // Needs a gate of its own, because the first one stays signalled and would hold nobody.
  for (int i = 0; i < 4; ++i) queue.AddJob(new TestJob(journal, "k", &second));
  ASSERT_TRUE(WaitUntil([&] { return journal.running == 2; }));
  second.Set();
  ASSERT_TRUE(WaitUntil([&] { return journal.finished == 8; }));
  EXPECT_EQ(journal.mostRunning, 2);
  EXPECT_EQ(queue.GetExecuterCount(), 2);
}

TEST(JobQueue, JobsRunOnWorkerThreadsAfterAddJobReturned) {
  Journal journal;
  kv::Event gate;
  auto* job = new TestJob(journal, "j", &gate);
  // Needed because the test polls the job and reads it after the queue has gone.
  job->SetAutoDelete(false);
  {
    CMThreadedJobQMgr queue;
    queue.AddJob(job);
    // Were the job run inside AddJob, it would still wait for this gate.
    gate.Set();
    ASSERT_TRUE(WaitUntil([&] { return job->IsFinished(); }));
  }
  EXPECT_NE(job->thread, std::this_thread::get_id());
  EXPECT_TRUE(job->IsStarted());
  EXPECT_EQ(journal.deleted, 0);  // auto-delete off: the creator keeps it
  delete job;
  EXPECT_EQ(journal.deleted, 1);
}

TEST(JobQueue, JobIdsCountUp) {
  Journal journal;
  // Never queued: ids are given at construction. The two are consecutive because no other job is
  // created in between.
  TestJob a(journal, "a"), b(journal, "b");
  EXPECT_GE(a.GetId(), 1u);
  EXPECT_EQ(b.GetId(), a.GetId() + 1);
  EXPECT_EQ(a.GetPriority(), 5);
  EXPECT_TRUE(a.IsAutoDelete());
  EXPECT_FALSE(a.IsStarted() || a.IsFinished());
}

// Waits for its stop event, as long jobs do.
class StoppableJob : public CJob {
 public:
  explicit StoppableJob(Journal& journal) : journal_(journal) {}
  ~StoppableJob() override { ++journal_.deleted; }
  void Execute() override {
    ++journal_.running;
    // Nothing but the stop event ends this job. It does not raise finished, so tests watch running
    // and deleted instead.
    StopEvent().Wait();
    --journal_.running;
  }

 private:
  Journal& journal_;
};

TEST(JobQueue, CancelledJobCountsAsFinishedAndFreesItsWorker) {
  Journal journal;
  CMThreadedJobQMgr queue;
  auto* job = new StoppableJob(journal);
  job->SetAutoDelete(false);
  queue.AddJob(job);
  ASSERT_TRUE(WaitUntil([&] { return journal.running == 1; }));
  ASSERT_NE(queue.FindExecuterForJob(job), nullptr);
  // Returns only after the job has ended, so the checks below need no waiting.
  queue.CancelJob(job);
  EXPECT_TRUE(job->IsFinished());
  EXPECT_EQ(queue.FindExecuterForJob(job), nullptr);
  // A cancelled job takes its worker with it, whereas a worker whose job ends normally stays in
  // the count.
  EXPECT_EQ(queue.GetExecuterCount(), 0);

  // A job still waiting in the queue is not found.
  kv::Event gate;
  auto* busy1 = new TestJob(journal, "1", &gate);
  auto* busy2 = new TestJob(journal, "2", &gate);
  auto* waiting = new TestJob(journal, "w");
  queue.AddJob(busy1);
  queue.AddJob(busy2);
  ASSERT_TRUE(WaitUntil([&] { return journal.running == 2; }));
  queue.AddJob(waiting);
  // Has no effect on a queued job: it still runs once a worker is free, which is why three jobs
  // finish below.
  queue.CancelJob(waiting);
  gate.Set();
  ASSERT_TRUE(WaitUntil([&] { return journal.finished == 3; }));
  delete job;
}

// A window that answers WM_USER + 7 with three times its wParam, on the thread that runs it.
class TriplingWnd : public CWnd {
 public:
  std::atomic<bool> ranOnUiThread{false};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_USER + 7) return CWnd::WindowProc(message, wParam, lParam);
    ranOnUiThread = kv::IsUiThread();
    return LRESULT(wParam * 3);
  }
};

// SendMessage blocks the worker until the window has answered. The started event is set just
// before it, so the test can begin waiting for the worker while the send is under way or about to
// start.
class SendingJob : public CJob {
 public:
  explicit SendingJob(const CWnd& target) : target_(target) {}
  void Execute() override {
    started.Set();
    result = target_.SendMessage(WM_USER + 7, 14, 0);
  }
  kv::Event started;
  // Starts at -1 so that a send which never completed cannot be taken for the expected answer, 14
  // * 3 = 42.
  std::atomic<LRESULT> result{-1};

 private:
  const CWnd& target_;
};

// The user-interface thread cancels (and so waits for) a job that sends to one of its
// windows: it answers the send while it waits, on its own thread. A watchdog turns a
// deadlock into a failure by giving up the senders.
TEST(JobQueue, AJobSendingToAWindowWhileTheUserInterfaceThreadWaitsForItIsAnswered) {
  kv::EnsureUiApplication();
  TriplingWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "Ziel", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
  kv::Event finished;
  std::thread watchdog([&] {
    if (!finished.WaitFor(std::chrono::seconds(60))) kv::ui::SetServingOtherThreads(false);
  });
  // The first round waits for the job in CancelJob, the second in the queue's destructor.
  for (const bool shutDown : {false, true}) {
    SCOPED_TRACE(shutDown);
    // Lives on the stack outside the queue's block, so it outlasts the worker; auto-delete must be
    // off because it was not allocated with new.
    SendingJob job(window);
    job.SetAutoDelete(false);
    {
      CMThreadedJobQMgr queue;
      queue.AddJob(&job);
      ASSERT_TRUE(job.started.WaitFor(std::chrono::seconds(20)));
      // Cancelling joins the worker; so does the queue's end.
      if (!shutDown) queue.CancelJob(&job);
    }
    EXPECT_EQ(job.result.load(), 42);
    // Reads and resets the flag, so the second round has to prove the thread again.
    EXPECT_TRUE(window.ranOnUiThread.exchange(false));
  }
  // Ends the watchdog's wait at once. It must be joined before it goes out of scope, since
  // destroying a joinable std::thread terminates the program.
  finished.Set();
  watchdog.join();
  // Restores the setting for later tests in case the watchdog had switched it off.
  kv::ui::SetServingOtherThreads(true);
  window.DestroyWindow();
}

TEST(JobQueue, ShutDownDropsWaitingJobsAndStopsRunningOnes) {
  Journal journal;
  {
    CMThreadedJobQMgr queue;
    queue.AddJob(new StoppableJob(journal));
    queue.AddJob(new StoppableJob(journal));
    ASSERT_TRUE(WaitUntil([&] { return journal.running == 2; }));
    // Both workers are occupied by jobs that end only when stopped, so this one is still waiting
    // when the queue ends.
    queue.AddJob(new TestJob(journal, "never"));
    EXPECT_EQ(CMThreadedJobQMgr::Instance(), &queue);
  }
  EXPECT_EQ(CMThreadedJobQMgr::Instance(), nullptr);
  EXPECT_EQ(journal.running, 0);
  EXPECT_TRUE(journal.Order().empty());
  // Two stopped jobs and the one that never ran: the queue deletes waiting jobs as well.
  EXPECT_EQ(journal.deleted, 3);
}

TEST(JobQueue, DownloadJobRequestsTheUrlFromTheServer) {
  kv::test::LocalHttpServer server;
  server.Respond("/update.xml", 200, "OK", {}, "<update/>");
  {
    CMThreadedJobQMgr queue;
    queue.AddJob(new CJobHTTPDownload("Kolvane Update", server.Url("/update.xml")));
    // Only the arrival of the request matters, so the queue may end before the download is
    // complete.
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
  }
  std::string request = server.Requests().at(0);
  // Searching backwards from position 0 can match only there, which makes this a test for the
  // start of the text.
  EXPECT_EQ(request.rfind("GET /update.xml HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(request.find("User-Agent: Kolvane Update\r\n"), std::string::npos);
  EXPECT_NE(request.find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST(JobQueue, ShutDownStopsARunningDownload) {
  kv::test::LocalHttpServer server;
  server.Hang("/never");
  {
    CMThreadedJobQMgr queue;
    queue.AddJob(new CJobHTTPDownload("s", server.Url("/never")));
    // Makes sure the download is in progress, not merely queued, when the queue ends.
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
  }  // returns without waiting for the 7.5-second time-out
  SUCCEED();
}

struct PreviewTarget : CJobReadTplPrev::Target {
  void FillPreviews(CMainWnd* mainWindow, CObject* source, int value, bool flag) override {
    calls.push_back({mainWindow, source, value, flag, std::this_thread::get_id()});
  }
  struct Call {
    CMainWnd* mainWindow;
    CObject* source;
    int value;
    bool flag;
    std::thread::id thread;
  };
  std::vector<Call> calls;
};

TEST(JobQueue, PreviewJobHandsTheViewWorkToTheUserInterfaceThread) {
  std::mutex lock;
  std::vector<kv::UiCall> posted;
  // Stores the calls instead of running them, so the test decides when and on which thread they
  // run. The lock is needed because workers call this.
  auto old = kv::SetUiCallDispatcher([&](kv::UiCall call) {
    std::lock_guard g(lock);
    posted.push_back(std::move(call));
  });
  PreviewTarget target;
  // Made-up addresses: the test only compares them, to see that the job passes them on unchanged.
  auto* mainWindow = reinterpret_cast<CMainWnd*>(0x1000);
  auto* source = reinterpret_cast<CObject*>(0x2000);
  auto* job = new CJobReadTplPrev;
  job->SetAutoDelete(false);
  job->SetTarget(&target);
  job->SetMainWindow(mainWindow);
  job->SetSource(source);
  job->SetValue(3);
  job->SetFlag(true);
  auto* idle = new CJobReadTplPrev;  // without a target it does nothing
  {
    CMThreadedJobQMgr queue;
    queue.AddJob(job);
    queue.AddJob(idle);
    ASSERT_TRUE(WaitUntil([&] { return job->IsFinished(); }));
  }
  // Done after the queue has ended, when no worker can still call the lambda, which refers to
  // local variables.
  kv::SetUiCallDispatcher(old);
  EXPECT_TRUE(target.calls.empty());
  // Exactly one call: the job without a target posted none.
  ASSERT_EQ(posted.size(), 1u);
  // Runs the stored call on the test thread, and only now is the target filled. The job is deleted
  // after this.
  posted[0]();
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].mainWindow, mainWindow);
  EXPECT_EQ(target.calls[0].source, source);
  EXPECT_EQ(target.calls[0].value, 3);
  EXPECT_TRUE(target.calls[0].flag);
  EXPECT_EQ(target.calls[0].thread, std::this_thread::get_id());
  delete job;
}

// Logs each call in order, so a whole search can be compared as a list. An empty selected stands
// for no category chosen; data is then left untouched and the result is false.
struct SearchDialog : CJobPrjSearch::Dialog {
  explicit SearchDialog(std::optional<intptr_t> selected) : selected(selected) {}
  void SetStartButtonText(const std::string& text) override { log.push_back("button:" + text); }
  std::string GetSearchText() override { return "Hochzeit"; }
  bool GetSelectedCategoryData(intptr_t& data) override {
    if (selected) data = *selected;
    return selected.has_value();
  }
  void ResetResults() override { log.push_back("reset"); }
  void SearchProjectTypeCategories(const std::vector<std::string>& words, bool blank) override {
    log.push_back(std::string(blank ? "blank:" : "design:") + words.at(0));
  }
  void SearchCategory(const std::vector<std::string>& words, intptr_t data) override {
    log.push_back("category" + std::to_string(data) + ":" + words.at(0));
  }
  std::optional<intptr_t> selected;
  std::vector<std::string> log;
};

TEST(JobQueue, ProjectSearchSteps) {
  // Category data 0 searches the project types, blank ones first and then designs; another value
  // searches just that category. With no selection the earlier results are not reset, yet the
  // button text still changes and is changed back.
  struct Case {
    std::optional<intptr_t> selected;
    std::vector<std::string> log;
  } cases[] = {
      {0, {"button:Suche anhalten", "reset", "blank:Hochzeit", "design:Hochzeit", "button:Suche starten"}},
      {42, {"button:Suche anhalten", "reset", "category42:Hochzeit", "button:Suche starten"}},
      {std::nullopt, {"button:Suche anhalten", "button:Suche starten"}},
  };
  for (const Case& c : cases) {
    SearchDialog dialog(c.selected);
    // Called directly on the test thread, so the log needs no lock and its order is fixed.
    CJobPrjSearch::RunSearch(dialog);
    EXPECT_EQ(dialog.log, c.log);
  }
}

}  // namespace
