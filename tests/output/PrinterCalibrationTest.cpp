// Calibrating a printer: the distances the user measured, kept per printer in hundredths
// of a millimetre with a German decimal comma on the screen, and the test page's lines
// 10 mm from the paper's edges on a real queue.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fstream>

#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "output/PrinterPageType.h"
#include "output/print/PrnJustieren.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrivateScheduler.h"

namespace {

namespace fs = std::filesystem;
using kv::test::Quote;

// Opens the calibration of `printer`, notes the two fields, types `x` and `y` (unless
// empty) and presses OK.
struct CalibrationRun {
  std::string shownX, shownY;
  std::string localeWhileOpen;
  void Run(CPrinterObject& target, const std::string& printer, CPrintManager& manager, const std::string& x,
           const std::string& y) {
    CPrnJustieren dialog(&target, printer, nullptr, &manager);
    kv::uitest::WhenModal([&] {
      shownX = dialog.GetDlgItemText(IDC_JUSTIEREN_X);
      shownY = dialog.GetDlgItemText(IDC_JUSTIEREN_Y);
      localeWhileOpen = std::setlocale(LC_NUMERIC, nullptr);
      if (!x.empty()) dialog.SetDlgItemText(IDC_JUSTIEREN_X, x);
      if (!y.empty()) dialog.SetDlgItemText(IDC_JUSTIEREN_Y, y);
      dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
};

TEST(PrinterCalibration, MeasuredDistancesAreKeptPerPrinterAndMoveThePrintouts) {
  kv::MessageRecorder messages;
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  uint32_t fields = 0;
  ASSERT_TRUE(pdf.SetPaperFormat(9, 600, 600, 0, fields, DMORIENT_PORTRAIT, 1));
  CPrintManager manager;
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  const std::string printer = "\\\\druckserver\\Etiketten";
  const std::string section = "//druckserver/Etiketten";

  const std::string numbers = std::setlocale(LC_NUMERIC, nullptr);
  CalibrationRun run;
  run.Run(pdf, printer, manager, "12", "9,5");
  EXPECT_EQ(run.shownX, "10,00");
  EXPECT_EQ(run.shownY, "10,00");
  EXPECT_EQ(run.localeWhileOpen, numbers);
  EXPECT_EQ(settings.GetProfileInt(section, "PrintOffsetX", -1), 1200);
  EXPECT_EQ(settings.GetProfileInt(section, "PrintOffsetY", -1), 950);
  EXPECT_EQ(manager.GetPrintOffsetX(), 12);
  EXPECT_EQ(manager.GetPrintOffsetY(), 10);

  run.Run(pdf, printer, manager, "100", "100");
  EXPECT_EQ(run.shownX, "12,00");
  EXPECT_EQ(run.shownY, "9,50");
  EXPECT_EQ(settings.GetProfileInt(section, "PrintOffsetX", -1), 0);
  EXPECT_EQ(settings.GetProfileInt(section, "PrintOffsetY", -1), 0);
  EXPECT_EQ(manager.GetPrintOffsetX(), 12);  // left as it was

  run.Run(pdf, printer, manager, "", "");
  EXPECT_EQ(run.shownX, "10,00");
  EXPECT_EQ(run.shownY, "10,00");
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numbers);
  char formatted[16];
  std::snprintf(formatted, sizeof(formatted), "%.1f", 9.5);
  EXPECT_STREQ(formatted, "9.5");
  EXPECT_TRUE(messages.Messages().empty());

  // A point is no German decimal separator: the user is told and the dialog stays.
  CPrnJustieren dialog(&pdf, printer, nullptr, &manager);
  kv::uitest::WhenModal([&] {
    dialog.SetDlgItemText(IDC_JUSTIEREN_X, "9.5");
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(messages.Messages().size(), 1u);

  // Without a device context or a printer name there is nothing to calibrate.
  CPrinterPDF closed;
  ASSERT_TRUE(closed.Initialize(""));
  EXPECT_EQ(CPrnJustieren(&closed, printer, nullptr, &manager).DoModal(), IDCANCEL);
  EXPECT_EQ(CPrnJustieren(&pdf, "", nullptr, &manager).DoModal(), IDCANCEL);
}

TEST(PrinterCalibration, TestPageLinesLieTenMillimetresFromThePaperEdgesOnTheQueue) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  CPrinterInstalled queue;
  ASSERT_TRUE(queue.Initialize(kv::test::kQueue));
  uint32_t fields = 0;
  uint16_t a4 = 0;
  ASSERT_TRUE(queue.GetPaperIdByName("A4", a4));
  ASSERT_TRUE(queue.SetPaperFormat(a4, 300, 300, 0, fields, DMORIENT_PORTRAIT, 1));
  CPrnJustieren calibration(&queue, kv::test::kQueue, nullptr);
  ASSERT_TRUE(calibration.PrintTestPage());
  const fs::path out = testQueue.Job();
  const std::string waited = testQueue.WaitForJob();
  ASSERT_TRUE(waited.empty()) << waited;
  kv::test::Tool("pdftoppm -r 300 -gray -singlefile " + Quote(out) + " " + Quote(testQueue.root.path / "test"));
  std::ifstream in(testQueue.root.path / "test.pgm", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int width = 0, height = 0, maxval = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &consumed), 3);
  const auto dark = [&](int x, int y) { return uint8_t(bytes[size_t(consumed) + 1 + size_t(y) * width + x]) < 200; };
  // The first ink down a column and along a row just past the corner of the two lines,
  // where no text lies.
  // The middle of the line's run of ink.
  const auto middle = [&](bool down) {
    int first = -1, last = -1;
    for (int i = 0; i < 400 && (last < 0 || last == i - 1); ++i)
      if (down ? dark(118 + 30, i) : dark(i, 118 + 30)) {
        if (first < 0) first = i;
        last = i;
      }
    return first < 0 ? -1 : (first + last + 1) / 2;
  };
  const int lineY = middle(true), lineX = middle(false);
  EXPECT_NEAR(lineY, 118, 1);
  EXPECT_NEAR(lineX, 118, 1);
}

}  // namespace
