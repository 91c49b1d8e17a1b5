// Word of updates: the start-up request for the update file's date, the kept copy in the
// data folder, the one question, the update page's address and which servers are
// talked to at all (HTTPS checked against the trust store; plain HTTP only to this
// machine).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "output/OnlineUpdateMgr.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/ui/Shell.h"
#include "tests/foundation/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::LocalHttpServer;

// The tests write the two addresses into the profile, build a COnlineUpdateMgr on a temporary
// folder, call LoadSettings and then either check for an update or open the update page. The copy
// kept in that folder is what one manager leaves for the next. Local servers supply files and
// dates, and the plain HTTP one also records its requests. Browser starts go to a test handler and
// message boxes to a recorder, so nothing opens on the screen. Profile and handler outlive a
// manager, therefore TearDown resets both.
void SetProfile(const std::string& infoUrl, const std::string& webUpdate) {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  store.WriteProfileString("Settings", "onlineupdatefile", infoUrl);
  store.WriteProfileString("Settings", "webupdate", webUpdate);
}

// An HTTPS server on 127.0.0.1 with a certificate made for it, serving the files of
// `folder`/www; a file "<name>.moved" beside one makes "<name>" a redirect to the address
// the file holds.
class LocalHttpsServer {
 public:
  // Makes the certificate, writes the server script, starts it and waits for its port. Whatever
  // fails on the way leaves port_ empty, so callers have to ask Started() before they use Url().
  explicit LocalHttpsServer(const fs::path& folder) : folder_(folder) {
    // The address also has to be in subjectAltName, because that is where clients look for it when
    // they check a certificate. It is signed with its own key and can therefore serve as its own
    // trust bundle.
    kv::test::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                         "subjectAltName=IP:127.0.0.1 -keyout '" + Key().string() + "' -out '" +
                         Certificate().string() + "' 2>/dev/null");
    if (!fs::exists(Certificate())) return;
    // Port 0 lets the system choose a free port. The script writes the number to a temporary file
    // and renames it, so a port file that exists is complete. HEAD and GET both pass through
    // route(), so a redirect answers either of them.
    kv::test::WriteFile(folder_ / "serve.py",
                        "import http.server, ssl, sys, os\n"
                        "os.chdir(sys.argv[1])\n"
                        "class Handler(http.server.SimpleHTTPRequestHandler):\n"
                        "    def do_HEAD(self): self.route(super().do_HEAD)\n"
                        "    def do_GET(self): self.route(super().do_GET)\n"
                        "    def route(self, serve):\n"
                        "        moved = self.path.lstrip('/') + '.moved'\n"
                        "        if not os.path.exists(moved): return serve()\n"
                        "        self.send_response(302)\n"
                        "        self.send_header('Location', open(moved).read())\n"
                        "        self.send_header('Content-Length', '0')\n"
                        "        self.end_headers()\n"
                        "s = http.server.HTTPServer(('127.0.0.1', 0), Handler)\n"
                        "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[2], sys.argv[3])\n"
                        "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                        "open(sys.argv[4] + '.tmp', 'w').write(str(s.server_address[1]))\n"
                        "os.rename(sys.argv[4] + '.tmp', sys.argv[4])\n"
                        "s.serve_forever()\n");
    const fs::path portFile = folder_ / "port";
    pid_ = ::fork();
    // The child becomes the Python server. If that cannot be started, _exit ends the child without
    // running the test program's own cleanup a second time.
    if (pid_ == 0) {
      ::execlp("python3", "python3", (folder_ / "serve.py").c_str(), (folder_ / "www").c_str(),
               Certificate().c_str(), Key().c_str(), portFile.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (kv::test::WaitForReport(pid_, portFile)) port_ = kv::test::ReadFile(portFile);
  }
  ~LocalHttpsServer() {
    // Without a child pid_ is still -1, and kill with -1 would signal every process the user may
    // signal. The wait afterwards collects the ended child.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would stop the same process a second time.
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  bool Started() const { return !port_.empty(); }
  fs::path Certificate() const { return folder_ / "cert.pem"; }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + port_ + path; }

 private:
  fs::path Key() const { return folder_ / "key.pem"; }

  fs::path folder_;
  pid_t pid_ = -1;
  std::string port_;
};

class OnlineUpdateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetProfile("", "");
    // The handlers set by the tests hold references to their local variables, which no longer
    // exist at this point.
    kv::SetOpenAddressHandlerForTesting({});
  }
  kv::test::TempDir dir_;
  kv::MessageRecorder messages_;
};

constexpr char kJanuary[] = "Last-Modified: Thu, 01 Jan 2026 10:00:00 GMT";
constexpr char kMarch[] = "Last-Modified: Sun, 01 Mar 2026 10:00:00 GMT";

// One folder goes through five managers: no address, first file, same date, newer date, file not
// found. A new manager has just the folder to tell it what is already known.
TEST_F(OnlineUpdateTest, ANewerFileIsKeptAndAskedAboutOnceAnEqualOneNot) {
  LocalHttpServer server;
  server.Respond("/update.dat", 200, "OK", {kJanuary}, "Version 4.1");
  server.Respond("/march.dat", 200, "OK", {kMarch}, "Version 4.2");
  server.Respond("/gone.dat", 404, "Not Found", {}, "nope");

  // No address: no request at all.
  SetProfile("", "");
  {
    COnlineUpdateMgr update(dir_.Path());
    update.LoadSettings();
    EXPECT_FALSE(update.CheckForUpdate());
    EXPECT_TRUE(server.Requests().empty());
  }

  SetProfile(server.Url("/update.dat"), "");
  COnlineUpdateMgr update(dir_.Path());
  update.LoadSettings();
  // True means that the check worked, not that there is news; HasNews() tells that. With the same
  // date below the one is true and the other false.
  ASSERT_TRUE(update.CheckForUpdate());
  EXPECT_TRUE(update.HasNews());
  EXPECT_EQ(kv::test::ReadFile(update.LocalFile()), "Version 4.1");
  struct stat info {};
  ASSERT_EQ(::stat(update.LocalFile().c_str(), &info), 0);
  // The copy carries the server's date as its file time, not the time of the download.
  EXPECT_EQ(info.st_mtime, COnlineUpdateMgr::ParseLastModified("Thu, 01 Jan 2026 10:00:00 GMT"));
  // Asked once; "Nein" opens nothing.
  std::vector<std::string> opened;
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return kv::kShellStarted;
  });
  // One answer is queued for two calls: the second AskAboutNews() must not show a box.
  messages_.QueueAnswer(IDNO);
  update.AskAboutNews();
  update.AskAboutNews();
  EXPECT_EQ(messages_.Messages().size(), 1u);
  EXPECT_TRUE(opened.empty());

  // The same date again: nothing fetched, nothing asked.
  {
    COnlineUpdateMgr again(dir_.Path());
    again.LoadSettings();
    // Counted before the check, so that exactly one more request proves that the file itself was
    // not fetched again.
    const size_t requests = server.Requests().size();
    EXPECT_TRUE(again.CheckForUpdate());
    EXPECT_FALSE(again.HasNews());
    EXPECT_EQ(server.Requests().size(), requests + 1);  // the date only
  }
  // A newer one replaces the copy.
  SetProfile(server.Url("/march.dat"), "");
  {
    COnlineUpdateMgr newer(dir_.Path());
    newer.LoadSettings();
    EXPECT_TRUE(newer.CheckForUpdate());
    EXPECT_TRUE(newer.HasNews());
    EXPECT_EQ(kv::test::ReadFile(newer.LocalFile()), "Version 4.2");
  }
  // Not found: false, the copy stays, nothing said.
  SetProfile(server.Url("/gone.dat"), "");
  {
    COnlineUpdateMgr gone(dir_.Path());
    gone.LoadSettings();
    EXPECT_FALSE(gone.CheckForUpdate());
    EXPECT_FALSE(gone.HasNews());
    EXPECT_EQ(kv::test::ReadFile(gone.LocalFile()), "Version 4.2");
  }
  // Still the one question from the first file; the managers after it showed nothing.
  EXPECT_EQ(messages_.Messages().size(), 1u);
}

TEST_F(OnlineUpdateTest, OnlyHttpsOrThisMachineIsAskedAndTheCertificateMustBeTrusted) {
  struct Case {
    const char* url;
    // Plain HTTP is allowed for a host that is exactly this machine. A longer name that merely
    // starts with the loopback address is another host, and whatever stands before an @ is user
    // information, not the host.
    bool allowed;
  } cases[] = {
      {"https://update.example.org/info.dat", true}, {"HTTPS://update.example.org/", true},
      {"http://127.0.0.1:8080/info.dat", true},      {"http://localhost/info.dat", true},
      {"http://[::1]:80/x", true},                   {"http://update.example.org/info.dat", false},
      {"http://127.0.0.1.example.org/", false},      {"http://127.0.0.1@example.org/", false},
      {"ftp://127.0.0.1/info.dat", false},           {"file:///etc/passwd", false},
      {"https://", false},
  };
  for (const Case& c : cases) EXPECT_EQ(COnlineUpdateMgr::IsAllowedAddress(c.url), c.allowed) << c.url;
  // A plain HTTP address outside this machine: the check fails and no copy is left in the folder.
  SetProfile("http://192.0.2.1/info.dat", "");
  COnlineUpdateMgr refused(dir_.Path());
  refused.LoadSettings();
  EXPECT_FALSE(refused.CheckForUpdate());
  EXPECT_FALSE(fs::exists(refused.LocalFile()));

  // A local HTTPS server with a certificate of its own.
  if (!kv::test::HaveCommand("openssl") || !kv::test::HaveCommand("python3")) GTEST_SKIP() << "openssl and python3";
  fs::create_directories(dir_ / "www");
  kv::test::WriteFile(dir_ / "www" / "info.dat", "Neu");
  LocalHttpsServer https(dir_.Path());
  ASSERT_TRUE(https.Started());
  const fs::path cert = https.Certificate();
  SetProfile(https.Url("/info.dat"), "");

  const char* previous = std::getenv("SSL_CERT_FILE");
  // Copied because setenv may make the pointer invalid; previous is used later just to tell
  // whether the variable was set.
  const std::string saved = previous ? previous : "";
  // Not in the trust store: false, nothing kept, nothing said.
  ::setenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt", 1);
  {
    COnlineUpdateMgr untrusted(dir_.Path());
    untrusted.LoadSettings();
    EXPECT_FALSE(untrusted.CheckForUpdate());
    EXPECT_FALSE(fs::exists(untrusted.LocalFile()));
  }
  // Trusted through the bundle SSL_CERT_FILE names.
  ::setenv("SSL_CERT_FILE", cert.c_str(), 1);
  {
    COnlineUpdateMgr trusted(dir_.Path());
    trusted.LoadSettings();
    // The same server and file as before; just the trust bundle differs, so the refusal above came
    // from the certificate.
    EXPECT_TRUE(trusted.CheckForUpdate());
    EXPECT_EQ(kv::test::ReadFile(trusted.LocalFile()), "Neu");
  }
  if (previous) ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else ::unsetenv("SSL_CERT_FILE");
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(OnlineUpdateTest, AnHttpsAddressThatRedirectsToPlainHttpIsRefused) {
  if (!kv::test::HaveCommand("openssl") || !kv::test::HaveCommand("python3")) GTEST_SKIP() << "openssl and python3";
  // The trusted HTTPS server sends the client on to plain HTTP on this machine, which
  // would hand out the file.
  LocalHttpServer plain;
  plain.Respond("/info.dat", 200, "OK", {kMarch}, "Version 9");
  fs::create_directories(dir_ / "www");
  // The .moved file makes the HTTPS server answer /info.dat with a 302 to the plain server,
  // although that address on its own would be allowed.
  kv::test::WriteFile(dir_ / "www" / "info.dat.moved", plain.Url("/info.dat"));
  LocalHttpsServer https(dir_.Path());
  ASSERT_TRUE(https.Started());
  const char* previous = std::getenv("SSL_CERT_FILE");
  const std::string saved = previous ? previous : "";
  ::setenv("SSL_CERT_FILE", https.Certificate().c_str(), 1);
  SetProfile(https.Url("/info.dat"), "");
  {
    COnlineUpdateMgr update(dir_.Path());
    update.LoadSettings();
    EXPECT_FALSE(update.CheckForUpdate());
    EXPECT_FALSE(update.HasNews());
    // Without news this must stay silent, as the empty message list at the end confirms.
    update.AskAboutNews();
  }
  if (previous) ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else ::unsetenv("SSL_CERT_FILE");
  EXPECT_FALSE(fs::exists(dir_ / COnlineUpdateMgr::kLocalFileName));
  // The plain server was not asked at all, so the redirect was refused before it was followed and
  // not after the download.
  EXPECT_TRUE(plain.Requests().empty());
  EXPECT_TRUE(messages_.Messages().empty());
}

// The address is a format taken from the profile and filled with the product name, the version and
// a number, in that order. Other, missing or additional placeholders would not match these values,
// so such a format opens nothing; %% stands for a single percent sign.
TEST_F(OnlineUpdateTest, TheUpdatePageOpensOnlyForTheThreeValuesInTheirOrder) {
  struct Case {
    const char* format;
    const char* address;  // empty: nothing opened
  } cases[] = {
      {"https://update.example.org/?p=%s&v=%s&l=%d", "https://update.example.org/?p=Kolvane&v=4.0&l=49"},
      {"https://update.example.org/100%%/%s/%s/%d", "https://update.example.org/100%/Kolvane/4.0/49"},
      {"https://update.example.org/%n%s%s%d", ""},
      {"https://update.example.org/%s/%s", ""},
      {"https://update.example.org/%d/%s/%s", ""},
      {"https://update.example.org/%s/%s/%d/%s", ""},
      {"https://update.example.org/%s%s%d%", ""},
      {"http://update.example.org/%s/%s/%d", ""},
      {"", ""},
  };
  // The handler captures this variable by reference, so the change further down makes the same
  // handler report a browser that cannot start.
  int shellResult = kv::kShellStarted;
  std::vector<std::string> opened;
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return shellResult;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    opened.clear();
    SetProfile("", c.format);
    COnlineUpdateMgr update(dir_.Path());
    update.LoadSettings();
    // An empty expected address means that the call returns false and the handler is not reached.
    EXPECT_EQ(update.OpenWebUpdatePage(), *c.address != 0);
    EXPECT_EQ(opened, *c.address ? std::vector<std::string>{c.address} : std::vector<std::string>{});
  }
  EXPECT_TRUE(messages_.Messages().empty());
  // A browser that does not start.
  shellResult = kv::kShellNoAssociation;
  // This format is a valid one, so the failure comes from the browser start alone. Unlike a
  // refused format, it is reported to the user in a box.
  SetProfile("", "https://update.example.org/%s/%s/%d");
  COnlineUpdateMgr update(dir_.Path());
  update.LoadSettings();
  EXPECT_FALSE(update.OpenWebUpdatePage());
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0], "Fehler beim Starten des Browsers");
}

}  // namespace
