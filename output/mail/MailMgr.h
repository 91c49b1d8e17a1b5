#pragma once
// The user's outgoing-mail settings and the sending of one prepared message through a
// fresh SMTP connection, with a status text for each stage. The settings live in the
// profile section "Settings"; the SMTP password lives in the user's secret store (a
// plain password found in the profile moves there when the settings are loaded).
#include <atomic>
#include <functional>
#include <string>

#include "output/mail/SMTP.h"

class CMailMessage;
class CWnd;

class CMailMgr {
 public:
  static constexpr const char* kPasswordSecret = "smtp-password";
  static constexpr const char* kSection = "Settings";

  // Registers the object as g_pMailMgr.
  CMailMgr();
  ~CMailMgr();
  CMailMgr(const CMailMgr&) = delete;
  CMailMgr& operator=(const CMailMgr&) = delete;

  bool LoadSettings();
  bool SaveSettings();
  // Sends `message` (null: nothing to do, true); failures show the reason in a message box.
  bool SendMail(CMailMessage* message, CSMTP::ProgressCallback callback, void* context1, void* context2);
  // The same on a worker, behind a progress window over `parent` whose "Abbrechen" closes
  // the connection; the windows go on painting meanwhile, and the callback hears of the
  // stages on this thread. A cancel is told like a failure. `prepare`, when given, runs
  // first on this thread behind the same window (making what the message carries); it
  // tells the window's status line what it does through `status`, and a preparation that
  // answers false (having told the user why) sends nothing.
  using Status = std::function<void(const std::string& text)>;
  using Preparation = std::function<bool(const std::atomic<bool>& cancel, const Status& status)>;
  bool SendMailWithProgress(CMailMessage* message, CWnd* parent, CSMTP::ProgressCallback callback, void* context1,
                            void* context2, const Preparation& prepare = {});

  int GetProgressSteps() const { return m_progressSteps; }
  const std::string& GetHelpFile() const { return m_helpFile; }
  const std::string& GetSmtpServer() const { return m_server; }
  void SetSmtpServer(const std::string& server) { m_server = server; }
  const std::string& GetMailSender() const { return m_sender; }
  void SetMailSender(const std::string& sender) { m_sender = sender; }
  bool GetAuthenticate() const { return m_authenticate; }
  void SetAuthentication(bool on, const std::string& account, const std::string& password);
  const std::string& GetAccount() const { return m_account; }
  // Seconds for each answer of the server (tests shorten it).
  void SetTimeout(int seconds) { m_timeoutSeconds = seconds; }

 private:
  // The password comes from the secret store once, on the calling thread.
  void LoadPassword();
  // The connection and the send; false with the reason in `error`, never a message box.
  bool Transmit(CMailMessage& message, CSMTP::ProgressCallback callback, void* context1, void* context2,
                const std::atomic<bool>* cancel, std::string& error) const;

  int m_progressSteps = 20;
  std::string m_server;
  std::string m_sender;
  std::string m_account;
  std::string m_password;
  bool m_passwordLoaded = false;  // read from the secret store, or set
  bool m_authenticate = false;
  std::string m_helpFile;
  int m_timeoutSeconds = 30;
};

extern CMailMgr* g_pMailMgr;
