/*
 * Converts the program's text files between bytes on disk and lists of UTF-8 lines, and takes
 * single lines apart. Place and summer-time lines have fixed columns, so their readers turn the
 * line back into Windows-1252, where one byte is one character. Saved persons are name=value lines
 * whose value is split at "&". SetNamedValue changes only the list in memory; the change reaches
 * the disk when the whole list goes through WriteDataLines.
 */
#include "horoscope/DataFiles.h"

#include "horoscope/BirthData.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Characters `first` .. `first + count - 1` (1-based) of a line, as far as the line reaches.
std::string_view DataColumns(std::string_view line, size_t first, size_t count) {
  // substr throws when it starts beyond the end, so short lines are caught first. A field that the
  // line reaches only in part comes back shortened.
  if (line.size() < first) return {};
  return line.substr(first - 1, count);
}

// A coordinate field of exactly six characters, its 4th character read as the decimal comma.
std::optional<double> CoordinateField(std::string_view line, size_t first) {
  // All six characters must be there, so the longitude at column 22 needs a line of at least 27. A
  // value in the result therefore says only that the line was long enough, not that the field held
  // a number.
  if (line.size() < first + 5) return std::nullopt;
  std::string field(line.substr(first - 1, 6));
  // The field is a copy because the separator is overwritten: "008.30" and "008:30" both become
  // "008,30" before parsing.
  field[3] = ',';
  return static_cast<double>(ParseDecimalComma(Trim(field)));
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view raw) {
  const std::string text = TextFileToUtf8(raw);
  const std::string_view bytes = text;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // CR LF is one line end; without this step the LF would add an empty line after each line.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only text after the last line end makes a further line, so "a", CR LF, "b" gives two lines
  // with or without a final CR LF. Empty lines in between are kept, which keeps the line order of
  // the file intact.
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += Utf8ToCp1252(line);
    bytes += "\r\n";
  }
  return bytes;
}

bool ReadDataLines(std::string_view fileName, std::vector<std::string>& lines) {
  std::string bytes;
  // On failure `lines` keeps its former content; on success it is replaced, not extended.
  if (!ReadWholeFile(DataPathForReading(std::string(fileName)), bytes)) return false;
  lines = SplitTextLines(bytes);
  return true;
}

bool WriteDataLines(std::string_view fileName, const std::vector<std::string>& lines, std::string* error) {
  return WriteFileAtomically(DataPathForWriting(std::string(fileName)), JoinTextLines(lines), error);
}

std::string NameOfLine(std::string_view line) {
  const size_t equals = line.find('=');
  return equals == std::string_view::npos ? std::string() : std::string(line.substr(0, equals));
}

PlaceCoordinates ReadPlaceLine(std::string_view text) {
  // Columns count characters of the code page, not bytes of UTF-8.
  const std::string bytes = Utf8ToCp1252(text);
  const std::string_view line = bytes;
  PlaceCoordinates place;
  place.longitude = CoordinateField(line, 22);
  place.latitude = CoordinateField(line, 29);
  const std::string zone = Trim(DataColumns(line, 36, 3));
  int hours = 0;
  // The number is parsed into a separate variable so that a failed parse cannot disturb the
  // default of 0.
  if (!zone.empty() && ParseWholeNumber(zone, hours)) place.zoneHours = hours;
  return place;
}

std::optional<SummerPeriod> ReadSummerLine(std::string_view text) {
  const std::string bytes = Utf8ToCp1252(text);
  const std::string_view line = bytes;
  // Column 31 ends the last month, the final field that must be present. The hours in column 42
  // may be missing and then count as 0.
  if (line.size() < 31) return std::nullopt;
  int firstDay = 0, firstMonth = 0, lastDay = 0, lastMonth = 0;
  if (!ParseWholeNumber(DataColumns(line, 9, 2), firstDay) || !ParseWholeNumber(DataColumns(line, 12, 2), firstMonth) ||
      !ParseWholeNumber(DataColumns(line, 27, 2), lastDay) || !ParseWholeNumber(DataColumns(line, 30, 2), lastMonth))
    return std::nullopt;
  SummerPeriod period;
  // The year goes back to UTF-8 because MatchingSummerLines compares it as text with a year in
  // that form.
  period.year = Cp1252ToUtf8(DataColumns(line, 1, 4));
  // Month before day makes the numbers sort like the calendar within a year: 28 March is 328, 27
  // October is 1027.
  period.first = firstMonth * 100 + firstDay;
  period.last = lastMonth * 100 + lastDay;
  period.hours = SummerLineHours(line);
  return period;
}

std::vector<std::string> MatchingSummerLines(const std::vector<std::string>& periods, std::string_view yearText,
                                             std::string_view dayText, std::string_view monthText) {
  std::vector<std::string> matches;
  int day = 0, month = 0;
  // Fields of two characters at most: no arithmetic on anything larger.
  if (!ParseWholeNumber(dayText, day) || !ParseWholeNumber(monthText, month) || day < 0 || day > 99 || month < 0 ||
      month > 99)
    return matches;
  const int key = month * 100 + day;
  for (const std::string& line : periods) {
    const std::optional<SummerPeriod> period = ReadSummerLine(line);
    // 15 July has the key 715 and lies within 328 .. 1027. The line itself is returned rather than
    // the parsed period, so that it can be shown or passed on to SummerLineHours.
    if (period && period->year == yearText && period->first <= key && key <= period->last) matches.push_back(line);
  }
  return matches;
}

int SummerLineHours(std::string_view text) {
  const std::string bytes = Utf8ToCp1252(text);
  const std::string_view line = bytes;
  // Column 42 is index 41, and the length is tested before it is read. The field is a single
  // digit, so the result stays within 0 .. 9.
  if (line.size() < 42 || line[41] < '0' || line[41] > '9') return 0;
  return line[41] - '0';
}

// The first four fields each need an "&" behind them. "1&2&1970" gives day 1 and month 2; no "&"
// follows 1970, so year and time stay empty and 1970 ends up as the place.
SavedPerson SplitPersonValue(std::string_view value) {
  SavedPerson person;
  std::string_view rest = value;
  for (std::string* field : {&person.day, &person.month, &person.year, &person.time}) {
    const size_t amp = rest.find('&');
    if (amp == std::string_view::npos) {
      // A field whose "&" is missing stays empty; the rest goes to the place.
      continue;
    }
    *field = std::string(rest.substr(0, amp));
    rest = rest.substr(amp + 1).substr(0, 255);
  }
  const size_t amp = rest.find('&');
  if (amp == std::string_view::npos) {
    person.place = std::string(rest);
  } else {
    person.place = std::string(rest.substr(0, amp));
    // At most four bytes are kept. A final "&" with nothing behind it gives an empty but present
    // value, which JoinPersonValue writes back as "&"; without it the field is absent and nothing
    // is added.
    person.summerTime = std::string(rest.substr(amp + 1, 4));
  }
  return person;
}

// The fields must not contain "&" themselves, since SplitPersonValue cuts at each one it meets.
std::string JoinPersonValue(const SavedPerson& person) {
  std::string value = person.day + "&" + person.month + "&" + person.year + "&" + person.time + "&" + person.place;
  if (person.summerTime) value += "&" + *person.summerTime;
  return value;
}

int FindNamedLine(const std::vector<std::string>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t equals = lines[i].find('=');
    // The whole name part has to match, so "Anna" does not find "Annabel=...". Lines without "="
    // are passed over, and of several equal names the first wins.
    if (equals != std::string::npos && EqualsNoCase(std::string_view(lines[i]).substr(0, equals), name))
      return static_cast<int>(i);
  }
  return -1;
}

// A replaced line keeps its place in the list but takes the spelling of `name` given here. The
// name must not contain "=", or the line would later be found under the shorter part before it.
void SetNamedValue(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + "=" + std::string(value);
  const int index = FindNamedLine(lines, name);
  if (index >= 0)
    lines[static_cast<size_t>(index)] = std::move(line);
  else
    lines.push_back(std::move(line));
}

std::optional<std::string> NamedValue(const std::vector<std::string>& lines, std::string_view name) {
  const int index = FindNamedLine(lines, name);
  if (index < 0) return std::nullopt;
  const std::string& line = lines[static_cast<size_t>(index)];
  // FindNamedLine returns only lines with an "=", so find cannot fail here. Further "=" signs
  // belong to the value, and an empty value is still a value, unlike a missing line.
  return line.substr(line.find('=') + 1);
}

}  // namespace kv
