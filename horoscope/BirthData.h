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

// Birth years the planet theory covers with its known accuracy.
inline constexpr int kFirstBirthYear = 1800;
inline constexpr int kLastBirthYear = 2199;

// The messages a refused birth text shows (caption "Achtung").
inline constexpr const char* kBirthYearMessage =
    "Rorevuve berechnet Geburtsjahre von 1800 bis 2199. Bitte geben Sie das Jahr vierstellig ein.";
inline constexpr const char* kBirthTimeMessage =
    "Bitte geben Sie die Geburtszeit als Stunden,Minuten ein, zum Beispiel 14,30 (0,00 bis 23,59).";

// True when the day exists in the Gregorian calendar (31.4. and 29.2.1971 do not).
bool IsCalendarDate(long long year, long long month, long long day);

// Birth time in hours.minutes form (14.30) from the time field. Accepted: h, hh, h,mm, hh,mm,
// hmm and hhmm with hours 0 to 23 and two-digit minutes 00 to 59, blanks around allowed.
// False for everything else ("25", "24,30", "14,61", "-1,00", "abc", the empty text).
bool ParseBirthTime(std::string_view text, double& hoursMinutes);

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

// Checks the typed birth data: the year (1800 to 2199), a date on the calendar and the time.
// Returns the empty text when all hold, else the German message that tells what to mend.
std::string CheckBirthTexts(const BirthDataTexts& texts);

// Converts local birth time to universal time once: decimal hours of the typed time minus
// summer-time and zone hours; an instant before midnight or after it moves to the day before
// or after. Returns false (leaving `moment` untouched) when CheckBirthTexts refuses the texts,
// the summer-time hours are still undetermined (ChartState::kSummerTimeUnknown) or the
// corrected time lies more than a year away from the date.
bool ReadBirthMoment(const BirthDataTexts& texts, int zoneHours, int summerTimeHours, BirthMoment& moment);

// The same from numbers: `time` in hours.minutes form. A date not on the calendar is refused.
bool MakeBirthMoment(int year, int month, int day, double time, int zoneHours, int summerTimeHours,
                     BirthMoment& moment);

// Whole number of a field; false when the text is not one (blanks around it are allowed).
bool ParseWholeNumber(std::string_view text, int& value);

}  // namespace kv
