#pragma once
// Whether the controls of a window made of toolkit widgets show their texts whole: each
// label, button and group caption measured in its own font against its own width.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace kv::test {

// The controls of `form` whose text is wider than the control itself, as lines of a report.
inline std::vector<std::string> CutTexts(QWidget& form, const std::string& name) {
  std::vector<std::string> cut;
  const auto report = [&](QWidget* w, const QString& text, int need) {
    if (w->isVisibleTo(&form) && need > w->width())
      cut.push_back(name + ": \"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " +
                    std::to_string(w->width()));
  };
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    report(label, label->text(),
           rich ? label->sizeHint().width()
                : label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() +
                      label->margin() * 2 + std::max(0, label->indent()));
  }
  // A push button's text with the frame's few pixels about it (the style's size hint
  // adds a least width of its own); check boxes and radio buttons with their box.
  for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty()) continue;
    const QString text = QString(button->text()).remove(QLatin1Char('&'));
    if (qobject_cast<QPushButton*>(button))
      report(button, text, button->fontMetrics().horizontalAdvance(text) + 8 +
                               (button->icon().isNull() ? 0 : button->iconSize().width() + 4));
    else
      report(button, text, button->sizeHint().width());
  }
  for (QGroupBox* box : form.findChildren<QGroupBox*>())
    if (!box->title().isEmpty()) report(box, box->title(), box->fontMetrics().horizontalAdvance(box->title()) + 16);
  return cut;
}

}  // namespace kv::test
