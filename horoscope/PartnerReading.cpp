/*
 * Writes the opening frame, then walks the chart's aspect list once and sends each usable entry's
 * heading and section both to the document and into its hover text. The hint lists are grown first
 * because the loop stores by index. An entry whose file cannot be read is passed over and not
 * counted.
 */
#include "horoscope/PartnerReading.h"

#include <algorithm>
#include <string>
#include <vector>

#include "horoscope/DataFiles.h"

namespace kv {

int WritePartnerReading(ChartState& state, ReadingDocument& out) {
  out.WriteParagraph("Partnervergleich");
  std::vector<std::string> lines;
  if (ReadDataLines("prefix4.txt", lines)) out.WriteLines(lines);
  if (state.hintTexts.size() < 200) state.hintTexts.resize(200);
  if (state.hintSources.size() < 200) state.hintSources.resize(200);
  int told = 0;
  const int count = std::clamp<int>(state.aspectCount, 0, kChartAspectCapacity);
  for (int i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i);
    // Turns partner kinds into 1 to 6: -11 gives 1, -16 gives 6. An ordinary kind such as 3 gives
    // -13 and is dropped below.
    const int kind = -state.aspectKind[at] - 10;
    const int a = state.aspectFirst[at], b = state.aspectSecond[at];
    if (kind < 1 || kind > 6 || a < 0 || a > 10 || b < 0 || b > 10) continue;
    const std::string file = PartnerFileName(a, b);
    lines.clear();
    if (!ReadDataLines(file, lines)) continue;
    const std::string heading = AspectHeading(a, b, kind);
    out.WriteParagraph(heading);
    std::string hover = heading + "\n";
    ScanSections(lines, kind, true, nullptr, [&](const std::string& line) {
      out.WriteParagraph(line);
      hover += line + "\n";
    });
    state.hintTexts[25 + at] = hover;
    state.hintSources[25 + at] = file;
    out.WriteParagraph("");
    ++told;
  }
  lines.clear();
  if (ReadDataLines("postfix4.txt", lines)) out.WriteLines(lines);
  return told;
}

}  // namespace kv
