/*
 * Measures the free space of a disk in a loop on its own thread and keeps the latest value for
 * other threads to read. One mutex guards the settings and the measurement; a second one, with the
 * condition variable, guards only the stop flag, so a waiting watcher does not block readers.
 * monitoredPath_ doubles as the mark of a running watch: Start sets it, and Watch clears it when
 * it ends. thread_ itself has no lock, so Start and Stop must not run at the same time.
 */
#include "foundation/DiskSpaceMonitor.h"

#include <sys/statvfs.h>

#include <chrono>
#include <system_error>

CDiskSpaceMonitor::CDiskSpaceMonitor() = default;

CDiskSpaceMonitor::~CDiskSpaceMonitor() { Stop(); }

bool CDiskSpaceMonitor::QueryFreeSpace(const std::string& path, uint64_t& freeBytes) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return false;
  // f_bavail leaves out blocks reserved for the superuser, and it counts in units of f_frsize.
  freeBytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
  return true;
}

bool CDiskSpaceMonitor::Start(const std::string& path, uint64_t threshold, Receiver* window,
                              uint32_t message, uint32_t commandId) {
  // Assigning to a std::thread that is still joinable ends the program, so the old watcher is
  // joined first.
  Stop();
  std::string watched = path.substr(0, kMaxPathLength);
  {
    std::lock_guard g(lock_);
    window_ = window;
    message_ = message;
    commandId_ = commandId;
    freeSpace_ = kUnmeasured;
    threshold_ = threshold;
    // Set before the thread runs: a watcher that ends at once clears it again.
    monitoredPath_ = watched;
  }
  try {
    thread_ = std::thread(&CDiskSpaceMonitor::Watch, this, watched);
  } catch (const std::system_error&) {
    // Clearing the path makes IsMonitoring() answer false, which is how a caller can tell that no
    // thread started.
    std::lock_guard g(lock_);
    window_ = nullptr;
    message_ = commandId_ = 0;
    monitoredPath_.clear();
  }
  return true;
}

bool CDiskSpaceMonitor::Stop() {
  // A watcher that ended by itself is still joinable, so it is joined here and the answer is true.
  if (!thread_.joinable()) return false;
  {
    // The flag changes under the mutex of the wait; otherwise the signal could fall between the
    // watcher's test and its sleep and be lost.
    std::lock_guard g(stopLock_);
    stop_ = true;
  }
  stopSignal_.notify_all();
  thread_.join();
  {
    // Lowered again after the join, or the next watcher would end at once.
    std::lock_guard g(stopLock_);
    stop_ = false;
  }
  std::lock_guard g(lock_);
  monitoredPath_.clear();
  window_ = nullptr;
  message_ = commandId_ = 0;
  return true;
}

bool CDiskSpaceMonitor::SetThreshold(uint64_t threshold) {
  std::lock_guard g(lock_);
  if (monitoredPath_.empty()) return false;
  threshold_ = threshold;
  return true;
}

uint64_t CDiskSpaceMonitor::GetThreshold() const {
  std::lock_guard g(lock_);
  return threshold_;
}

uint64_t CDiskSpaceMonitor::GetFreeSpace() const {
  std::lock_guard g(lock_);
  return freeSpace_;
}

bool CDiskSpaceMonitor::SetPollPeriod(uint32_t milliseconds) {
  pollPeriodMs_ = milliseconds;
  return true;
}

bool CDiskSpaceMonitor::IsMonitoring() const {
  std::lock_guard g(lock_);
  return !monitoredPath_.empty();
}

bool CDiskSpaceMonitor::Notify() {
  Receiver* window;
  uint32_t message, commandId;
  {
    // Copied so that the receiver is called without the lock held; it may then query the monitor
    // without a deadlock.
    std::lock_guard g(lock_);
    window = window_;
    message = message_;
    commandId = commandId_;
  }
  if (!window || !window->IsAlive()) return false;
  window->PostMessage(message, message == kCommandMessage ? commandId : 0, 0);
  return true;
}

void CDiskSpaceMonitor::Watch(std::string path) {
  Receiver* window;
  {
    std::lock_guard g(lock_);
    window = window_;
  }
  for (;;) {
    {
      std::lock_guard g(stopLock_);
      if (stop_) break;
    }
    if (window && !window->IsAlive()) break;
    uint64_t freeBytes = 0;
    if (!QueryFreeSpace(path, freeBytes)) break;
    {
      std::lock_guard g(lock_);
      freeSpace_ = freeBytes;
    }
    // Read anew each round, so a changed period applies after the current wait. Stop cuts the wait
    // short.
    if (uint32_t period = pollPeriodMs_) {
      std::unique_lock l(stopLock_);
      stopSignal_.wait_for(l, std::chrono::milliseconds(period), [&] { return stop_; });
    }
  }
  std::lock_guard g(lock_);
  monitoredPath_.clear();
}
