// Card printing on the real targets: a paper format's cards placed on each physical
// sheet of the PDF target and of a print scheduler's queue, with mirroring, the half
// turn, grey levels, overfill, calibration and the product's shape and contour; the
// pages are read back with the PDF tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "albums/ClipartItems.h"
#include "albums/UserMgr.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/PrintPreviewDocument.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "output/print/PrnVersoDlg.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawRect.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/UiTest.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/CardTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using kv::test::BusinessCards;
using kv::test::CardPdfTarget;
using kv::test::Quote;
using kv::test::SizedCategory;

constexpr COLORREF kCardColor = RGB(30, 90, 200);
constexpr COLORREF kMarkColor = RGB(230, 40, 30);

// One page of a PDF rendered by poppler's tool into RGB rows; with a crop, only that part
// of the page (its pixels counted from the crop's corner, the runs from the page's).
struct PageRaster {
  int width = 0, height = 0;
  CPoint origin;
  std::string pixels;
  bool Load(const fs::path& pdf, int page, int dpi, const fs::path& work, const CRect& crop = CRect()) {
    const fs::path stem = work / ("page" + std::to_string(page));
    std::string part;
    if (!crop.IsRectEmpty())
      part = " -x " + std::to_string(crop.left) + " -y " + std::to_string(crop.top) + " -W " +
             std::to_string(crop.Width()) + " -H " + std::to_string(crop.Height());
    origin = crop.TopLeft();
    kv::test::Tool("pdftoppm -r " + std::to_string(dpi) + part + " -singlefile -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + " " + Quote(pdf) + " " + Quote(stem));
    // Read in one piece: the page is tens of megabytes at 300 dpi.
    std::ifstream in(stem.string() + ".ppm", std::ios::binary);
    std::string bytes(size_t(fs::file_size(stem.string() + ".ppm")), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    int maxval = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3) return false;
    pixels = bytes.substr(size_t(consumed) + 1);
    return pixels.size() >= size_t(width) * size_t(height) * 3;
  }
  // Pixels of a length in tenths of a millimetre across and down a page of that size: the
  // page's own scale, whatever the page box rounded.
  int X(double tenths, int paperWidth) const { return int(tenths * width / paperWidth + 0.5); }
  int Y(double tenths, int paperHeight) const { return int(tenths * height / paperHeight + 0.5); }
  const uint8_t* At(int x, int y) const {
    return reinterpret_cast<const uint8_t*>(pixels.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
  }
  bool White(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
  }
  bool Near(int x, int y, COLORREF color, int tolerance = 40) const {
    const uint8_t* p = At(x, y);
    return std::abs(p[0] - GetRValue(color)) <= tolerance && std::abs(p[1] - GetGValue(color)) <= tolerance &&
           std::abs(p[2] - GetBValue(color)) <= tolerance;
  }
  // Where runs of non-white pixels start and end along a row or a column.
  std::vector<std::pair<int, int>> Runs(int fixed, bool alongRow) const {
    std::vector<std::pair<int, int>> runs;
    const int n = alongRow ? width : height;
    int start = -1;
    for (int i = 0; i <= n; ++i) {
      const bool ink = i < n && !(alongRow ? White(i, fixed) : White(fixed, i));
      if (ink && start < 0) start = i;
      if (!ink && start >= 0) {
        const int from = alongRow ? origin.x : origin.y;
        runs.emplace_back(start + from, i + from);
        start = -1;
      }
    }
    return runs;
  }
};

int Pages(const fs::path& pdf) {
  const std::string info = kv::test::Tool("pdfinfo " + Quote(pdf));
  return std::atoi(kv::test::PdfInfoField(info, "Pages").c_str());
}

// Device pixels at `dpi` of a length in tenths of a millimetre.
int Px(double tenths, int dpi) { return int(tenths * dpi / 254.0 + 0.5); }

// A counter that notes the value it shows each time it is drawn.
class NotingCounter : public CDrawCounter {
 public:
  NotingCounter(const CRect& rect, std::vector<int>* shown) : CDrawCounter(rect), shown_(shown) {}
  void AdvanceCounter(int n) override { value_ += n; }
  void ResetCounter() override { value_ = 0; }
  bool DrawInClip(const CRect&, CDC*) override {
    shown_->push_back(value_);
    return true;
  }
  void Draw(CDC*, const CRect&, bool) override { shown_->push_back(value_); }
  int Value() const { return value_; }

 private:
  std::vector<int>* shown_;
  int value_ = 0;
};

// The preview of a sheet drawn into a bitmap of `pixels`, mapped to the paper's tenths of
// a millimetre.
struct PreviewCanvas {
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  CSize pixels;
  PreviewCanvas(const CSize& paper, const CSize& px) : pixels(px) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, px.cx, px.cy);
    old = dc.SelectObject(&bitmap);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(paper.cx, paper.cy);
    dc.SetViewportExt(px.cx, px.cy);
  }
  ~PreviewCanvas() { dc.SelectObject(old); }
  size_t Stride() const { return (size_t(pixels.cx) * 3 + 3) & ~size_t(3); }
  // The canvas as 24-bit rows, bottom-up.
  std::vector<uint8_t> Rows() {
    dc.Flush();
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = pixels.cx;
    header.biHeight = pixels.cy;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<uint8_t> rows(Stride() * size_t(pixels.cy));
    bitmap.GetDIBits(0, pixels.cy, rows.data(), header);
    return rows;
  }
  // Runs of non-white pixels along row y.
  std::vector<std::pair<int, int>> Runs(int y) {
    const size_t stride = Stride();
    const std::vector<uint8_t> rows = Rows();
    const uint8_t* row = rows.data() + size_t(pixels.cy - 1 - y) * stride;
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int x = 0; x <= pixels.cx; ++x) {
      const bool ink = x < pixels.cx && (row[x * 3] < 236 || row[x * 3 + 1] < 236 || row[x * 3 + 2] < 236);
      if (ink && start < 0) start = x;
      if (!ink && start >= 0) {
        runs.emplace_back(start, x);
        start = -1;
      }
    }
    return runs;
  }
};

// Runs of non-white pixels along row y of a context's first `width` pixels.
std::vector<std::pair<int, int>> ContextRuns(CDC& dc, int width, int y) {
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int x = 0; x <= width; ++x) {
    const COLORREF c = x < width ? dc.GetPixel(x, y) : 0xFFFFFF;
    const bool ink = GetRValue(c) < 236 || GetGValue(c) < 236 || GetBValue(c) < 236;
    if (ink && start < 0) start = x;
    if (!ink && start >= 0) {
      runs.emplace_back(start, x);
      start = -1;
    }
  }
  return runs;
}

class CardPrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    BusinessCards(paper_);
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
    UseSide(project_.GetPage(0));
    job_.pPageType = &paper_;
    job_.nFirst = 1;
    job_.nLast = 10;
  }
  void TearDown() override { delete job_.pSheetDC; }

  // The job prints `page`, a card-sized side: no scaling between side and card.
  void UseSide(CXmlPage* page) {
    for (int i = 0; i < page->GetSheetCount(); ++i) page->GetSheet(i)->SetBackgroundColor(kCardColor);
    job_.pSheet = page;
    job_.fScaleX = job_.fScaleY = 1;
  }
  // A mark in the top-left corner of the side shows which way a card lies.
  static void AddMark(CXmlSheet* side) {
    auto mark = std::make_unique<CDrawRect>(CRect(0, 0, 300, 200));
    mark->SetFill(true);
    mark->SetFillColor(kMarkColor);
    side->AddObject(std::move(mark), false);
  }
  // One card of `size` on A6 at `left`, `top` (centimetres).
  void OneCardOnA6(double left, double top) {
    paper_.m_strPaperFormat = "A6";
    paper_.m_nRows = paper_.m_nColumns = 1;
    paper_.m_fLeftMargin = float(left);
    paper_.m_fTopMargin = float(top);
    job_.nLast = 1;
  }

  // Prints the job on a PDF target into files named in order; the paths.
  std::vector<fs::path> PrintToPdf(const std::vector<std::string>& names) {
    CardPdfTarget pdf;
    EXPECT_TRUE(pdf.Initialize(""));
    std::vector<fs::path> files;
    for (const std::string& name : names) {
      files.push_back(dir_ / name);
      pdf.answers.push_back(files.back().string());
    }
    job_.pPrinter = &pdf;
    EXPECT_TRUE(manager_.Print(&job_));
    job_.pPrinter = nullptr;
    return files;
  }
  // The top-left corner of the business card in row r, column c, tenths of a millimetre.
  static CPoint CardCorner(int r, int c) { return CPoint(100 + c * (850 + 100), 95 + r * (540 + 20)); }
  // Checks that the cards' edges lie where the format puts them, within a pixel.
  static void ExpectBusinessCards(const PageRaster& page, const std::vector<int>& rows, int tolerance) {
    for (int r : rows) {
      const int y = page.Y(CardCorner(r, 0).y + 270, 2970);
      const auto runs = page.Runs(y, true);
      ASSERT_EQ(runs.size(), 2u) << "row " << r;
      for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(runs[size_t(c)].first, page.X(CardCorner(r, c).x, 2100), tolerance) << r << "," << c;
        EXPECT_NEAR(runs[size_t(c)].second, page.X(CardCorner(r, c).x + 850, 2100), tolerance) << r << "," << c;
        EXPECT_TRUE(page.Near(page.X(CardCorner(r, c).x + 40, 2100), y, kCardColor));
      }
    }
    for (int c = 0; c < 2; ++c) {
      const auto runs = page.Runs(page.X(CardCorner(0, c).x + 425, 2100), false);
      ASSERT_EQ(runs.size(), rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NEAR(runs[i].first, page.Y(CardCorner(rows[i], c).y, 2970), tolerance) << rows[i] << "," << c;
        EXPECT_NEAR(runs[i].second, page.Y(CardCorner(rows[i], c).y + 540, 2970), tolerance) << rows[i] << "," << c;
      }
    }
  }

  kv::test::TempDir dir_;
  CExtMgr host_;
  kv::MessageRecorder messages_;
  SizedCategory category_{CSize(850, 540), false};
  CXmlProject project_{&category_};
  CPrinterPageType paper_;
  CPrintManager manager_;
  _tPRINT_INFO job_;
};

TEST_F(CardPrintingTest, TenCardsOfATwoByFiveFormatLieOnOnePageWhereTheFormatPutsThem) {
  const auto files = PrintToPdf({"karten.pdf"});
  ASSERT_TRUE(fs::exists(files[0]));
  EXPECT_EQ(Pages(files[0]), 1);
  kv::test::ExpectQpdfCheckPasses(files[0]);
  PageRaster page;
  ASSERT_TRUE(page.Load(files[0], 1, 300, dir_.Path()));
  ExpectBusinessCards(page, {0, 1, 2, 3, 4}, 1);
  EXPECT_TRUE(messages_.Messages().empty());

  // The preview at the same scale has the cards where the printed page has them.
  PageRaster small;
  ASSERT_TRUE(small.Load(files[0], 1, 100, dir_.Path()));
  PreviewCanvas preview(CSize(2100, 2970), CSize(small.width, small.height));
  ASSERT_TRUE(manager_.RenderSheetPreview(&preview.dc, &job_, 0, 0, double(small.width) / 2100));
  for (int r = 0; r < 5; ++r) {
    const int y = small.Y(CardCorner(r, 0).y + 270, 2970);
    const auto printed = small.Runs(y, true), previewed = preview.Runs(y);
    ASSERT_EQ(previewed.size(), printed.size()) << r;
    for (size_t i = 0; i < printed.size(); ++i) {
      EXPECT_NEAR(previewed[i].first, printed[i].first, 1) << r;
      EXPECT_NEAR(previewed[i].second, printed[i].second, 1) << r;
    }
  }

  // So has the print preview's document, which renders through the same preview.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Drucken", WS_POPUP, CRect(0, 0, 480, 420), nullptr, 0));
  CardPdfTarget pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  CPrinterObject* target = &pdf;
  _tPRINT_INFO* job = &job_;
  CPrintPreviewWndFrame* frame = EmbedPrintPreview(&host, CRect(18, 48, 464, 408), &job, &target);
  ASSERT_NE(frame, nullptr);
  CPrintPreviewDocument* document = frame->GetPreviewDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetPaperSize(), CSize(2100, 2970));
  EXPECT_EQ(document->GetPageCount(), 1);

  // Zoom 50 is half a pixel per tenth of a millimetre: 127 dots per inch.
  document->SetZoom(50);
  ASSERT_TRUE(document->RenderPage());
  ASSERT_EQ(document->GetBitmapSize(), CSize(1050, 1485));
  PageRaster sameScale;
  ASSERT_TRUE(sameScale.Load(files[0], 1, 127, dir_.Path()));
  CDC* rendered = document->GetBitmapDC();
  ASSERT_NE(rendered, nullptr);
  for (int r = 0; r < 5; ++r) {
    const int y = sameScale.Y(CardCorner(r, 0).y + 270, 2970);
    const auto expected = sameScale.Runs(y, true), shown = ContextRuns(*rendered, 1050, y);
    ASSERT_EQ(shown.size(), expected.size()) << r;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(shown[i].first, expected[i].first, 1) << r;
      EXPECT_NEAR(shown[i].second, expected[i].second, 1) << r;
    }
  }
  EXPECT_TRUE(messages_.Messages().empty());
  host.DestroyWindow();
}

// A side left white and empty, as a blank letter sheet is, prints as a blank page: the
// job makes its file instead of ending without one.
TEST_F(CardPrintingTest, AnEmptyWhiteSidePrintsAsABlankPage) {
  project_.GetPage(0)->GetSheet(0)->SetBackgroundColor(RGB(255, 255, 255));
  ASSERT_TRUE(project_.GetPage(0)->GetSheet(0)->IsEmpty());
  OneCardOnA6(0.5, 0.95);
  const auto files = PrintToPdf({"leer.pdf"});
  ASSERT_TRUE(fs::exists(files[0]));
  EXPECT_EQ(Pages(files[0]), 1);
  PageRaster page;
  ASSERT_TRUE(page.Load(files[0], 1, 25, dir_.Path()));
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) ASSERT_TRUE(page.White(x, y)) << x << "," << y;
  EXPECT_TRUE(messages_.Messages().empty());
}

// A clipart of the shipped "Geburtstag" album, 5 cm wide on a card, printed through the PDF
// target: read back at the target's own pixels, its edges are smooth. A picture stretched
// up from too few pixels shows as blocks: whole rows or columns repeated next to each other.
TEST_F(CardPrintingTest, AShippedClipartPrintsWithSmoothEdges) {
  const fs::path picture = kv::test::BinDir() / "Albums/Clipart/bilder/album1/festtorte.png";
  if (!fs::exists(picture)) GTEST_SKIP() << "the clipart albums were not rendered (openclipart-svg missing)";
  auto item = std::make_unique<CClipartKVObj>();
  item->SetPersistent(false);
  item->SetUrl("\\bilder\\album1\\festtorte.png");
  std::unique_ptr<CPictureInfo> unused;
  item->GetPicture().m_pImage = host_.LoadFile(picture.string(), unused, 0);
  item->GetPicture().m_pMask =
      host_.LoadFileAs((picture.parent_path() / "festtorte.msk").string(), "bmp", unused, 0);
  ASSERT_TRUE(item->GetPicture().IsValid());
  const CSize pixels = item->GetPictureSize();
  // 5 cm wide in its own proportion, on a card of 8.5 x 5.4 cm.
  const CRect place(175, 60, 675, 60 + 500 * pixels.cy / pixels.cx);
  ASSERT_LE(place.bottom, 540);
  project_.GetPage(0)->GetSheet(0)->SetBackgroundColor(RGB(255, 255, 255));
  auto clipart = std::make_unique<CDrawClipart>(place, std::move(item));
  ASSERT_TRUE(clipart->PrepareContent());
  project_.GetPage(0)->GetSheet(0)->AddObject(std::move(clipart), false);
  OneCardOnA6(0.5, 0.95);
  const auto files = PrintToPdf({"clipart.pdf"});
  // The target draws a tenth of a millimetre a pixel: the clipart's place in pixels.
  CRect onPaper = place;
  onPaper.OffsetRect(50, 95);
  PageRaster page;
  ASSERT_TRUE(page.Load(files[0], 1, 254, dir_.Path(), onPaper));
  ASSERT_EQ(page.width, onPaper.Width());
  // Each line of pixels across (rows) and down (columns): whether it shows some of the
  // drawing, and whether it repeats the line before it (the page is stored as a fine JPEG:
  // repeated means no pixel differs by more than 16 steps).
  struct Lines {
    int drawn = 0, repeated = 0;
  };
  const auto count = [&](bool rows) {
    Lines lines;
    const int n = rows ? page.height : page.width, length = rows ? page.width : page.height;
    for (int i = 1; i < n; ++i) {
      int difference = 0;
      bool drawn = false;
      for (int j = 0; j < length; ++j) {
        const uint8_t* now = rows ? page.At(j, i) : page.At(i, j);
        const uint8_t* before = rows ? page.At(j, i - 1) : page.At(i - 1, j);
        for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(now[c] - before[c]));
        drawn = drawn || !(rows ? page.White(j, i) : page.White(i, j));
      }
      if (!drawn) continue;
      ++lines.drawn;
      if (difference <= 16) ++lines.repeated;
    }
    return lines;
  };
  const Lines rows = count(true);
  const Lines columns = count(false);
  // The cake fills its place; hardly a line of it repeats the one before.
  EXPECT_GT(rows.drawn, page.height * 8 / 10);
  EXPECT_GT(columns.drawn, page.width * 8 / 10);
  EXPECT_LE(rows.repeated, rows.drawn / 10) << rows.repeated << " of " << rows.drawn;
  EXPECT_LE(columns.repeated, columns.drawn / 10) << columns.repeated << " of " << columns.drawn;
  // The edge against the white paper is smoothed: the first pixel of the drawing in a row
  // is lighter than the drawing two pixels further in, a mix of motif and paper.
  int mixed = 0, edges = 0;
  for (int y = 0; y < page.height; ++y) {
    const auto runs = page.Runs(y, true);
    if (runs.empty() || runs.front().second - runs.front().first < 4) continue;
    const int x = runs.front().first - onPaper.left;
    ++edges;
    const uint8_t* edge = page.At(x, y);
    const uint8_t* inside = page.At(x + 2, y);
    if (edge[0] + edge[1] + edge[2] > inside[0] + inside[1] + inside[2] + 30) ++mixed;
  }
  EXPECT_GT(mixed, edges / 2) << mixed << " of " << edges;
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(CardPrintingTest, ThePreviewShowsWizardClipartsWithoutTheirMarkAndGivesTheAuthoringLookBack) {
  // A wizard clipart placeholder, its mark shown as while templates are authored.
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  struct AuthoringEnds {
    ~AuthoringEnds() { kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", ""); }
  } authoringEnds;
  settings.WriteProfileString("Settings", "ST", "1");
  ASSERT_TRUE(kv::GetProductServices().IsAuthoringMode());
  auto item = std::make_unique<CClipartKVObj>();
  item->SetPersistent(false);
  item->SetUrl("\\clipart\\blatt.bmp");
  item->GetPicture().m_pImage = CPictureInfo::CreateFilled(CSize(40, 30), RGB(40, 170, 60), 24);
  item->GetPicture().m_pMask = CPictureInfo::CreateFilled(CSize(40, 30), RGB(255, 255, 255), 24);
  auto clipart = std::make_unique<CDrawClipart>(CRect(100, 100, 500, 400), std::move(item));
  clipart->SetWizardObject(true);
  clipart->SetShowWizardMark(true);
  clipart->SetPlaceholder(true);
  CDrawClipart* placeholder = clipart.get();
  CXmlSheet* side = project_.GetPage(0)->GetSheet(0);
  side->AddObject(std::move(clipart), false);
  ASSERT_TRUE(placeholder->PrepareContent());
  job_.bPlaceholders = 1;

  // The side itself shows the mark while it is on.
  const auto renderSide = [&] {
    CSheetPreviewer previewer(nullptr, CSize(170, 108));
    previewer.SetSheet(side);
    previewer.Render(0xFFFFFF, false, false, false, false, false, true, false, true);
    std::unique_ptr<CPictureInfo> picture = previewer.GetPicture();
    return std::string(reinterpret_cast<const char*>(picture->GetBits()), size_t(picture->GetBitsSize()));
  };
  const std::string marked = renderSide();
  placeholder->SetShowWizardMark(false);
  ASSERT_NE(renderSide(), marked);

  // Two fifths of a pixel per tenth of a millimetre: the first card is 170 x 108 pixels.
  const auto preview = [&] {
    PreviewCanvas canvas(CSize(2100, 2970), CSize(420, 594));
    EXPECT_TRUE(manager_.RenderSheetPreview(&canvas.dc, &job_, 0, 0, 0.2));
    return canvas.Rows();
  };
  const std::vector<uint8_t> printed = preview();
  placeholder->SetShowWizardMark(true);
  EXPECT_EQ(preview(), printed);
  EXPECT_TRUE(placeholder->GetShowWizardMark());

  // Outside authoring mode the mark stays off afterwards.
  settings.WriteProfileString("Settings", "ST", "");
  EXPECT_EQ(preview(), printed);
  EXPECT_FALSE(placeholder->GetShowWizardMark());
}

TEST_F(CardPrintingTest, CountersRunOnFromCardToCardAndSheetToSheetAndEveryCopyIsAlike) {
  // Small labels of 45 x 25 mm, 2 x 5 on A6.
  SizedCategory labels{CSize(450, 250), false};
  CXmlProject project{&labels};
  UseSide(project.GetPage(0));
  paper_.m_strPaperFormat = "A6";
  paper_.m_fWidth = 4.5f;
  paper_.m_fHeight = 2.5f;
  paper_.m_fLeftMargin = 0.5f;
  paper_.m_fTopMargin = 0.5f;
  paper_.m_fColumnGap = 0.5f;
  paper_.m_fRowGap = 0.3f;
  std::vector<int> shown;
  auto counter = std::make_unique<NotingCounter>(CRect(100, 100, 300, 200), &shown);
  NotingCounter* noted = counter.get();
  project.GetPage(0)->GetSheet(0)->AddObject(std::move(counter), false);
  job_.nLast = 11;
  job_.nCopies = 2;
  PrintToPdf({"z1.pdf", "z2.pdf", "z3.pdf", "z4.pdf"});
  std::vector<int> expected;
  for (int copy = 0; copy < 2; ++copy)
    for (int i = 0; i < 10; ++i) expected.push_back(i);
  expected.insert(expected.end(), {10, 10});
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(noted->Value(), 0);

  // The preview of the second sheet, the first one starting at position 3: its first
  // card shows the ninth value; afterwards the counter is where it was.
  shown.clear();
  job_.nFirst = 3;
  job_.nLast = 12;
  PreviewCanvas preview(CSize(1050, 1480), CSize(105, 148));
  ASSERT_TRUE(manager_.RenderSheetPreview(&preview.dc, &job_, 0, 1, 0.1));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 8);
  EXPECT_EQ(noted->Value(), 0);
}

TEST_F(CardPrintingTest, FirstPositionThreeWithTenCardsMakesTwoPagesOfOneFile) {
  job_.nFirst = 3;
  job_.nLast = 12;
  // The whole job goes into the one file asked for.
  const auto files = PrintToPdf({"eins.pdf", "zwei.pdf"});
  EXPECT_FALSE(fs::exists(files[1]));
  ASSERT_EQ(Pages(files[0]), 2);
  PageRaster first, second;
  ASSERT_TRUE(first.Load(files[0], 1, 60, dir_.Path()));
  ASSERT_TRUE(second.Load(files[0], 2, 60, dir_.Path()));
  const auto filled = [](const PageRaster& page, int p) {
    const CPoint corner = CardCorner(p / 2, p % 2);
    return !page.White(page.X(corner.x + 425, 2100), page.Y(corner.y + 270, 2970));
  };
  for (int p = 0; p < 10; ++p) {
    EXPECT_EQ(filled(first, p), p >= 2) << "sheet 1, position " << p;
    EXPECT_EQ(filled(second, p), p < 2) << "sheet 2, position " << p;
  }
}

// Card printing that notes each paper-turning prompt instead of showing it.
class NotedPromptPrinting : public CCardPrinting {
 public:
  using CCardPrinting::CCardPrinting;
  int prompts = 0;
  bool ConfirmBackSide() override {
    ++prompts;
    return true;
  }
};

TEST_F(CardPrintingTest, FrontAndBackOfACardGoIntoOnePdfFileWithoutThePrompt) {
  SizedCategory twoSided{CSize(850, 540), true};
  CXmlProject project{&twoSided};
  UseSide(project.GetPage(0));
  AddMark(project.GetPage(0)->GetSheet(1));
  OneCardOnA6(0.5, 0.95);
  auto parts = std::make_unique<NotedPromptPrinting>(manager_);
  NotedPromptPrinting* noted = parts.get();
  manager_.SetJobParts(std::move(parts));
  job_.nSides = 3;
  for (const bool collate : {false, true}) {
    SCOPED_TRACE(collate);
    job_.dwFlags = collate ? kPrintJobCollate : 0;
    const auto files = PrintToPdf({collate ? "sortiert.pdf" : "karte.pdf", "rest.pdf"});
    EXPECT_EQ(noted->prompts, 0);
    EXPECT_FALSE(fs::exists(files[1]));
    ASSERT_EQ(Pages(files[0]), 2);
    // The front without the mark, then the back with it.
    PageRaster front, back;
    ASSERT_TRUE(front.Load(files[0], 1, 100, dir_.Path()));
    ASSERT_TRUE(back.Load(files[0], 2, 100, dir_.Path()));
    const int left = 1050 - 50 - 850;
    EXPECT_FALSE(front.Near(front.X(left + 40, 1050), front.Y(95 + 40, 1480), kMarkColor));
    EXPECT_TRUE(back.Near(back.X(left + 40, 1050), back.Y(95 + 40, 1480), kMarkColor));
  }
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(CardPrintingTest, MirrorTurnAndGreyChangeWhereAndHowTheCardsPrint) {
  AddMark(project_.GetPage(0)->GetSheet(0));
  OneCardOnA6(0.5, 0.95);
  struct Case {
    uint32_t flags;
    bool mirrored, turned;
  };
  for (const Case& c : {Case{0, false, false}, Case{kPrintJobMirror, true, false}, Case{kPrintJobTurn, false, true},
                        Case{kPrintJobGrayscale, false, false}}) {
    SCOPED_TRACE(c.flags);
    job_.dwFlags = c.flags;
    const auto files = PrintToPdf({"lage" + std::to_string(c.flags) + ".pdf"});
    PageRaster page;
    ASSERT_TRUE(page.Load(files[0], 1, 100, dir_.Path()));
    // Where the card lies on the paper and where its mark is.
    int left = 50, top = 95;
    if (c.mirrored) left = 1050 - left - 850;
    if (c.turned) {
      left = 1050 - left - 850;
      top = 1480 - top - 540;
    }
    const bool markRight = c.mirrored || c.turned, markBottom = c.turned;
    const int markX = left + (markRight ? 850 - 40 : 40), markY = top + (markBottom ? 540 - 40 : 40);
    const int farX = left + (markRight ? 40 : 850 - 40), farY = top + (markBottom ? 40 : 540 - 40);
    const CPoint mark(page.X(markX, 1050), page.Y(markY, 1480)), far(page.X(farX, 1050), page.Y(farY, 1480));
    const auto row = page.Runs(page.Y(top + 270, 1480), true);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_NEAR(row[0].first, page.X(left, 1050), 1);
    if (c.flags == kPrintJobGrayscale) {
      for (int y = 0; y < page.height; y += 3)
        for (int x = 0; x < page.width; x += 3) {
          const uint8_t* p = page.At(x, y);
          ASSERT_LE(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}), 2) << x << "," << y;
        }
      EXPECT_FALSE(page.White(mark.x, mark.y));
      EXPECT_NE(page.At(mark.x, mark.y)[0], page.At(far.x, far.y)[0]);
      continue;
    }
    EXPECT_TRUE(page.Near(mark.x, mark.y, kMarkColor));
    EXPECT_TRUE(page.Near(far.x, far.y, kCardColor));
  }
}

// While the print dialog waits for the user, the sides the job prints are rendered; the
// page cannot change under the modal dialog, so a colour changed here shows which
// rendering a job printed.
TEST_F(CardPrintingTest, ASideRenderedAheadIsPrintedUnlessTheSettingsChangedSince) {
  constexpr COLORREF kLaterColor = RGB(40, 160, 60);
  CXmlSheet* side = project_.GetPage(0)->GetSheet(0);
  AddMark(side);
  OneCardOnA6(0.5, 0.95);
  const auto print = [&](const std::string& name) {
    PageRaster page;
    EXPECT_TRUE(page.Load(PrintToPdf({name})[0], 1, 100, dir_.Path()));
    return page;
  };
  // The card's right half, and its top-left corner where the mark lies unless mirrored.
  const auto cardColour = [](const PageRaster& page, COLORREF colour) {
    return page.Near(page.X(50 + 850 - 200, 1050), page.Y(95 + 400, 1480), colour);
  };
  const auto markLeft = [](const PageRaster& page) {
    return page.Near(page.X(50 + 40, 1050), page.Y(95 + 40, 1480), kMarkColor);
  };

  EXPECT_FALSE(manager_.PrepareNextSide(&job_));  // the card's one side; nothing more to come
  EXPECT_FALSE(manager_.PrepareNextSide(&job_));
  side->SetBackgroundColor(kLaterColor);
  const PageRaster ahead = print("ahead.pdf");
  EXPECT_TRUE(cardColour(ahead, kCardColor));
  EXPECT_TRUE(markLeft(ahead));

  // The job took the rendering: the next print renders the side as it is now.
  const PageRaster again = print("again.pdf");
  EXPECT_TRUE(cardColour(again, kLaterColor));

  // Rendered for the settings the dialog opened with, then "Spiegelverkehrt" ticked: the
  // job renders the side anew for its own settings.
  manager_.PrepareNextSide(&job_);
  side->SetBackgroundColor(kCardColor);
  job_.dwFlags = kPrintJobMirror;
  const PageRaster mirrored = print("mirrored.pdf");
  EXPECT_TRUE(cardColour(mirrored, kCardColor));
  EXPECT_FALSE(markLeft(mirrored));
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(CardPrintingTest, BackSidesMirrorThePositionsButNotTheCards) {
  SizedCategory twoSided{CSize(850, 540), true};
  CXmlProject project{&twoSided};
  UseSide(project.GetPage(0));
  AddMark(project.GetPage(0)->GetSheet(1));
  OneCardOnA6(0.5, 0.95);
  job_.nSides = 2;  // the backs alone: no prompt
  const auto files = PrintToPdf({"rueckseite.pdf"});
  PageRaster page;
  ASSERT_TRUE(page.Load(files[0], 1, 100, dir_.Path()));
  const int left = 1050 - 50 - 850;
  const auto row = page.Runs(page.Y(95 + 270, 1480), true);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_NEAR(row[0].first, page.X(left, 1050), 1);
  EXPECT_TRUE(page.Near(page.X(left + 40, 1050), page.Y(95 + 40, 1480), kMarkColor));
  EXPECT_TRUE(page.Near(page.X(left + 810, 1050), page.Y(95 + 500, 1480), kCardColor));
}

TEST_F(CardPrintingTest, OverfillWidensTheCardCalibrationMovesItAndPicturesReachTheDeviceAtMost300Dpi) {
  // One card of 10 x 5 cm, 2 cm from the left and 3 cm from the top of the paper: A6
  // landscape on the PDF target (254 pixels per inch), A5 on a queue of the print
  // scheduler whose own resolution is 600.
  SizedCategory wide{CSize(1000, 500), false};
  CXmlProject project{&wide};
  UseSide(project.GetPage(0));
  OneCardOnA6(2, 3);
  paper_.m_strOrientation = "Quer";
  paper_.m_fWidth = 10;
  paper_.m_fHeight = 5;
  // The diagnostic log tells what size of picture reached the device.
  const fs::path programFolder = kv::ProgramFolder();
  kv::SetProgramFolder(dir_.Path());
  kv::ResetLogForTesting();
  kv::SetLogCommandLine({"kolvane", "-log"});
  const fs::path log = kv::LogFilePath();
  std::unique_ptr<kv::test::TestQueue> queue;
  constexpr char kFineQueue[] = "KvTestFein";
  fs::path job;
  std::optional<std::pair<CPoint, CPoint>> queueReference;  // expected and printed corner
  // Pixels of the card's left edge, width and top edge at the target's resolution; the
  // width of the side's picture as handed to the device (the side has 1000 pixels).
  struct Case {
    int dpi, overfill, calibrationX, calibrationY;
    int left, width, top, pictureWidth;
  };
  for (const Case& c : {Case{254, 5, 0, 0, 175, 1050, 287, 1000}, Case{254, 0, 12, 10, 200 - 20, 1000, 300, 1000},
                        Case{254, 0, 10, 8, 200, 1000, 300 + 19, 1000},
                        // 12 mm is 2 mm more than the 10 the calibration counts from:
                        // trunc(2 x 600 / 25.4 + 0.5) = 47 pixels; 0 and 10 move nothing.
                        Case{600, 0, 10, 0, 472, 2362, 709, 1181}, Case{600, 0, 12, 10, 472 - 47, 2362, 709, 1181}}) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi: " << c.overfill << " " << c.calibrationX << " "
                                    << c.calibrationY);
    job_.nOverfill = c.overfill;
    manager_.SetPrintOffset(c.calibrationX, c.calibrationY);
    fs::remove(log);
    PageRaster row, column;
    if (c.dpi == 254) {
      const auto files = PrintToPdf({"kalibriert.pdf"});
      ASSERT_TRUE(row.Load(files[0], 1, 254, dir_.Path()));
      column = row;
    } else {
      if (!kv::test::HaveScheduler()) {
        std::cout << "600 dpi skipped: " << kv::test::kNoSchedulerReason << "\n";
        continue;
      }
      if (!queue) {
        queue = std::make_unique<kv::test::TestQueue>();
        ASSERT_TRUE(queue->failure.empty()) << queue->failure;
        ASSERT_TRUE(queue->scheduler.AddQueue(kFineQueue, kv::test::Name600DpiAsOwn));
        job = queue->scheduler.JobOf(kFineQueue);
        kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
        kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
        ASSERT_EQ(manager_.LoadPrinters(true), 0);
        ASSERT_TRUE(manager_.SelectPrinterByName(kFineQueue));
        // Upright: the queue turns a landscape page's drawing onto upright paper.
        paper_.m_strPaperFormat = "A5";
        paper_.m_strOrientation = "Hoch";
      }
      fs::remove(job);
      job_.pPrinter = manager_.GetCurrentPrinter();
      ASSERT_TRUE(manager_.Print(&job_));
      EXPECT_EQ(job_.pPrinter->GetDeviceCaps(LOGPIXELSX), 600);
      job_.pPrinter = nullptr;
      ASSERT_TRUE(kv::test::WaitForWholePdf(job)) << kv::test::ReadFile(queue->root.path / "log/error_log");
      // A row and a column through the card: the whole page is 35 million pixels.
      ASSERT_TRUE(row.Load(job, 1, 600, dir_.Path(), CRect(0, Px(500, 600), Px(1480, 600), Px(500, 600) + 1)));
      ASSERT_TRUE(column.Load(job, 1, 600, dir_.Path(), CRect(Px(700, 600), 0, Px(700, 600) + 1, Px(1000, 600))));
    }
    // The PDF target's page box is whole points: its pixels are the page's own scale.
    const auto x = [&](int px) { return c.dpi == 254 ? row.X(px, 1480) : px; };
    const auto y = [&](int px) { return c.dpi == 254 ? row.Y(px, 1050) : px; };
    const auto across = row.Runs(c.dpi == 254 ? row.Y(c.top + 200, 1050) : 0, true);
    ASSERT_EQ(across.size(), 1u);
    const auto down = column.Runs(c.dpi == 254 ? column.X(c.left + 500, 1480) : 0, false);
    ASSERT_EQ(down.size(), 1u);
    const CPoint corner(across[0].first, down[0].first);
    // The queue puts the page on the paper within a fifth of a millimetre; how far the
    // calibration moves the card is measured against the first card it printed.
    const int placed = c.dpi == 254 ? 1 : 5;
    EXPECT_NEAR(corner.x, x(c.left), placed);
    EXPECT_NEAR(corner.y, y(c.top), placed);
    EXPECT_NEAR(across[0].second - across[0].first, x(c.width), 1);
    if (c.dpi == 600 && queueReference) {
      EXPECT_NEAR(corner.x - queueReference->second.x, c.left - queueReference->first.x, 1);
      EXPECT_NEAR(corner.y - queueReference->second.y, c.top - queueReference->first.y, 1);
    } else if (c.dpi == 600) {
      queueReference.emplace(CPoint(c.left, c.top), corner);
    }
    EXPECT_NE(kv::test::ReadFile(log).find("PrintStretch: source image\twidth = " + std::to_string(c.pictureWidth) + ";"),
              std::string::npos)
        << kv::test::ReadFile(log);
  }
  kv::ResetLogForTesting();
  kv::SetProgramFolder(programFolder);
}

TEST_F(CardPrintingTest, TheRoundLabelKeepsItsCornersWhiteAndGetsItsContourOnAsked) {
  kv::test::DataFolders folders(kv::test::BinDir());
  std::unique_ptr<CPrjType> type = kv::CreatePrjType((kv::test::BinDir() / "Types" / "CD.zip").string());
  ASSERT_NE(type, nullptr);
  CKVCategory* label = type->FindCategoryByName("CD-Etikett rund");
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->LoadShape());
  std::unique_ptr<CXmlProject> project = label->CreateProject();
  ASSERT_NE(project, nullptr);
  UseSide(project->GetPage(0));
  // One label of 11.7 cm on A5.
  paper_.m_strPaperFormat = "A5";
  paper_.m_fWidth = paper_.m_fHeight = 11.7f;
  paper_.m_fLeftMargin = 1.55f;
  paper_.m_fTopMargin = 2.0f;
  paper_.m_nRows = paper_.m_nColumns = 1;
  job_.nLast = 1;
  int contourInk[2] = {0, 0};
  for (int contour = 0; contour < 2; ++contour) {
    job_.dwFlags = contour ? kPrintJobContour : 0;
    const auto files = PrintToPdf({"etikett" + std::to_string(contour) + ".pdf"});
    PageRaster page;
    ASSERT_TRUE(page.Load(files[0], 1, 100, dir_.Path()));
    const int left = page.X(155, 1480), top = page.Y(200, 2100), size = page.X(1170, 1480);
    EXPECT_TRUE(page.White(left + 3, top + 3));
    EXPECT_TRUE(page.White(left + size - 4, top + size - 4));
    EXPECT_TRUE(page.White(left + size / 2, top + size / 2));  // the hole
    EXPECT_TRUE(page.Near(left + size / 2, top + size / 8, kCardColor));
    for (int y = top; y < top + size; ++y)
      for (int x = left; x < left + size; ++x)
        contourInk[contour] += !page.White(x, y) && !page.Near(x, y, kCardColor, 60);
  }
  EXPECT_GT(contourInk[1], contourInk[0] + 100);
}

TEST_F(CardPrintingTest, SchedulerQueueGetsTheCardsWhereThePdfTargetHasThem) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 300);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 300);
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  ASSERT_TRUE(manager_.SelectPrinterByName(kv::test::kQueue));
  job_.pPrinter = manager_.GetCurrentPrinter();
  project_.SetPathName((dir_ / "Visitenkarten.kdp").string());
  ASSERT_TRUE(manager_.Print(&job_));
  const fs::path out = testQueue.Job();
  const std::string waited = testQueue.WaitForJob();
  ASSERT_TRUE(waited.empty()) << waited;
  EXPECT_EQ(Pages(out), 1);
  // The queue's job goes by the project's name.
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + Quote(out)), "Title"), "Visitenkarten");
  PageRaster page;
  ASSERT_TRUE(page.Load(out, 1, 300, testQueue.root.path));
  // The queue's filters resample the page once more: the edges within a quarter of a
  // millimetre.
  ExpectBusinessCards(page, {0, 1, 2, 3, 4}, 3);
  EXPECT_TRUE(messages_.Messages().empty());

  // The queue's next job, on the printer the first one used: the cards as they are now,
  // with a mark in their corner, and not the pictures of the job before.
  AddMark(project_.GetPage(0)->GetSheet(0));
  project_.SetPathName((dir_ / "Markiert.kdp").string());
  fs::remove(out);
  ASSERT_TRUE(manager_.Print(&job_));
  const std::string waitedAgain = testQueue.WaitForJob();
  ASSERT_TRUE(waitedAgain.empty()) << waitedAgain;
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + Quote(out)), "Title"), "Markiert");
  PageRaster marked;
  ASSERT_TRUE(marked.Load(out, 1, 300, testQueue.root.path));
  ExpectBusinessCards(marked, {0, 1, 2, 3, 4}, 3);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 2; ++c) {
      const CPoint corner = CardCorner(r, c);
      EXPECT_TRUE(marked.Near(marked.X(corner.x + 100, 2100), marked.Y(corner.y + 100, 2970), kMarkColor)) << r << "," << c;
      EXPECT_TRUE(marked.Near(marked.X(corner.x + 600, 2100), marked.Y(corner.y + 400, 2970), kCardColor)) << r << "," << c;
    }
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
}

// Cards saved under names with umlauts and other letters beyond ASCII reach the queue under
// those names as typed: the scheduler names each job so, and the document it keeps carries
// the name as its title.
TEST_F(CardPrintingTest, CardsNamedBeyondAsciiReachTheQueueUnderTheirNamesAsTyped) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("ipptool")) GTEST_SKIP() << "ipptool is not installed (tools/setup.sh installs it)";
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 150);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 150);
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  ASSERT_TRUE(manager_.SelectPrinterByName(kv::test::kQueue));
  job_.pPrinter = manager_.GetCurrentPrinter();
  const std::vector<std::string> names = {"Geburtstagskarte Jürgen", "Grüße aus Köln – Straße"};
  for (const std::string& name : names) {
    project_.SetPathName((dir_ / (name + ".kdp")).string());
    ASSERT_TRUE(manager_.Print(&job_));
    const std::string waited = testQueue.WaitForJob();
    ASSERT_TRUE(waited.empty()) << waited;
    EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + Quote(testQueue.Job())), "Title"), name);
  }
  EXPECT_THAT(kv::test::CompletedJobNames(testQueue.root.path), ::testing::UnorderedElementsAreArray(names));
  EXPECT_TRUE(messages_.Messages().empty());
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
}

TEST(CardPrintingParts, SerialPrintGivesTheUserManagerItsOwnParticipantBack) {
  kv::test::TempDir dir;
  CUserMgr users;
  users.GetParticipant()->SetFieldValueAt(1, "Eigene");
  CParticipant anna, ben;
  anna.SetFieldValueAt(1, "Anna");
  ben.SetFieldValueAt(1, "Ben");
  {
    ParticipantRecordKeeper keeper;
    users.SetParticipant(&anna);
    users.SetParticipant(&ben);
    EXPECT_EQ(users.GetParticipant()->GetFieldValueAt(1), "Ben");
  }
  EXPECT_EQ(users.GetParticipant()->GetFieldValueAt(1), "Eigene");
}

TEST(CardPrintingParts, BackSidePromptShowsThePictureAndCancelSkipsTheBack) {
  kv::test::DataFolders folders(kv::test::BinDir());  // the picture beside the program
  CPrintManager manager;
  CCardPrinting parts(manager);
  kv::uitest::Picture shown;
  kv::uitest::WhenModal([&] {
    CWnd* prompt = CWnd::GetActiveWindow();
    ASSERT_NE(prompt, nullptr);
    shown = kv::uitest::Grab(prompt, true);
    kv::uitest::SavePng(shown, kv::uitest::ArtefactFolder() / "PrnVersoDlg.png");
    kv::uitest::Key(VK_ESCAPE);
  });
  EXPECT_FALSE(parts.ConfirmBackSide());
  EXPECT_EQ(shown.width, CPrnVersoDlg::kWidth);
  EXPECT_EQ(shown.height, CPrnVersoDlg::kHeight);
  // The picture fills the area: white paper around the drawing with its orange arrow.
  int paper = 0, arrow = 0;
  for (COLORREF pixel : shown.pixels) {
    paper += pixel == RGB(255, 255, 255);
    arrow += pixel == RGB(0xe6, 0x7e, 0x22);
  }
  EXPECT_GT(paper, shown.width * shown.height / 2);
  EXPECT_GT(arrow, 1000);
  kv::uitest::WhenModal([] { kv::uitest::Key(VK_RETURN); });
  EXPECT_TRUE(parts.ConfirmBackSide());
}

}  // namespace
