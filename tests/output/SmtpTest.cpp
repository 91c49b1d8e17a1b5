// Sending mail to a real SMTP server on this machine (python3-aiosmtpd), read back with
// Python's mail parser: text and HTML mails with pictures, header text that arrives
// decoded, leading dots, refused recipients and logins, TLS and time-outs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "output/mail/MIMEMessage.h"
#include "output/mail/MailTexts.h"
#include "output/mail/SMTP.h"
#include "platform/StringTable.h"
#include "tests/support/LocalSmtpServer.h"

namespace {

namespace fs = std::filesystem;
using kv::test::LocalSmtpServer;

// Two lower-case digits a byte, so "\xff\x00" becomes "ff00", the form of the "bytes:" lines in a
// mail's description. The loop variable is unsigned: a signed char would turn 0xff negative and
// index before the digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Line(const std::string& description, const std::string& start) {
  const size_t at = description.find(start);
  if (at == std::string::npos) return "<none>";
  return description.substr(at, description.find('\n', at) - at);
}

struct Progress {
  std::vector<std::string> texts;
  // Static, since SendMessage takes a plain function pointer; the object comes back through the
  // first context pointer. An empty text is kept as ".", so that steps without a text still count.
  static void Callback(void* context1, void*, const std::string& text) {
    static_cast<Progress*>(context1)->texts.push_back(text.empty() ? "." : text);
  }
};

// A listening socket that takes connections and never says a word.
class MuteServer {
 public:
  // Nothing here accepts: the kernel completes connections into the listen queue by itself, so a
  // client gets connected and then waits for a greeting in vain.
  MuteServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    // The address was bound with port 0, which lets the kernel pick a free port; getsockname
    // writes the chosen one back into `addr`.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~MuteServer() { ::close(fd_); }
  int Port() const { return port_; }
  // For tests that accept on a thread of their own. The descriptor stays owned by this object,
  // which closes it.
  int Socket() const { return fd_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class SmtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length is given because the data end in a zero byte and a 1: 4 bytes of JPEG start, 11
    // of text and these 2 make 17. Without it the string would stop before the zero.
    kv::test::WriteFile(dir_ / "img_1_1.jpg", std::string("\xff\xd8\xff\xe0 first page\x00\x01", 17));
    // 206 bytes, different from the first picture in length and content, so that exchanged
    // pictures would show in the comparison.
    kv::test::WriteFile(dir_ / "img_2_1.jpg", std::string(200, '\x7f') + "second");
  }

  // Connects, sends and disconnects as the mail manager does.
  bool Send(CMailMessage& message, const std::string& server, std::string* error = nullptr,
            Progress* progress = nullptr) {
    CSMTP smtp(server);
    smtp.SetTimeout(10);
    // A failed Connect skips SendMessage, so the error text then tells of the connection. The body
    // is to go in 20 pieces.
    const bool sent = smtp.Connect() && smtp.SendMessage(message, 20, progress ? &Progress::Callback : nullptr,
                                                         progress, nullptr);
    // Read before Disconnect, so that the text is the one the failed step left behind.
    if (error) *error = smtp.GetErrorText();
    smtp.Disconnect();
    return sent;
  }

  kv::test::TempDir dir_;
};

TEST_F(SmtpTest, ATextMailArrivesWithItsTextDecodedAndOnePicturePerFile) {
  LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  CMIMEMessage m;
  m.Sender = "ich@example.org";
  // Kind 0 goes into the To header and kind 1 into CC, as the header checks below show; one string
  // may hold several recipients parted by semicolons.
  ASSERT_TRUE(m.AppendRecipientList(0, "Jörg <joerg@example.org>; b@example.org"));
  ASSERT_TRUE(m.AppendRecipientList(1, "c@example.org"));
  m.Subject = "Grüße zum Fest";
  // A line holding a single dot ends the data in SMTP, so a sender doubles each leading dot (".x"
  // travels as "..x") and the receiver takes one away. A missed doubling would cut the mail short
  // at the second line.
  m.BodyText = "Liebe Grüße\r\n.\r\n.x\r\n..y\r\nEnde";
  m.AddPart((dir_ / "img_1_1.jpg").string(), CMIMEMessage::kOctetStream, "1234568", 4, true);
  m.AddPart((dir_ / "img_2_1.jpg").string(), CMIMEMessage::kOctetStream, "1234569", 4, true);
  std::string error;
  ASSERT_TRUE(Send(m, server.Address(), &error)) << error;

  // Sender first, then every recipient by bare address: the one in CC belongs to the envelope too,
  // and the display name does not.
  EXPECT_EQ(server.Envelope(1), "ich@example.org\njoerg@example.org\nb@example.org\nc@example.org");
  const std::string d = server.Describe(1);
  EXPECT_EQ(Line(d, "type:"), "type: multipart/mixed") << d;
  EXPECT_EQ(Line(d, "header Subject:"), "header Subject: Grüße zum Fest");
  EXPECT_EQ(Line(d, "header To:"), "header To: Jörg <joerg@example.org>, b@example.org");
  EXPECT_EQ(Line(d, "header CC:"), "header CC: c@example.org");
  EXPECT_EQ(Line(d, "text:"), "text: Liebe Grüße|.|.x|..y|Ende");
  EXPECT_NE(d.find("part: text/plain charset=utf-8"), std::string::npos) << d;
  // The line break at the end of the searched text makes the byte list end there, so surplus bytes
  // after the picture would fail the check as well.
  EXPECT_NE(d.find("name=img_1_1.jpg\nbytes: " + Hex(kv::test::ReadFile(dir_ / "img_1_1.jpg")) + "\n"),
            std::string::npos) << d;
  EXPECT_NE(d.find("name=img_2_1.jpg\nbytes: " + Hex(kv::test::ReadFile(dir_ / "img_2_1.jpg")) + "\n"),
            std::string::npos) << d;
}

TEST_F(SmtpTest, AnHtmlMailShowsItsPicturesThroughMatchingContentIds) {
  LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  CMIMEMessage m;
  m.Sender = "ich@example.org";
  m.SetMultipartType("multipart/related");
  ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
  m.Subject = "a\r\nBcc: x@example.org\r\nX-Evil: 1";
  // The numbers after "cid:" must equal the ids given to AddPart; in the parts' headers the same
  // ids stand in angle brackets.
  m.BodyText = "<html><body>Hallo<br><img src=\"cid:1234568\"><br><br><br><img src=\"cid:1234569\">"
               "<br><br><br></body></html>";
  m.AlternativeText = "Hallo Jörg";
  m.AddPart((dir_ / "img_1_1.jpg").string(), CMIMEMessage::kJpegImage, "1234568", 4, true);
  m.AddPart((dir_ / "img_2_1.jpg").string(), CMIMEMessage::kJpegImage, "1234569", 4, true);
  std::string error;
  ASSERT_TRUE(Send(m, server.Address(), &error)) << error;

  EXPECT_EQ(server.Envelope(1), "ich@example.org\na@example.org");
  const std::string d = server.Describe(1);
  EXPECT_EQ(Line(d, "type:"), "type: multipart/related") << d;
  EXPECT_EQ(Line(d, "type parameter:"), "type parameter: multipart/alternative") << d;
  EXPECT_EQ(Line(d, "empty header:"), "<none>") << d;
  EXPECT_EQ(Line(d, "header CC:"), "<none>") << d;
  EXPECT_EQ(Line(d, "header Bcc:"), "<none>");
  EXPECT_EQ(Line(d, "header X-Evil:"), "<none>");
  // The text for readers without HTML first, then the HTML, then the pictures.
  const size_t plain = d.find("part: text/plain charset=utf-8 cid=None name=None\ntext: Hallo Jörg\n");
  const size_t html = d.find("part: text/html charset=utf-8");
  ASSERT_NE(plain, std::string::npos) << d;
  ASSERT_NE(html, std::string::npos) << d;
  // Mail readers show the last alternative they can handle, so the plain text has to come before
  // the HTML.
  EXPECT_LT(plain, html);
  EXPECT_LT(html, d.find("part: image/jpeg"));
  EXPECT_NE(d.find("part: image/jpeg charset=None cid=<1234568> name=img_1_1.jpg\nbytes: " +
                   Hex(kv::test::ReadFile(dir_ / "img_1_1.jpg"))),
            std::string::npos) << d;
  EXPECT_NE(d.find("part: image/jpeg charset=None cid=<1234569> name=img_2_1.jpg"), std::string::npos) << d;
}

TEST_F(SmtpTest, RefusalsEndTheSendWithTheServersCodeAndTheStepsText) {
  LocalSmtpServer server({.refuse = {"no@example.org"}});
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  std::string error;

  CMIMEMessage refused;
  refused.Sender = "ich@example.org";
  // The refused address stands between two accepted ones: a single refusal ends the whole send,
  // and the accepted recipients get no mail either.
  ASSERT_TRUE(refused.AppendRecipientList(0, "a@example.org; no@example.org; c@example.org"));
  refused.BodyText = "x";
  EXPECT_FALSE(Send(refused, server.Address(), &error));
  EXPECT_EQ(error, "550:SMTP server error");
  EXPECT_TRUE(server.Envelope(1).empty());

  CMIMEMessage nobody;
  nobody.Sender = "ich@example.org";
  EXPECT_FALSE(Send(nobody, server.Address(), &error));
  // No server code stands before this text, unlike the "550:" above.
  EXPECT_EQ(error, "No Recipients");

  CMIMEMessage ccOnly;
  ccOnly.Sender = "ich@example.org";
  ASSERT_TRUE(ccOnly.AppendRecipientList(1, "c@example.org"));
  EXPECT_TRUE(Send(ccOnly, server.Address(), &error)) << error;
  // Still number 1: the two failed sends before it left no mail on the server.
  EXPECT_EQ(server.Envelope(1), "ich@example.org\nc@example.org");

  // Never connected: Disconnect still reports success, while SendMessage refuses to start.
  CSMTP idle(server.Address());
  EXPECT_TRUE(idle.Disconnect());
  EXPECT_FALSE(idle.SendMessage(ccOnly, 20, nullptr, nullptr, nullptr));
  EXPECT_EQ(idle.GetErrorText(), "Must be connected");
}

// A server that takes the whole mail and then refuses it: the user reads why, in German.
TEST_F(SmtpTest, AMailRefusedAfterItsDataIsToldWithTheServersReason) {
  // The first reply has a text after its code, which is quoted to the user without the 552; the
  // second is a bare code, so the message names the code instead.
  for (const auto& [reply, expected] :
       {std::pair<std::string, std::string>{"552 5.3.4 Message size exceeds fixed limit",
                                            "Der Mail-Server hat die E-Mail nicht angenommen. Seine Begründung: "
                                            "\"5.3.4 Message size exceeds fixed limit\". Die Nachricht wurde nicht "
                                            "gesendet."},
        {"554", "Der Mail-Server hat die E-Mail nicht angenommen (Antwort 554). Die Nachricht wurde nicht "
                "gesendet."}}) {
    LocalSmtpServer server({.dataReply = reply});
    ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
    CMailMessage m;
    m.Sender = "ich@example.org";
    ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
    m.BodyText = "Hallo";
    std::string error;
    EXPECT_FALSE(Send(m, server.Address(), &error));
    EXPECT_EQ(error, expected) << reply;
  }
}

TEST_F(SmtpTest, TheBodyGoesInTwentyPiecesAfterTheSendingText) {
  LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  CMailMessage m;
  m.Sender = "ich@example.org";
  ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
  // Seven bytes, fewer than the 20 pieces asked for: the number of progress calls must not depend
  // on the length of the body.
  m.BodyText = "12345\r\n";
  Progress progress;
  std::string error;
  ASSERT_TRUE(Send(m, server.Address(), &error, &progress)) << error;
  ASSERT_EQ(m.BodyText.size(), 7u);
  // One call with the sending text and one for each of the 20 pieces.
  ASSERT_EQ(progress.texts.size(), 21u);
  EXPECT_EQ(progress.texts[0], kv::LoadString(420));
  EXPECT_EQ(progress.texts[0], "Die E-Mail wird gesendet...");
  for (size_t i = 1; i < progress.texts.size(); ++i) EXPECT_EQ(progress.texts[i], ".");
}

TEST_F(SmtpTest, ServersThatDoNotGreetOrAnswerGiveGermanMessages) {
  // A greeting with 554, then the connection closed.
  MuteServer busy;
  std::thread greeter([&] {
    const int client = ::accept(busy.Socket(), nullptr, nullptr);
    // accept fails once the listening socket is shut down, which ends the thread even if no client
    // ever came.
    if (client < 0) return;
    const char reply[] = "554 5.3.2 busy\r\n";
    (void)!::write(client, reply, sizeof reply - 1);
    char buffer[256];
    // Reads until the client hangs up, so the greeting is not lost through an early close with
    // unread data.
    while (::read(client, buffer, sizeof buffer) > 0) {
    }
    ::close(client);
  });
  CSMTP refusing("127.0.0.1", busy.Port());
  refusing.SetTimeout(5);
  EXPECT_FALSE(refusing.Connect());
  EXPECT_EQ(refusing.GetErrorText(), "Der Mailserver antwortet nicht");
  // Hangs up before the join below: the greeter leaves its read loop only when the client's end is
  // closed, and `refusing` lives until the end of the test.
  refusing.Disconnect();
  ::shutdown(busy.Socket(), SHUT_RDWR);
  greeter.join();

  MuteServer mute;
  CSMTP waiting("127.0.0.1:" + std::to_string(mute.Port()));
  // Short, because this case waits the whole time-out.
  waiting.SetTimeout(1);
  EXPECT_FALSE(waiting.Connect());
  EXPECT_EQ(waiting.GetErrorText(), "Der Mailserver antwortet nicht");

  // Nothing listens on a port that was just closed.
  int closedPort = 0;
  { MuteServer gone; closedPort = gone.Port(); }
  // The connection is refused at once here, so the message is another one than for a server that
  // connects and stays silent.
  CSMTP nowhere("127.0.0.1", closedPort);
  EXPECT_FALSE(nowhere.Connect());
  EXPECT_EQ(nowhere.GetErrorText(), "Verbindung zum Mail-Server konnte nicht hergestellt werden.");
  // A port that is no number, a space, a path and a URL: each must fail in Connect with the same
  // text as an unreachable server.
  for (const char* bad : {"mail.example.org:x", "a b", "host/path", "smtp://x"}) {
    CSMTP client(bad);
    EXPECT_FALSE(client.Connect()) << bad;
    EXPECT_EQ(client.GetErrorText(), "Verbindung zum Mail-Server konnte nicht hergestellt werden.") << bad;
  }
}

TEST_F(SmtpTest, AConnectionLostWhileTheMailIsSentIsSaidSo) {
  // A server that takes the mail's data and drops the connection in the middle of it.
  MuteServer dropping;
  std::thread server([&] {
    // Serves one client after another until the shutdown at the end of the test makes accept fail;
    // without that the join would wait forever.
    for (;;) {
      const int client = ::accept(dropping.Socket(), nullptr, nullptr);
      if (client < 0) return;
      const auto say = [client](const char* text) { (void)!::write(client, text, std::strlen(text)); };
      say("220 bereit\r\n");
      std::string pending;
      char buffer[4096];
      bool data = false;
      size_t dataBytes = 0;
      for (ssize_t got; (got = ::read(client, buffer, sizeof buffer)) > 0;) {
        if (data) {
          dataBytes += size_t(got);
          // Leaves the read loop and closes the connection. The body has 200000 bytes, so the
          // client is still far from its end.
          if (dataBytes > 1000) break;
          continue;
        }
        pending.append(buffer, size_t(got));
        // A read may bring half a command or several: whole lines are taken off the front and the
        // rest waits for the next read. DATA stops the search, as what follows is mail text.
        for (size_t end; !data && (end = pending.find("\r\n")) != std::string::npos;) {
          const std::string line = pending.substr(0, end);
          pending.erase(0, end + 2);
          if (line.rfind("EHLO", 0) == 0) {
            // A single line without extensions: neither STARTTLS nor a login is offered.
            say("250 hier\r\n");
          } else if (line == "DATA") {
            say("354 weiter\r\n");
            data = true;
          } else if (line == "QUIT") {
            say("221 tschuess\r\n");
          } else {
            say("250 gut\r\n");
          }
        }
      }
      ::close(client);
    }
  });
  CMailMessage message;
  message.Sender = "kunde@example.org";
  ASSERT_TRUE(message.AppendRecipientList(0, "a@example.org"));
  message.BodyText = std::string(200000, 'x');
  std::string error;
  EXPECT_FALSE(Send(message, "127.0.0.1:" + std::to_string(dropping.Port()), &error));
  EXPECT_EQ(error, kTextMailConnectionLost);
  ::shutdown(dropping.Socket(), SHUT_RDWR);
  server.join();
}

TEST_F(SmtpTest, LoginNeedsTheRightPasswordAndNeverAnEmptyOne) {
  LocalSmtpServer server({.user = "kunde", .password = "geheim 42"});
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  CSMTP wrong(server.Address());
  wrong.SetTimeout(10);
  wrong.SetServerProperties(server.Address().c_str(), true, "kunde", "falsch", 25);
  EXPECT_FALSE(wrong.Connect());
  // The server's code, a colon, then the text of the step, as with the refused recipient.
  EXPECT_EQ(wrong.GetErrorText(), "535:SMTP: account name or password is incorrect");
  EXPECT_FALSE(wrong.IsConnected());

  CSMTP empty(server.Address());
  empty.SetServerProperties(server.Address().c_str(), true, "kunde", "", 25);
  EXPECT_FALSE(empty.Connect());
  EXPECT_NE(empty.GetErrorText().find("Kennwort"), std::string::npos);

  CSMTP right(server.Address());
  right.SetTimeout(10);
  right.SetServerProperties(server.Address().c_str(), true, "kunde", "geheim 42", 25);
  ASSERT_TRUE(right.Connect()) << right.GetErrorText();
  CMailMessage m;
  m.Sender = "kunde@example.org";
  ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
  m.BodyText = "x";
  EXPECT_TRUE(right.SendMessage(m, 20, nullptr, nullptr, nullptr)) << right.GetErrorText();
  EXPECT_TRUE(right.Disconnect());
  EXPECT_EQ(server.Envelope(1), "kunde@example.org\na@example.org");
}

TEST_F(SmtpTest, APasswordNeverGoesToAnotherMachineWithoutTls) {
  // This machine's own outside address stands for another machine.
  std::string address = kv::test::RunCommand("hostname -I 2>/dev/null");
  // hostname -I lists all addresses parted by spaces; the first is taken.
  address = address.substr(0, address.find_first_of(" \n"));
  // A colon means IPv6, which would also clash with the "host:port" form used below; a 127 address
  // would be this machine again.
  if (address.empty() || address.find(':') != std::string::npos || address.rfind("127.", 0) == 0)
    GTEST_SKIP() << "no outside IPv4 address";
  LocalSmtpServer server({.user = "kunde", .password = "geheim", .anyAddress = true});
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  const std::string outside = address + ":" + std::to_string(server.Port());
  CSMTP client(outside);
  client.SetTimeout(10);
  // The port inside `outside` has to win over the 25 given here, or the client would not reach
  // this server.
  client.SetServerProperties(outside.c_str(), true, "kunde", "geheim", 25);
  EXPECT_FALSE(client.Connect());
  EXPECT_EQ(client.GetErrorText(), kTextMailNoTls);
  // Asked of the server, not the client: no login may have been started at all.
  EXPECT_FALSE(server.LoginTried());
}

TEST_F(SmtpTest, StartTlsIsUsedWhenOfferedAndAnUntrustedCertificateStopsBeforeTheLogin) {
  if (!kv::test::HaveCommand("openssl")) GTEST_SKIP() << "openssl";
  const fs::path cert = dir_ / "cert.pem", key = dir_ / "key.pem";
  // Self-signed, so it can serve as its own trust root. The client connects to an IP address, and
  // certificate checks look for that in subjectAltName.
  kv::test::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                       "subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" + cert.string() +
                       "' 2>/dev/null");
  ASSERT_TRUE(fs::exists(cert));
  LocalSmtpServer server({.user = "kunde", .password = "geheim", .certificate = cert, .key = key});
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  const char* previous = std::getenv("SSL_CERT_FILE");
  // A copy, because setenv may make the pointer from getenv invalid; afterwards `previous` only
  // tells whether the variable was set.
  const std::string saved = previous ? previous : "";
  CMailMessage m;
  m.Sender = "kunde@example.org";
  ASSERT_TRUE(m.AppendRecipientList(0, "a@example.org"));
  m.BodyText = "x";

  ::setenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt", 1);
  // OpenSSL takes its trusted certificates from SSL_CERT_FILE; the system's bundle cannot know the
  // certificate made a moment ago.
  CSMTP untrusted(server.Address());
  untrusted.SetTimeout(10);
  untrusted.SetServerProperties(server.Address().c_str(), true, "kunde", "geheim", 25);
  EXPECT_FALSE(untrusted.Connect());
  EXPECT_NE(untrusted.GetErrorText().find("Zertifikat"), std::string::npos) << untrusted.GetErrorText();
  EXPECT_FALSE(server.LoginTried());

  ::setenv("SSL_CERT_FILE", cert.c_str(), 1);
  // A new client, now with the server's own certificate as the trusted one; only this variable
  // differs from the failed attempt.
  CSMTP trusted(server.Address());
  trusted.SetTimeout(10);
  trusted.SetServerProperties(server.Address().c_str(), true, "kunde", "geheim", 25);
  EXPECT_TRUE(trusted.Connect()) << trusted.GetErrorText();
  EXPECT_TRUE(trusted.SendMessage(m, 20, nullptr, nullptr, nullptr)) << trusted.GetErrorText();
  trusted.Disconnect();
  EXPECT_TRUE(server.LoginTried());
  EXPECT_EQ(server.Envelope(1), "kunde@example.org\na@example.org");
  // The variable belongs to the whole process, so later tests would see it. The checks since the
  // first setenv are EXPECTs, which do not leave the test before this point.
  if (previous) ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else ::unsetenv("SSL_CERT_FILE");
}

}  // namespace
