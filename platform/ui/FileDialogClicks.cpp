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

// Sits on the completer's list before the completer itself.
// A press outside the list closes it and is then delivered to the window under the mouse,
// as if no list had been open (the release follows it there).
// Keys typed while the list closes still come to it: the window system sends them to the
// list until it has taken its keyboard grab back, and by then the toolkit has hidden the
// list and taken the focus from the dialog. The completer hands such keys on to the name
// field, but a field without the focus is one the file dialog fills in itself from the
// entry the typed letters select, so "Sonne" became "Sonne.kcp" and the rest of the typed
// name went after it. The field's window is made active again and the field takes the
// focus before the completer hands the key on.
class CompleterListWatch : public QObject {
 public:
  CompleterListWatch(QWidget* popup, QCompleter* completer) : QObject(popup), popup_(popup), completer_(completer) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != popup_) return false;
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && !popup_->isVisible()) {
      GiveTheFieldTheKeys();
      return false;
    }
    if (e->type() != QEvent::MouseButtonPress) return false;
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
  void GiveTheFieldTheKeys() {
    QWidget* field = completer_ ? completer_->widget() : nullptr;
    if (!field || !field->isVisible()) return;
    if (QApplication::activeWindow() != field->window()) QApplication::setActiveWindow(field->window());
    if (!field->hasFocus()) field->setFocus(Qt::PopupFocusReason);
  }

  QPointer<QWidget> popup_;
  QPointer<QCompleter> completer_;
};

}  // namespace

void PassOnInputAroundTheCompleter(QFileDialog& dialog) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    QCompleter* completer = edit->completer();
    if (!completer) continue;
    // The completer watches its list from the moment the list is made; a filter
    // installed after it runs first.
    QAbstractItemView* popup = completer->popup();
    popup->installEventFilter(new CompleterListWatch(popup, completer));
  }
}

void MakeFolderDialog(QFileDialog& dialog) {
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  PassOnInputAroundTheCompleter(dialog);
}

QString PickExistingFolder(QWidget* parent, const QString& title, const QString& startFolder) {
  QFileDialog dialog(parent, title, startFolder);
  MakeFolderDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace kv::ui
