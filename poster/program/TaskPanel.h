#pragma once
// The task panel on the left of the main window: collapsible groups, each with a painted
// caption, one hosted dialog and optional link items. Its look comes from a theme.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "poster/program/TaskPanelTheme.h"

class QToolButton;
class QVBoxLayout;

namespace kv::poster {

class CTaskPanel;

class TaskPanelGroup : public QWidget {
 public:
  TaskPanelGroup(CTaskPanel* panel, int id, const QString& caption);
  int Id() const { return id_; }
  QString Caption() const { return caption_; }
  void SetDialog(QWidget* dialog);
  QToolButton* AddLink(int itemId, const QString& caption, bool enabled);
  QToolButton* Link(int itemId) const;
  bool IsExpanded() const { return expanded_; }
  void SetExpanded(bool expanded);
  QColor ClientColor() const;
  int CaptionHeightPx() const;
  QWidget* Body() const { return body_; }
  // Fits the body to the width and takes the height of caption and body.
  void Relayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CTaskPanel* panel_;
  int id_;
  QString caption_;
  bool expanded_ = true;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  std::vector<std::pair<int, QToolButton*>> links_;
};

class CTaskPanel : public QWidget {
 public:
  explicit CTaskPanel(QWidget* parent = nullptr);
  ~CTaskPanel() override;
  TaskPanelGroup* AddGroup(int id, const QString& caption);
  const std::vector<TaskPanelGroup*>& Groups() const { return groups_; }
  // The group that holds the link item, null when none does.
  TaskPanelGroup* GroupOfItem(int itemId) const;
  QToolButton* Item(int itemId) const;

  void SetTheme(std::unique_ptr<TaskPanelTheme> theme);
  const TaskPanelTheme& Theme() const { return *theme_; }
  // Click notification of a link item (the item's id).
  void SetItemClickHandler(std::function<void(int)> handler) { onItemClick_ = std::move(handler); }
  void NotifyItemClick(int itemId) const;
  void Relayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<TaskPanelTheme> theme_;
  std::vector<TaskPanelGroup*> groups_;
  std::function<void(int)> onItemClick_;
};

}  // namespace kv::poster
