/*
 * Draws one rectangle outline in a see-through top-level window laid over a screen area. The
 * constructor creates and shows that window; ShowFrame stores the frame in the window's own
 * coordinates and repaints at once. Without a window, ShowFrame does nothing.
 */
#include "platform/ui/OutlineOverlay.h"

#include <QPainter>
#include <QWidget>

#include "platform/ui/WindowCore.h"

namespace kv {

namespace {

class OutlineOverlayWidget : public QWidget {
 public:
  OutlineOverlayWidget()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QRect frame;  // in the widget's coordinates

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Source mode replaces the old pixels with transparent ones instead of blending, which wipes
    // the previous outline.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (frame.isNull()) return;
    // A pen 2 pixels wide centred on the edges, as a 2-pixel GDI pen draws them.
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(frame);
  }
};

}  // namespace

OutlineOverlay::OutlineOverlay(const CRect& area) {
  if (ui::OffscreenPlatform() || area.Width() <= 0 || area.Height() <= 0) return;
  auto widget = std::make_unique<OutlineOverlayWidget>();
  widget->setGeometry(area.left, area.top, area.Width(), area.Height());
  widget->show();
  widget_ = std::move(widget);
}

OutlineOverlay::~OutlineOverlay() = default;

void OutlineOverlay::ShowFrame(const CRect& frame) {
  auto* widget = static_cast<OutlineOverlayWidget*>(widget_.get());
  if (!widget) return;
  const QPoint origin = widget->geometry().topLeft();
  // With the window at left 100, a frame at left 150 is stored at 50.
  widget->frame = QRect(frame.left - origin.x(), frame.top - origin.y(), frame.Width(), frame.Height());
  widget->repaint();
}

}  // namespace kv
