/*
 * Writes the character reading section by section from text files whose names are built from sign
 * numbers and body pairs, and collects hover texts on the way. A missing or damaged required file
 * ends the run at once with a message and `complete` still false, while a missing aspect or
 * closing file is passed over. Hover texts go into fixed slots: 0 to 9 for the bodies, 10 for the
 * ascendant, 11 emptied, and 25 onward for the aspects. The chart and the planet texts must be in
 * the state beforehand.
 */
#include "horoscope/CharacterReading.h"

#include <algorithm>
#include <vector>

#include "horoscope/DataFiles.h"
#include "platform/Text.h"

namespace kv {

namespace {

// Label i goes before line i of the sun sign's "g" file, so the order here must follow the order
// of lines in those files.
constexpr std::array<std::string_view, 7> kSunFactLabels = {
    "Diese Farben haben für Sie Bedeutung: ", "Diese Orte sind für Ihr Leben wichtig: ",
    "Ihr Glückstag ist: ",                     "Weniger Glück haben Sie am: ",
    "Ihre Glückszahlen sind: ",                "Diese Länder sind für Sie wichtig: ",
    "und diese Städte können etwas für Sie bedeuten: "};

constexpr const char* kRulerSentence = "Besondere Bedeutung in Ihrem Rorevuve hat der Geburtsgebieter. Dies ist bei Ihnen ";

std::string MissingTextMessage(std::string_view file) {
  // The precision argument bounds the name, as a string_view need not end in a zero byte.
  return Format("Die Textdatei \"%.*s\" fehlt oder kann nicht gelesen werden. Die Deutung bricht hier ab.",
                static_cast<int>(file.size()), file.data());
}

bool ParseRulerLine(const std::string& line, int& ruler) {
  const std::string text = Trim(line);
  // Three digits at most keep the sum below 1000, so it cannot overflow; the limit of 12 below
  // keeps the result usable as an index into the planet names.
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 12) return false;
  ruler = value;
  return true;
}

std::string JoinWithCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

CharacterReadingResult WriteCharacterReading(ChartState& state, std::string_view personName,
                                             ReadingDocument& out, bool glyphs) {
  CharacterReadingResult result;
  std::vector<std::string> list;
  // All required files share `list`, and each load replaces its content, so a section must use its
  // lines before the next load. On failure the message is set here and the caller only has to
  // return `result`.
  auto load = [&](const std::string& name) {
    list.clear();
    if (ReadDataLines(name, list)) return true;
    result.message = MissingTextMessage(name);
    return false;
  };
  state.characterReadingDone = 1;

  out.WriteParagraph(" ");
  out.WriteParagraph("");
  out.SetTextSize(24);
  out.WriteParagraph("Ausdeutung des Rorevuves von");
  out.SetTextSize(24);
  out.WriteParagraph(personName);
  out.WriteParagraph("\n\n");
  out.SetTextSize(12);
  if (!load("anfang.txt")) return result;
  out.WriteLines(list);

  // A section title, the sign's headline with its symbol, running text after it.
  auto signSection = [&](const char* title, const char* lead, double longitude) {
    out.SetTextSize(14);
    out.WriteParagraph(title);
    const int sign = SignOfLongitude(longitude);
    out.WriteHeadline(lead + std::string(signPhrase[static_cast<size_t>(sign)]) + " ");
    out.WriteSignSymbol(sign, glyphs);
    out.SetTextSize(12);
    return sign;
  };

  // Sun sign and its facts.
  out.WriteParagraph("");
  // The sign number picks both files of this section: sign 5 reads "s5.txt" for the text and
  // "g5.txt" for the facts.
  int n = signSection("Bedeutung Ihres Sonnenzeichens", "Bei Ihrer Geburt stand die Sonne ", state.natalPositions[9]);
  if (!load("s" + std::to_string(n) + ".txt")) return result;
  out.WriteLines(list);
  const std::string facts = "g" + std::to_string(n) + ".txt";
  if (!load(facts)) return result;
  // Fewer than seven lines would make the label loop read past the end; lines beyond the seventh
  // are ignored.
  if (list.size() < kSunFactLabels.size()) {
    result.message = DamagedTextMessage(facts);
    return result;
  }
  for (size_t i = 0; i < kSunFactLabels.size(); ++i) out.WriteParagraph(std::string(kSunFactLabels[i]) + list[i]);
  out.WriteParagraph("");
  out.WriteParagraph("");

  // Ascendant and chart ruler.
  n = signSection("Bedeutung Ihres Aszendenten (Sonnenaufgang)", "Ihr Aszendent ist ", state.houseCusps[0]);
  const std::string ascendantFile = "a" + std::to_string(n) + ".txt";
  if (!load(ascendantFile)) return result;
  int ruler = 0;
  // The first line of an ascendant file is not text but the body number of the chart ruler. It is
  // needed again in the body loop, where the matching body gets an extra sentence.
  if (list.empty() || !ParseRulerLine(list[0], ruler)) {
    result.message = DamagedTextMessage(ascendantFile);
    return result;
  }
  const std::string rulerSentence = kRulerSentence + std::string(planetNominative[static_cast<size_t>(ruler)]) + ".";
  out.WriteParagraph(rulerSentence);
  // The number line has to go before the rest is joined into the hint and written out.
  list.erase(list.begin());
  // Held in a local until the end, because the hint vector may still be empty here and is enlarged
  // only further down.
  const std::string ascendantHint = "\n" + rulerSentence + "\n" + JoinWithCrLf(list);
  out.WriteLines(list);

  // Medium Coeli.
  out.WriteParagraph("");
  n = signSection("Bedeutung Ihres Meridians (Himmelsmitte)", "Ihr Meridian ist ", state.houseCusps[9]);
  if (!load("m" + std::to_string(n) + ".txt")) return result;
  out.WriteLines(list);
  out.WriteParagraph("");
  out.WriteParagraph("");

  // Every index below exists; sources of entries this run leaves alone keep earlier values.
  state.hintTexts.resize(state.hintTexts.size() + 200);
  // The highest slot written is 25 + 99 = 124, so 200 added entries are enough even when the
  // vectors start empty.
  state.hintSources.resize(state.hintSources.size() + 200);

  const int aspectCount = state.aspectCount < 0 ? 0 : std::min<int>(state.aspectCount, kChartAspectCapacity);
  for (int i = 0; i < aspectCount; ++i) {
    const int k = state.aspectKind[static_cast<size_t>(i)];
    // Only aspects within the birth chart have positive kinds; transit and partner aspects are
    // negative and are skipped. The index i still advances, so slot 25 + i stays tied to entry i
    // of the aspect list.
    if (k <= 0) continue;
    const int a = state.aspectFirst[static_cast<size_t>(i)];
    const int b = state.aspectSecond[static_cast<size_t>(i)];
    const std::string file = AspectFileName(a, b);
    // This text remains as the hint when the aspect has no file; nothing is then written to the
    // document and the reading goes on.
    std::string hint = "keine Deutung vorhanden";
    std::vector<std::string> lines;
    if (ReadDataLines(file, lines)) {
      const std::string heading = AspectHeading(a, b, k);
      out.WriteParagraph(heading);
      hint = heading + "\n";
      for (const std::string& line : AspectSection(lines, k)) {
        out.WriteParagraph(line);
        hint += line;
      }
      out.WriteParagraph("");
    }
    state.hintTexts[static_cast<size_t>(25 + i)] = hint;
    state.hintSources[static_cast<size_t>(25 + i)] = file;
  }
  out.WriteParagraph("");

  // Each body in its sign and its house.
  for (int p = 1; p <= 10; ++p) {
    // s counts signs from 0 for the line lookup, so the phrase and the symbol below add the 1
    // back.
    const int s = SignOfLongitude(state.natalPositions[static_cast<size_t>(p)]) - 1;
    const int h = state.bodyHouses[static_cast<size_t>(p)];
    const int signLine = PlanetSignLine(p, s);
    const int houseLine = PlanetHouseLine(p, h);
    // In a fresh chart a body that no house took still has house 0 and stops the reading here, as
    // does a planetTexts too short for the house line.
    if (h < 1 || h > 12 || houseLine >= static_cast<int>(state.planetTexts.size())) {
      result.message = DamagedTextMessage("planeten.txt");
      return result;
    }
    const std::string name(planetNominative[static_cast<size_t>(p)]);
    const std::string inSign = name + " " + std::string(signPhrase[static_cast<size_t>(s + 1)]);
    out.SetTextSize(14);
    out.WriteHeadline(inSign + ": ");
    std::string hint = inSign + "\n";
    out.WriteSignSymbol(s + 1, glyphs);
    out.SetTextSize(14);
    if (p == ruler)
      out.WriteParagraph("Da " + name + " Ihr Geburtsgebieter ist, sind diese Aussagen für Sie besonders bedeutsam.");
    out.WriteParagraph("");
    out.SetTextSize(12);
    const std::string& signText = state.planetTexts[static_cast<size_t>(signLine)];
    out.WriteParagraph(signText);
    hint += signText + "\n";
    out.WriteParagraph("");
    out.SetTextSize(14);
    const std::string inHouse = PlanetInHousePhrase(p, h);
    out.WriteParagraph(inHouse);
    hint += inHouse + "\n";
    out.WriteParagraph("");
    out.SetTextSize(12);
    const std::string& houseText = state.planetTexts[static_cast<size_t>(houseLine)];
    out.WriteParagraph(houseText);
    hint += houseText;
    state.hintTexts[static_cast<size_t>(p - 1)] = hint;
    state.hintSources[static_cast<size_t>(p - 1)] = "*" + std::to_string(signLine) + "," + std::to_string(houseLine);
    out.WriteParagraph("");
  }

  // Slots 10 and 11 belong to the ascendant and MC marks of the chart picture; the MC mark gets no
  // text.
  state.hintTexts[10] = ascendantHint;
  state.hintTexts[11].clear();
  std::vector<std::string> closing;
  if (ReadDataLines("postfix1.txt", closing)) out.WriteLines(closing);
  out.WriteParagraph("\n\n");
  result.complete = true;
  return result;
}

}  // namespace kv
