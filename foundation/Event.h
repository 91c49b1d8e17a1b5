#pragma once
// A manual-reset event: once set it stays set until reset. Any thread may set it; the
// long-running requests look at it to end early.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kv {

class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set() {
    {
      std::lock_guard g(lock_);
      set_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard g(lock_);
    set_.store(false, std::memory_order_release);
  }
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  void Wait() {
    std::unique_lock l(lock_);
    changed_.wait(l, [&] { return IsSet(); });
  }
  // True when the event was set within the time.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock l(lock_);
    return changed_.wait_for(l, timeout, [&] { return IsSet(); });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::atomic<bool> set_{false};
};

}  // namespace kv
