#pragma once
// The main form of the horoscope program: one person's birth data, the birthplace, the
// saved persons and the command buttons on the left; the picture or the reading text on the
// right.
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "horoscope/ChartState.h"
#include "horoscope/ReadingText.h"
#include "horoscope/WordOutput.h"

class QComboBox;
class QLabel;
class QRandomGenerator;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QMenu;
class QAction;
class QPrinter;

namespace kv {

class AboutBox;
struct CalendarDay;
class PartnerForm;
class TextEditorForm;

// Caption of every refusal and failure message of a reading.
inline constexpr const char* kAttentionCaption = "Achtung";
inline constexpr const char* kPartnerWaitsHint =
    "Erst mit „Löschen“ die Anzeige leeren, dann ist ein neuer Partnervergleich möglich.";
inline constexpr const char* kChoosePlaceMessage = "Bitte wählen Sie den Geburtsort aus der Liste.";
inline constexpr const char* kSettingsKey = "Software\\Feldmoor\\Quivra";
// The birthplace's name, kept beside its index "Ort" in the list.
inline constexpr const char* kPlaceNameValue = "Ortsname";
// The main window's place and size, "x,y,width,height".
inline constexpr const char* kWindowValue = "Fenster";
inline constexpr const char* kNameMessage = "Bitte geben Sie einen Namen ein.";
// The maker's picture and sound programs are not shipped: their buttons stay hidden.
inline constexpr bool kOutsidePrograms = false;

class MainForm : public QWidget {
 public:
  explicit MainForm(ChartState& state, QWidget* parent = nullptr);
  ~MainForm() override;

  // Loads the data files; false (after the message naming the file) when a required one is
  // missing or unreadable.
  bool LoadDataFiles();
  // Runs once, after the window is first painted: the data files, the stored input and the
  // star field (the window itself is shown before them).
  void FormShow();
  // Whether FormShow has run (the lists and the stored input are in the form).
  bool FormShowDone() const { return formShowDone_; }
  void FormCloseQuery();

  // Place chosen (click or leaving the box).
  void ComboBox1Click();
  // Saved person chosen.
  void ComboBox2Click();
  void Edit1KeyUp();
  void Button15Click();
  void Button16Click();
  void Button17Click();
  void Kopieren1Click();
  void Einfgen1Click();
  // The check every reading runs first: summer-time question, the typed data, the birthplace,
  // the chart. False after a message; the chart state then holds no chart.
  bool PrepareBirthChart();
  // "Charakterdeutung": the chart's positions and houses in the text pane.
  void Button3Click();
  // "Tagesrorevuve": the transits of one day, once until the person changes.
  void Button1Click();
  // "Jahresrorevuve", "Wochenrorevuve", "Monatsrorevuve": the transits of the coming days.
  void Jahresrorevuve1Click() { RunPeriodReading(0); }
  void Button12Click() { RunPeriodReading(1); }
  void Button13Click() { RunPeriodReading(2); }
  void RunPeriodReading(int period);
  // "Zadedazezirar": the Chinese signs of the birth year, day and hour.
  void Button20Click();
  // Asks for the start date of a transit reading; `text` holds the offer and gets the answer
  // (the offer when cancelled). Replaced in tests; the program shows an input box.
  std::function<void(QString& text)> askStartDate;
  // The hidden "Speichern" of the pane's menu: the reading as rich text under a chosen name.
  void Speichern1Click();
  // Chooses the file "Speichern" writes; empty when cancelled. Replaced in tests.
  std::function<QString()> chooseSaveFile;
  // Chooses the file the word processor's document is written to, once a run; empty when
  // cancelled. Replaced in tests; the program offers "textverarbeitung.rtf" in the documents.
  std::function<QString()> chooseWordFile;
  // "Partnervergleich": the partner's data from the partner form, the partner's positions and
  // the aspects between both charts.
  void Partnervergleich1Click();
  // "Druck": the printout of what is shown.
  void Button2Click();
  // "Grafik": the chart picture, saved as "radix.bmp".
  void Button6Click();
  void ShowChartPicture();
  void PrintChartPicture();
  // "Biorhythmus" from today; "15 Tage vor" moves the start on by 15 days.
  void Button4Click();
  // "Namensanalyse": the numerology of the name, once until the person changes.
  void Button5Click();
  void NchsterMonat1Click();
  // Draws the biorhythm on the picture or a printed page; false after a message.
  bool ShowBiorhythm(bool toPrinter);
  const QImage& BiorhythmPicture() const { return biorhythmPicture_; }
  const QImage& ChartPicture() const { return chartPicture_; }
  // Mouse over the picture at (x, y) in its pixels: the hover label with the texts of every
  // region there.
  void Image1MouseMove(int x, int y);
  // Click on the hover label: each text shown is offered for editing and saved back.
  void Label8Click();
  // Edits the lines of a text block; true when confirmed. Replaced in tests; the program shows
  // the block dialog.
  std::function<bool(std::vector<std::string>& lines)> editTextBlock;
  // "Rorevuvebild" and "Tagesklang": the chart handed to the maker's picture or sound program
  // through "Vostrel/Vostrel.txt" in the user's data folder. Both buttons stay hidden while
  // kOutsidePrograms is off.
  void Button18Click() { HandChartOver(false); }
  void Button19Click() { HandChartOver(true); }
  // Starts an outside program detached; replaced in tests.
  std::function<void(const QString& program, const QStringList& arguments, const QString& folder)>
      startOutsideProgram;
  // "Info": the about box.
  void Button7Click();
  // "Texte bearbeiten": the text-block editor.
  void Deutungstextebearbeiten1Click();
  // The options menu and its items.
  void Button14Click();
  void Schriftart1Click();
  void ErweiterteTransitdeutung1Click();
  void Biorhythomus28Tage1Click();
  void Tierkreiszeichensymbole1Click();
  // "Texte in Winword darstellen": the readings go to the word processor.
  void TexteinWinworddarstellen1Click();
  // Makes the word processor's document on the first output there; the program's makes a
  // rich-text document that the desktop's program for rich text shows. Replaced in tests.
  WordOutput::Connector connectWordProcessor;
  WordOutput& Word() { return word_; }
  // Runs the daily horoscope once when the program was started with "/auto".
  void FormPaint();

  // The program's arguments without the program name; "/auto" is the only one used.
  void SetCommandLine(const QStringList& arguments) { arguments_ = arguments; }
  // The printer of "Druck", made on first use: start-up never needs one.
  QPrinter& Printer();

  // Asks the summer-time question for the person (0) or the partner (1); false when it was
  // not answered (Escape), and then nothing is to be computed.
  bool AskSummerTime(int who);
  // Chooses one of the lines of the summer-time dialog: 0 = "keine Sommerzeit", -1 no answer.
  // Replaced in tests; the program shows the dialog.
  std::function<int(const std::vector<std::string>& items)> chooseSummerTime;

  void ResetReadingState();
  // What the readings wrote since the pane was last emptied, shown in the pane.
  const ReadingDocument& Reading() const { return reading_; }
  void ShowReading();
  // Saves the reading as "deutung.rtf" in the user's data folder.
  bool SaveReading(std::string* error);
  void UpdateInputButtons();
  // "Partnervergleich" is enabled once the data are loaded and while no character reading or
  // comparison waits for "Löschen".
  void UpdatePartnerButton();
  // Puts the window where the last run left it, when that place is on a screen.
  void RestoreWindowPlace(const std::string& stored);

  ChartState& State() { return state_; }
  // The partner, about and text-editor dialogs are made the first time they are asked for.
  PartnerForm& Partner();
  AboutBox& About();
  TextEditorForm& TextEditor();

  // Controls, named as the handlers address them.
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* Label8 = nullptr;
  QTextEdit* RichEdit1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  // Button1 .. Button20 (index 0 unused).
  std::array<QPushButton*, 21> Button{};
  QMenu* PopupMenu2 = nullptr;
  QAction* SaveItem = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QMenu* PopupMenu4 = nullptr;
  QAction* WinwordItem = nullptr;
  QAction* FontItem = nullptr;
  QAction* ExtendedTransitItem = nullptr;
  QAction* Biorhythm28Item = nullptr;
  QAction* ZodiacSymbolsItem = nullptr;

  // The symbol pictures 1.bmp .. 17.bmp (index 0 unused).
  std::array<QImage*, 18> symbolBitmaps{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void FormShowOnce();
  void TakeBirthplace(bool withZone);
  void DrawStarField();
  // The star field behind the input side, with the labels' texts kept free.
  void DrawInputStars(QRandomGenerator& random);
  void ReleaseSymbolBitmaps();
  // The start date of a transit reading as offered, typed and checked; false when the answer
  // is no date (the caller tells the user).
  bool AskStartDate(QString& typed, CalendarDay& day);
  void HandChartOver(bool sound);
  void SaveReadingOrSay();

  // After a reading: the word processor's document is written and, the first time, opened.
  void FinishWordReading();
  void WordProcessorMissing();
  // The save dialog for rich text in the documents folder, offering a name.
  QString AskRtfFile(const QString& offeredName);
  // Empties the text pane and the picture and disables what printed or showed them.
  void ClearShownResults();
  // A refused input: what the old input gave is cleared, then the message. Always false.
  bool RefuseInput(const std::string& message);

  ChartState& state_;
  ReadingDocument reading_;
  WordOutput word_;
  bool wordDocumentShown_ = false;
  bool partnerReady_ = false;
  std::string wordFilePath_;
  QImage chartPicture_;
  int labelRegion_ = -1;
  QImage biorhythmPicture_;
  int biorhythmOffset_ = 0;
  PartnerForm* partner_ = nullptr;
  AboutBox* aboutBox_ = nullptr;
  TextEditorForm* textEditor_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
  QStringList arguments_;
  bool autoRun_ = true;
  bool shown_ = false;
  bool formShowPosted_ = false;
  bool formShowDone_ = false;
  bool closed_ = false;
};

// Whole number of a settings value text, for the day, month and year fields.
bool ReadDateField(const QString& text, int& value);

}  // namespace kv
