#pragma once
// The horoscope program's data files: the birthplace list "staedte.dat", the summer-time
// periods "sommer.txt" and the saved persons "namen.txt". Files are Windows-1252 text on
// disk and UTF-8 in memory; a line ends at CR LF, LF or CR and is written back with CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Lines of a file's bytes, converted from Windows-1252.
std::vector<std::string> SplitTextLines(std::string_view bytes);
// The bytes of a file: each line in Windows-1252 followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& lines);

// A data file by its bare name: the user's copy over the installed one, found without
// regard to letter case. False when neither can be read.
bool ReadDataLines(std::string_view fileName, std::vector<std::string>& lines);
// Writes the whole list into the user's data folder; `error` gets a German description.
bool WriteDataLines(std::string_view fileName, const std::vector<std::string>& lines, std::string* error = nullptr);

// The name part of a name–value line: the text before the first "=" (empty without one).
std::string NameOfLine(std::string_view line);

// Columns count characters (an umlaut is one), as in the file.
// Birthplace line: longitude in columns 22-27, latitude in 29-34 (degrees.minutes, the 4th
// character of each field is the separator whatever it is), zone hours in 36-38.
struct PlaceCoordinates {
  std::optional<double> longitude;  // absent when the line is too short for the field
  std::optional<double> latitude;
  int zoneHours = 0;                // blank, missing or unreadable: 0
};
PlaceCoordinates ReadPlaceLine(std::string_view line);

// Summer-time line: year in columns 1-4 (compared as text), first day and month in 9-10 and
// 12-13, last day and month in 27-28 and 30-31, hours in column 42.
struct SummerPeriod {
  std::string year;
  int first = 0;  // month * 100 + day
  int last = 0;
  int hours = 0;
};
std::optional<SummerPeriod> ReadSummerLine(std::string_view line);
// The lines of `periods` whose year equals `yearText` and whose period holds the day (both
// ends included), in file order. Nothing when day or month is no number.
std::vector<std::string> MatchingSummerLines(const std::vector<std::string>& periods, std::string_view yearText,
                                             std::string_view dayText, std::string_view monthText);
// The hours of a chosen line: the digit in column 42, 0 when there is none.
int SummerLineHours(std::string_view line);

// Saved person: "day&month&year&time&place&summer" (the partner form writes five fields).
struct SavedPerson {
  std::string day, month, year, time, place;
  std::optional<std::string> summerTime;  // the sixth field as stored
};
SavedPerson SplitPersonValue(std::string_view value);
std::string JoinPersonValue(const SavedPerson& person);
// Index of the line whose name equals `name` without regard to case, -1 when none.
int FindNamedLine(const std::vector<std::string>& lines, std::string_view name);
// Replaces the line of that name (ignoring case) or appends one.
void SetNamedValue(std::vector<std::string>& lines, std::string_view name, std::string_view value);
// The value of the line of that name, nothing when there is none.
std::optional<std::string> NamedValue(const std::vector<std::string>& lines, std::string_view name);

}  // namespace kv
