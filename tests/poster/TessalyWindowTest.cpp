// The poster program's main window in the process on the offscreen platform: start-up
// and placement, loading, saving and turning pictures, the sheet grid with its status
// lines, and the settings dialogs of the task panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/program/AboutDlg.h"
#include "poster/program/BatchDlg.h"
#include "poster/program/EdgesDlg.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PageSetupDlg.h"
#include "poster/program/PicPropertiesDlg.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/PreviewFileDialog.h"
#include "poster/program/PrintProcessDlg.h"
#include "poster/program/ResizeMethodDlg.h"
#include "poster/program/TaskPanel.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TiffFixtures.h"
#include "tests/support/WidgetTextRoom.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

// A picture with a colour gradient at a resolution, written by Qt.
void WriteTestPicture(const fs::path& path, int w, int h, int dpi, const char* format = "PNG",
                      QImage::Format pixels = QImage::Format_RGB32) {
  QImage image(w, h, pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
  image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), format));
}

// ImageMagick's view of a file: "FORMAT WIDTH HEIGHT".
std::string Identify(const fs::path& path) {
  const std::string command = "identify -format '%m %w %h' '" + path.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::array<char, 256> buffer{};
  std::string out;
  while (fgets(buffer.data(), int(buffer.size()), pipe.get())) out += buffer.data();
  return out;
}

void ClickAt(QWidget& widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

class Tessaly : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }

  void SetUp() override {
    folder_ = kv::poster::test::FreshTessalyTestFolder();
  }

  // The window as a user sees it a moment after the start: drawn, and the page options
  // filled with what the print system said after the first drawing.
  std::unique_ptr<CMainFrame> ShownFrame(const std::string& start = {}) {
    auto frame = std::make_unique<CMainFrame>(start);
    frame->resize(1000, 800);
    frame->show();
    QLabel* printer = frame->PageSetup().PrinterLabel();
    EXPECT_TRUE(kv::uitest::WaitFor([printer] { return !printer->text().isEmpty(); }));
    kv::uitest::Pump();  // the layout the new texts asked for
    return frame;
  }

  // Poster size in cm with the proportions left free.
  static void SetPosterSize(CMainFrame& frame, const char* width, const char* height) {
    CPosterSizeDlg& size = frame.PosterSize();
    size.KeepRatioBox()->setChecked(false);
    size.OnKeepRatio();
    size.WidthBox()->setText(width);
    size.HeightBox()->setText(height);
  }

  kv::MessageRecorder messages_;
  fs::path folder_;
};

TEST_F(Tessaly, TitleNamesThePictureFromTheCommandLine) {
  const fs::path picture = folder_ / "pic.jpg";
  WriteTestPicture(picture, 64, 48, 72, "JPEG");
  auto frame = ShownFrame(picture.string());
  EXPECT_EQ(frame->windowTitle().toStdString(), "Kolvane Tessalin 1.0 - " + picture.string());
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_TRUE(frame->TaskPanel().Item(IDS_CROP_LINK)->isEnabled());
  EXPECT_TRUE(frame->PosterSize().WidthBox()->isEnabled());

  auto empty = ShownFrame();
  EXPECT_EQ(empty->windowTitle().toStdString(), "Kolvane Tessalin 1.0");
  EXPECT_FALSE(empty->View().HasPicture());
  EXPECT_FALSE(empty->Action(ID_FILE_SAVE)->isEnabled());
  // Until a picture is shown the crop link and the dialogs' controls stay disabled.
  EXPECT_FALSE(empty->TaskPanel().Item(IDS_CROP_LINK)->isEnabled());
  EXPECT_FALSE(empty->PosterSize().WidthBox()->isEnabled());
  EXPECT_FALSE(empty->ResizeMethod().List()->isEnabled());
}

TEST_F(Tessaly, StartPictureThatIsNoPictureOrCannotBeRead) {
  const fs::path text = folder_ / "notiz.jpg";
  std::ofstream(text) << "Das ist kein Bild.\n";
  auto frame = ShownFrame(text.string());
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Unbekanntes Dateiformat"});
  EXPECT_TRUE(frame->View().NothingToShow());
  EXPECT_FALSE(frame->Action(ID_ROTATE_90)->isEnabled());
  // The refused file is not shown, and the title names no picture.
  EXPECT_EQ(frame->windowTitle().toStdString(), "Kolvane Tessalin 1.0");

  EXPECT_TRUE(CanReadStartPicture(text.string()));
  EXPECT_FALSE(CanReadStartPicture((folder_ / "fehlt.jpg").string()));
  EXPECT_FALSE(CanReadStartPicture(folder_.string()));
}

// The first bytes of a photo: the picture breaks off long before its last row.
void WriteTruncatedPicture(const fs::path& path, const char* format, qint64 keep) {
  QImage image(1200, 800, QImage::Format_RGB32);
  uint32_t seed = 7;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1664525 + 1013904223;
      image.setPixel(x, y, qRgb(x % 256, y % 256, int(seed >> 24)));
    }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, format));
  ASSERT_GT(data.size(), keep);
  std::ofstream(path, std::ios::binary).write(data.constData(), std::streamsize(keep));
}

TEST_F(Tessaly, DamagedPictureIsToldAndNotOpened) {
  const fs::path good = folder_ / "gut.png";
  WriteTestPicture(good, 64, 48, 72);
  for (const char* format : {"JPEG", "PNG"}) {
    SCOPED_TRACE(format);
    const fs::path damaged = folder_ / (std::string("halb.") + format);
    WriteTruncatedPicture(damaged, format, 5000);
    messages_.Clear();
    auto frame = ShownFrame(damaged.string());
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Die Bilddatei ist beschädigt oder unvollständig."});
    EXPECT_FALSE(frame->View().HasPicture());
    EXPECT_TRUE(frame->View().NothingToShow());
    EXPECT_FALSE(frame->Action(ID_PRINT_POSTER)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled());
    // Opened over a picture shown, the damaged one replaces nothing with grey.
    ASSERT_TRUE(frame->OpenChosenFile(good.string()));
    EXPECT_FALSE(frame->OpenChosenFile(damaged.string()));
    EXPECT_FALSE(frame->View().HasPicture());
    EXPECT_EQ(messages_.Texts().back(), "Die Bilddatei ist beschädigt oder unvollständig.");
  }
}

// A small deflated TIFF that states 17,000 x 17,000 pixels: refused by its header at once,
// in words that say why.
TEST_F(Tessaly, PictureBeyondTheLimitIsToldAsTooLarge) {
  const fs::path small = folder_ / "klein.tif";
  WriteTestPicture(small, 64, 64, 72, "TIFF");
  std::ifstream in(small, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path huge = folder_ / "riesig.tif";
  std::ofstream(huge, std::ios::binary) << kv::test::WithTiffSize(bytes, 17000, 17000);
  auto frame = ShownFrame(huge.string());
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Das Bild ist zu groß, um es zu öffnen."});
  EXPECT_FALSE(frame->View().HasPicture());
  EXPECT_TRUE(frame->View().NothingToShow());
}

// A picture refused by "Öffnen" while another one is shown, cropped and in crop mode: the
// program is as if no picture were open, its panel, title and commands included; the next
// picture that opens is shown and live again.
TEST_F(Tessaly, ARefusedOpenLeavesNothingOfThePictureShownBefore) {
  const fs::path good = folder_ / "gut.png", small = folder_ / "klein.tif", huge = folder_ / "riesig.tif";
  WriteTestPicture(good, 400, 300, 72);
  WriteTestPicture(small, 64, 64, 72, "TIFF");
  kv::test::WriteFile(huge, kv::test::WithTiffSize(kv::test::ReadFile(small), 17000, 17000));
  const auto empty = ShownFrame();
  auto frame = ShownFrame(good.string());
  CMaravinView& view = frame->View();
  frame->OnTaskPanelNotify(IDS_CROP_LINK);
  view.repaint();
  const ScreenRect p = view.Layout().Picture();
  view.SetCropRect({p.left, p.top, p.left + p.Width() / 2, p.bottom});
  view.ApplyCrop();
  view.SetCropMode(true, false);
  ASSERT_TRUE(view.CropBar()->isVisible());

  EXPECT_FALSE(frame->OpenChosenFile(huge.string()));
  EXPECT_EQ(messages_.Texts().size(), 1u);
  EXPECT_FALSE(view.HasPicture());
  EXPECT_TRUE(view.NothingToShow());
  EXPECT_FALSE(view.CropMode());
  EXPECT_FALSE(view.CropBar()->isVisible());
  EXPECT_TRUE(view.CropHistory().empty());
  EXPECT_EQ(frame->windowTitle(), empty->windowTitle());
  CPicPropertiesDlg& properties = frame->PicProperties();
  // The labels read as at the start, but for a blank at their end.
  EXPECT_EQ(properties.SizeLabel()->text().trimmed(), empty->PicProperties().SizeLabel()->text());
  EXPECT_EQ(properties.ColorsLabel()->text().trimmed(), empty->PicProperties().ColorsLabel()->text());
  EXPECT_EQ(properties.DpiLabel()->text().trimmed(), empty->PicProperties().DpiLabel()->text());
  EXPECT_FALSE(frame->PosterSize().WidthBox()->isEnabled());
  for (unsigned id : {ID_FILE_SAVE, ID_ROTATE_90, ID_ROTATE_180, ID_PREVIEW, ID_PRINT_POSTER})
    EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
  QToolButton* cropLink = frame->TaskPanel().Item(IDS_CROP_LINK);
  EXPECT_FALSE(cropLink->isEnabled());
  EXPECT_EQ(cropLink->text(), "Bild beschneiden");
  frame->OnTaskPanelNotify(IDS_CROP_LINK);
  EXPECT_FALSE(view.CropMode());
  EXPECT_FALSE(view.CropBar()->isVisible());

  ASSERT_TRUE(frame->OpenChosenFile(good.string()));
  EXPECT_FALSE(view.NothingToShow());
  EXPECT_TRUE(cropLink->isEnabled());
  EXPECT_TRUE(frame->PosterSize().WidthBox()->isEnabled());
  EXPECT_TRUE(frame->Action(ID_ROTATE_90)->isEnabled());
  EXPECT_EQ(frame->windowTitle().toStdString(), "Kolvane Tessalin 1.0 - " + good.string());
}

// A whole PNG of one colour, 16,000 pixels a side in less than a megabyte: more than its
// pixel data may buy, so it is told as too large, never as damaged.
TEST_F(Tessaly, AWholeFileRefusedForItsSizeIsToldAsTooLargeNotDamaged) {
  const fs::path flat = folder_ / "flach.png";
  ASSERT_TRUE(kv::test::WriteFlatPng(flat, 16000, 16000));
  auto frame = ShownFrame(flat.string());
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Das Bild ist zu groß, um es zu öffnen."});
  EXPECT_FALSE(frame->View().HasPicture());
}

TEST_F(Tessaly, StoredPositionPlacesTheWindowOnlyWhenItHasSixteenBytes) {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  WriteWindowPosition(store, {10, 20, 610, 420});
  {
    CMainFrame frame;
    EXPECT_EQ(frame.ApplyStoredPlacement(), 1);
    EXPECT_EQ(frame.pos(), QPoint(10, 20));
    EXPECT_EQ(frame.size(), QSize(600, 400));
  }
  store.SetBinary(SettingsKey(), "Position", std::vector<uint8_t>(12, 1));
  CMainFrame frame;
  frame.ApplyStoredPlacement();
  EXPECT_EQ(frame.pos(), QPoint(100, 100));
  EXPECT_EQ(frame.size(), QSize(800, 600));
  frame.close();
  EXPECT_EQ(ReadWindowPosition(store), (WindowRect{100, 100, 900, 700}));
}

TEST_F(Tessaly, SavesAtPosterSizeInEveryFormat) {
  const fs::path picture = folder_ / "quelle.png";
  WriteTestPicture(picture, 300, 240, 72);
  auto frame = ShownFrame(picture.string());
  SetPosterSize(*frame, "50,00", "40,00");
  struct Case {
    int filter;
    const char* identified;
    const char* file;
  };
  const Case cases[] = {{1, "JPEG", "bild.jpg"}, {2, "BMP3", "bild.bmp"}, {3, "PNG", "bild.png"},
                        {4, "GIF", "bild.gif"},  {5, "TIFF", "bild.tiff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(frame->SaveChosenFile((folder_ / "bild").string(), c.filter));
    EXPECT_EQ(Identify(folder_ / c.file), std::string(c.identified) + " 1417 1133");
  }
  EXPECT_TRUE(messages_.Texts().empty());
  EXPECT_EQ(ReadSetting(kv::SettingsStore::Instance(), "SaveFilePath"), folder_.string());
}

TEST_F(Tessaly, SavingUnderAnExistingNameAsksFirst) {
  const fs::path picture = folder_ / "quelle.png";
  WriteTestPicture(picture, 120, 90, 72);
  auto frame = ShownFrame(picture.string());
  SetPosterSize(*frame, "10,00", "7,50");
  std::ofstream(folder_ / "bild.jpg") << "alt";

  messages_.QueueAnswer(kv::IDNO);
  EXPECT_FALSE(frame->SaveChosenFile((folder_ / "bild.png").string(), 1));
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].text.find("bild.jpg"), std::string::npos);
  EXPECT_EQ(fs::file_size(folder_ / "bild.jpg"), 3u);
  EXPECT_FALSE(fs::exists(folder_ / "bild.png"));

  messages_.QueueAnswer(kv::IDYES);
  EXPECT_TRUE(frame->SaveChosenFile((folder_ / "bild.png").string(), 1));
  EXPECT_EQ(Identify(folder_ / "bild.jpg"), "JPEG 283 212");
}

TEST_F(Tessaly, PosterLimitsWhenSaving) {
  const fs::path picture = folder_ / "quelle.png";
  WriteTestPicture(picture, 100, 100, 10);
  auto frame = ShownFrame(picture.string());
  SetPosterSize(*frame, "400,00", "400,00");
  EXPECT_TRUE(frame->SaveChosenFile((folder_ / "gross").string(), 3));
  EXPECT_EQ(Identify(folder_ / "gross.png"), "PNG 1574 1574");

  SetPosterSize(*frame, "400,01", "400,00");
  EXPECT_FALSE(frame->SaveChosenFile((folder_ / "zu-gross").string(), 3));
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{"Bild zu groß...", "Das Bild kann nicht gespeichert werden..."}));
  EXPECT_FALSE(fs::exists(folder_ / "zu-gross.png"));
}

TEST_F(Tessaly, HugePosterBitmapIsRefusedCleanly) {
  // 400 cm at 300 dpi would need a bitmap of 6.7 GB.
  const fs::path picture = folder_ / "quelle.png";
  WriteTestPicture(picture, 200, 200, 300);
  auto frame = ShownFrame(picture.string());
  SetPosterSize(*frame, "400,00", "400,00");
  EXPECT_FALSE(frame->SaveChosenFile((folder_ / "riesig").string(), 1));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Das Bild kann nicht gespeichert werden..."});
  EXPECT_FALSE(fs::exists(folder_ / "riesig.jpg"));
}

TEST_F(Tessaly, RotatingTurnsTheRatioAndThePosterSize) {
  const fs::path picture = folder_ / "quer.png";
  WriteTestPicture(picture, 3000, 2000, 72);
  auto frame = ShownFrame(picture.string());
  EXPECT_DOUBLE_EQ(frame->View().PictureRatio(), 1.5);
  EXPECT_EQ(frame->PicProperties().SizeLabel()->text().toStdString(), "Größe: 105,83 x 70,55");
  frame->Action(ID_ROTATE_90)->trigger();
  EXPECT_DOUBLE_EQ(frame->View().PictureRatio(), 1 / 1.5);
  EXPECT_EQ(frame->View().Picture().Width(), 2000);
  // The picture's size line names the turned sides.
  EXPECT_EQ(frame->PicProperties().SizeLabel()->text().toStdString(), "Größe: 70,55 x 105,83");
  EXPECT_NEAR(frame->PosterSize().Ratio(), 1 / 1.5, 1e-12);
  // The height box took the old width; the width follows the new proportions.
  EXPECT_EQ(frame->PosterSize().HeightBox()->text(), "64,00");
  EXPECT_EQ(frame->PosterSize().WidthBox()->text(), "42,67");
  frame->Action(ID_ROTATE_180)->trigger();
  EXPECT_DOUBLE_EQ(frame->View().PictureRatio(), 1 / 1.5);
}

// What a user types into "Höhe" while "Drehen 90" still turns the picture waits in the
// window system's queue behind the click: the rotation writes its sizes first, and the
// typed height stays, with the width following it in the turned proportions.
TEST_F(Tessaly, AHeightTypedWhileTheRotationRunsKeepsTheUsersValue) {
  const fs::path picture = folder_ / "quer.png";
  WriteTestPicture(picture, 3000, 2000, 72);
  auto frame = ShownFrame(picture.string());
  auto* bar = frame->findChild<QToolBar*>("Standard");
  ASSERT_NE(bar, nullptr);
  QWidget* rotate = bar->widgetForAction(frame->Action(ID_ROTATE_90));
  ASSERT_NE(rotate, nullptr);
  QLineEdit* height = frame->PosterSize().HeightBox();
  const QPointF middle = QRectF(rotate->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(rotate, new QMouseEvent(type, middle, rotate->mapToGlobal(middle), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                        Qt::NoModifier));
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
  } typed[] = {{Qt::Key_A, Qt::ControlModifier, ""}, {Qt::Key_1, {}, "1"}, {Qt::Key_2, {}, "2"}, {Qt::Key_0, {}, "0"}};
  for (const auto& k : typed)
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(height, new QKeyEvent(type, k.key, k.mods, QString::fromLatin1(k.text)));
  kv::uitest::Pump();
  EXPECT_EQ(frame->View().Picture().Width(), 2000) << "the picture was not turned";
  EXPECT_EQ(height->text().toStdString(), "120");
  EXPECT_EQ(frame->PosterSize().WidthBox()->text().toStdString(), "80,00");
  const auto [width, shownHeight] = frame->PosterSize().GetPosterSizeCm();
  EXPECT_DOUBLE_EQ(shownHeight, 120.0);
  EXPECT_NEAR(width, 80.0, 0.005);
}

// "Höhe" selected whole to be typed over, then "Drehen 90": the box shows the turned
// height, still selected, so the digits typed next replace it instead of trailing behind
// its decimals, where they would change nothing a user sees.
TEST_F(Tessaly, ABoxSelectedForTypingStaysSelectedWhenTheRotationRewritesIt) {
  const fs::path picture = folder_ / "quer.png";
  WriteTestPicture(picture, 3000, 2000, 72);
  auto frame = ShownFrame(picture.string());
  frame->activateWindow();
  QLineEdit* height = frame->PosterSize().HeightBox();
  height->setFocus();
  ASSERT_TRUE(kv::uitest::WaitFor([height] { return height->hasFocus(); })) << "the window does not take the keyboard";
  height->selectAll();
  frame->Action(ID_ROTATE_90)->trigger();
  EXPECT_EQ(height->text().toStdString(), "64,00");
  EXPECT_EQ(height->selectedText().toStdString(), "64,00");
  for (const char digit : std::string("66")) {
    const int key = Qt::Key_0 + (digit - '0');
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier, QString(QChar(digit)));
      QCoreApplication::sendEvent(height, &event);
    }
  }
  EXPECT_EQ(height->text().toStdString(), "66");
  EXPECT_EQ(frame->PosterSize().WidthBox()->text().toStdString(), "44,00");
  // A box the user is not about to type over is written as before: the width, not selected.
  EXPECT_FALSE(frame->PosterSize().WidthBox()->hasSelectedText());
}

class TessalyGrid : public Tessaly {
 protected:
  // A sheet of 19.0 x 27.7 cm: the A4 printable area less 1 cm margins, no glue edges.
  std::unique_ptr<CMainFrame> GridFrame() {
    const fs::path picture = folder_ / "poster.png";
    WriteTestPicture(picture, 500, 700, 72);
    auto frame = ShownFrame(picture.string());
    frame->PageSetup().ApplyPageState({}, {1000, 1000, 1000, 1000, 0, 0});
    frame->Edges().GlueEdgesBox()->setChecked(false);
    frame->Edges().OnGlueEdges();
    SetPosterSize(*frame, "50,00", "70,00");
    return frame;
  }
};

TEST_F(TessalyGrid, ShowsSheetCountQualityAndSkippedSheets) {
  auto frame = GridFrame();
  CMaravinView& view = frame->View();
  QImage shot = view.grab().toImage();
  const int copies = view.ScreenCopiesMade();
  EXPECT_TRUE(view.FirstStatusLine().startsWith("9 A4 Seiten (Qualität:")) << view.FirstStatusLine().toStdString();
  EXPECT_EQ(view.SecondStatusLine(), "Postergröße: Breite = 50,00 cm, Höhe = 70,00 cm");
  const GridLayout layout = view.Layout();
  ASSERT_TRUE(layout.valid);
  EXPECT_EQ(layout.grid.Width(), 3 * layout.cellWidth);
  EXPECT_EQ(layout.grid.Height(), 3 * layout.cellHeight);

  // Skip the middle sheet: a red cross through its cell.
  const QPoint middle(layout.grid.left + layout.cellWidth * 3 / 2, layout.grid.top + layout.cellHeight * 3 / 2);
  ClickAt(view, middle);
  shot = view.grab().toImage();
  EXPECT_TRUE(view.FirstStatusLine().startsWith("8 A4 Seiten")) << view.FirstStatusLine().toStdString();
  ASSERT_EQ(view.SkippedSheets().size(), 1u);
  EXPECT_EQ(view.SkippedSheets()[0], std::make_pair(1, 1));
  EXPECT_EQ(shot.pixelColor(middle), QColor(255, 0, 0));

  ClickAt(view, middle);
  shot = view.grab().toImage();
  // Painting reuses the picture's copy at screen size as long as that size stays.
  EXPECT_EQ(view.ScreenCopiesMade(), copies);
  EXPECT_TRUE(view.SkippedSheets().empty());
  EXPECT_NE(shot.pixelColor(middle), QColor(255, 0, 0));
  EXPECT_TRUE(view.FirstStatusLine().startsWith("9 "));
}

TEST_F(TessalyGrid, SkippedSheetsFollowTheWholeColumns) {
  auto frame = GridFrame();
  CMaravinView& view = frame->View();
  view.grab();
  ClickAt(view, {view.Layout().grid.left + 2, view.Layout().grid.top + 2});
  ASSERT_EQ(view.SkippedSheets().size(), 1u);
  SetPosterSize(*frame, "55,10", "70,00");  // 2.63 -> 2.90 sheets across: still three columns
  EXPECT_EQ(view.SkippedSheets().size(), 1u);
  SetPosterSize(*frame, "57,19", "70,00");  // 3.01: a fourth column
  EXPECT_TRUE(view.SkippedSheets().empty());
}

TEST_F(TessalyGrid, NoRoomOnTheSheetShowsWhyInsteadOfAGrid) {
  auto frame = GridFrame();
  frame->PageSetup().ApplyPageState({}, {10500, 1000, 10500, 1000, 0, 0});
  CMaravinView& view = frame->View();
  view.grab();
  EXPECT_FALSE(view.Layout().valid);
  EXPECT_EQ(view.FirstStatusLine(), "Ränder und Klebekanten lassen auf dem Blatt keinen Platz für das Poster.");
  ClickAt(view, {300, 300});
  EXPECT_TRUE(view.SkippedSheets().empty());
}

TEST_F(Tessaly, PosterSizeDialogRatesAndLimits) {
  struct Case {
    int w, h, dpi;
    const char* posterW;
    const char* posterH;
    int rating;
  };
  const Case cases[] = {{3000, 2000, 300, "100,00", "66,67", 4}, {1000, 750, 72, "200,00", "150,00", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posterW);
    const fs::path picture = folder_ / "bild.png";
    WriteTestPicture(picture, c.w, c.h, c.dpi);
    auto frame = ShownFrame(picture.string());
    SetPosterSize(*frame, c.posterW, c.posterH);
    EXPECT_EQ(frame->PosterSize().GetQualityRating(), c.rating);
    frame->View().grab();
    EXPECT_TRUE(frame->View().FirstStatusLine().endsWith(c.rating == 4 ? "Sehr gut )" : "Ausreichend )"))
        << frame->View().FirstStatusLine().toStdString();
  }

  const fs::path landscape = folder_ / "quer.png";
  WriteTestPicture(landscape, 400, 300, 72);
  auto frame = ShownFrame(landscape.string());
  CPosterSizeDlg& size = frame->PosterSize();
  size.WidthBox()->setText("900");
  EXPECT_EQ(size.WidthBox()->text(), "800,00");
  EXPECT_EQ(size.HeightBox()->text(), "600,00");

  const fs::path portrait = folder_ / "hoch.png";
  WriteTestPicture(portrait, 300, 400, 72);
  frame->OpenChosenFile(portrait.string());
  size.WidthBox()->setText("700");
  EXPECT_EQ(size.WidthBox()->text(), "600,00");
  EXPECT_EQ(size.HeightBox()->text(), "800,00");
  size.OnHeightPlus();  // 801 cm is refused
  EXPECT_EQ(size.HeightBox()->text(), "800,00");

  // In percent of the picture both sides keep the same number.
  size.UnitList()->setCurrentIndex(4);
  size.OnUnitChange();
  EXPECT_EQ(size.UnitLabel()->text(), "percent");
  size.WidthBox()->setText("50");
  EXPECT_EQ(size.HeightBox()->text(), "50,00");
  const auto [widthCm, heightCm] = size.GetPosterSizeCm();
  EXPECT_NEAR(widthCm, 150 / 72.0 * 2.539961, 1e-9);
  EXPECT_NEAR(heightCm, 200 / 72.0 * 2.539961, 1e-9);
}

TEST_F(Tessaly, SheetModeCountsSheetsOfTheUsableSheet) {
  const fs::path picture = folder_ / "bild.png";
  WriteTestPicture(picture, 400, 300, 72);
  auto frame = ShownFrame(picture.string());
  // A usable sheet of 19 x 27 cm: A4 less glue edges of 2 and 2,7 cm.
  frame->Edges().RightBox()->setText("2,00");
  frame->Edges().BottomBox()->setText("2,70");
  CPosterSizeDlg& size = frame->PosterSize();
  EXPECT_EQ(size.WidthBox()->text(), "64,00");
  EXPECT_EQ(size.HeightBox()->text(), "48,00");
  size.OnBySheets();
  EXPECT_EQ(size.WidthBox()->text(), "3");
  EXPECT_EQ(size.HeightBox()->text(), "1,58");
  EXPECT_EQ(size.UnitLabel()->text(), "Blätter");
  size.OnWidthMinus();
  size.OnWidthMinus();
  size.OnWidthMinus();
  EXPECT_EQ(size.WidthBox()->text(), "1");
}

TEST_F(Tessaly, GlueEdgesStayWithinTheirLimits) {
  const fs::path picture = folder_ / "bild.png";
  WriteTestPicture(picture, 400, 300, 72);
  auto frame = ShownFrame(picture.string());
  CEdgesDlg& edges = frame->Edges();
  edges.RightBox()->setText("0,2");
  EXPECT_EQ(edges.RightBox()->text(), "0,40");
  // A usable width of 19 cm: the upper limit is a tenth of it.
  frame->PageSetup().ApplyPageState({}, {1000, 0, 1000, 0, 0, 0});
  edges.RightBox()->setText("2,5");
  EXPECT_EQ(edges.RightBox()->text(), "1,90");
  edges.BottomBox()->setText("2,5");
  EXPECT_EQ(edges.BottomBox()->text(), "2,5");  // within a tenth of the 29,7 cm height: kept

  edges.RightBox()->setText("1,00");
  frame->ApplySettingsToView(true);
  CPageSetupDlg& page = frame->PageSetup();
  page.UnitList()->setCurrentIndex(1);
  page.OnUnitChange();
  EXPECT_EQ(edges.RightBox()->text(), "10,00");
  EXPECT_EQ(edges.RightUnitLabel()->text(), "mm");
  page.UnitList()->setCurrentIndex(2);
  page.OnUnitChange();
  EXPECT_EQ(edges.RightBox()->text(), "0,39");
  EXPECT_EQ(edges.RightUnitLabel()->text(), "inch");
  EXPECT_EQ(page.SizeLabel()->text(), "8,27 x 11,69");

  edges.GlueEdgesBox()->setChecked(false);
  edges.OnGlueEdges();
  EXPECT_FALSE(edges.RightBox()->isEnabled());
  EXPECT_FALSE(edges.CornerNotesBox()->isEnabled());
  EXPECT_EQ(page.GetPageInfo(true).UsableWidth(), 19.0);
}

// The print system is asked after the window is first drawn: its plug-in and server would
// hold the window back. What needs the printer before asks it then.
TEST_F(Tessaly, ThePrinterIsAskedAfterTheFirstDrawingOrWhenNeededBefore) {
  {
    CMainFrame frame;
    EXPECT_TRUE(frame.PageSetup().PrinterLabel()->text().isEmpty());
    frame.resize(1000, 800);
    frame.show();
    EXPECT_TRUE(kv::uitest::WaitFor([&] { return !frame.PageSetup().PrinterLabel()->text().isEmpty(); }));
    EXPECT_FALSE(frame.PageSetup().PaperLabel()->text().isEmpty());
    EXPECT_FALSE(frame.PageSetup().SizeLabel()->text().isEmpty());
  }
  // A start picture needs the page before the window shows.
  const fs::path picture = folder_ / "start.png";
  WriteTestPicture(picture, 40, 30, 72);
  CMainFrame frame(picture.string());
  EXPECT_FALSE(frame.PageSetup().PrinterLabel()->text().isEmpty());
  EXPECT_GT(frame.PageSetup().GetPageInfo(false).printableWidth, 0);
}

TEST_F(Tessaly, PageOptionsWithoutAPrinter) {
  auto frame = ShownFrame();
  CPageSetupDlg& page = frame->PageSetup();
  if (!page.NoPrinter()) GTEST_SKIP() << "this machine has a printer";
  EXPECT_EQ(page.PrinterLabel()->text(), "Unbekannt");
  EXPECT_EQ(page.PaperLabel()->text(), "A4");
  EXPECT_EQ(page.SizeLabel()->text(), "21,00 x 29,70");
  EXPECT_EQ(page.MarginsLabel()->text(), "(0,00;0,00) x (0,00;0,00) ");
  page.OnPageSetup();
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Printer is undefined..."});

  const fs::path picture = folder_ / "bild.png";
  WriteTestPicture(picture, 40, 30, 72);
  frame->OpenChosenFile(picture.string());
  EXPECT_TRUE(frame->Action(ID_FILE_SAVE)->isEnabled());
  EXPECT_FALSE(frame->Action(ID_PRINT_POSTER)->isEnabled());
  EXPECT_FALSE(frame->Action(ID_PREVIEW)->isEnabled());
  EXPECT_EQ(ReadSetting(kv::SettingsStore::Instance(), "OpenFilePath"), folder_.string());

  page.ApplyPageState({}, {635, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(page.GetPageInfo(true).marginLeft, 0.635);
  EXPECT_EQ(page.MarginsLabel()->text(), "(0,64;0,00) x (0,00;0,00) ");

  frame->close();
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  uint32_t value = 0;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(store.GetInt(kv::Hive::CurrentUser, SettingsKey(), "PageOrient", value));
  EXPECT_FALSE(store.GetInt(kv::Hive::CurrentUser, SettingsKey(), "PageSize", value));
  EXPECT_FALSE(store.GetBinary(kv::Hive::CurrentUser, SettingsKey(), "PageMargins", bytes));
}

TEST_F(Tessaly, PicturePropertiesShowSizeResolutionAndColours) {
  EXPECT_EQ(FormatByteSize(1024), "1024 Byte");
  EXPECT_EQ(FormatByteSize(1025), "1 KByte");
  EXPECT_EQ(FormatByteSize(1048576), "1024 KByte");
  EXPECT_EQ(FormatByteSize(1049600), "1 MByte");

  const fs::path picture = folder_ / "bild.jpg";
  WriteTestPicture(picture, 1200, 800, 300, "JPEG");
  auto frame = ShownFrame(picture.string());
  CPicPropertiesDlg& properties = frame->PicProperties();
  EXPECT_EQ(properties.SizeLabel()->text(), "Größe: 10,16 x 6,77");
  EXPECT_EQ(properties.DpiLabel()->text(), "DPI: 300");
  EXPECT_EQ(properties.ColorsLabel()->text(), "Farben: 24bppRGB");
  for (const auto& [index, text] : {std::pair{3, "Größe: 4,00 x 2,67"}, std::pair{2, "Größe: 1200 x 800"}}) {
    properties.UnitList()->setCurrentIndex(index);
    properties.OnUnitChange();
    EXPECT_EQ(properties.SizeLabel()->text(), text);
  }

  const fs::path alpha = folder_ / "alpha.png";
  WriteTestPicture(alpha, 20, 20, 72, "PNG", QImage::Format_ARGB32);
  frame->OpenChosenFile(alpha.string());
  EXPECT_EQ(properties.ColorsLabel()->text(), "Farben: 32bppARGB");
}

// A photo with transparency, as a PNG with an alpha channel and as a format Qt reads: the
// poster view shows its pixels where it is opaque and white where it is clear, as paper
// would, and its colours are named.
TEST_F(Tessaly, APictureWithTransparencyIsDrawnOnWhite) {
  for (const char* format : {"PNG", "WEBP"}) {
    SCOPED_TRACE(format);
    const fs::path picture = folder_ / (std::string("durchsichtig.") + (format[0] == 'P' ? "png" : "webp"));
    // Left half clear, right half opaque red.
    QImage image(1600, 1200, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    QPainter(&image).fillRect(800, 0, 800, 1200, QColor(220, 20, 20));
    if (!image.save(QString::fromStdString(picture.string()), format, 100)) {
      EXPECT_STRNE(format, "PNG");
      continue;
    }
    auto frame = ShownFrame(picture.string());
    CMaravinView& view = frame->View();
    const QImage shot = view.grab().toImage();
    ASSERT_TRUE(view.Layout().valid);
    const ScreenRect p = view.Layout().Picture();
    // Points of the picture beside the sheet grid's lines.
    const GridLayout& layout = view.Layout();
    const auto offTheLines = [&](int x, int y) {
      while ((x - layout.grid.left) % layout.cellWidth < 2) x += 2;
      while ((y - layout.grid.top) % layout.cellHeight < 2) y += 2;
      return QPoint(x, y);
    };
    const QPoint clear = offTheLines(p.left + p.Width() / 4, p.top + p.Height() / 2);
    const QPoint opaque = offTheLines(p.left + p.Width() * 3 / 4, p.top + p.Height() / 2);
    EXPECT_EQ(shot.pixelColor(clear), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(opaque), QColor(220, 20, 20));
    EXPECT_EQ(frame->PicProperties().ColorsLabel()->text(), "Farben: 32bppARGB");
  }
}

TEST_F(Tessaly, ScalingMethodList) {
  auto frame = ShownFrame();
  CResizeMethodDlg& method = frame->ResizeMethod();
  EXPECT_EQ(method.GetMethodCode(), 7);
  for (const auto& [code, index] : {std::pair{3, 1}, std::pair{6, 2}, std::pair{4, 3}, std::pair{5, 0}, std::pair{1, 0}}) {
    method.SelectMethod(code);
    EXPECT_EQ(method.List()->currentIndex(), index) << code;
  }
  method.ShowBlankEntry(true);
  EXPECT_EQ(method.GetMethodCode(), 0);
  method.List()->setCurrentIndex(3);
  method.OnSelChange();
  EXPECT_EQ(method.List()->count(), 5);
  EXPECT_EQ(method.GetMethodCode(), 6);
}

TEST_F(Tessaly, HelpOpensTheGermanPageBesideTheProgram) {
  std::vector<std::string> opened;
  kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                       opened.push_back(path);
                                       return kv::kShellStarted;
                                     },
                                     {}});
  auto frame = ShownFrame();
  frame->Action(ID_HELP)->trigger();
  kv::SetShellRunHandlersForTesting({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(fs::path(opened[0]), kv::ProgramFolder() / "tessaly.html");
  std::ifstream page(opened[0]);
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("lang=\"de\""), std::string::npos);
  EXPECT_TRUE(messages_.Texts().empty());
}

// The desktop's opener is asked for real; when it answers that no program takes the page
// (here the opener is the system's "false"), the user is told so, with the page's place.
TEST_F(Tessaly, HelpWithoutAProgramToShowItSaysSo) {
  auto frame = ShownFrame();
  kv::test::TempDir openers;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // An opener of its own for each ask: the first may still be starting when the second is asked.
  for (const char* opener : {"false", "true"}) {
    fs::create_directories(openers / opener);
    fs::create_symlink(std::string("/bin/") + opener, openers / opener / "xdg-open");
    setenv("PATH", (openers / opener).c_str(), 1);
    frame->Action(ID_HELP)->trigger();
  }
  setenv("PATH", path.c_str(), 1);
  // The window goes on meanwhile; the refusal is told when the opener's answer comes.
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return !messages_.Texts().empty(); }, 20000));
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_NE(messages_.Texts()[0].find("Es ist kein Programm zum Anzeigen von HTML-Seiten eingerichtet"), std::string::npos)
      << messages_.Texts()[0];
  EXPECT_NE(messages_.Texts()[0].find((kv::ProgramFolder() / "tessaly.html").string()), std::string::npos);
}

// A start folder that does not exist gives way to its nearest existing parent, so that the
// dialogs never offer the folder's name as a file name.
TEST_F(Tessaly, FileDialogsStartInAFolderThatExists) {
  const fs::path folder = kv::test::SandboxRoot() / "dialoge";
  fs::create_directories(folder);
  EXPECT_EQ(ExistingStartFolder(QString::fromStdString((folder / "Pictures").string())).toStdString(),
            folder.string());
  EXPECT_EQ(ExistingStartFolder(QString::fromStdString((folder / "a" / "b").string())).toStdString(), folder.string());
  EXPECT_EQ(ExistingStartFolder(QString::fromStdString(folder.string())).toStdString(), folder.string());
  CPreviewFileDialog dialog(nullptr, QString::fromStdString((folder / "Pictures").string()), "All Files (*)", false);
  EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder.string());
  EXPECT_TRUE(dialog.selectedFiles().isEmpty() ||
              fs::path(dialog.selectedFiles().first().toStdString()).filename() != "Pictures")
      << dialog.selectedFiles().first().toStdString();
}

TEST_F(Tessaly, ThemeMenuHasNineEntriesWithStandardChecked) {
  auto frame = ShownFrame();
  QMenu* menu = frame->ThemeMenu();
  std::vector<std::string> checked, all;
  for (QAction* action : menu->actions()) {
    if (!action->isCheckable()) continue;
    all.push_back(action->text().toStdString());
    if (action->isChecked()) checked.push_back(action->text().toStdString());
  }
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(checked, std::vector<std::string>{"Standard"});
  const auto background = [](QWidget* dialog) { return dialog->grab().toImage().pixelColor(1, 1); };
  EXPECT_EQ(background(frame->GetTaskDialog(4)), QColor(0xC6, 0xD0, 0xD3));
  frame->Action(ID_THEME_SLIDER)->trigger();
  EXPECT_EQ(frame->GetThemeIndex(), 7);
  // The dialogs follow their group's colour on the next paint.
  EXPECT_EQ(background(frame->GetTaskDialog(4)), QApplication::palette().color(QPalette::Base));
  EXPECT_TRUE(frame->Action(ID_THEME_SLIDER)->isChecked());
  EXPECT_FALSE(frame->Action(ID_THEME_STANDARD)->isChecked());
  // The tool bar shows ten buttons with "Stapel"; "Interface" is not among them.
  EXPECT_EQ(frame->MainToolBar()->actions().size(), 10);
  EXPECT_TRUE(frame->BatchPane()->isHidden());
}

// The picture dialogs, with the German texts the program loads at start-up, open in the
// user's pictures folder before a folder was chosen.
TEST_F(Tessaly, FileDialogsAreGermanAndStartInThePicturesFolder) {
  kv::InstallQtTranslations();
  auto frame = ShownFrame();
  const fs::path pictures = kv::UserFolder(kv::UserFolderKind::kPictures);
  fs::create_directories(pictures);
  kv::uitest::ShownFileDialog shown;
  kv::uitest::WhenFileDialogShown([&] {
    kv::uitest::ReadFileDialog(shown);
    kv::uitest::AnswerFileDialog(false);
  });
  frame->OnFileOpen();
  EXPECT_TRUE(shown.Shows("Abbrechen") && shown.Shows("Dateiname:")) << testing::PrintToString(shown.texts);
  EXPECT_EQ(fs::path(shown.folder), fs::canonical(pictures));
}

}  // namespace

// The main window with its task panels and every dialog of the program show each label,
// button and group caption whole in its font.
TEST_F(Tessaly, EveryControlShowsItsTextWhole) {
  auto frame = ShownFrame();
  std::vector<std::string> cut = kv::test::CutTexts(*frame, "Hauptfenster");
  kv::poster::CBatchDlg batch(frame.get());
  kv::poster::CBatchProcessDlg process(frame.get());
  kv::poster::CWaitDlg wait(frame.get());
  kv::poster::CPrintProcessDlg printing(frame.get());
  kv::poster::CAboutDlg about(frame.get());
  for (auto [dialog, name] : {std::pair<QWidget*, const char*>{&batch, "Stapelverarbeitung"},
                              {&process, "Fortschritt"}, {&wait, "Bitte warten"}, {&printing, "Drucken"},
                              {&about, "Info"}}) {
    dialog->show();
    QApplication::processEvents();
    for (const std::string& line : kv::test::CutTexts(*dialog, name)) cut.push_back(line);
    dialog->hide();
  }
  std::string text;
  for (const std::string& line : cut) text += line + "\n";
  EXPECT_TRUE(cut.empty()) << cut.size() << " cut texts:\n" << text;
}
