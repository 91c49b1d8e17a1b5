#include "output/mail/MailMgr.h"

#include <algorithm>

#include "output/mail/MailMessage.h"
#include "output/mail/MailTexts.h"
#include "platform/MessageBox.h"
#include "platform/secret/SecretStore.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"

CMailMgr* g_pMailMgr = nullptr;

namespace {


void Report(CSMTP::ProgressCallback callback, void* context1, void* context2, unsigned textId) {
  if (callback) callback(context1, context2, kv::LoadString(textId));
}

}  // namespace

CMailMgr::CMailMgr() { g_pMailMgr = this; }

CMailMgr::~CMailMgr() {
  std::fill(m_password.begin(), m_password.end(), '\0');
  if (g_pMailMgr == this) g_pMailMgr = nullptr;
}

bool CMailMgr::LoadSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  m_server = store.GetProfileString(CMailMgr::kSection, "SMTPServer");
  m_sender = store.GetProfileString(CMailMgr::kSection, "MailSender");
  m_authenticate = store.GetProfileInt(CMailMgr::kSection, "SMTPAuth", 0) == 1;
  m_account = store.GetProfileString(CMailMgr::kSection, "SMTPAuthAccountName");
  m_helpFile = store.GetProfileString(CMailMgr::kSection, "EmailHelpFile");
  // A password of older settings stands in the profile in the clear: it moves to the
  // secret store and leaves the profile.
  const std::string plain = store.GetProfileString(CMailMgr::kSection, "SMTPAuthPassword");
  if (!plain.empty() && kv::StoreSecret(kPasswordSecret, plain))
    store.DeleteValue(store.ProfileKey(CMailMgr::kSection), "SMTPAuthPassword");
  // The password itself is asked of the secret store only when a mail goes out, so the
  // start of the program never waits for the desktop's keyring.
  std::fill(m_password.begin(), m_password.end(), '\0');
  m_password.clear();
  m_passwordLoaded = false;
  return true;
}

bool CMailMgr::SaveSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  bool ok = store.WriteProfileString(CMailMgr::kSection, "SMTPServer", m_server);
  ok = store.WriteProfileString(CMailMgr::kSection, "MailSender", m_sender) && ok;
  ok = store.WriteProfileInt(CMailMgr::kSection, "SMTPAuth", m_authenticate ? 1 : 0) && ok;
  ok = store.WriteProfileString(CMailMgr::kSection, "SMTPAuthAccountName", m_account) && ok;
  if (m_passwordLoaded)
    ok = (m_password.empty() ? kv::ClearSecret(kPasswordSecret) : kv::StoreSecret(kPasswordSecret, m_password)) && ok;
  return ok;
}

void CMailMgr::SetAuthentication(bool on, const std::string& account, const std::string& password) {
  m_authenticate = on;
  m_account = account;
  std::fill(m_password.begin(), m_password.end(), '\0');
  m_password = password;
  m_passwordLoaded = true;
}

bool CMailMgr::SendMail(CMailMessage* message, CSMTP::ProgressCallback callback, void* context1, void* context2) {
  if (!message) return true;
  message->Sender = m_sender;
  if (m_authenticate && !m_passwordLoaded) {
    m_password = kv::LoadSecret(kPasswordSecret).value_or(std::string());
    m_passwordLoaded = true;
  }
  CSMTP smtp(m_server, 25);
  smtp.SetServerProperties(m_server.c_str(), m_authenticate, m_account, m_password, 25);
  smtp.SetTimeout(m_timeoutSeconds);
  Report(callback, context1, context2, kStrMailConnecting);
  if (!smtp.Connect()) {
    kv::ShowMessage(smtp.GetErrorText());
    return false;
  }
  Report(callback, context1, context2, kStrMailConnected);
  if (!smtp.SendMessage(*message, m_progressSteps, callback, context1, context2)) {
    kv::ShowMessage(smtp.GetErrorText());
    smtp.Disconnect();
    return false;
  }
  Report(callback, context1, context2, kStrMailSent);
  smtp.Disconnect();
  Report(callback, context1, context2, kStrMailDisconnecting);
  Report(callback, context1, context2, kStrMailDone);
  return true;
}
