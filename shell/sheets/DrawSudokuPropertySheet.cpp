/*
 * Shows the tabbed property dialog of a Sudoku drawing: one page for text formats and grid lines,
 * one that picks, generates and deletes puzzles. Both pages share one working copy, but edited
 * text formats wait in a list owned by the layout page until that page applies. Edits and applies
 * reach the sheet as synchronous messages. When its change tracker accepts an apply, the sheet
 * compares the working copy with the real object and collects the resulting commands in one group,
 * then rebuilds the drawing. Templates and strings are registered during static initialisation.
 */
#include "shell/sheets/DrawSudokuPropertySheet.h"

#include <algorithm>
#include <memory>
#include <string>

#include "editor/TextFormat.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/WaitCursor.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/PuzzleCommands.h"
#include "puzzles/Sudoku.h"
#include "puzzles/SudokuManager.h"
#include "shell/editing/TemplatesView.h"
#include "shell/sheets/DayFormatControls.h"
#include "tables/TableCommands.h"
#include "tables/TableLayoutInfo.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CDrawSudokuLayoutPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDrawSudokuObjectPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDrawSudokuPropertySheet, CPropertySheet)

namespace {

const kv::StringEntry kSudokuSheetStrings[] = {
    {IDS_SUDOKU_PROPERTIES, "Eigenschaften - Sudoku"},
};
// Must stay below the table it registers. The sheet's constructor loads its caption by id, so the
// entry has to be registered before a sheet is created.
const kv::StringRegistrar kSudokuSheetStringRegistrar(kSudokuSheetStrings);

constexpr DWORD kSudokuLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kSudokuDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kSudokuGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kSudokuColorButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;

// Built by a function because the font controls shared with other dialogs are merged in at run
// time, which a plain initialiser list could not do.
DialogTemplate SudokuLayoutTemplate() {
  DialogTemplate layout{WS_CHILD | WS_CAPTION,
                        0,
                        0,
                        0,
                        300,
                        214,
                        "Layout",
                        "MS Sans Serif",
                        8,
                        {
                            {0xFFFF, "BUTTON", "zu formatierendes Objekt", 7, 4, 110, 42, kSudokuGroup},
                            {IDC_SUDOKU_FORMATS, "LISTBOX", "", 13, 15, 98, 26,
                             LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
                            {0xFFFF, "BUTTON", "Hintergrund der Textzellen", 7, 50, 110, 40, kSudokuGroup},
                            {0xFFFF, "STATIC", "Hintergrund-Farbe:", 13, 61, 98, 8, kSudokuLabel},
                            {IDC_SUDOKU_BACKGROUND, "BUTTON", "", 13, 71, 70, 13, kSudokuColorButton},
                            {0xFFFF, "BUTTON", "Umrandungen", 7, 94, 110, 114, kSudokuGroup},
                            {0xFFFF, "STATIC", "Linien Art: ", 13, 106, 40, 8, kSudokuLabel},
                            {IDC_SUDOKU_LINEKIND, "COMBOBOX", "", 53, 104, 62, 60, kSudokuDropList},
                            {0xFFFF, "STATIC", "Stil:", 13, 120, 30, 8, kSudokuLabel},
                            {IDC_SUDOKU_BORDER, "STATIC", "", 13, 130, 98, 52, SS_NOTIFY | WS_BORDER | WS_VISIBLE},
                            {0xFFFF, "STATIC", "Farbe:", 13, 190, 30, 8, kSudokuLabel},
                            {IDC_SUDOKU_BORDER_COLOR, "BUTTON", "", 45, 187, 66, 13, kSudokuColorButton},
                            {0xFFFF, "BUTTON", "Eigenschaften", 119, 2, 177, 86, kSudokuGroup},
                            {0xFFFF, "STATIC", "Farbe", 123, 40, 40, 8, kSudokuLabel},
                            {IDC_SUDOKU_TEXT_COLOR, "BUTTON", "", 165, 38, 66, 13, kSudokuColorButton},
                            {0xFFFF, "STATIC", "Horizontal ausrichten", 123, 55, 84, 8, kSudokuLabel},
                            {IDC_SUDOKU_HALIGN, "COMBOBOX", "", 123, 65, 84, 60, kSudokuDropList},
                            {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 55, 82, 8, kSudokuLabel},
                            {IDC_SUDOKU_VALIGN, "COMBOBOX", "", 211, 65, 82, 60, kSudokuDropList},
                            {0xFFFF, "BUTTON", "Stil", 119, 90, 177, 24, kSudokuGroup},
                            {IDC_SUDOKU_SHOWSOLVED, "BUTTON", "Lösung anzeigen", 123, 196, 170, 10,
                             BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP},
                            // The object choice the page shares with other layouts; hidden here.
                            {IDC_SUDOKU_OBJECT_GROUP, "BUTTON", "Object", 123, 160, 170, 34, kSudokuGroup},
                            {IDC_SUDOKU_NUMBER_LABEL, "STATIC", "Nr.", 129, 171, 20, 8, kSudokuLabel},
                            {IDC_SUDOKU_NUMBER, "COMBOBOX", "", 151, 169, 40, 60, kSudokuDropList},
                            {IDC_SUDOKU_POSITION_LABEL, "STATIC", "Position", 195, 171, 30, 8, kSudokuLabel},
                            {IDC_SUDOKU_POSITION, "COMBOBOX", "", 227, 169, 60, 60, kSudokuDropList},
                            {IDC_SUDOKU_OBJECT_TEXT, "BUTTON", "Text...", 237, 180, 50, 12,
                             BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
                        }};
  // Face and size head "Eigenschaften"; bold, italic and underline go into "Stil" below
  // it, and the effects below that (their group ends at 182).
  constexpr short kFontTop = 12;
  // Iterates over copies, so items can be moved without touching the source list.
  for (DialogItem item : kv::dayformat::FontItems(123, kFontTop)) {
    const int row = item.y - kFontTop;
    // The larger offset is tested first, because the second test would catch those items too. With
    // the top at 12, an item at y 100 has offset 88 and moves to 116; one at 52 has offset 40 and
    // lands on 101, inside the "Stil" box that spans 90 to 114. Items with an offset below 28 keep
    // their place.
    if (row >= 88)
      item.y = short(item.y + 16);
    else if (row >= 28)
      item.y = 101;
    layout.items.push_back(item);
  }
  return layout;
}

// Globals in one file are initialised in the order they are declared, so the template is complete
// when the registration below receives it.
const DialogTemplate kSudokuLayoutTemplate = SudokuLayoutTemplate();
const kv::DialogTemplateRegistration kSudokuLayoutRegistration(IDD_SUDOKU_LAYOUT_PAGE, kSudokuLayoutTemplate);

const DialogTemplate kSudokuObjectTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    300,
    214,
    "Generator",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Sudoku Spiele:", 7, 6, 100, 8, kSudokuLabel},
        {IDC_SUDOKU_GAMES, "COMBOBOX", "", 7, 16, 100, 120, kSudokuDropList},
        {0xFFFF, "STATIC", "Sudoku Größe:", 7, 36, 100, 8, kSudokuLabel},
        {IDC_SUDOKU_SIZE, "COMBOBOX", "", 7, 46, 100, 80, kSudokuDropList},
        {0xFFFF, "STATIC", "Sudoku Schwierigkeitsgrad:", 7, 66, 112, 8, kSudokuLabel},
        {IDC_SUDOKU_LEVEL, "COMBOBOX", "", 7, 76, 100, 80, kSudokuDropList},
        {IDC_SUDOKU_NEW, "BUTTON", "Neu", 7, 100, 48, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDC_SUDOKU_DELETE, "BUTTON", "Löschen", 59, 100, 48, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDC_SUDOKU_PREVIEW, "MFCGridCtrl", "", 117, 6, 176, 200, WS_BORDER | WS_VISIBLE},
    }};
const kv::DialogTemplateRegistration kSudokuObjectRegistration(IDD_SUDOKU_OBJECT_PAGE, kSudokuObjectTemplate);

// Entry 1 names the format carrying the solution id; a format with another id is shown under entry
// 0.
constexpr const char* kSudokuFormatNames[] = {"Sudoku-Matrix Inhalt", "Sudoku-Matrix Lösung"};
// The row number is passed straight to GetBorder and SetBorder as the line kind, so this order
// must match the drawing's numbering 0 to 2.
constexpr const char* kSudokuLineKinds[] = {"Umrandung", "9ner Kasten", "Gitternetz"};
// Here the row number is itself the alignment value kept in the format, unlike the vertical list
// below.
constexpr const char* kSudokuHAligns[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
constexpr const char* kSudokuVAligns[] = {"Oben", "Zentriert", "Unten"};
// The value a format stores for each row of kSudokuVAligns: row 1, "Zentriert", stands for 4. Both
// arrays must keep the same order and length.
constexpr int kSudokuVAlignValues[] = {0, 4, 8};
// The row number is stored as item data and compared with a puzzle's level, so the order of these
// texts carries meaning.
constexpr const char* kSudokuLevels[] = {"sehr leicht", "leicht", "schwer", "sehr schwer"};

// The cast is unchecked: the id must belong to a combo box of that page. Most callers use the
// result without a null test, so the template has to contain the control.
CComboBox* SudokuCombo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

// LOGPEN has no comparison of its own. Both width members count, because SetBorder takes both and
// a difference in either must lead to a command.
bool SudokuSamePen(const LOGPEN& a, const LOGPEN& b) {
  return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnWidth.y == b.lopnWidth.y &&
         a.lopnColor == b.lopnColor;
}

// Finds the largest whole number whose square does not exceed the value, using integers only and
// so without rounding trouble: 81 gives 9, 80 gives 8, and zero or less gives 0.
int SudokuWholeRoot(int value) {
  int root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

}  // namespace

// ---- layout page ----------------------------------------------------------------------

CDrawSudokuLayoutPage::CDrawSudokuLayoutPage() : CPropertyPage(IDD_SUDOKU_LAYOUT_PAGE) {}

// The sheet hears of the change first, and SendMessage returns only after it has been recorded.
// SetModified then marks the page as changed, which enables the Apply button.
void CDrawSudokuLayoutPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SUDOKUPAGE_CHANGED, 1, 0);
  SetModified(TRUE);
}

BOOL CDrawSudokuLayoutPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Filling controls can send notifications; while this flag is set, OnCommand and OnWndMsg pass
  // them on instead of taking them for edits by the user.
  m_bFilling = true;
  kv::dayformat::FillFontLists(*this);
  for (const char* text : kSudokuHAligns) SudokuCombo(this, IDC_SUDOKU_HALIGN)->AddString(text);
  for (const char* text : kSudokuVAligns) SudokuCombo(this, IDC_SUDOKU_VALIGN)->AddString(text);
  for (const char* text : kSudokuLineKinds) SudokuCombo(this, IDC_SUDOKU_LINEKIND)->AddString(text);
  // Attaches the member objects to controls the template has already created, so this has to
  // follow the base class's OnInitDialog.
  m_background.SubclassDlgItem(IDC_SUDOKU_BACKGROUND, this);
  m_background.SetDefaultText(kv::LoadString(61527).c_str());
  m_lineColor.SubclassDlgItem(IDC_SUDOKU_BORDER_COLOR, this);
  m_lineColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_textColor.SubclassDlgItem(IDC_SUDOKU_TEXT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_borderPicker.SubclassDlgItem(IDC_SUDOKU_BORDER, this);
  for (UINT id : {IDC_SUDOKU_NUMBER, IDC_SUDOKU_POSITION, IDC_SUDOKU_NUMBER_LABEL, IDC_SUDOKU_POSITION_LABEL,
                  IDC_SUDOKU_OBJECT_GROUP, IDC_SUDOKU_OBJECT_TEXT})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  m_bFilling = false;
  return TRUE;
}

// Reloads the page from the working copy on each activation. Returning FALSE without a working
// copy, list box or table info refuses the activation.
BOOL CDrawSudokuLayoutPage::OnSetActive() {
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SUDOKU_FORMATS));
  // The rows hold raw pointers into m_formats, so they are removed before the formats they point
  // to are deleted.
  if (list) list->ResetContent();
  m_formats.DeleteAll();
  CDrawTableObjectInfo* info = m_pSudoku ? m_pSudoku->GetObjectInfo() : nullptr;
  if (!m_pSudoku || !list || !info) return FALSE;
  m_bFilling = true;
  int chosen = -1;
  if (const CTextFormatList* formats = info->GetTextFormats())
    for (const auto& format : *formats) {
      // The page edits its own copies; the working copy's formats stay as they are until OnApply.
      auto copy = std::make_unique<CTextFormat>();
      copy->CopyFrom(*format);
      // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
      // m_formats owns the format; the list row merely refers to it.
      CTextFormat* raw = copy.get();
      m_formats.AddTail(std::move(copy));
      const char* name = raw->TypeId == CDrawSudoku::kSolutionFormatId ? kSudokuFormatNames[1] : kSudokuFormatNames[0];
      const int row = list->AddString(name);
      list->SetItemDataPtr(row, raw);
      // Remembers the row of the format last chosen. If no format has that id, the first row is
      // selected below.
      if (raw->TypeId == info->GetCurrentFormatId()) chosen = row;
    }
  m_bFilling = false;
  if (list->GetCount() > 0) {
    list->SetCurSel(chosen < 0 ? 0 : chosen);
    // Setting a selection from code sends no LBN_SELCHANGE, so the controls have to be filled by
    // an explicit call.
    OnSelectFormat();
  }
  CComboBox* kinds = SudokuCombo(this, IDC_SUDOKU_LINEKIND);
  // A line kind chosen earlier survives a change of page; row 0 is taken only when nothing is
  // selected yet.
  if (kinds->GetCurSel() < 0) kinds->SetCurSel(0);
  OnSelectLineKind();
  CheckDlgButton(IDC_SUDOKU_SHOWSOLVED, m_pSudoku->IsShowSolved() ? BST_CHECKED : BST_UNCHECKED);
  return CPropertyPage::OnSetActive();
}

// The formats must be in the working copy before the message goes out, because the sheet may build
// its commands inside that SendMessage.
BOOL CDrawSudokuLayoutPage::OnApply() {
  if (!m_pSudoku) return FALSE;
  // Hands over a clone and keeps the page's own list, so the pointers in the list box rows stay
  // valid when the user goes on editing after Apply.
  if (CDrawTableObjectInfo* info = m_pSudoku->GetObjectInfo()) info->SetTextFormats(m_formats.Clone());
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SUDOKUPAGE_APPLIED, 1, 0);
  return CPropertyPage::OnApply();
}

// Returns a pointer into m_formats, or null when no row is selected. It is valid only until the
// next activation rebuilds the list.
CTextFormat* CDrawSudokuLayoutPage::SelectedFormat() const {
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SUDOKU_FORMATS));
  const int row = list ? list->GetCurSel() : -1;
  return row < 0 ? nullptr : static_cast<CTextFormat*>(list->GetItemDataPtr(row));
}

// Gives 0 to 2 for the line kinds, or -1 without a selection or a combo box; callers must test for
// that before using it as a border index.
int CDrawSudokuLayoutPage::SelectedLineKind() const {
  CComboBox* kinds = SudokuCombo(this, IDC_SUDOKU_LINEKIND);
  return kinds ? kinds->GetCurSel() : -1;
}

// Shows the chosen format and notes its id in the working copy, from where the sheet carries it to
// the real object on closing. This does not count as a change.
void CDrawSudokuLayoutPage::OnSelectFormat() {
  CTextFormat* format = SelectedFormat();
  if (!format) return;
  if (CDrawTableObjectInfo* info = m_pSudoku ? m_pSudoku->GetObjectInfo() : nullptr)
    info->SetCurrentFormatId(format->TypeId);
  m_bFilling = true;
  m_background.SetColor(format->GetBackgroundColor());
  kv::dayformat::ShowFont(*this, *format->GetLogFont(), format->GetTextEffect());
  m_textColor.SetColor(format->GetFillColor());
  // Only 0 to 2 are rows of the combo box. For another value, as for an unknown vertical alignment
  // below, the previous selection stays.
  if (format->GetHAlign() >= 0 && format->GetHAlign() <= 2) SudokuCombo(this, IDC_SUDOKU_HALIGN)->SetCurSel(format->GetHAlign());
  for (int i = 0; i < 3; ++i)
    if (format->GetVAlign() == kSudokuVAlignValues[i]) SudokuCombo(this, IDC_SUDOKU_VALIGN)->SetCurSel(i);
  m_bFilling = false;
}

// Reads the pen from the working copy rather than from a page buffer, as line edits are written
// there at once.
void CDrawSudokuLayoutPage::OnSelectLineKind() {
  const int kind = SelectedLineKind();
  if (kind < 0 || !m_pSudoku) return;
  const LOGPEN pen = m_pSudoku->GetBorder(kind);
  m_bFilling = true;
  m_lineColor.SetColor(pen.lopnColor);
  // The samples take the line's colour before the matching one is selected, and the repaint is
  // forced so the picker shows both together.
  m_borderPicker.SetColor(pen.lopnColor);
  m_borderPicker.SelectBorder(pen);
  m_borderPicker.Invalidate();
  m_borderPicker.UpdateWindow();
  m_bFilling = false;
}

BOOL CDrawSudokuLayoutPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Fill-time notifications and a page without a working copy go to the base class; the code below
  // may rely on m_pSudoku.
  if (m_bFilling || !m_pSudoku) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == IDC_SUDOKU_FORMATS && code == LBN_SELCHANGE) {
    OnSelectFormat();
    return TRUE;
  }
  if (id == IDC_SUDOKU_LINEKIND && code == CBN_SELCHANGE) {
    OnSelectLineKind();
    return TRUE;
  }
  // No notification code is checked, so any command from the picker writes its selected sample.
  // Without a line kind or a selected sample it is consumed with no change.
  if (id == IDC_SUDOKU_BORDER) {
    const int kind = SelectedLineKind();
    const LOGPEN* chosen = m_borderPicker.GetSelectedBorder();
    if (kind < 0 || !chosen) return TRUE;
    // The sample's style and width, the line's own colour.
    const LOGPEN pen = m_pSudoku->GetBorder(kind);
    m_pSudoku->SetBorder(kind, int(chosen->lopnStyle), chosen->lopnWidth.x, chosen->lopnWidth.y, pen.lopnColor);
    NotifyChanged();
    return TRUE;
  }
  if (id == IDC_SUDOKU_SHOWSOLVED && code == BN_CLICKED) {
    // Goes straight into the working copy, where the generator page reads it to choose between
    // givens and solution.
    m_pSudoku->SetShowSolved(IsDlgButtonChecked(IDC_SUDOKU_SHOWSOLVED) == BST_CHECKED);
    NotifyChanged();
    return TRUE;
  }
  CTextFormat* format = SelectedFormat();
  if (!format) return CPropertyPage::OnCommand(wParam, lParam);
  bool handled = false;
  // The helper answers two questions: its return value says whether the format changed, and
  // "handled" whether the command was its own. A command can therefore be consumed without marking
  // the page as changed.
  if (kv::dayformat::ApplyFormatCommand(*this, id, code, *format, handled)) NotifyChanged();
  if (handled) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CDrawSudokuLayoutPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Colour choices arrive as a message of their own, not as WM_COMMAND, so the guards of OnCommand
  // are repeated here.
  if (message != WM_PICKER_SELENDOK || m_bFilling || !m_pSudoku)
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
  if (result) *result = 1;
  // The picker's control id comes in lParam and decides which colour was chosen.
  const UINT id = UINT(lParam);
  CTextFormat* format = SelectedFormat();
  if (id == IDC_SUDOKU_BACKGROUND) {
    if (!format) return TRUE;
    format->SetBackgroundColor(m_background.GetColor());
  } else if (id == IDC_SUDOKU_BORDER_COLOR) {
    // The counterpart of picking a sample: only the colour changes, while style and both widths
    // are read back from the line. The samples are recoloured to match.
    const int kind = SelectedLineKind();
    if (kind < 0) return TRUE;
    const COLORREF color = m_lineColor.GetColor();
    m_borderPicker.SetColor(color);
    const LOGPEN pen = m_pSudoku->GetBorder(kind);
    m_pSudoku->SetBorder(kind, int(pen.lopnStyle), pen.lopnWidth.x, pen.lopnWidth.y, color);
  } else if (id == IDC_SUDOKU_TEXT_COLOR) {
    if (!format) return TRUE;
    format->SetFillColor(m_textColor.GetColor());
  } else {
    // An unknown picker is consumed here, before the change notification below.
    return TRUE;
  }
  NotifyChanged();
  return TRUE;
}

// ---- generator page -------------------------------------------------------------------

CDrawSudokuObjectPage::CDrawSudokuObjectPage() : CPropertyPage(IDD_SUDOKU_OBJECT_PAGE) {}

void CDrawSudokuObjectPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SUDOKUPAGE_CHANGED, 1, 0);
  SetModified(TRUE);
}

BOOL CDrawSudokuObjectPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_grid.SubclassDlgItem(IDC_SUDOKU_PREVIEW, this);
  m_grid.SetEditable(false);
  // Every row and column is one of the puzzle's: none is a header.
  m_grid.SetFixedRowCount(0);
  m_grid.SetFixedColumnCount(0);
  return FillControls() ? TRUE : FALSE;
}

// Row i of the games box stands for puzzle i of the list; ShowSudoku, OnNew and OnDelete depend on
// that. A working copy without a puzzle list still gets its sizes and levels, but no game rows.
bool CDrawSudokuObjectPage::FillControls() {
  CSudokuObject* list = m_pSudoku ? m_pSudoku->GetSudoku() : nullptr;
  if (!m_pSudoku) return false;
  CComboBox* games = SudokuCombo(this, IDC_SUDOKU_GAMES);
  CComboBox* sizes = SudokuCombo(this, IDC_SUDOKU_SIZE);
  CComboBox* levels = SudokuCombo(this, IDC_SUDOKU_LEVEL);
  games->ResetContent();
  sizes->ResetContent();
  levels->ResetContent();
  if (list) {
    for (int i = 0; i < list->GetCount(); ++i)
      games->SetItemDataPtr(games->AddString(kv::Format("Sudoku %d", i + 1)), list->GetAt(i));
    games->SetCurSel(list->GetCurrentIndex());
  }
  uint8_t minBox = 0;
  uint8_t maxBox = 0;
  if (CSudokuManager* manager = CSudokuManager::GetInstance()) manager->GetSizeRange(&minBox, &maxBox);
  // The manager gives its range as box sides, while the combo box shows and stores the side of the
  // whole grid: a box of 3 becomes "9 x 9" with item data 9.
  for (int box = minBox; box <= maxBox; ++box) {
    const int side = box * box;
    sizes->SetItemData(sizes->AddString(kv::Format("Sudoku Größe %d x %d", side, side)), uintptr_t(side));
  }
  if (sizes->GetCount() > 0) sizes->SetCurSel(0);
  for (int level = 0; level < 4; ++level) levels->SetItemData(levels->AddString(kSudokuLevels[level]), uintptr_t(level));
  const tSUDOKU* current = list ? list->GetCurrent() : nullptr;
  // Without a current puzzle, -1 leaves the level unselected; OnNew then uses level 0.
  levels->SetCurSel(current ? current->level : -1);
  return true;
}

// Draws the preview again on each activation, since "Lösung anzeigen" may have been switched on
// the layout page. Without a selected game the activation is refused.
BOOL CDrawSudokuObjectPage::OnSetActive() {
  const int index = SudokuCombo(this, IDC_SUDOKU_GAMES)->GetCurSel();
  if (index < 0) return FALSE;
  ShowSudoku(index);
  return CPropertyPage::OnSetActive();
}

// There is nothing to copy: this page writes its edits to the working copy as they happen, so the
// sheet only has to be told.
BOOL CDrawSudokuObjectPage::OnApply() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_SUDOKUPAGE_APPLIED, 1, 0);
  return CPropertyPage::OnApply();
}

// Makes the puzzle the current one of the working copy and then draws it, so this is more than a
// display call. It does not report a change; callers acting for the user do that themselves.
void CDrawSudokuObjectPage::ShowSudoku(int index) {
  CSudokuObject* list = m_pSudoku ? m_pSudoku->GetSudoku() : nullptr;
  if (!list) return;
  list->SetCurrentIndex(index);
  const tSUDOKU* record = list->GetCurrent();
  if (!record) return;
  // Takes the side from the number of cells, so 81 cells give a 9 by 9 grid. A side of 0 has to
  // stop here, as it is the divisor below.
  const int side = SudokuWholeRoot(record->cellCount);
  if (side <= 0) return;
  CRect client;
  m_grid.GetClientRect(&client);
  const int width = client.Width() / side;
  const int height = client.Height() / side;
  m_grid.SetRowCount(side);
  m_grid.SetColumnCount(side);
  for (int i = 0; i < side; ++i) {
    // Division leaves a remainder, and the last row and column absorb it. With 200 pixels and 9
    // columns, eight are 22 wide and the last is 200 - 176 = 24, so the cells fill the window
    // exactly.
    m_grid.SetRowHeight(i, i == side - 1 ? client.Height() - height * (side - 1) : height);
    m_grid.SetColumnWidth(i, i == side - 1 ? client.Width() - width * (side - 1) : width);
  }
  const bool solved = m_pSudoku->IsShowSolved();
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      // Cells are stored row by row: in a 9 by 9 grid, row 2, column 3 is cell 21.
      const int cell = r * side + c;
      const int number = solved ? record->GetSolutionValue(cell) : record->GetGivenValue(cell);
      // Zero means an empty cell and is shown as blank text.
      m_grid.SetItemText(r, c, number ? std::to_string(number) : std::string());
      m_grid.SetItemBkColour(r, c, 0xFFFFFF);
      m_grid.SetItemFormat(r, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  // Sets size and level to those of the puzzle shown, so "Neu" starts from the same settings
  // unless the user changes them.
  CComboBox* sizes = SudokuCombo(this, IDC_SUDOKU_SIZE);
  for (int i = 0; i < sizes->GetCount(); ++i)
    if (int(sizes->GetItemData(i)) == record->size) sizes->SetCurSel(i);
  SudokuCombo(this, IDC_SUDOKU_LEVEL)->SetCurSel(record->level);
  m_grid.Invalidate(TRUE);
  m_grid.UpdateWindow();
}

void CDrawSudokuObjectPage::OnNew() {
  // The wait cursor lasts for the object's lifetime, so each return below also restores the normal
  // one.
  CWaitCursor wait;
  CSudokuObject* list = m_pSudoku ? m_pSudoku->GetSudoku() : nullptr;
  CComboBox* sizes = SudokuCombo(this, IDC_SUDOKU_SIZE);
  const int sizeRow = sizes->GetCurSel();
  if (!list || sizeRow < 0) return;
  CComboBox* levels = SudokuCombo(this, IDC_SUDOKU_LEVEL);
  const int levelRow = levels->GetCurSel();
  const int level = levelRow < 0 ? 0 : int(levels->GetItemData(levelRow));
  CComboBox* games = SudokuCombo(this, IDC_SUDOKU_GAMES);
  // Taken before the puzzle is added, the count is the index of the new one: with three games it
  // gets index 3 and the caption "Sudoku 4".
  const int count = games->GetCount();
  // A failed generation leaves before the combo box or the current index is touched, so rows and
  // list still match.
  if (!list->AddNew(uint8_t(sizes->GetItemData(sizeRow)), level)) return;
  list->SetCurrentIndex(count);
  const int row = games->AddString(kv::Format("Sudoku %d", count + 1));
  games->SetItemDataPtr(row, list->GetAt(count));
  games->SetCurSel(row);
  ShowSudoku(count);
  NotifyChanged();
}

void CDrawSudokuObjectPage::OnDelete() {
  CSudokuObject* list = m_pSudoku ? m_pSudoku->GetSudoku() : nullptr;
  CComboBox* games = SudokuCombo(this, IDC_SUDOKU_GAMES);
  const int row = games->GetCurSel();
  // The last remaining game cannot be deleted, which leaves a puzzle to show afterwards.
  if (!list || games->GetCount() <= 1 || row < 0) return;
  // List and combo box lose the same position, keeping rows and indexes in step.
  list->RemoveIndex(row);
  games->DeleteString(row);
  // The next game moves into the freed row; after deleting the last one, its predecessor is shown.
  // Deleting row 4 of five leaves four rows, so min(4, 3) selects row 3.
  const int shown = std::min(row, games->GetCount() - 1);
  games->SetCurSel(shown);
  ShowSudoku(shown);
  NotifyChanged();
}

BOOL CDrawSudokuObjectPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_SUDOKU_GAMES && code == CBN_SELCHANGE) {
    const int row = SudokuCombo(this, IDC_SUDOKU_GAMES)->GetCurSel();
    if (row >= 0) {
      ShowSudoku(row);
      // Choosing a game is an edit, because the current index belongs to the puzzle list that the
      // sheet compares.
      NotifyChanged();
    }
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_SUDOKU_NEW) {
    OnNew();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_SUDOKU_DELETE) {
    OnDelete();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- sheet ----------------------------------------------------------------------------

CDrawSudokuPropertySheet::CDrawSudokuPropertySheet(CDrawSudoku* workingCopy, CDrawSudoku* sudoku,
                                                   CTemplatesView* view, UINT captionId, bool hideGenerator,
                                                   CWnd* parent, UINT firstPage)
    : CPropertySheet(kv::LoadString(captionId), parent, firstPage),
      m_pSudoku(sudoku),
      m_pWorkingCopy(workingCopy),
      m_pView(view) {
  // Both pages get the same working copy, so an edit on one is visible to the other. Neither page
  // gets the real object.
  m_layoutPage.SetDrawSudoku(workingCopy);
  m_objectPage.SetDrawSudoku(workingCopy);
  AddPage(&m_layoutPage);
  // With the generator hidden, its page is never added and the sheet offers formatting alone.
  if (!hideGenerator) AddPage(&m_objectPage);
}

BOOL CDrawSudokuPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SUDOKUPAGE_CHANGED || message == WM_SUDOKUPAGE_APPLIED) {
    if (message == WM_SUDOKUPAGE_CHANGED)
      OnPageChanged(int(wParam));
    else
      OnPageApplied(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  // Copies the chosen format id to the real object outside the command group and without asking
  // whether anything was applied, so it is no undo step. The message then still goes to the base
  // class.
  if (message == WM_DESTROY && m_pSudoku && m_pWorkingCopy) {
    // The format last chosen is the first one shown next time.
    CDrawTableObjectInfo* info = m_pSudoku->GetObjectInfo();
    const CDrawTableObjectInfo* copyInfo = m_pWorkingCopy->GetObjectInfo();
    if (info && copyInfo) info->SetCurrentFormatId(copyInfo->GetCurrentFormatId());
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

void CDrawSudokuPropertySheet::OnPageChanged(int page) {
  m_changes.Changed(page);
}

void CDrawSudokuPropertySheet::OnPageApplied(int page) {
  // The tracker decides whether this apply completes the round; until it does, the real object
  // stays unchanged.
  if (!m_changes.Applied(page)) return;
  if (!m_pSudoku || !m_pWorkingCopy) return;
  BuildCommands();
}

// Compares the real object with the working copy and adds commands for puzzles, lines, solution
// display and text formats, in that order, to a single group.
void CDrawSudokuPropertySheet::BuildCommands() {
  // The view is optional and may have lost its window, so both are tested before it is used.
  const bool viewAlive = m_pView && m_pView->m_hWnd;
  // Invalidated here in its old state and again after the rebuild, so a changed extent is covered
  // on both sides.
  if (viewAlive) m_pView->InvalidateDrawObj(m_pSudoku);
  CDrawSudoku* sudoku = m_pSudoku;
  const CDrawSudoku* copy = m_pWorkingCopy;
  CSheetCommandGroup group;
  const auto add = [&group](std::unique_ptr<UndoRedo::CCommand> command) { group.Add(std::move(command)); };
  const CSudokuObject* before = sudoku->GetSudoku();
  const CSudokuObject* after = copy->GetSudoku();
  // Lists are compared by content, and a missing one on the real object counts as different. The
  // command gets a clone, so the working copy keeps its own list for further edits.
  if (after && (!before || *before != *after))
    add(std::make_unique<UndoRedo::CSudokuObjectCommand>(sudoku, after->Clone()));
  // One command for each line kind whose pen differs; unchanged lines add nothing.
  for (uint8_t kind = 0; kind < 3; ++kind)
    if (!SudokuSamePen(sudoku->GetBorder(kind), copy->GetBorder(kind)))
      add(std::make_unique<UndoRedo::CSudokuBorderCommand>(sudoku, copy->GetBorder(kind), kind));
  if (sudoku->IsShowSolved() != copy->IsShowSolved())
    add(std::make_unique<UndoRedo::CSudokuShowSolvedCommand>(sudoku, copy->IsShowSolved()));
  const CDrawTableObjectInfo* copyInfo = copy->GetObjectInfo();
  const CTextFormatList* copyFormats = copyInfo ? copyInfo->GetTextFormats() : nullptr;
  // Added without a comparison, unlike the others, so each completed apply carries the formats.
  // The clone is null when the working copy has none.
  add(std::make_unique<UndoRedo::CTableTextFormatCommand>(sudoku, copyFormats ? copyFormats->Clone() : nullptr));
  group.End();
  // Follows the end of the group, so the content is rebuilt once for all commands together, and
  // before the view is told to repaint.
  sudoku->RebuildContent(true);
  if (viewAlive) {
    m_pView->InvalidateDrawObj(sudoku);
    m_pView->UpdateWindow();
  }
}
