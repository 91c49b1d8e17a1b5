#include "platform/ui/WindowReport.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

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
// a click aimed at it reaches it.
class WindowWatch : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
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
