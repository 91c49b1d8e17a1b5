#pragma once
// Month calendars (class "SysMonthCal32"). The user's choice of a day is reported with
// MCN_SELCHANGE and MCN_SELECT (an NMSELCHANGE with the chosen day).
#include <string>

#include "platform/ui/Wnd.h"

#define MONTHCAL_CLASS "SysMonthCal32"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

constexpr UINT MCM_GETCURSEL = 0x1001;
constexpr UINT MCM_SETCURSEL = 0x1002;
constexpr UINT MCM_SETRANGE = 0x1012;
constexpr UINT MCM_GETTODAY = 0x101B;
constexpr UINT GDTR_MIN = 0x0001;
constexpr UINT GDTR_MAX = 0x0002;

struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
};

class CMonthCalCtrl : public CWnd {
  DECLARE_DYNAMIC(CMonthCalCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL GetCurSel(SYSTEMTIME* day) const { return BOOL(SendMessage(MCM_GETCURSEL, 0, LPARAM(day))); }
  BOOL SetCurSel(const SYSTEMTIME* day) { return BOOL(SendMessage(MCM_SETCURSEL, 0, LPARAM(day))); }
  BOOL SetRange(const SYSTEMTIME* first, const SYSTEMTIME* last);
};

namespace kv {
// A day as a German user writes dates ("24.12.2026", always with the full year), whatever
// the locale of the process; empty for a day that does not exist.
std::string FormatUserDate(const SYSTEMTIME& day);
// Reads a date written as FormatUserDate writes it; false when the text names no day.
bool ParseUserDate(const std::string& text, SYSTEMTIME& day);
// Makes `name` ("de_DE") the locale of user-visible formats (tests, a language setting).
void SetUserLocale(const std::string& name);
}  // namespace kv
