#pragma once
// A static control that shows part of a picture inside a white frame of a reference
// size fitted into the control (a sheet and the part of the poster printed on it).
#include <QImage>
#include <QRect>
#include <QWidget>

namespace kv::poster {

class CPaintStatic : public QWidget {
 public:
  explicit CPaintStatic(QWidget* parent);
  void SetEmpty() { empty_ = true; }
  // Not owned: the caller keeps the picture alive while it is shown.
  void SetPicture(const QImage* picture) {
    picture_ = picture;
    empty_ = false;
  }
  // Fits a reference rectangle into the control, centred, keeping its proportions.
  void SetFrame(int left, int top, int right, int bottom);
  // The picture's target: the frame shrunk by the four insets in reference units.
  void SetInsets(int left, int top, int right, int bottom);
  void SetSource(int x, int y, int width, int height);

  QRect Frame() const { return frame_; }
  QRect Target() const { return target_; }
  double Scale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* picture_ = nullptr;
  QRect target_, frame_, source_;
  bool empty_ = true;
  double scale_ = 1;
};

}  // namespace kv::poster
