// A puzzle page in the running program on a virtual X server: a sudoku printed with its
// given cells and, after its sheet, with all numbers; the crossword's sheet.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace puzzle_walk {

class AppPuzzleProcess : public EditorWalk {};

// A puzzle page printed by a user: "Drucken..." on the PDF target gives digits in exactly
// the given cells; a double click opens "Eigenschaften - Sudoku", where "Lösung anzeigen"
// and OK make the next printout show all 81 numbers. A double click on the crossword
// beside it opens the crossword's sheet.
TEST_F(AppPuzzleProcess, ASudokuPrintsItsGivenCellsThenAfterItsSheetAllNumbers) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read());
  const CRect puzzleRect(300, 600, 1800, 2100);
  const CRect marker(300, 100, 800, 300);
  CSize side;
  std::vector<bool> given(81);
  CRect crosswordGrid;
  CRect crosswordList;
  const fs::path project = dir_ / "Sudoku.kvp";
  {
    CSudokuManager engine(kv::test::BinDir());
    ASSERT_TRUE(engine.LoadEngine());
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    ASSERT_NE(a4, nullptr) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> made = a4->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    side = sheet->GetSize();
    auto rect = std::make_unique<CDrawRect>(marker);
    rect->SetFill(true);
    rect->SetFillColor(RGB(0x21, 0xB4, 0x5C));
    rect->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(rect), true));
    auto sudoku = std::make_unique<CDrawSudoku>(puzzleRect);
    auto list = std::make_unique<CSudokuObject>();
    ASSERT_TRUE(list->AddNew(9, 0));
    for (int cell = 0; cell < 81; ++cell) given[cell] = list->GetCurrent()->GetGivenValue(cell) != 0;
    sudoku->SetSudoku(std::move(list));
    sudoku->RebuildContent(false);
    sudoku->FitFontsToCells();
    sudoku->RebuildContent(false);
    ASSERT_TRUE(sheet->AddObject(std::move(sudoku), true));
    auto crosswords = std::make_unique<CDrawCrosswords>(CRect(300, 2200, 1800, 2850));
    ASSERT_TRUE(crosswords->PrepareContent());
    crosswords->GetGenerator()->AddItem("Antwort", "Frage");
    crosswords->GetGenerator()->AddItem("Kolvane", "Ein Programm");
    int grid = -1;
    ASSERT_TRUE(crosswords->GetGenerator()->Generate(grid));
    crosswords->GetGenerator()->SetCurrentTable(grid);
    ASSERT_TRUE(crosswords->Rebuild(false));
    crosswordGrid = crosswords->GetHintsTable()->GetRect();
    crosswordList = crosswords->GetDefsTable()->GetRect();
    ASSERT_TRUE(sheet->AddObject(std::move(crosswords), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }
  kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "PdfOpenPrintout", 0);
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("sudoku-" + name + ".png"); };
  const pid_t pid = Start({"-log", project.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  MoveAlignmentWindowAside(display);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 10; };
  const QRect box = WaitForColourBox(display, step("1-side"), qRgb(0x21, 0xB4, 0x5C), shown, 30000);
  ASSERT_TRUE(shown(box)) << "the side of the project is not shown\n" << kv::test::ReadFile(log_);
  const double scale = box.width() / double(marker.Width());
  const auto screen = [&](int x, int y) {
    return box.topLeft() + QPoint(int((x - marker.left) * scale), int((y - marker.top) * scale));
  };

  // "Drucken..." of the file menu, the PDF target, the file typed into its save dialog;
  // per cell whether the printed page shows ink in its middle.
  int printed = 0;
  const auto printCells = [&]() {
    std::vector<bool> inked;
    const std::string name = "print-" + std::to_string(++printed);
    const fs::path pdf = dir_ / (name + ".pdf");
    if (const std::string wrong = PrintToPdfFile(pid, display, *window, skin, pdf, step(name + "-dialog"));
        !wrong.empty()) {
      ADD_FAILURE() << wrong;
      return inked;
    }
    kv::test::RunCommand("pdftoppm -r 72 -png -singlefile '" + pdf.string() + "' '" + (dir_ / name).string() + "'");
    const QImage page = QImage(QString::fromStdString((dir_ / (name + ".png")).string())).convertToFormat(QImage::Format_RGB32);
    if (page.isNull()) {
      ADD_FAILURE() << "the printout " << pdf << " cannot be read";
      return inked;
    }
    page.save(QString::fromStdString(step(name + "-page").string()));
    const double px = page.width() / double(side.cx), py = page.height() / double(side.cy);
    const int cell = puzzleRect.Width() / 9;
    for (int i = 0; i < 81; ++i) {
      const int left = puzzleRect.left + (i % 9) * cell, top = puzzleRect.top + (i / 9) * cell;
      int ink = 0;
      for (int y = int((top + cell / 4) * py); y < int((top + cell * 3 / 4) * py); ++y)
        for (int x = int((left + cell / 4) * px); x < int((left + cell * 3 / 4) * px); ++x)
          ink += qGray(page.pixel(x, y)) < 128;
      inked.push_back(ink > 3);
    }
    return inked;
  };
  EXPECT_EQ(printCells(), given) << "the puzzle prints the given numbers only";

  // The sheet: "Lösung anzeigen" ticked, then OK.
  const QPoint middle = screen(puzzleRect.CenterPoint().x, puzzleRect.CenterPoint().y);
  const size_t opened = TextMark(log_);
  RunXdotool(display, "mousemove --sync " + std::to_string(middle.x()) + " " +
                       std::to_string(middle.y()) + " click --repeat 2 --delay 0 1");
  // The sheet's controls are clicked where the log names them, once its loop runs.
  const std::string sheet = WaitForReport(pid, opened, "idle", "^Eigenschaften - Sudoku$", 20000);
  ASSERT_FALSE(sheet.empty()) << "a double click on the sudoku opens its sheet\n" << kv::test::ReadFile(log_);
  const auto solution = WaitForControl(pid, display, opened, sheet, ".*anzeigen");
  const auto ok = WaitForControl(pid, display, opened, sheet, "OK");
  ASSERT_TRUE(solution && ok) << "the sheet shows no \"Lösung anzeigen\" and OK\n" << kv::test::ReadFile(log_);
  ClickAt(display, *solution);
  WaitForScreen(display, step("3-ticked"), [] { return true; });
  ClickAt(display, *ok);
  ASSERT_TRUE(WaitForScreen(display, step("4-closed"), [&] { return WindowGone(display, sheet); }, 60000))
      << "OK closes the sheet\n" << DescribeWindows(display) << kv::test::ReadFile(log_);
  EXPECT_EQ(printCells(), std::vector<bool>(81, true)) << "the solution prints all 81 numbers";

  // A double click on the crossword's grid opens the crossword's sheet on the answers'
  // format, one on its question list on the questions' format; Escape closes it.
  const auto openCrosswordSheet = [&](const CRect& part, const std::string& name, const std::string& word) {
    const auto alive = [pid] { return ::kill(pid, 0) == 0; };
    const QPoint point = screen(part.CenterPoint().x, part.CenterPoint().y);
    size_t mark = TextMark(log_);
    DoubleClickAt(display, point);
    // The sheet takes keys once the program reports its loop idle and the sheet active.
    const std::string crosswordSheet = WaitForWindowReport(log_, mark, "idle", "^Titel-Liste$", 30000, alive);
    ASSERT_FALSE(crosswordSheet.empty()) << "a double click on the crossword opens its sheet\n" << DescribeWindows(display)
                                         << kv::test::ReadFile(log_);
    const auto shown = WaitForWindowWords(display, crosswordSheet, step(name), {word});
    EXPECT_TRUE(shown.count(word)) << "the sheet opens on the page with \"" << word << "\"\n"
                                   << DescribeWindows(display) << kv::test::ReadFile(log_);
    ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", crosswordSheet)) << kv::test::ReadFile(log_);
    // Escape as the user presses it, once, to the window with the keyboard focus. (Aimed at
    // a window, xdotool sends each half of a key either through the server's test input or
    // as a sent event, by where the focus is at that moment: when the press closed the window,
    // the release goes as a sent event, the server keeps the key down, and the next press of
    // that key never comes.)
    mark = TextMark(log_);
    RunXdotool(display, "key Escape");
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Titel-Liste$", 20000, alive).empty())
        << "Escape closes the crossword's sheet " << name << "\n" << DescribeWindows(display) << kv::test::ReadFile(log_);
    EXPECT_TRUE(WaitForScreen(display, step(name + "-closed"), [&] { return WindowGone(display, crosswordSheet); }, 20000))
        << "the crossword's sheet " << name << " stays on the screen\n" << DescribeWindows(display);
  };
  openCrosswordSheet(crosswordGrid, "5-crossword-grid", "Buchstabenfelder");
  openCrosswordSheet(crosswordList, "6-crossword-list", "Textzellen");
}

}  // namespace puzzle_walk
