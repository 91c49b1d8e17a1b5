#pragma once
// A watcher of the free space on one disk: a thread measures it every poll period and
// keeps the last value. Every scratch pool owns one; nothing starts it yet.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CDiskSpaceMonitor {
 public:
  // Receives the notification: a window in the program. Called from the watcher thread,
  // so both operations must be safe there (a window posts, it never paints here).
  class Receiver {
   public:
    virtual ~Receiver() = default;
    virtual bool IsAlive() const = 0;
    virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  };

  static constexpr uint32_t kCommandMessage = 0x0111;
  static constexpr uint32_t kDefaultPollPeriodMs = 500;
  static constexpr uint64_t kUnmeasured = ~uint64_t{0};
  static constexpr size_t kMaxPathLength = 259;

  CDiskSpaceMonitor();
  virtual ~CDiskSpaceMonitor();
  CDiskSpaceMonitor(const CDiskSpaceMonitor&) = delete;
  CDiskSpaceMonitor& operator=(const CDiskSpaceMonitor&) = delete;

  // Watches the disk of `path` (a running watch stops first). Answers true, also when
  // the thread could not be started (the receiver is then forgotten).
  bool Start(const std::string& path, uint64_t threshold, Receiver* window, uint32_t message,
             uint32_t commandId);
  // False when no watcher thread exists.
  bool Stop();
  // Stored only while watching.
  bool SetThreshold(uint64_t threshold);
  uint64_t GetThreshold() const;
  // The last measured free bytes; kUnmeasured before the first measurement.
  uint64_t GetFreeSpace() const;
  bool SetPollPeriod(uint32_t milliseconds);
  bool IsMonitoring() const;
  // Posts the message to the receiver when it still exists.
  virtual bool Notify();

  // The bytes free for this user on the disk that holds `path`.
  static bool QueryFreeSpace(const std::string& path, uint64_t& freeBytes);

 private:
  void Watch(std::string path);

  mutable std::mutex lock_;  // guards every field below but the thread and the event
  std::string monitoredPath_;
  Receiver* window_ = nullptr;
  uint32_t message_ = 0;
  uint32_t commandId_ = 0;
  uint64_t threshold_ = 0;
  uint64_t freeSpace_ = kUnmeasured;
  std::atomic<uint32_t> pollPeriodMs_{kDefaultPollPeriodMs};

  // The stop event.
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stop_ = false;

  std::thread thread_;
};
