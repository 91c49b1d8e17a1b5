#pragma once
// Controls both birth-data forms make the same way.
#include <QLineEdit>
#include <initializer_list>

#include "horoscope/DataFiles.h"

namespace kv {

// One of the four birth-data edits: where it lies, how many characters it takes, its hint.
struct BirthEditSpec {
  QLineEdit** edit;
  int x, y, w, h, maxLength;
  const char* hint;
};

inline void MakeBirthEdits(QWidget* parent, std::initializer_list<BirthEditSpec> specs) {
  for (const BirthEditSpec& spec : specs) {
    *spec.edit = new QLineEdit(parent);
    (*spec.edit)->setGeometry(spec.x, spec.y, spec.w, spec.h);
    (*spec.edit)->setMaxLength(spec.maxLength);
    (*spec.edit)->setToolTip(spec.hint);
  }
}

// Day, month, year and time of a saved person into the four edits.
inline void ShowSavedPerson(const SavedPerson& person, QLineEdit* day, QLineEdit* month, QLineEdit* year,
                            QLineEdit* time) {
  day->setText(QString::fromStdString(person.day));
  month->setText(QString::fromStdString(person.month));
  year->setText(QString::fromStdString(person.year));
  time->setText(QString::fromStdString(person.time));
}

}  // namespace kv
