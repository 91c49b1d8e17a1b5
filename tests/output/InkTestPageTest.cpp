// The ink-saving test page drawn on a page in memory: eight rows whose photos keep about
// the row's share of paper-white pixels, nothing on a printer without A4, and the slider's
// levels.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/PictureInfo.h"
#include "output/PrinterFile.h"
#include "output/print/InkTestPage.h"
#include "platform/ui/Shell.h"
#include "platform/gfx/DeviceContext.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// A printer whose pages stay in memory: the PDF target's page, kept at the end of each
// page instead of being written.
class PageKeepingPrinter : public CPrinterPDF {
 public:
  explicit PageKeepingPrinter(bool hasA4) : hasA4_(hasA4) { Initialize(""); }
  std::unique_ptr<CPictureInfo> page;
  int documents = 0;

  bool GetPaperIds(std::vector<uint16_t>& ids) const override {
    ids = hasA4_ ? std::vector<uint16_t>{1, 9, 11} : std::vector<uint16_t>{1, 11};
    return true;
  }
  int StartDoc(const DOCINFO&) override { return ++documents; }
  int StartPage() override {
    CSize size;
    GetPrintableSize(size);
    const CRect paper(0, 0, size.cx, size.cy);
    GetDC()->FillSolidRect(&paper, RGB(255, 255, 255));
    return 1;
  }
  int EndPage() override {
    CSize size;
    GetPrintableSize(size);
    page = CapturePage(size);
    return 1;
  }
  int EndDoc() override { return 1; }

 private:
  bool hasA4_;
};

TEST(InkTestPage, EveryRowKeepsItsShareOfPaperWhite) {
  kv::test::DataFolders folders(kv::test::BinDir());  // the masks and photos beside the program
  PageKeepingPrinter printer(true);
  ASSERT_TRUE(PrintInkTestPage(&printer));
  ASSERT_TRUE(printer.page);
  const CPictureInfo& page = *printer.page;
  const int width = page.GetWidth(), height = page.GetHeight(), stride = page.GetBytesPerLine();
  const auto pixel = [&](int x, int y) { return page.GetBits() + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3; };
  const auto white = [&](int x, int y) {
    const uint8_t* p = pixel(x, y);
    return p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
  };
  // The page is 254 dpi: rows start 84 pixels in; the first photo is the first ink left
  // of the title.
  const int left = 254 * 100 / 300;
  int firstPhoto = -1;
  for (int y = 0; y < height && firstPhoto < 0; ++y)
    if (!white(left + 5, y)) firstPhoto = y;
  ASSERT_GT(firstPhoto, 0);
  const int top = firstPhoto - 10;
  const int rowHeight = (height - top) / 8;
  const int photoHeight = int(rowHeight * 0.75), photoWidth = 581 * photoHeight / 355;
  ASSERT_LT(left + photoWidth, width);
  for (int i = 0; i < 8; ++i) {
    const int level = kInkTestLevels[i];
    int whites = 0, all = 0;
    for (int y = top + i * rowHeight + 14; y < top + i * rowHeight + 10 + photoHeight - 4; ++y)
      for (int x = left + 4; x < left + photoWidth - 4; ++x) {
        whites += white(x, y);
        ++all;
      }
    EXPECT_NEAR(100.0 * whites / all, level * 100.0 / 99, 2.0) << "row " << i << ", level " << level;
  }
}

TEST(InkTestPage, NothingIsPrintedWithoutA4AndTheSliderKeepsItsRange) {
  PageKeepingPrinter printer(false);
  EXPECT_FALSE(PrintInkTestPage(&printer));
  EXPECT_EQ(printer.documents, 0);
  EXPECT_FALSE(PrintInkTestPage(nullptr));
  const std::pair<int, int> levels[] = {{-5, 0}, {0, 0}, {1, 1}, {37, 37}, {74, 74}, {75, 75}, {120, 75}};
  for (const auto& [position, stored] : levels) EXPECT_EQ(ClampInkSaving(position), stored) << position;
}

}  // namespace

namespace {

TEST(PrinterWebPages, ValuesArePercentEncodedAndOnlyWebAddressesOpen) {
  std::vector<std::string> opened;
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return 42;
  });
  EXPECT_EQ(FillWebAddress("https://tinte.example/suche?drucker=%s", {"HP LaserJet 4/5 & \"Co\"; rm -rf ~"}),
            "https://tinte.example/suche?drucker=HP%20LaserJet%204%2F5%20%26%20%22Co%22%3B%20rm%20-rf%20~");
  EXPECT_EQ(FillWebAddress("HTTP://papier.example/info/%d/%s.html?rabatt=10%%", {"905", "Sta-12 34"}),
            "HTTP://papier.example/info/905/Sta-12%2034.html?rabatt=10%");
  // A printf format gets no say: unknown conversions stay text, missing values are empty.
  EXPECT_EQ(FillWebAddress("https://x.example/%n%x/%s/%s", {"a"}), "https://x.example/%n%x/a/");
  for (const char* refused : {"", "file:///etc/passwd?%s", "javascript:alert(%s)", "/usr/bin/xterm %s", "%s"})
    EXPECT_FALSE(OpenWebAddress(refused, {"https://boese.example"})) << refused;
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(OpenWebAddress("https://tinte.example/%s", {"Ä"}));
  EXPECT_EQ(opened, std::vector<std::string>{"https://tinte.example/%C3%84"});
  kv::SetOpenAddressHandlerForTesting({});
}

}  // namespace
