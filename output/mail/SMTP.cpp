/*
 * Sends mail over SMTP through libcurl, on one handle that lives from Connect to Close. Connect
 * opens the session and logs in without sending mail; SendMessage then composes a message and
 * uploads it over the same handle, so it needs a successful Connect first. Both run their transfer
 * through Perform, which adds a watching thread when a cancel flag is set. Callbacks feed the
 * upload, report progress and keep the server's last reply, from which failures get their wording
 * in m_error.
 */
#include "output/mail/SMTP.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/CurlLibrary.h"
#include "output/mail/MailMessage.h"
#include "output/mail/MailTexts.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

// Gives the numbers from MailTexts.h their wording; the registrar below makes them available to
// kv::LoadString during static initialisation.
const kv::StringEntry kMailTexts[] = {
    {kStrMailSheetCaption, "E-Mail versenden"},
    {kStrMailToEmpty, "Feld \"An\" ist leer"},
    {kStrMailSent, "Die E-Mail wurde erfolgreich versandt!"},
    {kStrMailConnecting, "Die Verbindung zum Mail-Server wird aufgebaut..."},
    {kStrMailConnected, "Sie sind nun mit dem Mail-Server verbunden!"},
    {kStrMailDisconnecting, "Die Verbindung zum Mail-Server wird getrennt..."},
    {kStrMailDone, "Fertig"},
    {kStrMailSending, "Die E-Mail wird gesendet..."},
    {kStrMailServerUnreachable, "Verbindung zum Mail-Server konnte nicht hergestellt werden."},
    {kStrMailServerMute, "Der Mailserver antwortet nicht"},
    {kStrMailEmptyDocument, "Das Dokument ist leer.  Soll die Mail trotzdem versandt werden?"},
};

const kv::StringRegistrar kMailTextRegistrar(kMailTexts);

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }

// Claims all bytes as consumed; a smaller count would make libcurl end the transfer with a write
// error.
size_t DiscardReply(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl asks this now and then while data flows; non-zero ends the transfer.
int CancelWhenAsked(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// The connection's socket is noted, so that a cancel can cut it while libcurl waits for
// the server, which it does without asking the callback above.
curl_socket_t OpenNotedSocket(void* noted, curlsocktype, curl_sockaddr* address) {
  // A failed call stores -1, which the watch in Perform passes over and libcurl takes as a failed
  // socket.
  const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
  static_cast<std::atomic<int>*>(noted)->store(fd);
  return fd;
}

int CloseNotedSocket(void* noted, curl_socket_t fd) {
  static_cast<std::atomic<int>*>(noted)->compare_exchange_strong(fd, -1);
  return ::close(fd);
}

// Characters such as '/', '@' and ':' are refused because the text is pasted into the URL in
// SetCommonOptions. This machine's own name is held to the same rule as the server's.
bool IsHostText(const std::string& host) {
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// A reverse path or recipient that cannot end the command line or add another one.
bool IsSafeAddress(const std::string& address) {
  // The explicit length of 7 keeps the NUL in the set; without it the string would end before that
  // character.
  return !address.empty() && address.find_first_of(std::string(" \t\r\n<>\0", 7)) == std::string::npos;
}

std::string CodeText(long code, const char* row) { return std::to_string(code) + ":" + row; }

// The header in one piece, then the body in `steps` pieces; the callback hears of every
// body piece handed to libcurl, which doubles the leading dots of lines itself.
struct Upload {
  // Header and body in a row; `position` and the piece ends are offsets into this text.
  std::string data;
  size_t headerSize = 0;
  // Ascending, and the last one equals the size of `data`; ReadUpload relies on this.
  std::vector<size_t> pieceEnds;
  size_t position = 0;
  // Counts the pieces already reported, and so is the index of the piece being sent.
  size_t reported = 0;
  CSMTP::ProgressCallback callback = nullptr;
  void* context1 = nullptr;
  void* context2 = nullptr;
  bool started = false;

  void ReportFinishedPieces() {
    // A loop, because several ends can coincide: a body of 3 bytes in 5 steps has four ends right
    // behind the header, and they are reported together. The callback thus hears once for each
    // step, however short the body is.
    while (position >= headerSize && reported < pieceEnds.size() && position >= pieceEnds[reported]) {
      ++reported;
      if (callback) callback(context1, context2, std::string());
    }
  }
};

// Hands libcurl the next stretch of text, never across the end of the header or of a piece, so
// that progress is reported at the exact borders. Returning 0 means the end of the mail.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  Upload& up = *static_cast<Upload*>(user);
  up.started = true;
  // Needed when the header is empty and the first ends lie at 0: left unreported, they would give
  // a stretch of 0 bytes, which libcurl takes for the end.
  up.ReportFinishedPieces();
  if (up.position >= up.data.size()) return 0;
  // With a header of 100 bytes, a body of 1000 and 4 steps, the borders are 100, 350, 600, 850 and
  // 1100. The index stays in range, since the last end is not reported before all data has gone.
  const size_t limit = up.position < up.headerSize ? up.headerSize : up.pieceEnds[up.reported];
  const size_t n = std::min(size * count, limit - up.position);
  up.data.copy(buffer, n, up.position);
  up.position += n;
  up.ReportFinishedPieces();
  return n;
}

// The server's replies as libcurl reads them: the last complete reply is kept (its lines
// joined, without codes, control characters and bytes beyond ASCII, cut to a few hundred
// characters), so that a refusal can be told with the server's own reason.
int KeepServerReply(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // libcurl also passes its own remarks and outgoing data here; only the lines received from the
  // server matter.
  if (type != CURLINFO_HEADER_IN || !data || !user) return 0;
  auto& reply = *static_cast<CSMTP::ServerReply*>(user);
  std::string_view line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // The text of a finished reply stays readable until the next reply begins, so it is still there
  // after the transfer has ended.
  if (reply.complete) reply.text.clear();
  // "552-first line", ..., "552 last line"
  reply.complete = line.size() < 4 || line[3] != '-';
  // Skips the three-digit code and its separator: "552-Too" followed by "552 big" leaves "Too
  // big".
  std::string_view text = line.size() > 4 ? line.substr(4) : std::string_view();
  constexpr size_t kMaxReplyText = 300;
  if (!reply.text.empty() && !text.empty()) reply.text += ' ';
  for (char c : text) {
    if (reply.text.size() >= kMaxReplyText) break;
    if (c >= 0x20 && c < 0x7F) reply.text += c;  // the protocol is ASCII
  }
  return 0;
}

}  // namespace

CSMTP::CSMTP(const std::string& server, int port) : m_port(port), m_server(server) {}

CSMTP::~CSMTP() {
  Disconnect();
  std::fill(m_password.begin(), m_password.end(), '\0');
}

// Without a server the call changes nothing, not even the login. New values reach libcurl with the
// next Connect, because that is where the options are set; an open session goes on with the old
// ones.
void CSMTP::SetServerProperties(const char* server, bool authenticate, const std::string& account,
                                const std::string& password, int port) {
  if (!server) return;
  m_server = server;
  m_authenticate = authenticate;
  m_account = account;
  std::fill(m_password.begin(), m_password.end(), '\0');
  m_password = password;
  m_port = port;
}

// Splits the server setting into host and port; a port in the text wins over m_port.
// "mail.example.org:587" gives port 587, while without a suffix m_port applies, or 25 when that is
// not positive.
bool CSMTP::ServerAddress(std::string& host, int& port) const {
  host = m_server;
  port = m_port > 0 ? m_port : 25;
  if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    const std::string digits = host.substr(colon + 1);
    // Five digits at most keep stoi from overflowing; a number like 99999 still gets through here
    // and fails the range check below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    port = std::stoi(digits);
    host.resize(colon);
    if (port <= 0 || port > 65535) return false;
  }
  return IsHostText(host);
}

// Sets what Connect and the later upload have in common. libcurl copies the strings, but keeps the
// pointers to m_reply, m_cancel and m_socket, so these must outlive the handle.
void CSMTP::SetCommonOptions(const std::string& host, int port) {
  CURL* h = Easy(m_curl);
  char name[80] = {};
  // The buffer is zeroed and one byte is held back, so the name is terminated even when cut. A
  // name unfit for the URL is replaced by "localhost".
  if (::gethostname(name, sizeof name - 1) != 0 || !IsHostText(name)) std::snprintf(name, sizeof name, "localhost");
  // Port 465 speaks TLS from the first byte; on other ports the session starts plain and can
  // change over with STARTTLS. The path of the URL is the name libcurl gives in its greeting to
  // the server.
  const std::string url = std::string(port == 465 ? "smtps://" : "smtp://") + host + ":" + std::to_string(port) +
                          "/" + name;
  kv::Curl()->easy_setopt(h, CURLOPT_URL, url.c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  kv::Curl()->easy_setopt(h, CURLOPT_DEBUGFUNCTION, KeepServerReply);
  kv::Curl()->easy_setopt(h, CURLOPT_DEBUGDATA, &m_reply);
  // Without verbose mode libcurl does not call the debug function, and no reply would be kept.
  kv::Curl()->easy_setopt(h, CURLOPT_VERBOSE, 1L);
  // Keeps libcurl from using signals for its timeouts, which do not go well with several threads.
  kv::Curl()->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeoutSeconds));
  kv::Curl()->easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_timeoutSeconds));
  // Together with the next setting but one this ends a transfer that stays below one byte a second
  // for the whole timeout.
  kv::Curl()->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeoutSeconds));
  kv::Curl()->easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardReply);
  if (m_cancel) {
    kv::Curl()->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CancelWhenAsked);
    kv::Curl()->easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_cancel));
    // The progress callback is switched off by default, and this turns it on.
    kv::Curl()->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    kv::Curl()->easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OpenNotedSocket);
    kv::Curl()->easy_setopt(h, CURLOPT_OPENSOCKETDATA, &m_socket);
    kv::Curl()->easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, CloseNotedSocket);
    kv::Curl()->easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &m_socket);
  }
  // Peers are checked against the system's trust store, or the bundle SSL_CERT_FILE names.
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) kv::Curl()->easy_setopt(h, CURLOPT_CAINFO, bundle);
  // A password goes only over TLS, or to a server on this machine.
  const bool needTls = m_authenticate && !IsLoopback(host);
  // ALL makes the transfer fail when the server offers no TLS, which Connect reports with
  // kTextMailNoTls; TRY goes on without encryption.
  kv::Curl()->easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(needTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  if (m_authenticate) {
    kv::Curl()->easy_setopt(h, CURLOPT_USERNAME, m_account.c_str());
    kv::Curl()->easy_setopt(h, CURLOPT_PASSWORD, m_password.c_str());
    kv::Curl()->easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
}

// Opens the session and logs in. The checks that need no network come first, and a failure after
// the handle exists ends in Close, so a handle remains only after success. Calling it while
// connected does nothing.
bool CSMTP::Connect() {
  if (m_connected) return true;
  std::string host;
  int port = 0;
  if (!ServerAddress(host, port)) {
    m_error = kv::LoadString(kStrMailServerUnreachable);
    return false;
  }
  if (m_authenticate && (m_account.empty() || m_password.empty())) {
    m_error = kTextMailLoginMissing;
    return false;
  }
  const kv::CurlLibrary* curl = kv::Curl();
  if (!curl) {
    m_error = kv::kCurlMissingText;
    return false;
  }
  m_curl = curl->easy_init();
  if (!m_curl) {
    m_error = "Not enough memory";
    return false;
  }
  SetCommonOptions(host, port);
  CURL* h = Easy(m_curl);
  // NOOP makes libcurl go through connection, greeting and login and then send a harmless command
  // instead of a mail. The open connection stays with the handle for TransmitMessage.
  kv::Curl()->easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
  const CURLcode rc = CURLcode(Perform());
  long code = 0;
  kv::Curl()->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  // Stays 0 when the transfer failed before connection and login were finished; the default case
  // below relies on it.
  curl_off_t pretransfer = 0;
  kv::Curl()->easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  if (rc == CURLE_OK) {
    m_connected = true;
    m_error = "OK";
    return true;
  }
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT: m_error = kv::LoadString(kStrMailServerUnreachable); break;
    case CURLE_OPERATION_TIMEDOUT: m_error = kv::LoadString(kStrMailServerMute); break;
    case CURLE_ABORTED_BY_CALLBACK: m_error = kTextMailCancelled; break;
    case CURLE_LOGIN_DENIED:
      // 535 is the reply to rejected credentials; other codes come from elsewhere in the login and
      // get another row.
      m_error = CodeText(code, code == 535 ? kReplyAuthAccepted : kReplyAuthContinue);
      break;
    case CURLE_USE_SSL_FAILED: m_error = kTextMailNoTls; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: m_error = kTextMailTlsFailed; break;
    case CURLE_REMOTE_ACCESS_DENIED: m_error = CodeText(code, kReplyOk); break;
    default:
      // Before the greeting was answered the server counts as not available.
      m_error = pretransfer == 0 ? kv::LoadString(kStrMailServerMute) : CodeText(code, kReplyOk);
      break;
  }
  // Comes after the code and the time were read, since it frees the handle they are asked from.
  Close();
  return false;
}

// Runs the transfer that was set up on the handle and blocks until it ends. Without a cancel flag
// this is a plain libcurl call.
int CSMTP::Perform() {
  CURL* h = Easy(m_curl);
  if (!m_cancel) return kv::Curl()->easy_perform(h);
  // A watch beside the transfer: once the flag is set, the socket is shut (and any socket
  // opened after it), and every wait for the server ends at once.
  std::atomic<bool> finished{false};
  std::thread watch([this, &finished] {
    while (!finished) {
      // The socket is shut down but not closed, because libcurl still owns the descriptor. The
      // check repeats every 50 ms, so a connection opened after the cancel is cut as well.
      if (m_cancel->load())
        if (const int fd = m_socket.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const CURLcode rc = kv::Curl()->easy_perform(h);
  // The thread uses this local flag by reference, so it must be told to stop and joined before the
  // function returns.
  finished = true;
  watch.join();
  // A socket cut by the watch shows up as some send or receive error; the flag tells that it was a
  // cancel.
  return m_cancel->load() ? CURLE_ABORTED_BY_CALLBACK : rc;
}

// May be called repeatedly, as the pointer is cleared after the cleanup.
void CSMTP::Close() {
  if (m_curl) kv::Curl()->easy_cleanup(Easy(m_curl));
  m_curl = nullptr;
  m_connected = false;
}

bool CSMTP::Disconnect() {
  if (!m_connected) {
    Close();
    return true;
  }
  // libcurl says QUIT when it closes the connection; the answer does not change the result.
  Close();
  return true;
}

// Needs an open session. The message is composed first, then sent; `steps` is the number of
// progress reports wanted for the body.
bool CSMTP::SendMessage(CMailMessage& message, int steps, ProgressCallback callback, void* context1,
                        void* context2) {
  if (!m_connected) {
    m_error = "Must be connected";
    return false;
  }
  if (!FormatMailMessage(message)) return false;
  return TransmitMessage(message, steps, callback, context1, context2);
}

// Demands at least one recipient of kind 0 or 1, the two kinds TransmitMessage sends to, and
// composes the message before its HeaderText and BodyText are read there.
bool CSMTP::FormatMailMessage(CMailMessage& message) {
  if (message.GetRecipientCount(0) == 0 && message.GetRecipientCount(1) == 0) {
    m_error = "No Recipients";
    return false;
  }
  message.ComposeMessage();
  return true;
}

bool CSMTP::TransmitMessage(CMailMessage& message, int steps, ProgressCallback callback, void* context1,
                            void* context2) {
  if (!m_connected || !m_curl) {
    m_error = "Must be connected";
    return false;
  }
  if (!IsSafeAddress(message.Sender)) {
    m_error = kTextMailBadSender;
    return false;
  }
  // A null list is an empty one for libcurl, and each append returns the head to keep. The list
  // belongs to this function and is freed on the early return as well as after the transfer.
  curl_slist* recipients = nullptr;
  for (int kind : {0, 1}) {
    for (int i = 0; i < message.GetRecipientCount(kind); ++i) {
      std::string address, name;
      message.GetRecipientAt(kind, i, address, name);
      if (!IsSafeAddress(address)) {
        kv::Curl()->slist_free_all(recipients);
        // The quoted address is cut at its first line break, so that the message stays on one
        // line.
        m_error = "Die E-Mail-Adresse \"" + address.substr(0, address.find_first_of("\r\n")) + "\" ist ungültig.";
        return false;
      }
      recipients = kv::Curl()->slist_append(recipients, ("<" + address + ">").c_str());
    }
  }

  Upload up;
  up.data = message.HeaderText + message.BodyText;
  up.headerSize = message.HeaderText.size();
  const size_t bodySize = message.BodyText.size();
  // Zero or negative steps count as one piece.
  const size_t pieces = steps > 0 ? static_cast<size_t>(steps) : 1;
  const size_t pieceSize = bodySize / pieces;
  // A body of 1000 bytes in 3 steps gives pieces of 333 bytes; the last end is set to the end of
  // the data, so that piece takes the remaining 334.
  for (size_t k = 1; k < pieces; ++k) up.pieceEnds.push_back(up.headerSize + k * pieceSize);
  up.pieceEnds.push_back(up.data.size());
  up.callback = callback;
  up.context1 = context1;
  up.context2 = context2;

  CURL* h = Easy(m_curl);
  const std::string from = "<" + message.Sender + ">";
  // Takes back the NOOP left by Connect, so that the handle sends a mail this time.
  kv::Curl()->easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
  kv::Curl()->easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
  kv::Curl()->easy_setopt(h, CURLOPT_UPLOAD, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_READFUNCTION, ReadUpload);
  kv::Curl()->easy_setopt(h, CURLOPT_READDATA, &up);
  // Lets libcurl announce the size to servers that support it, so a mail that is too large can be
  // refused before it is sent.
  kv::Curl()->easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(up.data.size()));
  // The first call carries a text to show; those made for finished pieces pass an empty string.
  if (callback) callback(context1, context2, kv::LoadString(kStrMailSending));
  const CURLcode rc = CURLcode(Perform());
  long code = 0;
  kv::Curl()->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  // The handle lives on for the next message, while the list and `up` end with this call, so the
  // pointers to them are taken out before the list is freed.
  kv::Curl()->easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
  kv::Curl()->easy_setopt(h, CURLOPT_READDATA, nullptr);
  kv::Curl()->easy_setopt(h, CURLOPT_UPLOAD, 0L);
  kv::Curl()->slist_free_all(recipients);
  if (rc == CURLE_OK) {
    m_error = "OK";
    return true;
  }
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: m_error = kv::LoadString(kStrMailServerMute); break;
    case CURLE_ABORTED_BY_CALLBACK:
      m_error = kTextMailCancelled;
      // The watch has cut the connection, so the session is given up and a new Connect is needed.
      // The other failures here leave it marked as connected.
      Close();
      break;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: m_error = kTextMailConnectionLost; break;
    case CURLE_SEND_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
      // 354 asked for the data: the send broke off while it went, no server refused it.
      if (code == 354) {
        m_error = kTextMailConnectionLost;
        break;
      }
      // The whole mail went out and the server would not take it (too large, spam, ...).
      if (code >= 400 && up.position >= up.data.size()) {
        // Prefers the server's own words; the bare code serves when its reply held no printable
        // text.
        m_error = m_reply.text.empty() ? kv::Format(kTextMailRefusedCode, int(code))
                                       : kv::Format(kTextMailRefused, m_reply.text.c_str());
        break;
      }
      // A three-digit code shows that the server did answer. Below that there was no reply to
      // quote, and the general text applies.
      if (code >= 100) {
        m_error = CodeText(code, kReplyOk);
        break;
      }
      [[fallthrough]];
    default: m_error = "Socket Error"; break;
  }
  return false;
}
