/*
 * Runs a modal dialog whose grid mirrors the cells of a table. Grid row 0 and column 0 hold
 * numbers and the last grid row is an empty line for a new row, so table cell (r, c) shows at grid
 * (r + 1, c + 1), with a pointer to its content as item data. Edits go straight into the table: a
 * change of size notes the old total, alters the table, brings the grid into step and lets the
 * table's frame follow in proportion. While m_bUpdating is set, the dialog's own writes to its
 * edits are not taken for typing.
 */
#include "tables/DrawTablePropertiesDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pageobjects/Geometry.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "tables/DrawTable.h"
#include "tables/ObjectPage.h"
#include "tables/TableCellPropertySheet.h"
#include "tables/TableExportImportDialog.h"

IMPLEMENT_DYNAMIC(CDrawTablePropertiesDlg, CDialog)

namespace {

constexpr unsigned kIdsDeleteRows = 610;
constexpr unsigned kIdsDeleteColumns = 611;
constexpr unsigned kIdsTextFileFilter = 62005;
constexpr unsigned kIdsImportFailed = 65492;  // ours

// The placeholders must match the arguments: FormatNumber passes one int for %d and ImportText a C
// string for %s. The file filter is a name and a pattern split by a bar and closed by two.
const kv::StringEntry kTablePropertiesTexts[] = {
    {kIdsDeleteRows, "Sie löschen gerade %d Reihen. Sind Sie sicher?"},
    {kIdsDeleteColumns, "Sie löschen gerade %d Spalten. Sind Sie sicher?"},
    {kIdsTextFileFilter, "Text Datei (*.txt)|*.txt||"},
    {kIdsImportFailed, "Die Datei \"%s\" konnte nicht importiert werden."},
};
const kv::StringRegistrar kTablePropertiesRegistrar(kTablePropertiesTexts);

constexpr int kHeader = 15;
constexpr UINT kHeaderFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kNewLineFormat = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kNumber = ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
// UDS_SETBUDDYINT makes a spin write its number into the edit, whose EN_CHANGE then takes the same
// path as typing. UDS_NOTHOUSANDS keeps separators out, since ReadNumber accepts digits only and
// would refuse 1.000.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;

// Positions and sizes are in dialog units. The text edit starts read-only because no cell is
// current yet; UpdateSelection opens it. Labels and group boxes share the id 0xFFFF, as the dialog
// does not look them up.
const DialogTemplate kTablePropertiesTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    404,
    252,
    "Tabellen-Eigenschaften",
    "MS Sans Serif",
    8,
    {
        {IDC_TABLE_GRID, kGridWindowClass, "Custom1", 7, 7, 272, 160,
         WS_BORDER | WS_TABSTOP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL},
        {IDC_TABLE_CELL_TEXT, "EDIT", "", 7, 172, 272, 40,
         ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP |
             WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 290, 7, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 347, 7, 50, 14, kButton},
        {0xFFFF, "BUTTON", "Zeilen-Eigenschaften", 287, 28, 110, 46, BS_GROUPBOX | WS_VISIBLE},
        {IDC_TABLE_ADD_ROW, "BUTTON", "Hinzufügen", 293, 39, 48, 14, kButton},
        {IDC_TABLE_DELETE_ROWS, "BUTTON", "Löschen", 344, 39, 48, 14, kButton},
        {0xFFFF, "STATIC", "Höhe", 293, 58, 34, 8, kLabel},
        {IDC_TABLE_ROW_HEIGHT, "EDIT", "", 330, 56, 40, 12, kNumber},
        {IDC_TABLE_ROW_HEIGHT_SPIN, UPDOWN_CLASS, "", 370, 56, 10, 12, kSpin},
        {0xFFFF, "BUTTON", "Spalten-Eigenschaften", 287, 78, 110, 46, BS_GROUPBOX | WS_VISIBLE},
        {IDC_TABLE_ADD_COLUMN, "BUTTON", "Hinzufügen", 293, 89, 48, 14, kButton},
        {IDC_TABLE_DELETE_COLUMNS, "BUTTON", "Löschen", 344, 89, 48, 14, kButton},
        {0xFFFF, "STATIC", "Breite", 293, 108, 34, 8, kLabel},
        {IDC_TABLE_COLUMN_WIDTH, "EDIT", "", 330, 106, 40, 12, kNumber},
        {IDC_TABLE_COLUMN_WIDTH_SPIN, UPDOWN_CLASS, "", 370, 106, 10, 12, kSpin},
        {IDC_TABLE_CELL_PROPERTIES, "BUTTON", "Eigenschaften", 287, 130, 110, 14, kButton},
        {0xFFFF, "BUTTON", "Zeichnen Eigenschaften", 287, 150, 110, 46, BS_GROUPBOX | WS_VISIBLE},
        {0xFFFF, "STATIC", "Drehung", 293, 164, 36, 8, kLabel},
        {IDC_TABLE_ANGLE, "EDIT", "", 330, 162, 40, 12, kNumber},
        {IDC_TABLE_ANGLE_SPIN, UPDOWN_CLASS, "", 370, 162, 10, 12, kSpin},
        {IDC_TABLE_PREVIEW, "BUTTON", "Vorschau", 293, 180, 60, 10, BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "BUTTON", "Zoom", 7, 216, 110, 30, BS_GROUPBOX | WS_VISIBLE},
        {IDC_TABLE_ZOOM, "COMBOBOX", "", 13, 228, 98, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
        {IDC_TABLE_EXPORT, "BUTTON", "Export", 287, 228, 50, 14, kButton},
        {IDC_TABLE_IMPORT, "BUTTON", "Import", 347, 228, 50, 14, kButton},
    }};
const kv::DialogTemplateRegistration kTablePropertiesRegistration(IDD_TABLE_PROPERTIES, kTablePropertiesTemplate);

constexpr UINT kMenuCell = 628, kMenuRow = 631, kMenuColumn = 632;
// The three menus have their own ids for the same kinds of action and OnCommand brings them
// together, so a new entry needs an id here, a menu item and a case there.
enum : UINT {
  kCmdCellProperties = 32871,
  kCmdCellLeft = 32872, kCmdCellCentre = 32873, kCmdCellRight = 32874,
  kCmdCellTop = 32875, kCmdCellMiddle = 32876, kCmdCellBottom = 32877,
  kCmdNewRow = 32880, kCmdDeleteRow = 32881, kCmdRowProperties = 32882,
  kCmdRowTop = 32883, kCmdRowMiddle = 32884, kCmdRowBottom = 32885,
  kCmdColumnLeft = 32886, kCmdColumnCentre = 32887, kCmdColumnRight = 32888,
  kCmdNewColumn = 32889, kCmdDeleteColumn = 32890, kCmdColumnProperties = 32891,
};

const std::vector<MenuItemTemplate> kCellMenu = {
    {MF_POPUP, 0, "Zelle",
     {{MF_POPUP, 0, "Horizontale Ausrichtung",
       {{MF_STRING, kCmdCellLeft, "Links"}, {MF_STRING, kCmdCellCentre, "Zentriert"}, {MF_STRING, kCmdCellRight, "Rechts"}}},
      {MF_POPUP, 0, "Vertikale Ausrichtung",
       {{MF_STRING, kCmdCellTop, "Oben"}, {MF_STRING, kCmdCellMiddle, "Zentriert"}, {MF_STRING, kCmdCellBottom, "Unten"}}},
      {MF_STRING, kCmdCellProperties, "Eigenschaften"}}}};
const std::vector<MenuItemTemplate> kRowMenu = {
    {MF_POPUP, 0, "Zeile",
     {{MF_POPUP, 0, "Vertikal ausrichten",
       {{MF_STRING, kCmdRowTop, "Oben"}, {MF_STRING, kCmdRowMiddle, "Mitte"}, {MF_STRING, kCmdRowBottom, "Unten"}}},
      {MF_STRING, kCmdNewRow, "neue Zeile"},
      {MF_STRING, kCmdDeleteRow, "Zeile löschen"},
      {MF_STRING, kCmdRowProperties, "Eigenschaften"}}}};
const std::vector<MenuItemTemplate> kColumnMenu = {
    {MF_POPUP, 0, "Spalte",
     {{MF_POPUP, 0, "Horizontale Ausrichtung",
       {{MF_STRING, kCmdColumnLeft, "Linksbündig"}, {MF_STRING, kCmdColumnCentre, "Zentriert"},
        {MF_STRING, kCmdColumnRight, "Rechtsbündig"}}},
      {MF_STRING, kCmdNewColumn, "neue Spalte"},
      {MF_STRING, kCmdDeleteColumn, "Spalte löschen"},
      {MF_STRING, kCmdColumnProperties, "Eigenschaften"}}}};
const kv::MenuTemplateRegistration kCellMenuRegistration(kMenuCell, kCellMenu);
const kv::MenuTemplateRegistration kRowMenuRegistration(kMenuRow, kRowMenu);
const kv::MenuTemplateRegistration kColumnMenuRegistration(kMenuColumn, kColumnMenu);

// The position carries the meaning: ChooseZoom takes index 0 as the best fit and index / 10.0 for
// the others, so "70%" at index 7 gives 0.7. Entries cannot be moved without changing that rule.
const char* const kZoomItems[] = {"Beste Ansicht", "10%", "20%", "30%", "40%", "50%", "60%",
                                  "70%",           "80%", "90%", "100%", "110%", "120%"};

std::string FormatNumber(unsigned id, int number) {
  const std::string pattern = kv::LoadString(id);
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), pattern.c_str(), number);
  return buffer;
}

// A whole number in an edit within the range; false for anything else (the edit is being
// typed into, so nothing is said).
bool ReadNumber(const CWnd* dialog, int id, int lower, int upper, int& value) {
  const CWnd* edit = dialog->GetDlgItem(id);
  if (!edit) return false;
  const std::string text = edit->GetWindowText();
  // Nine digits at most keep std::stoi within a 32-bit int. Signs, blanks and an emptied edit are
  // refused as well.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int number = std::stoi(text);
  if (number < lower || number > upper) return false;
  // Written only on success, because callers pass members such as m_nRowHeight directly and these
  // must keep their last valid value.
  value = number;
  return true;
}

}  // namespace

CDrawTablePropertiesDlg::CDrawTablePropertiesDlg(CDrawTable* table, std::function<void()> invalidate, CWnd* parent)
    : CDialog(&kTablePropertiesTemplate, parent), m_pTable(table), m_invalidate(std::move(invalidate)) {
  m_nIDTemplate = IDD_TABLE_PROPERTIES;
  if (table) m_nAngle = table->GetAngle();
}

void CDrawTablePropertiesDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_TABLE_ANGLE, m_nAngle);
  // Must directly follow the DDX call of the same control, since a failed check returns the focus
  // to the control exchanged last. The limit of 3600 is one full turn in tenths of a degree.
  DDV_MinMaxInt(dx, m_nAngle, 0, 3600);
  DDX_Check(dx, IDC_TABLE_PREVIEW, m_bPreview);
  DDX_Text(dx, IDC_TABLE_CELL_TEXT, m_strCellText);
  DDX_Text(dx, IDC_TABLE_ROW_HEIGHT, m_nRowHeight);
  DDX_Text(dx, IDC_TABLE_COLUMN_WIDTH, m_nColumnWidth);
  DDX_CBIndex(dx, IDC_TABLE_ZOOM, m_nZoomIndex);
}

BOOL CDrawTablePropertiesDlg::OnInitDialog() {
  if (!m_pTable) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  m_grid.SubclassDlgItem(IDC_TABLE_GRID, this);
  // The entries must exist before CDialog::OnInitDialog runs the data exchange, which selects the
  // one at m_nZoomIndex.
  if (CWnd* list = GetDlgItem(IDC_TABLE_ZOOM))
    for (const char* item : kZoomItems) list->SendMessage(CB_ADDSTRING, 0, LPARAM(item));
  const struct {
    int spin, buddy, upper;
  } spins[] = {{IDC_TABLE_ANGLE_SPIN, IDC_TABLE_ANGLE, 3600},
               {IDC_TABLE_ROW_HEIGHT_SPIN, IDC_TABLE_ROW_HEIGHT, 2100},
               {IDC_TABLE_COLUMN_WIDTH_SPIN, IDC_TABLE_COLUMN_WIDTH, 2970}};
  for (const auto& s : spins)
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(s.spin))) {
      spin->SetBuddy(GetDlgItem(s.buddy));
      spin->SetRange32(0, s.upper);
    }
  m_grid.SetDefaultBkColor(0xFFFFFF);
  m_grid.SetDefaultMargin(0);
  m_grid.SetEditable(true);
  // The grid receives the address, so later changes of m_zoom are visible through it; m_zoom must
  // therefore stay in place while the grid uses it.
  m_grid.SetZoom(&m_zoom);
  m_nZoomIndex = 0;
  // Filling the edits sends EN_CHANGE for them. Without this flag OnCommand would take the initial
  // values for typing and run the edit handlers.
  m_bUpdating = true;
  CDialog::OnInitDialog();
  m_bUpdating = false;
  FillGrid();
  SetModified(false);
  return TRUE;
}

void CDrawTablePropertiesDlg::SetModified(bool modified) {
  m_bModified = modified;
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(modified ? TRUE : FALSE);
}

// ---- the grid ---------------------------------------------------------------------------

CTableCellContent* CDrawTablePropertiesDlg::CellOf(int gridRow, int gridColumn) const {
  // The item data is the pointer FillGridCell stored. Number cells and the new-row line hold 0, so
  // a null result tells callers that no table cell lies there.
  return reinterpret_cast<CTableCellContent*>(m_grid.GetItemData(gridRow, gridColumn));
}

// Drops the stored pointers before the grid is rebuilt. The last line is left out because
// AddNewRowLine already gave it 0.
void CDrawTablePropertiesDlg::ClearGridCells() {
  for (int g = 1; g < m_grid.GetRowCount() - 1; ++g)
    for (int h = 1; h < m_grid.GetColumnCount(); ++h) m_grid.SetItemData(g, h, 0);
}

void CDrawTablePropertiesDlg::FillGridCell(int gridRow, int gridColumn, int row, int column) {
  CTableContent* content = m_pTable->GetContent();
  CTableCellContent* cell = content ? content->GetCell(row, column) : nullptr;
  CDrawTableCellInfo* format = cell ? m_pTable->GetCellInfoOf(cell) : nullptr;
  if (!cell || !format) return;
  m_grid.SetItemText(gridRow, gridColumn, cell->GetText());
  m_grid.SetItemBkColour(gridRow, gridColumn, 0xFFFFFF);
  m_grid.SetItemFgColour(gridRow, gridColumn, format->GetFillColor());
  // A borrowed pointer: the content belongs to the table. Code that removes a row or column from
  // the table must also clear this entry or refill the grid.
  m_grid.SetItemData(gridRow, gridColumn, LPARAM(cell));
  m_grid.SetItemFormat(gridRow, gridColumn, UINT(format->GetHAlign() | format->GetVAlign()) | DT_WORDBREAK);
}

// Appends the starred line at the bottom. Its item data of 0 sets it apart from table rows: text
// entered there goes to RowFromNewLine and not into a cell.
void CDrawTablePropertiesDlg::AddNewRowLine() {
  const int line = m_grid.InsertRow("*");
  for (int h = 1; h < m_grid.GetColumnCount(); ++h) {
    m_grid.SetItemText(line, h, "");
    m_grid.SetItemBkColour(line, h, 0xFFFFFF);
    m_grid.SetItemFgColour(line, h, 0);
    m_grid.SetItemData(line, h, 0);
    m_grid.SetItemFormat(line, h, kNewLineFormat);
  }
}

void CDrawTablePropertiesDlg::FillGrid() {
  ClearGridCells();
  m_grid.DeleteAllItems();
  m_pTable->GetRowCount(m_nRows);
  m_pTable->GetColumnCount(m_nColumns);
  // One extra for the number row; AddNewRowLine adds another at the end. Three table rows thus
  // give five grid rows.
  m_grid.SetRowCount(m_nRows + 1);
  m_grid.SetColumnCount(m_nColumns + 1);
  m_grid.SetFixedRowCount(1);
  m_grid.SetFixedColumnCount(1);
  m_grid.SetRowHeight(0, kHeader);
  m_grid.SetColumnWidth(0, kHeader);
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nColumns; ++c) FillGridCell(r + 1, c + 1, r, c);
  AddNewRowLine();
  UpdateGrid();
  m_bUpdating = true;
  UpdateData(FALSE);
  m_bUpdating = false;
}

int CDrawTablePropertiesDlg::TotalWidth() const {
  const CDrawTableObjectInfo* info = m_pTable->GetObjectInfo();
  return info ? info->GetTotalWidth() : 0;
}

int CDrawTablePropertiesDlg::TotalHeight() const {
  const CDrawTableObjectInfo* info = m_pTable->GetObjectInfo();
  return info ? info->GetTotalHeight() : 0;
}

// Takes the smaller of the two ratios and never enlarges. With a client area of 415 by 135 and a
// table of 800 by 400, the width allows 400 / 800 = 0.5 and the height 100 / 400 = 0.25, so the
// result is 0.25.
double CDrawTablePropertiesDlg::BestZoom() const {
  CRect client;
  m_grid.GetClientRect(&client);
  const int width = TotalWidth(), height = TotalHeight();
  double zoom = 1.0;
  if (width > 0) zoom = std::min(zoom, double(client.Width() - kHeader) / width);
  // The new-row line takes one default row under the table.
  if (height > 0) zoom = std::min(zoom, double(client.Height() - 20 - kHeader) / height);
  // A window smaller than the headers gives a zero or negative ratio; the lower bound keeps the
  // zoom positive, as the division in OnResizeEnd requires.
  return std::max(zoom, 0.01);
}

void CDrawTablePropertiesDlg::UpdateGrid() {
  if (m_nZoomIndex == 0) m_zoom = BestZoom();
  const int margin = m_grid.GetItemMargin();
  CDC* dc = GetDC();
  for (int g = 0; g < m_grid.GetRowCount() - 1; ++g) {
    for (int h = 0; h < m_grid.GetColumnCount(); ++h) {
      if (g == 0 && h == 0) continue;
      if (g == 0 || h == 0) {
        char number[16];
        std::snprintf(number, sizeof(number), "%d", g == 0 ? h : g);
        m_grid.SetItemText(g, h, number);
        m_grid.SetItemFormat(g, h, kHeaderFormat);
        m_grid.SetItemData(g, h, 0);
        continue;
      }
      int width = 0, height = 0;
      m_pTable->GetColumnWidth(h - 1, width);
      m_pTable->GetRowHeight(g - 1, height);
      // The margin is added after scaling, and OnResizeEnd takes it off before dividing, so both
      // must handle it in the same way.
      m_grid.SetRowHeight(g, int(height * m_zoom + 0.5) + margin);
      m_grid.SetColumnWidth(h, int(width * m_zoom + 0.5) + margin);
      CTableCellContent* cell = CellOf(g, h);
      CDrawTableCellInfo* format = cell ? m_pTable->GetCellInfoOf(cell) : nullptr;
      if (!format) continue;
      m_grid.SetItemText(g, h, cell->GetText());
      m_grid.SetItemFgColour(g, h, format->GetFillColor());
      m_grid.SetItemFormat(g, h, UINT(format->GetHAlign() | format->GetVAlign()) | DT_WORDBREAK);
      LOGFONT font = *format->GetLogFont();
      // Width 0 lets GDI choose the natural character width, which is measured at full size. That
      // width is then scaled like the height, so the letters keep their proportions at small
      // zooms.
      font.lfWidth = 0;
      int average = 0;
      if (dc) {
        CFont measured;
        if (measured.CreateFontIndirect(&font)) {
          CFont* old = dc->SelectObject(&measured);
          TEXTMETRIC metrics{};
          if (dc->GetTextMetrics(&metrics)) average = metrics.tmAveCharWidth;
          // The old font goes back first, because measured is destroyed at the end of this block
          // and a font still selected into a device context must not be deleted.
          dc->SelectObject(old);
        }
      }
      // LOGFONT heights may be negative and the cast truncates towards zero, so the half is
      // subtracted there: at zoom 0.5, -25 becomes -13 and 25 becomes 13.
      font.lfHeight = font.lfHeight < 1 ? int(font.lfHeight * m_zoom - 0.5) : int(font.lfHeight * m_zoom + 0.5);
      font.lfWidth = int(average * m_zoom + 0.5);
      m_grid.SetItemFont(g, h, font);
    }
  }
  if (dc) ReleaseDC(dc);
  m_grid.Refresh();
}

// Three cases: with no cell or a number cell current, the values are emptied; a table cell shows
// its text and sizes; the new-row line shows its text and stays writable, but its size controls
// are disabled.
void CDrawTablePropertiesDlg::UpdateSelection() {
  const bool cell = m_nCurrentRow >= 1 && m_nCurrentColumn >= 1;
  bool sized = false;
  if (!cell) {
    m_strCellText.clear();
    m_nRowHeight = m_nColumnWidth = 0;
  } else {
    m_strCellText = m_grid.GetItemText(m_nCurrentRow, m_nCurrentColumn);
    if (CellOf(m_nCurrentRow, m_nCurrentColumn)) {
      if (!m_pTable->GetColumnWidth(m_nCurrentColumn - 1, m_nColumnWidth)) m_nColumnWidth = 0;
      if (!m_pTable->GetRowHeight(m_nCurrentRow - 1, m_nRowHeight)) m_nRowHeight = 0;
      sized = true;
    } else {
      m_nRowHeight = m_nColumnWidth = 0;
    }
  }
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TABLE_CELL_TEXT))) edit->SendMessage(EM_SETREADONLY, cell ? 0 : 1);
  for (int id : {IDC_TABLE_ROW_HEIGHT, IDC_TABLE_ROW_HEIGHT_SPIN, IDC_TABLE_COLUMN_WIDTH, IDC_TABLE_COLUMN_WIDTH_SPIN})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(sized ? TRUE : FALSE);
  m_bUpdating = true;
  UpdateData(FALSE);
  m_bUpdating = false;
}

// ---- common steps -----------------------------------------------------------------------

void CDrawTablePropertiesDlg::Repaint() {
  // The callback may be empty, and calling an empty std::function throws.
  if (m_bPreview && m_invalidate) m_invalidate();
}

// Scales the frame by the same factor as the columns. If they go from 400 to 500 and the frame is
// 200 wide, it becomes 250. The caller must have taken totalBefore ahead of its change.
void CDrawTablePropertiesDlg::FollowWidth(int totalBefore) {
  const int total = TotalWidth();
  if (total == totalBefore) return;
  // Runs while the old frame still stands; callers repaint again after SetRect, so the old and the
  // new outline both get their turn.
  Repaint();
  CRect rect = kv::Normalized(m_pTable->GetRect());
  // A table that had no width takes its new total as it stands.
  rect.right = totalBefore > 0 ? rect.left + int(rect.Width() * (double(total) / totalBefore) + 0.5)
                               : rect.left + total;
  m_pTable->SetRect(rect);
}

void CDrawTablePropertiesDlg::FollowHeight(int totalBefore) {
  const int total = TotalHeight();
  if (total == totalBefore) return;
  Repaint();
  CRect rect = kv::Normalized(m_pTable->GetRect());
  rect.bottom = totalBefore > 0 ? rect.top + int(rect.Height() * (double(total) / totalBefore) + 0.5)
                                : rect.top + total;
  m_pTable->SetRect(rect);
}

// Shrinks the rows when the frame, once FollowHeight has scaled it, would pass the bottom of the
// page. True means nothing had to be done or the rows were lowered; false leaves the heights
// unchanged, and the caller must take the new row out again.
bool CDrawTablePropertiesDlg::FitRowsToPage(int totalBefore) {
  CDrawTableObjectInfo* info = m_pTable->GetObjectInfo();
  const int total = TotalHeight();
  CSize page;
  if (!info || total <= totalBefore || totalBefore <= 0 || !kv::PageSizeOf(*m_pTable, page)) return true;
  const CRect rect = kv::Normalized(m_pTable->GetRect());
  if (rect.Height() <= 0) return true;
  // The frame follows the rows in proportion; it may grow down to the page's bottom.
  const int64_t room = std::max<int64_t>(rect.Height(), int64_t(page.cy) - rect.top);
  if (int64_t(rect.Height()) * total <= room * totalBefore) return true;
  // With a frame of 600 for rows of 300, a new total of 400 and room for 700, the rows may total
  // 700 * 300 / 600 = 350. FollowHeight then scales the frame to 700.
  const int64_t fitting = room * totalBefore / rect.Height();
  // Each row ends where its end falls when the whole is scaled: the rows keep their
  // proportions within a unit and add up to the room exactly.
  std::vector<int> heights;
  int64_t end = 0, scaledEnd = 0;
  for (int r = 0; r < info->GetRowCount(); ++r) {
    int height = 0;
    info->GetRowHeight(r, height);
    end += height;
    // Rounds the running end and not each height, so errors do not add up: four rows of 100
    // brought to 350 end at 88, 175, 263 and 350, which gives heights of 88, 87, 88 and 87.
    const int64_t next = (end * fitting + total / 2) / total;
    heights.push_back(int(next - scaledEnd));
    scaledEnd = next;
  }
  // The rows are tested before the first one is written, so a refusal leaves the heights as they
  // were. A low row counts only if the fitting made it lower.
  for (size_t r = 0; r < heights.size(); ++r) {
    int height = 0;
    info->GetRowHeight(int(r), height);
    const int64_t onPage = int64_t(heights[r]) * rect.Height() / totalBefore;
    if (onPage < kv::kMinReadableRowHeight && heights[r] < height) return false;
  }
  for (size_t r = 0; r < heights.size(); ++r) m_pTable->SetRowHeight(int(r), heights[r]);
  return true;
}

// Belongs right after a refused FitRowsToPage, before the grid, m_nRows or the frame have followed
// the new row; at that point only the table has to give the row back.
void CDrawTablePropertiesDlg::RefuseRowWithoutRoom(int row) {
  m_pTable->RemoveRow(row);
  kv::ShowMessage(
      "Die Tabelle hat auf der Seite keinen Platz für eine weitere Zeile: ihre Zeilen würden zu niedrig, um "
      "noch lesbar zu sein. Schieben Sie die Tabelle weiter nach oben oder machen Sie Platz, indem Sie eine "
      "Zeile löschen.",
      kv::MB_OK | kv::MB_ICONWARNING);
}

// ---- edits ------------------------------------------------------------------------------

void CDrawTablePropertiesDlg::RowFromNewLine(int gridColumn, const std::string& text) {
  // The starred line itself turns into the new row. With three table rows it is grid row 4, so the
  // new table row has index 3.
  const int line = m_grid.GetRowCount() - 1;
  const int before = TotalHeight();
  if (!AddRowLikeLast()) return;
  const int row = line - 1;
  if (!FitRowsToPage(before)) {
    RefuseRowWithoutRoom(row);
    m_grid.SetItemText(line, gridColumn, "");
    m_grid.Refresh();
    return;
  }
  for (int c = 0; c < m_nColumns; ++c) {
    if (c + 1 == gridColumn) {
      CTableContent* content = m_pTable->GetContent();
      if (CTableCellContent* cell = content ? content->GetCell(row, c) : nullptr) cell->SetText(text);
    }
    FillGridCell(line, c + 1, row, c);
  }
  ++m_nRows;
  Repaint();
  m_grid.SetItemText(line, 0, "");
  // A fresh starred line has to exist before UpdateGrid, which skips the last line and would
  // otherwise leave the new row without its number and sizes.
  AddNewRowLine();
  UpdateGrid();
  SetModified(true);
  FollowHeight(before);
  Repaint();
}

void CDrawTablePropertiesDlg::OnEndLabelEdit(int gridRow, int gridColumn) {
  const std::string text = m_grid.GetItemText(gridRow, gridColumn);
  if (CTableCellContent* cell = CellOf(gridRow, gridColumn)) {
    if (cell->GetText() == text) return;
    cell->SetText(text);
    SetModified(true);
    Repaint();
  } else if (gridRow == m_grid.GetRowCount() - 1 && gridColumn >= 1) {
    m_grid.SetItemText(gridRow, gridColumn, "");
    RowFromNewLine(gridColumn, text);
  }
  if (gridRow == m_nCurrentRow && gridColumn == m_nCurrentColumn) UpdateSelection();
}

// Copies the edit's text to the cell at each change. On the new-row line the first character
// already creates the row; the position then holds a real cell, and further typing takes the first
// branch.
void CDrawTablePropertiesDlg::OnCellTextTyped() {
  if (m_nCurrentRow < 1 || m_nCurrentColumn < 1) return;
  if (const CWnd* edit = GetDlgItem(IDC_TABLE_CELL_TEXT)) m_strCellText = edit->GetWindowText();
  if (CTableCellContent* cell = CellOf(m_nCurrentRow, m_nCurrentColumn)) {
    cell->SetText(m_strCellText);
    m_grid.SetItemText(m_nCurrentRow, m_nCurrentColumn, m_strCellText);
    m_grid.Refresh();
    SetModified(true);
    Repaint();
  } else if (m_nCurrentRow == m_grid.GetRowCount() - 1) {
    RowFromNewLine(m_nCurrentColumn, m_strCellText);
  }
}

// Applies the number as it is typed: on the way to 120 a row is 1, then 12, then 120 high. The
// edits are not refilled here, because that would disturb the typing.
void CDrawTablePropertiesDlg::OnSizeTyped(bool row) {
  if (m_nCurrentRow < 1 || m_nCurrentColumn < 1 || !CellOf(m_nCurrentRow, m_nCurrentColumn)) return;
  if (!(row ? ReadNumber(this, IDC_TABLE_ROW_HEIGHT, 0, 2100, m_nRowHeight)
            : ReadNumber(this, IDC_TABLE_COLUMN_WIDTH, 0, 2970, m_nColumnWidth)))
    return;
  const int before = row ? TotalHeight() : TotalWidth();
  const bool done = row ? m_pTable->SetRowHeight(m_nCurrentRow - 1, m_nRowHeight)
                        : m_pTable->SetColumnWidth(m_nCurrentColumn - 1, m_nColumnWidth);
  if (!done) return;
  UpdateGrid();
  SetModified(true);
  if (row)
    FollowHeight(before);
  else
    FollowWidth(before);
  Repaint();
}

void CDrawTablePropertiesDlg::OnAngleTyped() {
  if (!m_pTable) return;
  if (!ReadNumber(this, IDC_TABLE_ANGLE, 0, 3600, m_nAngle)) return;
  SetModified(true);
  // One repaint before and one after SetAngle, so the outlines at the old and at the new angle
  // both get redrawn.
  Repaint();
  m_pTable->SetAngle(m_nAngle);
  Repaint();
}

// Turns pixels back into table units, the reverse of UpdateGrid: 75 pixels without the margin at
// zoom 0.5 are 150 units.
void CDrawTablePropertiesDlg::OnResizeEnd(bool column, int index) {
  const int n = (column ? m_grid.GetColumnWidth(index) : m_grid.GetRowHeight(index)) - m_grid.GetItemMargin();
  // A drag that ends where it began must not be converted, since rounding would change the size:
  // 101 units at zoom 0.5 show as 51 pixels, which would come back as 102.
  if (n == m_nDragStart || index < 1 || m_zoom <= 0) return;
  const int before = column ? TotalWidth() : TotalHeight();
  const int size = int(n / m_zoom + 0.5);
  if (column)
    m_pTable->SetColumnWidth(index - 1, size);
  else
    m_pTable->SetRowHeight(index - 1, size);
  UpdateSelection();
  UpdateGrid();
  SetModified(true);
  if (column)
    FollowWidth(before);
  else
    FollowHeight(before);
  Repaint();
}

bool CDrawTablePropertiesDlg::AddRowLikeLast() {
  if (!m_pTable->AddRow(nullptr)) return false;
  // A default row (6.7 mm fonts) would be cut where the fonts of the rows above were
  // fitted to smaller cells.
  if (CDrawTableObjectInfo* info = m_pTable->GetObjectInfo()) {
    auto& rows = info->GetRows();
    if (rows.size() >= 2 && rows[rows.size() - 2]) rows.back() = info->CreateRow(rows[rows.size() - 2].get());
    m_pTable->RecalcLayout(false);
  }
  return true;
}

// Until the increment below, m_nRows is the index of the new row as well as the old count; both
// the refusal and the filling rely on that.
void CDrawTablePropertiesDlg::AppendRow() {
  const int before = TotalHeight();
  if (!AddRowLikeLast()) return;
  if (!FitRowsToPage(before)) {
    RefuseRowWithoutRoom(m_nRows);
    return;
  }
  const int line = m_grid.GetRowCount() - 1;
  for (int c = 0; c < m_nColumns; ++c) FillGridCell(line, c + 1, m_nRows, c);
  ++m_nRows;
  m_grid.SetItemText(line, 0, "");
  AddNewRowLine();
  UpdateGrid();
  SetModified(true);
  Repaint();
  FollowHeight(before);
  Repaint();
}

// m_nColumns is still the old count while the cells are filled and so names the new table column.
// Unlike a row, a column is not fitted to the page.
void CDrawTablePropertiesDlg::AppendColumn() {
  const int before = TotalWidth();
  if (!m_pTable->AddColumn()) return;
  const int column = m_grid.InsertColumn("");
  for (int r = 0; r < m_nRows; ++r) FillGridCell(r + 1, column, r, m_nColumns);
  const int line = m_grid.GetRowCount() - 1;
  m_grid.SetItemText(line, column, "");
  m_grid.SetItemData(line, column, 0);
  m_grid.SetItemFormat(line, column, kNewLineFormat);
  ++m_nColumns;
  UpdateGrid();
  SetModified(true);
  FollowWidth(before);
  Repaint();
}

// Returns the ascending grid positions of rows or columns selected from edge to edge; the number
// cells may be missing from the selection. A column must also include the new-row line. For rows
// that line is left out of the result, as no table row lies behind it.
std::vector<int> CDrawTablePropertiesDlg::FullySelected(bool rows) const {
  std::vector<int> found;
  const CCellRange range = m_grid.GetSelectedCellRange();
  if (!range.IsValid()) return found;
  if (rows) {
    if (range.minCol > 1 || range.maxCol < m_grid.GetColumnCount() - 1) return found;
    for (int g = std::max(1, range.minRow); g <= range.maxRow && g < m_grid.GetRowCount() - 1; ++g) found.push_back(g);
  } else {
    if (range.minRow > 1 || range.maxRow < m_grid.GetRowCount() - 1) return found;
    for (int h = std::max(1, range.minCol); h <= range.maxCol && h < m_grid.GetColumnCount(); ++h) found.push_back(h);
  }
  return found;
}

void CDrawTablePropertiesDlg::DeleteSelectedRows() {
  const std::vector<int> rows = FullySelected(true);
  if (rows.empty()) return;
  if (kv::ShowMessage(FormatNumber(kIdsDeleteRows, int(rows.size())), kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  const int before = TotalHeight();
  int removed = 0;
  for (int g : rows) {
    // One row always stays, as one column does: a table of no rows has no height to follow.
    if (m_nRows <= 1) break;
    // Each removal moves the later lines up by one: for grid rows 2 and 3, the second is found at
    // 3 - 1 = 2.
    const int at = g - removed;
    if (!m_pTable->RemoveRow(at - 1)) continue;
    // The row has left the table by now, so its cell pointers are cleared before the grid works on
    // the line.
    for (int h = 1; h < m_grid.GetColumnCount(); ++h) m_grid.SetItemData(at, h, 0);
    --m_nRows;
    m_grid.DeleteRow(at);
    ++removed;
  }
  for (int g = 1; g < m_grid.GetRowCount() - 1; ++g) m_grid.SetItemText(g, 0, std::to_string(g));
  // The old position may name a deleted line; -1 makes UpdateSelection empty the edits without
  // asking the table.
  m_nCurrentRow = m_nCurrentColumn = -1;
  UpdateSelection();
  UpdateGrid();
  SetModified(true);
  FollowHeight(before);
  Repaint();
}

void CDrawTablePropertiesDlg::DeleteSelectedColumns() {
  if (m_nColumns <= 1) return;
  const std::vector<int> columns = FullySelected(false);
  if (columns.empty()) return;
  // One column has to stay, so with three of three selected the question speaks of two, and the
  // loop stops after two.
  const int count = std::min(int(columns.size()), m_nColumns - 1);
  if (kv::ShowMessage(FormatNumber(kIdsDeleteColumns, count), kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  const int before = TotalWidth();
  int removed = 0;
  for (int h : columns) {
    if (m_nColumns <= 1) break;
    const int at = h - removed;
    if (!m_pTable->RemoveColumn(at - 1)) continue;
    for (int g = 1; g < m_grid.GetRowCount(); ++g) m_grid.SetItemData(g, at, 0);
    --m_nColumns;
    m_grid.DeleteColumn(at);
    ++removed;
  }
  m_nCurrentRow = m_nCurrentColumn = -1;
  UpdateSelection();
  UpdateGrid();
  SetModified(true);
  FollowWidth(before);
  Repaint();
}

// The index is stored even if the factor turns out equal, because index 0 makes UpdateGrid fit the
// zoom again after later edits, while a percentage stays fixed.
void CDrawTablePropertiesDlg::ChooseZoom(int index) {
  m_nZoomIndex = index;
  const double zoom = index == 0 ? BestZoom() : index / 10.0;
  if (zoom == m_zoom) return;
  m_zoom = zoom;
  UpdateGrid();
}

// Asks for the file first and then for the text format; cancelling either writes nothing. The
// qualifier is owned by this function and lasts until ExportText has returned.
void CDrawTablePropertiesDlg::ExportText() {
  const std::string filter = kv::LoadString(kIdsTextFileFilter);
  CFileDialog files(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT, filter.c_str(), this);
  if (files.DoModal() != IDOK) return;
  CTableExportImportDialog format(this);
  if (format.DoModal() != IDOK) return;
  const std::unique_ptr<char> qualifier = format.GetQualifier();
  if (CTableContent* content = m_pTable->GetContent())
    content->ExportText(files.GetPathName(), format.GetSeparator(), qualifier.get());
}

void CDrawTablePropertiesDlg::ImportText() {
  const std::string filter = kv::LoadString(kIdsTextFileFilter);
  CFileDialog files(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter.c_str(), this);
  if (files.DoModal() != IDOK) return;
  CTableExportImportDialog format(this);
  if (format.DoModal() != IDOK) return;
  const std::unique_ptr<char> qualifier = format.GetQualifier();
  // Taken before the import, because the frame has to follow the change from the old totals to the
  // new ones.
  const int width = TotalWidth(), height = TotalHeight();
  CTableContent* content = m_pTable->GetContent();
  CDrawTableObjectInfo* info = m_pTable->GetObjectInfo();
  const std::string path = files.GetPathName();
  if (!content || !info || !content->ImportText(path, format.GetSeparator(), qualifier.get())) {
    const std::string pattern = kv::LoadString(kIdsImportFailed);
    char text[1024];
    std::snprintf(text, sizeof(text), pattern.c_str(), path.c_str());
    kv::ShowMessage(text, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // The layout takes the imported counts; new rows and columns are copies of the last.
  while (info->GetRowCount() < content->GetRowCount() && !info->GetRows().empty())
    if (!info->AddRow(info->GetRows().back().get())) break;
  while (info->GetRowCount() > content->GetRowCount() && info->GetRowCount() > 0) {
    // The row list and the stored count are separate, so both are lowered together.
    info->GetRows().pop_back();
    info->SetRowCount(info->GetRowCount() - 1);
  }
  while (info->GetColumnCount() < content->GetColumnCount() && info->GetColumnCount() > 0) {
    int last = 0;
    info->GetColumnWidth(info->GetColumnCount() - 1, last);
    if (!info->AddColumn()) break;
    info->SetColumnWidth(info->GetColumnCount() - 1, last);
  }
  while (info->GetColumnCount() > content->GetColumnCount() && info->GetColumnCount() > 1)
    if (!info->RemoveColumn(info->GetColumnCount() - 1)) break;
  m_nCurrentRow = m_nCurrentColumn = -1;
  // Replaces the cell pointers from before the import, so it comes ahead of UpdateSelection, and
  // after the layout has taken the imported counts.
  FillGrid();
  UpdateSelection();
  FollowWidth(width);
  FollowHeight(height);
  SetModified(true);
  Repaint();
}

// ---- the right-click menus --------------------------------------------------------------

bool CDrawTablePropertiesDlg::AlignSelection(bool horizontal, int align) {
  // align is a DrawText flag: 0, 1, 2 for left, centre, right and 0, 4, 8 for top, middle, bottom.
  // Cells that already have it are passed over, so a choice without effect does not mark the table
  // as modified.
  const CCellRange range = m_grid.GetSelectedCellRange();
  bool changed = false;
  for (int g = range.minRow; range.IsValid() && g <= range.maxRow; ++g)
    for (int h = range.minCol; h <= range.maxCol; ++h) {
      CTableCellContent* cell = m_grid.IsCellSelected(g, h) ? CellOf(g, h) : nullptr;
      CDrawTableCellInfo* format = cell ? m_pTable->GetCellInfoOf(cell) : nullptr;
      if (!format || (horizontal ? format->GetHAlign() : format->GetVAlign()) == align) continue;
      if (horizontal)
        format->SetHAlign(align);
      else
        format->SetVAlign(align);
      m_grid.SetItemFormat(g, h, UINT(format->GetHAlign() | format->GetVAlign()) | DT_WORDBREAK);
      changed = true;
    }
  m_grid.Refresh();
  if (changed) SetModified(true);
  Repaint();
  return changed;
}

void CDrawTablePropertiesDlg::InsertRowBeforeCurrent() {
  const int before = TotalHeight();
  // The new row takes the index of the current one, which moves down: with grid row 2 current,
  // table row 1 is new and the old row 1 becomes row 2. Without room on the page, the same index
  // is removed again.
  if (m_nCurrentRow < 1 || !m_pTable->InsertRow(m_nCurrentRow - 1, nullptr)) return;
  if (!FitRowsToPage(before)) {
    RefuseRowWithoutRoom(m_nCurrentRow - 1);
    return;
  }
  m_grid.InsertRow("", m_nCurrentRow);
  for (int c = 0; c < m_nColumns; ++c) FillGridCell(m_nCurrentRow, c + 1, m_nCurrentRow - 1, c);
  ++m_nRows;
  UpdateGrid();
  SetModified(true);
  FollowHeight(before);
  Repaint();
}

void CDrawTablePropertiesDlg::InsertColumnBeforeCurrent() {
  const int before = TotalWidth();
  if (m_nCurrentColumn < 1 || !m_pTable->InsertColumn(m_nCurrentColumn - 1)) return;
  m_grid.InsertColumn("", m_nCurrentColumn);
  for (int r = 0; r < m_nRows; ++r) FillGridCell(r + 1, m_nCurrentColumn, r, m_nCurrentColumn - 1);
  const int line = m_grid.GetRowCount() - 1;
  m_grid.SetItemText(line, m_nCurrentColumn, "");
  m_grid.SetItemData(line, m_nCurrentColumn, 0);
  m_grid.SetItemFormat(line, m_nCurrentColumn, kNewLineFormat);
  ++m_nColumns;
  UpdateGrid();
  SetModified(true);
  FollowWidth(before);
  Repaint();
}

// Makes the clicked place current and picks its menu; 0 means none, as for the corner, the new-row
// line and negative positions.
UINT CDrawTablePropertiesDlg::PrepareContextMenu(int gridRow, int gridColumn) {
  if (gridRow < 0 || gridColumn < 0 || (gridRow == 0 && gridColumn == 0)) return 0;
  m_nCurrentRow = gridRow;
  m_nCurrentColumn = gridColumn;
  if (gridRow == 0) {
    // The column is selected down to the new-row line, because FullySelected accepts a column for
    // deletion only in that extent.
    m_grid.SetSelectedRange(0, gridColumn, m_grid.GetRowCount() - 1, gridColumn);
    return kMenuColumn;
  }
  if (gridColumn == 0) {
    if (gridRow > m_nRows) return 0;
    m_grid.SetSelectedRange(gridRow, 0, gridRow, m_grid.GetColumnCount() - 1);
    return kMenuRow;
  }
  return gridRow <= m_nRows ? kMenuCell : 0;
}

void CDrawTablePropertiesDlg::OnContextMenu(CWnd* wnd, CPoint screenPoint) {
  if (wnd != &m_grid) {
    CDialog::OnContextMenu(wnd, screenPoint);
    return;
  }
  CPoint point = screenPoint;
  m_grid.ScreenToClient(&point);
  const CCellID cell = m_grid.GetCellFromPt(point);
  const UINT menuId = PrepareContextMenu(cell.row, cell.col);
  CMenu menu;
  if (!menuId || !menu.LoadMenu(menuId)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // The alignments the selected cells share are checked.
  int hAlign = -1, vAlign = -1;
  // -1 stands for no cell seen yet and -2 for differing alignments. Neither matches a menu entry,
  // so nothing is checked then; once -2 is set, later cells cannot undo it.
  bool first = true;
  const CCellRange range = m_grid.GetSelectedCellRange();
  for (int g = range.minRow; range.IsValid() && g <= range.maxRow; ++g)
    for (int h = range.minCol; h <= range.maxCol; ++h) {
      CTableCellContent* content = m_grid.IsCellSelected(g, h) ? CellOf(g, h) : nullptr;
      const CDrawTableCellInfo* format = content ? m_pTable->GetCellInfoOf(content) : nullptr;
      if (!format) continue;
      if (first) {
        hAlign = format->GetHAlign(), vAlign = format->GetVAlign(), first = false;
        continue;
      }
      if (format->GetHAlign() != hAlign) hAlign = -2;
      if (format->GetVAlign() != vAlign) vAlign = -2;
    }
  // The row menu has no horizontal entries and the column menu no vertical ones; the cell ids
  // chosen in those cases are not found in the menu, and CheckMenuItem changes nothing.
  const UINT horizontal[] = {menuId == kMenuColumn ? kCmdColumnLeft : kCmdCellLeft,
                             menuId == kMenuColumn ? kCmdColumnCentre : kCmdCellCentre,
                             menuId == kMenuColumn ? kCmdColumnRight : kCmdCellRight};
  const UINT vertical[] = {menuId == kMenuRow ? kCmdRowTop : kCmdCellTop,
                           menuId == kMenuRow ? kCmdRowMiddle : kCmdCellMiddle,
                           menuId == kMenuRow ? kCmdRowBottom : kCmdCellBottom};
  for (int i = 0; i < 3; ++i) {
    if (hAlign == i) popup->CheckMenuItem(horizontal[i], MF_CHECKED);
    if (vAlign == i * 4) popup->CheckMenuItem(vertical[i], MF_CHECKED);
  }
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
}

// ---- the cells' property sheet ----------------------------------------------------------

std::unique_ptr<CTableCellPropertySheet> CDrawTablePropertiesDlg::PrepareCellProperties(CellSheetLists& lists) {
  // Entry i in each of the lists belongs to the same cell. The sheet receives pointers to the
  // lists, so they must outlive it.
  const CCellRange range = m_grid.GetSelectedCellRange();
  for (int g = range.minRow; range.IsValid() && g <= range.maxRow; ++g)
    for (int h = range.minCol; h <= range.maxCol; ++h) {
      CTableCellContent* cell = m_grid.IsCellSelected(g, h) ? CellOf(g, h) : nullptr;
      CDrawTableCellInfo* format = cell ? m_pTable->GetCellInfoOf(cell) : nullptr;
      if (!format) continue;
      std::unique_ptr<CTextContent> copy = cell->Clone();
      auto* cellCopy = dynamic_cast<CTableCellContent*>(copy.get());
      if (!cellCopy) continue;
      // Released only once the cast has succeeded; until then copy still owns the clone and frees
      // it on the continue above.
      copy.release();
      lists.contentCopies.emplace_back(cellCopy);
      lists.formatCopies.push_back(format->CloneCell());
      lists.contents.push_back(cell);
      lists.formats.push_back(format);
      lists.contentCopyPointers.push_back(cellCopy);
      lists.formatCopyPointers.push_back(lists.formatCopies.back().get());
    }
  if (lists.contents.empty()) return nullptr;
  return std::make_unique<CTableCellPropertySheet>(&lists.contents, &lists.contentCopyPointers, &lists.formats,
                                                   &lists.formatCopyPointers, m_pTable, m_bPreview != 0,
                                                   m_invalidate, this);
}

void CDrawTablePropertiesDlg::FinishCellProperties(CTableCellPropertySheet& sheet, CellSheetLists& lists,
                                                   bool cancelled) {
  if (cancelled) {
    // Writes the copies made in PrepareCellProperties back into the table's own cells, matched by
    // index, first the contents and then the formats.
    for (size_t i = 0; i < lists.contents.size(); ++i) lists.contents[i]->CopyFrom(*lists.contentCopies[i]);
    for (size_t i = 0; i < lists.formats.size(); ++i) lists.formats[i]->CopyFrom(*lists.formatCopies[i]);
    m_pTable->RecalcLayout(false);
    Repaint();
  }
  UpdateGrid();
  if (sheet.WasApplied()) SetModified(true);
}

void CDrawTablePropertiesDlg::OpenCellProperties() {
  // Declared ahead of the sheet and so destroyed after it, since the sheet was given pointers into
  // these lists.
  CellSheetLists lists;
  std::unique_ptr<CTableCellPropertySheet> sheet = PrepareCellProperties(lists);
  if (!sheet) return;
  const bool cancelled = sheet->DoModal() != IDOK;
  FinishCellProperties(*sheet, lists, cancelled);
}

// ---- messages ---------------------------------------------------------------------------

BOOL CDrawTablePropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == EN_CHANGE && !m_bUpdating) {
    switch (id) {
      case IDC_TABLE_CELL_TEXT: OnCellTextTyped(); return TRUE;
      case IDC_TABLE_ROW_HEIGHT: OnSizeTyped(true); return TRUE;
      case IDC_TABLE_COLUMN_WIDTH: OnSizeTyped(false); return TRUE;
      case IDC_TABLE_ANGLE: OnAngleTyped(); return TRUE;
      default: break;
    }
  }
  if (code == CBN_SELCHANGE && id == IDC_TABLE_ZOOM) {
    ChooseZoom(int(SendDlgItemMessage(IDC_TABLE_ZOOM, CB_GETCURSEL)));
    return TRUE;
  }
  // Menu commands carry code 0 and no window handle. BN_CLICKED is 0 too, but a button passes its
  // handle in lParam, so clicks go on to the switch below.
  if (code == 0 && lParam == 0) {
    switch (id) {
      case kCmdCellLeft: case kCmdColumnLeft: AlignSelection(true, 0); return TRUE;
      case kCmdCellCentre: case kCmdColumnCentre: AlignSelection(true, 1); return TRUE;
      case kCmdCellRight: case kCmdColumnRight: AlignSelection(true, 2); return TRUE;
      case kCmdCellTop: case kCmdRowTop: AlignSelection(false, 0); return TRUE;
      case kCmdCellMiddle: case kCmdRowMiddle: AlignSelection(false, 4); return TRUE;
      case kCmdCellBottom: case kCmdRowBottom: AlignSelection(false, 8); return TRUE;
      case kCmdNewRow: InsertRowBeforeCurrent(); return TRUE;
      case kCmdDeleteRow: DeleteSelectedRows(); return TRUE;
      case kCmdNewColumn: InsertColumnBeforeCurrent(); return TRUE;
      case kCmdDeleteColumn: DeleteSelectedColumns(); return TRUE;
      case kCmdCellProperties: case kCmdRowProperties: case kCmdColumnProperties: OpenCellProperties(); return TRUE;
      default: break;
    }
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_TABLE_PREVIEW:
        m_bPreview = IsDlgButtonChecked(IDC_TABLE_PREVIEW) ? 1 : 0;
        Repaint();
        return TRUE;
      case IDC_TABLE_ADD_ROW: AppendRow(); return TRUE;
      case IDC_TABLE_ADD_COLUMN: AppendColumn(); return TRUE;
      case IDC_TABLE_DELETE_ROWS: DeleteSelectedRows(); return TRUE;
      case IDC_TABLE_DELETE_COLUMNS: DeleteSelectedColumns(); return TRUE;
      case IDC_TABLE_EXPORT: ExportText(); return TRUE;
      case IDC_TABLE_IMPORT: ImportText(); return TRUE;
      case IDC_TABLE_CELL_PROPERTIES: OpenCellProperties(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDrawTablePropertiesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* record = reinterpret_cast<const GridNotify*>(lParam);
  // The sender is checked first, because row and column exist only in the grid's own notification
  // record.
  if (!record || record->hdr.idFrom != UINT_PTR(IDC_TABLE_GRID)) return CDialog::OnNotify(wParam, lParam, result);
  switch (record->hdr.code) {
    case LVN_BEGINLABELEDIT:
      m_strCellText = m_grid.GetItemText(record->row, record->column);
      break;
    case LVN_ENDLABELEDIT: OnEndLabelEdit(record->row, record->column); break;
    case LVN_ITEMCHANGED:
      m_nCurrentRow = record->row;
      m_nCurrentColumn = record->column;
      UpdateSelection();
      break;
    // Stored without the margin, the form in which OnResizeEnd compares it.
    case GVN_COLUMN_RESIZE_BEGIN: m_nDragStart = m_grid.GetColumnWidth(record->column) - m_grid.GetItemMargin(); break;
    case GVN_ROW_RESIZE_BEGIN: m_nDragStart = m_grid.GetRowHeight(record->row) - m_grid.GetItemMargin(); break;
    case GVN_COLUMN_RESIZE_END: OnResizeEnd(true, record->column); break;
    case GVN_ROW_RESIZE_END: OnResizeEnd(false, record->row); break;
    default: return CDialog::OnNotify(wParam, lParam, result);
  }
  if (result) *result = 0;
  return TRUE;
}
