#include "poster/program/CommandRows.h"

#include <QEvent>
#include <QToolBar>
#include <algorithm>

namespace kv::poster {

CCommandRows::CCommandRows(QWidget* parent, QSize iconSize, Qt::ToolButtonStyle buttonStyle)
    : QWidget(parent), iconSize_(iconSize), buttonStyle_(buttonStyle) {
  // The gaps at the row ends look like the bars.
  setAutoFillBackground(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QToolBar* CCommandRows::AddGroup() {
  auto* group = new QToolBar(this);
  if (iconSize_.isValid()) group->setIconSize(iconSize_);
  group->setToolButtonStyle(buttonStyle_);
  group->setMovable(false);
  group->installEventFilter(this);
  groups_.push_back(group);
  updateGeometry();
  return group;
}

QList<QAction*> CCommandRows::Actions() const {
  QList<QAction*> actions;
  for (QToolBar* group : groups_) actions += group->actions();
  return actions;
}

int CCommandRows::Arrange(int width, bool place) const {
  // Rows of groups first, then each row at the height of its tallest group.
  std::vector<std::vector<QToolBar*>> rows(1);
  int x = 0;
  for (QToolBar* group : groups_) {
    if (group->isHidden()) continue;
    const int w = std::min(group->sizeHint().width(), std::max(width, 1));
    if (x > 0 && x + w > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(group);
    x += w;
  }
  int y = 0;
  for (const auto& row : rows) {
    int height = 0;
    for (QToolBar* group : row) height = std::max(height, group->sizeHint().height());
    x = 0;
    for (QToolBar* group : row) {
      const int w = std::min(group->sizeHint().width(), std::max(width, 1));
      // The last group of a row reaches to the end, so that the row reads as one bar.
      const int placed = group == row.back() ? std::max(w, width - x) : w;
      if (place) group->setGeometry(x, y, placed, height);
      x += w;
    }
    y += height;
  }
  return y;
}

int CCommandRows::heightForWidth(int width) const { return Arrange(width, false); }

QSize CCommandRows::sizeHint() const {
  int width = 0;
  for (QToolBar* group : groups_)
    if (!group->isHidden()) width += group->sizeHint().width();
  return {width, Arrange(width, false)};
}

QSize CCommandRows::minimumSizeHint() const {
  int width = 0;
  for (QToolBar* group : groups_)
    if (!group->isHidden()) width = std::max(width, group->minimumSizeHint().width());
  return {width, Arrange(width, false)};
}

void CCommandRows::resizeEvent(QResizeEvent*) { Arrange(width(), true); }

bool CCommandRows::eventFilter(QObject* watched, QEvent* event) {
  // A group that changed its size (a longer label, a command shown) may move the others.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show || event->type() == QEvent::Hide) {
    updateGeometry();
    Arrange(width(), true);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kv::poster
