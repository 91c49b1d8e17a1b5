#pragma once
// Where the skinned controls get their timers. The program runs them on the window
// timers; tests swap in a clock they advance by hand, so timed behaviour (auto-repeat,
// animation frames) is checked without waiting.
#include <cstdint>
#include <map>
#include <utility>

class CWnd;

namespace kv {

class ControlTimers {
 public:
  virtual ~ControlTimers() = default;
  virtual void Start(CWnd* wnd, unsigned id, unsigned intervalMs) = 0;
  virtual void Stop(CWnd* wnd, unsigned id) = 0;

  // The timers in use now (the window timers unless a test installed others).
  static ControlTimers& Current();
  // Null restores the window timers. The object is not owned.
  static void Install(ControlTimers* timers);
};

// A clock advanced by hand: Advance delivers WM_TIMER to every running timer once per
// interval that ends within the step, in time order.
class ManualControlTimers : public ControlTimers {
 public:
  void Start(CWnd* wnd, unsigned id, unsigned intervalMs) override;
  void Stop(CWnd* wnd, unsigned id) override;
  void Advance(unsigned ms);
  bool Running(CWnd* wnd, unsigned id) const { return timers_.count({wnd, id}) != 0; }
  uint64_t Now() const { return now_; }

 private:
  struct Timer {
    unsigned interval = 0;
    uint64_t due = 0;
  };
  std::map<std::pair<CWnd*, unsigned>, Timer> timers_;
  uint64_t now_ = 0;
};

}  // namespace kv
