#pragma once
// Calendar dates and spans as the program stores them: a date is the number of days
// since 30 December 1899, 00:00 (the fraction is the time of day) with a status; a span
// is a number of days, also with a status. Days before the epoch count downwards while
// their time of day still counts forwards (-1.25 is 29 December 1899, 06:00).
// Dates run from 1 January 100 to 31 December 9999 in the Gregorian calendar.
#include <cstdint>

class COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTimeSpan() = default;
  explicit COleDateTimeSpan(double days) : m_span(days) {}
  COleDateTimeSpan(long days, int hours, int minutes, int seconds);

  DateTimeSpanStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeSpanStatus status) { m_status = status; }

  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24.0; }
  // Whole minutes, rounded half a second away from zero and then truncated.
  long GetTotalMinutes() const;
  // Whole seconds, rounded to the nearest second.
  long GetTotalSeconds() const;

  COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
  COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
  COleDateTimeSpan operator-() const;

  double m_span = 0.0;
  DateTimeSpanStatus m_status = valid;
};

class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  // The epoch, valid.
  COleDateTime() = default;
  explicit COleDateTime(double days) : m_dt(days) {}
  // Invalid when the parts do not name an existing moment.
  COleDateTime(int year, int month, int day, int hour, int minute, int second);

  static COleDateTime GetCurrentTime();
  // The moment given in universal time, as the local time of the system's time zone
  // (TZ); invalid when the parts do not name a moment.
  static COleDateTime FromUniversalTime(int year, int month, int day, int hour, int minute, int second);

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  bool IsValid() const { return m_status == valid; }

  // Both return 0 on success and 1 (status invalid, value unchanged) for parts that
  // name no moment.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

  // The parts of a valid date; -1 for a date that is not valid.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  // 1 Sunday ... 7 Saturday.
  int GetDayOfWeek() const;
  // 1 for 1 January.
  int GetDayOfYear() const;

  // Every comparison involving a date that is not valid is false.
  bool operator==(const COleDateTime& other) const;
  bool operator!=(const COleDateTime& other) const;
  bool operator<(const COleDateTime& other) const;
  bool operator>(const COleDateTime& other) const;
  bool operator<=(const COleDateTime& other) const;
  bool operator>=(const COleDateTime& other) const;

  COleDateTimeSpan operator-(const COleDateTime& other) const;
  COleDateTime operator+(const COleDateTimeSpan& span) const;
  COleDateTime operator-(const COleDateTimeSpan& span) const;
  COleDateTime& operator+=(const COleDateTimeSpan& span);

  double m_dt = 0.0;
  DateTimeStatus m_status = valid;
};

namespace kv {

// The broken-down parts of a date; false when the value lies outside the date range.
struct DateTimeParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int dayOfWeek = 0;  // 1 Sunday ... 7 Saturday
  int dayOfYear = 0;  // 1 for 1 January
};
bool SplitOleDate(double days, DateTimeParts& parts);
// The value of the parts; false when they name no moment of the date range.
bool MakeOleDate(int year, int month, int day, int hour, int minute, int second, double& days);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace kv
