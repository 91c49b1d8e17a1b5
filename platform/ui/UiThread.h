#pragma once
// Work for the user-interface thread. Worker threads never touch windows: they hand such
// work over as a queued call, which the user-interface thread runs from its event loop.
#include <functional>

#include "platform/ui/WindowDefs.h"

namespace kv {

using UiCall = std::function<void()>;

// Queues `call` for the user-interface thread and returns at once. False (and the call
// is dropped) when there is neither an application object nor an installed dispatcher.
bool PostToUiThread(UiCall call);

// True on the thread of the application object; false when there is none.
bool IsUiThread();

// Waits on the user-interface thread until `done` answers true, handling meanwhile what
// other threads send to its windows (a worker being waited for may be waiting for such an
// answer). Returns at once on any other thread.
void ServeSentMessagesUntil(const std::function<bool()>& done);

// Runs the events waiting for the user-interface thread; does nothing on other threads,
// whose queued calls wait for their own loop.
void ProcessPendingUiEvents();

// Runs `call` on the user-interface thread, queued, once the top-level window `window` is
// on the screen (the window system has exposed it), so that it has painted first; at once
// (queued) when it is there already. Dropped when the window goes first.
void RunWhenOnScreen(HWND window, UiCall call);

// Paints `window` (with its children) on the screen now, for work that holds this thread
// and lets no event through meanwhile; nothing when it is not shown.
void PaintOnScreenNow(HWND window);

// Replaces the application object's event loop as the receiver of queued calls (tools
// and tests without an event loop). An empty dispatcher restores the default; the old
// one is returned.
using UiCallDispatcher = std::function<void(UiCall)>;
UiCallDispatcher SetUiCallDispatcher(UiCallDispatcher dispatcher);

}  // namespace kv
