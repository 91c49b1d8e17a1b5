#pragma once
// The partner's birth data for the partner comparison: the same fields as the main form, the
// birthplace list and the saved persons. Its result is the tag: 1 compare, 0 cancel.
#include <QDialog>

#include "horoscope/ChartState.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kv {

class MainForm;

class PartnerForm : public QDialog {
 public:
  PartnerForm(ChartState& state, MainForm& mainForm);

  void ComboBox1Click();
  void ComboBox2Click();
  void Button3Click();
  void Button1Click();
  void Button2Click();

  int Tag() const { return tag_; }

  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ChartState& state_;
  MainForm& mainForm_;
  int tag_ = 0;
};

}  // namespace kv
