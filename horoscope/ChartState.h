#pragma once
// The chart state every reading of the horoscope program works on: body longitudes for the
// birth moment, a transit date and a partner, the house cusps, the chart aspect list, the
// birthplace with its time corrections, option flags and the readings-done flags.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Ecliptic longitudes in degrees, index = body index:
// 0 Aszendent, 1 Merkur, 2 Venus, 3 Mars, 4 Jupiter, 5 Saturn, 6 Uranus, 7 Neptun, 8 Pluto,
// 9 Sonne, 10 Mond. Slots 11 and 12 are spare.
using LongitudeArray = std::array<double, 13>;

// Index k holds the cusp of house k + 1 (0 ascendant, 9 Medium Coeli).
using HouseCusps = std::array<double, 12>;

inline constexpr int kBodyCount = 11;        // body indices 0 .. 10
inline constexpr int kChartAspectCapacity = 100;

// Aspect kinds: 1 Konjunktion 0°, 2 Opposition 180°, 3 Trigon 120°, 4 Quadrat 90°,
// 5 Sextil 60°, 6 Halbquadrat 45°, 7 Halbsextil 30° (a name only, never found).
// The readings write "ein" followed by the suffix ("bilden ein" + "e Konjunktion").
inline constexpr std::array<std::string_view, 9> aspectNameSuffix = {
    "", "e Konjunktion", "e Opposition", " Trigon", " Quadrat", " Sextil", " Halbquadrat", " Halbsextil", ""};

// Zodiac glyphs of the symbol font, index 0 Widder .. 11 Fische.
inline constexpr std::array<std::string_view, 12> signGlyphs = {"^", "_", "`", "a", "b", "c",
                                                                "d", "e", "f", "g", "h", "i"};

// Letter groups of the name analysis and their numbers, in the order the analysis tries them.
inline constexpr std::array<std::string_view, 35> letterGroups = {
    "SCH", "CH", "SH", "TS", "TZ", "R", "S", "TH", "PH", "A", "Ä", "B", "G", "D", "E", "U", "Ü", "V",
    "W",   "Z",  "H",  "T",  "I",  "J", "Y", "C", "K",  "L", "M", "N", "X", "O", "Ö", "F", "P"};
inline constexpr std::array<int, 35> letterValues = {18, 8,  18, 18, 19, 20, 21, 22, 17, 1,  1,  2,
                                                     3,  4,  5,  6,  6,  6,  6,  7,  8,  9,  10, 10,
                                                     10, 11, 11, 12, 13, 14, 15, 16, 16, 17, 17};

// A hover region of the chart picture in its pixels; both edges included for placing,
// right and bottom outside for the mouse.
struct HintRegion {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const HintRegion&) const = default;
};

// One entry of a transit aspect list.
struct TransitAspectEntry {
  int32_t sortKey = 0;
  int32_t kind = 0;        // 1 .. 6
  int32_t natalBody = 0;   // body index 1 .. 10
  int32_t transitBody = 0; // body index 1 .. 10
};

// Transit aspect list owned by the daily and period readings. The first integer holds four
// times the number of entries, as the readings count integers, not entries.
struct TransitAspectList {
  int32_t intCount = 0;
  std::array<TransitAspectEntry, 100> entries{};
  int Count() const { return intCount / 4; }
};

struct ChartState {
  LongitudeArray natalPositions{};
  LongitudeArray transitPositions{};
  LongitudeArray partnerPositions{};
  HouseCusps houseCusps{};
  // House number 1 .. 12 of each natal body, by body index 1 .. 10 (slot 0 unused).
  std::array<int32_t, kBodyCount> bodyHouses{};

  // Chart aspect list. aspectKind carries the origin: +k within the birth chart, -k against a
  // transit array, -10 - k against partnerPositions.
  int32_t aspectCount = 0;
  std::array<int32_t, kChartAspectCapacity> aspectKind{};
  std::array<int32_t, kChartAspectCapacity> aspectFirst{};
  std::array<int32_t, kChartAspectCapacity> aspectSecond{};

  // Birthplace in degrees.minutes (9.44 = 9°44'), east and north positive.
  double birthLongitude = 9.44;
  double birthLatitude = 52.22;
  int32_t birthTimeZone = 0;
  int32_t birthSummerTime = kSummerTimeUnknown;
  double partnerLongitude = 9.44;
  double partnerLatitude = 9.44;
  int32_t partnerTimeZone = 0;
  int32_t partnerSummerTime = 0;

  // Positions of the twelve option characters: 1 Word export, 2 extended transits,
  // 8 biorhythm over 28 days, 9 zodiac symbols in texts; the others are kept as stored.
  std::string optionFlags = "000000000000";
  std::string textFontName = "Arial";
  bool extendedTransits = false;
  int32_t pictureMode = 0;  // 1 chart picture, 2 biorhythm
  uint8_t dailyHoroscopeShown = 0;
  uint8_t characterReadingDone = 0;
  uint8_t nameAnalysisShown = 0;
  uint8_t transitsInChart = 0;
  uint8_t partnerShown = 0;

  // Filled by the data loader: body phrases by body index ("den Merkur", "der Aszendent"),
  // sign phrases by sign 1 .. 12 ("im Widder"), name meanings by number 1 .. 22.
  std::array<std::string, 13> planetAccusative;
  std::array<std::string, 13> planetNominative;
  std::array<std::string, 13> signPhrases;
  std::array<std::string, 23> nameMeanings;

  std::vector<std::string> placeList;
  std::vector<std::string> planetTexts;
  std::vector<std::string> personList;
  std::vector<std::string> summerTimeList;
  std::vector<std::string> hintTexts;
  std::vector<std::string> hintSources;
  std::vector<std::string> hintSelection;
  // Regions of the chart picture last drawn: 0..9 natal bodies, 10 ascendant mark, 11 MC mark,
  // 12..21 ring bodies, 25.. aspect labels. Never cleared: a drawing overwrites what it draws.
  std::array<HintRegion, 200> hintRegions{};
  int32_t lastHintRegion = 12;
  // Data and text files are opened in the working folder.
  std::string fileNamePrefix;

  static constexpr int32_t kSummerTimeUnknown = -10;

  // An ascendant other than 0 tells that a chart has been computed.
  bool HasChart() const { return houseCusps[0] != 0.0; }
  // The four readings-done flags go together whenever the person's data change.
  void ClearReadingFlags() { dailyHoroscopeShown = characterReadingDone = nameAnalysisShown = transitsInChart = 0; }
};

// The one chart state of the running program.
ChartState& ProgramChartState();

// Number of a body in the names and the order of the interpretation texts:
// 0 -> 12, 1 .. 8 -> b + 1, 9 -> 1; anything else (the Moon's 10 among it) unchanged.
int PlanetFileCode(int body);
