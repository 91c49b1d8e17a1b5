// Crop mode of the poster view: the history and its undo and redo, the size boxes with
// their ratios, and the crop tracker's bounds, ratio, snapping and drag modes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/program/CropTracker.h"
#include "poster/program/MainFrame.h"
#include "poster/program/MaravinView.h"
#include "poster/program/PosterSizeDlg.h"
#include "poster/program/TaskPanel.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

// Four quadrants of their own colour: red, green / blue, yellow.
QImage QuadrantPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, colours[(y * 2 / h) * 2 + x * 2 / w]);
  return image;
}

bool SamePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class TessalyCrop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }

  void SetUp() override { folder_ = kv::poster::test::FreshTessalyTestFolder(); }

  // A shown frame with the quadrant picture at a poster size (proportions left free).
  std::unique_ptr<CMainFrame> FrameWith(const QImage& picture, const char* width, const char* height) {
    picture_ = folder_ / "quadranten.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(picture_.string()), "PNG"));
    auto frame = std::make_unique<CMainFrame>(picture_.string());
    frame->resize(1000, 800);
    frame->show();
    CPosterSizeDlg& size = frame->PosterSize();
    size.KeepRatioBox()->setChecked(false);
    size.OnKeepRatio();
    size.WidthBox()->setText(width);
    size.HeightBox()->setText(height);
    QApplication::processEvents();
    return frame;
  }

  static void StartCrop(CMainFrame& frame) {
    frame.OnTaskPanelNotify(IDS_CROP_LINK);
    frame.View().repaint();
  }

  // Sets the crop rectangle as fractions of the picture on screen and applies it.
  static void CropFraction(CMainFrame& frame, double left, double top, double right, double bottom) {
    CMaravinView& view = frame.View();
    view.repaint();
    const ScreenRect p = view.Layout().Picture();
    view.SetCropRect({p.left + int(left * p.Width()), p.top + int(top * p.Height()), p.left + int(right * p.Width()),
                      p.top + int(bottom * p.Height())});
    view.ApplyCrop();
    view.repaint();
  }

  // The entry `entry` of the crop bar's mode list, chosen as a user chooses it.
  static void ChooseCropMode(CMaravinView& view, int entry) {
    view.CropModeList()->setCurrentIndex(entry);
    view.OnCropModeChanged(entry);
  }

  static QString LinkText(CMainFrame& frame) { return frame.TaskPanel().Item(IDS_CROP_LINK)->text(); }

  kv::MessageRecorder messages_;
  fs::path folder_, picture_;
};

TEST_F(TessalyCrop, TheCropBarIsMadeWhenCropModeIsFirstEntered) {
  auto frame = FrameWith(QuadrantPicture(400, 200), "40", "20");
  const auto bars = [&] { return frame->View().findChildren<QWidget*>("CropBar").size(); };
  EXPECT_EQ(bars(), 0);  // the first window has no use for it
  StartCrop(*frame);
  EXPECT_EQ(bars(), 1);
  QApplication::processEvents();
  EXPECT_TRUE(frame->View().CropBar()->isVisible());
  EXPECT_FALSE(frame->View().CropWidthBox()->isEnabled());
  EXPECT_TRUE(frame->View().CropAction(6067)->isEnabled());
}

TEST_F(TessalyCrop, HistoryStartsWithTheWholePictureAndGrowsByEachCrop) {
  auto frame = FrameWith(QuadrantPicture(3000, 2000), "60,00", "40,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  EXPECT_EQ(view.CropHistory(), (std::vector<CropStep>{{0, 0, 3000, 2000}}));
  EXPECT_FALSE(view.CropAction(6065)->isEnabled());
  EXPECT_FALSE(view.CropAction(6066)->isEnabled());
  EXPECT_DOUBLE_EQ(view.CropWidthBox()->value(), 60.0);
  EXPECT_DOUBLE_EQ(view.CropHeightBox()->value(), 40.0);
  EXPECT_EQ(view.CropWidthBox()->text(), "60,00");

  CropFraction(*frame, 0, 0, 0.5, 1);
  const int width = view.Picture().Width();
  EXPECT_NEAR(width, 1500, 8);
  EXPECT_EQ(view.Picture().Height(), 2000);
  EXPECT_EQ(view.CropHistory().back(), (CropStep{0, 0, width, 2000}));
  EXPECT_EQ(view.CropStepIndex(), 1);
  EXPECT_TRUE(view.CropAction(6065)->isEnabled());
  EXPECT_FALSE(view.CropAction(6066)->isEnabled());
  EXPECT_EQ(LinkText(*frame), "Beschneiden zurücksetzen");
  EXPECT_EQ(view.GetCropFactor().second, 1.0);

  // Resetting shows the whole picture again and leaves crop mode.
  frame->OnTaskPanelNotify(IDS_CROP_LINK);
  EXPECT_EQ(view.Picture().Width(), 3000);
  EXPECT_TRUE(view.CropHistory().empty());
  EXPECT_EQ(LinkText(*frame), "Bild beschneiden");
  EXPECT_FALSE(view.CropBar()->isVisible());
}

TEST_F(TessalyCrop, UndoAfterARotationShowsTheTurnedPicture) {
  const QImage original = QuadrantPicture(300, 200);
  auto frame = FrameWith(original, "30,00", "20,00");
  CMaravinView& view = frame->View();
  view.Rotate90();
  const QImage turned = view.Picture().Copy();
  StartCrop(*frame);
  EXPECT_EQ(view.CropHistory(), (std::vector<CropStep>{{0, 0, 200, 300}}));
  CropFraction(*frame, 0, 0, 0.5, 1);
  view.UndoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), turned));
  EXPECT_EQ(LinkText(*frame), "Bild beschneiden");
  view.RedoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), turned.copy(0, 0, view.Picture().Width(), 300)));
}

QImage Turned(const QImage& image, int degrees) { return image.transformed(QTransform().rotate(degrees)); }

// "Drehen 90" and "Drehen 180" after crops turn the cut-out and keep the crop history: undo
// steps back through every crop, turned as the picture is, and the reset shows the whole
// turned picture.
TEST_F(TessalyCrop, TurningACroppedPictureKeepsTheCropAndItsHistory) {
  const QImage original = QuadrantPicture(300, 200);
  auto frame = FrameWith(original, "30,00", "20,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  CropFraction(*frame, 0, 0, 0.5, 1);  // the left half
  const QImage leftHalf = view.Picture().Copy();
  view.SetCropMode(true, false);
  CropFraction(*frame, 0, 0, 1, 0.5);  // its top half: the red quadrant
  const QImage red = view.Picture().Copy();
  ASSERT_EQ(view.CropHistory().size(), 3u);

  frame->Action(ID_ROTATE_90)->trigger();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(red, 90)));
  EXPECT_EQ(view.CropHistory().size(), 3u);
  EXPECT_EQ(view.CropStepIndex(), 2);
  EXPECT_TRUE(view.CropBar()->isVisible());
  EXPECT_TRUE(view.CropAction(6065)->isEnabled());
  EXPECT_EQ(LinkText(*frame), "Beschneiden zurücksetzen");
  view.UndoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(leftHalf, 90)));
  view.UndoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(original, 90)));
  EXPECT_EQ(LinkText(*frame), "Bild beschneiden");
  view.RedoCrop();
  view.RedoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(red, 90)));

  // Turned once more by half a turn, while crop mode runs: the rectangle lies on the turned
  // cut-out, and the history goes on.
  view.SetCropMode(true, false);
  frame->Action(ID_ROTATE_180)->trigger();
  EXPECT_TRUE(view.CropMode());
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(red, 270)));
  view.repaint();
  const ScreenRect p = view.Layout().Picture();
  const ScreenRect& c = view.Tracker().m_rect;
  EXPECT_EQ(std::tie(c.left, c.top, c.right, c.bottom), std::tie(p.left, p.top, p.right, p.bottom));
  view.UndoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(leftHalf, 270)));
  frame->OnTaskPanelNotify(IDS_CROP_LINK);  // "Beschneiden zurücksetzen"
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), Turned(original, 270)));
  EXPECT_TRUE(view.CropHistory().empty());
}

TEST_F(TessalyCrop, UndoAfterAScanShowsTheScannedPicture) {
  auto frame = FrameWith(QuadrantPicture(300, 200), "30,00", "20,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  CropFraction(*frame, 0, 0, 0.5, 1);
  // A scan ends crop mode and its history; the file and the title stay.
  const QImage scan = QuadrantPicture(200, 100).mirrored(true, false);
  ASSERT_TRUE(view.LoadPictureFromScan(scan));
  EXPECT_TRUE(view.CropHistory().empty());
  EXPECT_FALSE(view.CropBar()->isVisible());
  EXPECT_EQ(view.PicturePath(), picture_.string());
  StartCrop(*frame);
  CropFraction(*frame, 0, 0, 0.5, 1);
  view.UndoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), scan));
}

TEST_F(TessalyCrop, CropAfterAnUndoDropsTheUndoneSteps) {
  const QImage original = QuadrantPicture(400, 200);
  auto frame = FrameWith(original, "40,00", "20,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  CropFraction(*frame, 0, 0, 0.5, 1);  // left half
  view.UndoCrop();
  view.SetCropMode(true, false);
  CropFraction(*frame, 0, 0, 1, 0.5);  // top half of the whole picture
  ASSERT_EQ(view.CropHistory().size(), 2u);
  EXPECT_EQ(view.CropStepIndex(), 1);
  EXPECT_FALSE(view.CropAction(6066)->isEnabled());
  const QImage topHalf = view.Picture().Copy();
  view.UndoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), original));
  view.RedoCrop();
  EXPECT_TRUE(SamePixels(view.Picture().Copy(), topHalf));
}

TEST_F(TessalyCrop, LowerHalfOfAStretchedPictureCutsTheLowerRows) {
  // A 3000 x 2000 picture on a 60 x 20 cm poster is shown three times as wide as high.
  auto frame = FrameWith(QuadrantPicture(3000, 2000), "60,00", "20,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  CropFraction(*frame, 0, 0.5, 1, 1);
  const QImage cut = view.Picture().Copy();
  EXPECT_NEAR(cut.height(), 1000, 10);
  EXPECT_EQ(cut.width(), 3000);
  EXPECT_NEAR(view.CropHistory().back().y, 1000, 10);
  EXPECT_EQ(cut.pixel(10, 0), qRgb(0, 0, 255));
  EXPECT_EQ(cut.pixel(2990, 0), qRgb(255, 255, 0));
}

TEST_F(TessalyCrop, LoadingAnotherPictureEndsCropModeAndItsHistory) {
  auto frame = FrameWith(QuadrantPicture(300, 200), "30,00", "20,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  CropFraction(*frame, 0, 0, 0.5, 1);
  ASSERT_TRUE(view.CropBar()->isVisible());
  const fs::path other = folder_ / "anderes.png";
  ASSERT_TRUE(QuadrantPicture(120, 80).save(QString::fromStdString(other.string()), "PNG"));
  ASSERT_TRUE(frame->OpenChosenFile(other.string()));
  EXPECT_TRUE(view.CropHistory().empty());
  EXPECT_FALSE(view.CropBar()->isVisible());
  EXPECT_FALSE(view.CropAction(6065)->isEnabled());
  EXPECT_EQ(LinkText(*frame), "Bild beschneiden");
}

TEST_F(TessalyCrop, RatioWritesTheOtherSizeBox) {
  auto frame = FrameWith(QuadrantPicture(300, 200), "60,00", "40,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  ChooseCropMode(view, 3);
  EXPECT_TRUE(view.CropWidthBox()->isEnabled());
  EXPECT_TRUE(view.CropHeightBox()->isEnabled());
  view.CropAction(6088)->trigger();  // 16:9
  view.CropWidthBox()->findChild<QLineEdit*>()->setText("32,00");
  EXPECT_EQ(view.CropHeightBox()->text(), "18,00");
  const ScreenRect p = view.Layout().Picture(), c = view.Tracker().m_rect;
  EXPECT_NEAR(double(c.Width()) / p.Width(), 32.0 / 60.0, 0.01);
  EXPECT_NEAR(double(c.Height()) / p.Height(), 18.0 / 40.0, 0.01);

  // By width: only the width box takes input and only top and bottom can be dragged.
  view.OnCropModeChanged(1);
  EXPECT_TRUE(view.CropWidthBox()->isEnabled());
  EXPECT_FALSE(view.CropHeightBox()->isEnabled());
  EXPECT_EQ(view.Tracker().GetHandleMask(), 0x50u);
}

// A size typed into the crop bar is the user's while they type: the view drawn after each
// key (which works the boxes out again from the crop rectangle on screen) leaves the box
// as typed, and the rectangle follows it.
TEST_F(TessalyCrop, TheViewsDrawingLeavesACropBoxAsTyped) {
  auto frame = FrameWith(QuadrantPicture(300, 200), "60,00", "40,00");
  CMaravinView& view = frame->View();
  StartCrop(*frame);
  ChooseCropMode(view, 1);
  frame->activateWindow();
  QDoubleSpinBox* width = view.CropWidthBox();
  width->setFocus();
  // The window system hands over the keyboard through the event loop.
  QElapsedTimer waited;
  waited.start();
  while (!width->hasFocus() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(width->hasFocus()) << "the window does not take the keyboard";
  width->selectAll();
  auto* line = width->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  for (const char digit : std::string("25")) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_0 + (digit - '0'), Qt::NoModifier, QString(QChar(digit)));
      QCoreApplication::sendEvent(line, &event);
    }
    view.repaint();
  }
  EXPECT_EQ(width->text().toStdString(), "25");
  EXPECT_DOUBLE_EQ(width->value(), 25.0);
  const ScreenRect p = view.Layout().Picture(), c = view.Tracker().m_rect;
  EXPECT_NEAR(double(c.Width()) / p.Width(), 25.0 / 60.0, 0.01);
  // Once the user leaves the box, the drawing writes it again as it works it out.
  view.setFocus();
  view.repaint();
  EXPECT_NEAR(width->value(), 25.0, 0.2);
  EXPECT_NE(width->text().toStdString(), "25");
}

// Every step a user takes on a large picture works on the screen's copy of it: a 1 cm step
// of the poster size, a size typed key by key, a turn, a crop, its undo and its redo. None
// takes memory for a copy of the whole picture, and only the crop reads the picture again,
// no more of it than the part it keeps.
TEST_F(TessalyCrop, StepsOnALargePictureCopyNoneOfItWhole) {
  QImage large(6000, 4000, QImage::Format_RGB32);
  {
    QPainter painter(&large);
    painter.fillRect(0, 0, 3000, 2000, QColor(255, 0, 0));
    painter.fillRect(3000, 0, 3000, 2000, QColor(0, 255, 0));
    painter.fillRect(0, 2000, 3000, 2000, QColor(0, 0, 255));
    painter.fillRect(3000, 2000, 3000, 2000, QColor(255, 255, 0));
  }
  auto frame = FrameWith(large, "60,00", "40,00");
  CMaravinView& view = frame->View();
  view.repaint();
  const double wholeMb = 6000.0 * 4000 * 3 / (1 << 20);
  const auto type = [&](const std::string& digits) {
    QLineEdit* box = frame->PosterSize().WidthBox();
    box->selectAll();
    for (const char digit : digits)
      for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(kind, Qt::Key_0 + (digit - '0'), Qt::NoModifier, QString(QChar(digit)));
        QCoreApplication::sendEvent(box, &event);
        view.repaint();
      }
  };
  const struct {
    const char* name;
    std::function<void()> take;
    bool reads;  // reads the part kept
  } steps[] = {
      {"1 cm step", [&] { frame->PosterSize().OnWidthPlus(); }, false},
      {"150 typed", [&] { type("150"); }, false},
      {"turned", [&] { view.Rotate90(); }, false},
      {"cropped", [&] { StartCrop(*frame), CropFraction(*frame, 0, 0, 0.5, 0.5); }, true},
      {"undone", [&] { view.UndoCrop(); }, false},
      {"redone", [&] { view.RedoCrop(); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const int64_t readBefore = view.PicturePixelsReadForScreen();
    const kv::test::Cost cost = kv::test::Measure([&] {
      step.take();
      view.repaint();
    });
    if (cost.peakGrowthMb >= 0) EXPECT_LT(cost.peakGrowthMb, wholeMb / 4);
    const int64_t read = view.PicturePixelsReadForScreen() - readBefore;
    EXPECT_EQ(read, step.reads ? int64_t(view.Picture().Width()) * view.Picture().Height() : 0);
  }
  EXPECT_EQ(view.Picture().Width(), 2000);  // half of the turned picture's width
  EXPECT_EQ(view.Picture().Height(), 3000);
}

TEST_F(TessalyCrop, QualityRatingCountsOnlyTheCutOut) {
  auto frame = FrameWith(QuadrantPicture(3000, 2000), "60,00", "40,00");
  const int whole = frame->PosterSize().GetQualityRating();
  EXPECT_EQ(whole, 4);
  StartCrop(*frame);
  CropFraction(*frame, 0, 0, 0.1, 1);
  frame->PosterSize().WidthBox()->setText("60,00");
  frame->PosterSize().HeightBox()->setText("40,00");
  EXPECT_LT(frame->PosterSize().GetQualityRating(), 2);
}

TEST(CropTracker, RatioBoundsSnapAndModes) {
  struct Case {
    const char* name;
    double ratio;
    ScreenRect bounds, rect;
    int handle;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"ratio 1.25 at 300 wide", 1.25, {0, 0, 1000, 1000}, {0, 0, 300, 100}, 5, {0, 0, 300, 240}},
      {"bounded at 150", 1.25, {0, 0, 1000, 150}, {0, 0, 300, 100}, 5, {0, 0, 187, 150}},
      {"snaps onto the bottom bound", 1.25, {0, 0, 1000, 245}, {0, 0, 300, 100}, 5, {0, 0, 300, 245}},
      {"portrait ratio gives the landscape rectangle", 0.75, {0, 0, 1000, 1000}, {0, 0, 300, 10}, 5, {0, 0, 300, 225}},
      {"4:3", 4.0 / 3.0, {0, 0, 1000, 1000}, {0, 0, 300, 10}, 5, {0, 0, 300, 225}},
      {"free ratio keeps the rectangle", 1.0, {0, 0, 1000, 1000}, {10, 20, 300, 100}, 5, {10, 20, 300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCropTracker tracker;
    tracker.m_dRatio = c.ratio;
    tracker.m_rcBounds = c.bounds;
    tracker.m_rcPrevious = c.rect;
    ScreenRect r = c.rect;
    tracker.AdjustRect(c.handle, r);
    EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom),
              std::tie(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom));
  }

  // A move past the top bound stops there, the bottom staying where it was.
  CCropTracker tracker;
  tracker.m_rcBounds = {0, 0, 1000, 1000};
  tracker.m_rcPrevious = {100, 50, 200, 150};
  ScreenRect moved = tracker.Dragged(CCropTracker::kHitInside, tracker.m_rcPrevious, QPoint(0, -60));
  tracker.AdjustRect(CCropTracker::kHitInside, moved);
  EXPECT_EQ(moved.top, 0);
  EXPECT_EQ(moved.bottom, 150);

  // Move only: corners and edges give no cursor, the inside does.
  tracker.m_rect = {100, 100, 300, 200};
  tracker.m_nMode = 3;
  Qt::CursorShape shape{};
  EXPECT_FALSE(tracker.CursorAt(QPoint(97, 97), shape));
  EXPECT_FALSE(tracker.CursorAt(QPoint(303, 150), shape));
  EXPECT_TRUE(tracker.CursorAt(QPoint(200, 150), shape));
  EXPECT_EQ(shape, Qt::SizeAllCursor);
  tracker.m_nMode = 0;
  EXPECT_TRUE(tracker.CursorAt(QPoint(303, 150), shape));
  EXPECT_EQ(shape, Qt::SizeHorCursor);
}

}  // namespace
