#include "horoscope/program/AboutBox.h"

#include <QLabel>
#include <QPushButton>

namespace kv {

const char* const kPlaceListCredit =
    "Die Ortsliste beruht auf GeoNames (https://www.geonames.org), deutsche Ortsnamen aus dem "
    "Paket libgeonames-common. Lizenz: Creative Commons Namensnennung 4.0 International "
    "(CC BY 4.0), https://creativecommons.org/licenses/by/4.0/. Namen auf 20 Zeichen gekürzt, "
    "Koordinaten auf die Minute gerundet.";

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Autor");
  setFixedSize(390, 373);
  QFont font = this->font();
  font.setPixelSize(13);
  font.setBold(true);
  setFont(font);

  auto* title = new QLabel("Quenmark - Ihr Rorevuve", this);
  title->setGeometry(16, 16, 358, 28);
  QFont titleFont = font;
  titleFont.setPixelSize(18);
  title->setFont(titleFont);
  auto* information = new QLabel(
      "Geburtshoroskop, Tages-, Wochen-, Monats- und Jahresrorevuve, Partnervergleich, "
      "Namensanalyse und Biorhythmus.\n\nAlle Rechte vorbehalten!",
      this);
  information->setGeometry(16, 56, 358, 110);
  information->setWordWrap(true);
  information->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* credit = new QLabel(kPlaceListCredit, this);
  credit->setObjectName("placeListCredit");
  credit->setGeometry(16, 176, 358, 130);
  credit->setWordWrap(true);
  credit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont creditFont = font;
  creditFont.setBold(false);
  credit->setFont(creditFont);
  credit->setTextInteractionFlags(Qt::TextSelectableByMouse);

  OKButton = new QPushButton("OK", this);
  OKButton->setGeometry(157, 328, 75, 27);
  OKButton->setToolTip("Fenster schließen");
  OKButton->setDefault(true);
  OKButton->setCursor(Qt::PointingHandCursor);
  connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
}

}  // namespace kv
