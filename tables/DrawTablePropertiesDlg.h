#pragma once
// "Tabellen-Eigenschaften": the cell texts, rows, columns, sizes, alignments and angle of a
// plain table, shown in a grid. The dialog changes the table while it is open; its owner
// keeps a copy to restore on Cancel and turns the whole change into one undo step on OK.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/GridCtrl.h"

class CDrawTable;
class CDrawTableCellInfo;
class CTableCellContent;
class CTableCellPropertySheet;

constexpr UINT IDD_TABLE_PROPERTIES = 867;
constexpr int IDC_TABLE_GRID = 1291;
constexpr int IDC_TABLE_CELL_TEXT = 1234;
constexpr int IDC_TABLE_ADD_ROW = 1308;
constexpr int IDC_TABLE_DELETE_ROWS = 1309;
constexpr int IDC_TABLE_ADD_COLUMN = 1310;
constexpr int IDC_TABLE_DELETE_COLUMNS = 1311;
constexpr int IDC_TABLE_CELL_PROPERTIES = 1312;
constexpr int IDC_TABLE_ROW_HEIGHT = 1124;
constexpr int IDC_TABLE_ROW_HEIGHT_SPIN = 1056;
constexpr int IDC_TABLE_COLUMN_WIDTH = 1125;
constexpr int IDC_TABLE_COLUMN_WIDTH_SPIN = 1057;
constexpr int IDC_TABLE_ANGLE = 1123;
constexpr int IDC_TABLE_ANGLE_SPIN = 1055;
constexpr int IDC_TABLE_PREVIEW = 1137;
constexpr int IDC_TABLE_ZOOM = 1034;
constexpr int IDC_TABLE_EXPORT = 1337;
constexpr int IDC_TABLE_IMPORT = 1338;

class CDrawTablePropertiesDlg : public CDialog {
  DECLARE_DYNAMIC(CDrawTablePropertiesDlg)

 public:
  // `invalidate` repaints the table in the layout view (empty: nothing to repaint).
  CDrawTablePropertiesDlg(CDrawTable* table, std::function<void()> invalidate, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool IsModified() const { return m_bModified; }
  void SetModified(bool modified);

  // What the user does, also for tests.
  void AppendRow();
  void AppendColumn();
  void DeleteSelectedRows();
  void DeleteSelectedColumns();
  void ChooseZoom(int index);
  // The horizontal (vertical) alignment of the selected cells; false when none changed.
  bool AlignSelection(bool horizontal, int align);
  void InsertRowBeforeCurrent();
  void InsertColumnBeforeCurrent();
  // The right-click menu's resource for the grid cell (628, 631, 632), or 0 for none;
  // selects the whole row or column under a header.
  UINT PrepareContextMenu(int gridRow, int gridColumn);
  void ExportText();
  void ImportText();
  // "Eigenschaften" of the selected cells: the cells' property sheet, run modally.
  void OpenCellProperties();
  // The selected cells with copies of their records, for the cells' property sheet.
  struct CellSheetLists {
    std::vector<CTableCellContent*> contents;
    std::vector<CDrawTableCellInfo*> formats;
    std::vector<std::unique_ptr<CTableCellContent>> contentCopies;
    std::vector<std::unique_ptr<CDrawTableCellInfo>> formatCopies;
    std::vector<CTableCellContent*> contentCopyPointers;
    std::vector<CDrawTableCellInfo*> formatCopyPointers;
  };
  // The sheet over the selected cells (null when no cell is selected), and what follows
  // its run: Cancel copies the records back from their copies, the grid shows the cells.
  std::unique_ptr<CTableCellPropertySheet> PrepareCellProperties(CellSheetLists& lists);
  void FinishCellProperties(CTableCellPropertySheet& sheet, CellSheetLists& lists, bool cancelled);
  // The zoom the grid is drawn at (grid pixels per table unit).
  double GetZoom() const { return m_zoom; }
  CGridCtrl& GetGrid() { return m_grid; }

  int m_nAngle = 0;
  int m_bPreview = 1;
  std::string m_strCellText;
  int m_nRowHeight = 0;
  int m_nColumnWidth = 0;
  int m_nZoomIndex = -1;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;

 private:
  void FillGrid();
  void ClearGridCells();
  void UpdateGrid();
  void UpdateSelection();
  void FillGridCell(int gridRow, int gridColumn, int row, int column);
  void AddNewRowLine();
  double BestZoom() const;
  // Repaints the table in the view while "Vorschau" is ticked.
  void Repaint();
  // The object's frame grows or shrinks with the table's total width (height).
  void FollowWidth(int totalBefore);
  void FollowHeight(int totalBefore);
  // After rows were added: when the frame, grown with the table, would reach past the
  // bottom of its page, the rows are made lower in proportion so that it ends there.
  // False, with nothing changed, when a row would get too low for a readable line.
  bool FitRowsToPage(int totalBefore);
  // Takes back the row just added at `row` because the page has no room for it, and says so.
  void RefuseRowWithoutRoom(int row);
  int TotalWidth() const;
  int TotalHeight() const;
  CTableCellContent* CellOf(int gridRow, int gridColumn) const;
  // A row made from the new-row line, the edited column taking `text`.
  void RowFromNewLine(int gridColumn, const std::string& text);
  // Appends a table row shaped like the last one: its height and cell formats, so that a
  // text typed there is drawn like the rows above it.
  bool AddRowLikeLast();
  void OnCellTextTyped();
  void OnSizeTyped(bool row);
  void OnAngleTyped();
  void OnEndLabelEdit(int gridRow, int gridColumn);
  void OnResizeEnd(bool column, int index);
  // The rows (columns) whose cells the selection fully covers, above the new-row line.
  std::vector<int> FullySelected(bool rows) const;

  CDrawTable* m_pTable;
  std::function<void()> m_invalidate;
  CGridCtrl m_grid;
  int m_nRows = 0;
  int m_nColumns = 0;
  int m_nCurrentRow = -1;
  int m_nCurrentColumn = -1;
  bool m_bModified = false;
  double m_zoom = 1.0;
  int m_nDragStart = 0;
  // Set while the dialog writes the edits itself, so that their change notices are not
  // taken for typing.
  bool m_bUpdating = false;
};
