#include "platform/ui/FileDialogClicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace kv::ui {

namespace {

// Sits on the completer's list before the completer itself: a press outside the list
// closes it and is then delivered to the window under the mouse, as if no list had been
// open (the release follows it there).
class ClickRelay : public QObject {
 public:
  explicit ClickRelay(QWidget* popup) : QObject(popup), popup_(popup) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != popup_ || e->type() != QEvent::MouseButtonPress) return false;
    auto* press = static_cast<QMouseEvent*>(e);
    const QPointF global = press->globalPosition();
    if (popup_->rect().contains(popup_->mapFromGlobal(global.toPoint()))) return false;
    popup_->hide();
    QWidget* under = QApplication::widgetAt(global.toPoint());
    QWindow* window = under ? under->window()->windowHandle() : nullptr;
    if (!window) return true;
    // A modal dialog takes the input of its own window only.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && under->window() != modal) return true;
    QMouseEvent again(QEvent::MouseButtonPress, window->mapFromGlobal(global), global, press->button(),
                      press->buttons(), press->modifiers(), press->pointingDevice());
    QCoreApplication::sendEvent(window, &again);
    return true;
  }

 private:
  QPointer<QWidget> popup_;
};

}  // namespace

void PassOnClicksThatCloseTheCompleter(QFileDialog& dialog) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    QCompleter* completer = edit->completer();
    if (!completer) continue;
    // The completer watches its list from the moment the list is made; a filter
    // installed after it runs first.
    QAbstractItemView* popup = completer->popup();
    popup->installEventFilter(new ClickRelay(popup));
  }
}

void MakeFolderDialog(QFileDialog& dialog) {
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  PassOnClicksThatCloseTheCompleter(dialog);
}

QString PickExistingFolder(QWidget* parent, const QString& title, const QString& startFolder) {
  QFileDialog dialog(parent, title, startFolder);
  MakeFolderDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace kv::ui
