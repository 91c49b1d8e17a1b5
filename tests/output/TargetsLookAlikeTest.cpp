// One side, one look: what the print scheduler's queue puts on paper, what "PDF Datei..."
// writes and what the layout editor shows agree pixel by pixel, read back at one
// resolution: the sudoku's dashed lines between cells and a background picture stretched
// smoothly over the side.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "albums/BackgroundItems.h"
#include "document/PdfExport.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "output/PDFExportDlg.h"
#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "pageobjects/DrawBackground.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/UiTest.h"
#include "puzzles/DrawSudoku.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/output/CardTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/puzzles/PuzzleTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr CSize kA4(2100, 2970);

// The side drawn as the layout editor draws it, its whole page into `pixels`.
QImage ScreenPicture(CXmlSheet& side, const CSize& pixels) {
  CDC dc;
  CBitmap bitmap;
  if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&dc, pixels.cx, pixels.cy)) return {};
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, pixels.cx, pixels.cy, 0xFFFFFF);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(side.GetSize());
  dc.SetViewportExt(pixels);
  SheetDrawOptions options;
  options.dc = &dc;
  options.clip = CRect(CPoint(0, 0), side.GetSize());
  side.Draw(options);
  dc.Flush();
  dc.SelectObject(old);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = pixels.cx;
  header.biHeight = -pixels.cy;  // top-down, as the picture's rows
  header.biPlanes = 1;
  header.biBitCount = 32;
  QImage picture(pixels.cx, pixels.cy, QImage::Format_RGB32);
  if (bitmap.GetDIBits(0, pixels.cy, picture.bits(), header) != pixels.cy) return {};
  return picture;
}

// A one-sided A4 letter sheet printed full size, one side per sheet of paper.
class TargetsLookAlikeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    kv::SetPdfImageWriter(&WritePdfImagePages);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 300);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 300);
    kv::test::WholeA4Sheets(paper_);
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
    job_.pPageType = &paper_;
    job_.pSheet = project_.GetPage(0);
    job_.fScaleX = job_.fScaleY = 1;
    job_.nFirst = job_.nLast = 1;
  }
  void TearDown() override {
    delete job_.pSheetDC;
    kv::SetPdfImageWriter({});
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  }

  CXmlSheet& Side() { return *project_.GetPage(0)->GetSheet(0); }

  // The side printed to the test queue and exported with "PDF Datei...", the part `area`
  // of both pages read back at `dpi`; false (with a failure noted) when either is missing.
  bool PrintAndExport(const std::string& name, int dpi, const QRect& area, QImage& paper, QImage& exported) {
    if (!queue_) {
      queue_ = std::make_unique<kv::test::TestQueue>();
      if (!queue_->failure.empty()) {
        ADD_FAILURE() << queue_->failure;
        return false;
      }
      if (manager_.LoadPrinters(true) != 0 || !manager_.SelectPrinterByName(kv::test::kQueue)) {
        ADD_FAILURE() << "the test queue is not offered";
        return false;
      }
    }
    std::error_code ignored;
    fs::remove(queue_->Job(), ignored);
    job_.pPrinter = manager_.GetCurrentPrinter();
    project_.SetPathName((dir_ / (name + ".kdp")).string());
    const bool printed = manager_.Print(&job_);
    job_.pPrinter = nullptr;
    if (!printed) {
      ADD_FAILURE() << "the side does not print";
      return false;
    }
    if (const std::string waited = queue_->WaitForJob(); !waited.empty()) {
      ADD_FAILURE() << waited;
      return false;
    }
    const fs::path pdf = dir_ / (name + ".pdf");
    if (!project_.ExportPdf(pdf.string(), 100, false)) {
      ADD_FAILURE() << "the side does not export";
      return false;
    }
    const fs::path artefacts = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts);
    paper = kv::test::PdfPartAt(queue_->Job(), dpi, area, artefacts / (name + "-paper"));
    exported = kv::test::PdfPartAt(pdf, dpi, area, artefacts / (name + "-pdf-datei"));
    if (paper.isNull() || exported.isNull()) {
      ADD_FAILURE() << "the pages cannot be read back alike";
      return false;
    }
    return true;
  }

  // The page's pixels at `dpi` of a rectangle in tenths of a millimetre.
  static QRect Pixels(const CRect& rect, int dpi) {
    const auto px = [dpi](int tenths) { return int(tenths * dpi / 254.0 + 0.5); };
    return QRect(QPoint(px(rect.left), px(rect.top)), QPoint(px(rect.right) - 1, px(rect.bottom) - 1));
  }
  // The side as the editor shows it with the page `dpi` pixels to the inch, the part `area`.
  QImage ScreenPart(int dpi, const QRect& area) {
    const QImage whole = ScreenPicture(Side(), CSize(int(kA4.cx * dpi / 254.0 + 0.5), int(kA4.cy * dpi / 254.0 + 0.5)));
    return whole.isNull() ? whole : whole.copy(area);
  }

  kv::test::TempDir dir_;
  CExtMgr host_;
  kv::MessageRecorder messages_;
  kv::test::SizedCategory category_{kA4, false};
  CXmlProject project_{&category_};
  CPrinterPageType paper_;
  CPrintManager manager_;
  _tPRINT_INFO job_;
  // Started by the first print; the queue's printer serves every job of the test.
  std::unique_ptr<kv::test::TestQueue> queue_;
};

// A sudoku with the lines as a new one has them (solid frame and box lines, dashed lines
// between the cells), and one whose lines between the cells the user made solid: the
// paper shows each line as "PDF Datei..." and the editor at the export's resolution do,
// dash for dash.
TEST_F(TargetsLookAlikeTest, SudokuLinesArePrintedAsExportedAndShown) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  // One pixel per tenth of a millimetre: the export's own resolution.
  constexpr int kDpi = 254;
  const CRect grid(300, 600, 1800, 2100);
  for (const int style : {PS_DASH, PS_SOLID}) {
    SCOPED_TRACE(style == PS_DASH ? "dashed" : "solid");
    while (!Side().GetObjectList().empty()) Side().RemoveObject(Side().GetObjectList().front().get());
    auto sudoku = std::make_unique<CDrawSudoku>(grid);
    sudoku->SetSudoku(kv::test::ListOf(kv::test::PatternRecord(3)));
    const LOGPEN between = sudoku->GetBorder(CDrawSudoku::kGridBorder);
    sudoku->SetBorder(CDrawSudoku::kGridBorder, style, between.lopnWidth.x, between.lopnWidth.y, between.lopnColor);
    ASSERT_TRUE(sudoku->PrepareContent());
    sudoku->FitFontsToCells();
    sudoku->RebuildContent(false);
    ASSERT_TRUE(Side().AddObject(std::move(sudoku), true));

    // The grid and a margin around it.
    const QRect area = Pixels(CRect(grid.left - 20, grid.top - 20, grid.right + 20, grid.bottom + 20), kDpi);
    const std::string name = style == PS_DASH ? "sudoku-dashed" : "sudoku-solid";
    QImage paper, exported;
    ASSERT_TRUE(PrintAndExport(name, kDpi, area, paper, exported));
    const QImage screen = ScreenPart(kDpi, area);
    ASSERT_FALSE(screen.isNull());
    screen.save(QString::fromStdString((kv::uitest::ArtefactFolder() / (name + "-screen.png")).string()));
    // A line moved by a pixel in rounding and the grey edges of lines and digits set at
    // another resolution are alike; a gap that one of them leaves out is not.
    const QRect all(QPoint(0, 0), area.size());
    const QImage seenOnPaper = kv::test::BoxAveraged(paper), seenInPdf = kv::test::BoxAveraged(exported),
                 seenOnScreen = kv::test::BoxAveraged(screen);
    EXPECT_LT(kv::test::UnmatchedShare(seenOnPaper, seenInPdf, all, 1, 48), 0.001);
    EXPECT_LT(kv::test::UnmatchedShare(seenOnScreen, seenInPdf, all, 1, 48), 0.001);
  }
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// A small gradient picture stretched over the whole side as its background: the paper,
// "PDF Datei..." and the editor at full size show it smooth, each pixel as the others
// show it, not in blocks of the picture's pixels.
TEST_F(TargetsLookAlikeTest, AStretchedBackgroundIsSmoothOnPaperInTheExportAndOnTheScreen) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  // The screen's resolution: the editor at full size.
  constexpr int kDpi = 96;
  // 35 by 50 pixels over 210 by 297 mm: a picture pixel covers 6 mm of the side.
  auto item = std::make_unique<CBackgroundKVObj>();
  item->SetPersistent(false);
  item->SetImage(
      kv::test::PaintedPicture(35, 50, [](int x, int y) { return RGB(20 + x * 6, 230 - y * 4, 40 + (x + y) * 2); }));
  ASSERT_EQ(Side().SetBackground(std::make_unique<CDrawBackground>(std::move(item))), nullptr);

  // Away from the edges of the sheet, which a printer's filters may trim.
  const QRect area = Pixels(CRect(100, 100, kA4.cx - 100, kA4.cy - 100), kDpi);
  QImage paper, exported;
  ASSERT_TRUE(PrintAndExport("background", kDpi, area, paper, exported));
  const QImage screen = ScreenPart(kDpi, area);
  ASSERT_FALSE(screen.isNull());
  screen.save(QString::fromStdString((kv::uitest::ArtefactFolder() / "background-screen.png").string()));
  // A step between two picture pixels is 6 levels at most, so a block is at most 3 levels
  // off the smooth picture; the JPEG of the export and the queue's filters add a level.
  const QRect all(QPoint(0, 0), area.size());
  EXPECT_LT(kv::test::UnmatchedShare(paper, exported, all, 0, 2), 0.01);
  EXPECT_LT(kv::test::UnmatchedShare(screen, paper, all, 0, 2), 0.01);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

}  // namespace
