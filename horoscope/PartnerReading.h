#pragma once
// The text of the partner comparison: for each aspect between the person's chart and the
// partner's bodies a heading and its section of the partner text file, framed by
// "prefix4.txt" and "postfix4.txt".
#include "horoscope/ChartState.h"
#include "horoscope/ReadingText.h"

namespace kv {

// Writes the comparison of the chart aspect list's partner entries (kinds -11 .. -16) and
// leaves each one's hover text and file at hintTexts/hintSources[25 + i]. A missing text
// file costs that aspect its text, a missing frame file nothing. Returns how many aspects
// were told.
int WritePartnerReading(ChartState& state, ReadingDocument& out);

}  // namespace kv
