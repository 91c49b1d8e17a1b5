#pragma once
// Sends prepared mail messages to an SMTP server (libcurl, one connection per client).
// Connect greets the server (EHLO), switches to TLS when the server offers STARTTLS (port
// 465: TLS from the start) and logs in with AUTH LOGIN when asked; a password goes only
// over TLS or to this machine. Every wait for the server has a time-out. Failures leave a
// text for the user in GetErrorText: the server's reply code with the text of the step
// that failed ("550:SMTP server error"), or a German message (a mail the server refused
// after taking it is told with the server's reason).
#include <atomic>
#include <string>

class CMailMessage;

class CSMTP {
 public:
  // An empty text: one more piece of the body went out; any other text is a status line.
  using ProgressCallback = void (*)(void* context1, void* context2, const std::string& text);

  // `server` may carry a port ("host:587"), which then holds over `port`.
  explicit CSMTP(const std::string& server, int port = 25);
  virtual ~CSMTP();
  CSMTP(const CSMTP&) = delete;
  CSMTP& operator=(const CSMTP&) = delete;

  // Nothing happens for a null server.
  void SetServerProperties(const char* server, bool authenticate, const std::string& account,
                           const std::string& password, int port);
  bool Connect();
  // Says goodbye (QUIT) and closes the connection; true when it was closed.
  bool Disconnect();
  bool SendMessage(CMailMessage& message, int steps, ProgressCallback callback, void* context1, void* context2);

  std::string GetErrorText() const { return m_error; }
  std::string GetServerHostName() const { return m_server; }
  int GetPort() const { return m_port; }
  bool IsConnected() const { return m_connected; }
  // Seconds for connecting and for each reply of the server (30 unless set).
  void SetTimeout(int seconds) { m_timeoutSeconds = seconds > 0 ? seconds : 30; }
  // Once the flag is set, the step under way ends within a second or so and closes the
  // connection (null: nothing cancels). Set before Connect; the flag outlives the client.
  void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

  // The step texts of the reply codes.
  static constexpr const char* kReplyOk = "SMTP server error";
  static constexpr const char* kReplyGreeting = "SMTP server not available";
  static constexpr const char* kReplyStartData = "SMTP server not ready for data";
  static constexpr const char* kReplyClosing = "SMTP server didn't terminate session";
  static constexpr const char* kReplyAuthContinue = "SMTP: Error to authentication";
  static constexpr const char* kReplyAuthAccepted = "SMTP: account name or password is incorrect";

  // The server's last reply, as far as it was read.
  struct ServerReply {
    std::string text;  // without the code
    bool complete = true;
  };

 protected:
  virtual bool FormatMailMessage(CMailMessage& message);
  virtual bool TransmitMessage(CMailMessage& message, int steps, ProgressCallback callback, void* context1,
                               void* context2);

 private:
  // Host and port of the server text; false for a name that is no host name or address.
  bool ServerAddress(std::string& host, int& port) const;
  void SetCommonOptions(const std::string& host, int port);
  // The transfer set up on the handle; a cancel cuts the connection.
  int Perform();
  void Close();

  std::string m_error = "OK";
  bool m_connected = false;
  int m_port;
  std::string m_server;
  bool m_authenticate = false;
  std::string m_account;
  std::string m_password;
  int m_timeoutSeconds = 30;
  const std::atomic<bool>* m_cancel = nullptr;
  std::atomic<int> m_socket{-1};  // the connection's socket while libcurl holds it
  void* m_curl = nullptr;
  ServerReply m_reply;
};
