// The mail settings dialog: what it reads and writes, the login fields that follow the
// check box, a login without password refused, the password kept out of the profile.
#include <gtest/gtest.h>

#include <cstdlib>

#include "output/mail/MailMgr.h"
#include "output/mail/MailSettingsDlg.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/secret/SecretStore.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace kv::uitest;

// Drives the modal settings dialog with mouse clicks and compares its fields with the profile and
// the secret store. DoModal blocks, so each test step is handed to WhenModal beforehand and runs
// while the dialog is open; the stored values are checked after it closes. ClickItem clicks the
// middle of a control or, with atLeft, six pixels from its left edge, which hits the box of a
// check box and not its label.
void ClickItem(CDialog& dialog, UINT id, bool atLeft = false) {
  CWnd* item = dialog.GetDlgItem(int(id));
  ASSERT_NE(item, nullptr) << id;
  CRect rect;
  item->GetClientRect(&rect);
  Click(item, atLeft ? CPoint(6, rect.Height() / 2) : rect.CenterPoint());
}

TEST(MailSettingsDlg, ReadsWritesAndRefusesALoginWithoutPassword) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  store.WriteProfileString("Settings", "SMTPServer", "mail.example.org:587");
  store.WriteProfileString("Settings", "MailSender", "ich@example.org");
  // Neither 0 nor 1: the dialog has to show this as unchecked, with account and password disabled.
  store.WriteProfileInt("Settings", "SMTPAuth", 2);
  // Without a help file the help button shows a message, the first of the two boxes counted below.
  store.WriteProfileString("Settings", "EmailHelpFile", "");
  kv::ClearSecret(CMailMgr::kPasswordSecret);
  kv::MessageRecorder boxes;

  WhenModal([&] {
    auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "E-Mail-Einstellungen");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_MAIL_SERVER), "mail.example.org:587");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_MAIL_SENDER), "ich@example.org");
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_MAIL_AUTH), UINT(BST_UNCHECKED));
    EXPECT_FALSE(dialog->GetDlgItem(IDC_MAIL_ACCOUNT)->IsWindowEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(IDC_MAIL_PASSWORD)->IsWindowEnabled());
    ClickItem(*dialog, IDC_MAIL_HELP);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Datei nicht gefunden!"});

    ClickItem(*dialog, IDC_MAIL_AUTH, true);
    EXPECT_TRUE(dialog->GetDlgItem(IDC_MAIL_PASSWORD)->IsWindowEnabled());
    dialog->SetDlgItemText(IDC_MAIL_ACCOUNT, "kunde");
    ClickItem(*dialog, IDOK);
    // The second box is the refusal: the login is checked but has no password. The dialog must
    // still be open afterwards, so that the password can be added and OK clicked again.
    EXPECT_EQ(boxes.Messages().size(), 2u);
    ASSERT_NE(CWnd::GetActiveWindow(), nullptr);
    dialog->SetDlgItemText(IDC_MAIL_PASSWORD, "dlg-geheim-5");
    ClickItem(*dialog, IDOK);
  });
  CMailSettingsDlg dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(store.GetProfileInt("Settings", "SMTPAuth", -1), 1);
  EXPECT_EQ(store.GetProfileString("Settings", "SMTPAuthAccountName"), "kunde");
  EXPECT_EQ(kv::LoadSecret(CMailMgr::kPasswordSecret).value_or(""), "dlg-geheim-5");
  // The password goes to the secret store; the settings file must not contain it anywhere.
  EXPECT_EQ(kv::test::ReadFile(store.File()).find("dlg-geheim-5"), std::string::npos);

  // Unchecked, OK writes 0; the manager reads what the dialog wrote.
  WhenModal([&] {
    auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    // The second dialog starts from what the first one saved, so the click below switches the
    // login off.
    EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_MAIL_AUTH), UINT(BST_CHECKED));
    ClickItem(*dialog, IDC_MAIL_AUTH, true);
    ClickItem(*dialog, IDOK);
  });
  CMailSettingsDlg again;
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(store.GetProfileInt("Settings", "SMTPAuth", -1), 0);
  CMailMgr mgr;
  mgr.LoadSettings();
  EXPECT_FALSE(mgr.GetAuthenticate());
  EXPECT_EQ(mgr.GetSmtpServer(), "mail.example.org:587");
  // The secret outlives this test, so it is removed here; there is no fixture that would do it.
  kv::ClearSecret(CMailMgr::kPasswordSecret);
}

}  // namespace
