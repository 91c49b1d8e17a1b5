// The installed-printer target on a queue of the test's own below the printer interface,
// where the test sets what no spooler here offers (resolutions, copy support).
#include <gtest/gtest.h>

#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "platform/MessageBox.h"

namespace {

// Runs CPrinterInstalled against a made-up queue and checks which resolution, copy count and paper
// end up in its device mode and which in its drawing context. The fixture owns one state record
// and installs a provider whose queues hold a reference to it. A test can therefore change what
// the device offers after the printer is initialized, and can read back what the printer asked
// for. Each target a queue creates leaves its job setup in that record. The last test stands apart
// and checks the numbering of papers by key.
struct FakeQueueState {
  // Sizes are in tenths of a millimetre, portrait. The blanks after "A4" are deliberate: the
  // lookup of "a4" further down depends on them.
  std::vector<kv::PrinterPaper> papers = {{9, "A4  ", CSize(2100, 2970)},
                                          {1, "US Letter", CSize(2159, 2794)},
                                          {300, "Photo 10x15", CSize(1000, 1500)}};
  std::vector<std::pair<int, int>> resolutions = {{300, 300}, {600, 600}, {1200, 1200}};
  int defaultResolution = 1200;
  bool copies = true;
  int resolutionQueries = 0;
  std::vector<kv::PrinterJobSetup> jobs;
};

class FakePaintTarget : public kv::PrinterPaintTarget {
 public:
  explicit FakePaintTarget(int dpi) : dpi_(dpi) {}
  QPaintDevice* PaintDevice() override { return nullptr; }
  // Tenths of a millimetre to pixels, 254 to the inch, rounded down: at 600 dpi the width is 2100
  // * 600 / 254 = 4960. The sheet is A4 whatever paper the job names.
  CSize SizePx() const override { return CSize(2100 * dpi_ / 254, 2970 * dpi_ / 254); }
  int DpiX() const override { return dpi_; }
  int DpiY() const override { return dpi_; }
  int StartDoc(const std::string&) override { return 1; }
  int StartPage() override { return 1; }
  int EndPage() override { return 1; }
  // Calls the flush function unconditionally, so an empty one would throw std::bad_function_call.
  int EndDoc(const std::function<void()>& flush) override {
    flush();
    return 1;
  }
  int AbortDoc() override { return 1; }

 private:
  int dpi_;
};

class FakeQueue : public kv::PrinterQueue {
 public:
  FakeQueue(std::string name, FakeQueueState& state) : name_(std::move(name)), state_(state) {}
  std::string Name() const override { return name_; }
  std::string DriverName() const override { return "Fake Model 1"; }
  std::vector<kv::PrinterPaper> Papers() const override { return state_.papers; }
  uint16_t DefaultPaperId() const override { return 9; }
  // Counts its calls although it is const: the counter lies behind a reference, which const does
  // not cover.
  std::vector<std::pair<int, int>> Resolutions() const override {
    ++state_.resolutionQueries;
    return state_.resolutions;
  }
  int DefaultResolution() const override { return state_.defaultResolution; }
  bool SupportsCopies() const override { return state_.copies; }
  // Records the setup before building the target, so a test finds the newest job at the back of
  // the list. The horizontal resolution serves both axes of the target.
  std::unique_ptr<kv::PrinterPaintTarget> CreateTarget(const kv::PrinterJobSetup& setup) override {
    state_.jobs.push_back(setup);
    return std::make_unique<FakePaintTarget>(setup.resolutionX);
  }

 private:
  std::string name_;
  FakeQueueState& state_;
};

// The provider captures the fixture and the queues refer to its state. Printers are therefore
// locals of the test bodies, gone before the fixture is, and TearDown replaces the provider.
class InstalledTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetPrinterQueueProviderForTesting({[] { return std::vector<std::string>{"Fake", "Other"}; },
                                           [] { return std::string("Fake"); },
                                           [this](const std::string& name) -> std::unique_ptr<kv::PrinterQueue> {
                                             // An unknown name yields no queue, which is how
                                             // Initialize("Gone") comes to fail.
                                             if (name != "Fake" && name != "Other") return nullptr;
                                             return std::make_unique<FakeQueue>(name, state_);
                                           }});
  }
  void TearDown() override { kv::SetPrinterQueueProviderForTesting({}); }
  FakeQueueState state_;
  kv::MessageRecorder messages_;
};

TEST_F(InstalledTargetTest, ReducedResolutionReachesOnlyTheContext) {
  CPrinterInstalled printer;
  ASSERT_TRUE(printer.Initialize("Fake"));
  ASSERT_EQ(printer.GetDevMode()->dmPrintQuality, 1200);
  uint32_t result = 0;
  // The limit of 600 lies below the current 1200 and is itself in the list, so the context gets
  // 600 while the device mode keeps 1200.
  ASSERT_TRUE(printer.SetPaperFormat(9, 600, 600, 0, result, DMORIENT_PORTRAIT, 3));
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
  EXPECT_EQ(printer.GetDevMode()->dmPrintQuality, 1200);
  EXPECT_EQ(printer.GetDevMode()->dmYResolution, 1200);
  // The device makes the copies.
  EXPECT_EQ(result & kPrintResultDeviceCopies, kPrintResultDeviceCopies);
  EXPECT_EQ(printer.GetDevMode()->dmCopies, 3);
  // back() needs at least one job, which the successful SetPaperFormat above has produced.
  EXPECT_EQ(state_.jobs.back().copies, 3);

  // A maximum above the current resolution asks for no list.
  state_.resolutionQueries = 0;
  ASSERT_TRUE(printer.SetPaperFormat(9, 2400, 2400, 0, result, DMORIENT_LANDSCAPE, 1));
  EXPECT_EQ(state_.resolutionQueries, 0);
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 1200);
  EXPECT_EQ(printer.GetDevMode()->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(printer.GetDevMode()->dmPaperWidth, 2100);  // portrait size whatever the orientation
}

TEST_F(InstalledTargetTest, CollatedJobsMakeTheirCopiesThemselves) {
  CPrinterInstalled printer;
  ASSERT_TRUE(printer.Initialize("Fake"));
  // The bit is set beforehand, so the check proves that the call clears it rather than merely
  // leaving it unset.
  uint32_t result = kPrintResultDeviceCopies;
  ASSERT_TRUE(printer.SetPaperFormat(9, 600, 600, kPrintJobCollate, result, DMORIENT_PORTRAIT, 4));
  EXPECT_EQ(result & kPrintResultDeviceCopies, 0u);
  EXPECT_EQ(printer.GetDevMode()->dmCopies, 1);
  // Takes effect on the printer already initialized, because the queue reads the shared state at
  // each call. Without the collate flag in the next call, only the missing copy support can clear
  // the bit.
  state_.copies = false;
  result = kPrintResultDeviceCopies;
  ASSERT_TRUE(printer.SetPaperFormat(9, 600, 600, 0, result, DMORIENT_PORTRAIT, 4));
  EXPECT_EQ(result & kPrintResultDeviceCopies, 0u);
}

TEST_F(InstalledTargetTest, UnlistedPaperFailsBeforeTheOldContextCloses) {
  CPrinterInstalled printer;
  ASSERT_TRUE(printer.Initialize("Fake"));
  uint32_t result = 0;
  ASSERT_TRUE(printer.SetPaperFormat(9, 600, 600, 0, result, DMORIENT_PORTRAIT, 1));
  CDC* before = printer.GetDC();
  ASSERT_NE(before, nullptr);
  // No listed paper has the number 70. The unchanged pointer afterwards shows that the failed call
  // left the earlier context in place.
  EXPECT_FALSE(printer.SetPaperFormat(70, 600, 600, 0, result, DMORIENT_PORTRAIT, 1));
  EXPECT_EQ(printer.GetDC(), before);
  printer.Close();
  EXPECT_EQ(printer.GetDC(), nullptr);
  EXPECT_EQ(printer.StartDoc(DOCINFO{}), -1);
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), -1);
}

TEST_F(InstalledTargetTest, PapersNamesAndCopies) {
  CPrinterInstalled printer;
  EXPECT_FALSE(printer.Initialize(nullptr));
  EXPECT_FALSE(printer.Initialize("Gone"));
  ASSERT_TRUE(printer.Initialize("Fake"));
  EXPECT_EQ(printer.GetPrinterName(), "Fake");
  EXPECT_EQ(printer.GetDriverName(), "Fake Model 1");
  EXPECT_EQ(printer.FindPaperByName("a4"), 0);  // trailing blanks of the device's name
  uint16_t id = 0;
  // Case is ignored here too, and the number comes from the device's own list.
  EXPECT_TRUE(printer.GetPaperIdByName("photo 10X15", id));
  EXPECT_EQ(id, 300);
  int index = -1;
  EXPECT_FALSE(printer.FindPaperId(70, index));
  EXPECT_EQ(index, -1);

  // Copy from another class changes nothing; from another printer it gives an own record.
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  printer.Copy(pdf);
  EXPECT_EQ(printer.GetPrinterName(), "Fake");
  CPrinterInstalled other;
  ASSERT_TRUE(other.Initialize("Other"));
  other.SetOrientation(DMORIENT_LANDSCAPE);
  printer.Copy(other);
  EXPECT_EQ(printer.GetPrinterName(), "Other");
  EXPECT_EQ(*printer.GetDevMode(), *other.GetDevMode());
  // Changing the source after the copy shows that the two records are separate: the copy stays at
  // 9, the queue's default paper.
  other.SetPaperSize(1);
  EXPECT_EQ(printer.GetDevMode()->dmPaperSize, 9);
  auto clone = printer.Clone();
  EXPECT_NE(dynamic_cast<CPrinterInstalled*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetDC(), nullptr);
  EXPECT_EQ(clone->GetPrinterName(), "Other");
}

// A key with a standard number keeps it, as A4 keeps 9. With 0 the key gets a number from 256 up,
// the same on every call and different for another key.
TEST(PaperIds, StandardNumbersAndStableOwnNumbers) {
  EXPECT_EQ(kv::PaperIdForKey("A4", 9), 9);
  const uint16_t own = kv::PaperIdForKey("Custom.10x15cm", 0);
  EXPECT_GE(own, 256);
  EXPECT_EQ(kv::PaperIdForKey("Custom.10x15cm", 0), own);
  EXPECT_NE(kv::PaperIdForKey("Custom.13x18cm", 0), own);
}

}  // namespace
