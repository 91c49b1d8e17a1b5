#include "platform/ui/ControlTextRoom.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QWidget>
#include <algorithm>

#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/WindowCore.h"

namespace kv::ui {

namespace {

// The text as it shows: '&' marks the next letter, "&&" is one '&'.
QString WithoutPrefix(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("&&"), QChar(0xE000));
  shown.remove(QLatin1Char('&'));
  shown.replace(QChar(0xE000), QLatin1Char('&'));
  return shown;
}

// Across, every pixel counts; down, a line that does not show (the rounding of a line's
// height may ask a pixel more than a single line's control has, which cuts nothing).
int Overflow(const QRect& room, const QRect& needed, const QFontMetrics& fm) {
  const int down = needed.height() - room.height();
  return std::max({0, needed.width() - room.width(), down > fm.height() / 2 ? down : 0});
}

int ButtonOverflow(const WindowCore& core, QWidget* widget, const QString& text) {
  const DWORD type = core.style & BS_TYPEMASK;
  const QFontMetrics fm(widget->font());
  const QString shown = WithoutPrefix(text);
  if (type == BS_GROUPBOX) {
    // The caption is set into the top line 8 pixels in, on a ground 4 pixels wider than
    // the text, and the frame's right edge stays whole.
    return std::max(0, 8 + fm.horizontalAdvance(shown) + 4 + 2 - widget->width());
  }
  if (type == BS_OWNERDRAW || (core.style & BS_BITMAP)) return 0;
  QStyleOptionButton opt;
  opt.initFrom(widget);
  opt.text = text;
  const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (!(core.style & BS_PUSHLIKE) && check) contents = QStyle::SE_CheckBoxContents;
  if (!(core.style & BS_PUSHLIKE) && radio) contents = QStyle::SE_RadioButtonContents;
  const QRect room = widget->style()->subElementRect(contents, &opt, widget);
  const int flags = (core.style & BS_MULTILINE) ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
  return Overflow(room, fm.boundingRect(QRect(room.topLeft(), QSize(room.width(), 10000)), flags, shown), fm);
}

int StaticOverflow(const WindowCore& core, QWidget* widget, const QString& text) {
  const DWORD type = core.style & SS_TYPEMASK;
  if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
    return 0;
  if (core.style & SS_ELLIPSISMASK) return 0;
  const QFontMetrics fm(widget->font());
  const QString shown = (core.style & SS_NOPREFIX) ? text : WithoutPrefix(text);
  const QRect room = ClientRect(core);
  const bool wraps = !(core.style & SS_CENTERIMAGE) && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE;
  int flags = Qt::TextExpandTabs;
  flags |= wraps ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
  QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 10000), flags, shown);
  if (wraps) {
    // A word longer than the line is broken inside, which cuts it as well.
    for (const QString& word : shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      needed.setWidth(std::max(needed.width(), fm.horizontalAdvance(word)));
  }
  return Overflow(room, needed, fm);
}

// A drop-down list shows its chosen entry in the field beside the arrow; an owner-drawn
// one draws it itself and answers for it there.
int ComboOverflow(const WindowCore& core, QWidget* widget) {
  auto* box = qobject_cast<QComboBox*>(widget);
  if (!box || box->isEditable() || (core.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) return 0;
  const QString shown = box->currentText();
  if (shown.trimmed().isEmpty()) return 0;
  QStyleOptionComboBox opt;
  opt.initFrom(box);
  opt.editable = false;
  opt.currentText = shown;
  const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
  return std::max(0, QFontMetrics(box->font()).horizontalAdvance(shown) - field.width());
}

// The row of a tab control: each tab's text inside its tab, and the tabs inside the row
// (a row too narrow scrolls, and the tabs at its ends show cut).
int TabRowOverflow(QWidget* widget) {
  const QTabBar* bar = widget->findChild<QTabBar*>();
  if (!bar) return 0;
  const QFontMetrics fm(bar->font());
  int row = 0, overflow = 0;
  for (int i = 0; i < bar->count(); ++i) {
    const int width = bar->tabRect(i).width();
    row += width;
    overflow = std::max(overflow, fm.horizontalAdvance(WithoutPrefix(bar->tabText(i))) + 2 * kTabTextInsetPx - width);
  }
  return std::max(overflow, row - widget->width());
}

}  // namespace

int DrawnTextOverflowPx(CWnd& window, CFont* font, const std::string& text, UINT flags) {
  if (text.empty() || !window.GetSafeHwnd() || !window.IsWindowVisible()) return 0;
  CRect client;
  window.GetClientRect(&client);
  CDC* dc = window.GetDC();
  if (!dc) return 0;
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  CRect needed = client;
  dc->DrawText(text, &needed, flags | DT_CALCRECT);
  TEXTMETRIC metrics{};
  dc->GetTextMetrics(&metrics);
  if (font) dc->SelectObject(oldFont);
  window.ReleaseDC(dc);
  const int down = needed.Height() - client.Height();
  return std::max({0, needed.Width() - client.Width(), down > int(metrics.tmHeight) / 2 ? down : 0});
}

int TextOverflowPx(const CWnd& control) {
  if (auto* own = dynamic_cast<OwnTextRoom*>(const_cast<CWnd*>(&control))) return own->OwnTextOverflowPx();
  WindowCore* core = control.Core();
  if (!core || !core->cls || !core->host) return 0;
  QWidget* widget = core->host->Widget();
  if (!widget) return 0;
  const std::string& name = core->cls->Name();
  if (EqualsNoCase(name, "COMBOBOX")) return ComboOverflow(*core, widget);
  if (EqualsNoCase(name, WC_TABCONTROL)) return TabRowOverflow(widget);
  const QString text = Q(control.GetWindowText());
  if (text.trimmed().isEmpty()) return 0;
  if (EqualsNoCase(name, "BUTTON")) return ButtonOverflow(*core, widget, text);
  if (EqualsNoCase(name, "STATIC")) return StaticOverflow(*core, widget, text);
  return 0;
}

int WindowTextOverflowPx(const QWidget& window) {
  // The title is drawn by the window manager in the application's font.
  int overflow = std::max(0, QFontMetrics(QApplication::font()).horizontalAdvance(window.windowTitle()) +
                                 kMessageTitleBarExtraPx - window.width());
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
    const QFontMetrics fm(label->font());
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
    overflow = std::max(overflow, Overflow(room, fm.boundingRect(QRect(room.topLeft(), QSize(room.width(), 10000)),
                                                                 flags, label->text()), fm));
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    const QFontMetrics fm(button->font());
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    overflow = std::max(overflow, std::max(0, fm.horizontalAdvance(WithoutPrefix(button->text())) - room.width()));
  }
  return overflow;
}

}  // namespace kv::ui
