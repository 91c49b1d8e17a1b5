#pragma once
// HTTP page downloads over libcurl: the body of a URL into a text, or only the
// response's Last-Modified and Content-Length. A grabber keeps one session (one
// connection cache) for all its requests; a running status text can be shown in a
// window, and a stop event set by any thread ends a request early.
#include <cstdint>
#include <memory>
#include <string>

namespace kv {
class Event;
struct HttpTransfer;

// Shows the status texts of a request (in the program: a window's text). Called on the
// requesting thread; a display owned by a window passes the text on to the
// user-interface thread.
class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  virtual void ShowStatus(const std::string& text) = 0;
};
}  // namespace kv

class CPageGrabberSession {
 public:
  // Notification codes of the session, in the order a request passes them.
  enum Notification : uint32_t {
    kResolvingName = 10,
    kNameResolved = 11,
    kConnectingToServer = 20,
    kConnectedToServer = 21,
    kSendingRequest = 30,
    kRequestSent = 31,
    kReceivingResponse = 40,
    kResponseReceived = 41,
    kClosingConnection = 50,
    kConnectionClosed = 51,
    kHandleCreated = 60,
    kHandleClosing = 70,
    kRequestComplete = 100,
  };
  // The information of kRequestComplete.
  struct AsyncResult {
    uint32_t result;  // non-zero on success
    uint32_t error;   // the transfer's error code, 0 on success
  };

  static constexpr size_t kStatusBufferSize = 512;

  CPageGrabberSession(const std::string& sessionName, kv::StatusDisplay* statusWindow);
  explicit CPageGrabberSession(const std::string& sessionName);
  virtual ~CPageGrabberSession();
  CPageGrabberSession(const CPageGrabberSession&) = delete;
  CPageGrabberSession& operator=(const CPageGrabberSession&) = delete;

  // Turns a notification into the status text.
  virtual void OnStatusCallback(uint32_t code, const void* info, uint32_t infoLength);
  // Formats the status text (cut to the 512-byte buffer), keeps it and shows it.
  void SetStatus(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const std::string& GetLastStatus() const { return lastStatus_; }
  void SetStatusWindow(kv::StatusDisplay* statusWindow) { statusWindow_ = statusWindow; }
  const std::string& GetSessionName() const { return sessionName_; }
  bool IsOpen() const { return handle_ != nullptr; }

  // Session options, applied to every request of the session.
  void SetReceiveTimeout(uint32_t milliseconds) { receiveTimeoutMs_ = milliseconds; }
  uint32_t GetReceiveTimeout() const { return receiveTimeoutMs_; }
  void SetProxy(const std::string& proxy) { proxy_ = proxy; }
  const std::string& GetProxy() const { return proxy_; }

  // The transfer handle (a CURL easy handle); null when the session could not be made.
  void* Handle() const { return handle_; }

 private:
  std::string sessionName_;
  kv::StatusDisplay* statusWindow_ = nullptr;
  std::string lastStatus_;
  uint32_t receiveTimeoutMs_ = 0;
  std::string proxy_;
  void* handle_ = nullptr;
};

class CPageGrabber {
 public:
  // Request flags, with the meaning they have always had.
  static constexpr uint32_t kFlagBinaryTransfer = 0x00000002;
  static constexpr uint32_t kFlagNoCacheWrite = 0x04000000;
  static constexpr uint32_t kFlagReload = 0x80000000;
  static constexpr size_t kReadBlockSize = 8191;
  // The largest body a download accepts, in megabytes, from the profile value
  // "Settings" / "MaxPageMegabytes"; the pages the program fetches are far smaller, so a
  // server that sends more is broken and must not fill the memory.
  static constexpr const char* kMaxPageSection = "Settings";
  static constexpr const char* kMaxPageEntry = "MaxPageMegabytes";
  static constexpr int kDefaultMaxPageMegabytes = 64;

  CPageGrabber();
  virtual ~CPageGrabber();
  CPageGrabber(const CPageGrabber&) = delete;
  CPageGrabber& operator=(const CPageGrabber&) = delete;

  // Receive time-out for sessions made afterwards; 0 keeps the library's default.
  void SetTimeout(uint32_t milliseconds) { timeoutMs_ = milliseconds; }
  // The longest a whole request may take, connection and every byte of the answer
  // included; 0 for no limit. The receive time-out counts only silence, so a server that
  // sends a byte now and then is ended by this one.
  void SetDeadline(uint32_t milliseconds) { deadlineMs_ = milliseconds; }
  uint32_t GetDeadline() const { return deadlineMs_; }
  void SetReload(bool reload) { reload_ = reload; }
  void SetProxy(const std::string& host, uint32_t port, bool enable);
  void SetProxyHost(const std::string& host) { proxyHost_ = host; }
  void SetProxyPort(uint32_t port) { proxyPort_ = port & 0xFFFF; }
  void EnableProxy(bool enable) { useProxy_ = enable; }
  // The event (borrowed) that asks a running request to end; null for none.
  void SetStopEvent(kv::Event* stopEvent) { stopEvent_ = stopEvent; }

  // The limit for bodies of later downloads, in bytes (the profile's value at construction).
  void SetMaxPageSize(uint64_t bytes) { maxPageBytes_ = bytes; }
  uint64_t GetMaxPageSize() const { return maxPageBytes_; }

  // Downloads the body of `url` into `text`. An error page counts as a download: the
  // caller reads GetStatusCode. A body larger than the limit is a failed download.
  bool GetPage(const std::string& url, std::string& text, const std::string& sessionName,
               kv::StatusDisplay* statusWindow);
  // Reads the Last-Modified text and the Content-Length of `url`; false for an error
  // status (400 and above), whose code is still returned in `statusCode`.
  bool GetPageInfo(const std::string& url, std::string& lastModified, uint64_t& contentLength,
                   uint32_t& statusCode, const std::string& sessionName,
                   kv::StatusDisplay* statusWindow);

  bool CreateSession(const std::string& sessionName, kv::StatusDisplay* statusWindow);
  void CloseSession();

  uint32_t GetStatusCode() const { return statusCode_; }
  const std::string& GetHeaders() const { return headers_; }
  // Kilobytes per second, or the byte count when the download took less than a second.
  double GetRate() const { return rate_; }
  bool HasError() const { return !lastError_.empty(); }
  const std::string& GetLastError() const { return lastError_; }
  std::string GetLastStatus() const;
  // The flags a request opens with (binary transfer, plus reload when it is on).
  uint32_t GetOpenFlags(bool forPageInfo) const;

 private:
  bool Perform(const std::string& url, kv::HttpTransfer& transfer);
  bool StopRequested() const;

  std::unique_ptr<CPageGrabberSession> session_;
  uint32_t timeoutMs_ = 0;
  uint32_t deadlineMs_ = 0;
  uint64_t maxPageBytes_ = 0;
  bool reload_ = false;
  kv::Event* stopEvent_ = nullptr;
  double rate_ = 0;
  bool useProxy_ = false;
  uint32_t proxyPort_ = 0;
  uint32_t statusCode_ = 0;
  std::string lastError_;
  std::string proxyHost_;
  std::string headers_;
};
