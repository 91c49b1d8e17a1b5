/*
 * Supplies the looks of the task panel: colours, margins, caption heights and the painting of
 * captions. MakeTaskPanelTheme picks one by index, either a plain theme made from three flat
 * colours or one of the gradient themes. A caption is first measured with CaptionHeight and later
 * painted with DrawGroupCaption; both must use the same font and the same side margins, or wrapped
 * text would not fit the height reserved for it. ToolBarStyleSheet gives the tool bar style that
 * goes with an index.
 */
#include "poster/program/TaskPanelTheme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFocusRect>

namespace kv::poster {

namespace {

// Looked up at each call, so a changed application palette shows at the next paint.
QColor SystemColor(QPalette::ColorRole role) { return QApplication::palette().color(role); }

// A plain look: flat caption and client colours with the margins of its menu entry.
class PlainTaskPanelTheme : public TaskPanelTheme {
 public:
  PlainTaskPanelTheme(QColor panel, QColor client, QColor caption, QMargins margins)
      : panel_(panel), client_(client), caption_(caption), margins_(margins) {}
  QColor PanelBackground() const override { return panel_; }
  QColor GroupClient() const override { return client_; }
  QMargins Margins() const override { return margins_; }
  int GroupSpacing() const override { return 15; }
  void DrawGroupCaption(QPainter& painter, const QRect& r, const CaptionState& state) const override {
    painter.fillRect(r, caption_);
    painter.setFont(CaptionFont());
    painter.setPen(state.enabled ? CaptionText() : SystemColor(QPalette::PlaceholderText));
    // Leaves 8 pixels on the left and 20 on the right for the arrow, together the 28 that
    // TaskPanelTheme::CaptionHeight subtracts.
    painter.drawText(r.adjusted(8, 0, -20, 0), Qt::AlignVCenter | Qt::TextWordWrap, state.text);
    if (!state.expandable) return;
    // The arrow is centred 12 pixels in from the right edge and is 8 wide. It points up while the
    // group is open and down while it is closed.
    const int cx = r.right() - 12, cy = r.center().y();
    const QPolygon arrow = state.expanded ? QPolygon({QPoint(cx - 4, cy + 2), QPoint(cx + 4, cy + 2), QPoint(cx, cy - 2)})
                                          : QPolygon({QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 2)});
    painter.setBrush(CaptionText());
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(arrow);
  }

 private:
  QColor panel_, client_, caption_;
  QMargins margins_;
};

}  // namespace

QFont TaskPanelTheme::CaptionFont() const {
  QFont font = QApplication::font();
  font.setBold(true);
  return font;
}

// Measures the text wrapped to the space beside the arrow: a width of 200 wraps at 172, and a text
// 16 high gives a caption of 26. The 1000 only gives the wrapping room downwards; the 10 pixels
// are spread above and below by the vertical centring.
int TaskPanelTheme::CaptionHeight(const QString& text, int width) const {
  const QFontMetrics metrics(CaptionFont());
  return metrics.boundingRect(QRect(0, 0, std::max(width - 28, 1), 1000), Qt::TextWordWrap, text).height() + 10;
}

// The basic caption is only a fill in the body's colour, without text or arrow; themes that show a
// caption override it.
void TaskPanelTheme::DrawGroupCaption(QPainter& painter, const QRect& caption, const CaptionState& state) const {
  painter.fillRect(caption, GroupClient());
}

QColor CDefaultTheme::PanelBackground() const { return QColor(0x7C, 0x8A, 0xAB); }
QColor CDefaultTheme::GroupClient() const { return QColor(0xC6, 0xD0, 0xD3); }
// The gradient runs from the colour of the group body to that of the panel background, so these
// values repeat GroupClient and PanelBackground.
QColor CDefaultTheme::GradientTop() const { return QColor(0xC6, 0xD0, 0xD3); }
QColor CDefaultTheme::GradientBottom() const { return QColor(0x7C, 0x8A, 0xAB); }

QFont CDefaultTheme::CaptionFont() const {
  QFont font = QApplication::font();
  font.setWeight(QFont::Normal);
  return font;
}

int CDefaultTheme::CaptionHeight(const QString& text, int width) const {
  // The text rectangle loses 27 pixels on the left and 13 on the right.
  const QFontMetrics metrics(CaptionFont());
  // The 27 on the left are the 14 that DrawGroupCaptionBackground sets aside plus the 13
  // DrawGroupCaption adds. A width of 200 thus wraps at 160, and the text height grows by 10, of
  // which 5 lie above the text.
  return metrics.boundingRect(QRect(0, 0, std::max(width - 40, 1), 1000), Qt::TextWordWrap, text).height() + 10;
}

// Paints the gradient, edge lines, grip dots and triangle, and returns the caption without its
// first 14 pixels as the area from which the text rectangle is cut.
QRect CDefaultTheme::DrawGroupCaptionBackground(QPainter& painter, const QRect& caption, const CaptionState& state) const {
  // Edges as exclusive coordinates: l, t inside, r, b one past.
  const int l = caption.left(), t = caption.top(), r = caption.left() + caption.width(),
            b = caption.top() + caption.height();
  const int m = (t + b) / 2;
  QLinearGradient gradient(0, t, 0, b);
  gradient.setColorAt(0, GradientTop());
  gradient.setColorAt(1, GradientBottom());
  painter.fillRect(caption, gradient);
  const auto line = [&](int y, QColor color) { painter.fillRect(QRect(l, y, r - l, 1), color); };
  // Two lines at the top and two at the bottom, painted over the gradient. For a caption from 0
  // with height 26, b is 26 and the last two fall on rows 24 and 25.
  line(t, QColor(0x6B, 0x76, 0x83));
  line(t + 1, QColor(0xEB, 0xF0, 0xF5));
  line(b - 2, QColor(0xE3, 0xE9, 0xF1));
  line(b - 1, QColor(0xCB, 0xD1, 0xD9));
  // Two columns of five dots, each dark dot with a light one a pixel to the right and below. With
  // m = 13 the dark dots lie on rows 8, 10, 12, 14 and 16, the light ones on 9 to 17.
  for (int i = 0; i <= 8; i += 2) {
    painter.fillRect(QRect(l + 4, m + i - 5, 1, 1), QColor(0x59, 0x62, 0x6D));
    painter.fillRect(QRect(l + 7, m + i - 5, 1, 1), QColor(0x59, 0x62, 0x6D));
    painter.fillRect(QRect(l + 5, m + i - 4, 1, 1), QColor(0xFF, 0xED, 0xDE));
    painter.fillRect(QRect(l + 8, m + i - 4, 1, 1), QColor(0xFF, 0xED, 0xDE));
  }
  if (state.expandable) {
    // Points down while the group is open and to the right while it is closed, centred on the
    // middle row in both cases.
    const QPolygon triangle = state.expanded
                                  ? QPolygon({QPoint(l + 14, m - 2), QPoint(l + 22, m - 2), QPoint(l + 18, m + 2)})
                                  : QPolygon({QPoint(l + 17, m - 4), QPoint(l + 21, m), QPoint(l + 17, m + 4)});
    // Saved and restored so the pen, brush and render hint set for the triangle do not reach the
    // text drawing that follows.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(CaptionText());
    painter.setBrush(CaptionText());
    painter.drawPolygon(triangle);
    painter.restore();
  }
  // A QRect made of two points includes both, hence the -1 on the exclusive edges r and b.
  return QRect(QPoint(l + 14, t), QPoint(r - 1, b - 1));
}

void CDefaultTheme::DrawGroupCaption(QPainter& painter, const QRect& caption, const CaptionState& state) const {
  if (caption.isEmpty()) return;
  // The text starts 14 + 13 = 27 pixels from the left, ends 13 before the right edge and begins 5
  // below the top. These numbers must change together with CDefaultTheme::CaptionHeight.
  const QRect text = DrawGroupCaptionBackground(painter, caption, state).adjusted(13, 5, -13, 0);
  painter.setFont(CaptionFont());
  painter.setPen(state.enabled ? CaptionText() : SystemColor(QPalette::PlaceholderText));
  painter.drawText(text, Qt::TextWordWrap, state.text);
  if (state.focused) {
    // Uses the same rectangle and flags as drawText, so the bounds match the wrapped text.
    const QRect bounds = painter.boundingRect(text, Qt::TextWordWrap, state.text);
    painter.setPen(QPen(CaptionText(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one column and row more than the rectangle, so moving
    // only the left and top edges out puts the frame one pixel outside the text on all sides.
    painter.drawRect(bounds.adjusted(-1, -1, 0, 0));
  }
}

// Panel and groups share the palette's Base colour, so no edge shows between a group's body and
// the panel around it.
QColor CSlidersTheme::PanelBackground() const { return SystemColor(QPalette::Base); }
QColor CSlidersTheme::GroupClient() const { return SystemColor(QPalette::Base); }
QColor CSlidersTheme::GradientTop() const { return QColor(0xB1, 0xC3, 0xD9); }
QColor CSlidersTheme::GradientBottom() const { return QColor(0xCC, 0xD8, 0xE6); }

// Indexes 0 to 6 are plain themes; 3 to 6 are white throughout and differ only in the caption
// colour. Any other index than 0 to 8 gives null, which CTaskPanel::SetTheme ignores.
std::unique_ptr<TaskPanelTheme> MakeTaskPanelTheme(int index) {
  const QMargins twelve(12, 12, 12, 12);
  switch (index) {
    case 0: return std::make_unique<PlainTaskPanelTheme>(QColor(0xD4, 0xD0, 0xC8), QColor(0xF0, 0xF0, 0xF0), QColor(0xD4, 0xD0, 0xC8), twelve);
    // The right margin of 0 lets the groups reach the panel's right edge.
    case 1: return std::make_unique<PlainTaskPanelTheme>(QColor(0x9E, 0xBE, 0xF5), QColor(0xDD, 0xEC, 0xFE), QColor(0xC4, 0xDA, 0xFA), QMargins(8, 8, 0, 8));
    case 2: return std::make_unique<PlainTaskPanelTheme>(QColor(0xE8, 0xE6, 0xE1), QColor(0xFC, 0xFC, 0xF9), QColor(0xD8, 0xD5, 0xCC), twelve);
    case 3: return std::make_unique<PlainTaskPanelTheme>(QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xD4, 0xD0, 0xC8), twelve);
    case 4: return std::make_unique<PlainTaskPanelTheme>(QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xE8, 0xE6, 0xE1), twelve);
    case 5: return std::make_unique<PlainTaskPanelTheme>(QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xC4, 0xDA, 0xFA), twelve);
    case 6: return std::make_unique<PlainTaskPanelTheme>(QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xC6, 0xD3, 0xF7), twelve);
    case 7: return std::make_unique<CSlidersTheme>();
    case 8: return std::make_unique<CDefaultTheme>();
    default: return nullptr;
  }
}

QString ToolBarStyleSheet(int index) {
  if (index != 8) return {};
  // The same two colours as CDefaultTheme's gradient, written out again here, so a change there
  // has to be made here too.
  return "QToolBar { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #C6D0D3, stop:1 #7C8AAB); }";
}

}  // namespace kv::poster
