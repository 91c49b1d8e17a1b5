#include "poster/program/TaskPanelDlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/StringTable.h"
#include "poster/program/TaskPanel.h"

namespace kv::poster {

CTaskPanelDlg::CTaskPanelDlg(CMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

void CTaskPanelDlg::paintEvent(QPaintEvent*) {
  // The brush follows the group's colour, so a theme change shows on the next paint.
  if (host_) brushColor_ = host_->ClientColor();
  else if (!brushColor_.isValid()) brushColor_ = palette().color(QPalette::Window);
  QPainter painter(this);
  painter.fillRect(rect(), brushColor_);
}

void CTaskPanelDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, -1}, std::pair{Qt::DownArrow, 1}}) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setFixedSize(16, 11);
    QObject::connect(button, &QToolButton::clicked, this, [this, d = delta] { Press(d); });
    layout->addWidget(button);
  }
}

QString DialogText(unsigned id) { return QString::fromStdString(LoadString(id)); }

void WriteBox(QLineEdit* box, const std::string& text, const std::function<void()>& onChange) {
  // A box the user is about to type over (it has the keyboard and its whole text is
  // selected) stays so: what the user types next replaces the new text, as it would have
  // replaced the old, instead of landing behind it.
  const bool typedOver = box->hasFocus() && box->hasSelectedText() && box->selectedText() == box->text();
  {
    const QSignalBlocker blocker(box);
    box->setText(QString::fromStdString(text));
    if (typedOver) box->selectAll();
  }
  if (onChange) onChange();
}

}  // namespace kv::poster
