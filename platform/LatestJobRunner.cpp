/*
 * Runs posted jobs one after another on a single thread, with one slot for the waiting job. The
 * mutex guards that slot, the ending flag and the pointer to the current job's stop flag, which is
 * null between jobs.
 */
#include "platform/LatestJobRunner.h"

namespace kv {

LatestJobRunner::~LatestJobRunner() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    waiting_ = nullptr;
    if (runningStop_) *runningStop_ = true;
  }
  wake_.notify_all();
  // Joined with the mutex released, because the loop must take it again to see the ending flag.
  if (thread_.joinable()) thread_.join();
}

void LatestJobRunner::Post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (runningStop_) *runningStop_ = true;
    waiting_ = std::move(job);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_all();
}

void LatestJobRunner::Cancel() {
  std::lock_guard lock(mutex_);
  if (runningStop_) *runningStop_ = true;
  waiting_ = nullptr;
}

bool LatestJobRunner::Idle() const {
  std::lock_guard lock(mutex_);
  return !waiting_ && !runningStop_;
}

void LatestJobRunner::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || waiting_; });
    if (ending_) return;
    Job job = std::move(waiting_);
    waiting_ = nullptr;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    runningStop_ = stop;
    // Released while the job runs, so that Post and Cancel can raise its flag meanwhile.
    lock.unlock();
    job(*stop);
    // The job's captures go before the runner counts as idle.
    job = nullptr;
    lock.lock();
    runningStop_.reset();
  }
}

}  // namespace kv
