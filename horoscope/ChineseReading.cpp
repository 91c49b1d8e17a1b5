/*
 * Turns a birth date, a birth hour and the current date into Chinese signs and writes the reading
 * that belongs to them. The new-year table settles in which Chinese year a date falls, a day count
 * from 1900 gives the place in the sixty-day cycle, and remainders fold both into numbers that
 * start at 1. ComputeChineseSigns has to run before WriteChineseReading, which uses its numbers as
 * indices into the name arrays and as parts of the text file names.
 */
#include "horoscope/ChineseReading.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "horoscope/DataFiles.h"

namespace kv {

namespace {

// Month * 100 + day of each Chinese new year, 1800 .. 2200, by the astronomical rule: the
// second new moon after the start of the month that holds the winter solstice (the third
// when a leap month falls between), days in Chinese time (Beijing mean time before 1929).
// tests/horoscope/chinese_new_year_reference.py computes the same dates.
constexpr std::array<uint16_t, kLastChineseYear - kFirstChineseYear + 1> kNewYearTable = {
    125, 213, 203, 123, 211, 131, 218, 207, 128, 214, 204, 125, 213, 201, 121,
    209, 129, 216, 205, 126, 214, 203, 123, 211, 131, 218, 207, 127, 215, 204,
    125, 213, 202, 220, 209, 129, 217, 205, 126, 214, 203, 123, 210, 130, 218,
    207, 127, 215, 205, 124, 212, 201, 220, 208, 129, 217, 206, 126, 214, 203,
    123, 210, 130, 218, 208, 127, 215, 205, 125, 211, 131, 219, 209, 129, 217,
    206, 126, 213, 202, 122, 210, 130, 218, 208, 128, 215, 204, 124, 212, 131,
    121, 209, 130, 217, 206, 126, 213, 202, 122, 210, 131, 219, 208, 129, 216,
    204, 125, 213, 202, 122, 210, 130, 218, 206, 126, 214, 203, 123, 211, 201,
    220, 208, 128, 216, 205, 124, 213, 202, 123, 210, 130, 217, 206, 126, 214,
    204, 124, 211, 131, 219, 208, 127, 215, 205, 125, 213, 202, 122, 210, 129,
    217, 206, 127, 214, 203, 124, 212, 131, 218, 208, 128, 215, 205, 125, 213,
    202, 121, 209, 130, 217, 206, 127, 215, 203, 123, 211, 131, 218, 207, 128,
    216, 205, 125, 213, 202, 220, 209, 129, 217, 206, 127, 215, 204, 123, 210,
    131, 219, 207, 128, 216, 205, 124, 212, 201, 122, 209, 129, 218, 207, 126,
    214, 203, 123, 210, 131, 219, 208, 128, 216, 205, 125, 212, 201, 122, 210,
    129, 217, 206, 126, 213, 203, 123, 211, 131, 219, 208, 128, 215, 204, 124,
    212, 201, 122, 210, 130, 217, 206, 126, 214, 202, 123, 211, 201, 219, 208,
    128, 215, 204, 124, 212, 202, 121, 209, 129, 217, 205, 126, 214, 203, 123,
    211, 131, 219, 207, 127, 215, 205, 124, 212, 202, 122, 209, 129, 217, 206,
    126, 214, 203, 124, 210, 130, 218, 207, 127, 215, 205, 125, 212, 201, 121,
    209, 129, 217, 207, 128, 215, 204, 124, 212, 131, 219, 208, 129, 216, 206,
    126, 214, 202, 122, 210, 130, 217, 207, 127, 215, 203, 123, 211, 201, 219,
    208, 129, 217, 205, 125, 213, 202, 122, 210, 130, 218, 207, 127, 215, 204,
    123, 211, 201, 220, 208, 129, 216, 205, 125, 212, 202, 123, 210, 130, 218,
    207, 126, 214, 203, 124, 211, 201, 220, 209, 128, 216, 205, 125, 212, 202,
    123, 211, 130, 218, 207, 127, 214, 203, 124, 212, 131, 121, 208, 128, 215,
    205, 125, 213, 202, 122, 210, 130, 217, 206, 127, 215,
};

// The C++ remainder takes the sign of the dividend, so years before 1898 and days before 1900
// would give negative numbers; this brings them into 0 .. divisor - 1. For 1890 the difference -8
// becomes 4, hence sign 5, the Tiger.
int Modulo(long long value, int divisor) {
  const long long r = value % divisor;
  return static_cast<int>(r < 0 ? r + divisor : r);
}

bool Before(const CalendarDay& a, const CalendarDay& b) {
  return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day < b.day;
}

// The Gregorian year in which the Chinese year holding `day` began.
int ChineseYearOf(const CalendarDay& day) {
  CalendarDay start;
  // Before is strict, so new year's day itself belongs to the new year. The table holds 206 for
  // 1970: 5 February 1970 still counts as 1969, 6 February as 1970. Outside the table the calendar
  // year is used unchanged.
  if (ChineseNewYear(day.year, start) && Before(day, start)) return day.year - 1;
  return day.year;
}

long long DaysSince1900(const CalendarDay& day) {
  using namespace std::chrono;
  // The type std::chrono::day is written out in full because the parameter `day` hides its short
  // name.
  const sys_days at{year_month_day(year(day.year), month(static_cast<unsigned>(day.month)),
                                   std::chrono::day(static_cast<unsigned>(day.day)))};
  const sys_days origin{year_month_day(year(1900), month(1), std::chrono::day(1))};
  return (at - origin).count();
}

void WriteChineseTextFile(const std::string& name, ReadingDocument& out) {
  std::vector<std::string> lines;
  if (ReadDataLines(name, lines)) out.WriteLines(lines);
}

// The day's or hour's own text of a sign ("CHT3.TXT", "CHS3.TXT") as the text editor makes
// it, else the sign's text.
void WriteChineseSignText(const char* own, int sign, ReadingDocument& out) {
  std::vector<std::string> lines;
  // The fallback depends on whether the own file can be read, not on whether it holds any lines.
  if (ReadDataLines(own + std::to_string(sign) + ".TXT", lines)) return out.WriteLines(lines);
  WriteChineseTextFile("CHZ" + std::to_string(sign) + ".TXT", out);
}

}  // namespace

bool ChineseNewYear(int year, CalendarDay& day) {
  if (year < kFirstChineseYear || year > kLastChineseYear) return false;
  const int code = kNewYearTable[static_cast<size_t>(year - kFirstChineseYear)];
  // An entry of 131 splits into month 1 and day 31. `day` is written only here, so a false return
  // leaves the caller's value as it was.
  day = {year, code / 100, code % 100};
  return true;
}

ChineseSigns ComputeChineseSigns(const CalendarDay& birth, double time, const CalendarDay& today) {
  ChineseSigns signs;
  // The year 1898 was a Hund year of the element Erde.
  const int birthYear = ChineseYearOf(birth);
  signs.yearSign = Modulo(birthYear - 1898, 12) + 1;
  // Each element lasts two successive years, hence the halving. 1969 gives 64, remainder 4 and (4
  // + 1) / 2 + 1 = 3, Erde. Remainder 9 gives 6, which the next line wraps to Holz: 1984 gets
  // there with 79, and 1985 with remainder 0 is Holz as well.
  signs.yearElement = (Modulo(birthYear - 1898 - 7, 10) + 1) / 2 + 1;
  if (signs.yearElement == 6) signs.yearElement = 1;
  // The extra 2 moves the start of the count from the Hund to the Ratte, so this number must not
  // be used as an index into chineseAnimalNames. 2024 gives 124, remainder 4 and prognosis 5, the
  // Drache, which as a year sign is 7.
  signs.prognosis = Modulo(ChineseYearOf(today) - 1898 - 2, 12) + 1;
  // The sixty-day cycle: 1.1.1900 was the day Holz-Hund, the 11th of the cycle.
  const int cycle = Modulo(DaysSince1900(birth) + 10, 60);
  // 1.1.1900 has cycle 10, so 12 leaves remainder 0 and sign 1, the Hund; the day before has cycle
  // 9 and gets sign 12, the Hahn.
  signs.daySign = Modulo(cycle + 2, 12) + 1;
  // Two successive days share an element: cycles 10 and 11 both give 1, Holz.
  signs.dayElement = (cycle % 10) / 2 + 1;
  // Two hours to each animal, the Ratte from 23 to 1 o'clock.
  int hour = static_cast<int>((time + 1.0) * 0.5 + 3.0);
  while (hour > 12) hour -= 12;
  // 14.30 gives 10.65, cut to 10, the Schaf; 23.00 gives 15, which the loop wraps to 3, the Ratte.
  // Minutes in the decimals do not disturb this, as they stay below .60 and the animal changes
  // only at whole hours. The lower bound takes effect only for times of about -5 and less.
  signs.hourSign = hour < 1 ? 1 : hour;
  return signs;
}

void WriteChineseReading(const ChineseSigns& signs, ReadingDocument& out) {
  // The names are copied into strings so that they can be joined to the literals with +. Index 0,
  // the default of ChineseSigns, gives an empty name; numbers beyond the array are not caught
  // here.
  auto animal = [](int sign) { return std::string(chineseAnimalNames[static_cast<size_t>(sign)]); };
  auto element = [](int number) { return std::string(chineseElementNames[static_cast<size_t>(number)]); };
  WriteChineseTextFile("CHALLG.TXT", out);
  WriteChineseTextFile("CHJAHR.TXT", out);
  out.WriteParagraph("Ihr Jahreszeichen ist " + animal(signs.yearSign));
  WriteChineseTextFile("CHZ" + std::to_string(signs.yearSign) + ".TXT", out);
  // The two numbers count from different animals: a Hund birth read in a Drache year takes
  // "CHZ1-5.TXT".
  WriteChineseTextFile("CHZ" + std::to_string(signs.yearSign) + "-" + std::to_string(signs.prognosis) + ".TXT", out);
  out.WriteParagraph("Das Element Ihres Geburtsjahres ist " + element(signs.yearElement));
  WriteChineseTextFile("CHE" + std::to_string(signs.yearElement) + ".TXT", out);
  WriteChineseTextFile("CHTAG.TXT", out);
  out.WriteParagraph("Ihr Tageszeichen ist " + animal(signs.daySign));
  WriteChineseSignText("CHT", signs.daySign, out);
  out.WriteParagraph("Das Element Ihres Geburtstages ist " + element(signs.dayElement));
  WriteChineseTextFile("CHE" + std::to_string(signs.dayElement) + ".TXT", out);
  WriteChineseTextFile("CHASZ.TXT", out);
  out.WriteParagraph("Ihr Stundenzeichen ist " + animal(signs.hourSign));
  WriteChineseSignText("CHS", signs.hourSign, out);
}

}  // namespace kv
