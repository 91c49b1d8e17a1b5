// Scanning through SANE's helper program: frames of every kind turned into 24-bit
// pictures, the helper's stream read with its bounds, the scanner manager against SANE's
// test backend (compared with what scanimage makes of the same device), cancelled and
// broken scans, the settings page of the scanner, and a system without scanners.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiTest.h"
#include "platform/Scanner.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/settings/SetupPropSheet.h"
#include "shell/photo/ScanSettingsDlg.h"
#include "shell/photo/TwainMgr.h"
#include "tests/support/TestPaths.h"
#include "ui/WorkerProgressDlg.h"
#include "platform/ui/ComboBox.h"
#include "tests/shell/support/SaneTestConfig.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::scan::Frame;
using kv::scan::FrameParams;

// Builds a one-frame input from loose values. The arguments come in a different order than the
// fields of FrameParams, so a new case must follow this signature. `last` is false for every pass
// but the final one of a three-pass scan.
Frame MakeScanFrame(int kind, int depth, int width, int lines, int bytesPerLine, std::vector<uint8_t> bytes,
                bool last = true) {
  Frame frame;
  // Positional initialisation: kind, last, bytes per line, width, lines, depth. The numbers of a
  // 'P' record further down stand in this same order.
  frame.params = {kind, last, bytesPerLine, width, lines, depth};
  frame.bytes = std::move(bytes);
  return frame;
}

// Each row feeds frames straight to FramesToRgb and compares size and pixels. Frames that can't
// make a picture must give width 0, height 0 and no bytes, never a partial picture.
TEST(ScanFrames, EveryKindAndDepthBecomesRgb) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    int width, height;
    std::vector<uint8_t> rgb;  // empty: no picture
  };
  // Reducing 16 bits to 8 keeps the high byte: 0xAB12 becomes 0xAB and 0x0034 becomes 0.
  const uint16_t hi = 0xAB12, lo = 0x0034;  // 16-bit samples in the machine's order
  // The samples are copied as memory, not written out as bytes, so the test data have the right
  // byte order on little-endian and big-endian machines alike.
  std::vector<uint8_t> sixteen(12);
  const uint16_t samples16[6] = {hi, lo, hi, lo, lo, hi};
  std::memcpy(sixteen.data(), samples16, 12);
  // One-bit samples are read from the highest bit down. Gray 0xA0 is 1010 0000, so its three
  // pixels are black, white, black. In colour a set bit means full intensity instead: 0xB4 is 1011
  // 0100, and its first six bits 101 101 give two pixels of 255, 0, 255. For padded lines the
  // bytes per line decide where the next line starts, so the 99s must not show up in the result. A
  // colour line two pixels wide needs six bytes, which is why five are refused.
  const Case cases[] = {
      {"gray 8", {MakeScanFrame(FrameParams::kGray, 8, 2, 1, 2, {10, 200})}, 2, 1, {10, 10, 10, 200, 200, 200}},
      // A set gray bit is black; the line is padded to whole bytes.
      {"gray 1", {MakeScanFrame(FrameParams::kGray, 1, 3, 2, 1, {0xA0, 0x40})}, 3, 2,
       {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}},
      {"colour 8 with padding", {MakeScanFrame(FrameParams::kRgb, 8, 1, 2, 4, {1, 2, 3, 99, 4, 5, 6, 99})}, 1, 2,
       {1, 2, 3, 4, 5, 6}},
      {"colour 16", {MakeScanFrame(FrameParams::kRgb, 16, 2, 1, 12, sixteen)}, 2, 1, {0xAB, 0, 0xAB, 0, 0, 0xAB}},
      {"colour 1", {MakeScanFrame(FrameParams::kRgb, 1, 2, 1, 1, {0xB4})}, 2, 1, {255, 0, 255, 255, 0, 255}},
      // Three passes in any order, each once.
      {"three passes",
       {MakeScanFrame(FrameParams::kGreen, 8, 2, 1, 2, {20, 21}, false),
        MakeScanFrame(FrameParams::kBlue, 8, 2, 1, 2, {30, 31}, false), MakeScanFrame(FrameParams::kRed, 8, 2, 1, 2, {10, 11})},
       2, 1, {10, 20, 30, 11, 21, 31}},
      // Unknown line count: as many lines as the data hold.
      {"lines unknown", {MakeScanFrame(FrameParams::kGray, 8, 1, -1, 1, {7, 8, 9})}, 1, 3, {7, 7, 7, 8, 8, 8, 9, 9, 9}},
      {"short data", {MakeScanFrame(FrameParams::kGray, 8, 4, 2, 4, {1, 2, 3})}, 0, 0, {}},
      {"line longer than its bytes", {MakeScanFrame(FrameParams::kRgb, 8, 2, 1, 5, {1, 2, 3, 4, 5})}, 0, 0, {}},
      {"depth 4", {MakeScanFrame(FrameParams::kGray, 4, 2, 1, 1, {0x12})}, 0, 0, {}},
      {"a pass twice",
       {MakeScanFrame(FrameParams::kRed, 8, 1, 1, 1, {1}, false), MakeScanFrame(FrameParams::kRed, 8, 1, 1, 1, {2}, false),
        MakeScanFrame(FrameParams::kBlue, 8, 1, 1, 1, {3})},
       0, 0, {}},
      {"passes of two widths",
       {MakeScanFrame(FrameParams::kRed, 8, 1, 1, 1, {1}, false), MakeScanFrame(FrameParams::kGreen, 8, 2, 1, 2, {2, 2}, false),
        MakeScanFrame(FrameParams::kBlue, 8, 1, 1, 1, {3})},
       0, 0, {}},
      {"a single colour pass", {MakeScanFrame(FrameParams::kRed, 8, 1, 1, 1, {1})}, 0, 0, {}},
      {"nothing", {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const kv::scan::RgbImage image = kv::scan::FramesToRgb(c.frames);
    EXPECT_EQ(image.width, c.width) << c.what;
    EXPECT_EQ(image.height, c.height) << c.what;
    EXPECT_EQ(image.rgb, c.rgb) << c.what;
  }

  // The 24-bit picture is bottom-up with blue first, and keeps the scan's resolution.
  kv::scan::RgbImage two = kv::scan::FramesToRgb(
      {MakeScanFrame(FrameParams::kRgb, 8, 1, 2, 3, {1, 2, 3, 4, 5, 6})});
  // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, hence the 11811 pixels per
  // metre expected below.
  two.dpi = 300;
  std::unique_ptr<CPictureInfo> picture = CTwainMgr::ToPicture(two);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetBitCount(), 24);
  EXPECT_EQ(picture->GetInfoHeader()->biXPelsPerMeter, 11811);
  EXPECT_EQ(picture->GetInfoHeader()->biYPelsPerMeter, 11811);
  const uint8_t* bits = picture->GetBits();
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 3), (std::vector<uint8_t>{6, 5, 4}));
  EXPECT_EQ(std::vector<uint8_t>(bits + 4, bits + 7), (std::vector<uint8_t>{3, 2, 1}));
}

// ---- the helper's stream

std::string Record(uint8_t kind, const std::string& bytes) {
  // A record is one kind byte, the payload's length as four bytes with the lowest first, then the
  // payload. Three bytes of payload give the length bytes 3, 0, 0, 0.
  const uint32_t n = uint32_t(bytes.size());
  return std::string{char(kind), char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + bytes;
}

// Packs numbers as four bytes each, lowest first, whatever the machine's order: 300 is 0x012C and
// becomes 2C 01 00 00. The cast to unsigned keeps the shift well defined for negative values.
std::string Numbers(std::initializer_list<int32_t> numbers) {
  std::string bytes;
  for (int32_t n : numbers)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char(uint32_t(n) >> shift));
  return bytes;
}

// What a reading left behind. ReadStream overwrites the three values after the pages, so the
// defaults stand just for an outcome that was not filled.
struct StreamOutcome {
  std::vector<kv::scan::RgbImage> pages;
  bool finished = false;
  kv::scan::ScanResult result = kv::scan::ScanResult::kHelperLost;
  bool broken = false;
};

// Feeds the stream in pieces of `cut` bytes, as the socket might deliver it.
StreamOutcome ReadStream(const std::string& stream, size_t cut) {
  // The reader cuts the bytes into records and the collector turns records into pages, handing
  // each one over through the callback. `cut` must be above zero, or the loop would never advance.
  StreamOutcome outcome;
  kv::scan::wire::RecordReader reader;
  kv::scan::wire::PageCollector pages([&outcome](kv::scan::RgbImage&& page) { outcome.pages.push_back(std::move(page)); });
  kv::scan::wire::Record record;
  // Stops as soon as the collector has finished, so anything after the ending record is not fed.
  // The last piece may be shorter, since substr stops at the end of the stream.
  for (size_t at = 0; at < stream.size() && !pages.Finished(); at += cut) {
    const std::string piece = stream.substr(at, cut);
    // One piece may complete no record or several, so after each feeding the reader is drained
    // until Next has nothing more. The collector is asked before every record because the one just
    // taken may have ended the scan.
    reader.Feed(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    while (!pages.Finished() && reader.Next(record)) pages.Take(record);
  }
  outcome.finished = pages.Finished();
  outcome.result = pages.Result();
  outcome.broken = reader.Broken();
  return outcome;
}

// Handmade streams go through the reader and the collector without a helper process. Each is read
// in several piece sizes, and the outcome must not depend on how the bytes were cut.
TEST(ScanStream, PagesComeWholeAndBoundsEndTheScan) {
  // A complete gray page: 'P' opens a last frame of two bytes per line, two pixels, two lines and
  // depth 8, two 'B' records bring the samples 10, 20 and 30, 40, and 'G' closes the frame. The
  // pixels are split over two records so that the collector has to join them.
  const std::string gray2x2 = Record('P', Numbers({0, 1, 2, 2, 2, 8})) + Record('B', std::string("\x0a\x14", 2)) +
                              Record('B', std::string("\x1e\x28", 2)) + Record('G', "");
  // Ends the scan. It counts as done when no frame is open; after an unclosed frame it gives
  // kDamaged, as a case below shows.
  const std::string done = Record('Z', "");
  struct Case {
    const char* what;
    std::string stream;
    size_t pages;
    kv::scan::ScanResult result;
    bool broken;
  };
  // The bounds are checked while the stream runs. A frame of one line with two bytes may not
  // receive the three bytes "abc", and a size of 0x7fffffff bytes per line times as many lines is
  // refused at the 'P' record, before any pixel data. Depth 4 is accepted as a frame but makes no
  // picture, so the damage shows when the page is put together. A failure code without a meaning
  // of its own falls back to kReadFailed.
  const Case cases[] = {
      {"two pages", Record('I', Numbers({300})) + gray2x2 + gray2x2 + done, 2, kv::scan::ScanResult::kDone, false},
      {"a read error after the first page keeps it", gray2x2 + Record('F', Numbers({5})), 1,
       kv::scan::ScanResult::kReadFailed, false},
      {"more bytes than the frame's lines", Record('P', Numbers({0, 1, 2, 1, 1, 8})) + Record('B', "abc"), 0,
       kv::scan::ScanResult::kDamaged, false},
      {"a frame larger than any picture", Record('P', Numbers({1, 1, 0x7fffffff, 1, 0x7fffffff, 8})), 0,
       kv::scan::ScanResult::kTooLarge, false},
      {"bytes before a frame", Record('B', "ab"), 0, kv::scan::ScanResult::kDamaged, false},
      {"a frame left open at the end", Record('P', Numbers({0, 1, 2, 2, 2, 8})) + done, 0,
       kv::scan::ScanResult::kDamaged, false},
      {"frames that make no picture", Record('P', Numbers({0, 1, 1, 1, 1, 4})) + Record('B', "a") + Record('G', ""), 0,
       kv::scan::ScanResult::kDamaged, false},
      {"an unknown failure code", Record('F', Numbers({99})), 0, kv::scan::ScanResult::kReadFailed, false},
  };
  for (const Case& c : cases) {
    // Single bytes split every header and payload; seven straddles the five-byte headers at
    // changing places; the full size delivers all records at once.
    for (size_t cut : {size_t(1), size_t(7), c.stream.size()}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(cut));
      const StreamOutcome outcome = ReadStream(c.stream, cut);
      EXPECT_TRUE(outcome.finished);
      EXPECT_EQ(outcome.pages.size(), c.pages);
      EXPECT_EQ(outcome.result, c.result);
    }
  }
  // The resolution comes in its own 'I' record ahead of the frame and must end up in the page.
  const StreamOutcome first = ReadStream(Record('I', Numbers({300})) + gray2x2 + done, 3);
  ASSERT_EQ(first.pages.size(), 1u);
  EXPECT_EQ(first.pages[0].dpi, 300);
  EXPECT_EQ(first.pages[0].rgb, (std::vector<uint8_t>{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}));

  // A record longer than any the helper writes, or of an unknown kind, breaks the stream.
  for (const std::string& bad : {std::string("B\xff\xff\xff\x7f", 5), Record('Q', "x")}) {
    // The first stream is a bare header announcing 0x7fffffff bytes: it must be rejected by its
    // length alone, without waiting for a payload. Such a stream is broken but not finished,
    // because no record reached the collector that could end the scan.
    const StreamOutcome outcome = ReadStream(bad, bad.size());
    EXPECT_TRUE(outcome.broken);
    EXPECT_FALSE(outcome.finished);
  }
}

// Sets up SANE's test backend for a case and supplies the yardstick: ScanImage lets scanimage scan
// the same device and decodes its file, RowsOf brings our picture into the same layout. Both give
// top-down rows of red, green, blue without padding, so the vectors can be compared directly.
class SaneTestBackend : public testing::Test {
 protected:
  // `devices` decides how many scanners are found: with two, the names are test:0 and test:1.
  void Configure(const std::string& backends, const std::string& settings, int devices = 1) {
    sane_.Configure(backends, settings, devices);
  }
  // What scanimage makes of the device, as rows of RGB; empty when it fails.
  kv::scan::RgbImage ScanImage(const std::string& device) {
    const fs::path out = dir_ / "scan.pnm";
    // The device goes into the command unquoted on purpose of use: a caller can append options to
    // it, such as "test:0 --mode Gray". Text with shell characters would therefore be interpreted
    // by the shell.
    const std::string command = "scanimage -d " + device + " --format=pnm > " + out.string() + " 2>/dev/null";
    kv::scan::RgbImage image;
    // A failed command leaves the image empty, which callers must check before they compare, or
    // the mismatch would look like a fault of our own scan.
    if (std::system(command.c_str()) != 0) return image;
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    in >> magic;
    // Reads the next header number. A PNM header may carry comment lines starting with '#' between
    // its fields, and these are skipped together with the white space.
    auto next = [&in]() {
      in >> std::ws;
      while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
        in >> std::ws;
      }
      int value = 0;
      in >> value;
      return value;
    };
    const int width = next(), height = next();
    // The bitmap format P4 has no maximum value in its header; asking for one would eat pixel
    // data.
    const int maxValue = magic == "P4" ? 1 : next();
    // Exactly one white space character separates header and pixels. Skipping more would lose
    // samples that happen to have the value of a blank or a line feed.
    in.get();
    // Stream buffer iterators read the bytes raw, whereas formatted reading would drop white
    // space.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * size_t(height) * 3);
    // Gray and bitmap samples are repeated for all three colours. PNM stores 16-bit samples with
    // the high byte first, so taking the first of two bytes is the same reduction FramesToRgb
    // makes. In P4 a row of width 3 takes one byte; pixel 4 is row 1, column 1, so it is bit 6 of
    // byte 1.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
      for (int c = 0; c < 3; ++c) {
        uint8_t v = 0;
        if (magic == "P6")
          v = maxValue > 255 ? uint8_t(data[(i * 3 + size_t(c)) * 2]) : uint8_t(data[i * 3 + size_t(c)]);
        else if (magic == "P5")
          v = maxValue > 255 ? uint8_t(data[i * 2]) : uint8_t(data[i]);
        else  // P4: rows padded to bytes, a set bit is black
          v = (uint8_t(data[(i / size_t(width)) * size_t((width + 7) / 8) + (i % size_t(width)) / 8]) >>
               (7 - (i % size_t(width)) % 8)) & 1 ? 0 : 255;
        image.rgb[i * 3 + size_t(c)] = v;
      }
    }
    return image;
  }
  // The picture's pixels as rows of RGB, top-down.
  static std::vector<uint8_t> RowsOf(const CPictureInfo& picture) {
    std::vector<uint8_t> rgb;
    const int width = picture.GetWidth(), height = picture.GetHeight();
    // Rows of a 24-bit picture are padded to four bytes: width 5 needs 15 bytes and takes 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // The last stored row is the top one, and blue comes first in memory, so both rows and colours
    // are walked backwards.
    for (int y = height - 1; y >= 0; --y)
      for (int x = 0; x < width; ++x)
        for (int c = 2; c >= 0; --c) rgb.push_back(picture.GetBits()[size_t(y) * stride + size_t(x) * 3 + size_t(c)]);
    return rgb;
  }

  // Takes scanimage's output and the wrapper script of the last test. The name "nicht-da" is not
  // created in it, so it serves as the path of a missing helper.
  kv::test::TempDir dir_;
  kv::test::SaneTestConfig sane_;
};

// Walks the manager's whole path for each mode: list the devices, apply the source, acquire.
// Before the listing Acquire has no source and must give no picture.
TEST_F(SaneTestBackend, AcquiredPictureEqualsScanimagePixelForPixel) {
  const char* const cases[] = {
      "mode Color\ndepth 8\nthree-pass false\n", "mode Color\ndepth 16\nthree-pass false\n",
      "mode Color\ndepth 8\nthree-pass true\n",
      "mode Gray\ndepth 1\n",                      "mode Gray\ndepth 8\n",
      "mode Gray\ndepth 16\n",
  };
  for (const char* settings : cases) {
    SCOPED_TRACE(settings);
    Configure("test\n", settings);
    // The list is global and outlives a manager. EnumSources keeps a list that already has
    // entries, so without this the next round would not ask the helper.
    g_twainSources.clear();
    CTwainMgr twain;
    ASSERT_TRUE(twain.IsTwainAvailable());
    EXPECT_TRUE(twain.ApplySource());  // nothing listed yet
    EXPECT_EQ(twain.Acquire(3), nullptr);
    ASSERT_TRUE(twain.EnumSources());
    ASSERT_EQ(g_twainSources, (std::vector<std::string>{"test:0"}));
    // The single device is the source, in memory only.
    EXPECT_EQ(twain.GetSourceName(), "test:0");
    EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("Settings", "TwainSource", ""), "");
    ASSERT_TRUE(twain.ApplySource());
    std::unique_ptr<CPictureInfo> picture = twain.Acquire(3);
    ASSERT_NE(picture, nullptr);
    const kv::scan::RgbImage expected = ScanImage("test:0");
    ASSERT_FALSE(expected.Empty()) << "scanimage gave no picture";
    ASSERT_EQ(picture->GetWidth(), expected.width);
    ASSERT_EQ(picture->GetHeight(), expected.height);
    EXPECT_TRUE(RowsOf(*picture) == expected.rgb);
  }
}

TEST_F(SaneTestBackend, SourcesAreListedOnceAndTheChoiceIsKept) {
  Configure("test\n", "mode Gray\n", 2);
  g_twainSources.clear();
  {
    // The inner scope ends the first manager before the second loads, so the name can reach the
    // second through the stored settings alone.
    CTwainMgr twain;
    twain.SetSourceName("TEST:1");
    EXPECT_TRUE(twain.SaveSettings());
  }
  CTwainMgr twain;
  // A new manager makes itself the global one, through which the panes and dialogs of the later
  // tests find it.
  EXPECT_EQ(g_pTwainMgr, &twain);
  ASSERT_TRUE(twain.LoadSettings());
  EXPECT_EQ(twain.GetSourceName(), "TEST:1");
  ASSERT_TRUE(twain.EnumSources());
  EXPECT_EQ(g_twainSources, (std::vector<std::string>{"test:0", "test:1"}));
  // The names are compared without regard to case.
  EXPECT_TRUE(twain.ApplySource());
  // A name that is not in the list can't be applied, even though the manager accepts it as its
  // source name.
  twain.SetSourceName("test:7");
  EXPECT_FALSE(twain.ApplySource());
  // Asked again, nothing is listed anew: without any helper the list stays.
  kv::scan::SetHelperProgram(dir_ / "nicht-da");
  EXPECT_TRUE(twain.EnumSources());
  EXPECT_EQ(g_twainSources.size(), 2u);
  // The helper's path holds for the whole process, so each test that changes it has to put the
  // real one back.
  kv::scan::SetHelperProgram(kv::test::BinDir() / "kolvane-scan");
  // Stores an empty choice again, because other tests expect to start without a stored scanner.
  twain.SetSourceName("");
  EXPECT_TRUE(twain.SaveSettings());
}

TEST_F(SaneTestBackend, WithoutTheHelperScanningTellsTheMissingDriver) {
  kv::scan::SetHelperProgram(dir_ / "nicht-da");
  g_twainSources.clear();
  CTwainMgr twain;
  EXPECT_FALSE(twain.IsTwainAvailable());
  // Records message boxes instead of leaving them open, so the text can be checked and nothing
  // waits for a click.
  kv::MessageRecorder messages;
  CEditTplProjGroupWnd pane;
  EXPECT_FALSE(pane.ScanBackground());
  // Restored ahead of the assertion below, which would leave the test early on failure and pass
  // the missing helper on to the next one.
  kv::scan::SetHelperProgram(kv::test::BinDir() / "kolvane-scan");
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text,
            "Es wurde kein TWAIN-Treiber gefunden. Bitte installieren Sie den Treiber, der zusammen mit Ihrem Gerät "
            "ausgeliefert wurde!");

  // SANE without devices: nothing to scan from, and nothing told.
  Configure("", "");
  CTwainMgr none;
  // Availability depends on the helper, not on a connected device; an empty list is still a
  // successful listing.
  EXPECT_TRUE(none.IsTwainAvailable());
  EXPECT_TRUE(none.EnumSources());
  EXPECT_TRUE(g_twainSources.empty());
  messages.Clear();
  EXPECT_FALSE(pane.ScanBackground());
  EXPECT_TRUE(messages.Messages().empty());
}

// A single device is chosen silently, as the first test of this fixture shows, but two need the
// user. The pane then opens the settings sheet on its scanner page, and cancelling must leave the
// source empty.
TEST_F(SaneTestBackend, WithTwoDevicesAndNoChoiceTheSheetAsksAndCancelScansNothing) {
  Configure("test\n", "mode Gray\n", 2);
  g_twainSources.clear();
  CTwainMgr twain;
  kv::MessageRecorder messages;
  std::vector<std::string> rows;
  std::string first;
  bool asked = false;
  // Registered before the scan starts, since the modal sheet blocks the call that opens it and the
  // callback runs while it is open. An ASSERT in here leaves just the callback, so results are
  // copied out and checked after the sheet has closed.
  kv::uitest::WhenModal([&] {
    auto* sheet = dynamic_cast<CSetupPropSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    asked = true;
    first = sheet->GetActivePage()->m_strCaption;
    CListCtrl* list = sheet->GetTwainPage().Sources();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i, 0));
    // -1 means no row is selected: nothing may be suggested while no choice is stored.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), -1);
    sheet->PressButton(PSBTN_CANCEL);
  });
  CEditTplProjGroupWnd pane;
  EXPECT_FALSE(pane.ScanBackground());
  EXPECT_TRUE(asked);
  EXPECT_EQ(first, "Twain");
  EXPECT_EQ(rows, (std::vector<std::string>{"test:0", "test:1"}));
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(twain.GetSourceName(), "");
}

TEST_F(SaneTestBackend, ScannerPageSelectsTheStoredDeviceAndOkWritesTheChoice) {
  Configure("test\n", "mode Gray\n", 2);
  g_twainSources.clear();
  CTwainMgr twain;
  // Written with a capital to show that the page, too, finds the device without regard to case.
  // The stored setting is emptied next, so the selection can come from the manager alone.
  twain.SetSourceName("Test:1");
  kv::SettingsStore::Instance().WriteProfileString("Settings", "TwainSource", "");
  // GetNextItem gives -1 or a row number, so -2 would reveal that the callback never ran.
  int selected = -2;
  COLORREF filled = 0;
  bool sameBrush = false, transparentText = false;
  kv::uitest::WhenModal([&] {
    auto* sheet = dynamic_cast<CSetupPropSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    CSetupTwainPage& page = sheet->GetTwainPage();
    CListCtrl* list = page.Sources();
    ASSERT_NE(list, nullptr);
    selected = list->GetNextItem(-1, LVNI_SELECTED);
    // A control on the page is filled with the page's one green brush, its text without a
    // background of its own.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CWnd* label = page.GetDlgItem(IDC_SETUP_TWAIN_LABEL);
    // The colour messages are sent by hand with a memory context, passed as the address of the
    // CDC, so the returned brush and the background mode can be read without painting.
    const LRESULT brush = page.SendMessage(WM_CTLCOLORSTATIC, WPARAM(&dc), LPARAM(label->m_hWnd));
    transparentText = dc.GetBkMode() == TRANSPARENT;
    sameBrush = brush != 0 && page.SendMessage(WM_CTLCOLORBTN, WPARAM(&dc), LPARAM(label->m_hWnd)) == brush;
    CStatic plain;
    // An empty label of 40 by 20 pixels, so that the point 20, 10 read below is its middle and
    // shows the background, not text.
    ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(220, 200, 260, 220), &page));
    // Lets the new label paint itself before its pixels are grabbed.
    kv::uitest::Pump();
    filled = kv::uitest::Grab(&plain).At(20, 10);
    plain.DestroyWindow();
    // The user takes the first one.
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    sheet->PressButton(PSBTN_OK);
  });
  CSetupPropSheet sheet(IDS_SETUP_CAPTION, nullptr, 0);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(filled, RGB(0, 255, 0));
  EXPECT_TRUE(sameBrush) << "one brush for the life of the page";
  EXPECT_TRUE(transparentText);
  EXPECT_EQ(twain.GetSourceName(), "test:0");
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("Settings", "TwainSource", ""), "test:0");

  // Without devices OK changes nothing.
  Configure("", "");
  // The earlier devices would otherwise stay listed, as a filled list is not read anew.
  g_twainSources.clear();
  kv::uitest::WhenModal([&] {
    auto* shown = dynamic_cast<CSetupPropSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTwainPage().Sources()->GetItemCount(), 0);
    shown->PressButton(PSBTN_OK);
  });
  CSetupPropSheet empty(IDS_SETUP_CAPTION, nullptr, 0);
  EXPECT_EQ(empty.DoModal(), IDOK);
  EXPECT_EQ(twain.GetSourceName(), "test:0");
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("Settings", "TwainSource", ""), "test:0");
  kv::SettingsStore::Instance().WriteProfileString("Settings", "TwainSource", "");
}

// The scan command asks for the scan's settings first, offering what the device has and
// the area it has set now; the chosen mode, resolution and area reach the device, so the
// picture equals what scanimage makes with the same options. A value outside the device's
// range is refused with a message and the dialog stays; the next scan offers the last choice.
TEST_F(SaneTestBackend, TheScanCommandScansWithTheChosenModeResolutionAndArea) {
  Configure("test\n", "mode Color\n");
  g_twainSources.clear();
  CTwainMgr twain;
  kv::MessageRecorder messages;
  std::vector<std::string> modes, shown;
  bool refusedStaysOpen = false;
  // Collects the fields in a fixed order: resolution, left, top, width, height. The expected lists
  // below rely on it.
  const auto fields = [](CDialog& dialog) {
    std::vector<std::string> texts;
    for (UINT id : {IDC_SCAN_RESOLUTION, IDC_SCAN_LEFT, IDC_SCAN_TOP, IDC_SCAN_WIDTH, IDC_SCAN_HEIGHT})
      texts.push_back(dialog.GetDlgItemText(int(id)));
    return texts;
  };
  kv::uitest::WhenModal([&] {
    auto* dialog = dynamic_cast<CScanSettingsDlg*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    auto* mode = dynamic_cast<CComboBox*>(dialog->GetDlgItem(IDC_SCAN_MODE));
    ASSERT_NE(mode, nullptr);
    for (int i = 0; i < mode->GetCount(); ++i) modes.push_back(mode->GetLBText(i));
    modes.push_back("chosen: " + mode->GetLBText(mode->GetCurSel()));
    shown = fields(*dialog);
    // Out of range on purpose. SendMessage returns after the dialog has handled OK, so the next
    // line already sees whether it stayed open; the valid values are then entered in the same
    // dialog.
    dialog->SetDlgItemText(IDC_SCAN_RESOLUTION, "100000");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    refusedStaysOpen = dialog->GetSafeHwnd() && dialog->IsWindowVisible();
    mode->SetCurSel(mode->FindStringExact(-1, "Gray"));
    dialog->SetDlgItemText(IDC_SCAN_RESOLUTION, "100");
    dialog->SetDlgItemText(IDC_SCAN_LEFT, "5");
    dialog->SetDlgItemText(IDC_SCAN_TOP, "4");
    dialog->SetDlgItemText(IDC_SCAN_WIDTH, "12");
    dialog->SetDlgItemText(IDC_SCAN_HEIGHT, "9");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  std::unique_ptr<CPictureInfo> picture = kv::shell::ScanForCommand();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(modes, (std::vector<std::string>{"Gray", "Color", "chosen: Color"}));
  // The device's resolution and the 20 by 25 mm it has set now.
  EXPECT_EQ(shown, (std::vector<std::string>{"50", "0", "0", "20", "25"}));
  EXPECT_TRUE(refusedStaysOpen);
  ASSERT_EQ(messages.Messages().size(), 1u);
  // rfind with position 0 tests for a prefix, leaving out the limits that follow in the text.
  EXPECT_EQ(messages.Messages()[0].text.rfind("Geben Sie eine ganze Zahl zwischen", 0), 0u) << messages.Messages()[0].text;
  // The same values as typed into the dialog, given to scanimage as options, so a value lost on
  // the way to the device shows as a different size or different pixels.
  const kv::scan::RgbImage expected = ScanImage("test:0 --mode Gray --resolution 100 -l 5 -t 4 -x 12 -y 9");
  ASSERT_FALSE(expected.Empty()) << "scanimage gave no picture";
  EXPECT_EQ(picture->GetWidth(), expected.width);
  EXPECT_EQ(picture->GetHeight(), expected.height);
  EXPECT_TRUE(RowsOf(*picture) == expected.rgb);

  // The next scan offers the last choice; "Abbrechen" scans nothing and tells nothing.
  messages.Clear();
  kv::uitest::WhenModal([&] {
    auto* dialog = dynamic_cast<CScanSettingsDlg*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    auto* mode = dynamic_cast<CComboBox*>(dialog->GetDlgItem(IDC_SCAN_MODE));
    ASSERT_NE(mode, nullptr);
    shown = fields(*dialog);
    shown.push_back(mode->GetLBText(mode->GetCurSel()));
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  EXPECT_EQ(kv::shell::ScanForCommand(), nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"100", "5", "4", "12", "9", "Gray"}));
  EXPECT_TRUE(messages.Messages().empty());
}

// A scan shows a progress window with "Abbrechen"; pressing it ends the scan at once, the
// user is told "Scan abgebrochen", no picture comes, and the next scan works.
TEST_F(SaneTestBackend, AScanCancelledInItsProgressWindowIsToldAndGivesNoPicture) {
  // One byte a tenth of a second: this scan would take many minutes.
  Configure("test\n", "mode Color\nread-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 100000\n");
  g_twainSources.clear();
  CTwainMgr twain;
  kv::MessageRecorder messages;
  std::string button, caption;
  // Two callbacks are queued, one for each modal window in the order they open: the first accepts
  // the scan settings, the second meets the progress window.
  kv::uitest::WhenModal([] {
    auto* dialog = dynamic_cast<CScanSettingsDlg*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  kv::uitest::WhenModal([&] {
    auto* progress = dynamic_cast<CWorkerProgressDlg*>(CWnd::GetActiveWindow());
    ASSERT_NE(progress, nullptr);
    caption = progress->GetWindowText();
    button = progress->GetDlgItemText(IDCANCEL);
    progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  // Cancelling has to end this scan, not its natural end: 20 by 25 mm at 50 dpi in 8-bit colour
  // are about 39 x 49 x 3 = 5733 bytes, or over nine minutes at ten bytes a second.
  EXPECT_EQ(kv::shell::ScanForCommand(), nullptr);
  EXPECT_EQ(caption, "Scanvorgang");
  EXPECT_EQ(button, "Abbrechen");
  // No picture is also what a failed scan gives; the last result tells the two apart.
  EXPECT_EQ(twain.LastResult(), kv::scan::ScanResult::kCancelled);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Scan abgebrochen");

  Configure("test\n", "mode Color\n");
  messages.Clear();
  kv::uitest::WhenModal([] {
    if (auto* dialog = dynamic_cast<CScanSettingsDlg*>(CWnd::GetActiveWindow()))
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  EXPECT_NE(kv::shell::ScanForCommand(), nullptr);
  EXPECT_TRUE(messages.Messages().empty());
}

// Cancelled at any moment, a scan ends; the C library's locks are never held by a scanner
// thread of ours, so the next setlocale and the next scan go through. Each round starts
// the helper anew; bench_ScanCancelBench runs 200 of them.
TEST_F(SaneTestBackend, ScansCancelledAtAnyMomentEndAndTheNextOneWorks) {
  Configure("test\n", "mode Color\nresolution 150.0\n");
  kv::scan::ScanRequest request{"test:0", {}, false};
  // A fixed seed gives the same row of delays in every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 25; ++round) {
    // Delays from 0 to 119 ms, meant to fall into different stages of the helper's start and scan.
    const int delayMs = int(random() % 120);
    const kv::scan::ScanResult result = kv::test::ScanCancelledAfter(request, delayMs);
    // A scan may be complete before the cancelling arrives, so kDone is as valid as kCancelled.
    EXPECT_TRUE(result == kv::scan::ScanResult::kCancelled || result == kv::scan::ScanResult::kDone) << delayMs;
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  }
  int pages = 0;
  EXPECT_EQ(kv::scan::Scan(request, [&pages](kv::scan::RgbImage&&) { ++pages; }), kv::scan::ScanResult::kDone);
  EXPECT_EQ(pages, 1);
}

// A helper that dies in the middle of a scan ends that scan with a message; the program
// goes on and scans again.
TEST_F(SaneTestBackend, AHelperKilledMidScanEndsThatScanWithAMessage) {
  // 200 by 200 mm at 300 dpi are about 2362 x 2362 pixels, some 16.7 million bytes in 8-bit
  // colour, so plenty is still to come when the first progress is reported.
  Configure("test\n", "mode Color\nresolution 300.0\nbr_x 200.0\nbr_y 200.0\n");
  const fs::path pidFile = dir_ / "helper.pid";
  const fs::path wrapper = dir_ / "kolvane-scan";
  // The shell writes its own process number and then replaces itself by the real helper through
  // exec, which keeps that number. The file thus names the helper itself, and is written before
  // the helper runs.
  kv::test::WriteFile(wrapper, "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nexec '" + (kv::test::BinDir() / "kolvane-scan").string() + "' \"$@\"\n");
  fs::permissions(wrapper, fs::perms::owner_all);
  kv::scan::SetHelperProgram(wrapper);
  std::atomic<bool> killed{false};
  const kv::scan::ScanResult result = kv::scan::Scan({"test:0", {}, false}, {}, [&](int percent) {
    // Progress above zero proves that data are flowing. exchange returns the old value, so the
    // kill is tried once however often progress is reported.
    if (percent > 0 && !killed.exchange(true)) {
      std::ifstream in(pidFile);
      pid_t pid = 0;
      in >> pid;
      // The check matters: kill with 0 would signal the whole process group, the test program
      // included.
      if (pid > 0) ::kill(pid, SIGKILL);
    }
  });
  kv::scan::SetHelperProgram(kv::test::BinDir() / "kolvane-scan");
  EXPECT_TRUE(killed);
  EXPECT_EQ(result, kv::scan::ScanResult::kHelperLost);
  EXPECT_EQ(kv::scan::ScanResultText(result), "Die Verbindung zum Scanner ist abgebrochen.");
  Configure("test\n", "mode Gray\n");
  // A new scan must get a helper of its own after the old one was killed. The empty page callback
  // is allowed; here the result alone counts.
  EXPECT_EQ(kv::scan::Scan({"test:0", {}, false}, {}), kv::scan::ScanResult::kDone);
}

}  // namespace
