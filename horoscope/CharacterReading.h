#pragma once
// The character reading of the birth chart: title, introduction, sun sign, ascendant with
// the chart ruler, Medium Coeli, the aspects, each body in its sign and house, and the
// closing text, with the hover texts it leaves for the chart picture.
#include <string>
#include <string_view>

#include "horoscope/ChartState.h"
#include "horoscope/ReadingText.h"

namespace kv {

struct CharacterReadingResult {
  bool complete = false;  // true: the reading ran to its end and may be saved
  std::string message;    // German, naming the file, when a text file is missing or damaged
};

// Writes the reading of the chart in `state` (positions, houses, body houses and aspects
// already computed) into `document`. Text files are read from the data folders. Stops at the
// first missing or damaged file with a message; what was written stays. A missing aspect
// file costs only that aspect, a missing "postfix1.txt" nothing.
CharacterReadingResult WriteCharacterReading(ChartState& state, std::string_view personName,
                                             ReadingDocument& document, bool glyphs);

}  // namespace kv
