/*
 * Opens the text files behind the readings in one edit box and writes them back. A button turns
 * the list choices into a file name, OpenTextFile loads that file and remembers its name in
 * currentTextFile_, and Button8Click saves under this name. The planet texts differ: they are
 * single lines of state_.planetTexts, which is changed in memory and then written out whole. For
 * such a line wantsReturns_ is switched off, and the event filter keeps the Enter keys away from
 * the box.
 */
#include "horoscope/program/TextEditorForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cerrno>
#include <functional>

#include "horoscope/DataFiles.h"
#include "horoscope/ReadingText.h"
#include "platform/FileError.h"
#include "platform/MessageBox.h"

namespace kv {

namespace {

// Besides naming the file, this value in currentTextFile_ tells Button8Click to save one line of
// the planet texts instead of a whole file.
constexpr const char* kPlanetTextFile = "planeten.txt";

// The order counts: the position in these lists becomes a file code, a block of lines or a number
// in a file name, so entries must not be moved.
const char* const kEditorPlanets[10] = {"Merkur", "Venus",  "Mars",  "Jupiter", "Saturn",
                                        "Uranus", "Neptun", "Pluto", "Sonne",   "Mond"};
const char* const kEditorSigns[12] = {"im Widder",    "im Stier",    "in den Zwillingen", "im Krebs",
                                      "im Löwen",     "in der Jungfrau", "in der Waage", "im Skorpion",
                                      "im Schützen",  "im Steinbock",    "im Wassermann", "in den Fischen"};
// Appended to the signs in ComboBox[2], so the houses take the slots 12 to 23 there.
const char* const kEditorHouses[12] = {"im I. Haus",   "im II. Haus", "im III. Haus", "im IV. Haus",
                                       "im V. Haus",   "im VI. Haus", "im VII. Haus", "im VIII. Haus",
                                       "im IX. Haus",  "im X. Haus",  "im XI. Haus",  "im XII. Haus"};
const char* const kChineseSigns[12] = {"Ratte",  "Büffel", "Tiger", "Hase", "Drache", "Schlange",
                                       "Pferd",  "Schaf",  "Affe",  "Hahn", "Hund",   "Schwein"};
// The forecast year's number is its plain position plus 1, Ratte 1 to Schwein 12, unlike the
// shifted numbers of ChineseSignNumber.
const char* const kChineseYears[12] = {"Jahr der Ratte",   "Jahr des Büffel",  "Jahr des Tiger", "Jahr des Hasen",
                                       "Jahr des Drachen", "Jahr der Schlange", "Jahr des Pferdes",
                                       "Jahr des Schafes", "Jahr des Affen",   "Jahr des Hahns", "Jahr des Hunds",
                                       "Jahr des Schweins"};
const char* const kElements[5] = {"Holz", "Feuer", "Erde", "Metall", "Wasser"};
const char* const kNameNumbers[11] = {"Bitte wählen", "Namenszahl", "Lebensziel", "Lebensweg", "Denken", "Handeln",
                                      "Wesenskern",   "Wille",      "Eindruck",   "Naturell",  "Wünsche"};
// Runs parallel to kNameNumbers: entry 0 belongs to the prompt and has no code, "Namenszahl" is
// BE, "Wünsche" is WU. A change in one array needs the same change in the other.
const char* const kNameCodes[11] = {"", "BE", "LW", "WE", "DE", "HA", "WK", "WI", "RU", "NA", "WU"};

// The edit box shows a file's lines one below the other and gives them back the same way.
std::string JoinLinesForEditing(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// Reverses JoinLinesForEditing. The part after the last line break counts as a line even when
// empty: "a\nb\n" gives "a", "b" and "", and an empty text gives one empty line.
std::vector<std::string> SplitEditedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// First line of a body's block in "planeten.txt"; the prompt entry (0) starts at line 0.
int PlanetTextBlockStart(int body) {
  // A block has 48 lines, two for each of the 12 signs and 12 houses. Merkur (1) starts at 48,
  // Pluto (8) at 384 and Mond (10) at 432, while Sonne (9) gets the block at 0.
  if (body >= 1 && body <= 8) return 48 * body;
  return body == 10 ? 432 : 0;
}

// File code of the body chosen in a planet list of the aspect rows; no choice is the
// ascendant's code.
int EditorPlanetCode(const QComboBox* list) {
  const int index = list->currentIndex();
  // These lists have no prompt entry, so 1 is added to reach the numbering of ComboBox[1]: Merkur
  // is 1, Mond 10.
  return index < 0 ? PlanetFileCode(0) : PlanetFileCode(index + 1);
}

// File number of a Chinese sign list: Ratte 3 .. Hahn 12, Hund 1, Schwein 2.
int ChineseSignNumber(int index) { return index + 3 <= 12 ? index + 3 : index - 9; }

QComboBox* MakeList(QWidget* parent, int x, int y, int w, std::initializer_list<const char*> first,
                    const char* const* items = nullptr, int count = 0) {
  auto* list = new QComboBox(parent);
  list->setGeometry(x, y, w, 24);
  for (const char* item : first) list->addItem(item);
  for (int i = 0; i < count; ++i) list->addItem(items[i]);
  // A combo box selects its first item by itself. Clearing that lets the handlers recognise a
  // missing choice by an index below 0.
  list->setCurrentIndex(-1);
  return list;
}

}  // namespace

TextEditorForm::TextEditorForm(ChartState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setWindowTitle("Ihr Rorevuve - Deutungstext-Auswahl");
  setFixedSize(840, 620);

  auto label = [this](const char* text, int x, int y) { (new QLabel(text, this))->move(x, y + 4); };
  auto button = [this](int number, const char* caption, int x, int y, int w = 90) {
    auto* made = new QPushButton(caption, this);
    made->setGeometry(x, y, w, 24);
    // The number is the key by which the connections further down find the button, so each button
    // must be made before it is connected.
    Button[static_cast<size_t>(number)] = made;
    return made;
  };

  // Planet texts, sun, ascendant and meridian signs.
  label("Planet", 8, 8);
  // The prompt takes index 0, which moves the planets to 1 to 10, the numbers PlanetTextBlockStart
  // expects.
  ComboBox[1] = MakeList(this, 110, 8, 170, {"Bitte Planeten wählen"}, kEditorPlanets, 10);
  ComboBox[2] = MakeList(this, 290, 8, 170, {}, kEditorSigns, 12);
  for (const char* house : kEditorHouses) ComboBox[2]->addItem(house);
  ComboBox[2]->setCurrentIndex(-1);
  button(1, "bearbeiten", 470, 8);
  label("Sonnenzeichen", 8, 38);
  ComboBox[3] = MakeList(this, 110, 38, 170, {}, kEditorSigns, 12);
  button(2, "bearbeiten", 290, 38);
  button(11, "Glückszahlen", 390, 38, 100);
  label("Aszendent", 8, 68);
  ComboBox[4] = MakeList(this, 110, 68, 170, {}, kEditorSigns, 12);
  button(3, "bearbeiten", 290, 68);
  label("Medium Coeli", 8, 98);
  ComboBox[5] = MakeList(this, 110, 98, 170, {}, kEditorSigns, 12);
  button(4, "bearbeiten", 290, 98);

  // Aspects, transits and partner aspects: two planet lists each.
  struct PairRow {
    int first, second, button;
    const char* firstLabel;
    const char* secondLabel;
    int y;
  };
  // The transit row has list 9 on the left and list 8 on the right. Its file name is made from 8
  // and then 9, so the planet after "über" is passed first.
  for (const PairRow& row : {PairRow{6, 7, 5, "Aspekte von", "und", 128}, {9, 8, 6, "Transit von", "über", 158},
                             {10, 11, 7, "Partneraspekt", "mit", 188}}) {
    label(row.firstLabel, 8, row.y);
    ComboBox[static_cast<size_t>(row.first)] = MakeList(this, 110, row.y, 130, {}, kEditorPlanets, 10);
    label(row.secondLabel, 250, row.y);
    ComboBox[static_cast<size_t>(row.second)] = MakeList(this, 290, row.y, 130, {}, kEditorPlanets, 10);
    button(row.button, "bearbeiten", 430, row.y);
  }

  // Introductions and closings of the readings.
  label("Einleitungen", 590, 8);
  label("Schlußformeln", 718, 8);
  struct FrameRow {
    const char* caption;
    int opening, closing;
  };
  int y = 32;
  // The two numbers are the buttons for the opening and the closing text; the table of fixed files
  // below assigns their files by the same numbers, for example 12 "anfang.txt" and 16
  // "postfix1.txt".
  for (const FrameRow& row : {FrameRow{"Charakterdeutung", 12, 16}, {"Tagesrorevuve", 13, 17}, {"Wochenrorevuve", 22, 23},
                              {"Monatsrorevuve", 10, 21}, {"Jahresrorevuve", 14, 18}, {"Partnervergleich", 15, 19}}) {
    button(row.opening, row.caption, 580, y, 125);
    button(row.closing, row.caption, 708, y, 125);
    y += 26;
  }

  // Name analysis.
  label("Namensanalyse", 8, 218);
  ComboBox[12] = MakeList(this, 110, 218, 130, {}, kNameNumbers, 11);
  ComboBox[13] = MakeList(this, 250, 218, 100, {"Einleitung"});
  for (int number = 1; number <= 22; ++number) ComboBox[13]->addItem(QString::number(number));
  ComboBox[13]->setCurrentIndex(-1);
  button(20, "Bearbeiten", 360, 218);

  // Chinese horoscope.
  button(25, "China-Rorevuve", 8, 250, 120);
  button(26, "Jahreszeichen", 132, 250, 120);
  button(27, "Tageszeichen", 256, 250, 120);
  button(28, "Stundenzeichen", 380, 250, 120);
  label("Jahreszeichen", 8, 280);
  ComboBox[14] = MakeList(this, 110, 280, 130, {}, kChineseSigns, 12);
  button(29, "bearbeiten", 250, 280);
  ComboBox[17] = MakeList(this, 350, 280, 160, {}, kChineseYears, 12);
  button(32, "bearbeiten", 520, 280);
  label("Tageszeichen", 8, 310);
  ComboBox[15] = MakeList(this, 110, 310, 130, {}, kChineseSigns, 12);
  button(30, "bearbeiten", 250, 310);
  label("Stundenzeichen", 8, 340);
  ComboBox[16] = MakeList(this, 110, 340, 130, {}, kChineseSigns, 12);
  button(31, "bearbeiten", 250, 340);
  label("Element", 350, 310);
  ComboBox[18] = MakeList(this, 420, 310, 90, {}, kElements, 5);
  button(33, "bearbeiten", 520, 310);

  button(9, "Geburtsorte-Liste bearbeiten", 580, 200, 253);
  button(8, "Text speichern", 580, 340, 125);
  button(24, "Schließen", 708, 340, 125);

  RichEdit1 = new QPlainTextEdit(this);
  RichEdit1->setGeometry(0, 376, 840, 244);
  QFont mono("Courier New");
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(13);
  RichEdit1->setFont(mono);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lets eventFilter see the key presses before the edit box handles them.
  RichEdit1->installEventFilter(this);
  RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1 = new QMenu(this);
  connect(PopupMenu1->addAction("Kopieren"), &QAction::triggered, RichEdit1, &QPlainTextEdit::copy);
  connect(PopupMenu1->addAction("Einfügen"), &QAction::triggered, RichEdit1, &QPlainTextEdit::paste);
  connect(PopupMenu1->addAction("Text speichern"), &QAction::triggered, this, [this] { Button8Click(); });
  connect(RichEdit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(RichEdit1->mapToGlobal(at)); });

  // Buttons that open one file by a name made from a list choice or fixed.
  auto opens = [this](int number, std::function<std::string()> name) {
    connect(Button[static_cast<size_t>(number)], &QPushButton::clicked, this, [this, name] {
      const std::string file = name();
      if (!file.empty()) OpenTextFile(file);
    });
  };
  // File numbers start at 1: with "im Widder" chosen in list 3, "s" gives "s1.txt" and "g" gives
  // "g1.txt". Without a choice the name is empty, which opens() ignores.
  auto signFile = [this](const char* prefix, int list) {
    return [this, prefix, list]() -> std::string {
      const int index = ComboBox[static_cast<size_t>(list)]->currentIndex();
      return index < 0 ? std::string() : prefix + std::to_string(index + 1) + ".txt";
    };
  };
  opens(2, signFile("s", 3));
  opens(11, signFile("g", 3));
  opens(3, signFile("a", 4));
  opens(4, signFile("m", 5));
  // Needs no check for a choice, since EditorPlanetCode has a code for an empty list too.
  auto pairFile = [this](const char* prefix, int x, int y) {
    return [this, prefix, x, y] {
      return CodePairFileName(prefix, EditorPlanetCode(ComboBox[static_cast<size_t>(x)]),
                          EditorPlanetCode(ComboBox[static_cast<size_t>(y)]));
    };
  };
  opens(5, pairFile("a", 6, 7));
  opens(6, pairFile("t", 8, 9));
  opens(7, pairFile("p", 10, 11));
  for (auto [number, file] : {std::pair{12, "anfang.txt"}, {16, "postfix1.txt"}, {13, "prefix2.txt"}, {17, "postfix2.txt"},
                              {22, "prefix5.txt"}, {23, "postfix5.txt"}, {10, "prefix6.txt"}, {21, "postfix6.txt"},
                              {14, "prefix3.txt"}, {18, "postfix3.txt"}, {15, "prefix4.txt"}, {19, "postfix4.txt"},
                              {25, "CHALLG.TXT"}, {26, "CHJAHR.TXT"}, {27, "CHTAG.TXT"}, {28, "CHASZ.TXT"}})
    opens(number, [name = std::string(file)] { return name; });
  connect(Button[1], &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button[8], &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button[9], &QPushButton::clicked, this, [this] { Button9Click(); });
  connect(Button[20], &QPushButton::clicked, this, [this] { Button20Click(); });
  connect(Button[29], &QPushButton::clicked, this, [this] { Button29Click(); });
  connect(Button[30], &QPushButton::clicked, this, [this] { Button30Click(); });
  connect(Button[31], &QPushButton::clicked, this, [this] { Button31Click(); });
  connect(Button[32], &QPushButton::clicked, this, [this] { Button32Click(); });
  connect(Button[33], &QPushButton::clicked, this, [this] { Button33Click(); });
  // Closes with 2, which differs from both Accepted and Rejected. Nothing is saved on this way;
  // writing is left to Button8Click.
  connect(Button[24], &QPushButton::clicked, this, [this] { done(2); });
}

// A file that can't be read shows as an empty box without a message, and its name is still
// remembered, so that saving can create it. Line breaks are allowed because the text is written
// back line by line.
void TextEditorForm::OpenTextFile(const std::string& name) {
  currentTextFile_ = name;
  wantsReturns_ = true;
  std::vector<std::string> lines;
  RichEdit1->setPlainText(ReadDataLines(name, lines) ? QString::fromStdString(JoinLinesForEditing(lines)) : QString());
}

int TextEditorForm::PlanetLineIndex() const {
  const int body = ComboBox[1]->currentIndex(), slot = ComboBox[2]->currentIndex();
  if (body < 0 || slot < 0) return -1;
  // The texts stand on the odd lines of a block. Venus (2) "im Stier" (slot 1) is 96 + 2 + 1 = 99,
  // Venus "im I. Haus" (slot 12) is 96 + 24 + 1 = 121.
  const int line = PlanetTextBlockStart(body) + 2 * slot + 1;
  // planetTexts may be shorter than the lists suggest; a line beyond its end counts as no choice,
  // which protects the callers' indexing.
  return static_cast<size_t>(line) < state_.planetTexts.size() ? line : -1;
}

// Shows the text from memory, not from the file. It is a single line of "planeten.txt", so Enter
// is switched off.
void TextEditorForm::Button1Click() {
  const int line = PlanetLineIndex();
  if (line < 0) return;
  currentTextFile_ = kPlanetTextFile;
  RichEdit1->setPlainText(QString::fromStdString(state_.planetTexts[static_cast<size_t>(line)]));
  wantsReturns_ = false;
}

// Does nothing until a text has been opened. An ordinary file is replaced by the lines in the box;
// a planet text is folded into one line first.
void TextEditorForm::Button8Click() {
  if (currentTextFile_.empty()) return;
  std::string error;
  if (currentTextFile_ != kPlanetTextFile) {
    if (!WriteDataLines(currentTextFile_, SplitEditedLines(RichEdit1->toPlainText().toStdString()), &error))
      ShowMessage(error, MB_OK | MB_ICONERROR);
    return;
  }
  const int line = PlanetLineIndex();
  if (line < 0) return;
  // Each edited line keeps one blank after it, so words at the joins stay apart.
  std::string text;
  // Pasting can bring in line breaks although Enter is blocked. They must go, because an extra
  // line in the file would shift all later texts away from their computed positions. "eins" above
  // "zwei" becomes "eins zwei " here.
  for (const std::string& part : SplitEditedLines(RichEdit1->toPlainText().toStdString())) text += part + " ";
  state_.planetTexts[static_cast<size_t>(line)] = text;
  // The file is written whole, since one line can't be replaced alone. Memory is changed before,
  // so after a failed write the new text still stands in planetTexts.
  if (!WriteDataLines(kPlanetTextFile, state_.planetTexts, &error)) ShowMessage(error, MB_OK | MB_ICONERROR);
}

void TextEditorForm::Button9Click() {
  currentTextFile_ = "staedte.dat";
  std::vector<std::string> lines;
  if (!ReadDataLines(currentTextFile_, lines)) {
    RichEdit1->clear();
    // Unlike OpenTextFile, this reports an unreadable file. ReadDataLines returns just success or
    // failure, so ENOENT stands for whatever the cause was.
    ReportFileError(currentTextFile_, ENOENT);
    return;
  }
  RichEdit1->setPlainText(QString::fromStdString(JoinLinesForEditing(lines)));
}

void TextEditorForm::Button20Click() {
  const int code = ComboBox[12]->currentIndex();
  // Leaves out the prompt (0) and a missing choice (-1), and keeps the index inside kNameCodes.
  if (code < 1 || code > 10) return;
  std::string number = ComboBox[13]->currentText().toStdString();
  // Numbers have at most two digits, so a longer text is "Einleitung", whose file has no number:
  // "Namenszahl" with "Einleitung" opens "BE.txt", with "7" it opens "BE7.txt". No choice in the
  // second list gives an empty text and so the introduction too.
  if (ComboBox[13]->currentText().size() > 2) number.clear();
  OpenTextFile(std::string(kNameCodes[code]) + number + ".txt");
}

// Shared by the year, day and hour signs, which differ in list, file prefix and message. Without a
// choice the message appears and the list gets the focus. "Hund" (index 10) has number 1, so the
// day prefix opens "CHT1.TXT".
void TextEditorForm::OpenChineseSignText(int list, const char* prefix, const char* message) {
  QComboBox* signs = ComboBox[static_cast<size_t>(list)];
  if (signs->currentIndex() < 0) {
    ShowMessage(message, MB_OK | MB_ICONINFORMATION);
    signs->setFocus();
    return;
  }
  const std::string n = std::to_string(ChineseSignNumber(signs->currentIndex()));
  OpenTextFile(prefix + n + ".TXT");
  // A day or hour sign without its own text starts from the year sign's text.
  std::vector<std::string> lines;
  // The file is read again because OpenTextFile doesn't tell whether it succeeded.
  // currentTextFile_ keeps the day or hour name, so saving creates that sign's own file and leaves
  // the year sign's text alone. "CHZ" is excluded, as it would fall back to itself.
  if (std::string(prefix) != "CHZ" && !ReadDataLines(currentTextFile_, lines) && ReadDataLines("CHZ" + n + ".TXT", lines))
    RichEdit1->setPlainText(QString::fromStdString(JoinLinesForEditing(lines)));
}

void TextEditorForm::Button29Click() {
  OpenChineseSignText(14, "CHZ", "Bitte wählen Sie zuerst das Jahreszeichen aus, für das Deutungstext bearbeitet werden soll");
}

void TextEditorForm::Button30Click() {
  OpenChineseSignText(15, "CHT", "Bitte wählen Sie zuerst das Tageszeichen aus, für das Deutungstext bearbeitet werden soll");
}

void TextEditorForm::Button31Click() {
  OpenChineseSignText(16, "CHS",
                      "Bitte wählen Sie zuerst das Stundenzeichen aus, für das Deutungstext bearbeitet werden soll");
}

void TextEditorForm::Button32Click() {
  if (ComboBox[14]->currentIndex() < 0) {
    ShowMessage("Bitte wählen Sie zuerst das Jahreszeichen aus, für das der Prognosetext bearbeitet werden soll",
                MB_OK | MB_ICONINFORMATION);
    ComboBox[14]->setFocus();
    return;
  }
  // The sign goes through ChineseSignNumber, the year doesn't: "Ratte" with "Jahr des Drachen"
  // opens "CHZ3-5.TXT".
  OpenTextFile("CHZ" + std::to_string(ChineseSignNumber(ComboBox[14]->currentIndex())) + "-" +
               std::to_string(ComboBox[17]->currentIndex() + 1) + ".TXT");
}

void TextEditorForm::Button33Click() {
  const int index = ComboBox[18]->currentIndex();
  // The elements count from 1 in list order: "Holz" opens "CHE1.TXT", "Wasser" "CHE5.TXT".
  if (index >= 0) OpenTextFile("CHE" + std::to_string(index + 1) + ".TXT");
}

// Returning true swallows the key, so the box never sees it. Key_Return is the main key and
// Key_Enter the one on the number pad, so both are tested. Other events go on to QDialog.
bool TextEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RichEdit1 && event->type() == QEvent::KeyPress && !wantsReturns_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kv
