/*
 * Builds a dialog of fixed size from labels and three buttons, and opens the maker's mail or web
 * address through the desktop. The mail address has two ways in, the button and a double click on
 * the rights line, and both end in Label3DblClick. The double click arrives through an event
 * filter, since a plain label has no signal for it.
 */
#include "horoscope/program/AboutBox.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/Shell.h"

namespace kv {

const char* const kPlaceListCredit =
    "Die Ortsliste beruht auf GeoNames (https://www.geonames.org), deutsche Ortsnamen aus dem "
    "Paket libgeonames-common. Lizenz: Creative Commons Namensnennung 4.0 International "
    "(CC BY 4.0), https://creativecommons.org/licenses/by/4.0/. Namen auf 20 Zeichen gekürzt, "
    "Koordinaten auf die Minute gerundet.";

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Autor");
  // The children are placed by pixel geometry without a layout, so the window must not be resized;
  // a longer text needs new rectangles here.
  setFixedSize(390, 373);
  QFont font = this->font();
  font.setPixelSize(13);
  font.setBold(true);
  setFont(font);

  auto* title = new QLabel("Quenmark - Ihr Rorevuve", this);
  title->setGeometry(16, 16, 358, 28);
  // The title and the credit take altered copies of the dialog's font; the other widgets inherit
  // the bold 13-pixel one.
  QFont titleFont = font;
  titleFont.setPixelSize(18);
  title->setFont(titleFont);
  auto* information = new QLabel(
      "Geburtsrorevuve, Tages-, Wochen-, Monats- und Jahresrorevuve, Partnervergleich, "
      "Namensanalyse, chinesisches Rorevuve und Biorhythmus.",
      this);
  information->setGeometry(16, 56, 358, 80);
  information->setWordWrap(true);
  information->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rights_ = new QLabel("Alle Rechte vorbehalten!", this);
  rights_->setGeometry(16, 140, 358, 24);
  rights_->setCursor(Qt::PointingHandCursor);
  // The label is kept in `rights_` because eventFilter tells its events from others by comparing
  // that pointer.
  rights_->installEventFilter(this);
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
  OKButton->setGeometry(40, 328, 90, 27);
  OKButton->setToolTip("Fenster schließen");
  OKButton->setDefault(true);
  OKButton->setCursor(Qt::PointingHandCursor);
  // done(1) closes the dialog with the value of QDialog::Accepted.
  connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });
  Button1 = new QPushButton("E-Mail", this);
  Button1->setGeometry(150, 328, 90, 27);
  Button1->setToolTip("Email an den Autor");
  connect(Button1, &QPushButton::clicked, this, [this] { Label3DblClick(); });
  Button2 = new QPushButton("Internet", this);
  Button2->setGeometry(260, 328, 90, 27);
  Button2->setToolTip("Webseite des Autors");
  connect(Button2, &QPushButton::clicked, this, [this] { ProgramIconClick(); });
}

// The result is not looked at: without a program for the address nothing happens.
void AboutBox::Label3DblClick() { OpenAddress(kMakerMailAddress); }
void AboutBox::ProgramIconClick() { OpenAddress(kMakerWebAddress); }

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rights_ && event->type() == QEvent::MouseButtonDblClick) {
    Label3DblClick();
    // True ends the handling here, so the label itself never gets the double click; everything
    // else goes on to QDialog.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv
