#pragma once
// Date pickers (class "SysDateTimePick32"): a day in the German short form with a
// drop-down calendar. A change by the user is reported with DTN_DATETIMECHANGE (an
// NMDATETIMECHANGE with the new day); setting the day from code reports nothing.
#include "platform/ui/MonthCalCtrl.h"

#define DATETIMEPICK_CLASS "SysDateTimePick32"

constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
constexpr DWORD GDT_VALID = 0;
constexpr UINT DTN_DATETIMECHANGE = NotifyCode(-759);

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;
  SYSTEMTIME st;
};

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // GDT_VALID and the day shown.
  DWORD GetTime(SYSTEMTIME* day) const { return DWORD(SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(day))); }
  // False for a day that does not exist (the shown day stays).
  BOOL SetTime(const SYSTEMTIME* day) { return BOOL(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(day))); }
};
