#pragma once
// The about box of the horoscope program: the product's title, its information text and the
// credit of the birthplace list.
#include <QDialog>

class QPushButton;

namespace kv {

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);

  QPushButton* OKButton = nullptr;
};

// Source and licence of the birthplace list, as the about box shows them.
extern const char* const kPlaceListCredit;

}  // namespace kv
