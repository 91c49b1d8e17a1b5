/*
 * Draws a table of text cells and turns mouse and keyboard input into selection, resizing,
 * scrolling and in-place edits. Row heights, column widths and the cell table must keep matching
 * sizes, because the counts come from the first two while GetItem indexes the third. ColumnLeft
 * and RowTop place cells for both painting and hit testing, so what is drawn and what is clicked
 * agree. One editor control is reused for the cells, and an edit finishes through EndEditing,
 * whichever event causes it. Notify calls the parent synchronously, so its handler can change the
 * grid before the calling method continues. The setters for sizes and cell contents do not
 * repaint, so call Refresh after a batch of changes.
 */
#include "platform/ui/GridCtrl.h"

#include <algorithm>
#include <memory>

#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowCore.h"

IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)

namespace {

constexpr int kEdgeSlack = 3;  // pixels either side of a header line that grab it
constexpr COLORREF kFixedBack = RGB(212, 208, 200);
constexpr COLORREF kSelectedBack = RGB(198, 214, 239);
constexpr UINT kEditId = 1;

}  // namespace

namespace kv::ui {
// One of the layer's controls: every dialog template can name it.
void RegisterGridClass() { RegisterClassObject(std::make_unique<WindowClass>(kGridWindowClass, CS_DBLCLKS, 0, 0xFFFFFF)); }
}  // namespace kv::ui

BOOL CGridInplaceEdit::PreTranslateMessage(MSG* msg) {
  // 0x1B is the character Escape produces; it is swallowed here as well as the key itself, so
  // neither message goes further.
  if (msg->message == WM_CHAR && msg->wParam == 0x1B) return TRUE;
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return CEdit::PreTranslateMessage(msg);
  m_pGrid->EndEditing(false);
  return TRUE;
}

void CGridInplaceEdit::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  // Enter and Tab both store the text and are not passed to CEdit, so neither is handled there as
  // an editing key.
  if (vk == VK_RETURN || vk == VK_TAB) {
    m_pGrid->EndEditing(true);
    return;
  }
  if (vk == VK_ESCAPE) {
    m_pGrid->EndEditing(false);
    return;
  }
  CEdit::OnKeyDown(vk, repeat, flags);
}

void CGridInplaceEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  // Losing the focus stores the text. When EndEditing itself moved the focus, m_editing is already
  // cleared and this nested call returns at once, which keeps a cancelled edit from being stored.
  m_pGrid->EndEditing(true);
}

CGridCtrl::CGridCtrl() = default;

CGridCtrl::~CGridCtrl() = default;

// ---- shape ------------------------------------------------------------------------------

bool CGridCtrl::SetRowCount(int rows) {
  if (rows < 0) return false;
  // Existing rows keep their height and contents, and new ones are 20 pixels high. The heights and
  // the cell table are resized together, and each new row gets one item per current column.
  m_rowHeights.resize(size_t(rows), 20);
  m_items.resize(size_t(rows), std::vector<Item>(m_columnWidths.size()));
  return true;
}

bool CGridCtrl::SetColumnCount(int columns) {
  if (columns < 0) return false;
  m_columnWidths.resize(size_t(columns), 60);
  // Each row has its own vector of items, so a change in the column count has to reach all of
  // them.
  for (auto& row : m_items) row.resize(size_t(columns));
  return true;
}

bool CGridCtrl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= GetRowCount()) return false;
  // A negative size becomes 0, which hides the row: its rectangle is empty, so it is neither
  // painted nor hit by the mouse.
  m_rowHeights[size_t(row)] = std::max(0, height);
  return true;
}

bool CGridCtrl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  m_columnWidths[size_t(column)] = std::max(0, width);
  return true;
}

int CGridCtrl::GetRowHeight(int row) const {
  return row >= 0 && row < GetRowCount() ? m_rowHeights[size_t(row)] : -1;
}

int CGridCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? m_columnWidths[size_t(column)] : -1;
}

int CGridCtrl::InsertRow(const std::string& heading, int before) {
  // Any index outside 0 to the row count means append; with 4 rows, both -1 and 9 become 4.
  if (before < 0 || before > GetRowCount()) before = GetRowCount();
  m_rowHeights.insert(m_rowHeights.begin() + before, 20);
  std::vector<Item> row(m_columnWidths.size());
  for (Item& item : row) item.back = m_defaultBack;
  // The heading lives in column 0, so it is kept only if the grid already has a column.
  if (!row.empty()) row[0].text = heading;
  m_items.insert(m_items.begin() + before, std::move(row));
  // The stored range holds plain indexes that the insertion may have shifted, so the selection is
  // dropped rather than left on other cells.
  m_selection = CCellRange();
  return before;
}

int CGridCtrl::InsertColumn(const std::string& heading, int before) {
  if (before < 0 || before > GetColumnCount()) before = GetColumnCount();
  m_columnWidths.insert(m_columnWidths.begin() + before, 60);
  for (auto& row : m_items) {
    Item item;
    item.back = m_defaultBack;
    row.insert(row.begin() + before, item);
  }
  // The heading goes into row 0, so that row must exist before columns are inserted with headings.
  if (!m_items.empty()) m_items[0][size_t(before)].text = heading;
  m_selection = CCellRange();
  return before;
}

bool CGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= GetRowCount()) return false;
  // An edit in the row being removed is cancelled, not stored, before its indexes stop referring
  // to that cell.
  if (m_editing.row == row) EndEditing(false);
  m_rowHeights.erase(m_rowHeights.begin() + row);
  m_items.erase(m_items.begin() + row);
  m_selection = CCellRange();
  // With 5 rows and the focus on row 4, deleting one leaves rows 0 to 3, so the focus is cleared
  // instead of pointing past the end.
  if (m_focus.row >= GetRowCount()) m_focus = CCellID();
  return true;
}

bool CGridCtrl::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  if (m_editing.col == column) EndEditing(false);
  m_columnWidths.erase(m_columnWidths.begin() + column);
  for (auto& row : m_items) row.erase(row.begin() + column);
  m_selection = CCellRange();
  if (m_focus.col >= GetColumnCount()) m_focus = CCellID();
  return true;
}

void CGridCtrl::DeleteAllItems() {
  // The edit is cancelled while its cell still exists; after this the grid has neither rows nor
  // columns, so both must be set up again.
  EndEditing(false);
  m_rowHeights.clear();
  m_columnWidths.clear();
  m_items.clear();
  m_selection = CCellRange();
  m_focus = m_anchor = CCellID();
}

// ---- cells ------------------------------------------------------------------------------

CGridCtrl::Item* CGridCtrl::GetItem(int row, int col) {
  // The range check the cell accessors rely on. The pointer refers into the vectors, so it must
  // not be kept across a change in the number of rows or columns.
  if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount()) return nullptr;
  return &m_items[size_t(row)][size_t(col)];
}

const CGridCtrl::Item* CGridCtrl::GetItem(int row, int col) const {
  return const_cast<CGridCtrl*>(this)->GetItem(row, col);
}

bool CGridCtrl::SetItemText(int row, int col, const std::string& text) {
  Item* item = GetItem(row, col);
  if (item) item->text = text;
  return item != nullptr;
}

std::string CGridCtrl::GetItemText(int row, int col) const {
  const Item* item = GetItem(row, col);
  // An empty string can mean an empty cell or one out of range; use GetItem to tell them apart.
  return item ? item->text : std::string();
}

bool CGridCtrl::SetItemBkColour(int row, int col, COLORREF color) {
  Item* item = GetItem(row, col);
  if (item) item->back = color;
  return item != nullptr;
}

bool CGridCtrl::SetItemFgColour(int row, int col, COLORREF color) {
  Item* item = GetItem(row, col);
  if (item) item->fore = color;
  return item != nullptr;
}

bool CGridCtrl::SetItemFormat(int row, int col, UINT format) {
  Item* item = GetItem(row, col);
  if (item) item->format = format;
  return item != nullptr;
}

bool CGridCtrl::SetItemFont(int row, int col, const LOGFONT& font) {
  Item* item = GetItem(row, col);
  if (!item) return false;
  item->font = font;
  // DrawCell ignores the font until this flag is set and otherwise draws with the font already in
  // the device context.
  item->hasFont = true;
  return true;
}

bool CGridCtrl::SetItemData(int row, int col, LPARAM data) {
  Item* item = GetItem(row, col);
  if (item) item->data = data;
  return item != nullptr;
}

LPARAM CGridCtrl::GetItemData(int row, int col) const {
  const Item* item = GetItem(row, col);
  return item ? item->data : 0;
}

// ---- selection --------------------------------------------------------------------------

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol) {
  // The corners are clamped to the grid: with 5 rows, rows 3 to 99 become 3 to 4. Passing -1 for
  // all four gives a minimum of 0 and a maximum of -1, which is not a valid range and so clears
  // the selection.
  m_selection = CCellRange{std::max(0, minRow), std::max(0, minCol), std::min(maxRow, GetRowCount() - 1),
                           std::min(maxCol, GetColumnCount() - 1)};
  if (m_hWnd) Invalidate();
}

void CGridCtrl::SetFocusCell(int row, int col) {
  if (!GetItem(row, col)) return;
  // The anchor moves with the focus, so a later Shift+click extends from this cell. The state is
  // complete before Notify, so the parent can read it in its handler.
  m_focus = m_anchor = CCellID{row, col};
  m_selection = CCellRange{row, col, row, col};
  if (m_hWnd) Invalidate();
  Notify(LVN_ITEMCHANGED, row, col);
}

CPoint CGridCtrl::GetScrollOffset() const {
  if (!m_hWnd) return CPoint(0, 0);
  const DWORD style = GetStyle();
  // A direction without its scroll bar style has offset 0, so callers can subtract the result
  // without checking the style.
  return CPoint((style & WS_HSCROLL) ? GetScrollPos(SB_HORZ) : 0, (style & WS_VSCROLL) ? GetScrollPos(SB_VERT) : 0);
}

int CGridCtrl::ColumnLeft(int column) const {
  int x = 0;
  for (int c = 0; c < column && c < GetColumnCount(); ++c) x += m_columnWidths[size_t(c)];
  // With three columns of 60, one of them fixed, and a scroll position of 25, the left edges are
  // 0, 35 and 95: column 1 starts beneath the fixed column.
  return column < m_fixedColumns ? x : x - GetScrollOffset().x;
}

int CGridCtrl::RowTop(int row) const {
  int y = 0;
  for (int r = 0; r < row && r < GetRowCount(); ++r) y += m_rowHeights[size_t(r)];
  return row < m_fixedRows ? y : y - GetScrollOffset().y;
}

CRect CGridCtrl::GetCellRect(int row, int col) const {
  if (!GetItem(row, col)) return CRect();
  const int x = ColumnLeft(col), y = RowTop(row);
  return CRect(x, y, x + m_columnWidths[size_t(col)], y + m_rowHeights[size_t(row)]);
}

CCellID CGridCtrl::GetCellFromPt(CPoint point) const {
  if (point.x < 0 || point.y < 0) return CCellID();
  // The fixed columns (rows) lie over the scrolled ones.
  const auto find = [](int at, int count, int fixed, const std::vector<int>& sizes, auto start) {
    int fixedEnd = 0;
    for (int i = 0; i < fixed && i < count; ++i) fixedEnd += sizes[size_t(i)];
    // Indexes are tried in ascending order, so fixed cells win where scrolled ones lie beneath
    // them. With a fixed column of 60 and column 1 scrolled to start at 35, x = 40 gives column 0.
    for (int i = 0; i < count; ++i) {
      const int begin = start(i);
      if (i >= fixed && at < fixedEnd) break;
      // The far edge is exclusive, so a shared border belongs to the next cell and a cell of size
      // 0 is never hit.
      if (at >= begin && at < begin + sizes[size_t(i)]) return i;
    }
    return -1;
  };
  CCellID cell;
  cell.col = find(point.x, GetColumnCount(), m_fixedColumns, m_columnWidths, [this](int c) { return ColumnLeft(c); });
  cell.row = find(point.y, GetRowCount(), m_fixedRows, m_rowHeights, [this](int r) { return RowTop(r); });
  // A hit needs both a row and a column; a point beyond either gives the invalid id, never half a
  // cell.
  return cell.IsValid() ? cell : CCellID();
}

int CGridCtrl::ColumnEdgeAt(CPoint point) const {
  // Column edges can be grabbed only within the height of row 0, and only for columns that are not
  // fixed. An edge at x = 120 answers from 117 to 123; where two edges are that close, the lower
  // index wins.
  if (m_fixedRows < 1 || point.y < 0 || point.y >= GetRowHeight(0)) return -1;
  for (int c = m_fixedColumns; c < GetColumnCount(); ++c)
    if (std::abs(point.x - (ColumnLeft(c) + m_columnWidths[size_t(c)])) <= kEdgeSlack) return c;
  return -1;
}

int CGridCtrl::RowEdgeAt(CPoint point) const {
  if (m_fixedColumns < 1 || point.x < 0 || point.x >= GetColumnWidth(0)) return -1;
  for (int r = m_fixedRows; r < GetRowCount(); ++r)
    if (std::abs(point.y - (RowTop(r) + m_rowHeights[size_t(r)])) <= kEdgeSlack) return r;
  return -1;
}

void CGridCtrl::UpdateScrollBars() {
  if (!m_hWnd) return;
  const DWORD style = GetStyle();
  if (!(style & (WS_HSCROLL | WS_VSCROLL))) return;
  CRect client;
  GetClientRect(&client);
  int width = 0, height = 0;
  for (int w : m_columnWidths) width += w;
  for (int h : m_rowHeights) height += h;
  const auto set = [this](int bar, int total, int page) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // The total and the page both include the fixed cells. For a total of 500 and a client size of
    // 200 the range is 0 to 499 with a page of 200, so the furthest position is 300, which puts
    // the last edge exactly at the client's edge.
    info.nMax = std::max(0, total - 1);
    info.nPage = UINT(std::max(1, page));
    SetScrollInfo(bar, &info, TRUE);
  };
  if (style & WS_HSCROLL) set(SB_HORZ, width, client.Width());
  if (style & WS_VSCROLL) set(SB_VERT, height, client.Height());
}

void CGridCtrl::ScrollTo(int bar, int pos) {
  if (!(GetStyle() & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return;
  if (pos == GetScrollPos(bar)) return;
  // The editor is placed once, when it opens, and does not follow the cells, so the edit is stored
  // and closed before they move.
  EndEditing(true);
  SetScrollPos(bar, pos, TRUE);
  Invalidate();
}

void CGridCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  UpdateScrollBars();
}

namespace {
// The new position a scroll-bar action asks for; `line` and `page` in pixels.
int ScrolledPos(UINT code, UINT thumb, int pos, int line, int page) {
  switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return int(thumb);
    case SB_TOP: return 0;
    // Simply a position beyond any real range; neither this function nor ScrollTo limits it, so
    // that is left to SetScrollPos.
    case SB_BOTTOM: return INT32_MAX / 2;
    default: return pos;
  }
}
}  // namespace

void CGridCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  ScrollTo(SB_HORZ, ScrolledPos(code, pos, GetScrollPos(SB_HORZ), 20, client.Width()));
}

void CGridCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  ScrollTo(SB_VERT, ScrolledPos(code, pos, GetScrollPos(SB_VERT), 20, client.Height()));
}

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  if (!(GetStyle() & WS_VSCROLL)) return FALSE;
  // One wheel notch is 120 and moves 60 pixels, so a delta of -240 scrolls down by 120.
  ScrollTo(SB_VERT, GetScrollPos(SB_VERT) - delta / 120 * 60);
  return TRUE;
}

LRESULT CGridCtrl::Notify(UINT code, int row, int col) {
  CWnd* parent = GetParent();
  if (!m_hWnd || !parent) return 0;
  // The record lives on the stack, which suffices because SendMessage returns only after the
  // parent has handled it; the parent must not keep the pointer.
  GridNotify record{};
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  record.hdr.code = code;
  record.row = row;
  record.column = col;
  return parent->SendMessage(WM_NOTIFY, WPARAM(record.hdr.idFrom), LPARAM(&record));
}

// ---- editing ----------------------------------------------------------------------------

bool CGridCtrl::EditCell(int row, int col, const std::string* initial) {
  if (!m_bEditable || !m_hWnd || row < m_fixedRows || col < m_fixedColumns || !GetItem(row, col)) return false;
  // The previous edit is stored first, because there is only one editor and m_editing and
  // m_textBeforeEdit are about to be overwritten.
  EndEditing(true);
  Notify(LVN_BEGINLABELEDIT, row, col);
  // The cell is looked up again because the parent's handlers have just run and may have removed
  // rows or columns.
  if (!GetItem(row, col)) return false;
  if (!m_pEdit) {
    m_pEdit = std::make_unique<CGridInplaceEdit>(this);
    if (!m_pEdit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(0, 0, 10, 10), this, kEditId)) {
      // A failed creation leaves the pointer null, so the next attempt starts afresh and
      // EndEditing sees no editor.
      m_pEdit.reset();
      return false;
    }
  }
  m_editing = CCellID{row, col};
  // This is the cell's stored text, even when `initial` replaces it in the editor. If a cell holds
  // "10" and the user types it again in full, nothing counts as changed.
  m_textBeforeEdit = GetItemText(row, col);
  CRect rect = GetCellRect(row, col);
  // The editor is at least 20 pixels high and 40 wide, so a narrow cell stays usable; over a
  // column of 10 it covers part of its neighbours.
  rect.bottom = std::max(rect.bottom, rect.top + 20);
  rect.right = std::max(rect.right, rect.left + 40);
  m_pEdit->MoveWindow(&rect);
  const std::string text = initial ? *initial : m_textBeforeEdit;
  m_pEdit->SetWindowText(text.c_str());
  m_pEdit->ShowWindow(SW_SHOW);
  m_pEdit->SetFocus();
  // The caret goes to the end, so that when a typed character opened the editor the next one
  // follows it.
  m_pEdit->SetSel(int(text.size()), int(text.size()));
  return true;
}

void CGridCtrl::EndEditing(bool store) {
  if (!m_editing.IsValid() || !m_pEdit) return;
  const CCellID cell = m_editing;
  // Cleared before the focus moves below: that makes the editor lose the focus, and its handler
  // calls this method again with `store` true. The nested call must find no edit in progress.
  m_editing = CCellID();
  const std::string text = m_pEdit->GetWindowText();
  // The grid takes the keyboard back before the editor hides, so that it does not go on
  // to the dialog's next control.
  if (m_hWnd && CWnd::GetFocus() == m_pEdit.get()) SetFocus();
  m_pEdit->ShowWindow(SW_HIDE);
  // A cancelled or unchanged edit ends silently, so the parent hears LVN_ENDLABELEDIT only when
  // there is a new value to read from the cell.
  if (!store || text == m_textBeforeEdit || !GetItem(cell.row, cell.col)) return;
  SetItemText(cell.row, cell.col, text);
  Invalidate();
  Notify(LVN_ENDLABELEDIT, cell.row, cell.col);
}

void CGridCtrl::Refresh() {
  UpdateScrollBars();
  if (m_hWnd) Invalidate();
}

// ---- painting ---------------------------------------------------------------------------

void CGridCtrl::DrawCell(CDC& dc, int row, int col, const CRect& rect) {
  const Item& item = m_items[size_t(row)][size_t(col)];
  const bool fixed = row < m_fixedRows || col < m_fixedColumns;
  COLORREF back = fixed ? kFixedBack : item.back;
  // The selection colour replaces the cell's own background, but fixed cells keep theirs even when
  // a whole row or column is selected.
  if (!fixed && IsCellSelected(row, col)) back = kSelectedBack;
  dc.FillSolidRect(&rect, back);
  CPen line(PS_SOLID, 1, fixed ? RGB(128, 128, 128) : RGB(192, 192, 192));
  CPen* oldPen = dc.SelectObject(&line);
  dc.MoveTo(rect.right - 1, rect.top);
  dc.LineTo(rect.right - 1, rect.bottom - 1);
  // LineTo leaves out its end point, so the line runs to one pixel left of the cell to include the
  // cell's first pixel.
  dc.LineTo(rect.left - 1, rect.bottom - 1);
  // The old pen must be back in the device context before `line` is destroyed; the font below
  // follows the same rule.
  dc.SelectObject(oldPen);
  if (item.text.empty()) return;
  CRect text = rect;
  // The extra pixel keeps text off the grid lines. With a margin of 2, a cell of 60 by 20 leaves
  // 54 by 14 for the text.
  text.DeflateRect(m_margin + 1, m_margin + 1);
  if (text.IsRectEmpty()) return;
  CFont font;
  CFont* oldFont = nullptr;
  if (item.hasFont && font.CreateFontIndirect(&item.font)) oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(fixed ? 0 : item.fore & 0xFFFFFF);
  dc.DrawText(item.text, &text, item.format | DT_NOPREFIX);
  if (oldFont) dc.SelectObject(oldFont);
}

void CGridCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_APPWORKSPACE));
  // The scrolled cells first, then the fixed rows and columns over them.
  for (int pass = 0; pass < 4; ++pass)
    for (int r = 0; r < GetRowCount(); ++r) {
      // Bit 0 of the pass selects fixed rows and bit 1 fixed columns: 0 draws the scrolled cells,
      // 1 the header rows, 2 the header columns and 3 the corner, which must lie on top.
      if ((r < m_fixedRows) != bool(pass & 1)) continue;
      for (int c = 0; c < GetColumnCount(); ++c) {
        if ((c < m_fixedColumns) != bool(pass & 2)) continue;
        const CRect rect = GetCellRect(r, c);
        if (!rect.IsRectEmpty() && rect.right > 0 && rect.bottom > 0 && rect.left < client.right &&
            rect.top < client.bottom)
          DrawCell(dc, r, c, rect);
      }
    }
  if (m_focus.IsValid() && GetItem(m_focus.row, m_focus.col)) {
    CRect focus = GetCellRect(m_focus.row, m_focus.col);
    focus.DeflateRect(1, 1);
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    // The empty brush makes Rectangle draw just the frame, leaving the cell's contents visible.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&focus);
    dc.SelectObject(old);
  }
}

// ---- mouse and keys ---------------------------------------------------------------------

void CGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  EndEditing(true);
  const int edgeColumn = m_bResizable ? ColumnEdgeAt(point) : -1;
  // A column edge takes precedence, so at most one of the two indexes is set and a drag changes a
  // single size.
  const int edgeRow = m_bResizable && edgeColumn < 0 ? RowEdgeAt(point) : -1;
  if (edgeColumn >= 0 || edgeRow >= 0) {
    m_resizeColumn = edgeColumn;
    m_resizeRow = edgeRow;
    m_resizeStart = point;
    m_resizeOriginal = edgeColumn >= 0 ? GetColumnWidth(edgeColumn) : GetRowHeight(edgeRow);
    SetCapture();
    if (edgeColumn >= 0)
      Notify(GVN_COLUMN_RESIZE_BEGIN, 0, edgeColumn);
    else
      Notify(GVN_ROW_RESIZE_BEGIN, edgeRow, 0);
    return;
  }
  if (!m_bSelectable) return;
  const CCellID cell = GetCellFromPt(point);
  // A click on the corner where fixed rows and columns meet selects nothing.
  if (!cell.IsValid() || (cell.row < m_fixedRows && cell.col < m_fixedColumns)) return;
  const int lastRow = GetRowCount() - 1, lastCol = GetColumnCount() - 1;
  if (cell.row < m_fixedRows) {
    // A column header takes the whole column.
    m_focus = m_anchor = CCellID{m_fixedRows, cell.col};
    SetSelectedRange(0, cell.col, lastRow, cell.col);
  } else if (cell.col < m_fixedColumns) {
    m_focus = m_anchor = CCellID{cell.row, m_fixedColumns};
    SetSelectedRange(cell.row, 0, cell.row, lastCol);
  } else if ((flags & MK_SHIFT) && m_anchor.IsValid()) {
    m_focus = cell;
    // The anchor stays put while the focus moves, so the range can grow either way: anchor row 2,
    // column 3 and a click on row 5, column 1 select rows 2 to 5 and columns 1 to 3.
    SetSelectedRange(std::min(m_anchor.row, cell.row), std::min(m_anchor.col, cell.col),
                     std::max(m_anchor.row, cell.row), std::max(m_anchor.col, cell.col));
  } else {
    m_focus = m_anchor = cell;
    SetSelectedRange(cell.row, cell.col, cell.row, cell.col);
    m_bSelecting = true;
    // With the mouse captured, the button's release arrives here even outside the window, so
    // OnLButtonUp can end the drag.
    SetCapture();
  }
  Notify(LVN_ITEMCHANGED, m_focus.row, m_focus.col);
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (m_resizeColumn >= 0) {
    // The width is computed from where the drag began, not from the last move. A column of 60
    // grabbed at x = 200 is 45 wide at x = 185, and after being squeezed to 0 it grows again in
    // step with the mouse.
    SetColumnWidth(m_resizeColumn, m_resizeOriginal + point.x - m_resizeStart.x);
    Invalidate();
    return;
  }
  if (m_resizeRow >= 0) {
    SetRowHeight(m_resizeRow, m_resizeOriginal + point.y - m_resizeStart.y);
    Invalidate();
    return;
  }
  if (m_bSelecting && (flags & MK_LBUTTON) && m_anchor.IsValid()) {
    const CCellID cell = GetCellFromPt(point);
    // Over a header or outside the cells the selection stays as it last was.
    if (!cell.IsValid() || cell.row < m_fixedRows || cell.col < m_fixedColumns) return;
    const CCellRange wanted{std::min(m_anchor.row, cell.row), std::min(m_anchor.col, cell.col),
                            std::max(m_anchor.row, cell.row), std::max(m_anchor.col, cell.col)};
    // The mouse moves many times within one cell; comparing first avoids a repaint for each move.
    if (wanted.minRow != m_selection.minRow || wanted.maxRow != m_selection.maxRow ||
        wanted.minCol != m_selection.minCol || wanted.maxCol != m_selection.maxCol)
      SetSelectedRange(wanted.minRow, wanted.minCol, wanted.maxRow, wanted.maxCol);
  }
}

void CGridCtrl::OnLButtonUp(UINT, CPoint) {
  m_bSelecting = false;
  if (GetCapture() == this) ReleaseCapture();
  const int column = m_resizeColumn, row = m_resizeRow;
  // The drag state is copied and cleared before the parent is told, so its handler finds the
  // resize finished.
  m_resizeColumn = m_resizeRow = -1;
  if (column >= 0) Notify(GVN_COLUMN_RESIZE_END, 0, column);
  if (row >= 0) Notify(GVN_ROW_RESIZE_END, row, 0);
}

void CGridCtrl::OnLButtonDblClk(UINT, CPoint point) {
  const CCellID cell = GetCellFromPt(point);
  if (cell.IsValid()) EditCell(cell.row, cell.col);
}

void CGridCtrl::OnRButtonDown(UINT, CPoint point) {
  EndEditing(true);
  SetFocus();
  // The context menu follows from the button's release; the cell under it is the parent's
  // to find, as it also decides what gets selected.
  (void)point;
}

void CGridCtrl::OnRButtonUp(UINT, CPoint point) {
  // The parent shows the menu for the cell under the mouse.
  CPoint screen = point;
  // WM_CONTEXTMENU carries screen coordinates, so a parent has to convert them back before it
  // calls GetCellFromPt.
  ClientToScreen(&screen);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_CONTEXTMENU, WPARAM(m_hWnd), MAKELPARAM(screen.x, screen.y));
}

void CGridCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (!m_focus.IsValid()) {
    CWnd::OnKeyDown(vk, repeat, flags);
    return;
  }
  int row = m_focus.row, col = m_focus.col;
  switch (vk) {
    // Arrow keys stop at the first cell that is not fixed and at the last row or column. With one
    // fixed column, Left in column 1 stays there, and as nothing changed no notification is sent.
    case VK_LEFT: col = std::max(m_fixedColumns, col - 1); break;
    case VK_RIGHT: col = std::min(GetColumnCount() - 1, col + 1); break;
    case VK_UP: row = std::max(m_fixedRows, row - 1); break;
    case VK_DOWN: row = std::min(GetRowCount() - 1, row + 1); break;
    case VK_RETURN: EditCell(row, col); return;
    default: CWnd::OnKeyDown(vk, repeat, flags); return;
  }
  if (row != m_focus.row || col != m_focus.col) SetFocusCell(row, col);
}

void CGridCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
  // A printable character starts editing the focused cell with that character.
  if (m_focus.IsValid() && ch >= 0x20 && ch != 0x7F && ch < 0x110000) {
    std::string initial;
    kv::AppendUtf8(initial, char32_t(ch));
    // If the cell cannot be edited, EditCell returns false and the character gets the default
    // handling.
    if (EditCell(m_focus.row, m_focus.col, &initial)) return;
  }
  CWnd::OnChar(ch, repeat, flags);
}
