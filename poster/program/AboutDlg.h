#pragma once
// The about box: a borderless window showing "pics/about.jpg" of the program folder at
// its own size, centred on the screen, with the program title in its top right corner.
// A click anywhere closes it.
#include <QDialog>
#include <QImage>

namespace kv::poster {

class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent);
  bool HasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace kv::poster
