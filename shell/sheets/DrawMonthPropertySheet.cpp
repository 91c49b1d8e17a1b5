/*
 * Lets the user edit a calendar month's layout on a working copy and turns the result into
 * undoable commands on the real month. The month page fills its controls from the copy, and each
 * accepted control change is written straight back to the copy and reported to the sheet by
 * message. The sheet tracks reported and applied pages; when its tracker says the apply is
 * complete, it compares copy and target property by property and adds one command per difference
 * to a group. The target month is therefore untouched until that point, and the cells and holidays
 * pages are handed the same copy.
 */
#include "shell/sheets/DrawMonthPropertySheet.h"

#include <algorithm>
#include <memory>
#include <string>

#include "calendar/CalendarCommands.h"
#include "calendar/DrawMonth.h"
#include "calendar/HolidayCountry.h"
#include "calendar/HolidayManager.h"
#include "calendar/HolidayRegion.h"
#include "calendar/KVDictionary.h"
#include "calendar/MonthObject.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/TextFormatShared.h"
#include "tables/TableCommands.h"
#include "tables/TableLayoutInfo.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CMonthObjectPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDrawMonthPropertySheet, CPropertySheet)

namespace {

// Strings that kv::LoadString finds by id. 61526 is the default text of the border colour picker,
// so the id here and the one in OnInitDialog must stay equal.
const kv::StringEntry kMonthSheetStrings[] = {
    {IDS_MONTH_PROPERTIES, "Eigenschaften - Monat"},
    {61526, "Automatisch"},
};
// Nothing refers to this object by name; it is built during static initialisation, before any
// sheet can ask for the strings.
const kv::StringRegistrar kMonthSheetStringRegistrar(kMonthSheetStrings);

// Labels and group boxes carry no WS_TABSTOP, so the Tab key moves only between controls that take
// input.
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
// There is no CBS_SORT here, so rows stay in the order they are added. OnInitDialog relies on that
// wherever it passes a property value directly to SetCurSel.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;

// Positions and sizes are in dialog units, not pixels. 0xFFFF marks labels and group boxes that
// the code never looks up. The height of a drop-down list includes its opened part, which is why
// those values overlap the rows below. Year, country and region are plain text fields: the page
// shows them but offers no way to edit them.
const DialogTemplate kMonthObjectTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    300,
    226,
    "Objekt-Layout",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "BUTTON", "Datum:", 7, 4, 140, 58, kGroup},
        {0xFFFF, "STATIC", "Monat:", 13, 17, 40, 8, kLabel},
        {IDC_MONTH_MONTH, "COMBOBOX", "", 55, 15, 86, 120, kDropList},
        {0xFFFF, "STATIC", "Jahr:", 13, 31, 40, 8, kLabel},
        {IDC_MONTH_YEAR, "STATIC", "", 55, 31, 86, 8, kLabel},
        {0xFFFF, "STATIC", "Land:", 13, 41, 40, 8, kLabel},
        {IDC_MONTH_COUNTRY, "STATIC", "", 55, 41, 86, 8, kLabel},
        {0xFFFF, "STATIC", "Gebiet:", 13, 51, 40, 8, kLabel},
        {IDC_MONTH_REGION, "STATIC", "", 55, 51, 86, 8, kLabel},
        {0xFFFF, "STATIC", "Wochen Darstellung", 7, 68, 140, 8, kLabel},
        {IDC_MONTH_WEEKSIZE, "COMBOBOX", "", 7, 78, 140, 60, kDropList},
        {0xFFFF, "STATIC", "Ausrichtung", 7, 94, 140, 8, kLabel},
        {IDC_MONTH_ORIENTATION, "COMBOBOX", "", 7, 104, 140, 60, kDropList},
        {0xFFFF, "STATIC", "Mond-Phasen Anzeige", 7, 120, 140, 8, kLabel},
        {IDC_MONTH_MOONPHASE, "COMBOBOX", "", 7, 130, 140, 90, kDropList},
        {0xFFFF, "STATIC", "Monats-Überschrift", 7, 146, 140, 8, kLabel},
        {IDC_MONTH_HEADER, "COMBOBOX", "", 7, 156, 140, 60, kDropList},
        {0xFFFF, "STATIC", "Drehung:", 7, 176, 40, 8, kLabel},
        {IDC_MONTH_ROTATION, "EDIT", "", 50, 174, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_MONTH_ROTATION_SPIN, UPDOWN_CLASS, "", 90, 174, 10, 12,
         UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | WS_VISIBLE},
        {0xFFFF, "BUTTON", "Wochentage-Überschrift", 153, 4, 140, 44, kGroup},
        {IDC_MONTH_WEEKDAYS, "COMBOBOX", "", 159, 15, 128, 80, kDropList},
        {IDC_MONTH_SAMEASDAY, "BUTTON", "Farbe wie Tag", 159, 32, 128, 10, kCheck},
        {0xFFFF, "STATIC", "Erster Tag einer Woche", 153, 52, 140, 8, kLabel},
        {IDC_MONTH_STARTDAY, "COMBOBOX", "", 153, 62, 140, 100, kDropList},
        {IDC_MONTH_OUTSIDEDAYS, "BUTTON", " Tage Vor-/Folgemonat", 153, 78, 140, 10, kCheck},
        {0xFFFF, "STATIC", " Wochentage Ausrichtung", 153, 92, 140, 8, kLabel},
        {IDC_MONTH_WEEKDAYALIGN, "COMBOBOX", "", 153, 102, 140, 60, kDropList},
        {0xFFFF, "BUTTON", "Umrandungen", 153, 120, 140, 100, kGroup},
        {IDC_MONTH_FRAME_MONTH, "BUTTON", "Monat", 159, 131, 60, 10, kCheck},
        {IDC_MONTH_FRAME_WEEKDAY, "BUTTON", "Wochentag", 222, 131, 64, 10, kCheck},
        {IDC_MONTH_FRAME_GRID, "BUTTON", "Gitternetz", 159, 142, 60, 10, kCheck},
        {0xFFFF, "STATIC", "Stil:", 159, 157, 30, 8, kLabel},
        {IDC_MONTH_BORDER, "STATIC", "", 190, 155, 96, 44, SS_NOTIFY | WS_BORDER | WS_VISIBLE},
        {0xFFFF, "STATIC", "Farbe:", 159, 205, 30, 8, kLabel},
        {IDC_MONTH_BORDER_COLOR, "BUTTON", "", 190, 202, 96, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
    }};
// Ties the layout to the id that the page's constructor passes to CPropertyPage; both must name
// the same template.
const kv::DialogTemplateRegistration kMonthObjectRegistration(IDD_MONTH_OBJECT_PAGE, kMonthObjectTemplate);

// One row of a drop-down list: the text shown and the property value stored behind it as item
// data.
struct ListItem {
  const char* text;
  int value;
};
// Indexed from 0, while the item data stored for each row is the calendar month: "März" is index 2
// and carries 3.
constexpr const char* kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
// In this table and the ones below, the values count up from 0 in row order, so row and value are
// the same number. Reordering or skipping a row would break the SetCurSel calls that rely on it;
// only the weekday header list is searched by value.
constexpr ListItem kWeekSizes[] = {{"Eine Woche", 0}, {"Zwei Wochen", 1}, {"alle Wochen", 2}};
constexpr ListItem kOrientations[] = {{"Horizontal", 0}, {"Vertikal", 1}};
constexpr ListItem kMoonPhases[] = {{"Keine", 0},       {"Zentriert", 1},   {"Oben Links", 2},
                                    {"Oben Rechts", 3}, {"Unten Links", 4}, {"Unten Rechts", 5}};
constexpr ListItem kMonthHeaders[] = {{"Keine", 0}, {"Monat", 1}, {"Jahr und Monat", 2}};
constexpr ListItem kWeekdayHeaders[] = {
    {"Keine", 0}, {"1 Buchstabe", 1}, {"2 Buchstaben", 2}, {"3 Buchstaben", 3}, {"Vollständig", 4}};
// Sunday is 0 and Saturday 6, the numbering in which the start day is exchanged with the month.
constexpr ListItem kStartDays[] = {{"Sonntag", 0},    {"Montag", 1}, {"Dienstag", 2}, {"Mittwoch", 3},
                                   {"Donnerstag", 4}, {"Freitag", 5}, {"Samstag", 6}};
// The weekday headers' two places, per orientation.
constexpr const char* kWeekdayAlign[2][2] = {{"Oben", "Unten"}, {"Links", "Rechts"}};
// Frame bits of the three check boxes.
constexpr UINT kFrameBoxes[] = {IDC_MONTH_FRAME_MONTH, IDC_MONTH_FRAME_WEEKDAY, IDC_MONTH_FRAME_GRID};
// Runs parallel to kFrameBoxes: entry i is the bit for box i. A layout of 6 (4 + 2) checks "Monat"
// and "Gitternetz" and leaves "Wochentag" clear.
constexpr int kFrameBits[] = {4, 1, 2};

using kv::textformat::RotationFromUser;
using kv::textformat::RotationToUser;

// The cast is unchecked, so the id has to belong to a combo box of the page. The result is null
// when the page has no such control.
CComboBox* List(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

// AddString returns the row it used, so the value is attached to exactly the row just added.
template <size_t N>
void Fill(CComboBox* list, const ListItem (&items)[N]) {
  for (const ListItem& item : items) list->SetItemData(list->AddString(item.text), uintptr_t(item.value));
}

// GDI uses only the x part of lopnWidth, so pens that differ in y alone draw the same and need no
// undo command.
bool SameBorder(const LOGPEN& a, const LOGPEN& b) {
  // The second word of the width is not compared.
  return a.lopnStyle == b.lopnStyle && a.lopnWidth.x == b.lopnWidth.x && a.lopnColor == b.lopnColor;
}

}  // namespace

// ---- month page ---------------------------------------------------------------------

CMonthObjectPropertyPage::CMonthObjectPropertyPage() : CPropertyPage(IDD_MONTH_OBJECT_PAGE) {}

// Tells the sheet first, then flags the page as modified. SendMessage returns only after the sheet
// has recorded the change. The 1 is this page's number and must match the one OnApply sends, or
// the sheet could not pair the change with its apply.
void CMonthObjectPropertyPage::NotifyChanged() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_MONTHPAGE_CHANGED, 1, 0);
  SetModified(TRUE);
}

// The sheet handles the message before the base class runs, so the commands may already be built
// when CPropertyPage::OnApply is called.
BOOL CMonthObjectPropertyPage::OnApply() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_MONTHPAGE_APPLIED, 1, 0);
  return CPropertyPage::OnApply();
}

// Relabels the two header positions to suit the orientation: top and bottom, or left and right for
// orientation 1. Any other orientation value uses the first row of labels.
void CMonthObjectPropertyPage::FillWeekdayAlign(int orientation) {
  CComboBox* list = List(this, IDC_MONTH_WEEKDAYALIGN);
  // Read before ResetContent, which drops the selection. Since only the labels change, row 1 stays
  // row 1: "Unten" becomes "Rechts". On the first fill nothing is selected, and the -1 passed back
  // leaves it so until OnInitDialog selects a row.
  const int selected = list->GetCurSel();
  list->ResetContent();
  const int row = orientation == 1 ? 1 : 0;
  for (int i = 0; i < 2; ++i) list->SetItemData(list->AddString(kWeekdayAlign[row][i]), uintptr_t(i));
  list->SetCurSel(selected);
}

// Loads the working copy into the controls. Lists get their rows before a row is selected, because
// SetCurSel on an empty list selects nothing.
BOOL CMonthObjectPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_pMonth) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Setting the rotation text makes the edit field send EN_CHANGE. While this flag is set,
  // OnCommand and OnWndMsg ignore such messages, so merely opening the page does not count as a
  // change.
  m_bFilling = true;
  CHolidayManager* holidays = CHolidayManager::Instance();
  // The year comes from the holiday manager, or from the system clock when there is none.
  // OnListChosen uses the same rule, so a newly chosen month lands in the year shown here.
  const int year = holidays ? holidays->GetCurrentYear() : COleDateTime::GetCurrentTime().GetYear();
  SetDlgItemText(IDC_MONTH_YEAR, kv::Format("%d", year));
  const CHolidayCountry* country = holidays ? holidays->GetCurrentCountry() : nullptr;
  const CHolidayRegion* region = holidays ? holidays->GetCurrentRegion() : nullptr;
  SetDlgItemText(IDC_MONTH_COUNTRY, country ? country->GetName() : std::string());
  SetDlgItemText(IDC_MONTH_REGION, region ? region->GetName() : std::string());

  m_rotationSpin.SubclassDlgItem(IDC_MONTH_ROTATION_SPIN, this);
  // The template does not ask for an automatic buddy, so the edit field is attached by hand. This
  // comes before SetPos32, which writes its number into the buddy.
  m_rotationSpin.SetBuddy(GetDlgItem(IDC_MONTH_ROTATION));
  // The upper limit is 3599 in the month's own angle unit, converted for display. OnCommand checks
  // typed numbers against the same limit.
  m_rotationSpin.SetRange32(0, RotationToUser(3599));
  for (int i = 0; i < 3; ++i)
    CheckDlgButton(int(kFrameBoxes[i]), (m_pMonth->GetBorderLayout() & kFrameBits[i]) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MONTH_OUTSIDEDAYS, m_pMonth->GetShowOutsideDays() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_MONTH_SAMEASDAY, m_pMonth->GetSameAsDay() ? BST_CHECKED : BST_UNCHECKED);

  CComboBox* months = List(this, IDC_MONTH_MONTH);
  for (int i = 0; i < 12; ++i) months->SetItemData(months->AddString(kMonths[i]), uintptr_t(i + 1));
  Fill(List(this, IDC_MONTH_WEEKSIZE), kWeekSizes);
  Fill(List(this, IDC_MONTH_ORIENTATION), kOrientations);
  Fill(List(this, IDC_MONTH_MOONPHASE), kMoonPhases);
  Fill(List(this, IDC_MONTH_HEADER), kMonthHeaders);
  // German has no three-letter weekday names.
  CKVDictionaryMgr* words = CKVDictionaryMgr::Instance();
  // Without a dictionary manager the language counts as not German, and all five header forms are
  // offered.
  const bool german = words && kv::CompareNoCase(words->GetCurrentName(), "Deutsch") == 0;
  CComboBox* weekdays = List(this, IDC_MONTH_WEEKDAYS);
  for (const ListItem& item : kWeekdayHeaders)
    if (!(german && item.value == 3)) weekdays->SetItemData(weekdays->AddString(item.text), uintptr_t(item.value));
  Fill(List(this, IDC_MONTH_STARTDAY), kStartDays);
  FillWeekdayAlign(m_pMonth->GetOrientation());

  // These calls pass the property value as a row number, which holds because the tables list their
  // values from 0 without gaps.
  List(this, IDC_MONTH_WEEKSIZE)->SetCurSel(m_pMonth->GetWeekSize());
  List(this, IDC_MONTH_ORIENTATION)->SetCurSel(m_pMonth->GetOrientation());
  List(this, IDC_MONTH_MOONPHASE)->SetCurSel(m_pMonth->GetMPhDisplay());
  List(this, IDC_MONTH_HEADER)->SetCurSel(m_pMonth->GetHeaderMonth());
  // Here row and value can differ: in German the entry with value 3 is left out, so "Vollständig"
  // (4) sits in row 3. The row is therefore found through its item data; a value that is not
  // listed falls back to row 0, "Keine".
  int weekdayRow = 0;
  for (int i = 0; i < weekdays->GetCount(); ++i)
    if (int(weekdays->GetItemData(i)) == m_pMonth->GetHeaderWeekDays()) weekdayRow = i;
  weekdays->SetCurSel(weekdayRow);
  List(this, IDC_MONTH_STARTDAY)->SetCurSel(m_pMonth->GetStartWeekDay());
  List(this, IDC_MONTH_WEEKDAYALIGN)->SetCurSel(m_pMonth->GetWeekHeaderAlign());
  SetDlgItemText(IDC_MONTH_ROTATION, kv::Format("%d", RotationToUser(m_pMonth->GetAngle())));
  m_rotationSpin.SetPos32(RotationToUser(m_pMonth->GetAngle()));
  // Without a month object the month list stays unselected. Months count from 1 and rows from 0,
  // hence the subtraction.
  if (const CMonthObject* month = m_pMonth->GetMonthObject())
    months->SetCurSel(month->GetDate().GetMonth() - 1);

  const LOGPEN pen = m_pMonth->GetBorder();
  m_colorPicker.SubclassDlgItem(IDC_MONTH_BORDER_COLOR, this);
  m_colorPicker.SetDefaultText(kv::LoadString(61526).c_str());
  m_colorPicker.SetColor(pen.lopnColor);
  m_borderPicker.SubclassDlgItem(IDC_MONTH_BORDER, this);
  m_borderPicker.SetColor(pen.lopnColor);
  m_borderPicker.SelectBorder(pen);
  // Remembers the starting sample so that OnCommand can tell a real choice from a notification
  // that leaves the selection as it was.
  m_nBorderSample = m_borderPicker.GetSelectedIndex();
  m_bFilling = false;
  return TRUE;
}

// Returns the item data of the selected row, or -1 when the list is missing or nothing is
// selected. The stored values are never negative, so -1 cannot be mistaken for one.
int CMonthObjectPropertyPage::SelectedValue(UINT id) const {
  CComboBox* list = List(this, id);
  const int sel = list ? list->GetCurSel() : -1;
  return sel < 0 ? -1 : int(list->GetItemData(sel));
}

// Writes the chosen value to the working copy and reports the change. Most cases return early when
// the value is already set, which keeps the page unmodified; break leads to NotifyChanged, return
// skips it.
void CMonthObjectPropertyPage::OnListChosen(UINT id) {
  const int value = SelectedValue(id);
  if (value < 0) return;
  switch (id) {
    case IDC_MONTH_MONTH: {
      CHolidayManager* holidays = CHolidayManager::Instance();
      const int year = holidays ? holidays->GetCurrentYear() : COleDateTime::GetCurrentTime().GetYear();
      // The month is stored as its first day: choosing "März" in 2024 gives 1 March 2024. No
      // comparison is made, so choosing the same month again also takes over the current year and
      // is reported.
      m_pMonth->SetMonthDate(COleDateTime(year, value, 1, 0, 0, 0));
      break;
    }
    case IDC_MONTH_STARTDAY:
      // Reported even when unchanged.
      m_pMonth->SetStartWeekDay(value);
      break;
    case IDC_MONTH_ORIENTATION:
      if (value == m_pMonth->GetOrientation()) return;
      // The alignment list must show the labels of the new orientation. The alignment value itself
      // is kept and only its wording changes.
      FillWeekdayAlign(value);
      m_pMonth->SetOrientation(value);
      break;
    case IDC_MONTH_HEADER:
      if (value == m_pMonth->GetHeaderMonth()) return;
      m_pMonth->SetHeaderMonth(value);
      break;
    case IDC_MONTH_WEEKDAYS:
      if (value == m_pMonth->GetHeaderWeekDays()) return;
      m_pMonth->SetHeaderWeekDays(value);
      break;
    case IDC_MONTH_WEEKDAYALIGN:
      if (value == m_pMonth->GetWeekHeaderAlign()) return;
      m_pMonth->SetWeekHeaderAlign(value);
      break;
    case IDC_MONTH_WEEKSIZE:
      if (value == m_pMonth->GetWeekSize()) return;
      m_pMonth->SetWeekSize(value);
      break;
    case IDC_MONTH_MOONPHASE:
      if (value == m_pMonth->GetMPhDisplay()) return;
      m_pMonth->SetMPhDisplay(value);
      break;
    default:
      return;
  }
  NotifyChanged();
}

// Routes control notifications to the working copy. Handled ones return TRUE; the rest go on to
// the base class.
BOOL CMonthObjectPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Stops notifications caused by filling the page, and any that arrive without a working copy to
  // write to.
  if (m_bFilling || !m_pMonth) return CPropertyPage::OnCommand(wParam, lParam);
  if (code == CBN_SELCHANGE) {
    OnListChosen(id);
    return TRUE;
  }
  // Typing and the spin control both end here, because the spin writes its position into the edit
  // field. An empty field or a number above the limit changes nothing, so the copy keeps its last
  // valid angle while the user is still typing.
  if (id == IDC_MONTH_ROTATION && code == EN_CHANGE) {
    BOOL ok = FALSE;
    const int value = int(GetDlgItemInt(IDC_MONTH_ROTATION, &ok, FALSE));
    if (ok && value >= 0 && value <= RotationToUser(3599)) {
      m_pMonth->SetAngle(RotationFromUser(value));
      NotifyChanged();
    }
    return TRUE;
  }
  if (id == IDC_MONTH_BORDER) {
    const int sample = m_borderPicker.GetSelectedIndex();
    // Only a different sample with a pen behind it counts; clicking the current one again is
    // swallowed without a report.
    if (sample != m_nBorderSample && m_borderPicker.GetSelectedBorder()) {
      m_nBorderSample = sample;
      LOGPEN pen = *m_borderPicker.GetSelectedBorder();
      // The sample supplies style and width only. The colour belongs to the colour picker, so the
      // month's present one is kept.
      pen.lopnColor = m_pMonth->GetBorder().lopnColor;
      m_pMonth->SetBorder(pen);
      NotifyChanged();
    }
    return TRUE;
  }
  if (code == BN_CLICKED) {
    if (id == IDC_MONTH_OUTSIDEDAYS || id == IDC_MONTH_SAMEASDAY) {
      const bool on = IsDlgButtonChecked(int(id)) == BST_CHECKED;
      if (id == IDC_MONTH_OUTSIDEDAYS)
        m_pMonth->SetShowOutsideDays(on);
      else
        m_pMonth->SetSameAsDay(on);
      NotifyChanged();
      return TRUE;
    }
    for (int i = 0; i < 3; ++i)
      if (id == kFrameBoxes[i]) {
        // Changes one bit and leaves the other two alone: clearing "Gitternetz" in layout 6 gives
        // 6 & ~2 = 4, so the month frame stays on.
        int layout = m_pMonth->GetBorderLayout();
        if (IsDlgButtonChecked(int(id)) == BST_CHECKED)
          layout |= kFrameBits[i];
        else
          layout &= ~kFrameBits[i];
        m_pMonth->SetBorderLayout(layout);
        NotifyChanged();
        return TRUE;
      }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Takes over a colour from the border colour picker, whose control id arrives in lParam. Style and
// width of the pen are kept, and the samples are redrawn in the new colour through the border
// picker.
BOOL CMonthObjectPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && UINT(lParam) == IDC_MONTH_BORDER_COLOR && m_pMonth && !m_bFilling) {
    const COLORREF color = m_colorPicker.GetColor();
    m_borderPicker.SetColor(color);
    LOGPEN pen = m_pMonth->GetBorder();
    pen.lopnColor = color;
    m_pMonth->SetBorder(pen);
    NotifyChanged();
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- sheet --------------------------------------------------------------------------

CDrawMonthPropertySheet::CDrawMonthPropertySheet(CDrawMonth* workingCopy, CDrawMonth* month, CTemplatesView* view,
                                                 UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(kv::LoadString(captionId), parent, firstPage),
      m_pMonth(month),
      m_pWorkingCopy(workingCopy),
      m_pView(view) {
  // All pages receive the working copy, never the target, so their edits have no effect on the
  // month until BuildCommands runs. The sheet owns the page objects as members; AddPage is given
  // their addresses.
  m_monthPage.SetDrawMonth(workingCopy);
  AddPage(&m_monthPage);
  m_cellsPage.SetDrawMonth(workingCopy);
  AddPage(&m_cellsPage);
  m_holidaysPage.SetDrawMonth(workingCopy);
  AddPage(&m_holidaysPage);
}

CDrawMonthPropertySheet::~CDrawMonthPropertySheet() = default;

// Receives the pages' reports, with the page number in wParam. They are sent rather than posted,
// so the commands are built while the last page's OnApply is still running.
BOOL CDrawMonthPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_MONTHPAGE_CHANGED) {
    OnPageChanged(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_MONTHPAGE_APPLIED) {
    OnPageApplied(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}

void CDrawMonthPropertySheet::OnPageChanged(int page) {
  m_changes.Changed(page);
}

void CDrawMonthPropertySheet::OnPageApplied(int page) {
  // Stops here until the tracker reports the round complete. Building commands for every page
  // separately would split one apply into several groups.
  if (!m_changes.Applied(page)) return;
  if (!m_pMonth || !m_pWorkingCopy) return;
  BuildCommands();
}

// Compares target and working copy and adds a command for each property that differs, taking the
// new value from the copy. Equal properties add nothing, so undo covers only what was changed.
void CDrawMonthPropertySheet::BuildCommands() {
  // The view may be null or may have lost its window; either way the commands are still built and
  // only the repainting is skipped.
  const bool viewAlive = m_pView && m_pView->m_hWnd;
  // Marks the area the month covers now, before any change; the second call below covers the area
  // it has afterwards. Both are needed when a change such as a rotation moves the outline.
  if (viewAlive) m_pView->InvalidateDrawObj(m_pMonth);
  CDrawMonth* month = m_pMonth;
  const CDrawMonth* copy = m_pWorkingCopy;
  CSheetCommandGroup group;
  const auto add = [&group](std::unique_ptr<UndoRedo::CCommand> command) { group.Add(std::move(command)); };
  if (month->GetSameAsDay() != copy->GetSameAsDay())
    add(std::make_unique<UndoRedo::CMonthSameAsDayCommand>(month, copy->GetSameAsDay()));
  if (month->GetShowOutsideDays() != copy->GetShowOutsideDays())
    add(std::make_unique<UndoRedo::CMonthShowOutsideDaysCommand>(month, copy->GetShowOutsideDays()));
  const CMonthObject* before = month->GetMonthObject();
  const CMonthObject* after = copy->GetMonthObject();
  // A copy without a month object adds no command. If only the target lacks one, the command is
  // added without a comparison. The command receives a clone, so it does not depend on the object
  // held by the working copy.
  if (after && (!before || before->DiffersFrom(*after)))
    add(std::make_unique<UndoRedo::CMonthCommand>(month, after->Clone()));
  if (month->GetOrientation() != copy->GetOrientation())
    add(std::make_unique<UndoRedo::CMonthOrientationCommand>(month, copy->GetOrientation()));
  if (month->GetStartWeekDay() != copy->GetStartWeekDay())
    add(std::make_unique<UndoRedo::CMonthStartWeekDayCommand>(month, copy->GetStartWeekDay()));
  if (month->GetHeaderMonth() != copy->GetHeaderMonth())
    add(std::make_unique<UndoRedo::CMonthHeaderMonthCommand>(month, copy->GetHeaderMonth()));
  if (month->GetHeaderWeekDays() != copy->GetHeaderWeekDays())
    add(std::make_unique<UndoRedo::CMonthHeaderWeekDaysCommand>(month, copy->GetHeaderWeekDays()));
  if (month->GetMPhDisplay() != copy->GetMPhDisplay())
    add(std::make_unique<UndoRedo::CMonthMPhDisplayCommand>(month, copy->GetMPhDisplay()));
  if (month->GetWeekSize() != copy->GetWeekSize())
    add(std::make_unique<UndoRedo::CMonthWeekSizeCommand>(month, copy->GetWeekSize()));
  if (month->GetWeekHeaderAlign() != copy->GetWeekHeaderAlign())
    add(std::make_unique<UndoRedo::CMonthWeekHeaderAlignCommand>(month, copy->GetWeekHeaderAlign()));
  if (month->GetBorderLayout() != copy->GetBorderLayout())
    add(std::make_unique<UndoRedo::CMonthBorderLayoutCommand>(month, copy->GetBorderLayout()));
  if (!SameBorder(month->GetBorder(), copy->GetBorder()))
    add(std::make_unique<UndoRedo::CMonthBorderCommand>(month, copy->GetBorder()));
  // The two format lists are compared by identity: the working copy holds its own.
  const CDrawTableObjectInfo* info = month->GetObjectInfo();
  const CDrawTableObjectInfo* copyInfo = copy->GetObjectInfo();
  // A missing object info counts as a missing list. If both sides have none, the pointers are
  // equal and no command is added; if only the copy has none, the command carries null.
  const CTextFormatList* formats = info ? info->GetTextFormats() : nullptr;
  const CTextFormatList* copyFormats = copyInfo ? copyInfo->GetTextFormats() : nullptr;
  if (formats != copyFormats)
    add(std::make_unique<UndoRedo::CTableTextFormatCommand>(month, copyFormats ? copyFormats->Clone() : nullptr));
  if (month->GetOwnTextFormats() != copy->GetOwnTextFormats())
    add(std::make_unique<UndoRedo::CMonthOwnTextFormatsCommand>(month, copy->GetOwnTextFormats()));
  const CHolidayTextFormatList* names = month->GetGlobalHolidayTextFormat();
  const CHolidayTextFormatList* copyNames = copy->GetGlobalHolidayTextFormat();
  // Compared by pointer like the text formats above, and cloned for the same reason: the command
  // needs a list of its own.
  if (names != copyNames)
    add(std::make_unique<UndoRedo::CMonthGlobalHolidayTextFormatCommand>(month,
                                                                         copyNames ? copyNames->Clone() : nullptr));
  if (month->GetOwnHolidayNameTextFormats() != copy->GetOwnHolidayNameTextFormats())
    add(std::make_unique<UndoRedo::CMonthOwnHolidayNameTextFormatsCommand>(month,
                                                                           copy->GetOwnHolidayNameTextFormats()));
  // Both angles are in the month's internal unit, so no conversion for display is involved.
  if (month->GetAngle() != copy->GetAngle())
    add(std::make_unique<UndoRedo::CRotationCommand>(month, copy->GetAngle()));
  group.End();
  // The content is rebuilt once, after the whole group, rather than after each property. It has to
  // come before the repaint below, which would otherwise draw the old content.
  month->RebuildContent(true);
  if (viewAlive) {
    m_pView->InvalidateDrawObj(month);
    // Paints at once instead of waiting for the next paint message, so the result shows while the
    // sheet is still open after "apply".
    m_pView->UpdateWindow();
  }
}
