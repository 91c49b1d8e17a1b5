/*
 * Paints a white sheet with a black edge in the middle of the control and draws the source part of
 * the picture into the target area on it. SetFrame must come before SetInsets, which uses its
 * frame and scale; SetSource comes last, as it alone among the setters repaints.
 */
#include "poster/program/PaintStatic.h"

#include <QApplication>
#include <QPainter>

#include "poster/Units.h"

namespace kv::poster {

CPaintStatic::CPaintStatic(QWidget* parent) : QWidget(parent) {}

void CPaintStatic::SetFrame(int left, int top, int right, int bottom) {
  const int w = right - left, h = bottom - top;
  const IntSize fit = FitSizeInRect(width(), height(), {w, h});
  frame_ = QRect((width() - fit.width) / 2, (height() - fit.height) / 2, fit.width, fit.height);
  scale_ = w != 0 ? double(fit.width) / w : 1;
}

void CPaintStatic::SetInsets(int left, int top, int right, int bottom) {
  const int x = int(left * scale_ + frame_.x()), y = int(top * scale_ + frame_.y());
  // A frame at x 10, 105 wide, at scale 0.5 with side insets of 20 gives x 20, width 85.
  target_ = QRect(x, y, int(frame_.x() + frame_.width() - right * scale_) - x,
                  int(frame_.y() + frame_.height() - bottom * scale_) - y);
}

void CPaintStatic::SetSource(int x, int y, int width, int height) {
  source_ = QRect(x, y, width, height);
  repaint();
}

void CPaintStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QApplication::palette().color(QPalette::Mid));
  painter.fillRect(frame_, Qt::white);
  painter.setPen(QPen(Qt::black, 1));
  // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the -1.
  painter.drawRect(frame_.adjusted(0, 0, -1, -1));
  if (!empty_ && picture_ && !picture_->isNull() && target_.isValid() && source_.isValid())
    painter.drawImage(target_, *picture_, source_);
}

}  // namespace kv::poster
