/*
 * Converts between calendar parts and the day-number doubles in which dates are stored, and does
 * date and span arithmetic on them. MakeOleDate builds a value and SplitOleDate takes it apart,
 * both by way of integer day counts from 1 January 1970. The stored form does not rise steadily
 * before the epoch, so ordering and arithmetic first map it to a linear time line, and sums are
 * mapped back. Status goes along with the value: an operand that is not valid never gives a valid
 * result.
 */
#include "platform/OleDateTime.h"

#include <cmath>
#include <ctime>

namespace kv {

namespace {

// 1 January 100 and the end of 31 December 9999 as day numbers.
constexpr double kFirstOleDay = -657434.0;
// The first day past the range, hence the >= in SplitOleDate; 31 December 9999 itself is day
// 2958465.
constexpr double kLastOleDay = 2958466.0;
constexpr int64_t kSecondsPerDay = 86400;

// Days from 1 January 1970 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int month, int day) {
  // The year is counted from March, so that the leap day comes last and one formula fits all
  // months; January and February belong to the year before.
  y -= month <= 2 ? 1 : 0;
  // An era is 400 years or 146097 days; the -399 makes the division round down for negative years
  // too.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: 30 December has month index 9, (153 * 9 + 2) / 5 = 275, plus 29 makes 304.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. -25569 becomes 693899, which is era 4 and day 109511 in it, year
// 299, day 304 from March, month index 9: 30 December 1899.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365; the last term keeps the era's final day,
  // 146096, in year 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// 30 December 1899 counted from 1 January 1970.
const int64_t kOleEpochFromUnix = DaysFromCivil(1899, 12, 30);

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1 to 12 has 0 days.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// `days` is written only on success.
bool MakeOleDate(int year, int month, int day, int hour, int minute, int second, double& days) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const double whole = double(DaysFromCivil(year, month, day) - kOleEpochFromUnix);
  const double time = double(hour * 3600 + minute * 60 + second) / double(kSecondsPerDay);
  // Before the epoch the time is subtracted: 28 December 1899, 18:00 has whole -2 and time 0.75,
  // stored as -2.75.
  days = whole >= 0 ? whole + time : whole - time;
  return true;
}

bool SplitOleDate(double days, DateTimeParts& parts) {
  // The lower limit lies a day below the first day because times there are subtracted: 1 January
  // 100, 18:00 is -657434.75. NaN and infinity must go before the cast to an integer.
  if (!std::isfinite(days) || days < kFirstOleDay - 1.0 || days >= kLastOleDay) return false;
  int64_t whole = static_cast<int64_t>(days);  // toward zero: the time counts forwards from it
  // Rounding absorbs the error of the binary fraction, which truncation would turn into a second
  // too few.
  int64_t seconds = std::llround(std::fabs(days - double(whole)) * double(kSecondsPerDay));
  // 0.999999 of a day is 86399.91 seconds and rounds to 86400, which is midnight of the next day.
  // The day goes up before the epoch as well, since the time counts forwards there.
  if (seconds >= kSecondsPerDay) {
    ++whole;
    seconds -= kSecondsPerDay;
  }
  const int64_t unixDay = whole + kOleEpochFromUnix;
  CivilFromDays(unixDay, parts.year, parts.month, parts.day);
  // Catches what the limits above let through: -657435.0 is in the year 99, and rounding can carry
  // the last day into 10000. `parts` is then already partly filled.
  if (parts.year < 100 || parts.year > 9999) return false;
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  // 1 January 1970 was a Thursday (5).
  parts.dayOfWeek = static_cast<int>(((unixDay + 4) % 7 + 7) % 7) + 1;
  parts.dayOfYear = static_cast<int>(unixDay - DaysFromCivil(parts.year, 1, 1)) + 1;
  return true;
}

}  // namespace kv

// ---- spans

COleDateTimeSpan::COleDateTimeSpan(long days, int hours, int minutes, int seconds)
    : m_span(double(days) + (double(hours) * 3600.0 + double(minutes) * 60.0 + double(seconds)) / 86400.0) {}

// The half second keeps a span computed as 59.9999 minutes from being cut to 59: 119.6 seconds
// give 2 minutes, 90 seconds give 1.
long COleDateTimeSpan::GetTotalMinutes() const {
  const double halfSecond = 0.5 / 86400.0;
  return static_cast<long>((m_span + (m_span < 0 ? -halfSecond : halfSecond)) * 1440.0);
}

long COleDateTimeSpan::GetTotalSeconds() const { return static_cast<long>(std::llround(m_span * 86400.0)); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const {
  COleDateTimeSpan sum(m_span + other.m_span);
  if (m_status != valid || other.m_status != valid) sum.m_status = invalid;
  return sum;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const {
  COleDateTimeSpan difference(m_span - other.m_span);
  if (m_status != valid || other.m_status != valid) difference.m_status = invalid;
  return difference;
}

// Keeps the status, on which subtracting a span from a date relies.
COleDateTimeSpan COleDateTimeSpan::operator-() const {
  COleDateTimeSpan negated(-m_span);
  negated.m_status = m_status;
  return negated;
}

// ---- dates

namespace {

// Days as a linear time line: before the epoch the stored value counts the day
// downwards and its time upwards.
double OleToLinear(double days) {
  if (days >= 0) return days;
  // -1.25 has day -1 and time 0.25, so it becomes -0.75, later than -1.
  const double whole = std::trunc(days);
  return whole + std::fabs(days - whole);
}

// The inverse of OleToLinear: -0.75 has floor -1 and time 0.25 and becomes -1.25. Whole days are
// the same in both forms.
double LinearToOle(double linear) {
  const double whole = std::floor(linear);
  const double time = linear - whole;
  return whole >= 0 || time == 0.0 ? linear : whole - time;
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  double value = 0.0;
  if (!kv::MakeOleDate(year, month, day, hour, minute, second, value)) {
    m_status = invalid;
    return 1;
  }
  m_dt = value;
  m_status = valid;
  return 0;
}

COleDateTime COleDateTime::GetCurrentTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

COleDateTime COleDateTime::FromUniversalTime(int year, int month, int day, int hour, int minute, int second) {
  COleDateTime bad;
  bad.m_status = invalid;
  double check = 0.0;
  // Checked first because timegm would normalise impossible parts, turning 31 April into 1 May.
  if (!kv::MakeOleDate(year, month, day, hour, minute, second, check)) return bad;
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  const std::time_t instant = timegm(&utc);
  std::tm local{};
  if (!localtime_r(&instant, &local)) return bad;
  return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

namespace {

// One part of a valid date; -1 for a date that is not valid.
int OleDatePart(const COleDateTime& date, int kv::DateTimeParts::*part) {
  kv::DateTimeParts parts;
  return date.GetStatus() == COleDateTime::valid && kv::SplitOleDate(date.m_dt, parts) ? parts.*part : -1;
}

bool OleDatesBothValid(const COleDateTime& a, const COleDateTime& b) {
  return a.GetStatus() == COleDateTime::valid && b.GetStatus() == COleDateTime::valid;
}

}  // namespace

int COleDateTime::GetYear() const { return OleDatePart(*this, &kv::DateTimeParts::year); }
int COleDateTime::GetMonth() const { return OleDatePart(*this, &kv::DateTimeParts::month); }
int COleDateTime::GetDay() const { return OleDatePart(*this, &kv::DateTimeParts::day); }
int COleDateTime::GetHour() const { return OleDatePart(*this, &kv::DateTimeParts::hour); }
int COleDateTime::GetMinute() const { return OleDatePart(*this, &kv::DateTimeParts::minute); }
int COleDateTime::GetSecond() const { return OleDatePart(*this, &kv::DateTimeParts::second); }
int COleDateTime::GetDayOfWeek() const { return OleDatePart(*this, &kv::DateTimeParts::dayOfWeek); }
int COleDateTime::GetDayOfYear() const { return OleDatePart(*this, &kv::DateTimeParts::dayOfYear); }

bool COleDateTime::operator==(const COleDateTime& o) const { return OleDatesBothValid(*this, o) && m_dt == o.m_dt; }
// Not the negation of ==: both are false when either date is not valid.
bool COleDateTime::operator!=(const COleDateTime& o) const { return OleDatesBothValid(*this, o) && m_dt != o.m_dt; }
// Compared on the linear line, since -1.75 (18:00) is later than -1.25 (06:00) though the smaller
// number.
bool COleDateTime::operator<(const COleDateTime& o) const {
  return OleDatesBothValid(*this, o) && OleToLinear(m_dt) < OleToLinear(o.m_dt);
}
bool COleDateTime::operator>(const COleDateTime& o) const {
  return OleDatesBothValid(*this, o) && OleToLinear(m_dt) > OleToLinear(o.m_dt);
}
bool COleDateTime::operator<=(const COleDateTime& o) const {
  return OleDatesBothValid(*this, o) && OleToLinear(m_dt) <= OleToLinear(o.m_dt);
}
bool COleDateTime::operator>=(const COleDateTime& o) const {
  return OleDatesBothValid(*this, o) && OleToLinear(m_dt) >= OleToLinear(o.m_dt);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
  COleDateTimeSpan span(OleToLinear(m_dt) - OleToLinear(other.m_dt));
  if (m_status != valid || other.m_status != valid) span.m_status = COleDateTimeSpan::invalid;
  return span;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
  COleDateTime sum(LinearToOle(OleToLinear(m_dt) + span.m_span));
  kv::DateTimeParts p;
  // SplitOleDate serves only as the range test here; the computed value stays in the sum even when
  // it is marked invalid.
  if (m_status != valid || span.m_status != COleDateTimeSpan::valid || !kv::SplitOleDate(sum.m_dt, p))
    sum.m_status = invalid;
  return sum;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + (-span); }

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& span) {
  *this = *this + span;
  return *this;
}
