// The lists of a CD cover in the running program on a virtual X server: a track list read
// from MP3 files and a folder list scanned from a folder, shown on the cover, printed and
// undone in one step.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "shell/sheets/DrawFolderListPropertySheet.h"
#include "shell/sheets/DrawPlayListPropertySheet.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/media/Mp3Fixtures.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace cd_cover_lists_walk {

struct CoverWalk;

class AppCdCoverListsProcess : public EditorWalk {
 protected:
  // Prints project editing's side to the PDF target (defined below).
  void PrintToPdfTarget(pid_t pid, const std::string& display, const Geometry& window,
                        const EditorSkin& skin, const fs::path& pdf, const fs::path& dialogShot,
                        const fs::path& printed);
  // Starts the program on the CD cover `project` (its side found by the green `marker`),
  // chooses the drawing tool whose button stands `toolX` pixels into the moved tool window
  // and drags it over the lower part of the cover, until the new object's sheet titled
  // `sheetTitle` opens; screenshots are named with `prefix`.
  void StartCoverAndDrawWithTool(const fs::path& project, const CRect& marker, int toolX,
                                 const std::string& sheetTitle, const std::string& prefix, CoverWalk* walk);
};

// A CD cover project with a green rectangle at `marker` on its side, to find the side on
// the screen by.
void SaveCdCoverWithMarker(const fs::path& project, const CRect& marker) {
  kv::test::ShippedTypes shipped;
  CKVCategory* cover = nullptr;
  for (CKVCategory* category : shipped.Categories())
    if (category->GetName() == "CD-Cover 12 × 12 cm") cover = category;
  ASSERT_NE(cover, nullptr) << "the data are staged by the build target kv_data";
  ASSERT_EQ(cover->GetPrjType()->GetId(), 4);
  std::unique_ptr<CXmlProject> made = cover->CreateProject();
  auto rect = std::make_unique<CDrawRect>(marker);
  rect->SetFill(true);
  rect->SetFillColor(RGB(0x21, 0xB4, 0x5C));
  rect->SetBorderWidth(0);
  ASSERT_TRUE(made->GetCurrentSheet()->AddObject(std::move(rect), true));
  ASSERT_TRUE(made->SaveAs(project.string(), false, false));
}

// "Drucken..." of project editing to the PDF target into `pdf`; the first page becomes
// the picture `printed` (100 dpi).
void AppCdCoverListsProcess::PrintToPdfTarget(pid_t pid, const std::string& display, const Geometry& window,
                                              const EditorSkin& skin, const fs::path& pdf, const fs::path& dialogShot,
                                              const fs::path& printed) {
  ASSERT_EQ(PrintToPdfFile(pid, display, window, skin, pdf, dialogShot), "");
  kv::test::RunCommand("pdftoppm -r 100 -png -singlefile '" + pdf.string() + "' '" +
                       fs::path(printed).replace_extension().string() + "'");
}

// The program on a CD cover with a new object drawn by one of the drawing tools.
struct CoverWalk {
  pid_t pid = -1;
  std::optional<Geometry> window;
  QRect box;     // the side's marker on the screen
  double scale = 1;
  std::string sheet;  // the new object's sheet
  size_t sheetMark = 0;  // the log's length before the sheet opened
  std::function<fs::path(const std::string&)> step;
  std::function<QPoint(int, int)> screen;  // a point of the side on the screen
};

void AppCdCoverListsProcess::StartCoverAndDrawWithTool(const fs::path& project, const CRect& marker, int toolX,
                                                       const std::string& sheetTitle, const std::string& prefix,
                                                       CoverWalk* walk) {
  const std::string display = x_->Display();
  kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "PdfOpenPrintout", 0);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  walk->step = [artefacts, prefix](const std::string& name) { return artefacts / (prefix + name + ".png"); };
  walk->pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(walk->pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  walk->window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(walk->window);
  MoveAlignmentWindowAside(display);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 10; };
  walk->box = WaitForColourBox(display, walk->step("1-side"), qRgb(0x21, 0xB4, 0x5C), shown, 30000);
  ASSERT_TRUE(shown(walk->box)) << "the cover is not shown\n" << kv::test::ReadFile(log_);
  walk->scale = walk->box.width() / double(marker.Width());
  walk->screen = [box = walk->box, scale = walk->scale, marker](int x, int y) {
    return box.topLeft() + QPoint(int((x - marker.left) * scale), int((y - marker.top) * scale));
  };

  // The tool's button, then a drag over the lower part of the cover.
  const std::string tools = ShownWindowOfSize(display, QSize(88, 200));
  ASSERT_FALSE(tools.empty()) << "no drawing tools\n" << DescribeWindows(display);
  // Aside, as a user drags it off the cover.
  RunXdotool(display, "windowmove --sync " + tools + " 1000 120");
  ClickAt(display, QPoint(1000 + toolX, 120 + 128));
  const QPoint from = walk->screen(100, 300), to = walk->screen(1100, 1100);
  walk->sheetMark = TextMark(log_);
  RunXdotool(display, "mousemove --sync " + std::to_string(from.x()) + " " +
                       std::to_string(from.y()) + " mousedown 1 mousemove --sync " + std::to_string(from.x() + 20) +
                       " " + std::to_string(from.y() + 20) + " mousemove --sync " + std::to_string(to.x()) + " " +
                       std::to_string(to.y()) + " mouseup 1");
  // The sheet takes clicks once its loop runs and the X server has mapped it.
  walk->sheet = WaitForReport(walk->pid, walk->sheetMark, "idle", "^" + sheetTitle + "$", 20000);
  ASSERT_FALSE(walk->sheet.empty()) << "the new object's sheet \"" << sheetTitle << "\" does not open\n"
                                    << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(walk->pid, walk->sheetMark, "exposed", walk->sheet, 20000)) << kv::test::ReadFile(log_);
}

// On a CD cover the track-list button and a drag put a track list on the side, whose sheet
// "Titel-Liste" opens at once; "MP3 Dateien auslesen" reads a folder of MP3 files with its
// subfolder, and OK shows the CD's title and the numbered tracks with their times on the
// cover and in the printout; one undo takes them back.
TEST_F(AppCdCoverListsProcess, ATrackListReadFromMp3FilesShowsOnTheCoverPrintsAndIsUndoneInOneStep) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  if (!kv::test::HaveMp3Tools()) GTEST_SKIP() << "sox and lame are needed to make MP3 files";
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path music = dir_ / "musik" / "Album";
  ASSERT_TRUE(kv::test::MakeMp3Folder(music));
  const CRect marker(100, 60, 400, 200);
  const fs::path project = dir_ / "Cover.kdp";
  ASSERT_NO_FATAL_FAILURE(SaveCdCoverWithMarker(project, marker));
  CoverWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartCoverAndDrawWithTool(project, marker, 44, "Titel-Liste", "tracklist-", &walk));
  const pid_t pid = walk.pid;
  const auto& window = walk.window;
  const auto& step = walk.step;
  const auto& screen = walk.screen;
  const std::string sheet = walk.sheet;
  // The sheet's buttons are clicked where the log names them.
  const auto readButton = WaitForControl(pid, display, walk.sheetMark, sheet, "MP3 Dateien auslesen");
  const auto ok = WaitForControl(pid, display, walk.sheetMark, sheet, "OK");
  ASSERT_TRUE(readButton && ok) << "the sheet shows no \"MP3 Dateien auslesen\" and OK\n" << kv::test::ReadFile(log_);
  auto words = WaitForWindowWords(display, sheet, step("2-sheet"), {"Liedtitel"});
  EXPECT_TRUE(words.count("Liedtitel")) << "the track grid shows its headings";

  // The folder dialog takes the folder typed into it.
  const size_t reading = TextMark(log_);
  ClickAt(display, *readButton);
  // The folder is typed once the program reports the dialog active (it has the keyboard).
  const std::string folder =
      WaitForReport(pid, reading, "activated", "^Wählen Sie bitte ein Verzeichnis mit MP3 Dateien$", 20000);
  ASSERT_FALSE(folder.empty()) << "\"MP3 Dateien auslesen\" shows no folder dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, music);
  ASSERT_TRUE(WaitForScreen(display, step("3-folder-closed"), [&] { return WindowGone(display, folder); }, 20000));
  words = WaitForWindowWords(display, sheet, step("4-read"), {"Zugabe", "Schluss"});
  EXPECT_TRUE(words.count("Zugabe") && words.count("Schluss")) << "the subfolder's files are listed";
  ClickAt(display, *ok);
  ASSERT_TRUE(WaitForScreen(display, step("5-closed"), [&] { return WindowGone(display, sheet); }, 10000))
      << "OK closes the sheet";

  // The cover shows the album as the title and the numbered tracks.
  const QRect table(screen(100, 300), screen(1100, 1100));
  std::map<std::string, QPoint> cover;
  WaitForScreen(display, step("6-cover"), [&] {
    cover = ReadScreenWords(step("6-cover"), table);
    return cover.count("Zugabe") > 0;
  });
  EXPECT_TRUE(cover.count("Zugabe") && cover.count("Abend")) << "the tracks show on the cover";

  // "Drucken..." to the PDF target: the printout holds the table's texts.
  {
    const fs::path printed = step("9-printed");
    ASSERT_NO_FATAL_FAILURE(
        PrintToPdfTarget(pid, display, *window, skin, dir_ / "tracks.pdf", step("8-dialog"), printed));
    const QImage page(QString::fromStdString(printed.string()));
    ASSERT_FALSE(page.isNull()) << "the printout cannot be read";
    const auto read = ReadScreenWords(printed, page.rect());
    for (const char* word : {"Abend", "Zugabe", "Schluss"})
      EXPECT_TRUE(read.count(word)) << word << " is not printed";
  }

  // A double click opens the sheet again; on its page "Format" the text cells get a
  // yellow background from the palette of "Hintergrund-Farbe:".
  const QRgb yellow = qRgb(255, 255, 0);
  size_t closing = 0;
  {
    size_t mark = TextMark(log_);
    DoubleClickAt(display, screen(600, 700));
    // The sheet's controls are clicked where the log names them, once its loop runs.
    const std::string again = WaitForReport(pid, mark, "idle", "^Titel-Liste$", 20000);
    ASSERT_FALSE(again.empty()) << "a double click does not open the sheet\n" << kv::test::ReadFile(log_);
    const auto formatTab = WaitForControl(pid, display, mark, again, "Format", "Tab");
    const auto ok = WaitForControl(pid, display, mark, again, "OK");
    ASSERT_TRUE(formatTab && ok) << "the sheet shows no page \"Format\"\n" << kv::test::ReadFile(log_);
    mark = TextMark(log_);
    ClickAt(display, *formatTab);
    // The page "Format" shows its controls; the picker is the button under "Hintergrund-Farbe:".
    for (const char* check : {"Untertitel", "Spieldauer"})
      EXPECT_TRUE(WaitForControl(pid, display, mark, again, check, "BUTTON"))
          << "the page \"Format\" shows no \"" << check << "\"";
    const auto picker =
        WaitForControl(pid, display, mark, again, ".*", "BUTTON " + std::to_string(IDC_PLAYLIST_BACKGROUND));
    ASSERT_TRUE(picker) << "the page \"Format\" shows no background picker\n" << kv::test::ReadFile(log_);
    ClickAt(display, *picker);
    const QRect palette(*picker - QPoint(150, 0), QSize(400, 300));
    QRect cell;
    WaitForScreen(display, step("13-palette"), [&] {
      cell = ColourBox(step("13-palette"), yellow, palette);
      return cell.width() > 4 && cell.width() < 40;
    }, 10000);
    ASSERT_TRUE(cell.width() > 4 && cell.width() < 40) << "the background's palette does not open";
    ClickAt(display, cell.center());
    closing = TextMark(log_);
    ClickAt(display, *ok);
    ASSERT_TRUE(WaitForScreen(display, step("14-closed"), [&] { return WindowGone(display, again); }, 10000))
        << "OK closes the sheet";
  }
  const auto yellowCells = [&](const fs::path& picture) {
    const QRect box = ColourBox(picture, yellow, table);
    return box.width() > table.width() / 3 && box.height() > table.height() / 4;
  };
  EXPECT_TRUE(WaitForScreen(display, step("15-yellow"), [&] { return yellowCells(step("15-yellow")); }))
      << "the cover shows the yellow background of the track list";

  // Each OK was one step: the first undo takes the background back, the second the tracks;
  // the keys go once the program reports the main window active again.
  ASSERT_FALSE(WaitForReport(pid, closing, "activated", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  RunXdotool(display, "mousemove --sync " + std::to_string(window->x + 640) + " " +
                       std::to_string(window->y + 5) + " key ctrl+z");
  EXPECT_TRUE(WaitForScreen(display, step("16-undone-format"), [&] {
    return !yellowCells(step("16-undone-format")) && ReadScreenWords(step("16-undone-format"), table).count("Zugabe");
  })) << "one undo takes the background back and keeps the tracks";
  RunXdotool(display, "key ctrl+z");
  std::map<std::string, QPoint> undone;
  EXPECT_TRUE(WaitForScreen(display, step("10-undone"), [&] {
    undone = ReadScreenWords(step("10-undone"), table);
    return undone.count("Zugabe") == 0;
  })) << "one undo takes the tracks back";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

// On a CD cover the folder-list button and a drag put a folder list on the side, whose
// sheet "Ordner-Liste" opens at once; with "Ebenen" 2 and "Ordner und Dateien", "Root
// auswählen" scans a prepared folder, the tree shows it fully open, and OK puts the rows
// with folder icons on the cover and into the printout; one undo takes them back, one
// redo brings them again.
TEST_F(AppCdCoverListsProcess, AFolderListScannedFromAFolderShowsOnTheCoverPrintsAndIsUndoneInOneStep) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path data = dir_ / "Sicherung";
  fs::create_directories(data / "Urlaub" / "Strand");
  kv::test::WriteFile(data / "Urlaub" / "Strand" / "Muschel.jpg", "x");
  kv::test::WriteFile(data / "Urlaub" / "Sonne.jpg", "x");
  kv::test::WriteFile(data / "Rechnung.txt", "x");
  const CRect marker(100, 60, 400, 200);
  const fs::path project = dir_ / "Ordner.kdp";
  ASSERT_NO_FATAL_FAILURE(SaveCdCoverWithMarker(project, marker));
  CoverWalk walk;
  ASSERT_NO_FATAL_FAILURE(StartCoverAndDrawWithTool(project, marker, 72, "Ordner-Liste", "folderlist-", &walk));
  const pid_t pid = walk.pid;
  const auto& window = walk.window;
  const auto& step = walk.step;
  const auto& screen = walk.screen;
  const std::string sheet = walk.sheet;
  // The sheet's controls are clicked where the log names them.
  const auto levels = WaitForControl(pid, display, walk.sheetMark, sheet, ".*", "EDIT " + std::to_string(IDC_FOLDER_LEVEL));
  const auto both = WaitForControlRect(pid, display, walk.sheetMark, sheet, "Ordner und Dateien", "BUTTON");
  const auto root = WaitForControl(pid, display, walk.sheetMark, sheet, "Root auswählen", "BUTTON");
  const auto ok = WaitForControl(pid, display, walk.sheetMark, sheet, "OK", "BUTTON");
  ASSERT_TRUE(levels && both && root && ok) << "the sheet lacks a control\n" << kv::test::ReadFile(log_);

  // "Ebenen" 2, "Ordner und Dateien" (on its circle), then the root folder.
  ClickAt(display, *levels);
  RunXdotool(display, "key ctrl+a type 2");
  ClickAt(display, QPoint(both->left() + 6, both->center().y()));
  const size_t choosing = TextMark(log_);
  ClickAt(display, *root);
  // The folder is typed once the program reports the dialog active (it has the keyboard).
  const std::string folder = WaitForReport(pid, choosing, "activated", "^Wählen Sie bitte das Root-Verzeichnis", 20000);
  ASSERT_FALSE(folder.empty()) << "\"Root auswählen\" shows no folder dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(display, data);
  ASSERT_TRUE(WaitForScreen(display, step("3-folder-closed"), [&] { return WindowGone(display, folder); }, 20000));
  // Level 2 lists Strand without its picture; the tree is open down to it.
  const auto words = WaitForWindowWords(display, sheet, step("4-scanned"), {"Urlaub", "Strand", "Rechnung.txt"});
  EXPECT_TRUE(words.count("Urlaub") && words.count("Strand") && words.count("Rechnung.txt"))
      << "the tree shows the scanned folder fully open";
  EXPECT_FALSE(words.count("Muschel.jpg")) << "level 2 does not open Strand";
  // The format page shows the parts of the list and the column width.
  const auto formatTab = WaitForControl(pid, display, walk.sheetMark, sheet, "Format", "Tab");
  ASSERT_TRUE(formatTab) << "the sheet has no page \"Format\"";
  const size_t mark = TextMark(log_);
  ClickAt(display, *formatTab);
  for (const char* check : {"Symbole", "Linien", "Weite"})
    EXPECT_TRUE(WaitForControl(pid, display, mark, sheet, check)) << "the format page shows no \"" << check << "\"";
  ClickAt(display, *ok);
  ASSERT_TRUE(WaitForScreen(display, step("5-closed"), [&] { return WindowGone(display, sheet); }, 10000))
      << "OK closes the sheet";

  // The cover shows the rows, with the folder icons' yellow before the folders. The reader
  // may take an icon's edge for a letter before the name.
  const QRect table(screen(100, 300), screen(1100, 1100));
  const auto has = [](const std::map<std::string, QPoint>& read, const std::string& word) {
    for (const auto& entry : read)
      if (entry.first.find(word) != std::string::npos) return true;
    return false;
  };
  std::map<std::string, QPoint> cover;
  WaitForScreen(display, step("6-cover"), [&] {
    cover = ReadScreenWords(step("6-cover"), table);
    return has(cover, "Urlaub");
  });
  EXPECT_TRUE(has(cover, "Urlaub") && has(cover, "Sicherung")) << "the folders show on the cover";
  EXPECT_TRUE(ColourBox(step("6-cover"), qRgb(250, 200, 70), table).width() > 3) << "no folder icon on the cover";

  // "Drucken..." to the PDF target: the printout holds the names.
  {
    const fs::path printed = step("9-printed");
    ASSERT_NO_FATAL_FAILURE(
        PrintToPdfTarget(pid, display, *window, skin, dir_ / "ordner.pdf", step("8-dialog"), printed));
    const QImage page(QString::fromStdString(printed.string()));
    ASSERT_FALSE(page.isNull()) << "the printout cannot be read";
    const auto read = ReadScreenWords(printed, page.rect());
    // (OCR may lose the dot of the printed "Sicherung"'s i at this scale.)
    for (const char* word : {"cherung", "Urlaub"}) EXPECT_TRUE(has(read, word)) << word << " is not printed";
  }

  // One undo takes the rows back, one redo brings them again.
  const auto key = [&](const char* keys) {
    RunXdotool(display, "mousemove --sync " + std::to_string(window->x + 640) + " " +
                         std::to_string(window->y + 5) + " key " + keys);
  };
  key("ctrl+z");
  std::map<std::string, QPoint> undone;
  EXPECT_TRUE(WaitForScreen(display, step("10-undone"), [&] {
    undone = ReadScreenWords(step("10-undone"), table);
    return !has(undone, "Urlaub");
  })) << "one undo takes the rows back";
  key("ctrl+y");
  std::map<std::string, QPoint> redone;
  EXPECT_TRUE(WaitForScreen(display, step("11-redone"), [&] {
    redone = ReadScreenWords(step("11-redone"), table);
    return has(redone, "Urlaub");
  })) << "one redo brings the rows again";
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(Finish(pid, kStartTimeoutMs).has_value());
}

}  // namespace cd_cover_lists_walk
