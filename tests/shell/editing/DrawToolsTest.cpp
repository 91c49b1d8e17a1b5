// The creating, colour, scroll and zoom tools of the editing view, driven by Qt mouse and
// key events, and the view's tool commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "albums/OutlineItems.h"
#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "calendar/HolidayManager.h"
#include "media/DrawPlayList.h"
#include "media/PlayListObject.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Resources.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "shell/editing/CreateTools.h"
#include "platform/ui/PropertySheet.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/PaintTools.h"
#include "shell/editing/PolyToolMsgDlg.h"
#include "shell/properties/SheetCounterPropertiesDlg.h"
#include "shell/settings/SetupPropSheet.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "document/XmlSheetDrawPrint.h"
#include "shell/app/ProgramSideServices.h"
#include "tables/CreateTableDialog.h"
#include "tables/DrawFolderList.h"
#include "tables/DrawTable.h"
#include "tables/DrawTablePropertiesDlg.h"
#include "tests/support/TestPaths.h"

namespace {

// Cancels the properties dialog the next created calendar object opens.
void CancelNextDialog() {
  // Arm this before the drag or click that opens the dialog: that call returns only once the
  // dialog has ended, so nothing after it could answer.
  kv::uitest::WhenModal([] {
    kv::uitest::WaitFor([] { return dynamic_cast<CDialog*>(CWnd::GetActiveWindow()) != nullptr; }, 3000);
    // The cast is made again because the wait may run out; then nothing is ended and nothing is
    // reported here, so the test's own checks have to notice.
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow())) dialog->EndDialog(IDCANCEL);
  });
}

// The view, the undo stack and the side come from the fixture, while the current tool is set
// through static functions of CDrawTool. A test therefore picks its tool itself before the first
// mouse event instead of relying on what was current.
class DrawToolsTest : public kv::test::EditingViewFixture {
 protected:
  void Use(int tool) { CDrawTool::SetCurrentToolId(tool); }
  int ObjectCount() const { return int(Sheet()->GetObjectList().size()); }
  // New objects go to the end of the list, so the last index is the newest: with three objects it
  // asks for 2. On an empty side it would ask for -1, so know that something was created before
  // using the result.
  CDrawObj* LastObject() const { return Sheet()->GetObjectAt(ObjectCount() - 1); }
  // After a creation: `selected` alone is selected, the select tool is current and the
  // creation is one closed undo step, whose undo leaves an empty side.
  void ExpectTheOnlyStepThatOneUndoTakesBack(CDrawObj* selected) {
    // The selection is compared before the undo, which empties it. `selected` need not be the
    // created object itself: a crossword passes its inner grid, which is selected in its place.
    EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{selected}));
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
    EXPECT_FALSE(undo_.IsGroupOpen());
    // This holds only in a test that has created nothing else, since both the single step and the
    // empty side after the undo count everything done so far.
    EXPECT_EQ(undo_.GetUndoCount(), 1u);
    view_->OnEditUndo();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_TRUE(view_->GetSelection().empty());
  }
  // The sheet a puzzle tool opens on its new puzzle, closed with Cancel (or `button`); its
  // caption.
  void CancelSheetWhenShown(std::string& caption, int button = PSBTN_CANCEL) {
    // The callback runs later, inside the drag. `button` is copied because the parameter is gone
    // by then; `caption` is a reference, so the caller's string must live until the drag has
    // returned.
    kv::uitest::WhenModal([&caption, button] {
      auto* sheet = dynamic_cast<CPropertySheet*>(kv::test::ShownModalDialog());
      // With no property sheet shown, `caption` keeps its old value, so a caller that compares it
      // afterwards sees the failure there.
      if (!sheet) return;
      caption = sheet->GetWindowText();
      sheet->PressButton(button);
    });
  }
  // The cast is unchecked and relies on this tool id being registered with a CPaintBucketTool. The
  // tool object is shared, so a colour set through it stays for the clicks that follow.
  CPaintBucketTool* Bucket() { return static_cast<CPaintBucketTool*>(CDrawTool::FindTool(CDrawTool::kPaintBucketTool)); }
};

// A traced outline at page (300, 300), one unit per pixel: a box from 2 to 22 whose line
// is 2 units wide, on a white margin (the background).
std::unique_ptr<CDrawOutline> BoxOutline() {
  auto item = std::make_unique<COutlineKVObj>();
  item->SetPersistent(false);
  item->SetUrl("\\ausmalen\\box.bmp");
  auto picture = kv::test::PaintedPicture(24, 24, [](int x, int y) {
    const bool inBox = x >= 2 && y >= 2 && x < 22 && y < 22;
    // The bounds are half open: the box covers pixels 2 to 21, and its line pixels 2, 3, 20 and 21
    // on each axis. Pixels 4 to 19 are the inner area. Tests that click on the line or inside
    // depend on these numbers.
    const bool line = inBox && (x < 4 || y < 4 || x >= 20 || y >= 20);
    return line ? RGB(0, 0, 0) : RGB(255, 255, 255);
  });
  item->SetImage(picture->Scale(CSize(24, 24), 1, 0));
  // The frame is 24 units wide and high like the picture, which is what makes a page point minus
  // 300 the pixel below it. Change the picture size and this frame has to follow.
  auto outline = std::make_unique<CDrawOutline>(CRect(300, 300, 324, 324), std::move(item));
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns one.
  EXPECT_TRUE(outline->PrepareContent());
  return outline;
}

}  // namespace

// ---- creating tools

TEST_F(DrawToolsTest, AClickLeavesAZeroSizeSelectedShapeAndTheSelectToolCurrent) {
  Use(CDrawTool::kRectTool);
  Click(At(200, 150));
  ASSERT_EQ(ObjectCount(), 1);
  auto* shape = dynamic_cast<CDrawRect*>(LastObject());
  ASSERT_NE(shape, nullptr);
  // Lines, ellipses and rounded rectangles are CDrawRect objects too, so the cast above does not
  // tell which shape the tool made; only the kind does.
  EXPECT_FALSE(shape->IsLine() || shape->IsEllipse() || shape->IsRoundRect());
  // Left equals right and top equals bottom: a click without movement is not widened to some least
  // size.
  EXPECT_EQ(shape->GetRect(), CRect(200, 150, 200, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{shape}));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
}

TEST_F(DrawToolsTest, AnUpLeftDragGivesANormalisedFrameThatOneUndoRemoves) {
  Use(CDrawTool::kEllipseTool);
  Drag(At(300, 300), At(200, 220));
  ASSERT_EQ(ObjectCount(), 1);
  auto* shape = dynamic_cast<CDrawRect*>(LastObject());
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->IsEllipse());
  // The drag runs from (300, 300) to (200, 220), so the end point supplies left and top and the
  // start point right and bottom. An unsorted frame would have a negative width of -100.
  EXPECT_EQ(shape->GetRect(), CRect(200, 220, 300, 300));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_TRUE(view_->GetSelection().empty());

  // Texts and page numbers come the same way; each opens its properties at button-up.
  const auto cancelProperties = [] {
    // Each call answers one dialog, which is why it is repeated before every drag that opens one.
    kv::uitest::WhenModal([] {
      CDialog* dialog = kv::test::ShownModalDialog();
      // A failed ASSERT inside a lambda leaves only the lambda; the test itself goes on to its
      // next check.
      ASSERT_NE(dialog, nullptr);
      dialog->EndDialog(IDCANCEL);
    });
  };
  Use(CDrawTool::kTextTool);
  cancelProperties();
  Drag(At(400, 200), At(100, 100));
  ASSERT_NE(dynamic_cast<CDrawText*>(LastObject()), nullptr);
  // The text stays although its properties were cancelled, unlike a page number, which goes again
  // on Cancel. That is why the page number further down is answered with OK.
  EXPECT_EQ(LastObject()->GetRect(), CRect(100, 100, 400, 200));
  Use(CDrawTool::kRoundTextTool);
  cancelProperties();
  Drag(At(500, 300), At(300, 100));
  auto* round = dynamic_cast<CDrawRoundText*>(LastObject());
  ASSERT_NE(round, nullptr);
  std::string text;
  round->GetPlainText(text);
  EXPECT_EQ(text, "Hier bitte Text eingeben");
  Use(CDrawTool::kSheetCounterTool);
  kv::uitest::WhenModal([] {
    CDialog* dialog = kv::test::ShownModalDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->EndDialog(IDOK);
  });
  Drag(At(600, 460), At(400, 400));
  ASSERT_EQ(ObjectCount(), 3);
  ASSERT_NE(dynamic_cast<CDrawSheetCounter*>(LastObject()), nullptr);
  EXPECT_EQ(LastObject()->GetRect(), CRect(400, 400, 600, 460));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  // Three steps for text, round text and page number. The ellipse was undone before them and the
  // next creation took the place of its step.
  EXPECT_EQ(undo_.GetUndoCount(), 3u);
}

// "Abbrechen" in the properties a new page number opens takes it away again, drawn with a
// drag or a click, without a step to undo or redo; cancelled on a page number that was
// there before, they leave it as it was, with what the dialog changed live put back.
TEST_F(DrawToolsTest, CancelledPropertiesTakeANewPageNumberAwayAndKeepAnOldOneAsItWas) {
  const auto answerProperties = [](int answer, std::function<void(CDrawSheetCounter&)> edit = {}) {
    // `answer` and `edit` are captured by value because the callback runs after this lambda has
    // returned, when its parameters no longer exist.
    kv::uitest::WhenModal([answer, edit] {
      auto* dialog = dynamic_cast<CSheetCounterPropertiesDlg*>(kv::test::ShownModalDialog());
      ASSERT_NE(dialog, nullptr) << "no \"Seitenzahlen-Eigenschaften\"";
      // The edit takes object 0 and uses the cast unchecked, so it may be passed only while the
      // page number is the first object on the side. It changes the object behind the open dialog,
      // as a live preview would.
      if (edit) edit(*dynamic_cast<CDrawSheetCounter*>(CTemplatesView::GetCurrentSheet()->GetObjectAt(0)));
      dialog->EndDialog(answer);
    });
  };
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "click" : "drag");
    Use(CDrawTool::kSheetCounterTool);
    answerProperties(IDCANCEL);
    if (click)
      Click(At(300, 300));
    else
      Drag(At(600, 460), At(400, 400));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_FALSE(undo_.CanUndo());
    // A removal done by an ordinary undo would leave a step to redo, which could bring the
    // cancelled page number back. Both directions are checked for that reason.
    EXPECT_FALSE(undo_.CanRedo());
    EXPECT_FALSE(undo_.IsGroupOpen());
    EXPECT_TRUE(view_->GetSelection().empty());
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  }

  Use(CDrawTool::kSheetCounterTool);
  answerProperties(IDOK);
  Drag(At(600, 460), At(400, 400));
  ASSERT_EQ(ObjectCount(), 1);
  auto* number = dynamic_cast<CDrawSheetCounter*>(LastObject());
  ASSERT_NE(number, nullptr);
  ASSERT_EQ(undo_.GetUndoCount(), 1u);
  const int format = number->GetFormatType();
  // The edit switches to a format that differs from the present one, 0 to 1 and anything else to
  // 0, so the comparison below cannot pass because nothing was changed.
  answerProperties(IDCANCEL, [format](CDrawSheetCounter& shown) { shown.SetFormatType(format == 0 ? 1 : 0); });
  // No selecting is needed here, because the page number is still selected from its creation.
  view_->OnObjectProperties();
  ASSERT_EQ(ObjectCount(), 1);
  // The same pointer as before: Cancel puts the old state back into the existing object and does
  // not replace it with a copy.
  EXPECT_EQ(LastObject(), number);
  EXPECT_EQ(number->GetFormatType(), format);
  EXPECT_EQ(number->GetRect(), CRect(400, 400, 600, 460));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{number}));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  EXPECT_FALSE(undo_.CanRedo());
}

// A new page number or crossword whose properties are cancelled goes again and leaves an
// unchanged project unchanged: nothing to save, no step to undo. Kept with OK, the project
// has changed.
TEST_F(DrawToolsTest, ANewObjectWhosePropertiesAreCancelledLeavesTheProjectUnchanged) {
  auto* project = dynamic_cast<CXmlProject*>(app_.GetCurrentProject());
  ASSERT_NE(project, nullptr);
  std::string caption;
  for (const int tool : {CDrawTool::kSheetCounterTool, CDrawTool::kCrosswordsTool}) {
    SCOPED_TRACE(tool);
    // Cleared in each pass, so that a modified flag found afterwards can come only from this
    // pass's drag.
    project->SetModified(false);
    Use(tool);
    // The crossword opens a property sheet, closed through its button, while the page number opens
    // a plain dialog, ended directly. Each needs its own helper.
    if (tool == CDrawTool::kCrosswordsTool)
      CancelSheetWhenShown(caption);
    else
      CancelNextDialog();
    Drag(At(100, 100), At(430, 430));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_FALSE(project->IsModified());
    EXPECT_FALSE(undo_.CanUndo());
    EXPECT_FALSE(undo_.CanRedo());
    EXPECT_TRUE(view_->GetSelection().empty());
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  }
  // Only the crossword pass writes the caption, so this also proves that its sheet was shown and
  // that the crossword did not just fail to appear.
  EXPECT_EQ(caption, "Titel-Liste");
  Use(CDrawTool::kSheetCounterTool);
  kv::uitest::WhenModal([] {
    if (auto* dialog = dynamic_cast<CSheetCounterPropertiesDlg*>(kv::test::ShownModalDialog())) dialog->EndDialog(IDOK);
  });
  Drag(At(100, 100), At(430, 160));
  EXPECT_EQ(ObjectCount(), 1);
  // The last pass above left the flag false, so it was this creation, kept with OK, that set it.
  EXPECT_TRUE(project->IsModified());
}

TEST_F(DrawToolsTest, TheSudokuToolMakesAFittedPuzzleInTheDraggedFrameThatOneUndoRemoves) {
  CSudokuManager engine(kv::test::BinDir());
  // The engine is loaded from the folder of the binaries before the tool is used. It is not handed
  // to the tool, so keep it as a local that lives through the whole test.
  ASSERT_TRUE(engine.LoadEngine());
  Use(CDrawTool::kSudokuTool);
  std::string sheetCaption;
  CancelSheetWhenShown(sheetCaption);
  // The new sudoku starts one unit wide and high; its top-left corner follows the mouse.
  Drag(At(500, 460), At(50, 10));
  EXPECT_EQ(sheetCaption, "Eigenschaften - Sudoku") << "its properties open on the new puzzle";
  ASSERT_EQ(ObjectCount(), 1);
  auto* sudoku = dynamic_cast<CDrawSudoku*>(LastObject());
  ASSERT_NE(sudoku, nullptr);
  // It starts as (500, 460, 501, 461) and only the top-left corner moves, to (50, 10). Right and
  // bottom keep the extra unit, which gives 451 units on each side and not 450.
  EXPECT_EQ(sudoku->GetRect(), CRect(50, 10, 501, 461));
  ASSERT_NE(sudoku->GetSudoku(), nullptr);
  ASSERT_EQ(sudoku->GetSudoku()->GetCount(), 1);
  int rows = 0, columns = 0;
  sudoku->GetRowCount(rows);
  sudoku->GetColumnCount(columns);
  EXPECT_EQ(rows, 9);
  EXPECT_EQ(columns, 9);
  const tSUDOKU* puzzle = sudoku->GetSudoku()->GetCurrent();
  // Nine cells a row make index 8 * 9 + 8 = 80 for row 8, column 8, the last of the 81 digits. A
  // mix-up in the order or an incomplete filling shows in this cell first.
  EXPECT_EQ(sudoku->GetContent()->GetCell(8, 8)->GetText(), std::to_string(puzzle->solution[80]));
  // Fonts fitted to cells of 50 units: smaller than the 67 units a new sudoku starts with.
  const int height = sudoku->GetObjectInfo()->FindTextFormat(CDrawSudoku::kContentFormatId)->GetLogFont()->lfHeight;
  // A negative lfHeight gives the character height, so a greater value means a smaller font: -40
  // would be smaller than -67. The check against 0 keeps an unset or positive height from passing.
  EXPECT_GT(height, -67);
  EXPECT_LT(height, 0);
  // Last in the test, since it takes the puzzle off the side; do not use the pointers to its parts
  // after this call.
  ExpectTheOnlyStepThatOneUndoTakesBack(sudoku);
}

TEST_F(DrawToolsTest, TheCrosswordToolMakesAOneWordCrosswordWithItsGridSelectedThatOneUndoRemoves) {
  Use(CDrawTool::kCrosswordsTool);
  std::string sheetCaption;
  // Closed with OK, because a new crossword whose sheet is cancelled is taken away again and would
  // leave nothing to examine.
  CancelSheetWhenShown(sheetCaption, PSBTN_OK);
  Drag(At(100, 100), At(430, 430));
  EXPECT_EQ(sheetCaption, "Titel-Liste") << "its properties open on the new crossword";
  ASSERT_EQ(ObjectCount(), 1);
  auto* crosswords = dynamic_cast<CDrawCrosswords*>(LastObject());
  ASSERT_NE(crosswords, nullptr);
  // Handle 1 of the zero-size frame went to the mouse; the frame is kept the right way
  // round and the tables lie in it.
  EXPECT_EQ(crosswords->GetRect(), CRect(100, 100, 430, 430));
  CCrosswordsObject* generator = crosswords->GetGenerator();
  ASSERT_NE(generator, nullptr);
  // The tool starts the crossword with one placeholder question and answer, so that a table can be
  // generated at once and is there to be selected.
  ASSERT_EQ(generator->GetWordCount(), 1);
  EXPECT_EQ(generator->GetItemAt(0)->GetHint(), "Antwort");
  EXPECT_EQ(generator->GetItemAt(0)->GetDefinition(), "Frage");
  EXPECT_EQ(generator->GetTableCount(), 1);
  EXPECT_EQ(generator->GetCurrentTableIndex(), 0);
  CDrawCrosswordsTable* grid = crosswords->GetHintsTable();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(crosswords->GetDefsTable(), nullptr);
  EXPECT_EQ(grid->GetContent()->GetRowCount(), 11);
  EXPECT_EQ(grid->GetContent()->GetColumnCount(), 11);
  // The grid of square cells and the question list below it both lie in the frame.
  int side = 0;
  // The cell side is read and not fixed, because it depends on the layout. The frame is 330 units
  // wide, so 11 columns allow at most 30 each, and the list below needs some of the height too.
  grid->GetColumnWidth(0, side);
  EXPECT_GT(side, 0);
  EXPECT_EQ(grid->GetRect(), CRect(100, 100, 100 + 11 * side, 100 + 11 * side));
  const CRect list = crosswords->GetDefsTable()->GetRect();
  // One unit lies between the two parts. With a side of 20, for instance, the grid would end at
  // 100 + 11 * 20 = 320 and the list begin at 321.
  EXPECT_EQ(list.top, grid->GetRect().bottom + 1);
  EXPECT_LE(list.bottom, 430);
  EXPECT_LE(list.right, 430);
  // The grid is what is selected, though the undo removes the whole crossword: grid and list
  // belong to a single object on the side.
  ExpectTheOnlyStepThatOneUndoTakesBack(grid);
}

// A track list and a folder list drawn on a dark page (as the CD cover templates' own)
// get white text, which reads there; on a light page they keep their black.
TEST_F(DrawToolsTest, ListsDrawnOnADarkPageGetTextThatReadsThere) {
  struct Case {
    COLORREF page;
    // Two fields, because the lists mark their untouched state differently: the track list holds
    // black as 0, the folder list the value for no colour.
    COLORREF trackText, folderText;
  };
  const Case cases[] = {
      {RGB(20, 20, 30), RGB(255, 255, 255), RGB(255, 255, 255)},
      {RGB(255, 255, 255), 0, CTableBackground::kNoColor},
  };
  // The lists of the first pass stay on the side, so the second pass draws over them. LastObject
  // still finds the new one, and if none were created the cast would fail on the other kind of
  // list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // The page colour has to be set before the drag, since the lists choose their text colour when
    // they are created.
    Sheet()->SetBackgroundColor(c.page);
    view_->OnToolPlayList();
    // Armed after the tool is picked, because it is the drag that opens the dialog.
    CancelNextDialog();
    Drag(At(100, 100), At(500, 300));
    auto* tracks = dynamic_cast<CDrawPlayList*>(LastObject());
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(tracks->GetPlayList(), nullptr);
    EXPECT_EQ(tracks->GetPlayList()->GetTextColor(), c.trackText);
    // The colour has to arrive in two places, the list's own setting and the format of its cells,
    // where the fill colour is the one that carries the text colour.
    EXPECT_EQ(tracks->GetObjectInfo()->GetCellInfo(0, 0)->GetFillColor(), c.trackText);
    view_->OnToolFolderList();
    CancelNextDialog();
    Drag(At(100, 400), At(500, 600));
    auto* folders = dynamic_cast<CDrawFolderList*>(LastObject());
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->GetColor(), c.folderText);
    EXPECT_EQ(folders->GetObjectInfo()->GetCellInfo(0, 0)->GetFillColor(), c.folderText);
  }
}

TEST_F(DrawToolsTest, AClickWithAPuzzleToolLeavesTheSmallestPuzzleSelectedInOneUndoStep) {
  CSudokuManager engine(kv::test::BinDir());
  ASSERT_TRUE(engine.LoadEngine());
  Use(CDrawTool::kSudokuTool);
  std::string sheetCaption;
  CancelSheetWhenShown(sheetCaption);
  Click(At(200, 150));
  auto* sudoku = dynamic_cast<CDrawSudoku*>(LastObject());
  ASSERT_NE(sudoku, nullptr);
  // Without a drag the sudoku keeps the single unit it starts with, 200 to 201 and 150 to 151,
  // whereas the crossword below keeps a frame of no size.
  EXPECT_EQ(sudoku->GetRect(), CRect(200, 150, 201, 151));
  ASSERT_NE(sudoku->GetSudoku(), nullptr);
  EXPECT_EQ(sudoku->GetSudoku()->GetCount(), 1);
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{sudoku}));

  Use(CDrawTool::kCrosswordsTool);
  CancelSheetWhenShown(sheetCaption, PSBTN_OK);
  Click(At(300, 150));
  ASSERT_EQ(ObjectCount(), 2);
  auto* crosswords = dynamic_cast<CDrawCrosswords*>(LastObject());
  ASSERT_NE(crosswords, nullptr);
  EXPECT_EQ(crosswords->GetRect(), CRect(300, 150, 300, 150));
  ASSERT_NE(crosswords->GetHintsTable(), nullptr);
  // Even in a frame of no size the tables are created and the grid is selected, so the selection
  // does not depend on there being room.
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{crosswords->GetHintsTable()}));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  EXPECT_FALSE(undo_.IsGroupOpen());
  EXPECT_EQ(undo_.GetUndoCount(), 2u);
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 1);
  // One undo takes back the crossword alone; the older sudoku is still the same object.
  EXPECT_EQ(LastObject(), sudoku);
}

TEST_F(DrawToolsTest, TheCalendarToolsCreateWhereTheDragStartsAlsoOnAnotherObject) {
  CHolidayManager holidays;
  // Country and year are set beforehand so that the calendar tools become current at once. With no
  // year chosen they would first open the settings and wait for an answer.
  holidays.SetCurrentCountry(1, false);
  holidays.SetCurrentYear(2026, false);
  Use(CDrawTool::kRectTool);
  Drag(At(400, 400), At(100, 100));
  CDrawObj* below = LastObject();
  // An ASSERT, because the drags below must start inside this frame to mean anything: (350, 250)
  // lies within 100 to 400 on both axes.
  ASSERT_EQ(below->GetRect(), CRect(100, 100, 400, 400));
  // A drag that starts on the rectangle makes a year there and leaves the rectangle.
  view_->OnToolYear();
  CancelNextDialog();
  Drag(At(350, 250), At(150, 150));
  ASSERT_EQ(ObjectCount(), 2);
  auto* year = dynamic_cast<CDrawYear*>(LastObject());
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->GetRect(), CRect(150, 150, 350, 250));
  // Had the drag been taken as a move of the object under the mouse, this frame would have shifted
  // by (-200, -100).
  EXPECT_EQ(below->GetRect(), CRect(100, 100, 400, 400));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{year}));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  EXPECT_FALSE(undo_.IsGroupOpen());
  // A plain click on it as well.
  view_->OnToolYear();
  CancelNextDialog();
  Click(At(300, 300));
  ASSERT_EQ(ObjectCount(), 3);
  ASSERT_NE(dynamic_cast<CDrawYear*>(LastObject()), nullptr);
  EXPECT_EQ(below->GetRect(), CRect(100, 100, 400, 400));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{LastObject()}));
  EXPECT_FALSE(undo_.IsGroupOpen());
  // A month calendar of the present month, laid out in the dragged frame; one undo each.
  view_->OnToolMonth();
  CancelNextDialog();
  Drag(At(380, 380), At(120, 120));
  ASSERT_EQ(ObjectCount(), 4);
  auto* month = dynamic_cast<CDrawMonth*>(LastObject());
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->GetRect(), CRect(120, 120, 380, 380));
  ASSERT_NE(month->GetMonthObject(), nullptr);
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), COleDateTime::GetCurrentTime().GetMonth());
  // Even 28 days need four weeks of seven, so fewer rows could not hold a month. The exact number
  // depends on the month in which the test runs, so only the lower bound is checked.
  EXPECT_GE(month->GetContent()->GetRowCount(), 4);
  EXPECT_EQ(below->GetRect(), CRect(100, 100, 400, 400));
  // One step each for the rectangle, the two years and the month.
  EXPECT_EQ(undo_.GetUndoCount(), 4u);
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 3);
  view_->OnEditRedo();
  EXPECT_EQ(ObjectCount(), 4);
}

TEST_F(DrawToolsTest, TheCalendarToolsAskForACalendarChoiceFirst) {
  CHolidayManager holidays;
  // A year of -1 counts as no choice made and is what makes the tool ask. The test before it
  // avoids this by setting 2026.
  holidays.SetCurrentYear(-1, false);
  kv::MessageRecorder messages;
  // The settings open with only "Kalender"; cancelled, the calendar takes Germany, its
  // first region and the present year.
  std::string caption;
  int pages = 0;
  kv::uitest::WhenModal([&] {
    kv::uitest::WaitFor([] { return dynamic_cast<CSetupPropSheet*>(CWnd::GetActiveWindow()) != nullptr; }, 3000);
    auto* sheet = dynamic_cast<CSetupPropSheet*>(CWnd::GetActiveWindow());
    // Leaves the caption empty and the page count 0, so the checks after the command fail if the
    // settings did not appear.
    if (!sheet) return;
    caption = sheet->GetWindowText();
    pages = sheet->GetPageCount();
    sheet->PressButton(PSBTN_CANCEL);
  });
  // The settings open inside this call and not at a later drag, so their answer has to be armed
  // before it.
  view_->OnToolMonth();
  EXPECT_EQ(caption, "Einstellungen");
  EXPECT_EQ(pages, 1);
  ASSERT_EQ(messages.Texts().size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // how the message begins; the rest of its text is left open.
  EXPECT_EQ(messages.Texts()[0].rfind("Achtung!\nSie erzeugen gerade eine Kalendermatrix", 0), 0u);
  EXPECT_EQ(holidays.GetCurrentYear(), COleDateTime::GetCurrentTime().GetYear());
  EXPECT_EQ(holidays.GetCurrentCountryId(), 1);
  EXPECT_EQ(holidays.GetCurrentRegionId(), 1);
  // Cancelling the settings does not cancel the tool: with the defaults filled in it becomes
  // current all the same.
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kMonthTool);
  // Chosen once, the tools come at once.
  view_->OnToolYear();
  EXPECT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kYearTool);
}

TEST_F(DrawToolsTest, APolygonFinishedByADoubleClickHasNoRepeatedCorner) {
  Use(CDrawTool::kPolyTool);
  Click(At(100, 100));
  Click(At(300, 100));
  Click(At(300, 300));
  kv::uitest::DoubleClick(Screen(At(300, 300)));
  kv::uitest::Pump();
  ASSERT_EQ(ObjectCount(), 1);
  auto* polygon = dynamic_cast<CDrawPoly*>(LastObject());
  ASSERT_NE(polygon, nullptr);
  const CPolyPoints& points = polygon->GetPoints();
  // The third click has already set the corner at (300, 300). The double click in the same place
  // must only finish the polygon, so there are three points and not four.
  ASSERT_EQ(points.GetCount(), 3);
  EXPECT_EQ(points.GetPoint(0), CPoint(100, 100));
  EXPECT_EQ(points.GetPoint(1), CPoint(301, 100));
  EXPECT_EQ(points.GetPoint(2), CPoint(301, 300));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 0);
}

TEST_F(DrawToolsTest, ClosingAPolygonOnItsFirstCornerTooEarlyLeavesNothing) {
  // With one corner the closing click repeats the same point; with two the shape would be a line
  // there and back. Neither encloses an area, so three corners are the least that leave a polygon.
  for (int corners : {1, 2}) {
    SCOPED_TRACE(corners);
    Use(CDrawTool::kPolyTool);
    Click(At(100, 100));
    if (corners == 2) Click(At(300, 100));
    Click(At(100, 100));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_FALSE(undo_.CanUndo());
    EXPECT_FALSE(undo_.CanRedo());
    EXPECT_TRUE(view_->GetSelection().empty());
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  }
}

// ---- colour tools

TEST_F(DrawToolsTest, TheBucketFillsShapesInOneStepAndOnlyShowsItsCursorOverLines) {
  // AddShape leaves no undo step behind, so the undo checks below speak only of the clicks.
  CDrawRect* line = AddShape(CRect(100, 100, 400, 100));
  line->SetKind(CDrawRect::Line);
  Use(CDrawTool::kPaintBucketTool);
  Bucket()->SetFillColor(RGB(0, 0, 255));
  Click(At(250, 100));
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource(1003));

  CDrawRect* box = AddShape(CRect(100, 300, 400, 500));
  // Both the fill switch and the colour start out different from what the bucket sets, so the undo
  // has to restore the two together. A colour put back on a box that stays filled would fail.
  box->SetFill(false);
  box->SetFillColor(RGB(0, 255, 0));
  Click(At(250, 400));
  EXPECT_TRUE(box->IsFilled());
  EXPECT_EQ(box->GetFillColor(), RGB(0, 0, 255));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource(1006));
  view_->OnEditUndo();
  EXPECT_FALSE(box->IsFilled());
  EXPECT_EQ(box->GetFillColor(), RGB(0, 255, 0));
  // Guards the cursor comparison above: if the resource were missing and loaded as 0, a missing
  // cursor on the screen would seem to match it.
  EXPECT_NE(kv::LoadCursorResource(1006), 0u);
}

TEST_F(DrawToolsTest, TheBucketOnThePageColoursItOnlyWhenTheColourDiffers) {
  Use(CDrawTool::kPaintBucketTool);
  // The bucket gets the page's present colour, whatever that is, so the click would change nothing
  // and must not leave an empty undo step.
  Bucket()->SetFillColor(Sheet()->GetBackgroundColor());
  Click(At(600, 450));
  EXPECT_FALSE(undo_.CanUndo());
  Bucket()->SetFillColor(RGB(10, 20, 30));
  Click(At(600, 450));
  EXPECT_EQ(Sheet()->GetBackgroundColor(), RGB(10, 20, 30));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);

  // The eraser makes the page white and a text black.
  auto* text = AddShape<CDrawText>(CRect(100, 100, 600, 300));
  // Any colour but black will do; otherwise the eraser would have nothing to change and the undo
  // nothing to restore.
  text->SetTextColor(RGB(200, 0, 0));
  Use(CDrawTool::kEraserTool);
  Click(At(600, 450));
  Click(At(300, 200));
  EXPECT_EQ(Sheet()->GetBackgroundColor(), RGB(255, 255, 255));
  EXPECT_EQ(text->GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource(654));
  view_->OnEditUndo();
  // The undo reaches only the latest click, the one on the text.
  EXPECT_EQ(text->GetTextColor(), RGB(200, 0, 0));
}

TEST_F(DrawToolsTest, TheBucketOnAnOutlineFillsAnAreaOrAsksBeforeColouringItsLine) {
  auto outline = BoxOutline();
  // The plain pointer is taken before the move. Afterwards the side owns the outline, which stays
  // where it is in memory, so the pointer remains usable while the outline is on the side.
  CDrawOutline* placed = outline.get();
  Sheet()->AddObject(std::move(outline), true);
  const COLORREF lineColor = placed->GetOutlineColor();
  Use(CDrawTool::kPaintBucketTool);
  Bucket()->SetFillColor(RGB(0, 0, 255));
  kv::MessageRecorder messages;

  // On the line: string 604 asks; No changes nothing.
  messages.QueueAnswer(IDNO);
  // This is pixel (3, 12) of the picture, on the left line, which covers columns 2 and 3.
  Click(At(303, 312));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], kv::LoadString(604));
  EXPECT_EQ(placed->GetOutlineColor(), lineColor);
  EXPECT_FALSE(undo_.CanUndo());
  // One answer is used up for each question, so the second click on the line needs its own, queued
  // before the click.
  messages.QueueAnswer(IDYES);
  Click(At(303, 312));
  EXPECT_EQ(placed->GetOutlineColor(), RGB(0, 0, 255));

  // Inside: the area takes the colour, one undo step.
  Click(At(312, 312));
  // Points here count from the outline's own corner: the click at page (312, 312) is 312 - 300 =
  // 12 on both axes, well inside the area of 4 to 19.
  EXPECT_EQ(placed->GetRgnInfoAt(CPoint(12, 12)).color, RGB(0, 0, 255));
  EXPECT_TRUE(placed->GetRgnInfoAt(CPoint(12, 12)).fill);
  EXPECT_EQ(LastLabel(), "Farbe geändert (Outline)");
  view_->OnEditUndo();
  EXPECT_FALSE(placed->GetRgnInfoAt(CPoint(12, 12)).fill);
}

TEST_F(DrawToolsTest, TheEyeDropperPicksWhatTheViewShows) {
  CDrawRect* box = AddShape(CRect(100, 100, 300, 300));
  box->SetFillColor(RGB(12, 200, 90));
  box->SetFill(true);
  view_->OnToolEyeDropper();
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kEyeDropperTool);
  // The view has to be updated and its paint events handled before the picture is taken, or the
  // new box would be missing from it.
  view_->OnUpdate(nullptr, 0, nullptr);
  kv::uitest::Pump();
  const kv::uitest::Picture shown = kv::uitest::GrabPixels(view_);

  // Beside the page: the desk; the colour reaches the bucket, which becomes current.
  Click(CPoint(50, 50));
  // A COLORREF holds blue, green and red from the high byte down, so this is red C5, green C4 and
  // blue C3.
  EXPECT_EQ(Bucket()->GetFillColor(), 0xC3C4C5u);
  EXPECT_EQ(shown.At(50, 50), 0xC3C4C5u);
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kPaintBucketTool);
  // Picking a colour handed over to the bucket, so the dropper has to be chosen again before the
  // next pick.
  view_->OnToolEyeDropper();
  Click(At(200, 200));
  EXPECT_EQ(Bucket()->GetFillColor(), shown.At(At(200, 200).x, At(200, 200).y));
  // The fixed value is checked as well as the picture: if the box had not been painted, both the
  // picture and the tool could agree on a wrong colour.
  EXPECT_EQ(Bucket()->GetFillColor(), RGB(12, 200, 90));

  // A target that has gone away gets nothing.
  CEyeDropperTool* dropper = CEyeDropperTool::Find();
  EXPECT_EQ(dropper->GetTargetWnd(), view_);
  auto borrower = std::make_unique<CWnd>();
  // A real window is created, because the case to test is one whose handle and object both
  // disappear while the dropper still has it as its target.
  ASSERT_TRUE(borrower->CreateEx(0, nullptr, "Dialog", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
  dropper->SetTargetWnd(borrower.get());
  EXPECT_EQ(dropper->GetTargetWnd(), borrower.get());
  borrower->DestroyWindow();
  borrower.reset();
  // The tool must notice that the window is gone and give null; a pointer kept from before would
  // now point to freed memory.
  EXPECT_EQ(dropper->GetTargetWnd(), nullptr);
  const COLORREF before = Bucket()->GetFillColor();
  Click(CPoint(50, 50));
  EXPECT_EQ(Bucket()->GetFillColor(), before);
}

// ---- zoom, scroll and tool commands

TEST_F(DrawToolsTest, ZoomStepsStayWithinTheirLimitsAndShiftZoomsOut) {
  // The second argument is the direction, 0 for in and 1 for out. At the upper limit 400 stays
  // 400, and a zoom between two steps goes to the next one in that direction: 47 becomes 50 and 15
  // becomes 10.
  EXPECT_EQ(CZoomTool::NextZoom(400, 0), 400);
  EXPECT_EQ(CZoomTool::NextZoom(15, 1), 10);
  EXPECT_EQ(CZoomTool::NextZoom(47, 0), 50);
  view_->OnToolZoom();
  auto* zoom = static_cast<CZoomTool*>(CDrawTool::FindTool(CDrawTool::kZoomTool));
  view_->ApplyZoom(400);
  Click(At(100, 100));
  EXPECT_EQ(view_->GetZoom(), 400);
  view_->ApplyZoom(15);
  // The mode changes with the key alone, before any mouse event, so that the cursor already shows
  // what a click will do.
  kv::uitest::KeyDown(VK_SHIFT, kv::uitest::kShift);
  kv::uitest::Pump();
  EXPECT_EQ(zoom->GetMode(), 1);
  EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource("CURSOR_ZOOM_MINUS"));
  Click(At(10, 10), kv::uitest::kShift);
  EXPECT_EQ(view_->GetZoom(), 10);
  kv::uitest::KeyUp(VK_SHIFT);
  kv::uitest::Pump();
  EXPECT_EQ(zoom->GetMode(), 0);
  // If the two cursors were the same, the cursor check above could not tell zooming out from
  // zooming in.
  EXPECT_NE(kv::LoadCursorResource("CURSOR_ZOOM_PLUS"), kv::LoadCursorResource("CURSOR_ZOOM_MINUS"));
}

TEST_F(DrawToolsTest, TheScrollToolNeverPassesTheDocumentsEndsAndSpaceLendsIt) {
  Use(CDrawTool::kRectTool);
  kv::uitest::KeyDown(VK_SPACE);
  kv::uitest::Pump();
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kScrollTool);
  kv::uitest::KeyUp(VK_SPACE);
  kv::uitest::Pump();
  // Releasing the key returns the tool that was current before it was pressed, not the select
  // tool.
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kRectTool);

  Use(CDrawTool::kScrollTool);
  CRect client;
  view_->GetClientRect(&client);
  const CSize total = view_->GetTotalSize();
  // Without a page wider than the window there would be no range to scroll and both ends would be
  // the same position.
  ASSERT_GT(total.cx, client.Width());
  // Dragging right and down pulls the page towards its start, where the view already is, so the
  // position must stay at 0 and not turn negative.
  Drag(CPoint(100, 100), CPoint(700, 500));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(0, 0));
  // Each drag pulls the page by 650 and 450 units, so six ask for up to 3900 and 2700, meant to go
  // beyond the end so that the limit is what stops it.
  for (int i = 0; i < 6; ++i) Drag(CPoint(700, 500), CPoint(50, 50));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(total.cx - client.Width(), total.cy - client.Height()));
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kScrollTool);
}

TEST_F(DrawToolsTest, ThePolygonHintShowsWhileItsSettingIsOnAndItsBoxTurnsItOff) {
  CInterfaceMgr intf;
  CEditProjModuleSettings* settings = intf.GetEditProjModuleSettings();
  settings->SetShowPolyInfo(true);
  bool shown = false;
  kv::uitest::WhenModal([&] {
    CPolyToolMsgDlg* hint = nullptr;
    // The condition stores the dialog as it finds it, so the pointer is set for the code below
    // once the wait succeeds and null if it runs out.
    kv::uitest::WaitFor([&] { return (hint = dynamic_cast<CPolyToolMsgDlg*>(CWnd::GetActiveWindow())) != nullptr; });
    if (!hint) {
      ADD_FAILURE() << "the hint is not shown";
      return;
    }
    shown = true;
    EXPECT_EQ(hint->GetWindowText(), "Wichtiger Hinweis für Polygone");
    EXPECT_EQ(hint->IsDlgButtonChecked(CPolyToolMsgDlg::IDC_DONT_SHOW_AGAIN), 0u);
    static_cast<CButton*>(hint->GetDlgItem(CPolyToolMsgDlg::IDC_DONT_SHOW_AGAIN))->SetCheck(BST_CHECKED);
    // The close button, Escape and the close box all end it as cancelled.
    hint->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  view_->OnToolPoly();
  EXPECT_TRUE(shown);
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kPolyTool);
  // The setting is switched off although the dialog ended as cancelled: the state of the box
  // counts, not the way the hint was closed.
  EXPECT_FALSE(settings->GetShowPolyInfo());
  // Off: picking the tool again shows nothing.
  view_->OnToolSelect();
  // No answer is armed this time, so a hint that still appeared would have nobody to close it.
  view_->OnToolPoly();
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kPolyTool);
}

TEST_F(DrawToolsTest, TheMainWindowsDrawToolButtonsReachTheView) {
  CInterfaceMgr intf;
  CMainWnd main;
  // Every button leads to a different tool, so no check can pass on the tool left current by the
  // button before it.
  const std::vector<std::pair<UINT, int>> buttons = {
      {2508, CDrawTool::kLineTool},        {2502, CDrawTool::kRectTool},   {2504, CDrawTool::kRoundRectTool},
      {2503, CDrawTool::kEllipseTool},     {2506, CDrawTool::kTextTool},   {2513, CDrawTool::kRoundTextTool},
      {2511, CDrawTool::kPaintBucketTool}, {2509, CDrawTool::kEraserTool}, {2510, CDrawTool::kEyeDropperTool},
      {2512, CDrawTool::kZoomTool},        {2521, CDrawTool::kSheetCounterTool}, {2519, CDrawTool::kCrosswordsTool},
      {2520, CDrawTool::kSudokuTool},      {2517, CDrawTool::kMonthTool},  {2518, CDrawTool::kYearTool},
      {2501, CDrawTool::kSelectTool}};
  for (const auto& [button, tool] : buttons) {
    static_cast<CWnd&>(main).OnCmdMsg(button, 0, nullptr, false);
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), tool) << button;
  }
}

TEST_F(DrawToolsTest, TheMainWindowsColourButtonSetsThePaintBucketsColour) {
  CInterfaceMgr intf;
  CMainWnd main;
  bool answered = false;
  kv::uitest::WhenModal([&] { answered = kv::uitest::AnswerColorDialog(true, RGB(1, 2, 3)); });
  // The colour dialog opens and is answered within this call, which is why the answer is armed
  // first and `answered` can be read right after.
  static_cast<CWnd&>(main).OnCmdMsg(CMainWnd::kCmdPaintBucketColor, 0, nullptr, false);
  kv::uitest::Pump();
  EXPECT_TRUE(answered);
  EXPECT_EQ(Bucket()->GetFillColor(), RGB(1, 2, 3));
}

// The table tool asks the columns and rows of the dragged table, then opens its
// properties; the whole creation is one step.
TEST_F(DrawToolsTest, TheTableToolAsksColumnsAndRowsThenOpensThePropertiesAndOneUndoRemovesIt) {
  Use(CDrawTool::kTableTool);
  std::string offered;
  bool propertiesShown = false;
  kv::uitest::WhenModal([&] {
    auto* ask = dynamic_cast<CCreateTableDialog*>(kv::test::ShownModalDialog());
    ASSERT_NE(ask, nullptr);
    offered = ask->GetDlgItemText(IDC_CREATE_TABLE_COLUMNS) + " " + ask->GetDlgItemText(IDC_CREATE_TABLE_ROWS);
    // Only the columns are changed. With 3 columns and the offered 2 rows the numbers differ, so
    // exchanging them would be noticed below.
    ask->SetDlgItemText(IDC_CREATE_TABLE_COLUMNS, "3");
    // The second answer is armed from inside the first, before OK: the properties open only once
    // the columns and rows are accepted.
    kv::uitest::WhenModal([&] {
      auto* properties = dynamic_cast<CDrawTablePropertiesDlg*>(kv::test::ShownModalDialog());
      propertiesShown = properties != nullptr;
      if (properties) properties->EndDialog(IDCANCEL);
    });
    ask->OnOK();
  });
  Drag(At(100, 100), At(400, 300));
  EXPECT_EQ(offered, "2 2");
  EXPECT_TRUE(propertiesShown);
  ASSERT_EQ(ObjectCount(), 1);
  auto* table = dynamic_cast<CDrawTable*>(LastObject());
  ASSERT_NE(table, nullptr);
  int rows = 0, columns = 0;
  table->GetRowCount(rows);
  table->GetColumnCount(columns);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 2);
  ExpectTheOnlyStepThatOneUndoTakesBack(table);
}

// What the program tells the print plan: a bare sudoku goes to the printer as cells and
// texts, one with a background of its own as a band of the side's picture.
TEST_F(DrawToolsTest, ABareSudokuPrintsAsCellsAndOneWithABackgroundAsABand) {
  CSudokuManager engine(kv::test::BinDir());
  ASSERT_TRUE(engine.LoadEngine());
  CProgramSideServices services;
  // The program keeps a plain pointer to this local object, so it has to be taken back at the end
  // of the test, before `services` is destroyed.
  kv::SetSideDrawServices(&services);
  Use(CDrawTool::kSudokuTool);
  std::string sheetCaption;
  CancelSheetWhenShown(sheetCaption);
  Drag(At(500, 460), At(50, 10));
  auto* sudoku = dynamic_cast<CDrawSudoku*>(LastObject());
  ASSERT_NE(sudoku, nullptr);
  {
    auto plan = Sheet()->CreatePrintMemDC(nullptr, false, false, false, false);
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(plan->GetBands().empty());
    // The sudoku is found in one list of the plan or the other, here as an object and below as a
    // band. Being in both would print it twice, so each block checks both lists.
    ASSERT_EQ(plan->GetObjects().size(), 1u);
    EXPECT_NE(dynamic_cast<CDrawSudoku*>(plan->GetObjects()[0].get()), nullptr);
  }
  // The background is changed on the same puzzle, so nothing else can account for the different
  // plan made below.
  sudoku->GetBackground()->SetType(0);
  sudoku->GetBackground()->SetColor(RGB(200, 220, 240));
  {
    auto plan = Sheet()->CreatePrintMemDC(nullptr, false, false, false, false);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->GetBands().size(), 1u);
    EXPECT_TRUE(plan->GetObjects().empty());
  }
  kv::SetSideDrawServices(nullptr);
}
