// A user's whole way from the main screen on a virtual X server: a type, a category and its
// album in template selection, a template double-clicked into project editing; a card
// edited, saved and opened again, and a wall calendar opened at its cover.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "pageobjects/DrawRect.h"
#include "platform/OleDateTime.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace main_screen_way_walk {

class AppMainScreenWayProcess : public EditorWalk {};

// The tiles of the first row of a thumbnail view inside its border: the runs of pixels
// that differ from the view's background along a line a few pixels below the first row
// that has any.
std::vector<QRect> FirstRowTiles(const fs::path& picture, const QRect& area, QRgb background) {
  const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  auto differs = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF); };
  // The view's border goes first: the inset where the background begins.
  QRect inside = area & image.rect();
  int border = 0;
  while (border < 8 && border < inside.width() / 2 && differs(inside.left() + border, inside.top() + border)) ++border;
  inside.adjust(border, border, -border, -border);
  int top = -1;
  for (int y = inside.top(); y <= inside.bottom() && top < 0; ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (differs(x, y)) {
        top = y;
        break;
      }
  std::vector<QRect> tiles;
  if (top < 0 || top + 4 > inside.bottom()) return tiles;
  const int line = top + 4;
  for (int x = inside.left(); x <= inside.right(); ++x) {
    if (!differs(x, line)) continue;
    const int left = x;
    while (x <= inside.right() && differs(x, line)) ++x;
    const int centre = (left + x - 1) / 2;
    int bottom = line;
    while (bottom < inside.bottom() && differs(centre, bottom + 1)) ++bottom;
    tiles.emplace_back(QPoint(left, top), QPoint(x - 1, bottom));
  }
  return tiles;
}

// Whether two lists of window ids hold the same windows; the order follows the stacking,
// which a raised window changes.
bool SameWindows(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// The tiles of the main screen's types once the first row shows them all in cells of one
// size; empty before.
std::vector<QRect> ShownTypeTiles(const fs::path& picture, const QRect& view, QRgb background) {
  std::vector<QRect> tiles = FirstRowTiles(picture, view, background);
  for (const QRect& tile : tiles)
    if (std::abs(tile.width() - tiles[0].width()) > 2 || std::abs(tile.height() - tiles[0].height()) > 2) return {};
  return tiles;
}

// The place of the type `typeId` among the main screen's types (the program lists the type
// archives in name order), with its projects' extension; -1 when it is not staged.
int TypeTileIndex(int typeId, std::string* projectExtension) {
  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(kv::test::BinDir() / "Types"))
    if (entry.path().extension() == ".zip") archives.push_back(entry.path());
  std::sort(archives.begin(), archives.end());
  for (size_t i = 0; i < archives.size(); ++i)
    if (auto type = kv::CreatePrjType(archives[i].string()); type && type->GetId() == typeId) {
      *projectExtension = type->GetProjectExtension();
      return int(i);
    }
  return -1;
}

// The row of the first category of `type` (of that name, unless empty) with the album
// `album` in the category window, and the album's row in its album list, which lists the own
// templates first; -1 without.
std::pair<int, int> CategoryAndAlbumRow(CPrjType& type, const std::string& album, const std::string& name = {}) {
  for (int i = 0; i < type.GetCategories(true).GetCount(); ++i) {
    if (!name.empty() && type.GetCategories(true).GetAt(i)->GetName() != name) continue;
    const auto& albums = type.GetCategories(true).GetAt(i)->GetAlbumList();
    for (size_t a = 0; a < albums.size(); ++a)
      if (albums[a]->GetName() == album) return {i, 1 + int(a)};
  }
  return {-1, -1};
}

// A user's whole way: the main screen, the card type, a card category and its album in
// template selection's category window, the first template double-clicked, project editing with its red frame dragged by the mouse, the main-screen
// button, the save question answered Yes, the save dialog with a typed name, and the
// saved file opened from the main screen's file menu: the frame stands where it was
// dragged, on the screen and in the file. A picture of every step is kept.
TEST_F(AppMainScreenWayProcess, TheWholeWayFromTheMainScreenToAReopenedProjectWithAnObjectDragged) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  const std::string display = x_->Display();
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("whole-way-" + name + ".png"); };

  // What the skin says of the places clicked.
  SelectionSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const auto &navType = skin.navType, &navTemplate = skin.navTemplate, &fileMenu = skin.fileMenu;
  const auto &typeList = skin.typeList, &albumList = skin.albumList;
  const QRgb typeViewColour = skin.typeViewColour, templateViewColour = skin.templateViewColour;

  // The card type's place among the types (the program lists the type archives in name
  // order), and the card template with the frame that is dragged.
  kv::test::ShippedTypes shipped;
  std::string projectExtension;
  const int cardIndex = TypeTileIndex(1, &projectExtension);
  ASSERT_GE(cardIndex, 0) << "no card type staged";
  CPrjType* cards = shipped.FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  // The card category with the album of greeting cards, among the blank-paper categories
  // the program starts with; its albums follow the own templates.
  const auto [categoryRow, albumRow] = CategoryAndAlbumRow(*cards, "Grußkarten");
  ASSERT_GE(categoryRow, 0) << "no category with the greeting cards";
  std::string dataPath = cards->GetDataPath();
  std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
  const fs::path shippedTemplate =
      kv::test::BinDir() / dataPath.substr(1) / "karten" / "geburtstag" / ("tpl0." + cards->GetTemplateExtension());
  // The birthday card, first of the greeting cards.
  const fs::path templateFile = shippedTemplate;
  ASSERT_TRUE(fs::exists(templateFile)) << templateFile;
  COLORREF frameColour = 0;
  CRect frameBefore;
  {
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(templateFile.string(), type, category) && category);
    std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
    ASSERT_TRUE(loaded->Load(templateFile.string(), false, true));
    for (const auto& object : loaded->GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* rect = dynamic_cast<CDrawRect*>(object.get())) {
        frameColour = rect->GetFillColor();
        frameBefore = rect->GetRect();
        break;
      }
    ASSERT_FALSE(frameBefore.IsRectEmpty()) << "the template has no rectangle";
  }
  const QRgb frame = qRgb(GetRValue(frameColour), GetGValue(frameColour), GetBValue(frameColour));

  // Start: the main screen with the types.
  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280 && g.height == 1024; });
  ASSERT_TRUE(window) << "the main window is not shown maximised";
  const std::vector<std::string> mainIds = VisibleWindows(display, "^Kolvane Lunavel 2008$");
  ASSERT_EQ(mainIds.size(), 1u);
  const QPoint origin(window->x, window->y);
  const QRect typeView = skin.TypeView(*window);
  std::vector<QRect> tiles;
  auto typesShown = [&](const fs::path& picture) {
    return [&, picture] {
      tiles = ShownTypeTiles(picture, typeView, typeViewColour);
      return int(tiles.size()) > cardIndex;
    };
  };
  ASSERT_TRUE(WaitForScreen(display, step("1-main-screen"), typesShown(step("1-main-screen"))))
      << tiles.size() << " types shown";

  // The card type, then the template button: template selection.
  ClickAt(display, tiles[size_t(cardIndex)].center());
  ClickAt(display, origin + RightAnchored(*navTemplate, *skin.mainWnd, window->width).center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);

  // In the category window the card category, then its album of greeting cards: the
  // template view fills; a double click on its first template opens it in project editing.
  ClickAt(display, skin.RowCentre(origin, *typeList, categoryRow));
  ClickAt(display, skin.RowCentre(origin, *albumList, albumRow));
  const QRect templateView = skin.TemplateView(*window);
  // The birthday card is the template whose preview shows the frame's colour.
  QRect preview;
  ASSERT_TRUE(WaitForScreen(display, step("2-templates"), [&] {
    tiles = FirstRowTiles(step("2-templates"), templateView, templateViewColour);
    preview = ColourBox(step("2-templates"), frame);
    return !tiles.empty() && templateView.contains(preview) && preview.width() > 20 && preview.height() > 20;
  })) << tiles.size() << " templates shown\n" << kv::test::ReadFile(log_);
  DoubleClickAt(display, preview.center());
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  // Best view shows the whole page, the frame with it.
  const double frameRatio = double(frameBefore.Width()) / frameBefore.Height();
  // Larger than any preview of template selection: the editing view shows it.
  auto wholeFrame = [&](const QRect& box) {
    return box.width() > 40 && box.height() > 2 * preview.height() &&
           std::abs(double(box.width()) / box.height() - frameRatio) < 0.05;
  };
  const QRect before = WaitForColourBox(display, step("3-editing"), frame, wholeFrame, 30000);
  ASSERT_TRUE(wholeFrame(before)) << "the frame is not shown whole: " << before.width() << "x" << before.height();

  // The frame dragged by its left edge 80 pixels to the left, in steps as a hand does.
  const QPoint grip(before.left() + 6, before.center().y());
  std::string drag = "mousemove --sync " + std::to_string(grip.x()) + " " +
                     std::to_string(grip.y()) + " mousedown 1";
  for (int i = 1; i <= 4; ++i)
    drag += " mousemove --sync " + std::to_string(grip.x() - 20 * i) + " " + std::to_string(grip.y());
  drag += " mouseup 1";
  RunXdotool(display, drag);
  // Where the frame should be; a pixel either way is the rounding of its new place. The
  // greeting in the frame's colour stays and may stick out at the right.
  auto moved = [&before](const QRect& box) {
    const QRect want = before.translated(-80, 0);
    return std::abs(box.left() - want.left()) <= 1 && std::abs(box.top() - want.top()) <= 1 &&
           box.right() >= want.right() - 1 && box.right() < before.right() &&
           std::abs(box.bottom() - want.bottom()) <= 1;
  };
  const QRect dragged = WaitForColourBox(display, step("4-dragged"), frame, moved, 10000);
  ASSERT_TRUE(moved(dragged)) << "after the drag " << dragged.x() << "," << dragged.y() << " " << dragged.width()
                              << "x" << dragged.height() << ", before " << before.x() << "," << before.y() << " "
                              << before.width() << "x" << before.height();

  // The main-screen button: the save question, Yes (its default), the save dialog; each
  // key once the program reports the window it is meant for active.
  size_t mark = TextMark(log_);
  ClickAt(display, origin + RightAnchored(*navType, *skin.mainWnd, window->width).center());
  const std::string question = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds);
  ASSERT_FALSE(question.empty()) << "no save question\n" << kv::test::ReadFile(log_);
  EXPECT_TRUE(WaitForScreen(display, step("5-save-question"), [] { return true; }, 10000));
  mark = TextMark(log_);
  PressKey(display, "Return");
  std::string dialog = WaitForReport(pid, mark, "activated", "^Speichern unter$");
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / ("Meine Karte." + projectExtension);
  AnswerActiveFileDialog(display, saved);
  ASSERT_TRUE(WaitForScreen(display, step("6-main-screen-again"), [&] { return fs::exists(saved); }))
      << "nothing saved";
  ASSERT_TRUE(WaitForScreen(display, step("6-main-screen-again"), typesShown(step("6-main-screen-again"))))
      << "the main screen did not come back";

  // The archive and its XML pass the outside tools.
  int status = -1;
  const std::string listing = kv::test::RunCommand("unzip -l '" + saved.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("index.xml"), std::string::npos) << listing;
  const std::string lint =
      kv::test::RunCommand("unzip -p '" + saved.string() + "' index.xml | xmllint --noout - 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  // The frame's new place in the file: 80 pixels at the zoom of the screen.
  {
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(saved.string(), type, category) && category);
    std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
    ASSERT_TRUE(loaded->Load(saved.string(), false, true));
    const CRect* after = nullptr;
    for (const auto& object : loaded->GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* rect = dynamic_cast<CDrawRect*>(object.get()); rect && rect->GetFillColor() == frameColour) {
        after = &rect->GetRect();
        break;
      }
    ASSERT_NE(after, nullptr);
    const double unitsPerPixel = double(frameBefore.Width()) / before.width();
    EXPECT_NEAR(after->left - frameBefore.left, -80 * unitsPerPixel, 2 * unitsPerPixel);
    EXPECT_EQ(after->top, frameBefore.top);
    EXPECT_EQ(after->Size(), frameBefore.Size());
  }

  // The main screen's file menu, its first entry "Öffnen...", the saved file: project
  // editing shows the frame where it was dragged.
  ASSERT_EQ(OpenFromFileMenu(pid, display, origin + fileMenu->rect.center(), step("7-file-menu"), saved), "");
  const QRect reopened = WaitForColourBox(display, step("8-reopened"), frame, moved, 30000);
  EXPECT_TRUE(moved(reopened)) << "reopened at " << reopened.x() << "," << reopened.y() << " " << reopened.width() << "x"
                               << reopened.height() << "\n"
                               << kv::test::ReadFile(log_);
  // No question came on the way: the saved project counted as unmodified. The main
  // window's title names the project now.
  EXPECT_TRUE(SameWindows(VisibleWindows(display, "Kolvane Lunavel 2008$"), mainIds));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

// A user who wants a wall calendar: the main screen, the calendar type, in the category
// window "Wandkalender A4 hoch" and its album "Fotokalender", the family of wall calendars
// and in it the dark blue design double-clicked: project editing shows the design at its cover, whose bands in the design's
// colour run across the whole page from its top to its bottom.
TEST_F(AppMainScreenWayProcess, TheWallCalendarOpensAtItsCoverFromTheMainScreen) {
  const std::string display = x_->Display();
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("wall-calendar-way-" + name + ".png"); };
  SelectionSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  kv::test::ShippedTypes shipped;
  std::string projectExtension;
  const int calendarIndex = TypeTileIndex(12, &projectExtension);
  ASSERT_GE(calendarIndex, 0) << "no calendar type staged";
  CPrjType* calendars = shipped.FindPrjType(12);
  ASSERT_NE(calendars, nullptr);
  const auto [categoryRow, albumRow] = CategoryAndAlbumRow(*calendars, "Fotokalender", "Wandkalender A4 hoch");
  ASSERT_GE(categoryRow, 0) << "no wall calendar with photo calendars";
  const QRgb blue = qRgb(0x1E, 0x32, 0x6E);
  // The user has chosen the calendar's country and year before (otherwise entering the
  // calendars asks for them first).
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto calendarKey = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
    settings.SetInt(calendarKey, "CurrentCountry", 1);
    settings.SetInt(calendarKey, "CurrentRegion", 1);
    settings.SetInt(calendarKey, "CurrentYear", COleDateTime::GetCurrentTime().GetYear());
  }

  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280 && g.height == 1024; });
  ASSERT_TRUE(window) << "the main window is not shown maximised";
  const QPoint origin(window->x, window->y);
  std::vector<QRect> tiles;
  ASSERT_TRUE(WaitForScreen(display, step("1-main-screen"), [&] {
    tiles = ShownTypeTiles(step("1-main-screen"), skin.TypeView(*window), skin.typeViewColour);
    return int(tiles.size()) > calendarIndex;
  })) << tiles.size() << " types shown";
  ClickAt(display, tiles[size_t(calendarIndex)].center());
  ClickAt(display, origin + RightAnchored(*skin.navTemplate, *skin.mainWnd, window->width).center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);
  ClickAt(display, skin.RowCentre(origin, *skin.typeList, categoryRow));
  ClickAt(display, skin.RowCentre(origin, *skin.albumList, albumRow));
  // The dark blue design is the template whose preview shows its colour.
  const QRect templateView = skin.TemplateView(*window);
  QRect preview;
  ASSERT_TRUE(WaitForScreen(display, step("2-templates"), [&] {
    preview = ColourBox(step("2-templates"), blue);
    return templateView.contains(preview) && preview.width() > 20 && preview.height() > 20;
  })) << kv::test::ReadFile(log_);
  // Its preview stands for the family of the wall calendars: a double click shows the
  // family's designs, where a double click on the dark blue one opens it.
  DoubleClickAt(display, preview.center());
  ASSERT_TRUE(WaitForLog(pid, "Select family group: show group")) << kv::test::ReadFile(log_);
  // The family lists the dark blue design first, left of where the family's preview stood
  // (there the family shows another design): until the dark blue box has moved, the screen
  // still shows the templates, however long the program takes to paint the family.
  const QRect familyPreview = preview;
  ASSERT_TRUE(WaitForScreen(display, step("3-family"), [&] {
    preview = ColourBox(step("3-family"), blue, templateView);
    return preview.width() > 20 && preview.height() > 20 && preview.center().x() < familyPreview.left();
  })) << kv::test::ReadFile(log_);
  DoubleClickAt(display, preview.center());
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  // The cover's bands span the page: their box has the page's shape, larger than the preview.
  auto wholeCover = [&](const QRect& box) {
    return box.height() > 2 * preview.height() && std::abs(double(box.width()) / box.height() - 2100.0 / 2970) < 0.03;
  };
  const QRect cover = WaitForColourBox(display, step("4-cover"), blue, wholeCover, 60000);
  EXPECT_TRUE(wholeCover(cover)) << "no cover shown: " << cover.width() << "x" << cover.height();

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace main_screen_way_walk
