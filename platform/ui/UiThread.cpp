#include "platform/ui/UiThread.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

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
  return QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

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
