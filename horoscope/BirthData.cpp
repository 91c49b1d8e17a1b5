#include "horoscope/BirthData.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "horoscope/AngleMath.h"
#include "horoscope/ChartState.h"
#include "platform/Text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(long long year, int month) {
  static constexpr int kDays[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month];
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
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return 0.0f;
  return static_cast<float>(value);
}

namespace kv {

float ParseBirthTime(std::string_view text) {
  float t = ParseDecimalComma(text);
  if (text.size() >= 3 && text.find(',') == std::string_view::npos) t = static_cast<float>(t * 0.01);
  if (t > 24) t = static_cast<float>(t * 0.01);
  return t;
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
  if (summerTimeHours == ChartState::kSummerTimeUnknown) return false;
  // Hours.minutes must become decimal hours before whole hours are taken off: 0.30 - 1 is
  // half an hour before midnight, not the -0.70 that would read as -1 h 10 min.
  double hours = DegMinToDecimal(time) - summerTimeHours - zoneHours;
  // A time no field can produce (such as "1e30") is refused rather than stepped through.
  if (!std::isfinite(hours) || std::fabs(hours) > 24.0 * 366) return false;
  long long y = year;
  int m = month, d = day;
  while (hours < 0.0) {
    hours += 24.0;
    if (d > 1) {
      --d;
    } else {
      if (--m < 1) m = 12, --y;
      d = DaysInMonth(y, m);
    }
  }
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

bool ReadBirthMoment(const BirthDataTexts& texts, int zoneHours, int summerTimeHours, BirthMoment& moment) {
  int day = 0, month = 0, year = 0;
  if (!ParseWholeNumber(texts.day, day) || !ParseWholeNumber(texts.month, month) ||
      !ParseWholeNumber(texts.year, year))
    return false;
  return MakeBirthMoment(year, month, day, ParseBirthTime(texts.time), zoneHours, summerTimeHours, moment);
}

}  // namespace kv
