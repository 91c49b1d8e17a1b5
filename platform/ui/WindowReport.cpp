#include "platform/ui/WindowReport.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <glib.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/WindowCore.h"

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

// A control's text as the user reads it: "&Nein" shows "Nein", "A && B" shows "A & B"; the
// shortcut a menu item names after its tab stays out, line ends become spaces.
std::string ShownText(const QString& text) {
  const QString beforeTab = text.section(QLatin1Char('\t'), 0, 0);
  QString shown;
  for (qsizetype i = 0; i < beforeTab.size(); ++i) {
    if (beforeTab[i] == QLatin1Char('&') && i + 1 < beforeTab.size()) ++i;
    const QChar c = beforeTab[i];
    shown += c == QLatin1Char('\n') || c == QLatin1Char('\r') ? QLatin1Char(' ') : c;
  }
  return shown.toStdString();
}

void AddControl(std::vector<std::string>& lines, unsigned long window, const std::string& kind, long id,
                const QRect& rect, const QString& text) {
  char head[160];
  std::snprintf(head, sizeof head, "Control: 0x%lx %s %ld %d,%d,%d,%d \"", window, kind.c_str(), id, rect.x(),
                rect.y(), rect.width(), rect.height());
  lines.push_back(head + ShownText(text) + "\"");
}

// The lines that name the controls of the top-level window `top`: each shown control with
// its window class (or toolkit class), its id, its place inside the window and its text;
// the tabs of a tab row and the items of a menu one by one, numbered from 0.
std::vector<std::string> ControlLines(const QWidget* top) {
  const auto window = static_cast<unsigned long>(top->internalWinId());
  std::vector<std::string> lines;
  if (const auto* menu = qobject_cast<const QMenu*>(top)) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
      const QAction* action = actions[i];
      const QRect rect = menu->actionGeometry(const_cast<QAction*>(action));
      if (action->isVisible() && !action->isSeparator() && !rect.isEmpty())
        AddControl(lines, window, "MenuItem", long(i), rect,
                   action->text().isEmpty() ? action->property(kOwnerDrawnItemText).toString() : action->text());
    }
    return lines;
  }
  for (const QWidget* w : top->findChildren<const QWidget*>()) {
    if (w->window() != top || !w->isVisibleTo(top)) continue;
    const QRect rect(w->mapTo(top, QPoint(0, 0)), w->size());
    if (const auto* hooks = dynamic_cast<const HostHooks*>(w)) {
      if (const WindowCore* core = hooks->HostedCore(); core && core->cls)
        AddControl(lines, window, core->cls->Name(), long(core->id), rect,
                   QString::fromStdString(core->cls->GetText(*core)));
    } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
      for (int i = 0; i < bar->count(); ++i)
        AddControl(lines, window, "Tab", i, bar->tabRect(i).translated(rect.topLeft()), bar->tabText(i));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      AddControl(lines, window, w->metaObject()->className(), 0, rect, button->text());
    } else if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
      // The text of a message box, which the toolkit shows in a label of its own.
      AddControl(lines, window, "QLabel", 0, rect, label->text());
    }
  }
  return lines;
}

// The lines last told of the controls of each shown window, so that only a control that
// changed (or came) is told again.
std::map<unsigned long, std::set<std::string>>& ToldControls() {
  static std::map<unsigned long, std::set<std::string>> told;
  return told;
}

void TellControls(const QWidget* top) {
  if (!Report() || !top) return;
  std::set<std::string>& told = ToldControls()[static_cast<unsigned long>(top->internalWinId())];
  std::set<std::string> now;
  for (std::string& line : ControlLines(top)) {
    if (!told.count(line)) Report()(line);
    now.insert(std::move(line));
  }
  told = std::move(now);
}

const QWidget* WidgetOf(const QWindow* window) {
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

// Watches the events of every object for those of top-level windows; tooltips stay out.
// A window is "exposed" once the X server has mapped it after it was shown: from then on
// a click aimed at it reaches it. After a mouse button or a key was let go, the first time
// nothing at all waits in the event loop (the input and all it set off handled, a dialog it
// opened running), the active window is told "idle"; so too after a key press that closed a
// window, whose release may never come. A window's controls are told as it
// is mapped and before each "idle" of it, those that came or changed.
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
    if (QWidget* active = QApplication::activeWindow()) {
      TellControls(active);
      Tell("idle", static_cast<unsigned long>(active->internalWinId()), active->windowTitle().toStdString());
    } else {
      Tell("idle", 0, "");
    }
  }

  bool inputHandled_ = false;
  // A key is down: pressed in the program, not yet let go there.
  bool keyDown_ = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) inputHandled_ = true;
    if (type == QEvent::KeyPress) keyDown_ = true;
    if (type == QEvent::KeyRelease) keyDown_ = false;
    if (type != QEvent::Expose && type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
      return QObject::eventFilter(watched, event);
    if (auto* window = qobject_cast<QWindow*>(watched); window && window->isTopLevel() && window->type() != Qt::ToolTip) {
      static const char* const kExposed = "kvExposedTold";
      if (type == QEvent::Expose && window->isExposed() && !window->property(kExposed).toBool()) {
        window->setProperty(kExposed, true);
        TellControls(WidgetOf(window));
        Tell("exposed", static_cast<unsigned long>(window->winId()), window->title().toStdString());
      } else if (type == QEvent::Hide) {
        window->setProperty(kExposed, false);
      }
    } else if (auto* widget = qobject_cast<QWidget*>(watched);
               widget && type != QEvent::Expose && widget->isWindow() && widget->windowType() != Qt::ToolTip) {
      if (type == QEvent::Hide) {
        ToldControls().erase(static_cast<unsigned long>(widget->internalWinId()));
        // A window that a key press closed (a message box at Return) may be gone before the
        // key's release is read: the X server sent that to the window, and the toolkit drops
        // what comes for a window that no longer is. The press is then the whole input.
        if (keyDown_) {
          keyDown_ = false;
          inputHandled_ = true;
        }
      }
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
  if (!dialog) return;
  TellControls(dialog);
  Tell("idle", static_cast<unsigned long>(dialog->internalWinId()), dialog->windowTitle().toStdString());
}

}  // namespace kv::ui
