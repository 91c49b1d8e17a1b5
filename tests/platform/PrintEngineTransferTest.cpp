// Bitmap transfers onto a print engine (Qt's PDF engine, as behind the printer queues):
// an enlarged picture goes to it at its own resolution, the same picture stretched the same
// way again, elsewhere on the page, is stored in the document once; every placement still
// shows its own pixels, also where two pictures have the same bytes and other colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/KeptTransfers.h"
#include "platform/gfx/PaintTarget.h"
#include "tests/platform/GfxTestCanvas.h"
#include "tests/support/TestSupport.h"

namespace kv {
namespace {

constexpr int kDpi = 600;

// A PDF file as the device, at a printer's resolution.
class PdfFileTarget : public PaintTarget {
 public:
  explicit PdfFileTarget(const std::string& path) : writer_(QString::fromStdString(path)) {
    writer_.setResolution(kDpi);
    writer_.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Millimeter));
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  QPaintDevice* PaintDevice() override { return &writer_; }
  CSize SizePx() const override { return CSize(writer_.width(), writer_.height()); }
  int DpiX() const override { return kDpi; }
  int DpiY() const override { return kDpi; }
  bool SupportsRasterOps() const override { return false; }

 private:
  QPdfWriter writer_;
};

// A 24-bit bottom-up picture of 40 by 20 pixels: its left half `left`, its right half `right`.
std::vector<uint8_t> TwoHalves(COLORREF left, COLORREF right) {
  constexpr int w = 40, h = 20;
  std::vector<uint8_t> block(40 + size_t(w) * 3 * h);
  const BITMAPINFOHEADER header{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(block.data(), &header, 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = x < w / 2 ? left : right;
      uint8_t* p = block.data() + 40 + (size_t(y) * w + x) * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return block;
}

// An 8-bit picture of the same size whose left half is colour 0 and right half colour 1 of
// its table: pictures with other tables have the same stored bytes and other pixels.
std::vector<uint8_t> TwoHalvesIndexed(COLORREF left, COLORREF right) {
  constexpr int w = 40, h = 20;
  std::vector<uint8_t> block(40 + 2 * 4 + size_t(w) * h);
  const BITMAPINFOHEADER header{40, w, h, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  std::memcpy(block.data(), &header, 40);
  const RGBQUAD table[2] = {{GetBValue(left), GetGValue(left), GetRValue(left), 0},
                            {GetBValue(right), GetGValue(right), GetRValue(right), 0}};
  std::memcpy(block.data() + 40, table, sizeof table);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) block[48 + size_t(y) * w + x] = x < w / 2 ? 0 : 1;
  return block;
}

struct Placement {
  const std::vector<uint8_t>* picture;
  int x, y;
  bool mirrored;
  COLORREF left, right;  // what the placement shows on its left and right half
};

bool Near(QRgb got, COLORREF want) {
  return std::abs(qRed(got) - int(GetRValue(want))) < 40 && std::abs(qGreen(got) - int(GetGValue(want))) < 40 &&
         std::abs(qBlue(got) - int(GetBValue(want))) < 40;
}

TEST(PrintEngineTransfers, ARepeatedPictureIsStoredOnceAndShownAtEveryPlace) {
  if (!test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  test::EnsureTestApplication();
  test::TempDir dir;
  const std::string pdf = (dir / "page.pdf").string();
  const COLORREF red = RGB(220, 0, 0), blue = RGB(0, 0, 220), green = RGB(0, 180, 0);
  const std::vector<uint8_t> first = TwoHalves(red, blue);
  const std::vector<uint8_t> same = TwoHalves(red, blue);  // equal pixels, another block
  const std::vector<uint8_t> other = TwoHalves(green, blue);
  const std::vector<uint8_t> indexed = TwoHalvesIndexed(red, blue);
  const std::vector<uint8_t> otherTable = TwoHalvesIndexed(green, blue);
  // Each enlarged twice, smoothly: 80 by 40 device pixels.
  const std::vector<Placement> placements = {
      {&first, 60, 60, false, red, blue},     {&same, 400, 60, false, red, blue},
      {&first, 60, 300, false, red, blue},    {&other, 400, 300, false, green, blue},
      {&first, 60, 500, true, blue, red},     {&indexed, 400, 500, false, red, blue},
      {&otherTable, 700, 60, false, green, blue}, {&indexed, 700, 300, false, red, blue},
  };
  {
    CDC dc;
    dc.AttachTarget(std::make_unique<PdfFileTarget>(pdf));
    dc.SetStretchBltMode(HALFTONE);
    for (const Placement& at : placements) {
      const auto* info = reinterpret_cast<const BITMAPINFO*>(at.picture->data());
      const size_t pixels = info->bmiHeader.biBitCount == 8 ? 48 : 40;
      const int x = at.mirrored ? at.x + 80 : at.x, width = at.mirrored ? -80 : 80;
      EXPECT_EQ(dc.StretchDIBits(x, at.y, width, 40, 0, 0, 40, 20, at.picture->data() + pixels, info, DIB_RGB_COLORS,
                                 SRCCOPY),
                20);
    }
    dc.Flush();
  }
  // The red and blue picture once, the green one once, the mirrored one once, each indexed
  // picture once (the same bytes with another colour table are another picture); each at
  // its own 40 by 20 pixels, enlarged by the engine.
  const std::string bytes = test::ReadFile(pdf);
  size_t images = 0;
  for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos; at = bytes.find("/Subtype /Image", at + 1))
    ++images;
  EXPECT_EQ(images, 5u);
  for (size_t at = bytes.find("/Width "); at != std::string::npos; at = bytes.find("/Width ", at + 1))
    EXPECT_EQ(std::atoi(bytes.c_str() + at + 7), 40);

  int status = -1;
  test::RunCommand("pdftoppm -r 600 -singlefile '" + pdf + "' '" + (dir / "page").string() + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  const QImage page(QString::fromStdString((dir / "page.ppm").string()));
  ASSERT_FALSE(page.isNull());
  for (const Placement& at : placements) {
    EXPECT_TRUE(Near(page.pixel(at.x + 20, at.y + 20), at.left)) << at.x << "," << at.y;
    EXPECT_TRUE(Near(page.pixel(at.x + 60, at.y + 20), at.right)) << at.x << "," << at.y;
  }
}

TEST(PrintEngineTransfers, ABandsMemoryServesAgainOnlyWhenEveryCopyHasGone) {
  // A size no other band of this program has: the memory that comes free is the best fit.
  QImage first = gfx::KeptTransfers::BandImage(333, 211);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.format(), QImage::Format_RGB32);
  first.fill(0xFF102030u);
  const uchar* memory = first.constBits();
  QImage copy = first;  // an engine holding on to the band
  first = QImage();
  QImage second = gfx::KeptTransfers::BandImage(333, 211);
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(second.constBits(), memory);
  second.fill(0xFFFFFFFFu);
  EXPECT_EQ(copy.pixel(150, 100), 0xFF102030u);
  copy = QImage();
  const QImage third = gfx::KeptTransfers::BandImage(333, 211);
  EXPECT_EQ(third.constBits(), memory);
}

}  // namespace
}  // namespace kv
