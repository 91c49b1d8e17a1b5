// Scanning through SANE: frames of every kind turned into 24-bit pictures, the scanner
// manager against SANE's test backend (compared with what scanimage makes of the same
// device), and a system without scanners.
#include <gtest/gtest.h>

#include <cstdio>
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
#include "platform/Scanner.h"
#include "shell/EditTplProjGroupWnd.h"
#include "shell/TwainMgr.h"
#include "tests/shell/SaneTestConfig.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::scan::Frame;
using kv::scan::FrameParams;

// The braces fill FrameParams by position, in the order kind, last, bytesPerLine, width, lines,
// depth, which differs from the order of the arguments here. Several of these are plain ints, so a
// swapped pair would still compile. A frame counts as the last of its scan unless the caller says
// otherwise.
Frame MakeScanFrame(int kind, int depth, int width, int lines, int bytesPerLine, std::vector<uint8_t> bytes,
                bool last = true) {
  Frame frame;
  frame.params = {kind, last, bytesPerLine, width, lines, depth};
  frame.bytes = std::move(bytes);
  return frame;
}

// Runs each set of frames through FramesToRgb and compares size and bytes. Input that cannot make
// a picture must come back as 0 by 0 with no bytes, not as a partly filled image.
TEST(ScanFrames, EveryKindAndDepthBecomesRgb) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    int width, height;
    std::vector<uint8_t> rgb;  // empty: no picture
  };
  // Only the high byte of a sample survives the conversion, so 0xAB12 becomes 0xAB and 0x0034
  // becomes 0. Copying the samples with memcpy keeps the machine's byte order, so the expectation
  // holds on little and big endian alike.
  const uint16_t hi = 0xAB12, lo = 0x0034;  // 16-bit samples in the machine's order
  std::vector<uint8_t> sixteen(12);
  const uint16_t samples16[6] = {hi, lo, hi, lo, lo, hi};
  std::memcpy(sixteen.data(), samples16, 12);
  // One-bit samples are read from the top bit down, but gray and colour disagree on polarity. Gray
  // 0xA0 starts 101 and gives black, white, black; colour 0xB4 starts 101101 and gives 255, 0, 255
  // and 255, 0, 255, a set bit being full intensity. Among the refused cases, "short data" has 3
  // bytes where 2 lines of 4 need 8, and two RGB pixels need 6 bytes where the line has 5.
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

  // The 24-bit picture is bottom-up with blue first.
  const kv::scan::RgbImage two = kv::scan::FramesToRgb(
      {MakeScanFrame(FrameParams::kRgb, 8, 1, 2, 3, {1, 2, 3, 4, 5, 6})});
  // Rows of the picture are padded to four bytes. One pixel takes 3 bytes, so the second stored
  // row starts at offset 4; the first stored row is the lower one, {4, 5, 6} turned into 6, 5, 4.
  std::unique_ptr<CPictureInfo> picture = CTwainMgr::ToPicture(two);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetBitCount(), 24);
  const uint8_t* bits = picture->GetBits();
  EXPECT_EQ(std::vector<uint8_t>(bits, bits + 3), (std::vector<uint8_t>{6, 5, 4}));
  EXPECT_EQ(std::vector<uint8_t>(bits + 4, bits + 7), (std::vector<uint8_t>{3, 2, 1}));
}

class SaneTestBackend : public testing::Test {
 protected:
  void Configure(const std::string& backends, const std::string& settings) { sane_.Configure(backends, settings); }
  // What scanimage makes of the device, as rows of RGB; empty when it fails.
  kv::scan::RgbImage ScanImage(const std::string& device) {
    const fs::path out = dir_ / "scan.pnm";
    const std::string command = "scanimage -d " + device + " --format=pnm > " + out.string() + " 2>/dev/null";
    kv::scan::RgbImage image;
    // The image is still empty here, which the caller tests before comparing sizes.
    if (std::system(command.c_str()) != 0) return image;
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    in >> magic;
    // Reads one number of the PNM header, skipping white space and any comment lines before it.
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
    // A P4 header has no maximum value; reading one would swallow pixel data.
    const int maxValue = magic == "P4" ? 1 : next();
    // Exactly one white space byte ends the header. Skipping more could eat pixels whose values
    // happen to look like white space.
    in.get();
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
      for (int c = 0; c < 3; ++c) {
        uint8_t v = 0;
        // PNM stores 16-bit samples with the high byte first, so the byte at twice the sample
        // index is the one to keep. Gray formats repeat one value for all three channels. For P4
        // with width 3 each row takes one byte, and pixel 4 is row 1, column 1, found by shifting
        // that byte right by 6.
        if (magic == "P6")
          v = maxValue > 255 ? uint8_t(data[(i * 3 + size_t(c)) * 2]) : uint8_t(data[i * 3 + size_t(c)]);
        else if (magic == "P5")
          v = uint8_t(data[i]);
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
    // Rounds a row up to a multiple of four bytes: 3 pixels are 9 bytes and take 12.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // The last stored row is the top one, and counting c down turns blue-first into red-first.
    for (int y = height - 1; y >= 0; --y)
      for (int x = 0; x < width; ++x)
        for (int c = 2; c >= 0; --c) rgb.push_back(picture.GetBits()[size_t(y) * stride + size_t(x) * 3 + size_t(c)]);
    return rgb;
  }

  kv::test::TempDir dir_;
  kv::test::SaneTestConfig sane_;
};

TEST_F(SaneTestBackend, AcquiredPictureEqualsScanimagePixelForPixel) {
  struct Case {
    const char* settings;
  };
  const Case cases[] = {
      {"mode Color\ndepth 8\nthree-pass false\n"},
      {"mode Color\ndepth 16\nthree-pass false\n"},
      {"mode Color\ndepth 8\nthree-pass true\n"},
      {"mode Gray\ndepth 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // The configuration has to be written before the manager looks for devices.
    Configure("test\n", c.settings);
    CTwainMgr twain;
    ASSERT_TRUE(twain.SelectSource());
    ASSERT_EQ(twain.GetSources(), (std::vector<std::string>{"test:0"}));
    std::string name;
    // Finding sources does not choose one: until a name is set, there is nothing to select and
    // Acquire gives no picture.
    EXPECT_FALSE(twain.GetSourceName(name));
    EXPECT_FALSE(twain.SelectRememberedSource());
    EXPECT_EQ(twain.Acquire(), nullptr);
    twain.SetSourceName("test:0");
    ASSERT_TRUE(twain.SelectRememberedSource());
    std::unique_ptr<CPictureInfo> picture = twain.Acquire();
    ASSERT_NE(picture, nullptr);
    // scanimage inherits SANE_CONFIG_DIR from this process, so it scans the same configured test
    // device.
    const kv::scan::RgbImage expected = ScanImage("test:0");
    ASSERT_FALSE(expected.Empty()) << "scanimage gave no picture";
    ASSERT_EQ(picture->GetWidth(), expected.width);
    ASSERT_EQ(picture->GetHeight(), expected.height);
    // Compared as a bool, so a mismatch does not print both pixel vectors.
    EXPECT_TRUE(RowsOf(*picture) == expected.rgb);
  }
}

TEST_F(SaneTestBackend, RememberedSourceIsKeptInTheSettingsAndMustStillExist) {
  Configure("test\n", "mode Gray\n");
  {
    // This manager is gone before the next one is made, so the name read below can only come from
    // the settings.
    CTwainMgr twain;
    twain.SetSourceName("test:7");
    EXPECT_TRUE(twain.SaveSettings());
  }
  CTwainMgr twain;
  EXPECT_EQ(CTwainMgr::Instance(), &twain);
  ASSERT_TRUE(twain.LoadSettings());
  std::string name;
  ASSERT_TRUE(twain.GetSourceName(name));
  EXPECT_EQ(name, "test:7");
  // The configuration offers one device, test:0, so test:7 loads as a name but cannot be selected.
  EXPECT_FALSE(twain.SelectRememberedSource());
  // Replaces the stored test:7, which would otherwise outlast this test.
  twain.SetSourceName("");
  EXPECT_TRUE(twain.SaveSettings());
}

TEST_F(SaneTestBackend, WithoutAnyDeviceScanningReportsTheMissingDriver) {
  Configure("", "");
  CTwainMgr twain;
  // Enumerating succeeds even when it finds nothing; only selecting a source fails.
  EXPECT_TRUE(twain.EnumSources());
  EXPECT_TRUE(twain.GetSources().empty());
  EXPECT_FALSE(twain.SelectSource());
  kv::MessageRecorder messages;
  CEditTplProjGroupWnd pane;
  EXPECT_FALSE(pane.ScanBackground());
  ASSERT_EQ(messages.Messages().size(), 1u);
  // rfind from position 0 matches at the start only, so the rest of the message may vary.
  EXPECT_EQ(messages.Messages()[0].text.rfind("Es wurde kein Scanner gefunden.", 0), 0u);
}

}  // namespace
