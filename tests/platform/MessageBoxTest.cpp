/*
 * Checks message boxes on two levels: the plain functions that turn a type's flags into an answer,
 * and ShowMessage, which hands each box to the presenter installed at that moment. The presenter
 * is shared by the whole process, so a test that swaps it puts the old one back. With the Qt
 * presenter ShowMessage does not return until its box is answered; a test therefore first arms a
 * timer that will find and answer the box, then calls ShowMessage, and only afterwards reads what
 * the timer noted.
 */
#include "platform/MessageBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <thread>

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/WindowReport.h"

namespace kv {
namespace {

// Used by the string table test and the worker thread test. Ids 60003 and 60999 must stay out of
// this table: one is registered later by a test, the other has to be unknown.
const StringEntry kTestTexts[] = {
    {60001, "Die Datei konnte nicht gespeichert werden."},
    {60002, "Möchten Sie die Änderungen übernehmen?"},
};
// Built during static initialisation, so the texts can be found before the first test runs.
const StringRegistrar registrar(kTestTexts);

// The default button is picked by its position in the set: MB_DEFBUTTON3 with abort, retry and
// ignore gives the third answer, IDIGNORE.
TEST(MessageBox, DefaultAnswerOfEachButtonSet) {
  struct Case {
    unsigned type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // beyond the buttons: the first one
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL, IDRETRY},
      {0xf, IDOK},  // unknown button set
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.type), c.answer) << std::hex << c.type;
}

// A box closed without a button answers what loses nothing: while the program goes on
// "Abbrechen" where the box has it; else "Ja" for a question whose "Ja" keeps the user's
// work, and the refusal for any other.
TEST(MessageBox, AClosedBoxAnswersWhatLosesNothing) {
  // The session's end changes the answer for just one type here: yes, no and cancel with
  // MB_YESKEEPSWORK goes from IDCANCEL to IDYES. Without a "Ja" button the mark has nothing to act
  // on, so MB_OKCANCEL still gives IDCANCEL.
  struct Case {
    unsigned type;
    bool sessionEnding;
    int answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, false, IDNO},
      {MB_YESNO | MB_ICONQUESTION, true, IDNO},
      {MB_YESNO | MB_ICONQUESTION | MB_YESKEEPSWORK, false, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_YESKEEPSWORK, true, IDYES},
      {MB_YESNOCANCEL, false, IDCANCEL},
      {MB_YESNOCANCEL, true, IDCANCEL},
      {MB_YESNOCANCEL | MB_YESKEEPSWORK, false, IDCANCEL},
      {MB_YESNOCANCEL | MB_YESKEEPSWORK, true, IDYES},
      {MB_OKCANCEL | MB_YESKEEPSWORK, true, IDCANCEL},
      {MB_OK | MB_YESKEEPSWORK, true, IDOK},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, false, IDRETRY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClosedAnswer(c.type, c.sessionEnding), c.answer) << std::hex << c.type << " " << c.sessionEnding;
  // The mark changes nothing else about the box.
  EXPECT_EQ(DefaultAnswer(MB_YESNO | MB_DEFBUTTON2 | MB_YESKEEPSWORK), IDNO);
  // The comparison covers the order too, and positions such as MB_DEFBUTTON2 count in that order.
  EXPECT_EQ(AnswersOf(MB_YESNOCANCEL | MB_YESKEEPSWORK), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
}

TEST(MessageBox, WithoutPresenterTheTextGoesToStandardError) {
  // The call returns the presenter it replaces. That one goes back in before the checks, so the
  // tests that follow find it whatever the outcome.
  MessagePresenter* old = SetMessagePresenter(nullptr);
  testing::internal::CaptureStderr();
  // With nobody to ask, the answer is the type's default button, here the second of "Ja" and
  // "Nein".
  int answer = ShowMessage("Kein Drucker installiert.", MB_YESNO | MB_DEFBUTTON2, "Drucken");
  std::string err = testing::internal::GetCapturedStderr();
  SetMessagePresenter(old);
  EXPECT_EQ(answer, IDNO);
  EXPECT_THAT(err, testing::HasSubstr("Drucken: Kein Drucker installiert."));
}

TEST(MessageBox, RecorderRecordsAndAnswersFromItsScript) {
  MessageRecorder outer;
  {
    // The inner block bounds this recorder's life: it takes over from the outer one when built and
    // steps back when destroyed.
    MessageRecorder recorder;
    recorder.QueueAnswer(IDCANCEL);
    EXPECT_EQ(ShowMessage("Erste", MB_YESNOCANCEL, "Titel"), IDCANCEL);
    // The single queued answer went to the first box. This box and the next differ only in
    // MB_DEFBUTTON2 and answer IDCANCEL and IDOK, so the answer comes from the type and is not the
    // last scripted one repeated.
    EXPECT_EQ(ShowMessage("Zweite", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // script ran out
    EXPECT_EQ(ShowMessage("Dritte", MB_OKCANCEL), IDOK);
    // ASSERT rather than EXPECT, as the indexing below would run past the end of a shorter list.
    ASSERT_EQ(recorder.Messages().size(), 3u);
    EXPECT_EQ(recorder.Messages()[0].caption, "Titel");
    EXPECT_EQ(recorder.Messages()[0].type, unsigned(MB_YESNOCANCEL));
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"Erste", "Zweite", "Dritte"}));
  }
  // The inner recorder put the outer one back.
  ShowMessage("Vierte");
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"Vierte"});
}

TEST(MessageBox, StringTableTextsAndUnknownIds) {
  EXPECT_EQ(LoadString(60001), "Die Datei konnte nicht gespeichert werden.");
  EXPECT_EQ(LoadString(60999), "");
  const StringEntry later[] = {{60003, "Nachgetragen"}};
  RegisterStrings(later);
  EXPECT_EQ(LoadString(60003), "Nachgetragen");

  MessageRecorder recorder;
  recorder.QueueAnswer(IDNO);
  EXPECT_EQ(ShowMessage(60002u, MB_YESNO | MB_ICONQUESTION), IDNO);
  // An unknown id still brings up a box, and its text carries the number so that the missing entry
  // can be traced.
  ShowMessage(60999u);
  ASSERT_EQ(recorder.Messages().size(), 2u);
  EXPECT_EQ(recorder.Messages()[0].text, "Möchten Sie die Änderungen übernehmen?");
  EXPECT_EQ(recorder.Messages()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_THAT(recorder.Messages()[1].text, testing::HasSubstr("60999"));
}

// What the box looked like when the test's timer found it.
struct SeenBox {
  // Plain values, not a pointer to the box, because the tests read them after ShowMessage has
  // returned.
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  bool onUiThread = false;
  int width = 0;
};

class QtMessageBox : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication takes argc by reference and needs both argc and argv for as long as it lives,
    // hence static storage.
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    // A process may have only one application object, and another suite may have created it
    // already.
    if (!QApplication::instance()) new QApplication(argc, argv);  // lives for the whole run
  }
  void SetUp() override {
    // Fetches the presenter in use so that TearDown can restore it, which also happens when a test
    // stops at a failed ASSERT.
    old_ = SetMessagePresenter(nullptr);
    InstallQtMessagePresenter();
  }
  void TearDown() override { SetMessagePresenter(old_); }

  // Runs `action` on the box on the user-interface thread once it shows.
  static void WhenShown(std::function<void(QMessageBox*)> action) {
    // No box exists yet when this is armed, so the timer looks again every millisecond. It fires
    // inside the box's own modal event loop, while the caller is still waiting in ShowMessage.
    auto* timer = new QTimer(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
      // Null while no modal widget is up, and null too for a modal widget of another kind; in both
      // cases the timer keeps trying.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      // Stopped before the action, so that it runs once even if it processes events itself. The
      // timer is in the middle of its own signal here and must not be deleted directly;
      // deleteLater leaves that to the event loop.
      timer->stop();
      timer->deleteLater();
      action(box);
    });
    timer->start();
  }

  // Notes how the box looks and clicks the button with the text `click`.
  void ClickWhenShown(const QString& click) {
    WhenShown([this, click](QMessageBox* box) {
      seen_.title = box->windowTitle();
      seen_.text = box->text();
      seen_.format = box->textFormat();
      seen_.icon = box->icon();
      seen_.onUiThread = QThread::currentThread() == qApp->thread();
      seen_.width = box->width();
      // One test shows several boxes through the same fixture, so the labels of the last box have
      // to go.
      seen_.buttons.clear();
      QAbstractButton* target = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        seen_.buttons << button->text();
        // Labels are compared exactly: a mnemonic such as "&Ja" would not match "Ja".
        if (button->text() == click) target = button;
      }
      seen_.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
      // The click comes last because it ends the box, whose state must be noted by then.
      if (target) target->click();
    });
  }

  // Closes the box: with Escape, or as its close box does.
  static void CloseWhenShown(bool escape) {
    WhenShown([escape](QMessageBox* box) {
      if (escape) {
        // Sent straight to the box, so it needs no keyboard focus. sendEvent delivers before it
        // returns and does not take the event over, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
      } else {
        box->close();
      }
    });
  }

  MessagePresenter* old_ = nullptr;
  SeenBox seen_;
};

TEST_F(QtMessageBox, ShowsGermanButtonsAndAnswersTheClickedOne) {
  // "Abbrechen" stands for IDABORT in one set and IDCANCEL in others, so the answer cannot be
  // derived from the label alone.
  struct Case {
    unsigned type;
    QStringList buttons;
    QString click;
    int answer;
  } cases[] = {
      {MB_OK, {"OK"}, "OK", IDOK},
      {MB_OKCANCEL, {"OK", "Abbrechen"}, "Abbrechen", IDCANCEL},
      {MB_ABORTRETRYIGNORE, {"Abbrechen", "Wiederholen", "Ignorieren"}, "Wiederholen", IDRETRY},
      {MB_ABORTRETRYIGNORE, {"Abbrechen", "Wiederholen", "Ignorieren"}, "Abbrechen", IDABORT},
      {MB_YESNOCANCEL, {"Ja", "Nein", "Abbrechen"}, "Ja", IDYES},
      {MB_YESNO, {"Ja", "Nein"}, "Nein", IDNO},
      {MB_RETRYCANCEL, {"Wiederholen", "Abbrechen"}, "Wiederholen", IDRETRY},
  };
  for (const auto& c : cases) {
    ClickWhenShown(c.click);
    EXPECT_EQ(ShowMessage("Frage", c.type), c.answer) << c.type;
    QStringList shown = seen_.buttons;
    // Both lists are sorted because the order of the box's buttons is not under test, only which
    // ones it has.
    shown.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(shown, expected) << c.type;
  }
}

// Its close box and Escape answer as a box closed without a button does.
TEST_F(QtMessageBox, TheCloseBoxAndEscapeAnswerWhatLosesNothing) {
  // The answers match ClosedAnswer for a session that is not ending: "Abbrechen" wins where
  // present, even with MB_YESKEEPSWORK.
  struct Case {
    unsigned type;
    int answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, IDNO},
      {MB_YESNO | MB_ICONQUESTION | MB_YESKEEPSWORK, IDYES},
      {MB_YESNOCANCEL | MB_ICONQUESTION | MB_YESKEEPSWORK, IDCANCEL},
  };
  for (const auto& c : cases)
    for (bool escape : {false, true}) {
      CloseWhenShown(escape);
      EXPECT_EQ(ShowMessage("Wollen sie speichern!", c.type), c.answer) << std::hex << c.type << " " << escape;
    }
}

TEST_F(QtMessageBox, ShowsTextIconCaptionAndDefaultButton) {
  ClickWhenShown("Nein");
  // The tags and the ampersand would vanish or change if the box took its text for markup; they
  // must appear as written.
  int answer = ShowMessage("Datei <b>a&b</b> überschreiben?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(seen_.text.toStdString(), "Datei <b>a&b</b> überschreiben?");
  EXPECT_EQ(seen_.format, Qt::PlainText);
  EXPECT_EQ(seen_.icon, QMessageBox::Question);
  // No caption was passed, so the product name stands in.
  EXPECT_EQ(seen_.title.toStdString(), AppProduct());
  EXPECT_EQ(seen_.defaultButton, "Nein");
  EXPECT_TRUE(seen_.onUiThread);

  ClickWhenShown("OK");
  ShowMessage("Fehler", MB_OK | MB_ICONERROR, "Eigener Titel");
  EXPECT_EQ(seen_.title, "Eigener Titel");
  EXPECT_EQ(seen_.icon, QMessageBox::Critical);
}

// A short text under a long title: the box is wide enough for the whole title beside the
// title bar's icon and buttons.
TEST_F(QtMessageBox, AShortTextLeavesTheTitleWhole) {
  for (const char* title : {"Kolvane Kartenstudio – Persönliche Daten der Empfänger", "Kurz"}) {
    ClickWhenShown("Nein");
    EXPECT_EQ(ShowMessage("Wollen sie speichern!", MB_YESNO | MB_ICONQUESTION, title), IDNO);
    // A lower bound only, since the text or the buttons may need more room than the title. The
    // title is UTF-8 with a dash and an umlaut, so it is converted before it is measured.
    EXPECT_GE(seen_.width, QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8(title)) +
                               kMessageTitleBarExtraPx)
        << title;
  }
}

// The window report names a box's text with its controls as the box is mapped, so that
// what the program told can be read from its log.
TEST_F(QtMessageBox, TheWindowReportNamesTheTextOfTheBox) {
  std::vector<std::string> controls;
  bool told = false;
  ui::SetWindowReport([&](const std::string& line) {
    if (line.starts_with("Control: ")) controls.push_back(line);
    // Only the first exposure with a message box up schedules a click. Control lines are collected
    // before this test, so later ones still count.
    if (!line.starts_with("Window exposed") || told) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    told = true;
    // Clicked once the report is done with this line.
    QTimer::singleShot(0, box, [box] { box->buttons().first()->click(); });
  });
  EXPECT_EQ(ShowMessage("Von den 201 Einträgen passen 151 nicht.\nWählen Sie weniger Ebenen.", MB_OK), IDOK);
  // The callback refers to this test's local variables and must be gone before they are.
  ui::SetWindowReport({});
  // All three conditions have to hold for the same line. The line break in the text arrives as a
  // space, which keeps the report to one line per control.
  EXPECT_THAT(controls, testing::Contains(testing::AllOf(
                            testing::StartsWith("Control: 0x"), testing::HasSubstr(" QLabel 0 "),
                            testing::EndsWith(" \"Von den 201 Einträgen passen 151 nicht. Wählen Sie weniger Ebenen.\""))));
}

TEST_F(QtMessageBox, WorkerThreadGetsTheBoxShownOnTheUiThread) {
  // Armed here, on the user-interface thread, because the timer belongs to the thread that creates
  // it.
  ClickWhenShown("Nein");
  QEventLoop loop;
  int answer = 0;
  std::thread worker([&] {
    answer = ShowMessage(60002u, MB_YESNO | MB_ICONQUESTION);
    // Queued, so that the loop ends on its own thread. Should the worker finish before exec
    // starts, the request waits in the queue, whereas a direct quit would be lost.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The worker's box can appear only while this thread processes events; joining right away would
  // leave both waiting for each other.
  loop.exec();
  // The join also makes the worker's write to the plain int visible before it is read.
  worker.join();
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(seen_.onUiThread);
  EXPECT_EQ(seen_.text.toStdString(), "Möchten Sie die Änderungen übernehmen?");
}

}  // namespace
}  // namespace kv
