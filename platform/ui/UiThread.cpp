#include "platform/ui/UiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <deque>
#include <mutex>

#include "platform/ui/WindowCore.h"

namespace kv {

namespace {

std::mutex& DispatcherLock() {
  static std::mutex lock;
  return lock;
}

UiCallDispatcher& Dispatcher() {
  static UiCallDispatcher dispatcher;
  return dispatcher;
}

// Calls wait here, in order, and each queued Qt event runs the oldest one. The calls pass
// through a lock of our own rather than inside Qt's events, so what a worker wrote before
// posting is seen to happen before the call, also by the thread sanitizer, which cannot
// look into Qt.
std::mutex& PostedCallsLock() {
  static std::mutex lock;
  return lock;
}

std::deque<UiCall>& PostedCalls() {
  static std::deque<UiCall> calls;
  return calls;
}

void RunOldestPostedCall() {
  UiCall call;
  {
    std::lock_guard g(PostedCallsLock());
    if (PostedCalls().empty()) return;
    call = std::move(PostedCalls().front());
    PostedCalls().pop_front();
  }
  call();
}

// Receives one event per posted call on the user-interface thread and runs the oldest
// call; the event itself is never looked at.
class PostedCallReceiver : public QObject {
 protected:
  void customEvent(QEvent*) override { RunOldestPostedCall(); }
};

QObject* PostedCallTarget(QCoreApplication* app) {
  static QObject* const target = [app] {
    auto* receiver = new PostedCallReceiver;
    receiver->moveToThread(app->thread());
    return receiver;
  }();
  return target;
}

QEvent::Type PostedCallEventType() {
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

}  // namespace

bool PostToUiThread(UiCall call) {
  if (!call) return false;
  UiCallDispatcher dispatcher;
  {
    std::lock_guard g(DispatcherLock());
    dispatcher = Dispatcher();
  }
  if (dispatcher) {
    dispatcher(std::move(call));
    return true;
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  QObject* target = PostedCallTarget(app);
  std::lock_guard g(PostedCallsLock());
  PostedCalls().push_back(std::move(call));
  QCoreApplication::postEvent(target, new QEvent(PostedCallEventType()));
  return true;
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void ServeSentMessagesUntil(const std::function<bool()>& done) { ui::ServeSentMessagesUntil(done); }

void ProcessPendingUiEvents() {
  if (IsUiThread()) QCoreApplication::processEvents();
}

UiCallDispatcher SetUiCallDispatcher(UiCallDispatcher dispatcher) {
  std::lock_guard g(DispatcherLock());
  UiCallDispatcher old = std::move(Dispatcher());
  Dispatcher() = std::move(dispatcher);
  return old;
}

}  // namespace kv
