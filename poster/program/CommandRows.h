#pragma once
// A bar of commands in groups that goes on in a further row when the window is too narrow
// for one: each group is a tool bar of its own, and a group that no longer fits beside the
// one before it starts the next row. So every command stays one click away at any width.
#include <QList>
#include <QWidget>
#include <vector>

class QAction;
class QToolBar;

namespace kv::poster {

class CCommandRows : public QWidget {
 public:
  CCommandRows(QWidget* parent, QSize iconSize, Qt::ToolButtonStyle buttonStyle);

  // A new group after the others; its commands and controls are added to it.
  QToolBar* AddGroup();
  const std::vector<QToolBar*>& Groups() const { return groups_; }
  // The commands of all groups in order.
  QList<QAction*> Actions() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Places the groups in rows within `width` (only when `place`); the height they take.
  int Arrange(int width, bool place) const;

  QSize iconSize_;
  Qt::ToolButtonStyle buttonStyle_;
  std::vector<QToolBar*> groups_;
};

}  // namespace kv::poster
