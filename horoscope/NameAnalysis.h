#pragma once
// The name analysis: a letter-value numerology of the person's name and birth date, twelve
// numbers from 1 to 22 with their meanings and texts.
#include <string>
#include <string_view>

#include "horoscope/ReadingText.h"

namespace kv {

// Sum of the letter values of a text; longer letter groups ("SCH", "CH") count before the
// letters they contain. Letters without a value (Q, ß, digits, signs) count nothing.
int NameValue(std::string_view text);
// Sum of the decimal digits (DigitSum(1970) = 17); 0 for negative numbers.
int DigitSum(int n);

struct NameNumbers {
  int nameNumber = 0, lifeGoal = 0, way = 0, thinking = 0, acting = 0, core = 0, will = 0, impression = 0,
      temperament = 0, wishes = 0, goalToday = 0, wayToday = 0;
};

// The twelve numbers, each brought to 22 or less (the meanings and texts end at 22).
NameNumbers ComputeNameNumbers(std::string_view name, int birthDay, int birthMonth, int birthYear, int todayDay,
                               int todayMonth);

// Writes the summary and the texts of the analysis (files "BE.TXT", "BE7.TXT" and so on; a
// missing file is an empty text).
void WriteNameAnalysis(ReadingDocument& out, std::string_view name, const NameNumbers& numbers);

}  // namespace kv
