#pragma once
// A grid of text cells with one fixed header row and column (window class "MFCGridCtrl"):
// row heights and column widths in pixels, per-cell text, colours, DrawText format, font,
// margin and a user value, a rectangular selection, in-place editing and resizing of rows
// and columns by dragging the header lines. It reports to its parent with WM_NOTIFY and a
// GridNotify record: LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT (only when the text changed,
// after the grid stored it), LVN_ITEMCHANGED (the focused cell changed) and the drag codes
// below.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Wnd.h"

constexpr const char* kGridWindowClass = "MFCGridCtrl";
constexpr UINT GVN_COLUMN_RESIZE_BEGIN = 6024;
constexpr UINT GVN_COLUMN_RESIZE_END = 6025;
constexpr UINT GVN_ROW_RESIZE_BEGIN = 6026;
constexpr UINT GVN_ROW_RESIZE_END = 6027;

struct GridNotify {
  NMHDR hdr;
  int row;
  int column;
};

struct CCellID {
  int row = -1;
  int col = -1;
  bool IsValid() const { return row >= 0 && col >= 0; }
};

struct CCellRange {
  int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
  bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
  bool InRange(int row, int col) const {
    return IsValid() && row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
  }
};

class CGridCtrl;

// The editor that stands over a cell while its text is edited.
class CGridInplaceEdit : public CEdit {
 public:
  explicit CGridInplaceEdit(CGridCtrl* grid) : m_pGrid(grid) {}

 protected:
  UINT OnGetDlgCode() override { return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS; }
  // Escape ends the edit before the dialog sees it, so that it does not close the dialog.
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* newWnd) override;

 private:
  CGridCtrl* m_pGrid;
};

class CGridCtrl : public CWnd {
  DECLARE_DYNAMIC(CGridCtrl)

 public:
  struct Item {
    std::string text;
    COLORREF back = 0xFFFFFF;
    COLORREF fore = 0;
    UINT format = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
    bool hasFont = false;
    LOGFONT font{};
    LPARAM data = 0;
  };

  CGridCtrl();
  ~CGridCtrl() override;

  // ---- shape
  bool SetRowCount(int rows);
  bool SetColumnCount(int columns);
  int GetRowCount() const { return int(m_rowHeights.size()); }
  int GetColumnCount() const { return int(m_columnWidths.size()); }
  void SetFixedRowCount(int rows) { m_fixedRows = rows; }
  void SetFixedColumnCount(int columns) { m_fixedColumns = columns; }
  int GetFixedRowCount() const { return m_fixedRows; }
  int GetFixedColumnCount() const { return m_fixedColumns; }
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int column, int width);
  int GetRowHeight(int row) const;
  int GetColumnWidth(int column) const;
  // A row (column) with its header text before `before`, or at the end for -1; its index.
  int InsertRow(const std::string& heading, int before = -1);
  int InsertColumn(const std::string& heading, int before = -1);
  bool DeleteRow(int row);
  bool DeleteColumn(int column);
  // No rows and no columns.
  void DeleteAllItems();

  // ---- cells (false for a cell out of range)
  Item* GetItem(int row, int col);
  const Item* GetItem(int row, int col) const;
  bool SetItemText(int row, int col, const std::string& text);
  std::string GetItemText(int row, int col) const;
  bool SetItemBkColour(int row, int col, COLORREF color);
  bool SetItemFgColour(int row, int col, COLORREF color);
  bool SetItemFormat(int row, int col, UINT format);
  bool SetItemFont(int row, int col, const LOGFONT& font);
  bool SetItemData(int row, int col, LPARAM data);
  LPARAM GetItemData(int row, int col) const;
  // The margin of every cell (pixels on each side of the text).
  int GetItemMargin() const { return m_margin; }
  void SetDefaultMargin(int margin) { m_margin = margin; }
  void SetDefaultBkColor(COLORREF color) { m_defaultBack = color; }
  void SetEditable(bool editable) { m_bEditable = editable; }
  // Whether the user may drag the header lines to resize rows and columns, and select
  // cells with the mouse; both are allowed unless turned off.
  void SetResizable(bool resizable) { m_bResizable = resizable; }
  void EnableSelection(bool selectable) { m_bSelectable = selectable; }
  // The dialog's zoom (grid pixels per table unit), read while drawing; not owned.
  void SetZoom(const double* zoom) { m_pZoom = zoom; }

  // ---- selection
  bool IsCellSelected(int row, int col) const { return m_selection.InRange(row, col); }
  CCellRange GetSelectedCellRange() const { return m_selection; }
  void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol);
  CCellID GetFocusCell() const { return m_focus; }
  // Makes the cell the focused one and the selection, and reports it.
  void SetFocusCell(int row, int col);
  // The cell under a client point; invalid when none.
  CCellID GetCellFromPt(CPoint point) const;
  CRect GetCellRect(int row, int col) const;

  // ---- editing
  // Opens the editor over a cell that is not fixed; `initial` replaces the text when set.
  bool EditCell(int row, int col, const std::string* initial = nullptr);
  // Closes the editor; with `store` the text goes into the cell.
  void EndEditing(bool store);
  bool IsEditing() const { return m_editing.IsValid(); }
  CEdit* GetEditor() { return m_pEdit.get(); }

  void Refresh();
  // The scroll position of the cells that are not fixed, in pixels.
  CPoint GetScrollOffset() const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  UINT OnGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

 private:
  // Left edge of a column and top edge of a row in client coordinates: the cells that are
  // not fixed move with the scroll bars (a grid made with WS_HSCROLL, WS_VSCROLL).
  int ColumnLeft(int column) const;
  int RowTop(int row) const;
  // The scroll bars' ranges from the cells' total size and the client size.
  void UpdateScrollBars();
  void ScrollTo(int bar, int pos);
  LRESULT Notify(UINT code, int row, int col);
  // The header line near a point: the column (row) whose right (bottom) edge it is, or -1.
  int ColumnEdgeAt(CPoint point) const;
  int RowEdgeAt(CPoint point) const;
  void DrawCell(CDC& dc, int row, int col, const CRect& rect);

  std::vector<int> m_rowHeights;
  std::vector<int> m_columnWidths;
  std::vector<std::vector<Item>> m_items;  // [row][column]
  int m_fixedRows = 1;
  int m_fixedColumns = 1;
  int m_margin = 0;
  COLORREF m_defaultBack = 0xFFFFFF;
  bool m_bEditable = false;
  bool m_bResizable = true;
  bool m_bSelectable = true;
  const double* m_pZoom = nullptr;
  CCellRange m_selection;
  CCellID m_focus;
  CCellID m_anchor;
  bool m_bSelecting = false;
  // Dragging a header line: the column or row whose edge moves, and where it started.
  int m_resizeColumn = -1;
  int m_resizeRow = -1;
  CPoint m_resizeStart;
  int m_resizeOriginal = 0;
  CCellID m_editing;
  std::string m_textBeforeEdit;
  std::unique_ptr<CGridInplaceEdit> m_pEdit;
};
