#pragma once
// What every reading shares: the grammar and meaning tables, the sign of a longitude, the
// sentence patterns, the text-block lookups, and the reading document that the pane shows and
// that is saved as "deutung.rtf".
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// By body index 0 .. 10 (11, 12 empty).
inline constexpr std::array<std::string_view, 13> planetNominative = {
    "der Aszendent", "der Merkur", "die Venus",  "der Mars", "der Jupiter", "der Saturn", "der Uranus",
    "der Neptun",    "der Pluto",  "die Sonne",  "der Mond", "",           ""};
inline constexpr std::array<std::string_view, 13> planetAccusative = {
    "", "den Merkur", "die Venus", "den Mars", "den Jupiter", "den Saturn", "den Uranus",
    "den Neptun", "den Pluto", "die Sonne", "den Mond", "", ""};
// By sign number 1 (Widder) .. 12 (Fische).
inline constexpr std::array<std::string_view, 13> signPhrase = {
    "",           "im Widder",    "im Stier",    "in den Zwillingen", "im Krebs",      "im Löwen",
    "in der Jungfrau", "in der Waage", "im Skorpion", "im Schützen",   "im Steinbock", "im Wassermann",
    "in den Fischen"};
// Meanings of the name numbers 1 .. 22.
inline constexpr std::array<std::string_view, 23> numberMeanings = {
    "",
    "Energie, Macht und Wille",
    "Studien, Erfahrung und Wissen",
    "Gemeinschaft und Kommunikation mit anderen",
    "Arbeit, praktische Tat",
    "Religion, Hilfe für andere, Heilung",
    "Forschungsarbeit, Prüfung und Kritik",
    "Selbstüberwindung, auch Sieg über andere",
    "Gesundheit, Recht und Ordnung",
    "Weisheit, Geisteswissenschaft, Einsicht",
    "Veränderung, Weiterentwicklung, Reform",
    "Gespür, Geistigkeit",
    "Opfer und Verzicht",
    "Abschied und Neubeginn, auch tiefere Einsichten",
    "Disziplin und Vorbildfunktion; Vorreiterrolle",
    "Durch Sachkunde Einfluß und Wirkung",
    "Lernen, Initiation, Schwierigkeiten",
    "Beistand für die Mitmenschen, Idealismus, Wahrheitsliebe",
    "Gefahr, Krankheit, Zufügung von Unrecht",
    "Glück, Harmonie, Fröhlichkeit",
    "Reinkarnation, Wiederbegegnungen",
    "Chancen für Erfolg und Fortschritt",
    "Phantasie, eventuell mediale Fähigkeiten"};

// Sign 1 .. 12 of an ecliptic longitude in degrees (any value; reduced into 0 .. 360 first).
int SignOfLongitude(double longitude);

// "der Mond im 7. Haus:"
std::string PlanetInHousePhrase(int body, int house);
// "die Sonne und der Mond bilden eine Konjunktion"
std::string AspectHeading(int first, int second, int kind);
// `prefix` + first code + ("_" after a one-digit first code) + second code + ".txt".
std::string CodePairFileName(std::string_view prefix, int firstCode, int secondCode);
// "a1_10.txt": the two bodies' file codes, smaller first, "_" after a one-digit first code.
std::string AspectFileName(int first, int second);
// The same for the partner texts: "p9_12.txt" for Pluto with the ascendant.
std::string PartnerFileName(int first, int second);
// Walks the sections of a pair text file for aspect `kind`. A line of at most 2 characters
// (of the stored code page) is a marker: "10" closes the open section, the kind's number
// calls `opened` and opens one, any other changes nothing. Longer lines inside an open
// section go to `text`. With `lastLineOpens` false a marker on the file's last line opens
// nothing.
void ScanSections(const std::vector<std::string>& lines, int kind, bool lastLineOpens,
                  const std::function<void()>& opened, const std::function<void(const std::string&)>& text);
// The lines of 3 or more characters in the section of `kind`: a line equal to the kind's
// number opens it, "10" closes it.
std::vector<std::string> AspectSection(const std::vector<std::string>& lines, int kind);
// The German message for a reading text file that is there but too short or damaged.
std::string DamagedTextMessage(std::string_view file);

// First line of a body's 48-line block in "planeten.txt" (bodies 1 .. 10), -1 otherwise.
int PlanetTextBase(int body);
inline int PlanetSignLine(int body, int signIndex0) { return PlanetTextBase(body) + 2 * signIndex0 + 1; }
inline int PlanetHouseLine(int body, int house) { return PlanetTextBase(body) + 2 * house + 23; }

// "~" is a line break in the text files: each becomes LF, and at most 2048 characters
// (bytes of the stored code page) follow it into the result.
std::string ConvertLineBreaks(std::string_view text);

// One line of the reading pane.
struct ReadingLine {
  std::string text;   // may hold LF for a line break inside the paragraph
  int size = 12;      // points; above 12 a bold centred title
  int glyphSign = 0;  // 1 .. 12: the sign's glyph closes the line
};

class WordOutput;

// The reading pane's contents, written by the readings through the output routines. While
// a word-processor output is set and switched on, the routines write there instead.
class ReadingDocument {
 public:
  void SetWordOutput(WordOutput* word) { word_ = word; }
  void SetTextSize(int points);
  void WriteParagraph(std::string_view text);
  void WriteHeadline(std::string_view text);
  // Converts the line breaks of every line (in the caller's list too) and appends them all.
  void WriteLines(std::vector<std::string>& lines);
  // Appends the glyph of `sign` to the last line when `glyphs` is on.
  void WriteSignSymbol(int sign, bool glyphs);
  void Clear() { lines_.clear(); }
  const std::vector<ReadingLine>& Lines() const { return lines_; }
  int TextSize() const { return size_; }

 private:
  // The word-processor output when it is switched on, connecting it on first use; null when
  // the text goes to the pane.
  WordOutput* ToWord();
  std::vector<ReadingLine> lines_;
  int size_ = 12;
  WordOutput* word_ = nullptr;
};

// The zodiac sign's symbol, U+2648 (Widder) .. U+2653 (Fische), as UTF-8.
std::string ZodiacSymbol(int sign);

// Appends UTF-8 text to rich text: LF as a line break, Windows-1252 characters as \'hh,
// others as \uN? escapes.
void AppendRtfText(std::string& out, std::string_view text);

// The document as rich text in Windows-1252 with `fontName` for the text and "DejaVu Sans"
// for the zodiac symbols.
std::string ReadingToRtf(const ReadingDocument& document, std::string_view fontName);

}  // namespace kv
