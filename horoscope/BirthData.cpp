/*
 * Turns typed day, month, year and time into one instant in universal time. CheckBirthTexts judges
 * the texts and yields the message for the user; ReadBirthMoment runs it first, parses the same
 * texts again and passes the numbers to MakeBirthMoment, which takes off zone and summer-time
 * hours and moves the date along. Out-parameters are written only on success, so a refused input
 * leaves the caller's value as it was.
 */
#include "horoscope/BirthData.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "horoscope/AngleMath.h"
#include "horoscope/ChartState.h"
#include "platform/Text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Century years count only when divisible by 400: 2000 has a 29 February, 1900 has not.
bool IsLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(long long year, int month) {
  static constexpr int kDays[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month];
}

// Only the digits 0-9, at least one.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

}  // namespace

float ParseDecimalComma(std::string_view text) {
  std::string trimmed = kv::Trim(text, " \t\r\n");
  // Accept [sign] digits [, digits] [e [sign] digits] with at least one mantissa digit, and
  // hand it to the C-locale reader with a point.
  size_t i = 0;
  std::string plain;
  if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) plain += trimmed[i++];
  size_t digits = 0;
  while (i < trimmed.size() && IsDigit(trimmed[i])) plain += trimmed[i++], ++digits;
  // The comma becomes the point from_chars expects: "14,30" is rebuilt as "14.30" and read as
  // 14.3. A typed point stops the scan, fails the length test below and gives 0.
  if (i < trimmed.size() && trimmed[i] == ',') {
    plain += '.';
    ++i;
    while (i < trimmed.size() && IsDigit(trimmed[i])) plain += trimmed[i++], ++digits;
  }
  if (digits == 0) return 0.0f;
  if (i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) plain += trimmed[i++];
    size_t exponentDigits = 0;
    while (i < trimmed.size() && IsDigit(trimmed[i])) plain += trimmed[i++], ++exponentDigits;
    if (exponentDigits == 0) return 0.0f;
  }
  if (i != trimmed.size()) return 0.0f;

  const char* first = plain.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0.0;
  auto [end, ec] = std::from_chars(first, plain.data() + plain.size(), value);
  if (ec != std::errc() || end != plain.data() + plain.size()) return 0.0f;
  // The negated <= would reject NaN as well; a double such as 1e39 is beyond float and gives 0
  // instead of an undefined conversion.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return 0.0f;
  return static_cast<float>(value);
}

namespace kv {

bool IsCalendarDate(long long year, long long month, long long day) {
  // The month is tested before the cast, so a value too large for int cannot wrap into a plausible
  // month.
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(year, static_cast<int>(month));
}

bool ParseBirthTime(std::string_view text, double& hoursMinutes) {
  const std::string trimmed = Trim(text);
  std::string_view hours = trimmed, minutes;
  const size_t comma = trimmed.find(',');
  if (comma != std::string::npos) {
    hours = std::string_view(trimmed).substr(0, comma);
    minutes = std::string_view(trimmed).substr(comma + 1);
    // After a comma two minute digits are required, so "9,5" is refused rather than guessed at.
    // Minutes are therefore either two characters or, for a text under three characters without a
    // comma, empty.
    if (minutes.size() != 2) return false;
  } else if (trimmed.size() >= 3) {
    // "930" splits into 9 and 30, "1430" into 14 and 30; "12345" leaves three hour digits and is
    // refused below.
    hours = std::string_view(trimmed).substr(0, trimmed.size() - 2);
    minutes = std::string_view(trimmed).substr(trimmed.size() - 2);
  }
  if (hours.empty() || hours.size() > 2 || !AllDigits(hours)) return false;
  if (!minutes.empty() && !AllDigits(minutes)) return false;
  const int h = (hours.size() == 2 ? (hours[0] - '0') * 10 : 0) + (hours.back() - '0');
  const int m = minutes.empty() ? 0 : (minutes[0] - '0') * 10 + (minutes[1] - '0');
  if (h > 23 || m > 59) return false;
  hoursMinutes = h + m / 100.0;
  return true;
}

bool ParseWholeNumber(std::string_view text, int& value) {
  std::string trimmed = Trim(text, " \t\r\n");
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  int parsed = 0;
  auto [end, ec] = std::from_chars(first, last, parsed);
  if (ec != std::errc() || end != last) return false;
  value = parsed;
  return true;
}

bool MakeBirthMoment(int year, int month, int day, double time, int zoneHours, int summerTimeHours,
                     BirthMoment& moment) {
  // The mark for unknown is -10 and would otherwise shift the time by ten hours.
  if (summerTimeHours == ChartState::kSummerTimeUnknown) return false;
  if (!IsCalendarDate(year, month, day)) return false;
  // Hours.minutes must become decimal hours before whole hours are taken off: 0.30 - 1 is
  // half an hour before midnight, not the -0.70 that would read as -1 h 10 min.
  double hours = DegMinToDecimal(time) - summerTimeHours - zoneHours;
  // A time no field can produce (such as "1e30") is refused rather than stepped through.
  if (!std::isfinite(hours) || std::fabs(hours) > 24.0 * 366) return false;
  long long y = year;
  int m = month, d = day;
  // Example: 0.30 on 1 January 2000 in zone 1 gives -0.5, which becomes 23.5 on 31 December 1999.
  // The month must wrap before DaysInMonth is asked for the new day.
  while (hours < 0.0) {
    hours += 24.0;
    if (d > 1) {
      --d;
    } else {
      if (--m < 1) m = 12, --y;
      d = DaysInMonth(y, m);
    }
  }
  // This loop has to follow the one above: a tiny negative value plus 24 can round to exactly
  // 24.0, which is carried here to 0.0 of the next day, keeping utHours below 24.
  while (hours >= 24.0) {
    hours -= 24.0;
    if (d < DaysInMonth(y, m)) {
      ++d;
    } else {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  if (y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max()) return false;
  moment = BirthMoment{static_cast<int>(y), m, d, hours};
  return true;
}

std::string CheckBirthTexts(const BirthDataTexts& texts) {
  int day = 0, month = 0, year = 0;
  if (!ParseWholeNumber(texts.year, year) || year < kFirstBirthYear || year > kLastBirthYear) return kBirthYearMessage;
  const bool dayRead = ParseWholeNumber(texts.day, day);
  const bool monthRead = ParseWholeNumber(texts.month, month);
  if (!dayRead || !monthRead || !IsCalendarDate(year, month, day))
    return "Den " + Trim(texts.day) + "." + Trim(texts.month) + "." + Trim(texts.year) +
           " gibt es nicht. Bitte prüfen Sie Tag, Monat und Jahr.";
  double time = 0.0;
  if (!ParseBirthTime(texts.time, time)) return kBirthTimeMessage;
  return {};
}

bool ReadBirthMoment(const BirthDataTexts& texts, int zoneHours, int summerTimeHours, BirthMoment& moment) {
  // The check has accepted these same texts, so the parse results below need no test. The limits
  // 1800 to 2199 hold for the typed local year; the shift to universal time can still lead to 31
  // December 1799.
  if (!CheckBirthTexts(texts).empty()) return false;
  int day = 0, month = 0, year = 0;
  double time = 0.0;
  ParseWholeNumber(texts.day, day);
  ParseWholeNumber(texts.month, month);
  ParseWholeNumber(texts.year, year);
  ParseBirthTime(texts.time, time);
  return MakeBirthMoment(year, month, day, time, zoneHours, summerTimeHours, moment);
}

}  // namespace kv
