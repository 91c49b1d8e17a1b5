/*
 * Writes transit readings for one day or for a week, month or year, and holds the date helpers
 * they need. Both readings take a transit list, look up each usable entry's text file by natal and
 * transiting body, and let ScanSections() feed the matching section to the document. With extended
 * transits on, the natal body's sign and house texts are added. The daily reading works on a list
 * it is handed; the period reading computes one per day and uses TransitPlaces to tell an aspect
 * again only when its list place changes.
 */
#include "horoscope/TransitReading.h"

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "horoscope/BirthChart.h"
#include "horoscope/BirthData.h"
#include "horoscope/DataFiles.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The length is checked after trimming and before `value` is touched; a wrong character later
// leaves a partial number there, so `value` counts only on true. The callers' limit of four digits
// rules out overflow.
bool ReadDigits(std::string_view text, size_t minDigits, size_t maxDigits, int& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.size() < minDigits || trimmed.size() > maxDigits) return false;
  value = 0;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The lines of a text file; a file that cannot be read has none.
std::vector<std::string> TransitTextLines(const std::string& file) {
  std::vector<std::string> lines;
  if (!ReadDataLines(file, lines)) lines.clear();
  return lines;
}

// What the natal body means in its sign and its house, told after (daily) or within
// (period) a transit's text. False when "planeten.txt" lacks one of the two texts.
bool WriteNatalBlock(const ChartState& state, int body, std::string_view opening, ReadingDocument& out) {
  const double longitude = state.natalPositions[static_cast<size_t>(body)];
  const int signIndex = SignOfLongitude(longitude) - 1;
  const int house = state.bodyHouses[static_cast<size_t>(body)];
  const int signLine = PlanetSignLine(body, signIndex);
  const int houseLine = PlanetHouseLine(body, house);
  const int count = static_cast<int>(state.planetTexts.size());
  // The house line lies behind the sign line (offsets 25 to 47 against 1 to 23), so one upper
  // check covers both. For the Moon in sign index 1 and house 7 the lines are 435 and 469.
  // Checking before the first write means a failure leaves neither half a block nor a changed text
  // size.
  if (house < 1 || house > 12 || signLine < 0 || houseLine >= count) return false;
  const std::string name(planetNominative[static_cast<size_t>(body)]);
  out.SetTextSize(10);
  out.WriteParagraph(std::string(opening) + name + " in Ihrem Geburtsrorevuve hat, heute besonders zum Tragen:\n");
  out.WriteParagraph(state.planetTexts[static_cast<size_t>(signLine)]);
  out.WriteParagraph("Bei Ihrer Geburt stand " + name + " im " + std::to_string(house) + ". Haus");
  out.WriteParagraph(state.planetTexts[static_cast<size_t>(houseLine)]);
  out.WriteParagraph("");
  out.SetTextSize(12);
  return true;
}

void WriteFrameFile(const char* name, ReadingDocument& out) {
  std::vector<std::string> lines;
  if (ReadDataLines(name, lines)) out.WriteLines(lines);
}

std::string TransitPhrase(const char* lead, const TransitAspectEntry& entry) {
  return lead + std::string(planetNominative[static_cast<size_t>(entry.transitBody)]) + " auf " +
         std::string(planetAccusative[static_cast<size_t>(entry.natalBody)]) + " in Ihrem Geburtsrorevuve:\r\n";
}

// Keeps the table lookups in TransitPhrase() and WriteNatalBlock() within named bodies; the
// ascendant, index 0, is refused.
bool ValidEntry(const TransitAspectEntry& entry) {
  return entry.kind >= 1 && entry.kind <= 6 && entry.natalBody >= 1 && entry.natalBody <= 10 &&
         entry.transitBody >= 1 && entry.transitBody <= 10;
}

struct PeriodRule {
  const char* heading;
  const char* opening;
  const char* closing;
  // Bound for the day counter, which starts at 1: the last day told is less than this many days
  // after the start.
  int span;
  // Days between two computed charts.
  int step;
  // Sections allowed per day beyond the first.
  int extraTexts;
};
// Indexed by the value of ReadingPeriod, so the order of the rows must follow that enum.
constexpr std::array<PeriodRule, 3> kPeriodRules = {{
    {"Jahresrorevuve", "prefix3.txt", "postfix3.txt", 365, 2, 0},
    {"Wochenrorevuve", "prefix5.txt", "postfix5.txt", 7, 1, 1},
    {"Monatsrorevuve", "prefix6.txt", "postfix6.txt", 31, 1, 0},
}};

}  // namespace

bool ReadTypedDate(std::string_view text, int todayYear, CalendarDay& day) {
  const size_t first = text.find('.');
  if (first == std::string_view::npos) return false;
  const size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  int d = 0, m = 0, y = 0;
  if (!ReadDigits(text.substr(0, first), 1, 2, d) || !ReadDigits(text.substr(first + 1, second - first - 1), 1, 2, m))
    return false;
  const std::string_view yearText = text.substr(second + 1);
  if (ReadDigits(yearText, 1, 2, y)) {
    // The year of that ending nearest to today.
    y += todayYear - todayYear % 100;
    // The window runs from 50 years before today to 49 after. In 2024, "85" first becomes 2085,
    // beyond 2073, and so 1985. In 2060, "05" becomes 2005, before 2010, and so 2105.
    if (y > todayYear + 49) y -= 100;
    if (y < todayYear - 50) y += 100;
  } else if (!ReadDigits(yearText, 4, 4, y)) {
    return false;
  }
  // `day` is assigned only after this check, so a refused date leaves the caller's value alone.
  if (y < kFirstBirthYear || y > kLastBirthYear || !IsCalendarDate(y, m, d)) return false;
  day = {y, m, d};
  return true;
}

std::string FormatDay(const CalendarDay& day) { return Format("%02d.%02d.%04d", day.day, day.month, day.year); }

// Counting in serial days carries over month ends and leap days: 30.12.2024 plus 2 is 01.01.2025.
// `day` must be a real calendar date.
CalendarDay AddDays(const CalendarDay& day, int days) {
  using namespace std::chrono;
  const sys_days at = sys_days(year_month_day(year(day.year), month(static_cast<unsigned>(day.month)),
                                              std::chrono::day(static_cast<unsigned>(day.day)))) +
                      std::chrono::days(days);
  const year_month_day ymd(at);
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// The codes are not sorted, unlike those of aspect and partner files: the natal body comes first,
// because swapping the roles means a different transit.
std::string TransitFileName(int natalBody, int transitBody) {
  return CodePairFileName("t", PlanetFileCode(natalBody), PlanetFileCode(transitBody));
}

TransitReadingStatus WriteDailyReading(const ChartState& state, std::string_view personName, const CalendarDay& date,
                                       const TransitAspectList& list, ReadingDocument& out) {
  TransitReadingStatus status;
  out.WriteParagraph("");
  out.SetTextSize(14);
  out.WriteParagraph("Tagesrorevuve für " + std::string(personName) + " am " + FormatDay(date) + "\r\n\r\n");
  out.SetTextSize(12);
  WriteFrameFile("prefix2.txt", out);

  const int count = std::min(list.Count(), static_cast<int>(list.entries.size()));
  int written = 0;
  // The limit of five counts entries whose file had lines; skipped entries do not use it up.
  for (int i = 0; i < count && written < 5; ++i) {
    const TransitAspectEntry& entry = list.entries[static_cast<size_t>(i)];
    if (!ValidEntry(entry)) continue;
    const std::vector<std::string> lines = TransitTextLines(TransitFileName(entry.natalBody, entry.transitBody));
    if (lines.empty()) continue;
    ScanSections(
        lines, entry.kind, true, [&] { out.WriteParagraph(TransitPhrase("Heute wirkt ", entry)); },
        [&](const std::string& line) { out.WriteParagraph(line); });
    out.WriteParagraph("");
    if (state.extendedTransits &&
        !WriteNatalBlock(state, entry.natalBody, "Dadurch kommt auch die Bedeutung, die ", out)) {
      // Leaves at once, so the closing frame is not written; the text so far stays in the
      // document.
      return {false, DamagedTextMessage("planeten.txt")};
    }
    ++written;
  }
  out.WriteParagraph("\n\n");
  WriteFrameFile("postfix2.txt", out);
  return status;
}

void WritePeriodOpening(ReadingPeriod period, ReadingDocument& out) {
  const PeriodRule& rule = kPeriodRules[static_cast<size_t>(period)];
  out.WriteParagraph(rule.heading);
  WriteFrameFile(rule.opening, out);
}

std::vector<CalendarDay> PeriodDays(ReadingPeriod period, const CalendarDay& start) {
  const PeriodRule& rule = kPeriodRules[static_cast<size_t>(period)];
  std::vector<CalendarDay> days;
  CalendarDay current = start;
  // The start day itself is not included. A week gives 6 days, start + 1 to start + 6; a year
  // gives 182 days in steps of two, ending at start + 364.
  for (int counter = 1; counter < rule.span; counter += rule.step) {
    current = AddDays(current, rule.step);
    days.push_back(current);
  }
  return days;
}

// Remembers the last aspect met at each list place, across days. A lasting aspect is therefore
// told once, but one that moves to another place counts as new.
bool TransitPlaces::Changed(size_t place, const TransitAspectEntry& entry) {
  const std::array<int, 3> met = {entry.kind, entry.natalBody, entry.transitBody};
  if (place < met_.size() && met_[place] == met) return false;
  if (met_.size() <= place) met_.resize(place + 1, {0, 0, 0});
  met_[place] = met;
  return true;
}

TransitReadingStatus WritePeriodReading(ChartState& state, ReadingPeriod period, const CalendarDay& start,
                                        ReadingDocument& out) {
  TransitReadingStatus status;
  const PeriodRule& rule = kPeriodRules[static_cast<size_t>(period)];
  TransitPlaces places;
  TransitAspectList list;
  for (const CalendarDay& current : PeriodDays(period, start)) {
    // A day that cannot be computed ends the loop without marking the reading incomplete. This
    // test also ends it after a damaged text, since the break further down leaves only the inner
    // loop.
    if (!status.complete || !ComputeDayTransits(state, current.year, current.month, current.day, list)) break;
    bool headed = false;
    int sections = 0;
    const int count = std::min(list.Count(), static_cast<int>(list.entries.size()));
    for (int i = 0; i < count; ++i) {
      const TransitAspectEntry& entry = list.entries[static_cast<size_t>(i)];
      // Changed() must run first: it records refused entries too, so the memory follows what
      // really stood at the place.
      if (!places.Changed(static_cast<size_t>(i), entry) || !ValidEntry(entry)) continue;
      const std::vector<std::string> lines = TransitTextLines(TransitFileName(entry.natalBody, entry.transitBody));
      if (lines.empty()) continue;
      // The date is held back until an entry has a text file, so days with nothing new stay out of
      // the reading.
      if (!headed) {
        out.WriteParagraph("");
        out.WriteParagraph(FormatDay(current) + ":");
        headed = true;
      }
      ScanSections(
          lines, entry.kind, false,
          [&] {
            out.WriteParagraph("");
            out.WriteParagraph(TransitPhrase("Es wirkt ", entry));
            ++sections;
            // Runs between the heading and the section's own text. ScanSections() cannot be
            // stopped from here, so after a failure the flag keeps both callbacks from adding
            // natal blocks or lines.
            if (status.complete && state.extendedTransits &&
                !WriteNatalBlock(state, entry.natalBody, "Dadurch kommt auch die Bedeutung die ", out))
              status = {false, DamagedTextMessage("planeten.txt")};
          },
          [&](const std::string& line) {
            if (status.complete) out.WriteParagraph(line);
          });
      // With `extraTexts` 0 the day ends after its first section, with 1 after the second. Places
      // behind the break are not recorded that day and may still count as changed on the next.
      if (!status.complete || sections > rule.extraTexts) break;
    }
  }
  // Written even when the reading broke off early, unlike in the daily reading.
  WriteFrameFile(rule.closing, out);
  return status;
}

}  // namespace kv
