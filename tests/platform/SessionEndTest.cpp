// The end of the session (SIGTERM at logout) while the program shows dialogs: once it came,
// no dialog or message waits for an answer, so that the program reaches its shut-down. The
// tests named InSessionEnd* catch the signals for their whole process and run in a child
// of this program.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTimer>

#include <string>

#include "platform/MessageBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

bool InChild() { return std::getenv("KV_SESSION_END_CHILD") != nullptr; }

const DialogTemplate kSettings = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 60, "Benutzereinstellungen",
    "MS Sans Serif", 8,
    {
        {IDOK, "BUTTON", "OK", 10, 38, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 65, 38, 45, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

// A dialog that greets the user with a message while it sets itself up, as the first
// start's user settings do; the session ends while that message is open.
class GreetingDialog : public CDialog {
 public:
  GreetingDialog() : CDialog(&kSettings, nullptr) {}
  int greeting = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The signal comes while the message waits for its answer.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    greeting = kv::ShowMessage("Bitte geben Sie Ihre Daten ein.", kv::MB_OK);
    return TRUE;
  }
};

TEST(InSessionEnd, ADialogWhoseMessageTheSessionsEndClosedEndsBeforeItWaits) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  kv::EnsureUiApplication();
  kv::WatchSessionEnd();
  kv::InstallQtMessagePresenter();
  GreetingDialog dialog;
  bool waited = false;
  // Should the dialog wait for its answer all the same, it is ended from its loop.
  kv::uitest::WhenModal([&] {
    waited = true;
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(kv::SessionEnded());
  EXPECT_EQ(dialog.greeting, kv::IDOK) << "the message ends as answered";
  EXPECT_FALSE(waited) << "the dialog waited for an answer after the session's end";
  kv::uitest::DropModalActions();

  // Later dialogs and messages of the shut-down wait for nobody either.
  CDialog later(&kSettings, nullptr);
  EXPECT_EQ(later.DoModal(), IDCANCEL);
  EXPECT_EQ(kv::ShowMessage("Änderungen speichern?", kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION), kv::IDCANCEL);
  EXPECT_EQ(kv::ShowMessage("Fertig.", kv::MB_OK), kv::IDOK);
}

// A question open when the session ends: one whose "Ja" keeps the user's work answers
// "Ja", any other the refusal; the file dialog the "Ja" may lead to ends unseen.
TEST(InSessionEndQuestion, AQuestionWhoseYesKeepsTheWorkAnswersYes) {
  if (!InChild()) GTEST_SKIP() << "runs in a child process";
  kv::EnsureUiApplication();
  kv::WatchSessionEnd();
  kv::InstallQtMessagePresenter();
  // The signal comes while the question waits for its answer.
  QTimer::singleShot(0, [] { ::raise(SIGTERM); });
  EXPECT_EQ(kv::ShowMessage("Wollen sie speichern!", kv::MB_YESNO | kv::MB_ICONQUESTION | kv::MB_YESKEEPSWORK),
            kv::IDYES);
  ASSERT_TRUE(kv::SessionEnded());
  EXPECT_EQ(kv::ShowMessage("Soll das Dokument gespeichert werden?",
                            kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION | kv::MB_YESKEEPSWORK),
            kv::IDYES);
  EXPECT_EQ(kv::ShowMessage("Soll diese nun angezeigt werden?", kv::MB_YESNO | kv::MB_ICONQUESTION), kv::IDNO);
  CFileDialog save(FALSE, "kdp", "Karte.kdp");
  EXPECT_EQ(save.DoModal(), IDCANCEL);
}

// Runs the InSessionEnd tests in children, which catch the signals for their whole life. One
// that waits for an answer no one gives would hang there.
TEST(SessionEnd, NoDialogWaitsForAnAnswerOnceTheSessionEnded) {
  if (InChild()) GTEST_SKIP() << "this is the child";
  for (const char* suite : {"InSessionEnd.*", "InSessionEndQuestion.*"}) {
    SCOPED_TRACE(suite);
    kv::test::TempDir dir;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t pid = Spawn({self, std::string("--gtest_filter=") + suite},
                            Environment({{"KV_SESSION_END_CHILD", "1"}, {"QT_QPA_PLATFORM", "offscreen"}}),
                            dir.Path() / "run.txt");
    const auto code = WaitExit(pid, 60000);
    if (!code) Kill(pid);
    const std::string output = kv::test::ReadFile(dir.Path() / "run.txt");
    ASSERT_TRUE(code.has_value()) << "a dialog waits for an answer after the session's end\n" << output;
    EXPECT_EQ(*code, 0) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
  }
}

}  // namespace
