/*
 * Lets the user change the text format, borders and background of several table cells at once.
 * Each page gathers the cells' values when it opens, shows a value the cells do not share as
 * mixed, and on applying tries to write back only what is settled or was touched. The text and
 * border pages edit one list of cell formats and the background page a list of cell contents.
 * After writing, a page sends WM_CELLPAGE_APPLIED to the sheet, which copies both lists to their
 * counterparts, lays the table out again and repaints it. While a page fills its controls,
 * m_bFilling keeps their notifications from counting as edits.
 */
#include "tables/TableCellPropertySheet.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "albums/FontFaceNames.h"
#include "platform/StringTable.h"
#include "platform/ui/ButtonImage.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Resources.h"
#include "tables/DrawTable.h"
#include "tables/TableBackground.h"
#include "tables/TableCellContent.h"
#include "tables/TableLayoutInfo.h"
#include "ui/BrowseFileDlg.h"
#include "ui/ColorPopup.h"
#include "ui/TextFormatControls.h"

IMPLEMENT_DYNAMIC(CTableCellTextPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CTableCellBorderPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CTableCellBackgroundPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CTableCellPropertySheet, CPropertySheet)

namespace fc = kv::fmtcontrols;

namespace {

constexpr unsigned kCellIdsPictureFilter = 73;
constexpr unsigned kCellIdsNoFill = 61527;
const kv::StringEntry kCellSheetStrings[] = {
    {IDS_CELL_PROPERTIES, "Zellen Eigenschaften"},
    {kCellIdsNoFill, "Keine Füllung"},
};
const kv::StringRegistrar kCellSheetStringRegistrar(kCellSheetStrings);

constexpr DWORD kCellLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kCellDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCellGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kCellColorButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCellThreeState = BS_AUTO3STATE | WS_VISIBLE | WS_TABSTOP;
// BS_PUSHLIKE makes the check box look like a button that stays pressed, while it still has a
// third state for mixed sides.
constexpr DWORD kCellSideButton = BS_AUTO3STATE | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP;
// This has the same value as CTableBackground::kNoColor, so the colour alone cannot tell mixed
// from no fill; the background page keeps m_bColorMixed for that.
constexpr COLORREF kCellMixedColor = 0xFF000000;

DialogTemplate CellTextPageTemplate() {
  DialogTemplate page{WS_CHILD | WS_CAPTION, 0, 0, 0, 250, 164, "Text", "MS Sans Serif", 8,
                      {
                          {0xFFFF, "STATIC", "Farbe", 7, 50, 30, 8, kCellLabel},
                          {IDC_CELL_COLOR, "BUTTON", "", 39, 48, 50, 13, kCellColorButton},
                          {0xFFFF, "STATIC", "Horizontal ausrichten", 7, 66, 84, 8, kCellLabel},
                          {fc::kHAlign, "COMBOBOX", "", 7, 76, 84, 60, kCellDropList},
                          {0xFFFF, "STATIC", "Vertikal ausrichten", 95, 66, 82, 8, kCellLabel},
                          {fc::kVAlign, "COMBOBOX", "", 95, 76, 82, 60, kCellDropList},
                      }};
  // The font controls are appended after the page's own items, which also puts them later in the
  // tab order.
  for (const DialogItem& item : fc::FontItems(7, 7, true)) page.items.push_back(item);
  return page;
}
// Namespace objects of one source file are built in the order they are written, so the template
// has to stand before the object that registers it.
const DialogTemplate kCellTextTemplate = CellTextPageTemplate();
const kv::DialogTemplateRegistration kCellTextRegistration(IDD_CELL_TEXT_PAGE, kCellTextTemplate);

// The positions of the two preset and four side buttons are provisional: PlaceButtons moves them
// to pixel positions inside their group boxes.
const DialogTemplate kCellBorderTemplate{
    WS_CHILD | WS_CAPTION, 0, 0, 0, 250, 164, "Rand", "MS Sans Serif", 8,
    {
        {IDC_CELL_PRESET_GROUP, "BUTTON", "Voreinstellung", 7, 7, 120, 44, kCellGroup},
        {IDC_CELL_BORDER_NONE, "BUTTON", "none", 13, 18, 26, 26, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDC_CELL_BORDER_OUTLINE, "BUTTON", "outline", 95, 18, 26, 26, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDC_CELL_SIDES_GROUP, "BUTTON", "Rand", 7, 56, 120, 100, kCellGroup},
        {IDC_CELL_BORDER_LEFT, "BUTTON", "left", 13, 96, 17, 22, kCellSideButton},
        {IDC_CELL_BORDER_TOP, "BUTTON", "top", 58, 67, 17, 22, kCellSideButton},
        {IDC_CELL_BORDER_RIGHT, "BUTTON", "right", 104, 96, 17, 22, kCellSideButton},
        {IDC_CELL_BORDER_BOTTOM, "BUTTON", "bottom", 58, 128, 17, 22, kCellSideButton},
        {IDC_CELL_LINE_GROUP, "BUTTON", "Linie", 133, 7, 110, 149, kCellGroup},
        {0xFFFF, "STATIC", "Stil", 139, 18, 60, 8, kCellLabel},
        {IDC_CELL_BORDER_PICKER, "STATIC", "", 139, 28, 98, 84, SS_NOTIFY | WS_BORDER | WS_VISIBLE},
        {0xFFFF, "STATIC", "Farbe", 139, 120, 60, 8, kCellLabel},
        {IDC_CELL_COLOR, "BUTTON", "", 139, 130, 60, 13, kCellColorButton},
    }};
const kv::DialogTemplateRegistration kCellBorderRegistration(IDD_CELL_BORDER_PAGE, kCellBorderTemplate);

// WS_GROUP on the first radio button opens a group and on the path field closes it. The two
// automatic radio buttons clear each other only while they stay in that one group.
const DialogTemplate kCellBackgroundTemplate{
    WS_CHILD | WS_CAPTION, 0, 0, 0, 250, 164, "Hintergrund", "MS Sans Serif", 8,
    {
        {IDC_CELL_BACK_COLOR_MODE, "BUTTON", "Hintergrund-Farbe:", 7, 10, 88, 10,
         BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
        {IDC_CELL_COLOR, "BUTTON", "", 98, 8, 60, 13, kCellColorButton},
        {IDC_CELL_BACK_PICTURE_MODE, "BUTTON", "Hintergrund-Bild:", 7, 30, 88, 10,
         BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDC_CELL_BACK_PATH, "EDIT", "", 7, 44, 210, 12, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
        {IDC_CELL_BACK_BROWSE, "BUTTON", "...", 221, 44, 22, 12, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "BUTTON", "Bild kacheln", 7, 62, 236, 30, kCellGroup},
        {IDC_CELL_BACK_VTILE, "BUTTON", "Vertikal", 13, 75, 60, 10, kCellThreeState},
        {IDC_CELL_BACK_HTILE, "BUTTON", "Horizontal", 80, 75, 60, 10, kCellThreeState},
    }};
const kv::DialogTemplateRegistration kCellBackgroundRegistration(IDD_CELL_BACKGROUND_PAGE, kCellBackgroundTemplate);

// The cast is not checked, so `id` has to name a combo box of the page.
CComboBox* CellCombo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

// A tri-state value shown in a three-state button that turns two-state once determinate.
void CellShowTriState(CDialog& page, UINT id, int value, DWORD extraStyle = 0) {
  if (value != 2) page.SendDlgItemMessage(int(id), BM_SETSTYLE, BS_AUTOCHECKBOX | extraStyle, TRUE);
  page.CheckDlgButton(int(id), value == 2 ? BST_INDETERMINATE : UINT(value));
}

void CellSendApplied(CPropertyPage* page) {
  // SendMessage returns only after the sheet has handled the message, so the cells must be fully
  // written before this call.
  if (CPropertySheet* sheet = page->GetSheet()) sheet->SendMessage(WM_CELLPAGE_APPLIED, 0, 0);
}

// A colour chosen in the page's colour button: the page remembers it and is modified.
bool CellColorChosen(CPropertyPage& page, UINT message, bool filling, bool& chosen, LRESULT* result) {
  if (message != WM_PICKER_SELENDOK || filling) return false;
  chosen = true;
  page.SetModified(TRUE);
  if (result) *result = 1;
  return true;
}

// The index here is also the index into m_sides; the cell formats number their borders one higher,
// so index 0, left, is border 1.
constexpr UINT kCellSideIds[4] = {IDC_CELL_BORDER_LEFT, IDC_CELL_BORDER_TOP, IDC_CELL_BORDER_RIGHT,
                              IDC_CELL_BORDER_BOTTOM};
constexpr LOGPEN kCellNoLine{PS_NULL, {0, 0}, 0};

// Two sides look alike: both without a line, or lines of one style, width and colour.
bool CellSameSide(const LOGPEN& a, const LOGPEN& b) {
  if (a.lopnStyle != b.lopnStyle) return false;
  return a.lopnStyle == PS_NULL || (a.lopnWidth.x == b.lopnWidth.x && a.lopnColor == b.lopnColor);
}

}  // namespace

// ---- Text -------------------------------------------------------------------------------

CTableCellTextPropertyPage::CTableCellTextPropertyPage() : CPropertyPage(IDD_CELL_TEXT_PAGE) {}

void CTableCellTextPropertyPage::SetStyleButton(UINT id, int value) { CellShowTriState(*this, id, value); }

// The reverse of CellShowTriState, giving 0, 1 or 2.
int CTableCellTextPropertyPage::StyleValue(UINT id) const {
  const UINT state = IsDlgButtonChecked(int(id));
  return state == BST_INDETERMINATE ? 2 : (state == BST_CHECKED ? 1 : 0);
}

// The first cell supplies the starting values and each later cell is compared with them. A
// difference turns the value into its mixed mark: an empty face name, -1 for an alignment, 2 for a
// style. These marks stay to the end of the loop, as a later cell that matches the first does not
// restore the value.
BOOL CTableCellTextPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pCells || m_pCells->empty()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // OnCommand ignores notifications while this is set, so filling the lists and buttons does not
  // mark the page as modified.
  m_bFilling = true;
  CComboBox* faces = CellCombo(this, fc::kFace);
  CComboBox* sizes = CellCombo(this, fc::kSize);
  kv::FillFontFaceNames(*faces);
  fc::FillSizes(*sizes);
  fc::FillAlignLists(*CellCombo(this, fc::kHAlign), *CellCombo(this, fc::kVAlign), true);
  m_color.SubclassDlgItem(IDC_CELL_COLOR, this);

  const CDrawTableCellInfo* first = m_pCells->front();
  std::string face = first->GetFaceName();
  int points = fc::MeasuredPoints(*first->GetLogFont());
  bool sizeMixed = false;
  COLORREF color = first->GetFillColor();
  int hAlign = first->GetHAlign(), vAlign = first->GetVAlign();
  int bold = first->GetLogFont()->lfWeight >= 700 ? 1 : 0;
  int italic = first->GetLogFont()->lfItalic ? 1 : 0;
  int underline = first->GetLogFont()->lfUnderline ? 1 : 0;
  // The first cell's effect is kept whole; differences are gathered as bits in effectMixed, so one
  // group can be mixed while the others are settled.
  const int effect = first->GetTextEffect();
  int effectMixed = 0;
  for (size_t i = 1; i < m_pCells->size(); ++i) {
    const CDrawTableCellInfo* cell = (*m_pCells)[i];
    const LOGFONT& font = *cell->GetLogFont();
    if (cell->GetFaceName() != face) face.clear();
    if (!sizeMixed && fc::MeasuredPoints(font) != points) sizeMixed = true;
    if (cell->GetFillColor() != color) color = kCellMixedColor;
    if (cell->GetHAlign() != hAlign) hAlign = -1;
    if (cell->GetVAlign() != vAlign) vAlign = -1;
    // A style read from a font is 0 or 1 and never equals 2, so a mixed style stays mixed.
    if ((font.lfWeight >= 700 ? 1 : 0) != bold) bold = 2;
    if ((font.lfItalic ? 1 : 0) != italic) italic = 2;
    if ((font.lfUnderline ? 1 : 0) != underline) underline = 2;
    // The three bit groups are compared separately. With 0x11 in the first cell and 0x21 in
    // another, the group 0x0F agrees, 0x30 differs (0x10 against 0x20) and 0xC0 agrees, so
    // effectMixed becomes 0x30.
    for (int mask : {0x0F, 0x30, 0xC0})
      if ((cell->GetTextEffect() & mask) != (effect & mask)) effectMixed |= mask;
  }
  // With mixed faces no entry is selected, and OnApply takes that as leaving the faces alone.
  if (!face.empty()) faces->SetCurSel(faces->FindStringExact(-1, face));
  if (!sizeMixed && points > 0) fc::SelectSize(*sizes, points);
  // The top byte is removed, so a mixed colour shows as black. It does not reach the cells unless
  // the user picks a colour.
  m_color.SetColor(color & 0x00FFFFFF);
  CellCombo(this, fc::kHAlign)->SetCurSel(fc::EntryOfHAlign(hAlign));
  CellCombo(this, fc::kVAlign)->SetCurSel(fc::EntryOfVAlign(vAlign));
  SetStyleButton(fc::kBold, bold);
  SetStyleButton(fc::kItalic, italic);
  SetStyleButton(fc::kUnderline, underline);
  fc::ShowEffects(*this, effect, effectMixed);
  m_bFilling = false;
  return TRUE;
}

// Writes each setting to every cell unless its control still shows mixed or empty. The formats are
// changed in place, and the sheet is told once, after the last cell.
BOOL CTableCellTextPropertyPage::OnApply() {
  if (!m_pCells) return CPropertyPage::OnApply();
  CComboBox* faces = CellCombo(this, fc::kFace);
  CComboBox* sizes = CellCombo(this, fc::kSize);
  // The name comes from the selected list entry; without a selection it is empty and the cells
  // keep their faces.
  const std::string face = faces->GetCurSel() >= 0 ? faces->GetLBText(faces->GetCurSel()) : std::string();
  const std::string sizeText = sizes->GetWindowText();
  // atoi gives 0 for an empty or non-numeric text, and the tests for points > 0 then leave every
  // size unchanged.
  const int points = std::atoi(sizeText.c_str());
  if (points > 0) {
    // Selecting the size changes the combo box from code; the flag keeps a notification from that
    // out of the edits.
    m_bFilling = true;
    fc::SelectSize(*sizes, points);
    m_bFilling = false;
  }
  const int hAlign = fc::HAlignOfEntry(CellCombo(this, fc::kHAlign)->GetCurSel());
  const int vAlign = fc::VAlignOfEntry(CellCombo(this, fc::kVAlign)->GetCurSel());
  const int bold = StyleValue(fc::kBold), italic = StyleValue(fc::kItalic), underline = StyleValue(fc::kUnderline);
  for (CDrawTableCellInfo* cell : *m_pCells) {
    // Working on a copy of the whole font keeps the fields this page does not set.
    LOGFONT font = *cell->GetLogFont();
    // Face names are kept to 31 bytes, cut at a character boundary.
    if (!face.empty()) {
      // The field holds 32 bytes, one of them for the closing zero. When a two-byte character
      // fills bytes 30 and 31, byte 31 is a UTF-8 continuation byte, so the cut moves from 31 back
      // to 30 and drops the whole character.
      size_t cut = std::min<size_t>(face.size(), 31);
      while (cut > 0 && cut < face.size() && (static_cast<unsigned char>(face[cut]) & 0xC0) == 0x80) --cut;
      std::snprintf(font.lfFaceName, sizeof(font.lfFaceName), "%s", face.substr(0, cut).c_str());
    }
    if (points > 0) {
      font.lfHeight = fc::HeightOfPoints(points);
      // A width of 0 lets GDI choose the width that suits the new height; the old width would
      // distort the letters.
      font.lfWidth = 0;
    }
    // Weights from 700 up are shown as bold, and a settled style is written as exactly 700 or 400.
    if (bold != 2) font.lfWeight = bold ? 700 : 400;
    if (italic != 2) font.lfItalic = BYTE(italic);
    if (underline != 2) font.lfUnderline = BYTE(underline);
    cell->SetLogFont(font);
    // The colour button has no mixed state to read back, so only an actual choice in it allows
    // writing.
    if (m_bColorChosen) cell->SetFillColor(m_color.GetColor());
    if (hAlign >= 0) cell->SetHAlign(hAlign);
    if (vAlign >= 0) cell->SetVAlign(vAlign);
    cell->SetTextEffect(fc::ReadEffects(*this, cell->GetTextEffect()));
  }
  CellSendApplied(this);
  return CPropertyPage::OnApply();
}

BOOL CTableCellTextPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!m_bFilling) {
    // Face and size also count as edited while text is typed into them; the alignment lists count
    // only on a new selection.
    const bool edited = ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && (id == fc::kFace || id == fc::kSize)) ||
                        (code == CBN_SELCHANGE && (id == fc::kHAlign || id == fc::kVAlign)) ||
                        (code == BN_CLICKED && (id == fc::kBold || id == fc::kItalic || id == fc::kUnderline ||
                                                fc::IsEffectButton(id)));
    if (edited) SetModified(TRUE);
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTableCellTextPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CellColorChosen(*this, message, m_bFilling, m_bColorChosen, result)) return TRUE;
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- Rand -------------------------------------------------------------------------------

CTableCellBorderPropertyPage::CTableCellBorderPropertyPage() : CPropertyPage(IDD_CELL_BORDER_PAGE) {}

// Places the six buttons in pixels within the group boxes, whose rectangles are first turned from
// screen into page coordinates. A group 149 pixels high puts the left button (149 - 29) / 2 = 60
// pixels below its top.
void CTableCellBorderPropertyPage::PlaceButtons() {
  CRect sides, presets;
  GetDlgItem(IDC_CELL_SIDES_GROUP)->GetWindowRect(&sides);
  ScreenToClient(&sides);
  GetDlgItem(IDC_CELL_PRESET_GROUP)->GetWindowRect(&presets);
  ScreenToClient(&presets);
  const struct {
    UINT id;
    const char* bitmap;
    int x, y, cx, cy;
  } places[] = {
      {IDC_CELL_BORDER_LEFT, "left_border", sides.left + 10, sides.top + (sides.Height() - 29) / 2, 24, 29},
      {IDC_CELL_BORDER_TOP, "top_border", sides.left + (sides.Width() - 24) / 2, sides.top + 16, 24, 29},
      {IDC_CELL_BORDER_RIGHT, "right_border", sides.right - 34, sides.top + (sides.Height() - 29) / 2, 24, 29},
      {IDC_CELL_BORDER_BOTTOM, "bottom_border", sides.left + (sides.Width() - 24) / 2, sides.bottom - 38, 24, 29},
      {IDC_CELL_BORDER_NONE, "none_border", presets.left + 10, presets.top + (presets.Height() - 37) / 2, 37, 37},
      {IDC_CELL_BORDER_OUTLINE, "outline_border", sides.right - 47, presets.top + (presets.Height() - 37) / 2, 37, 37},
  };
  for (int i = 0; i < 6; ++i) {
    m_buttons[i].SubclassDlgItem(places[i].id, this);
    m_buttons[i].MoveWindow(places[i].x, places[i].y, places[i].cx, places[i].cy);
    // The button is given only the raw handle and m_bitmaps keeps the ownership, so the entry has
    // to stay as long as the button shows it.
    m_bitmaps[i] = kv::LoadBitmapResource(places[i].bitmap);
    if (m_bitmaps[i]) kv::ui::SetButtonBitmap(m_buttons[i], m_bitmaps[i].get());
  }
}

void CTableCellBorderPropertyPage::ShowSides() {
  for (int side = 0; side < 4; ++side) CellShowTriState(*this, kCellSideIds[side], m_sides[side], BS_PUSHLIKE);
}

// Unlike the other two pages, this one stays open without cells. Its controls are therefore set up
// before the list is tested.
BOOL CTableCellBorderPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bFilling = true;
  PlaceButtons();
  m_picker.SubclassDlgItem(IDC_CELL_BORDER_PICKER, this);
  m_color.SubclassDlgItem(IDC_CELL_COLOR, this);
  if (!m_pCells || m_pCells->empty()) {
    m_bFilling = false;
    return TRUE;
  }
  const CDrawTableCellInfo* first = m_pCells->front();
  for (int side = 0; side < 4; ++side) {
    const LOGPEN pen = first->GetBorder(side + 1);
    // A side is 0 without a line, 1 with the same line in all cells and 2 when they differ. A red
    // left line in one cell and a blue one in the next give 2, although both cells have a line.
    m_sides[side] = pen.lopnStyle != PS_NULL ? 1 : 0;
    // Cells whose side differs in style, width or colour make it mixed.
    for (size_t i = 1; i < m_pCells->size(); ++i)
      if (!CellSameSide((*m_pCells)[i]->GetBorder(side + 1), pen)) m_sides[side] = 2;
  }
  bool shown = false;
  // The first side with one common line supplies the sample and colour shown. State 1 means that
  // all cells agree, so the first cell's pen stands for them all.
  for (int side = 0; side < 4 && !shown; ++side)
    if (m_sides[side] == 1) {
      const LOGPEN pen = first->GetBorder(side + 1);
      m_picker.SelectBorder(pen);
      m_picker.SetColor(pen.lopnColor);
      m_color.SetColor(pen.lopnColor);
      shown = true;
    }
  if (!shown) {
    m_picker.SetSelected(-1);
    m_color.SetColor(0);
  }
  ShowSides();
  m_bFilling = false;
  return TRUE;
}

// ShowSides also turns mixed buttons into two-state ones, since every side now has a settled
// state.
void CTableCellBorderPropertyPage::SetAllSides(int state) {
  for (int& side : m_sides) side = state;
  ShowSides();
  SetModified(TRUE);
}

BOOL CTableCellBorderPropertyPage::OnApply() {
  if (!m_pCells) return CPropertyPage::OnApply();
  // One sample serves all pressed sides of all cells; without a selected sample they are written
  // as having no line.
  const LOGPEN* sample = m_picker.GetSelectedBorder();
  for (CDrawTableCellInfo* cell : *m_pCells)
    for (int side = 0; side < 4; ++side) {
      // A mixed side, state 2, matches neither test and keeps the line each cell has.
      if (m_sides[side] == 0) cell->SetBorder(side + 1, kCellNoLine);
      if (m_sides[side] == 1) cell->SetBorder(side + 1, sample ? *sample : kCellNoLine);
    }
  CellSendApplied(this);
  return CPropertyPage::OnApply();
}

BOOL CTableCellBorderPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (!m_bFilling && code == BN_CLICKED) {
    if (id == IDC_CELL_BORDER_NONE) {
      // When no side is on or mixed there is nothing to change, and the page is not marked as
      // modified.
      if (m_sides[0] || m_sides[1] || m_sides[2] || m_sides[3]) SetAllSides(0);
      return TRUE;
    }
    if (id == IDC_CELL_BORDER_OUTLINE) {
      // Each side is compared with 1, as a mixed side is not zero either but still has to be
      // switched on.
      if (!(m_sides[0] == 1 && m_sides[1] == 1 && m_sides[2] == 1 && m_sides[3] == 1)) SetAllSides(1);
      return TRUE;
    }
    for (int side = 0; side < 4; ++side)
      if (id == kCellSideIds[side]) {
        // An automatic check button has already changed its state when BN_CLICKED arrives, so the
        // new state is read and not toggled here.
        const UINT state = IsDlgButtonChecked(int(id));
        m_sides[side] = state == BST_INDETERMINATE ? 2 : (state == BST_CHECKED ? 1 : 0);
        SetModified(TRUE);
        return TRUE;
      }
  }
  // The code is not looked at: any notification from the line picker marks the page as modified.
  if (!m_bFilling && id == IDC_CELL_BORDER_PICKER) {
    SetModified(TRUE);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTableCellBorderPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && !m_bFilling) {
    // OnApply takes its pen from the picker alone, so a colour chosen in the button has to be
    // handed on to it.
    m_picker.SetColor(m_color.GetColor());
    SetModified(TRUE);
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- Hintergrund ------------------------------------------------------------------------

CTableCellBackgroundPropertyPage::CTableCellBackgroundPropertyPage() : CPropertyPage(IDD_CELL_BACKGROUND_PAGE) {}

void CTableCellBackgroundPropertyPage::SetTile(UINT id, int value) { CellShowTriState(*this, id, value); }

// Takes 0 for colour, 1 for picture and a negative value for mixed kinds. Mixed marks the picture
// button but leaves the controls of both kinds enabled, so the user can settle on either.
void CTableCellBackgroundPropertyPage::ChooseKind(int kind) {
  const bool picture = kind != 0;
  CheckDlgButton(IDC_CELL_BACK_COLOR_MODE, picture ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(IDC_CELL_BACK_PICTURE_MODE, picture ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_CELL_COLOR)->EnableWindow(!picture || kind < 0);
  GetDlgItem(IDC_CELL_BACK_PATH)->EnableWindow(picture);
  GetDlgItem(IDC_CELL_BACK_BROWSE)->EnableWindow(picture);
  // Tiling needs a picture path, so for a picture kind with an empty path the two boxes are
  // disabled.
  const bool tiles = kind < 0 || (picture && !GetDlgItemText(IDC_CELL_BACK_PATH).empty());
  GetDlgItem(IDC_CELL_BACK_VTILE)->EnableWindow(tiles);
  GetDlgItem(IDC_CELL_BACK_HTILE)->EnableWindow(tiles);
}

BOOL CTableCellBackgroundPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pCells || m_pCells->empty()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_bFilling = true;
  m_color.SubclassDlgItem(IDC_CELL_COLOR, this);
  m_color.SetDefaultText(kv::LoadString(kCellIdsNoFill).c_str());
  const CTableBackground* first = m_pCells->front()->GetBackground();
  // A first cell without a background starts the page as a picture kind with no path, no colour
  // and mixed tilings. Later cells without one are passed over.
  int kind = first ? first->GetType() : 1;
  COLORREF color = first ? first->GetColor() : COLORREF(CTableBackground::kNoColor);
  std::string path = first ? first->GetFilePath() : std::string();
  int hTile = first ? int(first->GetHTile()) : 2, vTile = first ? int(first->GetVTile()) : 2;
  for (size_t i = 1; i < m_pCells->size(); ++i) {
    const CTableBackground* background = (*m_pCells)[i]->GetBackground();
    if (!background) continue;
    if (background->GetType() != kind) kind = -1;
    if (background->GetColor() != color) {
      color = kCellMixedColor;
      // The flag stays set whatever later cells hold, so OnApply knows that the colour shown does
      // not stand for all of them.
      m_bColorMixed = true;
    }
    if (background->GetFilePath() != path) path.clear();
    if (int(background->GetHTile()) != hTile) hTile = 2;
    if (int(background->GetVTile()) != vTile) vTile = 2;
  }
  m_nKind = kind;
  SetTile(IDC_CELL_BACK_HTILE, hTile);
  SetTile(IDC_CELL_BACK_VTILE, vTile);
  // Only what belongs to the kind is shown: a colour fill shows no path and a picture fill no
  // colour. With mixed kinds the gathered colour is shown.
  if (kind == 0) {
    path.clear();
    m_color.SetColor(color);
  } else {
    m_color.SetColor(kind == 1 ? COLORREF(CTableBackground::kNoColor) : color);
  }
  // Set before ChooseKind, which reads the field to decide about the tiling boxes. The EN_CHANGE
  // this raises is ignored because m_bFilling is still set.
  SetDlgItemText(IDC_CELL_BACK_PATH, path);
  ChooseKind(kind);
  if (kind < 0) {
    // The cells differ: the picture kind stands chosen, nothing is disabled.
    GetDlgItem(IDC_CELL_BACK_PATH)->EnableWindow(TRUE);
    GetDlgItem(IDC_CELL_BACK_BROWSE)->EnableWindow(TRUE);
  }
  m_bFilling = false;
  return TRUE;
}

// Writes the chosen kind to every cell and gives a background to cells that have none. A picture
// fill is loaded again from its path, and a colour fill loses its path, picture and tilings.
BOOL CTableCellBackgroundPropertyPage::OnApply() {
  if (!m_pCells) return CPropertyPage::OnApply();
  const bool picture = IsDlgButtonChecked(IDC_CELL_BACK_PICTURE_MODE) == BST_CHECKED;
  // Mixed kinds nobody touched stay as they are.
  const bool writeKind = m_nKind >= 0 || m_bKindChosen || m_bPathEdited;
  const std::string path = GetDlgItemText(IDC_CELL_BACK_PATH);
  const UINT hTile = IsDlgButtonChecked(IDC_CELL_BACK_HTILE), vTile = IsDlgButtonChecked(IDC_CELL_BACK_VTILE);
  for (CTableCellContent* cell : *m_pCells) {
    if (!writeKind) break;
    if (!cell->GetBackground()) cell->SetBackground(new CTableBackground, true);
    CTableBackground* background = cell->GetBackground();
    if (picture) {
      background->SetType(1);
      // An empty field can mean that the cells have different paths or that the user cleared it.
      // Only in the second case is m_bPathEdited set and the empty path written; otherwise each
      // cell keeps its own.
      if (!path.empty() || m_bPathEdited) background->SetFilePath(path);
      // LoadPicture returns at once while a valid picture is held, so the old one has to go before
      // the new file can be read.
      background->SetPicture(nullptr);
      background->LoadPicture();
      if (hTile != BST_INDETERMINATE) background->SetHTile(hTile == BST_CHECKED);
      if (vTile != BST_INDETERMINATE) background->SetVTile(vTile == BST_CHECKED);
      // SetPicture marks the background only if it had a prepared copy, and the tiling setters do
      // not mark it at all.
      background->SetModified(true);
    } else {
      background->SetType(0);
      // Red and blue cells keep their own colours until the user picks one; the type is still set
      // to colour for both.
      if (!m_bColorMixed || m_bColorChosen) background->SetColor(m_color.GetColor());
      background->SetFilePath("");
      background->SetPicture(nullptr);
      background->SetHTile(false);
      background->SetVTile(false);
    }
  }
  CellSendApplied(this);
  return CPropertyPage::OnApply();
}

BOOL CTableCellBackgroundPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling) return CPropertyPage::OnCommand(wParam, lParam);
  if (code == BN_CLICKED && (id == IDC_CELL_BACK_COLOR_MODE || id == IDC_CELL_BACK_PICTURE_MODE)) {
    // This lets OnApply write to cells of mixed kinds, which it would otherwise leave untouched.
    m_bKindChosen = true;
    ChooseKind(id == IDC_CELL_BACK_PICTURE_MODE ? 1 : 0);
    SetModified(TRUE);
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_CELL_BACK_BROWSE) {
    const std::string filter = kv::LoadString(kCellIdsPictureFilter);
    CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
    if (dialog.DoModal() != IDOK) return TRUE;
    // Setting the text raises EN_CHANGE, so a browsed path passes through the branch below and
    // sets m_bPathEdited like a typed one.
    SetDlgItemText(IDC_CELL_BACK_PATH, dialog.GetPathName());
    GetDlgItem(IDC_CELL_BACK_VTILE)->EnableWindow(TRUE);
    GetDlgItem(IDC_CELL_BACK_HTILE)->EnableWindow(TRUE);
    SetModified(TRUE);
    return TRUE;
  }
  if (code == EN_CHANGE && id == IDC_CELL_BACK_PATH) {
    m_bPathEdited = true;
    // Without a path there is nothing to tile. Both boxes are set to off, which also ends a mixed
    // state, so OnApply writes the tilings as false.
    if (GetDlgItemText(IDC_CELL_BACK_PATH).empty()) {
      for (UINT tile : {IDC_CELL_BACK_VTILE, IDC_CELL_BACK_HTILE}) {
        SetTile(tile, 0);
        GetDlgItem(int(tile))->EnableWindow(FALSE);
      }
    } else {
      GetDlgItem(IDC_CELL_BACK_VTILE)->EnableWindow(TRUE);
      GetDlgItem(IDC_CELL_BACK_HTILE)->EnableWindow(TRUE);
    }
    SetModified(TRUE);
    return TRUE;
  }
  if (code == BN_CLICKED && (id == IDC_CELL_BACK_VTILE || id == IDC_CELL_BACK_HTILE)) {
    SetModified(TRUE);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CTableCellBackgroundPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CellColorChosen(*this, message, m_bFilling, m_bColorChosen, result)) return TRUE;
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- sheet ------------------------------------------------------------------------------

CTableCellPropertySheet::CTableCellPropertySheet(std::vector<CTableCellContent*>* contents,
                                                 std::vector<CTableCellContent*>* contentCopies,
                                                 std::vector<CDrawTableCellInfo*>* formats,
                                                 std::vector<CDrawTableCellInfo*>* formatCopies, CDrawTable* table,
                                                 bool invalidate, std::function<void()> repaint, CWnd* parent)
    : CPropertySheet(kv::LoadString(IDS_CELL_PROPERTIES), parent, 0),
      m_pContents(contents),
      m_pContentCopies(contentCopies),
      m_pFormats(formats),
      m_pFormatCopies(formatCopies),
      m_pTable(table),
      m_bInvalidate(invalidate),
      m_repaint(std::move(repaint)) {
  // The pages keep working on the caller's lists, so these have to outlive the sheet. Text and
  // border share the formats, and each sees what the other has applied.
  m_textPage.SetCells(formats);
  m_borderPage.SetCells(formats);
  m_backgroundPage.SetCells(contents);
  AddPage(&m_textPage);
  AddPage(&m_borderPage);
  AddPage(&m_backgroundPage);
}

// Needs the caller's wish to invalidate, a callback and a table; if one is missing, nothing is
// painted.
void CTableCellPropertySheet::Repaint() {
  if (m_bInvalidate && m_repaint && m_pTable) m_repaint();
}

// Carries the edited cells over to the second lists, pairing entries by index and stopping at the
// shorter list, so both lists have to be in the same order. It runs for each page that reports an
// apply, and copying an unchanged cell again does no harm to the result.
void CTableCellPropertySheet::OnApplyCells() {
  if (m_pContents && m_pContentCopies)
    for (size_t i = 0; i < m_pContents->size() && i < m_pContentCopies->size(); ++i)
      (*m_pContentCopies)[i]->CopyFrom(*(*m_pContents)[i]);
  if (m_pFormats && m_pFormatCopies)
    for (size_t i = 0; i < m_pFormats->size() && i < m_pFormatCopies->size(); ++i)
      (*m_pFormatCopies)[i]->CopyFrom(*(*m_pFormats)[i]);
  // The callback runs with the old layout and again after RecalcLayout, so it can cover the area
  // the table leaves as well as the one it takes.
  Repaint();
  if (m_pTable) m_pTable->RecalcLayout(false);
  Repaint();
  m_bApplied = true;
}

BOOL CTableCellPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Handled here and not passed to the base class; a result of 1 tells the sender that the copies
  // are done.
  if (message == WM_CELLPAGE_APPLIED) {
    OnApplyCells();
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}
