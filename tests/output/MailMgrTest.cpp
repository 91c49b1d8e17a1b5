// The mail manager: its settings in the profile, the SMTP password in the secret store
// (a private file without a Secret Service, the Secret Service of a session bus when
// there is one), and a send with its status texts against a real SMTP server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "output/mail/MIMEMessage.h"
#include "output/mail/MailMgr.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/secret/SecretStore.h"
#include "tests/support/LocalSmtpServer.h"

namespace {

namespace fs = std::filesystem;

// Sends mails through CMailMgr to a local SMTP server and checks the traces they leave: the texts
// given to the callback, the message boxes and the envelope the server received. Other tests
// follow the password through LoadSettings and SaveSettings into a private file or a Secret
// Service. Profile, secret and bus address belong to the whole process, so the fixture clears or
// restores them around each test. Progress gathers the callback texts and is reached through the
// first context pointer.
struct Progress {
  std::vector<std::string> texts;
  static void Callback(void* context1, void*, const std::string& text) {
    // An empty text is a bare progress step. It is kept as a dot, so that the number of steps and
    // their place among the other texts can be compared.
    static_cast<Progress*>(context1)->texts.push_back(text.empty() ? "." : text);
  }
};

// Runs without a session bus unless a test starts its own.
class MailMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before unsetenv, which may make the pointer invalid. An empty copy stands for no bus,
    // and TearDown then has nothing to restore.
    savedBus_ = bus ? bus : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Comes after the bus address is removed, so that it works on the private file and not on the
    // keyring of the user's own session.
    kv::ClearSecret(CMailMgr::kPasswordSecret);
    // The settings store is one instance for the whole process; values from an earlier test would
    // otherwise be loaded by the next one.
    for (const char* name : {"SMTPServer", "MailSender", "SMTPAuth", "SMTPAuthAccountName", "SMTPAuthPassword"})
      store_.DeleteValue(store_.ProfileKey("Settings"), name);
  }
  void TearDown() override {
    // Comes before the bus address is restored, for the same reason as in SetUp.
    kv::ClearSecret(CMailMgr::kPasswordSecret);
    if (!savedBus_.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
  }

  kv::SettingsStore& store_ = kv::SettingsStore::Instance();
  std::string savedBus_;
};

TEST_F(MailMgrTest, ASendReportsEveryStageInOrderAndAnOddQuitStillCounts) {
  kv::test::LocalSmtpServer server({.badQuit = true});
  // Port 0 means that the server did not start; the message names the package it needs.
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  store_.WriteProfileString("Settings", "SMTPServer", server.Address());
  store_.WriteProfileString("Settings", "MailSender", "ich@example.org");
  // An account name without SMTPAuth must not lead to a login, which LoginTried() confirms below.
  store_.WriteProfileString("Settings", "SMTPAuthAccountName", "kunde");
  CMailMgr mgr;
  ASSERT_TRUE(mgr.LoadSettings());
  EXPECT_EQ(g_pMailMgr, &mgr);
  mgr.SetTimeout(10);
  CMIMEMessage m;
  ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
  m.BodyText = "Hallo";
  Progress progress;
  kv::MessageRecorder boxes;
  ASSERT_TRUE(mgr.SendMail(&m, &Progress::Callback, &progress, nullptr));
  EXPECT_TRUE(boxes.Messages().empty());
  // Three stage texts, 20 empty steps and three closing texts make 26 calls. The whole list is
  // compared, so another number of steps fails just like another order.
  std::vector<std::string> expected = {kv::LoadString(416), kv::LoadString(417), kv::LoadString(420)};
  expected.insert(expected.end(), 20, ".");
  for (unsigned id : {408u, 418u, 419u}) expected.push_back(kv::LoadString(id));
  EXPECT_EQ(progress.texts, expected);
  EXPECT_EQ(expected.back(), "Fertig");
  EXPECT_EQ(server.Envelope(1), "ich@example.org\na@example.org");
  EXPECT_FALSE(server.LoginTried());
  // Without a message there is nothing to send, and that counts as success, even with no callback.
  EXPECT_TRUE(mgr.SendMail(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(MailMgrTest, ARefusedRecipientIsShownAndNothingReportsSuccess) {
  kv::test::LocalSmtpServer server({.refuse = {"no@example.org"}});
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  CMailMgr mgr;
  mgr.SetSmtpServer(server.Address());
  mgr.SetMailSender("ich@example.org");
  mgr.SetTimeout(10);
  CMIMEMessage m;
  ASSERT_TRUE(m.AppendRecipientList(0, "no@example.org"));
  Progress progress;
  kv::MessageRecorder boxes;
  EXPECT_FALSE(mgr.SendMail(&m, &Progress::Callback, &progress, nullptr));
  // Exactly one box appears, starting with the server's reply code.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"550:SMTP server error"});
  // Text 408 is the first one after the progress steps of a successful send, so it must not turn
  // up here.
  for (const std::string& text : progress.texts) EXPECT_NE(text, kv::LoadString(408));
}

TEST_F(MailMgrTest, TheLoginTakesThePasswordFromTheSecretStore) {
  kv::test::LocalSmtpServer server({.user = "kunde", .password = "store-geheim-3"});
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  store_.WriteProfileString("Settings", "SMTPServer", server.Address());
  store_.WriteProfileString("Settings", "MailSender", "kunde@example.org");
  store_.WriteProfileInt("Settings", "SMTPAuth", 1);
  store_.WriteProfileString("Settings", "SMTPAuthAccountName", "kunde");
  // The profile gets no password in this test, so a login that succeeds must have taken it from
  // the secret store.
  ASSERT_TRUE(kv::StoreSecret(CMailMgr::kPasswordSecret, "store-geheim-3"));
  CMailMgr mgr;
  mgr.LoadSettings();
  mgr.SetTimeout(10);
  CMIMEMessage m;
  ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
  kv::MessageRecorder boxes;
  EXPECT_TRUE(mgr.SendMail(&m, nullptr, nullptr, nullptr));
  // The streamed text is evaluated on failure only, when there is at least one box, so front() is
  // not called on an empty list.
  EXPECT_TRUE(boxes.Messages().empty()) << boxes.Texts().front();
  EXPECT_TRUE(server.LoginTried());
  EXPECT_EQ(server.Envelope(1), "kunde@example.org\na@example.org");
}

TEST_F(MailMgrTest, AuthenticationIsOnlyOneAndSavedAsZeroOrOne) {
  // Only 1 switches authentication on; 2 is read as off and is written back as 0.
  store_.WriteProfileInt("Settings", "SMTPAuth", 2);
  CMailMgr mgr;
  mgr.LoadSettings();
  EXPECT_FALSE(mgr.GetAuthenticate());
  ASSERT_TRUE(mgr.SaveSettings());
  // The default of -1 tells a written 0 from a value that is missing.
  EXPECT_EQ(store_.GetProfileInt("Settings", "SMTPAuth", -1), 0);
  mgr.SetAuthentication(true, "kunde", "pw");
  ASSERT_TRUE(mgr.SaveSettings());
  EXPECT_EQ(store_.GetProfileInt("Settings", "SMTPAuth", -1), 1);
}

TEST_F(MailMgrTest, APlainPasswordMovesFromTheProfileIntoAPrivateFile) {
  store_.WriteProfileString("Settings", "SMTPAuthPassword", "alt-geheim-7");
  CMailMgr mgr;
  mgr.LoadSettings();
  // LoadSettings removes the old value altogether; an emptied one would give "" here and not the
  // default.
  EXPECT_EQ(store_.GetProfileString("Settings", "SMTPAuthPassword", "<none>"), "<none>");
  EXPECT_EQ(kv::LoadSecret(CMailMgr::kPasswordSecret).value_or(""), "alt-geheim-7");
  EXPECT_FALSE(kv::SecretServiceUsed());
  const fs::path file = kv::UserConfigFolder() / "secrets" / CMailMgr::kPasswordSecret;
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask leaves just the permission bits: read and write for the owner of the file, and 0700
  // for the folder around it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Searches the whole settings file, so the password would be found under any other name too.
  EXPECT_EQ(kv::test::ReadFile(store_.File()).find("alt-geheim-7"), std::string::npos);

  // Saving keeps it out of the profile too; an emptied password leaves no file.
  mgr.SetAuthentication(true, "kunde", "neu-geheim-8");
  ASSERT_TRUE(mgr.SaveSettings());
  EXPECT_EQ(kv::test::ReadFile(store_.File()).find("neu-geheim-8"), std::string::npos);
  EXPECT_EQ(kv::LoadSecret(CMailMgr::kPasswordSecret).value_or(""), "neu-geheim-8");
  mgr.SetAuthentication(false, "", "");
  ASSERT_TRUE(mgr.SaveSettings());
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(MailMgrTest, TheSecretServiceOfTheSessionBusKeepsThePassword) {
  if (!kv::test::HaveCommand("dbus-daemon") || !kv::test::HaveCommand("gnome-keyring-daemon"))
    GTEST_SKIP() << "dbus-daemon and gnome-keyring";
  kv::test::TempDir dir;
  const std::string out = kv::test::RunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
  const size_t newline = out.find('\n');
  ASSERT_NE(newline, std::string::npos) << out;
  const std::string address = out.substr(0, newline);
  // With --fork the daemon puts itself in the background and prints its address and then its
  // process id, one per line. The id is needed to end it later.
  const int busPid = std::atoi(out.substr(newline + 1).c_str());
  ASSERT_GT(busPid, 0);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  // The keyring runs on that bus only, with a login keyring of its own below the sandbox.
  const std::string home = dir.Path().string();
  // The daemon reads the password of its login keyring from standard input, so no prompt appears.
  kv::test::RunCommand("echo -n 'kv-test' | XDG_DATA_HOME='" + home + "' XDG_RUNTIME_DIR='" + home +
                       "' gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1");
  // The results are gathered first and checked after the bus has been stopped, because a failing
  // ASSERT leaves the test at once and would leave the daemon running.
  const bool stored = kv::StoreSecret(CMailMgr::kPasswordSecret, "bus-geheim-9");
  const bool viaService = kv::SecretServiceUsed();
  const std::string back = kv::LoadSecret(CMailMgr::kPasswordSecret).value_or("");
  const bool fileLeft = fs::exists(kv::UserConfigFolder() / "secrets" / CMailMgr::kPasswordSecret);
  kv::ClearSecret(CMailMgr::kPasswordSecret);
  ::kill(busPid, SIGTERM);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(stored);
  // Storing also succeeds through the private file when no keyring answers, so this case is
  // skipped and not counted as a failure.
  if (!viaService) GTEST_SKIP() << "the keyring did not start on the test's bus";
  EXPECT_EQ(back, "bus-geheim-9");
  EXPECT_FALSE(fileLeft);
}

}  // namespace
