#pragma once
// The about box of the horoscope program: the product's title, its information text and the
// credit of the birthplace list.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kv {

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);

  // A new mail to the maker, and the maker's web page, through the desktop.
  void Label3DblClick();
  void ProgramIconClick();

  QPushButton* OKButton = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* rights_ = nullptr;
};

// The maker's addresses the about box opens.
inline constexpr const char* kMakerMailAddress = "mailto:post@feldmoor.example";
inline constexpr const char* kMakerWebAddress = "https://www.feldmoor.example/";

// Source and licence of the birthplace list, as the about box shows them.
extern const char* const kPlaceListCredit;

}  // namespace kv
