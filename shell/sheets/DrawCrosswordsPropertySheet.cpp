/*
 * Edits a crossword in a sheet of four pages: the words and the size, the generated grids, the
 * format of the answers and that of the questions. The pages share the generator of a working
 * copy. The word and grid pages change it at once, the format pages on apply. Changed answers or
 * sizes discard the grids and generate a new one, so the grid page refills whenever it is
 * activated. Pages report edits and applies to the sheet by message; the sheet then hands a clone
 * of the generator to an undoable command on the real crossword and repaints its tables.
 */
#include "shell/sheets/DrawCrosswordsPropertySheet.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/gfx/GdiDefs.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "puzzles/CrosswordTable.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/PuzzleCommands.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/TextFormatShared.h"
#include "shell/sheets/DayFormatControls.h"
#include "tables/TableBackground.h"
#include "ui/BrowseFileDlg.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CHintDefListCtrl, CListCtrl)
IMPLEMENT_DYNAMIC(CHintsDefsPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CGenerateCrosswordsPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CHintsTablePropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDrawCrosswordsPropertySheet, CPropertySheet)

namespace {

// The picture files' filter, registered with the placeholder pictures' browse dialog.
constexpr unsigned kIdsPictureFilter = 73;
const kv::StringEntry kCrosswordSheetStrings[] = {
    {IDS_CROSSWORDS_PROPERTIES, "Titel-Liste"},
};
const kv::StringRegistrar kCrosswordSheetStringRegistrar(kCrosswordSheetStrings);

// Names the answers `grid` could not take on the page's line for them; empty when all fit.
void ShowUnplacedAnswers(CDialog* page, const CCrosswordsObject* generator, const CCrosswordTable* grid) {
  std::string text;
  // The first answer brings the heading, later ones a comma: "Nicht untergebracht: BÄR, HUND".
  // Without a generator or a grid the text stays empty and clears what an earlier grid left on the
  // line.
  if (generator && grid)
    for (const std::string& answer : generator->UnplacedAnswers(*grid))
      text += (text.empty() ? "Nicht untergebracht: " : ", ") + answer;
  page->SetDlgItemText(IDC_CROSSWORD_UNPLACED, text);
}

constexpr DWORD kCwLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kCwDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCwGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kCwPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCwRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kCwCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCwColorButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCwNumber = ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCwSpin = UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | WS_VISIBLE;

const DialogTemplate kCwWordsTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    300,
    214,
    "Fragen/Antworten",
    "MS Sans Serif",
    8,
    {
        {IDC_HINTDEF_LIST, "SysListView32", "", 7, 7, 286, 148,
         LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_CROSSWORD_UNPLACED, "STATIC", "", 7, 158, 286, 10, kCwLabel | SS_ENDELLIPSIS},
        {IDC_HINTDEF_ADD, "BUTTON", "Hinzufügen", 7, 173, 60, 14, kCwPush},
        {IDC_HINTDEF_REMOVE, "BUTTON", "Entfernen", 71, 173, 60, 14, kCwPush},
        {0xFFFF, "STATIC", "Zeilen:", 145, 176, 28, 8, kCwLabel},
        {IDC_HINTDEF_ROWS, "EDIT", "", 173, 174, 34, 12, kCwNumber},
        {IDC_HINTDEF_ROWS_SPIN, UPDOWN_CLASS, "", 207, 174, 10, 12, kCwSpin},
        {0xFFFF, "STATIC", "Spalten:", 223, 176, 32, 8, kCwLabel},
        {IDC_HINTDEF_COLUMNS, "EDIT", "", 255, 174, 28, 12, kCwNumber},
        {IDC_HINTDEF_COLUMNS_SPIN, UPDOWN_CLASS, "", 283, 174, 10, 12, kCwSpin},
    }};
const kv::DialogTemplateRegistration kCwWordsRegistration(IDD_HINTS_DEFS_PAGE, kCwWordsTemplate);

const DialogTemplate kCwGeneratorTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    300,
    214,
    "Kreuzworträtsel erzeugen",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Kreuzworträtsel:", 7, 6, 100, 8, kCwLabel},
        {IDC_CROSSWORD_GRIDS, "COMBOBOX", "", 7, 16, 100, 120, kCwDropList},
        {IDC_CROSSWORD_NEW, "BUTTON", "Neu", 7, 36, 48, 14, kCwPush},
        {IDC_CROSSWORD_DELETE, "BUTTON", "Löschen", 59, 36, 48, 14, kCwPush},
        {IDC_CROSSWORD_UNPLACED, "STATIC", "", 7, 58, 100, 148, kCwLabel},
        {IDC_CROSSWORD_PREVIEW, "MFCGridCtrl", "", 113, 6, 180, 200, WS_BORDER | WS_VISIBLE},
    }};
const kv::DialogTemplateRegistration kCwGeneratorRegistration(IDD_GENERATE_CROSSWORDS_PAGE, kCwGeneratorTemplate);

// Builds the page from its own items and borrows the effect buttons from the day formats. Face and
// style boxes are left out of the loan because the page places its own under the same IDs. The
// size list is left out too, so this page never changes the font's height.
DialogTemplate CwHintsFormatTemplate() {
  DialogTemplate format{
      WS_CHILD | WS_CAPTION,
      0,
      0,
      0,
      300,
      214,
      "Formatierung Antworten",
      "MS Sans Serif",
      8,
      {
          {0xFFFF, "BUTTON", "Hintergrund der Buchstabenfelder", 7, 4, 140, 46, kCwGroup},
          {IDC_HINTFMT_TEXT_COLOR_MODE, "BUTTON", "Farbe", 13, 15, 40, 10, kCwRadio | WS_GROUP},
          {IDC_HINTFMT_TEXT_BACK, "BUTTON", "", 57, 14, 70, 13, kCwColorButton},
          {IDC_HINTFMT_TEXT_PICTURE_MODE, "BUTTON", "Bild", 13, 32, 40, 10, kCwRadio},
          {IDC_HINTFMT_TEXT_PATH, "EDIT", "", 57, 31, 62, 12, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
          {IDC_HINTFMT_TEXT_BROWSE, "BUTTON", "...", 121, 31, 20, 12, kCwPush},
          {0xFFFF, "BUTTON", "Hintergrund der leeren Felder", 7, 54, 140, 46, kCwGroup},
          {IDC_HINTFMT_LOCKED_COLOR_MODE, "BUTTON", "Farbe", 13, 65, 40, 10, kCwRadio | WS_GROUP},
          {IDC_HINTFMT_LOCKED_BACK, "BUTTON", "", 57, 64, 70, 13, kCwColorButton},
          {IDC_HINTFMT_LOCKED_PICTURE_MODE, "BUTTON", "Bild", 13, 82, 40, 10, kCwRadio},
          {IDC_HINTFMT_LOCKED_PATH, "EDIT", "", 57, 81, 62, 12, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
          {IDC_HINTFMT_LOCKED_BROWSE, "BUTTON", "...", 121, 81, 20, 12, kCwPush},
          {0xFFFF, "BUTTON", "Umrandung", 7, 104, 140, 104, kCwGroup},
          {0xFFFF, "STATIC", "Stil:", 13, 116, 30, 8, kCwLabel},
          {IDC_HINTFMT_BORDER, "STATIC", "", 13, 126, 128, 58, SS_NOTIFY | WS_BORDER | WS_VISIBLE},
          {0xFFFF, "STATIC", "Farbe:", 13, 191, 30, 8, kCwLabel},
          {IDC_HINTFMT_BORDER_COLOR, "BUTTON", "", 45, 188, 40, 13, kCwColorButton},
          {0xFFFF, "STATIC", "Schriftname", 153, 4, 140, 8, kCwLabel},
          {1126, "COMBOBOX", "", 153, 14, 140, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
          {1024, "BUTTON", "Fett", 153, 30, 34, 10, kCwCheck},
          {1131, "BUTTON", "Kursiv", 189, 30, 38, 10, kCwCheck},
          {1132, "BUTTON", "Unterstrichen", 229, 30, 66, 10, kCwCheck},
          {0xFFFF, "STATIC", "Farbe", 153, 46, 30, 8, kCwLabel},
          {IDC_HINTFMT_TEXT_COLOR, "BUTTON", "", 185, 44, 60, 13, kCwColorButton},
          {0xFFFF, "STATIC", "Horizontal ausrichten", 153, 58, 68, 16, kCwLabel},
          {1034, "COMBOBOX", "", 153, 74, 68, 60, kCwDropList},
          {0xFFFF, "STATIC", "Vertikal ausrichten", 225, 58, 68, 16, kCwLabel},
          {1035, "COMBOBOX", "", 225, 74, 68, 60, kCwDropList},
          {0xFFFF, "STATIC", "Drehung:", 153, 194, 36, 8, kCwLabel},
          {IDC_HINTFMT_ROTATION, "EDIT", "", 189, 192, 36, 12, kCwNumber},
          {IDC_HINTFMT_ROTATION_SPIN, UPDOWN_CLASS, "", 225, 192, 10, 12, kCwSpin},
      }};
  // The effect groups of the day formats, below the alignments.
  for (const DialogItem& item : kv::dayformat::FontItems(153, 0))
    if (item.id >= 1025 && item.id <= 1141 && item.id != 1126 && item.id != 1128 && item.id != 1024 &&
        item.id != 1131 && item.id != 1132) {
      // Moved two units down and cut to the narrower group: a button at x 200 that is 100 wide
      // becomes 91 wide and ends at 291, inside the frame that ends at 293.
      DialogItem moved = item;
      moved.y = short(item.y + 2);
      // The group is narrower here: the choices end inside it.
      moved.cx = std::min<short>(moved.cx, short(291 - moved.x));
      format.items.push_back(moved);
    }
  // The filter above stops at ID 1141, so items with the ID 0xFFFF, such as a borrowed frame,
  // never pass it. The page therefore adds its own.
  format.items.push_back({0xFFFF, "BUTTON", "Effekte", 153, 88, 140, 68, kCwGroup});
  return format;
}
const DialogTemplate kCwHintsFormatTemplate = CwHintsFormatTemplate();
const kv::DialogTemplateRegistration kCwHintsFormatRegistration(IDD_HINTS_TABLE_PAGE, kCwHintsFormatTemplate);

// The row is the stored value here: "Rechtsbündig" is row 2 and is stored as 2.
constexpr const char* kCwHAligns[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
constexpr const char* kCwVAligns[] = {"Oben", "Zentriert", "Unten"};
// The stored value of each row in kCwVAligns, so both arrays must keep the same order. "Unten" is
// row 2 and is stored as 8; OnInitDialog searches this table and OnApply indexes it.
constexpr int kCwVAlignValues[] = {0, 4, 8};
constexpr const char* kCwEmptyEntry = "Fragen/Antworten ohne Inhalt sind nicht zulässig!";
constexpr const char* kCwAnswerTooLong =
    "Die Länge der Antwort darf nicht länger sein, als die Tabellengröße des Kreuzworträtsels.";
constexpr const char* kCwSizeChanged =
    "Sie haben die Größe der Kreuzworträtsel-Tabelle verändert. Dadurch wird das bereits erzeugte Kreuzworträtsel "
    "gelöscht!\nMöchten Sie trotzdem fortfahren?";
constexpr const char* kCwNoEntries = "Sie müssen die Kreuzworträtsel Fragen und Antworten erst noch eingeben!\n";
constexpr const char* kCwNoGrid = "Sie müssen die Kreuzworträtsel-Tabelle erst noch erzeugen!";

// The cast is unchecked: `id` must name a combo box of the page.
CComboBox* CwCombo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

// `code` is the page's place in the sheet, counted from 0 in the order of the AddPage calls. The
// call returns after the sheet has handled the message, so what the page wrote beforehand is what
// the sheet sees.
void CwSendToSheet(CPropertyPage* page, UINT message, int code) {
  if (CPropertySheet* sheet = page->GetSheet()) sheet->SendMessage(message, WPARAM(code), 0);
}

// The umlauts too: "Bär" shows "BÄR".
std::string CwUpper(const std::string& text) { return kv::ToUpper(text); }

}  // namespace

// ---- list of answers and questions ----------------------------------------------------

bool CHintDefListCtrl::EditCell(int row, int column) {
  // Opens the label editor for an answer (column 1) or a question (column 2). A list view edits
  // just the label in column 0 by itself, so the wanted cell is recorded here and OnChildNotify
  // moves the editor over it.
  if (row < 0 || row >= GetItemCount() || column < 1 || column > 2) return false;
  // Recorded before EditLabel, because LVN_BEGINLABELEDIT arrives during that call and reads both
  // fields.
  m_nRow = row;
  m_nColumn = column;
  if (!EditLabel(row)) {
    // Column 0 means that no cell is being edited. Left at 1 or 2, it would let the list's own
    // label editing through later.
    m_nColumn = 0;
    return false;
  }
  return true;
}

void CHintDefListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  SubItemHitTest(&hit);
  const bool cell = hit.iItem >= 0 && (hit.flags & LVHT_ONITEM) && (hit.iSubItem == 1 || hit.iSubItem == 2);
  // The list handles the click first, so selection, focus and the end of a running edit are
  // settled before a new edit opens. A click into the cell that is still being edited does not
  // start it again.
  CListCtrl::OnLButtonDown(flags, point);
  if (cell && !(IsEditing() && hit.iItem == m_nRow && hit.iSubItem == m_nColumn)) EditCell(hit.iItem, hit.iSubItem);
}

// Handles the list's own notifications, which its parent reflects back to it, so the pages need no
// code for label editing.
BOOL CHintDefListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY) return CListCtrl::OnChildNotify(message, wParam, lParam, result);
  auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
  if (info->hdr.code == LVN_BEGINLABELEDIT) {
    // Only a recorded answer or question is edited, never the number.
    if (m_nColumn == 0) {
      *result = TRUE;
      // TRUE as the result of LVN_BEGINLABELEDIT cancels the edit.
      return TRUE;
    }
    if (CEdit* editor = GetEditControl()) {
      m_edit.SubclassWindow(editor->GetSafeHwnd());
      int x = 0;
      // Adds up the columns to the left of the cell. With the starting widths 50 and 150, the
      // answer editor begins at 56 and the question editor at 206, the 6 being the inset.
      for (int c = 0; c < m_nColumn; ++c) x += GetColumnWidth(c);
      m_edit.m_x = x + 6;
      // The editor opens with the label's text, which is the row number, so the text of the
      // recorded cell replaces it.
      m_edit.SetWindowText(GetItemText(m_nRow, m_nColumn));
    }
    *result = FALSE;
    return TRUE;
  }
  if (info->hdr.code == LVN_ENDLABELEDIT) {
    // pszText is null when the edit was cancelled; the cell then keeps its text.
    if (m_nColumn != 0 && info->item.pszText) {
      const std::string text = info->item.pszText;
      CWnd* parent = GetParent();
      // The parent decides: it checks and stores the text, and the cell shows it just when the
      // answer is not 0. The column travels in the low word and the row in the high word. The
      // pointer is good for the length of the call, which SendMessage waits for.
      if (parent && parent->SendMessage(WM_HINTDEF_CELL_EDITED, MAKEWPARAM(m_nColumn, m_nRow), LPARAM(text.c_str())))
        SetItemText(m_nRow, m_nColumn, text);
    }
    // Done on accepted, refused and cancelled edits alike. The list destroys its editor after this
    // notification, and the next edit has to find m_edit free to attach again.
    if (m_edit.m_hWnd) m_edit.UnsubclassWindow();
    m_nColumn = 0;
    m_nRow = 0;
    // The number in the label stays.
    *result = FALSE;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---- word-list page -------------------------------------------------------------------

CHintsDefsPropertyPage::CHintsDefsPropertyPage() : CPropertyPage(IDD_HINTS_DEFS_PAGE) {}

void CHintsDefsPropertyPage::NotifyModified() {
  CwSendToSheet(this, WM_CROSSWORDPAGE_CHANGED, 0);
  SetModified(TRUE);
}

BOOL CHintsDefsPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pGenerator) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_list.SubclassDlgItem(IDC_HINTDEF_LIST, this);
  m_list.InsertColumn(0, "Nr.", LVCFMT_LEFT, 50);
  m_list.InsertColumn(1, "Antwort", LVCFMT_LEFT, 150);
  m_list.InsertColumn(2, "Frage", LVCFMT_LEFT, 250);
  // The rows follow the generator's order. Each row carries the pointer of its word, and OnRemove
  // and OnListEdit find the word through it, so they do not depend on row numbers.
  for (int i = 0; i < m_pGenerator->GetWordCount(); ++i) {
    const CCrosswordItem* item = m_pGenerator->GetItemAt(i);
    const int row = m_list.InsertItem(i, kv::Format("%d", i + 1));
    m_list.SetItemText(row, 1, item->GetHint());
    m_list.SetItemText(row, 2, item->GetDefinition());
    m_list.SetItemData(row, uintptr_t(item));
  }
  m_rowsSpin.SubclassDlgItem(IDC_HINTDEF_ROWS_SPIN, this);
  m_rowsSpin.SetBuddy(GetDlgItem(IDC_HINTDEF_ROWS));
  m_rowsSpin.SetRange32(1, 255);
  m_columnsSpin.SubclassDlgItem(IDC_HINTDEF_COLUMNS_SPIN, this);
  m_columnsSpin.SetBuddy(GetDlgItem(IDC_HINTDEF_COLUMNS));
  m_columnsSpin.SetRange32(1, 255);
  // Filling the fields needs no guard flag here: the page reacts to a field being left and to a
  // spin step, not to EN_CHANGE.
  SetDlgItemText(IDC_HINTDEF_ROWS, kv::Format("%d", m_pGenerator->GetRows()));
  SetDlgItemText(IDC_HINTDEF_COLUMNS, kv::Format("%d", m_pGenerator->GetColumns()));
  m_rowsSpin.SetPos32(m_pGenerator->GetRows());
  m_columnsSpin.SetPos32(m_pGenerator->GetColumns());
  ShowUnplacedAnswers(this, m_pGenerator, m_pGenerator->GetCurrentTable());
  return TRUE;
}

// Replaces all grids by a new one, since the old ones fit the former words or size. Callers have
// already checked m_pGenerator. When Generate fails, no grid is made current, and OnApply refuses
// the page as long as there is none.
void CHintsDefsPropertyPage::Regenerate() {
  m_pGenerator->RemoveAllTables();
  int grid = -1;
  if (m_pGenerator->Generate(grid)) m_pGenerator->SetCurrentTable(grid);
  ShowUnplacedAnswers(this, m_pGenerator, m_pGenerator->GetCurrentTable());
}

// The numbers are plain text in column 0 and do not follow a removal: after the second of three
// rows is deleted they read 1 and 3 until this runs.
void CHintsDefsPropertyPage::RenumberList() {
  for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemText(i, 0, kv::Format("%d", i + 1));
}

void CHintsDefsPropertyPage::OnAdd() {
  if (!m_pGenerator) return;
  // Compares exactly, so case counts, just as in the duplicate check of OnListEdit.
  const auto taken = [this](const std::string& answer) {
    for (int i = 0; i < m_pGenerator->GetWordCount(); ++i)
      if (m_pGenerator->GetItemAt(i)->GetHint() == answer) return true;
    return false;
  };
  std::string answer = "Antwort";
  std::string question = "Frage";
  // Tries "Antwort", then "Antwort1", "Antwort2" and so on until one is free. The question takes
  // the same number without a check of its own, as questions may repeat.
  for (int n = 1; taken(answer); ++n) {
    answer = kv::Format("Antwort%d", n);
    question = kv::Format("Frage%d", n);
  }
  m_pGenerator->AddItem(answer, question);
  Regenerate();
  const int row = m_list.InsertItem(m_list.GetItemCount(), kv::Format("%d", m_list.GetItemCount() + 1));
  m_list.SetItemText(row, 1, answer);
  m_list.SetItemText(row, 2, question);
  // The new word is taken from the last place, which relies on AddItem appending it.
  m_list.SetItemData(row, uintptr_t(m_pGenerator->GetItemAt(m_pGenerator->GetWordCount() - 1)));
  NotifyModified();
}

void CHintsDefsPropertyPage::OnRemove() {
  // A list with a single row is left alone.
  if (!m_pGenerator || m_list.GetItemCount() <= 1) return;
  std::vector<int> rows;
  // The selected rows are collected before anything is deleted, because deleting shifts the rows
  // that the search walks through.
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  bool removed = false;
  for (int row : rows) {
    // Looked up anew for each word, since a removal moves the later words up. With words 1 and 2
    // selected, the second one stands at index 1 by the time its turn comes.
    const int index = m_pGenerator->IndexOfItem(reinterpret_cast<const CCrosswordItem*>(m_list.GetItemData(row)));
    if (index < 0) continue;
    m_pGenerator->GetItemList().RemoveAt(index);
    removed = true;
  }
  // The rows are in ascending order and are deleted from the back, so the numbers still to come
  // stay valid: of rows 1 and 3, row 3 goes first.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_list.DeleteItem(*it);
  if (removed) {
    Regenerate();
    // Selects the row that moved into the first gap, or the last row if there is none. Removing
    // rows 3 and 4 of five leaves three rows, and min(3, 2) selects row 2.
    const int focus = std::min(rows.front(), m_list.GetItemCount() - 1);
    m_list.SetItemState(focus, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  RenumberList();
  NotifyModified();
}

// Checks and stores a cell that was edited in the list. True lets the list show the new text;
// false keeps the old one, and nothing has been changed in that case.
bool CHintsDefsPropertyPage::OnListEdit(int column, int row, const char* text) {
  if (!text || !m_pGenerator) return false;
  if (!*text) {
    kv::ShowMessage(kCwEmptyEntry);
    return false;
  }
  if (row < 0 || row >= m_list.GetItemCount()) return false;
  auto* item = reinterpret_cast<CCrosswordItem*>(m_list.GetItemData(row));
  if (!item) return false;
  const std::string value = text;
  if (column == 1) {
    // Length is counted in the parts of SplitCrosswordLetters and not in bytes, since an umlaut
    // takes two bytes in UTF-8. The longer side is the limit: with 10 rows and 15 columns, 15
    // letters pass and 16 are refused.
    const int letters = int(SplitCrosswordLetters(value).size());
    if (letters > std::max(m_pGenerator->GetRows(), m_pGenerator->GetColumns())) {
      kv::ShowMessage(kCwAnswerTooLong);
      return false;
    }
    // Refuses an answer that another word has. The word itself is compared too, so an edit that
    // ends with the same text stops here and the grids survive it.
    for (int i = 0; i < m_pGenerator->GetWordCount(); ++i)
      if (m_pGenerator->GetItemAt(i)->GetHint() == value) return false;
    item->SetHint(value);
    // Answers shape the grid, so the grids are made again. A changed question leaves them as they
    // are.
    Regenerate();
  } else if (column == 2) {
    item->SetDefinition(value);
  } else {
    return false;
  }
  NotifyModified();
  return true;
}

// Takes a new number of rows or columns from its field, after a typed number as well as after a
// spin step. On refusal, field and spin both go back to the old size.
void CHintsDefsPropertyPage::OnChangeSize(bool rows) {
  // A message box takes the focus from the field, which raises EN_KILLFOCUS and leads back here.
  // m_bAsking stops that second call, which would ask again.
  if (!m_pGenerator || m_bAsking) return;
  const UINT id = rows ? IDC_HINTDEF_ROWS : IDC_HINTDEF_COLUMNS;
  const int old = rows ? m_pGenerator->GetRows() : m_pGenerator->GetColumns();
  BOOL ok = FALSE;
  const int value = int(GetDlgItemInt(int(id), &ok, FALSE));
  CSpinButtonCtrl& spin = rows ? m_rowsSpin : m_columnsSpin;
  if (!ok || value < 1 || value > 255) {
    // Outside 1 to 255 the field shows the size the crossword keeps.
    m_bAsking = true;
    kv::ShowMessage("Geben Sie eine ganze Zahl zwischen 1 und 255 ein.", kv::MB_OK | kv::MB_ICONWARNING);
    m_bAsking = false;
    SetDlgItemText(id, kv::Format("%d", old));
    spin.SetPos32(old);
    return;
  }
  // Leaving the field without a change ends here, so it costs no grids.
  if (value == old) return;
  // Asks just when there are grids to lose.
  if (m_pGenerator->GetTableCount() > 0) {
    m_bAsking = true;
    const bool go = kv::ShowMessage(kCwSizeChanged, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES;
    m_bAsking = false;
    if (!go) {
      SetDlgItemText(id, kv::Format("%d", old));
      spin.SetPos32(old);
      return;
    }
  }
  if (rows)
    m_pGenerator->SetRows(value);
  else
    m_pGenerator->SetColumns(value);
  Regenerate();
  NotifyModified();
}

// Stores nothing, because this page edits the working copy directly. It refuses when there are no
// words or no grid; the words are checked first, as a grid cannot be made without them.
BOOL CHintsDefsPropertyPage::OnApply() {
  if (m_pGenerator && m_pGenerator->GetWordCount() == 0) {
    kv::ShowMessage(kCwNoEntries);
    return FALSE;
  }
  if (m_pGenerator && m_pGenerator->GetTableCount() == 0) {
    kv::ShowMessage(kCwNoGrid);
    return FALSE;
  }
  CwSendToSheet(this, WM_CROSSWORDPAGE_APPLIED, 0);
  return CPropertyPage::OnApply();
}

BOOL CHintsDefsPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED && id == IDC_HINTDEF_ADD) {
    OnAdd();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_HINTDEF_REMOVE) {
    OnRemove();
    return TRUE;
  }
  // Sizes count when the field is left, not per keystroke.
  if (code == EN_KILLFOCUS && (id == IDC_HINTDEF_ROWS || id == IDC_HINTDEF_COLUMNS)) {
    OnChangeSize(id == IDC_HINTDEF_ROWS);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CHintsDefsPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Unpacks what the list's OnChildNotify packed: column in the low word, row in the high word.
  // The result tells the list whether to show the text.
  if (message == WM_HINTDEF_CELL_EDITED) {
    *result = OnListEdit(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<const char*>(lParam)) ? 1 : 0;
    return TRUE;
  }
  if (message == WM_VSCROLL && lParam) {
    // A step of a spin.
    const HWND from = reinterpret_cast<HWND>(lParam);
    // A spin sends WM_VSCROLL to the page with its own handle in lParam. Its steps take effect at
    // once, while a typed number waits until the field is left.
    if (from == m_rowsSpin.m_hWnd || from == m_columnsSpin.m_hWnd) {
      OnChangeSize(from == m_rowsSpin.m_hWnd);
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- generator page -------------------------------------------------------------------

CGenerateCrosswordsPropertyPage::CGenerateCrosswordsPropertyPage() : CPropertyPage(IDD_GENERATE_CROSSWORDS_PAGE) {}

void CGenerateCrosswordsPropertyPage::NotifyModified() {
  CwSendToSheet(this, WM_CROSSWORDPAGE_CHANGED, 1);
  SetModified(TRUE);
}

BOOL CGenerateCrosswordsPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_grid.SubclassDlgItem(IDC_CROSSWORD_PREVIEW, this);
  // A preview only: no header line to drag, no cell to select.
  m_grid.SetEditable(false);
  m_grid.SetResizable(false);
  m_grid.EnableSelection(false);
  return TRUE;
}

// Filled on every activation and not just once: the word page may have removed all grids in the
// meantime, and the pointers kept in the list would then be stale.
BOOL CGenerateCrosswordsPropertyPage::OnSetActive() {
  FillPage();
  return CPropertyPage::OnSetActive();
}

void CGenerateCrosswordsPropertyPage::FillPage() {
  if (!m_pGenerator) return;
  CComboBox* grids = CwCombo(this, IDC_CROSSWORD_GRIDS);
  // Emptied first, so that a second activation does not add the grids again.
  grids->ResetContent();
  // A list row equals the grid's index in the generator, which works because the list is not
  // sorted. OnDelete and ShowTable pass rows on as indexes and rely on this order.
  for (int i = 0; i < m_pGenerator->GetTableCount(); ++i)
    grids->SetItemDataPtr(grids->AddString(kv::Format("Kreuzworträtsel %d", i + 1)), m_pGenerator->GetTable(i));
  grids->SetCurSel(m_pGenerator->GetCurrentTableIndex());
  const int rows = m_pGenerator->GetRows();
  const int columns = m_pGenerator->GetColumns();
  // A damaged size shows no cells at all.
  if (rows < 1 || columns < 1) {
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(0);
    return;
  }
  CRect client;
  m_grid.GetClientRect(&client);
  // 15 units are kept for the header row and column, and the cells share the rest. A client width
  // of 315 with 10 columns gives 30 each. The minimum of 1 keeps cells from vanishing: 185 units
  // shared by 255 columns would give 0.
  const int width = std::max(1, (client.Width() - 15) / columns);
  const int height = std::max(1, (client.Height() - 15) / rows);
  // One more row and column than the crossword has, for the numbers along the edges.
  m_grid.SetRowCount(rows + 1);
  m_grid.SetColumnCount(columns + 1);
  m_grid.SetFixedRowCount(1);
  m_grid.SetFixedColumnCount(1);
  m_grid.SetRowHeight(0, 15);
  m_grid.SetColumnWidth(0, 15);
  for (int r = 1; r <= rows; ++r) m_grid.SetRowHeight(r, height);
  for (int c = 1; c <= columns; ++c) m_grid.SetColumnWidth(c, width);
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      std::string text;
      // Crossword rows and columns are numbered from 1 along the edges, and the corner stays
      // empty.
      if (r == 0 && c > 0) text = kv::Format("%d", c);
      if (c == 0 && r > 0) text = kv::Format("%d", r);
      m_grid.SetItemText(r, c, text);
      m_grid.SetItemFormat(r, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      if (r > 0 && c > 0) m_grid.SetItemBkColour(r, c, 0xFFFFFF);
    }
  // Runs last, as it needs the cells created above to paint the letters into.
  ShowTable(m_pGenerator->GetCurrentTableIndex());
}

// Makes the grid at `position` the generator's current one and paints it into the preview. A
// negative position stands for no grid: every cell turns black and empty.
void CGenerateCrosswordsPropertyPage::ShowTable(int position) {
  if (!m_pGenerator) return;
  m_pGenerator->SetCurrentTable(position);
  // Limited to what the preview holds, less its header line. A preview with no rows gives -1, and
  // the loops do not run.
  const int rows = std::min(m_pGenerator->GetRows(), m_grid.GetRowCount() - 1);
  const int columns = std::min(m_pGenerator->GetColumns(), m_grid.GetColumnCount() - 1);
  const CCrosswordTable* table = nullptr;
  if (position >= 0) {
    CComboBox* grids = CwCombo(this, IDC_CROSSWORD_GRIDS);
    if (position >= grids->GetCount()) return;
    table = static_cast<const CCrosswordTable*>(grids->GetItemDataPtr(position));
    if (!table) return;
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const CCrosswordCell* cell = table ? table->GetCell(r, c) : nullptr;
      if (table && !cell) continue;
      const bool letter = cell && !cell->IsBlank();
      // One is added for the header row and column: cell (0, 0) of the crossword stands at (1, 1)
      // of the preview. Letters are shown in capitals on white, blank cells in black.
      m_grid.SetItemText(r + 1, c + 1, letter ? CwUpper(cell->string) : std::string());
      m_grid.SetItemBkColour(r + 1, c + 1, letter ? 0xFFFFFF : 0);
    }
  ShowUnplacedAnswers(this, m_pGenerator, table);
  m_grid.Invalidate(TRUE);
  // Paints at once instead of waiting for the next paint message.
  m_grid.UpdateWindow();
}

// Adds a grid beside the existing ones, unlike Regenerate on the word page. When Generate fails,
// neither the list nor the current grid changes.
void CGenerateCrosswordsPropertyPage::OnNew() {
  int grid = -1;
  if (!m_pGenerator || !m_pGenerator->Generate(grid)) return;
  m_pGenerator->SetCurrentTable(grid);
  CComboBox* grids = CwCombo(this, IDC_CROSSWORD_GRIDS);
  const int row = grids->AddString(kv::Format("Kreuzworträtsel %d", grid + 1));
  grids->SetItemDataPtr(row, m_pGenerator->GetTable(grid));
  grids->SetCurSel(row);
  // The row doubles as the grid's index, which fits because both the grid and its entry are
  // expected at the end.
  ShowTable(row);
  NotifyModified();
}

void CGenerateCrosswordsPropertyPage::OnDelete() {
  CComboBox* grids = CwCombo(this, IDC_CROSSWORD_GRIDS);
  const int row = grids->GetCurSel();
  // The last grid cannot be deleted here, and without a selection nothing happens.
  if (!m_pGenerator || grids->GetCount() <= 1 || row < 0) return;
  // The generator goes first: if it refuses, the list stays in step with it.
  if (!m_pGenerator->RemoveTable(row)) return;
  grids->DeleteString(row);
  // Shows the grid that moved into the gap, or the last one: after row 2 of three is deleted,
  // min(2, 1) gives row 1. ShowTable also makes it current.
  const int shown = std::min(row, grids->GetCount() - 1);
  grids->SetCurSel(shown);
  ShowTable(shown);
  NotifyModified();
}

// New and deleted grids are already in the working copy, so there is nothing to store here.
BOOL CGenerateCrosswordsPropertyPage::OnApply() {
  CwSendToSheet(this, WM_CROSSWORDPAGE_APPLIED, 1);
  return CPropertyPage::OnApply();
}

BOOL CGenerateCrosswordsPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_CROSSWORD_GRIDS && code == CBN_SELCHANGE) {
    ShowTable(CwCombo(this, IDC_CROSSWORD_GRIDS)->GetCurSel());
    // Looking at another grid is an edit too, because ShowTable makes it the current grid that the
    // crossword takes over.
    NotifyModified();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_CROSSWORD_NEW) {
    OnNew();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_CROSSWORD_DELETE) {
    OnDelete();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- answer-format page ---------------------------------------------------------------

namespace {
// The entries fill the members of BackgroundControls by position: colour mode, picture mode,
// colour picker, path, browse button. A changed order would connect the wrong controls.
constexpr UINT kCwTextBackIds[] = {IDC_HINTFMT_TEXT_COLOR_MODE, IDC_HINTFMT_TEXT_PICTURE_MODE, IDC_HINTFMT_TEXT_BACK,
                                 IDC_HINTFMT_TEXT_PATH, IDC_HINTFMT_TEXT_BROWSE};
constexpr UINT kCwLockedBackIds[] = {IDC_HINTFMT_LOCKED_COLOR_MODE, IDC_HINTFMT_LOCKED_PICTURE_MODE,
                                   IDC_HINTFMT_LOCKED_BACK, IDC_HINTFMT_LOCKED_PATH, IDC_HINTFMT_LOCKED_BROWSE};
}  // namespace

CHintsTablePropertyPage::CHintsTablePropertyPage() : CPropertyPage(IDD_HINTS_TABLE_PAGE) {}

void CHintsTablePropertyPage::NotifyModified() {
  CwSendToSheet(this, WM_CROSSWORDPAGE_CHANGED, 2);
  SetModified(TRUE);
}

// Checks one of the two mode buttons, clears the other and enables just the inputs that belong to
// it. The background itself is untouched: ApplyBackground reads the state of the picture button
// later.
void CHintsTablePropertyPage::SetMode(const BackgroundControls& ids, bool picture) {
  CheckDlgButton(int(ids.colorMode), picture ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(int(ids.pictureMode), picture ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(int(ids.picker))->EnableWindow(!picture);
  GetDlgItem(int(ids.path))->EnableWindow(picture);
  GetDlgItem(int(ids.browse))->EnableWindow(picture);
}

void CHintsTablePropertyPage::ShowBackground(const CTableBackground& background, const BackgroundControls& ids,
                                             CColorPickerCtrl& picker) {
  // Type 1 is a picture. The input of the other kind is cleared, so a colour background shows no
  // path and a picture shows no colour.
  const bool picture = background.GetType() == 1;
  picker.SetColor(picture ? COLORREF(CTableBackground::kNoColor) : background.GetColor());
  SetDlgItemText(ids.path, picture ? background.GetFilePath() : std::string());
  SetMode(ids, picture);
}

BOOL CHintsTablePropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pGenerator) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Keeps the texts and selections set below from being reported as edits in OnCommand.
  m_bFilling = true;
  const BackgroundControls text{kCwTextBackIds[0], kCwTextBackIds[1], kCwTextBackIds[2], kCwTextBackIds[3], kCwTextBackIds[4]};
  const BackgroundControls locked{kCwLockedBackIds[0], kCwLockedBackIds[1], kCwLockedBackIds[2], kCwLockedBackIds[3],
                                  kCwLockedBackIds[4]};
  m_textBack.SubclassDlgItem(IDC_HINTFMT_TEXT_BACK, this);
  m_textBack.SetDefaultText(kv::LoadString(61527).c_str());
  m_lockedBack.SubclassDlgItem(IDC_HINTFMT_LOCKED_BACK, this);
  m_lockedBack.SetDefaultText(kv::LoadString(61527).c_str());
  m_textColor.SubclassDlgItem(IDC_HINTFMT_TEXT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_borderColor.SubclassDlgItem(IDC_HINTFMT_BORDER_COLOR, this);
  m_borderPicker.SubclassDlgItem(IDC_HINTFMT_BORDER, this);
  ShowBackground(*m_pGenerator->GetTextCellBackground(), text, m_textBack);
  ShowBackground(*m_pGenerator->GetLockedCellBackground(), locked, m_lockedBack);
  const LOGPEN pen = *m_pGenerator->GetHintsBorder();
  m_borderPicker.SelectBorder(pen);
  m_borderPicker.SetColor(pen.lopnColor);
  m_borderColor.SetColor(pen.lopnColor);
  // The baseline that OnCommand compares with, so that a click on the same line is no edit.
  m_nBorderSample = m_borderPicker.GetSelectedIndex();
  // The face list has to be filled before ShowFont can select the font in it. The page has no size
  // list, so the faces are filled on their own.
  if (CComboBox* faces = CwCombo(this, 1126)) kv::textformat::FillFaceNames(*faces);
  kv::dayformat::ShowFont(*this, *m_pGenerator->GetHintsFont(), m_pGenerator->GetHintsEffect());
  m_textColor.SetColor(m_pGenerator->GetHintsTextColor());
  for (const char* item : kCwHAligns) CwCombo(this, 1034)->AddString(item);
  for (const char* item : kCwVAligns) CwCombo(this, 1035)->AddString(item);
  const int hAlign = m_pGenerator->GetHintsHAlign();
  // A stored value outside 0 to 2 leaves the list without a selection, and OnApply then keeps that
  // value.
  if (hAlign >= 0 && hAlign <= 2) CwCombo(this, 1034)->SetCurSel(hAlign);
  // Searches for the row of the stored value: 4 selects row 1. A value that is not in the table
  // selects nothing.
  for (int i = 0; i < 3; ++i)
    if (m_pGenerator->GetHintsVAlign() == kCwVAlignValues[i]) CwCombo(this, 1035)->SetCurSel(i);
  m_rotationSpin.SubclassDlgItem(IDC_HINTFMT_ROTATION_SPIN, this);
  m_rotationSpin.SetBuddy(GetDlgItem(IDC_HINTFMT_ROTATION));
  // The same bounds as in OnApply, which also catches typed numbers that the arrows could not
  // reach.
  m_rotationSpin.SetRange32(0, 3599);
  m_rotationSpin.SetPos32(m_pGenerator->GetHintsAngle());
  SetDlgItemText(IDC_HINTFMT_ROTATION, kv::Format("%d", m_pGenerator->GetHintsAngle()));
  m_bFilling = false;
  return TRUE;
}

// Writes the chosen kind of background and clears what belongs to the other, so that a colour
// leaves no path, picture or tiling behind.
void CHintsTablePropertyPage::ApplyBackground(CTableBackground& background, const BackgroundControls& ids,
                                              const CColorPickerCtrl& picker) {
  if (IsDlgButtonChecked(int(ids.pictureMode)) == BST_CHECKED) {
    background.SetType(1);
    background.SetFilePath(GetDlgItemText(int(ids.path)));
    // The path is set and the old picture dropped before LoadPicture runs, so the new path decides
    // what is loaded.
    background.SetPicture(nullptr);
    background.LoadPicture();
  } else {
    background.SetType(0);
    background.SetColor(picker.GetColor());
    background.SetFilePath("");
    background.SetPicture(nullptr);
    background.SetHTile(false);
    background.SetVTile(false);
  }
}

BOOL CHintsTablePropertyPage::OnApply() {
  if (!m_pGenerator) return FALSE;
  BOOL ok = FALSE;
  const int angle = int(GetDlgItemInt(IDC_HINTFMT_ROTATION, &ok, FALSE));
  // Checked before the first write, so a refused page leaves the working copy as it was.
  if (!ok || angle < 0 || angle > 3599) {
    kv::ShowMessage("Geben Sie eine ganze Zahl zwischen 0 und 3599 ein.", kv::MB_OK | kv::MB_ICONWARNING);
    return FALSE;
  }
  const BackgroundControls text{kCwTextBackIds[0], kCwTextBackIds[1], kCwTextBackIds[2], kCwTextBackIds[3], kCwTextBackIds[4]};
  const BackgroundControls locked{kCwLockedBackIds[0], kCwLockedBackIds[1], kCwLockedBackIds[2], kCwLockedBackIds[3],
                                  kCwLockedBackIds[4]};
  ApplyBackground(*m_pGenerator->GetTextCellBackground(), text, m_textBack);
  ApplyBackground(*m_pGenerator->GetLockedCellBackground(), locked, m_lockedBack);
  if (const LOGPEN* chosen = m_borderPicker.GetSelectedBorder()) {
    LOGPEN pen = *chosen;
    // The colour comes from the button next to the samples, whatever colour the chosen sample has.
    pen.lopnColor = m_borderColor.GetColor();
    *m_pGenerator->GetHintsBorder() = pen;
  } else {
    *m_pGenerator->GetHintsBorder() = LOGPEN{PS_NULL, {0, 0}, 0};
  }
  const int hRow = CwCombo(this, 1034)->GetCurSel();
  // Without a selection the row is -1 and the stored alignment stays.
  if (hRow >= 0 && hRow <= 2) m_pGenerator->SetHintsHAlign(hRow);
  const int vRow = CwCombo(this, 1035)->GetCurSel();
  if (vRow >= 0 && vRow <= 2) m_pGenerator->SetHintsVAlign(kCwVAlignValues[vRow]);
  int effect = m_pGenerator->GetHintsEffect();
  // A copy that keeps the height and the other fields this page does not show.
  LOGFONT font = *m_pGenerator->GetHintsFont();
  // Each effect group with a chosen button takes its bits; one without keeps them.
  for (UINT id : {1025u, 1026u, 1135u, 1136u, 1139u, 1027u, 1028u, 1140u, 1029u, 1030u, 1141u}) {
    // `mask` covers the bits of the button's group and `bits` is its choice. With flags 0101, mask
    // 0011 and bits 0010, clearing gives 0100 and the result is 0110, so the other groups keep
    // their bits.
    int mask = 0, bits = 0;
    if (IsDlgButtonChecked(int(id)) == BST_CHECKED && kv::textformat::EffectBitsOfButton(id, mask, bits))
      effect = (effect & ~mask) | bits;
  }
  m_pGenerator->SetHintsEffect(effect);
  m_pGenerator->SetHintsTextColor(m_textColor.GetColor());
  CComboBox* faces = CwCombo(this, 1126);
  const std::string face = faces->GetCurSel() >= 0 ? faces->GetLBText(faces->GetCurSel()) : std::string();
  if (!face.empty()) kv::SetLogFontFaceName(font, face);
  font.lfWeight = IsDlgButtonChecked(1024) == BST_CHECKED ? 700 : 400;
  font.lfItalic = IsDlgButtonChecked(1131) == BST_CHECKED ? 1 : 0;
  font.lfUnderline = IsDlgButtonChecked(1132) == BST_CHECKED ? 1 : 0;
  *m_pGenerator->GetHintsFont() = font;
  m_pGenerator->SetHintsAngle(angle);
  // Sent after the last setter, because the sheet may clone the generator while it handles the
  // message.
  CwSendToSheet(this, WM_CROSSWORDPAGE_APPLIED, 2);
  return CPropertyPage::OnApply();
}

// Puts the chosen file into the path field. The picture is not loaded until the page is applied,
// and a cancelled dialog changes nothing.
void CHintsTablePropertyPage::Browse(UINT pathId) {
  const std::string filter = kv::LoadString(kIdsPictureFilter);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  SetDlgItemText(pathId, dialog.GetPathName());
  NotifyModified();
}

BOOL CHintsTablePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Commands that arrive while the page is being filled, or without a generator, go straight to
  // the base class.
  if (m_bFilling || !m_pGenerator) return CPropertyPage::OnCommand(wParam, lParam);
  const BackgroundControls text{kCwTextBackIds[0], kCwTextBackIds[1], kCwTextBackIds[2], kCwTextBackIds[3], kCwTextBackIds[4]};
  const BackgroundControls locked{kCwLockedBackIds[0], kCwLockedBackIds[1], kCwLockedBackIds[2], kCwLockedBackIds[3],
                                  kCwLockedBackIds[4]};
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_HINTFMT_TEXT_COLOR_MODE: SetMode(text, false); return TRUE;
      case IDC_HINTFMT_TEXT_PICTURE_MODE: SetMode(text, true); return TRUE;
      case IDC_HINTFMT_LOCKED_COLOR_MODE: SetMode(locked, false); return TRUE;
      case IDC_HINTFMT_LOCKED_PICTURE_MODE: SetMode(locked, true); return TRUE;
      case IDC_HINTFMT_TEXT_BROWSE: Browse(IDC_HINTFMT_TEXT_PATH); return TRUE;
      case IDC_HINTFMT_LOCKED_BROWSE: Browse(IDC_HINTFMT_LOCKED_PATH); return TRUE;
      default: break;
    }
  }
  // The samples may report a click that changes nothing, so the index is compared with the last
  // one.
  if (id == IDC_HINTFMT_BORDER) {
    const int sample = m_borderPicker.GetSelectedIndex();
    if (sample != m_nBorderSample) {
      m_nBorderSample = sample;
      NotifyModified();
    }
    return TRUE;
  }
  // The ranges take in the bold box 1024 and the effect buttons that OnApply reads: 1025 to 1030
  // in the first range, 1135, 1136 and 1139 to 1141 in the second.
  const bool edited = (code == EN_CHANGE && (id == IDC_HINTFMT_TEXT_PATH || id == IDC_HINTFMT_LOCKED_PATH ||
                                             id == IDC_HINTFMT_ROTATION)) ||
                      (code == CBN_SELCHANGE && (id == 1126 || id == 1034 || id == 1035)) ||
                      (code == BN_CLICKED && ((id >= 1024 && id <= 1030) || id == 1131 || id == 1132 ||
                                              (id >= 1135 && id <= 1141)));
  if (edited) {
    NotifyModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CHintsTablePropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && !m_bFilling) {
    // The line samples are redrawn in the new colour. The other pickers need no further step, as
    // OnApply reads them directly.
    if (UINT(lParam) == IDC_HINTFMT_BORDER_COLOR) m_borderPicker.SetColor(m_borderColor.GetColor());
    NotifyModified();
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- sheet ----------------------------------------------------------------------------

CDrawCrosswordsPropertySheet::CDrawCrosswordsPropertySheet(CDrawCrosswords* workingCopy, CDrawCrosswords* crosswords,
                                                           CTemplatesView* view, UINT firstPage)
    : CPropertySheet(kv::LoadString(IDS_CROSSWORDS_PROPERTIES), nullptr, firstPage),
      m_pCrosswords(crosswords),
      m_pWorkingCopy(workingCopy),
      m_pView(view) {
  // The pages keep this pointer, so the working copy has to outlive the sheet. Without one they
  // get null and their handlers do nothing.
  CCrosswordsObject* generator = workingCopy ? workingCopy->GetGenerator() : nullptr;
  m_wordsPage.SetGenerator(generator);
  m_generatorPage.SetGenerator(generator);
  m_hintsPage.SetGenerator(generator);
  m_defsPage.SetGenerator(generator);
  // The order fixes the page numbers 0 to 3. The codes in the pages' messages and the results of
  // StartPage use the same numbers, so a page that moves needs all three adapted.
  AddPage(&m_wordsPage);
  AddPage(&m_generatorPage);
  AddPage(&m_hintsPage);
  AddPage(&m_defsPage);
}

// Chooses the page to open with: 2 for a click on the answer grid, 3 for one on the question list,
// otherwise 0, the words.
UINT CDrawCrosswordsPropertySheet::StartPage(const CDrawCrosswords& crosswords, const CDrawObj* clicked) {
  const CCrosswordsObject* generator = crosswords.GetGenerator();
  if (!generator) return 0;
  // A single word that still has the default answer and question means that nothing has been
  // entered yet. The sheet then opens on the words, whichever table was clicked. Case is ignored
  // in the comparison.
  if (generator->GetWordCount() == 1) {
    const CCrosswordItem* only = generator->GetItemAt(0);
    if (only && kv::CompareNoCase(only->GetHint(), kv::LoadString(kIdsCrosswordAnswer)) == 0 &&
        kv::CompareNoCase(only->GetDefinition(), kv::LoadString(kIdsCrosswordQuestion)) == 0)
      return 0;
  }
  if (clicked == crosswords.GetHintsTable()) return 2;
  return clicked == crosswords.GetDefsTable() ? 3 : 0;
}

void CDrawCrosswordsPropertySheet::TellQuestionLinesOffPage(const CDrawCrosswords& crosswords) {
  // Nothing is shown when all lines are on the page. The verb follows the number: "1 Zeile liegt",
  // but "3 Zeilen liegen".
  const int off = crosswords.CountQuestionLinesOffPage();
  if (off <= 0) return;
  const std::string lines = off == 1 ? "1 Zeile liegt" : std::to_string(off) + " Zeilen liegen";
  kv::ShowMessage("Die Fragenliste des Kreuzworträtsels passt nicht auf die Seite: " + lines +
                      " außerhalb und würden nicht gedruckt. Ziehen Sie die Liste an eine freie Stelle "
                      "oder wählen Sie unter \"Format Fragen\" eine kleinere Schrift.",
                  kv::MB_OK | kv::MB_ICONWARNING);
}

BOOL CDrawCrosswordsPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_CROSSWORDPAGE_CHANGED) {
    OnPageChanged(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_CROSSWORDPAGE_APPLIED) {
    OnPageApplied(int(wParam));
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

void CDrawCrosswordsPropertySheet::OnPageChanged(int page) {
  m_changes.Changed(page);
}

void CDrawCrosswordsPropertySheet::OnPageApplied(int page) {
  // The change record decides whether this apply leads to a takeover; a false answer ends the
  // matter here.
  if (!m_changes.Applied(page)) return;
  if (m_pCrosswords && m_pWorkingCopy && m_pWorkingCopy->GetGenerator()) TakeOver();
}

// Brings the working copy's settings into the real crossword as one undoable command, then turns
// its tables to the new angles and repaints. OnPageApplied has checked both crosswords beforehand.
void CDrawCrosswordsPropertySheet::TakeOver() {
  // Without a view window the crossword is still changed, just not repainted.
  const bool viewAlive = m_pView && m_pView->m_hWnd;
  // Fetches the tables on every call instead of keeping pointers, so a table that the command
  // replaces does no harm.
  const auto invalidateTables = [&] {
    if (!viewAlive) return;
    if (CDrawObj* grid = m_pCrosswords->GetHintsTable()) m_pView->InvalidateDrawObj(grid);
    if (CDrawObj* list = m_pCrosswords->GetDefsTable()) m_pView->InvalidateDrawObj(list);
  };
  // Marks the places the tables take up now. After the command they may be elsewhere or smaller,
  // and the old picture would stay on the screen.
  invalidateTables();
  // The command gets a clone of its own. The working copy stays with the pages, which may go on
  // editing it after "Apply" without touching what the undo list holds.
  if (g_pUndoManager)
    g_pUndoManager->Execute(
        std::make_unique<UndoRedo::CCrosswordsCommand>(m_pCrosswords, m_pWorkingCopy->GetGenerator()->Clone()));
  invalidateTables();
  // Fetched after the command, since executing it may have exchanged the generator.
  CCrosswordsObject* generator = m_pCrosswords->GetGenerator();
  if (generator) {
    // A table has an angle of its own beside the one in the generator. It is turned just when the
    // two differ, by setting the tracking angle and then committing it.
    if (CDrawCrosswordsTable* grid = m_pCrosswords->GetHintsTable(); grid && grid->GetAngle() != generator->GetHintsAngle()) {
      grid->SetTrackAngle(generator->GetHintsAngle());
      grid->CommitTrackAngle();
    }
    if (CDrawCrosswordsTable* list = m_pCrosswords->GetDefsTable(); list && list->GetAngle() != generator->GetDefsAngle()) {
      list->SetTrackAngle(generator->GetDefsAngle());
      list->CommitTrackAngle();
    }
  }
  // The third call covers the places the tables take up after turning.
  invalidateTables();
  // Paints before the message below can open, so the user sees the new state behind it.
  if (viewAlive) m_pView->UpdateWindow();
  // Comes last because the check has to measure the question list with its new format and angle.
  TellQuestionLinesOffPage(*m_pCrosswords);
}
