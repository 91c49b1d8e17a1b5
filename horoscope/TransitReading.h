#pragma once
// The daily and the period readings: which transits act on the birth chart on one day or,
// day by day, over the coming week, month or year, told from the transit text files.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "horoscope/ChartState.h"
#include "horoscope/ReadingText.h"

namespace kv {

struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDay&) const = default;
};

// A date as typed: day, month and year separated by ".", blanks around allowed ("5.3.2026",
// "05.03.26"). A one- or two-digit year is the one nearest to `todayYear` (at most 50 years
// back, 49 ahead). False for anything that is no day of the calendar in 1800 .. 2199.
bool ReadTypedDate(std::string_view text, int todayYear, CalendarDay& day);
// "05.03.2026".
std::string FormatDay(const CalendarDay& day);
CalendarDay AddDays(const CalendarDay& day, int days);

// "t1_10.txt": the natal body's file code first, "_" after a one-digit code, then the
// transiting body's.
std::string TransitFileName(int natalBody, int transitBody);

struct TransitReadingStatus {
  bool complete = true;  // false: stopped early; `message` tells why
  std::string message;
};

// The daily reading for `date` from the transit aspect list of that day (natalPositions,
// bodyHouses and planetTexts of `state` already set): title, "prefix2.txt", the texts of at
// most five transits whose files have lines, "postfix2.txt". Stops with a message when a
// planet text the extended reading needs is missing; what was written stays.
TransitReadingStatus WriteDailyReading(const ChartState& state, std::string_view personName, const CalendarDay& date,
                                       const TransitAspectList& list, ReadingDocument& out);

// 0 year, 1 week, 2 month.
enum class ReadingPeriod { kYear = 0, kWeek = 1, kMonth = 2 };

// The days a period reading computes: those after `start` up to the period's span, every
// second one for the year.
std::vector<CalendarDay> PeriodDays(ReadingPeriod period, const CalendarDay& start);

// What a period reading last met at each place of the day's transit list: a transit is told
// again only when its place held another one on the day before.
class TransitPlaces {
 public:
  // True when `entry` differs from what `place` held; it is remembered either way.
  bool Changed(size_t place, const TransitAspectEntry& entry);

 private:
  std::vector<std::array<int, 3>> met_;
};

// The period's heading and its opening file.
void WritePeriodOpening(ReadingPeriod period, ReadingDocument& out);
// The days after `start` (every second one for the year) at noon against the birth chart,
// each transit told at its first date in its place of the day's list, then the closing file.
// A day beyond the planet theory's reach or a missing planet text ends the stepping (the
// latter with a message); the closing file is written all the same. Leaves transitPositions
// at the last day computed.
TransitReadingStatus WritePeriodReading(ChartState& state, ReadingPeriod period, const CalendarDay& start,
                                        ReadingDocument& out);

}  // namespace kv
