// "Benutzereinstellungen": the first start's question, which edits enable "Sichern",
// saving keeps both lists in the same order, refusals, deleting, the business box and
// closing, which makes the user current and answers the first start's question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "albums/UserAttribDlg.h"
#include "albums/UserMgr.h"
#include "document/User.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/albums/UserFoldersFixture.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

class UserAttribDlgTest : public kv::test::UserFoldersTest {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    UserFoldersTest::SetUp();
  }
  // Runs the dialog; `act` works on it while it shows and ends it.
  void Run(CUserAttribDlg& dialog, const std::function<void(CUserAttribDlg&)>& act) {
    kv::uitest::WhenModal([&] {
      act(dialog);
      if (::IsWindow(dialog.GetSafeHwnd())) dialog.EndDialog(kv::IDABORT);
    });
    dialog.DoModal();
  }
  static void Type(CUserAttribDlg& dialog, UINT id, const std::string& text) { dialog.SetDlgItemText(int(id), text); }
  static bool SaveOn(CUserAttribDlg& dialog) { return dialog.GetDlgItem(int(IDC_USER_SAVE))->IsWindowEnabled(); }
  static CComboBox* List(CUserAttribDlg& dialog) {
    return static_cast<CComboBox*>(dialog.GetDlgItem(int(IDC_USER_LIST)));
  }
  // Adds a user through the dialog as a user would: "Neu", the names and town, "Sichern".
  static void AddUser(CUserAttribDlg& dialog, const std::string& first, const std::string& last,
                      const std::string& town = "Bonn") {
    dialog.OnNew();
    Type(dialog, 1007, first);
    Type(dialog, 1008, last);
    Type(dialog, 1017, town);
    dialog.OnSave();
  }
  std::string Order(CUserMgr& users) const {
    std::string names;
    for (const CUser* user : *users.GetUsers()) names += user->GetFieldValueAt(1) + ";";
    return names;
  }
};

TEST_F(UserAttribDlgTest, AFirstStartAsksAndClosingMakesTheSavedUserCurrent) {
  CUserMgr users(&settings_);
  users.LoadSettings();
  ASSERT_FALSE(users.IsInitUserData());
  kv::MessageRecorder messages;
  CUserAttribDlg dialog(&users, nullptr);
  bool firstNameAlone = true, lastName = false;
  Run(dialog, [&](CUserAttribDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Benutzereinstellungen");
    EXPECT_EQ(d.GetCurrentIndex(), -1);
    EXPECT_TRUE(d.GetDlgItem(int(IDC_USER_OCCASION))->IsWindowVisible());
    Type(d, 1007, "Anna");
    firstNameAlone = SaveOn(d);
    Type(d, 1008, "Berg");
    lastName = SaveOn(d);
    Type(d, 1017, "Köln");
    d.OnSave();
    EXPECT_FALSE(SaveOn(d));
    EXPECT_EQ(List(d)->GetCount(), 1);
    EXPECT_EQ(List(d)->GetLBText(0), "Anna Berg// Köln");
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  ASSERT_FALSE(messages.Texts().empty());
  EXPECT_EQ(messages.Texts().front(),
            "Erfassen Sie bitte zunächst Ihre persönlichen Daten wie: Privatanschrift und Firmenanschrift.");
  EXPECT_FALSE(firstNameAlone) << "a first name alone does not enable Sichern";
  EXPECT_TRUE(lastName);
  ASSERT_NE(users.GetCurrentUser(), nullptr);
  EXPECT_EQ(users.GetCurrentUser()->GetFieldValueAt(6), "Köln");
  EXPECT_TRUE(users.IsInitUserData());
  // The next start reads the user back and does not ask.
  CUserMgr next(&settings_);
  next.LoadSettings();
  EXPECT_TRUE(next.IsInitUserData());
  ASSERT_TRUE(next.LoadUsers());
  ASSERT_EQ(next.GetUserCount(), 1);
  EXPECT_EQ(next.GetUserAt(0)->GetFieldValueAt(0), "Berg");
}

TEST_F(UserAttribDlgTest, BothListsKeepOneOrderAndRefusalsLoseNothing) {
  CUserMgr users(&settings_);
  kv::MessageRecorder messages;
  CUserAttribDlg dialog(&users, nullptr);
  Run(dialog, [&](CUserAttribDlg& d) {
    AddUser(d, "Carla", "Roth");
    AddUser(d, "Anna", "Berg");
    AddUser(d, "Emil", "Zorn");
    EXPECT_EQ(Order(users), "Anna;Carla;Emil;");
    // Renamed so that it sorts last: the user moves in both lists.
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    Type(d, 1007, "Zora");
    EXPECT_TRUE(SaveOn(d)) << "any field of a stored user enables Sichern";
    d.OnSave();
    EXPECT_EQ(Order(users), "Carla;Emil;Zora;");
    EXPECT_EQ(List(d)->GetLBText(2), "Zora Berg// Bonn");
    EXPECT_EQ(d.GetCurrentIndex(), 2);
    // A telephone number keeps the entry where it is, with a new user behind it.
    const CUser* before = users.GetUserAt(0);
    const int id = before->GetId();
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    Type(d, 1021, "0228 123");
    d.OnSave();
    EXPECT_EQ(Order(users), "Carla;Emil;Zora;");
    EXPECT_EQ(users.GetUserAt(0)->GetFieldValueAt(7), "0228 123");
    EXPECT_NE(users.GetUserAt(0)->GetId(), id);
    // An entry differing only in case is refused; nothing is lost.
    messages.Clear();
    AddUser(d, "CARLA", "ROTH", "BONN");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Dieser Anwender existiert bereits!"});
    EXPECT_EQ(Order(users), "Carla;Emil;Zora;");
    EXPECT_EQ(List(d)->GetCount(), 3);
    // Switching with edits asks; no drops them.
    List(d)->SetCurSel(1);
    d.OnSelChangeUser();
    Type(d, 1017, "Trier");
    messages.Clear();
    messages.QueueAnswer(kv::IDNO);
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Wollen sie speichern!"});
    EXPECT_EQ(users.GetUserAt(1)->GetFieldValueAt(6), "Bonn");
    EXPECT_EQ(d.m_fields[1], "Carla");
  });
}

// A home where nothing can be written (here: a plain file where the data folder should
// be, which stops root as well): "Sichern" tells at once that the users file could not be
// written, naming it, and only once; the program goes on with the user.
TEST_F(UserAttribDlgTest, AUsersFileThatCannotBeWrittenIsToldOnce) {
  kv::test::WriteFile(dir_ / "data", "no folder");
  const std::string file = (kv::UserDataFolder() / "users_2.dat").string();
  const std::string told = "Die Datei \"" + file +
                           "\" konnte nicht gespeichert werden. Der Ordner dafür fehlt und kann nicht angelegt "
                           "werden. Ihre Änderungen gelten nur, bis das Programm beendet wird.";
  CUserMgr users(&settings_);
  kv::MessageRecorder messages;
  for (const char* last : {"Berg", "Brandt"}) {
    CUserAttribDlg dialog(&users, nullptr);
    Run(dialog, [&](CUserAttribDlg& d) {
      messages.Clear();
      AddUser(d, "Anna", last);
      const bool first = std::string(last) == "Berg";
      EXPECT_EQ(messages.Texts(), first ? std::vector<std::string>{told} : std::vector<std::string>{}) << last;
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
      EXPECT_EQ(messages.Texts().size(), first ? 1u : 0u) << "closing writes again without a second word";
    });
  }
  EXPECT_FALSE(fs::exists(file));
  ASSERT_NE(users.GetCurrentUser(), nullptr);
  EXPECT_EQ(users.GetCurrentUser()->GetFieldValueAt(0), "Brandt");
  EXPECT_EQ(users.GetUserCount(), 2);
}

// What was typed is never dropped without a word: "Neu" asks for the edits of the shown
// user, and closing asks for a new entry that cannot be saved yet (no last name).
TEST_F(UserAttribDlgTest, NewAndCloseAskBeforeTypedDataIsLost) {
  CUserMgr users(&settings_);
  kv::MessageRecorder messages;
  CUserAttribDlg dialog(&users, nullptr);
  auto click = [](CUserAttribDlg& d, UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); };
  bool stayed = false;
  Run(dialog, [&](CUserAttribDlg& d) {
    AddUser(d, "Anna", "Berg");
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    Type(d, 1017, "Trier");
    messages.Clear();
    messages.QueueAnswer(kv::IDYES);
    click(d, IDC_USER_NEW);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Wollen sie speichern!"});
    EXPECT_EQ(users.GetUserAt(0)->GetFieldValueAt(6), "Trier");
    EXPECT_FALSE(SaveOn(d)) << "the new entry holds nothing to store";

    // A profession alone cannot be stored: "Neu" asks first, and No keeps it.
    Type(d, 1011, "Schreiner");
    messages.Clear();
    messages.QueueAnswer(kv::IDNO);
    click(d, IDC_USER_NEW);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("noch nicht gesichert"), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(d.GetDlgItemText(1011), "Schreiner") << "\"Neu\" emptied typed data without asking";
    // Yes begins the new entry without it.
    messages.QueueAnswer(kv::IDYES);
    click(d, IDC_USER_NEW);
    EXPECT_EQ(d.GetDlgItemText(1011), "");

    // A first name alone cannot be stored: closing asks, and No keeps the dialog open.
    Type(d, 1007, "Carla");
    messages.Clear();
    messages.QueueAnswer(kv::IDNO);
    click(d, IDOK);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("noch nicht gesichert"), std::string::npos) << messages.Texts()[0];
    stayed = ::IsWindow(d.GetSafeHwnd()) && d.GetDlgItemText(1007) == "Carla";
    // Yes closes without it.
    messages.QueueAnswer(kv::IDYES);
    click(d, IDOK);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(users.GetUserCount(), 1);
}

TEST_F(UserAttribDlgTest, TheBusinessBoxFollowsTheValuesAndDeletingTheLastLeavesANewEntry) {
  CUserMgr users(&settings_);
  kv::MessageRecorder messages;
  CUserAttribDlg dialog(&users, nullptr);
  Run(dialog, [&](CUserAttribDlg& d) {
    AddUser(d, "Anna", "Berg");
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    EXPECT_EQ(d.IsDlgButtonChecked(int(IDC_USER_BUSINESS)), UINT(BST_UNCHECKED));
    EXPECT_FALSE(d.GetDlgItem(1036)->IsWindowEnabled());
    // The post box alone does not count; the business town does.
    d.CheckDlgButton(int(IDC_USER_BUSINESS), BST_CHECKED);
    d.OnBusinessAddress();
    EXPECT_TRUE(d.GetDlgItem(1036)->IsWindowEnabled());
    Type(d, 1058, "Postfach 1");
    d.OnSave();
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    EXPECT_EQ(d.IsDlgButtonChecked(int(IDC_USER_BUSINESS)), UINT(BST_UNCHECKED));
    d.CheckDlgButton(int(IDC_USER_BUSINESS), BST_CHECKED);
    d.OnBusinessAddress();
    Type(d, 1041, "Bonn");
    d.OnSave();
    List(d)->SetCurSel(0);
    d.OnSelChangeUser();
    EXPECT_EQ(d.IsDlgButtonChecked(int(IDC_USER_BUSINESS)), UINT(BST_CHECKED));

    d.OnDelete();
    EXPECT_EQ(users.GetUserCount(), 0);
    EXPECT_TRUE(d.IsNewEntry());
    EXPECT_EQ(d.GetCurrentIndex(), -1);
    // Escape without a chosen user asks for the data and stays open.
    messages.Clear();
    d.OnCancel();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie zuerst Ihre Daten ein"});
    EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible());
  });
}

}  // namespace
