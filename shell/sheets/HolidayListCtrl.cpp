/*
 * Runs the editable list of holidays, where each row's item data holds a CHoliday pointer. A click
 * on an already focused row opens a calendar or a choice list, or flips a check box directly in
 * the holiday. The editor's result comes back as LVN_ENDLABELEDIT through OnNotify and
 * OnChildNotify to StoreEdit, which checks it and writes it to the holiday before the cell text
 * changes. The parent window supplies the shown year, can turn down a date change, and hears of
 * accepted edits. System holidays are locked to a degree that depends on the column and on
 * authoring mode.
 */
#include "shell/sheets/HolidayListCtrl.h"

#include <algorithm>

#include "calendar/Holiday.h"
#include "document/ProductServices.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertySheet.h"
#include "ui/InPlaceEditors.h"

namespace {

constexpr unsigned kIdsProtectedHoliday = 658;
constexpr unsigned kIdsComputedHoliday = 661;
constexpr unsigned kIdsOtherYear = 597;
constexpr unsigned kIdsStartAfterEnd = 410;
const kv::StringEntry kHolidayListStrings[] = {
    {kIdsProtectedHoliday,
     "Dieser Tag kann weder gelöscht noch geändert werden. Wenn Sie wollen das er in Ihrem Kalendarium nicht "
     "angezeigt wird, so entfernen Sie einfach den Haken bei \"anzeigen\"."},
    {kIdsComputedHoliday,
     "Die Feiertage werden auf Basis der Gaußschen-Formel  berechnet und können von daher nicht geändert werden."},
    {kIdsOtherYear, "Sie können hier kein Datum aus einem andern Jahr eingeben."},
    {kIdsStartAfterEnd,
     "Sie haben ein unzulässiges Datum gewählt! Das Start-Datum muss zeitlich vor dem Ende-Datum liegen."},
};
const kv::StringRegistrar kHolidayListStringRegistrar(kHolidayListStrings);

// The outer popup has no caption because it is just the wrapper that OnRButtonDown fetches with
// GetSubMenu(0).
const std::vector<MenuItemTemplate> kDateMenu = {
    {MF_POPUP,
     0,
     "",
     {{MF_STRING, ID_HOLIDAY_SHOW_CALENDAR, "Kalender anzeigen"}, {MF_STRING, ID_HOLIDAY_DELETE_DATE, "Datum löschen"}}}};
const kv::MenuTemplateRegistration kDateMenuRegistration(IDR_HOLIDAY_DATE_MENU, kDateMenu);

// A column dragged narrower than this gets no in-place calendar.
constexpr int kNarrowestColumn = 10;
constexpr int kCalendarWidth = 220;
constexpr int kCalendarHeight = 163;
constexpr UINT IDC_INPLACE_CALENDAR = 1002;

bool Authoring() { return kv::GetProductServices().IsAuthoringMode(); }

// The same month and day in another year; invalid where that day does not exist.
COleDateTime InYear(const COleDateTime& date, int year) {
  return COleDateTime(year, date.GetMonth(), date.GetDay(), 0, 0, 0);
}

// A default COleDateTime counts as valid, so text that cannot be read must set the invalid status
// explicitly; the callers and ShowInPlaceCalendar test for it.
COleDateTime ParseCell(const std::string& text) {
  SYSTEMTIME day{};
  COleDateTime date;
  if (kv::ParseUserDate(text, day))
    date = COleDateTime(day.wYear, day.wMonth, day.wDay, 0, 0, 0);
  else
    date.SetStatus(COleDateTime::invalid);
  return date;
}

}  // namespace

// An invalid date gives an empty text, which leaves the cell blank. The weekday field stays 0.
std::string HolidayDateText(const COleDateTime& date) {
  if (!date.IsValid()) return {};
  const SYSTEMTIME day{WORD(date.GetYear()), WORD(date.GetMonth()), 0, WORD(date.GetDay()), 0, 0, 0, 0};
  return kv::FormatUserDate(day);
}

// Null for a row outside the list and also for a row whose item data is 0, so callers must test
// the result.
CHoliday* CHolidayListCtrl::GetHoliday(int row) const {
  return row < 0 || row >= GetItemCount() ? nullptr : reinterpret_cast<CHoliday*>(GetItemData(row));
}

// The name and the item data are left to the caller. A holiday whose last day equals its first
// gets an empty end cell, so one-day holidays show a start date alone.
void CHolidayListCtrl::FillRow(int row, const COleDateTime& first, const COleDateTime& last,
                               const std::string& typeName) {
  SetItemText(row, kStart, HolidayDateText(first));
  SetItemText(row, kEnd, last == first ? std::string() : HolidayDateText(last));
  SetItemText(row, kEveryYear, std::string());  // the check boxes are drawn from the holiday
  SetItemText(row, kType, typeName);
  SetItemText(row, kShown, std::string());
}

// A column without an entry is not editable, and both mouse handlers rely on null for that. The
// pointer leads into m_columnEdits and lasts only as long as that list is unchanged.
const tCOLUMN_EDIT_INFO* CHolidayListCtrl::FindEdit(int column) const {
  for (const tCOLUMN_EDIT_INFO& edit : m_columnEdits)
    if (edit.column == column) return &edit;
  return nullptr;
}

// The parent has to answer this message with a full year, since StoreEdit refuses dates from a
// different one. Without a parent the current year is used.
int CHolidayListCtrl::ShownYear() const {
  CWnd* parent = GetParent();
  return parent ? int(parent->SendMessage(WM_HOLIDAYLIST_GETYEAR)) : COleDateTime::GetCurrentTime().GetYear();
}

// Takes effect only when the direct parent is a property page; under another parent it does
// nothing.
void CHolidayListCtrl::MarkModified() {
  if (auto* page = dynamic_cast<CPropertyPage*>(GetParent())) page->SetModified(TRUE);
}

// In authoring mode only holidays with a DLL entry are locked; otherwise every system holiday is.
// The message is shown here, so callers just return on true.
bool CHolidayListCtrl::DatesRefused(const CHoliday& holiday) const {
  if (Authoring() && !holiday.GetDll().empty()) {
    kv::ShowMessage(kIdsComputedHoliday, kv::MB_OK | kv::MB_ICONWARNING);
    return true;
  }
  if (!Authoring() && holiday.IsSysHoliday()) {
    kv::ShowMessage(kIdsProtectedHoliday, kv::MB_OK | kv::MB_ICONWARNING);
    return true;
  }
  return false;
}

CInPlaceCalendar* CHolidayListCtrl::ShowInPlaceCalendar(int row, int column, const COleDateTime& date) {
  if (!EnsureVisible(row, TRUE)) return nullptr;
  if (column < 0 || column >= GetHeaderItemCount() || GetColumnWidth(column) < kNarrowestColumn) return nullptr;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
  CRect rect, client;
  GetItemRect(row, &rect, LVIR_BOUNDS);
  GetClientRect(&client);
  // rect.left is negative once the list is scrolled sideways. With a column offset of 300 and
  // rect.left at -350 the column starts at -50; scrolling by -50 makes rect.left -300, and the
  // calendar lands at x = 0.
  if (offset + rect.left < 0 || offset + rect.left > client.right) {
    const int shift = offset + rect.left;
    Scroll(CSize(shift, 0));
    rect.left -= shift;
  }
  // Low rows push the calendar up so that its bottom stays inside the list: with a client bottom
  // of 400, a row at 300 gets its calendar at 400 - 163 = 237.
  const CPoint at(rect.left + offset, std::min(rect.top, client.bottom - kCalendarHeight));
  auto* calendar = new CInPlaceCalendar(row, column);
  if (!calendar->Create(WS_CHILD | WS_VISIBLE | WS_BORDER,
                        CRect(at.x, at.y, at.x + kCalendarWidth, at.y + kCalendarHeight), this,
                        IDC_INPLACE_CALENDAR)) {
    delete calendar;
    return nullptr;
  }
  // An empty end cell arrives here as an invalid date, and the calendar then opens without a
  // selection being set.
  if (date.IsValid()) {
    const SYSTEMTIME day{WORD(date.GetYear()), WORD(date.GetMonth()), 0, WORD(date.GetDay()), 0, 0, 0, 0};
    calendar->SetCurSel(&day);
  }
  calendar->SetFocus();
  return calendar;
}

void CHolidayListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  int column = 0;
  const int row = HitTestEx(point, &column);
  const tCOLUMN_EDIT_INFO* edit = row == -1 ? nullptr : FindEdit(column);
  // Read before the base class handles the click, because that moves the focus to the row and
  // would make a first click look like a second one.
  const bool focused = row != -1 && (GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED);
  // The first click on a row selects it; the second one edits.
  if (!edit || !focused || !(GetStyle() & LVS_EDITLABELS)) {
    CListCtrl::OnLButtonDown(flags, point);
    return;
  }
  CHoliday* holiday = GetHoliday(row);
  switch (column) {
    case kStart:
    case kEnd: {
      // The base class goes first, since its click handling takes the focus that the calendar
      // needs afterwards.
      CListCtrl::OnLButtonDown(flags, point);
      if (holiday && DatesRefused(*holiday)) return;
      COleDateTime date = ParseCell(GetItemText(row, column));
      // A blank cell starts at today's day and month in the shown year, as StoreEdit accepts no
      // other year. On 29 February the result can be invalid.
      if (!date.IsValid()) {
        const COleDateTime today = COleDateTime::GetCurrentTime();
        date = COleDateTime(ShownYear(), today.GetMonth(), today.GetDay(), 0, 0, 0);
      }
      ShowInPlaceCalendar(row, column, date);
      return;
    }
    case kEveryYear:
    case kShown: {
      if (!holiday) {
        CListCtrl::OnLButtonDown(flags, point);
        return;
      }
      // Only the yearly repeat is locked here; a system holiday can still be shown or hidden in
      // either mode.
      if (column == kEveryYear && !Authoring() && holiday->IsSysHoliday()) {
        kv::ShowMessage(kIdsProtectedHoliday, kv::MB_OK | kv::MB_ICONWARNING);
        return;
      }
      // The base class does not see this click, so the list takes the focus itself.
      SetFocus();
      if (column == kEveryYear) {
        const bool was = holiday->IsEveryYear();
        holiday->SetEveryYear(!was);
        // The parent is told only when the repeat is switched off, after the holiday has changed.
        if (was)
          if (CWnd* parent = GetParent()) parent->SendMessage(WM_HOLIDAYLIST_EVERYYEAROFF, WPARAM(row), LPARAM(holiday));
      } else {
        holiday->SetEnabled(!holiday->IsEnabled());
      }
      // No cell text changes with a check box, so the row must be asked to repaint.
      SendMessage(LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
      MarkModified();
      return;
    }
    default: {
      CListCtrl::OnLButtonDown(flags, point);
      // Unlike the dates, these columns stay locked for system holidays in authoring mode too.
      if (holiday && holiday->IsSysHoliday()) {
        kv::ShowMessage(kIdsProtectedHoliday, kv::MB_OK | kv::MB_ICONWARNING);
        return;
      }
      const std::string text = GetItemText(row, column);
      const auto found = std::find(edit->items.begin(), edit->items.end(), text);
      // -1 means the cell's text is not among the choices, so none is preselected.
      const int selection = found == edit->items.end() ? -1 : int(found - edit->items.begin());
      ShowInPlaceList(row, column, edit->items, edit->values, selection);
      return;
    }
  }
}

void CHolidayListCtrl::OnRButtonDown(UINT flags, CPoint point) {
  int column = 0;
  const int row = HitTestEx(point, &column);
  if (row != -1 && FindEdit(column)) {
    if (!(GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED)) {
      // The first right click only selects and focuses the row; the menu needs a second one. This
      // also gives the menu commands their row, which they find through the selection.
      SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else if ((GetStyle() & LVS_EDITLABELS) && column == kEnd) {
      SetFocus();
      CMenu menu;
      if (menu.LoadMenu(IDR_HOLIDAY_DATE_MENU))
        if (CMenu* popup = menu.GetSubMenu(0)) {
          // TrackPopupMenu wants screen coordinates, while the base class call below still needs
          // the client point, hence the copy.
          CPoint screen = point;
          ClientToScreen(&screen);
          popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
        }
    }
  }
  CListCtrl::OnRButtonDown(flags, point);
}

BOOL CHolidayListCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_HOLIDAY_SHOW_CALENDAR: OnShowCalendar(); return TRUE;
    case ID_HOLIDAY_DELETE_DATE: OnDeleteDate(); return TRUE;
    default: return CCBListCtrl::OnCommand(wParam, lParam);
  }
}

void CHolidayListCtrl::OnShowCalendar() {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  if (const CHoliday* holiday = GetHoliday(row); holiday && DatesRefused(*holiday)) return;
  // The end column is fixed because the menu opens only there.
  ShowInPlaceCalendar(row, kEnd, ParseCell(GetItemText(row, kEnd)));
}

void CHolidayListCtrl::OnDeleteDate() {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  CHoliday* holiday = GetHoliday(row);
  if (holiday && DatesRefused(*holiday)) return;
  // Only the end date goes; the start date stays.
  if (holiday) holiday->ClearEndDate();
  SetItemText(row, kEnd, std::string());
  MarkModified();
}

// False refuses the edit and leaves the cell as it was. `value` depends on the column: a pointer
// to a COleDateTime for the two dates, the type number for kType. A row without a holiday has
// nothing to store and accepts the text.
bool CHolidayListCtrl::StoreEdit(int row, int column, const char* text, LPARAM value) {
  CHoliday* holiday = GetHoliday(row);
  if (!holiday) return true;
  switch (column) {
    case kName:
      if (!*text) {
        MessageBeep(0xFFFFFFFF);
        return false;
      }
      holiday->SetName(text);
      return true;
    case kStart:
    case kEnd: {
      const auto* chosen = reinterpret_cast<const COleDateTime*>(value);
      const int year = ShownYear();
      if (!chosen || !chosen->IsValid()) return false;
      if (chosen->GetYear() != year) {
        kv::ShowMessage(kIdsOtherYear, kv::MB_OK | kv::MB_ICONWARNING);
        return false;
      }
      COleDateTime start = *chosen;
      std::optional<COleDateTime> end;
      // The date not being edited is moved into the shown year before comparing. If 24 to 26
      // December 2024 is stored and 27 December 2025 is picked as start, the end becomes 26
      // December 2025 and the edit is refused. Equal dates pass.
      if (column == kStart) {
        if (holiday->GetEndDate()) end = InYear(*holiday->GetEndDate(), year);
      } else {
        start = InYear(holiday->GetStartDate(), year);
        end = *chosen;
      }
      // A moved 29 February that the year lacks counts as a refusal too: no invalid date
      // is ever stored.
      if (!start.IsValid() || (end && (!end->IsValid() || start > *end))) {
        kv::ShowMessage(kIdsStartAfterEnd, kv::MB_OK | kv::MB_ICONWARNING);
        return false;
      }
      // Nothing in the holiday is touched until all checks have passed. The old end goes first so
      // that it is never paired with the new start.
      holiday->ClearEndDate();
      holiday->SetStartDate(start);
      if (end) holiday->SetEndDate(*end);
      CWnd* parent = GetParent();
      // The parent sees the holiday with its new dates already set; an answer of 0 refuses the
      // edit before any cell text changes.
      if (parent && parent->SendMessage(WM_HOLIDAYLIST_DATECHANGED, WPARAM(row), LPARAM(holiday)) == 0) return false;
      // The other date cell follows the moved date.
      if (column == kStart && end) SetItemText(row, kEnd, *end == start ? std::string() : HolidayDateText(*end));
      if (column == kEnd) SetItemText(row, kStart, HolidayDateText(start));
      return true;
    }
    case kType: holiday->SetType(int(value)); return true;
    default: return true;
  }
}

BOOL CHolidayListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The in-place editors report to the list itself.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The sender's handle separates these reports from those of the list's own header control, which
  // arrive here as well.
  if (header && header->hwndFrom == m_hWnd && header->code == LVN_ENDLABELEDIT)
    return OnChildNotify(WM_NOTIFY, wParam, lParam, result);
  return CCBListCtrl::OnNotify(wParam, lParam, result);
}

BOOL CHolidayListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && header && header->code == NM_CUSTOMDRAW) {
    LRESULT answer = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    if (result) *result = answer;
    return TRUE;
  }
  if (message == WM_NOTIFY && header && header->code == LVN_BEGINLABELEDIT) {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    const CHoliday* holiday = GetHoliday(info->item.iItem);
    const bool refused = holiday && holiday->IsSysHoliday();
    if (refused) kv::ShowMessage(kIdsProtectedHoliday, kv::MB_OK | kv::MB_ICONWARNING);
    // For LVN_BEGINLABELEDIT, TRUE prevents the label editor from opening.
    if (result) *result = refused ? TRUE : FALSE;
    return TRUE;
  }
  if (message == WM_NOTIFY && header && header->code == LVN_ENDLABELEDIT) {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    const int row = info->item.iItem;
    const int column = info->item.iSubItem;
    bool accepted = false;
    // A null text means the edit was cancelled, so nothing is stored or reported.
    if (info->item.pszText && StoreEdit(row, column, info->item.pszText, info->item.lParam)) {
      accepted = true;
      if (GetHoliday(row)) MarkModified();
      // The control writes only the name itself, on the answer TRUE; other columns have to be set
      // here.
      if (column != kName) SetItemText(row, column, info->item.pszText);
      // Sent last, so the parent finds the holiday already updated.
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), HLN_EDITED), LPARAM(m_hWnd));
    }
    // The label takes the new name when the answer is TRUE.
    if (result) *result = accepted && column == kName ? TRUE : FALSE;
    return TRUE;
  }
  return CCBListCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CHolidayListCtrl::CustomDraw(NMLVCUSTOMDRAW& draw) const {
  if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
  const CHoliday* holiday = GetHoliday(int(draw.nmcd.dwItemSpec));
  if (!holiday) return CDRF_DODEFAULT;
  // The program's own holidays lie on grey, hidden ones are written in grey.
  if (holiday->IsSysHoliday()) draw.clrTextBk = kPredefinedBackground;
  if (!holiday->IsEnabled()) draw.clrText = kHiddenText;
  if (draw.iSubItem != kEveryYear && draw.iSubItem != kShown) return CDRF_DODEFAULT;
  const bool on = draw.iSubItem == kEveryYear ? holiday->IsEveryYear() : holiday->IsEnabled();
  DrawCheckIndicator(draw.nmcd.hdc, draw.nmcd.rc, on);
  // The check box is the whole content of the cell, so the control must not draw its own on top.
  // The other columns have returned above with only their colours changed.
  return CDRF_SKIPDEFAULT;
}
