#pragma once
// The text-block editor: the user picks one of the reading texts by lists and buttons, edits
// it and writes it back. Whole files are edited as they are; a planet text is one line of
// "planeten.txt".
#include <QDialog>
#include <array>
#include <string>

#include "horoscope/ChartState.h"

class QComboBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class TextEditorForm : public QDialog {
 public:
  TextEditorForm(ChartState& state, QWidget* parent = nullptr);

  // Opens a text file by its bare name: its lines replace the edit box, Enter breaks lines.
  // A file that cannot be read empties the box; its name is still the one saved to.
  void OpenTextFile(const std::string& name);
  // "bearbeiten" of the planet texts: one line of "planeten.txt".
  void Button1Click();
  // "Text speichern".
  void Button8Click();
  // "Geburtsorte-Liste bearbeiten".
  void Button9Click();
  // "Bearbeiten" of the name analysis.
  void Button20Click();
  // Chinese year, day and hour signs, prognosis and element.
  void Button29Click();
  void Button30Click();
  void Button31Click();
  void Button32Click();
  void Button33Click();

  const std::string& CurrentTextFile() const { return currentTextFile_; }
  // Whether Enter starts a new line in the edit box (off while a planet line is edited).
  bool WantsReturns() const { return wantsReturns_; }

  // The lists, numbered as the handlers address them (index 0 unused).
  std::array<QComboBox*, 19> ComboBox{};
  // The buttons by number (index 0 unused).
  std::array<QPushButton*, 34> Button{};
  QPlainTextEdit* RichEdit1 = nullptr;
  QMenu* PopupMenu1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenChineseSignText(int list, const char* prefix, const char* message);
  int PlanetLineIndex() const;

  ChartState& state_;
  std::string currentTextFile_;
  bool wantsReturns_ = true;
};

}  // namespace kv
