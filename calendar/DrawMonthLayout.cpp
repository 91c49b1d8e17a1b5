// How a month calendar lays out its cells: the number of lines and days per line, the
// sizes of columns and rows, and which cell holds which header or day; and the text each
// kind of cell shows.
#include <algorithm>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "pageobjects/Geometry.h"
#include "platform/Text.h"

namespace {

// Indexed by the weekday value a heading cell holds, 0 for Sunday to 6 for Saturday. The words are
// keys for the dictionary, not the text shown, so the spelling has to match its entries.
const char* const kWeekdayWords[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The result is empty when there is no dictionary manager or no current dictionary, and the
// heading then shows nothing.
std::string Lookup(const std::string& key) {
  const CKVDictionaryMgr* manager = CKVDictionaryMgr::Instance();
  const CKVDictionary* list = manager ? manager->GetCurrentDictionary() : nullptr;
  std::string word;
  if (list) list->Lookup(key, word);
  return word;
}

// Steps back one day from the first of the next month, so leap years come out of the date
// arithmetic: for February 2024 it takes 1 March minus one day and returns 29. December has to go
// on to January of the following year.
int DaysInMonth(int year, int month) {
  const COleDateTime next = month == 12 ? COleDateTime(year + 1, 1, 1, 0, 0, 0) : COleDateTime(year, month + 1, 1, 0, 0, 0);
  return (next - COleDateTimeSpan(1.0)).GetDay();
}

// Kind 1 is the month heading, 2 a weekday heading, 3 a day of a neighbouring month and 4 a day of
// this month. The value is a weekday from 0 to 6 for kind 2 and the day number for kinds 3 and 4.
// Span and overlap are written each time because a grid of unchanged size is reused and may still
// hold those of an earlier layout.
void SetCell(CTableContent& content, CDrawTableObjectInfo& info, int row, int column, int kind, int value, int span,
             bool overlap) {
  if (auto* cell = dynamic_cast<CCalendarCellContent*>(content.GetCell(row, column))) {
    cell->SetKind(kind);
    cell->SetValue(value);
  }
  if (CDrawTableCellInfo* format = info.GetCellInfo(row, column)) {
    format->SetColSpan(span);
    format->SetOverlap(overlap);
  }
}

}  // namespace

// Discards the old rows and builds new ones whose cells are all CCalendarCellContent. SetCell,
// GetCellText and the drawing methods find calendar cells by a dynamic_cast to that type, so a
// plain cell put in here would get no kind and no text. Negative counts become zero.
bool CDrawMonth::SetSize(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  if (!GetContent()) SetContent(std::make_unique<CTableContent>());
  if (!GetObjectInfo()) SetObjectInfo(std::make_unique<CDrawTableObjectInfo>());
  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  content->SetRowCount(0);
  content->SetColumnCount(columns);
  content->Rebuild();
  info->SetRowCount(0);
  info->SetColumnCount(columns);
  info->Rebuild();
  for (int r = 0; r < rows; ++r) {
    auto row = std::make_unique<CTableRowContent>();
    for (int c = 0; c < columns; ++c) {
      auto cell = std::make_unique<CCalendarCellContent>();
      cell->SetText("");
      row->AddTail(std::move(cell));
    }
    content->GetRows().push_back(std::move(row));
    info->AddRow(nullptr);
  }
  content->SetRowCount(rows);
  return true;
}

// Works out the grid from the first weekday and the length of the month, resizes the table if
// needed, shares the frame out among columns and rows, then writes headings and days. Without a
// month, or with an invalid date, the old layout stays.
void CDrawMonth::RebuildContent(bool redraw) {
  if (!m_pMonth) return;
  const int m = m_pMonth->GetDate().GetMonth();
  if (!m_pMonth->GetDate().IsValid() || m < 1 || m > 12) return;
  const int y = GetLayoutYear();
  // The moon phases follow the year shown.
  if (m_pMonth->GetDate().GetYear() != y) m_pMonth->ComputeMoonPhases(COleDateTime(y, m, 1, 0, 0, 0));
  const COleDateTime first(y, m, 1, 0, 0, 0);
  if (!first.IsValid()) return;
  const int dow = first.GetDayOfWeek();
  const int start = StartWeekDayUsed();
  const int weekSize = WeekSizeUsed();
  // Leading and trailing days can be left out only when the whole month stands on one line; lines
  // of one or two weeks need those cells to keep the weekdays aligned, even if GetCellText leaves
  // them blank.
  const bool outside = m_bShowOutsideDays || weekSize != 2;
  // The offset is the distance in days from the 1st to the first cell, zero or negative. With
  // weeks starting on Monday (start 1) and the 1st on a Wednesday (dow 4) it is -2. With the 1st
  // on a Sunday (dow 1) it would be 1, after the 1st, so a week is taken off to give -6.
  int offset = start + 1 - dow;
  if (outside && offset > 0) offset -= 7;
  if (!outside) offset = 0;
  const int days = DaysInMonth(y, m);
  int perLine = 7;
  if (weekSize == 1) {
    perLine = 14;
  } else if (weekSize == 2) {
    if (outside) {
      const int lastWeekday = COleDateTime(y, m, days, 0, 0, 0).GetDayOfWeek() - 1;
      const int weekEnd = (start + 6) % 7;
      // The single line runs on to the end of the last week. A 30-day month from Wednesday to
      // Thursday, with weeks starting on Monday, takes 2 days before, 30 of its own and 3 after,
      // 35 in all.
      perLine = -offset + days + (weekEnd - lastWeekday + 7) % 7;
    } else {
      // Fixed at 31 so that months of different length get equally wide days; the surplus cells of
      // a shorter month become kind 3 and stay blank.
      perLine = 31;
    }
  }
  const int cells = -offset + days;
  // Rounds up, so a partly filled last line counts: 32 cells at 7 per line give 5 lines.
  const int lines = (cells + perLine - 1) / perLine;
  const bool across = m_nOrientation != 1;
  int columns = across ? perLine : lines;
  int rows = across ? lines : perLine;
  // The month heading takes a row in both orientations, while the weekday headings take a row when
  // lines run across and a column when they run down.
  if (m_nHeaderMonth != 0) ++rows;
  if (m_nHeaderWeekDays != 0) (across ? rows : columns) += 1;

  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  // Cells are rebuilt only when the grid changes size. Both pointers are fetched again afterwards,
  // since SetSize creates the content and the object info if they were missing.
  if (!content || !info || content->GetRowCount() != rows || content->GetColumnCount() != columns ||
      info->GetRowCount() != rows || info->GetColumnCount() != columns) {
    SetSize(rows, columns);
    content = GetContent();
    info = GetObjectInfo();
  }
  const CRect table = kv::Normalized(m_rect);
  // The remainder goes to the first columns one unit at a time, so the widths add up to exactly
  // the frame: 703 over 7 columns gives three of 101 and four of 100. Rows work the same way.
  const int width = table.Width() / columns, wider = table.Width() % columns;
  const int height = table.Height() / rows, higher = table.Height() % rows;
  for (int c = 0; c < columns; ++c) info->SetColumnWidth(c, width + (c < wider ? 1 : 0));
  for (int r = 0; r < rows; ++r) info->SetRowHeight(r, height + (r < higher ? 1 : 0));

  int r0 = 0, c0 = 0;
  if (m_nHeaderMonth != 0) {
    SetCell(*content, *info, 0, 0, 1, 0, columns, true);
    r0 = 1;
  }
  // Lines that begin at a week start count from the chosen start day; a line that begins with the
  // 1st counts from the weekday of the 1st.
  const auto weekdayAt = [&](int i) { return outside ? (i + start) % 7 : (i + dow - 1) % 7; };
  const auto fillWeekdays = [&](int line) {
    if (across)
      for (int c = c0; c < columns; ++c) SetCell(*content, *info, line, c, 2, weekdayAt(c - c0), 1, false);
    else
      for (int r = r0; r < rows; ++r) SetCell(*content, *info, r, line, 2, weekdayAt(r - r0), 1, false);
  };
  // Set when the weekday line comes after the days: the day loops then stop one line short, and
  // the headings are written last.
  bool reserved = false;
  if (m_nHeaderWeekDays != 0) {
    if (m_nWeekHeaderAlign == 0) {
      fillWeekdays(across ? r0 : c0);
      (across ? r0 : c0) += 1;
    } else {
      reserved = true;
    }
  }
  COleDateTime day = first + COleDateTimeSpan(double(offset));
  // Each call moves on to the next date, so the loops below must visit the cells in calendar
  // order, along each line before going to the next.
  const auto fillDay = [&](int r, int c) {
    const bool inMonth = day.GetMonth() == m && day.GetYear() == y;
    SetCell(*content, *info, r, c, inMonth ? 4 : 3, day.GetDay(), 1, false);
    day += COleDateTimeSpan(1.0);
  };
  if (across) {
    for (int r = r0; r < rows - (reserved ? 1 : 0); ++r)
      for (int c = c0; c < columns; ++c) fillDay(r, c);
  } else {
    for (int c = c0; c < columns - (reserved ? 1 : 0); ++c)
      for (int r = r0; r < rows; ++r) fillDay(r, c);
  }
  if (reserved && m_nWeekHeaderAlign == 1) fillWeekdays(across ? rows - 1 : columns - 1);

  if (redraw) {
    UpdateMask();
    SetBlendingDirty(true);
    SetShadowDirty(true);
  }
}

// Shares the new frame out evenly, which drops any uneven column or row sizes. A direction whose
// total already matches is left alone, so merely moving the calendar keeps its sizes.
void CDrawMonth::CommitTrackRect() {
  if (CDrawTableObjectInfo* info = GetObjectInfo()) {
    const CRect track = kv::Normalized(m_trackRect);
    const int columns = info->GetColumnCount(), rows = int(info->GetRows().size());
    if (columns > 0 && info->GetTotalWidth() != track.Width()) {
      // No column gets narrower than 10, so in a very small frame the columns together can be
      // wider than the frame.
      const int each = std::max(10, track.Width() / columns), extra = track.Width() % columns;
      for (int c = 0; c < columns; ++c) info->SetColumnWidth(c, each + (c < extra ? 1 : 0));
    }
    if (rows > 0 && info->GetTotalHeight() != track.Height()) {
      const int each = std::max(10, track.Height() / rows), extra = track.Height() % rows;
      for (int r = 0; r < rows; ++r) info->SetRowHeight(r, each + (r < extra ? 1 : 0));
    }
  }
  CDrawObj::CommitTrackRect();
}

// The text is derived from kind and value at each call and is not read from the cell's stored
// text, so a changed heading style or dictionary shows without rebuilding the cells. Content that
// is not a calendar cell gives an empty text.
void CDrawMonth::GetCellText(std::string& text, const CTableCellContent* content) const {
  text.clear();
  const auto* cell = dynamic_cast<const CCalendarCellContent*>(content);
  if (!cell) return;
  const int value = cell->GetValue();
  switch (cell->GetKind()) {
    case 1: {
      std::string name;
      GetMonthName(name);
      if (m_nHeaderMonth == 1) text = name;
      if (m_nHeaderMonth == 2) text = kv::Format("%s - %d", name.c_str(), GetLayoutYear());
      break;
    }
    case 2: {
      if (m_nHeaderWeekDays < 1 || m_nHeaderWeekDays > 4 || value < 0 || value > 6) break;
      // Indexed by the heading style: style 2 on a Monday looks up "Monday_2L", while style 4 uses
      // the bare word. Entry 0 is never reached, as the check above rejects style 0.
      static const char* const kSuffix[5] = {"", "_1L", "_2L", "_3L", ""};
      text = Lookup(std::string(kWeekdayWords[value]) + kSuffix[m_nHeaderWeekDays]);
      break;
    }
    case 3:
      if (m_bShowOutsideDays) text = kv::Format("%d", value);
      break;
    case 4:
      text = kv::Format("%d", value);
      break;
    default:
      break;
  }
}

