#include "platform/ui/WaitCursor.h"

#include "platform/ui/XServer.h"

namespace {

// The work that follows holds the user-interface thread: what the cursor became goes to
// the X server now, not when the thread next waits for events.
void ShowNow() {
  if (xcb_connection_t* connection = kv::ui::XConnection()) xcb_flush(connection);
}

}  // namespace

CWaitCursor::CWaitCursor() : previous_(SetCursor(LoadCursor(IDC_WAIT))) { ShowNow(); }

CWaitCursor::~CWaitCursor() {
  SetCursor(previous_);
  ShowNow();
}
