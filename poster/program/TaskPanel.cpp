/*
 * Stacks collapsible groups in a panel and keeps their heights fitted to captions and contents.
 * Layout runs from the panel to the groups: CTaskPanel::Relayout gives each group its width, the
 * group works out its own height, and the next one is placed below it. Colours, margins and
 * caption painting come from the panel's theme, which the groups reach through panel_. Clicks on
 * links go the same way to the panel's single handler.
 */
#include "poster/program/TaskPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::poster {

TaskPanelGroup::TaskPanelGroup(CTaskPanel* panel, int id, const QString& caption)
    : QWidget(panel), panel_(panel), id_(id), caption_(caption) {
  body_ = new QWidget(this);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(6, 4, 6, 6);
  bodyLayout_->setSpacing(2);
}

void TaskPanelGroup::SetDialog(QWidget* dialog) {
  dialog->setParent(body_);
  // Position 0 keeps the dialog above links that were added earlier.
  bodyLayout_->insertWidget(0, dialog);
  Relayout();
}

QToolButton* TaskPanelGroup::AddLink(int itemId, const QString& caption, bool enabled) {
  auto* link = new QToolButton(body_);
  link->setText(caption);
  link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  link->setAutoRaise(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setEnabled(enabled);
  link->setStyleSheet("QToolButton { color: #000080; text-decoration: underline; border: none; }"
                      "QToolButton:disabled { color: gray; }");
  // The link is the connection's context object, so the connection ends with it.
  QObject::connect(link, &QToolButton::clicked, link, [this, itemId] { panel_->NotifyItemClick(itemId); });
  bodyLayout_->addWidget(link, 0, Qt::AlignLeft);
  links_.emplace_back(itemId, link);
  Relayout();
  return link;
}

// The first match wins if an id was added twice.
QToolButton* TaskPanelGroup::Link(int itemId) const {
  for (const auto& [id, link] : links_)
    if (id == itemId) return link;
  return nullptr;
}

void TaskPanelGroup::SetExpanded(bool expanded) {
  expanded_ = expanded;
  body_->setVisible(expanded);
  // The whole panel is laid out again, because the groups below have to move up or down.
  panel_->Relayout();
}

QColor TaskPanelGroup::ClientColor() const { return panel_->Theme().GroupClient(); }

// Depends on the current width, since a narrow group wraps its caption over more lines.
int TaskPanelGroup::CaptionHeightPx() const { return panel_->Theme().CaptionHeight(caption_, width()); }

void TaskPanelGroup::Relayout() {
  const int caption = CaptionHeightPx();
  const int bodyHeight = expanded_ ? body_->sizeHint().height() : 0;
  body_->setGeometry(0, caption, width(), bodyHeight);
  setFixedHeight(caption + bodyHeight);
}

void TaskPanelGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor client = ClientColor();
  painter.fillRect(rect(), client);
  CaptionState state;
  state.text = caption_;
  state.expanded = expanded_;
  state.enabled = isEnabled();
  panel_->Theme().DrawGroupCaption(painter, QRect(0, 0, width(), CaptionHeightPx()), state);
  // The body fills itself with its palette's Window colour; setting that here lets it follow the
  // theme at each paint.
  QPalette palette = body_->palette();
  palette.setColor(QPalette::Window, client);
  body_->setPalette(palette);
  body_->setAutoFillBackground(true);
}

void TaskPanelGroup::mousePressEvent(QMouseEvent* event) {
  // Only a left click on the caption toggles the group; clicks lower down are ignored.
  if (event->button() == Qt::LeftButton && event->position().y() < CaptionHeightPx()) SetExpanded(!expanded_);
}

// Starts with theme 8, an index MakeTaskPanelTheme knows, because Theme() dereferences theme_
// without a test.
CTaskPanel::CTaskPanel(QWidget* parent) : QWidget(parent), theme_(MakeTaskPanelTheme(8)) {}

CTaskPanel::~CTaskPanel() = default;

TaskPanelGroup* CTaskPanel::AddGroup(int id, const QString& caption) {
  auto* group = new TaskPanelGroup(this, id, caption);
  groups_.push_back(group);
  Relayout();
  return group;
}

TaskPanelGroup* CTaskPanel::GroupOfItem(int itemId) const {
  for (TaskPanelGroup* group : groups_)
    if (group->Link(itemId)) return group;
  return nullptr;
}

QToolButton* CTaskPanel::Item(int itemId) const {
  const TaskPanelGroup* group = GroupOfItem(itemId);
  return group ? group->Link(itemId) : nullptr;
}

void CTaskPanel::SetTheme(std::unique_ptr<TaskPanelTheme> theme) {
  // MakeTaskPanelTheme gives null for an unknown index; the theme in use then stays.
  if (!theme) return;
  theme_ = std::move(theme);
  // Margins, spacing and caption heights may differ between themes, so a new layout comes before
  // the repaint.
  Relayout();
  update();
  for (TaskPanelGroup* group : groups_) group->update();
}

void CTaskPanel::NotifyItemClick(int itemId) const {
  if (onItemClick_) onItemClick_(itemId);
}

void CTaskPanel::Relayout() {
  const QMargins m = theme_->Margins();
  int y = m.top();
  for (TaskPanelGroup* group : groups_) {
    // The width goes first, as the group's Relayout wraps the caption to it; only then is height()
    // right for the next position. The width is held at 1 or more in a very narrow panel.
    group->setGeometry(m.left(), y, std::max(width() - m.left() - m.right(), 1), group->height());
    group->Relayout();
    // With a top margin of 12 and a spacing of 15, a group 100 high puts the next one at 12 + 100
    // + 15 = 127.
    y += group->height() + theme_->GroupSpacing();
    // Qt leaves a child hidden when it is created under a parent already on screen.
    group->show();
  }
  setMinimumHeight(y + m.bottom());
}

void CTaskPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme_->PanelBackground());
}

void CTaskPanel::resizeEvent(QResizeEvent*) { Relayout(); }

}  // namespace kv::poster
