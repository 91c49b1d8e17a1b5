/*
 * Routes the controls' timer calls to one current provider, the window timers unless Install swaps
 * in another. The manual clock keeps a due time per window and id; Advance moves its time from one
 * due timer to the next and sends each WM_TIMER synchronously.
 */
#include "ui/ControlTimers.h"

#include "platform/ui/Wnd.h"

namespace kv {
namespace {

class WindowTimers : public ControlTimers {
 public:
  void Start(CWnd* wnd, unsigned id, unsigned intervalMs) override {
    if (wnd && wnd->GetSafeHwnd()) wnd->SetTimer(id, intervalMs);
  }
  void Stop(CWnd* wnd, unsigned id) override {
    if (wnd && wnd->GetSafeHwnd()) wnd->KillTimer(id);
  }
};

WindowTimers g_windowTimers;
ControlTimers* g_current = &g_windowTimers;

}  // namespace

ControlTimers& ControlTimers::Current() { return *g_current; }

void ControlTimers::Install(ControlTimers* timers) { g_current = timers ? timers : &g_windowTimers; }

void ManualControlTimers::Start(CWnd* wnd, unsigned id, unsigned intervalMs) {
  // A zero interval would stay due at the same moment and keep Advance looping for ever.
  if (intervalMs == 0) intervalMs = 1;
  timers_[{wnd, id}] = Timer{intervalMs, now_ + intervalMs};
}

void ManualControlTimers::Stop(CWnd* wnd, unsigned id) { timers_.erase({wnd, id}); }

void ManualControlTimers::Advance(unsigned ms) {
  const uint64_t end = now_ + ms;
  for (;;) {
    // The earliest timer due within the step; a handler may start or stop timers.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) next = it;
    if (next == timers_.end()) break;
    now_ = next->second.due;
    // Moved on before sending, since the handler may erase this entry. Interval 30 advanced by 100
    // from 0 sends at 30, 60 and 90 and leaves 120 due.
    next->second.due += next->second.interval;
    CWnd* wnd = next->first.first;
    const unsigned id = next->first.second;
    if (wnd->GetSafeHwnd()) {
      wnd->SendMessage(WM_TIMER, id, 0);
    } else {
      timers_.erase(next);
    }
  }
  now_ = end;
}

}  // namespace kv
