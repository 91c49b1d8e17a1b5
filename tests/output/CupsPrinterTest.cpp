// Installed printers through a print scheduler of the test's own: cupsd with its own
// configuration and socket, and a queue with the PDF printer's driver description that
// writes its jobs as PDF files into the test's folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "platform/MessageBox.h"
#include "tests/output/PdfSides.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::Quote;

constexpr char kQueue[] = "KvTestPdf";
constexpr char kDriverDescription[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// One scheduler below a folder of its own.
class PrivateScheduler {
 public:
  explicit PrivateScheduler(const fs::path& root) : root_(root) {}
  ~PrivateScheduler() { Stop(); }

  fs::path Socket() const { return root_ / "cups.sock"; }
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
      if (kv::test::RunCommand("lpstat -r 2>&1").find("scheduler is running") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  bool AddQueue() {
    // The PDF printer's description with a filter line that keeps the job a PDF file.
    std::string ppd = kv::test::ReadFile(kDriverDescription);
    const size_t model = ppd.find("*ModelName:");
    if (model == std::string::npos) return false;
    ppd.insert(ppd.find('\n', model) + 1, "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
    kv::test::WriteFile(root_ / "queue.ppd", ppd);
    int status = -1;
    kv::test::RunCommand(std::string("lpadmin -p ") + kQueue + " -E -v " + Quote("file://" + (Output() / "job.pdf").string()) +
                             " -P " + Quote(root_ / "queue.ppd") + " 2>&1 && lpadmin -d " + kQueue + " 2>&1",
                         &status);
    return status == 0;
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
  pid_t pid_ = -1;
};

bool WaitForFile(const fs::path& file) {
  for (int i = 0; i < 300; ++i) {
    std::error_code ec;
    if (fs::exists(file, ec) && fs::file_size(file, ec) > 0 &&
        kv::test::RunCommand("lpstat -o 2>&1").find(kQueue) == std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(CupsPrinter, QueueIsListedAndPrintsASide) {
  if (!kv::test::HaveCommand("cupsd") || !kv::test::HaveCommand("lpadmin") || !fs::exists(kDriverDescription))
    GTEST_SKIP() << "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";
  // The filters run as the scheduler's own user, who must reach the spool folder: a
  // folder of its own below /tmp, not below the test's private folders.
  char pattern[] = "/tmp/kv-cups-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root(pattern);
  struct RemoveRoot {
    fs::path path;
    ~RemoveRoot() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removeRoot{root};
  const auto dir = [&root](const char* sub) { return root / sub; };
  PrivateScheduler scheduler(root);
  ASSERT_TRUE(scheduler.Start()) << kv::test::ReadFile(dir("log/error_log"));
  ASSERT_TRUE(scheduler.AddQueue());
  kv::MessageRecorder messages;

  CPrintManager manager;
  ASSERT_EQ(manager.LoadPrinters(true), 0);
  ASSERT_EQ(manager.GetPrinterList().GetCount(), 3);
  EXPECT_EQ(manager.GetPrinterAt(0)->GetPrinterName(), kQueue);
  EXPECT_EQ(manager.GetPrinterAt(1)->GetPrinterName(), "PDF-Erzeugung ");
  EXPECT_EQ(manager.GetPrinterAt(2)->GetPrinterName(), "Imagefile printer");
  const std::string lpstat = kv::test::RunCommand("lpstat -d 2>&1");
  EXPECT_NE(lpstat.find(std::string(": ") + manager.GetDefaultPrinter()), std::string::npos) << lpstat;
  EXPECT_EQ(manager.GetDefaultPrinter(), kQueue);

  CPrinterObject& printer = *manager.GetPrinterAt(0);

  EXPECT_EQ(printer.GetDriverName().rfind("Generic CUPS-PDF Printer", 0), 0u) << printer.GetDriverName();
  uint16_t a4 = 0;
  ASSERT_TRUE(printer.GetPaperIdByName("A4", a4));
  EXPECT_EQ(a4, DMPAPER_A4);
  uint32_t result = 0;
  ASSERT_TRUE(printer.SetPaperFormat(a4, 600, 600, 0, result, DMORIENT_PORTRAIT, 1));
  const int dpiX = printer.GetDeviceCaps(LOGPIXELSX);
  EXPECT_GT(dpiX, 0);
  CSize printable, physical;
  ASSERT_TRUE(printer.GetPrintableSize(printable));
  ASSERT_TRUE(printer.GetPhysicalSize(physical));
  EXPECT_NEAR(physical.cx, 2100 * dpiX / 254, 2);
  DOCINFO info;
  info.lpszDocName = "Doc";
  ASSERT_GE(printer.StartDoc(info), 1);
  ASSERT_GE(printer.StartPage(), 1);
  CDC* dc = printer.GetDC();
  dc->SetViewportOrg(-printer.GetDeviceCaps(PHYSICALOFFSETX), -printer.GetDeviceCaps(PHYSICALOFFSETY));
  kv::test::DrawPdfSide(*dc, 0, physical);
  ASSERT_GE(printer.EndPage(), 0);
  ASSERT_GE(printer.EndDoc(), 0);
  const fs::path job = scheduler.Output() / "job.pdf";
  ASSERT_TRUE(WaitForFile(job)) << kv::test::ReadFile(dir("log/error_log"));
  const std::string pdfinfo = kv::test::Tool("pdfinfo " + Quote(job));
  EXPECT_EQ(std::atoi(pdfinfo.c_str() + pdfinfo.find("Pages:") + 6), 1) << pdfinfo;
  EXPECT_NE(pdfinfo.find("(A4)"), std::string::npos) << pdfinfo;
  EXPECT_TRUE(messages.Messages().empty());
  auto reference = kv::test::RenderPdfSide(0);
  ASSERT_TRUE(reference);
  const double difference = kv::test::MeanDifferenceToSide(job, *reference, root);
  EXPECT_GE(difference, 0);
  EXPECT_LT(difference, 12.0);

  // Without the scheduler the file targets remain.
  scheduler.Stop();
  CPrintManager without;
  EXPECT_EQ(without.LoadPrinters(true), 0);
  ASSERT_EQ(without.GetPrinterList().GetCount(), 2);
  EXPECT_EQ(without.GetPrinterAt(0)->GetPrinterName(), "PDF-Erzeugung ");
  unsetenv("CUPS_SERVER");
}

}  // namespace
