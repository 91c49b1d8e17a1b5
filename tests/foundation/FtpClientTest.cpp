/*
 * Drives the FTP client against a server on the loopback address and compares its answers with the
 * files in the server's root folder. The fixture gives each test its own server and client; the
 * TLS test builds its own pair, because that server needs a certificate. Connect comes before file
 * commands, and GetDirInfo follows ChDir before entries are read. Two settings reach beyond a
 * single client, the static switch that makes this machine count as remote and the variable
 * SSL_CERT_FILE, so the tests that change them put them back.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/FtpClient.h"
#include "tests/support/LocalFtpServer.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUser[] = "anna";
constexpr char kPassword[] = "Geheim-7731";

// Reads entries by index until GetDirEntry returns false, so GetDirInfo must have filled the list
// first. Sorting makes the result independent of the server's order; it goes by bytes, which puts
// "Fotos" before "a b.txt".
std::vector<std::pair<std::string, bool>> Listed(CUT_FTPClient& client) {
  std::vector<std::pair<std::string, bool>> out;
  CUT_FTPClient::DirEntry e;
  for (int i = 0; client.GetDirEntry(i, e); ++i) out.emplace_back(e.name, e.isFolder);
  std::sort(out.begin(), out.end());
  return out;
}

class FtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 counts as a server that did not start. A skip in SetUp also keeps the test body from
    // running.
    if (server_.Port() == 0) GTEST_SKIP() << "python3-pyftpdlib";
    client_.SetTimeouts(5, 5);
  }
  // Declared before client_, so the client is destroyed first, while its server still exists.
  kv::test::LocalFtpServer server_{kUser, kPassword};
  CUT_FTPClient client_;
};

TEST_F(FtpClientTest, ListsChangesAndUploadsOnTheServer) {
  fs::create_directories(server_.Root() / "Fotos" / "2024");
  kv::test::WriteFile(server_.Root() / "a b.txt", "x");
  kv::test::WriteFile(server_.Root() / "Fotos" / "c.jpg", "y");
  ASSERT_EQ(client_.Connect("127.0.0.1", server_.Port(), kUser, kPassword), 0);

  ASSERT_EQ(client_.ChDir("/"), 0);
  ASSERT_EQ(client_.GetDirInfo(), 0);
  EXPECT_EQ(Listed(client_), (std::vector<std::pair<std::string, bool>>{{"Fotos", true}, {"a b.txt", false}}));
  ASSERT_EQ(client_.ChDir("/Fotos"), 0);
  ASSERT_EQ(client_.GetDirInfo(), 0);
  EXPECT_EQ(Listed(client_), (std::vector<std::pair<std::string, bool>>{{"2024", true}, {"c.jpg", false}}));
  ASSERT_EQ(client_.ChDir("/Fotos/2024"), 0);
  ASSERT_EQ(client_.GetDirInfo(), 0);
  // An empty folder is a success with no entries: GetDirInfo returns 0 and GetDirEntry fails at
  // index 0.
  EXPECT_TRUE(Listed(client_).empty());
  EXPECT_NE(client_.ChDir("/fehlt"), 0);

  // Paths with two leading slashes, as the folder tree sends them for the root.
  EXPECT_EQ(client_.MkDir("//Neu"), 0);
  EXPECT_TRUE(fs::is_directory(server_.Root() / "Neu"));
  EXPECT_NE(client_.MkDir("//Neu"), 0);
  // The space and the "#" must reach the server as part of the name; in a URL a bare "#" would end
  // the path.
  EXPECT_EQ(client_.RenameFile("//Neu", "//Alt #1"), 0);
  EXPECT_TRUE(fs::is_directory(server_.Root() / "Alt #1"));
  const fs::path local = server_.Folder() / "karte.jpg";
  kv::test::WriteFile(local, "JPEG-Daten");
  EXPECT_EQ(client_.SendFile(local.string(), "//Alt #1/karte 1.jpg"), 0);
  EXPECT_EQ(kv::test::ReadFile(server_.Root() / "Alt #1" / "karte 1.jpg"), "JPEG-Daten");
  // A missing local file has its own code, so it can be told from a refusal by the server.
  EXPECT_EQ(client_.SendFile((server_.Folder() / "fehlt.jpg").string(), "/x.jpg"), CUT_FTPClient::kLocalFile);
  // The file is deleted first so that the folder is empty when RmDir runs.
  EXPECT_EQ(client_.DelFile("/Alt #1/karte 1.jpg"), 0);
  EXPECT_EQ(client_.RmDir("/Alt #1"), 0);
  EXPECT_FALSE(fs::exists(server_.Root() / "Alt #1"));
  EXPECT_NE(client_.RmDir("/Alt #1"), 0);

  // A line break would start a second command.
  for (const std::string& bad : {std::string("a\r\nDELE a b.txt"), std::string("a\nb"), std::string("a\0b", 3)}) {
    // The length 3 keeps the zero byte inside the last name; without it the string would end after
    // "a". The same check has to cover the target of a rename.
    EXPECT_EQ(client_.MkDir("/" + bad), CUT_FTPClient::kBadName);
    EXPECT_EQ(client_.RenameFile("/a b.txt", "/" + bad), CUT_FTPClient::kBadName);
  }
  // Had the first bad name been sent as it is, its second line would have deleted this file.
  EXPECT_TRUE(fs::exists(server_.Root() / "a b.txt"));
}

TEST_F(FtpClientTest, FailuresGiveGermanReasons) {
  EXPECT_EQ(client_.Connect("127.0.0.1", server_.Port(), kUser, "falsch"), CUT_FTPClient::kLoginRefused);
  EXPECT_FALSE(client_.IsConnected());
  // The "/" and "@" would shift the host part if the address were put into a URL, so it is refused
  // with a code of its own. No connection results, and MkDir then reports kNotConnected.
  EXPECT_EQ(client_.Connect("127.0.0.1/x@y", server_.Port(), kUser, kPassword), CUT_FTPClient::kBadAddress);
  EXPECT_EQ(client_.MkDir("/x"), CUT_FTPClient::kNotConnected);

  ASSERT_EQ(client_.Connect("127.0.0.1", server_.Port(), kUser, kPassword), 0);
  server_.Stop();
  // The client still counts as connected from the login above, so the command gets as far as the
  // network and fails there, with kCannotConnect instead of kNotConnected.
  EXPECT_EQ(client_.MkDir("/x"), CUT_FTPClient::kCannotConnect);

  // A server that takes the connection and never answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // No accept follows. The system completes connections up to the backlog by itself, so the client
  // gets through and then waits for a greeting that never comes.
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  client_.SetTimeouts(1, 1);
  EXPECT_EQ(client_.Connect("127.0.0.1", ntohs(addr.sin_port), kUser, kPassword), CUT_FTPClient::kTimedOut);
  ::close(silent);

  for (int code : {CUT_FTPClient::kLoginRefused, CUT_FTPClient::kCannotConnect, CUT_FTPClient::kTimedOut,
                   CUT_FTPClient::kBadName, CUT_FTPClient::kRefused})
    EXPECT_FALSE(CUT_FTPClient::GetErrorText(code).empty());
  EXPECT_NE(CUT_FTPClient::GetErrorText(CUT_FTPClient::kTimedOut).find("Zeitüberschreitung"), std::string::npos);
}

TEST_F(FtpClientTest, APasswordNeverGoesToAnotherMachineWithoutTls) {
  // The plain server on this machine stands for one elsewhere: nothing is logged in.
  CUT_FTPClient::SetThisMachineIsRemoteForTesting(true);
  const int result = client_.Connect("127.0.0.1", server_.Port(), kUser, kPassword);
  // The switch is static and would act on later connections too, so it is put back before the
  // result is checked.
  CUT_FTPClient::SetThisMachineIsRemoteForTesting(false);
  EXPECT_EQ(result, CUT_FTPClient::kNoTls);
  EXPECT_FALSE(client_.IsConnected());
  EXPECT_EQ(CUT_FTPClient::GetErrorText(result),
            "Der FTP-Server bietet keine verschlüsselte Verbindung an. Das Kennwort wird nicht unverschlüsselt gesendet.");
  // This machine itself is still reached without TLS.
  EXPECT_EQ(client_.Connect("127.0.0.1", server_.Port(), kUser, kPassword), 0);
}

// The same server is tried under two trust stores: the system's, which does not know its
// certificate, and one made of that certificate alone.
TEST(FtpClientTls, ALoginOverTlsNeedsATrustedCertificate) {
  if (!kv::test::HaveCommand("openssl")) GTEST_SKIP() << "openssl";
  kv::test::TempDir dir;
  const fs::path cert = dir / "cert.pem", key = dir / "key.pem";
  // The certificate signs itself and names the IP address as alternative name, because the client
  // connects by address and that is what the host check compares. The key has no passphrase, so
  // the server can load it unattended.
  kv::test::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                       "subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" + cert.string() +
                       "' 2>/dev/null");
  ASSERT_TRUE(fs::exists(cert));
  // The server refuses the login before TLS, so a login that works went over TLS.
  kv::test::LocalFtpServer server(kUser, kPassword, cert, key);
  if (server.Port() == 0) GTEST_SKIP() << "python3-pyftpdlib with TLS";
  const char* previous = std::getenv("SSL_CERT_FILE");
  // A copy is needed because setenv may invalidate the pointer from getenv. Afterwards the pointer
  // is only compared with null, which tells an unset variable from an empty one.
  const std::string saved = previous ? previous : "";
  CUT_FTPClient client;
  client.SetTimeouts(5, 5);

  ::setenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt", 1);
  // A certificate that fails the check ends as kCannotConnect, not as kLoginRefused: the login is
  // never reached.
  EXPECT_EQ(client.Connect("127.0.0.1", server.Port(), kUser, kPassword), CUT_FTPClient::kCannotConnect);

  ::setenv("SSL_CERT_FILE", cert.c_str(), 1);
  EXPECT_EQ(client.Connect("127.0.0.1", server.Port(), kUser, kPassword), 0);
  // Over TLS a server on another machine is given the password too.
  CUT_FTPClient::SetThisMachineIsRemoteForTesting(true);
  EXPECT_EQ(client.Connect("127.0.0.1", server.Port(), kUser, kPassword), 0);
  CUT_FTPClient::SetThisMachineIsRemoteForTesting(false);
  EXPECT_TRUE(client.IsConnected());
  client.Close();
  if (previous) ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else ::unsetenv("SSL_CERT_FILE");
}

}  // namespace
