// The open dialog's preview pane: fitting, the size and colour labels, several selected
// names and switching the pane off and on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>

#include "poster/program/PreviewFileDialog.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

// The pane's file is read beside the dialog: its picture comes through the event loop.
void ShowAndWait(CPreviewFileDialog& dialog, const QString& path) {
  dialog.ShowFile(path);
  QElapsedTimer waited;
  waited.start();
  while (dialog.Pane()->Loading() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(dialog.Pane()->Loading()) << "the preview's read did not end";
}

class PreviewDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }
  void SetUp() override { folder_ = kv::poster::test::FreshTessalyTestFolder(); }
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
  QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
  QImage alpha(30, 60, QImage::Format_ARGB32);
  alpha.fill(qRgba(0, 0, 255, 128));
  struct Case {
    const char* name;
    QImage image;
    const char* width;
    const char* height;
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
  ShowAndWait(dialog, QString::fromStdString((folder_ / "rot.png").string()));
  EXPECT_EQ(dialog.Pane()->PictureRect(), QRect(0, 50, 200, 100));

  // Not a picture: an empty pane and empty labels.
  const QString text = QString::fromStdString((folder_ / "notiz.png").string());
  kv::test::WriteFile(folder_ / "notiz.png", "kein Bild");
  ShowAndWait(dialog, text);
  EXPECT_FALSE(dialog.Pane()->HasPicture());
  EXPECT_TRUE(dialog.WidthLabel()->text().isEmpty());
}

TEST_F(PreviewDialog, FileChosenWhileHiddenIsShownWhenThePaneComesBack) {
  QImage small(40, 20, QImage::Format_RGB32), other(20, 40, QImage::Format_RGB32);
  small.fill(Qt::green);
  other.fill(Qt::blue);
  CPreviewFileDialog dialog(nullptr, QString::fromStdString(folder_.string()), "Alle (*)", true);
  dialog.show();
  ASSERT_NE(dialog.PreviewButton(), nullptr);
  EXPECT_TRUE(dialog.PreviewButton()->isChecked());
  ShowAndWait(dialog, Save("a.png", small));
  dialog.PreviewButton()->click();
  EXPECT_FALSE(dialog.PaneBox()->isVisible());
  EXPECT_FALSE(dialog.PreviewButton()->isChecked());
  dialog.ShowFile(Save("b.png", other));
  dialog.PreviewButton()->click();
  EXPECT_TRUE(dialog.PaneBox()->isVisible());
  ShowAndWait(dialog, QString::fromStdString((folder_ / "b.png").string()));
  EXPECT_EQ(dialog.Pane()->Picture().size(), QSize(20, 40));
  EXPECT_EQ(dialog.WidthLabel()->text(), "20");
}

TEST(PreviewDialogNames, FirstOfSeveralNames) {
  EXPECT_EQ(FirstSelectedName("\"a.jpg\" \"b.jpg\""), "a.jpg");
  EXPECT_EQ(FirstSelectedName("\"a b.jpg\""), "a b.jpg");
  EXPECT_EQ(FirstSelectedName("bild.png"), "bild.png");
}

}  // namespace
