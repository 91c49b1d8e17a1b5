#pragma once
// The looks of the task panel: its colours, margins and the drawing of group captions.
// "Standard" and "Slider" paint the captions with a gradient, embossed gripper dots and
// a triangle; the seven other entries of the theme menu are plain looks of our own.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;

namespace kv::poster {

struct CaptionState {
  QString text;
  bool expandable = true;
  bool expanded = true;
  bool enabled = true;
  bool focused = false;
};

class TaskPanelTheme {
 public:
  virtual ~TaskPanelTheme() = default;
  virtual QColor PanelBackground() const = 0;
  // Background of a group's client area; the dialogs hosted there take it.
  virtual QColor GroupClient() const = 0;
  virtual QColor CaptionText() const { return QColor(0, 0, 0); }
  virtual QMargins Margins() const = 0;
  virtual int GroupSpacing() const = 0;
  virtual QFont CaptionFont() const;
  // Height of a caption for its text at a panel width.
  virtual int CaptionHeight(const QString& text, int width) const;
  virtual void DrawGroupCaption(QPainter& painter, const QRect& caption, const CaptionState& state) const;
};

// The program's own looks: their caption background returns the rectangle left for the text.
class CDefaultTheme : public TaskPanelTheme {
 public:
  QColor PanelBackground() const override;
  QColor GroupClient() const override;
  QMargins Margins() const override { return {0, 0, 0, 0}; }
  int GroupSpacing() const override { return 0; }
  QFont CaptionFont() const override;
  int CaptionHeight(const QString& text, int width) const override;
  void DrawGroupCaption(QPainter& painter, const QRect& caption, const CaptionState& state) const override;
  virtual QRect DrawGroupCaptionBackground(QPainter& painter, const QRect& caption, const CaptionState& state) const;

 protected:
  virtual QColor GradientTop() const;
  virtual QColor GradientBottom() const;
};

class CSlidersTheme : public CDefaultTheme {
 public:
  QColor PanelBackground() const override;
  QColor GroupClient() const override;

 protected:
  QColor GradientTop() const override;
  QColor GradientBottom() const override;
};

// Theme menu index 0..8 (0..6 plain looks, 7 "Slider", 8 "Standard"); null above 8.
std::unique_ptr<TaskPanelTheme> MakeTaskPanelTheme(int index);
// The tool bar's background for a theme index: the "Standard" gradient, else none.
QString ToolBarStyleSheet(int index);

}  // namespace kv::poster
