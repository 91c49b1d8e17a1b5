/*
 * Lets the user type or pick the partner's birth data and reports through a tag whether to compare
 * or cancel. A chosen birthplace and a saved person's summer time go straight into the shared
 * ChartState, while the typed date and time stay in the public edit fields. Choosing a saved
 * person fills those fields and then runs the birthplace handler, so the coordinates follow.
 * Saving a person updates the stored list in memory, the person boxes of both forms and the file
 * "namen.txt".
 */
#include "horoscope/program/PartnerForm.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "horoscope/BirthData.h"
#include "horoscope/DataFiles.h"
#include "horoscope/program/FormControls.h"
#include "horoscope/program/MainForm.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace kv {

PartnerForm::PartnerForm(ChartState& state, MainForm& mainForm)
    : QDialog(&mainForm), state_(state), mainForm_(mainForm) {
  setWindowTitle("Geburtsdaten des Partners");
  setFixedSize(487, 231);
  QFont font = this->font();
  // A size in pixels rather than points keeps the text in proportion to the fixed pixel layout.
  font.setPixelSize(16);
  font.setBold(true);
  setFont(font);

  // The date's labels and fields follow one another by the width of the labels in this font,
  // so that none runs under the next field.
  const QFontMetrics metrics(font);
  const auto after = [&](int x, const char* text) { return x + metrics.horizontalAdvance(text) + 8; };
  // A field starts 8 pixels after its label ends, and the year label 16 pixels after the month
  // field, which is 40 wide. For a label 50 pixels wide, month is 100 + 50 + 8 = 158 and yearLabel
  // 158 + 40 + 16 = 214.
  const int monthLabel = 100, month = after(monthLabel, "Monat");
  const int yearLabel = month + 40 + 16, year = after(yearLabel, "Jahr");
  struct LabelSpec {
    const char* text;
    int x, y;
  };
  for (const LabelSpec& spec : {LabelSpec{"Name", 8, 12}, {"Geburtsdatum", 8, 52}, {"Tag", 8, 80},
                                {"Monat", monthLabel, 80}, {"Jahr", yearLabel, 80}, {"Geburtszeit", 8, 120},
                                {"Ort", 8, 160}})
    (new QLabel(spec.text, this))->move(spec.x, spec.y);

  ComboBox2 = new QComboBox(this);
  ComboBox2->setEditable(true);
  // Pressing Enter must not add the typed name by itself; Button3Click adds it together with its
  // data.
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  ComboBox2->setGeometry(70, 8, 250, 26);
  Button3 = new QPushButton("Speichern", this);
  Button3->setGeometry(330, 8, 100, 26);
  MakeBirthEdits(this, {{&Edit1, 50, 76, 40, 26, 2, "Tag der Geburt"},
                        {&Edit2, month, 76, 40, 26, 2, "Monat der Geburt"},
                        {&Edit3, year, 76, 70, 26, 32767, "Jahr der Geburt (z.B. 1970)"},
                        {&Edit4, 120, 116, 60, 26, 5, "Geburtszeit, zwischen Stunde und Minuten bitte ein Komma"}});
  ComboBox1 = new QComboBox(this);
  ComboBox1->setGeometry(50, 156, 250, 26);
  ComboBox1->setToolTip("Geburtsort oder nächstgelegene Stadt");
  Button1 = new QPushButton("Partnervergleich", this);
  Button2 = new QPushButton("Schließen", this);
  // Both buttons as wide as the longer caption needs, against the right edge.
  const int buttonWidth = std::max(140, Button1->sizeHint().width());
  Button1->setGeometry(width() - 10 - buttonWidth, 150, buttonWidth, 30);
  Button2->setGeometry(width() - 10 - buttonWidth, 190, buttonWidth, 30);

  // activated comes from the user's choice, not from setCurrentIndex, so code that sets a box has
  // to call the handler itself.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// The box index is used directly as the index into state_.placeList, so both must keep the same
// order.
void PartnerForm::ComboBox1Click() {
  const int index = ComboBox1->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= state_.placeList.size()) return;
  const PlaceCoordinates place = ReadPlaceLine(state_.placeList[static_cast<size_t>(index)]);
  if (place.longitude) state_.partnerLongitude = *place.longitude;
  if (place.latitude) state_.partnerLatitude = *place.latitude;
  state_.partnerTimeZone = place.zoneHours;
}

void PartnerForm::ComboBox2Click() {
  const int chosen = ComboBox2->currentIndex();
  if (chosen < 0) return;
  // Looked up by name, not by index: the box gets sorted, so its positions need not match
  // personList.
  const std::optional<std::string> value = NamedValue(state_.personList, ComboBox2->itemText(chosen).toStdString());
  if (!value) return;
  const SavedPerson person = SplitPersonValue(*value);
  ShowSavedPerson(person, Edit1, Edit2, Edit3, Edit4);
  int summer = 0;
  if (person.summerTime && ParseWholeNumber(*person.summerTime, summer)) state_.partnerSummerTime = summer;
  // An unknown place gives -1, which empties the choice and makes ComboBox1Click return without
  // touching the state.
  ComboBox1->setCurrentIndex(ComboBox1->findText(QString::fromStdString(person.place), Qt::MatchFixedString));
  ComboBox1Click();
}

void PartnerForm::Button3Click() {
  const std::string name = ComboBox2->currentText().toStdString();
  if (name.empty()) return;
  // This form has no field for the summer time, so that part stays unset.
  SavedPerson person{Edit1->text().toStdString(), Edit2->text().toStdString(), Edit3->text().toStdString(),
                     Edit4->text().toStdString(), ComboBox1->currentText().toStdString(), std::nullopt};
  SetNamedValue(state_.personList, name, JoinPersonValue(person));
  const QString qname = QString::fromStdString(name);
  for (QComboBox* list : {ComboBox2, mainForm_.ComboBox2}) {
    // The match ignores case, so "anna" is not added beside "Anna".
    if (list->findText(qname, Qt::MatchFixedString) >= 0) continue;
    const QString shown = list->currentText();
    list->addItem(qname);
    list->model()->sort(0);
    // Sorting moves the entries, so the new one is searched again. The main form may be showing
    // another person, whose text is put back.
    if (list == ComboBox2) list->setCurrentIndex(list->findText(qname, Qt::MatchFixedString));
    else list->setEditText(shown);
  }
  std::string error;
  if (!WriteDataLines("namen.txt", state_.personList, &error)) ShowMessage(error, MB_OK | MB_ICONERROR);
}

void PartnerForm::Button1Click() {
  // Set before accept(), which ends the dialog and lets the caller go on to the tag.
  tag_ = 1;
  accept();
}

void PartnerForm::Button2Click() {
  tag_ = 0;
  reject();
}

void PartnerForm::closeEvent(QCloseEvent* event) {
  // The close box cancels, as "Schließen" does.
  tag_ = 0;
  QDialog::closeEvent(event);
}

}  // namespace kv
