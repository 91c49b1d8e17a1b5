/*
 * Holds the outgoing-mail settings and sends one message per SMTP connection, either on the
 * calling thread or on a worker behind a progress window. Both public send methods load the
 * password first and then go through Transmit, which reports its stages by callback and hands a
 * failure text back instead of showing it. On the worker route the stage texts pass through a
 * mutex-guarded queue that the window's tick empties, so the caller's callback never runs on the
 * worker.
 */
#include "output/mail/MailMgr.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "output/mail/MailMessage.h"
#include "output/mail/MailTexts.h"
#include "platform/MessageBox.h"
#include "platform/secret/SecretStore.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/UiThread.h"
#include "ui/WorkerProgressDlg.h"

CMailMgr* g_pMailMgr = nullptr;

namespace {


// Without a callback the text is not even loaded, so callers may pass null to send silently.
void Report(CSMTP::ProgressCallback callback, void* context1, void* context2, unsigned textId) {
  if (callback) callback(context1, context2, kv::LoadString(textId));
}

// The news of a send on the worker (status lines, and empty texts for finished pieces),
// handed to the user-interface thread in their order.
class ProgressQueue {
 public:
  // Static to fit CSMTP::ProgressCallback: the queue arrives as the first context, and the second
  // is unused.
  static void Add(void* queue, void*, const std::string& text) {
    auto* self = static_cast<ProgressQueue*>(queue);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->texts_.push_back(text);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swaps the whole batch out and leaves an empty list, so no text is delivered twice and the
    // lock is free again before the receiver works on the texts.
    return std::exchange(texts_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

}  // namespace

CMailMgr::CMailMgr() { g_pMailMgr = this; }

CMailMgr::~CMailMgr() {
  std::fill(m_password.begin(), m_password.end(), '\0');
  // Cleared only while it still points here, so a manager registered later keeps its place.
  if (g_pMailMgr == this) g_pMailMgr = nullptr;
}

bool CMailMgr::LoadSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  m_server = store.GetProfileString(CMailMgr::kSection, "SMTPServer");
  m_sender = store.GetProfileString(CMailMgr::kSection, "MailSender");
  // Only the value 1 turns authentication on; a missing entry reads as 0, which is off.
  m_authenticate = store.GetProfileInt(CMailMgr::kSection, "SMTPAuth", 0) == 1;
  m_account = store.GetProfileString(CMailMgr::kSection, "SMTPAuthAccountName");
  m_helpFile = store.GetProfileString(CMailMgr::kSection, "EmailHelpFile");
  // A password of older settings stands in the profile in the clear: it moves to the
  // secret store and leaves the profile.
  const std::string plain = store.GetProfileString(CMailMgr::kSection, "SMTPAuthPassword");
  // The profile entry goes only after the secret store has accepted the password; if storing fails
  // it stays, and the next load tries again.
  if (!plain.empty() && kv::StoreSecret(kPasswordSecret, plain))
    store.DeleteValue(store.ProfileKey(CMailMgr::kSection), "SMTPAuthPassword");
  // The password itself is asked of the secret store only when a mail goes out, so the
  // start of the program never waits for the desktop's keyring.
  std::fill(m_password.begin(), m_password.end(), '\0');
  m_password.clear();
  // Makes LoadPassword ask the store again, and keeps SaveSettings from taking the empty
  // m_password for a wish to clear the secret.
  m_passwordLoaded = false;
  return true;
}

bool CMailMgr::SaveSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  bool ok = store.WriteProfileString(CMailMgr::kSection, "SMTPServer", m_server);
  // The write stands before "&& ok" here and below, so a failed entry does not stop the later ones
  // from being written.
  ok = store.WriteProfileString(CMailMgr::kSection, "MailSender", m_sender) && ok;
  ok = store.WriteProfileInt(CMailMgr::kSection, "SMTPAuth", m_authenticate ? 1 : 0) && ok;
  ok = store.WriteProfileString(CMailMgr::kSection, "SMTPAuthAccountName", m_account) && ok;
  // A password neither loaded nor set leaves the stored secret untouched. Once it is loaded or
  // set, an empty one clears the secret.
  if (m_passwordLoaded)
    ok = (m_password.empty() ? kv::ClearSecret(kPasswordSecret) : kv::StoreSecret(kPasswordSecret, m_password)) && ok;
  return ok;
}

void CMailMgr::SetAuthentication(bool on, const std::string& account, const std::string& password) {
  m_authenticate = on;
  m_account = account;
  std::fill(m_password.begin(), m_password.end(), '\0');
  m_password = password;
  // Counts as loaded, so LoadPassword will not replace the new password by the stored one. The
  // store itself changes only in SaveSettings.
  m_passwordLoaded = true;
}

void CMailMgr::LoadPassword() {
  if (!m_authenticate || m_passwordLoaded) return;
  // A secret that cannot be read becomes an empty password and still counts as loaded, so the
  // store is not asked again for each mail.
  m_password = kv::LoadSecret(kPasswordSecret).value_or(std::string());
  m_passwordLoaded = true;
}

// Passes m_password on as it stands, so LoadPassword must have run before.
bool CMailMgr::Transmit(CMailMessage& message, CSMTP::ProgressCallback callback, void* context1, void* context2,
                        const std::atomic<bool>* cancel, std::string& error) const {
  // The configured sender replaces whatever the caller put into the message.
  message.Sender = m_sender;
  CSMTP smtp(m_server, 25);
  smtp.SetServerProperties(m_server.c_str(), m_authenticate, m_account, m_password, 25);
  smtp.SetTimeout(m_timeoutSeconds);
  smtp.SetCancelFlag(cancel);
  Report(callback, context1, context2, kStrMailConnecting);
  if (!smtp.Connect()) {
    error = smtp.GetErrorText();
    return false;
  }
  Report(callback, context1, context2, kStrMailConnected);
  if (!smtp.SendMessage(message, m_progressSteps, callback, context1, context2)) {
    // Copied before Disconnect, so that closing the connection cannot alter the reason reported.
    error = smtp.GetErrorText();
    smtp.Disconnect();
    return false;
  }
  Report(callback, context1, context2, kStrMailSent);
  smtp.Disconnect();
  Report(callback, context1, context2, kStrMailDisconnecting);
  Report(callback, context1, context2, kStrMailDone);
  return true;
}

bool CMailMgr::SendMail(CMailMessage* message, CSMTP::ProgressCallback callback, void* context1, void* context2) {
  if (!message) return true;
  LoadPassword();
  std::string error;
  // No cancel flag here: the calling thread is held until the transfer ends or fails.
  if (Transmit(*message, callback, context1, context2, nullptr, error)) return true;
  kv::ShowMessage(error);
  return false;
}

bool CMailMgr::SendMailWithProgress(CMailMessage* message, CWnd* parent, CSMTP::ProgressCallback callback,
                                    void* context1, void* context2, const Preparation& prepare) {
  if (!message) return true;
  // Done before the worker starts, because Transmit is const and only reads the password.
  LoadPassword();
  // Static because the template, itself static, is built from a pointer into this string.
  static const std::string caption = kv::LoadString(kStrMailSheetCaption);
  static const DialogTemplate kSendingTemplate = WorkerProgressTemplate(caption.c_str(), kTextMailSendingNow);
  // The worker writes these through references; they are declared before the window object and so
  // outlive it.
  bool sent = false;
  std::string error;
  ProgressQueue news;
  CWorkerProgressDlg progress(&kSendingTemplate, parent, [&](const std::atomic<bool>& cancel) {
    sent = Transmit(*message, &ProgressQueue::Add, &news, nullptr, &cancel, error);
  });
  bool preparationFailed = false;
  if (prepare)
    progress.SetPreparation([&](const std::atomic<bool>& cancel) {
      const Status status = [&progress](const std::string& text) {
        // Painted now: the preparation holds this thread until it ends.
        progress.SetDlgItemText(CWorkerProgressDlg::kStatusLine, text);
        kv::PaintOnScreenNow(progress.GetSafeHwnd());
      };
      // A preparation that stops because of a cancel is not counted as failed, so the code after
      // DoModal goes on to the message box instead of returning silently.
      preparationFailed = !prepare(cancel, status) && !cancel;
      return !preparationFailed;
    });
  progress.SetTick([&] {
    for (const std::string& text : news.Take()) {
      if (callback) callback(context1, context2, text);
      // An empty text marks a finished piece: the callback hears of it, but the status line keeps
      // the last stage.
      if (!text.empty()) progress.SetDlgItemText(CWorkerProgressDlg::kStatusLine, text);
    }
  });
  const intptr_t result = progress.DoModal();
  // A mail that went out before "Abbrechen" took hold counts as sent.
  if (sent) return true;
  if (preparationFailed) return false;
  kv::ShowMessage(result == IDCANCEL ? std::string(kTextMailCancelled) : error);
  return false;
}
