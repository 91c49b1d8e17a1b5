// Arranging the objects of a side in the running program on a virtual X server: a
// rectangle dragged and the drag undone, copy and paste through the desktop clipboard, and
// the alignment window and the history, with the result saved and opened again.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "shell/app/PavrinoApp.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace arrange_walk {

class AppArrangeProcess : public EditorWalk {};

// A project named on the command line opens in project editing with its side in the
// editing view; a rectangle dragged there moves, and Ctrl+Z puts it back. The pictures
// of the three moments are kept as artefacts.
TEST_F(AppArrangeProcess, AProjectFromTheCommandLineShowsItsSideWhereARectangleIsDraggedAndTheDragUndone) {
  const VirtualDisplay& x = *x_;
  // A colour nothing of the program's own draws, to find the rectangle on the screen.
  constexpr COLORREF kFill = RGB(0x21, 0xB4, 0x5C);
  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Rechteck.kvp";
  ASSERT_TRUE(SaveProjectWithRects(project, [&](const CSize& size) {
    return ColouredRects{{kFill, CRect(size.cx / 5, size.cy / 5, size.cx / 2, size.cy / 2)}};
  })) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect before = WaitForColourBox(x.Display(), artefacts / "project.png", fill, shown, 20000);
  ASSERT_TRUE(shown(before)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);

  // Drag from the rectangle's middle by (80, 60) pixels in a few steps, as a hand does.
  const QPoint from = before.center();
  std::string drag = "mousemove --sync " + std::to_string(from.x()) + " " +
                     std::to_string(from.y()) + " mousedown 1";
  for (int step = 1; step <= 4; ++step)
    drag += " mousemove --sync " + std::to_string(from.x() + 20 * step) + " " + std::to_string(from.y() + 15 * step);
  drag += " mouseup 1";
  RunXdotool(x.Display(), drag);
  auto movedBy = [&before](int dx, int dy) {
    return [&before, dx, dy](const QRect& box) {
      return std::abs(box.left() - before.left() - dx) <= 2 && std::abs(box.top() - before.top() - dy) <= 2 &&
             std::abs(box.width() - before.width()) <= 2 && std::abs(box.height() - before.height()) <= 2;
    };
  };
  const QRect moved = WaitForColourBox(x.Display(), artefacts / "project-moved.png", fill, movedBy(80, 60), 10000);
  EXPECT_TRUE(movedBy(80, 60)(moved)) << "before " << before.x() << "," << before.y() << " " << before.width() << "x"
                                      << before.height() << ", after " << moved.x() << "," << moved.y() << " "
                                      << moved.width() << "x" << moved.height();

  RunXdotool(x.Display(), "key ctrl+z");
  const QRect back = WaitForColourBox(x.Display(), artefacts / "project-undone.png", fill,
                                      [&before](const QRect& box) { return box == before; }, 10000);
  EXPECT_EQ(back, before) << "after undo " << back.x() << "," << back.y();
  // Where the rectangle was and where it went, handles included, the undone side is the
  // first picture again.
  const QImage first(QString::fromStdString((artefacts / "project.png").string()));
  const QImage undone(QString::fromStdString((artefacts / "project-undone.png").string()));
  const QRect around = before.united(moved).adjusted(-20, -20, 20, 20) & first.rect();
  int differing = 0;
  for (int y = around.top(); y <= around.bottom(); ++y)
    for (int x2 = around.left(); x2 <= around.right(); ++x2)
      if (first.pixel(x2, y) != undone.pixel(x2, y)) ++differing;
  EXPECT_EQ(differing, 0);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// Two rectangles of a project from the command line: clicked and shift-clicked, copied
// with Ctrl+C (the desktop clipboard then offers the program's objects and a PNG of
// them, and no longer the text put there before), pasted with Ctrl+V 2 mm to the right
// and below, undone with Ctrl+Z; data of the program's type from another program that
// is no object list pastes nothing. The side's pictures are kept as artefacts.
TEST_F(AppArrangeProcess, CopyAndPasteGoThroughTheDesktopClipboard) {
  if (!kv::test::HaveCommand("xclip")) GTEST_SKIP() << "xclip is needed";
  const std::string display = x_->Display();
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb blue = qRgb(0x2A, 0x4B, 0xD7);
  // Saved under its type's project extension, the file opens as the user's project.
  std::string extension;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
  }
  const fs::path project = dir_ / ("Zwei." + extension);
  ASSERT_TRUE(SaveProjectWithRects(project, [](const CSize& size) {
    return ColouredRects{{RGB(0x21, 0xB4, 0x5C), CRect(size.cx / 5, size.cy / 5, size.cx * 2 / 5, size.cy * 2 / 5)},
                         {RGB(0x2A, 0x4B, 0xD7), CRect(size.cx / 2, size.cy / 2, size.cx * 3 / 4, size.cy * 3 / 4)}};
  })) << "the data are staged by the build target kv_data";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("clipboard-" + name + ".png"); };
  const std::string xclip = "DISPLAY=" + display + " xclip -selection clipboard ";
  kv::test::RunCommand("printf 'Text davor' | " + xclip + "-i >/dev/null 2>&1");

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect a = WaitForColourBox(display, shot("0-start"), green, shown, 20000);
  const QRect b = ColourBox(shot("0-start"), blue);
  ASSERT_TRUE(shown(a) && shown(b)) << kv::test::ReadFile(log_);

  auto click = [&](const QPoint& at, const std::string& keys) {
    std::string command = "mousemove --sync " + std::to_string(at.x()) + " " +
                          std::to_string(at.y());
    if (!keys.empty()) command += " keydown " + keys;
    command += " click 1";
    if (!keys.empty()) command += " keyup " + keys;
    RunXdotool(display, command);
  };
  click(a.center(), "");
  click(b.center(), "shift");
  RunXdotool(display, "key ctrl+c");
  std::string targets;
  ASSERT_TRUE(WaitForScreen(display, shot("1-copied"), [&] {
    targets = kv::test::RunCommand(xclip + "-t TARGETS -o 2>/dev/null");
    return targets.find("application/x-kolvane-kolvane") != std::string::npos;
  })) << targets;
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << "the text put there before stays offered";
  const fs::path png = dir_ / "kopie.png";
  kv::test::RunCommand(xclip + "-t image/png -o > '" + png.string() + "'");
  const QImage copied(QString::fromStdString(png.string()));
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ((copied.pixel(2, 2) & 0xFFFFFF), (green & 0xFFFFFF));
  EXPECT_EQ((copied.pixel(copied.width() - 3, copied.height() - 3) & 0xFFFFFF), (blue & 0xFFFFFF));
  EXPECT_EQ((copied.pixel(copied.width() - 3, 2) & 0xFFFFFF), 0xFFFFFFu) << "white between the objects";

  // The copies lie 20 page units right and below: the green area grows by that much.
  RunXdotool(display, "key ctrl+v");
  const QRect pasted = WaitForColourBox(display, shot("2-pasted"), green,
                                        [&a](const QRect& box) { return box.right() > a.right() + 2; }, 10000);
  EXPECT_EQ(pasted.topLeft(), a.topLeft());
  EXPECT_GT(pasted.bottom(), a.bottom());
  RunXdotool(display, "key ctrl+z");
  const QRect undone =
      WaitForColourBox(display, shot("3-undone"), green, [&a](const QRect& box) { return box == a; }, 10000);
  EXPECT_EQ(undone, a);

  // Another program's bytes under the program's type: nothing is pasted.
  kv::test::RunCommand("head -c 64 /dev/urandom | " + xclip + "-t application/x-kolvane-kolvane -i >/dev/null 2>&1");
  // Two pastes, the side looked at once the program reports each handled.
  for (int paste = 0; paste < 2; ++paste) {
    const size_t mark = TextMark(log_);
    PressKey(display, "ctrl+v");
    ASSERT_FALSE(WaitForReport(pid, mark, "idle", ".*", 20000).empty()) << kv::test::ReadFile(log_);
  }
  EXPECT_TRUE(WaitForScreen(display, shot("4-garbage"), [&] { return ColourBox(shot("4-garbage"), green) == a; }));
  EXPECT_EQ(ColourBox(shot("4-garbage"), blue), b);

  // The blue one copied and pasted a further time, then "Speichern" on the toolbar: a project
  // opened from the command line has no file of the user's yet, so it asks for a name
  // and writes the project there, copy and all.
  click(b.center(), "");
  RunXdotool(display, "key ctrl+c");
  RunXdotool(display, "key ctrl+v");
  ASSERT_TRUE(WaitForScreen(display, shot("5-pasted"),
                            [&] { return ColourBox(shot("5-pasted"), blue).right() > b.right() + 2; }));
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"");
  const auto save = FindSkinElement(index, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(toolbar && save);
  const size_t saving = TextMark(log_);
  ClickAt(display, toolbar->rect.topLeft() + save->rect.center());
  const std::string dialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Gespeichert." + extension);
  AnswerActiveFileDialog(display, named);
  // A wait for the file the program writes.
  const auto start = std::chrono::steady_clock::now();
  while (!fs::exists(named) && ElapsedMs(start) < 10000) ::usleep(50000);
  kv::test::ShippedTypes shipped;
  std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(saved->GetCurrentSheet(), nullptr);
  EXPECT_EQ(saved->GetCurrentSheet()->GetObjectList().size(), 3u);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// Two rectangles of a project from the command line, green clicked, blue shift-clicked:
// "Ausrichten" opens the alignment window, whose "Links ausrichten" moves the green one
// under the blue one's left edge; Ctrl+C and Ctrl+V put copies beside them; in the
// history window ("Verlauf") a click on the alignment's entry takes the paste back, and
// "Wiederholen" brings it again. "Speichern" asks for a name and writes the project;
// "Öffnen" reads it back and shows every object where it was left.
TEST_F(AppArrangeProcess, AlignedAndPastedObjectsUndoneThroughTheHistoryAreSavedAndReopenedWhereTheyWere) {
  const std::string display = x_->Display();
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb blue = qRgb(0x2A, 0x4B, 0xD7);
  std::string extension;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
  }
  const fs::path project = dir_ / ("Ausrichten." + extension);
  ASSERT_TRUE(SaveProjectWithRects(project, [](const CSize& size) {
    return ColouredRects{{RGB(0x21, 0xB4, 0x5C), CRect(size.cx / 5, size.cy / 5, size.cx * 2 / 5, size.cy * 2 / 5)},
                         {RGB(0x2A, 0x4B, 0xD7), CRect(size.cx / 2, size.cy / 2, size.cx * 3 / 4, size.cy * 3 / 4)}};
  }));
  const auto alignButton = EditToolbarButton(2009), historyButton = EditToolbarButton(2017);
  const auto redoButton = EditToolbarButton(3005), saveButton = EditToolbarButton(3002);
  const auto openButton = EditToolbarButton(3001);
  ASSERT_TRUE(alignButton && historyButton && redoButton && saveButton && openButton);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("arrange-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { RunXdotool(display, what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };

  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect a = WaitForColourBox(display, shot("0-start"), green, shown, 20000);
  const QRect b = ColourBox(shot("0-start"), blue);
  ASSERT_TRUE(shown(a) && shown(b)) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(a.center()) + " click 1");
  xdo("mousemove --sync " + at(b.center()) + " keydown shift click 1 keyup shift");

  // "Links ausrichten" (3504) in the fourth place of the alignment window's first row.
  const auto align = OpenToolWindow(display, *alignButton, QSize(115, 171));
  ASSERT_TRUE(align) << "\"Ausrichten\" opens no window";
  ClickAt(display, align->topLeft() + QPoint(87 + 13, 3 + 13));
  const QRect aligned = WaitForColourBox(display, shot("1-aligned"), green,
                                         [&](const QRect& box) { return box.left() == b.left(); }, 10000);
  EXPECT_EQ(aligned, a.translated(b.left() - a.left(), 0)) << "green " << aligned.x() << "," << aligned.y();

  // The click in the alignment window left the keys with the side. The copies lie 20
  // page units right and below: both colours reach further.
  xdo("key ctrl+c");
  xdo("key ctrl+v");
  const auto pastedBoth = [&](const fs::path& picture) {
    const QRect g = ColourBox(picture, green), bl = ColourBox(picture, blue);
    return g.topLeft() == aligned.topLeft() && g.right() > aligned.right() + 2 && bl.topLeft() == b.topLeft() &&
           bl.bottom() > b.bottom() + 2;
  };
  ASSERT_TRUE(WaitForScreen(display, shot("2-pasted"), [&] { return pastedBoth(shot("2-pasted")); }, 10000));
  const QRect pastedGreen = ColourBox(shot("2-pasted"), green), pastedBlue = ColourBox(shot("2-pasted"), blue);

  // The history, one row of 21 pixels each, the list 11 pixels inside the window:
  // "Rückgängig Anfang", the two selections, the alignment, then the paste. The
  // alignment's row (the fourth) undoes the paste.
  const auto history = OpenToolWindow(display, *historyButton, QSize(240, 330), QPoint(1000, 600));
  ASSERT_TRUE(history) << "\"Verlauf\" opens no window";
  EXPECT_TRUE(WaitForScreen(display, shot("3-history"), [] { return true; }, 5000));
  ClickAt(display, history->topLeft() + QPoint(80, 11 + 21 * 3 + 10));
  const auto undone = [&](const fs::path& picture) {
    return ColourBox(picture, green) == aligned && ColourBox(picture, blue) == b;
  };
  EXPECT_TRUE(WaitForScreen(display, shot("4-undone"), [&] { return undone(shot("4-undone")); }, 10000))
      << "the history's entry did not take the paste back";
  // "Wiederholen" on the toolbar brings it again.
  ClickAt(display, *redoButton);
  EXPECT_TRUE(WaitForScreen(display, shot("5-redone"), [&] {
    return ColourBox(shot("5-redone"), green) == pastedGreen && ColourBox(shot("5-redone"), blue) == pastedBlue;
  }, 10000)) << "\"Wiederholen\" did not bring the copies back";

  // "Speichern": the project from the command line has no file of the user's yet.
  size_t mark = TextMark(log_);
  ClickAt(display, *saveButton);
  const std::string saveDialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Ausgerichtet." + extension);
  AnswerActiveFileDialog(display, named);
  ASSERT_TRUE(WaitForScreen(display, shot("6-saved"),
                            [&] { return fs::exists(named) && VisibleWindows(display, "^Speichern unter$").empty(); }));
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->GetCurrentSheet(), nullptr);
    // The aligned pair, then its copies 20 units right and below.
    const auto& objects = saved->GetCurrentSheet()->GetObjectList();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->GetRect().left, objects[1]->GetRect().left);
    for (size_t i : {0u, 1u}) {
      CRect moved = objects[i]->GetRect();
      moved.OffsetRect(20, 20);
      EXPECT_EQ(objects[i + 2]->GetRect(), moved) << i;
    }
  }

  // "Öffnen" with the saved file: everything where it was left.
  mark = TextMark(log_);
  ClickAt(display, *openButton);
  const std::string openDialog = WaitForReport(pid, mark, "activated", "^Öffnen$");
  ASSERT_FALSE(openDialog.empty()) << "no open dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, named);
  ASSERT_TRUE(WaitForLog(pid, "Set current project prjpath = " + named.string())) << kv::test::ReadFile(log_);
  // Opened anew, the side is fitted to the view: the same picture at another scale.
  const auto sameShapes = [&](const QRect& g, const QRect& bl) {
    const double scale = double(bl.width()) / pastedBlue.width();
    const auto near = [scale](int now, int before) { return std::abs(now - before * scale) <= 2 + 0.02 * now; };
    return shown(g) && shown(bl) && std::abs(g.left() - bl.left()) <= 1 && near(g.width(), pastedGreen.width()) &&
           near(g.height(), pastedGreen.height()) && near(bl.height(), pastedBlue.height()) &&
           near(bl.top() - g.top(), pastedBlue.top() - pastedGreen.top());
  };
  EXPECT_TRUE(WaitForScreen(display, shot("7-reopened"), [&] {
    return sameShapes(ColourBox(shot("7-reopened"), green), ColourBox(shot("7-reopened"), blue));
  }, 20000)) << "reopened: green " << ColourBox(shot("7-reopened"), green).x() << ","
             << ColourBox(shot("7-reopened"), green).y();

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

}  // namespace arrange_walk
