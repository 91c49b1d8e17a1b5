#pragma once
// The background job queue: jobs wait ordered by priority (first in, first out among
// equal priorities) and run on a few worker threads so that the user interface never
// waits for them. Jobs that have results for windows hand them to the user-interface
// thread as queued calls; no job touches a window itself.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Event.h"

class CJob {
 public:
  CJob();
  virtual ~CJob();
  CJob(const CJob&) = delete;
  CJob& operator=(const CJob&) = delete;

  virtual void Execute() = 0;

  uint32_t GetId() const { return id_; }
  void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }
  bool IsAutoDelete() const { return autoDelete_; }
  // Takes effect for a later CMThreadedJobQMgr::AddJob only.
  void SetPriority(int32_t priority) { priority_ = priority; }
  int32_t GetPriority() const { return priority_; }
  void SetStarted(bool started) { started_ = started; }
  bool IsStarted() const { return started_; }
  void SetFinished(bool finished) { finished_ = finished; }
  bool IsFinished() const { return finished_; }

  // Set when the job is cancelled or the queue shuts down while it runs; a long job
  // watches it and returns early.
  kv::Event& StopEvent() { return stop_; }
  bool IsStopRequested() const { return stop_.IsSet(); }

 private:
  const uint32_t id_;
  std::atomic<bool> autoDelete_{true};
  std::atomic<bool> finished_{false};
  std::atomic<int32_t> priority_{5};
  std::atomic<bool> started_{false};
  kv::Event stop_;
};

class CMThreadedJobQMgr;

// One worker thread. It runs the jobs the manager hands to it, one after the other.
class CJobExecuter {
 public:
  enum State : int32_t { kCreated = 0, kRunning = 1, kEnding = -1 };

  explicit CJobExecuter(CMThreadedJobQMgr* manager);
  // Asks the thread to end after its current job and waits for it (unless called on the
  // worker's own thread, which then ends by itself).
  virtual ~CJobExecuter();
  CJobExecuter(const CJobExecuter&) = delete;
  CJobExecuter& operator=(const CJobExecuter&) = delete;

  // Hands a job to this idle worker and wakes its thread.
  void RunJob(CJob* job);
  // The thread ends after its current job.
  void Stop();
  // Asks the current job to stop and waits until the thread has ended.
  void Cancel();

  // The job handed over and not yet finished; null when none. Compare only: the job may
  // end at any moment.
  const CJob* GetJob() const;
  int32_t GetState() const { return state_; }
  std::thread::id GetThreadId() const { return thread_.get_id(); }

 private:
  friend class CMThreadedJobQMgr;
  void ThreadProc();
  // Waits for the thread to end; another thread's join.
  void Join();

  CMThreadedJobQMgr* const manager_;
  mutable std::mutex lock_;  // guards handed_ and current_
  std::condition_variable wake_;
  CJob* handed_ = nullptr;
  CJob* current_ = nullptr;
  std::atomic<int32_t> state_{kCreated};
  std::atomic<bool> ended_{false};  // the thread has left its loop for good
  // Guarded by the manager's lock: true while the manager's lists hold the worker. A
  // worker taken out of them is joined and deleted by whoever took it out.
  bool managed_ = true;
  std::thread thread_;
};

class CMThreadedJobQMgr {
 public:
  static constexpr int32_t kDefaultMaxExecuters = 2;
  static constexpr int32_t kMinExecuters = 2;
  static constexpr int32_t kMaxExecuters = 10;

  // Registers the single instance and starts the manager thread.
  CMThreadedJobQMgr();
  // Drops the waiting jobs, asks running jobs to stop and waits for them, ends every
  // worker and the manager thread.
  virtual ~CMThreadedJobQMgr();
  CMThreadedJobQMgr(const CMThreadedJobQMgr&) = delete;
  CMThreadedJobQMgr& operator=(const CMThreadedJobQMgr&) = delete;

  // The single instance; null when none exists.
  static CMThreadedJobQMgr* Instance();

  // Queues the job; ownership passes to the queue (and on to the worker when the job
  // deletes itself automatically).
  void AddJob(CJob* job);
  // Takes 2 to 10, ignores other values.
  void SetMaxExecuters(int32_t count);
  void Resume();
  // Stops a job that a worker runs; a job still waiting is not found.
  void CancelJob(CJob* job);

  CJobExecuter* GetExecuter();
  void PushIdleExecuter(CJobExecuter* worker);
  void RegisterExecuter(CJobExecuter* worker);
  void RemoveExecuter(CJobExecuter* worker);
  CJobExecuter* FindExecuterForJob(const CJob* job);
  int32_t GetMaxExecuters() const;
  int32_t GetExecuterCount() const;
  // Waits until no other thread holds the queue's lock.
  void Synchronize();

 private:
  friend class CJobExecuter;

  void JobQueueThreadProc();
  void HandOutJobs();
  void Wake();
  // Takes the worker out of both lists; the lock is held.
  bool UnlinkExecuter(CJobExecuter* worker);
  // Joins and deletes the workers whose threads have ended.
  void ReapRetiredExecuters();

  // Re-entrant: GetExecuter and friends are called inside other locked code.
  mutable std::recursive_mutex lock_;
  std::list<CJob*> queue_;
  bool paused_ = false;
  int32_t maximum_ = kDefaultMaxExecuters;
  int32_t count_ = 0;
  std::vector<CJobExecuter*> idle_;     // a stack: the last pushed is handed the next job
  std::vector<CJobExecuter*> workers_;  // every worker the manager owns
  std::vector<CJobExecuter*> retired_;  // out of the lists, thread ending, not yet joined
  bool shuttingDown_ = false;

  std::mutex wakeLock_;
  std::condition_variable wakeSignal_;
  bool woken_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// Requests a URL in the background; the text received is dropped (the request itself
// is what counts, e.g. for the update check).
class CJobHTTPDownload : public CJob {
 public:
  static constexpr uint32_t kTimeoutMs = 7500;

  CJobHTTPDownload() = default;
  CJobHTTPDownload(std::string sessionName, std::string url);
  void Execute() override;

 private:
  std::string sessionName_;
  std::string url_;
};

class CMainWnd;
class CObject;

// Fills the previews of the template selection view. The view's work touches windows,
// so the job hands it to the user-interface thread.
class CJobReadTplPrev : public CJob {
 public:
  // What the view offers the job; called on the user-interface thread only.
  class Target {
   public:
    virtual ~Target() = default;
    virtual void FillPreviews(CMainWnd* mainWindow, CObject* source, int value, bool flag) = 0;
  };

  CJobReadTplPrev() = default;
  void SetTarget(Target* target) { target_ = target; }
  void SetSource(CObject* source) { source_ = source; }
  void SetMainWindow(CMainWnd* mainWindow) { mainWindow_ = mainWindow; }
  void SetValue(int value) { value_ = value; }
  void SetFlag(bool flag) { flag_ = flag; }
  void Execute() override;

 private:
  Target* target_ = nullptr;
  CObject* source_ = nullptr;
  CMainWnd* mainWindow_ = nullptr;
  int value_ = 0;
  bool flag_ = false;
};

// Runs a template search of the search dialog. Every step works on the dialog's
// controls, so the whole search runs as one queued call on the user-interface thread.
class CJobPrjSearch : public CJob {
 public:
  // The parts of the template search dialog that the search uses.
  class Dialog {
   public:
    virtual ~Dialog() = default;
    virtual void SetStartButtonText(const std::string& text) = 0;
    virtual std::string GetSearchText() = 0;
    // The item data of the selected entry of the category box; false when none.
    virtual bool GetSelectedCategoryData(intptr_t& itemData) = 0;
    // Empties and redraws the result list, zeroes both counters, transfers the data to
    // the controls and redraws the two summary controls.
    virtual void ResetResults() = 0;
    // The search over the blank-paper (true) or design-paper categories of the
    // dialog's project type.
    virtual void SearchProjectTypeCategories(const std::vector<std::string>& words, bool blankPaper) = 0;
    // The search over the one category of an entry's item data.
    virtual void SearchCategory(const std::vector<std::string>& words, intptr_t itemData) = 0;
  };

  explicit CJobPrjSearch(Dialog* dialog) : dialog_(dialog) {}
  void Execute() override;
  // The search itself; on the user-interface thread.
  static void RunSearch(Dialog& dialog);

 private:
  Dialog* dialog_;
};
