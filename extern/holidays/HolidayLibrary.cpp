// A movable-holiday library: the calendar asks it for the first and last day of its
// holiday in a year. Every library is built from this file; KV_HOLIDAY_LIBRARY names the
// rows of the rule table it answers by.
#include <cstring>

namespace {

enum class HolidayRuleKind {
  kEaster,            // Easter Sunday moved by the offset
  kSundayOnOrBefore,  // the Sunday on or before month/day, moved by the offset
  kFixed,             // month/day
};

struct HolidayRule {
  const char* library;
  int firstYear;
  int lastYear;
  HolidayRuleKind kind;
  int month;
  int day;
  int offset;
};

constexpr HolidayRule kHolidayRules[] = {
#include "HolidayRules.inc"
};

// Days from 1 March of year 0 in the Gregorian calendar; only differences are used.
long DayNumber(int year, int month, int day) {
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  return 365L * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day;
}

void DateOfDayNumber(long number, int& year, int& month, int& day) {
  // Walk from an estimate; the range of the rules keeps this short.
  year = static_cast<int>(number / 365.2425);
  while (DayNumber(year + 1, 1, 1) <= number) ++year;
  while (DayNumber(year, 1, 1) > number) --year;
  month = 12;
  while (DayNumber(year, month, 1) > number) --month;
  day = static_cast<int>(number - DayNumber(year, month, 1)) + 1;
}

// Easter Sunday of the Gregorian calendar (the anonymous algorithm of 1876).
void EasterSunday(int year, int& month, int& day) {
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  month = (h + l - 7 * m + 114) / 31;
  day = (h + l - 7 * m + 114) % 31 + 1;
}

const HolidayRule* RuleForYear(int year) {
  for (const HolidayRule& rule : kHolidayRules)
    if (std::strcmp(rule.library, KV_HOLIDAY_LIBRARY) == 0 && year >= rule.firstYear && year <= rule.lastYear)
      return &rule;
  return nullptr;
}

bool HolidayDate(int year, int& month, int& day) {
  const HolidayRule* rule = RuleForYear(year);
  if (!rule) return false;
  long number = 0;
  switch (rule->kind) {
    case HolidayRuleKind::kEaster: {
      int m = 0, d = 0;
      EasterSunday(year, m, d);
      number = DayNumber(year, m, d) + rule->offset;
      break;
    }
    case HolidayRuleKind::kSundayOnOrBefore: {
      const long limit = DayNumber(year, rule->month, rule->day);
      // DayNumber(2000, 1, 2) fell on a Sunday.
      const long sinceSunday = ((limit - DayNumber(2000, 1, 2)) % 7 + 7) % 7;
      number = limit - sinceSunday + rule->offset;
      break;
    }
    case HolidayRuleKind::kFixed:
      number = DayNumber(year, rule->month, rule->day);
      break;
  }
  int y = 0;
  DateOfDayNumber(number, y, month, day);
  return y == year;
}

int AnswerDate(int year, int* value, bool wantMonth) {
  int month = 0, day = 0;
  if (!value || !HolidayDate(year, month, day)) return 0;
  *value = wantMonth ? month : day;
  return 1;
}

}  // namespace

#define KV_HOLIDAY_EXPORT extern "C" __attribute__((visibility("default")))

KV_HOLIDAY_EXPORT int GetKVHolidayDll() { return 1; }
KV_HOLIDAY_EXPORT int GetKVHolidayVersion() { return 1; }
KV_HOLIDAY_EXPORT int GetEveryYear() { return 1; }
// One-day holidays: the end is the start.
KV_HOLIDAY_EXPORT int GetStartMonthForYear(int year, int* value) { return AnswerDate(year, value, true); }
KV_HOLIDAY_EXPORT int GetStartDayForYear(int year, int* value) { return AnswerDate(year, value, false); }
KV_HOLIDAY_EXPORT int GetEndMonthForYear(int year, int* value) { return AnswerDate(year, value, true); }
KV_HOLIDAY_EXPORT int GetEndDayForYear(int year, int* value) { return AnswerDate(year, value, false); }
