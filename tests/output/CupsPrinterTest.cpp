// Installed printers through a print scheduler of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>

#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "platform/MessageBox.h"
#include "platform/gfx/PrinterDevice.h"
#include "platform/gfx/QueuePrinter.h"
#include "platform/gfx/QueueResolutions.h"
#include "tests/output/PdfSides.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "platform/ui/UiTest.h"

namespace {

namespace fs = std::filesystem;
using kv::test::kQueue;
using kv::test::PrivateScheduler;
using kv::test::Quote;

TEST(CupsPrinter, QueueIsListedAndPrintsASide) {
  if (!kv::test::HaveScheduler())
    GTEST_SKIP() << "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";
  // The filters run as the scheduler's own user, who must reach the spool folder: a
  // folder of its own below /tmp, not below the test's private folders.
  kv::test::SchedulerRoot schedulerRoot;
  ASSERT_FALSE(schedulerRoot.path.empty());
  const fs::path root = schedulerRoot.path;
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
  ASSERT_TRUE(kv::test::WaitForFile(job)) << kv::test::ReadFile(dir("log/error_log"));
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

namespace {

// The scheduler of the tests starts in a German session as in any other: lpstat answers
// there "Zeitplandienst läuft".
TEST(CupsPrinter, ThePrivateSchedulerStartsInAGermanSession) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  struct German {
    std::string lang = std::getenv("LANG") ? std::getenv("LANG") : "";
    German() {
      ::setenv("LANG", "de_DE.UTF-8", 1);
      ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    ~German() {
      ::unsetenv("LC_ALL");
      if (lang.empty())
        ::unsetenv("LANG");
      else
        ::setenv("LANG", lang.c_str(), 1);
    }
  } german;
  ASSERT_EQ(kv::test::RunCommand("lpstat -r 2>&1").find("scheduler is"), std::string::npos)
      << "lpstat answers in English here: the test shows nothing";
  kv::test::SchedulerRoot root;
  ASSERT_FALSE(root.path.empty());
  PrivateScheduler scheduler(root.path);
  EXPECT_TRUE(scheduler.Start()) << kv::test::ReadFile(root.path / "log/error_log");
  EXPECT_TRUE(scheduler.AddQueue());
  scheduler.Stop();
  EXPECT_FALSE(PrivateScheduler::Accepting());
}

TEST(CupsPrinter, PageSetupTakesItsChoiceOnOkOnly) {
  if (!kv::test::HaveScheduler())
    GTEST_SKIP() << "the print scheduler and the PDF printer's driver are not installed (tools/setup.sh installs them)";
  kv::test::SchedulerRoot root;
  ASSERT_FALSE(root.path.empty());
  PrivateScheduler scheduler(root.path);
  ASSERT_TRUE(scheduler.Start()) << kv::test::ReadFile(root.path / "log/error_log");
  ASSERT_TRUE(scheduler.AddQueue());
  CPrinterInstalled printer;
  ASSERT_TRUE(printer.Initialize(kQueue));
  uint16_t a5 = 0;
  ASSERT_TRUE(printer.GetPaperIdByName("A5", a5));
  ASSERT_TRUE(printer.SetPaperSize(short(a5)));
  ASSERT_TRUE(printer.SetOrientation(DMORIENT_LANDSCAPE));

  // OK takes what the dialog shows: the orientation it was opened with, and a paper of
  // the queue (the toolkit's dialog starts a queue with a driver description at the
  // queue's own default paper).
  bool answered = false;
  kv::uitest::WhenModal([&answered] { answered = kv::uitest::AnswerPageSetupDialog(true); });
  EXPECT_TRUE(printer.ConfigurePrinter(nullptr));
  EXPECT_TRUE(answered);
  uint16_t paper = 0;
  short orientation = 0;
  ASSERT_TRUE(printer.GetPaperSize(paper));
  ASSERT_TRUE(printer.GetOrientation(orientation));
  CSize size;
  EXPECT_TRUE(printer.GetPaperSizeById(paper, size)) << paper;
  EXPECT_EQ(orientation, DMORIENT_LANDSCAPE);

  // Cancel leaves the target as it was.
  ASSERT_TRUE(printer.SetOrientation(DMORIENT_PORTRAIT));
  ASSERT_TRUE(printer.SetPaperSize(short(a5)));
  answered = false;
  kv::uitest::WhenModal([&answered] { answered = kv::uitest::AnswerPageSetupDialog(false); });
  EXPECT_FALSE(printer.ConfigurePrinter(nullptr));
  EXPECT_TRUE(answered);
  ASSERT_TRUE(printer.GetOrientation(orientation));
  EXPECT_EQ(orientation, DMORIENT_PORTRAIT);
  ASSERT_TRUE(printer.GetPaperSize(paper));
  EXPECT_EQ(paper, a5);
  scheduler.Stop();
  unsetenv("CUPS_SERVER");
}

}  // namespace

namespace {

// A queue's printer serves the queue's next job: a job at the device's own resolution
// gets the device's own, not the one the job before it asked for.
TEST(CupsPrinter, AJobAtTheDevicesOwnResolutionAfterAnotherGetsTheDevicesOwn) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  const std::unique_ptr<kv::PrinterQueue> queue = kv::OpenPrinterQueue(kQueue);
  ASSERT_NE(queue, nullptr);
  const int own = queue->DefaultResolution();
  const int other = own == 300 ? 150 : 300;
  kv::PrinterJobSetup setup;
  setup.resolutionX = setup.resolutionY = other;
  {
    const auto first = queue->CreateTarget(setup);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DpiX(), other);
  }
  setup.resolutionX = setup.resolutionY = 0;
  const auto second = queue->CreateTarget(setup);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->DpiX(), own);
}

}  // namespace

namespace {

// Points to the device's pixels.
int PointsToPx(int points, int dpi) { return int(std::lround(points * dpi / 72.0)); }

// The printer addresses the whole sheet: its device context starts at the corner of what
// the printer can print, the physical offsets and the printable size leave out just the
// margins its driver names (none for a printer that prints to the edge), turned with a
// landscape page, and what is drawn lands at its place on the sheet.
TEST(CupsPrinter, ThePrintableAreaIsTheSheetLessTheMarginsTheDriverNames) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  ASSERT_TRUE(testQueue.scheduler.AddQueue(kv::test::kMarginQueue, kv::test::NameMargins));
  const struct {
    const char* queue;
    short orientation;
    int left, top, right, bottom;  // points
  } cases[] = {
      {kQueue, DMORIENT_PORTRAIT, 0, 0, 0, 0},
      {kQueue, DMORIENT_LANDSCAPE, 0, 0, 0, 0},
      {kv::test::kMarginQueue, DMORIENT_PORTRAIT, 6, 36, 18, 24},
      // A landscape page lies on the sheet turned a quarter to the left.
      {kv::test::kMarginQueue, DMORIENT_LANDSCAPE, 24, 6, 36, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.queue) + (c.orientation == DMORIENT_PORTRAIT ? " portrait" : " landscape"));
    CPrinterInstalled printer;
    ASSERT_TRUE(printer.Initialize(c.queue));
    uint32_t result = 0;
    ASSERT_TRUE(printer.SetPaperFormat(DMPAPER_A4, 300, 300, 0, result, c.orientation, 1));
    const int dpi = printer.GetDeviceCaps(LOGPIXELSX);
    ASSERT_GT(dpi, 0);
    CSize physical, printable;
    ASSERT_TRUE(printer.GetPhysicalSize(physical));
    ASSERT_TRUE(printer.GetPrintableSize(printable));
    const CSize sheet = c.orientation == DMORIENT_PORTRAIT ? CSize(2100, 2970) : CSize(2970, 2100);
    EXPECT_NEAR(physical.cx, sheet.cx * dpi / 254, 2);
    EXPECT_NEAR(physical.cy, sheet.cy * dpi / 254, 2);
    EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALOFFSETX), PointsToPx(c.left, dpi), 1);
    EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALOFFSETY), PointsToPx(c.top, dpi), 1);
    EXPECT_NEAR(printable.cx, physical.cx - PointsToPx(c.left + c.right, dpi), 2);
    EXPECT_NEAR(printable.cy, physical.cy - PointsToPx(c.top + c.bottom, dpi), 2);
  }

  // Upright on the margin printer: the whole sheet filled green from the device context
  // and a black half inch at its origin. The job file shows the green within the margins
  // only and the black at the printable area's corner.
  CPrinterInstalled printer;
  ASSERT_TRUE(printer.Initialize(kv::test::kMarginQueue));
  uint32_t result = 0;
  ASSERT_TRUE(printer.SetPaperFormat(DMPAPER_A4, 300, 300, 0, result, DMORIENT_PORTRAIT, 1));
  const int dpi = printer.GetDeviceCaps(LOGPIXELSX);
  CSize physical;
  ASSERT_TRUE(printer.GetPhysicalSize(physical));
  DOCINFO info;
  info.lpszDocName = "Doc";
  ASSERT_GE(printer.StartDoc(info), 1);
  ASSERT_GE(printer.StartPage(), 1);
  CDC* dc = printer.GetDC();
  dc->FillSolidRect(-printer.GetDeviceCaps(PHYSICALOFFSETX), -printer.GetDeviceCaps(PHYSICALOFFSETY), physical.cx,
                    physical.cy, RGB(0, 200, 0));
  dc->FillSolidRect(0, 0, dpi / 2, dpi / 2, RGB(0, 0, 0));
  ASSERT_GE(printer.EndPage(), 0);
  ASSERT_GE(printer.EndDoc(), 0);
  const fs::path job = testQueue.scheduler.Output() / (std::string(kv::test::kMarginQueue) + ".pdf");
  ASSERT_TRUE(kv::test::WaitForWholePdf(job)) << kv::test::ReadFile(testQueue.root.path / "log/error_log");
  // One pixel per point.
  const QImage paper = kv::test::PdfPagePicture(job, 72, testQueue.root.path / "paper");
  ASSERT_EQ(paper.size(), QSize(595, 842));
  const auto colourAt = [&paper](int x, int y) { return paper.pixel(x, y) & 0xFFFFFF; };
  const QRgb white = 0xFFFFFF, green = qRgb(0, 200, 0) & 0xFFFFFF, black = 0;
  const struct {
    int x, y;
    QRgb colour;
  } samples[] = {
      {2, 400, white},  {300, 30, white}, {590, 400, white}, {300, 830, white},  // the margins
      {10, 400, green}, {300, 40, green}, {572, 400, green}, {300, 814, green},  // inside them
      {7, 37, black},   {41, 71, black},  {46, 400, green},  {300, 76, green},   // the half inch
  };
  for (const auto& sample : samples)
    EXPECT_EQ(colourAt(sample.x, sample.y), sample.colour) << sample.x << "," << sample.y;
}

}  // namespace

namespace {

// What a queue offers and prints at comes from what the scheduler says of it: the
// description's resolution option, the print qualities and default resolution of a
// driverless printer's description, or 300 dots per inch where a queue names none, never
// the print engine's own 72.
TEST(CupsPrinter, AQueuePrintsAtTheResolutionsItsDescriptionNames) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  ASSERT_TRUE(testQueue.scheduler.AddDriverlessQueue());
  ASSERT_TRUE(testQueue.scheduler.AddQueue(kv::test::kCoarseQueue, kv::test::NameCoarseResolutionAsOwn));
  // A queue that only passes its jobs on: no description, no resolution named.
  constexpr char kRawQueue[] = "KvTestRoh";
  int status = -1;
  kv::test::RunCommand(std::string("lpadmin -p ") + kRawQueue + " -E -v " +
                           Quote("file://" + (testQueue.scheduler.Output() / "roh.prn").string()) + " -m raw 2>&1",
                       &status);
  ASSERT_EQ(status, 0);
  using Offered = std::vector<std::pair<int, int>>;
  const struct {
    const char* queue;
    Offered offered;
    int own;  // dots per inch
  } cases[] = {
      {kQueue, {{150, 150}, {300, 300}, {600, 600}, {1200, 1200}, {2400, 2400}}, 300},
      {kv::test::kDriverlessQueue, {{300, 150}, {300, 300}, {600, 600}}, 300},
      {kRawQueue, {}, 300},
      {kv::test::kCoarseQueue, {{150, 150}, {300, 300}, {600, 600}}, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    const std::unique_ptr<kv::PrinterQueue> queue = kv::OpenPrinterQueue(c.queue);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->Resolutions(), c.offered);
    EXPECT_EQ(queue->DefaultResolution(), c.own);
    const auto target = queue->CreateTarget(kv::PrinterJobSetup{});
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->DpiX(), c.own);
  }

  // The print targets within the program's limit: the queue's own resolution where the limit
  // allows it and it keeps what the PDF export shows (254 dots per inch); else the coarsest
  // the queue offers that does, within the limit; else the finest the queue offers within
  // the limit. The poster and horoscope programs' printers print at the same on each queue.
  const struct {
    const char* queue;
    int limit, dpi;
  } targets[] = {{kv::test::kDriverlessQueue, 600, 300}, {kQueue, 600, 300}, {kQueue, 200, 150},
                 {kv::test::kCoarseQueue, 600, 300}, {kv::test::kCoarseQueue, 200, 150}};
  const auto toolkitResolution = [](const char* queue) {
    QPrinter toolkit(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    kv::gfx::UseQueuePrintResolution(toolkit);
    return toolkit.resolution();
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(std::string(t.queue) + " " + std::to_string(t.limit));
    CPrinterInstalled printer;
    ASSERT_TRUE(printer.Initialize(t.queue));
    uint32_t result = 0;
    ASSERT_TRUE(printer.SetPaperFormat(DMPAPER_A4, t.limit, t.limit, 0, result, DMORIENT_PORTRAIT, 1));
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), t.dpi);
    if (t.limit == kv::gfx::kPrintResolutionLimit) EXPECT_EQ(toolkitResolution(t.queue), t.dpi);
  }
  EXPECT_EQ(toolkitResolution(kRawQueue), 300);
}

}  // namespace
