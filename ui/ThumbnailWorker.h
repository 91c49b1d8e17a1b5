#pragma once
// A worker thread that makes thumbnails for one window at a time. Only the user-interface
// thread starts and stops it; the job tests the stop flag before every file and never
// waits for the user-interface thread, so stopping may join. However the job ends, the
// worker then calls its end, so nobody waits for a run in vain.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class CThumbnailWorker {
 public:
  using Job = std::function<void(const std::atomic<bool>& stop)>;
  using End = std::function<void()>;
  CThumbnailWorker() = default;
  ~CThumbnailWorker() { Stop(); }
  CThumbnailWorker(const CThumbnailWorker&) = delete;
  CThumbnailWorker& operator=(const CThumbnailWorker&) = delete;

  // Stops the job before, then runs `job` and after it `end` on a new thread.
  void Start(Job job, End end) {
    std::lock_guard lock(mutex_);
    Halt();
    stop_ = false;
    thread_ = std::thread([this, job = std::move(job), end = std::move(end)] {
      job(stop_);
      end();
    });
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    Halt();
  }

 private:
  void Halt() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};
