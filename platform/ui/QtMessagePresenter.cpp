#include "platform/ui/QtMessagePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <cstdio>
#include <vector>

#include "platform/Paths.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/WindowCore.h"

namespace kv {

namespace {

struct ButtonInfo {
  int answer;
  QMessageBox::StandardButton button;
  const char* text;
};

const ButtonInfo kButtons[] = {
    {IDOK, QMessageBox::Ok, "OK"},
    {IDCANCEL, QMessageBox::Cancel, "Abbrechen"},
    {IDABORT, QMessageBox::Abort, "Abbrechen"},
    {IDRETRY, QMessageBox::Retry, "Wiederholen"},
    {IDIGNORE, QMessageBox::Ignore, "Ignorieren"},
    {IDYES, QMessageBox::Yes, "Ja"},
    {IDNO, QMessageBox::No, "Nein"},
};

const ButtonInfo& InfoOf(int answer) {
  for (const auto& info : kButtons)
    if (info.answer == answer) return info;
  return kButtons[0];
}

QMessageBox::Icon IconOf(unsigned type) {
  switch (type & 0xf0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A box owned by a disabled window would be disabled with it and take no click: it goes
// to the deepest shown, enabled window owned by that one (the modal dialog the user works
// in), or stands alone.
QWidget* EnabledOwner(QWidget* parent) {
  if (!parent || parent->isEnabled()) return parent;
  QWidget* best = nullptr;
  int bestDepth = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->isEnabled()) continue;
    int depth = 0;
    bool owned = false;
    for (QWidget* up = window->parentWidget(); up && !owned; up = up->parentWidget()) {
      ++depth;
      owned = up == parent;
    }
    if (owned && depth > bestDepth) {
      best = window;
      bestDepth = depth;
    }
  }
  return best;
}

// Runs the box; only on the user-interface thread. Once the session has ended nobody
// answers: the box is not shown and ends as closed.
int RunBox(const MessageRequest& request) {
  if (SessionEnded()) return ClosedAnswer(request.type, true);
  ui::CancelModeForModalWindow();
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent)
    if (CWnd* owner = ui::SafeOwnerWindow(); owner && owner->Core()) parent = owner->Core()->widget.data();
  if (!parent) parent = QApplication::activeWindow();
  parent = EnabledOwner(parent);
  const std::string& caption = request.caption.empty() ? AppProduct() : request.caption;

  QMessageBox box(IconOf(request.type), QString::fromStdString(caption),
                  QString::fromStdString(request.text), QMessageBox::NoButton, parent);
  // Messages are plain text; a "<" in a file name must not turn them into markup.
  box.setTextFormat(Qt::PlainText);
  const std::vector<int> answers = AnswersOf(request.type);
  for (int answer : answers) {
    const ButtonInfo& info = InfoOf(answer);
    box.addButton(info.button)->setText(QString::fromUtf8(info.text));
  }
  box.setDefaultButton(InfoOf(DefaultAnswer(request.type)).button);
  // Its close box and Escape answer what loses nothing, as the question says.
  box.setEscapeButton(InfoOf(ClosedAnswer(request.type, false)).button);
  // A box sized to a short text would cut its own title: it is at least as wide as the
  // title with the title bar's icon and buttons beside it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int titleRoom = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) +
                          kMessageTitleBarExtraPx;
    grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  ui::ExecToolkitModal(box);

  if (QAbstractButton* clicked = box.clickedButton()) {
    QMessageBox::StandardButton button = box.standardButton(clicked);
    for (int answer : answers)
      if (InfoOf(answer).button == button) return answer;
  }
  // Closed without a button: the session's end closed it.
  return ClosedAnswer(request.type, SessionEndPending());
}

}  // namespace

int QtMessagePresenter::Show(const MessageRequest& request) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) {
    const std::string& caption = request.caption.empty() ? AppProduct() : request.caption;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), request.text.c_str());
    return DefaultAnswer(request.type);
  }
  if (QThread::currentThread() == app->thread()) return RunBox(request);
  int answer = DefaultAnswer(request.type);
  QMetaObject::invokeMethod(
      app, [&] { answer = RunBox(request); }, Qt::BlockingQueuedConnection);
  return answer;
}

void InstallQtMessagePresenter() {
  static QtMessagePresenter presenter;
  SetMessagePresenter(&presenter);
}

}  // namespace kv
