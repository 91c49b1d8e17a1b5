// The running program on a virtual X server, driven as a user drives it: a card's photo
// double-clicked opens in picture editing, where a stroke of "Stift" across it, taken
// over with "Übernehmen" and brought back with "Zurück" and "Ja", shows on the page;
// "Rückgängig" takes it back as one step and "Wiederholen" brings it again; saved with
// "Speichern als", the program ended and the card opened again, the stroke is on the page.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include <QImage>
#include <QRect>

#include "albums/ImageItems.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace app_painted_stroke_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartMs = 90000;  // sanitizer builds start slowly
constexpr int kWindowMs = 30000;
constexpr QRgb kPhoto = qRgb(60, 100, 140);

QImage Read(const fs::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}
int Sum(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

// The smallest rectangle holding every pixel of `colour` inside `area` of a picture.
QRect BoxOf(const QImage& image, QRgb colour, const QRect& area) {
  QRect box;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box;
}

// Whether a row near the middle of `photo` is darker than the photo over most of its
// middle third: the pencil's black stroke lies there (its dabs may leave small gaps).
bool StrokeAcross(const QImage& image, const QRect& photo) {
  const int from = photo.left() + photo.width() / 3, to = photo.right() - photo.width() / 3;
  for (int y = photo.center().y() - photo.height() / 10; y <= photo.center().y() + photo.height() / 10; ++y) {
    int dark = 0;
    for (int x = from; x <= to; ++x)
      if (Sum(image.pixel(x, y)) < Sum(kPhoto) - 30) ++dark;
    if (dark * 3 >= (to - from + 1) * 2) return true;
  }
  return false;
}

class AppPaintedStrokeProcess : public ProgramWalk {
 protected:
  AppPaintedStrokeProcess() : ProgramWalk({"xdotool"}) {}
  void SetUp() override {
    ProgramWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    artefacts_ = ArtefactFolder();
    fs::create_directories(artefacts_);
  }

  static std::string At(const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }
  void Click(const QPoint& p) { ClickAt(x_->Display(), p.x(), p.y()); }
  fs::path Shot(const std::string& name) const { return artefacts_ / ("painted-stroke-" + name + ".png"); }
  // Waits for `text` in the log after the mark `from`.
  bool Logged(const std::string& text, size_t from) {
    return WaitForText(log_, text, kStartMs, [this] { return Alive(); }, from);
  }
  // The program started on `project`; the main window once the card shows in it. Each
  // start writes its log afresh.
  QRect StartOn(const fs::path& project) {
    const size_t mark = 0;
    Launch({"-log", project.string()}, "out.txt", true);
    if (!Logged("Edit template group: show group", mark)) return {};
    const std::string main = WaitForWindowReport(log_, mark, "exposed", "^" + project.stem().string() + " - Kolvane Lunavel 2008$",
                                                 kStartMs, [this] { return Alive(); });
    return main.empty() ? QRect() : RectOf(main);
  }
  // The photo's box on the page inside `area` once `ready` holds for the screen; empty
  // when it does not come. The screen stays in `shot`.
  template <typename Ready>
  QRect PhotoOnScreen(const QRect& area, const fs::path& shot, Ready ready) {
    QRect box;
    WaitForScreen(x_->Display(), shot, [&] {
      const QImage image = Read(shot);
      box = BoxOf(image, kPhoto, area);
      return box.width() > 40 && box.height() > 40 && ready(image, box);
    }, kWindowMs);
    return box.width() > 40 && box.height() > 40 ? box : QRect();
  }

  fs::path artefacts_;
};

TEST_F(AppPaintedStrokeProcess, AStrokeTakenOverIsOnThePageIsUndoneInOneStepAndSurvivesSaving) {
  // A card with a photo of one colour, saved in the test's folder.
  const fs::path photoFile = dir_ / "Foto.png";
  QImage picture(240, 180, QImage::Format_RGB32);
  picture.fill(kPhoto);
  ASSERT_TRUE(picture.save(QString::fromStdString(photoFile.string())));
  const fs::path project = kv::test::SavePhotoCard(dir_.Path(), photoFile);
  ASSERT_FALSE(project.empty()) << "no card: the data are staged by the build target kv_data";
  const std::string extension = project.extension().string().substr(1);

  QRect window = StartOn(project);
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const auto anyPhoto = [](const QImage&, const QRect&) { return true; };
  const QRect photo = PhotoOnScreen(window, Shot("1-card"), anyPhoto);
  ASSERT_FALSE(photo.isEmpty()) << "the card shows no photo";

  // A double click on the photo opens it in picture editing.
  size_t mark = TextMark(log_);
  Xdo("mousemove --sync " + At(photo.center()) + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(Logged("Edit picture group: show group", mark)) << "no picture editing\n" << kv::test::ReadFile(log_);
  // The photo tools' window (88 x 116) comes with picture editing.
  const std::string tools =
      WaitForUntitledWindowOfSize(x_->Display(), log_, mark, QSize(88, 116), kWindowMs, [this] { return Alive(); });
  ASSERT_FALSE(tools.empty()) << "no photo tools\n" << kv::test::ReadFile(log_);
  const QPoint toolsAt = RectOf(tools).topLeft();
  // The photo view between the panes on the left and the effect strip: the photo is its
  // middle's colour, which is not the grey around it (a preview of the first effect may
  // show it brighter).
  const QRect viewArea(window.topLeft() + QPoint(220, 78), QSize(window.width() - 220, window.height() - 160));
  const QRgb kAround = qRgb(197, 196, 195);
  QRect shown;
  QRgb shownColour = 0;
  ASSERT_TRUE(WaitForScreen(x_->Display(), Shot("2-view"), [&] {
    const QImage image = Read(Shot("2-view"));
    shownColour = image.pixel(viewArea.center());
    if ((shownColour & 0xFFFFFF) == (kAround & 0xFFFFFF) || qGray(shownColour) > 240) return false;
    shown = BoxOf(image, shownColour, viewArea);
    return shown.width() > 40 && shown.height() > 40;
  }, kWindowMs)) << "the photo view shows no photo";

  // "Stift", and a stroke across the middle of the photo, with a hand's pace.
  Click(toolsAt + QPoint(16, 72));
  const QPoint from(shown.left() + shown.width() / 8, shown.center().y());
  const QPoint to(shown.right() - shown.width() / 8, shown.center().y());
  std::string moves = "mousemove --sync " + At(from) + " mousedown 1";
  for (int i = 1; i <= 16; ++i) moves += " mousemove --sync " + At(from + (to - from) * i / 16) + " sleep 0.05";
  Xdo(moves + " mouseup 1");
  const auto darker = [&](QRgb c) { return Sum(c) < Sum(shownColour) - 30; };
  ASSERT_TRUE(WaitForScreen(x_->Display(), Shot("3-painted"), [&] {
    const QImage image = Read(Shot("3-painted"));
    return darker(image.pixel(shown.center())) && darker(image.pixel(shown.center() + QPoint(shown.width() / 4, 0)));
  }, kWindowMs)) << "the pencil left no stroke";

  // "Übernehmen", then "Zurück": leaving asks whether the card's photo is to be replaced.
  const int grown = window.height() - 768;
  const QPoint pane = window.topLeft() + QPoint(0, 78);
  Click(pane + QPoint(110, 600 + grown + 12));
  mark = TextMark(log_);
  Click(pane + QPoint(110, 632 + grown + 12));
  const std::string question =
      WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", kWindowMs, [this] { return Alive(); });
  ASSERT_FALSE(question.empty()) << "leaving picture editing does not ask\n" << kv::test::ReadFile(log_);
  PressKeys(x_->Display(), "Return");  // "Ja"

  // The page shows the photo with the stroke across it.
  const auto withStroke = [](const QImage& image, const QRect& box) { return StrokeAcross(image, box); };
  const auto withoutStroke = [](const QImage& image, const QRect& box) { return !StrokeAcross(image, box); };
  const QRect painted = PhotoOnScreen(window, Shot("4-back"), withStroke);
  ASSERT_FALSE(painted.isEmpty() || !StrokeAcross(Read(Shot("4-back")), painted))
      << "the page does not show the stroke\n" << kv::test::ReadFile(log_);

  // "Rückgängig" takes the stroke back in one step, "Wiederholen" brings it again.
  Click(window.topLeft() + QPoint(452, 62));
  const QRect undone = PhotoOnScreen(window, Shot("5-undone"), withoutStroke);
  EXPECT_FALSE(undone.isEmpty() || !withoutStroke(Read(Shot("5-undone")), undone))
      << "\"Rückgängig\" did not take the stroke back";
  Click(window.topLeft() + QPoint(542, 62));
  const QRect redone = PhotoOnScreen(window, Shot("6-redone"), withStroke);
  ASSERT_FALSE(redone.isEmpty() || !StrokeAcross(Read(Shot("6-redone")), redone))
      << "\"Wiederholen\" did not bring the stroke back";

  // "Speichern als" under a new name; the program ended.
  const fs::path saved = dir_ / ("Gemalte Karte." + extension);
  mark = TextMark(log_);
  Click(window.topLeft() + QPoint(312, 62));
  const std::string dialog =
      WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", kWindowMs, [this] { return Alive(); });
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(x_->Display(), saved);
  ASSERT_TRUE(WaitForScreen(x_->Display(), Shot("7-saved"), [&] {
    return kv::test::RunCommand("unzip -p '" + saved.string() + "' index.xml 2>/dev/null").find("\"paint\"") !=
           std::string::npos;
  }, kWindowMs)) << "the saved card holds no painted step";
  Quit();

  // Opened again, the page shows the photo with the stroke.
  window = StartOn(saved);
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const QRect reopened = PhotoOnScreen(window, Shot("8-reopened"), withStroke);
  EXPECT_FALSE(reopened.isEmpty() || !StrokeAcross(Read(Shot("8-reopened")), reopened))
      << "the reopened card does not show the stroke";
  Quit();
}

}  // namespace app_painted_stroke_test
