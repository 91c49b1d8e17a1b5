/*
 * Reduces a name and two dates to small numbers and writes the texts chosen by them. NameValue
 * adds up the values of letters and letter groups, and DigitSum with the two reduce helpers folds
 * the sums towards 22. ComputeNameNumbers derives its results from one another in a fixed order,
 * some of them from values not yet reduced. WriteNameAnalysis then uses the numbers to index the
 * meanings and to build the names of the text files.
 */
#include "horoscope/NameAnalysis.h"

#include <cmath>
#include <vector>

#include "horoscope/ChartState.h"
#include "horoscope/DataFiles.h"
#include "platform/Text.h"

namespace kv {

namespace {

// The characters of a UTF-8 text, each as its own UTF-8 text.
std::vector<std::string> NameCharacters(std::string_view text) {
  std::vector<std::string> characters;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    DecodeUtf8(text, pos);
    // DecodeUtf8 moves `pos` behind the character it reads, so the piece between `start` and `pos`
    // is one whole character, umlauts included.
    characters.emplace_back(text.substr(start, pos - start));
  }
  return characters;
}

// At most `count` characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, size_t count) {
  size_t pos = 0;
  for (size_t n = 0; n < count && pos < text.size(); ++n) DecodeUtf8(text, pos);
  return text.substr(0, pos);
}

// One digit sum is enough up to 598; 599 gives 23, which ReduceOnce leaves standing while
// ReduceFully goes on to 5. Numbers up to 22 pass through both unchanged.
int ReduceOnce(int n) { return n > 22 ? DigitSum(n) : n; }
int ReduceFully(int n) {
  while (n > 22) n = DigitSum(n);
  return n;
}

std::string NameTextFile(const std::string& name) {
  std::vector<std::string> lines;
  if (!ReadDataLines(name, lines)) return {};
  std::string text;
  // The line break goes between lines only, so callers add their own after the text.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

std::string NameSection(const std::string& key, int n) {
  return NameTextFile(key + ".TXT") + "\r\n" + std::to_string(n) + "\r\n" + NameTextFile(key + std::to_string(n) + ".TXT");
}

}  // namespace

int NameValue(std::string_view text) {
  std::string t = ToUpper(text);
  int total = 0;
  for (size_t g = 0; g < letterGroups.size(); ++g) {
    const std::string_view group = letterGroups[g];
    // Each match is cut out of the text, so its letters cannot count again for a later, shorter
    // group; letterGroups must therefore list "SCH" before "CH" and "CH" before "C". The search
    // restarts at the front because the text has shifted. An empty group would match forever.
    for (size_t at = t.find(group); at != std::string::npos; at = t.find(group)) {
      total += letterValues[g];
      const std::string_view after = std::string_view(t).substr(at + group.size());
      // What follows the match is limited to 255 characters, counted as characters so that none is
      // cut in half.
      t = t.substr(0, at) + std::string(FirstCharacters(after, 255));
    }
  }
  return total;
}

int DigitSum(int n) {
  int sum = 0;
  for (; n > 0; n /= 10) sum += n % 10;
  return sum;
}

NameNumbers ComputeNameNumbers(std::string_view name, int birthDay, int birthMonth, int birthYear, int todayDay,
                               int todayMonth) {
  NameNumbers r;
  const int v = NameValue(name);
  r.way = DigitSum(v);
  // A number minus its digit sum is divisible by 9, so the division is exact. A name value of 47
  // gives the way 11 and the goal (47 - 11) / 9 + 1 = 5. The way must still be unreduced here.
  r.lifeGoal = (v - r.way) / 9 + 1;
  r.nameNumber = ReduceFully(v);
  int vowels = 0;
  // The vowels are valued one at a time, so letter groups play no part in this sum. Y counts as a
  // vowel.
  for (const std::string& c : NameCharacters(ToUpper(name)))
    if (c == "A" || c == "Ä" || c == "E" || c == "I" || c == "O" || c == "Ö" || c == "U" || c == "Ü" || c == "Y")
      vowels += NameValue(c);
  r.impression = ReduceOnce(vowels);
  r.wishes = r.nameNumber - r.impression;
  // A difference of 0 or less moves up by 22: name number 5 and impression 9 give -4 and then 18,
  // equal numbers give 22.
  if (r.wishes < 1) r.wishes += 22;
  r.lifeGoal = ReduceFully(r.lifeGoal);
  // The name number is at most 22 here, so the rounded root is at most 5; 11 gives 3.32 and then
  // 3.
  r.will = ReduceFully(static_cast<int>(std::lround(std::sqrt(static_cast<double>(r.nameNumber)))));

  std::vector<std::string> letters;
  // Spaces, hyphens and characters without a value are dropped first, so the middle is sought
  // among the counting letters only.
  for (const std::string& c : NameCharacters(name))
    if (NameValue(c) > 0) letters.push_back(c);
  // A position outside the name gives an empty text, whose NameValue is 0. Names of one or two
  // letters rely on this, and the index is signed so that it may fall below 0.
  const auto at = [&](long index) { return index >= 0 && index < static_cast<long>(letters.size()) ? letters[static_cast<size_t>(index)] : std::string(); };
  const long m = static_cast<long>(letters.size()) / 2;
  if (letters.size() % 2 == 1) {
    // With five letters the third is the core, the fourth the thinking and the second the acting.
    // A single letter serves as core and acting, and the thinking is 0.
    r.core = NameValue(at(m));
    r.thinking = NameValue(at(m + 1));
    r.acting = NameValue(at(m == 0 ? 0 : m - 1));
  } else {
    // The two middle letters are valued as one text, so a pair such as "CH" counts as a group. Six
    // letters take the third and fourth as core, the fifth as thinking and the second as acting.
    r.core = ReduceOnce(NameValue(at(m - 1) + at(m)));
    r.thinking = ReduceFully(NameValue(at(m + 1)));
    r.acting = letters.empty() ? 0 : ReduceFully(NameValue(at(m == 1 ? 0 : m - 2)));
  }
  r.temperament = ReduceOnce(r.thinking + r.acting);
  const int b = DigitSum(birthYear) + DigitSum(birthDay) + DigitSum(birthMonth);
  const int c = DigitSum(birthYear) + DigitSum(todayDay) + DigitSum(todayMonth);
  // Born on 24.12.1970 with name number 11, on a 5 March: 11 + 26 + 25 = 62, so the way today is 8
  // and the goal (62 - 8) / 9 + 1 = 7. The birth year enters both sums; the current year is not
  // used.
  const int j = r.nameNumber + b + c;
  r.wayToday = DigitSum(j);
  r.goalToday = ReduceOnce((j - r.wayToday) / 9 + 1);
  // The meanings and texts end at 22: every number is brought there by its digit sums.
  for (int* n : {&r.nameNumber, &r.lifeGoal, &r.way, &r.thinking, &r.acting, &r.core, &r.will, &r.impression,
                 &r.temperament, &r.wishes, &r.goalToday, &r.wayToday})
    *n = ReduceFully(*n);
  return r;
}

void WriteNameAnalysis(ReadingDocument& out, std::string_view name, const NameNumbers& n) {
  const std::string person(name);
  out.WriteParagraph("");
  out.SetTextSize(14);
  out.WriteParagraph("Deutung des Namens " + person);
  out.SetTextSize(12);
  // Temperament and wishes are left out of this short list and appear only among the detailed
  // sections below.
  const std::pair<const char*, int> summary[] = {
      {"Namenszahl ", n.nameNumber}, {"Lebensziel ", n.lifeGoal}, {"Der Weg dahin ", n.way},
      {"Das Denken ", n.thinking},   {"Das Handeln ", n.acting},  {"Der Wesenskern ", n.core},
      {"Der Wille ", n.will},        {"Ihr Eindruck ", n.impression}, {"Ihr Ziel heute ", n.goalToday},
      {"Ihr Weg heute ", n.wayToday}};
  for (auto [label, number] : summary)
    out.WriteParagraph(label + std::to_string(number) + ": " +
                       std::string(numberMeanings[static_cast<size_t>(number >= 0 && number <= 22 ? number : 0)]));
  out.WriteParagraph("");
  out.WriteParagraph("Ausführlichere Deutung:");
  out.WriteParagraph("Die numerologische Auswertung Ihres Namens (" + person + ") und Ihres \r\nGeburtstages hat Folgendes ergeben:\r\n");
  out.WriteParagraph(NameSection("BE", n.nameNumber) + "\r\n\r\n");
  const std::pair<const char*, int> sections[] = {{"LW", n.lifeGoal},    {"WE", n.way},    {"NA", n.temperament},
                                                  {"DE", n.thinking},    {"HA", n.acting}, {"RU", n.impression},
                                                  {"WK", n.core},        {"WI", n.will},   {"WU", n.wishes}};
  for (auto [key, number] : sections) out.WriteParagraph(NameSection(key, number) + "\r\n\r\n");
  // The numbers of the day have no texts of their own: the goal takes its text from the "BE" files
  // of the name number, the way from the "WE" files.
  out.WriteParagraph("Für den heutigen Tag gilt für Sie besonders die " + std::to_string(n.goalToday) + "\r\n\r\n" +
                     NameTextFile("BE" + std::to_string(n.goalToday) + ".TXT") + "\r\n\r\n");
  out.WriteParagraph(NameTextFile("WE" + std::to_string(n.wayToday) + ".TXT"));
}

}  // namespace kv
