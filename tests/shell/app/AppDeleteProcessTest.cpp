// Deleting in the running program on a virtual X server: Del and the context menu ask
// first and Ctrl+Z brings the object back; a mat, a group and a shadow go through
// deleting, undo, saving and opening again.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "platform/Settings.h"
#include "shell/app/PavrinoApp.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace delete_walk {

class AppDeleteProcess : public EditorWalk {};

// The text lines of a pop-up menu on the screen that are drawn dark (enabled entries):
// their vertical centres, top first.
std::vector<int> DarkMenuLines(const fs::path& picture, const QRect& menu) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  const QRect inside = menu.adjusted(2, 2, -2, -2) & image.rect();
  std::vector<int> lines;
  int top = -1;
  for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
    bool dark = false;
    for (int x = inside.left(); y <= inside.bottom() && x <= inside.right() && !dark; ++x)
      dark = qGray(image.pixel(x, y)) < 96;
    if (dark && top < 0) top = y;
    if (!dark && top >= 0) {
      lines.push_back((top + y - 1) / 2);
      top = -1;
    }
  }
  return lines;
}

// Deleting in the running program: Del and the context menu's "Löschen" ask first, "Nein"
// keeps the object, "Ja" removes it and Ctrl+Z brings it back.
TEST_F(AppDeleteProcess, DelAndTheContextMenusLoeschenAskFirstAndCtrlZBringsTheObjectBack) {
  const VirtualDisplay& x = *x_;
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb blue = qRgb(0xC8, 0x3C, 0x1C);
  std::string extension;
  fs::path project;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    extension = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
    project = dir_ / ("Loeschen." + extension);
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    const CSize side = sheet->GetSize();
    for (const auto& [colour, rect] : {std::pair{RGB(0x21, 0xB4, 0x5C), CRect(side.cx / 10, side.cy / 5, side.cx * 4 / 10, side.cy / 2)},
                                       std::pair{RGB(0xC8, 0x3C, 0x1C), CRect(side.cx * 6 / 10, side.cy / 5, side.cx * 9 / 10, side.cy / 2)}}) {
      auto shape = std::make_unique<CDrawRect>(rect);
      shape->SetFill(true);
      shape->SetFillColor(colour);
      shape->SetBorderWidth(0);
      shape->SetShadowShow(false);
      ASSERT_TRUE(sheet->AddObject(std::move(shape), true));
    }
    auto text = std::make_unique<CDrawText>(CRect(side.cx / 10, side.cy * 6 / 10, side.cx * 9 / 10, side.cy * 9 / 10), "Hallo");
    text->SetTextColor(RGB(0x80, 0x20, 0xA0));
    text->SetFontHeight(-(side.cy / 5));
    ASSERT_TRUE(sheet->AddObject(std::move(text), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("delete-" + name + ".png"); };
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect greenBox = WaitForColourBox(x.Display(), step("1-shown"), green, shown, 20000);
  ASSERT_TRUE(shown(greenBox)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const QRect blueBox = ColourBox(step("1-shown"), blue);
  ASSERT_TRUE(shown(blueBox));
  const auto xdo = [&x](const std::string& what) { RunXdotool(x.Display(), what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  std::vector<std::string> before = VisibleWindows(x.Display(), ".*");

  // Del on the green shape: "Nein" keeps it.
  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + at(greenBox.center()) + " click 1 key Delete");
  // The question answered once the program reports it active.
  std::string asked = WaitForNewReport(pid, mark, "activated", ".*", before, 10000);
  ASSERT_FALSE(asked.empty()) << "Del asks before it removes\n" << kv::test::ReadFile(log_);
  // "Nein" clicked where the log names it.
  const auto no = WaitForControl(pid, x.Display(), mark, asked, "Nein");
  ASSERT_TRUE(no) << "the question shows no \"Nein\"\n" << kv::test::ReadFile(log_);
  ClickAt(x.Display(), *no);
  EXPECT_TRUE(WaitForScreen(x.Display(), step("2-kept"), [&] {
    return VisibleWindows(x.Display(), ".*").size() <= before.size() && shown(ColourBox(step("2-kept"), green));
  }, 10000)) << "Nein keeps the shape";

  // The context menu's "Löschen" on the green shape, "Ja": it is gone; Ctrl+Z brings it back.
  before = VisibleWindows(x.Display(), ".*");
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(greenBox.center()) + " click 3");
  // The menu: the window whose items the log names, read once it is reported exposed.
  const auto firstItem =
      WaitForControlReport(log_, mark, "", "MenuItem", ".*", 10000, [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_TRUE(firstItem) << "a right click opens the context menu\n" << kv::test::ReadFile(log_);
  const std::string menu = firstItem->window;
  ASSERT_TRUE(WaitForReportOf(pid, mark, "exposed", menu, 10000)) << kv::test::ReadFile(log_);
  const auto menuRect = WindowRect(x.Display(), menu);
  ASSERT_TRUE(menuRect);
  std::vector<int> lines;
  // Enabled entries: "Ausschneiden", "Kopieren", ("Einfügen" is grey), "Löschen".
  ASSERT_TRUE(WaitForScreen(x.Display(), step("3-menu"), [&] {
    lines = DarkMenuLines(step("3-menu"), *menuRect);
    return lines.size() >= 4;
  }, 10000));
  const auto entry = WaitForControl(pid, x.Display(), mark, menu, "Löschen.*", "MenuItem", 10000);
  ASSERT_TRUE(entry) << "the menu offers no \"Löschen\"\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  ClickAt(x.Display(), *entry);
  asked = WaitForNewReport(pid, mark, "activated", ".*", before, 10000);
  ASSERT_FALSE(asked.empty()) << "\"Löschen\" asks before it removes\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  xdo("key Return");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("4-removed"), [&] { return !shown(ColourBox(step("4-removed"), green)); },
                            10000))
      << "\"Ja\" removes the shape";
  EXPECT_TRUE(shown(ColourBox(step("4-removed"), blue))) << "the other shape stays";
  // The closed box hands the keyboard back to the main window; a click on the empty desk
  // selects nothing (which records nothing) and Ctrl+Z follows.
  ASSERT_FALSE(WaitForReport(pid, mark, "activated", "Kolvane Lunavel 2008$", 10000).empty()) << kv::test::ReadFile(log_);
  xdo("mousemove --sync " + at(QPoint(blueBox.right() + 80, blueBox.bottom() + 40)) + " click 1 key ctrl+z");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("5-undone"), [&] { return ColourBox(step("5-undone"), green) == greenBox; },
                            10000))
      << "Ctrl+Z brings the shape back in its place";

  // Del on the text: "Entfernen" with "Objekt entfernen" checked (a text without mat can
  // lose only itself); OK removes it.
  const QRgb purple = qRgb(0x80, 0x20, 0xA0);
  const QRect textBox = ColourBox(step("5-undone"), purple);
  ASSERT_TRUE(shown(textBox)) << "the text is not shown";
  mark = TextMark(log_);
  xdo("mousemove --sync " + at(textBox.center()) + " click 1 key Delete");
  const std::string remove = WaitForReport(pid, mark, "idle", "^Entfernen$", 10000);
  ASSERT_FALSE(remove.empty()) << "Del on a text opens \"Entfernen\"\n" << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + remove + " '" + step("5-entfernen").string() +
                       "' 2>/dev/null");
  // Return once the program reports the dialog active (it has the keyboard).
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", remove)) << kv::test::ReadFile(log_);
  xdo("key Return");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("5-text-removed"), [&] { return !shown(ColourBox(step("5-text-removed"), purple)); },
                            10000))
      << "OK removes the text";

  // The shadow settings of the red shape through its context menu ("Schatten" >
  // "Objekt-Schatten Einstellungen"): OK switches its shadow on, as the box shows checked.
  // Each row is clicked where the log names it, a submenu's row once the submenu is named.
  const auto chooseInContextMenu = [&](const std::string& row, const std::string& subRow, const std::string& title) {
    size_t opened = TextMark(log_);
    xdo("mousemove --sync " + at(blueBox.center()) + " click 3");
    const auto item = WaitForControl(pid, x.Display(), opened, "", row, "MenuItem", 10000);
    if (!item) return std::string();
    opened = TextMark(log_);
    ClickAt(x.Display(), *item);
    const auto subItem = WaitForControl(pid, x.Display(), opened, "", subRow, "MenuItem", 10000);
    if (!subItem) return std::string();
    opened = TextMark(log_);
    ClickAt(x.Display(), *subItem);
    // The dialog, once it takes input and has the keyboard.
    const std::string id = WaitForReport(pid, opened, "idle", title, 10000);
    return id.empty() || !WaitForReportOf(pid, opened, "activated", id, 10000) ? std::string() : id;
  };
  const std::string dialog = chooseInContextMenu("Schatten.*", ".*Einstellungen.*", "^Objekt Schatten$");
  ASSERT_FALSE(dialog.empty()) << "\"Objekt-Schatten Einstellungen\" opens the shadow dialog\n" << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + dialog + " '" + step("8-shadow-dialog").string() +
                       "' 2>/dev/null");
  xdo("key Return");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("9-shadow"), [&] { return VisibleWindows(x.Display(), "^Objekt Schatten$").empty(); },
                            10000))
      << "OK closes the shadow dialog";

  // The same way to "Transparenz" > "Objekt-Transparenz Einstellungen".
  const std::string blendingDialog = chooseInContextMenu("Transparenz.*", ".*Einstellungen.*", "^Objekt-Transparenz$");
  ASSERT_FALSE(blendingDialog.empty()) << "\"Objekt-Transparenz Einstellungen\" opens the transparency dialog\n"
                                       << kv::test::ReadFile(log_);
  kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window " + blendingDialog + " '" +
                       step("12-transparency-dialog").string() + "' 2>/dev/null");
  xdo("key Escape");
  EXPECT_TRUE(WaitForScreen(x.Display(), step("13-closed"),
                            [&] { return VisibleWindows(x.Display(), "^Objekt-Transparenz$").empty(); }, 10000));

  // "Speichern": the side as left, the green shape back, the text gone and, after the
  // shadow dialog's OK, the red shape's shadow on.
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const auto toolbar = FindSkinElement(index, "<window id=\"1040\"");
  const auto save = FindSkinElement(index, "<textbmpbutton id=\"3002\"", toolbar ? toolbar->at : 0);
  ASSERT_TRUE(toolbar && save);
  mark = TextMark(log_);
  ClickAt(x.Display(), toolbar->rect.topLeft() + save->rect.center());
  const std::string saveDialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Geloescht." + extension);
  mark = TextMark(log_);
  AnswerActiveFileDialog(x.Display(), named);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "hidden", saveDialog)) << "the save dialog did not take the name\n"
                                                                 << kv::test::ReadFile(log_);
  // A wait for the file: the program writes the archive whole and renames it into place,
  // so it is complete once it is there.
  const auto saving = std::chrono::steady_clock::now();
  while (!fs::exists(named) && ElapsedMs(saving) < 30000) ::usleep(50000);
  ASSERT_TRUE(fs::exists(named)) << "nothing saved\n" << kv::test::ReadFile(log_);
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved->GetCurrentSheet(), nullptr);
    const auto& objects = saved->GetCurrentSheet()->GetObjectList();
    ASSERT_EQ(objects.size(), 2u) << "the two shapes stay, the text is gone";
    EXPECT_TRUE(objects[1]->IsShadowShown()) << "OK in the shadow dialog switched the shadow on";
  }

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

// A side of the program's own form: a photo from the shipped photo album below a green
// shape and a red one with its shadow on, all in the category's project file.
std::string PhotoAndShapesProject(const CKVCategory& category, const CSize& side) {
  auto position = [](int left, int top, int right, int bottom) {
    return "<position left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" right=\"" +
           std::to_string(right) + "\" bottom=\"" + std::to_string(bottom) + "\" angle=\"0\"/>";
  };
  auto shape = [&](int id, unsigned long colour, int left, bool shadow) {
    return "<object borderWidth=\"0\" brushColor=\"" + std::to_string(colour) + "\" id=\"" + std::to_string(id) +
           "\" fill=\"true\" type=\"rectangle\">" + position(left, side.cy / 5, left + side.cx * 3 / 10, side.cy / 2) +
           "<shadow show=\"" + (shadow ? "true" : "false") +
           "\" custom=\"true\" distance=\"25\" angle=\"135\" opacity=\"75\" color=\"0\" size=\"10\"/></object>";
  };
  const CPrjType* type = category.GetPrjType();
  return "<XMLProject version=\"\" title=\"\"><SHEETS><SHEET unitId=\"0\"><PAGES><page><background color=\"16777215\"/>"
         "<objects><object id=\"0\" type=\"picture\">" +
         position(side.cx / 10, side.cy * 6 / 10, side.cx * 4 / 10, side.cy * 9 / 10) +
         "<properties><picture path=\"\\bilder\\sonnenuntergang.bmp\" relpath=\"true\"><operations/></picture>"
         "</properties></object>" +
         shape(1, 0x5CB421, side.cx / 10, false) + shape(2, 0x1C3CC8, side.cx * 6 / 10, true) +
         "</objects></page></PAGES></SHEET></SHEETS><project_type id=\"" + std::to_string(type->GetId()) + "\" name=\"" +
         type->GetName() + "\"/><category id=\"" + std::to_string(category.GetId()) + "\" name=\"" + category.GetName() +
         "\"/></XMLProject>";
}

// Dark pixels (selection handles) in the square of `radius` around `at`.
int DarkPixelsAround(const fs::path& picture, const QPoint& at, int radius) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x)
      if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 96) ++dark;
  return dark;
}

// A photo gets a shipped mat from the album pane's "Fotorahmen"; "Löschen" on it offers
// only "Rahmen entfernen", OK takes the mat alone, Ctrl+Z brings it back and Ctrl+Y takes it
// again. Two shapes are grouped with the alignment window, ungrouped and grouped again by
// Ctrl+Z. "Speichern", the program ended and started again, the file opened with "Öffnen":
// the mat, the shadow and the group are as left, in the file and on the screen.
TEST_F(AppDeleteProcess, AMatAGroupAndAShadowGoThroughDeletingUndoSavingAndOpeningAgain) {
  const std::string display = x_->Display();
  const QRgb green = qRgb(0x21, 0xB4, 0x5C);
  const QRgb red = qRgb(0xC8, 0x3C, 0x1C);
  std::string extension;
  fs::path project;
  int matRow = -1;
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    CKVCategory* category = shipped.Categories().front();
    extension = category->GetPrjType()->GetProjectExtension();
    project = dir_ / ("Rahmen." + extension);
    const CSize side = category->CreateProject()->GetCurrentSheet()->GetSize();
    kv::test::WriteProjectFile(project, PhotoAndShapesProject(*category, side));
    // The row of the mats among the category's resource types in the editor's list.
    matRow = ResTypeRow(*category, 2, dir_ / "settings");
  }
  ASSERT_GE(matRow, 0) << "the category offers no mats";
  EditingPanesSkin skin;
  ASSERT_TRUE(skin.Read());
  const auto& items = skin.items;
  const auto& toolbar = skin.toolbar;
  const auto& save = skin.save;
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("mat-group-" + name + ".png"); };
  const auto xdo = [&](const std::string& what) { RunXdotool(display, what); };
  const auto at = [](const QPoint& p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };

  pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  MoveAlignmentWindowAside(display);
  const QRect greenBox = WaitForColourBox(display, step("1-shown"), green, shown, 20000);
  ASSERT_TRUE(shown(greenBox)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const QRect redBox = ColourBox(step("1-shown"), red);
  ASSERT_TRUE(shown(redBox));
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  ASSERT_EQ(mainIds.size(), 1u);
  const auto mainRect = WindowRect(display, mainIds[0]);
  ASSERT_TRUE(mainRect);
  // The photo's frame lies below the green shape, as high as it and a third of its height
  // apart; the photo keeps its proportions inside: what is not white there.
  const QRect photoFrame = greenBox.translated(0, greenBox.height() * 4 / 3);
  QRect photoBox;
  {
    const QImage image = QImage(QString::fromStdString(step("1-shown").string())).convertToFormat(QImage::Format_RGB32);
    for (int y = photoFrame.top() + 2; y < photoFrame.bottom() - 1; ++y)
      for (int x = photoFrame.left() + 2; x < photoFrame.right() - 1; ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) photoBox |= QRect(x, y, 1, 1);
  }
  ASSERT_TRUE(shown(photoBox)) << "the photo is not shown";
  // The mat's wood-and-gold border where the photo's sky is: the top strip inside the
  // frame turns from blue and violet to gold.
  auto matShown = [&](const fs::path& picture, const QRect& photo) {
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    int gold = 0, all = 0;
    for (int y = photo.top() + 3; y <= photo.top() + 5; ++y)
      for (int x = photo.left() + photo.width() / 5; x <= photo.right() - photo.width() / 5; ++x, ++all)
        if (qRed(image.pixel(x, y)) > qBlue(image.pixel(x, y)) + 40) ++gold;
    return gold * 2 > all;
  };
  ASSERT_FALSE(matShown(step("1-shown"), photoBox)) << "the photo has no mat yet";
  // The shadow: grey beside the shape's right edge, where it falls at 135°.
  auto shadowShown = [](const fs::path& picture, const QRect& shape) {
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const QRgb beside = image.pixel(shape.right() + 3, shape.center().y());
    return qGray(beside) < 230 && std::abs(qRed(beside) - qBlue(beside)) < 20;
  };
  ASSERT_TRUE(shadowShown(step("1-shown"), redBox)) << "the red shape shows no shadow";

  // The photo selected, "Fotorahmen" in the editor's list of items, the first mat of its
  // album clicked: the photo has the mat.
  xdo("mousemove --sync " + at(photoBox.center()) + " click 1");
  const QPoint origin = mainRect->topLeft();
  ClickAt(display, skin.TypeRow(origin, matRow));
  const auto tile =
      FirstMatTile(display, step("2-mats"), QRect(origin + items->rect.topLeft(), QSize(items->rect.width(), 400)), 15000);
  ASSERT_TRUE(tile) << "the mats of \"Fotorahmen\" are not shown";
  ClickAt(display, *tile + QPoint(12, 12));
  ASSERT_TRUE(WaitForScreen(display, step("3-mat"), [&] { return matShown(step("3-mat"), photoBox); }, 10000))
      << "the mat is not put on the photo";

  // "Löschen" from the photo's context menu: "Entfernen" with only "Rahmen entfernen"
  // checked, "Passepartout entfernen" greyed (the photo has none).
  size_t mark = TextMark(log_);
  xdo("mousemove --sync " + at(photoBox.center()) + " click 3");
  // The menu: the window whose items the log names, read once it is reported exposed.
  const auto entry = WaitForControlReport(log_, mark, "", "MenuItem", "Löschen.*", 10000, [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_TRUE(entry) << "a right click opens no context menu with \"Löschen\"\n" << kv::test::ReadFile(log_);
  const std::string menu = entry->window;
  ASSERT_TRUE(WaitForReportOf(pid, mark, "exposed", menu, 10000)) << kv::test::ReadFile(log_);
  const auto menuRect = WindowRect(display, menu);
  ASSERT_TRUE(menuRect);
  std::vector<int> lines;
  ASSERT_TRUE(WaitForScreen(display, step("4-menu"), [&] {
    lines = DarkMenuLines(step("4-menu"), *menuRect);
    return lines.size() >= 4;
  }, 10000));
  mark = TextMark(log_);
  ClickAt(display, menuRect->topLeft() + entry->rect.center());
  // "Entfernen" takes the keys once the program reports it active.
  const std::string remove = WaitForReport(pid, mark, "activated", "^Entfernen$", 10000);
  ASSERT_FALSE(remove.empty()) << "\"Löschen\" on a photo opens \"Entfernen\"\n" << kv::test::ReadFile(log_);
  const auto removeRect = WindowRect(display, remove);
  ASSERT_TRUE(removeRect);
  // The boxes at 14,7 / 14,34 / 14,46 of the dialog's 201 × 64 units: a check mark is dark.
  auto boxDark = [&](const fs::path& picture, int unitsY) {
    const double sx = removeRect->width() / 201.0, sy = removeRect->height() / 64.0;
    const QRect box(removeRect->left() + int(15 * sx), removeRect->top() + int(unitsY * sy),
                    int(8 * sx), int(8 * sy));
    return DarkPixelsAround(picture, box.center(), box.width() / 2 - 1);
  };
  int objectBox = 0, stencilBox = 0, frameBox = 0;
  EXPECT_TRUE(WaitForScreen(display, step("5-entfernen"), [&] {
    objectBox = boxDark(step("5-entfernen"), 10);
    stencilBox = boxDark(step("5-entfernen"), 35);
    frameBox = boxDark(step("5-entfernen"), 47);
    return frameBox > 3;
  }, 10000)) << "\"Rahmen entfernen\" is not checked";
  EXPECT_LE(objectBox, 1) << "\"Objekt entfernen\" is checked";
  EXPECT_LE(stencilBox, 1) << "\"Passepartout entfernen\" is checked";
  // Its label greyed (no dark pixel), that of "Rahmen entfernen" not.
  auto labelDark = [&](int unitsY) {
    const double sx = removeRect->width() / 201.0, sy = removeRect->height() / 64.0;
    const QImage image =
        QImage(QString::fromStdString(step("5-entfernen").string())).convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = removeRect->top() + int((unitsY - 3) * sy); y <= removeRect->top() + int((unitsY + 3) * sy); ++y)
      for (int x = removeRect->left() + int(28 * sx); x <= removeRect->left() + int(100 * sx); ++x)
        if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 96) ++dark;
    return dark;
  };
  EXPECT_EQ(labelDark(39), 0) << "\"Passepartout entfernen\" is not greyed";
  EXPECT_GT(labelDark(51), 10) << "\"Rahmen entfernen\" is greyed";
  mark = TextMark(log_);
  xdo("key Return");
  // The photo stays: the sky shows where the mat was (once the side has painted again).
  const auto skyShown = [&](const fs::path& picture) {
    const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
    const QRgb sky = image.pixel(photoBox.center().x(), photoBox.top() + 4);
    return qBlue(sky) > qRed(sky);
  };
  EXPECT_TRUE(WaitForScreen(display, step("6-removed"), [&] {
    return WindowGone(display, remove) && !matShown(step("6-removed"), photoBox) && skyShown(step("6-removed"));
  }, 10000));
  EXPECT_FALSE(matShown(step("6-removed"), photoBox)) << "OK does not take the mat";
  EXPECT_TRUE(skyShown(step("6-removed"))) << "the photo went with the mat";
  // The keyboard back with the main window (the program reports it active again), without
  // a click that would change the selection.
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", mainIds[0])) << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("7-undone"), [&] { return matShown(step("7-undone"), photoBox); }, 10000))
      << "Ctrl+Z does not bring the mat back";
  xdo("key ctrl+y");
  EXPECT_TRUE(WaitForScreen(display, step("8-redone"), [&] { return !matShown(step("8-redone"), photoBox); }, 10000))
      << "Ctrl+Y does not take the mat again";
  xdo("key ctrl+z");
  ASSERT_TRUE(WaitForScreen(display, step("9-mat-again"), [&] { return matShown(step("9-mat-again"), photoBox); }, 10000));

  // The two shapes selected (the red one with Shift), "Gruppieren" in the alignment window:
  // one group, its handles around both, so one in the middle above the gap between them.
  const QPoint gapTop((greenBox.right() + redBox.left()) / 2, greenBox.top());
  // Both selected show their handles at their corners.
  xdo("mousemove --sync " + at(greenBox.center()) + " click 1 mousemove --sync " + at(redBox.center()) +
      " keydown shift click 1 keyup shift");
  EXPECT_TRUE(WaitForScreen(display, step("10-selected"), [&] {
    return DarkPixelsAround(step("10-selected"), greenBox.topLeft(), 4) > 0 &&
           DarkPixelsAround(step("10-selected"), redBox.topLeft(), 4) > 0;
  }, 10000)) << "the click and the Shift click do not select both shapes";
  const QPoint alignment(1160, 813);
  mark = TextMark(log_);
  ClickAt(display, alignment + QPoint(31 + 13, 87 + 13));
  EXPECT_TRUE(WaitForScreen(display, step("10-grouped"), [&] { return DarkPixelsAround(step("10-grouped"), gapTop, 8) > 0; },
                            10000))
      << "\"Gruppieren\" makes no group of the two shapes";
  ClickAt(display, alignment + QPoint(59 + 13, 87 + 13));
  EXPECT_TRUE(WaitForScreen(display, step("11-ungrouped"), [&] { return DarkPixelsAround(step("11-ungrouped"), gapTop, 8) == 0; },
                            10000))
      << "\"Gruppierung aufheben\" leaves the group";
  // The clicks in the alignment window left the keyboard with the main window: no other
  // window became active.
  EXPECT_EQ(WaitForReport(pid, mark, "activated", ".*", 0), "") << kv::test::ReadFile(log_);
  xdo("key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("12-group-again"), [&] { return DarkPixelsAround(step("12-group-again"), gapTop, 8) > 0; },
                            10000))
      << "Ctrl+Z does not give the group back";

  // Nothing selected (a click on the empty desk), the side as it is left; "Speichern".
  xdo("mousemove --sync " + at(QPoint(redBox.right() + 60, redBox.bottom() + 200)) + " click 1");
  ASSERT_TRUE(WaitForScreen(display, step("13-left"), [&] { return DarkPixelsAround(step("13-left"), gapTop, 8) == 0; }, 10000));
  const fs::file_time_type written = fs::last_write_time(project);
  mark = TextMark(log_);
  ClickAt(display, origin + toolbar->rect.topLeft() + save->rect.center());
  fs::path saved = project;
  // Once the program reports the click handled, a save dialog it opened has been shown.
  ASSERT_FALSE(WaitForReport(pid, mark, "idle", ".*", 20000).empty()) << kv::test::ReadFile(log_);
  if (!WaitForReport(pid, mark, "shown", "^Speichern unter$", 0).empty()) {
    ASSERT_FALSE(WaitForReport(pid, mark, "activated", "^Speichern unter$").empty()) << kv::test::ReadFile(log_);
    saved = dir_ / ("Gespeichert." + extension);
    AnswerActiveFileDialog(display, saved);
  }
  ASSERT_TRUE(WaitForScreen(display, step("14-saved"), [&] {
    std::error_code ec;
    return fs::exists(saved) && (saved != project || fs::last_write_time(project, ec) != written);
  }, 15000)) << "nothing saved";
  // The program writes the archive whole and renames it into place: it is complete now.
  const std::string xml = kv::test::EntryOf(saved, "index.xml");
  EXPECT_NE(xml.find("<frame path=\"\\bilder\\gold.bmp\""), std::string::npos) << "the mat is not saved\n" << xml;
  EXPECT_NE(xml.find("type=\"group\""), std::string::npos) << "the group is not saved\n" << xml;
  EXPECT_NE(xml.find("<shadow show=\"true\""), std::string::npos) << "the shadow is not saved\n" << xml;
  ::kill(pid, SIGTERM);
  auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);

  // Started again: the main screen's file menu, "Öffnen...", the saved file.
  SelectionSkin selection;
  ASSERT_TRUE(selection.Read());
  fs::remove(log_);
  pid = Start({"-log"}, "kolvane-2.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForReport(pid, 0, "exposed", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  const std::vector<std::string> mainAgain = VisibleWindows(display, "Kolvane Lunavel 2008$");
  ASSERT_EQ(mainAgain.size(), 1u);
  const auto again = WindowRect(display, mainAgain[0]);
  ASSERT_TRUE(again);
  ASSERT_EQ(OpenFromFileMenu(pid, display, again->topLeft() + selection.fileMenu->rect.center(), step("15-file-menu"), saved), "");
  MoveAlignmentWindowAside(display);
  // The side as it was left, at the zoom of a project opened in the window as it is now:
  // the photo with its mat, the shapes and the red one's shadow.
  const QRect greenAgain = WaitForColourBox(display, step("16-reopened"), green, shown, 30000);
  ASSERT_TRUE(shown(greenAgain)) << "the side is not shown\n" << kv::test::ReadFile(log_);
  const QRect redAgain = ColourBox(step("16-reopened"), red);
  const double scale = double(greenAgain.height()) / greenBox.height();
  EXPECT_NEAR(redAgain.left() - greenAgain.left(), (redBox.left() - greenBox.left()) * scale, 3);
  EXPECT_NEAR(redAgain.height(), redBox.height() * scale, 3);
  const QRect photoAgain(greenAgain.topLeft() + (photoBox.topLeft() - greenBox.topLeft()) * scale, photoBox.size() * scale);
  EXPECT_TRUE(matShown(step("16-reopened"), photoAgain)) << "the reopened photo has no mat";
  EXPECT_TRUE(shadowShown(step("16-reopened"), redAgain)) << "the reopened red shape has no shadow";
  const QPoint gapAgain((greenAgain.right() + redAgain.left()) / 2, greenAgain.top());
  // The shapes are one group: a click on the green one selects both.
  xdo("mousemove --sync " + at(greenAgain.center()) + " click 1");
  EXPECT_TRUE(WaitForScreen(display, step("17-group"), [&] { return DarkPixelsAround(step("17-group"), gapAgain, 8) > 0; },
                            10000))
      << "the reopened shapes are no group";

  ::kill(pid, SIGTERM);
  code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

}  // namespace delete_walk
