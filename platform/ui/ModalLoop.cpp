// Work that tests hand to the next modal loop (a dialog's DoModal, a context menu, a
// common dialog): the loop blocks the test's own code, so the work waits in a queue
// and runs from inside the loop once it has started.
#include <QTimer>

#include <deque>
#include <functional>

#include "platform/ui/WindowCore.h"

namespace kv::ui {

namespace {
std::deque<std::function<void()>>& Pending() {
  static std::deque<std::function<void()>> pending;
  return pending;
}
}  // namespace

void NoteModalAction(std::function<void()> action) { Pending().push_back(std::move(action)); }

size_t DropModalActions() {
  const size_t dropped = Pending().size();
  Pending().clear();
  return dropped;
}

void EnterModalLoop() {
  WatchSessionEndInModalLoops();
  if (Pending().empty()) return;
  auto action = std::move(Pending().front());
  Pending().pop_front();
  QTimer::singleShot(0, [action = std::move(action)] { action(); });
}

}  // namespace kv::ui
