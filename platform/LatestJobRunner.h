#pragma once
// A worker thread that runs the newest of a series of jobs, for work a window hands off so
// that it answers at once (a preview's decode). A new job raises the stop flag of the one
// running and takes the place of one still waiting, so at most one runs at any time; the
// caller never waits for a job to end. Each job gets a stop flag of its own and tests it as
// often as it can; what it hands back must reach its window by a queued call. The thread is
// made with the first job and ends with the runner, which stops and waits for the job then
// running.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kv {

class LatestJobRunner {
 public:
  using Job = std::function<void(const std::atomic<bool>& stop)>;

  LatestJobRunner() = default;
  ~LatestJobRunner();
  LatestJobRunner(const LatestJobRunner&) = delete;
  LatestJobRunner& operator=(const LatestJobRunner&) = delete;

  // Stops the job running, drops the one waiting and queues `job`.
  void Post(Job job);
  // Stops the job running and drops the one waiting.
  void Cancel();
  // No job runs and none waits.
  bool Idle() const;

 private:
  void Loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Job waiting_;
  std::shared_ptr<std::atomic<bool>> runningStop_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace kv
