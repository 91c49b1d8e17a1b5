#pragma once
// A print scheduler of the test's own: cupsd with its own configuration and socket below a
// fresh folder, and a default queue with the PDF printer's driver description that writes
// its jobs as one PDF file into that folder.
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace kv::test {

class PrivateCupsScheduler {
 public:
  static constexpr char kDriverDescription[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

  // Whether the scheduler and the PDF driver are installed (tools/setup.sh installs them).
  static bool Available() {
    return HaveCommand("cupsd") && HaveCommand("lpadmin") && fs::exists(kDriverDescription);
  }

  // The filters run as the scheduler's own user, who must reach the spool folder: a folder
  // of its own below /tmp, not below the test's private folders.
  PrivateCupsScheduler() {
    char pattern[] = "/tmp/kv-cups-XXXXXX";
    if (mkdtemp(pattern)) root_ = pattern;
  }
  ~PrivateCupsScheduler() {
    Stop();
    unsetenv("CUPS_SERVER");
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  PrivateCupsScheduler(const PrivateCupsScheduler&) = delete;
  PrivateCupsScheduler& operator=(const PrivateCupsScheduler&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Socket() const { return root_ / "cups.sock"; }
  fs::path Output() const { return root_ / "out"; }
  // Where the default queue writes its jobs.
  fs::path JobFile() const { return Output() / "job.pdf"; }
  std::string ErrorLog() const { return ReadFile(root_ / "log/error_log"); }

  bool Start() {
    if (root_.empty()) return false;
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "out"}) fs::create_directories(root_ / sub);
    // The filters run as the scheduler's own user, who must be able to write the jobs.
    chmod(Output().c_str(), 0777);
    chmod(root_.c_str(), 0755);
    const std::string r = root_.string();
    WriteFile(root_ / "etc/cups-files.conf",
              "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir " + r +
                  "/cache\nStateDir " + r + "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                  "ErrorLog " + r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                  "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
    WriteFile(root_ / "etc/cupsd.conf", "Listen " + Socket().string() +
                                            "\nWebInterface No\nBrowsing Off\nLogLevel warn\n"
                                            "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                            "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n");
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // no scheduler outlives a test that was killed
      const std::string conf = (root_ / "etc/cupsd.conf").string();
      const std::string files = (root_ / "etc/cups-files.conf").string();
      execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    setenv("CUPS_SERVER", Socket().c_str(), 1);
    for (int i = 0; i < 100; ++i) {
      if (RunCommand("lpstat -r 2>&1").find("scheduler is running") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Adds the queue `name` and makes it the default.
  bool AddQueue(const std::string& name) {
    // The PDF printer's description with a filter line that keeps the job a PDF file.
    std::string ppd = ReadFile(kDriverDescription);
    const size_t model = ppd.find("*ModelName:");
    if (model == std::string::npos) return false;
    ppd.insert(ppd.find('\n', model) + 1, "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
    WriteFile(root_ / "queue.ppd", ppd);
    int status = -1;
    RunCommand("lpadmin -p " + name + " -E -v '" + "file://" + JobFile().string() + "' -P '" +
                   (root_ / "queue.ppd").string() + "' 2>&1 && lpadmin -d " + name + " 2>&1",
               &status);
    queue_ = name;
    return status == 0;
  }

  // Waits (up to 30 s) until the queue has written its job and holds no more.
  bool WaitForJob() const {
    for (int i = 0; i < 300; ++i) {
      std::error_code ec;
      if (fs::exists(JobFile(), ec) && fs::file_size(JobFile(), ec) > 0 &&
          RunCommand("lpstat -o 2>&1").find(queue_) == std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  fs::path root_;
  std::string queue_;
  pid_t pid_ = -1;
};

}  // namespace kv::test
