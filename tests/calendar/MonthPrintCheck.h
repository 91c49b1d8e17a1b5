#pragma once
// The check of a printed month calendar against the outside calendars: the weekdays drawn
// in the public-holiday colour are exactly Bavaria's public holidays, and moon pictures sit
// top right in exactly the cells of the main phase days. Used on a canvas the calendar
// printed itself into and on a page of a printed PDF file.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "tests/calendar/CalendarTestSupport.h"

namespace kv::test {

// The shipped holiday files and word lists (German) for Germany, Bavaria and `year`.
struct BavarianCalendar {
  explicit BavarianCalendar(int year) {
    loaded = holidays.LoadAll() && words.LoadDictionaries();
    holidays.SetCurrentCountry(1, false);
    holidays.SetCurrentRegion(2, false);
    holidays.SetCurrentYear(year, true);
    for (const auto& list : words.GetDictionaries())
      if (list->GetName() == "Deutsch") words.SetCurrentDictionary(list.get());
  }
  CHolidayManager holidays;
  CKVDictionaryMgr words;
  bool loaded = false;
};

// Bavaria's public holidays and the days of the moon's main phases of `year` (Berlin time),
// as "YYYY-MM-DD".
struct MonthMarks {
  std::set<std::string> holidays, moons;
};
inline MonthMarks OracleMonthMarks(int year) {
  const auto oracle = OracleDates(year, year, "public moon");
  MonthMarks marks;
  if (oracle.count("public BY")) marks.holidays.insert(oracle.at("public BY").begin(), oracle.at("public BY").end());
  for (const char* key : {"moon 0", "moon 1", "moon 2", "moon 3"})
    if (oracle.count(key))
      for (const std::string& instant : oracle.at(key)) marks.moons.insert(instant.substr(0, 10));
  return marks;
}

// The colour of a printed pixel, (x, y) counted from the printed calendar's top left.
using PrintedPixel = std::function<COLORREF(int x, int y)>;

// Pixels in `area` within `tolerance` (the channels' differences summed) of `colour`, or
// with `any`, all that are not white within it.
inline int CountInk(const PrintedPixel& at, const CRect& area, COLORREF colour, bool any, int tolerance) {
  const auto near = [tolerance](COLORREF a, COLORREF b) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
               std::abs(int(GetBValue(a)) - int(GetBValue(b))) <=
           tolerance;
  };
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += any ? !near(at(x, y), 0xFFFFFF) : near(at(x, y), colour);
  return count;
}

// Checks the day cells of `calendar` (laid out for `month` of `year`) as printed at `f`
// pixels per page unit: numbers of weekdays but Sunday in `holidayColour` exactly on the
// holidays, ink in the top right corner exactly on the moon days. Answers the days checked.
inline int ExpectPrintedMonthMarks(const CDrawMonth& calendar, int year, int month, double f, const PrintedPixel& at,
                                   COLORREF holidayColour, int tolerance, const MonthMarks& marks) {
  const CDrawTableObjectInfo& info = *calendar.GetObjectInfo();
  int y = 0, checkedDays = 0;
  for (int r = 0; r < calendar.GetContent()->GetRowCount(); ++r) {
    int h = 0;
    info.GetRowHeight(r, h);
    h = int(h * f + 0.5);
    int x = 0;
    for (int c = 0; c < calendar.GetContent()->GetColumnCount(); ++c) {
      int w = 0;
      info.GetColumnWidth(c, w);
      w = int(w * f + 0.5);
      const auto* cell = dynamic_cast<const CCalendarCellContent*>(calendar.GetContent()->GetCell(r, c));
      if (cell && cell->GetKind() == 4) {
        ++checkedDays;
        const COleDateTime day = D(year, month, cell->GetValue());
        const std::string iso = IsoDate(day);
        // The day number sits in the middle third of the cell.
        const CRect number(x + w / 4, y + h / 4, x + w * 3 / 4, y + h * 3 / 4);
        if (day.GetDayOfWeek() != 1)
          EXPECT_EQ(CountInk(at, number, holidayColour, false, tolerance) > 10, marks.holidays.count(iso) == 1) << iso;
        const int inset = 2 + 3;
        const CRect corner(x + w - inset - w / 4, y + inset, x + w - inset, y + inset + h / 4 - 4);
        EXPECT_EQ(CountInk(at, corner, 0, true, tolerance) > 10, marks.moons.count(iso) == 1) << iso;
      }
      x += w;
    }
    y += h;
  }
  return checkedDays;
}

}  // namespace kv::test
