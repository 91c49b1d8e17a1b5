#pragma once
// A real FTP server (python3-pyftpdlib) on 127.0.0.1 for the tests: a free port, a
// temporary root folder and one user with full rights. The Debian interpreter runs it, as
// the Debian package installs the library for that one. The password reaches the server
// through its environment, so it is in no file. Stop() ends it like a crash would.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace kv::test {

class LocalFtpServer {
 public:
  // With `certificate` and `key` (PEM files) the server takes logins only over TLS.
  LocalFtpServer(const std::string& user, const std::string& password, const fs::path& certificate = {},
                 const fs::path& key = {}) {
    fs::create_directories(dir_ / "root");
    const std::string tls = certificate.empty() ? std::string()
                                                : "from pyftpdlib.handlers import TLS_FTPHandler as FTPHandler\n"
                                                  "FTPHandler.certfile = '" + certificate.string() + "'\n"
                                                  "FTPHandler.keyfile = '" + key.string() + "'\n"
                                                  "FTPHandler.tls_control_required = True\n";
    WriteFile(dir_ / "serve.py",
              "import os, sys\n"
              "from pyftpdlib.authorizers import DummyAuthorizer\n"
              "from pyftpdlib.handlers import FTPHandler\n"
              "from pyftpdlib.servers import FTPServer\n" +
              tls +
              "a = DummyAuthorizer()\n"
              "a.add_user(sys.argv[2], os.environ['KV_FTP_PASSWORD'], sys.argv[1], perm='elradfmwMT')\n"
              "FTPHandler.authorizer = a\n"
              "s = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
              "open(sys.argv[3] + '.tmp', 'w').write(str(s.address[1]))\n"
              "os.rename(sys.argv[3] + '.tmp', sys.argv[3])\n"
              "s.serve_forever()\n");
    const fs::path portFile = dir_ / "port";
    const std::string root = (dir_ / "root").string(), script = (dir_ / "serve.py").string();
    const std::string log = (dir_ / "server.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("KV_FTP_PASSWORD", password.c_str(), 1);
      if (FILE* f = std::freopen(log.c_str(), "w", stderr)) (void)f;
      ::execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), user.c_str(), portFile.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string text = WaitForReport(pid_, portFile) ? ReadFile(portFile) : std::string();
    port_ = text.empty() ? 0 : std::stoi(text);
  }
  ~LocalFtpServer() { Stop(); }
  LocalFtpServer(const LocalFtpServer&) = delete;
  LocalFtpServer& operator=(const LocalFtpServer&) = delete;

  // 0 when the server did not start.
  int Port() const { return port_; }
  // The folder the server shows as "/".
  fs::path Root() const { return dir_ / "root"; }
  fs::path Folder() const { return dir_.Path(); }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kv::test
