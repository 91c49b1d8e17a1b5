#include "foundation/JobQueue.h"

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>

#include "foundation/HttpDownload.h"
#include "platform/ui/UiThread.h"

namespace {

std::atomic<uint32_t> g_nextJobId{1};
std::atomic<CMThreadedJobQMgr*> g_jobQueue{nullptr};

// The manager thread lets jobs gather this long before it hands them out.
constexpr std::chrono::milliseconds kGatherWait{100};

}  // namespace

// ---------------------------------------------------------------------------------------
// CJob

CJob::CJob() : id_(g_nextJobId.fetch_add(1)) {}

CJob::~CJob() = default;

// ---------------------------------------------------------------------------------------
// CJobExecuter

CJobExecuter::CJobExecuter(CMThreadedJobQMgr* manager) : manager_(manager) {
  thread_ = std::thread(&CJobExecuter::ThreadProc, this);
}

CJobExecuter::~CJobExecuter() {
  Stop();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      Join();
  }
}

void CJobExecuter::Join() {
  // A job may be sending to a window and waiting for the answer: the user-interface
  // thread answers while it waits.
  kv::ServeSentMessagesUntil([this] { return ended_.load(); });
  thread_.join();
}

void CJobExecuter::RunJob(CJob* job) {
  {
    std::lock_guard g(lock_);
    handed_ = job;
  }
  wake_.notify_one();
}

void CJobExecuter::Stop() {
  {
    std::lock_guard g(lock_);
    state_ = kEnding;
  }
  wake_.notify_one();
}

void CJobExecuter::Cancel() {
  {
    std::lock_guard g(lock_);
    // The job cannot end and be deleted while the lock is held.
    if (current_) current_->StopEvent().Set();
    state_ = kEnding;
  }
  wake_.notify_one();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) Join();
}

const CJob* CJobExecuter::GetJob() const {
  std::lock_guard g(lock_);
  return current_ ? current_ : handed_;
}

void CJobExecuter::ThreadProc() {
  int32_t expected = kCreated;
  state_.compare_exchange_strong(expected, kRunning);
  for (;;) {
    CJob* job = nullptr;
    {
      // A job handed over before the worker got here is not lost: the predicate sees it.
      std::unique_lock l(lock_);
      wake_.wait(l, [&] { return handed_ != nullptr || state_ == kEnding; });
      if (!handed_) break;
      job = current_ = handed_;
      handed_ = nullptr;
    }
    job->SetStarted(true);
    job->Execute();
    job->SetFinished(true);
    bool autoDelete = job->IsAutoDelete();
    {
      std::lock_guard g(lock_);
      current_ = nullptr;
    }
    if (autoDelete) delete job;

    std::unique_lock m(manager_->lock_);
    if (!managed_ || state_ == kEnding) break;
    if (manager_->count_ > manager_->maximum_) {
      // The maximum was lowered: this worker retires, and stops counting at once so
      // that workers finishing beside it see the new count.
      state_ = kEnding;
      manager_->UnlinkExecuter(this);
      managed_ = false;
      manager_->retired_.push_back(this);
      break;
    }
    manager_->PushIdleExecuter(this);
    m.unlock();
    manager_->Wake();
  }

  // The thread ends. A worker still in the manager's lists leaves them and waits to be
  // joined and deleted by the manager thread; any other worker is joined by whoever
  // took it out.
  {
    std::lock_guard m(manager_->lock_);
    if (managed_) {
      manager_->UnlinkExecuter(this);
      managed_ = false;
      manager_->retired_.push_back(this);
    }
  }
  ended_ = true;
}

// ---------------------------------------------------------------------------------------
// CMThreadedJobQMgr

CMThreadedJobQMgr::CMThreadedJobQMgr() {
  g_jobQueue = this;
  thread_ = std::thread(&CMThreadedJobQMgr::JobQueueThreadProc, this);
}

CMThreadedJobQMgr::~CMThreadedJobQMgr() {
  std::vector<CJobExecuter*> workers;
  {
    std::lock_guard g(lock_);
    shuttingDown_ = true;
    // Waiting jobs are dropped without running; the queue owns those that delete
    // themselves, their creators keep the others.
    for (CJob* job : queue_)
      if (job->IsAutoDelete()) delete job;
    queue_.clear();
    workers.swap(workers_);
    workers.insert(workers.end(), retired_.begin(), retired_.end());
    retired_.clear();
    idle_.clear();
    count_ = 0;
    for (CJobExecuter* w : workers) w->managed_ = false;
  }
  {
    std::lock_guard g(wakeLock_);
    stop_ = true;
  }
  wakeSignal_.notify_all();
  if (thread_.joinable()) thread_.join();
  // A running job is asked to stop and then waited for; it is never deleted under its
  // worker.
  for (CJobExecuter* w : workers) w->Cancel();
  for (CJobExecuter* w : workers) delete w;
  CMThreadedJobQMgr* self = this;
  g_jobQueue.compare_exchange_strong(self, nullptr);
}

CMThreadedJobQMgr* CMThreadedJobQMgr::Instance() { return g_jobQueue; }

void CMThreadedJobQMgr::AddJob(CJob* job) {
  if (!job) return;
  std::lock_guard g(lock_);
  if (shuttingDown_) {
    if (job->IsAutoDelete()) delete job;
    return;
  }
  int32_t priority = job->GetPriority();
  auto it = std::find_if(queue_.begin(), queue_.end(),
                         [&](const CJob* queued) { return queued->GetPriority() < priority; });
  queue_.insert(it, job);
  Wake();
}

void CMThreadedJobQMgr::SetMaxExecuters(int32_t count) {
  {
    std::lock_guard g(lock_);
    if (count >= kMinExecuters && count <= kMaxExecuters) maximum_ = count;
  }
  Wake();
}

void CMThreadedJobQMgr::Resume() {
  {
    std::lock_guard g(lock_);
    paused_ = false;
  }
  Wake();
}

void CMThreadedJobQMgr::CancelJob(CJob* job) {
  CJobExecuter* worker = nullptr;
  {
    std::lock_guard g(lock_);
    worker = FindExecuterForJob(job);
    if (!worker) return;
    // A job cancelled from inside itself only gets the request; its worker goes on.
    if (worker->GetThreadId() == std::this_thread::get_id()) {
      job->StopEvent().Set();
      return;
    }
    UnlinkExecuter(worker);
    worker->managed_ = false;
  }
  // The worker no longer counts toward the maximum, so a waiting job may start at once.
  Wake();
  worker->Cancel();
  delete worker;
}

CJobExecuter* CMThreadedJobQMgr::GetExecuter() {
  std::lock_guard g(lock_);
  while (!idle_.empty()) {
    CJobExecuter* worker = idle_.back();
    idle_.pop_back();
    if (count_ <= maximum_) return worker;
    // More workers than now allowed: this one retires instead of taking the job.
    UnlinkExecuter(worker);
    worker->managed_ = false;
    worker->Stop();
    retired_.push_back(worker);
  }
  if (count_ >= maximum_ || shuttingDown_) return nullptr;
  auto* worker = new CJobExecuter(this);
  RegisterExecuter(worker);
  ++count_;
  return worker;
}

void CMThreadedJobQMgr::PushIdleExecuter(CJobExecuter* worker) {
  std::lock_guard g(lock_);
  idle_.push_back(worker);
}

void CMThreadedJobQMgr::RegisterExecuter(CJobExecuter* worker) {
  std::lock_guard g(lock_);
  workers_.push_back(worker);
}

void CMThreadedJobQMgr::RemoveExecuter(CJobExecuter* worker) {
  if (!worker) return;
  {
    std::lock_guard g(lock_);
    UnlinkExecuter(worker);
    worker->managed_ = false;
    retired_.erase(std::remove(retired_.begin(), retired_.end(), worker), retired_.end());
  }
  delete worker;
}

void CMThreadedJobQMgr::ReapRetiredExecuters() {
  std::vector<CJobExecuter*> ended;
  {
    std::lock_guard g(lock_);
    ended.swap(retired_);
  }
  // Joined outside the lock: a retiring thread takes it once more on its way out.
  for (CJobExecuter* worker : ended) delete worker;
}

bool CMThreadedJobQMgr::UnlinkExecuter(CJobExecuter* worker) {
  idle_.erase(std::remove(idle_.begin(), idle_.end(), worker), idle_.end());
  auto it = std::find(workers_.begin(), workers_.end(), worker);
  if (it == workers_.end()) return false;
  workers_.erase(it);
  --count_;
  return true;
}

CJobExecuter* CMThreadedJobQMgr::FindExecuterForJob(const CJob* job) {
  if (!job) return nullptr;
  std::lock_guard g(lock_);
  for (CJobExecuter* worker : workers_)
    if (worker->GetJob() == job) return worker;
  return nullptr;
}

int32_t CMThreadedJobQMgr::GetMaxExecuters() const {
  std::lock_guard g(lock_);
  return maximum_;
}

int32_t CMThreadedJobQMgr::GetExecuterCount() const {
  std::lock_guard g(lock_);
  return count_;
}

void CMThreadedJobQMgr::Synchronize() { std::lock_guard g(lock_); }

void CMThreadedJobQMgr::Wake() {
  {
    std::lock_guard g(wakeLock_);
    woken_ = true;
  }
  wakeSignal_.notify_all();
}

void CMThreadedJobQMgr::HandOutJobs() {
  for (;;) {
    std::lock_guard g(lock_);
    if (paused_ || queue_.empty() || shuttingDown_) return;
    CJobExecuter* worker = GetExecuter();
    if (!worker) return;
    CJob* job = queue_.front();
    queue_.pop_front();
    worker->RunJob(job);
  }
}

void CMThreadedJobQMgr::JobQueueThreadProc() {
  for (;;) {
    {
      std::unique_lock l(wakeLock_);
      if (wakeSignal_.wait_for(l, kGatherWait, [&] { return stop_; })) return;
    }
    ReapRetiredExecuters();
    HandOutJobs();
    // A wake-up that came while handing out is not lost: the flag is still set and the
    // loop goes round again at once.
    std::unique_lock l(wakeLock_);
    wakeSignal_.wait(l, [&] { return stop_ || woken_; });
    if (stop_) return;
    woken_ = false;
  }
}

// ---------------------------------------------------------------------------------------
// Job kinds

CJobHTTPDownload::CJobHTTPDownload(std::string sessionName, std::string url)
    : sessionName_(std::move(sessionName)), url_(std::move(url)) {}

void CJobHTTPDownload::Execute() {
  CPageGrabber grabber;
  grabber.SetTimeout(kTimeoutMs);
  grabber.SetReload(true);
  grabber.SetStopEvent(&StopEvent());
  std::string text;
  grabber.GetPage(url_, text, sessionName_, nullptr);
}

void CJobReadTplPrev::Execute() {
  // The XML parser's global set-up must be done before threads use it.
  static std::once_flag parserReady;
  std::call_once(parserReady, [] { xmlInitParser(); });
  if (!target_) return;
  Target* target = target_;
  CMainWnd* mainWindow = mainWindow_;
  CObject* source = source_;
  int value = value_;
  bool flag = flag_;
  kv::PostToUiThread([=] { target->FillPreviews(mainWindow, source, value, flag); });
}

void CJobPrjSearch::Execute() {
  if (!dialog_) return;
  Dialog* dialog = dialog_;
  kv::PostToUiThread([dialog] { RunSearch(*dialog); });
}

void CJobPrjSearch::RunSearch(Dialog& dialog) {
  dialog.SetStartButtonText("Suche anhalten");
  std::vector<std::string> words{dialog.GetSearchText()};
  intptr_t itemData = 0;
  if (dialog.GetSelectedCategoryData(itemData)) {
    dialog.ResetResults();
    if (itemData < 1) {
      // The entry for all categories.
      dialog.SearchProjectTypeCategories(words, true);
      dialog.SearchProjectTypeCategories(words, false);
    } else {
      dialog.SearchCategory(words, itemData);
    }
  }
  dialog.SetStartButtonText("Suche starten");
}
