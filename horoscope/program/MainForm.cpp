/*
 * Runs the main window: birth data and buttons on the left, and on the right a text pane and a
 * picture that take turns. A chart reading checks the fields in PrepareBirthChart, which fills the
 * shared ChartState; a writer then fills reading_, ShowReading copies it into the pane and
 * SaveReading stores it as RTF. Flags in the state remember which readings were made, and a change
 * of input or the clear button resets them. Start-up runs in stages: the constructor builds the
 * controls, the first show restores the window place, and the first paint queues the loading of
 * data files and stored input. Closing stores the input again, but not before that loading has
 * begun.
 */
#include "horoscope/program/MainForm.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QCursor>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "horoscope/AngleMath.h"
#include "horoscope/AspectSearch.h"
#include "horoscope/BirthChart.h"
#include "horoscope/BirthData.h"
#include "horoscope/BirthHouses.h"
#include "horoscope/CharacterReading.h"
#include "horoscope/ChartHandOver.h"
#include "horoscope/ChineseReading.h"
#include "horoscope/DataFiles.h"
#include "horoscope/NameAnalysis.h"
#include "horoscope/PartnerReading.h"
#include "horoscope/TransitReading.h"
#include "horoscope/PlanetPositions.h"
#include "horoscope/program/AboutBox.h"
#include "horoscope/program/Biorhythm.h"
#include "horoscope/program/ChartWheel.h"
#include "horoscope/program/FormControls.h"
#include "horoscope/program/PartnerForm.h"
#include "horoscope/program/TextEditorForm.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShellRun.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/gfx/QueuePrinter.h"
#include "platform/ui/FileDialogClicks.h"
#include "platform/ui/PictureReader.h"
#include "platform/ui/Shell.h"

namespace kv {

namespace {

// The readings, data files and settings work with std::string in UTF-8 and the controls with
// QString, so texts pass through these two helpers at the border.
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string ToUtf8(const QString& text) { return text.toStdString(); }

// The names of a data file's lines, put into `box` in one go (one insertion, not one per line).
void FillWithNames(QComboBox* box, const std::vector<std::string>& lines) {
  QStringList names;
  names.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) names.append(FromUtf8(NameOfLine(line)));
  // Emptied first, so that filling the box a second time does not list the names twice.
  box->clear();
  box->addItems(names);
}

// The block dialog of the hover label: the lines in a box without the Enter key, OK saves.
bool ShowTextBlockDialog(QWidget* parent, std::vector<std::string>& lines) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Text anpassen");
  dialog.resize(480, 320);
  // The layout, the memo and the button belong to the dialog and are deleted with it when the
  // function returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* memo = new QPlainTextEdit(&dialog);
  QStringList shown;
  for (const std::string& line : lines) shown << FromUtf8(line);
  memo->setPlainText(shown.join('\n'));
  layout->addWidget(memo);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setDefault(true);
  layout->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  // Enter confirms instead of breaking the line: every text is one line of its file.
  struct EnterConfirms : QObject {
    QDialog* dialog;
    explicit EnterConfirms(QDialog* d) : QObject(d), dialog(d) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Returning false lets the event go on to the memo, so other keys and events work as usual.
      if (event->type() != QEvent::KeyPress) return false;
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
      // The key is swallowed by returning true; passed on, it would also put a line break into the
      // text.
      dialog->accept();
      return true;
    }
  };
  // The filter object has the dialog as its parent, so it lives exactly as long as the memo needs
  // it.
  memo->installEventFilter(new EnterConfirms(&dialog));
  // Cancelled, `lines` keeps the caller's texts untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  lines.clear();
  // The text is cut where the lines were joined above. An emptied memo comes back as one empty
  // line, not as an empty list, and pasted text with line breaks comes back as several lines.
  for (const QString& line : memo->toPlainText().split('\n')) lines.push_back(ToUtf8(line));
  return true;
}

// The summer-time dialog: pick one line; choosing closes it.
int ShowSummerTimeDialog(QWidget* parent, const std::vector<std::string>& items) {
  QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setWindowTitle("Sommerzeit-Korrektur");
  dialog.setFixedSize(410, 100);
  auto* label = new QLabel("Bitte wählen Sie aus, ob die Geburtsstunde als Sommerzeit eingegeben wurde.", &dialog);
  label->setWordWrap(true);
  label->setGeometry(8, 8, 394, 36);
  auto* list = new QComboBox(&dialog);
  list->setGeometry(8, 56, 394, 24);
  for (const std::string& item : items) list->addItem(FromUtf8(item));
  list->setCurrentIndex(0);
  // The activated signal also comes when the user picks the entry already shown, so the first line
  // can be chosen although it is current from the start.
  QObject::connect(list, &QComboBox::activated, &dialog, [&dialog] { dialog.accept(); });
  // Escape (or closing the box) answers nothing: -1.
  if (dialog.exec() != QDialog::Accepted) return -1;
  return list->currentIndex();
}

}  // namespace

bool ReadDateField(const QString& text, int& value) { return ParseWholeNumber(ToUtf8(text), value); }

// word_ gets a lambda that looks up connectWordProcessor when a connection is made, not now. The
// default set in the body, or a function put in its place later, therefore takes effect.
MainForm::MainForm(ChartState& state, QWidget* parent)
    : QWidget(parent), state_(state), word_([this] { return connectWordProcessor ? connectWordProcessor() : nullptr; }) {
  connectWordProcessor = [] { return std::make_unique<RtfWordDocument>(); };
  word_.connectFailed = [this] { WordProcessorMissing(); };
  reading_.SetWordOutput(&word_);
  setWindowTitle("Quenmark - Ihr Rorevuve");
  // The size comes before BuildControls, which takes the panel sizes from width() and height().
  resize(640, 424);
  QFont font("Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  font.setBold(true);
  setFont(font);
  BuildControls();
  // The dialogs are reached through function members, so they can be replaced. Callers cope with
  // an empty one: no summer-time question counts as choice 0, no text editing changes nothing, and
  // without a date question today's date is used.
  chooseSummerTime = [this](const std::vector<std::string>& items) { return ShowSummerTimeDialog(this, items); };
  editTextBlock = [this](std::vector<std::string>& lines) { return ShowTextBlockDialog(this, lines); };
  askStartDate = [this](QString& text) {
    bool confirmed = false;
    const QString answer = QInputDialog::getText(this, "Start-Datum für das Rorevuve", "Datum", QLineEdit::Normal,
                                                 text, &confirmed);
    // Cancelling leaves the offered text as it was, and AskStartDate then reads that date.
    if (confirmed) text = answer;
  };
  chooseSaveFile = [this] { return AskRtfFile(QString()); };
  chooseWordFile = [this] { return AskRtfFile("textverarbeitung.rtf"); };
}

// The bitmaps may have gone already in FormCloseQuery; ReleaseSymbolBitmaps sets the pointers to
// null, so the second call deletes nothing.
MainForm::~MainForm() { ReleaseSymbolBitmaps(); }

PartnerForm& MainForm::Partner() {
  // Made at the first use and kept, so that the partner's fields still hold their entries when the
  // next comparison opens the form.
  if (!partner_) partner_ = new PartnerForm(state_, *this);
  return *partner_;
}

AboutBox& MainForm::About() {
  if (!aboutBox_) aboutBox_ = new AboutBox(this);
  return *aboutBox_;
}

TextEditorForm& MainForm::TextEditor() {
  if (!textEditor_) textEditor_ = new TextEditorForm(state_, this);
  return *textEditor_;
}

QString MainForm::AskRtfFile(const QString& offeredName) {
  // Asks where to save a reading and returns an empty string when the user cancels; the callers
  // take that as "do not write".
  QFileDialog dialog(this, "Speichern");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  kv::ui::PassOnInputAroundTheCompleter(dialog);
  dialog.setNameFilter("RichTextFile (*.rtf)");
  // A name typed without an ending gets this one: "lesung" becomes "lesung.rtf".
  dialog.setDefaultSuffix("rtf");
  // The reading goes where the user keeps his documents.
  const std::string documents = kv::UserFolder(kv::UserFolderKind::kDocuments);
  if (!documents.empty()) dialog.setDirectory(QString::fromStdString(documents));
  // A bare file name is offered, so it comes after the folder has been set.
  if (!offeredName.isEmpty()) dialog.selectFile(offeredName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

QPrinter& MainForm::Printer() {
  if (!printer_) {
    // Made at the first print and kept. Texts, wheel and biorhythm share this one object, so a
    // page setting made for one print stays in force until another call changes it.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    gfx::UseQueuePrintResolution(*printer_);
  }
  return *printer_;
}

void MainForm::BuildControls() {
  // The input side is 257 pixels wide and the output side takes the rest. At the starting size of
  // 640 by 424 that leaves 383 by 424 for text and pictures; resizeEvent keeps the same division.
  Panel2 = new QWidget(this);
  Panel2->setGeometry(0, 0, 257, height());
  Panel1 = new QWidget(this);
  Panel1->setGeometry(257, 0, width() - 257, height());

  // The star picture is the first child of its panel. Children made later lie above it, which
  // keeps the labels and fields visible.
  Image2 = new QLabel(Panel2);
  Image2->setGeometry(0, 0, 257, height());
  Image2->setScaledContents(true);
  struct LabelSpec {
    const char* text;
    int x, y;
  };
  for (const LabelSpec& spec : {LabelSpec{"Name", 0, 7}, {"Geburtsdatum", 0, 57}, {"Tag", 0, 76}, {"Monat", 68, 76},
                                {"Jahr", 157, 76}, {"Geburtszeit", 0, 118}, {"Ort", 0, 146}}) {
    auto* label = new QLabel(spec.text, Panel2);
    label->move(spec.x, spec.y);
    QPalette palette = label->palette();
    // The labels stand directly on the blue star field, so their text is white.
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
  }

  ComboBox2 = new QComboBox(Panel2);
  ComboBox2->setGeometry(48, 8, 209, 24);
  ComboBox2->setEditable(true);
  // Enter in the name field must not add an entry by itself; a name gets into the list through
  // Button15Click, together with its data.
  ComboBox2->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1 = new QComboBox(Panel2);
  ComboBox1->setGeometry(33, 146, 216, 24);
  ComboBox1->setToolTip("Geburtsort oder nächstgelegene Stadt");
  // The filter lets the form notice released keys and the loss of focus here, since either can
  // mean another birthplace.
  ComboBox1->installEventFilter(this);

  // The fourth number is the length limit. Two characters hold a day or month, five hold a time
  // such as "12,30", and the year keeps the usual limit of a QLineEdit, because its range is
  // checked later.
  MakeBirthEdits(Panel2, {{&Edit1, 34, 76, 31, 24, 2, "Tag der Geburt"},
                          {&Edit2, 112, 76, 33, 24, 2, "Monat der Geburt"},
                          {&Edit3, 192, 76, 55, 24, 32767, "Jahr der Geburt (z.B. 1970)"},
                          {&Edit4, 113, 118, 40, 24, 5, "Geburtszeit, zwischen Stunde und Minuten bitte ein Komma"}});
  // eventFilter keeps characters other than digits out of these fields, apart from the comma in
  // the time, and clears old results when a key is released.
  for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4}) edit->installEventFilter(this);

  struct ButtonSpec {
    int number, x, y, w, h;
    const char* caption;
    const char* hint;
  };
  // The first number is the index in Button, under which the rest of the form addresses the
  // button; it is not the position on the panel. The numbers run from 1 to 20 and index 0 gets no
  // button here, so the array needs at least 21 places.
  const ButtonSpec buttons[] = {
      {15, 88, 32, 75, 25, "speichern", ""},
      {16, 176, 32, 75, 25, "Löschen", ""},
      {3, 0, 180, 136, 26, "Charakterdeutung", "Ausführliche Charakterdeutung"},
      {9, 137, 180, 48, 26, "Text", ""},
      {6, 186, 180, 71, 26, "Grafik", "Das Rorevuve als Bild zeigen."},
      {1, 0, 206, 130, 26, "Tagesrorevuve", "Tendenzen für Heute anzeigen"},
      {12, 131, 206, 126, 26, "Wochenrorevuve", ""},
      {13, 0, 232, 130, 26, "Monatsrorevuve", ""},
      {10, 131, 232, 126, 26, "Jahresrorevuve", "Rorevuve für die nächsten 12 Monate"},
      {11, 0, 258, 130, 26, "Partnervergleich", "Compositrorevuve mit einem Partner"},
      {20, 0, 284, 130, 26, "Zadedazezirar", ""},
      {5, 131, 284, 126, 26, "Namensanalyse", "Kabbalistische Deutung Ihres Namens"},
      {4, 0, 310, 130, 26, "Biorhythmus", "Ihr Biorhythmus ab Heute"},
      {7, 131, 310, 40, 26, "Info", "Über das Programm"},
      {14, 170, 310, 87, 26, "Optionen", ""},
      {8, 0, 336, 130, 26, "Texte bearbeiten", "Texte und Ortsliste bearbeiten"},
      {2, 131, 336, 54, 26, "Druck", "Ausdruck der Bilder und Texte"},
      {17, 184, 336, 73, 26, "Löschen", ""},
      {18, 0, 362, 129, 25, "Rorevuvebild", ""},
      {19, 128, 362, 129, 25, "Tagesklang", ""},
  };
  for (const ButtonSpec& spec : buttons) {
    auto* button = new QPushButton(spec.caption, Panel2);
    button->setGeometry(spec.x, spec.y, spec.w, spec.h);
    if (*spec.hint) button->setToolTip(spec.hint);
    Button[static_cast<size_t>(spec.number)] = button;
  }
  // Greyed out until their condition holds: 1, 3 and 4 wait for a complete date, 5 for a long
  // enough name, 8, 10 and 13 for the data files, 11 for UpdatePartnerButton, and 2 and 6 for a
  // result to print or draw.
  for (int number : {1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13}) Button[static_cast<size_t>(number)]->setEnabled(false);
  Button[18]->setVisible(kOutsidePrograms);
  Button[19]->setVisible(kOutsidePrograms);
  connect(Button[18], &QPushButton::clicked, this, [this] { Button18Click(); });
  connect(Button[19], &QPushButton::clicked, this, [this] { Button19Click(); });

  // The picture and the text pane fill the same rectangle. Handlers show one and hide the other,
  // so code that switches the view has to set both.
  Image1 = new QLabel(Panel1);
  Image1->setGeometry(0, 0, Panel1->width(), Panel1->height());
  RichEdit1 = new QTextEdit(Panel1);
  RichEdit1->setGeometry(0, 0, Panel1->width(), Panel1->height());
  RichEdit1->setVisible(false);
  RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
  Label8 = new QLabel(Panel1);
  QPalette hint = Label8->palette();
  hint.setColor(QPalette::Window, Qt::yellow);
  Label8->setPalette(hint);
  // Without this a label paints no ground of its own, and the yellow set above would not appear
  // over the wheel.
  Label8->setAutoFillBackground(true);
  Label8->setWordWrap(true);
  Label8->setVisible(false);
  // Without tracking, move events come only while a mouse button is held down, and the hover texts
  // would not follow the bare mouse.
  Image1->setMouseTracking(true);
  Image1->installEventFilter(this);
  Label8->installEventFilter(this);

  PopupMenu2 = new QMenu(this);
  connect(PopupMenu2->addAction("Kopieren"), &QAction::triggered, this, [this] { Kopieren1Click(); });
  connect(PopupMenu2->addAction("Einfügen"), &QAction::triggered, this, [this] { Einfgen1Click(); });
  SaveItem = PopupMenu2->addAction("Speichern");
  // The entry starts hidden; its handler writes the current reading to a file the user names.
  SaveItem->setVisible(false);
  connect(SaveItem, &QAction::triggered, this, [this] { Speichern1Click(); });
  connect(RichEdit1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->popup(RichEdit1->mapToGlobal(at)); });
  PopupMenu4 = new QMenu(this);
  connect(PopupMenu4->addAction("15 Tage vor"), &QAction::triggered, this, [this] { NchsterMonat1Click(); });
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Image1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu4->popup(Image1->mapToGlobal(at)); });

  PopupMenu3 = new QMenu(this);
  WinwordItem = PopupMenu3->addAction("Texte in Winword darstellen");
  // A checkable entry changes its tick before triggered is sent, so the handlers can read the new
  // value from isChecked().
  WinwordItem->setCheckable(true);
  WinwordItem->setEnabled(false);
  // Menus do not show the tool tips of their entries unless this is switched on.
  PopupMenu3->setToolTipsVisible(true);
  FontItem = PopupMenu3->addAction("Schriftart");
  FontItem->setToolTip("Schrift für die Deutungstexte");
  ExtendedTransitItem = PopupMenu3->addAction("Erweiterte Transitdeutung");
  ExtendedTransitItem->setToolTip("In den Prognose Bezüge auf das Geburtsrorevuve");
  ExtendedTransitItem->setCheckable(true);
  ExtendedTransitItem->setVisible(false);
  Biorhythm28Item = PopupMenu3->addAction("Biorhythomus 28 Tage");
  Biorhythm28Item->setToolTip("Biorhythmus für 28 statt für 14 Tage");
  Biorhythm28Item->setCheckable(true);
  ZodiacSymbolsItem = PopupMenu3->addAction("Tierkreiszeichensymbole");
  ZodiacSymbolsItem->setToolTip("Im Deutungstext Symbole verwenden");
  ZodiacSymbolsItem->setCheckable(true);
  connect(FontItem, &QAction::triggered, this, [this] { Schriftart1Click(); });
  connect(ExtendedTransitItem, &QAction::triggered, this, [this] { ErweiterteTransitdeutung1Click(); });
  connect(Biorhythm28Item, &QAction::triggered, this, [this] { Biorhythomus28Tage1Click(); });
  connect(ZodiacSymbolsItem, &QAction::triggered, this, [this] { Tierkreiszeichensymbole1Click(); });
  connect(WinwordItem, &QAction::triggered, this, [this] { TexteinWinworddarstellen1Click(); });
  connect(Button[14], &QPushButton::clicked, this, [this] { Button14Click(); });
  connect(Button[2], &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button[7], &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button[8], &QPushButton::clicked, this, [this] { Deutungstextebearbeiten1Click(); });
  connect(Button[11], &QPushButton::clicked, this, [this] { Partnervergleich1Click(); });

  // The activated signal answers to a choice by the user, not to setCurrentIndex. Filling the
  // boxes or restoring the stored input therefore resets no results, and such code calls
  // TakeBirthplace itself.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Click(); });
  // This signal also comes when the program sets the text, so the name analysis button follows a
  // restored or selected name too.
  connect(ComboBox2, &QComboBox::editTextChanged, this, [this] { UpdateInputButtons(); });
  connect(Button[15], &QPushButton::clicked, this, [this] { Button15Click(); });
  connect(Button[16], &QPushButton::clicked, this, [this] { Button16Click(); });
  connect(Button[17], &QPushButton::clicked, this, [this] { Button17Click(); });
  connect(Button[3], &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button[1], &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button[10], &QPushButton::clicked, this, [this] { Jahresrorevuve1Click(); });
  connect(Button[12], &QPushButton::clicked, this, [this] { Button12Click(); });
  connect(Button[13], &QPushButton::clicked, this, [this] { Button13Click(); });
  connect(Button[20], &QPushButton::clicked, this, [this] { Button20Click(); });
  connect(Button[6], &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button[4], &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button[5], &QPushButton::clicked, this, [this] { Button5Click(); });
  // Brings the text pane back to the front as it is; no reading is made again.
  connect(Button[9], &QPushButton::clicked, this, [this] {
    Image1->setVisible(false);
    RichEdit1->setVisible(true);
  });
}

bool MainForm::LoadDataFiles() {
  // Clears what an earlier load left, so that loading again does not lose images still held by the
  // array.
  ReleaseSymbolBitmaps();
  // The index is the number in the file name, from 1 to 17, and entry 0 stays null. The first
  // picture that cannot be read ends the loading, and FormShow then goes no further.
  for (int k = 1; k <= 17; ++k) {
    const std::string name = std::to_string(k) + ".bmp";
    const fs::path path = DataPathForReading(name);
    auto* image = new QImage(ui::ReadPictureFile(QString::fromStdString(path.string()), "bmp"));
    if (image->isNull()) {
      // The image is not in the array yet, so it has to be deleted here.
      delete image;
      std::error_code ec;
      // A file that exists but gives no picture is reported as a read error, an absent one as
      // missing.
      ReportFileError(name, fs::exists(path, ec) ? EIO : ENOENT);
      return false;
    }
    symbolBitmaps[static_cast<size_t>(k)] = image;
  }
  // Without places there are no coordinates, and without the summer-time lines no question about
  // the birth hour, so both lists are required.
  for (auto [name, list] : {std::pair{"staedte.dat", &state_.placeList}, {"sommer.txt", &state_.summerTimeList}}) {
    if (!ReadDataLines(name, *list)) {
      ReportFileError(name, ENOENT);
      return false;
    }
  }
  // The list of persons may be missing, as when nobody has been saved yet; the result of the read
  // is ignored and the list stays empty.
  state_.personList.clear();
  ReadDataLines("namen.txt", state_.personList);
  FillWithNames(ComboBox2, state_.personList);
  // Sorting gives the box another order than personList. A person is therefore looked up by name
  // and not by the index in the box.
  ComboBox2->model()->sort(0);
  // Filling an empty box selects its first entry; this takes the selection back, so no stranger's
  // name stands in the field.
  ComboBox2->setCurrentIndex(-1);
  if (!ReadDataLines("planeten.txt", state_.planetTexts)) {
    ReportFileError("planeten.txt", ENOENT);
    return false;
  }
  // The form's smaller font before the thousand places: set after them, it would lay the
  // place list out a second time.
  QFont smaller = font();
  smaller.setPixelSize(12);
  setFont(smaller);
  // This box stays in file order: TakeBirthplace uses its index directly as the index in
  // placeList. Sorting it would give places the coordinates of others.
  FillWithNames(ComboBox1, state_.placeList);
  ComboBox1->setCurrentIndex(-1);
  return true;
}

void MainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show event comes again when the window reappears after being hidden; the stored place counts
  // for the first one alone.
  if (shown_) return;
  shown_ = true;
  // The window opens where the last run left it; a move after it is on the screen would be
  // seen as a jump.
  std::string window;
  if (SettingsStore::Instance().GetString(Hive::CurrentUser, ParseKeyPath(kSettingsKey), kWindowValue, window))
    RestoreWindowPlace(window);
}

void MainForm::FormShowOnce() {
  if (formShowDone_) return;
  // Set before the work begins, so that a further call made while FormShow has a message box open
  // does nothing.
  formShowDone_ = true;
  FormShow();
  // "/auto" waits for a paint with the data in place.
  update();
}

void MainForm::FormShow() {
  if (!LoadDataFiles()) return;
  SettingsStore& store = SettingsStore::Instance();
  const KeyPath key = ParseKeyPath(kSettingsKey);
  store.CreateKey(key);
  bool placeGone = false;
  // First group: an integer that is missing ends it (the first run stops at "Tag").
  [&] {
    // The group is a lambda so that a missing number can leave it with return while the options
    // further down are still read. If "Monat" is missing, for example, the day is filled in and
    // the year, name, time and place stay empty.
    uint32_t number = 0;
    std::string text;
    for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
      const char* name = edit == Edit1 ? "Tag" : edit == Edit2 ? "Monat" : "Jahr";
      if (!store.GetInt(Hive::CurrentUser, key, name, number)) return;
      edit->setText(QString::number(static_cast<int32_t>(number)));
    }
    text.clear();
    store.GetString(Hive::CurrentUser, key, "Name", text);
    ComboBox2->setEditText(FromUtf8(text));
    text.clear();
    store.GetString(Hive::CurrentUser, key, "Zeit", text);
    Edit4->setText(FromUtf8(text));
    if (!store.GetInt(Hive::CurrentUser, key, "Ort", number)) return;
    // FormCloseQuery stores "no place chosen" as -1 in an unsigned number; the cast turns
    // 4294967295 back into -1.
    int index = static_cast<int32_t>(number);
    // The place's name decides where it is stored: the list may have changed since.
    std::string place;
    if (store.GetString(Hive::CurrentUser, key, kPlaceNameValue, place) && !place.empty()) {
      // A stored name overrules the stored number even when the list no longer has it. Then no
      // place is selected and the user is asked to choose, instead of silently getting the town
      // that now stands at the old index.
      index = -1;
      for (int i = 0; i < ComboBox1->count() && index < 0; ++i)
        if (ComboBox1->itemText(i).trimmed() == FromUtf8(place)) index = i;
      placeGone = index < 0;
    }
    // A number from outside the present list, whether negative or too large, selects nothing.
    ComboBox1->setCurrentIndex(index >= 0 && index < ComboBox1->count() ? index : -1);
  }();
  std::string options;
  if (!store.GetString(Hive::CurrentUser, key, "Optionen", options)) options.clear();
  while (options.size() < 12) options += '0';
  // Padded to at least 12 characters, so the positions read below exist: "1" becomes a 1 followed
  // by eleven zeros. Position 0 is the word-processor output, 1 the extended transits, 7 the
  // biorhythm over 28 days and 8 the zodiac symbols.
  state_.optionFlags = options;
  state_.extendedTransits = options[1] == '1';
  ExtendedTransitItem->setChecked(state_.extendedTransits);
  ExtendedTransitItem->setVisible(true);
  Biorhythm28Item->setChecked(options[7] == '1');
  ZodiacSymbolsItem->setChecked(options[8] == '1');
  std::string fontName;
  if (!store.GetString(Hive::CurrentUser, key, "Font", fontName)) fontName.clear();
  state_.textFontName = fontName;
  // An empty name means that no font was chosen; the pane then keeps the one it has.
  if (!fontName.empty()) {
    QFont font = RichEdit1->font();
    font.setFamily(FromUtf8(fontName));
    RichEdit1->setFont(font);
  }
  WinwordItem->setChecked(options[0] == '1');
  word_.enabled = options[0] == '1';
  // The document needs a font name in any case, so Arial stands in when none was chosen;
  // textFontName itself stays empty.
  word_.fontName = state_.textFontName.empty() ? "Arial" : state_.textFontName;
  UpdateInputButtons();

  // The place was selected by the program, which sends no activated signal, so its coordinates and
  // time zone are fetched here.
  if (ComboBox1->currentIndex() >= 0) TakeBirthplace(true);
  for (int number : {8, 10, 12, 13}) Button[static_cast<size_t>(number)]->setEnabled(true);
  // Set before the call below, which reads it to decide whether the partner button may be used.
  partnerReady_ = true;
  UpdatePartnerButton();
  WinwordItem->setEnabled(true);
  DrawStarField();
  // Comes last, when the window behind the message is already filled and usable.
  if (placeGone) ShowMessage(kChoosePlaceMessage, MB_OK | MB_ICONWARNING, kAttentionCaption);
}

namespace {

// A blue field with 100 yellow stars of up to 4 pixels; no star touches a rectangle of
// `keepFree` (a star that would is drawn elsewhere).
QImage StarField(const QSize& size, const std::vector<QRect>& keepFree, QRandomGenerator& random) {
  // Both sides of `size` must be above zero, which the callers check. A star gets up to 50 tries
  // at a free place and is left out if none succeeds, so a crowded area can end up with fewer than
  // 100.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QPainter painter(&image);
  painter.setPen(Qt::yellow);
  painter.setBrush(Qt::yellow);
  // With an empty list nothing intersects, so on the output side the first try succeeds for each
  // star.
  const auto free = [&keepFree](const QRect& star) {
    return std::none_of(keepFree.begin(), keepFree.end(), [&star](const QRect& r) { return r.intersects(star); });
  };
  for (int i = 0; i < 100; ++i) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      const int x = static_cast<int>(random.bounded(size.width())), y = static_cast<int>(random.bounded(size.height()));
      // The bound is exclusive: sizes run from 0 to 4.
      const int s = static_cast<int>(random.bounded(5));
      // The pen draws the box's right and bottom edge too.
      if (!free(QRect(x, y, s + 1, s + 1))) continue;
      painter.drawEllipse(x, y, s, s);
      break;
    }
  }
  // The painter has to let go of the image before it is returned.
  painter.end();
  return image;
}

}  // namespace

void MainForm::DrawStarField() {
  const int w = Panel1->width(), h = Panel1->height();
  if (w <= 0 || h <= 0) return;
  // Seeded from the clock, so the sky differs from one drawing to the next. The same generator
  // goes on into the input side, which therefore gets other stars than the output side.
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  Image1->setPixmap(QPixmap::fromImage(StarField(QSize(w, h), {}, random)));
  DrawInputStars(random);
}

void MainForm::DrawInputStars(QRandomGenerator& random) {
  if (Panel2->width() <= 0 || Panel2->height() <= 0) return;
  // The labels of the input side lie on the stars without a ground of their own: their
  // texts stay free.
  std::vector<QRect> labels;
  // Only direct children count, so labels inside other controls are left out, and so is Image2,
  // which carries the stars. A label may be smaller than its text; the kept area joins its present
  // rectangle with the size it asks for and adds one pixel on each side.
  for (QLabel* label : Panel2->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label != Image2 && !label->text().isEmpty())
      labels.push_back(label->geometry().united(QRect(label->pos(), label->sizeHint())).adjusted(-1, -1, 1, 1));
  Image2->setPixmap(QPixmap::fromImage(StarField(Panel2->size(), labels, random)));
}

void MainForm::UpdateInputButtons() {
  // This asks only whether something stands in the fields. Whether it is a real date is decided
  // when a reading is started, so "99" as the day still enables the buttons.
  const bool complete = !Edit1->text().isEmpty() && !Edit2->text().isEmpty() && !Edit3->text().isEmpty();
  for (int number : {1, 3, 4, 12}) Button[static_cast<size_t>(number)]->setEnabled(complete);
  // The name analysis needs a name of at least six characters.
  Button[5]->setEnabled(ComboBox2->currentText().size() > 5);
  UpdatePartnerButton();
}

void MainForm::UpdatePartnerButton() {
  // After a character reading or a comparison the next comparison waits for "Löschen"; the
  // button says so instead of doing nothing.
  const bool waiting = state_.characterReadingDone != 0;
  // Two conditions meet here: partnerReady_, set once the data files are loaded, and the flag of
  // an earlier reading. Code that changes either one has to call this method afterwards.
  Button[11]->setEnabled(partnerReady_ && !waiting);
  Button[11]->setToolTip(waiting ? kPartnerWaitsHint : "Compositrorevuve mit einem Partner");
}

void MainForm::ResetReadingState() {
  // The results go first, then the flags, and the buttons last, because UpdatePartnerButton reads
  // one of those flags.
  ClearShownResults();
  state_.ClearReadingFlags();
  UpdateInputButtons();
}

void MainForm::ClearShownResults() {
  // The pane and reading_ are emptied together: the pane is only a view of reading_, and the next
  // ShowReading would otherwise bring the old lines back.
  RichEdit1->clear();
  reading_.Clear();
  // Nothing is left to print or draw, so both buttons wait for the next result.
  Button[2]->setEnabled(false);
  Button[6]->setEnabled(false);
  // A wheel or biorhythm of the old input gives way to the star field.
  if (state_.pictureMode != 0 || !chartPicture_.isNull() || !biorhythmPicture_.isNull()) {
    chartPicture_ = QImage();
    biorhythmPicture_ = QImage();
    state_.pictureMode = 0;
    Label8->setVisible(false);
    Image1->clear();
    DrawStarField();
  }
}

bool MainForm::RefuseInput(const std::string& message) {
  // Old results are removed before the message appears, so that a reading for earlier input does
  // not stand beside refused data. The return value is fixed, which lets a caller refuse and leave
  // in one statement.
  ClearShownResults();
  ShowMessage(message, MB_OK | MB_ICONWARNING, kAttentionCaption);
  return false;
}

// Coordinates of the chosen place; the zone too, for every place chosen, not only the one
// selected at start.
void MainForm::TakeBirthplace(bool withZone) {
  // No selection gives -1 and leaves the state as it is; the second test protects the access
  // should the box hold more entries than the list.
  const int index = ComboBox1->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= state_.placeList.size()) return;
  const PlaceCoordinates place = ReadPlaceLine(state_.placeList[static_cast<size_t>(index)]);
  if (place.longitude) state_.birthLongitude = *place.longitude;
  if (place.latitude) state_.birthLatitude = *place.latitude;
  if (withZone) state_.birthTimeZone = place.zoneHours;
}

void MainForm::ComboBox1Click() {
  // Another place makes the old summer-time answer void; PrepareBirthChart asks again when it
  // finds this value.
  state_.birthSummerTime = ChartState::kSummerTimeUnknown;
  ResetReadingState();
  TakeBirthplace(true);
}

void MainForm::Edit1KeyUp() {
  // Reached from eventFilter for the date, time and place fields. The person's own answer becomes
  // "unknown", while the partner's can simply be 0, because each comparison asks for it anew.
  state_.birthSummerTime = ChartState::kSummerTimeUnknown;
  state_.partnerSummerTime = 0;
  ResetReadingState();
}

void MainForm::Button17Click() {
  // The birth data have not changed here, so the person's own summer-time answer is kept and not
  // asked for again.
  state_.partnerSummerTime = 0;
  ResetReadingState();
}

void MainForm::Button15Click() {
  const std::string name = ToUtf8(ComboBox2->currentText());
  if (name.empty()) return;
  // The field texts are stored as typed, without a check, and the summer-time answer goes with
  // them so that choosing the person later can restore it.
  SavedPerson person{ToUtf8(Edit1->text()), ToUtf8(Edit2->text()), ToUtf8(Edit3->text()), ToUtf8(Edit4->text()),
                     ToUtf8(ComboBox1->currentText()), std::to_string(state_.birthSummerTime)};
  SetNamedValue(state_.personList, name, JoinPersonValue(person));
  const int chosen = ComboBox2->currentIndex();
  if (chosen < 0 || ComboBox2->itemText(chosen) != ComboBox2->currentText()) {
    // MatchFixedString ignores case, so a name that differs from an entry only in its capitals
    // does not get a second entry in the box.
    if (ComboBox2->findText(FromUtf8(name), Qt::MatchFixedString) < 0) {
      ComboBox2->addItem(FromUtf8(name));
      ComboBox2->model()->sort(0);
    }
    // Looked up again after the sorting, which may have moved the new entry away from the end.
    ComboBox2->setCurrentIndex(ComboBox2->findText(FromUtf8(name), Qt::MatchFixedString));
  }
  std::string error;
  if (!WriteDataLines("namen.txt", state_.personList, &error)) ShowMessage(error, MB_OK | MB_ICONERROR);
}

void MainForm::Button16Click() {
  const int chosen = ComboBox2->currentIndex();
  // Deletes only when the text in the field is exactly the selected entry. Once the user has
  // changed the name by hand, the person selected before stays.
  if (chosen < 0 || ComboBox2->itemText(chosen) != ComboBox2->currentText()) return;
  // The box is sorted and the list is not, so the line is searched for by name; the two removals
  // use different indices.
  const int line = FindNamedLine(state_.personList, ToUtf8(ComboBox2->itemText(chosen)));
  if (line >= 0) state_.personList.erase(state_.personList.begin() + line);
  ComboBox2->removeItem(chosen);
  // Removing the current entry makes the box select a neighbour, whose name would then stand
  // beside the deleted person's data.
  ComboBox2->setCurrentIndex(-1);
  std::string error;
  if (!WriteDataLines("namen.txt", state_.personList, &error)) ShowMessage(error, MB_OK | MB_ICONERROR);
}

void MainForm::ComboBox2Click() {
  state_.birthSummerTime = ChartState::kSummerTimeUnknown;
  RichEdit1->clear();
  Button[2]->setEnabled(false);
  Button[6]->setEnabled(false);
  state_.ClearReadingFlags();
  UpdatePartnerButton();
  const int chosen = ComboBox2->currentIndex();
  if (chosen < 0) return;
  const std::optional<std::string> value = NamedValue(state_.personList, ToUtf8(ComboBox2->itemText(chosen)));
  // A name without stored data clears the old results and leaves the fields alone.
  if (!value) return;
  const SavedPerson person = SplitPersonValue(*value);
  // Setting the texts sends no key events, so Edit1KeyUp does not run and cannot wipe out the
  // summer-time answer restored below.
  ShowSavedPerson(person, Edit1, Edit2, Edit3, Edit4);
  // A place that the list does not have gives -1. TakeBirthplace then changes nothing, and a chart
  // is refused until a place is chosen.
  ComboBox1->setCurrentIndex(ComboBox1->findText(FromUtf8(person.place), Qt::MatchFixedString));
  UpdateInputButtons();
  int summer = 0;
  // A stored answer that is no number leaves the question open.
  if (person.summerTime && !Trim(*person.summerTime).empty() && ParseWholeNumber(*person.summerTime, summer))
    state_.birthSummerTime = summer;
  TakeBirthplace(true);
}

bool MainForm::AskSummerTime(int who) {
  // The same steps serve the person (0) and the partner (1); the reference decides which answer is
  // written.
  int& target = who == 0 ? state_.birthSummerTime : state_.partnerSummerTime;
  // Zero hours is the answer when no line of the list fits the date, and then no question appears.
  target = 0;
  QLineEdit* day = who == 0 ? Edit1 : Partner().Edit1;
  QLineEdit* month = who == 0 ? Edit2 : Partner().Edit2;
  QLineEdit* year = who == 0 ? Edit3 : Partner().Edit3;
  std::vector<std::string> items{"keine Sommerzeit"};
  for (const std::string& line :
       MatchingSummerLines(state_.summerTimeList, ToUtf8(year->text()), ToUtf8(day->text()), ToUtf8(month->text()))) {
    items.push_back(line);
    // The question is put inside the loop, once for each line that fits, with the lines found so
    // far; the last answer counts. Entry 0 is "keine Sommerzeit", so the first line found stands
    // at index 1.
    const int choice = chooseSummerTime ? chooseSummerTime(items) : 0;
    if (choice < 0) {
      // No answer is no "keine Sommerzeit": a summer birth would come out an hour off. The
      // entry is cancelled and the question comes again with the next reading.
      target = who == 0 ? ChartState::kSummerTimeUnknown : 0;
      return false;
    }
    // A number past the end of the list, possible when the dialog is replaced by another function,
    // counts as no summer time.
    target = static_cast<size_t>(choice) >= items.size() ? 0 : SummerLineHours(items[static_cast<size_t>(choice)]);
  }
  return true;
}

bool MainForm::PrepareBirthChart() {
  // Readings and the wheel carry the name: it is asked for first.
  if (ComboBox2->currentText().trimmed().isEmpty()) return RefuseInput(kNameMessage);
  const BirthDataTexts texts{ToUtf8(Edit1->text()), ToUtf8(Edit2->text()), ToUtf8(Edit3->text()), ToUtf8(Edit4->text())};
  // The texts are checked before the summer-time question, since that question is looked up by
  // day, month and year.
  const std::string refusal = CheckBirthTexts(texts);
  const bool placeChosen = ComboBox1->currentIndex() >= 0;
  if (!refusal.empty() || !placeChosen) {
    // A complaint about the texts comes before the missing place, so the user gets one message at
    // a time.
    return RefuseInput(refusal.empty() ? kChoosePlaceMessage : refusal);
  }
  // Asked only while the answer is open, so further readings for the same input do not repeat it.
  // Cancelling ends the attempt without a message and leaves earlier results on the screen.
  if (state_.birthSummerTime == ChartState::kSummerTimeUnknown && !AskSummerTime(0)) return false;
  BirthMoment moment;
  if (!ReadBirthMoment(texts, state_.birthTimeZone, state_.birthSummerTime, moment)) {
    return RefuseInput(kBirthYearMessage);
  }
  // A full aspect list still leaves a usable chart, so it is signalled by a beep and the reading
  // goes on. A moment that cannot be computed drops out of the switch to the message about the
  // year.
  switch (ComputeBirthChart(state_, moment)) {
    case BirthChartResult::kDone:
      return true;
    case BirthChartResult::kAspectListFull:
      QApplication::beep();
      return true;
    case BirthChartResult::kNoHouses:
      return RefuseInput(kNoHousesMessage);
    case BirthChartResult::kBadMoment:
      break;
  }
  return RefuseInput(kBirthYearMessage);
}

void MainForm::Button3Click() {
  if (!PrepareBirthChart()) return;
  Button[2]->setEnabled(true);
  Button[6]->setEnabled(true);
  RichEdit1->setVisible(true);
  Image1->setVisible(false);
  const bool glyphs = state_.optionFlags.size() > 8 && state_.optionFlags[8] == '1';
  // The pane is filled before a possible message, so the user sees behind it how far the reading
  // got. An incomplete reading stays in the pane but is not saved.
  const CharacterReadingResult result =
      WriteCharacterReading(state_, ToUtf8(ComboBox2->currentText()), reading_, glyphs);
  ShowReading();
  // The reading works on the same state that decides about the partner button, so the button is
  // brought up to date after it.
  UpdatePartnerButton();
  if (!result.message.empty()) ShowMessage(result.message, MB_OK | MB_ICONWARNING, kAttentionCaption);
  // A reading file that cannot be written costs this reading nothing: the pane holds it.
  if (result.complete) SaveReading(nullptr);
}

void MainForm::ShowReading() {
  Label8->setVisible(false);
  // The pane is built anew from reading_ at each call, so a reading can be shown twice while it
  // grows without repeating lines.
  RichEdit1->clear();
  QTextCursor cursor(RichEdit1->document());
  bool first = true;
  for (const ReadingLine& line : reading_.Lines()) {
    QTextBlockFormat block;
    // A size above 12 marks a heading: 16 gives a centred, bold line, while 12 or less gives
    // justified, normal text. Size 0 stands for "not given" and is shown at 12 points.
    block.setAlignment(line.size > 12 ? Qt::AlignHCenter : Qt::AlignJustify);
    QTextCharFormat chars;
    chars.setFontPointSize(line.size > 0 ? line.size : 12);
    chars.setFontWeight(line.size > 12 ? QFont::Bold : QFont::Normal);
    if (first) {
      // A cleared document already has one empty paragraph. The first line takes it over;
      // inserting a new one would leave a blank line at the top.
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(chars);
    } else {
      cursor.insertBlock(block, chars);
    }
    first = false;
    // A line break inside a paragraph stays inside it.
    cursor.insertText(FromUtf8(line.text).remove(QChar('\r')).replace(QChar('\n'), QChar::LineSeparator), chars);
    if (line.glyphSign != 0) {
      QTextCharFormat glyph = chars;
      // The sign gets a font of its own, because the font chosen for the text need not contain
      // zodiac signs.
      glyph.setFontFamilies({QStringLiteral("DejaVu Sans")});
      cursor.insertText(FromUtf8(ZodiacSymbol(line.glyphSign)), glyph);
    }
  }
}

void MainForm::TexteinWinworddarstellen1Click() {
  // The option is kept as a character in optionFlags, which FormCloseQuery stores; word_.enabled
  // is the switch that works at once.
  if (!state_.optionFlags.empty()) state_.optionFlags[0] = WinwordItem->isChecked() ? '1' : '0';
  word_.enabled = WinwordItem->isChecked();
  // Switched off, the document made so far is let go: no later reading writes or asks for it.
  if (!word_.enabled) word_.Disconnect();
}

void MainForm::WordProcessorMissing() {
  ShowMessage("Word steht nicht als Automatisierungsobjekt zur Verfügung", MB_OK | MB_ICONERROR, "Fehler");
  // The option has to go off in three places: the stored flag, word_ and the tick in the menu.
  // setChecked sends no triggered signal, so the menu handler does not run as well.
  if (!state_.optionFlags.empty()) state_.optionFlags[0] = '0';
  word_.enabled = false;
  word_.Disconnect();
  WinwordItem->setChecked(false);
}

void MainForm::FinishWordReading() {
  // Only an RtfWordDocument leaves its text to be written here. With no processor connected, or
  // one of another type, there is nothing to do.
  auto* document = dynamic_cast<RtfWordDocument*>(word_.Processor());
  if (!document || !word_.enabled) return;
  // The document goes where the user says, once; cancelled, the next reading asks again.
  if (wordFilePath_.empty()) {
    const QString chosen = chooseWordFile ? chooseWordFile() : QString();
    if (chosen.isEmpty()) return;
    wordFilePath_ = ToUtf8(chosen);
  }
  const fs::path path(wordFilePath_);
  std::string error;
  // The whole document is written again after each reading, to the file named the first time.
  if (!WriteFileAtomically(path, document->Rtf(), &error)) {
    ShowMessage(error.empty() ? FileErrorText(wordFilePath_, EIO) : error, MB_OK | MB_ICONERROR, "Fehler");
    return;
  }
  // The file is opened for the user once; later readings only renew its contents.
  if (wordDocumentShown_) return;
  wordDocumentShown_ = true;
  // The callback carries its own copy of the path, so it does not depend on the member when it
  // runs. As with ShellExecute on Windows, a result up to 32 means that nothing was started.
  OpenDocumentOnDesktop(path.string(), [shown = wordFilePath_](int result) {
    if (result <= 32)
      ShowMessage(Format("Es ist kein Programm für RTF-Dateien eingerichtet. Der Text ist gespeichert in:\n%s",
                         shown.c_str()),
                  MB_OK | MB_ICONINFORMATION, "Hinweis");
  });
}

bool MainForm::SaveReading(std::string* error) {
  // The word-processor document comes first and reports its own errors. The return value and
  // `error` speak only of "deutung.rtf"; a caller that does not care passes null, as Button3Click
  // does.
  FinishWordReading();
  return WriteFileAtomically(DataPathForWriting("deutung.rtf"), ReadingToRtf(reading_, state_.textFontName), error);
}

void MainForm::Partnervergleich1Click() {
  // The person's data pass the same checks as for every reading before the partner is asked.
  if (!PrepareBirthChart()) return;
  state_.transitsInChart = 0;
  // The partner form gets fresh copies of both lists, since persons may have been saved or deleted
  // meanwhile. What stood in its boxes is remembered first and put back after the filling.
  for (auto [own, partners] : {std::pair{ComboBox1, Partner().ComboBox1}, {ComboBox2, Partner().ComboBox2}}) {
    const QString shown = partners->currentText();
    const int chosen = partners->currentIndex();
    partners->clear();
    for (int i = 0; i < own->count(); ++i) partners->addItem(own->itemText(i));
    if (partners->isEditable()) {
      // Filling the emptied box selects its first entry; the selection is taken back before the
      // remembered text returns, so the text does not pass for a chosen person.
      partners->setCurrentIndex(-1);
      partners->setEditText(shown);
    } else {
      // The place is remembered by index, which fits because both boxes list the places in the
      // same order.
      partners->setCurrentIndex(chosen < partners->count() ? chosen : -1);
    }
  }
  Partner().exec();
  if (!AskSummerTime(1) || Partner().Tag() != 1) return;

  const BirthDataTexts texts{ToUtf8(Partner().Edit1->text()), ToUtf8(Partner().Edit2->text()),
                             ToUtf8(Partner().Edit3->text()), ToUtf8(Partner().Edit4->text())};
  const std::string refusal = CheckBirthTexts(texts);
  if (!refusal.empty() || Partner().ComboBox1->currentIndex() < 0) {
    // A plain message, not RefuseInput: the fault lies in the partner's data, so the person's own
    // results stay on the screen.
    ShowMessage(refusal.empty() ? kChoosePlaceMessage : refusal, MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  BirthMoment moment;
  // Computed into a local array and copied to the state only after success, so a refused partner
  // leaves the earlier positions in place.
  LongitudeArray positions{};
  if (!ReadBirthMoment(texts, state_.partnerTimeZone, state_.partnerSummerTime, moment) ||
      !ComputePlanetPositionsUt(moment.year, moment.month, moment.day, moment.utHours, positions)) {
    ShowMessage(kBirthYearMessage, MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  state_.partnerPositions = positions;
  Button[2]->setEnabled(true);
  Button[6]->setEnabled(true);
  Image1->setVisible(false);
  RichEdit1->setVisible(true);
  state_.aspectCount = 0;
  // A comparison or character reading for this person was made already: only the partner's
  // positions are new.
  if (state_.characterReadingDone) return;
  // Set before the button is updated, which reads it and then greys the button out with the hint
  // about waiting.
  state_.characterReadingDone = 1;
  UpdatePartnerButton();
  if (!FindChartAspects(state_, state_.partnerPositions)) QApplication::beep();
  state_.partnerShown = 1;
  const int told = WritePartnerReading(state_, reading_);
  // One beep for each count that the partner reading returns.
  for (int i = 0; i < told; ++i) QApplication::beep();
  ShowReading();
  SaveReadingOrSay();
}

void MainForm::SaveReadingOrSay() {
  // Used by readings that should tell the user when the file cannot be written.
  std::string error;
  if (!SaveReading(&error)) ShowMessage(error, MB_OK | MB_ICONERROR, "Fehler");
}

bool MainForm::AskStartDate(QString& typed, CalendarDay& day) {
  const QDate today = QDate::currentDate();
  // `typed` goes back to the caller even when the date is no good, so that the message can quote
  // it.
  typed = today.toString("dd.MM.yyyy");
  if (askStartDate) askStartDate(typed);
  return ReadTypedDate(ToUtf8(typed), today.year(), day);
}

void MainForm::Button1Click() {
  state_.partnerShown = 0;
  RichEdit1->setVisible(true);
  Image1->setVisible(false);
  // A second click only brings the text back to the front. The flag is set after the date has been
  // accepted, so a refused date can be tried again.
  if (state_.dailyHoroscopeShown) return;
  if (!PrepareBirthChart()) return;
  QString typed;
  CalendarDay date;
  TransitAspectList list;
  // The transits are computed only if the date could be read; either failure gives the same
  // message.
  if (!AskStartDate(typed, date) || !ComputeDayTransits(state_, date.year, date.month, date.day, list)) {
    ShowMessage("Bitte geben Sie gültige Daten ein!", MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  state_.dailyHoroscopeShown = 1;
  const TransitReadingStatus status =
      WriteDailyReading(state_, ToUtf8(ComboBox2->currentText()), date, list, reading_);
  ShowReading();
  if (!status.complete) {
    ShowMessage(status.message, MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  // The picture shows the day's transits with their aspects to the birth chart.
  state_.aspectCount = 0;
  // The aspect list now holds the day's transits against the birth chart, so the list starts again
  // from zero and transitsInChart is set after the search.
  if (!FindChartAspects(state_, state_.transitPositions)) QApplication::beep();
  state_.transitsInChart = 1;
  SaveReadingOrSay();
  Button[2]->setEnabled(true);
  Button[6]->setEnabled(true);
}

void MainForm::RunPeriodReading(int period) {
  RichEdit1->setVisible(true);
  Image1->setVisible(false);
  if (!PrepareBirthChart()) return;
  Button[2]->setEnabled(true);
  Button[6]->setEnabled(true);
  state_.aspectCount = 0;
  // Values outside 0 to 2 are pulled to the nearest end before the cast, so 5 becomes 2 and the
  // enum gets no number outside that range.
  const auto which = static_cast<ReadingPeriod>(std::clamp(period, 0, 2));
  // The opening is shown before the date question, so it stands behind the dialog. The reading
  // then adds to the same reading_, and the second ShowReading builds the pane with both parts.
  WritePeriodOpening(which, reading_);
  ShowReading();
  QString typed;
  CalendarDay start;
  if (!AskStartDate(typed, start)) {
    const std::string text = ToUtf8(typed);
    ShowMessage(Format("'%s' ist kein gültiges Datum", text.c_str()), MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  const TransitReadingStatus status = WritePeriodReading(state_, which, start, reading_);
  ShowReading();
  // Unlike the daily reading, an incomplete one is still saved after the message.
  if (!status.complete) ShowMessage(status.message, MB_OK | MB_ICONWARNING, kAttentionCaption);
  SaveReadingOrSay();
}

void MainForm::Button20Click() {
  RichEdit1->setVisible(true);
  Image1->setVisible(false);
  // This reading needs neither name nor place nor houses, so it checks the date and time itself
  // and does not go through PrepareBirthChart.
  const BirthDataTexts texts{ToUtf8(Edit1->text()), ToUtf8(Edit2->text()), ToUtf8(Edit3->text()), ToUtf8(Edit4->text())};
  const std::string refusal = CheckBirthTexts(texts);
  double time = 0;
  int day = 0, month = 0, year = 0;
  if (!refusal.empty() || !ParseBirthTime(texts.time, time) || !ParseWholeNumber(texts.day, day) ||
      !ParseWholeNumber(texts.month, month) || !ParseWholeNumber(texts.year, year)) {
    // Without a refusal from the check, a part that could not be parsed is reported with the
    // message about the birth time.
    ShowMessage(refusal.empty() ? std::string(kBirthTimeMessage) : refusal, MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  const QDate today = QDate::currentDate();
  WriteChineseReading(ComputeChineseSigns({year, month, day}, time, {today.year(), today.month(), today.day()}),
                      reading_);
  ShowReading();
  SaveReadingOrSay();
}

void MainForm::HandChartOver(bool sound) {
  const HandOverTexts texts{ToUtf8(ComboBox2->currentText()), ToUtf8(Edit1->text()), ToUtf8(Edit2->text()),
                            ToUtf8(Edit3->text()),        ToUtf8(Edit4->text()), ToUtf8(ComboBox1->currentText())};
  // The folder has to exist before the record is written, and the record has to be complete before
  // the program that reads it is started.
  const fs::path folder = DataPathForWriting("Vostrel");
  const fs::path record = folder / "Vostrel.txt";
  std::string error;
  if (!CreateFolders(folder)) {
    ReportFileError(folder.string(), errno);
    return;
  }
  if (!WriteFileAtomically(record, MakeHandOverRecord(state_, texts), &error)) {
    ShowMessage(error, MB_OK | MB_ICONERROR, "Fehler");
    return;
  }
  const QString where = QString::fromStdString(folder.string());
  const QString program = where + (sound ? "/Harmaly" : "/Vostrel");
  // The file name can stay relative because the program is started with this folder as its working
  // directory. Only the sound program gets the name as an argument.
  const QStringList arguments = sound ? QStringList{"Vostrel.txt"} : QStringList{};
  // A program that is not there starts nothing, and nothing is said.
  if (startOutsideProgram) startOutsideProgram(program, arguments, where);
  else QProcess::startDetached(program, arguments, where);
}

void MainForm::Speichern1Click() {
  const QString name = chooseSaveFile ? chooseSaveFile() : QString();
  if (name.isEmpty()) return;
  std::string error;
  const std::string path = ToUtf8(name);
  // Written from reading_, not from the pane, so text pasted into the pane is not part of the
  // file.
  if (!WriteFileAtomically(fs::path(path), ReadingToRtf(reading_, state_.textFontName), &error))
    ShowMessage(error.empty() ? FileErrorText(path, EIO) : error, MB_OK | MB_ICONERROR, "Fehler");
}

void MainForm::Button2Click() {
  QPrinter& printer = Printer();
  printer.setDocName("Rorevuve");
  // What is visible decides what is printed. pictureMode alone is not enough, because it keeps its
  // value while the text pane lies in front.
  const bool biorhythm = Image1->isVisible() && state_.pictureMode == 2;
  const bool wheel = Image1->isVisible() && state_.pictureMode == 1 && state_.HasChart();
  // A text of three paragraphs or fewer is not worth a page; an empty pane still counts as one
  // paragraph.
  if (!wheel && !biorhythm && RichEdit1->document()->blockCount() <= 3) return;
  // A real printer is known by its name, while output to a file, such as PDF, needs a file name
  // instead.
  const bool noPrinter = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName().isEmpty()
                                                                          : printer.outputFileName().isEmpty();
  if (noPrinter) {
    ShowMessage("Es ist kein Drucker eingerichtet.", MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  if (biorhythm) {
    ShowBiorhythm(true);
    return;
  }
  if (wheel) {
    PrintChartPicture();
    return;
  }
  // The text stands within a tenth of the width at each side, a twentieth of the height above
  // and a tenth below.
  const QSizeF paper = printer.pageLayout().fullRectPoints().size();
  // The margins are in points, like the paper size. A4 has 595 by 842 points, which gives 59.5 at
  // each side, 42.1 above and 84.2 below.
  printer.setPageMargins(QMarginsF(paper.width() / 10, paper.height() / 20, paper.width() / 10, paper.height() / 10),
                         QPageLayout::Point);
  RichEdit1->document()->print(&printer);
}

void MainForm::Button6Click() {
  state_.pictureMode = 1;
  ShowChartPicture();
  // The picture is encoded in memory first, so that the file can be replaced in one step and a
  // failed encoding leaves the old one in place.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  std::string error;
  if (!chartPicture_.save(&buffer, "BMP") ||
      !WriteFileAtomically(DataPathForWriting("radix.bmp"), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error))
    ShowMessage(error.empty() ? FileErrorText("radix.bmp", EIO) : error, MB_OK | MB_ICONERROR, "Fehler");
}

void MainForm::ShowChartPicture() {
  Image1->setVisible(true);
  RichEdit1->setVisible(false);
  const int w = std::max(1, Panel1->width()), h = std::max(1, Panel1->height());
  chartPicture_ = QImage(w, h, QImage::Format_RGB32);
  chartPicture_.fill(Qt::white);
  // Half the shorter side is the centre. In a pane of 383 by 424 that is 191, which gives a radius
  // of 181 and a box from 9 to 372; the wheel stands at the top of a pane that is taller than
  // wide.
  const int a = std::min(w, h) / 2;
  {
    // The inner block ends the painter before the image is turned into a pixmap.
    QPainter painter(&chartPicture_);
    DrawChartWheel(painter, state_, symbolBitmaps, ToUtf8(ComboBox2->currentText()), a, a, static_cast<int>(0.95 * a),
                   static_cast<int>(0.05 * a), static_cast<int>(0.05 * a), static_cast<int>(2 * a - 0.05 * a),
                   static_cast<int>(2 * a - 0.05 * a), false);
  }
  // The picture is as large as the pane, so mouse positions on the label can be compared directly
  // with the hover regions that the drawing has just written.
  Image1->setPixmap(QPixmap::fromImage(chartPicture_));
  state_.pictureMode = 1;
}

void MainForm::Image1MouseMove(int x, int y) {
  // The right and bottom edges do not belong to a region, so two regions that touch do not both
  // answer at their border.
  auto inside = [](const HintRegion& r, int px, int py) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; };
  // While the mouse stays in the region the label was last set for, nothing is rebuilt and the
  // text does not flicker or wander.
  if (Label8->isVisible() && labelRegion_ >= 0 && labelRegion_ < static_cast<int>(state_.hintRegions.size()) &&
      inside(state_.hintRegions[static_cast<size_t>(labelRegion_)], x, y))
    return;
  Label8->setVisible(false);
  std::string text;
  state_.hintSelection.clear();
  // The last region is limited by the size of the list as well; an empty list gives -1 and the
  // loop does not run.
  const int last = std::min<int>(state_.lastHintRegion, static_cast<int>(state_.hintRegions.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    if (!inside(state_.hintRegions[static_cast<size_t>(i)], x, y)) continue;
    // Regions may overlap, and then their texts are gathered: "A" and "B" become a line break, A,
    // an empty line and B. hintSelection collects the matching sources in the same order for
    // Label8Click.
    if (!text.empty()) text += "\n";
    const size_t at = static_cast<size_t>(i);
    text += "\n" + (at < state_.hintTexts.size() ? state_.hintTexts[at] : std::string("kommt noch"));
    state_.hintSelection.push_back(at < state_.hintSources.size() ? state_.hintSources[at] : std::string("kommt noch"));
    Label8->setText(FromUtf8(text));
    // With the width fixed, adjustSize finds the height the wrapped text needs, which the placing
    // below relies on.
    Label8->setFixedWidth(365);
    Label8->adjustSize();
    labelRegion_ = i;
    const int pictureWidth = Image1->width(), pictureHeight = Image1->height();
    // The label opens from the mouse towards the middle of the picture, to the left in the right
    // half and upwards in the lower half.
    int left = x, top = y;
    if (x > pictureWidth / 2) left = x - Label8->width();
    if (y > pictureHeight / 2) top = y - Label8->height();
    while (top + Label8->height() > pictureHeight && top > -Label8->height()) top -= 20;
    while (top < 0) top += 20;
    // The label stays on the visible pane: beside the button panel and within the window.
    const QRect pane = Panel1->rect() & QRect(Panel1->mapFrom(this, QPoint(0, 0)), size());
    // In a fully visible pane 383 wide, a mouse at x 300 gives 300 - 365 = -65, which is raised to
    // 0. The 1 is added because QRect::right() is the last pixel inside, not the edge behind it.
    left = std::max(pane.left(), std::min(left, pane.right() + 1 - Label8->width()));
    top = std::max(pane.top(), std::min(top, pane.bottom() + 1 - Label8->height()));
    Label8->move(left, top);
    Label8->setVisible(true);
    Label8->raise();
  }
}

void MainForm::Label8Click() {
  constexpr const char* kSeparator = "----------------------------------------------";
  // Works on a copy: while a dialog is open, a mouse move over the wheel could clear or refill the
  // list in the state.
  const std::vector<std::string> selection = state_.hintSelection;
  for (const std::string& source : selection) {
    // A region without a text of its own (the marks "A" and "MC", the inner ring) offers
    // nothing to edit.
    if (source.empty()) continue;
    // A source without a star is the name of a data file, which is read, edited and written back
    // as a whole.
    if (source[0] != '*') {
      std::vector<std::string> lines;
      if (!ReadDataLines(source, lines)) {
        ReportFileError(source, ENOENT);
        return;
      }
      // Cancelling goes on to the next source, whereas a file that cannot be written ends the
      // editing.
      if (editTextBlock && editTextBlock(lines)) {
        std::string error;
        if (!WriteDataLines(source, lines, &error)) {
          ShowMessage(error, MB_OK | MB_ICONERROR, "Fehler");
          return;
        }
      }
      continue;
    }
    // "*a,b": a planet text in its sign and one in its house, edited together.
    const size_t comma = source.find(',');
    int a = -1, b = -1;
    // For "*12,47" the comma stands at 3, so the first part is two characters long and gives 12;
    // the second gives 47. Both are indices in planetTexts, counted from 0, and are checked
    // against its size before use.
    const bool numbers = comma != std::string::npos && ParseWholeNumber(source.substr(1, comma - 1), a) &&
                         ParseWholeNumber(source.substr(comma + 1, 8), b);
    const int count = static_cast<int>(state_.planetTexts.size());
    if (!numbers || a < 0 || b < 0 || a >= count || b >= count) {
      ShowMessage(Format("Die Zeilen \"%s\" gibt es in \"planeten.txt\" nicht.", source.c_str()), MB_OK | MB_ICONERROR,
                  "Fehler");
      return;
    }
    std::vector<std::string> lines = {state_.planetTexts[static_cast<size_t>(a)], kSeparator,
                                      state_.planetTexts[static_cast<size_t>(b)]};
    if (!editTextBlock || !editTextBlock(lines)) continue;
    std::string first, second;
    bool after = false;
    for (const std::string& line : lines) {
      // The first line equal to the separator divides the two texts. Lines on either side are
      // joined without a break, because each text fills one line of the file.
      if (!after && line == kSeparator) {
        after = true;
        continue;
      }
      (after ? second : first) += line;
    }
    // The change is made in a copy that replaces the state only after the file has been written,
    // so memory and file stay the same when writing fails.
    std::vector<std::string> texts = state_.planetTexts;
    texts[static_cast<size_t>(a)] = first;
    texts[static_cast<size_t>(b)] = second;
    std::string error;
    if (!WriteDataLines("planeten.txt", texts, &error)) {
      ShowMessage(error, MB_OK | MB_ICONERROR, "Fehler");
      return;
    }
    state_.planetTexts = std::move(texts);
  }
}

void MainForm::Button5Click() {
  Image1->setVisible(false);
  RichEdit1->setVisible(true);
  // Once made, the analysis is only brought to the front until the flag is cleared.
  if (state_.nameAnalysisShown) return;
  int day = 0, month = 0, year = 0;
  // Whole numbers that are not negative are enough here; the analysis works on the digits of the
  // fields without a chart or a place.
  if (!ParseWholeNumber(ToUtf8(Edit1->text()), day) || !ParseWholeNumber(ToUtf8(Edit2->text()), month) ||
      !ParseWholeNumber(ToUtf8(Edit3->text()), year) || day < 0 || month < 0 || year < 0) {
    RefuseInput("Bitte geben Sie gültige Daten ein!");
    return;
  }
  Button[2]->setEnabled(true);
  state_.nameAnalysisShown = 1;
  const std::string name = ToUtf8(ComboBox2->currentText());
  if (!name.empty()) {
    const QDate today = QDate::currentDate();
    WriteNameAnalysis(reading_, name, ComputeNameNumbers(name, day, month, year, today.day(), today.month()));
    ShowReading();
  }
  std::string error;
  if (!SaveReading(&error)) ShowMessage(error, MB_OK | MB_ICONERROR, "Fehler");
}

void MainForm::Button4Click() {
  // The button starts again from today, whatever the context menu had moved the start to.
  biorhythmOffset_ = 0;
  ShowBiorhythm(false);
}

void MainForm::NchsterMonat1Click() {
  state_.pictureMode = 2;
  // The steps add up: after two of them the curve starts 30 days from today. A redraw after
  // resizing keeps the offset.
  biorhythmOffset_ += 15;
  ShowBiorhythm(false);
}

bool MainForm::ShowBiorhythm(bool toPrinter) {
  // Set before the checks on purpose of order: when RefuseInput follows, ClearShownResults sees a
  // picture mode and puts the star field back instead of leaving an old picture.
  state_.pictureMode = 2;
  Label8->setVisible(false);  // the wheel's hover text belongs to the wheel only
  RichEdit1->setVisible(false);
  Image1->setVisible(true);
  if (ComboBox2->currentText().trimmed().isEmpty()) return RefuseInput(kNameMessage);
  int day = 0, month = 0, year = 0;
  const bool numbers = ParseWholeNumber(ToUtf8(Edit1->text()), day) && ParseWholeNumber(ToUtf8(Edit2->text()), month) &&
                       ParseWholeNumber(ToUtf8(Edit3->text()), year);
  // The range is tested before the calendar, and both before QDate is built, so the drawing gets a
  // valid birth date.
  if (!numbers || year < kFirstBirthYear || year > kLastBirthYear || !IsCalendarDate(year, month, day)) {
    const std::string typed = ToUtf8(Edit1->text() + "." + Edit2->text() + "." + Edit3->text());
    return RefuseInput(Format("'%s' ist kein gültiges Datum", typed.c_str()));
  }
  Button[2]->setEnabled(true);
  const QDate birth(year, month, day);
  const QDate start = QDate::currentDate().addDays(biorhythmOffset_);
  const bool days28 = state_.optionFlags.size() >= 8 && state_.optionFlags[7] == '1';
  const std::string name = ToUtf8(ComboBox2->currentText());
  if (toPrinter) {
    QPrinter& printer = Printer();
    printer.setDocName("Biorhythmus");
    // The printer is shared, so the orientation is set here and not taken from an earlier print.
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) {
      ShowMessage("Der Drucker kann nicht angesprochen werden.", MB_OK | MB_ICONWARNING, kAttentionCaption);
      return false;
    }
    // The whole printable area is the frame. The painter ends when it goes out of scope at the
    // return, which finishes the page.
    DrawBiorhythm(painter, QRect(0, 0, painter.device()->width(), painter.device()->height()), true, birth, start, name,
                  days28);
    return true;
  }
  const int w = std::max(1, Panel1->width()), h = std::max(1, Panel1->height());
  biorhythmPicture_ = QImage(w, h, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the finished image is shown.
    QPainter painter(&biorhythmPicture_);
    DrawBiorhythm(painter, QRect(0, 0, w, h), false, birth, start, name, days28);
  }
  Image1->setPixmap(QPixmap::fromImage(biorhythmPicture_));
  return true;
}

void MainForm::PrintChartPicture() {
  QPrinter& printer = Printer();
  printer.setDocName("Rorevuve");
  QPainter painter;
  if (!painter.begin(&printer)) {
    ShowMessage("Der Drucker kann nicht angesprochen werden.", MB_OK | MB_ICONWARNING, kAttentionCaption);
    return;
  }
  const int W = painter.device()->width();
  // The page width sets the measures, and the wheel stands at the top of the page. With a width of
  // 4000 the centre is 2000, the margin 200, the radius 1800 and the box runs from 200 to 3800.
  const int c = W / 2, d = W / 20;
  DrawChartWheel(painter, state_, symbolBitmaps, ToUtf8(ComboBox2->currentText()), c, c, c - d, d, d,
                 static_cast<int>(0.95 * W), static_cast<int>(0.95 * W), true);
  // Ended here so that the page is finished before the screen picture is drawn again.
  painter.end();
  // The regions describe the page now; the screen picture gives them back.
  if (Image1->isVisible()) ShowChartPicture();
}

void MainForm::Button7Click() { About().exec(); }

void MainForm::Deutungstextebearbeiten1Click() { TextEditor().exec(); }

// The options menu opens at the window's top-left corner on the screen.
void MainForm::Button14Click() { PopupMenu3->popup(frameGeometry().topLeft()); }

void MainForm::Schriftart1Click() {
  bool chosen = false;
  QFont start(FromUtf8(state_.textFontName));
  start.setPixelSize(13);
  const QFont font = QFontDialog::getFont(&chosen, start, this, "Schriftart");
  if (!chosen) return;
  // Only the family is taken over, not the size or style. It goes to the state for the saved
  // files, to word_ for its document and to the pane, and FormCloseQuery stores it.
  state_.textFontName = ToUtf8(font.family());
  word_.fontName = state_.textFontName;
  QFont pane = RichEdit1->font();
  pane.setFamily(font.family());
  RichEdit1->setFont(pane);
}

void MainForm::ErweiterteTransitdeutung1Click() {
  // The state leads and the tick follows. The character in optionFlags is brought up to date only
  // in FormCloseQuery, unlike the two options below.
  state_.extendedTransits = !state_.extendedTransits;
  ExtendedTransitItem->setChecked(state_.extendedTransits);
}

void MainForm::Biorhythomus28Tage1Click() {
  if (state_.optionFlags.size() >= 8) state_.optionFlags[7] = Biorhythm28Item->isChecked() ? '1' : '0';
}

void MainForm::Tierkreiszeichensymbole1Click() {
  if (state_.optionFlags.size() >= 9) state_.optionFlags[8] = ZodiacSymbolsItem->isChecked() ? '1' : '0';
}

void MainForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The first paint comes once the window system has put the window on the screen: the data
  // files and the stored input are read then, so that the window is seen as soon as its
  // controls are made. The controls are filled a moment later.
  if (!formShowPosted_) {
    // Set before the call is queued, so that further paints do not queue a second one. The queued
    // call runs after this paint has returned.
    formShowPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { FormShowOnce(); }, Qt::QueuedConnection);
  }
  FormPaint();
}

void MainForm::FormPaint() {
  if (!formShowDone_ || !autoRun_ || arguments_.isEmpty() || arguments_.first() != "/auto") return;
  // Cleared first, so that later paints do not start the reading again. The signal is emitted
  // directly, which reaches Button1Click even while the button is greyed out; missing data then
  // lead to the usual message.
  autoRun_ = false;
  // The reading may ask questions in dialogs: it runs after the paint, not inside it.
  QTimer::singleShot(0, this, [this] { emit Button[1]->clicked(false); });
}

void MainForm::Kopieren1Click() {
  // Without a selection the whole text is copied.
  const QTextCursor cursor = RichEdit1->textCursor();
  // The selection goes through a fragment, because selectedText() would give paragraph separator
  // characters instead of line breaks.
  QApplication::clipboard()->setText(cursor.hasSelection() ? cursor.selection().toPlainText()
                                                           : RichEdit1->toPlainText());
}

void MainForm::Einfgen1Click() { RichEdit1->paste(); }

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseMove) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    Image1MouseMove(at.x(), at.y());
  } else if ((watched == Image1 || watched == Label8) && event->type() == QEvent::Leave) {
    // The hover text goes with the mouse: leaving the wheel (not onto the text itself) or
    // the text (not back onto the wheel) hides it.
    const QPoint cursor = QCursor::pos();
    // Qt sends Leave to the wheel also when the mouse moves onto the label lying over it, so the
    // cursor position decides what was really left.
    const bool onLabel = Label8->isVisible() && Label8->rect().contains(Label8->mapFromGlobal(cursor));
    const bool onWheel = Image1->isVisible() && Image1->rect().contains(Image1->mapFromGlobal(cursor));
    if (!onLabel && !(watched == Label8 && onWheel)) Label8->setVisible(false);
  } else if (watched == Label8 && event->type() == QEvent::MouseButtonRelease) {
    Label8Click();
    // The click is used up here and does not go on to the picture below the label.
    return true;
  }
  const bool dateEdit = watched == Edit1 || watched == Edit2 || watched == Edit3;
  if (event->type() == QEvent::KeyPress && (dateEdit || watched == Edit4)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without a printable character, such as Backspace or Tab, pass. A full stop in the day
    // field is refused with a beep, while a comma is accepted in the time field alone.
    if (!text.isEmpty() && text[0].isPrint()) {
      const QChar c = text[0];
      const bool allowed = (c >= '0' && c <= '9') || (watched == Edit4 && c == ',');
      if (!allowed) {
        QApplication::beep();
        return true;
      }
    }
  } else if (event->type() == QEvent::KeyRelease && (dateEdit || watched == Edit4 || watched == ComboBox1)) {
    // A key held down sends repeated releases; these are ignored, so the results are cleared once,
    // at the real release.
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Edit1KeyUp();
  } else if (event->type() == QEvent::FocusOut && watched == ComboBox1 &&
             static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    // Opening the list of the box takes the focus as well, but with the popup reason, and does not
    // count as leaving the field.
    ComboBox1Click();
  }
  return QWidget::eventFilter(watched, event);
}

void MainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The input side keeps its width; the output side takes the rest.
  const bool inputResized = Panel2->height() != height();
  // The heights are compared before this line, which would otherwise make them equal. Only the
  // height matters, because the width of the input side is fixed.
  Panel2->setGeometry(0, 0, 257, height());
  Image2->setGeometry(0, 0, 257, height());
  // A window narrower than the input side gives the output side a width of 0, not a negative one.
  Panel1->setGeometry(257, 0, std::max(0, width() - 257), height());
  // Stretched, the stars would slide under the labels.
  if (inputResized && Image2->pixmap().width() > 0) {
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    DrawInputStars(random);
  }
  for (QWidget* pane : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(RichEdit1)})
    pane->setGeometry(0, 0, Panel1->width(), Panel1->height());
  // The wheel is drawn anew at the new size, which also renews the hover regions; a stretched
  // picture would no longer match them.
  if (state_.pictureMode == 1 && Image1->isVisible() && state_.HasChart()) ShowChartPicture();
  if (state_.pictureMode == 2 && Image1->isVisible()) ShowBiorhythm(false);
}

void MainForm::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  event->accept();
}

void MainForm::FormCloseQuery() {
  if (closed_) return;
  closed_ = true;
  // Hidden before the bitmaps go: resizeEvent redraws the wheel only while the picture is visible,
  // so it cannot reach for released symbols.
  Image1->setVisible(false);
  ReleaseSymbolBitmaps();
  // Closed before the stored input was read: the empty fields would overwrite it.
  if (!formShowDone_) return;
  SettingsStore& store = SettingsStore::Instance();
  const KeyPath key = ParseKeyPath(kSettingsKey);
  store.CreateKey(key);
  // Day, month and year go together: a field that is no number skips the rest of them.
  for (auto [edit, name] : {std::pair{Edit1, "Tag"}, {Edit2, "Monat"}, {Edit3, "Jahr"}}) {
    int value = 0;
    if (!ReadDateField(edit->text(), value)) break;
    store.SetInt(key, name, static_cast<uint32_t>(value));
  }
  store.SetString(key, "Name", ToUtf8(ComboBox2->currentText()));
  store.SetString(key, "Zeit", ToUtf8(Edit4->text()));
  store.SetInt(key, "Ort", static_cast<uint32_t>(ComboBox1->currentIndex()));
  const int place = ComboBox1->currentIndex();
  // The name is stored beside the index, trimmed just as FormShow compares it, so the place is
  // found again when the list has changed.
  store.SetString(key, kPlaceNameValue, place >= 0 ? ToUtf8(ComboBox1->itemText(place).trimmed()) : std::string());
  if (state_.optionFlags.size() >= 2) state_.optionFlags[1] = state_.extendedTransits ? '1' : '0';
  store.SetString(key, "Optionen", state_.optionFlags);
  store.SetString(key, "Font", state_.textFontName);
  // geometry() leaves out the window frame, as setGeometry does in RestoreWindowPlace; otherwise
  // the window would drift by the frame's width at each start.
  const QRect placed = geometry();
  store.SetString(key, kWindowValue,
                  Format("%d,%d,%d,%d", placed.x(), placed.y(), placed.width(), placed.height()));
}

void MainForm::RestoreWindowPlace(const std::string& stored) {
  int x = 0, y = 0, w = 0, h = 0;
  char end = 0;
  // The extra character catches trailing text: "10,20,640,424" gives four values and is accepted,
  // "10,20,640,424x" gives five and is refused.
  if (std::sscanf(stored.c_str(), "%d,%d,%d,%d%c", &x, &y, &w, &h, &end) != 4) return;
  const QRect placed(x, y, w, h);
  // Only a place that is still on a screen, at a size the controls fit in.
  if (w < 400 || h < 300 || w > 10000 || h > 10000) return;
  bool seen = false;
  // The rectangle is cut down to the 100 by 50 pixels at its upper left corner. At least part of
  // that corner has to lie on a screen, so that the window can still be grasped.
  for (const QScreen* screen : QGuiApplication::screens())
    seen = seen || screen->availableGeometry().intersects(placed.adjusted(0, 0, -w + 100, -h + 50));
  if (seen) setGeometry(placed);
}

void MainForm::ReleaseSymbolBitmaps() {
  // The reference reaches the pointer in the array itself, so it is null afterwards and releasing
  // twice does no harm.
  for (QImage*& image : symbolBitmaps) {
    delete image;
    image = nullptr;
  }
}

}  // namespace kv
