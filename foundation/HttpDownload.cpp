/*
 * Fetches web pages, or just their headers, through libcurl and reports progress as status texts.
 * CPageGrabber owns a session, which holds the curl handle and the last status; GetPage and
 * GetPageInfo fill a transfer record and hand it to Perform, which sets the options and blocks
 * until the request ends. Meanwhile libcurl calls the static callbacks, which share that record:
 * they collect data, watch for stop, idle time and size, and note why they aborted. Perform then
 * turns these notes into a result and a message.
 */
#include "foundation/HttpDownload.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/CurlLibrary.h"
#include "foundation/Event.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ui/UiThread.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxErrorText = 255;
constexpr long kMaxRedirects = 10;

CURL* Easy(const CPageGrabberSession& session) { return static_cast<CURL*>(session.Handle()); }

// Serves the status texts alone: an address that cannot be parsed, or a missing library, gives an
// empty name, and the request itself reports the error. The host string belongs to libcurl and
// must go back through its own free function, also after a failed query, where it is null.
std::string HostOf(const std::string& url) {
  std::string host;
  const kv::CurlLibrary* curl = kv::Curl();
  if (CURLU* u = curl ? curl->url() : nullptr) {
    if (curl->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
      char* h = nullptr;
      if (curl->url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = h;
      curl->free(h);
    }
    curl->url_cleanup(u);
  }
  return host;
}

// The user sees these texts; the library's own message follows only where no German
// text says it better.
std::string ErrorText(CURLcode code, const char* detail) {
  // In the default case the detail from the transfer's error buffer is preferred, and the general
  // text for the code is used when the buffer is empty. That case needs the library to be loaded.
  std::string text;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      text = "Der Servername oder die Serveradresse konnte nicht aufgelöst werden.";
      break;
    case CURLE_COULDNT_CONNECT:
      text = "Es konnte keine Verbindung mit dem Server hergestellt werden.";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      text = "Das Zeitlimit für den Vorgang wurde überschritten.";
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      text = "Die Adresse ist ungültig.";
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
      text = "Das Sicherheitszertifikat des Servers ist ungültig.";
      break;
    case CURLE_SSL_CONNECT_ERROR:
      text = "Die sichere Verbindung mit dem Server konnte nicht hergestellt werden.";
      break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      text = "Die Verbindung mit dem Server wurde unterbrochen.";
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      text = "Die Anfrage wurde zu oft umgeleitet.";
      break;
    default:
      text = kv::Format("Fehler bei der Internetverbindung (%d): %s", static_cast<int>(code),
                        detail && *detail ? detail : kv::Curl()->easy_strerror(code));
      break;
  }
  if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  return text;
}

// The value of a header in a block of raw headers; empty when absent.
bool FindHeader(const std::string& headers, std::string_view name, std::string& value) {
  size_t pos = 0;
  while (pos < headers.size()) {
    size_t end = headers.find('\n', pos);
    if (end == std::string::npos) end = headers.size();
    std::string_view line(headers.data() + pos, end - pos);
    size_t colon = line.find(':');
    // A status line such as "HTTP/1.1 200 OK" has no colon and is passed over. The first matching
    // header wins, and trimming also removes the carriage return left before the line break.
    if (colon != std::string_view::npos && kv::EqualsNoCase(line.substr(0, colon), name)) {
      value = kv::Trim(line.substr(colon + 1));
      return true;
    }
    pos = end + 1;
  }
  return false;
}

bool ParseLength(const std::string& text, uint64_t& out) {
  // Nineteen digits reach at most 9999999999999999999, which still fits 64 bits, so the loop
  // cannot overflow. On failure `out` keeps its value.
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CPageGrabberSession

CPageGrabberSession::CPageGrabberSession(const std::string& sessionName,
                                         kv::StatusDisplay* statusWindow)
    : sessionName_(sessionName), statusWindow_(statusWindow) {
  const kv::CurlLibrary* curl = kv::Curl();
  // Without the library the handle stays null, which Perform tests before each request.
  handle_ = curl ? curl->easy_init() : nullptr;
}

CPageGrabberSession::CPageGrabberSession(const std::string& sessionName)
    : CPageGrabberSession(sessionName, nullptr) {}

CPageGrabberSession::~CPageGrabberSession() {
  // Closing cached connections still reports; the borrowed window may be gone by now.
  statusWindow_ = nullptr;
  // This has to happen while the members still exist: closing cached sockets runs OnCloseSocket,
  // which stores its status texts in this object.
  if (handle_) kv::Curl()->easy_cleanup(Easy(*this));
}

// Longer texts are cut to the buffer. The text is stored before it is shown, so GetLastStatus
// works without a window too. Foreign text must be passed as an argument of "%s", never as the
// format, since it may contain percent signs.
void CPageGrabberSession::SetStatus(const char* format, ...) {
  char buffer[kStatusBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  lastStatus_ = buffer;
  if (statusWindow_) statusWindow_->ShowStatus(lastStatus_);
}

// The code decides what `info` points to: a terminated host name for the two name codes, an
// AsyncResult for completion, and nothing that is read for the others.
void CPageGrabberSession::OnStatusCallback(uint32_t code, const void* info, uint32_t infoLength) {
  const char* text = static_cast<const char*>(info);
  switch (code) {
    case kResolvingName:
      SetStatus("Resolving name for %s", text ? text : "");
      break;
    case kNameResolved:
      SetStatus("Resolved name for %s", text ? text : "");
      break;
    case kConnectingToServer:
      SetStatus("Connecting to socket address ");
      break;
    case kConnectedToServer:
      SetStatus("Connected to socket address");
      break;
    case kSendingRequest:
      SetStatus("Sending request...");
      break;
    case kRequestSent:
      SetStatus("Request sent");
      break;
    case kReceivingResponse:
    // These codes leave the previous status text standing.
    case kHandleClosing:
      break;
    case kResponseReceived:
      SetStatus("Response received");
      break;
    case kClosingConnection:
      SetStatus("Closing the connection to the server");
      break;
    case kConnectionClosed:
      SetStatus("Connection to the server closed");
      break;
    case kHandleCreated:
      // Clears the text left by an earlier request.
      SetStatus("%s", "");
      break;
    case kRequestComplete:
      // The length is checked before the bytes are taken as a result, and they are copied because
      // the pointer is untyped. A successful request shows 00000001 as its result and 00000000 as
      // its error.
      if (info && infoLength == sizeof(AsyncResult)) {
        AsyncResult r;
        std::memcpy(&r, info, sizeof r);
        SetStatus("Request complete, dwResult = %8.8X, dwError = %8.8X", r.result, r.error);
      } else {
        SetStatus("Request complete");
      }
      break;
    default:
      SetStatus("Unknown status: %d", static_cast<int>(code));
      break;
  }
}

// ---------------------------------------------------------------------------------------
// CPageGrabber

namespace kv {

// One request on its way: what the transfer's callbacks need.
struct HttpTransfer {
  kv::Event* stopEvent = nullptr;  // looked at only when set
  // Points at the grabber's own rate, which OnBody updates with every block; Perform sets it.
  double* rate = nullptr;
  CPageGrabberSession* session = nullptr;
  std::string* text = nullptr;  // the body goes here; null when only the headers count
  uint64_t maxBytes = 0;        // larger bodies end the request as failed
  uint32_t flags = 0;
  std::string host;

  Clock::time_point start;
  // Start of the current idle period, moved forward by the connection, each header line and each
  // body block.
  Clock::time_point lastData;
  uint64_t total = 0;

  // Starts anew with each status line, as one request may receive several responses through
  // redirects.
  std::string block;       // headers of the response being received
  long blockStatus = 0;
  bool blockRedirects = false;
  bool anyHeader = false;
  // The last finished block that was not an interim response; after redirects this is the one of
  // the page itself.
  std::string finalHeaders;
  bool bodyPhase = false;  // the response has been opened; failures now are read errors

  // The reason for an abort is noted here because libcurl reports just a general code when a
  // callback ends the transfer.
  bool stopped = false;
  bool timedOut = false;
  bool tooLarge = false;
  bool headersOnlyDone = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  bool StopRequested() const { return stopEvent && stopEvent->IsSet(); }
};

}  // namespace kv

namespace {

using Transfer = kv::HttpTransfer;

}  // namespace

CPageGrabber::CPageGrabber() {
  const int megabytes =
      kv::SettingsStore::Instance().GetProfileInt(kMaxPageSection, kMaxPageEntry, kDefaultMaxPageMegabytes);
  // The setting counts megabytes, so 5 becomes 5242880 bytes. Zero or a negative value falls back
  // to the default, and the widening comes before the shift so that large settings do not
  // overflow.
  maxPageBytes_ = uint64_t(megabytes > 0 ? megabytes : kDefaultMaxPageMegabytes) << 20;
}

CPageGrabber::~CPageGrabber() { CloseSession(); }

void CPageGrabber::SetProxy(const std::string& host, uint32_t port, bool enable) {
  SetProxyHost(host);
  SetProxyPort(port);
  EnableProxy(enable);
}

std::string CPageGrabber::GetLastStatus() const {
  return session_ ? session_->GetLastStatus() : std::string();
}

// Perform turns the reload flag into request headers that ask caches for a fresh copy.
uint32_t CPageGrabber::GetOpenFlags(bool forPageInfo) const {
  uint32_t flags = kFlagBinaryTransfer;
  if (!forPageInfo) flags |= kFlagNoCacheWrite;
  if (reload_) flags |= kFlagReload;
  return flags;
}

bool CPageGrabber::StopRequested() const { return stopEvent_ && stopEvent_->IsSet(); }

// Any earlier session goes first, together with its cached connections. Timeout and proxy are
// handed over before the first request. A session that could not open its handle still stays in
// session_, which is why the callers ask IsOpen again.
bool CPageGrabber::CreateSession(const std::string& sessionName, kv::StatusDisplay* statusWindow) {
  CloseSession();
  statusCode_ = 0;
  session_ = std::make_unique<CPageGrabberSession>(sessionName, statusWindow);
  if (timeoutMs_ != 0) session_->SetReceiveTimeout(timeoutMs_);
  if (useProxy_) session_->SetProxy(kv::Format("%s:%u", proxyHost_.c_str(), proxyPort_));
  return session_->IsOpen();
}

void CPageGrabber::CloseSession() { session_.reset(); }

namespace {

// libcurl takes any return value other than the offered size as an order to abort and reports
// CURLE_WRITE_ERROR. Each early return of 0 therefore sets a flag first, from which Perform tells
// the cases apart.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  t.lastData = Clock::now();
  t.bodyPhase = true;
  if (!t.text) {
    // Only the headers were wanted: the first byte of the body ends the request.
    t.headersOnlyDone = true;
    return 0;
  }
  // Compares with the room that is left rather than adding up, so nothing can overflow. With a
  // limit of 100 and 90 bytes stored, a block of 10 is taken and one of 11 is refused; a body of
  // exactly the limit passes.
  if (n > t.maxBytes - std::min<uint64_t>(t.total, t.maxBytes)) {
    t.tooLarge = true;
    return 0;
  }
  t.text->append(data, n);
  t.total += n;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.lastData - t.start).count();
  // Rounded to whole seconds: 499 ms counts as 0 and 500 ms as 1. While it is 0 the rate holds the
  // plain byte count, which avoids a division by zero; afterwards it is kilobytes per second, so
  // 204800 bytes after 1600 ms give 200 / 2 = 100.
  long long seconds = (ms + 500) / 1000;
  if (seconds > 0) {
    *t.rate = static_cast<double>(t.total) / 1024.0 / static_cast<double>(seconds);
    t.session->SetStatus("read");
  } else {
    *t.rate = static_cast<double>(t.total);
    t.session->SetStatus(" %d bytes", static_cast<int>(t.total));
  }
  // The block is already stored at this point; GetPage empties the text when the transfer fails.
  if (t.StopRequested()) {
    t.stopped = true;
    return 0;
  }
  // The transfer blocks its thread, so waiting window events are handled here. Handlers that run
  // from this call must not close the session, because the curl handle and the transfer still use
  // it.
  kv::ProcessPendingUiEvents();
  return n;
}

// libcurl delivers one complete header line per call, without a terminating zero, and also for
// interim and redirecting responses. A status line opens a new block and an empty line closes it.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  t.lastData = Clock::now();
  if (line.substr(0, 5) == "HTTP/") {
    // The request is reported as sent once, at the first response, not again for each redirect.
    if (!t.anyHeader) t.session->OnStatusCallback(CPageGrabberSession::kRequestSent, nullptr, 0);
    t.anyHeader = true;
    t.session->OnStatusCallback(CPageGrabberSession::kReceivingResponse, nullptr, 0);
    t.block.assign(line);
    t.blockStatus = 0;
    t.blockRedirects = false;
    size_t sp = line.find(' ');
    // Takes the three characters after the first space, 301 from "HTTP/1.1 301 Moved". The copy
    // gives strtol the terminator the view lacks.
    if (sp != std::string_view::npos) t.blockStatus = std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
    return n;
  }
  t.block.append(line);
  if (line == "\r\n" || line == "\n") {
    // The end of one response's headers: an interim or redirecting response is followed
    // by another.
    bool interim = t.blockStatus >= 100 && t.blockStatus < 200;
    // A 100 response followed by a 200 leaves the headers of the 200 here. A redirect's headers
    // are stored too, but the next response replaces them.
    if (!interim) {
      t.finalHeaders = t.block;
      if (!t.blockRedirects) {
        // Set at the end of the headers, so a connection that breaks before the first body byte
        // already counts as a read error.
        t.bodyPhase = true;
        t.session->OnStatusCallback(CPageGrabberSession::kResponseReceived, nullptr, 0);
      }
    }
    return n;
  }
  size_t colon = line.find(':');
  // Location alone does not make a redirect: a 201 may name the new resource that way. The status
  // line always comes first, so the status is known here.
  if (colon != std::string_view::npos && kv::EqualsNoCase(line.substr(0, colon), "Location") &&
      t.blockStatus >= 300 && t.blockStatus < 400)
    t.blockRedirects = true;
  return n;
}

// Called regularly even when nothing arrives, which lets a stop or a silent server end a request
// that OnBody would never notice. A nonzero answer makes libcurl abort.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.StopRequested()) {
    t.stopped = true;
    return 1;
  }
  uint32_t timeout = t.session->GetReceiveTimeout();
  // Limits the silence, not the whole duration: with 30000 ms a download may take ten minutes as
  // long as no gap exceeds 30 seconds. Zero turns the check off.
  if (timeout != 0 && Clock::now() - t.lastData > std::chrono::milliseconds(timeout)) {
    t.timedOut = true;
    return 1;
  }
  return 0;
}

// Replaces libcurl's own socket creation so that the steps can be reported. By now the name is
// resolved; several addresses may be tried, and each repeats the texts. A failed call returns -1,
// which libcurl knows as a bad socket.
curl_socket_t OnOpenSocket(void* user, curlsocktype, struct curl_sockaddr* address) {
  auto& t = *static_cast<Transfer*>(user);
  t.session->OnStatusCallback(CPageGrabberSession::kNameResolved, t.host.c_str(),
                              static_cast<uint32_t>(t.host.size() + 1));
  t.session->OnStatusCallback(CPageGrabberSession::kConnectingToServer, nullptr, 0);
  // Close-on-exec keeps programs started meanwhile from inheriting the connection.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int OnCloseSocket(void* user, curl_socket_t socket) {
  // Gets the session instead of the transfer, because cached connections may be closed long after
  // the transfer that opened them has ended.
  auto* session = static_cast<CPageGrabberSession*>(user);
  session->OnStatusCallback(CPageGrabberSession::kClosingConnection, nullptr, 0);
  int rc = ::close(socket);
  session->OnStatusCallback(CPageGrabberSession::kConnectionClosed, nullptr, 0);
  return rc;
}

// libcurl calls this when the connection is ready and before the request goes out. Restarting the
// idle clock here keeps the time spent connecting from counting against the server's answer.
int OnConnected(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  t.session->OnStatusCallback(CPageGrabberSession::kConnectedToServer, nullptr, 0);
  t.session->OnStatusCallback(CPageGrabberSession::kSendingRequest, nullptr, 0);
  t.lastData = Clock::now();
  return CURL_PREREQFUNC_OK;
}

}  // namespace

// Runs one request to its end on the session's handle. The result tells whether the exchange
// worked, not whether the server was content: a 404 also returns true and is found in statusCode_.
bool CPageGrabber::Perform(const std::string& url, kv::HttpTransfer& t) {
  CURL* h = Easy(*session_);
  if (!h) {
    // Names the cause when the library is absent; any other reason for a null handle fails without
    // a text.
    if (!kv::Curl()) session_->SetStatus("%s", kv::kCurlMissingText);
    return false;
  }
  // The reset also drops every option, including pointers to the previous transfer, so all of them
  // must be set again below.
  kv::Curl()->easy_reset(h);  // keeps the session's connection cache
  t.rate = &rate_;
  t.session = session_.get();
  t.host = HostOf(url);
  t.start = t.lastData = Clock::now();

  kv::Curl()->easy_setopt(h, CURLOPT_URL, url.c_str());
  // Web addresses only: no local files or other schemes, also not through redirects.
  kv::Curl()->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Peers are checked against the system's trust store, or the bundle SSL_CERT_FILE names.
  kv::Curl()->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate names the host being asked.
  kv::Curl()->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) kv::Curl()->easy_setopt(h, CURLOPT_CAINFO, bundle);
  // A redirect leads only to HTTPS: a plain address, also one on this machine, is asked
  // for directly or not at all, and never reached behind the address the caller checked.
  kv::Curl()->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  kv::Curl()->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Keeps libcurl from using signals for its timeouts, which does not go together with several
  // threads.
  kv::Curl()->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  kv::Curl()->easy_setopt(h, CURLOPT_USERAGENT, session_->GetSessionName().c_str());
  kv::Curl()->easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(kReadBlockSize));
  kv::Curl()->easy_setopt(h, CURLOPT_ERRORBUFFER, t.errorBuffer);
  kv::Curl()->easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  kv::Curl()->easy_setopt(h, CURLOPT_WRITEDATA, &t);
  kv::Curl()->easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  kv::Curl()->easy_setopt(h, CURLOPT_HEADERDATA, &t);
  // Progress calls are off by default; without this line OnProgress would never run, and neither
  // stop nor idle limit would work on a silent connection.
  kv::Curl()->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  kv::Curl()->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  kv::Curl()->easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  kv::Curl()->easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
  kv::Curl()->easy_setopt(h, CURLOPT_OPENSOCKETDATA, &t);
  kv::Curl()->easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
  kv::Curl()->easy_setopt(h, CURLOPT_CLOSESOCKETDATA, session_.get());
  kv::Curl()->easy_setopt(h, CURLOPT_PREREQFUNCTION, OnConnected);
  kv::Curl()->easy_setopt(h, CURLOPT_PREREQDATA, &t);
  // The receive timeout also bounds the connection phase, while the deadline set next bounds the
  // whole request, however steadily data arrives.
  if (uint32_t timeout = session_->GetReceiveTimeout())
    kv::Curl()->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout));
  if (deadlineMs_ != 0) kv::Curl()->easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(deadlineMs_));
  if (!session_->GetProxy().empty()) kv::Curl()->easy_setopt(h, CURLOPT_PROXY, session_->GetProxy().c_str());
  curl_slist* extra = nullptr;
  if (t.flags & kFlagReload) {
    // Past every cache on the way to the server.
    extra = kv::Curl()->slist_append(extra, "Cache-Control: no-cache");
    extra = kv::Curl()->slist_append(extra, "Pragma: no-cache");
    // libcurl keeps the pointer and does not copy the list, so it must live until the transfer is
    // over; afterwards it is taken out of the handle before it is freed.
    kv::Curl()->easy_setopt(h, CURLOPT_HTTPHEADER, extra);
  }

  session_->OnStatusCallback(CPageGrabberSession::kHandleCreated, nullptr, 0);
  session_->OnStatusCallback(CPageGrabberSession::kResolvingName, t.host.c_str(),
                             static_cast<uint32_t>(t.host.size() + 1));
  CURLcode rc = kv::Curl()->easy_perform(h);
  kv::Curl()->easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  kv::Curl()->slist_free_all(extra);

  // When just the headers were wanted, OnBody ends the transfer on purpose, and the resulting
  // write error counts as success. An answer without a body ends with CURLE_OK instead.
  bool ok = rc == CURLE_OK || (t.headersOnlyDone && rc == CURLE_WRITE_ERROR);
  CPageGrabberSession::AsyncResult result{ok ? 1u : 0u, static_cast<uint32_t>(rc)};
  session_->OnStatusCallback(CPageGrabberSession::kRequestComplete, &result, sizeof result);
  // A stop the user asked for is no error and gets no message. Size and idle limits are named from
  // their flags, since the curl code would describe just the aborted callback.
  if (!ok && !t.stopped) {
    std::string message = t.tooLarge ? kv::Format("Die Antwort des Servers ist größer als %llu Bytes.",
                                                  static_cast<unsigned long long>(t.maxBytes))
                                     : ErrorText(t.timedOut ? CURLE_OPERATION_TIMEDOUT : rc, t.errorBuffer);
    // Failures before the response was opened appear in the status alone and leave lastError_
    // unchanged.
    if (t.bodyPhase) lastError_ = message;
    session_->SetStatus("%s", message.c_str());
  }
  if (ok) {
    // After redirects this is the status of the last response.
    long status = 0;
    kv::Curl()->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = static_cast<uint32_t>(status);
  }
  return ok;
}

// An existing session is used again with its connections, and then `sessionName` has no effect.
// The earlier results are cleared first, so a failure never leaves the page or headers of the last
// call behind.
bool CPageGrabber::GetPage(const std::string& url, std::string& text, const std::string& sessionName,
                           kv::StatusDisplay* statusWindow) {
  headers_.clear();
  statusCode_ = 0;
  text.clear();
  // A stop that is already set ends the call before a session is created.
  if (StopRequested()) return false;
  if (!session_ && !CreateSession(sessionName, statusWindow)) return false;
  if (!session_->IsOpen()) return false;
  // A null window keeps the one set earlier.
  if (statusWindow) session_->SetStatusWindow(statusWindow);

  Transfer t;
  t.text = &text;
  t.maxBytes = maxPageBytes_;
  t.stopEvent = stopEvent_;
  t.flags = GetOpenFlags(false);
  if (!Perform(url, t)) {
    // Stopped or failed: nothing half-read is handed out.
    text.clear();
    return false;
  }
  headers_ = t.finalHeaders;
  // Removes the last progress text once the page is complete.
  session_->SetStatus("%s", "");
  return true;
}

// Sends an ordinary page request but leaves `t.text` null, so OnBody breaks it off at the first
// byte of the body. On failure `lastModified` and `contentLength` keep their old values, while
// `statusCode` is 0 or the status of the error page.
bool CPageGrabber::GetPageInfo(const std::string& url, std::string& lastModified, uint64_t& contentLength,
                               uint32_t& statusCode, const std::string& sessionName,
                               kv::StatusDisplay* statusWindow) {
  statusCode = 0;
  headers_.clear();
  statusCode_ = 0;
  if (!session_ && !CreateSession(sessionName, statusWindow)) return false;
  if (!session_->IsOpen()) return false;
  if (statusWindow) session_->SetStatusWindow(statusWindow);

  Transfer t;
  t.stopEvent = stopEvent_;
  t.flags = GetOpenFlags(true);
  if (!Perform(url, t)) return false;
  // An error page carries the same headers as a real answer: the status decides first.
  statusCode = statusCode_;
  // A 404 returns false, yet the caller finds 404 in `statusCode` and can tell it from a failed
  // connection, which leaves 0.
  if (statusCode_ > 399) return false;
  lastModified.clear();
  FindHeader(t.finalHeaders, "Last-Modified", lastModified);
  contentLength = 0;
  std::string length;
  // A missing or malformed length leaves 0, so 0 can mean unknown as well as empty.
  if (FindHeader(t.finalHeaders, "Content-Length", length)) ParseLength(length, contentLength);
  return true;
}
