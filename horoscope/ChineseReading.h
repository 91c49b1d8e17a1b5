#pragma once
// The Chinese horoscope: the animal sign and element of the birth year (with the prognosis
// for the current Chinese year), of the birth day and the animal of the birth hour.
#include <array>
#include <string_view>

#include "horoscope/ReadingText.h"
#include "horoscope/TransitReading.h"

namespace kv {

// By sign number 1 .. 12, as the text files count them.
inline constexpr std::array<std::string_view, 13> chineseAnimalNames = {
    "", "Hund", "Schwein", "Ratte", "Büffel", "Tiger", "Hase", "Drache", "Schlange", "Pferd", "Schaf bzw. Ziege",
    "Affe", "Hahn"};
// By element number 1 .. 5.
inline constexpr std::array<std::string_view, 6> chineseElementNames = {"", "Holz", "Feuer", "Erde", "Metall", "Wasser"};

// First years and last year of the new-year table.
inline constexpr int kFirstChineseYear = 1800;
inline constexpr int kLastChineseYear = 2200;

// The first day of the Chinese year that begins in `year` (kFirstChineseYear ..
// kLastChineseYear); false outside the table.
bool ChineseNewYear(int year, CalendarDay& day);

struct ChineseSigns {
  int yearSign = 0;     // 1 .. 12
  int yearElement = 0;  // 1 .. 5
  int prognosis = 0;    // the current year's animal counted from the Ratte, 1 .. 12
  int daySign = 0;
  int dayElement = 0;
  int hourSign = 0;
};

// Signs of a birth on `birth` at `time` (hours.minutes, 14.30) as seen on `today`. Both
// dates lie in kFirstChineseYear .. kLastChineseYear - 1.
ChineseSigns ComputeChineseSigns(const CalendarDay& birth, double time, const CalendarDay& today);

// The horoscope with the texts of the CH*.TXT files; a missing file is left out. The day and
// hour signs take their own texts (CHT<n>.TXT, CHS<n>.TXT) when there are any, else the
// sign's text CHZ<n>.TXT.
void WriteChineseReading(const ChineseSigns& signs, ReadingDocument& out);

}  // namespace kv
