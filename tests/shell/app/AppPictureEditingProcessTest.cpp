// A photo of the card retouched in picture editing of the running program on a virtual X
// server: an effect taken over onto the side, undone and saved; cropped and painted and
// saved as a picture file; the effect strip's strengths previewed on the photo.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace picture_editing_walk {

class AppPictureEditingProcess : public EditorWalk {};

// The card's photo selected, "Bearbeiten" → "Foto-Effekte", "Helligkeit" with the strength
// slider dragged to the right, "Übernehmen", "Zurück" and "Ja": the side shows the photo
// brighter; Ctrl+Z gives back the old photo and Ctrl+Y the bright one; saved from the main
// screen's save question and opened again, the photo is as bright.
TEST_F(AppPictureEditingProcess, APhotoBrightenedInPictureEditingShowsOnTheSideIsUndoneAndSurvivesSaving) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveCardWithPhoto(project, dir_ / "foto.png", QSize(240, 180), kPhoto)) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("photo-effects-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { RunXdotool(display, what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect photo = WaitForColourBox(display, step("1-editing"), kPhoto, large, 30000);
  ASSERT_TRUE(large(photo)) << "the photo is not shown\n" << kv::test::ReadFile(log_);
  // Each input once the program reports the one before handled ("idle": all it set off is
  // done).
  size_t input = TextMark(log_);
  const auto handled = [&] {
    const bool done = !WaitForReport(pid, input, "idle", "Kolvane Lunavel 2008$", 10000).empty();
    input = TextMark(log_);
    return done;
  };
  // Selected, then the edit menu's "Foto-Effekte".
  xdo("mousemove --sync " + at(photo.center()) + " click 1");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  const QPoint editMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1219\"")->rect.center();
  const size_t editing = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, editMenu, "Foto-Effekte")) << "no \"Foto-Effekte\" in the menu";
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group")) << kv::test::ReadFile(log_);
  // The effect pane lies below the toolbar; its controls under the list keep their distance
  // to the window's bottom.
  const int grown = window->height - 768;
  const QPoint pane = origin + QPoint(0, 78);
  ClickAt(display, pane + QPoint(60, 8 + 11));  // "Helligkeit", the first effect
  ASSERT_TRUE(WaitForScreen(display, step("3-effect"), [] { return true; }, 5000));
  // The thumb stands at the effect's strength 20 of -100 to 100; dragged 12 pixels right.
  const QPoint thumb = pane + QPoint(8 + 194 * 120 / 200 + 5, 518 + grown + 9);
  std::string drag = "mousemove --sync " + at(thumb) + " mousedown 1";
  for (int dx = 3; dx <= 12; dx += 3) drag += " mousemove --sync " + at(thumb + QPoint(dx, 0));
  input = TextMark(log_);
  xdo(drag + " mouseup 1");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  // The preview in the middle of the photo view: brighter than the photo.
  // The photo view lies between the toolbar and the effect strip (82 pixels high).
  const QPoint viewMiddle = origin + QPoint(220 + (window->width - 220) / 2, 78 + (window->height - 160) / 2);
  QRgb bright = 0;
  auto isBrighter = [&](QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c) > qRed(kPhoto) + qGreen(kPhoto) + qBlue(kPhoto) + 60 &&
           (c & 0xFFFFFF) != 0xFFFFFF;
  };
  // The drag's steps are previewed one after the other, each drawn in its turn, so the
  // colour counts once it has stayed the same for a second and a half.
  QRgb seen = 0;
  auto seenSince = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForScreen(display, step("4-strength"), [&] {
    const QRgb now = QImage(QString::fromStdString(step("4-strength").string())).pixel(viewMiddle);
    if (now != seen) seenSince = std::chrono::steady_clock::now();
    seen = now;
    bright = now;
    return isBrighter(now) && ElapsedMs(seenSince) >= 1500;
  }, 20000)) << "the photo view shows no brighter preview";
  const QRect preview = ColourBox(step("4-strength"), bright);
  input = TextMark(log_);
  ClickAt(display, pane + QPoint(110, 600 + grown + 12));  // "Übernehmen"
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  // "Historie" lists the start and the effect just committed.
  const std::string history = WaitForReport(pid, editing, "exposed", "^Historie$", 10000);
  ASSERT_FALSE(history.empty()) << kv::test::ReadFile(log_);
  // The first line is the start; the current step below it is light on dark, which the
  // reader misses: it reads an inverted copy for that.
  const auto historyRect = WindowRect(display, history);
  ASSERT_TRUE(historyRect.has_value());
  std::string firstLine;
  std::map<std::string, QPoint> currentWords;
  auto listsSteps = [&] { return firstLine.find("OriginalFoto") != std::string::npos && currentWords.count("Helligkeit"); };
  WaitForScreen(display, step("4-history"), [&] {
    firstLine = ReadScreenLine(step("4-history"), QRect(historyRect->topLeft(), QSize(historyRect->width(), 15)));
    QImage inverted(QString::fromStdString(step("4-history").string()));
    inverted.invertPixels();
    if (inverted.save(QString::fromStdString(step("4-history-inverted").string())))
      currentWords = ReadScreenWords(step("4-history-inverted"), *historyRect);
    return listsSteps();
  }, 15000);
  EXPECT_TRUE(listsSteps()) << "\"Historie\" does not read \"Original Foto\" and \"Helligkeit\": " << firstLine;
  input = TextMark(log_);
  ClickAt(display, pane + QPoint(110, 632 + grown + 12));  // "Zurück"
  // Return once the program reports the question active (it has the keyboard).
  const std::string question = WaitForNewReport(pid, input, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(question.empty()) << "leaving asks whether the photo is to be replaced\n" << kv::test::ReadFile(log_);
  const size_t answered = TextMark(log_);
  xdo("key Return");
  ASSERT_TRUE(WaitForReportOf(pid, answered, "hidden", question)) << kv::test::ReadFile(log_);
  // Project editing again, the side at its best view with the bright photo.
  auto onTheSide = [&](const QRect& box) { return large(box) && box.width() < preview.width() * 3 / 4; };
  const QRect shownBright = WaitForColourBox(display, step("5-back"), bright, onTheSide, 20000);
  ASSERT_TRUE(onTheSide(shownBright)) << "the side does not show the brightened photo\n" << kv::test::ReadFile(log_);

  // The main window active again since the question went, a click on the photo; Ctrl+Z
  // and Ctrl+Y.
  ASSERT_FALSE(WaitForReport(pid, answered, "activated", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(shownBright.center() + QPoint(shownBright.width() / 4, 0)) + " click 1 key ctrl+z");
  EXPECT_EQ(WaitForColourBox(display, step("6-undone"), kPhoto, large, 10000), shownBright)
      << "Ctrl+Z does not give back the photo as it was";
  xdo("key ctrl+y");
  EXPECT_EQ(WaitForColourBox(display, step("7-redone"), bright, large, 10000), shownBright)
      << "Ctrl+Y does not bring the bright photo back";

  // Saved through the main screen's save question; opened again, the photo is as bright.
  const size_t leaving = TextMark(log_);
  ClickAt(display, origin + RightAnchored(*skin.navType, *skin.mainWnd, window->width).center());
  const std::string save = WaitForNewReport(pid, leaving, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(save.empty()) << "no save question\n" << kv::test::ReadFile(log_);
  const size_t saving = TextMark(log_);
  xdo("key Return");
  const std::string saveDialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / "Helle Karte.kvp";
  AnswerActiveFileDialog(display, saved);
  const std::string index = "unzip -p '" + saved.string() + "' index.xml 2>/dev/null";
  EXPECT_TRUE(WaitForScreen(display, step("8-saved"),
                            [&] { return kv::test::RunCommand(index).find("Helligkeit") != std::string::npos; }))
      << "the saved project does not hold the effect";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());

  const pid_t again = Start({"-log", saved.string()}, "kolvane-again.txt");
  ASSERT_TRUE(WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; }, 60000));
  const QRect reopened = WaitForColourBox(display, step("9-reopened"), bright, large, 60000);
  EXPECT_TRUE(large(reopened)) << "the reopened project does not show the bright photo";
  ::kill(again, SIGTERM);
  const auto code = Finish(again, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// A right click on the empty side offers "Hintergrund bearbeiten", which says that the
// side has no background picture. The photo of the card in picture editing: the crop
// tool's handle dragged from the
// photo's lower right corner to its middle and "Übernehmen" leave the upper left quarter;
// a stroke of the pencil darkens a band of it; "Datei" → "Speichern als..." writes the
// retouched picture to a file that reads back at that size with the band.
TEST_F(AppPictureEditingProcess, APhotoCroppedAndPaintedInPictureEditingIsSavedAsAPictureFile) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveCardWithPhoto(project, dir_ / "foto.png", QSize(240, 180), kPhoto)) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("photo-tools-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { RunXdotool(display, what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  // Small steps with pauses, as a hand moves: moves queued together reach the program as one.
  auto drag = [&](QPoint from, QPoint to) {
    std::string moves = "mousemove --sync " + at(from) + " mousedown 1";
    for (int i = 1; i <= 16; ++i) moves += " mousemove --sync " + at(from + (to - from) * i / 16) + " sleep 0.05";
    xdo(moves + " mouseup 1");
  };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect photo = WaitForColourBox(display, step("1-editing"), kPhoto, large, 30000);
  ASSERT_TRUE(large(photo)) << "the photo is not shown\n" << kv::test::ReadFile(log_);
  // A right click beside the photo offers "Hintergrund bearbeiten"; the card's side has no
  // background picture, which the program says.
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  const size_t clicked = TextMark(log_);
  xdo("mousemove --sync " + at(photo.bottomRight() + QPoint(photo.width() / 2, 10)) + " click 3");
  const auto background = WaitForControl(pid, display, clicked, "", "Hintergrund.*", "MenuItem", 10000);
  ASSERT_TRUE(background) << "the menu of the empty side lacks \"Hintergrund bearbeiten\"\n" << kv::test::ReadFile(log_);
  const size_t chosen = TextMark(log_);
  ClickAt(display, *background);
  const std::string noPicture = WaitForNewReport(pid, chosen, "activated", "^Kolvane Lunavel 2008$", mainIds, 10000);
  ASSERT_FALSE(noPicture.empty()) << "no word on the missing background picture\n" << kv::test::ReadFile(log_);
  EXPECT_TRUE(WaitForWindowWords(display, noPicture, step("2-no-background"), {"Hintergrund"}).count("Hintergrund"));
  // Each input once the program reports the one before handled ("idle": all it set off is
  // done).
  size_t input = TextMark(log_);
  const auto handled = [&] {
    const bool done = !WaitForReport(pid, input, "idle", "Kolvane Lunavel 2008$", 10000).empty();
    input = TextMark(log_);
    return done;
  };
  // The message has the keyboard since the program reported it active.
  xdo("key Return");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);

  xdo("mousemove --sync " + at(photo.center()) + " click 1");
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  const QPoint editMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1219\"")->rect.center();
  ASSERT_TRUE(ChooseMenuItem(pid, display, editMenu, "Foto-Effekte")) << "no \"Foto-Effekte\" in the menu";
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group")) << kv::test::ReadFile(log_);
  const int grown = window->height - 768;
  const QPoint pane = origin + QPoint(0, 78);

  // The photo tools' window (88 x 116) opens with picture editing; it is known by its size:
  // a poll of the X server for it.
  std::string tools;
  for (const auto start = std::chrono::steady_clock::now();
       (tools = ShownWindowOfSize(display, QSize(88, 116))).empty() && ElapsedMs(start) < 10000;)
    ::usleep(50000);
  ASSERT_FALSE(tools.empty()) << DescribeWindows(display);
  const QPoint toolsAt = WindowRect(display, tools)->topLeft();
  // The photo in the view, before anything is chosen: the first effect's preview is
  // brighter, so the whole picture is the box that is not the grey around it.
  const QRgb kAround = qRgb(197, 196, 195);
  QRect whole;
  const QRect viewArea(origin + QPoint(220, 78), QSize(window->width - 220, window->height - 160));
  ASSERT_TRUE(WaitForScreen(display, step("3-view"), [&] {
    const QImage shot(QString::fromStdString(step("3-view").string()));
    const QRgb middle = shot.pixel(viewArea.center());
    // Not yet the grey around the photo, nor the white page of project editing that a
    // slow repaint may still show.
    if ((middle & 0xFFFFFF) == (kAround & 0xFFFFFF) || qGray(middle) > 240) return false;
    whole = ColourBox(step("3-view"), middle, viewArea);
    return large(whole);
  }, 20000)) << "the photo view shows no photo";

  // "Zuschneiden", the lower right handle to the middle, "Übernehmen".
  input = TextMark(log_);
  ClickAt(display, toolsAt + QPoint(44, 100));
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  // The region around the photo: an outline of black and white stripes that moves on.
  const QRect border = whole.adjusted(-3, -3, 3, 3);
  auto blackOnBorder = [&](const fs::path& file, int& white) {
    const QImage shot(QString::fromStdString(file.string()));
    std::vector<QPoint> black;
    white = 0;
    for (int y = border.top(); y <= border.bottom(); ++y)
      for (int x = border.left(); x <= border.right(); ++x) {
        if (border.adjusted(6, 6, -6, -6).contains(x, y)) continue;
        const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
        if (c == 0) black.push_back(QPoint(x, y));
        if (c == 0xFFFFFF) ++white;
      }
    return black;
  };
  std::vector<QPoint> stripes;
  ASSERT_TRUE(WaitForScreen(display, step("3-outline"), [&] {
    int white = 0;
    stripes = blackOnBorder(step("3-outline"), white);
    return stripes.size() >= 40 && white >= 40;
  }, 10000)) << "no black and white outline around the photo";
  EXPECT_TRUE(WaitForScreen(display, step("3-outline-moved"), [&] {
    int white = 0;
    return blackOnBorder(step("3-outline-moved"), white) != stripes;
  }, 5000)) << "the outline does not move";
  input = TextMark(log_);
  drag(whole.bottomRight() + QPoint(1, 1), whole.center());
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  ClickAt(display, pane + QPoint(110, 600 + grown + 12));  // "Übernehmen"
  QRect cropped;
  ASSERT_TRUE(WaitForScreen(display, step("4-cropped"), [&] {
    const QImage shot(QString::fromStdString(step("4-cropped").string()));
    cropped = ColourBox(step("4-cropped"), shot.pixel(viewArea.center()), viewArea);
    return large(cropped) && std::abs(cropped.width() - whole.width() / 2) <= 4 &&
           std::abs(cropped.height() - whole.height() / 2) <= 4;
  }, 20000)) << "the crop did not leave the upper left quarter: " << whole.width() << " x " << whole.height();
  const QRgb shown = QImage(QString::fromStdString(step("4-cropped").string())).pixel(cropped.center());

  // "Stift": a stroke across the middle paints 80 % photo and 20 % black.
  input = TextMark(log_);
  ClickAt(display, toolsAt + QPoint(16, 72));
  ASSERT_TRUE(handled()) << kv::test::ReadFile(log_);
  drag(QPoint(cropped.left() + cropped.width() / 4, cropped.center().y()),
       QPoint(cropped.right() - cropped.width() / 4, cropped.center().y()));
  auto darker = [&](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < qRed(shown) + qGreen(shown) + qBlue(shown) - 30; };
  ASSERT_TRUE(WaitForScreen(display, step("5-painted"), [&] {
    const QImage shot(QString::fromStdString(step("5-painted").string()));
    return darker(shot.pixel(cropped.center())) && darker(shot.pixel(cropped.center() + QPoint(cropped.width() / 8, 0)));
  }, 10000)) << "the pencil left no darker band";

  // "Datei" → "Speichern als...": the file dialog with its panel "Neue Größe".
  const QPoint fileMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1223\"")->rect.center();
  size_t saving = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, fileMenu, "Speichern als")) << "no \"Speichern als...\" in \"Datei\"";
  const std::string saveDialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const auto panelWords = WaitForWindowWords(display, saveDialog, step("7-dialog"), {"Neue", "Farbtiefe"});
  EXPECT_TRUE(panelWords.count("Neue") && panelWords.count("Farbtiefe")) << "the dialog lacks its panel";
  const fs::path saved = dir_ / "Ausschnitt.bmp";
  saving = TextMark(log_);
  AnswerActiveFileDialog(display, saved);
  // The file, or first a question about fewer colours, which "Ja" (Return, once the
  // program reports the question active) answers: it saves anyway.
  QImage read;
  bool asked = false;
  EXPECT_TRUE(WaitForScreen(display, step("8-saved"), [&] {
    if (!asked && !WaitForNewReport(pid, saving, "activated", "^Kolvane Lunavel 2008$", mainIds, 0).empty()) {
      asked = true;
      xdo("key Return");
    }
    return read.load(QString::fromStdString(saved.string()));
  }, 20000)) << "no picture file written";
  if (!read.isNull()) {
    // The upper left quarter of the 240 x 180 photo, with the band darker than its corner.
    EXPECT_NEAR(read.width(), 120, 3);
    EXPECT_NEAR(read.height(), 90, 3);
    const QRgb corner = read.pixel(2, 2), band = read.pixel(read.width() / 2, read.height() / 2);
    EXPECT_LT(qRed(band) + qGreen(band) + qBlue(band), qRed(corner) + qGreen(corner) + qBlue(corner) - 30);
  }
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

// In picture editing the strip under the photo shows the chosen effect at ten strengths:
// "Weichzeichnen" and "Helligkeit" each fill it with ten tiles, those of "Helligkeit" from
// dark to bright, and a click on the brightest tile previews that strength on the photo.
TEST_F(AppPictureEditingProcess, TheEffectStripShowsTenStrengthsAndAClickedTilePreviewsOnThePhoto) {
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const QRgb kPhoto = qRgb(60, 100, 140);
  const fs::path project = dir_ / "Fotokarte.kvp";
  ASSERT_TRUE(SaveCardWithPhoto(project, dir_ / "foto.png", QSize(240, 180), kPhoto)) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("effect-strip-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { RunXdotool(display, what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  MoveAlignmentWindowAside(display);
  auto large = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect photo = WaitForColourBox(display, step("1-editing"), kPhoto, large, 30000);
  ASSERT_TRUE(large(photo)) << "the photo is not shown\n" << kv::test::ReadFile(log_);
  // The photo selected, once the program reports the click handled ("idle").
  const size_t clicked = TextMark(log_);
  xdo("mousemove --sync " + at(photo.center()) + " click 1");
  ASSERT_FALSE(WaitForReport(pid, clicked, "idle", "Kolvane Lunavel 2008$", 10000).empty()) << kv::test::ReadFile(log_);
  const QPoint editMenu = origin + FindSkinElement(skin.index, "<menubutton id=\"1219\"")->rect.center();
  ASSERT_TRUE(ChooseMenuItem(pid, display, editMenu, "Foto-Effekte")) << "no \"Foto-Effekte\" in the menu";
  ASSERT_TRUE(WaitForLog(pid, "Edit picture group: show group")) << kv::test::ReadFile(log_);
  const int grown = window->height - 768;
  const QPoint pane = origin + QPoint(0, 78);
  // The strip's tiles (63 pixels wide, 5 apart): their middles and colours along the line
  // through them.
  const QRect strip(origin + QPoint(220, 662 + grown), QSize(window->width - 220, 82));
  const int tileRow = strip.top() + 4 + 5 + 31;
  std::vector<std::pair<int, QRgb>> tiles;
  auto readTiles = [&](const fs::path& file, size_t count = 10) {
    tiles.clear();
    const QImage shot = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    const QRgb background = shot.pixel(strip.left() + 2, tileRow) & 0xFFFFFF;
    int run = 0;
    for (int x = strip.left(); x <= strip.right() + 1; ++x) {
      if (x <= strip.right() && (shot.pixel(x, tileRow) & 0xFFFFFF) != background) {
        ++run;
        continue;
      }
      if (run >= 58 && run <= 68) tiles.emplace_back(x - run / 2, shot.pixel(x - run / 2, tileRow));
      run = 0;
    }
    return tiles.size() == count;
  };
  auto sum = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };

  // "Weichzeichnen", the fifth effect: ten tiles.
  ClickAt(display, pane + QPoint(60, 8 + 4 * 22 + 11));
  ASSERT_TRUE(WaitForScreen(display, step("3-blur"), [&] { return readTiles(step("3-blur")); }, 20000))
      << "the strip does not show ten tiles of \"Weichzeichnen\" (" << tiles.size() << ")";
  // "Helligkeit", the first: ten tiles from dark to bright.
  ClickAt(display, pane + QPoint(60, 8 + 11));
  ASSERT_TRUE(WaitForScreen(display, step("4-brightness"), [&] {
    return readTiles(step("4-brightness")) && sum(tiles.front().second) + 300 < sum(tiles.back().second);
  }, 20000)) << "the strip does not show \"Helligkeit\" from dark to bright";

  // The seventh tile clicked: the photo in the view takes its colour.
  const int tileX = tiles[6].first;
  const QRgb tileColour = tiles[6].second;
  ASSERT_GT(sum(tileColour), sum(kPhoto) + 60);
  ClickAt(display, QPoint(tileX, tileRow));
  const QPoint viewMiddle = origin + QPoint(220 + (window->width - 220) / 2, 78 + (window->height - 160) / 2);
  QRgb shown = 0;
  EXPECT_TRUE(WaitForScreen(display, step("5-previewed"), [&] {
    shown = QImage(QString::fromStdString(step("5-previewed").string())).pixel(viewMiddle);
    return std::abs(sum(shown) - sum(tileColour)) <= 12;
  }, 15000)) << "the photo does not show the strength of the clicked tile: " << std::hex << shown << " for "
             << tileColour;

  // "Rote Augen entfernen", the eighth: five eye colours.
  ClickAt(display, pane + QPoint(60, 8 + 7 * 22 + 11));
  EXPECT_TRUE(WaitForScreen(display, step("6-red-eye"), [&] { return readTiles(step("6-red-eye"), 5); }, 20000))
      << "the strip does not show five eye colours (" << tiles.size() << ")";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

}  // namespace picture_editing_walk
