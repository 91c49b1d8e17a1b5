// The crossword and sudoku page objects: layout from their records, what they draw on
// screen, scaled and in print, copies and stored forms.
#include <gtest/gtest.h>

#include "foundation/MemMgr.h"
#include "pageobjects/ObjectFactory.h"
#include "platform/Archive.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/ui/UiTest.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/PuzzleCommands.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "tables/NewObjectFont.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/puzzles/PuzzleTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/tables/TableTestSupport.h"
#include "undo/UndoManager.h"

using kv::test::ListOf;
using kv::test::PatternRecord;
using kv::test::XmlFixture;

namespace {

// A table canvas that can also be kept as a picture for people to look at.
struct PuzzleCanvas : kv::test::TableCanvas {
  PuzzleCanvas(int width, int height, int dpi = 96) : TableCanvas(width, height, dpi), w(width), h(height) {}
  void Save(const std::string& name) {
    dc.Flush();
    kv::uitest::Picture picture;
    picture.width = w;
    picture.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture.pixels.push_back(bitmap.GetPixel(x, y));
    EXPECT_TRUE(kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / name));
  }
  int w, h;
};

bool SamePen(const LOGPEN& a, const LOGPEN& b) {
  return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnColor == b.lopnColor;
}

std::string ArchiveOf(CObject& object) {
  std::string bytes;
  {
    CArchive out(&bytes);
    object.Serialize(out);
  }
  return bytes;
}

// Sudoku with given numbers in red and solved numbers in blue, borders black.
std::unique_ptr<CDrawSudoku> ColouredSudoku(const CRect& rect) {
  auto sudoku = std::make_unique<CDrawSudoku>(rect);
  sudoku->SetSudoku(ListOf(PatternRecord(3)));
  CDrawTableObjectInfo* info = sudoku->GetObjectInfo();
  for (auto [id, colour] : {std::pair{CDrawSudoku::kContentFormatId, COLORREF(0x0000FF)},
                            std::pair{CDrawSudoku::kSolutionFormatId, COLORREF(0xFF0000)}}) {
    CTextFormat* format = info->FindTextFormat(id);
    format->SetFillColor(colour);
    LOGFONT font = *format->GetLogFont();
    font.lfHeight = -22;
    format->SetLogFont(font);
  }
  sudoku->RebuildContent(true);
  return sudoku;
}

}  // namespace

TEST(DrawSudoku, ColumnsRowsAndBoxLinesFollowThePuzzle) {
  const struct {
    int width;
    std::vector<int> wide;  // columns one unit wider
  } cases[] = {{1000, {0}}, {1006, {0, 1, 2, 3, 4, 5, 6}}};
  for (const auto& sample : cases) {
    CDrawSudoku sudoku(CRect(0, 0, sample.width, sample.width));
    sudoku.SetSudoku(ListOf(PatternRecord(3)));
    sudoku.RebuildContent(true);
    CDrawTableObjectInfo* info = sudoku.GetObjectInfo();
    ASSERT_EQ(info->GetColumnCount(), 9);
    for (int c = 0; c < 9; ++c) {
      int w = 0, h = 0;
      info->GetColumnWidth(c, w);
      info->GetRowHeight(c, h);
      const bool wide = std::find(sample.wide.begin(), sample.wide.end(), c) != sample.wide.end();
      EXPECT_EQ(w, sample.width / 9 + (wide ? 1 : 0)) << sample.width << " column " << c;
      EXPECT_EQ(h, w) << c;
    }
  }
  for (int box : {3, 4}) {
    const int side = box * box;
    CDrawSudoku sudoku(CRect(0, 0, 800, 800));
    sudoku.SetBorder(CDrawSudoku::kMatrixBorder, PS_SOLID, 2, 0, 0x00FF00);
    sudoku.SetSudoku(ListOf(PatternRecord(box)));
    sudoku.RebuildContent(true);
    const LOGPEN main = sudoku.GetBorder(0), matrix = sudoku.GetBorder(1), grid = sudoku.GetBorder(2);
    EXPECT_EQ(main.lopnWidth.x, 3);
    EXPECT_EQ(grid.lopnStyle, uint32_t(PS_DASH));
    for (int i = 0; i < side; ++i) {
      const LOGPEN& top = i == 0 ? main : i % box == 0 ? matrix : grid;
      const LOGPEN& bottom = i == side - 1 ? main : i % box == box - 1 ? matrix : grid;
      CDrawTableCellInfo* downward = sudoku.GetObjectInfo()->GetCellInfo(i, 1);
      CDrawTableCellInfo* across = sudoku.GetObjectInfo()->GetCellInfo(1, i);
      EXPECT_TRUE(SamePen(downward->GetBorder(CDrawTableCellInfo::kTop), top)) << side << " row " << i;
      EXPECT_TRUE(SamePen(downward->GetBorder(CDrawTableCellInfo::kBottom), bottom)) << side << " row " << i;
      EXPECT_TRUE(SamePen(across->GetBorder(CDrawTableCellInfo::kLeft), top)) << side << " column " << i;
      EXPECT_TRUE(SamePen(across->GetBorder(CDrawTableCellInfo::kRight), bottom)) << side << " column " << i;
    }
    // Every cell holds its solution number, given or not.
    const tSUDOKU* record = sudoku.GetSudoku()->GetCurrent();
    EXPECT_EQ(sudoku.GetContent()->GetCell(1, 2)->GetText(), std::to_string(record->solution[size_t(side + 2)]));
    EXPECT_EQ(sudoku.GetContent()->GetCell(1, 1)->GetText(), std::to_string(record->solution[size_t(side + 1)]));
  }
  CDrawSudoku sudoku;
  const LOGPEN before = sudoku.GetBorder(2);
  sudoku.SetBorder(3, PS_SOLID, 9, 9, 0xFF);
  EXPECT_TRUE(SamePen(sudoku.GetBorder(2), before));
  const LOGPEN none = sudoku.GetBorder(3);
  EXPECT_EQ(none.lopnStyle, 0u);
  EXPECT_EQ(none.lopnWidth.x, 0);
  EXPECT_EQ(none.lopnColor, 0u);
}

TEST(DrawSudoku, UnsolvedCellsShowNoNumberOnScreenScaledAndInPrint) {
  const CRect frame(0, 0, 270, 270);
  // Cell (0, 0) is given, cell (0, 1) is not.
  const CRect given(4, 4, 26, 26), open(34, 4, 56, 26);
  for (bool solved : {false, true}) {
    auto sudoku = ColouredSudoku(frame);
    sudoku->SetShowSolved(solved);
    const std::string text = sudoku->GetContent()->GetCell(0, 1)->GetText();
    PuzzleCanvas screen(280, 280), scaled(280, 280), paper(280, 280, 254);
    sudoku->DrawContent(&screen.dc, false, sudoku->GetRect(), CRect(0, 0, 280, 280), false);
    sudoku->Scale(&scaled.dc, 1.0f, 1.0f);
    sudoku->PrintContent(&paper.dc, &frame, 0, 0, 1, 1, CRect(), 0);
    for (PuzzleCanvas* canvas : {&screen, &scaled, &paper}) {
      EXPECT_GT(canvas->Count(given, 0x0000FF), 10) << solved;
      if (solved)
        EXPECT_GT(canvas->Count(open, 0xFF0000), 10);
      else
        EXPECT_EQ(canvas->Count(open, 0xFF0000), 0);
      // Borders are drawn in every case.
      EXPECT_GT(canvas->Count(CRect(0, 0, 270, 3), 0), 200) << solved;
    }
    EXPECT_EQ(sudoku->GetContent()->GetCell(0, 1)->GetText(), text);
    if (!solved) screen.Save("sudoku.png");
  }
  // A current index that points to no record draws no cell at all.
  auto lost = ColouredSudoku(frame);
  lost->GetSudoku()->SetCurrentIndex(5);
  PuzzleCanvas empty(280, 280);
  lost->DrawContent(&empty.dc, false, lost->GetRect(), CRect(0, 0, 280, 280), false);
  EXPECT_EQ(empty.Count(CRect(0, 0, 280, 280), 0xFFFFFF), 280 * 280);
}

TEST(DrawSudoku, XmlArchiveAndCopiesKeepListBordersFormatsAndFlag) {
  auto sudoku = ColouredSudoku(CRect(10, 20, 370, 380));
  sudoku->SetBorder(CDrawSudoku::kGridBorder, PS_DOT, 2, 0, 0x123456);
  sudoku->SetShowSolved(true);
  XmlFixture xml;
  XmlElement element = sudoku->WriteXml(xml.doc);
  ASSERT_TRUE(element);
  AddChild(xml.root, element, -1);
  const std::string text = xml.SaveAndLint();
  EXPECT_NE(text.find("type=\"sudokuobject\""), std::string::npos);
  EXPECT_NE(text.find("show_solved=\"true\""), std::string::npos);

  const auto check = [&](CDrawSudoku& read, const char* form) {
    ASSERT_NE(read.GetSudoku(), nullptr) << form;
    EXPECT_TRUE(*read.GetSudoku() == *sudoku->GetSudoku()) << form;
    EXPECT_TRUE(read.IsShowSolved()) << form;
    EXPECT_TRUE(SamePen(read.GetBorder(2), sudoku->GetBorder(2))) << form;
    EXPECT_EQ(read.GetObjectInfo()->FindTextFormat(CDrawSudoku::kContentFormatId)->GetFillColor(), 0x0000FFu) << form;
    EXPECT_EQ(read.GetObjectInfo()->FindTextFormat(CDrawSudoku::kSolutionFormatId)->GetFillColor(), 0xFF0000u)
        << form;
  };
  CDrawSudoku fromXml;
  fromXml.ReadXml(element);
  check(fromXml, "xml");
  EXPECT_EQ(fromXml.GetRect(), CRect(10, 20, 370, 380));

  std::string bytes = ArchiveOf(*sudoku);
  CDrawSudoku fromArchive;
  {
    CArchive in(bytes);
    fromArchive.Serialize(in);
  }
  check(fromArchive, "archive");
  EXPECT_EQ(fromArchive.GetObjectInfo()->GetTextFormats()->GetCount(), 2);
  EXPECT_EQ(fromArchive.GetContent()->GetCell(8, 8)->GetText(), sudoku->GetContent()->GetCell(8, 8)->GetText());
  // A damaged archive is refused, not read past its end.
  bytes.resize(bytes.size() - 30);
  CDrawSudoku damaged;
  EXPECT_THROW(
      {
        CArchive in(bytes);
        damaged.Serialize(in);
      },
      kv::ArchiveError);

  std::unique_ptr<CDrawObj> clone = sudoku->Clone();
  check(*static_cast<CDrawSudoku*>(clone.get()), "clone");

  // The older form gives both formats the same look.
  XmlElement old = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "object");
  XmlElement properties = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "properties");
  SetAttributeInt(properties, "color", 0x00AA00);
  SetAttributeInt(properties, "halign", 2);
  SetAttributeInt(properties, "background_color", 0xDDDDDD);
  XmlElement font = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "font");
  SetAttributeInt(font, "lfHeight", -40);
  SetAttribute(font, "lfFaceName", "DejaVu Sans");
  AddChild(properties, font, -1);
  // A damaged line width is held to 5 mm.
  XmlElement wide = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "main_border");
  SetAttributeInt(wide, "lopnWidth", 100000);
  AddChild(properties, wide, -1);
  AddChild(old, properties, -1);
  CDrawSudoku older;
  older.ReadXml(old);
  for (int32_t id : {CDrawSudoku::kContentFormatId, CDrawSudoku::kSolutionFormatId}) {
    const CTextFormat* format = older.GetObjectInfo()->FindTextFormat(id);
    EXPECT_EQ(format->GetFillColor(), 0x00AA00u);
    EXPECT_EQ(format->GetHAlign(), 2);
    EXPECT_EQ(format->GetBackgroundColor(), 0xDDDDDDu);
    EXPECT_EQ(format->GetLogFont()->lfHeight, -40);
    EXPECT_EQ(format->GetFaceName(), "DejaVu Sans");
  }
  EXPECT_EQ(older.GetBorder(CDrawSudoku::kMainBorder).lopnWidth.x, 50);

  // Copying from a sudoku without a list: an empty list when there was none, else kept.
  CDrawSudoku bare, withList, target;
  withList.SetSudoku(ListOf(PatternRecord(3)));
  target.CopyFrom(&bare);
  ASSERT_NE(target.GetSudoku(), nullptr);
  EXPECT_EQ(target.GetSudoku()->GetCount(), 0);
  withList.CopyFrom(&bare);
  EXPECT_EQ(withList.GetSudoku()->GetCount(), 1);
}

TEST(DrawSudoku, PreparationFittingAndRegenerate) {
  CSudokuManager manager(kv::test::BinDir());
  ASSERT_TRUE(manager.LoadEngine());
  CDrawSudoku sudoku(CRect(0, 0, 450, 450));
  sudoku.SetSize(1, 1);
  ASSERT_TRUE(sudoku.PrepareContent());
  ASSERT_NE(sudoku.GetSudoku(), nullptr);
  ASSERT_EQ(sudoku.GetSudoku()->GetCount(), 1);
  int rows = 0;
  sudoku.GetRowCount(rows);
  EXPECT_EQ(rows, 9);

  sudoku.FitFontsToCells();
  const int fitted = sudoku.GetObjectInfo()->FindTextFormat(CDrawSudoku::kContentFormatId)->GetLogFont()->lfHeight;
  EXPECT_LT(fitted, -5);
  EXPECT_GT(fitted, -67);  // 50-unit cells cannot hold a 67-unit number
  EXPECT_EQ(sudoku.GetObjectInfo()->FindTextFormat(CDrawSudoku::kSolutionFormatId)->GetLogFont()->lfHeight, -67);
  for (const auto& unit : sudoku.GetScaleInfo().GetUnits()) EXPECT_EQ(unit.height, fitted);

  const tSUDOKU* shown = sudoku.GetSudoku()->GetCurrent();
  sudoku.Regenerate();
  EXPECT_EQ(sudoku.GetSudoku()->GetCount(), 2);
  EXPECT_EQ(sudoku.GetSudoku()->GetCurrentIndex(), 1);
  EXPECT_EQ(sudoku.GetSudoku()->GetAt(0), shown);
  const tSUDOKU* now = sudoku.GetSudoku()->GetCurrent();
  EXPECT_EQ(sudoku.GetContent()->GetCell(4, 4)->GetText(), std::to_string(now->solution[40]));
}

TEST(DrawSudoku, ObjectFactoryMakesBothPuzzles) {
  for (auto [type, cls] : {std::pair{"sudokuobject", RUNTIME_CLASS(CDrawSudoku)},
                           std::pair{"crosswords", RUNTIME_CLASS(CDrawCrosswords)}}) {
    const kv::ObjectKind* kind = kv::FindObjectKind(type);
    ASSERT_NE(kind, nullptr) << type;
    std::unique_ptr<CDrawObj> object = kv::CreateObjectOfKind(*kind);
    ASSERT_NE(object, nullptr) << type;
    EXPECT_TRUE(object->IsKindOf(cls)) << type;
  }
}

// ---- crosswords -----------------------------------------------------------------------

namespace {

// A generator of `rows` × `columns` with a hand-made current grid: two horizontal words
// starting in grid row 3 (index 2), one vertical word starting in column 5 (index 4),
// and a word whose entry is missing.
std::unique_ptr<CCrosswordsObject> HandMadeGenerator(int rows, int columns) {
  auto generator = std::make_unique<CCrosswordsObject>();
  generator->SetRows(rows);
  generator->SetColumns(columns);
  generator->AddItem("AST", "Teil eines Baumes");
  generator->AddItem("OHR", "Hoerorgan");
  generator->AddItem("TAL", "Senke zwischen Bergen");
  auto grid = std::make_unique<CCrosswordTable>(rows, columns);
  const auto put = [&](int r, int c, const char* letter) { grid->GetCell(r, c)->string = letter; };
  put(2, 0, "A"), put(2, 1, "S"), put(2, 2, "T");
  grid->GetCell(2, 0)->row_head = 1, grid->GetCell(2, 0)->row_index = 0;
  put(2, 5, "O"), put(2, 6, "H"), put(2, 7, "R");
  grid->GetCell(2, 5)->row_head = 1, grid->GetCell(2, 5)->row_index = 1;
  put(4, 4, "T"), put(5, 4, "A"), put(6, 4, "L");
  grid->GetCell(4, 4)->col_head = 1, grid->GetCell(4, 4)->col_index = 2;
  put(8, 1, "X"), put(8, 2, "Y");
  grid->GetCell(8, 1)->row_head = 1, grid->GetCell(8, 1)->row_index = 17;
  generator->AddTable(std::move(grid));
  generator->SetCurrentTable(0);
  return generator;
}

std::string CellText(const CDrawTable& table, int row, int column) {
  return table.GetContent()->GetCell(row, column)->GetText();
}

// What the crossword tool does with a new crossword: the default word, one grid, the tables.
void PrepareLikeTheTool(CDrawCrosswords& crosswords) {
  ASSERT_TRUE(crosswords.PrepareContent());
  CCrosswordsObject* generator = crosswords.GetGenerator();
  generator->AddItem("Antwort", "Frage");
  int index = -1;
  ASSERT_TRUE(generator->Generate(index));
  generator->SetCurrentTable(index);
  ASSERT_TRUE(crosswords.Rebuild(false));
}

}  // namespace

TEST(DrawCrosswords, GridIsNumberedAndQuestionsJoinByRow) {
  CDrawCrosswords crosswords(CRect(100, 100, 1200, 1200));
  crosswords.SetGenerator(HandMadeGenerator(10, 10), true);
  CDrawCrosswordsTable* grid = crosswords.GetHintsTable();
  CDrawCrosswordsTable* list = crosswords.GetDefsTable();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(grid->GetCrosswords(), &crosswords);
  int rows = 0, columns = 0;
  grid->GetRowCount(rows);
  grid->GetColumnCount(columns);
  EXPECT_EQ(rows, 11);
  EXPECT_EQ(columns, 11);
  EXPECT_EQ(CellText(*grid, 0, 0), "");
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(CellText(*grid, 0, k), std::to_string(k));
    EXPECT_EQ(CellText(*grid, k, 0), std::to_string(k));
  }
  // Letters are never shown; letter cells and blank cells get their backgrounds.
  EXPECT_EQ(CellText(*grid, 3, 1), "");
  ASSERT_NE(grid->GetContent()->GetCell(3, 1)->GetBackground(), nullptr);
  EXPECT_EQ(grid->GetContent()->GetCell(3, 1)->GetBackground()->GetColor(), CTableBackground::kNoColor);
  EXPECT_EQ(grid->GetContent()->GetCell(1, 1)->GetBackground()->GetColor(), 0u);
  EXPECT_EQ(grid->GetContent()->GetCell(0, 1)->GetBackground(), nullptr);
  EXPECT_EQ(grid->GetObjectInfo()->GetCellInfo(0, 3)->GetBorder(1).lopnStyle, uint32_t(PS_NULL));
  // A fresh grid has square cells and stays in the frame, leaving room for the list.
  int side = 0, high = 0;
  grid->GetColumnWidth(1, side);
  grid->GetRowHeight(1, high);
  EXPECT_EQ(side, high);
  EXPECT_GT(side, 0);
  EXPECT_EQ(grid->GetRect(), CRect(100, 100, 100 + 11 * side, 100 + 11 * side));

  list->GetRowCount(rows);
  EXPECT_EQ(rows, 2 + 2 + 1);
  EXPECT_EQ(CellText(*list, 0, 1), "Horizontal");
  EXPECT_EQ(list->GetObjectInfo()->GetCellInfo(0, 1)->GetLogFont()->lfUnderline, 1);
  EXPECT_EQ(CellText(*list, 1, 0), "3.");
  EXPECT_EQ(CellText(*list, 1, 1), "Teil eines Baumes - Hoerorgan");
  EXPECT_EQ(CellText(*list, 2, 0), "9.");
  EXPECT_EQ(CellText(*list, 2, 1), "");  // its entry cannot be found
  EXPECT_EQ(CellText(*list, 3, 1), "Vertikal");
  EXPECT_EQ(CellText(*list, 4, 0), "5.");
  EXPECT_EQ(CellText(*list, 4, 1), "Senke zwischen Bergen");
  // A fresh list starts under the grid.
  EXPECT_EQ(list->GetRect().left, grid->GetRect().left + 1);
  EXPECT_EQ(list->GetRect().top, grid->GetRect().bottom + 1);
  EXPECT_FALSE(crosswords.ContainsAnyKeyword({"Baumes"}, true, true, true));

  PuzzleCanvas canvas(1300, 1700);
  crosswords.Draw(&canvas.dc, CRect(0, 0, 1300, 1700), false);
  // A blank cell is black inside, a letter cell white.
  const CRect blank(grid->GetRect().left + side + 5, grid->GetRect().top + side + 5,
                    grid->GetRect().left + 2 * side - 10, grid->GetRect().top + 2 * side - 10);
  EXPECT_EQ(canvas.Count(blank, 0), blank.Width() * blank.Height());
  const CRect letter(blank.left, blank.top + 2 * side, blank.right, blank.bottom + 2 * side);
  EXPECT_EQ(canvas.Count(letter, 0xFFFFFF), letter.Width() * letter.Height());
  canvas.Save("crossword.png");

  // Without a current grid: no backgrounds and only the two headings.
  auto none = HandMadeGenerator(10, 10);
  none->RemoveAllTables();
  CDrawCrosswords empty(CRect(0, 0, 550, 550));
  empty.SetGenerator(std::move(none), true);
  EXPECT_EQ(empty.GetHintsTable()->GetContent()->GetCell(5, 5)->GetBackground(), nullptr);
  empty.GetDefsTable()->GetRowCount(rows);
  EXPECT_EQ(rows, 2);
}

TEST(DrawCrosswords, ResizingAndStoredFormsKeepTheTables) {
  CDrawCrosswords crosswords(CRect(0, 0, 1100, 1100));
  crosswords.SetGenerator(HandMadeGenerator(10, 10), true);
  CDrawCrosswordsTable* grid = crosswords.GetHintsTable();
  CDrawCrosswordsTable* list = crosswords.GetDefsTable();
  list->Offset(CSize(1500, 40));
  const CRect listBefore = list->GetRect();
  // Dragging the grid larger lays the grid out again and leaves the list alone.
  grid->TrackResize(CRect(0, 0, 2200, 2200));
  grid->CommitTrackRect();
  int w = 0;
  grid->GetColumnWidth(3, w);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(list->GetRect(), listBefore);
  // Turning a table stores its angle in the generator.
  EXPECT_TRUE(list->SetAngle(900));
  EXPECT_EQ(crosswords.GetGenerator()->GetDefsAngle(), 900);
  EXPECT_EQ(crosswords.FindTableAt(CPoint(50, 50)), grid);
  EXPECT_EQ(crosswords.FindTableAt(CPoint(-500, -500)), nullptr);

  XmlFixture xml;
  XmlElement element = crosswords.WriteXml(xml.doc);
  ASSERT_TRUE(element);
  AddChild(xml.root, element, -1);
  const std::string text = xml.SaveAndLint();
  EXPECT_NE(text.find("type=\"crosswords\""), std::string::npos);
  EXPECT_NE(text.find("<crosswordsobject"), std::string::npos);
  CDrawCrosswords read;
  read.ReadXml(element);
  ASSERT_NE(read.GetHintsTable(), nullptr);
  ASSERT_NE(read.GetDefsTable(), nullptr);
  EXPECT_EQ(read.GetHintsTable()->GetRect(), grid->GetRect());
  EXPECT_EQ(read.GetDefsTable()->GetRect(), list->GetRect());
  EXPECT_EQ(read.GetDefsTable()->GetAngle(), 900);
  EXPECT_EQ(CellText(*read.GetDefsTable(), 1, 1), "Teil eines Baumes - Hoerorgan");

  std::string bytes = ArchiveOf(crosswords);
  CDrawCrosswords loaded;
  {
    CArchive in(bytes);
    loaded.Serialize(in);
  }
  EXPECT_EQ(loaded.GetHintsTable()->GetRect(), grid->GetRect());
  EXPECT_EQ(CellText(*loaded.GetDefsTable(), 4, 1), "Senke zwischen Bergen");
  EXPECT_EQ(loaded.GetHintsTable()->GetCrosswords(), &loaded);

  // A copy stands on its own: its cells keep their backgrounds when the original goes.
  auto original = std::make_unique<CDrawCrosswords>(CRect(0, 0, 550, 550));
  original->SetGenerator(HandMadeGenerator(10, 10), true);
  std::unique_ptr<CDrawObj> copy = original->Clone();
  original.reset();
  auto* copied = static_cast<CDrawCrosswords*>(copy.get());
  EXPECT_EQ(copied->GetHintsTable()->GetCrosswords(), copied);
  EXPECT_EQ(copied->GetHintsTable()->GetContent()->GetCell(1, 1)->GetBackground()->GetColor(), 0u);
  PuzzleCanvas canvas(600, 800);
  copied->Draw(&canvas.dc, CRect(0, 0, 600, 800), false);
  EXPECT_GT(canvas.Count(CRect(0, 0, 600, 600), 0), 1000);
}

TEST(DrawCrosswords, PreparedLikeTheToolMakesIt) {
  CDrawCrosswords crosswords(CRect(0, 0, 1000, 1000));
  PrepareLikeTheTool(crosswords);
  if (HasFatalFailure()) return;
  CCrosswordsObject* generator = crosswords.GetGenerator();
  int rows = 0;
  crosswords.GetDefsTable()->GetRowCount(rows);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(CellText(*crosswords.GetDefsTable(), 1, 1), "Frage");
  // The questions take the grid's font, made no larger than 3.5 mm and no smaller than
  // 2.5 mm to fit the room the frame keeps for them.
  const int questions = std::abs(generator->GetDefsFont()->lfHeight);
  EXPECT_LE(questions, std::min(35, std::abs(generator->GetHintsFont()->lfHeight)));
  EXPECT_GE(questions, 25);
  EXPECT_EQ(generator->GetDefsFont()->lfWeight, generator->GetHintsFont()->lfWeight);
  EXPECT_STREQ(generator->GetDefsFont()->lfFaceName, generator->GetHintsFont()->lfFaceName);
}

TEST(DrawCrosswords, ANewQuestionListHasRoomOnThePageForALineOfEveryRowAndColumn) {
  // A 10 x 10 crossword drawn over most of an A4 page: its grid font is far larger than a
  // question list of up to 22 lines below it can take.
  kv::SetCurrentPageSizeProvider([](CSize& size) {
    size = CSize(2100, 2970);
    return true;
  });
  CDrawCrosswords crosswords(CRect(100, 150, 2000, 2850));
  PrepareLikeTheTool(crosswords);
  kv::SetCurrentPageSizeProvider(nullptr);
  if (HasFatalFailure()) return;
  CCrosswordsObject* generator = crosswords.GetGenerator();
  const CRect list = crosswords.GetDefsTable()->GetRect();
  EXPECT_EQ(list.top, crosswords.GetHintsTable()->GetRect().bottom + 1);
  int line = 0;
  ASSERT_TRUE(crosswords.GetDefsTable()->GetRowHeight(0, line));
  EXPECT_LE(list.top + 22 * line, 2970) << "the question lines run off the page";
  EXPECT_LT(std::abs(generator->GetDefsFont()->lfHeight), std::abs(generator->GetHintsFont()->lfHeight));
  EXPECT_GE(std::abs(generator->GetDefsFont()->lfHeight), 25);
}

// A new crossword drawn over a frame lays out its grid and its list inside that frame and
// keeps room there for the most question lines it can get (one per grid row and column and
// the two headings): below the grid in a frame higher than wide, beside it in a wider one;
// a small frame keeps half of itself for the grid. Generated again with eight words, every
// question line lies on the page, and inside the frame where it had room for all.
TEST(DrawCrosswords, ANewCrosswordLaysOutItsGridAndItsQuestionsInsideItsFrame) {
  kv::SetCurrentPageSizeProvider([](CSize& size) {
    size = CSize(2100, 2970);
    return true;
  });
  struct Case {
    CRect frame;
    bool beside;
    bool roomForAll;  // whether the frame is high enough for 22 lines of the smallest font
  };
  const Case cases[] = {
      {CRect(100, 150, 2000, 2850), false, true},  // most of an A4 page
      {CRect(100, 1500, 2000, 2800), true, true},  // the lower half of the page
      {CRect(100, 100, 1200, 1200), false, false},  // a small square: the grid keeps half
  };
  const char* const words[][2] = {
      {"HAUS", "Gebaeude zum Wohnen"}, {"BAUM", "Hat Aeste und Blaetter"}, {"MOND", "Scheint in der Nacht"},
      {"ROSE", "Blume mit Dornen"},    {"SEE", "Stehendes Gewaesser"},    {"APFEL", "Fruechte am Stamm"},
      {"ESEL", "Grautier"},            {"TAL", "Senke zwischen Bergen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.left << "," << c.frame.top << "," << c.frame.right << ","
                                    << c.frame.bottom);
    CDrawCrosswords crosswords(c.frame);
    PrepareLikeTheTool(crosswords);
    if (HasFatalFailure()) break;
    const CRect grid = crosswords.GetHintsTable()->GetRect();
    CRect inside;
    inside.IntersectRect(grid, c.frame);
    EXPECT_EQ(inside, grid) << "the grid leaves its frame";
    int side = 0, high = 0;
    crosswords.GetHintsTable()->GetColumnWidth(1, side);
    crosswords.GetHintsTable()->GetRowHeight(1, high);
    EXPECT_EQ(side, high) << "the grid's cells are not square";
    const CRect list = crosswords.GetDefsTable()->GetRect();
    if (c.beside) {
      EXPECT_GT(list.left, grid.right);
      EXPECT_EQ(list.top, c.frame.top);
    } else {
      EXPECT_EQ(list.top, grid.bottom + 1);
    }
    inside.IntersectRect(list, c.frame);
    EXPECT_EQ(inside, list) << "the new list leaves the frame";
    int line = 0;
    ASSERT_TRUE(crosswords.GetDefsTable()->GetRowHeight(0, line));
    if (c.roomForAll)
      EXPECT_LE(list.top + 22 * line, c.frame.bottom) << "the frame has no room for every question line";
    else
      EXPECT_GE(grid.Height(), c.frame.Height() / 2 - 11);

    // Eight words generated again: every line of the longer list lies in the frame.
    auto generator = crosswords.GetGenerator()->Clone();
    generator->GetItemList().RemoveAll();
    for (const auto& word : words) generator->AddItem(word[0], word[1]);
    int index = -1;
    ASSERT_TRUE(generator->Generate(index));
    generator->SetCurrentTable(index);
    crosswords.SetGenerator(std::move(generator), true);
    const CRect longer = crosswords.GetDefsTable()->GetRect();
    int rows = 0;
    crosswords.GetDefsTable()->GetRowCount(rows);
    EXPECT_GT(rows, 6);
    EXPECT_EQ(longer.TopLeft(), list.TopLeft());
    if (c.roomForAll) EXPECT_LE(longer.bottom, c.frame.bottom);
    EXPECT_EQ(crosswords.CountQuestionLinesOffPage(), 0);
  }
  kv::SetCurrentPageSizeProvider(nullptr);
}

// Generated again with many more rows, a list that no longer fits the page says how many
// of its lines lie off the page; a crossword whose page is not known says none.
TEST(DrawCrosswords, QuestionLinesOffThePageAreCounted) {
  CDrawCrosswords crosswords(CRect(100, 2300, 1000, 2900));
  crosswords.SetGenerator(HandMadeGenerator(10, 10), true);
  EXPECT_EQ(crosswords.CountQuestionLinesOffPage(), 0);
  kv::SetCurrentPageSizeProvider([](CSize& size) {
    size = CSize(2100, 2970);
    return true;
  });
  const CRect list = crosswords.GetDefsTable()->GetRect();
  int line = 0, rows = 0;
  crosswords.GetDefsTable()->GetRowHeight(0, line);
  crosswords.GetDefsTable()->GetRowCount(rows);
  int expected = 0;
  for (int r = 0; r < rows; ++r) expected += list.top + (r + 1) * line > 2970 ? 1 : 0;
  EXPECT_EQ(crosswords.CountQuestionLinesOffPage(), expected);
  // Moved up onto the page, it fits again.
  crosswords.GetDefsTable()->Offset(CSize(0, 2000 - list.top));
  EXPECT_EQ(crosswords.CountQuestionLinesOffPage(), 0);
  kv::SetCurrentPageSizeProvider(nullptr);
}

// ---- undo commands --------------------------------------------------------------------

TEST(PuzzleCommands, SudokuListLinesAndFlagGoAndComeBack) {
  UndoRedo::CManager undo;
  auto sudoku = ColouredSudoku(CRect(0, 0, 270, 270));
  const std::string nine = sudoku->GetContent()->GetCell(0, 0)->GetText();
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CSudokuObjectCommand>(sudoku.get(), ListOf(PatternRecord(4)))));
  int rows = 0;
  sudoku->GetRowCount(rows);
  EXPECT_EQ(rows, 16);
  undo.Undo(1);
  sudoku->GetRowCount(rows);
  EXPECT_EQ(rows, 9);
  EXPECT_EQ(sudoku->GetSudoku()->GetCurrent()->cellCount, 81);
  undo.Redo(1);
  EXPECT_EQ(sudoku->GetSudoku()->GetCurrent()->cellCount, 256);
  undo.Undo(1);

  const LOGPEN red{PS_SOLID, {2, 0}, 0x0000FF};
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CSudokuBorderCommand>(sudoku.get(), red, 1)));
  EXPECT_TRUE(SamePen(sudoku->GetBorder(1), red));
  EXPECT_TRUE(SamePen(sudoku->GetObjectInfo()->GetCellInfo(3, 0)->GetBorder(CDrawTableCellInfo::kTop), red));
  undo.Undo(1);
  EXPECT_EQ(sudoku->GetBorder(1).lopnColor, 0u);
  EXPECT_EQ(sudoku->GetObjectInfo()->GetCellInfo(3, 0)->GetBorder(CDrawTableCellInfo::kTop).lopnColor, 0u);

  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CSudokuShowSolvedCommand>(sudoku.get(), true)));
  EXPECT_TRUE(sudoku->IsShowSolved());
  undo.Undo(1);
  EXPECT_FALSE(sudoku->IsShowSolved());
  EXPECT_EQ(sudoku->GetContent()->GetCell(0, 0)->GetText(), nine);

  // Without a target nothing happens.
  UndoRedo::CSudokuShowSolvedCommand orphan(nullptr, true);
  EXPECT_FALSE(orphan.Do());
}

TEST(PuzzleCommands, CrosswordGeneratorsAreParkedAndComeBack) {
  CMemMgr pool;
  ASSERT_TRUE(pool.Init());
  UndoRedo::CManager undo;
  CDrawCrosswords crosswords(CRect(0, 0, 1100, 1100));
  crosswords.SetGenerator(HandMadeGenerator(10, 10), true);
  auto other = std::make_unique<CCrosswordsObject>();
  other->SetRows(8);
  other->SetColumns(8);
  other->AddItem("Antwort", "Frage");
  int index = -1;
  ASSERT_TRUE(other->Generate(index));
  other->SetCurrentTable(index);
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CCrosswordsCommand>(&crosswords, std::move(other))));
  int rows = 0;
  crosswords.GetHintsTable()->GetRowCount(rows);
  EXPECT_EQ(rows, 9);
  EXPECT_EQ(CellText(*crosswords.GetDefsTable(), 1, 1), "Frage");
  for (int round = 0; round < 2; ++round) {
    undo.Undo(1);
    ASSERT_EQ(crosswords.GetGenerator()->GetWordCount(), 3) << round;
    crosswords.GetHintsTable()->GetRowCount(rows);
    EXPECT_EQ(rows, 11);
    EXPECT_EQ(CellText(*crosswords.GetDefsTable(), 1, 1), "Teil eines Baumes - Hoerorgan");
    undo.Redo(1);
    ASSERT_EQ(crosswords.GetGenerator()->GetWordCount(), 1) << round;
    EXPECT_EQ(crosswords.GetGenerator()->GetItemAt(0)->GetHint(), "Antwort");
  }
}

// On the screen the dashed lines between the cells run through the whole grid in one
// even rhythm at every zoom (18 pixels drawn, 6 left out), however the cells cut them:
// a pattern that started again at every cell left uneven pieces and long joints.
TEST(DrawSudoku, DashedGridLinesKeepOneEvenRhythmAcrossTheCellsAtEveryZoom) {
  constexpr COLORREF kGrid = RGB(0, 160, 0);
  for (int zoom : {25, 40, 67, 100}) {
    SCOPED_TRACE(zoom);
    auto sudoku = ColouredSudoku(CRect(0, 0, 900, 900));
    const LOGPEN grid = sudoku->GetBorder(CDrawSudoku::kGridBorder);
    sudoku->SetBorder(CDrawSudoku::kGridBorder, grid.lopnStyle, 1, 0, kGrid);
    sudoku->RebuildContent(true);
    const int px = 900 * zoom / 100 + 4;
    PuzzleCanvas screen(px, px);
    screen.dc.SetMapMode(MM_ANISOTROPIC);
    screen.dc.SetWindowExt(100, 100);
    screen.dc.SetViewportExt(zoom, zoom);
    sudoku->Draw(&screen.dc, CRect(0, 0, 910, 910), false);
    screen.Save("sudoku-" + std::to_string(zoom) + ".png");
    for (bool across : {true, false}) {
      // The line between the first two rows (columns), on the pixel row that has most of it.
      const int near = 100 * zoom / 100;
      auto at = [&](int along, int line) { return across ? screen.At(along, line) : screen.At(line, along); };
      int best = near, most = -1;
      for (int line = near - 2; line <= near + 2; ++line) {
        int count = 0;
        for (int along = 0; along < px; ++along) count += at(along, line) == kGrid;
        if (count > most) best = line, most = count;
      }
      // Runs of ink; where a crossing line meets a gap its pixel or two count as the gap.
      std::vector<std::pair<int, int>> dashes;  // start, length
      for (int along = 0; along < px;) {
        int run = 0;
        while (along + run < px && at(along + run, best) != 0xFFFFFF) ++run;
        if (run >= 3) dashes.emplace_back(along, run);
        along += std::max(run, 1);
      }
      ASSERT_GE(dashes.size(), 4u) << across;
      for (size_t i = 1; i + 1 < dashes.size(); ++i) {
        EXPECT_NEAR(dashes[i].second, 18, 1) << (across ? "across" : "down") << " dash " << i;
        EXPECT_NEAR(dashes[i].first - (dashes[i - 1].first + dashes[i - 1].second), 6, 1)
            << (across ? "across" : "down") << " gap before dash " << i;
      }
    }
  }
}

// On paper the dashes keep the lengths they have on the page's own raster, a tenth of a
// millimetre a pixel (18 drawn, 6 left out), at every printer resolution: a pattern of
// printer pixels shrank with the resolution until a fine printer's gaps could not be seen.
TEST(DrawSudoku, PrintedDashesKeepThePagesLengthsAtEveryPrinterResolution) {
  constexpr COLORREF kGrid = RGB(0, 160, 0);
  for (int dpi : {300, 600}) {
    SCOPED_TRACE(dpi);
    auto sudoku = ColouredSudoku(CRect(0, 0, 900, 900));
    const LOGPEN grid = sudoku->GetBorder(CDrawSudoku::kGridBorder);
    sudoku->SetBorder(CDrawSudoku::kGridBorder, grid.lopnStyle, 1, 0, kGrid);
    sudoku->RebuildContent(true);
    const auto px = [dpi](double tenths) { return int(tenths * dpi / 254 + 0.5); };
    const int size = px(900);
    PuzzleCanvas paper(size + 4, size + 4, dpi);
    const CRect target(0, 0, size, size);
    sudoku->PrintContent(&paper.dc, &target, 0, 0, 1, 1, CRect(), 0);
    // The line between the first two rows, on the pixel row that has most of it.
    int best = px(100), most = -1;
    for (int line = px(100) - 3; line <= px(100) + 3; ++line) {
      int count = 0;
      for (int along = 0; along < size; ++along) count += paper.At(along, line) == kGrid;
      if (count > most) best = line, most = count;
    }
    // Runs of ink; the lines crossing a gap (two cells' borders side by side, a few pixels
    // wide) count as the gap.
    std::vector<std::pair<int, int>> dashes;  // start, length
    for (int along = 0; along < size;) {
      int run = 0;
      while (along + run < size && paper.At(along + run, best) != 0xFFFFFF) ++run;
      if (run >= px(9)) dashes.emplace_back(along, run);
      along += std::max(run, 1);
    }
    ASSERT_GE(dashes.size(), 4u);
    for (size_t i = 1; i + 1 < dashes.size(); ++i) {
      EXPECT_NEAR(dashes[i].second, px(18), 2) << "dash " << i;
      EXPECT_NEAR(dashes[i].first - (dashes[i - 1].first + dashes[i - 1].second), px(6), 2) << "gap before dash " << i;
    }
  }
}

// A new sudoku sizes its numbers by the current page: a share of the smaller side, -67
// without a page (which an A4 page also gives).
TEST(DrawSudoku, NewSudokuTakesItsFontHeightFromTheCurrentPage) {
  struct Case {
    bool page;
    CSize size;
    int height;
  } cases[] = {{false, CSize(0, 0), -67}, {true, CSize(2100, 2970), -67}, {true, CSize(1200, 1200), -38},
               {true, CSize(3000, 1000), -32}};
  for (const Case& c : cases) {
    if (c.page)
      kv::SetCurrentPageSizeProvider([&c](CSize& size) {
        size = c.size;
        return true;
      });
    else
      kv::SetCurrentPageSizeProvider(nullptr);
    CDrawSudoku sudoku(CRect(0, 0, 900, 900));
    for (int32_t id : {CDrawSudoku::kContentFormatId, CDrawSudoku::kSolutionFormatId})
      EXPECT_EQ(sudoku.GetObjectInfo()->FindTextFormat(id)->GetLogFont()->lfHeight, c.height) << c.size.cx;
    for (const auto& unit : sudoku.GetScaleInfo().GetUnits()) EXPECT_EQ(unit.height, c.height);
  }
  kv::SetCurrentPageSizeProvider(nullptr);
}

// On the screen the solid lines of a sudoku run unbroken from edge to edge at every zoom:
// below full size neighbouring cells end and start on adjacent pixels, and a line that
// stopped short of its last pixel left a hole at every cell.
TEST(DrawSudoku, SolidLinesRunUnbrokenAtEveryZoom) {
  constexpr COLORREF kLine = RGB(0, 160, 0);
  for (int zoom : {19, 27, 33, 37, 50, 67}) {
    SCOPED_TRACE(zoom);
    auto sudoku = ColouredSudoku(CRect(101, 101, 1001, 1001));
    for (int kind : {CDrawSudoku::kMainBorder, CDrawSudoku::kMatrixBorder, CDrawSudoku::kGridBorder})
      sudoku->SetBorder(kind, PS_SOLID, 1, 0, kLine);
    sudoku->RebuildContent(true);
    const int px = 1100 * zoom / 100;
    PuzzleCanvas screen(px, px);
    screen.dc.SetMapMode(MM_ANISOTROPIC);
    screen.dc.SetWindowExt(100, 100);
    screen.dc.SetViewportExt(zoom, zoom);
    sudoku->Draw(&screen.dc, CRect(0, 0, 1100, 1100), false);
    POINT box[2] = {{101, 101}, {1000, 1000}};
    screen.dc.LPtoDP(box, 2);
    screen.dc.SetMapMode(MM_TEXT);
    // Every row and column of pixels inside the grid that holds a line holds it whole.
    int lines = 0;
    for (bool across : {true, false})
      for (int line = box[0].y; line <= box[1].y; ++line) {
        int count = 0;
        for (int along = box[0].x; along <= box[1].x; ++along)
          count += (across ? screen.At(along, line) : screen.At(line, along)) == kLine;
        if (count < (box[1].x - box[0].x) / 2) continue;
        ++lines;
        EXPECT_EQ(count, box[1].x - box[0].x + 1) << (across ? "row " : "column ") << line;
      }
    EXPECT_GE(lines, 20);  // ten each way; cells meeting on neighbouring pixels draw two
  }
}
