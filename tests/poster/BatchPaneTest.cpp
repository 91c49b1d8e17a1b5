// The batch pane inside the poster program: the "Stapel" command and batch mode, what a
// selection shows in the view and the task panel, edits flowing back into the selected
// pictures, removing rows, a conversion run with its log, and batch printing to a PDF
// printer read back with pdfinfo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTreeWidget>
#include <QCheckBox>
#include <QPointer>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <functional>

#include "platform/MessageBox.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"
#include "poster/program/BatchDlg.h"
#include "poster/program/BatchView.h"
#include "poster/program/EdgesDlg.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/ResizeMethodDlg.h"
#include "poster/program/TaskPanel.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TiffFixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

void SavePanePicture(const fs::path& path, int w, int h, int dpi = 300) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(30, 90, 200));
  image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

class BatchPane : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }

  void SetUp() override { folder_ = kv::poster::test::FreshTessalyTestFolder(); }

  // The frame in batch mode on an A4 page with 1 cm margins and no glue edges (sheets of
  // 19 x 27.7 cm), and `count` pictures of w x h pixels named p0.png, p1.png, ...
  std::unique_ptr<CMainFrame> BatchFrame(int count, int w = 300, int h = 200) {
    auto frame = std::make_unique<CMainFrame>();
    frame->resize(1000, 800);
    frame->show();
    QApplication::processEvents();
    frame->PageSetup().ApplyPageState({}, {1000, 1000, 1000, 1000, 0, 0});
    frame->Edges().GlueEdgesBox()->setChecked(false);
    frame->Edges().OnGlueEdges();
    frame->OnBatch();
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
      const fs::path file = folder_ / ("p" + std::to_string(i) + ".png");
      SavePanePicture(file, w, h);
      files.push_back(file.string());
    }
    frame->BatchView().AddChosenPictures(files);
    return frame;
  }

  static void Select(CBatchView& pane, std::initializer_list<int> rows) {
    pane.List()->clearSelection();
    for (int row : rows)
      pane.List()->selectionModel()->select(pane.List()->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // A key as the keyboard sends it, with its text.
  static void Press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
  }

  static std::string Cell(CBatchView& pane, int row, int column) {
    return pane.List()->item(row, column)->text().toStdString();
  }

  kv::MessageRecorder messages_;
  fs::path folder_;
};

TEST_F(BatchPane, DamagedPicturesAreNamedAndLeftOut) {
  auto frame = BatchFrame(0);
  const fs::path whole = folder_ / "ganz.png", damaged = folder_ / "halb.png";
  SavePanePicture(whole, 300, 200);
  const std::string bytes = kv::test::ReadFile(whole);
  kv::test::WriteFile(damaged, bytes.substr(0, bytes.size() / 2));
  frame->BatchView().AddChosenPictures({whole.string(), damaged.string(), whole.string()});
  EXPECT_EQ(frame->BatchView().List()->rowCount(), 2);
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"Die Bilddatei ist beschädigt oder unvollständig.\n\n" + damaged.string()});

  // A picture beyond the limit is named as too large.
  const fs::path small = folder_ / "klein.tif", huge = folder_ / "riesig.tif";
  QImage tiny(64, 64, QImage::Format_RGB32);
  tiny.fill(Qt::blue);
  ASSERT_TRUE(tiny.save(QString::fromStdString(small.string()), "TIFF"));
  kv::test::WriteFile(huge, kv::test::WithTiffSize(kv::test::ReadFile(small), 17000, 17000));
  messages_.Clear();
  frame->BatchView().AddChosenPictures({huge.string(), damaged.string()});
  EXPECT_EQ(frame->BatchView().List()->rowCount(), 2);
  EXPECT_EQ(messages_.Texts(),
            (std::vector<std::string>{"Die Bilddatei ist beschädigt oder unvollständig.\n\n" + damaged.string(),
                                      "Das Bild ist zu groß, um es zu öffnen.\n\n" + huge.string()}));
}

TEST_F(BatchPane, StapelSwitchesBatchModeOnAndClosingThePaneSwitchesItOff) {
  CMainFrame frame;
  frame.show();
  QAction* scan = frame.Action(ID_SCAN);
  ASSERT_NE(frame.Action(ID_BATCH), nullptr);
  EXPECT_EQ(frame.Action(ID_BATCH)->text().toStdString(), "Stapel");
  EXPECT_FALSE(frame.BatchPane()->isVisible());
  frame.Action(ID_BATCH)->trigger();
  EXPECT_TRUE(frame.BatchMode());
  EXPECT_TRUE(frame.BatchPane()->isVisible());
  EXPECT_FALSE(scan->isEnabled());
  // Leaving batch mode through the open command asks first.
  messages_.QueueAnswer(kv::IDCANCEL);
  frame.OnFileOpen();
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "Soll der Stapelverarbeitungsmodus tatsächlich beendet werden?");
  EXPECT_TRUE(frame.BatchMode());

  // The pane's buttons with their texts and images.
  const std::pair<unsigned, const char*> buttons[] = {
      {ID_ADD_PICTURES, "Bilder hinzufügen"},        {ID_ADD_FOLDER, "Ordner hinzufügen"},
      {ID_REMOVE_PICTURES, "Bilder entfernen"},      {ID_PRINT_BATCH, "Stapelauftrag drucken"},
      {ID_SAVE_BATCH, "Stapelauftrag speichern"},    {ID_SELECT_ALL, "Alle auswählen"},
      {ID_DESELECT_ALL, "Auswahl aller aufheben"}};
  for (const auto& [id, text] : buttons) {
    SCOPED_TRACE(text);
    ASSERT_NE(frame.BatchView().Action(id), nullptr);
    EXPECT_EQ(frame.BatchView().Action(id)->text().toStdString(), text);
    EXPECT_FALSE(frame.BatchView().Action(id)->icon().isNull());
  }
  QAction* subfolders = frame.BatchView().Action(ID_INCLUDE_SUBFOLDERS);
  EXPECT_TRUE(subfolders->isChecked());
  subfolders->trigger();
  EXPECT_FALSE(frame.BatchView().Job().m_includeSubfolders);

  frame.BatchPane()->close();
  EXPECT_FALSE(frame.BatchMode());
  EXPECT_TRUE(scan->isEnabled());
}

// The pane closed by its close box asks, as leaving batch mode by "Öffnen" does; Cancel
// keeps it. Closed after "Auswahl aller aufheben", the program is as without a picture:
// no picture's name in the title, the size boxes and the crop link off.
TEST_F(BatchPane, ClosingThePaneAfterDeselectingAllAsksAndLeavesNoPictureBehind) {
  auto frame = BatchFrame(2);
  const std::string empty = "Kolvane Tessalin 1.0";
  Select(frame->BatchView(), {0});
  ASSERT_EQ(frame->windowTitle().toStdString(), empty + " - " + (folder_ / "p0.png").string());
  frame->BatchView().Action(ID_DESELECT_ALL)->trigger();
  messages_.Clear();
  messages_.QueueAnswer(kv::IDCANCEL);
  EXPECT_FALSE(frame->BatchPane()->close());
  ASSERT_EQ(messages_.Texts(), std::vector<std::string>{"Soll der Stapelverarbeitungsmodus tatsächlich beendet werden?"});
  EXPECT_TRUE(frame->BatchMode());
  EXPECT_TRUE(frame->BatchPane()->isVisible());

  messages_.QueueAnswer(kv::IDOK);
  EXPECT_TRUE(frame->BatchPane()->close());
  EXPECT_EQ(messages_.Texts().size(), 2u);
  EXPECT_FALSE(frame->BatchMode());
  EXPECT_EQ(frame->windowTitle().toStdString(), empty);
  EXPECT_FALSE(frame->View().HasPicture());
  EXPECT_FALSE(frame->PosterSize().WidthBox()->isEnabled());
  EXPECT_FALSE(frame->TaskPanel().Item(IDS_CROP_LINK)->isEnabled());
  EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled());

  // A picture opened in batch mode was asked about once: the pane goes without a second
  // question, and the picture shows.
  frame->OnBatch();
  Select(frame->BatchView(), {1});
  messages_.Clear();
  messages_.QueueAnswer(kv::IDOK);
  ASSERT_TRUE(frame->OpenChosenFile((folder_ / "p0.png").string()));
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_FALSE(frame->BatchMode());
  EXPECT_EQ(frame->windowTitle().toStdString(), empty + " - " + (folder_ / "p0.png").string());
}

TEST_F(BatchPane, PreviewHidesThePaneWithoutLeavingBatchMode) {
  auto frame = BatchFrame(1);
  Select(frame->BatchView(), {0});
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((folder_ / "vorschau.pdf").string()));
  printer.setResolution(72);
  frame->View().UsePrinter(&printer);
  frame->OnPreview();
  ASSERT_TRUE(frame->View().InPreview());
  EXPECT_FALSE(frame->BatchPane()->isVisible());
  EXPECT_FALSE(frame->Action(ID_BATCH)->isEnabled());
  frame->View().ClosePreview();
  EXPECT_TRUE(frame->BatchMode());
  EXPECT_TRUE(frame->BatchPane()->isVisible());
}

TEST_F(BatchPane, EmptyJobCannotBePrintedOrSaved) {
  auto frame = BatchFrame(0);
  frame->BatchView().Action(ID_PRINT_BATCH)->trigger();
  frame->BatchView().Action(ID_SAVE_BATCH)->trigger();
  ASSERT_EQ(messages_.Messages().size(), 2u);
  for (const auto& message : messages_.Messages())
    EXPECT_EQ(message.text, "Es wurden keine Bilder für die Stapelverarbeitung ausgewählt");
}

TEST_F(BatchPane, SelectionBlanksOnlyWhatDiffers) {
  auto frame = BatchFrame(6);
  CBatchView& pane = frame->BatchView();
  BatchJob& job = pane.Job();
  for (int i = 0; i < 6; ++i) job.Item(size_t(i)).interpolation = 3 + i % 3;
  struct Case {
    double width0, width2;
    bool sizeShown;
  } cases[] = {{64.004, 64.008, true}, {64.004, 64.014, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width2);
    job.Item(0).width = c.width0;
    job.Item(2).width = job.Item(5).width = c.width2;
    Select(pane, {});
    Select(pane, {0, 2, 5});
    EXPECT_TRUE(frame->View().MultiSelection());
    EXPECT_FALSE(frame->Action(ID_ROTATE_90)->isEnabled());
    // Rows 0, 2 and 5 have the methods 3, 5 and 5: the method is blanked.
    EXPECT_EQ(frame->ResizeMethod().GetMethodCode(), 0);
    EXPECT_EQ(frame->PosterSize().WidthBox()->text().isEmpty(), !c.sizeShown);
  }
  // A click into the empty space below the rows leaves nothing selected: the view shows
  // nothing and the size and method are disabled.
  frame->BatchPane()->setMinimumHeight(400);
  QApplication::processEvents();
  QWidget* space = pane.List()->viewport();
  const QPoint below(5, pane.List()->rowViewportPosition(5) + pane.List()->rowHeight(5) + 5);
  ASSERT_LT(below.y(), space->height());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(below), space->mapToGlobal(QPointF(below)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(space, &click);
  }
  QApplication::processEvents();
  EXPECT_TRUE(pane.SelectedRows().empty());
  EXPECT_TRUE(frame->View().NothingToShow());
  EXPECT_FALSE(frame->PosterSize().WidthBox()->isEnabled());
  EXPECT_FALSE(frame->ResizeMethod().List()->isEnabled());
}

TEST_F(BatchPane, OneRowShowsItsPictureAndViewEditsFlowBack) {
  auto frame = BatchFrame(2);
  CBatchView& pane = frame->BatchView();
  // An entry turned a quarter before: its pixel size is swapped, 42.67 x 64 cm.
  BatchItem& turned = pane.Job().Item(1);
  turned.quarterTurns = 1;
  std::swap(turned.pixelWidth, turned.pixelHeight);
  std::swap(turned.width, turned.height);
  turned.skippedSheets = {{0, 0}};
  pane.RefreshPages(1);
  Select(pane, {1});
  CMaravinView& view = frame->View();
  EXPECT_EQ(view.PicturePath(), pane.Job().Items()[1].path);
  // Turned a quarter: portrait; the entry's skipped sheet is shown.
  EXPECT_EQ(view.Picture().Width(), 200);
  EXPECT_EQ(view.SkippedSheets(), (std::vector<std::pair<int, int>>{{0, 0}}));
  // 42.67 x 64 cm on 19 x 27.7 cm sheets: 3 x 3 sheets; showing it leaves its size alone.
  EXPECT_EQ(pane.Job().Items()[1].width, 64.0 * 200 / 300);
  EXPECT_EQ(Cell(pane, 1, 4), "8 of 9 of A4");

  // A click into the grid skips another sheet of this entry.
  QApplication::processEvents();
  view.repaint();
  const GridLayout& layout = view.Layout();
  ASSERT_TRUE(layout.valid);
  QMouseEvent press(QEvent::MouseButtonPress,
                    QPointF(layout.grid.left + layout.cellWidth * 1.5, layout.grid.top + layout.cellHeight * 0.5),
                    QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  EXPECT_EQ(pane.Job().Items()[1].skippedSheets.size(), 2u);
  EXPECT_EQ(Cell(pane, 1, 4), "7 of 9 of A4");

  // Turning the picture turns the entry.
  frame->Action(ID_ROTATE_90)->trigger();
  EXPECT_EQ(pane.Job().Items()[1].quarterTurns, 2);
  EXPECT_EQ(pane.Job().Items()[1].pixelWidth, 300);
}

TEST_F(BatchPane, KeepRatioWithAnEmptyWidthTakesTheHeight) {
  auto frame = BatchFrame(1);
  CBatchView& pane = frame->BatchView();
  Select(pane, {0});
  frame->PosterSize().WidthBox()->clear();
  pane.ApplySizeToSelection(0, 30.0, 7, true);
  EXPECT_EQ(Cell(pane, 0, 2), "45,00x30,00 cm");
  EXPECT_EQ(Cell(pane, 0, 3), "HighQualityBicubic");
  // 45 x 30 cm on 19 x 27.7 cm sheets: 3 x 2 sheets; with 4 cm margins 13 x 21.7 cm
  // sheets, 4 x 2 sheets.
  EXPECT_EQ(Cell(pane, 0, 4), "6 of 6 of A4");
  Select(pane, {});
  frame->PageSetup().ApplyPageState({}, {4000, 4000, 4000, 4000, 0, 0});
  EXPECT_EQ(Cell(pane, 0, 4), "8 of 8 of A4");
}

// A picture opened after the batch list blanked the sizes its selection did not share and
// "Auswahl aller aufheben" undid the selection, or opened while the size goes by sheets:
// opening fills width and height, and typing one computes the other.
TEST_F(BatchPane, SizeBoxesFollowEveryPictureOpenedInBothSizeModes) {
  const fs::path upright = folder_ / "hoch.png", wide = folder_ / "quer.png";
  SavePanePicture(upright, 200, 300);
  SavePanePicture(wide, 400, 200);
  const struct {
    const char* name;
    bool batch, bySheets;
    const char* typedWidth;
  } cases[] = {{"after the batch list, by dimensions", true, false, "50,00"},
               {"after the batch list, by sheets", true, true, "2"},
               {"by sheets", false, true, "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CMainFrame> frame;
    if (c.batch) {
      frame = BatchFrame(1, 300, 200);
      CBatchView& pane = frame->BatchView();
      pane.AddChosenPictures({upright.string()});
      pane.Action(ID_SELECT_ALL)->trigger();
      // 64 x 42,67 and 64 x 96 cm: the height is not shared.
      ASSERT_TRUE(frame->PosterSize().HeightBox()->text().isEmpty());
      pane.Action(ID_DESELECT_ALL)->trigger();
      ASSERT_TRUE(frame->View().NothingToShow());
    } else {
      frame = std::make_unique<CMainFrame>(upright.string());
      frame->resize(1000, 800);
      frame->show();
      frame->PageSetup().ApplyPageState({}, {1000, 1000, 1000, 1000, 0, 0});
      frame->Edges().GlueEdgesBox()->setChecked(false);
      frame->Edges().OnGlueEdges();
    }
    CPosterSizeDlg& size = frame->PosterSize();
    if (c.bySheets) size.OnBySheets();
    for (const fs::path& picture : {wide, upright}) {
      SCOPED_TRACE(picture.filename().string());
      ASSERT_TRUE(frame->OpenChosenFile(picture.string()));
      const double ratio = picture == wide ? 2.0 : 2.0 / 3.0;
      // Sheets of 19 x 27,7 cm.
      const double across = c.bySheets ? 19.0 : 1.0, down = c.bySheets ? 27.7 : 1.0;
      const auto heightFor = [&](const QString& width) {
        return FormatDecimal2(ParseGermanNumber(width.toStdString()) * across / ratio / down);
      };
      EXPECT_FALSE(size.WidthBox()->text().isEmpty());
      EXPECT_FALSE(size.HeightBox()->text().isEmpty());
      const auto [openedW, openedH] = size.GetPosterSizeCm();
      EXPECT_NEAR(openedW / openedH, ratio, 0.02);
      size.WidthBox()->setText(c.typedWidth);
      EXPECT_EQ(size.HeightBox()->text().toStdString(), heightFor(c.typedWidth));
      const auto [posterW, posterH] = size.GetPosterSizeCm();
      CMaravinView& view = frame->View();
      EXPECT_NEAR(view.PageSettings().posterHeight, posterH, 1e-9);
      view.grab();
      EXPECT_TRUE(view.Layout().valid) << view.FirstStatusLine().toStdString();
    }
    frame->close();
  }
}

// An empty view offers no crop: after "Auswahl aller aufheben", and after a row whose file
// is refused now (replaced since it was added), which leaves the view as without a picture.
TEST_F(BatchPane, AnEmptyViewOffersNoCropAndNoPanelOfAnotherPicture) {
  auto frame = BatchFrame(2);
  CBatchView& pane = frame->BatchView();
  CMaravinView& view = frame->View();
  QToolButton* cropLink = frame->TaskPanel().Item(IDS_CROP_LINK);
  Select(pane, {0});
  frame->OnTaskPanelNotify(IDS_CROP_LINK);
  ASSERT_TRUE(view.CropMode());
  pane.Action(ID_DESELECT_ALL)->trigger();
  EXPECT_TRUE(view.NothingToShow());
  EXPECT_FALSE(view.CropMode());
  EXPECT_FALSE(view.CropBar()->isVisible());
  EXPECT_FALSE(cropLink->isEnabled());
  frame->OnTaskPanelNotify(IDS_CROP_LINK);
  EXPECT_FALSE(view.CropMode());

  const fs::path small = folder_ / "klein.tif";
  QImage tiny(64, 64, QImage::Format_RGB32);
  tiny.fill(Qt::blue);
  ASSERT_TRUE(tiny.save(QString::fromStdString(small.string()), "TIFF"));
  kv::test::WriteFile(pane.Job().Items()[1].path, kv::test::WithTiffSize(kv::test::ReadFile(small), 17000, 17000));
  Select(pane, {0});
  ASSERT_FALSE(view.NothingToShow());
  Select(pane, {1});
  EXPECT_EQ(messages_.Texts().size(), 1u);
  EXPECT_FALSE(view.HasPicture());
  EXPECT_TRUE(view.NothingToShow());
  EXPECT_FALSE(cropLink->isEnabled());
  EXPECT_FALSE(frame->Action(ID_ROTATE_90)->isEnabled());
  EXPECT_FALSE(frame->PosterSize().WidthBox()->isEnabled());
  EXPECT_EQ(frame->PicProperties().SizeLabel()->text(), DialogText(IDS_SIZE));
}

TEST_F(BatchPane, UnitChangeUsesEachRowsOwnResolution) {
  auto frame = BatchFrame(1);
  CBatchView& pane = frame->BatchView();
  const fs::path coarse = folder_ / "grob.png";
  SavePanePicture(coarse, 300, 200, 150);
  pane.AddChosenPictures({coarse.string()});
  Select(pane, {0, 1});
  frame->SetBatchUnit(kUnitInch);
  EXPECT_EQ(Cell(pane, 0, 1), "1,00x0,67 inch");
  EXPECT_EQ(Cell(pane, 1, 1), "2,00x1,33 inch");
  EXPECT_EQ(pane.Job().Items()[1].unit, kUnitInch);
}

TEST_F(BatchPane, RemovingRowsKeepsTheOthersWithTheirSettings) {
  auto frame = BatchFrame(5);
  CBatchView& pane = frame->BatchView();
  for (int i = 0; i < 5; ++i) pane.Job().Item(size_t(i)).interpolation = 3 + i;
  Select(pane, {1, 3});
  pane.Action(ID_REMOVE_PICTURES)->trigger();
  ASSERT_EQ(pane.List()->rowCount(), 3);
  ASSERT_EQ(pane.Job().Items().size(), 3u);
  const int kept[] = {0, 2, 4};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(pane, row, 0), (folder_ / ("p" + std::to_string(kept[row]) + ".png")).string());
    EXPECT_EQ(pane.Job().Items()[size_t(row)].path, Cell(pane, row, 0));
    EXPECT_EQ(pane.Job().Items()[size_t(row)].interpolation, 3 + kept[row]);
  }
  // Nothing selected is left: the view shows nothing.
  EXPECT_TRUE(frame->View().NothingToShow());
}

TEST_F(BatchPane, ConversionRunsLogIntoOneWindow) {
  auto frame = BatchFrame(1);
  CBatchView& pane = frame->BatchView();
  // 5 x 3.33 cm at 300 dpi: a small file.
  pane.Job().Item(0).width = 5;
  pane.Job().Item(0).height = 5.0 * 2 / 3;
  EXPECT_EQ(pane.RunConversion("", 2, kPolicyOtherName), -1);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "Bitte wählen Sie einen Ausgabe-Ordner.");
  EXPECT_EQ(pane.ProcessDlg(), nullptr);

  // The run's dialog starts with "fragen", "Windows Bitmap" and the documents folder.
  CBatchDlg dialog(frame.get());
  EXPECT_EQ(dialog.Policy(), kPolicyAsk);
  EXPECT_EQ(dialog.Format(), 0);
  EXPECT_EQ(dialog.FormatList()->currentText().toStdString(), "Windows Bitmap");
  EXPECT_EQ(dialog.Folder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());

  fs::create_directories(folder_ / "aus");
  EXPECT_EQ(pane.RunConversion((folder_ / "aus").string() + "/", 2, kPolicyOtherName), 1);
  EXPECT_EQ(pane.RunConversion((folder_ / "aus").string(), 2, kPolicyOtherName), 1);
  EXPECT_TRUE(fs::exists(folder_ / "aus" / "p0.png"));
  EXPECT_TRUE(fs::exists(folder_ / "aus" / "p0(1).png"));
  CBatchProcessDlg* process = pane.ProcessDlg();
  ASSERT_NE(process, nullptr);
  QTreeWidget* log = process->Log();
  // Two runs of six lines each, one after the other.
  ASSERT_EQ(log->topLevelItemCount(), 12);
  EXPECT_EQ(log->topLevelItem(6)->text(0).toStdString(), "Dateiinformation:");
  EXPECT_EQ(log->topLevelItem(11)->text(0).toStdString(),
            "     Ausgabedatei  : " + (folder_ / "aus" / "p0(1).png").string());
  EXPECT_EQ(process->Status()->text().toStdString(), "Batch is finish...");
}

// A missing folder is made, in the dialog (typed or default) and in the run; one that cannot
// be made is named and the dialog stays open; a file that cannot be written is named in its
// log line with the reason, and the others are still written.
TEST_F(BatchPane, MissingFoldersAreMadeAndFailedFilesSayWhy) {
  auto frame = BatchFrame(2);
  CBatchView& pane = frame->BatchView();
  for (size_t i = 0; i < 2; ++i) {
    pane.Job().Item(i).width = 5;
    pane.Job().Item(i).height = 5.0 * 2 / 3;
  }
  const fs::path fresh = folder_ / "Dokumente" / "Poster";
  EXPECT_EQ(pane.RunConversion(fresh.string(), 2, kPolicyAsk), 2);
  EXPECT_TRUE(fs::exists(fresh / "p0.png") && fs::exists(fresh / "p1.png"));
  EXPECT_TRUE(messages_.Texts().empty()) << testing::PrintToString(messages_.Texts());

  // A folder below a file cannot be made: the dialog names it and stays open; a typed folder
  // that can be made is taken.
  kv::test::WriteFile(folder_ / "datei", "x");
  CBatchDlg dialog(frame.get());
  dialog.show();
  const fs::path impossible = folder_ / "datei" / "aus";
  for (const fs::path& typed : {impossible, folder_ / "getippt"}) {
    dialog.FolderEdit()->selectAll();
    for (QChar c : QString::fromStdString(typed.string())) Press(dialog.FolderEdit(), 0, c);
    Press(dialog.FolderEdit(), Qt::Key_Return);
  }
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_NE(messages_.Texts()[0].find("Der Ausgabe-Ordner " + impossible.string() + " fehlt"), std::string::npos)
      << messages_.Texts()[0];
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Folder(), (folder_ / "getippt").string());
  EXPECT_TRUE(fs::is_directory(folder_ / "getippt"));

  // A folder where p0's file should go: that line names the file and the reason.
  fs::create_directories(folder_ / "getippt" / "p0.png");
  EXPECT_EQ(pane.RunConversion(dialog.Folder(), 2, kPolicyOverwrite), 1);
  QTreeWidget* log = pane.ProcessDlg()->Log();
  std::vector<std::string> failed;
  for (int i = 0; i < log->topLevelItemCount(); ++i) {
    const std::string line = log->topLevelItem(i)->text(0).toStdString();
    if (line.rfind("     Dateispeicherungsfehler...", 0) == 0) failed.push_back(line);
  }
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find((folder_ / "getippt" / "p0.png").string()), std::string::npos) << failed[0];
  EXPECT_GT(failed[0].size(), std::string("     Dateispeicherungsfehler... ").size() +
                                  (folder_ / "getippt" / "p0.png").string().size() + 10)
      << failed[0];
  EXPECT_TRUE(fs::exists(folder_ / "getippt" / "p1.png"));
}

// The log window closes like every other: by its button, by Escape and by the window's close.
TEST_F(BatchPane, TheLogWindowCloses) {
  auto frame = BatchFrame(1);
  CBatchView& pane = frame->BatchView();
  pane.Job().Item(0).width = 5;
  pane.Job().Item(0).height = 5.0 * 2 / 3;
  const std::string out = (folder_ / "aus").string();
  const std::function<void(CBatchProcessDlg*)> closers[] = {
      [](CBatchProcessDlg* log) { log->CloseButton()->click(); },
      [](CBatchProcessDlg* log) { Press(log, Qt::Key_Escape); },
      [](CBatchProcessDlg* log) { log->close(); },
  };
  for (const auto& close : closers) {
    ASSERT_GE(pane.RunConversion(out, 2, kPolicyOtherName), 1);
    QPointer<CBatchProcessDlg> log = pane.ProcessDlg();
    ASSERT_TRUE(log && log->isVisible());
    close(log);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(log.isNull());
    EXPECT_EQ(pane.ProcessDlg(), nullptr);
  }
}

TEST_F(BatchPane, BatchPrintingPrintsEveryEntryInOneJob) {
  auto frame = BatchFrame(2);
  CBatchView& pane = frame->BatchView();
  // Entry 0: 2 x 1 sheets less one skipped; entry 1 (turned): 1 x 2 sheets.
  pane.Job().Item(0).width = 30;
  pane.Job().Item(0).height = 20;
  pane.Job().Item(0).skippedSheets = {{1, 0}};
  pane.Job().Item(1).width = 15;
  pane.Job().Item(1).height = 40;
  pane.Job().Item(1).quarterTurns = 1;
  // Nearest neighbour: the quickest print copy.
  pane.Job().Item(0).interpolation = pane.Job().Item(1).interpolation = 5;
  const fs::path pdf = folder_ / "stapel.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  printer.setResolution(72);
  printer.setPageSize(QPageSize(QPageSize::A4));
  frame->View().UsePrinter(&printer);
  messages_.QueueAnswer(kv::IDOK);
  pane.Action(ID_PRINT_BATCH)->trigger();
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].text.find("fertig zum Drucken 3 Seiten"), std::string::npos);
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(pdf)), "Pages"), "3");
}

}  // namespace
