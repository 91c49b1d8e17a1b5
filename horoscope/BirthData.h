#pragma once
// Reading the typed birth data: numbers with the German decimal comma, the birth time in its
// typed forms ("14,30", "1430", "930", "9") and its conversion to universal time.
#include <string>
#include <string_view>

// The value of `text` with "," as the decimal separator ("14,30" -> 14.3); 0 when the text is
// not a number (the empty text included). Blanks around the number are allowed; "." is not a
// separator. Held in single precision like the fields it fills.
float ParseDecimalComma(std::string_view text);

namespace kv {

// Birth time in hours.minutes form from the time field: a text of 3 or more characters
// without a comma counts hundredths ("1430" -> 14.30), and a value still above 24 is taken
// as minutes ("25" -> 0.25). A text that is no number gives 0.
float ParseBirthTime(std::string_view text);

// One instant in universal time, in the form both the planet and the house computation take.
struct BirthMoment {
  int year = 0;
  int month = 0;
  int day = 0;
  double utHours = 0.0;  // decimal hours, 0 <= utHours < 24
};

// The texts of the birth-data fields as typed.
struct BirthDataTexts {
  std::string day;
  std::string month;
  std::string year;
  std::string time;
};

// Converts local birth time to universal time once: decimal hours of the typed time minus
// summer-time and zone hours; an instant before midnight or after it moves to the day before
// or after. Returns false (leaving `moment` untouched) when day, month or year is not a whole
// number, the summer-time hours are still undetermined (ChartState::kSummerTimeUnknown) or
// the corrected time lies more than a year away from the date.
bool ReadBirthMoment(const BirthDataTexts& texts, int zoneHours, int summerTimeHours, BirthMoment& moment);

// The same from numbers: `time` in hours.minutes form.
bool MakeBirthMoment(int year, int month, int day, double time, int zoneHours, int summerTimeHours,
                     BirthMoment& moment);

// Whole number of a field; false when the text is not one (blanks around it are allowed).
bool ParseWholeNumber(std::string_view text, int& value);

}  // namespace kv
