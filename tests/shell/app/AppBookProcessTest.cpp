// Books in the running program on a virtual X server: a page moved in the page window and
// saved in its new place, and a book leafed through in its preview.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/Dialog.h"
#include "shell/app/PavrinoApp.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace book_walk {

class AppBookProcess : public EditorWalk {};

// How many letters must be inserted, removed or replaced to turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A new book of the shipped book type with four pages, copies of its first; its
// project file's extension in `extension`. Null without the book type.
std::unique_ptr<CXmlProject> FourPageBook(kv::test::ShippedTypes& shipped, std::string* extension) {
  CPrjType* books = shipped.FindPrjType(13);
  if (!books) return nullptr;
  *extension = books->GetProjectExtension();
  std::unique_ptr<CXmlProject> made = books->GetCategories(true).GetAt(0)->CreateProject();
  if (!made) return nullptr;
  while (made->GetPageCount() > 1) made->RemovePage(made->GetPage(made->GetPageCount() - 1));
  made->DuplicatePage(0, 4, nullptr);
  return made;
}

// A book of four pages from the command line, each page with a square of its own
// colour: "Seiten" lists them; the fourth entry dragged onto the second puts its page
// after the second page; closing the program then asks to save, and "Ja" with a name
// writes the book in its new order.
TEST_F(AppBookProcess, ABookPageMovedInThePageWindowMakesClosingAskAndIsSavedInItsNewPlace) {
  const std::string display = x_->Display();
  const auto close = FindCloseButton();
  const auto pagesButton = EditToolbarButton(900);
  ASSERT_TRUE(close && pagesButton);
  const COLORREF colours[4] = {RGB(0x21, 0xB4, 0x5C), RGB(0x2A, 0x4B, 0xD7), RGB(0xC8, 0x3A, 0x1E), RGB(0x8E, 0x2B, 0x9C)};
  const auto pageColours = [](const CXmlProject& book) {
    std::vector<COLORREF> out;
    for (int i = 0; i < book.GetPageCount(); ++i) {
      const CXmlSheet* sheet = book.GetPage(i)->GetSheet(0);
      const auto* rect = sheet && !sheet->GetObjectList().empty()
                             ? dynamic_cast<const CDrawRect*>(sheet->GetObjectList().front().get())
                             : nullptr;
      out.push_back(rect ? rect->GetFillColor() : COLORREF(0));
    }
    return out;
  };
  std::string extension;
  const fs::path project = dir_ / "Buch";
  fs::path file;
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> made = FourPageBook(shipped, &extension);
    ASSERT_NE(made, nullptr) << "the data are staged by the build target kv_data";
    ASSERT_EQ(made->GetPageCount(), 4);
    for (int i = 0; i < 4; ++i) {
      CXmlSheet* sheet = made->GetPage(i)->GetSheet(0);
      ASSERT_NE(sheet, nullptr);
      const CSize size = sheet->GetSize();
      auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 4, size.cx / 2, size.cy / 2));
      square->SetFill(true);
      square->SetFillColor(colours[i]);
      square->SetBorderWidth(0);
      ASSERT_TRUE(sheet->AddObject(std::move(square), true));
    }
    file = project.string() + "." + extension;
    ASSERT_TRUE(made->SaveAs(file.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("book-pages-" + name + ".png"); };

  const pid_t pid = Start({"-log", file.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  const QRgb first = qRgb(0x21, 0xB4, 0x5C);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("0-start"), first, shown, 20000))) << kv::test::ReadFile(log_);

  const auto pages = OpenToolWindow(display, *pagesButton, QSize(160, 330));
  ASSERT_TRUE(pages) << "\"Seiten\" opens no window";
  EXPECT_TRUE(WaitForScreen(display, shot("1-pages"), [] { return true; }, 5000));
  // The entries are pictures with their titles below, 52 pixels apart from the list's
  // top 10 pixels inside the window, 50 pixels from its left: the fourth one dragged by
  // its picture, in steps, to the top of the second.
  const auto entry = [&](int i) { return pages->topLeft() + QPoint(50, 10 + 52 * i + 14); };
  std::string drag = "mousemove --sync " + std::to_string(entry(3).x()) + " " +
                     std::to_string(entry(3).y()) + " mousedown 1";
  const QPoint to = entry(1) - QPoint(0, 7);
  for (int i = 1; i <= 4; ++i) {
    const QPoint p = entry(3) + (to - entry(3)) * i / 4;
    drag += " mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y());
  }
  RunXdotool(display, drag);
  // While the button is held, the entry's picture hangs at the pointer.
  const QRect under(to - QPoint(8, 8), QSize(24, 24));
  const QImage before(QString::fromStdString(shot("1-pages").string()));
  const auto pictureShown = [&] {
    const QImage now(QString::fromStdString(shot("2-dragging").string()));
    int changed = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
      for (int x = under.left(); x <= under.right(); ++x) changed += now.pixel(x, y) != before.pixel(x, y);
    return changed > 40;
  };
  EXPECT_TRUE(WaitForScreen(display, shot("2-dragging"), pictureShown, 5000)) << "no picture follows the pointer";
  RunXdotool(display, "mouseup 1");
  EXPECT_TRUE(WaitForScreen(display, shot("2-moved"), [] { return true; }, 5000));

  // Closing asks; "Ja" (the default) and a name save the book.
  size_t mark = TextMark(log_);
  ClickButton(display, *window, *close);
  // Return once the question is active, which is when it has the keyboard.
  const std::string question = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds, 10000);
  EXPECT_TRUE(WaitForScreen(display, shot("3-question"), [] { return true; }, 5000));
  ASSERT_FALSE(question.empty()) << "closing after the page move asked nothing\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKey(display, "Return");
  const std::string dialog = WaitForReport(pid, mark, "activated", "^Speichern unter$", 20000);
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Umgestellt." + extension);
  AnswerActiveFileDialog(display, named);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
  kv::test::ShippedTypes shipped;
  std::unique_ptr<CXmlProject> saved = CPavrinoApp::LoadProjectFile(named.string());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(pageColours(*saved), (std::vector<COLORREF>{colours[0], colours[1], colours[3], colours[2]}));
}

// A book made from the shipped template: the main screen, the book type, its first album
// in template selection and "Projekt"; in "Anzahl Seiten" the count 10 typed key by key
// and "Erstellen" by Return. The book has ten pages, as saved with "Speichern als...".
TEST_F(AppBookProcess, ATypedPageCountMakesABookOfThatManyPages) {
  const std::string display = x_->Display();
  SelectionSkin skin;
  EditorSkin editor;
  ASSERT_TRUE(skin.Read() && editor.Read()) << "the shipped skin lacks a control of the way";
  const auto navProject = FindSkinElement(skin.index, "<aniradiobutton id=\"1012\"");
  ASSERT_TRUE(navProject);
  kv::test::ShippedTypes shipped;
  CPrjType* books = shipped.FindPrjType(13);
  ASSERT_NE(books, nullptr) << "the data are staged by the build target kv_data";
  const int bookIndex = TypeTileIndex(13);
  ASSERT_GE(bookIndex, 0);
  // The first blank-paper category and its first album (the own templates come first).
  const int categoryRow = 0, albumRow = 1;
  ASSERT_GT(books->GetCategories(true).GetCount(), 0);
  ASSERT_FALSE(books->GetCategories(true).GetAt(0)->GetAlbumList().empty()) << "no book templates staged";
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("page-count-" + name + ".png"); };

  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280 && g.height == 1024; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  std::vector<QRect> tiles;
  ASSERT_TRUE(WaitForScreen(display, step("1-types"), [&] {
    tiles = TypeTiles(QImage(QString::fromStdString(step("1-types").string())).convertToFormat(QImage::Format_RGB32),
                      skin.TypeView(*window), skin.typeViewColour);
    return int(tiles.size()) > bookIndex;
  })) << tiles.size() << " types shown";
  ClickAt(display, tiles[size_t(bookIndex)].center());
  ClickAt(display, origin + RightAnchored(*skin.navTemplate, *skin.mainWnd, window->width).center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);
  ClickAt(display, skin.RowCentre(origin, *skin.typeList, categoryRow));
  ClickAt(display, skin.RowCentre(origin, *skin.albumList, albumRow));
  ASSERT_TRUE(WaitForScreen(display, step("2-templates"), [&] {
    tiles = ViewTiles(QImage(QString::fromStdString(step("2-templates").string())).convertToFormat(QImage::Format_RGB32),
                      skin.TemplateView(*window), skin.templateViewColour);
    return !tiles.empty();
  })) << "no book templates shown\n" << kv::test::ReadFile(log_);
  ClickAt(display, tiles.front().center());
  size_t mark = TextMark(log_);
  ClickAt(display, origin + RightAnchored(*navProject, *skin.mainWnd, window->width).center());
  const std::string count = WaitForReport(pid, mark, "activated", "^Anzahl Seiten$", 60000);
  ASSERT_FALSE(count.empty()) << "no \"Anzahl Seiten\"\n" << kv::test::ReadFile(log_);
  // The box has the keyboard with its count selected: "1", then "0", then Return.
  RunXdotool(display, "type --delay 150 '10' 2>&1");
  GrabScreen(display, step("3-typed"));
  PressKey(display, "Return");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);

  mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + editor.editFileMenu->rect.center(), "Speichern als"))
      << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForReport(pid, mark, "activated", "^Speichern unter$", 60000).empty()) << kv::test::ReadFile(log_);
  const fs::path saved = dir_ / ("Zehn Seiten." + books->GetProjectExtension());
  AnswerActiveFileDialog(display, saved);
  ASSERT_TRUE(WaitForScreen(display, step("4-saved"), [&] { return fs::exists(saved); }, 60000)) << "nothing saved";
  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  std::unique_ptr<CXmlProject> book = CPavrinoApp::LoadProjectFile(saved.string());
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetPageCount(), 10);
}

// A book from the shipped template opens "Buch-Vorschau" from the button beside the page
// buttons; "Zur Nächsten Seite" turns the leaf in frames that differ from both still
// spreads, "Vollbild" fills the screen and comes back, and a double-click on the left
// side of the second spread closes the dialog with that side in the editor, one undo
// step away from the side shown before. Without a sound server the turn is silent and
// shows no message.
TEST_F(AppBookProcess, ABookLeafedThroughOpensTheDoubleClickedSideAsOneUndoStep) {
  env_["PULSE_SERVER"] = "unix:/nonexistent/kv-no-sound-server";
  const std::string display = x_->Display();
  std::string index;
  ASSERT_TRUE(CSkin(kv::test::BinDir() / "Skins" / "Standard.zip", "standard").ReadEntry("index.xml", index));
  const size_t group = index.find("<wndgroup id=\"5\"");
  const auto lower =
      group != std::string::npos ? FindSkinElement(index, "<window id=\"1047\"", group) : std::nullopt;
  const auto button = lower ? FindSkinElement(index, "<textbmpbutton id=\"2253\"", lower->at) : std::nullopt;
  ASSERT_TRUE(button) << "no button 2253 in the lower toolbar of project editing";

  // Every side a square of its own colour.
  const auto colourOf = [](int side) { return qRgb(30 + 60 * (side % 4), 200 - 50 * (side % 4), 40 + 50 * (side / 4)); };
  std::string extension;
  fs::path file;
  {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> made = FourPageBook(shipped, &extension);
    ASSERT_NE(made, nullptr) << "the data are staged by the build target kv_data";
    ASSERT_GE(made->GetSheetCount(), 4);
    for (int s = 0; s < made->GetSheetCount(); ++s) {
      CXmlSheet* sheet = made->GetSheet(s);
      const CSize size = sheet->GetSize();
      auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 4, size.cx / 2, size.cy / 2));
      square->SetFill(true);
      const QRgb c = colourOf(s);
      square->SetFillColor(RGB(qRed(c), qGreen(c), qBlue(c)));
      square->SetBorderWidth(0);
      ASSERT_TRUE(sheet->AddObject(std::move(square), true));
    }
    file = (dir_ / "Blaettern").string() + "." + extension;
    ASSERT_TRUE(made->SaveAs(file.string(), false, false));
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("book-viewer-" + name + ".png"); };
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };

  const pid_t pid = Start({"-log", file.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("0-editor"), colourOf(0), shown, 20000)));
  const std::vector<std::string> before = VisibleWindows(display, ".*");

  // The lower toolbar keeps its place from the left and its distance from the bottom.
  const auto main = FindSkinElement(index, "<mainwnd");
  ASSERT_TRUE(main);
  const QPoint at(window->x + button->rect.center().x(),
                  window->y + window->height - (main->rect.height() - lower->rect.top()) + button->rect.center().y());
  size_t mark = TextMark(log_);
  ClickAt(display, at);
  // The dialog takes clicks once its loop runs and the X server has mapped it.
  const std::string dialog = WaitForReport(pid, mark, "idle", "^Buch-Vorschau$", 10000);
  ASSERT_FALSE(dialog.empty()) << "\"Buch-Vorschau\" did not open\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "exposed", dialog, 10000)) << kv::test::ReadFile(log_);
  const auto dialogRect = WindowRect(display, dialog);
  ASSERT_TRUE(dialogRect);
  // The frame lies on the placeholder at (7, 7) dialog units; the toolbar's fifth place
  // is "Zur Nächsten Seite", the fifteenth "Vollbild".
  const CRect place = kv::MapDialogUnits(CRect(7, 7, 428, 347), kv::DialogBaseUnits("MS Shell Dlg", 8));
  const QPoint frame = dialogRect->topLeft() + QPoint(place.left, place.top);
  const QPoint next = frame + QPoint(75, 13), fullScreen = frame + QPoint(386, 13);
  // Pictures of the dialog alone: quick enough to catch a turn of 0.4 s.
  const auto grabDialog = [&](const fs::path& to) {
    kv::test::RunCommand("DISPLAY=" + display + " import -window " + dialog + " '" + to.string() + "' 2>/dev/null");
  };
  grabDialog(shot("1-cover"));

  // Grabs while the leaf turns, started just before the click; a file tells when the last
  // is written.
  const fs::path grabbed = dir_ / "turn-grabs-done";
  const std::string grabs = "(for i in 1 2 3 4 5 6 7 8 9 10; do DISPLAY=" + display + " import -window " + dialog + " '" +
                            (artefacts / "book-viewer-turn-").string() + "'$i.png; done; touch '" + grabbed.string() +
                            "') >/dev/null 2>&1 &";
  kv::test::RunCommand(grabs);
  // The leaf turns within the click's handling: once the program reports the click
  // handled, the next spread stands.
  mark = TextMark(log_);
  ClickAt(display, next);
  ASSERT_FALSE(WaitForReport(pid, mark, "idle", ".*", 20000).empty()) << kv::test::ReadFile(log_);
  grabDialog(shot("2-spread"));
  const auto differs = [](const fs::path& a, const fs::path& b) {
    const std::string said = kv::test::RunCommand("compare -metric AE '" + a.string() + "' '" + b.string() +
                                                  "' null: 2>&1");
    return std::atol(said.c_str()) > 200;
  };
  EXPECT_TRUE(differs(shot("1-cover"), shot("2-spread"))) << "the next spread looks like the cover";
  // A wait for the grabs' files.
  for (const auto since = std::chrono::steady_clock::now(); !fs::exists(grabbed) && ElapsedMs(since) < 60000;)
    ::usleep(100000);
  int turning = 0;
  for (int i = 1; i <= 10; ++i) {
    const fs::path grab = artefacts / ("book-viewer-turn-" + std::to_string(i) + ".png");
    if (fs::exists(grab) && differs(grab, shot("1-cover")) && differs(grab, shot("2-spread"))) ++turning;
  }
  EXPECT_GT(turning, 0) << "no grab caught the leaf turning";
  // "Schließen" below the spread, read here so that its absence in full screen counts.
  const bool ocr = HaveOcr();
  if (ocr)
    EXPECT_TRUE(WaitForWindowWords(display, dialog, shot("2-words"), {"Schließen"}).count("Schließen"))
        << "OCR does not read \"Schließen\"";

  // Full screen and back.
  ClickAt(display, fullScreen);
  EXPECT_TRUE(WaitForScreen(display, shot("3-full"), [&] {
    const auto r = WindowRect(display, dialog);
    return r && r->width() >= 1280;
  }, 5000)) << "the dialog did not fill the screen";
  // The button now says how to leave full screen, the status bar tells the second spread,
  // and "Schließen" is gone with the dialog's bottom line.
  if (const auto full = WindowRect(display, dialog); ocr && full) {
    const QRect button(full->x() + 385, full->y() + 1, 110, 18);
    const QRect indicator(full->x() + full->width() / 2 + 4, full->y() + full->height() - 16, 240, 16);
    const std::string close = "schließen";
    std::string label, pane;
    EXPECT_TRUE(WaitForScreen(display, shot("3-words"), [&] {
      label = ReadScreenLine(shot("3-words"), button);
      pane = ReadScreenLine(shot("3-words"), indicator);
      return label.find(close) != std::string::npos && pane == "Seite2/3";
    }, 30000)) << "the button reads \"" << label << "\", the status bar \"" << pane << "\"";
    // The screen font is small for OCR: two letters of "Vollbild" may come out wrong.
    std::string rest = label.find(close) == std::string::npos ? label : label.substr(label.find(close) + close.size());
    std::erase_if(rest, [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); });
    EXPECT_LE(EditDistance(rest, "Vollbild"), 2u) << "the button reads \"" << label << "\"";
    EXPECT_EQ(ReadScreenWords(shot("3-words"), *full).count("Schließen"), 0u) << "\"Schließen\" shows in full screen";
  }
  if (const auto full = WindowRect(display, dialog)) ClickAt(display, full->topLeft() + QPoint(386, 13));
  EXPECT_TRUE(WaitForScreen(display, shot("4-back"), [&] {
    const auto r = WindowRect(display, dialog);
    return r && r->width() < 1280;
  }, 5000)) << "the dialog did not come back from full screen";

  // A double-click just left of the spine picks side 1.
  const auto back = WindowRect(display, dialog);
  ASSERT_TRUE(back);
  const QPoint frameNow = back->topLeft() + QPoint(place.left, place.top);
  mark = TextMark(log_);
  DoubleClickAt(display, frameNow + QPoint(place.Width() / 2 - 30, place.Height() / 2));
  EXPECT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "the double-click did not close the dialog";
  EXPECT_TRUE(shown(WaitForColourBox(display, shot("5-side"), colourOf(1), shown, 10000)))
      << "the editor does not show the chosen side";
  const auto undo = EditToolbarButton(3004);
  ASSERT_TRUE(undo);
  ClickAt(display, *undo);
  EXPECT_TRUE(shown(WaitForColourBox(display, shot("6-undone"), colourOf(0), shown, 10000)))
      << "one undo does not bring the former side back";

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

}  // namespace book_walk
