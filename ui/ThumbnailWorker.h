#pragma once
// A worker thread that makes thumbnails for one window at a time. Only the user-interface
// thread starts and stops it; the job tests the stop flag before every file and never
// waits for the user-interface thread, so stopping may join.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class CThumbnailWorker {
 public:
  using Job = std::function<void(const std::atomic<bool>& stop)>;
  CThumbnailWorker() = default;
  ~CThumbnailWorker() { Stop(); }
  CThumbnailWorker(const CThumbnailWorker&) = delete;
  CThumbnailWorker& operator=(const CThumbnailWorker&) = delete;

  // Stops the job before, then runs `job` on a new thread.
  void Start(Job job) {
    std::lock_guard lock(mutex_);
    Halt();
    stop_ = false;
    thread_ = std::thread([this, job = std::move(job)] { job(stop_); });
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
