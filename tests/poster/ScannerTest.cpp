// Scanning through the system's scanner library with its "test" device (a config folder
// of our own names only that backend): the scan dialog's choices, the pixels against
// scanimage with the same options, the document feeder, a read error and a missing library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>

#include <cstdlib>

#include "platform/MessageBox.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/ScanDlg.h"
#include "poster/program/Scanner.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

// Drives the main frame and its scanner against the library's test devices. The suite's setup
// writes the scanner configuration and points the environment at it before a frame exists, and
// each test then gets its own folder and main frame. Tests either ask the scanner directly, which
// needs InitSession() first, or go through the frame's ScanWith(), which puts the picture into the
// view. A recorder collects the message boxes, so a test can require one certain message or none.
class TessalyScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kv::poster::test::StartTessalyTestProgram();
    const fs::path config = kv::test::SandboxRoot() / "sane";
    fs::create_directories(config);
    kv::test::WriteFile(config / "dll.conf", "test\n");
    // The 1 replaces a value already set, so a configuration of the machine's own cannot bring
    // real scanners into the test.
    setenv("SANE_CONFIG_DIR", config.string().c_str(), 1);
  }

  void SetUp() override {
    folder_ = kv::poster::test::FreshTessalyTestFolder();
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
  }

  // The test device's pattern at 20 dpi, in a mode, with further options.
  static ScanRequest PatternRequest(const std::string& mode, std::vector<std::pair<std::string, std::string>> more = {}) {
    // The fields are device, mode, resolution, source and further options. The test picture is set
    // first and a caller's options follow in their given order.
    ScanRequest request{"test:0", mode, 20, "Flatbed", {{"test-picture", "Color pattern"}}};
    for (auto& option : more) request.options.push_back(std::move(option));
    return request;
  }

  // Declared before the frame and therefore destroyed after it, so messages are still recorded
  // while the frame is taken down.
  kv::MessageRecorder messages_;
  fs::path folder_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(TessalyScan, DialogOffersTheDevicesAndTheirChoices) {
  ASSERT_TRUE(frame_->Scanner().InitSession());
  const std::vector<ScanDevice> devices = frame_->Scanner().Devices();
  CScanDlg dialog(frame_.get(), frame_->Scanner(), devices);
  // findData and findText return -1 for an entry that is not there, so 0 or more means found.
  ASSERT_GE(dialog.DeviceList()->findData("test:0"), 0);
  EXPECT_GE(dialog.ModeList()->findText("Color"), 0);
  EXPECT_GE(dialog.SourceList()->findText("Automatic Document Feeder"), 0);
  // Nothing has been chosen yet: the request already names the device the list shows as current.
  EXPECT_EQ(dialog.Request().device, dialog.DeviceList()->currentData().toString().toStdString());
}

TEST_F(TessalyScan, ScannedPixelsAreThoseOfScanimage) {
  struct Case {
    const char* mode;
    std::vector<std::pair<std::string, std::string>> options;
    // The same options in scanimage's spelling; both columns must say the same, or the two
    // pictures differ for no fault of the program.
    const char* scanimageOptions;
  } cases[] = {
      {"Gray", {}, "--mode Gray"},
      {"Color", {}, "--mode Color"},
      {"Color", {{"three-pass", "yes"}}, "--mode Color --three-pass=yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanimageOptions);
    const fs::path reference = folder_ / "scanimage.pnm";
    // Device, resolution, source and test picture repeat what PatternRequest sets and must be
    // changed together with it. Error output is dropped, so a failed command shows only as a null
    // image below.
    kv::test::RunCommand("scanimage -d test:0 --resolution 20 --source Flatbed --test-picture 'Color pattern' " +
                         std::string(c.scanimageOptions) + " --format=pnm > '" + reference.string() + "' 2>/dev/null");
    const QImage expected(QString::fromStdString(reference.string()));
    ASSERT_FALSE(expected.isNull());
    ASSERT_TRUE(frame_->ScanWith(PatternRequest(c.mode, c.options)));
    const QImage& shown = frame_->View().Picture().Copy();
    EXPECT_EQ(shown.size(), expected.size());
    // Both sides are brought to one pixel format first, because a grey scan and the loaded file
    // may be held in different formats while showing the same colours.
    EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32));
    // The scan keeps the file and the title as they were.
    EXPECT_TRUE(frame_->View().PicturePath().empty());
  }
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(TessalyScan, FeederPagesArriveOneAfterAnotherAndTheLastStays) {
  ASSERT_TRUE(frame_->Scanner().InitSession());
  ScanRequest request = PatternRequest("Gray");
  request.source = "Automatic Document Feeder";
  std::vector<QImage> pages;
  // Stays false throughout, so it is the empty feeder that ends the scan and not a cancel.
  std::atomic<bool> cancel{false};
  // The test device's feeder is empty after ten pages.
  EXPECT_EQ(frame_->Scanner().Acquire(request, [&](const QImage& page) { pages.push_back(page); }, {}, cancel), "");
  EXPECT_EQ(pages.size(), 10u);

  // The same request through the frame: each page replaces the one before, so the view must end
  // with the last page collected above.
  ASSERT_TRUE(frame_->ScanWith(request));
  EXPECT_EQ(frame_->View().Picture().Copy().convertToFormat(QImage::Format_RGB32),
            pages.back().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(TessalyScan, ReadErrorEndsTheScanWithAMessage) {
  for (const char* source : {"Flatbed", "Automatic Document Feeder"}) {
    SCOPED_TRACE(source);
    // The second test device: the device keeps its options for the rest of the run.
    ScanRequest request =
        PatternRequest("Color", {{"read-return-value", "SANE_STATUS_IO_ERROR"}, {"select-fd", "yes"}});
    request.device = "test:1";
    request.source = source;
    // Drops the message of the round before; otherwise the second source would find two.
    messages_.Clear();
    EXPECT_FALSE(frame_->ScanWith(request));
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, "Das Bild konnte nicht vom Scanner gelesen werden.");
    // A failed read must not leave a partly read picture in the view.
    EXPECT_FALSE(frame_->View().HasPicture());
  }
}

TEST_F(TessalyScan, MissingHelperIsToldOnce) {
  // Nothing exists at this path in the test's folder. It has to be set before the action below
  // tries to start the helper.
  frame_->UseScanHelper((folder_ / "kolvane-scan-nicht-da").string());
  // Goes through the menu action instead of ScanWith, so it covers the way a user starts a scan.
  frame_->Action(ID_SCAN)->trigger();
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "Der Scanner-Treiber kann nicht geladen werden.");
  EXPECT_FALSE(frame_->View().HasPicture());
}

}  // namespace
