// The open dialog's preview pane: fitting, the size and colour labels, several selected
// names and switching the pane off and on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include "platform/ui/WindowCore.h"
#include "poster/program/PosterPicture.h"
#include "poster/program/PreviewFileDialog.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

// The pane's file is read beside the dialog: its picture comes through the event loop.
void ShowAndWait(CPreviewFileDialog& dialog, const QString& path) {
  // ShowFile only starts the read. Its result is delivered as an event, so the loop below has to
  // keep the event loop running; a plain sleep would never let Loading() turn false.
  dialog.ShowFile(path);
  QElapsedTimer waited;
  waited.start();
  while (dialog.Pane()->Loading() && waited.elapsed() < 30000) kv::ui::WaitForUiEvents(100);
  // A non-fatal check: after the 30 seconds the failure is recorded and the caller still goes on
  // to its own checks.
  EXPECT_FALSE(dialog.Pane()->Loading()) << "the preview's read did not end";
}

class PreviewDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }
  void SetUp() override { folder_ = kv::poster::test::FreshTessalyTestFolder(); }
  // QImage::save picks the file format from the suffix of the name, so "rot8.bmp" becomes a BMP
  // and "rot.png" a PNG. A failed save is recorded, but the path is returned all the same.
  QString Save(const char* name, const QImage& image) {
    const QString path = QString::fromStdString((folder_ / name).string());
    EXPECT_TRUE(image.save(path));
    return path;
  }
  fs::path folder_;
};

TEST_F(PreviewDialog, PaneFitsThePictureAndNamesItsDepth) {
  QImage rgb(100, 50, QImage::Format_RGB32);
  rgb.fill(Qt::red);
  // An Indexed8 image is written with 8 bits per pixel, which gives the table a file of another
  // depth with the same size and content.
  QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
  QImage alpha(30, 60, QImage::Format_ARGB32);
  alpha.fill(qRgba(0, 0, 255, 128));
  struct Case {
    const char* name;
    QImage image;
    const char* width;
    const char* height;
    // The expected depth in bits per pixel; for the picture with alpha the label stays empty.
    const char* colours;
  } cases[] = {{"rot.png", rgb, "100", "50", "24"},
               {"rot8.bmp", indexed, "100", "50", "8"},
               {"durchsichtig.png", alpha, "30", "60", ""}};
  CPreviewFileDialog dialog(nullptr, QString::fromStdString(folder_.string()), "Alle (*)", false);
  dialog.show();
  dialog.Pane()->setFixedSize(200, 200);  // the dialog's layout keeps it so while the reads come in
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAndWait(dialog, Save(c.name, c.image));
    EXPECT_EQ(dialog.WidthLabel()->text(), c.width);
    EXPECT_EQ(dialog.HeightLabel()->text(), c.height);
    EXPECT_EQ(dialog.ColourLabel()->text(), c.colours);
  }
  // The loop ended on the 30 x 60 picture, so the 100 x 50 one is shown again for the geometry
  // check.
  ShowAndWait(dialog, QString::fromStdString((folder_ / "rot.png").string()));
  // Small pictures are enlarged to fit: 200 / 100 gives the factor 2, so 100 x 50 becomes 200 x
  // 100, and (200 - 100) / 2 leaves 50 pixels above it.
  EXPECT_EQ(dialog.Pane()->PictureRect(), QRect(0, 50, 200, 100));

  // Not a picture: an empty pane and empty labels.
  const QString text = QString::fromStdString((folder_ / "notiz.png").string());
  kv::test::WriteFile(folder_ / "notiz.png", "kein Bild");
  ShowAndWait(dialog, text);
  EXPECT_FALSE(dialog.Pane()->HasPicture());
  EXPECT_TRUE(dialog.WidthLabel()->text().isEmpty());
}

TEST_F(PreviewDialog, FileChosenWhileHiddenIsShownWhenThePaneComesBack) {
  // The two sizes are each other's transpose, so a picture left over from a.png cannot pass for
  // b.png in the checks at the end.
  QImage small(40, 20, QImage::Format_RGB32), other(20, 40, QImage::Format_RGB32);
  small.fill(Qt::green);
  other.fill(Qt::blue);
  CPreviewFileDialog dialog(nullptr, QString::fromStdString(folder_.string()), "Alle (*)", true);
  dialog.show();
  // Fatal, because the lines below use the pointer.
  ASSERT_NE(dialog.PreviewButton(), nullptr);
  EXPECT_TRUE(dialog.PreviewButton()->isChecked());
  ShowAndWait(dialog, Save("a.png", small));
  dialog.PreviewButton()->click();
  EXPECT_FALSE(dialog.PaneBox()->isVisible());
  EXPECT_FALSE(dialog.PreviewButton()->isChecked());
  // Plain ShowFile without waiting: the pane is hidden here, and choosing a file must not bring it
  // back by itself.
  dialog.ShowFile(Save("b.png", other));
  dialog.PreviewButton()->click();
  EXPECT_TRUE(dialog.PaneBox()->isVisible());
  ShowAndWait(dialog, QString::fromStdString((folder_ / "b.png").string()));
  EXPECT_EQ(dialog.Pane()->Picture().size(), QSize(20, 40));
  EXPECT_EQ(dialog.WidthLabel()->text(), "20");
}

// A large picture is read beside the dialog: the dialog answers at once, the pane keeps a
// copy of it no larger than the screen, with the labels of the picture's own size, and
// closing the dialog while the picture is read stops the read.
TEST_F(PreviewDialog, ALargePictureIsReadBesideTheDialogAndKeptNoLargerThanTheScreen) {
  const fs::path page = folder_ / "seite.png";
  ASSERT_TRUE(kv::test::WriteScannedPagePng(page, 6000, 4000));
  // The processor time of one full read on this machine is the yardstick for the limits below,
  // which are fractions of it. Fixed seconds would depend on how fast the machine is.
  const double whole = kv::test::Measure([&] {
                         QImage read;
                         EXPECT_EQ(ReadPictureFile(page.string(), read), PictureRead::Read);
                       }).cpuSeconds;
  // Waits for the picture without calling ShowFile again, as ShowAndWait would; a second call
  // would disturb the one read being measured.
  const auto waitForPicture = [](CPreviewFileDialog& dialog) {
    QElapsedTimer waited;
    waited.start();
    while (!dialog.Pane()->HasPicture() && waited.elapsed() < 60000) kv::ui::WaitForUiEvents(100);
  };
  {
    CPreviewFileDialog dialog(nullptr, QString::fromStdString(folder_.string()), "Alle (*)", false);
    dialog.show();
    const double start = kv::test::ProcessCpuSeconds();
    dialog.ShowFile(QString::fromStdString(page.string()));
    // If a whole read costs 2 s, ShowFile has to return within 0.5 s of processor time, which a
    // read inside the call could not keep.
    EXPECT_LT(kv::test::ProcessCpuSeconds() - start, whole / 4) << "the dialog waited for the picture";
    // No events have run since ShowFile, so a picture here would mean that it was read inside the
    // call.
    EXPECT_FALSE(dialog.Pane()->HasPicture());
    waitForPicture(dialog);
    ASSERT_TRUE(dialog.Pane()->HasPicture());
    // The labels give the file's own size although the pane's copy is limited to the screen, so
    // they cannot be taken from that copy.
    EXPECT_EQ(dialog.WidthLabel()->text(), "6000");
    EXPECT_EQ(dialog.HeightLabel()->text(), "4000");
    const QSize screen = dialog.screen()->size();
    EXPECT_LE(dialog.Pane()->Picture().width(), screen.width());
    EXPECT_LE(dialog.Pane()->Picture().height(), screen.height());
  }
  // Declared outside the block because they are checked after the dialog has been destroyed.
  double closedAt = 0;
  bool reading = false;
  {
    CPreviewFileDialog dialog(nullptr, QString::fromStdString(folder_.string()), "Alle (*)", false);
    dialog.show();
    const double start = kv::test::ProcessCpuSeconds();
    dialog.ShowFile(QString::fromStdString(page.string()));
    // Under way: a quarter of a whole read's processor time spent since it began.
    QElapsedTimer waited;
    waited.start();
    while (kv::test::ProcessCpuSeconds() - start < whole / 4 && waited.elapsed() < 60000)
      kv::ui::WaitForUiEvents(20);
    // Taken before reject(): if the picture had already arrived, closing would have nothing left
    // to stop and the measurement would prove nothing.
    reading = !dialog.Pane()->HasPicture();
    closedAt = kv::test::ProcessCpuSeconds();
    dialog.reject();
  }
  QElapsedTimer waited;
  // PreviewReadsIdle() is static and can be asked once the dialog is gone. Waiting for it puts all
  // the work the read still does after closing into the measured time.
  waited.start();
  while (!CPreviewFileDialog::PreviewReadsIdle() && waited.elapsed() < 60000) kv::ui::WaitForUiEvents(20);
  const double afterClose = kv::test::ProcessCpuSeconds() - closedAt;
  // Checked only after the wait, so that leaving the test early does not leave a read running.
  ASSERT_TRUE(reading) << "the picture was read before the dialog could be closed";
  // About a quarter of the read was done at closing. With 2 s for a whole read, one that ran on
  // would cost some 1.5 s more, well above the limit of 0.67 s.
  EXPECT_LT(afterClose, whole / 3) << "a whole read takes " << whole << " s";
}

// With quotes the first quoted part is the name, and spaces inside it do not end it; a text
// without quotes is taken whole.
TEST(PreviewDialogNames, FirstOfSeveralNames) {
  EXPECT_EQ(FirstSelectedName("\"a.jpg\" \"b.jpg\""), "a.jpg");
  EXPECT_EQ(FirstSelectedName("\"a b.jpg\""), "a b.jpg");
  EXPECT_EQ(FirstSelectedName("bild.png"), "bild.png");
}

}  // namespace
