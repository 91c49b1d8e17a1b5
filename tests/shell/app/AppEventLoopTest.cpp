// The program's event loop: idle processing after each burst of events, as often as the
// handler asks, and the exit code handed to the quit.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

namespace {

// Ends a loop that hangs, so a fault fails the test instead of stopping the suite.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; }))
            kv::PostToUiThread([] { kv::QuitUiEventLoop(-1); });
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

TEST(AppEventLoop, IdleRunsUntilTheHandlerIsDoneAndAgainAfterTheNextEvent) {
  kv::EnsureUiApplication();
  // Events an earlier test left waiting go first: only this test's own event may start
  // the idle count over.
  kv::PumpUiEvents();
  std::vector<long> counts;
  int bursts = 0;
  int code = 0;
  {
    Watchdog watchdog;
    code = kv::RunUiEventLoop([&](long count) {
      counts.push_back(count);
      if (count < 2) return true;
      if (++bursts == 1)
        kv::PostToUiThread([] {});  // an event: idle starts over at 0
      else
        kv::QuitUiEventLoop(7);
      return false;
    });
  }
  EXPECT_EQ(code, 7);
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2, 0, 1, 2}));
}

TEST(AppEventLoop, ClosingEveryWindowDoesNotEndTheLoop) {
  kv::EnsureUiApplication();
  CWnd* wnd = new CWnd;
  ASSERT_TRUE(wnd->CreateEx(0, AfxRegisterWndClass(0), "Fenster", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
  int idles = 0;
  int code = 0;
  {
    Watchdog watchdog;
    code = kv::RunUiEventLoop([&](long count) {
      if (count > 0) return false;
      if (++idles == 1) {
        wnd->DestroyWindow();  // the last window goes; the program decides when to end
        delete wnd;
        kv::PostToUiThread([] {});
      } else {
        kv::QuitUiEventLoop(3);
      }
      return false;
    });
  }
  EXPECT_EQ(code, 3);
  EXPECT_EQ(idles, 2);
}

}  // namespace
