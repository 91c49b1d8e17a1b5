// The horoscope program's main form and partner form, in the process on the offscreen
// platform, over the shipped data files or a small set made for a test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <regex>

#include "horoscope/BirthChart.h"
#include "horoscope/BirthHouses.h"
#include "horoscope/DataFiles.h"
#include "horoscope/PlanetPositions.h"
#include "horoscope/program/AboutBox.h"
#include "horoscope/program/MainForm.h"
#include "horoscope/program/PartnerForm.h"
#include "horoscope/program/TextEditorForm.h"
#include "platform/MessageBox.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetTextRoom.h"

namespace {

namespace fs = kv::fs;
using kv::MainForm;

const fs::path kFormShippedData = kv::test::SourceDir() / "data" / "Rorevuve";

// Three places: Hannover zone 1, a place of zone 3, one without zone columns; one at 70° N.
const char* const kTestPlaces =
    "Hannover            =009.44 052.22   1\r\n"
    "Ostort              =030.00 050.00   3\r\n"
    "Ohnezone            =010.00 050.00\r\n"
    "Nordkap             =025.47 071.10   1\r\n"
    "Hammerfest          =023.41 070.00   1\r\n";

// Pictures of the forms kept for a look after the run.
fs::path Artefacts() {
  const fs::path folder = kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(folder);
  return folder;
}

class RorevuveForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_horoscope";
    static char* argv[] = {name, nullptr};
    // The print library keeps the scheduler it first talked to: always the test's own, which
    // runs only while a test starts it, so this program never sees the machine's printers.
    setenv("CUPS_SERVER", kv::test::PrivateScheduler::Socket().c_str(), 1);
    if (!QApplication::instance()) new QApplication(argc, argv);  // lives for the whole run
    kv::SetAppIdentity("Feldmoor", "Quivra");
  }

  void SetUp() override {
    kv::SettingsStore::Instance().DeleteKeyTree(kv::ParseKeyPath(kv::kSettingsKey));
    std::error_code ec;
    fs::remove_all(kv::UserDataFolder(), ec);
    kv::SetProgramFolder(kFormShippedData);
  }

  // A program folder with the shipped files, some replaced or left out.
  fs::path MakeData(const std::string& places = kTestPlaces, const std::string& leaveOut = {}) {
    const fs::path folder = dir_ / "data";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(kFormShippedData))
      if (entry.path().filename() != leaveOut) fs::copy_file(entry.path(), folder / entry.path().filename());
    if (!places.empty()) kv::test::WriteFile(folder / "staedte.dat", places);
    kv::SetProgramFolder(folder);
    return folder;
  }

  std::unique_ptr<MainForm> OpenForm() {
    state_ = std::make_unique<ChartState>();
    auto form = std::make_unique<MainForm>(*state_);
    form->chooseSummerTime = [this](const std::vector<std::string>& items) {
      asked_.push_back(items);
      return summerAnswer_;
    };
    ShowAndWaitForData(*form);
    return form;
  }

  // The window is shown first; its data files and stored input are read once it is on the
  // screen, and the form says when they are in.
  static void ShowAndWaitForData(MainForm& form) {
    form.show();
    EXPECT_TRUE(kv::uitest::WaitFor([&form] { return form.FormShowDone(); }));
  }

  // The reading and the wheel of a birth in Hannover on 15.5.1970 at 15,30.
  std::unique_ptr<MainForm> OpenFormWithWheel() {
    MakeData();
    auto form = OpenForm();
    form->resize(900, 600);
    ChoosePlace(*form, 0);
    Type(*form, "15", "5", "1970", "15,30");
    form->Button3Click();
    form->Button6Click();
    return form;
  }

  // The birth data typed; a person without a name is called "Anna".
  static void Type(MainForm& form, const char* day, const char* month, const char* year, const char* time) {
    if (form.ComboBox2->currentText().isEmpty()) form.ComboBox2->setEditText("Anna");
    form.Edit1->setText(day);
    form.Edit2->setText(month);
    form.Edit3->setText(year);
    form.Edit4->setText(time);
    form.Edit1KeyUp();
  }

  static void ChoosePlace(MainForm& form, int index) {
    form.ComboBox1->setCurrentIndex(index);
    form.ComboBox1Click();
  }

  // The mouse comes from outside the wheel onto the middle of a hover region; whether the
  // hover label shows.
  bool HoverOver(MainForm& form, int region) const {
    const HintRegion r = state_->hintRegions[static_cast<size_t>(region)];
    if (r.right <= r.left) return false;
    form.Image1MouseMove(1, 1);
    form.Image1MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return form.Label8->isVisibleTo(&form);
  }

  // "Partnervergleich" with a partner born on 3.2.1975 at 8,15 in the second place.
  static void CompareWithPartner(MainForm& form) {
    kv::PartnerForm& partner = form.Partner();
    QTimer::singleShot(0, [&partner] {
      partner.Edit1->setText("3");
      partner.Edit2->setText("2");
      partner.Edit3->setText("1975");
      partner.Edit4->setText("8,15");
      partner.ComboBox1->setCurrentIndex(1);
      partner.ComboBox1Click();
      partner.Button1->click();
    });
    form.Partnervergleich1Click();
  }

  kv::test::TempDir dir_;
  std::unique_ptr<ChartState> state_;
  std::vector<std::vector<std::string>> asked_;
  int summerAnswer_ = 0;
};

TEST_F(RorevuveForm, FirstRunOpensInItsDesignedState) {
  kv::MessageRecorder messages;
  auto form = OpenForm();
  EXPECT_EQ(form->windowTitle().toStdString(), "Quenmark - Ihr Rorevuve");
  EXPECT_EQ(form->size(), QSize(640, 424));
  EXPECT_TRUE(messages.Messages().empty());  // no printer needed either
  EXPECT_GT(form->ComboBox1->count(), 1000);
  EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
  EXPECT_EQ(form->ComboBox2->count(), 0);
  for (QLineEdit* edit : {form->Edit1, form->Edit2, form->Edit3, form->Edit4}) EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(state_->optionFlags, "000000000000");
  for (int number : {1, 2, 3, 4, 5, 6}) EXPECT_FALSE(form->Button[number]->isEnabled()) << number;
  for (int number : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) EXPECT_TRUE(form->Button[number]->isEnabled()) << number;
  EXPECT_FALSE(form->Button[18]->isVisible());
  EXPECT_TRUE(form->WinwordItem->isEnabled());
  EXPECT_FALSE(form->WinwordItem->isChecked());
  for (int k = 1; k <= 17; ++k) EXPECT_NE(form->symbolBitmaps[k], nullptr) << k;

  EXPECT_TRUE(form->grab().save(QString::fromStdString((Artefacts() / "rorevuve-first-run.png").string())));
}

TEST_F(RorevuveForm, TheWindowIsShownBeforeItsDataAreReadAndAnEarlyCloseKeepsTheStoredInput) {
  MakeData();
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = kv::ParseKeyPath(kv::kSettingsKey);
  for (auto [name, value] : {std::pair{"Tag", 5}, {"Monat", 3}, {"Jahr", 1970}, {"Ort", 1}})
    store.SetInt(key, name, static_cast<uint32_t>(value));
  state_ = std::make_unique<ChartState>();
  {
    MainForm form(*state_);
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.FormShowDone());
    EXPECT_EQ(form.ComboBox1->count(), 0);
    EXPECT_EQ(form.symbolBitmaps[1], nullptr);
    form.close();  // before the stored input was read: nothing is written over it
  }
  uint32_t number = 0;
  ASSERT_TRUE(store.GetInt(kv::Hive::CurrentUser, key, "Jahr", number));
  EXPECT_EQ(number, 1970u);

  MainForm form(*state_);
  ShowAndWaitForData(form);
  EXPECT_EQ(form.ComboBox1->count(), 5);
  EXPECT_EQ(form.ComboBox1->currentIndex(), 1);
  EXPECT_EQ(form.Edit3->text(), "1970");
  EXPECT_TRUE(form.Button[3]->isEnabled());
  EXPECT_NE(form.symbolBitmaps[17], nullptr);
}

TEST_F(RorevuveForm, AMissingRequiredFileIsNamedAndStopsLoading) {
  MakeData(kTestPlaces, "3.bmp");
  kv::MessageRecorder messages;
  auto form = OpenForm();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].text.find("3.bmp"), std::string::npos) << messages.Messages()[0].text;
  EXPECT_EQ(form->ComboBox1->count(), 0);
  EXPECT_TRUE(state_->planetTexts.empty());
}

TEST_F(RorevuveForm, SettingsAreReadAtStartAndWrittenAtClose) {
  MakeData();
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = kv::ParseKeyPath(kv::kSettingsKey);
  store.SetString(key, "Optionen", "1");
  {
    auto form = OpenForm();
    EXPECT_EQ(state_->optionFlags, "100000000000");
    EXPECT_TRUE(form->WinwordItem->isChecked());
  }
  store.SetString(key, "Optionen", "01000001100011");
  for (auto [name, value] : {std::pair{"Tag", 5}, {"Monat", 3}, {"Jahr", 1970}, {"Ort", 1}})
    store.SetInt(key, name, static_cast<uint32_t>(value));
  store.SetString(key, "Name", "Müller Hans");
  store.SetString(key, "Zeit", "14,30");
  {
    auto form = OpenForm();
    EXPECT_EQ(state_->optionFlags, "01000001100011");  // a longer value stays whole
    EXPECT_TRUE(state_->extendedTransits);
    EXPECT_TRUE(form->Biorhythm28Item->isChecked());
    EXPECT_TRUE(form->ZodiacSymbolsItem->isChecked());
    EXPECT_EQ(form->Edit3->text(), "1970");
    EXPECT_EQ(form->ComboBox2->currentText(), "Müller Hans");
    EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(state_->birthTimeZone, 3);
    EXPECT_NEAR(state_->birthLongitude, 30.0, 1e-5);
    EXPECT_TRUE(form->Button[3]->isEnabled());
    EXPECT_TRUE(form->Button[5]->isEnabled());  // a name of more than 5 characters

    // An empty day stores no date, but the rest.
    form->Edit1->clear();
    form->Edit2->setText("4");
    form->Edit4->setText("9,15");
    form->ComboBox2->setEditText("Anna");
    state_->extendedTransits = false;
    store.DeleteValue(key, "Tag");
    form->close();
  }
  uint32_t number = 0;
  std::string text;
  EXPECT_FALSE(store.GetInt(kv::Hive::CurrentUser, key, "Tag", number));
  ASSERT_TRUE(store.GetInt(kv::Hive::CurrentUser, key, "Monat", number));
  EXPECT_EQ(number, 3u);  // not rewritten: the day before it was not a number
  ASSERT_TRUE(store.GetString(kv::Hive::CurrentUser, key, "Zeit", text));
  EXPECT_EQ(text, "9,15");
  ASSERT_TRUE(store.GetString(kv::Hive::CurrentUser, key, "Name", text));
  EXPECT_EQ(text, "Anna");
  ASSERT_TRUE(store.GetString(kv::Hive::CurrentUser, key, "Optionen", text));
  EXPECT_EQ(text, "00000001100011");
  ASSERT_TRUE(store.GetInt(kv::Hive::CurrentUser, key, "Ort", number));
  EXPECT_EQ(number, 1u);
}

TEST_F(RorevuveForm, TheBirthplaceIsFoundByItsNameAfterTheListChanged) {
  MakeData();
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = kv::ParseKeyPath(kv::kSettingsKey);
  {
    auto form = OpenForm();
    Type(*form, "6", "2", "1970", "14,30");
    ChoosePlace(*form, 1);
    form->close();
  }
  std::string text;
  ASSERT_TRUE(store.GetString(kv::Hive::CurrentUser, key, "Ortsname", text));
  EXPECT_EQ(text, "Ostort");
  uint32_t number = 0;
  ASSERT_TRUE(store.GetInt(kv::Hive::CurrentUser, key, "Ort", number));
  EXPECT_EQ(number, 1u);  // still written for older readers

  // Two new places at the top of the list: the place is still Ostort, with its coordinates.
  fs::remove_all(dir_ / "data");
  MakeData(std::string("Aachen              =006.05 050.47   1\r\n"
                       "Abensberg           =011.51 048.49   1\r\n") + kTestPlaces);
  {
    kv::MessageRecorder messages;
    auto form = OpenForm();
    EXPECT_EQ(form->ComboBox1->currentText().trimmed(), "Ostort");
    EXPECT_EQ(form->ComboBox1->currentIndex(), 3);
    EXPECT_NEAR(state_->birthLongitude, 30.0, 1e-5);
    EXPECT_EQ(state_->birthTimeZone, 3);
    EXPECT_TRUE(messages.Texts().empty());
    form->close();
  }
  // The place left the list: nothing is chosen and the user is asked for it.
  fs::remove_all(dir_ / "data");
  MakeData("Hannover            =009.44 052.22   1\r\nOhnezone            =010.00 050.00\r\n");
  kv::MessageRecorder messages;
  auto form = OpenForm();
  EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte wählen Sie den Geburtsort aus der Liste."});
}

TEST_F(RorevuveForm, RefusedOrChangedInputClearsTheOldPictureAndItsPrinting) {
  // A biorhythm, then a date that does not exist: the old curves and "Druck" are gone.
  auto form = OpenFormWithWheel();
  form->Button4Click();
  ASSERT_EQ(state_->pictureMode, 2);
  ASSERT_TRUE(form->Button[2]->isEnabled());
  form->Edit1->setText("31");
  form->Edit2->setText("2");
  form->Edit3->setText("1985");
  {
    kv::MessageRecorder messages;
    form->Button4Click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"'31.2.1985' ist kein gültiges Datum"});
  }
  EXPECT_TRUE(form->BiorhythmPicture().isNull());
  EXPECT_EQ(state_->pictureMode, 0);
  EXPECT_FALSE(form->Button[2]->isEnabled());
  EXPECT_FALSE(form->Button[6]->isEnabled());

  // The wheel, then another place: the wheel goes, printing and the picture button wait.
  Type(*form, "15", "5", "1970", "15,30");
  form->Button3Click();
  form->Button6Click();
  ASSERT_FALSE(form->ChartPicture().isNull());
  ASSERT_TRUE(form->Button[2]->isEnabled());
  const QImage wheel = form->Image1->pixmap().toImage();
  ChoosePlace(*form, 1);
  EXPECT_TRUE(form->ChartPicture().isNull());
  EXPECT_NE(form->Image1->pixmap().toImage(), wheel);
  EXPECT_FALSE(form->Button[2]->isEnabled());
  EXPECT_FALSE(form->Button[6]->isEnabled());
  EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
  // A reading refused for its data leaves nothing to print either.
  form->Button3Click();
  ASSERT_TRUE(form->Button[2]->isEnabled());
  // Pasted, so that no key clears the pane before the reading refuses the time.
  form->Edit4->setText("25,30");
  kv::MessageRecorder messages;
  form->Button13Click();
  EXPECT_EQ(messages.Texts().size(), 1u);
  EXPECT_FALSE(form->Button[2]->isEnabled());
  EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
}

TEST_F(RorevuveForm, ReadingsAndPicturesAskForTheNameFirst) {
  MakeData();
  auto form = OpenForm();
  form->resize(900, 600);
  ChoosePlace(*form, 0);
  Type(*form, "15", "5", "1970", "15,30");
  form->ComboBox2->setEditText("  ");
  for (const auto& run : std::vector<std::function<void()>>{[&] { form->Button3Click(); }, [&] { form->Button1Click(); },
                                                           [&] { form->Button4Click(); }, [&] { form->Button12Click(); }}) {
    kv::MessageRecorder messages;
    run();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie einen Namen ein."});
    EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
    EXPECT_FALSE(form->Button[2]->isEnabled());
    EXPECT_FALSE(form->Button[6]->isEnabled());
  }
  EXPECT_TRUE(asked_.empty());  // the name comes before the summer-time question
  form->ComboBox2->setEditText("Anna");
  form->Button3Click();
  EXPECT_TRUE(form->RichEdit1->toPlainText().contains("Anna"));
}

TEST_F(RorevuveForm, EveryChosenPlaceBringsItsOwnZone) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 1);
  EXPECT_EQ(state_->birthTimeZone, 3);
  ChoosePlace(*form, 0);
  EXPECT_EQ(state_->birthTimeZone, 1);
  EXPECT_NEAR(state_->birthLatitude, 52.22, 1e-5);
  ChoosePlace(*form, 2);
  EXPECT_EQ(state_->birthTimeZone, 0);
  EXPECT_EQ(state_->birthSummerTime, ChartState::kSummerTimeUnknown);
}

TEST_F(RorevuveForm, SavedPersonsAreStoredReplacedAndDeleted) {
  MakeData();
  auto form = OpenForm();
  Type(*form, "5", "3", "1970", "14,30");
  ChoosePlace(*form, 0);
  state_->birthSummerTime = 1;
  form->ComboBox2->setEditText("Müller");
  form->Button15Click();
  const fs::path names = kv::UserDataFolder() / "namen.txt";
  EXPECT_EQ(kv::test::ReadFile(names), "M\xfcller=5&3&1970&14,30&Hannover            &1\r\n");
  EXPECT_EQ(form->ComboBox2->count(), 1);

  form->ComboBox2->setEditText("MÜLLER");
  form->Edit1->setText("6");
  form->Button15Click();
  EXPECT_EQ(kv::test::ReadFile(names), "M\xdcLLER=6&3&1970&14,30&Hannover            &1\r\n");
  EXPECT_EQ(form->ComboBox2->count(), 1);

  form->ComboBox2->setEditText("Anna");
  form->Button15Click();
  ASSERT_EQ(form->ComboBox2->count(), 2);
  EXPECT_EQ(form->ComboBox2->itemText(0), "Anna");  // sorted

  // Choosing a saved person fills the fields, the place and its zone.
  ChoosePlace(*form, 1);
  Type(*form, "", "", "", "");
  form->ComboBox2->setCurrentIndex(1);
  form->ComboBox2Click();
  EXPECT_EQ(form->Edit1->text(), "6");
  EXPECT_EQ(form->Edit4->text(), "14,30");
  EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(state_->birthTimeZone, 1);
  EXPECT_EQ(state_->birthSummerTime, 1);

  form->Button16Click();
  EXPECT_EQ(form->ComboBox2->count(), 1);
  EXPECT_EQ(kv::test::ReadFile(names), "Anna=6&3&1970&14,30&Hannover            &1\r\n");
}

TEST_F(RorevuveForm, AStoredAnswerThatIsNoNumberLeavesTheQuestionOpen) {
  const fs::path folder = MakeData();
  kv::test::WriteFile(kv::UserDataFolder() / "namen.txt", "Berta=1&7&1980&12,00&Ostort              &x1\r\nOtto=1&7&1980&12&Weg&1\r\n");
  auto form = OpenForm();
  ASSERT_EQ(form->ComboBox2->count(), 2);
  form->ComboBox2->setCurrentIndex(0);
  form->ComboBox2Click();
  EXPECT_EQ(state_->birthSummerTime, ChartState::kSummerTimeUnknown);
  EXPECT_EQ(form->ComboBox1->currentIndex(), 1);  // the place is still taken
  EXPECT_EQ(state_->birthTimeZone, 3);
  // A place that is gone leaves no place chosen, and a reading asks for one.
  form->ComboBox2->setCurrentIndex(1);
  form->ComboBox2Click();
  EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
  kv::MessageRecorder messages;
  form->Button3Click();
  ASSERT_EQ(messages.Texts(), std::vector<std::string>{kv::kChoosePlaceMessage});
  EXPECT_EQ(messages.Messages()[0].caption, "Achtung");
  EXPECT_FALSE(state_->HasChart());
  (void)folder;
}

TEST_F(RorevuveForm, TheSummerTimeQuestionListsEveryMatchingPeriod) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);
  Type(*form, "24", "5", "1945", "12,00");
  summerAnswer_ = 2;  // the second period: double summer time
  form->AskSummerTime(0);
  ASSERT_EQ(asked_.size(), 2u);  // one question per matching period, the list growing
  ASSERT_EQ(asked_[1].size(), 3u);
  EXPECT_EQ(asked_[1][0], "keine Sommerzeit");
  EXPECT_EQ(state_->birthSummerTime, 2);
  summerAnswer_ = 0;
  form->AskSummerTime(0);
  EXPECT_EQ(state_->birthSummerTime, 0);

  asked_.clear();
  Type(*form, "15", "1", "1970", "12,00");
  form->AskSummerTime(0);
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(state_->birthSummerTime, 0);
  Type(*form, "15", "6", "70", "12,00");  // a two-digit year never matches
  form->AskSummerTime(0);
  EXPECT_TRUE(asked_.empty());
}

TEST_F(RorevuveForm, TheSummerTimeDialogClosesOnAChoice) {
  MakeData();
  state_ = std::make_unique<ChartState>();
  MainForm form(*state_);  // with its own dialog
  ShowAndWaitForData(form);
  form.ComboBox1->setCurrentIndex(0);
  form.ComboBox1Click();
  Type(form, "15", "6", "1985", "12,00");
  std::vector<std::string> shown;
  int pick = 1;
  auto answer = [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Sommerzeit-Korrektur");
    auto* list = dialog->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) shown.push_back(list->itemText(i).toStdString());
    EXPECT_EQ(list->currentIndex(), 0);
    if (pick < 0) {
      dialog->reject();  // Escape answers nothing
      return;
    }
    list->setCurrentIndex(pick);
    emit list->activated(pick);
  };
  QTimer::singleShot(0, answer);
  form.AskSummerTime(0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "keine Sommerzeit");
  EXPECT_EQ(shown[1].substr(0, 4), "1985");
  EXPECT_EQ(state_->birthSummerTime, 1);

  // Escape cancels the entry: the question stays open and no reading is computed, not
  // even as "keine Sommerzeit".
  pick = -1;
  shown.clear();
  QTimer::singleShot(0, answer);
  EXPECT_FALSE(form.AskSummerTime(0));
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(state_->birthSummerTime, ChartState::kSummerTimeUnknown);
  shown.clear();
  QTimer::singleShot(0, answer);
  kv::MessageRecorder quiet;
  form.Button3Click();
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_TRUE(form.Reading().Lines().empty());
  EXPECT_FALSE(state_->characterReadingDone);
  EXPECT_TRUE(quiet.Texts().empty());
}

TEST_F(RorevuveForm, TypedBirthsGiveTheChartOfTheirUniversalTime) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);  // Hannover, zone 1
  // 15.5.1970 15,30 (no summer time that year) = 14.30 universal time: the worked example
  // that python3-ephem and the Swiss Ephemeris agree on.
  Type(*form, "15", "5", "1970", "15,30");
  form->Button3Click();
  EXPECT_TRUE(asked_.empty());
  ASSERT_TRUE(state_->HasChart());
  EXPECT_NEAR(state_->natalPositions[9], 54.339, 0.01);
  EXPECT_NEAR(state_->natalPositions[10], 168.060, 0.01);
  EXPECT_NEAR(state_->houseCusps[0], 187.068, 0.0005);
  EXPECT_TRUE(form->RichEdit1->toPlainText().contains("Sonne"));

  ChartState expected;
  expected.birthLatitude = state_->birthLatitude;  // 52.22 and 9.44 as read from the place line
  expected.birthLongitude = state_->birthLongitude;
  struct Case {
    const char* day;
    const char* month;
    const char* time;
    int answer;
    kv::BirthMoment moment;
  } cases[] = {
      {"15", "5", "16,30", 1, {1985, 5, 15, 14.5}},  // summer time, answered so
      {"15", "1", "1300", 0, {1985, 1, 15, 12.0}},   // winter, no question
      {"15", "5", "0,30", 1, {1985, 5, 14, 22.5}},   // summer time: the day before in universal time
  };
  for (const Case& c : cases) {
    asked_.clear();
    summerAnswer_ = c.answer;
    Type(*form, c.day, c.month, "1985", c.time);
    form->Button3Click();
    EXPECT_EQ(asked_.size(), c.answer ? 1u : 0u) << c.time;
    EXPECT_EQ(state_->birthSummerTime, c.answer);
    ASSERT_EQ(kv::ComputeBirthChart(expected, c.moment), kv::BirthChartResult::kDone);
    EXPECT_EQ(state_->natalPositions, expected.natalPositions) << c.time;
    EXPECT_EQ(state_->houseCusps, expected.houseCusps) << c.time;
  }
}

TEST_F(RorevuveForm, RefusedTextsShowTheirMessageAndComputeNothing) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);
  const std::string huge(30000, '9');
  form->Edit2->setMaxLength(32767);
  struct Case {
    std::string day, month, year, time, message;
  } cases[] = {
      {"31", "4", "1970", "12", "Den 31.4.1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."},
      {"29", "2", "1971", "12", "Den 29.2.1971 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."},
      {"1", "14", "1970", "12", "Den 1.14.1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."},
      {"0", "5", "1970", "12", "Den 0.5.1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."},
      {"1", "5", "20000", "12", kv::kBirthYearMessage},
      {"1", "5", "1", "12", kv::kBirthYearMessage},
      {"1", "5", huge, "12", kv::kBirthYearMessage},
      {"1", "5", "1970", "25", kv::kBirthTimeMessage},
      {"1", "5", "1970", "14,61", kv::kBirthTimeMessage},
      {"1", "5", "1970", "", kv::kBirthTimeMessage},
      {"1", huge, "1970", "12", "Den 1." + huge + ".1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."},
  };
  for (const Case& c : cases) {
    // A valid chart first, so that a refusal must also leave none.
    Type(*form, "15", "5", "1970", "12");
    state_->birthSummerTime = 0;
    form->Button3Click();
    ASSERT_TRUE(state_->HasChart());
    Type(*form, c.day.c_str(), c.month.c_str(), c.year.c_str(), c.time.c_str());
    form->Edit2->setText(QString::fromStdString(c.month));  // beyond the field's length
    form->Edit3->setText(QString::fromStdString(c.year));
    kv::MessageRecorder messages;
    asked_.clear();
    form->Button3Click();
    ASSERT_EQ(messages.Messages().size(), 1u) << c.message.substr(0, 40);
    EXPECT_EQ(messages.Messages()[0].text, c.message);
    EXPECT_EQ(messages.Messages()[0].caption, "Achtung");
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
  }

  // A place beyond the polar circle: the message and no chart.
  ChoosePlace(*form, 4);
  Type(*form, "15", "5", "1970", "12");
  state_->birthSummerTime = 0;
  kv::MessageRecorder messages;
  form->Button3Click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kNoHousesMessage});
  EXPECT_FALSE(state_->HasChart());
}

TEST_F(RorevuveForm, KeyFiltersAndCopyingTheWholeText) {
  MakeData();
  auto form = OpenForm();
  form->Edit1->setFocus();
  for (const char* key : {"1", ".", "a", "2"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(form->Edit1, &press);
  }
  EXPECT_EQ(form->Edit1->text(), "12");
  for (const char* key : {"1", "4", ",", "3", "."}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
    QApplication::sendEvent(form->Edit4, &press);
  }
  EXPECT_EQ(form->Edit4->text(), "14,3");

  form->RichEdit1->setPlainText("Erste Zeile\nZweite Zeile");
  form->Kopieren1Click();
  EXPECT_EQ(QApplication::clipboard()->text(), "Erste Zeile\nZweite Zeile");

  // Leaving the place box counts as choosing the place again; closing the form with the
  // focus in it is safe.
  form->activateWindow();
  form->ComboBox1->setFocus();
  form->ComboBox1->setCurrentIndex(1);
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(form->ComboBox1, &leave);
  EXPECT_EQ(state_->birthTimeZone, 3);
  EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
  form.reset();
}

TEST_F(RorevuveForm, PartnerFormTakesAPersonAndSavesFiveFields) {
  MakeData();
  kv::test::WriteFile(kv::UserDataFolder() / "namen.txt", "Anna=1&7&1980&12,00&ohnezone            &1\r\n");
  auto form = OpenForm();
  kv::PartnerForm& partner = form->Partner();
  for (int i = 0; i < form->ComboBox1->count(); ++i) partner.ComboBox1->addItem(form->ComboBox1->itemText(i));
  for (int i = 0; i < form->ComboBox2->count(); ++i) partner.ComboBox2->addItem(form->ComboBox2->itemText(i));
  state_->partnerTimeZone = 7;
  partner.ComboBox2->setCurrentIndex(0);
  partner.ComboBox2Click();
  EXPECT_EQ(partner.Edit3->text(), "1980");
  EXPECT_EQ(partner.ComboBox1->currentIndex(), 2);  // found without regard to case
  EXPECT_NEAR(state_->partnerLongitude, 10.0, 1e-5);
  EXPECT_EQ(state_->partnerTimeZone, 0);  // blank zone columns
  partner.ComboBox1->setCurrentIndex(1);
  partner.ComboBox1Click();
  EXPECT_EQ(state_->partnerTimeZone, 3);

  partner.ComboBox2->setEditText("Bernd");
  partner.Button3Click();
  EXPECT_EQ(kv::test::ReadFile(kv::UserDataFolder() / "namen.txt"),
            "Anna=1&7&1980&12,00&ohnezone            &1\r\nBernd=1&7&1980&12,00&Ostort              \r\n");
  EXPECT_GE(form->ComboBox2->findText("Bernd"), 0);
  EXPECT_GE(partner.ComboBox2->findText("Bernd"), 0);

  // The close box counts as "Schließen", whatever the previous result was.
  partner.show();
  partner.Button1Click();
  EXPECT_EQ(partner.Tag(), 1);
  partner.show();
  partner.close();
  EXPECT_EQ(partner.Tag(), 0);
}

TEST_F(RorevuveForm, OptionsMenuSetsItsFlagsAndTheReadingFont) {
  MakeData();
  {
    auto form = OpenForm();
    for (QAction* item : {form->ExtendedTransitItem, form->Biorhythm28Item, form->ZodiacSymbolsItem})
      EXPECT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    form->ExtendedTransitItem->trigger();
    form->Biorhythm28Item->trigger();
    form->ZodiacSymbolsItem->trigger();
    EXPECT_TRUE(state_->extendedTransits);
    EXPECT_TRUE(form->ExtendedTransitItem->isChecked());
    EXPECT_EQ(state_->optionFlags, "000000011000");
    form->ZodiacSymbolsItem->trigger();
    EXPECT_EQ(state_->optionFlags, "000000010000");

    // The font dialog: its family becomes the reading font, a cancelled dialog changes nothing.
    auto answerFont = [](const char* family) {
      QTimer::singleShot(0, [family] {
        auto* dialog = dynamic_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (!family) return dialog->reject();
        dialog->setCurrentFont(QFont(family));
        dialog->accept();
      });
    };
    answerFont("DejaVu Serif");
    form->FontItem->trigger();
    EXPECT_EQ(state_->textFontName, "DejaVu Serif");
    EXPECT_EQ(form->RichEdit1->font().family(), "DejaVu Serif");
    answerFont(nullptr);
    form->Schriftart1Click();
    EXPECT_EQ(state_->textFontName, "DejaVu Serif");
    form->close();
  }
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = kv::ParseKeyPath(kv::kSettingsKey);
  std::string text;
  ASSERT_TRUE(store.GetString(kv::Hive::CurrentUser, key, "Optionen", text));
  EXPECT_EQ(text, "010000010000");
  ASSERT_TRUE(store.GetString(kv::Hive::CurrentUser, key, "Font", text));
  EXPECT_EQ(text, "DejaVu Serif");
}

TEST_F(RorevuveForm, PartnerComparisonTakesThePartnerFromItsForm) {
  MakeData();
  auto form = OpenForm();
  kv::PartnerForm& partner = form->Partner();
  // Answers the partner form once it is shown: the partner's data, then "Partnervergleich" or
  // the close box.
  auto answer = [&partner](const char* day, const char* year, int place, bool compare) {
    QTimer::singleShot(0, [&partner, day, year, place, compare] {
      ASSERT_EQ(QApplication::activeModalWidget(), &partner);
      EXPECT_GT(partner.ComboBox1->count(), 1);
      partner.Edit1->setText(day);
      partner.Edit2->setText("2");
      partner.Edit3->setText(year);
      partner.Edit4->setText("8,15");
      partner.ComboBox1->setCurrentIndex(place);
      partner.ComboBox1Click();
      if (compare) partner.Button1->click();
      else partner.close();
    });
  };

  // The person's own data are checked before the partner is asked for.
  ChoosePlace(*form, 0);
  Type(*form, "31", "4", "1970", "12,00");
  {
    kv::MessageRecorder messages;
    form->Partnervergleich1Click();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Den 31.4.1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."});
  }
  Type(*form, "15", "1", "1970", "12,00");

  struct Refusal {
    const char* day;
    const char* year;
    int place;
    bool compare;
    std::vector<std::string> messages;
  } refusals[] = {
      {"3", "1975", 1, false, {}},  // the close box: no comparison
      {"29", "1975", 1, true, {"Den 29.2.1975 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."}},
      {"3", "1799", 1, true, {kv::kBirthYearMessage}},
      {"3", "1975", -1, true, {kv::kChoosePlaceMessage}},
  };
  for (const Refusal& r : refusals) {
    kv::MessageRecorder messages;
    answer(r.day, r.year, r.place, r.compare);
    form->Partnervergleich1Click();
    EXPECT_EQ(messages.Texts(), r.messages) << r.day << "." << r.year;
    EXPECT_EQ(state_->partnerPositions, LongitudeArray{});
    EXPECT_EQ(state_->partnerShown, 0);
    EXPECT_EQ(messages.Messages().empty() ? "" : messages.Messages()[0].caption, r.messages.empty() ? "" : "Achtung");
  }

  // A partner born 3.2.1975 8,15 in a place of zone 3: 5.15 universal time.
  answer("3", "1975", 1, true);
  form->Partnervergleich1Click();
  LongitudeArray expected{};
  kv::BirthMoment moment;
  ASSERT_TRUE(kv::MakeBirthMoment(1975, 2, 3, 8.15, 3, 0, moment));
  ASSERT_TRUE(ComputePlanetPositionsUt(moment.year, moment.month, moment.day, moment.utHours, expected));
  EXPECT_EQ(state_->partnerPositions, expected);
  EXPECT_EQ(state_->partnerShown, 1);
  EXPECT_EQ(state_->characterReadingDone, 1);
  ASSERT_GT(state_->aspectCount, 0);
  for (int i = 0; i < state_->aspectCount; ++i) {
    EXPECT_GE(state_->aspectKind[i], -16);
    EXPECT_LE(state_->aspectKind[i], -11);
    EXPECT_GE(state_->aspectFirst[i], 0);
    EXPECT_GE(state_->aspectSecond[i], 1);
  }
  EXPECT_TRUE(form->Button[2]->isEnabled());
  EXPECT_TRUE(form->Button[6]->isEnabled());
  EXPECT_TRUE(form->RichEdit1->isVisibleTo(form.get()));
  EXPECT_TRUE(state_->HasChart());
  const QString told = form->RichEdit1->toPlainText();
  EXPECT_TRUE(told.startsWith("Partnervergleich")) << told.left(100).toStdString();
  EXPECT_TRUE(told.contains(" bilden ein"));

  // Again for the same person: the new partner's positions, no aspect list, no text.
  answer("4", "1975", 1, true);
  form->Partnervergleich1Click();
  EXPECT_NE(state_->partnerPositions, expected);
  EXPECT_EQ(state_->aspectCount, 0);
  EXPECT_EQ(form->RichEdit1->toPlainText(), told);
}

TEST_F(RorevuveForm, PrintingSendsTheReadingPaneAsAJobNamedRorevuve) {
  if (!kv::test::HaveCommand("pdftotext") || !kv::test::HaveCommand("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  MakeData();
  auto form = OpenForm();
  const fs::path pdf = dir_ / "druck.pdf";
  form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
  // Three lines and no chart: nothing to print.
  form->RichEdit1->setPlainText("eins\nzwei\ndrei");
  form->Button2Click();
  EXPECT_FALSE(fs::exists(pdf));

  ChoosePlace(*form, 0);
  Type(*form, "15", "1", "1970", "12,00");
  form->Button3Click();
  ASSERT_TRUE(form->Button[2]->isEnabled());
  form->Button[2]->click();
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = kv::test::RunCommand("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Sonne"), std::string::npos) << text;
  EXPECT_NE(text.find("12. Haus"), std::string::npos) << text;
  const std::string info = kv::test::RunCommand("pdfinfo '" + pdf.string() + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Rorevuve\n"))) << info;
  // Every word within the margins: a tenth of the width at the sides, a twentieth of the
  // height above, a tenth below.
  const std::string boxes = kv::test::RunCommand("pdftotext -bbox '" + pdf.string() + "' -");
  std::smatch page;
  ASSERT_TRUE(std::regex_search(boxes, page, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
  const double pw = std::stod(page[1]), ph = std::stod(page[2]);
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\"");
  int words = 0;
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it, ++words) {
    EXPECT_GE(std::stod((*it)[1]), pw / 10 - 1);
    EXPECT_GE(std::stod((*it)[2]), ph / 20 - 1);
    EXPECT_LE(std::stod((*it)[3]), pw * 9 / 10 + 1);
    EXPECT_LE(std::stod((*it)[4]), ph * 18 / 20 + 1);
  }
  EXPECT_GT(words, 100);

  // Without any printer: a message instead of a job that goes nowhere.
  form->Printer().setOutputFileName(QString());
  form->Printer().setPrinterName(QString());
  kv::MessageRecorder messages;
  form->Button2Click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist kein Drucker eingerichtet."});
}

TEST_F(RorevuveForm, PrintingGoesToTheDefaultQueueOfTheScheduler) {
  if (!kv::test::HaveScheduler() || !kv::test::HaveCommand("pdftotext"))
    GTEST_SKIP() << "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";
  kv::test::SchedulerRoot root;
  kv::test::PrivateScheduler scheduler(root.path);
  ASSERT_EQ(kv::test::StartWithDefaultQueue(scheduler, root), "");
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);
  Type(*form, "15", "1", "1970", "12,00");
  form->Button3Click();
  kv::MessageRecorder messages;
  form->Button[2]->click();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(form->Printer().printerName().toStdString(), kv::test::kQueue);
  const fs::path job = scheduler.Output() / "job.pdf";
  ASSERT_TRUE(kv::test::WaitForFile(job)) << kv::test::ReadFile(root.path / "log/error_log");
  EXPECT_NE(kv::test::RunCommand("pdftotext " + kv::test::Quote(job) + " -").find("Steinbock"), std::string::npos);
  const std::string info = kv::test::RunCommand("pdfinfo " + kv::test::Quote(job) + " 2>&1");
  EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Rorevuve\n"))) << info;
  scheduler.Stop();
}

TEST_F(RorevuveForm, AutoRunsTheDailyHoroscopeOnceAtTheFirstPaint) {
  MakeData();
  struct Case {
    QStringList arguments;
    int runs;
  } cases[] = {{{"/auto"}, 1}, {{"/auto", "weiter"}, 1}, {{"/AUTO"}, 0}, {{"x/auto"}, 0}, {{"/auto "}, 0}, {{}, 0},
               {{"weiter", "/auto"}, 0}};
  for (const Case& c : cases) {
    state_ = std::make_unique<ChartState>();
    MainForm form(*state_);
    form.SetCommandLine(c.arguments);
    int runs = 0;
    QObject::connect(form.Button[1], &QPushButton::clicked, [&runs] { ++runs; });
    ShowAndWaitForData(form);
    form.repaint();
    QApplication::processEvents();
    form.repaint();
    QApplication::processEvents();
    EXPECT_EQ(runs, c.runs) << c.arguments.join(' ').toStdString();
  }
}

TEST_F(RorevuveForm, AboutBoxCreditsThePlaceListAndTheTextEditorOpensFromTheForm) {
  MakeData();
  auto form = OpenForm();
  QString caption, credit;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_EQ(box, &form->About());
    caption = box->windowTitle();
    if (auto* label = box->findChild<QLabel*>("placeListCredit")) credit = label->text();
    box->grab().save(QString::fromStdString((Artefacts() / "rorevuve-about.png").string()));
    form->About().OKButton->click();
  });
  form->Button[7]->click();
  EXPECT_EQ(caption, "Autor");
  EXPECT_EQ(form->About().result(), 1);
  for (const char* part : {"GeoNames", "https://www.geonames.org", "CC BY 4.0"})
    EXPECT_TRUE(credit.contains(part)) << part;

  // "Texte bearbeiten" shows the text editor until "Schließen".
  QTimer::singleShot(0, [&] {
    QWidget* editor = QApplication::activeModalWidget();
    ASSERT_EQ(editor, &form->TextEditor());
    caption = editor->windowTitle();
    editor->grab().save(QString::fromStdString((Artefacts() / "rorevuve-text-editor.png").string()));
    form->TextEditor().Button[24]->click();
  });
  form->Button[8]->click();
  EXPECT_EQ(caption, "Ihr Rorevuve - Deutungstext-Auswahl");
  EXPECT_FALSE(form->TextEditor().isVisible());
}

TEST_F(RorevuveForm, TextEditorOpensTheChosenTextAndSavesItBack) {
  MakeData();
  auto form = OpenForm();
  kv::TextEditorForm& editor = form->TextEditor();
  kv::test::WriteFile(kv::UserDataFolder() / "a1_12.txt", "Sonne~Aszendent\r\n1\r\n");

  // "Text speichern" before anything was opened writes nothing.
  editor.RichEdit1->setPlainText("verloren");
  editor.Button8Click();
  EXPECT_FALSE(fs::exists(kv::UserDataFolder() / "verloren"));

  struct Opening {
    std::vector<std::pair<int, int>> choices;  // list, index
    int button;
    std::string file;
  } openings[] = {
      {{{3, 7}}, 2, "s8.txt"},                  // im Skorpion
      {{{3, 8}}, 11, "g9.txt"},                 // im Schützen
      {{{4, 0}}, 3, "a1.txt"},
      {{{5, 11}}, 4, "m12.txt"},
      {{{6, 8}, {7, -1}}, 5, "a1_12.txt"},      // Sonne with nothing: the ascendant's code
      {{{9, 2}, {8, 8}}, 6, "t1_4.txt"},        // transit of Mars over the Sonne
      {{{10, 9}, {11, -1}}, 7, "p1012.txt"},     // two-digit code: no underscore
      {{}, 15, "prefix4.txt"},
      {{}, 19, "postfix4.txt"},
      {{}, 28, "CHASZ.TXT"},
      {{{12, 2}, {13, 0}}, 20, "LW.txt"},       // "Einleitung" of "Lebensziel"
      {{{12, 10}, {13, 12}}, 20, "WU12.txt"},
      {{{14, 0}}, 29, "CHZ3.TXT"},
      {{{14, 11}, {17, 1}}, 32, "CHZ2-2.TXT"},
      {{{18, 4}}, 33, "CHE5.TXT"},
  };
  for (const Opening& o : openings) {
    for (auto [list, index] : o.choices) editor.ComboBox[list]->setCurrentIndex(index);
    editor.Button[o.button]->click();
    EXPECT_EQ(editor.CurrentTextFile(), o.file);
    EXPECT_TRUE(editor.WantsReturns());
  }
  editor.Button[5]->click();
  EXPECT_EQ(editor.RichEdit1->toPlainText(), "Sonne~Aszendent\n1");

  // A new text: the name is kept when reading fails, "Text speichern" creates the file.
  fs::remove(kv::ProgramFolder() / "prefix4.txt");
  editor.Button[15]->click();
  EXPECT_TRUE(editor.RichEdit1->toPlainText().isEmpty());
  editor.RichEdit1->setPlainText("Widder ä\nzweite Zeile");
  editor.Button[8]->click();
  EXPECT_EQ(kv::test::ReadFile(kv::UserDataFolder() / "prefix4.txt"), "Widder \xe4\r\nzweite Zeile\r\n");
  // A text that cannot be written is reported, not passed over.
  fs::create_directories(kv::UserDataFolder() / "s3.txt");
  editor.ComboBox[3]->setCurrentIndex(2);
  editor.Button[2]->click();
  editor.RichEdit1->setPlainText("Zwillinge");
  {
    kv::MessageRecorder messages;
    editor.Button[8]->click();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("s3.txt"), std::string::npos) << messages.Messages()[0].text;
  }

  // A day sign without its own text starts from the year sign's text and is saved as its own.
  kv::test::WriteFile(kv::UserDataFolder() / "CHZ5.TXT", "Drache\r\n");
  editor.ComboBox[15]->setCurrentIndex(2);
  editor.Button[30]->click();
  EXPECT_EQ(editor.CurrentTextFile(), "CHT5.TXT");
  EXPECT_EQ(editor.RichEdit1->toPlainText(), "Drache");
  {
    editor.ComboBox[16]->setCurrentIndex(-1);
    kv::MessageRecorder messages;
    editor.Button[31]->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte wählen Sie zuerst das Stundenzeichen aus, für das "
                                                         "Deutungstext bearbeitet werden soll"});
    EXPECT_EQ(editor.CurrentTextFile(), "CHT5.TXT");
  }

  // A planet line: Enter does not split it, the lines saved end with a blank each, and
  // "planeten.txt" keeps its 480 lines.
  editor.ComboBox[1]->setCurrentIndex(1);  // Merkur, block start 48
  editor.ComboBox[2]->setCurrentIndex(14);  // im III. Haus
  editor.Button[1]->click();
  EXPECT_EQ(editor.CurrentTextFile(), "planeten.txt");
  EXPECT_FALSE(editor.WantsReturns());
  EXPECT_EQ(editor.RichEdit1->toPlainText().toStdString(), state_->planetTexts[77]);
  editor.RichEdit1->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(editor.RichEdit1, &enter);
  EXPECT_EQ(editor.RichEdit1->document()->blockCount(), 1);
  editor.RichEdit1->setPlainText("Merkur\nim dritten Haus");
  editor.Button[8]->click();
  std::vector<std::string> saved;
  ASSERT_TRUE(kv::ReadDataLines("planeten.txt", saved));
  ASSERT_EQ(saved.size(), 480u);
  EXPECT_EQ(saved[77], "Merkur im dritten Haus ");
  EXPECT_EQ(state_->planetTexts[77], "Merkur im dritten Haus ");

  // The birthplace list opens whole.
  editor.Button[9]->click();
  EXPECT_EQ(editor.CurrentTextFile(), "staedte.dat");
  EXPECT_EQ(editor.RichEdit1->document()->blockCount(), 5);
}

// The save dialog for a reading, with the German texts the program loads at start-up,
// opens in the user's documents folder.
TEST_F(RorevuveForm, TheSaveDialogIsGermanAndStartsInTheDocumentsFolder) {
  kv::InstallQtTranslations();
  MakeData();
  auto form = OpenForm();
  const fs::path documents = kv::UserFolder(kv::UserFolderKind::kDocuments);
  fs::create_directories(documents);
  kv::uitest::ShownFileDialog shown;
  kv::uitest::WhenFileDialogShown([&] {
    kv::uitest::ReadFileDialog(shown);
    kv::uitest::AnswerFileDialog(false);
  });
  EXPECT_TRUE(form->chooseSaveFile().isEmpty());
  EXPECT_TRUE(shown.Shows("Abbrechen") && shown.Shows("Dateiname:")) << testing::PrintToString(shown.texts);
  EXPECT_EQ(fs::path(shown.folder), fs::canonical(documents));
}

// Switched off, the word processor gets nothing more and nobody asks for its file, from the
// next reading on, without a restart.
TEST_F(RorevuveForm, UntickingTheWordProcessorStopsItAtOnce) {
  MakeData();
  auto form = OpenForm();
  Type(*form, "6", "2", "1970", "14,30");
  int choices = 0;
  form->chooseWordFile = [&] {
    ++choices;
    return QString();  // the user cancels: the next reading would ask again
  };
  kv::SetShellRunHandlersForTesting({[](const std::string&) { return kv::kShellStarted; }, {}});
  kv::MessageRecorder quiet;
  form->WinwordItem->trigger();
  form->Button20Click();
  EXPECT_EQ(choices, 1);
  form->WinwordItem->trigger();
  EXPECT_EQ(state_->optionFlags[0], '0');
  for (int reading = 0; reading < 2; ++reading) {
    Type(*form, "5", "2", "1970", "14,30");
    form->Button20Click();
  }
  EXPECT_EQ(choices, 1);
  // Ticked again, the next reading asks once more.
  form->WinwordItem->trigger();
  Type(*form, "6", "2", "1970", "14,30");
  form->Button20Click();
  kv::SetShellRunHandlersForTesting({});
  EXPECT_EQ(choices, 2);
}

// The desktop's opener is asked for real; one that answers that no program takes rich text
// (here the system's "false") brings the message that names the saved file.
TEST_F(RorevuveForm, NoProgramForRichTextNamesTheSavedFile) {
  MakeData();
  auto form = OpenForm();
  Type(*form, "6", "2", "1970", "14,30");
  const fs::path document = dir_ / "text.rtf";
  form->chooseWordFile = [&] { return QString::fromStdString(document.string()); };
  kv::test::TempDir openers;
  fs::create_symlink("/bin/false", openers / "xdg-open");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", openers.Path().c_str(), 1);
  kv::MessageRecorder messages;
  form->WinwordItem->trigger();
  form->Button20Click();
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(fs::exists(document));
  // The refusal is told when the opener's answer comes.
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return !messages.Texts().empty(); }, 20000));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist kein Programm für RTF-Dateien eingerichtet. Der Text "
                                                       "ist gespeichert in:\n" + document.string()});
}

// "Partnervergleich" after a character reading waits for "Löschen", and its button says so.
TEST_F(RorevuveForm, PartnerComparisonWaitsVisiblyForLoeschen) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);
  Type(*form, "15", "5", "1970", "15,30");
  QPushButton* partner = form->Button[11];
  EXPECT_TRUE(partner->isEnabled());
  form->Button3Click();
  EXPECT_FALSE(partner->isEnabled());
  EXPECT_EQ(partner->toolTip().toStdString(), kv::kPartnerWaitsHint);
  form->Button17Click();
  EXPECT_TRUE(partner->isEnabled());
  EXPECT_EQ(partner->toolTip().toStdString(), "Compositrorevuve mit einem Partner");
  // A new person frees it as well.
  form->Button3Click();
  EXPECT_FALSE(partner->isEnabled());
  Type(*form, "16", "5", "1970", "15,30");
  EXPECT_TRUE(partner->isEnabled());
}

// The wheel's hover text leaves with the mouse and never stays over the biorhythm or a text.
TEST_F(RorevuveForm, TheHoverTextGoesWhenTheMouseLeavesTheWheel) {
  auto form = OpenFormWithWheel();
  const HintRegion first = state_->hintRegions[0];
  const auto hover = [&] {
    form->Image1MouseMove(first.left + 1, first.top + 1);
    ASSERT_TRUE(form->Label8->isVisibleTo(form.get()));
  };
  // Out of the window altogether.
  hover();
  QCursor::setPos(form->mapToGlobal(QPoint(-50, -50)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form->Image1, &leave);
  EXPECT_FALSE(form->Label8->isVisibleTo(form.get()));
  // Onto the text itself it stays (it can be clicked to copy).
  hover();
  QCursor::setPos(form->Label8->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(form->Image1, &leave);
  EXPECT_TRUE(form->Label8->isVisibleTo(form.get()));
  // The biorhythm and a reading take the pane without it.
  form->Button4Click();
  EXPECT_FALSE(form->Label8->isVisibleTo(form.get()));
  form->Button6Click();
  hover();
  form->Button17Click();
  form->Button3Click();
  EXPECT_FALSE(form->Label8->isVisibleTo(form.get()));
}

// The partner form's captions fit: no label runs under a field, no button cuts its text.
TEST_F(RorevuveForm, PartnerFormCaptionsFit) {
  MakeData();
  auto form = OpenForm();
  kv::PartnerForm& partner = form->Partner();
  for (QLabel* label : partner.findChildren<QLabel*>()) {
    // The caption with a little room after it.
    const QRect text = QRect(label->pos(), label->sizeHint()).adjusted(0, 0, 4, 0);
    for (QWidget* field : partner.findChildren<QWidget*>()) {
      if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field)) continue;
      if (field->parentWidget() != &partner) continue;
      EXPECT_FALSE(text.intersects(field->geometry()))
          << label->text().toStdString() << " runs under " << field->toolTip().toStdString();
    }
  }
  for (QPushButton* button : partner.findChildren<QPushButton*>()) {
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    EXPECT_LE(button->geometry().right(), partner.width()) << button->text().toStdString();
  }
}

// The main window opens where and as large as the last run left it, while that is on a screen.
TEST_F(RorevuveForm, TheWindowKeepsItsPlaceAndSize) {
  MakeData();
  {
    auto form = OpenForm();
    EXPECT_EQ(form->size(), QSize(640, 424));
    form->setGeometry(30, 40, 700, 500);
    form->close();
  }
  {
    auto form = OpenForm();
    EXPECT_EQ(form->geometry(), QRect(30, 40, 700, 500));
    form->close();
  }
  kv::SettingsStore::Instance().SetString(kv::ParseKeyPath(kv::kSettingsKey), kv::kWindowValue, "9000,9000,700,500");
  auto form = OpenForm();
  EXPECT_EQ(form->size(), QSize(640, 424));
}

}  // namespace

TEST_F(RorevuveForm, CharacterReadingWithTheShippedTextsIsSavedAsRichText) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);
  Type(*form, "15", "5", "1970", "15,30");
  kv::MessageRecorder messages;
  form->Button3Click();
  form->Button3Click();  // a second run appends a second copy
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts()[0];
  const QString pane = form->RichEdit1->toPlainText();
  EXPECT_EQ(pane.count("Ausdeutung des Rorevuves von"), 2);
  EXPECT_TRUE(pane.contains("Damit endet die Deutung"));
  EXPECT_TRUE(form->Button[6]->isEnabled());
  // The Sun at 54° stands in Stier; every body got its hover text.
  EXPECT_TRUE(pane.contains("Bei Ihrer Geburt stand die Sonne im Stier"));
  for (int p = 0; p < 10; ++p) EXPECT_FALSE(state_->hintTexts[static_cast<size_t>(p)].empty()) << p;
  const fs::path rtf = kv::UserDataFolder() / "deutung.rtf";
  ASSERT_TRUE(fs::exists(rtf));
  if (kv::test::HaveCommand("unrtf")) {
    const std::string text = kv::Cp1252ToUtf8(kv::test::RunCommand("unrtf --text " + kv::test::Quote(rtf) + " 2>/dev/null"));
    size_t copies = 0;
    for (size_t at = text.find("Ausdeutung des Rorevuves von"); at != std::string::npos;
         at = text.find("Ausdeutung des Rorevuves von", at + 1))
      ++copies;
    EXPECT_EQ(copies, 2u);
    EXPECT_NE(text.find("Glückstag"), std::string::npos);
  }
  // A change of the person empties the pane; the next reading file holds only the new reading.
  Type(*form, "16", "5", "1970", "15,30");
  EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
  form->Button3Click();
  EXPECT_EQ(form->RichEdit1->toPlainText().count("Ausdeutung des Rorevuves von"), 1);
  const std::string saved = kv::test::ReadFile(rtf);
  EXPECT_EQ(saved.find("Ausdeutung des Rorevuves von"), saved.rfind("Ausdeutung des Rorevuves von"));
}

TEST_F(RorevuveForm, GrafikShowsTheWheelSavesItAndPrintsItAcrossThePage) {
  auto form = OpenFormWithWheel();
  EXPECT_TRUE(form->Image1->isVisibleTo(form.get()));
  EXPECT_FALSE(form->RichEdit1->isVisibleTo(form.get()));
  const QImage& picture = form->ChartPicture();
  ASSERT_EQ(picture.size(), form->Panel1->size());
  form->ChartPicture().save(QString::fromStdString((Artefacts() / "rorevuve-wheel.png").string()));
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString((kv::UserDataFolder() / "radix.bmp").string()), "BMP"));
  EXPECT_EQ(saved.size(), picture.size());
  // The character reading's hover text of a body stays with the wheel.
  EXPECT_NE(state_->hintTexts[0].find("der Merkur"), std::string::npos);

  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  const fs::path pdf = Artefacts() / "rorevuve-wheel.pdf";
  fs::remove(pdf);
  form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
  const auto screenRegions = state_->hintRegions;
  form->Button2Click();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(state_->hintRegions, screenRegions);  // the screen picture was drawn again
  EXPECT_TRUE(std::regex_search(kv::test::RunCommand("pdfinfo " + kv::test::Quote(pdf)), std::regex("Title: +Rorevuve\n")));
  kv::test::RunCommand("pdftoppm -r 30 -gray -singlefile " + kv::test::Quote(pdf) + " " + kv::test::Quote(dir_ / "rad"));
  QImage page;
  ASSERT_TRUE(page.load(QString::fromStdString((dir_ / "rad.pgm").string())));
  // Ink from about 5 % to 95 % of the width just above the ascendant line, none outside.
  const int w = page.width(), row = w / 2 - w / 40;
  int first = -1, last = -1;
  for (int x = 0; x < w; ++x)
    if (qGray(page.pixel(x, row)) < 250) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_NEAR(first, w * 0.05, w * 0.02);
  EXPECT_NEAR(last, w * 0.95, w * 0.02);
}

// After a partner comparison the wheel's bodies, the person's and the partner's, show their
// names on the hover label, and in the window of its first start the label stays on the
// visible pane wherever the body lies: beside the button panel, within the window.
TEST_F(RorevuveForm, AfterAPartnerComparisonTheHoverLabelNamesEveryBodyOnTheVisiblePane) {
  MakeData();
  auto form = OpenForm();
  ASSERT_EQ(form->size(), QSize(640, 424));
  ChoosePlace(*form, 0);
  Type(*form, "15", "5", "1970", "15,30");
  CompareWithPartner(*form);
  ASSERT_EQ(state_->partnerShown, 1);
  form->Button6Click();
  ASSERT_TRUE(form->Image1->isVisibleTo(form.get()));
  const QRect pane = QRect(form->Panel1->mapTo(form.get(), QPoint(0, 0)), form->Panel1->size()) & form->rect();
  for (int region : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}) {
    SCOPED_TRACE(region);
    ASSERT_TRUE(HoverOver(*form, region));
    EXPECT_FALSE(form->Label8->text().trimmed().isEmpty()) << "an empty label";
    const QRect label(form->Label8->mapTo(form.get(), QPoint(0, 0)), form->Label8->size());
    EXPECT_TRUE(pane.contains(label)) << "the label at " << label.x() << "," << label.y() << " " << label.width()
                                      << "x" << label.height() << " leaves the pane";
  }
}

// Each reading that enables "Grafik", as the first reading after the start: the wheel's
// bodies, its "A" and "MC", its inner ring and its aspect labels all have hover texts.
TEST_F(RorevuveForm, EveryReadingAsTheFirstGivesTheWheelItsHoverTexts) {
  MakeData();
  const struct {
    const char* name;
    void (MainForm::*run)();
  } readings[] = {{"Charakterdeutung", &MainForm::Button3Click},       {"Tagesrorevuve", &MainForm::Button1Click},
                  {"Wochenrorevuve", &MainForm::Button12Click},        {"Monatsrorevuve", &MainForm::Button13Click},
                  {"Jahresrorevuve", &MainForm::Jahresrorevuve1Click}, {"Partnervergleich", nullptr}};
  for (const auto& reading : readings) {
    SCOPED_TRACE(reading.name);
    auto form = OpenForm();
    ChoosePlace(*form, 0);
    Type(*form, "15", "5", "1970", "15,30");
    form->askStartDate = [](QString& text) { text = "1.3.2026"; };
    if (reading.run) {
      ((*form).*reading.run)();
    } else {
      CompareWithPartner(*form);
    }
    ASSERT_TRUE(form->Button[6]->isEnabled());
    form->Button6Click();
    std::vector<int> regions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    if (state_->transitsInChart || state_->partnerShown)
      for (int region = 12; region <= 21; ++region) regions.push_back(region);
    for (int i = 0; i < state_->aspectCount; ++i) regions.push_back(25 + i);
    for (int region : regions) {
      SCOPED_TRACE(region);
      ASSERT_TRUE(HoverOver(*form, region));
      const std::string text = form->Label8->text().toStdString();
      EXPECT_EQ(text.find("kommt noch"), std::string::npos) << text;
      EXPECT_FALSE(form->Label8->text().trimmed().isEmpty());
    }
    form->close();
  }
}

// The labels of "A" and "MC" have no text file behind them: a click on them edits nothing
// and says nothing. A body's label opens its texts as before.
TEST_F(RorevuveForm, AClickOnTheLabelOfAOrMCOpensNothingAndSaysNothing) {
  auto form = OpenFormWithWheel();
  int offered = 0;
  form->editTextBlock = [&](std::vector<std::string>&) {
    ++offered;
    return false;
  };
  kv::MessageRecorder messages;
  for (const int region : {10, 11}) {
    SCOPED_TRACE(region);
    ASSERT_TRUE(HoverOver(*form, region));
    form->Label8Click();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(offered, 0);
  }
  ASSERT_TRUE(HoverOver(*form, 0));
  form->Label8Click();
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(offered, 1);
}

TEST_F(RorevuveForm, HoverShowsEveryRegionsTextAndAClickEditsTheirSources) {
  auto form = OpenFormWithWheel();
  // A body picture that no other region touches, and an aspect label laid over it: both
  // texts, a blank line between them.
  const auto overlaps = [](const HintRegion& p, const HintRegion& q) {
    return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
  };
  int body = -1;
  for (int i = 0; i < 10 && body < 0; ++i) {
    bool alone = true;
    for (int j = 0; j <= state_->lastHintRegion; ++j)
      if (j != i && overlaps(state_->hintRegions[static_cast<size_t>(i)], state_->hintRegions[static_cast<size_t>(j)]))
        alone = false;
    if (alone) body = i;
  }
  ASSERT_GE(body, 0);
  const HintRegion merkur = state_->hintRegions[static_cast<size_t>(body)];
  ASSERT_GT(merkur.right, merkur.left);
  state_->hintRegions[25] = {merkur.left + 2, merkur.top + 2, merkur.right + 20, merkur.bottom + 20};
  state_->lastHintRegion = std::max(state_->lastHintRegion, 25);
  state_->hintTexts[25] = "Merkur und Saturn";
  state_->hintSources[25] = "a3_6.txt";
  kv::test::WriteFile(kv::UserDataFolder() / "a3_6.txt", "3\r\nalter Text\r\n10\r\n");
  form->Image1MouseMove(merkur.left + 5, merkur.top + 5);
  ASSERT_TRUE(form->Label8->isVisibleTo(form.get()));
  EXPECT_EQ(form->Label8->text().toStdString(),
            "\n" + state_->hintTexts[static_cast<size_t>(body)] + "\n\nMerkur und Saturn");
  ASSERT_EQ(state_->hintSelection.size(), 2u);
  EXPECT_EQ(state_->hintSelection[0].substr(0, 1), "*");
  // Only Merkur's picture: one text.
  form->Image1MouseMove(merkur.left + 1, merkur.top + 1);
  EXPECT_EQ(state_->hintSelection.size(), 1u);
  // Moving within the region shown keeps the label as it is.
  form->Image1MouseMove(merkur.left + 5, merkur.top + 5);
  EXPECT_EQ(state_->hintSelection.size(), 1u);
  form->Image1MouseMove(1, 1);
  EXPECT_FALSE(form->Label8->isVisibleTo(form.get()));
  form->Image1MouseMove(merkur.left + 5, merkur.top + 5);
  ASSERT_EQ(state_->hintSelection.size(), 2u);

  std::vector<std::vector<std::string>> offered;
  form->editTextBlock = [&](std::vector<std::string>& lines) {
    offered.push_back(lines);
    if (lines.size() == 3 && lines[1].starts_with("---")) lines = {"Neu im Zeichen", "----------------------------------------------", "Neu im ", "Haus"};
    else lines[1] = "neuer Text";
    return true;
  };
  form->Label8Click();
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0][1], "----------------------------------------------");
  std::vector<std::string> planets;
  ASSERT_TRUE(kv::ReadDataLines("planeten.txt", planets));
  EXPECT_EQ(planets.size(), 480u);
  const std::string& source = state_->hintSelection[0];
  const int a = std::stoi(source.substr(1)), b = std::stoi(source.substr(source.find(',') + 1));
  EXPECT_EQ(planets[static_cast<size_t>(a)], "Neu im Zeichen");
  EXPECT_EQ(planets[static_cast<size_t>(b)], "Neu im Haus");
  EXPECT_EQ(kv::test::ReadFile(kv::UserDataFolder() / "a3_6.txt"), "3\r\nneuer Text\r\n10\r\n");
}

TEST_F(RorevuveForm, BiorhythmOnThePictureAndOnPaper) {
  MakeData();
  auto form = OpenForm();
  form->resize(900, 600);
  Type(*form, "31", "2", "1970", "12");
  {
    kv::MessageRecorder messages;
    form->Button4Click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"'31.2.1970' ist kein gültiges Datum"});
  }
  Type(*form, "15", "5", "1970", "12");
  form->Button4Click();
  EXPECT_EQ(state_->pictureMode, 2);
  EXPECT_EQ(form->BiorhythmPicture().size(), form->Panel1->size());
  EXPECT_EQ(form->BiorhythmPicture().pixel(2, form->BiorhythmPicture().height() - 2), qRgb(0, 0, 0));

  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  const fs::path pdf = Artefacts() / "rorevuve-biorhythmus.pdf";
  fs::remove(pdf);
  form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
  form->Button2Click();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(std::regex_search(kv::test::RunCommand("pdfinfo " + kv::test::Quote(pdf)), std::regex("Title: +Biorhythmus\n")));
  kv::test::RunCommand("pdftoppm -r 20 -gray -singlefile " + kv::test::Quote(pdf) + " " + kv::test::Quote(dir_ / "bio"));
  QImage page;
  ASSERT_TRUE(page.load(QString::fromStdString((dir_ / "bio.pgm").string())));
  // Black on white: a white page with dark ink.
  int dark = 0, light = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) (qGray(page.pixel(x, y)) < 100 ? dark : light)++;
  EXPECT_GT(light, dark * 5);
  EXPECT_GT(dark, 20);
}

TEST_F(RorevuveForm, NameAnalysisIsWrittenOnceUntilThePersonChanges) {
  MakeData();
  auto form = OpenForm();
  form->ComboBox2->setEditText("Schule");
  Type(*form, "5", "3", "1970", "12");
  form->ComboBox2->setEditText("Schule");
  form->Button5Click();
  const QString once = form->RichEdit1->toPlainText();
  EXPECT_EQ(once.count("Deutung des Namens Schule"), 1);
  // The shipped texts: the introduction of the name number and the text of its 5 (41 -> 5).
  EXPECT_TRUE(once.contains("Die Namenszahl fasst")) << once.toStdString();
  EXPECT_TRUE(once.contains("Als Namenszahl prägt die Fünf"));
  form->Button5Click();
  EXPECT_EQ(form->RichEdit1->toPlainText(), once);
  EXPECT_NE(kv::test::ReadFile(kv::UserDataFolder() / "deutung.rtf").find("Deutung des Namens Schule"), std::string::npos);
  // Day fields that are no numbers: a message and nothing written.
  Type(*form, "x", "3", "1970", "12");
  kv::MessageRecorder messages;
  form->Button5Click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie gültige Daten ein!"});
  EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
}

TEST_F(RorevuveForm, TransitReadingsAskTheirStartAndCheckIt) {
  MakeData();
  auto form = OpenForm();
  ChoosePlace(*form, 0);
  Type(*form, "15", "5", "1970", "15,30");
  form->ComboBox2->setEditText("Anna");
  QString answer;
  QString offered;
  form->askStartDate = [&](QString& text) {
    offered = text;
    text = answer;
  };

  // A start date that is no day: the message, nothing written, and the next try is taken.
  for (const char* refused : {"31.4.2026", "5.3", "1.1.1799"}) {
    kv::MessageRecorder messages;
    answer = refused;
    form->Button1Click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie gültige Daten ein!"}) << refused;
    EXPECT_TRUE(form->Reading().Lines().empty());
  }
  EXPECT_EQ(offered, QDate::currentDate().toString("dd.MM.yyyy"));
  answer = "5.3.2026";
  form->Button1Click();
  const QString once = form->RichEdit1->toPlainText();
  EXPECT_TRUE(once.contains("Tagesrorevuve für Anna am 05.03.2026")) << once.left(200).toStdString();
  EXPECT_EQ(state_->transitsInChart, 1);
  EXPECT_TRUE(form->Button[6]->isEnabled());
  // Once until the person changes.
  form->Button1Click();
  EXPECT_EQ(form->RichEdit1->toPlainText(), once);
  EXPECT_NE(kv::test::ReadFile(kv::UserDataFolder() / "deutung.rtf").find("05.03.2026"), std::string::npos);

  // The period readings take the same dates, and name the one they refuse.
  {
    kv::MessageRecorder messages;
    answer = "29.2.2027";
    form->Button12Click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"'29.2.2027' ist kein gültiges Datum"});
  }
  answer = "1.3.26";
  form->Button12Click();
  const QString week = form->RichEdit1->toPlainText();
  EXPECT_TRUE(week.contains("02.03.2026:")) << week.right(400).toStdString();
  EXPECT_FALSE(week.contains("08.03.2026:"));
  form->resize(900, 600);
  form->RichEdit1->grab().save(QString::fromStdString((Artefacts() / "rorevuve-week.png").string()));

  // "Speichern" says when the file cannot be written, naming it.
  const std::string blocked = (dir_.Path() / "fehlt" / "deutung.rtf").string();
  form->chooseSaveFile = [&] { return QString::fromStdString(blocked); };
  {
    kv::MessageRecorder messages;
    form->Speichern1Click();
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find(blocked), std::string::npos) << messages.Texts()[0];
  }
  const fs::path saved = dir_.Path() / "gesichert.rtf";
  form->chooseSaveFile = [&] { return QString::fromStdString(saved.string()); };
  form->Speichern1Click();
  EXPECT_NE(kv::test::ReadFile(saved).find("Wochenrorevuve"), std::string::npos);
}

TEST_F(RorevuveForm, ChineseHoroscopeWithTheShippedTexts) {
  MakeData();
  auto form = OpenForm();
  Type(*form, "31", "4", "1970", "14,30");
  {
    kv::MessageRecorder messages;
    form->Button[20]->click();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Den 31.4.1970 gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr."});
    EXPECT_TRUE(form->RichEdit1->toPlainText().isEmpty());
  }
  Type(*form, "6", "2", "1970", "14,30");
  form->Button[20]->click();
  const QString text = form->RichEdit1->toPlainText();
  for (const char* part : {"Ihr Jahreszeichen ist Hund\n", "Der Hund ist treu", "Prognose für das Jahr",
                           "Das Element Ihres Geburtsjahres ist Metall\nMetall steht für",
                           "Ihr Stundenzeichen ist Schaf bzw. Ziege\nDas Schaf, auch Ziege genannt"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
  EXPECT_NE(kv::test::ReadFile(kv::UserDataFolder() / "deutung.rtf").find("Ihr Stundenzeichen ist Schaf"),
            std::string::npos);
}

TEST_F(RorevuveForm, TheChartIsHandedOverInItsRecordAndTheAboutBoxOpensTheMakersAddresses) {
  MakeData();
  auto form = OpenForm();
  EXPECT_FALSE(form->Button[18]->isVisibleTo(form.get()));
  EXPECT_FALSE(form->Button[19]->isVisibleTo(form.get()));
  ChoosePlace(*form, 0);
  Type(*form, "5", "3", "1970", "14,30");
  form->ComboBox2->setEditText("Eva");
  form->Button3Click();
  std::vector<QStringList> started;
  form->startOutsideProgram = [&](const QString& program, const QStringList& arguments, const QString& folder) {
    started.push_back(QStringList{program, folder} + arguments);
  };
  form->Button18Click();
  const fs::path folder = kv::UserDataFolder() / "Vostrel";
  const std::string first = kv::test::ReadFile(folder / "Vostrel.txt");
  form->Button19Click();
  const std::string second = kv::test::ReadFile(folder / "Vostrel.txt");
  ASSERT_EQ(first.size(), 128u);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first.substr(48, 20), "Eva                 ");
  EXPECT_EQ(first.substr(69, 10), "5.3.1970  ");
  const QString where = QString::fromStdString(folder.string());
  EXPECT_EQ(started, (std::vector<QStringList>{{where + "/Vostrel", where}, {where + "/Harmaly", where, "Vostrel.txt"}}));

  std::vector<std::string> opened;
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return kv::kShellNoAssociation;
  });
  form->About().Button1->click();
  form->About().Button2->click();
  kv::SetOpenAddressHandlerForTesting({});
  EXPECT_EQ(opened, (std::vector<std::string>{kv::kMakerMailAddress, kv::kMakerWebAddress}));
}

TEST_F(RorevuveForm, ReadingsGoToTheWordProcessorWhileItsSwitchIsOn) {
  MakeData();
  auto form = OpenForm();
  Type(*form, "6", "2", "1970", "14,30");
  const fs::path document = dir_ / "Meine Texte" / "deutung für anna.rtf";
  fs::create_directories(document.parent_path());
  int choices = 0;
  form->chooseWordFile = [&] {
    ++choices;
    return QString::fromStdString(document.string());
  };
  std::vector<std::string> opened;
  int answer = kv::kShellNoAssociation;
  kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                       opened.push_back(path);
                                       return answer;
                                     },
                                     {}});
  // No program for rich text: the file where the user chose it, and where it is, said once.
  form->WinwordItem->trigger();
  EXPECT_EQ(state_->optionFlags[0], '1');
  {
    kv::MessageRecorder messages;
    form->Button20Click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist kein Programm für RTF-Dateien eingerichtet. Der Text "
                                                         "ist gespeichert in:\n" + document.string()});
    EXPECT_NE(kv::test::ReadFile(document).find("Ihr Jahreszeichen ist Hund"), std::string::npos);
    // The next reading is added to the same file without a word.
    Type(*form, "5", "2", "1970", "14,30");
    form->Button20Click();
    EXPECT_EQ(messages.Texts().size(), 1u);
  }
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(opened, std::vector<std::string>{document.string()});
  EXPECT_EQ(state_->optionFlags[0], '1');
  const std::string rtf = kv::test::ReadFile(document);
  EXPECT_NE(rtf.find("Ihr Jahreszeichen ist Hund"), std::string::npos);
  EXPECT_NE(rtf.find("Ihr Jahreszeichen ist Hahn"), std::string::npos);
  EXPECT_FALSE(form->RichEdit1->toPlainText().contains("Hahn"));
  EXPECT_FALSE(fs::exists(kv::UserDataFolder() / "textverarbeitung.rtf"));

  // With a program: a new run asks once, writes after each reading and opens the file once.
  auto second = OpenForm();
  Type(*second, "6", "2", "1970", "14,30");
  second->chooseWordFile = [&] { return QString::fromStdString((dir_ / "zwei.rtf").string()); };
  answer = kv::kShellStarted;
  opened.clear();
  second->WinwordItem->setChecked(true);
  second->TexteinWinworddarstellen1Click();
  kv::MessageRecorder quiet;
  second->Button20Click();
  second->Button20Click();
  kv::SetShellRunHandlersForTesting({});
  EXPECT_EQ(opened, std::vector<std::string>{(dir_ / "zwei.rtf").string()});
  EXPECT_TRUE(quiet.Texts().empty());
}

// The stars behind the input side leave the labels' texts free, at the start and after the
// window was made taller or shorter many times (each time new stars).
TEST_F(RorevuveForm, TheStarsLeaveTheLabelsFree) {
  MakeData();
  auto form = OpenForm();
  std::vector<QLabel*> labels;
  for (QLabel* label : form->Panel2->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label != form->Image2 && !label->text().isEmpty()) labels.push_back(label);
  ASSERT_GE(labels.size(), 7u);
  std::vector<std::string> covered;
  for (int round = 0; round < 40; ++round) {
    if (round > 0) {
      form->resize(form->width(), 424 + (round % 2 ? 40 + round : 0));
      QApplication::processEvents();
    }
    // The picture as the label behind the input side shows it.
    const QImage shown = form->Image2->pixmap().toImage().scaled(form->Image2->size());
    ASSERT_FALSE(shown.isNull());
    for (QLabel* label : labels) {
      const QRect text(label->pos(), label->sizeHint());
      for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
          if (shown.valid(x, y) && shown.pixelColor(x, y) == QColor(Qt::yellow)) {
            covered.push_back(label->text().toStdString() + " in round " + std::to_string(round));
            y = text.bottom() + 1;
            break;
          }
    }
  }
  std::string text;
  for (const std::string& line : covered) text += line + "\n";
  EXPECT_TRUE(covered.empty()) << "stars on labels:\n" << text;
}

// Every window of the program shows each label, button and group caption whole in its font.
TEST_F(RorevuveForm, EveryControlShowsItsTextWhole) {
  MakeData();
  auto form = OpenForm();
  std::vector<std::string> cut = kv::test::CutTexts(*form, "Hauptfenster");
  for (auto [window, name] : {std::pair<QWidget*, const char*>{&form->Partner(), "Partner"},
                              {&form->About(), "Info"}, {&form->TextEditor(), "Texteditor"}}) {
    window->show();
    for (const std::string& line : kv::test::CutTexts(*window, name)) cut.push_back(line);
    window->hide();
  }
  std::string text;
  for (const std::string& line : cut) text += line + "\n";
  EXPECT_TRUE(cut.empty()) << cut.size() << " cut texts:\n" << text;
}
