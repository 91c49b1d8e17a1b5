#include "platform/ui/WindowReport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <glib.h>

#include <cstdio>

namespace kv::ui {

namespace {

std::function<void(const std::string&)>& Report() {
  static std::function<void(const std::string&)> report;
  return report;
}

void Tell(const char* what, unsigned long window, const std::string& title) {
  if (!Report()) return;
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  Report()(std::string("Window ") + what + ": " + id + " \"" + title + "\"");
}

// Watches the events of every object for those of top-level windows; tooltips stay out.
// A window is "exposed" once the X server has mapped it after it was shown: from then on
// a click aimed at it reaches it. After a mouse button or a key was let go, the first time
// nothing at all waits in the event loop (the input and all it set off handled, a dialog it
// opened running), the active window is told "idle".
class WindowWatch : public QObject {
 public:
  WindowWatch() {
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
      connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &WindowWatch::AboutToBlock);
  }

 private:
  void AboutToBlock() {
    // The toolkit's loop says so before each round, also when events still wait for it.
    if (!inputHandled_ || g_main_context_pending(nullptr)) return;
    inputHandled_ = false;
    if (QWidget* active = QApplication::activeWindow())
      Tell("idle", static_cast<unsigned long>(active->internalWinId()), active->windowTitle().toStdString());
    else
      Tell("idle", 0, "");
  }

  bool inputHandled_ = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) inputHandled_ = true;
    if (type != QEvent::Expose && type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
      return QObject::eventFilter(watched, event);
    if (auto* window = qobject_cast<QWindow*>(watched); window && window->isTopLevel() && window->type() != Qt::ToolTip) {
      static const char* const kExposed = "kvExposedTold";
      if (type == QEvent::Expose && window->isExposed() && !window->property(kExposed).toBool()) {
        window->setProperty(kExposed, true);
        Tell("exposed", static_cast<unsigned long>(window->winId()), window->title().toStdString());
      } else if (type == QEvent::Hide) {
        window->setProperty(kExposed, false);
      }
    } else if (auto* widget = qobject_cast<QWidget*>(watched);
               widget && type != QEvent::Expose && widget->isWindow() && widget->windowType() != Qt::ToolTip) {
      Tell(type == QEvent::Show ? "shown" : type == QEvent::Hide ? "hidden" : "activated",
           static_cast<unsigned long>(widget->internalWinId()), widget->windowTitle().toStdString());
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void SetWindowReport(std::function<void(const std::string&)> report) {
  static WindowWatch* watch = nullptr;
  Report() = std::move(report);
  if (Report() && !watch && QCoreApplication::instance()) {
    watch = new WindowWatch;
    QCoreApplication::instance()->installEventFilter(watch);
  } else if (!Report() && watch) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(watch);
    delete watch;
    watch = nullptr;
  }
}

void ReportModalLoopIdle(const QWidget* dialog) {
  if (dialog) Tell("idle", static_cast<unsigned long>(dialog->internalWinId()), dialog->windowTitle().toStdString());
}

}  // namespace kv::ui
