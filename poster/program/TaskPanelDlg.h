#pragma once
// Base of the five settings dialogs shown inside task-panel groups: painted in the
// background colour of the group that hosts it. A dialog embedded there has no OK or
// Cancel, so Enter and Escape close nothing.
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <string>

class QToolButton;

namespace kv::poster {

class CMainFrame;
class TaskPanelGroup;

class CTaskPanelDlg : public QWidget {
 public:
  CTaskPanelDlg(CMainFrame* frame, QWidget* parent);
  void SetHostItem(TaskPanelGroup* host) { host_ = host; }
  TaskPanelGroup* HostItem() const { return host_; }
  // The colour the background was last painted in.
  QColor BackgroundColor() const { return brushColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  CMainFrame* Frame() const { return frame_; }

 private:
  CMainFrame* frame_;
  TaskPanelGroup* host_ = nullptr;
  QColor brushColor_;
};

// An up-down control as the dialogs use it: the up arrow reports a delta of -1, the down
// arrow +1 (the default range of 100 to 0), and the handler decides what changes.
class UpDown : public QWidget {
 public:
  explicit UpDown(QWidget* parent);
  void SetHandler(std::function<void(int delta)> handler) { handler_ = std::move(handler); }
  void Press(int delta) const {
    if (handler_ && isEnabled()) handler_(delta);
  }

 private:
  std::function<void(int)> handler_;
};

// Writes a box's text the way the dialogs do it: the box's change handler runs once,
// whether or not the text differs. A box selected whole for typing stays selected.
void WriteBox(QLineEdit* box, const std::string& text, const std::function<void()>& onChange);
inline std::string BoxText(const QLineEdit* box) { return box->text().toStdString(); }
// A text of the string table for a control.
QString DialogText(unsigned id);

}  // namespace kv::poster
