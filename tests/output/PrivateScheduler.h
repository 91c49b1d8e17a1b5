#pragma once
// A print scheduler of the test's own: cupsd with its own configuration and socket, and a
// queue with the PDF printer's driver description that writes its jobs as PDF files into
// the test's folder.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/output/PdfTestSupport.h"
#include "tests/support/TestPaths.h"

namespace kv::test {

constexpr char kQueue[] = "KvTestPdf";
constexpr char kDriverDescription[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr char kDriverlessQueue[] = "KvTestDriverless";
// A second queue beside the test queue, listed after it.
constexpr char kSecondQueue[] = "KvTestZweit";

// One scheduler below a folder of its own.
class PrivateScheduler {
 public:
  explicit PrivateScheduler(const fs::path& root) : root_(root) {}
  ~PrivateScheduler() { Stop(); }

  // One socket path for the whole test program: the print library keeps the server it
  // first talked to for the rest of the process.
  static fs::path Socket() { return fs::path("/tmp") / ("kv-cups-" + std::to_string(getpid()) + ".sock"); }
  fs::path Output() const { return root_ / "out"; }

  bool Start() {
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "out"}) fs::create_directories(root_ / sub);
    // The filters run as the scheduler's own user, who must be able to write the jobs.
    chmod(Output().c_str(), 0777);
    chmod(root_.c_str(), 0755);
    const std::string r = root_.string();
    kv::test::WriteFile(root_ / "etc/cups-files.conf",
                        "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir " + r +
                            "/cache\nStateDir " + r + "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                            "ErrorLog " + r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                            "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
    kv::test::WriteFile(root_ / "etc/cupsd.conf", "Listen " + Socket().string() +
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
      if (Accepting()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Whether the scheduler takes connections on its socket: what `lpstat -r` asks, read
  // from the socket itself rather than from lpstat's sentence, which comes in the
  // session's language.
  static bool Accepting() {
    const std::string path = Socket().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return accepted;
  }

  // The test queue, the default queue; or a queue of another name beside it, its jobs in
  // "<name>.pdf", whose driver description `edit` changes.
  bool AddQueue(const std::string& name = kQueue, const std::function<void(std::string&)>& edit = {}) {
    // The PDF printer's description with a filter line that keeps the job a PDF file.
    std::string ppd = kv::test::ReadFile(kDriverDescription);
    const size_t model = ppd.find("*ModelName:");
    if (model == std::string::npos) return false;
    ppd.insert(ppd.find('\n', model) + 1, "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
    if (edit) edit(ppd);
    const bool main = name == kQueue;
    const fs::path description = root_ / (main ? "queue.ppd" : name + ".ppd");
    kv::test::WriteFile(description, ppd);
    return Register(name, description, main);
  }
  // A queue of a driverless printer beside the test queue, made as the desktop's printer
  // set-up makes one (see tests/fixtures/driverless-printer.ppd), its jobs in "<name>.pdf";
  // with `asDefault` the default queue.
  bool AddDriverlessQueue(const std::string& name = kDriverlessQueue, bool asDefault = false) {
    const fs::path description = root_ / (name + ".ppd");
    kv::test::WriteFile(description, ReadFile(Fixtures() / "driverless-printer.ppd"));
    return Register(name, description, asDefault);
  }
  fs::path JobOf(const std::string& name) const { return Output() / (name == kQueue ? "job.pdf" : name + ".pdf"); }

  // A queue printing to a file with the driver description `description`.
  bool Register(const std::string& name, const fs::path& description, bool asDefault) {
    int status = -1;
    kv::test::RunCommand("lpadmin -p " + name + " -E -v " + Quote("file://" + JobOf(name).string()) + " -P " +
                             Quote(description) + " 2>&1" + (asDefault ? " && lpadmin -d " + name + " 2>&1" : ""),
                         &status);
    return status == 0;
  }

  // The queue `name` made the scheduler's default queue, as `lpstat -d` then names it.
  bool SetDefault(const std::string& name) {
    int status = -1;
    kv::test::RunCommand("lpadmin -d " + name + " 2>&1", &status);
    return status == 0;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
      std::error_code ec;
      fs::remove(Socket(), ec);
    }
  }

 private:
  fs::path root_;
  pid_t pid_ = -1;
};

// A PDF printer whose own resolution is 600 dots per inch: the description of
// PrivateScheduler::AddQueue changed to name that as its default.
inline void Name600DpiAsOwn(std::string& ppd) {
  const std::string own = "*DefaultResolution: 300dpi";
  const size_t at = ppd.find(own);
  if (at != std::string::npos) ppd.replace(at, own.size(), "*DefaultResolution: 600dpi");
}

// A PDF printer that offers 150, 300 and 600 dots per inch and names the coarsest as its
// own: the description of PrivateScheduler::AddQueue changed so.
inline void NameCoarseResolutionAsOwn(std::string& ppd) {
  for (const char* finer : {"*Resolution 1200dpi", "*Resolution 2400dpi"}) {
    const size_t at = ppd.find(finer);
    if (at != std::string::npos) ppd.erase(at, ppd.find('\n', at) + 1 - at);
  }
  const std::string own = "*DefaultResolution: 300dpi";
  const size_t at = ppd.find(own);
  if (at != std::string::npos) ppd.replace(at, own.size(), "*DefaultResolution: 150dpi");
}
constexpr char kCoarseQueue[] = "KvTestSchnell";

inline bool WaitForFile(const fs::path& file) {
  // Two minutes: a busy machine renders and filters a page slowly.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    if (fs::exists(file, ec) && fs::file_size(file, ec) > 0 &&
        kv::test::RunCommand("lpstat -o 2>&1").find(kQueue) == std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The documents of the jobs the scheduler below `root` took, as the program sent them, in
// the order sent (the scheduler keeps them after the jobs are done). With `count`, waits
// until that many are there and no job of any queue waits any more: three minutes at most
// (a busy machine renders a book's pages slowly).
inline std::vector<fs::path> SpooledDocuments(const fs::path& root, size_t count = 0) {
  const auto list = [&root] {
    std::vector<fs::path> documents;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "spool", ec))
      if (entry.path().filename().string().rfind("d", 0) == 0) documents.push_back(entry.path());
    std::sort(documents.begin(), documents.end());
    return documents;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (count > 0 && std::chrono::steady_clock::now() < until &&
         (list().size() < count || !kv::test::RunCommand("lpstat -o 2>&1").empty()))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return list();
}

// The scheduler's folder below /tmp, where the scheduler's own user reaches it; removed
// with the test.
struct SchedulerRoot {
  std::filesystem::path path;
  SchedulerRoot() {
    char pattern[] = "/tmp/kv-cups-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~SchedulerRoot() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

inline bool HaveScheduler() {
  return HaveCommand("cupsd") && HaveCommand("lpadmin") && std::filesystem::exists(kDriverDescription);
}

// Starts `scheduler` with its PDF queue as the default queue: the empty text when both
// work, else the scheduler's error log.
inline std::string StartWithDefaultQueue(PrivateScheduler& scheduler, const SchedulerRoot& root) {
  if (root.path.empty()) return "no folder for the scheduler";
  if (scheduler.Start() && scheduler.AddQueue()) return {};
  const std::string log = ReadFile(root.path / "log/error_log");
  return log.empty() ? "the scheduler did not start" : log;
}

// The names of the completed jobs of the test's queue, most recently completed first, as
// the scheduler tells their owner (an IPP request through `folder`). The request asks for
// the jobs' UUIDs too: of a finished job whose attributes it has let go of, the scheduler
// answers a request for job ids and names alone from its summary of the job, which lacks the
// name until the job's attributes were read back from the spool folder once; any attribute
// beyond that summary makes it read them.
inline std::vector<std::string> CompletedJobNames(const fs::path& folder) {
  WriteFile(folder / "jobs.test",
            "{\n  NAME \"Jobs\"\n  OPERATION Get-Jobs\n  GROUP operation-attributes-tag\n"
            "  ATTR charset attributes-charset utf-8\n  ATTR naturalLanguage attributes-natural-language de\n"
            "  ATTR uri printer-uri $uri\n  ATTR name requesting-user-name $user\n"
            "  ATTR keyword which-jobs completed\n  ATTR keyword requested-attributes job-id,job-name,job-uuid\n"
            "  DISPLAY job-name\n}\n");
  std::string socket = PrivateScheduler::Socket().string();
  for (size_t at = 0; (at = socket.find('/', at)) != std::string::npos;) socket.replace(at, 1, "%2F");
  const std::string csv = RunCommand("ipptool -c " + Quote("ipp://" + socket + "/printers/" + kQueue) + " " +
                                     Quote(folder / "jobs.test") + " 2>&1");
  std::vector<std::string> names;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the column's name
  while (std::getline(lines, line))
    names.push_back(line.size() > 1 && line.front() == '"' ? line.substr(1, line.size() - 2) : line);
  return names;
}

// What a test without the scheduler says when it skips.
constexpr char kNoSchedulerReason[] =
    "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";

// A scheduler with its PDF queue as the default queue for the length of a test; `failure`
// is empty when both work. The scheduler stops and the test's programs forget it at the end.
struct TestQueue {
  SchedulerRoot root;
  PrivateScheduler scheduler{root.path};
  std::string failure = StartWithDefaultQueue(scheduler, root);
  ~TestQueue() {
    scheduler.Stop();
    unsetenv("CUPS_SERVER");
  }
  fs::path Job() const { return scheduler.Output() / "job.pdf"; }
  // Waits for the queue's job file; the scheduler's log when it does not come.
  std::string WaitForJob() const { return WaitForFile(Job()) ? std::string() : ReadFile(root.path / "log/error_log"); }
};

}  // namespace kv::test

