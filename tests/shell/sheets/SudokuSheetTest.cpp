// The property sheet of a sudoku: its layout page edits the cell formats, lines and
// "Lösung anzeigen", its generator page the puzzles; what was applied is one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "editor/TextFormat.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "shell/sheets/DrawSudokuPropertySheet.h"
#include "shell/app/MainWndEditorCommands.h"
#include "document/XmlProject.h"
#include "tables/TableLayoutInfo.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/ShownTextFaults.h"
#include "tests/support/TestPaths.h"

namespace sudoku_sheet_test {

using namespace kv::uitest;

// The cast is unchecked, so `id` must name a combo box. A control that is not on the page comes
// back as null, which the callers test for.
CComboBox* Combo(CDialog& page, UINT id) { return static_cast<CComboBox*>(page.GetDlgItem(int(id))); }

// SetCurSel sends no notification of its own, so CBN_SELCHANGE is sent by hand; without it the
// page would never react to the new choice. A failed ASSERT leaves this helper only, and the
// calling test goes on.
void Choose(CDialog& page, UINT id, int index) {
  CComboBox* list = Combo(page, id);
  ASSERT_NE(list, nullptr);
  list->SetCurSel(index);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
}

// Delivers just the click notification. It does not toggle a check box, so a test sets the state
// with CheckDlgButton first. The control must exist, because its handle is read directly.
void Press(CDialog& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

// An empty string stands for both a missing list and a list with no selection (index -1).
std::string Selected(CDialog& page, UINT id) {
  CComboBox* list = Combo(page, id);
  return list && list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
}

class SudokuSheetTest : public kv::test::EditingViewFixture {
 protected:
  // The base fixture comes first, then the puzzle engine that AddNew and the "Neu" button need. A
  // fatal failure here makes gtest skip the test body.
  void SetUp() override {
    EditingViewFixture::SetUp();
    engine_ = std::make_unique<CSudokuManager>(kv::test::BinDir());
    ASSERT_TRUE(engine_->LoadEngine());
  }
  void TearDown() override {
    // Reverse order of SetUp: the base fixture is torn down while the engine is still there.
    EditingViewFixture::TearDown();
    engine_.reset();
  }
  // A sudoku on the side with `puzzles` generated puzzles, the first one shown.
  CDrawSudoku* AddSudoku(int puzzles) {
    // The centre of this rectangle is (280, 280), the point the double click test aims at; moving
    // the sudoku means moving that point too.
    auto object = std::make_unique<CDrawSudoku>(CRect(100, 100, 460, 460));
    auto list = std::make_unique<CSudokuObject>();
    // Size 9 at level 0. EXPECT is used because ASSERT cannot return from a function that yields a
    // value.
    for (int i = 0; i < puzzles; ++i) EXPECT_TRUE(list->AddNew(9, 0));
    list->SetCurrentIndex(0);
    object->SetSudoku(std::move(list));
    // Taken before the move below empties `object`. The pointer is good for as long as the drawing
    // keeps the sudoku.
    CDrawSudoku* raw = object.get();
    Sheet()->AddObject(std::move(object), true);
    raw->RebuildContent(true);
    // Clearing first leaves just the newest sudoku selected when a test adds several. OnProperties
    // is given no object, so it depends on this selection.
    view_->ClearSelection();
    view_->SelectDrawObj(raw, false);
    return raw;
  }
  std::unique_ptr<CSudokuManager> engine_;
};

// Walks one sudoku through OK, undo and Cancel. The texts are collected while the sheet is open
// and compared after it has closed, and the puzzle count and undo count show what reached the
// drawing.
TEST_F(SudokuSheetTest, ADoubleClickOpensTheSheetAndANewPuzzleIsOneUndoStep) {
  CDrawSudoku* sudoku = AddSudoku(1);
  std::string caption, tabs, sizes;
  std::vector<std::string> faults;
  // Set up before the double click, because a modal sheet holds the test up until something
  // presses one of its buttons.
  WhenModal([&] {
    auto* sheet = dynamic_cast<CDrawSudokuPropertySheet*>(kv::test::ShownModalDialog());
    ASSERT_NE(sheet, nullptr);
    caption = sheet->GetWindowText();
    tabs = sheet->GetLayoutPage().GetWindowText();
    // Each page shows its texts whole, the chosen line kinds among them.
    kv::test::FindShownTextFaults("Layout", sheet, faults);
    ASSERT_TRUE(sheet->SetActivePage(1));
    kv::test::FindShownTextFaults("Generator", sheet, faults);
    CDrawSudokuObjectPage& page = sheet->GetObjectPage();
    tabs += "|" + page.GetWindowText();
    sizes = Selected(page, IDC_SUDOKU_SIZE);
    EXPECT_EQ(Selected(page, IDC_SUDOKU_GAMES), "Sudoku 1");
    EXPECT_EQ(Selected(page, IDC_SUDOKU_LEVEL), "sehr leicht");
    // The list index is the level itself: entry 2 chosen here is expected as `level` 2 in the
    // applied puzzle.
    Choose(page, IDC_SUDOKU_LEVEL, 2);
    // The new puzzle is appended and selected at once, so the list goes from "Sudoku 1" to "Sudoku
    // 2" while the sudoku on the drawing still has one puzzle.
    Press(page, IDC_SUDOKU_NEW);
    EXPECT_EQ(Selected(page, IDC_SUDOKU_GAMES), "Sudoku 2");
    EXPECT_EQ(sudoku->GetSudoku()->GetCount(), 1) << "the sheet edits a working copy";
    sheet->PressButton(PSBTN_OK);
  });
  // Read after AddSudoku, so steps from the setup do not count towards the one expected from OK.
  const unsigned before = undo_.GetUndoCount();
  DoubleClick(Screen(At(280, 280)));
  Pump();
  EXPECT_TRUE(faults.empty()) << kv::test::FaultReport(faults);
  EXPECT_EQ(caption, "Eigenschaften - Sudoku");
  EXPECT_EQ(tabs, "Layout|Generator");
  EXPECT_EQ(sizes, "Sudoku Größe 9 x 9");
  ASSERT_EQ(sudoku->GetSudoku()->GetCount(), 2);
  EXPECT_EQ(sudoku->GetSudoku()->GetCurrentIndex(), 1);
  EXPECT_EQ(sudoku->GetSudoku()->GetCurrent()->level, 2);
  EXPECT_EQ(undo_.GetUndoCount(), before + 1);
  // One undo has to take back both the added puzzle (2 to 1) and the shown index (1 to 0).
  view_->OnEditUndo();
  EXPECT_EQ(sudoku->GetSudoku()->GetCount(), 1);
  EXPECT_EQ(sudoku->GetSudoku()->GetCurrentIndex(), 0);

  // Cancel leaves the sudoku and the steps as they were.
  const unsigned steps = undo_.GetUndoCount();
  WhenModal([&] {
    auto* sheet = dynamic_cast<CDrawSudokuPropertySheet*>(kv::test::ShownModalDialog());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->SetActivePage(1));
    Press(sheet->GetObjectPage(), IDC_SUDOKU_NEW);
    sheet->PressButton(PSBTN_CANCEL);
  });
  // The second way to the sheet: the command works on the selected sudoku instead of a clicked
  // point.
  view_->OnProperties();
  Pump();
  EXPECT_EQ(sudoku->GetSudoku()->GetCount(), 1);
  EXPECT_EQ(undo_.GetUndoCount(), steps);
}

// Two sessions on the same sudoku: the first changes a size and is cancelled, the second changes
// show-solved alone and is applied. The undo count must stay put after the first and rise by one
// after the second.
TEST_F(SudokuSheetTest, TheLayoutPageConvertsSizesAndShowSolvedAloneIsOneStep) {
  CDrawSudoku* sudoku = AddSudoku(1);
  CTextFormat* given = sudoku->GetObjectInfo()->FindTextFormat(CDrawSudoku::kContentFormatId);
  LOGFONT font = *given->GetLogFont();
  // Font heights are kept in drawing units, not points: 19 points go with 67 and 14 with 49, about
  // 3.5 units a point. The minus sign is the LOGFONT way of giving the character height instead of
  // the cell height.
  font.lfHeight = -67;
  given->SetLogFont(font);
  // Cloned after the font change, so the working copy carries -67 as well. The clone is declared
  // before the sheet and so outlives it.
  std::unique_ptr<CDrawObj> clone = sudoku->Clone();
  auto* copy = static_cast<CDrawSudoku*>(clone.get());
  CDrawSudokuPropertySheet sheet(copy, sudoku, view_, IDS_SUDOKU_PROPERTIES);
  const unsigned before = undo_.GetUndoCount();
  WhenModal([&] {
    CDrawSudokuLayoutPage& page = sheet.GetLayoutPage();
    auto* formats = static_cast<CListBox*>(page.GetDlgItem(IDC_SUDOKU_FORMATS));
    ASSERT_EQ(formats->GetCount(), 2);
    EXPECT_EQ(formats->GetText(0), "Sudoku-Matrix Inhalt");
    EXPECT_EQ(formats->GetText(1), "Sudoku-Matrix Lösung");
    // -67 shows as 19, which joins the list between 18 and 20.
    CComboBox* sizes = Combo(page, 1128);
    EXPECT_EQ(page.GetDlgItemText(1128), "19");
    const int at = sizes->FindStringExact(-1, "19");
    // Rules out -1 (not found) and 0 together, so that `at - 1` below is a valid index.
    ASSERT_GT(at, 0);
    EXPECT_EQ(sizes->GetLBText(at - 1), "18");
    EXPECT_EQ(sizes->GetLBText(at + 1), "20");
    // The object choice the layout page shares with other objects is hidden.
    for (UINT id : {IDC_SUDOKU_NUMBER, IDC_SUDOKU_POSITION, IDC_SUDOKU_NUMBER_LABEL, IDC_SUDOKU_POSITION_LABEL,
                    IDC_SUDOKU_OBJECT_GROUP, IDC_SUDOKU_OBJECT_TEXT}) {
      ASSERT_NE(page.GetDlgItem(int(id)), nullptr) << id;
      EXPECT_FALSE(page.GetDlgItem(int(id))->IsWindowVisible()) << id;
    }
    // 14 points: -49.
    Choose(page, 1128, sizes->FindStringExact(-1, "14"));
    // The item data of each list entry points to the format being edited, which is how the page's
    // pending change can be told from the sudoku's own format.
    const auto* edited = static_cast<const CTextFormat*>(formats->GetItemDataPtr(0));
    EXPECT_EQ(edited->GetLogFont()->lfHeight, -49);
    EXPECT_EQ(given->GetLogFont()->lfHeight, -67) << "the page keeps its own formats until applied";
    ASSERT_TRUE(sheet.PressButton(PSBTN_CANCEL));
  });
  // The callback above runs inside this call.
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(undo_.GetUndoCount(), before) << "Cancel records nothing";

  // Only "Lösung anzeigen": one step of the show-solved and the formats.
  std::unique_ptr<CDrawObj> second = sudoku->Clone();
  auto* copy2 = static_cast<CDrawSudoku*>(second.get());
  CDrawSudokuPropertySheet sheet2(copy2, sudoku, view_, IDS_SUDOKU_PROPERTIES);
  WhenModal([&] {
    CDrawSudokuLayoutPage& page = sheet2.GetLayoutPage();
    // CheckDlgButton changes the box silently; the Press after it tells the page.
    page.CheckDlgButton(IDC_SUDOKU_SHOWSOLVED, BST_CHECKED);
    Press(page, IDC_SUDOKU_SHOWSOLVED);
    EXPECT_FALSE(sudoku->IsShowSolved());
    sheet2.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(sheet2.DoModal(), IDOK);
  EXPECT_TRUE(sudoku->IsShowSolved());
  EXPECT_EQ(undo_.GetUndoCount(), before + 1);
  const tSUDOKU* puzzle = sudoku->GetSudoku()->GetCurrent();
  // Solutions are stored row by row, so cell (0, 0) shows solution[0].
  EXPECT_EQ(sudoku->GetContent()->GetCell(0, 0)->GetText(), std::to_string(puzzle->solution[0]));
  view_->OnEditUndo();
  EXPECT_FALSE(sudoku->IsShowSolved());
  // The formats went into the same step, and undoing it must leave the height at -67.
  EXPECT_EQ(sudoku->GetObjectInfo()->FindTextFormat(CDrawSudoku::kContentFormatId)->GetLogFont()->lfHeight, -67);
}

// Deletes from the end, from the middle and down to the last puzzle, checking the working copy
// inside the sheet and the drawing's sudoku after OK.
TEST_F(SudokuSheetTest, DeletingPuzzlesKeepsTheNumbersAndThePreviewFollowsShowSolved) {
  CDrawSudoku* sudoku = AddSudoku(4);
  std::unique_ptr<CDrawObj> clone = sudoku->Clone();
  auto* copy = static_cast<CDrawSudoku*>(clone.get());
  CDrawSudokuPropertySheet sheet(copy, sudoku, view_, IDS_SUDOKU_PROPERTIES);
  WhenModal([&] {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CDrawSudokuObjectPage& page = sheet.GetObjectPage();
    CGridCtrl& grid = page.GetPreview();
    ASSERT_EQ(grid.GetRowCount(), 9);
    ASSERT_EQ(grid.GetColumnCount(), 9);
    const tSUDOKU* first = copy->GetSudoku()->GetAt(0);
    // Cells count row by row: cell 13 is row 1, column 4. A given of 0 means blank and must show
    // as empty text.
    for (int cell = 0; cell < 81; ++cell) {
      const int given = first->GetGivenValue(cell);
      EXPECT_EQ(grid.GetItemText(cell / 9, cell % 9), given ? std::to_string(given) : std::string()) << cell;
    }
    // The last of four: the new last one, numbered 3.
    Choose(page, IDC_SUDOKU_GAMES, 3);
    Press(page, IDC_SUDOKU_DELETE);
    EXPECT_EQ(Selected(page, IDC_SUDOKU_GAMES), "Sudoku 3");
    // The second: the following one shows and keeps its number.
    const tSUDOKU* third = copy->GetSudoku()->GetAt(2);
    // With puzzles 1, 2 and 3 left, index 1 is "Sudoku 2". Deleting it moves the third puzzle from
    // index 2 to index 1, yet it is still called "Sudoku 3" and is the same object as before.
    Choose(page, IDC_SUDOKU_GAMES, 1);
    Press(page, IDC_SUDOKU_DELETE);
    EXPECT_EQ(Selected(page, IDC_SUDOKU_GAMES), "Sudoku 3");
    EXPECT_EQ(copy->GetSudoku()->GetCurrent(), third);
    // The first press leaves one puzzle; the second must do nothing.
    Press(page, IDC_SUDOKU_DELETE);
    Press(page, IDC_SUDOKU_DELETE);
    EXPECT_EQ(copy->GetSudoku()->GetCount(), 1) << "the only puzzle stays";
    // "Lösung anzeigen" on the layout page: the preview shows every number next time.
    ASSERT_TRUE(sheet.SetActivePage(0));
    sheet.GetLayoutPage().CheckDlgButton(IDC_SUDOKU_SHOWSOLVED, BST_CHECKED);
    Press(sheet.GetLayoutPage(), IDC_SUDOKU_SHOWSOLVED);
    ASSERT_TRUE(sheet.SetActivePage(1));
    for (int cell = 0; cell < 81; ++cell) EXPECT_FALSE(grid.GetItemText(cell / 9, cell % 9).empty()) << cell;
    sheet.PressButton(PSBTN_OK);
  });
  const unsigned before = undo_.GetUndoCount();
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Several deletions and the show-solved change together make a single step, since all of them
  // are applied by one OK.
  EXPECT_EQ(undo_.GetUndoCount(), before + 1);
  EXPECT_EQ(sudoku->GetSudoku()->GetCount(), 1);
  EXPECT_TRUE(sudoku->IsShowSolved());
}

// The cursor shapes the program gives any window while it is watched.
class CursorWatch : public QObject {
 public:
  // A filter on the application sees the events of every widget, so the test need not know which
  // one gets the cursor. The destructor removes it, which limits the watch to one scope.
  CursorWatch() { QApplication::instance()->installEventFilter(this); }
  ~CursorWatch() override { QApplication::instance()->removeEventFilter(this); }
  std::vector<Qt::CursorShape> shapes;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt sends this event once the cursor has changed, so cursor() already gives the new shape.
    // Objects that are not widgets fail the cast and are passed over.
    if (event->type() == QEvent::CursorChange)
      if (auto* widget = qobject_cast<QWidget*>(watched)) shapes.push_back(widget->cursor().shape());
    // False lets the event go on to its receiver; the watch just listens.
    return false;
  }
};

// Whether the cell's picture in `shot` holds dark ink (a digit).
bool HasInk(const Picture& shot, const CRect& cell) {
  // The margin of 2 pixels keeps the grid lines out. A pixel is dark when its channels sum to less
  // than 288: a grey of 96 each is not ink, a grey of 95 each is.
  for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
    for (int x = cell.left + 2; x < cell.right - 2; ++x)
      if (const COLORREF at = shot.At(x, y); GetRValue(at) + GetGValue(at) + GetBValue(at) < 3 * 96) return true;
  return false;
}

// The generator page shows its grid with the digits of the puzzle shown, and "Neu" shows
// the wait cursor while the engine works, then the arrow again.
TEST_F(SudokuSheetTest, TheGeneratorPageShowsThePuzzlesDigitsAndNewShowsTheWaitCursor) {
  CDrawSudoku* sudoku = AddSudoku(1);
  std::unique_ptr<CDrawObj> clone = sudoku->Clone();
  auto* copy = static_cast<CDrawSudoku*>(clone.get());
  CDrawSudokuPropertySheet sheet(copy, sudoku, view_, IDS_SUDOKU_PROPERTIES);
  std::vector<Qt::CursorShape> shapes;
  // The checks sit in their own lambda because a failed ASSERT returns from the innermost
  // function. The caller can then still press Cancel, and the modal sheet does not stay open.
  const auto check = [&] {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CDrawSudokuObjectPage& page = sheet.GetObjectPage();
    CGridCtrl& grid = page.GetPreview();
    CWnd* shown = page.GetDlgItem(IDC_SUDOKU_PREVIEW);
    ASSERT_NE(shown, nullptr) << "the page has no grid";
    ASSERT_EQ(shown, &grid);
    EXPECT_TRUE(grid.IsWindowVisible());
    const Picture shot = Grab(&grid);
    const tSUDOKU* puzzle = copy->GetSudoku()->GetCurrent();
    for (int cell = 0; cell < 81; ++cell) {
      const CRect rect = grid.GetCellRect(cell / 9, cell % 9);
      // Compared both ways: a given must leave ink in its cell, and a blank must leave none.
      EXPECT_EQ(HasInk(shot, rect), puzzle->GetGivenValue(cell) != 0) << cell;
      // Every cell is one of the puzzle's, on white: none is a grey header.
      EXPECT_EQ(shot.At(rect.left + 2, rect.top + 2), RGB(255, 255, 255)) << cell;
    }
    CWnd* button = page.GetDlgItem(IDC_SUDOKU_NEW);
    CRect rect;
    button->GetClientRect(&rect);
    // The mouse goes over the button before the watch starts, so cursor changes caused by entering
    // it are not recorded.
    kv::uitest::MouseMove(kv::uitest::ToScreen(button, rect.CenterPoint()));
    CursorWatch watch;
    kv::uitest::Click(button, rect.CenterPoint());
    // Copied out because the watch ends with this lambda, while the shapes are judged after the
    // sheet has closed.
    shapes = watch.shapes;
    EXPECT_EQ(Selected(page, IDC_SUDOKU_GAMES), "Sudoku 2");
  };
  WhenModal([&] {
    check();
    sheet.PressButton(PSBTN_CANCEL);
  });
  sheet.DoModal();
  EXPECT_NE(std::find(shapes.begin(), shapes.end(), Qt::WaitCursor), shapes.end()) << "no wait cursor";
  // back() needs at least one element, so an empty list ends the test here.
  ASSERT_FALSE(shapes.empty());
  EXPECT_NE(shapes.back(), Qt::WaitCursor) << "the wait cursor stays";
}

// The layout page frames the font's face, size, colour and alignments as "Eigenschaften"
// and bold, italic and underline as "Stil".
TEST_F(SudokuSheetTest, TheLayoutPageGroupsTheTextsPropertiesAndStyle) {
  CDrawSudoku* sudoku = AddSudoku(1);
  std::unique_ptr<CDrawObj> clone = sudoku->Clone();
  CDrawSudokuPropertySheet sheet(static_cast<CDrawSudoku*>(clone.get()), sudoku, view_, IDS_SUDOKU_PROPERTIES);
  const auto check = [&] {
    CDrawSudokuLayoutPage& page = sheet.GetLayoutPage();
    // Window rectangles are in screen coordinates, so frames and controls can be compared
    // directly.
    const auto rectOf = [](CWnd* wnd) {
      CRect rect;
      wnd->GetWindowRect(&rect);
      return rect;
    };
    // Finds a frame by its caption among the page's children. The button kind is a value in the
    // low style bits, not a flag, hence the mask before the comparison. No match gives an empty
    // rectangle, which the caller reports.
    const auto group = [&](const std::string& text) {
      for (CWnd* child = page.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (dynamic_cast<CButton*>(child) && (child->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX &&
            child->GetWindowText() == text && child->IsWindowVisible())
          return rectOf(child);
      return CRect();
    };
    const struct {
      const char* group;
      std::vector<UINT> members;
    } groups[] = {{"Eigenschaften", {1126, 1128, IDC_SUDOKU_TEXT_COLOR, IDC_SUDOKU_HALIGN, IDC_SUDOKU_VALIGN}},
                  {"Stil", {1024, 1131, 1132}}};
    for (const auto& g : groups) {
      const CRect frame = group(g.group);
      EXPECT_FALSE(frame.IsRectEmpty()) << "no group \"" << g.group << "\"";
      for (UINT id : g.members) {
        CRect both;
        // The intersection equals the control's rectangle only if the control lies wholly inside
        // the frame. With a frame from 0 to 100, a control from 90 to 120 is cut to 90 to 100 and
        // fails.
        both.IntersectRect(frame, rectOf(page.GetDlgItem(int(id))));
        EXPECT_EQ(both, rectOf(page.GetDlgItem(int(id)))) << g.group << " " << id;
      }
    }
    std::vector<std::string> faults;
    kv::test::FindShownTextFaults("Layout", &sheet, faults);
    EXPECT_TRUE(faults.empty()) << kv::test::FaultReport(faults);
  };
  WhenModal([&] {
    check();
    sheet.PressButton(PSBTN_CANCEL);
  });
  sheet.DoModal();
}

// A 9 × 9 solution holds 1 to 9 once in every row, column and box, and the givens are
// cells of it.
bool IsValidSudoku(const tSUDOKU& puzzle) {
  // Checked first, because the loops below index all 81 cells.
  if (puzzle.cellCount != 81 || puzzle.solution.size() != 81u) return false;
  for (int unit = 0; unit < 9; ++unit) {
    unsigned rows = 0, columns = 0, boxes = 0;
    for (int i = 0; i < 9; ++i) {
      // Each digit sets its own bit, so 1 to 9 once each give bits 1 to 9, which is 0x3FE. Nine
      // cells with a digit twice must lack another: two 5s and no 7 give 0x37E.
      rows |= 1u << puzzle.solution[size_t(unit * 9 + i)];
      columns |= 1u << puzzle.solution[size_t(i * 9 + unit)];
      // The first part picks the row and the second the column within box `unit`. For unit 4 and i
      // 5 that is row 3 + 1 and column 3 + 2, index 41.
      boxes |= 1u << puzzle.solution[size_t((unit / 3 * 3 + i / 3) * 9 + unit % 3 * 3 + i % 3)];
    }
    if (rows != 0x3FEu || columns != 0x3FEu || boxes != 0x3FEu) return false;
  }
  // Without givens there is nothing to compare. A given of 0 is a blank and matches any solution.
  for (int i = 0; puzzle.givens && i < 81; ++i)
    if ((*puzzle.givens)[size_t(i)] && (*puzzle.givens)[size_t(i)] != puzzle.solution[size_t(i)]) return false;
  return true;
}

// "Neue Sudokus": every sudoku of every side gets a new valid puzzle of its size and
// level, which becomes the one shown; other objects stay as they were.
TEST_F(SudokuSheetTest, NewSudokusGiveEverySudokuANewValidPuzzle) {
  CDrawSudoku* first = AddSudoku(1);
  CDrawSudoku* second = AddSudoku(2);
  AddShape(CRect(10, 10, 50, 50));
  // A copy by value, because the current puzzle is about to be replaced by another.
  const tSUDOKU before = *first->GetSudoku()->GetCurrent();
  auto* project = dynamic_cast<CXmlProject*>(app_.GetCurrentProject());
  ASSERT_NE(project, nullptr);
  // Cleared after the setup, so the flag at the end can come only from RenewSudokus.
  project->SetModified(false);
  // The result counts the sudokus renewed, not their puzzles, and leaves the plain shape out.
  EXPECT_EQ(kv::shell::RenewSudokus(*project, nullptr), 2);
  EXPECT_EQ(first->GetSudoku()->GetCount(), 2);
  EXPECT_EQ(second->GetSudoku()->GetCount(), 3);
  for (CDrawSudoku* sudoku : {first, second}) {
    const tSUDOKU* shown = sudoku->GetSudoku()->GetCurrent();
    ASSERT_NE(shown, nullptr);
    // The new puzzle is appended, so the one shown must be the last in the list.
    EXPECT_EQ(shown, sudoku->GetSudoku()->GetAt(sudoku->GetSudoku()->GetCount() - 1));
    EXPECT_TRUE(IsValidSudoku(*shown));
    EXPECT_EQ(shown->GetSize(), 9);
  }
  EXPECT_NE(*first->GetSudoku()->GetCurrent(), before);
  EXPECT_TRUE(project->IsModified());
}

}  // namespace sudoku_sheet_test
