/*
 * Runs the page grabber against a small HTTP server on this machine and checks both ends: what the
 * caller gets back and which requests the server saw. A test registers an answer for a path, sets
 * limits or a stop event on the grabber and then calls GetPage for a body or GetPageInfo for the
 * headers. A failed GetPage leaves the text empty, and the reason is read from GetLastStatus.
 * HasError separates a failure while reading from a stop by the caller. The last test feeds status
 * codes to the session directly, without a server.
 */
#include "foundation/HttpDownload.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/Event.h"
#include "platform/Settings.h"
#include "tests/foundation/LocalHttpServer.h"

namespace {

using kv::test::LocalHttpServer;

// Keeps the status texts in the order they arrive, so a test can ask for an exact text or follow
// the byte counts afterwards. It is passed by pointer and has to outlive the call.
class RecordingDisplay : public kv::StatusDisplay {
 public:
  void ShowStatus(const std::string& text) override { texts.push_back(text); }
  bool Saw(const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::vector<std::string> texts;
};

// Gives the same bytes for the same size, so the expected body can simply be built again. The part
// i / 7 breaks the repetition after 256 bytes: byte 0 is 0 and byte 256 is 36, so a lost or
// swapped block shows. Zero bytes occur as well, which rules out handling the body as a C string.
std::string Body(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return body;
}

TEST(HttpDownload, BodyArrivesWholeInBlocksOfAtMost8191Bytes) {
  LocalHttpServer server;
  const std::string body = Body(20000);
  server.Respond("/page", 200, "OK", {"Content-Type: application/octet-stream"}, body);
  CPageGrabber grabber;
  RecordingDisplay display;
  // Old contents must be replaced, not appended to.
  std::string text = "old";
  ASSERT_TRUE(grabber.GetPage(server.Url("/page"), text, "Kolvane Test", &display));
  EXPECT_EQ(text, body);
  EXPECT_EQ(grabber.GetStatusCode(), 200u);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // headers begin with the status line.
  EXPECT_EQ(grabber.GetHeaders().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(grabber.GetHeaders().find("Content-Length: 20000\r\n"), std::string::npos);
  // Well within one second: the rate is the byte count.
  EXPECT_EQ(grabber.GetRate(), 20000.0);
  EXPECT_EQ(grabber.GetLastStatus(), "");
  EXPECT_FALSE(grabber.HasError());

  EXPECT_TRUE(display.Saw("Resolving name for 127.0.0.1"));
  EXPECT_TRUE(display.Saw("Connected to socket address"));
  EXPECT_TRUE(display.Saw("Response received"));
  EXPECT_TRUE(display.Saw(" 20000 bytes"));
  int previous = 0;
  // The texts carry running totals, so the difference between two of them is the size of a block.
  // 20000 bytes need at least three blocks, for example 8191 + 8191 + 3618.
  for (const std::string& t : display.texts) {
    int total = 0;
    // sscanf returns 1 as soon as the number is read, whatever follows it, so the word is searched
    // for separately.
    if (std::sscanf(t.c_str(), " %d bytes", &total) == 1 && t.find("bytes") != std::string::npos) {
      EXPECT_LE(total - previous, 8191);
      previous = total;
    }
  }
  EXPECT_EQ(previous, 20000);
  EXPECT_NE(server.Requests().at(0).find("User-Agent: Kolvane Test\r\n"), std::string::npos);
}

TEST(HttpDownload, ReloadBypassesCaches) {
  LocalHttpServer server;
  server.Respond("/u", 200, "OK", {}, "x");
  CPageGrabber grabber;
  // Reload adds the top bit to either set of flags: 0x04000002 becomes 0x84000002.
  EXPECT_EQ(grabber.GetOpenFlags(false), 0x04000002u);
  EXPECT_EQ(grabber.GetOpenFlags(true), 0x00000002u);
  std::string text;
  ASSERT_TRUE(grabber.GetPage(server.Url("/u"), text, "s", nullptr));
  grabber.SetReload(true);
  EXPECT_EQ(grabber.GetOpenFlags(false), 0x84000002u);
  EXPECT_EQ(grabber.GetOpenFlags(true), 0x80000002u);
  ASSERT_TRUE(grabber.GetPage(server.Url("/u"), text, "s", nullptr));
  auto requests = server.Requests();
  // Both calls must reach the server; only the headers of the second ask caches to stand aside.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].find("no-cache"), std::string::npos);
  EXPECT_NE(requests[1].find("Cache-Control: no-cache\r\n"), std::string::npos);
  EXPECT_NE(requests[1].find("Pragma: no-cache\r\n"), std::string::npos);
}

// For GetPage a 404 is still a success with a body, so callers have to look at the status code
// themselves. GetPageInfo treats the same status as a failure.
TEST(HttpDownload, ErrorPageIsADownloadWithItsStatus) {
  LocalHttpServer server;
  server.Respond("/missing", 404, "Not Found", {}, "<html>nicht da</html>");
  CPageGrabber grabber;
  std::string text;
  EXPECT_TRUE(grabber.GetPage(server.Url("/missing"), text, "s", nullptr));
  EXPECT_EQ(grabber.GetStatusCode(), 404u);
  EXPECT_EQ(text, "<html>nicht da</html>");
}

// The status decides before the other headers are used: /gone sends a date as well, yet the call
// fails. The status is handed out in both cases, so a caller can tell a missing page from a broken
// server.
TEST(HttpDownload, PageInfoReadsTheStatusFirst) {
  LocalHttpServer server;
  const std::string modified = "Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT";
  server.Respond("/ok", 200, "OK", {modified}, Body(1234));
  server.Respond("/gone", 404, "Not Found", {modified}, "nope");
  server.Respond("/broken", 500, "Internal Server Error", {modified}, "oops");
  server.Respond("/plain", 200, "OK", {}, "");
  struct Case {
    const char* path;
    bool result;
    uint32_t status;
    const char* lastModified;
    uint64_t length;
  } cases[] = {
      {"/ok", true, 200, "Tue, 15 Nov 1994 12:45:26 GMT", 1234},
      {"/gone", false, 404, "", 0},
      {"/broken", false, 500, "", 0},
      {"/plain", true, 200, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CPageGrabber grabber;
    grabber.SetReload(true);
    std::string lastModified;
    // The starting values differ from the expected ones, so an output that is never written shows
    // up. For /plain the 99 must turn into 0.
    uint64_t length = 99;
    uint32_t status = 7;
    EXPECT_EQ(grabber.GetPageInfo(server.Url(c.path), lastModified, length, status, "s", nullptr), c.result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(grabber.GetStatusCode(), c.status);
    if (c.result) {
      EXPECT_EQ(lastModified, c.lastModified);
      EXPECT_EQ(length, c.length);
    }
  }
}

TEST(HttpDownload, UnresolvableHostLeavesTheMessageAsStatus) {
  CPageGrabber grabber;
  std::string text = "old";
  // The top-level name "invalid" is reserved and never resolves, so this fails at the name lookup.
  EXPECT_FALSE(grabber.GetPage("http://nonexistent.invalid/update.xml", text, "s", nullptr));
  EXPECT_EQ(text, "");
  EXPECT_EQ(grabber.GetLastStatus(), "Der Servername oder die Serveradresse konnte nicht aufgelöst werden.");
  std::string lastModified;
  uint64_t length = 0;
  uint32_t status = 0;
  EXPECT_FALSE(grabber.GetPageInfo("http://nonexistent.invalid/", lastModified, length, status, "s", nullptr));
  // 0 means that no answer came at all, as opposed to an error status sent by a server.
  EXPECT_EQ(status, 0u);
}

TEST(HttpDownload, RefusedConnectionAndForeignSchemesFail) {
  int port;
  {
    // The server takes a port and gives it up at the end of the block, so a connection to that
    // number is refused instead of timing out.
    LocalHttpServer closed;
    port = closed.Port();
  }
  CPageGrabber grabber;
  std::string text;
  EXPECT_FALSE(grabber.GetPage("http://127.0.0.1:" + std::to_string(port) + "/", text, "s", nullptr));
  EXPECT_EQ(grabber.GetLastStatus(), "Es konnte keine Verbindung mit dem Server hergestellt werden.");
  // Downloads never read local files.
  EXPECT_FALSE(grabber.GetPage("file:///etc/passwd", text, "s", nullptr));
  EXPECT_EQ(text, "");
}

TEST(HttpDownload, ARedirectIsFollowedOnlyToHttps) {
  // Plain HTTP behind a redirect is refused, also to this machine: the body of the second
  // address is never asked for.
  LocalHttpServer server;
  server.Respond("/moved", 302, "Found", {"Location: " + server.Url("/target")}, "");
  server.Respond("/target", 200, "OK", {}, "abc");
  CPageGrabber grabber;
  std::string text = "old";
  EXPECT_FALSE(grabber.GetPage(server.Url("/moved"), text, "s", nullptr));
  EXPECT_EQ(text, "");
  std::string lastModified;
  uint64_t length = 0;
  uint32_t status = 0;
  EXPECT_FALSE(grabber.GetPageInfo(server.Url("/moved"), lastModified, length, status, "s", nullptr));
  // It is not enough that the call fails: the server must not have seen a request for the target.
  // The two requests counted below are the first address, once for each call.
  for (const std::string& request : server.Requests()) EXPECT_EQ(request.find("/target"), std::string::npos);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(HttpDownload, AServerThatKeepsTricklingRunsIntoTheDeadline) {
  // Never silent for the receive time-out; only the deadline of the whole request ends it.
  LocalHttpServer server;
  server.Trickle("/slow", 100, 40);
  CPageGrabber grabber;
  // The time-out is far above the deadline, so the deadline has to be what ends the request.
  grabber.SetTimeout(7500);
  grabber.SetDeadline(1000);
  std::string lastModified;
  uint64_t length = 0;
  uint32_t status = 0;
  EXPECT_FALSE(grabber.GetPageInfo(server.Url("/slow"), lastModified, length, status, "s", nullptr));
  EXPECT_EQ(grabber.GetLastStatus(), "Das Zeitlimit für den Vorgang wurde überschritten.");
  std::string text;
  EXPECT_FALSE(grabber.GetPage(server.Url("/slow"), text, "s", nullptr));
  EXPECT_EQ(grabber.GetLastStatus(), "Das Zeitlimit für den Vorgang wurde überschritten.");
  // One request per call: running into the deadline does not cause another try.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(HttpDownload, StopEventSetBeforeTheCallOpensNothing) {
  LocalHttpServer server;
  server.Respond("/page", 200, "OK", {}, "abc");
  kv::Event stop;
  // The event is set before the call, so the grabber has to look at it before connecting; the
  // server sees no request.
  stop.Set();
  CPageGrabber grabber;
  grabber.SetStopEvent(&stop);
  std::string text = "old";
  EXPECT_FALSE(grabber.GetPage(server.Url("/page"), text, "s", nullptr));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpDownload, StopEventEndsAWaitingRequest) {
  LocalHttpServer server;
  server.Hang("/slow");
  kv::Event stop;
  CPageGrabber grabber;
  grabber.SetStopEvent(&stop);
  // The stopper waits until the server has the request, so the event is set while the answer is
  // pending and not before the connection. It is joined before the results are checked.
  std::thread stopper([&] {
    while (server.Requests().empty()) std::this_thread::yield();
    stop.Set();
  });
  std::string text;
  EXPECT_FALSE(grabber.GetPage(server.Url("/slow"), text, "s", nullptr));
  stopper.join();
  EXPECT_EQ(text, "");
  // A stop by the caller fails the call but is not recorded as an error.
  EXPECT_FALSE(grabber.HasError());
}

TEST(HttpDownload, StopEventEndsAWaitingPageInfoRequest) {
  // A grabber ended at shut-down: the request for the headers stops as a download does,
  // long before its deadline.
  LocalHttpServer server;
  server.Hang("/slow");
  kv::Event stop;
  CPageGrabber grabber;
  // The deadline is far away, so a prompt return can only come from the event. The check at the
  // end confirms that the status is not the time-limit message.
  grabber.SetDeadline(60000);
  grabber.SetStopEvent(&stop);
  std::thread stopper([&] {
    while (server.Requests().empty()) std::this_thread::yield();
    stop.Set();
  });
  std::string lastModified;
  uint64_t length = 0;
  uint32_t status = 0;
  EXPECT_FALSE(grabber.GetPageInfo(server.Url("/slow"), lastModified, length, status, "s", nullptr));
  stopper.join();
  EXPECT_NE(grabber.GetLastStatus(), "Das Zeitlimit für den Vorgang wurde überschritten.");
}

TEST(HttpDownload, SilentServerRunsIntoTheTimeout) {
  LocalHttpServer server;
  server.Hang("/silent");
  CPageGrabber grabber;
  // A server that stays silent is ended by the time-out alone; no deadline is set here. The
  // request must not be repeated, which the count of 1 shows.
  grabber.SetTimeout(300);
  std::string text;
  EXPECT_FALSE(grabber.GetPage(server.Url("/silent"), text, "s", nullptr));
  EXPECT_EQ(grabber.GetLastStatus(), "Das Zeitlimit für den Vorgang wurde überschritten.");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpDownload, BrokenBodyIsAReadErrorAndDiscardsTheText) {
  LocalHttpServer server;
  // A raw answer is needed because its headers must not fit the body: 20000 bytes are announced
  // and 100 sent before the connection closes. The 100 bytes that did arrive are thrown away, so a
  // caller never takes a partial page for a whole one.
  server.RespondRaw("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\nConnection: close\r\n\r\n" + Body(100));
  CPageGrabber grabber;
  std::string text;
  EXPECT_FALSE(grabber.GetPage(server.Url("/cut"), text, "s", nullptr));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(grabber.HasError());
  EXPECT_EQ(grabber.GetLastError(), grabber.GetLastStatus());
}

TEST(HttpDownload, OversizedAnswerIsAFailedDownload) {
  LocalHttpServer server;
  server.Respond("/big", 200, "OK", {}, Body(50000));
  server.Respond("/fits", 200, "OK", {}, Body(30000));
  // The limit comes from the profile; a broken value falls back to the default.
  auto& settings = kv::SettingsStore::Instance();
  // The entry is in megabytes and is read when a grabber is constructed, hence a new one for each
  // check. 3 gives 3 << 20 = 3145728 bytes.
  settings.WriteProfileInt(CPageGrabber::kMaxPageSection, CPageGrabber::kMaxPageEntry, 3);
  EXPECT_EQ(CPageGrabber().GetMaxPageSize(), 3u << 20);
  settings.WriteProfileInt(CPageGrabber::kMaxPageSection, CPageGrabber::kMaxPageEntry, -5);
  EXPECT_EQ(CPageGrabber().GetMaxPageSize(), uint64_t(CPageGrabber::kDefaultMaxPageMegabytes) << 20);

  CPageGrabber grabber;
  grabber.SetMaxPageSize(40000);
  std::string text = "old";
  EXPECT_FALSE(grabber.GetPage(server.Url("/big"), text, "s", nullptr));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(grabber.HasError());
  // The message names the limit that was exceeded.
  EXPECT_NE(grabber.GetLastStatus().find("40000"), std::string::npos);
  // A body up to the limit still arrives whole.
  ASSERT_TRUE(grabber.GetPage(server.Url("/fits"), text, "s", nullptr));
  // The same grabber works again after the failure: 30000 bytes stay below its limit of 40000.
  EXPECT_EQ(text, Body(30000));
}

// Each known code sets a text of its own, code 60 sets an empty one, and an unknown code is
// reported with its number. Code 40 is the exception that leaves the previous text alone.
TEST(HttpDownload, SessionStatusTexts) {
  struct Case {
    uint32_t code;
    const char* info;
    const char* expected;
  } cases[] = {
      {10, "example.org", "Resolving name for example.org"},
      {11, "example.org", "Resolved name for example.org"},
      {20, nullptr, "Connecting to socket address "},
      {30, nullptr, "Sending request..."},
      {50, nullptr, "Closing the connection to the server"},
      {51, nullptr, "Connection to the server closed"},
      {60, nullptr, ""},
      {100, nullptr, "Request complete"},
      {77, nullptr, "Unknown status: 77"},
  };
  for (const Case& c : cases) {
    CPageGrabberSession session("s");
    session.SetStatus("before");
    // The length includes the terminating zero: "example.org" has 11 characters, so 12 is passed.
    session.OnStatusCallback(c.code, c.info, c.info ? 12 : 0);
    EXPECT_EQ(session.GetLastStatus(), c.expected) << c.code;
  }
  CPageGrabberSession session("s");
  session.SetStatus("kept");
  session.OnStatusCallback(40, nullptr, 0);
  EXPECT_EQ(session.GetLastStatus(), "kept");
  // With a result attached, code 100 adds both values as eight hexadecimal digits: 1 and 0x1C
  // become 00000001 and 0000001C. Without one the text stops after "Request complete".
  CPageGrabberSession::AsyncResult r{1, 0x1C};
  session.OnStatusCallback(100, &r, sizeof r);
  EXPECT_EQ(session.GetLastStatus(), "Request complete, dwResult = 00000001, dwError = 0000001C");
  // The text goes through a format string and is cut to 511 characters, so a long message loses
  // its end.
  session.SetStatus("%s", std::string(600, 'x').c_str());
  EXPECT_EQ(session.GetLastStatus().size(), 511u);
}

}  // namespace
