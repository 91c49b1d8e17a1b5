// The menus of the running program on a virtual X server, opened and chosen by the mouse:
// their rows drawn as they work, the windows they open with their controls, and the
// question after a PDF export answered by a click.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace menus_walk {

class AppMenusProcess : public EditorWalk {};

// Rests the mouse at `at` and waits for a tooltip: a small window, none of `known`, whose
// line of text OCR reads as holding `word`. The tip is read from the first picture of the
// screen that shows it drawn (dark text inside the window the X server mapped), which keeps
// it however soon the tip hides again.
bool WaitForToolTip(const std::string& display, const QPoint& at, const std::vector<std::string>& known,
                    const std::string& word, const fs::path& picture) {
  RunXdotool(display, "mousemove --sync " + std::to_string(at.x() - 30) + " " +
                       std::to_string(at.y() + 60));
  // What lies under the tip before it shows: a window the X server mapped but the program
  // has not drawn yet still shows that.
  GrabScreen(display, picture);
  const QImage before = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
  RunXdotool(display, "mousemove --sync " + std::to_string(at.x()) + " " +
                       std::to_string(at.y()) + " mousemove_relative 1 0");
  std::optional<QRect> tip;
  const bool drawn = WaitForScreen(
      display, picture,
      [&] {
        const QImage image = QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32);
        for (const std::string& id : VisibleWindows(display, ".*")) {
          if (std::find(known.begin(), known.end(), id) != known.end()) continue;
          const auto rect = WindowRect(display, id);
          if (!rect || rect->height() >= 60 || rect->width() >= 400) continue;
          int dark = 0, changed = 0;
          const QRect inside = rect->adjusted(2, 2, -2, -2) & image.rect() & before.rect();
          for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
              dark += qGray(image.pixel(x, y)) < 96;
              changed += image.pixel(x, y) != before.pixel(x, y);
            }
          if (dark > 10 && changed * 2 > inside.width() * inside.height()) {
            tip = rect;
            return true;
          }
        }
        return false;
      },
      8000);
  return drawn && ReadScreenLine(picture, *tip).find(word) != std::string::npos;
}

// The PDF export's closing question ("Soll diese nun angezeigt werden?") comes up from
// the mouse release on "PDF-Export", which held the mouse: a click on its "Nein" closes it.
TEST_F(AppMenusProcess, TheQuestionAfterAPdfExportTakesAMouseClick) {
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("pdf-question-" + name + ".png"); };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const size_t opened = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, QPoint(window->x, window->y) + skin.editFileMenu->rect.center(), "PDF"))
      << "no item \"PDF Datei...\" in the file menu";
  // The dialog's buttons are clicked once its loop runs (it takes input from then on).
  const std::string dialog = WaitForReport(pid, opened, "idle", "^PDF Export$");
  ASSERT_FALSE(dialog.empty()) << "no PDF export dialog\n" << kv::test::ReadFile(log_);
  const auto exportButton = WaitForControl(pid, display, opened, dialog, "PDF-Export");
  ASSERT_TRUE(exportButton) << "the dialog shows no button \"PDF-Export\"\n" << kv::test::ReadFile(log_);
  const size_t asked = TextMark(log_);
  ClickAt(display, *exportButton);
  // The export of the card at 300 dpi takes a while in a sanitizer build.
  const std::string question = WaitForReport(pid, asked, "activated", "^Kolvane Lunavel 2008$", 90000);
  ASSERT_FALSE(question.empty()) << "no question after the export\n" << kv::test::ReadFile(log_);
  const auto no = WaitForControl(pid, display, asked, question, "Nein");
  ASSERT_TRUE(no) << "the question shows no \"Nein\"\n" << kv::test::ReadFile(log_);
  ClickAt(display, *no);
  EXPECT_TRUE(WaitForScreen(display, step("4-answered"),
                            [&] { return WindowGone(display, question); }, 10000))
      << "the click on \"Nein\" did not close the question " << question << "\n" << DescribeWindows(display);
  // The dialog itself takes clicks as well: "Schließen" ends it.
  const auto close = WaitForControl(pid, display, opened, dialog, "Schließen");
  ASSERT_TRUE(close) << "the dialog shows no \"Schließen\"";
  ClickAt(display, *close);
  EXPECT_TRUE(WaitForScreen(display, step("6-closed"), [&] { return VisibleWindows(display, "^PDF Export$").empty(); },
                            10000));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// On the template screen "Einstellungen > Suche..." and "Datei > Eigenschaften..." open
// their windows with every control, all in German; the properties preview the template.
TEST_F(AppMenusProcess, TheSearchAndThePropertiesOfATemplateShowTheirControls) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const auto fileMenu = FindSkinElement(skin.index, "<menubutton id=\"1212\"");
  const auto settingsMenu = FindSkinElement(skin.index, "<menubutton id=\"1213\"");
  ASSERT_TRUE(fileMenu && settingsMenu);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("template-dialogs-" + name + ".png"); };

  // The main screen starts with the first type chosen; its templates show.
  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);
  // On the main screen "Einstellungen > Einstellungen..." opens the program's settings.
  const auto typesSettingsMenu = FindSkinElement(skin.index, "<menubutton id=\"1211\"");
  ASSERT_TRUE(typesSettingsMenu);
  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + typesSettingsMenu->rect.center(), "Einstellungen"));
  std::string id = WaitForReport(pid, mark, "activated", "^Einstellungen$");
  ASSERT_FALSE(id.empty()) << "no settings sheet from the main screen\n" << kv::test::ReadFile(log_);
  PressKey(display, "Escape");
  ASSERT_TRUE(WaitForScreen(display, step("0-closed"),
                            [&] { return VisibleWindows(display, "^Einstellungen$").empty(); }, 10000));

  ClickAt(display, origin + RightAnchored(*skin.navTemplate, *skin.mainWnd, window->width).center());
  ASSERT_TRUE(WaitForLog(pid, "Select template group: show group")) << kv::test::ReadFile(log_);

  mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + settingsMenu->rect.center(), "Suche"));
  id = WaitForReport(pid, mark, "shown", "^Suche$");
  ASSERT_FALSE(id.empty()) << "no search window\n" << kv::test::ReadFile(log_);
  const std::vector<std::string> searchWords = {"Suchen",  "Kategorien", "Vorlagen", "Unterordner", "Suchwörter",
                                                "Titel",   "Autor",      "Firma",    "Gefunden",    "Schließen"};
  auto words = WaitForWindowWords(display, id, step("2-search"), searchWords);
  for (const std::string& word : searchWords) EXPECT_TRUE(words.count(word)) << "the search shows no \"" << word << "\"";
  for (const char* english : {"Search", "inside", "folder"}) EXPECT_FALSE(words.count(english)) << english;
  const auto close = WaitForControl(pid, display, mark, id, "Schließen");
  ASSERT_TRUE(close) << kv::test::ReadFile(log_);
  ClickAt(display, *close);
  ASSERT_TRUE(WaitForScreen(display, step("3-closed"), [&] { return VisibleWindows(display, "^Suche$").empty(); }, 10000));

  // The sheet's tabs are named once, as it comes up; the controls of a page as it shows.
  const size_t sheetOpened = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, origin + fileMenu->rect.center(), "Eigenschaften"));
  id = WaitForReport(pid, sheetOpened, "shown", "^Dokument-Eigenschaften$");
  ASSERT_FALSE(id.empty()) << "no properties window\n" << kv::test::ReadFile(log_);
  // The sheet opens on its summary; the general page is the other tab.
  const std::vector<std::string> summaryWords = {"Allgemein", "Titel", "Anlass", "Autor", "Firma", "Stichwörter"};
  words = WaitForWindowWords(display, id, step("5-summary"), summaryWords);
  for (const std::string& word : summaryWords) EXPECT_TRUE(words.count(word)) << "the summary shows no \"" << word << "\"";
  const auto general = WaitForControl(pid, display, sheetOpened, id, "Allgemein", "Tab");
  ASSERT_TRUE(general) << kv::test::ReadFile(log_);
  ClickAt(display, *general);
  const std::vector<std::string> generalWords = {"Typ", "Speicherort", "Größe", "Attribute"};
  words = WaitForWindowWords(display, id, step("6-general"), generalWords);
  for (const std::string& word : generalWords) EXPECT_TRUE(words.count(word)) << "the general page shows no \"" << word << "\"";
  // "Inhalt" lists the template's sheets of paper, with its search beneath.
  const auto contents = WaitForControl(pid, display, sheetOpened, id, "Inhalt", "Tab");
  ASSERT_TRUE(contents) << "the sheet has no contents page";
  mark = TextMark(log_);
  ClickAt(display, *contents);
  const std::vector<std::string> contentsWords = {"Blatt", "Suchen", "Weitersuchen", "Rückwärts"};
  words = WaitForWindowWords(display, id, step("6-contents"), contentsWords);
  for (const std::string& word : contentsWords) EXPECT_TRUE(words.count(word)) << "the contents page shows no \"" << word << "\"";
  // A word typed into the search field opens the tree down to the first item that has it.
  const auto search = WaitForControl(pid, display, mark, id, ".*", "EDIT");
  ASSERT_TRUE(search) << kv::test::ReadFile(log_);
  ClickAt(display, *search);
  RunXdotool(display, "type --delay 20 'position'");
  words = WaitForWindowWords(display, id, step("6-found"), {"Position", "Objekte"});
  EXPECT_TRUE(words.count("Position") && words.count("Objekte")) << "the search did not open the tree";
  // "Vorschau" shows the template's first sheet with the list of its sheets.
  const auto preview = WaitForControl(pid, display, sheetOpened, id, "Vorschau", "Tab");
  ASSERT_TRUE(preview) << "the sheet has no preview page";
  mark = TextMark(log_);
  ClickAt(display, *preview);
  // The preview lays the sheet on the grey of its view, which fills a good part of the page.
  const auto sheetRect = WindowRect(display, id);
  ASSERT_TRUE(sheetRect);
  EXPECT_TRUE(WaitForScreen(display, step("6-preview"), [&] {
    const QImage screen(QString::fromStdString(step("6-preview").string()));
    int grey = 0;
    for (int y = sheetRect->top(); y <= sheetRect->bottom(); y += 2)
      for (int x = sheetRect->left(); x <= sheetRect->right(); x += 2)
        grey += screen.valid(x, y) && (screen.pixel(x, y) & 0xFFFFFF) == 0x808080;
    return grey * 4 > sheetRect->width() * sheetRect->height() / 20;
  })) << "the preview page shows no preview";
  // Resting the mouse on the page list ("Seite 1", where the log names the list) or on the
  // button beside it that goes to the next sheet shows their tips over the sheet.
  const auto pageBox = WaitForControlRect(pid, display, mark, id, "Seite.*", "COMBOBOX");
  ASSERT_TRUE(pageBox) << "the preview shows no page list\n" << kv::test::ReadFile(log_);
  const std::optional<QPoint> pageList = QPoint(pageBox->left() + 18, pageBox->center().y());
  const std::vector<std::string> shownWindows = VisibleWindows(display, ".*");
  EXPECT_TRUE(WaitForToolTip(display, *pageList, shownWindows, "Select", step("6-list-tip")))
      << "no tip on the page list\n" << DescribeWindows(display);
  // The list is 100 pixels wide with "Seite 1" at its left; the next button follows it.
  EXPECT_TRUE(WaitForToolTip(display, *pageList + QPoint(100, 0), shownWindows, "Nächsten", step("6-button-tip")))
      << "no tip on the button of the next sheet\n" << DescribeWindows(display);
  // The sheet has kept the keyboard since it came (tips take no activation).
  ASSERT_TRUE(WaitForReportOf(pid, sheetOpened, "activated", id)) << kv::test::ReadFile(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForScreen(display, step("7-closed"),
                            [&] { return VisibleWindows(display, "^Dokument-Eigenschaften$").empty(); }, 10000));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// The menus of the main screen and of project editing as a user opens them from the menu
// bar by the mouse: each pops up under its button, a few of its rows drawn dark where they
// work and grey where they wait, as the in-process walk of every menu has them, and a row
// of each screen chosen by the mouse opens its window: "Öffnen..." on the main screen
// opens the card for editing, "Über..." there shows the program's box, closed by Escape.
TEST_F(AppMenusProcess, TheMenusOfTheMainScreenAndOfProjectEditingPopUpByTheMouseWithTheirRowsDrawnAsTheyWork) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("menus-" + name + ".png"); };

  // A menu button of the skin, the words of rows drawn dark and of rows drawn grey, and
  // the row chosen by the mouse with the window it opens (a name pattern).
  struct MenuRows {
    int button;
    std::vector<std::string> dark, grey;
    std::string choose = {}, opens = {};
  };
  const MenuRows mainScreen[] = {
      {1211, {"Einstellungen", "Meine"}, {"Online-Update"}},
      {1210, {"Assistent", "Beenden"}, {}, "Öffnen", "^Öffnen$"},
  };
  const MenuRows editing[] = {
      {1218, {"Eigenschaften", "Drucken", "E-Mail"}, {}},
      {1219, {"Löschen"}, {"Wiederholen", "Kopieren"}},
      {1220, {"Gitternetz", "Lineal"}, {}},
      {1221, {"Suche"}, {}},
      {1222, {"Hilfe"}, {}, "Über", "^Über Kolvane$"},
  };

  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint origin(window->x, window->y);

  // After the program reported a window hidden, the X server unmaps it once it has read
  // the program's request: a poll of the server's state.
  const auto gone = [&](const std::string& id) {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < 5000; ::usleep(50000))
      if (WindowGone(display, id)) return true;
    return false;
  };
  // Opens a menu by a click on its button and checks it; the chosen row's window, or empty.
  const auto walk = [&](const MenuRows& m) -> std::string {
    SCOPED_TRACE("menu button " + std::to_string(m.button));
    const auto element = FindSkinElement(skin.index, "<menubutton id=\"" + std::to_string(m.button) + "\"");
    EXPECT_TRUE(element) << "the skin has no such menu button";
    if (!element) return {};
    const QRect button = element->rect.translated(origin);
    const fs::path picture = step(std::to_string(m.button));
    // The menu is the window whose items the log names after the click (a tool window of
    // the editor may still come up meanwhile); it pops up with its corner at the button's
    // lower left corner, and is read once the program reports it exposed.
    const size_t clicked = TextMark(log_);
    ClickAt(display, button.center());
    const auto item =
        WaitForControlReport(log_, clicked, "", "MenuItem", ".*", 10000, [pid] { return ::kill(pid, 0) == 0; });
    EXPECT_TRUE(item) << "no menu popped up\n" << kv::test::ReadFile(log_);
    if (!item) return {};
    const std::string menu = item->window;
    EXPECT_TRUE(WaitForReportOf(pid, clicked, "exposed", menu, 10000)) << kv::test::ReadFile(log_);
    const auto rect = WindowRect(display, menu);
    EXPECT_TRUE(rect && std::abs(rect->top() - button.bottom()) <= 8 && std::abs(rect->left() - button.left()) <= 8)
        << "the menu did not pop up under its button\n" << DescribeWindows(display);
    if (!rect) return {};
    // Grey rows are read too: the threshold makes them black as well.
    std::vector<std::string> wanted = m.dark;
    wanted.insert(wanted.end(), m.grey.begin(), m.grey.end());
    if (!m.choose.empty()) wanted.push_back(m.choose);
    std::map<std::string, QPoint> words;
    const bool read = WaitForScreen(
        display, picture,
        [&] {
          words = ReadScreenWords(picture, *rect, 80);
          return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return words.count(w) > 0; });
        },
        15000);
    EXPECT_TRUE(read) << "the menu lacks a row of " << ::testing::PrintToString(wanted);
    const auto drawnDark = [&](const std::string& word) {
      return ShowsEnabled(picture, QRect(words.at(word) - QPoint(12, 4), QSize(24, 9)));
    };
    for (const std::string& word : m.dark)
      if (words.count(word)) EXPECT_TRUE(drawnDark(word)) << word << " is drawn grey";
    for (const std::string& word : m.grey)
      if (words.count(word)) EXPECT_FALSE(drawnDark(word)) << word << " is drawn dark";
    if (!m.choose.empty()) {
      // The row is clicked where the log names it.
      const auto row = WaitForControl(pid, display, clicked, menu, m.choose + ".*", "MenuItem", 10000);
      EXPECT_TRUE(row) << "the log names no row " << m.choose << "\n" << kv::test::ReadFile(log_);
      if (!row) return {};
      const size_t chosen = TextMark(log_);
      ClickAt(display, *row);
      const std::string opened = WaitForReport(pid, chosen, "activated", m.opens, 20000);
      EXPECT_FALSE(opened.empty()) << m.choose << " opened nothing\n" << DescribeWindows(display);
      return opened;
    }
    // Escape closes the menu, which holds the keyboard while it is open.
    const size_t closing = TextMark(log_);
    RunXdotool(display, "key Escape");
    EXPECT_TRUE(WaitForReportOf(pid, closing, "hidden", menu, 10000) && gone(menu)) << "the menu stays open";
    return {};
  };

  std::string openDialog;
  for (const MenuRows& m : mainScreen)
    if (std::string opened = walk(m); !opened.empty()) openDialog = opened;
  ASSERT_FALSE(openDialog.empty()) << "no open dialog from the file menu";
  AnswerActiveFileDialog(display, card);
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForColourBox(
                  display, step("editing"), kPlaceholderGrey, [](const QRect& box) { return box.width() > 40; }, 30000)
                  .width() > 40)
      << "the card is not shown for editing";

  std::string about;
  for (const MenuRows& m : editing)
    if (std::string opened = walk(m); !opened.empty()) about = opened;
  ASSERT_FALSE(about.empty());
  const size_t closing = TextMark(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForReportOf(pid, closing, "hidden", about, 10000) && gone(about))
      << "Escape did not close the box\n" << DescribeWindows(display);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

}  // namespace menus_walk
