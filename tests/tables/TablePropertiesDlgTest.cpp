// "Tabellen-Eigenschaften": the grid of a table's cells, rows made from the new-row line,
// rows and columns deleted with the question, the zoom, the angle and the OK button.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tables/CreateTableDialog.h"
#include "tables/DrawTable.h"
#include "tables/DrawTablePropertiesDlg.h"
#include "tables/NewObjectFont.h"

namespace {

struct OpenDialog {
  explicit OpenDialog(CDrawTable* table) : dialog(table, [this] { ++repaints; }) {
    EXPECT_TRUE(dialog.Create(IDD_TABLE_PROPERTIES));
  }
  ~OpenDialog() { dialog.DestroyWindow(); }
  bool OkEnabled() { return dialog.GetDlgItem(IDOK)->IsWindowEnabled(); }
  CDrawTablePropertiesDlg dialog;
  int repaints = 0;
};

std::string CellText(const CDrawTable& table, int row, int column) {
  const CTableCellContent* cell = table.GetContent()->GetCell(row, column);
  return cell ? cell->GetText() : "<none>";
}

}  // namespace

TEST(TablePropertiesDlg, GridShowsHeadersAndTheNewRowLineAndTypingThereMakesARow) {
  CDrawTable table(CRect(0, 0, 2310, 134), 2, 3);
  OpenDialog open(&table);
  CGridCtrl& grid = open.dialog.GetGrid();
  ASSERT_EQ(grid.GetRowCount(), 4);
  ASSERT_EQ(grid.GetColumnCount(), 4);
  EXPECT_EQ(grid.GetItemText(0, 1), "1");
  EXPECT_EQ(grid.GetItemText(0, 3), "3");
  EXPECT_EQ(grid.GetItemText(1, 0), "1");
  EXPECT_EQ(grid.GetItemText(2, 0), "2");
  EXPECT_EQ(grid.GetItemText(3, 0), "*");
  EXPECT_FALSE(open.OkEnabled());

  // "abc" typed into the new-row line's second cell.
  grid.SetFocusCell(3, 2);
  ASSERT_TRUE(grid.EditCell(3, 2));
  grid.GetEditor()->SetWindowText("abc");
  grid.EndEditing(true);
  int rows = 0;
  ASSERT_TRUE(table.GetRowCount(rows));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(CellText(table, 2, 1), "abc");
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetItemText(3, 0), "3");
  EXPECT_EQ(grid.GetItemText(4, 0), "*");
  EXPECT_EQ(grid.GetItemText(3, 2), "abc");
  // The frame grows as the rows do: 3 : 2.
  EXPECT_EQ(table.GetRect().Height(), 201);
  EXPECT_TRUE(open.OkEnabled());
  EXPECT_GT(open.repaints, 0);

  // A plain cell edited keeps its row count.
  ASSERT_TRUE(grid.EditCell(1, 1));
  grid.GetEditor()->SetWindowText("x");
  grid.EndEditing(true);
  EXPECT_EQ(CellText(table, 0, 0), "x");
  ASSERT_TRUE(table.GetRowCount(rows));
  EXPECT_EQ(rows, 3);
}

TEST(TablePropertiesDlg, AnAppendedRowTakesTheShapeOfTheRowAboveAndTheFrameGrows) {
  // Drawn as the table tool leaves it: two rows of 4 mm, the fonts fitted to them.
  CDrawTable table(CRect(0, 0, 2310, 80), 2, 3);
  for (int r = 0; r < 2; ++r) {
    table.SetRowHeight(r, 40);
    for (int c = 0; c < 3; ++c) table.GetContent()->GetCell(r, c)->SetText("Zeile");
  }
  table.FitFontsToCells();
  const LOGFONT fitted = *table.GetObjectInfo()->GetCellInfo(1, 0)->GetLogFont();
  OpenDialog open(&table);
  CGridCtrl& grid = open.dialog.GetGrid();
  // "Hinzufügen", then a text typed into the new row; the new-row line makes a third.
  open.dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLE_ADD_ROW, BN_CLICKED),
                          LPARAM(open.dialog.GetDlgItem(IDC_TABLE_ADD_ROW)->m_hWnd));
  ASSERT_TRUE(grid.EditCell(3, 1));
  grid.GetEditor()->SetWindowText("Zeile");
  grid.EndEditing(true);
  ASSERT_TRUE(grid.EditCell(4, 1));
  grid.GetEditor()->SetWindowText("Zeile");
  grid.EndEditing(true);
  int rows = 0;
  ASSERT_TRUE(table.GetRowCount(rows));
  ASSERT_EQ(rows, 4);
  CDC measure;
  ASSERT_TRUE(measure.CreateCompatibleDC(nullptr));
  for (int r = 2; r < 4; ++r) {
    int height = 0;
    ASSERT_TRUE(table.GetRowHeight(r, height));
    EXPECT_EQ(height, 40) << r;
    const LOGFONT* font = table.GetObjectInfo()->GetCellInfo(r, 0)->GetLogFont();
    EXPECT_EQ(font->lfHeight, fitted.lfHeight) << r;
    CFont made;
    ASSERT_TRUE(made.CreateFontIndirect(font));
    CFont* old = measure.SelectObject(&made);
    EXPECT_LE(measure.GetTextExtent(CellText(table, r, 0)).cy, height) << "the text of row " << r << " is cut";
    measure.SelectObject(old);
  }
  EXPECT_EQ(table.GetRect().Height(), 160);
}

// A table near the bottom of an A4 page: "Hinzufügen" grows it down to the page's bottom;
// further rows make all rows lower in proportion, so that the table ends there; once its
// rows would get too low for a readable line (1.8 mm), a further row is refused with a
// word, and the table stays as it was.
TEST(TablePropertiesDlg, RowsAddedAtThePageBottomMakeTheRowsLowerUntilTheyWouldBeUnreadable) {
  kv::SetCurrentPageSizeProvider([](CSize& size) {
    size = CSize(2100, 2970);
    return true;
  });
  CDrawTable table(CRect(0, 2700, 2310, 2901), 3, 3);
  OpenDialog open(&table);
  kv::MessageRecorder messages;
  const auto add = [&] {
    open.dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TABLE_ADD_ROW, BN_CLICKED),
                            LPARAM(open.dialog.GetDlgItem(IDC_TABLE_ADD_ROW)->m_hWnd));
    int rows = 0;
    table.GetRowCount(rows);
    return rows;
  };
  const auto heights = [&] {
    std::vector<int> all;
    for (int r = 0, height = 0; table.GetRowHeight(r, height); ++r) all.push_back(height);
    return all;
  };
  EXPECT_EQ(add(), 4);
  EXPECT_EQ(table.GetRect(), CRect(0, 2700, 2310, 2968));
  EXPECT_EQ(heights(), std::vector<int>(4, 67));
  EXPECT_EQ(add(), 5);
  EXPECT_LE(table.GetRect().bottom, 2970);
  EXPECT_GE(table.GetRect().bottom, 2965);
  for (int height : heights()) EXPECT_NEAR(height, 270 / 5, 1);
  EXPECT_TRUE(messages.Texts().empty());

  int rows = 5;
  for (int i = 0; i < 20 && messages.Texts().empty(); ++i) rows = add();
  // Rows of one height would stop at 270 / 18 = 15; the added rows are copies of the last,
  // whose height rounds a unit either way.
  EXPECT_GE(rows, 270 / 18 - 1);
  EXPECT_LE(rows, 270 / 18);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("keinen Platz für eine weitere Zeile"), std::string::npos);
  EXPECT_LE(table.GetRect().bottom, 2970);
  for (int height : heights()) EXPECT_GE(height, 18);
  EXPECT_EQ(open.dialog.GetGrid().GetRowCount(), rows + 2) << "the grid shows the refused row";
  kv::SetCurrentPageSizeProvider(nullptr);
}

TEST(TablePropertiesDlg, EscapeWhileEditingACellEndsTheEditAndLeavesTheDialogOpen) {
  CDrawTable table(CRect(0, 0, 2310, 134), 2, 3);
  table.GetContent()->GetCell(0, 0)->SetText("alt");
  OpenDialog open(&table);
  open.dialog.ShowWindow(SW_SHOW);
  CGridCtrl& grid = open.dialog.GetGrid();
  ASSERT_TRUE(grid.EditCell(1, 1));
  grid.GetEditor()->SetWindowText("neu");
  grid.GetEditor()->SetFocus();
  kv::uitest::Key(VK_ESCAPE);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_TRUE(open.dialog.IsWindowVisible()) << "Escape belongs to the cell's edit, not to the dialog";
  EXPECT_EQ(CellText(table, 0, 0), "alt");
}

TEST(TablePropertiesDlg, ALargeTableScrollsUnderItsHeadersAt120Percent) {
  CDrawTable table(CRect(0, 0, 1200, 600), 12, 12);
  for (int i = 0; i < 12; ++i) {
    table.SetColumnWidth(i, 100);
    table.SetRowHeight(i, 50);
  }
  OpenDialog open(&table);
  open.dialog.ShowWindow(SW_SHOW);
  open.dialog.ChooseZoom(12);
  CGridCtrl& grid = open.dialog.GetGrid();
  CRect client;
  grid.GetClientRect(&client);
  const int lastRow = grid.GetRowCount() - 1, lastColumn = grid.GetColumnCount() - 1;
  ASSERT_GT(grid.GetCellRect(lastRow, lastColumn).right, client.right) << "the table is wider than the grid";
  ASSERT_GT(grid.GetCellRect(lastRow, lastColumn).bottom, client.bottom);
  grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  // The last cell comes into view; the headers stay where they were.
  const CRect last = grid.GetCellRect(lastRow, lastColumn);
  EXPECT_LE(last.right, client.right);
  EXPECT_LE(last.bottom, client.bottom);
  EXPECT_GT(last.left, grid.GetColumnWidth(0));
  const CCellID hit = grid.GetCellFromPt(last.CenterPoint());
  EXPECT_EQ(hit.row, lastRow);
  EXPECT_EQ(hit.col, lastColumn);
  EXPECT_EQ(grid.GetCellRect(0, lastColumn).top, 0);
  EXPECT_EQ(grid.GetCellRect(lastRow, 0).left, 0);
  EXPECT_EQ(grid.GetCellFromPt(CPoint(2, last.CenterPoint().y)).col, 0) << "the row header lies over the cells";
  // Editing a scrolled cell puts the editor over it.
  ASSERT_TRUE(grid.EditCell(lastRow, lastColumn));
  CRect editor;
  grid.GetEditor()->GetWindowRect(&editor);
  grid.ScreenToClient(&editor);
  EXPECT_EQ(editor.TopLeft(), last.TopLeft());
  grid.EndEditing(false);
}

TEST(TablePropertiesDlg, DeletingAsksWithTheCountAndKeepsOneRowAndOneColumn) {
  CDrawTable table(CRect(0, 0, 2310, 201), 3, 3);
  for (int r = 0; r < 3; ++r) table.GetContent()->GetCell(r, 0)->SetText("r" + std::to_string(r));
  OpenDialog open(&table);
  CGridCtrl& grid = open.dialog.GetGrid();
  {
    // Rows 1 and 2, all columns: the question names 2; "Nein" changes nothing.
    kv::MessageRecorder messages;
    messages.QueueAnswer(IDNO);
    grid.SetSelectedRange(1, 0, 2, 3);
    open.dialog.DeleteSelectedRows();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sie löschen gerade 2 Reihen. Sind Sie sicher?"});
    int rows = 0;
    table.GetRowCount(rows);
    EXPECT_EQ(rows, 3);
  }
  {
    kv::MessageRecorder messages;
    messages.QueueAnswer(IDYES);
    grid.SetSelectedRange(1, 0, 2, 3);
    open.dialog.DeleteSelectedRows();
    int rows = 0;
    table.GetRowCount(rows);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(CellText(table, 0, 0), "r2");
    EXPECT_EQ(table.GetRect().Height(), 67);
  }
  {
    // Every row selected: one stays, and the frame keeps a height to follow.
    kv::MessageRecorder messages;
    messages.QueueAnswer(IDYES);
    grid.SetSelectedRange(1, 0, 1, 3);
    open.dialog.DeleteSelectedRows();
    int rows = 0;
    table.GetRowCount(rows);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(table.GetRect().Height(), 67);
  }
  {
    // All three columns: the question names 2 and two go.
    kv::MessageRecorder messages;
    messages.QueueAnswer(IDYES);
    grid.SetSelectedRange(0, 1, grid.GetRowCount() - 1, 3);
    open.dialog.DeleteSelectedColumns();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sie löschen gerade 2 Spalten. Sind Sie sicher?"});
    int columns = 0;
    table.GetColumnCount(columns);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(table.GetRect().Width(), 770);
  }
  EXPECT_TRUE(open.OkEnabled());
}

TEST(TablePropertiesDlg, BestViewFitsTheGridAndTheAngleTurnsTheTableAtOnce) {
  CDrawTable small(CRect(0, 0, 200, 60), 1, 2);
  small.SetColumnWidth(0, 100);
  small.SetColumnWidth(1, 100);
  small.SetRowHeight(0, 30);
  {
    OpenDialog open(&small);
    EXPECT_DOUBLE_EQ(open.dialog.GetZoom(), 1.0);
    open.dialog.ChooseZoom(5);
    EXPECT_DOUBLE_EQ(open.dialog.GetZoom(), 0.5);
  }
  CDrawTable wide(CRect(0, 0, 4000, 67), 1, 2);
  {
    OpenDialog open(&wide);
    CRect client;
    open.dialog.GetGrid().GetClientRect(&client);
    wide.SetColumnWidth(0, client.Width() - 15);
    wide.SetColumnWidth(1, client.Width() - 15);
    open.dialog.ChooseZoom(1);
    open.dialog.ChooseZoom(0);
    EXPECT_LE(open.dialog.GetZoom(), 0.5);

    open.dialog.SetDlgItemText(IDC_TABLE_ANGLE, "900");
    EXPECT_EQ(wide.GetAngle(), 900);
    EXPECT_TRUE(open.OkEnabled());
  }
}

TEST(CreateTableDialog, OffersTwoAndTwoStaysOpenOnEscapeAndRefusesZero) {
  CCreateTableDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_CREATE_TABLE));
  EXPECT_EQ(dialog.GetWindowText(), "Tabellen-Eigenschaften");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_CREATE_TABLE_COLUMNS), "2");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_CREATE_TABLE_ROWS), "2");
  EXPECT_EQ(dialog.GetDlgItem(IDCANCEL), nullptr);
  dialog.OnCancel();
  EXPECT_TRUE(dialog.IsWindowVisible() || dialog.GetSafeHwnd());
  {
    kv::MessageRecorder messages;
    dialog.SetDlgItemText(IDC_CREATE_TABLE_COLUMNS, "0");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("1"), std::string::npos);
    EXPECT_NE(messages.Texts()[0].find("100"), std::string::npos);
  }
  dialog.SetDlgItemText(IDC_CREATE_TABLE_COLUMNS, "4");
  dialog.SetDlgItemText(IDC_CREATE_TABLE_ROWS, "3");
  EXPECT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_nColumns, 4);
  EXPECT_EQ(dialog.m_nRows, 3);
  dialog.DestroyWindow();
}

TEST(TablePropertiesDlg, MenusSelectTheirRowOrColumnAndAlignmentsChangeOnlyWhatDiffers) {
  CDrawTable table(CRect(0, 0, 2310, 201), 3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) table.GetObjectInfo()->GetCellInfo(r, c)->SetHAlign(1);
  table.GetContent()->GetCell(1, 0)->SetText("zwei");
  OpenDialog open(&table);
  CGridCtrl& grid = open.dialog.GetGrid();
  // "Zentriert" on cells already centred changes nothing and leaves OK disabled.
  EXPECT_EQ(open.dialog.PrepareContextMenu(1, 1), 628u);
  grid.SetSelectedRange(1, 1, 2, 3);
  EXPECT_FALSE(open.dialog.AlignSelection(true, 1));
  EXPECT_FALSE(open.OkEnabled());
  EXPECT_TRUE(open.dialog.AlignSelection(false, 8));
  EXPECT_EQ(table.GetObjectInfo()->GetCellInfo(1, 2)->GetVAlign(), 8);
  EXPECT_NE(table.GetObjectInfo()->GetCellInfo(2, 2)->GetVAlign(), 8) << "the third row was not selected";
  EXPECT_TRUE(open.OkEnabled());

  // A row header's menu selects that whole row; its "Zeile löschen" deletes that row.
  EXPECT_EQ(open.dialog.PrepareContextMenu(2, 0), 631u);
  const CCellRange row = grid.GetSelectedCellRange();
  EXPECT_EQ(row.minRow, 2);
  EXPECT_EQ(row.maxRow, 2);
  EXPECT_EQ(row.maxCol, 3);
  {
    kv::MessageRecorder messages;
    messages.QueueAnswer(IDYES);
    open.dialog.DeleteSelectedRows();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sie löschen gerade 1 Reihen. Sind Sie sicher?"});
  }
  int rows = 0;
  table.GetRowCount(rows);
  EXPECT_EQ(rows, 2);
  EXPECT_NE(table.GetContent()->GetCell(1, 0)->GetText(), "zwei");
  // The new-row line and the corner have no menu; a column header has its own.
  EXPECT_EQ(open.dialog.PrepareContextMenu(grid.GetRowCount() - 1, 0), 0u);
  EXPECT_EQ(open.dialog.PrepareContextMenu(0, 0), 0u);
  EXPECT_EQ(open.dialog.PrepareContextMenu(0, 2), 632u);
  open.dialog.InsertColumnBeforeCurrent();
  int columns = 0;
  table.GetColumnCount(columns);
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(table.GetRect().Width(), 3080);
}
