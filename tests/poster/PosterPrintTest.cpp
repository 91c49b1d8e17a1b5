// Printing a poster on a PDF printer (A4, 600 dpi, 5 mm printer margins): which sheets
// become pages, where each tile lands, the cut lines, warnings and labels, the progress
// window and the preview. The PDF is read back with the Poppler tools.
#include <gtest/gtest.h>

#include <map>

#include <QDoubleSpinBox>
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "poster/PosterSettings.h"
#include "poster/QualityRating.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PosterPrint.h"
#include "poster/program/PrintProcessDlg.h"
#include "poster/program/PrinterFacts.h"
#include "poster/program/TaskPanel.h"
#include "poster/program/BatchView.h"
#include "poster/program/EdgesDlg.h"
#include "poster/Units.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/poster/TessalyTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;
using kv::test::Quote;
using kv::test::Tool;

// A picture of `columns` x `rows` blocks, each of its own colour from `colours`.
void WriteBlockPicture(const fs::path& path, int columns, int rows, int block, const std::vector<QRgb>& colours) {
  QImage image(columns * block, rows * block, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colours[(y / block) * columns + x / block]);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

const std::vector<QRgb> kSixColours = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                       qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255)};

bool NearColour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

class TessalyPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }

  void SetUp() override {
    folder_ = kv::poster::test::FreshTessalyTestFolder();
    pdf_ = folder_ / "poster.pdf";
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(QString::fromStdString(pdf_.string()));
    printer_.setResolution(600);
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  }

  // The frame with a picture and a poster of `across` x `down` sheets on the PDF printer,
  // whose printable area is 20 x 28.7 cm; 0.5 cm margins of the program's own.
  std::unique_ptr<CMainFrame> PosterOnPdf(const fs::path& picture, double across, double down, bool glue = true,
                                          bool notes = true) {
    auto frame = std::make_unique<CMainFrame>(picture.string());
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
    PosterPageSettings s;
    s.printableWidth = 20.0;
    s.printableHeight = 28.7;
    s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = 0.5;
    s.paperName = "A4";
    s.resizeMethod = 5;
    s.glueRight = s.glueBottom = 1.0;
    s.glueEdges = glue;
    s.cornerNotes = notes;
    s.posterWidth = across * s.UsableWidth();
    s.posterHeight = down * s.UsableHeight();
    frame->View().SetPageSettings(s);
    frame->View().UsePrinter(&printer_);
    return frame;
  }

  // Page `page` rendered at 20 dpi; a point given in cm from the paper's top-left corner.
  QRgb PixelAt(int page, double xCm, double yCm) {
    const fs::path out = folder_ / ("page" + std::to_string(page));
    Tool("pdftoppm -r 20 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
         Quote(pdf_) + " " + Quote(out));
    const QImage image(QString::fromStdString(out.string() + ".ppm"));
    if (image.isNull()) return 0;
    return image.pixel(int(xCm / 2.54 * 20), int(yCm / 2.54 * 20));
  }

  // Prints with the confirmation answered OK.
  bool PrintConfirmed(CMainFrame& frame) {
    messages_.QueueAnswer(kv::IDOK);
    return frame.View().PrintPoster();
  }

  std::string PageText(int page) {
    return Tool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + Quote(pdf_) + " -");
  }

  kv::MessageRecorder messages_;
  fs::path folder_, pdf_;
  QPrinter printer_{QPrinter::HighResolution};
};

TEST_F(TessalyPrint, SkippedSheetIsLeftOutAndCancelPrintsNothing) {
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 3, 2, 100, kSixColours);
  auto frame = PosterOnPdf(picture, 3, 2);
  // Sheet 1 (column 1, row 0) is skipped by a click into the grid.
  const GridLayout& layout = frame->View().Layout();
  ASSERT_TRUE(layout.valid);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(layout.grid.left + layout.cellWidth * 1.5, layout.grid.top + 5),
                    QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frame->View(), &press);
  ASSERT_EQ(frame->View().SkippedSheets().size(), 1u);

  messages_.QueueAnswer(kv::IDCANCEL);
  EXPECT_FALSE(frame->View().PrintPoster());
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text,
            printer_.printerName().toStdString() + " fertig zum Drucken 5 Seiten\n\nDruck fortsetzen?");
  EXPECT_FALSE(fs::exists(pdf_));

  ASSERT_TRUE(PrintConfirmed(*frame));
  EXPECT_EQ(kv::test::PdfInfoField(Tool("pdfinfo " + Quote(pdf_)), "Pages"), "5");
  const int sheets[] = {0, 2, 3, 4, 5};
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(NearColour(PixelAt(page, 9, 13), kSixColours[sheets[page - 1]]));
  }
  EXPECT_TRUE(frame->isEnabled());
}

TEST_F(TessalyPrint, PartialSheetsAreInsetAndWholeSheetsFillTheContent) {
  const fs::path picture = folder_ / "blau.png";
  WriteBlockPicture(picture, 1, 1, 200, {qRgb(0, 0, 255)});
  const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
  // Content from 1 cm to 19 cm across: printer margin 0.5, own margin 0.5, glue 1.0.
  struct Probe {
    int page;
    double xCm;
    QRgb colour;
  };
  struct Case {
    double across;
    std::vector<Probe> probes;
  } cases[] = {
      // 2.50 sheets: the outer quarter (4.5 cm) of the first and last sheets stays white.
      {2.5, {{1, 3, white}, {1, 7, blue}, {1, 18.5, blue}, {2, 1.5, blue}, {2, 18.5, blue}, {3, 14, blue},
             {3, 17, white}}},
      {2.0, {{1, 1.3, blue}, {1, 18.7, blue}, {2, 1.3, blue}, {2, 18.7, blue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.across);
    auto frame = PosterOnPdf(picture, c.across, 1);
      ASSERT_TRUE(PrintConfirmed(*frame));
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(std::to_string(p.page) + " at " + std::to_string(p.xCm));
      EXPECT_TRUE(NearColour(PixelAt(p.page, p.xCm, 10), p.colour));
    }
  }
}

TEST_F(TessalyPrint, GlueEdgesBringWarningsAndLabelsOnlyWhereTheyBelong) {
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 3, 2, 50, kSixColours);
  auto frame = PosterOnPdf(picture, 3, 2);
  ASSERT_TRUE(PrintConfirmed(*frame));
  EXPECT_NE(PageText(1).find("diesen Bereich nicht anschneiden"), std::string::npos);
  EXPECT_NE(PageText(6).find("Seite(2:1)"), std::string::npos);
  // The last sheet has no cut line and so no warning.
  EXPECT_EQ(PageText(6).find("diesen Bereich"), std::string::npos);

  auto plain = PosterOnPdf(picture, 3, 2, false, true);
  ASSERT_TRUE(PrintConfirmed(*plain));
  const std::string all = Tool("pdftotext " + Quote(pdf_) + " -");
  EXPECT_EQ(all.find("diesen Bereich"), std::string::npos);
  EXPECT_EQ(all.find("Seite("), std::string::npos);
}

// The images of the PDF as "pdfimages -list" names them: width, height, x-ppi per image.
struct PdfImage {
  int width = 0, height = 0, ppi = 0;
};
std::vector<PdfImage> ListImages(const fs::path& pdf) {
  std::istringstream lines(Tool("pdfimages -list " + Quote(pdf)));
  std::string line;
  std::vector<PdfImage> images;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type, color, comp, bpc, enc, interp, object, id;
    PdfImage image;
    if (!(fields >> page >> num >> type >> image.width >> image.height >> color >> comp >> bpc >> enc >> interp >>
          object >> id >> image.ppi) ||
        type != "image")
      continue;
    images.push_back(image);
  }
  return images;
}

// Side by side, the tiles of the sheets hold every pixel of the picture once, whatever
// fraction of a sheet the poster ends in: the first tile starts at the picture's edge,
// each tile starts where the one before it ended, and the last ends at the other edge.
TEST(TessalyTiles, EverySourcePixelLiesOnASheet) {
  struct Case {
    int width, height;
    double across, down;
  } cases[] = {{4000, 3000, 2.93, 1.0}, {4000, 3000, 2.93, 2.41}, {1024, 683, 2.5, 3.17},
               {1024, 768, 3.0, 2.0},   {6000, 4000, 4.37, 1.99}, {333, 777, 7.77, 5.03}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " px over " + std::to_string(c.across) + " x " + std::to_string(c.down));
    PosterPageSettings settings;
    settings.printableWidth = 20.0;
    settings.printableHeight = 28.7;
    SheetGrid grid;
    grid.valid = true;
    grid.sheetsAcross = c.across;
    grid.sheetsDown = c.down;
    grid.columns = int(std::ceil(c.across));
    grid.rows = int(std::ceil(c.down));
    const std::vector<int> pages = BuildPageMap(grid.columns, grid.rows, {});
    std::map<int, std::pair<int, int>> columns, rows;  // start and end of the tiles
    for (int page = 1; page <= grid.columns * grid.rows; ++page) {
      const SheetPlacement place =
          PlaceSheet(QRect(0, 0, 756, 1085), page, pages, grid, settings, QSize(c.width, c.height));
      ASSERT_TRUE(place.valid);
      columns[place.column] = {place.source.left(), place.source.left() + place.source.width()};
      rows[place.row] = {place.source.top(), place.source.top() + place.source.height()};
    }
    const auto covers = [](const std::map<int, std::pair<int, int>>& tiles, int size) {
      int reached = 0;
      for (const auto& [index, span] : tiles) {
        if (span.first != reached) return false;
        reached = span.second;
      }
      return reached == size;
    };
    EXPECT_TRUE(covers(columns, c.width));
    EXPECT_TRUE(covers(rows, c.height));
  }
}

TEST_F(TessalyPrint, EachSheetIsCutFromTheWholePicture) {
  // A wide picture on 4 sheets: every sheet carries its quarter of the picture's own pixels.
  const fs::path wide = folder_ / "breit.png";
  QImage stripe(6000, 400, QImage::Format_RGB32);
  stripe.fill(qRgb(10, 200, 30));
  ASSERT_TRUE(stripe.save(QString::fromStdString(wide.string()), "PNG"));
  auto frame = PosterOnPdf(wide, 4, 1);
  ASSERT_TRUE(PrintConfirmed(*frame));
  const std::vector<PdfImage> tiles = ListImages(pdf_);
  ASSERT_EQ(tiles.size(), 4u);
  for (const PdfImage& tile : tiles) EXPECT_EQ(tile.width, 1500);
}

TEST_F(TessalyPrint, PhotoPosterPrintsAtTheResolutionItIsRatedFor) {
  // A 6000 x 4000 photo taken upright, on 3 x 3 A4 sheets at 600 dpi.
  const fs::path photo = folder_ / "foto.jpg";
  QImage image(4000, 6000, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 40; ++x) painter.fillRect(x * 100, y * 100, 100, 100, QColor(x * 6, y * 4, (x + y) % 2 * 200));
  }
  ASSERT_TRUE(image.save(QString::fromStdString(photo.string()), "JPEG", 90));
  auto frame = PosterOnPdf(photo, 3, 3);
  // The rating's resolution for this poster size.
  const PosterPageSettings& s = frame->View().PageSettings();
  const int ppi = EffectiveResolution(4000, 6000, 96, s.posterWidth, s.posterHeight);
  EXPECT_GE(ppi, 150);
  EXPECT_EQ(QualityFromResolution(ppi), 4);
  ASSERT_TRUE(PrintConfirmed(*frame));
  const std::vector<PdfImage> tiles = ListImages(pdf_);
  ASSERT_EQ(tiles.size(), 9u);
  for (size_t sheet = 0; sheet < tiles.size(); ++sheet) {
    // The last column takes the pixel the thirds leave over.
    EXPECT_EQ(tiles[sheet].width, sheet % 3 == 2 ? 1334 : 1333);
    EXPECT_NEAR(tiles[sheet].ppi, ppi, 3);
  }
  // Put together, the tiles give the picture.
  Tool("pdfimages -png " + Quote(pdf_) + " " + Quote(folder_ / "kachel"));
  double difference = 0;
  int samples = 0;
  for (int sheet = 0; sheet < 9; ++sheet) {
    char name[32];
    std::snprintf(name, sizeof name, "kachel-%03d.png", sheet);
    const QImage tile(QString::fromStdString((folder_ / name).string()));
    ASSERT_FALSE(tile.isNull()) << name;
    const int left = sheet % 3 * 1333, top = sheet / 3 * 2000;
    for (int y = 10; y < tile.height(); y += 97)
      for (int x = 10; x < tile.width(); x += 97) {
        const QRgb a = tile.pixel(x, y);
        const QRgb b = image.pixel(left + x * 1333 / tile.width(), top + y * 2000 / tile.height());
        difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        ++samples;
      }
  }
  EXPECT_LT(difference / samples / 3, 6.0);
}

TEST_F(TessalyPrint, OneSheetJobFillsTheProgressAndPreviewComesAndGoes) {
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 2, 1, 50, kSixColours);
  auto frame = PosterOnPdf(picture, 1, 1);
  ASSERT_TRUE(PrintConfirmed(*frame));
  CPrintProcessDlg* progress = frame->View().PrintProgress();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->PageLabel()->text(), "1/1");
  EXPECT_EQ(progress->Progress()->maximum(), 1);
  EXPECT_EQ(progress->Progress()->value(), 1);
  EXPECT_EQ(progress->FileLabel()->text().toStdString(), picture.string());
  EXPECT_FALSE(progress->isVisible());

  messages_.Clear();
  auto two = PosterOnPdf(picture, 2, 1);
  ASSERT_TRUE(two->View().StartPreview());
  QApplication::processEvents();
  ASSERT_NE(two->View().PreviewWidget(), nullptr);
  EXPECT_EQ(two->View().PreviewWidget()->pageCount(), 2);
  EXPECT_EQ(two->View().PreviewWidget()->viewMode(), QPrintPreviewWidget::AllPagesView);
  EXPECT_TRUE(two->MainToolBar()->isHidden());
  // Closing the window during the preview ends only the preview.
  two->close();
  EXPECT_TRUE(two->isVisible());
  EXPECT_FALSE(two->View().InPreview());
  EXPECT_FALSE(two->MainToolBar()->isHidden());
  EXPECT_TRUE(messages_.Texts().empty());
}

// The preview covers the whole view, the crop bar of a running crop included, and shows two
// pages side by side from page 1 on; the crop bar comes back with the poster view.
TEST_F(TessalyPrint, PreviewCoversTheCropBarAndPairsPagesFromTheFirst) {
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 2, 1, 50, kSixColours);
  auto frame = PosterOnPdf(picture, 3, 1);
  CMaravinView& view = frame->View();
  view.SetCropMode(true, true);
  auto* cropBar = view.findChild<QWidget*>("CropBar");
  ASSERT_NE(cropBar, nullptr);
  ASSERT_TRUE(cropBar->isVisible());
  ASSERT_TRUE(view.StartPreview());
  QApplication::processEvents();
  EXPECT_FALSE(cropBar->isVisible());
  ASSERT_NE(view.PreviewPane(), nullptr);
  EXPECT_EQ(view.PreviewPane()->geometry(), view.rect());
  // What the top rows of the view show belongs to the preview: its own tool bar.
  for (const QPoint at : {QPoint(5, 5), QPoint(view.width() / 2, 5), QPoint(view.width() - 5, 5)}) {
    QWidget* shown = view.childAt(at);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(view.PreviewPane()->isAncestorOf(shown)) << shown->metaObject()->className();
  }
  QPrintPreviewWidget* preview = view.PreviewWidget();
  EXPECT_EQ(preview->pageCount(), 2);  // pages 1 and 2
  auto* bar = dynamic_cast<CCommandRows*>(view.PreviewPane()->findChild<QWidget*>("PreviewBar"));
  ASSERT_NE(bar, nullptr);
  std::map<std::string, QAction*> actions;
  for (QAction* action : bar->Actions()) actions[action->text().toStdString()] = action;
  ASSERT_TRUE(actions.count("Nächste Seite") && actions.count("Vorherige Seite"));
  EXPECT_FALSE(actions["Vorherige Seite"]->isEnabled());
  actions["Nächste Seite"]->trigger();
  EXPECT_EQ(preview->pageCount(), 1);  // page 3
  EXPECT_FALSE(actions["Nächste Seite"]->isEnabled());
  actions["Vorherige Seite"]->trigger();
  EXPECT_EQ(preview->pageCount(), 2);
  actions["Schließen"]->trigger();
  EXPECT_FALSE(view.InPreview());
  EXPECT_TRUE(cropBar->isVisible());
}

// The preview opens with every page it shows whole in the window, fitted to it, in a small
// window and in a maximised one, with and without a crop running; its zoom enlarges the
// pages and goes back to the fitted view.
TEST_F(TessalyPrint, PreviewOpensWithWholePagesFittedAndItsZoomWorks) {
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 2, 1, 50, kSixColours);
  struct Case {
    const char* name;
    bool maximised;
    bool crop;
  };
  for (const Case& c : {Case{"small", false, false}, Case{"small, cropping", false, true},
                        Case{"maximised", true, false}, Case{"maximised, cropping", true, true}}) {
    SCOPED_TRACE(c.name);
    auto frame = PosterOnPdf(picture, 2, 1);
    if (c.maximised)
      frame->showMaximized();
    else
      frame->resize(640, 480);
    QApplication::processEvents();
    CMaravinView& view = frame->View();
    if (c.crop) view.SetCropMode(true, true);
    ASSERT_TRUE(view.StartPreview());
    QApplication::processEvents();
    QPrintPreviewWidget* preview = view.PreviewWidget();
    ASSERT_NE(preview, nullptr);
    auto* pages = preview->findChild<QGraphicsView*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(pages->scene(), nullptr);
    // Every page's outline within the visible part of the preview.
    const QRect visible = pages->viewport()->rect();
    const auto shownWhole = [&] {
      int count = 0;
      bool whole = true;
      for (QGraphicsItem* item : pages->scene()->items()) {
        if (item->parentItem()) continue;
        ++count;
        const QRect outline = pages->mapFromScene(item->sceneBoundingRect()).boundingRect();
        whole = whole && visible.contains(outline);
      }
      return count == 2 && whole;
    };
    EXPECT_TRUE(shownWhole());
    // The zoom it opens with is the one that fits the pages into the window.
    const double opened = preview->zoomFactor();
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitInView);
    auto* bar = dynamic_cast<CCommandRows*>(view.PreviewPane()->findChild<QWidget*>("PreviewBar"));
    ASSERT_NE(bar, nullptr);
    std::map<std::string, QAction*> actions;
    for (QAction* action : bar->Actions()) actions[action->text().toStdString()] = action;
    ASSERT_TRUE(actions.count("Vergrößern") && actions.count("Verkleinern"));
    EXPECT_FALSE(actions["Verkleinern"]->isEnabled());
    actions["Vergrößern"]->trigger();
    QApplication::processEvents();
    EXPECT_GT(preview->zoomFactor(), opened * 1.5);
    EXPECT_FALSE(shownWhole());
    EXPECT_TRUE(actions["Verkleinern"]->isEnabled());
    actions["Verkleinern"]->trigger();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), opened);
    EXPECT_TRUE(shownWhole());
    EXPECT_FALSE(actions["Verkleinern"]->isEnabled());
    preview->fitInView();
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), opened);
    actions["Schließen"]->trigger();
    frame->close();
  }
}

// Tessaly on a private print scheduler, printing to its default queue: once the default
// printer has been asked, the sheet of a poster page is the printer's whole paper less the
// margins its driver names, and the job's picture starts at the corner of what the printer
// can print. The job file is read back at one pixel per point.
TEST_F(TessalyPrint, OnTheDefaultQueueThePictureStartsWhereThePrinterCanPrint) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kMarginQueue, kv::test::NameMargins));
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 2, 1, 50, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
  const struct {
    const char* queue;
    int orientation;
    int left, top, right, bottom;  // points the printer cannot print, around the page
  } cases[] = {
      {kv::test::kQueue, 1, 0, 0, 0, 0},
      {kv::test::kQueue, 2, 0, 0, 0, 0},
      {kv::test::kMarginQueue, 1, 6, 36, 18, 24},
      {kv::test::kMarginQueue, 2, 24, 6, 36, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.queue) + (c.orientation == 1 ? " portrait" : " landscape"));
    kv::test::RunCommand(std::string("lpadmin -d ") + c.queue + " 2>&1");
    kv::poster::test::FreshTessalyTestFolder();
    kv::SettingsStore::Instance().SetInt(SettingsKey(), "PageOrient", uint32_t(c.orientation));
    auto frame = std::make_unique<CMainFrame>(picture.string());
    frame->show();
    QApplication::processEvents();
    const PosterPageSettings page = frame->PageSetup().GetPageInfo(true);
    ASSERT_FALSE(frame->PageSetup().NoPrinter());
    const double sheetW = c.orientation == 1 ? 595 : 842, sheetH = c.orientation == 1 ? 842 : 595;
    const double cmPerPoint = 2.54 / 72;
    EXPECT_NEAR(page.printableWidth, (sheetW - c.left - c.right) * cmPerPoint, 0.01);
    EXPECT_NEAR(page.printableHeight, (sheetH - c.top - c.bottom) * cmPerPoint, 0.01);
    EXPECT_EQ(frame->PageSetup().SizeLabel()->text().toStdString(),
              FormatDecimal2(page.printableWidth) + " x " + FormatDecimal2(page.printableHeight));
    EXPECT_EQ(frame->PageSetup().MarginsLabel()->text(), "(0,00;0,00) x (0,00;0,00) ");
    if (c.orientation != 1) continue;

    // A poster of exactly one sheet: its picture fills the printable area.
    PosterPageSettings poster = page;
    poster.glueEdges = false;
    poster.posterWidth = poster.UsableWidth();
    poster.posterHeight = poster.UsableHeight();
    frame->View().SetPageSettings(poster);
    ASSERT_TRUE(PrintConfirmed(*frame));
    const fs::path job = c.queue == std::string(kv::test::kQueue)
                             ? queue.Job()
                             : queue.scheduler.Output() / (std::string(c.queue) + ".pdf");
    ASSERT_TRUE(kv::test::WaitForWholePdf(job)) << kv::test::ReadFile(queue.root.path / "log/error_log");
    const QImage paper = kv::test::PdfPagePicture(job, 72, folder_ / c.queue);
    ASSERT_EQ(paper.size(), QSize(595, 842));
    const auto colourAt = [&paper](int x, int y) { return paper.pixel(x, y); };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const int right = 595 - c.right, bottom = 842 - c.bottom;
    EXPECT_TRUE(NearColour(colourAt(c.left + 1, c.top + 1), red)) << std::hex << colourAt(c.left + 1, c.top + 1);
    EXPECT_TRUE(NearColour(colourAt(right - 2, bottom - 2), blue)) << std::hex << colourAt(right - 2, bottom - 2);
    if (c.left > 2) EXPECT_EQ(colourAt(c.left - 3, 400), qRgb(255, 255, 255));
    if (c.top > 2) EXPECT_EQ(colourAt(300, c.top - 3), qRgb(255, 255, 255));
    if (c.right > 2) EXPECT_EQ(colourAt(right + 2, 400), qRgb(255, 255, 255));
    if (c.bottom > 2) EXPECT_EQ(colourAt(300, bottom + 2), qRgb(255, 255, 255));
    frame->close();
  }
}

// The poster is printed on the default queue at the resolution Kolvane prints at there: the
// queue's own where it keeps what a PDF file shows, a finer one the queue offers where its
// own is coarser, never the toolkit's 1200 dots per inch.
TEST_F(TessalyPrint, ThePosterPrinterTakesTheQueuesResolutionAsKolvaneDoes) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  constexpr char kFineQueue[] = "KvTestFein";
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kCoarseQueue, kv::test::NameCoarseResolutionAsOwn));
  ASSERT_TRUE(queue.scheduler.AddQueue(kFineQueue, kv::test::Name600DpiAsOwn));
  const struct {
    const char* queue;
    int dpi;
  } cases[] = {{kv::test::kQueue, 300}, {kv::test::kCoarseQueue, 300}, {kFineQueue, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    ASSERT_TRUE(queue.scheduler.SetDefault(c.queue));
    QMargins unprintable;
    const std::unique_ptr<QPrinter> printer = MakePosterPrinter(9, 1, unprintable);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->printerName().toStdString(), c.queue);
    EXPECT_EQ(printer->resolution(), c.dpi);
  }
}

// "Seite einrichten" on a printer that cannot print to the sheet's edge, answered without a
// change: the margins the panel shows are the program's own, as they were before (the
// printable area already leaves out the printer's); a margin the user sets there is taken.
TEST_F(TessalyPrint, APageSetupLeftAsItWasKeepsTheMarginsThePanelShowed) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kMarginQueue, kv::test::NameMargins));
  kv::test::RunCommand(std::string("lpadmin -d ") + kv::test::kMarginQueue + " 2>&1");
  CMainFrame frame;
  frame.show();
  QApplication::processEvents();
  CPageSetupDlg& page = frame.PageSetup();
  page.AskPrinter();
  ASSERT_FALSE(page.NoPrinter());
  const QString before = page.MarginsLabel()->text();
  EXPECT_EQ(before, "(0,00;0,00) x (0,00;0,00) ");
  const PosterPageSettings printable = page.GetPageInfo(true);
  double shown = -1;
  for (const double leftMm : {-1.0, 12.0}) {
    SCOPED_TRACE(leftMm);
    QTimer::singleShot(0, [&shown, leftMm] {
      auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (QDoubleSpinBox* box : dialog->findChildren<QDoubleSpinBox*>())
        if (box->objectName() == "leftMargin") {
          shown = box->value();
          if (leftMm >= 0) box->setValue(leftMm);
        }
      dialog->accept();
    });
    frame.TaskPanel().Item(IDS_EDIT_PAGE)->click();
    const PosterPageSettings after = page.GetPageInfo(true);
    EXPECT_DOUBLE_EQ(after.printableWidth, printable.printableWidth);
    if (leftMm < 0) {
      EXPECT_EQ(shown, 0.0) << "the dialog offered another margin";
      EXPECT_EQ(page.MarginsLabel()->text(), before);
      EXPECT_DOUBLE_EQ(after.marginLeft, 0);
      EXPECT_DOUBLE_EQ(after.marginTop, 0);
    } else {
      EXPECT_EQ(page.MarginsLabel()->text(), "(1,20;0,00) x (0,00;0,00) ");
      EXPECT_NEAR(after.marginLeft, 1.2, 1e-9);
    }
  }
}

// The pages the preview shows, as the sheets they stand for: each page rendered at one pixel
// per point, in their order.
std::vector<QImage> PreviewPages(CMaravinView& view) {
  std::vector<QImage> pages;
  auto* bar = dynamic_cast<CCommandRows*>(view.PreviewPane()->findChild<QWidget*>("PreviewBar"));
  if (!bar) return pages;
  QAction* next = nullptr;
  for (QAction* action : bar->Actions())
    if (action->text() == "Nächste Seite") next = action;
  for (bool more = true; more;) {
    auto* graphics = view.PreviewWidget()->findChild<QGraphicsView*>();
    std::vector<QGraphicsItem*> items;
    for (QGraphicsItem* item : graphics->scene()->items())
      if (!item->parentItem()) items.push_back(item);
    std::sort(items.begin(), items.end(), [](QGraphicsItem* a, QGraphicsItem* b) { return a->x() < b->x(); });
    for (QGraphicsItem* item : items) {
      // The item's bounds take in a border for its shadow; the paper lies at its origin.
      const QRectF bounds = item->boundingRect();
      const QSizeF paper(bounds.width() + 2 * bounds.left(), bounds.height() + 2 * bounds.top());
      const QSize points = paper.width() > paper.height() ? QSize(842, 595) : QSize(595, 842);
      QImage image(points, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      graphics->scene()->render(&painter, QRectF(QPointF(0, 0), points), QRectF(item->scenePos(), paper));
      painter.end();
      pages.push_back(image);
    }
    more = next && next->isEnabled();
    if (more) next->trigger();
  }
  return pages;
}

// "Seite einrichten" turns the page to landscape; the preview then shows the sheets that
// its "Drucken" prints, page for page, and while it shows nothing that changes the sheets
// is offered.
TEST_F(TessalyPrint, AfterAPageSetupThePreviewShowsWhatItsPrintCommandPrints) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  kv::test::RunCommand(std::string("lpadmin -d ") + kv::test::kQueue + " 2>&1");
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 3, 2, 100, kSixColours);
  CMainFrame frame(picture.string());
  frame.resize(1000, 800);
  frame.show();
  QApplication::processEvents();
  ASSERT_FALSE(frame.PageSetup().NoPrinter());
  frame.Edges().GlueEdgesBox()->setChecked(false);
  frame.Edges().OnGlueEdges();

  // The system's page setup, answered with "Querformat".
  bool answered = false;
  QTimer::singleShot(0, [&answered] {
    auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* landscape = dialog->findChild<QRadioButton*>("landscape");
    ASSERT_NE(landscape, nullptr);
    landscape->click();
    answered = true;
    dialog->accept();
  });
  QToolButton* pageSetup = frame.TaskPanel().Item(IDS_EDIT_PAGE);
  ASSERT_NE(pageSetup, nullptr);
  pageSetup->click();
  ASSERT_TRUE(answered);
  ASSERT_EQ(frame.PageSetup().Printer().orientation, 2);
  const PosterPageSettings page = frame.PageSetup().GetPageInfo(false);
  EXPECT_GT(page.printableWidth, page.printableHeight);

  frame.Action(ID_PREVIEW)->trigger();
  QApplication::processEvents();
  CMaravinView& view = frame.View();
  ASSERT_TRUE(view.InPreview());
  EXPECT_FALSE(pageSetup->isEnabled());
  EXPECT_FALSE(frame.TaskPanel().Item(IDS_CROP_LINK)->isEnabled());
  EXPECT_FALSE(frame.PosterSize().WidthBox()->isEnabled());
  const std::vector<QImage> shown = PreviewPages(view);
  const SheetGrid grid = ComputeSheetGrid(view.PageSettings());
  ASSERT_EQ(int(shown.size()), grid.columns * grid.rows);

  // The preview's own print command.
  auto* bar = dynamic_cast<CCommandRows*>(view.PreviewPane()->findChild<QWidget*>("PreviewBar"));
  ASSERT_NE(bar, nullptr);
  QAction* print = nullptr;
  for (QAction* action : bar->Actions())
    if (action->text() == "&Drucken...") print = action;
  ASSERT_NE(print, nullptr);
  messages_.QueueAnswer(kv::IDOK);
  print->trigger();
  EXPECT_FALSE(view.InPreview());
  EXPECT_TRUE(pageSetup->isEnabled());
  ASSERT_TRUE(kv::test::WaitForWholePdf(queue.Job())) << kv::test::ReadFile(queue.root.path / "log/error_log");
  const std::string info = Tool("pdfinfo " + Quote(queue.Job()));
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(shown.size()) + "\n"))) << info;
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const QImage printed =
        kv::test::PdfPagePicture(queue.Job(), 72, folder_ / ("druck" + std::to_string(i)), int(i + 1));
    // The job holds each landscape page on the upright sheet, turned a quarter to the left.
    ASSERT_EQ(shown[i].width(), 842);
    const QImage sheet = shown[i].transformed(QTransform().rotate(-90));
    ASSERT_EQ(printed.size(), sheet.size());
    double difference = 0;
    int samples = 0;
    for (int y = 2; y < printed.height() - 2; y += 4)
      for (int x = 2; x < printed.width() - 2; x += 4) {
        const QRgb a = printed.pixel(x, y), b = sheet.pixel(x, y);
        difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        ++samples;
      }
    EXPECT_LT(difference / samples / 3, 6.0);
  }
}

// Whether a control can be clicked: shown, and wholly inside every widget that holds it up
// to its window.
bool WhollyShown(const QWidget* control) {
  if (!control || !control->isVisible()) return false;
  QRect place = control->rect();
  for (const QWidget* child = control; !child->isWindow(); child = child->parentWidget()) {
    place.translate(child->pos());
    if (!child->parentWidget()->rect().contains(place)) return false;
  }
  return true;
}

// The controls of a bar that cannot be clicked, by their text.
std::vector<std::string> OutOfReach(const CCommandRows& bar) {
  std::vector<std::string> out;
  for (QToolBar* group : bar.Groups())
    for (QAction* action : group->actions()) {
      QWidget* control = group->widgetForAction(action);
      if (WhollyShown(control)) continue;
      const auto* label = qobject_cast<const QLabel*>(control);
      out.push_back(label ? label->text().toStdString() : action->text().toStdString());
    }
  return out;
}

// At the window's first size every command of the crop bar, the preview's bar and the batch
// pane can be clicked; the poster lies below the crop bar; no crop is offered while the
// preview runs, and Escape ends the preview.
TEST_F(TessalyPrint, AtTheDefaultSizeEveryBarCommandIsInReach) {
  const fs::path picture = folder_ / "bloecke.png";
  WriteBlockPicture(picture, 2, 1, 50, kSixColours);
  auto frame = PosterOnPdf(picture, 2, 1);
  frame->resize(800, 600);
  QApplication::processEvents();
  CMaravinView& view = frame->View();

  view.SetCropMode(true, true);
  QApplication::processEvents();
  EXPECT_EQ(OutOfReach(*view.CropBar()), std::vector<std::string>{});
  view.grab();
  ASSERT_TRUE(view.Layout().valid);
  EXPECT_GT(view.Layout().grid.top, view.CropBar()->geometry().bottom());
  view.SetCropMode(false, false);

  ASSERT_TRUE(view.StartPreview());
  QApplication::processEvents();
  auto* bar = dynamic_cast<CCommandRows*>(view.PreviewPane()->findChild<QWidget*>("PreviewBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(OutOfReach(*bar), std::vector<std::string>{});
  QToolButton* cropLink = frame->TaskPanel().Item(IDS_CROP_LINK);
  ASSERT_NE(cropLink, nullptr);
  EXPECT_FALSE(cropLink->isEnabled());
  view.SetCropMode(true, true);
  EXPECT_FALSE(view.CropMode());
  EXPECT_FALSE(view.CropBar()->isVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view.PreviewWidget(), &escape);
  EXPECT_FALSE(view.InPreview());
  EXPECT_TRUE(cropLink->isEnabled());

  frame->OnBatch();
  QApplication::processEvents();
  EXPECT_EQ(OutOfReach(*frame->BatchView().ToolBar()), std::vector<std::string>{});
}

}  // namespace
