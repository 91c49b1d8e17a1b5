// The properties of the objects of a side in the running program on a virtual X server:
// each kind's dialog opened by a double click or Alt+Enter, and OK one undo step; a
// table's dialog changes the table on the side.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "albums/ClipartItems.h"
#include "albums/OutlineItems.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/IntCounter.h"
#include "platform/ui/Dialog.h"
#include "shell/app/PavrinoApp.h"
#include "tables/DrawTable.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace object_properties_walk {

class AppObjectPropertiesProcess : public EditorWalk {};

// The objects of a project file as its "index.xml" writes them, one text each, in order.
std::vector<std::string> SavedObjectsXml(const fs::path& project) {
  const std::string index = kv::test::RunCommand("unzip -p '" + project.string() + "' index.xml 2>/dev/null");
  std::vector<std::string> objects;
  const auto opensAt = [&index](size_t at) {
    return index.compare(at, 7, "<object") == 0 && at + 7 < index.size() &&
           (index[at + 7] == ' ' || index[at + 7] == '>');
  };
  for (size_t at = index.find("<object"); at != std::string::npos; at = index.find("<object", at + 1)) {
    if (!opensAt(at)) continue;
    int depth = 0;
    size_t end = at;
    for (size_t i = at; i < index.size(); ++i) {
      if (opensAt(i)) ++depth;
      if (index.compare(i, 9, "</object>") == 0 && --depth == 0) {
        end = i + 9;
        break;
      }
    }
    if (end == at) break;
    objects.push_back(index.substr(at, end - at));
    at = end - 1;
  }
  return objects;
}

// The properties of objects in the running program: a double click on a shape opens
// "Eigenschaften", Escape closes it without a trace; the other kinds open theirs the
// same way, the clipart's and the outline's end with OK and change nothing, so
// "Speichern" has nothing to save; Alt+Enter on a selected text opens
// "Text-Eigenschaften", where a new word and OK change the side and one Ctrl+Z takes
// it back, and Alt+Enter opens it again right after it closed; Alt+Enter on every other
// kind opens its dialog, Enter alone none. Saved, the project holds the new word, and
// every other object as it was, byte for byte; started again on it, the program shows the
// new word, and a text drawn with the text tool opens its dialog at button-up.
TEST_F(AppObjectPropertiesProcess, ADoubleClickAndAltEnterOpenTheObjectsPropertiesAndOkIsOneUndoStep) {
  const VirtualDisplay& x = *x_;
  constexpr COLORREF kFill = RGB(0x21, 0xB4, 0x5C);
  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Eigenschaften.kvp";
  CSize side;
  std::string extension;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    side = sheet->GetSize();
    auto rect = std::make_unique<CDrawRect>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2));
    rect->SetFill(true);
    rect->SetFillColor(kFill);
    rect->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(rect), true));
    ASSERT_TRUE(sheet->AddObject(
        std::make_unique<CDrawText>(CRect(side.cx / 5, side.cy * 6 / 10, side.cx / 2, side.cy * 8 / 10), "Hallo"), true));
    // One of each further kind in a column on the right.
    auto band = [&side](int row) {
      return CRect(side.cx * 60 / 100, side.cy * (8 + 17 * row) / 100, side.cx * 90 / 100, side.cy * (20 + 17 * row) / 100);
    };
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawRoundText>(band(0), "Rund"), true));
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawUserData>(band(1), 27), true));
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawCounter>(band(2), std::make_unique<CIntCounter>()), true));
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawSheetCounter>(band(3)), true));
    auto polygon = std::make_unique<CDrawPoly>(band(4));
    for (const CPoint& corner : {band(4).TopLeft(), CPoint(band(4).right, band(4).top), band(4).BottomRight(),
                                 CPoint(band(4).left, band(4).bottom)})
      polygon->AddPoint(corner, nullptr);
    polygon->SetFill(true);
    polygon->SetFillColor(RGB(0x80, 0x80, 0x80));
    ASSERT_TRUE(sheet->AddObject(std::move(polygon), true));
    // A clipart and an outline on the left, beside the text and the shape.
    const fs::path albums = kv::test::SourceDir() / "data" / "Albums";
    // The clipart's picture goes into the project file.
    auto clipartItem = std::make_unique<CClipartKVObj>();
    clipartItem->SetPersistent(false);
    clipartItem->SetRelativePath(false);
    clipartItem->SetUrl((albums / "Clipart" / "bilder" / "herz.bmp").string());
    clipartItem->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, RGB(0xC8, 0x20, 0x20));
    clipartItem->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(255, 255, 255));
    ASSERT_TRUE(sheet->AddObject(
        std::make_unique<CDrawClipart>(CRect(side.cx * 3 / 100, side.cy * 60 / 100, side.cx * 17 / 100, side.cy * 80 / 100),
                                       std::move(clipartItem)),
        true));
    auto outlineItem = std::make_unique<COutlineKVObj>();
    outlineItem->SetPersistent(false);
    outlineItem->SetRelativePath(false);
    outlineItem->SetUrl((albums / "Ausmalen" / "bilder" / "haus.bmp").string());
    ASSERT_TRUE(sheet->AddObject(
        std::make_unique<CDrawOutline>(CRect(side.cx * 3 / 100, side.cy * 20 / 100, side.cx * 17 / 100, side.cy * 50 / 100),
                                       std::move(outlineItem)),
        true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const std::vector<std::string> objectsBefore = SavedObjectsXml(project);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  MoveAlignmentWindowAside(x.Display());
  const QRect box = WaitForColourBox(x.Display(), artefacts / "properties.png", fill, shown, 20000);
  ASSERT_TRUE(shown(box)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const auto xdo = [&x](const std::string& what) { RunXdotool(x.Display(), what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  // Every input is given once, when the program has said that the window it is meant for
  // takes it: a dialog once its loop ran dry and it is active (it has the keyboard), the
  // main window once it is active again.
  pid_t running = pid;
  const std::string mainTitle = "Kolvane Lunavel 2008$";
  // The dialog titled `title` that `input` (xdotool's words) opens, once it takes input;
  // empty when none opened.
  const auto openBy = [&](const std::string& input, const std::string& title) {
    const size_t mark = TextMark(log_);
    xdo(input);
    const std::string id = WaitForReport(running, mark, "idle", title, 20000);
    return id.empty() || !WaitForReportOf(running, mark, "activated", id, 20000) ? std::string() : id;
  };
  // `key` given to the active dialog `id`: whether the dialog went and the main window
  // became active again (it takes the next input then).
  const auto closeBy = [&](const std::string& id, const std::string& title, const std::string& key) {
    const size_t mark = TextMark(log_);
    PressKey(x.Display(), key);
    return WaitForReportOf(running, mark, "hidden", id, 10000) &&
           !WaitForReport(running, mark, "activated", mainTitle, 10000).empty();
  };
  // `input` given, and whether the program reports it handled ("idle": all it set off is done).
  const auto handled = [&](const std::string& input) {
    const size_t mark = TextMark(log_);
    xdo(input);
    return !WaitForReport(running, mark, "idle", ".*", 10000).empty();
  };

  const std::string shape = openBy("mousemove --sync " + at(box.center()) + " click --repeat 2 --delay 0 1", "^Eigenschaften$");
  ASSERT_FALSE(shape.empty()) << "a double click on the shape opens its dialog\n" << kv::test::ReadFile(log_);
  GrabScreen(x.Display(), (artefacts / "properties-shape.png").string());
  ASSERT_TRUE(closeBy(shape, "^Eigenschaften$", "Escape")) << "Escape does not close the shape's dialog";

  // Page units to the screen, by the shape's box at 0.2 of the side's width and height.
  const double scale = box.width() / (side.cx * 0.3);
  const auto screen = [&](double fx, double fy) {
    return box.topLeft() + QPoint(int((fx - 0.2) * side.cx * scale), int((fy - 0.2) * side.cy * scale));
  };
  const auto escape = [&](const std::string& id, const std::string& title) { return closeBy(id, title, "Escape"); };
  // The column on the right: each double click opens the dialog of its kind.
  const struct {
    const char* kind;
    const char* title;
  } kinds[] = {{"round text", "^Rund Text-Eigenschaften$"},  {"user field", "^Attribut Info$"},
               {"counter", "^Z.*hler-Eigenschaften$"},        {"page number", "^Seitenzahlen-Eigenschaften$"},
               {"polygon", "^Eigenschaften$"}};
  for (int row = 0; row < int(std::size(kinds)); ++row) {
    const std::string opened =
        openBy("mousemove --sync " + at(screen(0.75, (14 + 17 * row) / 100.0)) + " click --repeat 2 --delay 0 1",
               kinds[row].title);
    if (opened.empty()) GrabScreen(x.Display(), (artefacts / ("properties-row" + std::to_string(row) + ".png")).string());
    ASSERT_FALSE(opened.empty()) << "a double click on the " << kinds[row].kind << " opens its dialog\n"
                                 << kv::test::ReadFile(log_);
    ASSERT_TRUE(escape(opened, kinds[row].title)) << kinds[row].kind;
  }
  // The clipart's and the outline's information, on the left: a double click opens it,
  // OK (Return) closes it.
  const struct {
    const char* kind;
    const char* title;
    double x, y;
  } informed[] = {{"clipart", "^Clipart Info$", 0.10, 0.70}, {"outline", "^Outline Info$", 0.10, 0.35}};
  for (const auto& kind : informed) {
    const std::string opened =
        openBy("mousemove --sync " + at(screen(kind.x, kind.y)) + " click --repeat 2 --delay 0 1", kind.title);
    if (opened.empty()) GrabScreen(x.Display(), (artefacts / ("properties-" + std::string(kind.kind) + ".png")).string());
    ASSERT_FALSE(opened.empty()) << "a double click on the " << kind.kind << " opens its dialog\n"
                                 << kv::test::ReadFile(log_);
    ASSERT_TRUE(closeBy(opened, kind.title, "Return")) << "OK closes the " << kind.kind << "'s dialog";
    GrabScreen(x.Display(), (artefacts / ("properties-" + std::string(kind.kind) + ".png")).string());
  }
  // Alt+Enter on each kind selected with one click opens the same dialog; Enter alone
  // opens nothing.
  const struct {
    const char* kind;
    const char* title;
    QPoint point;
  } selected[] = {{"shape", "^Eigenschaften$", box.center()},
                  {"round text", kinds[0].title, screen(0.75, 0.14)},
                  {"user field", kinds[1].title, screen(0.75, 0.31)},
                  {"counter", kinds[2].title, screen(0.75, 0.48)},
                  {"page number", kinds[3].title, screen(0.75, 0.65)},
                  {"polygon", kinds[4].title, screen(0.75, 0.82)},
                  {"clipart", informed[0].title, screen(informed[0].x, informed[0].y)},
                  {"outline", informed[1].title, screen(informed[1].x, informed[1].y)}};
  for (const auto& kind : selected) {
    ASSERT_TRUE(handled("mousemove --sync " + at(kind.point) + " click 1")) << kv::test::ReadFile(log_);
    // Once the program reports Enter handled, no dialog came from it.
    const size_t mark = TextMark(log_);
    ASSERT_TRUE(handled("key Return")) << kv::test::ReadFile(log_);
    EXPECT_TRUE(WaitForReport(running, mark, "shown", kind.title, 0).empty()) << "Enter alone on the " << kind.kind;
    const std::string opened = openBy("key alt+Return", kind.title);
    ASSERT_FALSE(opened.empty()) << "Alt+Enter on the " << kind.kind << " opens its dialog\n" << kv::test::ReadFile(log_);
    ASSERT_TRUE(escape(opened, kind.title)) << kind.kind;
  }
  // Nothing was changed: "Speichern" on the toolbar still shows disabled.
  std::string skinIndex;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", skinIndex));
  const auto toolbar = FindSkinElement(skinIndex, "<window id=\"1040\"");
  const auto saveButton = FindSkinElement(skinIndex, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(toolbar && saveButton);
  const QRect save = saveButton->rect.translated(toolbar->rect.topLeft());
  const fs::path unchanged = artefacts / "properties-unchanged.png";
  GrabScreen(x.Display(), unchanged.string());
  EXPECT_FALSE(ShowsEnabled(unchanged, save)) << "dialogs closed without a change leave the project unmodified";

  // The text lies below the shape, 0.6 to 0.8 of the side's height; its inside, clear of
  // the selection's handles, shows what the dialog changed.
  const QPoint text = screen(0.35, 0.7);
  const QRect inside(screen(0.2, 0.6) + QPoint(10, 10), screen(0.5, 0.8) - QPoint(10, 10));
  const auto textArea = [&](const std::string& name) {
    const fs::path shot = artefacts / ("properties-" + name + ".png");
    GrabScreen(x.Display(), shot.string());
    return QImage(QString::fromStdString(shot.string())).copy(inside);
  };
  // The main window is active since the last dialog closed: the click selects the text.
  ASSERT_TRUE(handled("mousemove --sync " + at(text) + " click 1")) << kv::test::ReadFile(log_);
  const QImage hallo = textArea("hallo");
  const std::string first = openBy("key alt+Return", "^Text-Eigenschaften$");
  ASSERT_FALSE(first.empty()) << "Alt+Enter on the selected text opens its dialog\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(escape(first, "^Text-Eigenschaften$"));
  // The keyboard is the view's again: the next Alt+Enter needs no click.
  const std::string dialog = openBy("key alt+Return", "^Text-Eigenschaften$");
  ASSERT_FALSE(dialog.empty()) << "a second Alt+Enter right after the dialog closed opens it again";
  const auto dialogRect = WindowRect(x.Display(), dialog);
  ASSERT_TRUE(dialogRect.has_value());
  // Into the text box at the top, all of it selected, a new word.
  xdo("mousemove --sync " + at(dialogRect->topLeft() + QPoint(60, 30)) + " click 1");
  xdo("key ctrl+a");
  xdo("type --delay 20 'Tschuess'");
  GrabScreen(x.Display(), (artefacts / "properties-text.png").string());
  // Tab leaves the text box; Return is then the dialog's OK (the X server hands the keys on
  // in their order, after the typed ones).
  EXPECT_TRUE(closeBy(dialog, "^Text-Eigenschaften$", "Tab Return")) << "OK closes the dialog";
  // The text area once it shows what is wanted and holds still: the X server leaves a
  // closed dialog's pixels on the screen until the window below has drawn itself again on
  // the server's expose event, which the program does not report; the screen is read
  // again until two pictures a moment apart agree.
  const auto waitFor = [&](const std::string& name, const std::function<bool(const QImage&)>& wanted) {
    const auto since = std::chrono::steady_clock::now();
    QImage now = textArea(name);
    while (ElapsedMs(since) < 10000) {
      if (wanted(now)) {
        ::usleep(300000);
        const QImage later = textArea(name);
        if (later == now) break;
        now = later;
        continue;
      }
      ::usleep(100000);
      now = textArea(name);
    }
    return now;
  };
  const QImage changed = waitFor("changed", [&](const QImage& now) { return now != hallo; });
  EXPECT_NE(changed, hallo) << "OK puts the new words on the side";
  // One Ctrl+Z takes the dialog's change back, Ctrl+Y brings it back.
  xdo("mousemove --sync " + at(text) + " click 1");
  xdo("key ctrl+z");
  EXPECT_EQ(waitFor("undone", [&](const QImage& now) { return now == hallo; }), hallo);
  xdo("key ctrl+y");
  xdo("mousemove --sync " + at(text) + " click 1");
  EXPECT_EQ(waitFor("redone", [&](const QImage& now) { return now == changed; }), changed);
  // Changes ended with Escape leave the side as it was.
  const std::string again = openBy("mousemove --sync " + at(text) + " click --repeat 2 --delay 0 1", "^Text-Eigenschaften$");
  ASSERT_FALSE(again.empty()) << kv::test::ReadFile(log_);
  xdo("key ctrl+a");
  xdo("type --delay 20 'Anders'");
  EXPECT_TRUE(escape(again, "^Text-Eigenschaften$"));
  EXPECT_EQ(waitFor("cancelled", [&](const QImage& now) { return now == changed; }), changed);
  // Saved under a name of the user's: the new word is there, every other object is
  // written as it was, byte for byte.
  const fs::path changedShot = artefacts / "properties-modified.png";
  GrabScreen(x.Display(), changedShot.string());
  EXPECT_TRUE(ShowsEnabled(changedShot, save)) << "the new word leaves something to save";
  size_t mark = TextMark(log_);
  ClickAt(x.Display(), save.center());
  const std::string saveDialog = WaitForReport(running, mark, "activated", "^Speichern unter$", 20000);
  ASSERT_FALSE(saveDialog.empty()) << "the changed project asks for a name\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Gespeichert." + extension);
  mark = TextMark(log_);
  AnswerActiveFileDialog(x.Display(), named);
  EXPECT_FALSE(WaitForReport(running, mark, "hidden", "^Speichern unter$", 20000).empty()) << "the name was not taken";
  // The project is written after the dialog went (a sanitizer build takes its time for
  // it): a wait for the file.
  for (const auto since = std::chrono::steady_clock::now(); !fs::exists(named) && ElapsedMs(since) < 90000;)
    ::usleep(100000);
  GrabScreen(x.Display(), (artefacts / "properties-saved.png").string());
  ASSERT_TRUE(fs::exists(named)) << "the project was not saved";
  std::vector<std::string> objectsAfter = SavedObjectsXml(named);
  // A wait for the file's archive to be complete.
  for (const auto since = std::chrono::steady_clock::now(); objectsAfter.empty() && ElapsedMs(since) < 30000;) {
    ::usleep(200000);
    objectsAfter = SavedObjectsXml(named);
  }
  ASSERT_EQ(objectsAfter.size(), objectsBefore.size());
  int texts = 0;
  for (size_t i = 0; i < objectsBefore.size(); ++i) {
    if (objectsBefore[i].find("Hallo") != std::string::npos) {
      ++texts;
      EXPECT_NE(objectsAfter[i].find("Tschuess"), std::string::npos) << objectsAfter[i];
      EXPECT_EQ(objectsAfter[i].find("Anders"), std::string::npos) << "Escape kept the typing out";
      continue;
    }
    // The outline's areas are traced by the program when it loads the picture, which the
    // file written here had not done: they are left out of the comparison.
    const auto untraced = [](std::string xml) {
      static const std::regex regions(R"(<regions/>|<regions>[\s\S]*</regions>)");
      return std::regex_replace(xml, regions, "<regions/>");
    };
    EXPECT_EQ(untraced(objectsAfter[i]), untraced(objectsBefore[i])) << "object " << i;
  }
  EXPECT_EQ(texts, 1);
  // Opened again, the project shows the new word.
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> reopened = CPavrinoApp::LoadProjectFile(named.string());
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetCurrentSheet(), nullptr);
    std::vector<std::string> words;
    for (const auto& object : reopened->GetCurrentSheet()->GetObjectList())
      if (auto* frame = dynamic_cast<CDrawText*>(object.get()); frame && !dynamic_cast<CDrawRoundText*>(frame))
        frame->GetPlainText(words.emplace_back());
    EXPECT_NE(std::find(words.begin(), words.end(), "Tschuess"), words.end()) << ::testing::PrintToString(words);
  }

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";

  // Started again on the saved file, the side shows the new word as it was shown before.
  fs::remove(log_);
  const pid_t restarted = Start({"-log", named.string()}, "kolvane-reopened.txt");
  running = restarted;
  ASSERT_TRUE(WaitForLog(restarted, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  EXPECT_EQ(WaitForColourBox(x.Display(), artefacts / "properties-reopened.png", fill, shown, 20000), box);
  // Selected as it was when it changed: its handles are part of the picture.
  xdo("mousemove --sync " + at(text) + " click 1");
  EXPECT_EQ(waitFor("reopened", [&](const QImage& now) { return now == changed; }), changed)
      << "the reopened project shows the changed text";
  // A new text drawn with the text tool of the drawing tools ("Text", the third button of
  // the second row) opens its dialog at button-up.
  // The tool window is known by its size: a poll of the X server for it.
  std::string tools;
  for (const auto since = std::chrono::steady_clock::now(); tools.empty() && ElapsedMs(since) < 10000; ::usleep(100000))
    for (const std::string& id : VisibleWindows(x.Display(), ".*"))
      if (const auto rect = WindowRect(x.Display(), id); rect && rect->size() == QSize(88, 200)) tools = id;
  ASSERT_FALSE(tools.empty()) << "no drawing tools shown";
  xdo("windowmove --sync " + tools + " 1150 700");
  xdo("mousemove --sync 1222 744 click 1");
  xdo("mousemove --sync " + at(screen(0.25, 0.86)) + " mousedown 1");
  const std::string drawn = openBy("mousemove --sync " + at(screen(0.35, 0.90)) + " mousemove --sync " +
                                       at(screen(0.45, 0.95)) + " mouseup 1",
                                   "^Text-Eigenschaften$");
  GrabScreen(x.Display(), (artefacts / "properties-drawn.png").string());
  EXPECT_FALSE(drawn.empty()) << "a new text opens its dialog at button-up";
  if (!drawn.empty()) EXPECT_TRUE(escape(drawn, "^Text-Eigenschaften$"));
  ::kill(restarted, SIGTERM);
  EXPECT_TRUE(Finish(restarted, kStartTimeoutMs).has_value()) << "the program did not end";
}

// A double click on a table opens "Tabellen-Eigenschaften"; a text typed into a cell shows
// on the side after OK, and one Ctrl+Z takes it away again.
TEST_F(AppObjectPropertiesProcess, ATablesDialogChangesTheTableOnTheSideAndOneUndoTakesItBack) {
  const VirtualDisplay& x = *x_;
  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Tabelle.kvp";
  CSize side;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    side = sheet->GetSize();
    // A green marker in the top left quarter shows where the side is and its scale.
    auto rect = std::make_unique<CDrawRect>(CRect(side.cx / 10, side.cy / 10, side.cx * 3 / 10, side.cy * 3 / 10));
    rect->SetFill(true);
    rect->SetFillColor(RGB(0x21, 0xB4, 0x5C));
    rect->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(rect), true));
    auto table = std::make_unique<CDrawTable>(CRect(side.cx / 10, side.cy / 2, side.cx * 9 / 10, side.cy * 8 / 10), 2, 2);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) table->GetContent()->GetCell(r, c)->SetText("");
    ASSERT_TRUE(sheet->AddObject(std::move(table), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  MoveAlignmentWindowAside(x.Display());
  const QRect box = WaitForColourBox(x.Display(), artefacts / "table.png", fill, shown, 20000);
  ASSERT_TRUE(shown(box)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const auto xdo = [&x](const std::string& what) { RunXdotool(x.Display(), what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  const double scale = box.width() / (side.cx * 0.2);
  const auto screen = [&](double fx, double fy) {
    return box.topLeft() + QPoint(int((fx - 0.1) * side.cx * scale), int((fy - 0.1) * side.cy * scale));
  };
  // The table's upper left cell, clear of the selection's handles.
  const QRect cell(screen(0.1, 0.5) + QPoint(8, 8), screen(0.5, 0.65) - QPoint(8, 8));
  const auto cellImage = [&](const std::string& name) {
    const fs::path shot = artefacts / ("table-" + name + ".png");
    GrabScreen(x.Display(), shot.string());
    return QImage(QString::fromStdString(shot.string())).copy(cell);
  };
  const QImage empty = cellImage("empty");
  const auto alive = [pid] { return ::kill(pid, 0) == 0; };
  // A part of the screen until it shows what is wanted: the X server shows what the program
  // drew once it has read its requests, and the part of the side a closed dialog covered
  // once the main window has drawn it again on the server's expose event, which the
  // program does not report: a poll of the screen until two pictures in a row show it.
  // The last picture.
  const auto waitForPart = [&](const std::function<QImage()>& grab, const std::function<bool(const QImage&)>& wanted) {
    QImage now = grab(), before;
    for (const auto since = std::chrono::steady_clock::now(); ElapsedMs(since) < 10000; now = grab()) {
      if (wanted(now) && now == before) break;
      before = now;
      ::usleep(100000);
    }
    return now;
  };

  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + at(screen(0.3, 0.57)) + " click --repeat 2 --delay 0 1");
  // The dialog takes clicks once its loop runs, keys once it is active.
  const std::string dialog = WaitForWindowReport(log_, mark, "idle", "^Tabellen-Eigenschaften$", 20000, alive);
  ASSERT_FALSE(dialog.empty()) << "a double click on the table opens its dialog\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", dialog)) << kv::test::ReadFile(log_);
  const auto dialogRect = WindowRect(x.Display(), dialog);
  ASSERT_TRUE(dialogRect.has_value());
  // The grid's first cell lies just right of and below its headers; the keys follow once
  // the program reports the click handled (the cell's editor open), in their order.
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(dialogRect->topLeft() + QPoint(40, 40)) + " click 1");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  xdo("type --delay 40 'Tabelle'");
  xdo("key Return");
  GrabScreen(x.Display(), (artefacts / "table-dialog.png").string());
  // Return stored the text and enabled OK: from the grid on to the cell text, then to OK.
  mark = TextMark(log_);
  xdo("key Tab Tab space");
  ASSERT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "OK closes the dialog";
  const QImage typed = waitForPart([&] { return cellImage("typed"); }, [&](const QImage& now) { return now != empty; });
  EXPECT_NE(typed, empty) << "the typed text shows in the table";

  // Ctrl+Z once the program reports the main window active again (it has the keyboard).
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "Kolvane Lunavel 2008$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  const QImage undone = waitForPart([&] { return cellImage("undone"); }, [&](const QImage& now) { return now == empty; });
  EXPECT_EQ(undone, empty) << "one undo takes the text away";

  // The table tool of the drawing tools: a table dragged out on the empty upper right,
  // two columns and two rows asked first, then the table's dialog.
  const std::string tools = ShownWindowOfSize(x.Display(), QSize(88, 200));
  ASSERT_FALSE(tools.empty()) << "the drawing tools are shown";
  const auto toolsRect = WindowRect(x.Display(), tools);
  ASSERT_TRUE(toolsRect.has_value());
  const QRect area(screen(0.55, 0.12), screen(0.9, 0.35));
  const auto areaImage = [&](const std::string& name) {
    const fs::path shot = artefacts / ("table-tool-" + name + ".png");
    GrabScreen(x.Display(), shot.string());
    return QImage(QString::fromStdString(shot.string())).copy(area.adjusted(-12, -12, 12, 12));
  };
  const QImage blank = areaImage("blank");
  // The drag starts once the program reports the click on the tool handled.
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(toolsRect->topLeft() + QPoint(16, 72)) + " click 1");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", 20000, alive).empty()) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(area.topLeft()) + " mousedown 1");
  for (int step = 1; step <= 5; ++step)
    xdo("mousemove --sync " + at(area.topLeft() + (area.bottomRight() - area.topLeft()) * step / 5));
  mark = TextMark(log_);
  xdo("mouseup 1");
  // Keys go as the user presses them, to the window with the keyboard focus, once the
  // program reports that window active.
  const std::string ask = WaitForWindowReport(log_, mark, "activated", "^Tabellen-Eigenschaften$", 20000, alive);
  ASSERT_FALSE(ask.empty()) << "the table tool asks the columns and rows\n" << kv::test::ReadFile(log_);
  const auto askRect = WindowRect(x.Display(), ask);
  ASSERT_TRUE(askRect.has_value());
  EXPECT_LT(askRect->width(), 400) << "first the small question of columns and rows";
  mark = TextMark(log_);
  xdo("key Escape");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", 20000, alive).empty()) << kv::test::ReadFile(log_);
  EXPECT_FALSE(VisibleWindows(x.Display(), "^Tabellen-Eigenschaften$").empty()) << "Escape leaves the question open";
  mark = TextMark(log_);
  xdo("key Return");
  const std::string properties = WaitForWindowReport(log_, mark, "activated", "^Tabellen-Eigenschaften$", 20000, alive);
  ASSERT_FALSE(properties.empty()) << "the new table's dialog follows\n" << kv::test::ReadFile(log_);
  EXPECT_NE(properties, ask);
  GrabScreen(x.Display(), (artefacts / "table-tool-dialog.png").string());
  // A cell chosen in the grid, "Eigenschaften" opens its sheet; Escape as the user presses
  // it (to the window with the keyboard focus) closes the sheet and leaves the dialog open.
  const auto propertiesRect = WindowRect(x.Display(), properties);
  ASSERT_TRUE(propertiesRect.has_value());
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(propertiesRect->topLeft() + QPoint(40, 40)) + " click 1");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  const CRect cellButton = kv::MapDialogUnits(CRect(287, 130, 397, 144), kv::DialogBaseUnits("MS Sans Serif", 8));
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(propertiesRect->topLeft() + QPoint(cellButton.CenterPoint().x, cellButton.CenterPoint().y)) +
      " click 1");
  const std::string cells = WaitForWindowReport(log_, mark, "activated", "^Zellen Eigenschaften$", 20000, alive);
  ASSERT_FALSE(cells.empty()) << "\"Eigenschaften\" of the chosen cell opens the cells' sheet\n" << kv::test::ReadFile(log_);
  GrabScreen(x.Display(), (artefacts / "table-cells-sheet.png").string());
  mark = TextMark(log_);
  xdo("key Escape");
  EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Zellen Eigenschaften$", 20000, alive).empty())
      << "Escape closes the cells' sheet\n" << kv::test::ReadFile(log_);
  EXPECT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << "the table's dialog takes the keyboard back\n" << kv::test::ReadFile(log_);
  EXPECT_FALSE(VisibleWindows(x.Display(), "^Tabellen-Eigenschaften$").empty()) << "the table's dialog stays open";
  mark = TextMark(log_);
  xdo("key Escape");
  EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Tabellen-Eigenschaften$", 20000, alive).empty())
      << "Escape closes the table's dialog\n" << kv::test::ReadFile(log_);
  EXPECT_NE(waitForPart([&] { return areaImage("drawn"); }, [&](const QImage& now) { return now != blank; }), blank)
      << "the new table stands on the side";
  // Ctrl+Z once the program reports the main window active again (it has the keyboard).
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "Kolvane Lunavel 2008$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  const QImage gone = waitForPart([&] { return areaImage("undone"); }, [&](const QImage& now) { return now == blank; });
  EXPECT_EQ(gone, blank) << "one undo takes the new table away";
}

}  // namespace object_properties_walk
