#pragma once
// A real SMTP server (python3-aiosmtpd) on 127.0.0.1 for the tests. Each mail it takes is
// kept as "mail-N.eml" (the bytes after the server removed the dot stuffing) with its
// envelope in "mail-N.env" (sender, then one recipient a line). Options:
//   refuse       recipients answered with 550
//   user         with a password (from the environment, so in no file): AUTH LOGIN on
//   certificate  PEM certificate and key: STARTTLS offered and required before AUTH
//   badquit      QUIT answered with 500
//   anyAddress   listens on every address of the machine
//   stallData    never answers the end of a mail's data: leaves the file "data-stalled"
//                then, and "closed" once the client closed the connection
//   dataReply    the reply to the end of every mail's data instead of taking it
// A login attempt leaves the file "auth-tried". Describe() reads a mail back with
// Python's own mail parser.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace kv::test {

struct SmtpServerOptions {
  std::vector<std::string> refuse;
  std::string user, password;
  fs::path certificate, key;
  bool badQuit = false;
  // Listens on every address of the machine, not only 127.0.0.1.
  bool anyAddress = false;
  bool stallData = false;
  std::string dataReply;
};

class LocalSmtpServer {
 public:
  using Options = SmtpServerOptions;

  explicit LocalSmtpServer(const Options& options = {}) {
    std::string refuse = "[";
    for (const std::string& r : options.refuse) refuse += "'" + r + "',";
    refuse += "]";
    WriteFile(dir_ / "serve.py",
              "import asyncio, os, sys, ssl, socket, time\n"
              "from aiosmtpd.controller import Controller\n"
              "from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword\n"
              "folder, portfile = sys.argv[1], sys.argv[2]\n"
              "refuse = " + refuse + "\n"
              "user = '" + options.user + "'\n"
              "cert, key = '" + options.certificate.string() + "', '" + options.key.string() + "'\n"
              "badquit = " + (options.badQuit ? "True" : "False") + "\n"
              "stall = " + (options.stallData ? "True" : "False") + "\n"
              "data_reply = '" + options.dataReply + "'\n"
              "class Handler:\n"
              "    n = 0\n"
              "    async def handle_RCPT(self, server, session, envelope, address, options):\n"
              "        if address in refuse: return '550 5.1.1 unknown user'\n"
              "        envelope.rcpt_tos.append(address)\n"
              "        return '250 OK'\n"
              "    async def handle_DATA(self, server, session, envelope):\n"
              "        if stall:\n"
              "            open(os.path.join(folder, 'data-stalled'), 'w').write('x')\n"
              "            await asyncio.sleep(3600)\n"
              "        if data_reply: return data_reply\n"
              "        Handler.n += 1\n"
              "        p = os.path.join(folder, 'mail-%d' % Handler.n)\n"
              "        open(p + '.env', 'w').write('\\n'.join([envelope.mail_from] + envelope.rcpt_tos))\n"
              "        open(p + '.tmp', 'wb').write(envelope.original_content)\n"
              "        os.rename(p + '.tmp', p + '.eml')\n"
              "        return '250 Message accepted'\n"
              "def authenticator(server, session, envelope, mechanism, data):\n"
              "    open(os.path.join(folder, 'auth-tried'), 'w').write(mechanism)\n"
              "    ok = isinstance(data, LoginPassword) and data.login.decode() == user and "
              "data.password.decode() == os.environ.get('KV_SMTP_PASSWORD', '')\n"
              "    return AuthResult(success=ok, handled=False)\n"
              "class Server(SMTP):\n"
              "    def connection_lost(self, error):\n"
              "        if stall: open(os.path.join(folder, 'closed'), 'w').write('x')\n"
              "        super().connection_lost(error)\n"
              "    async def smtp_QUIT(self, arg):\n"
              "        if badquit:\n"
              "            await self.push('500 not now')\n"
              "            self.transport.close()\n"
              "            return\n"
              "        return await super().smtp_QUIT(arg)\n"
              "class Ctl(Controller):\n"
              "    def factory(self):\n"
              "        kw = dict(hostname='kv-test', authenticator=authenticator if user else None,\n"
              "                  auth_require_tls=bool(cert), auth_exclude_mechanism=['PLAIN'])\n"
              "        if cert:\n"
              "            c = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)\n"
              "            c.load_cert_chain(cert, key)\n"
              "            kw.update(tls_context=c, require_starttls=True)\n"
              "        return Server(self.handler, **kw)\n"
              "bind = '" + std::string(options.anyAddress ? "0.0.0.0" : "127.0.0.1") + "'\n"
              "s = socket.socket(); s.bind((bind, 0)); port = s.getsockname()[1]; s.close()\n"
              "ctl = Ctl(Handler(), hostname=bind, port=port)\n"
              "ctl.start()\n"
              "open(portfile + '.tmp', 'w').write(str(port))\n"
              "os.rename(portfile + '.tmp', portfile)\n"
              "while True: time.sleep(3600)\n");
    const fs::path portFile = dir_ / "port";
    const std::string folder = dir_.Path().string(), script = (dir_ / "serve.py").string();
    const std::string log = (dir_ / "server.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("KV_SMTP_PASSWORD", options.password.c_str(), 1);
      if (FILE* f = std::freopen(log.c_str(), "w", stderr)) (void)f;
      ::execl("/usr/bin/python3", "python3", script.c_str(), folder.c_str(), portFile.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string text = WaitForReport(pid_, portFile) ? ReadFile(portFile) : std::string();
    port_ = text.empty() ? 0 : std::stoi(text);
  }
  ~LocalSmtpServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  LocalSmtpServer(const LocalSmtpServer&) = delete;
  LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

  // 0 when the server did not start.
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  fs::path Folder() const { return dir_.Path(); }
  fs::path Mail(int n) const { return dir_ / ("mail-" + std::to_string(n) + ".eml"); }
  std::string Envelope(int n) const {
    const fs::path p = dir_ / ("mail-" + std::to_string(n) + ".env");
    return fs::exists(p) ? ReadFile(p) : std::string();
  }
  bool LoginTried() const { return fs::exists(dir_ / "auth-tried"); }

  // The mail as Python's mail parser reads it, one fact a line: "type: ..." of the whole
  // mail, "type parameter: ..." when its type names one, "empty header: NAME" for each
  // header without a value, "header NAME: decoded value" of the main headers present, then per leaf part
  // "part: TYPE charset=... cid=... name=..." followed by "text: ..." (decoded, lines
  // joined by "|") or "bytes: <hex of the decoded bytes>", then "disposition: ..." (inline,
  // attachment or None).
  std::string Describe(int n) const {
    WriteFile(dir_ / "describe.py",
              "import sys, email, email.policy\n"
              "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)\n"
              "print('type:', m.get_content_type())\n"
              "if m.get_param('type'): print('type parameter:', m.get_param('type'))\n"
              "for h, v in m.raw_items():\n"
              "    if not str(v).strip(): print('empty header:', h)\n"
              "for h in ['From', 'To', 'CC', 'Subject', 'Message-ID', 'Bcc', 'X-Evil']:\n"
              "    if h in m: print('header %s: %s' % (h, str(m[h])))\n"
              "for p in m.walk():\n"
              "    if p.is_multipart(): continue\n"
              "    print('part: %s charset=%s cid=%s name=%s' % (p.get_content_type(), p.get_content_charset(),\n"
              "          p.get('Content-ID'), p.get_filename()))\n"
              "    if p.get_content_maintype() == 'text':\n"
              "        print('text: ' + p.get_content().replace('\\r\\n', '|').replace('\\n', '|'))\n"
              "    else:\n"
              "        print('bytes: ' + p.get_payload(decode=True).hex())\n"
              "    print('disposition: %s' % p.get_content_disposition())\n");
    return RunCommand("/usr/bin/python3 '" + (dir_ / "describe.py").string() + "' '" + Mail(n).string() + "'");
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kv::test
