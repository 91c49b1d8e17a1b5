/*
 * Packs the chart and the typed form texts into one record of fixed byte positions. The twelve
 * degree fields take 48 bytes and the texts with their separators bring it to 106; 22 zero bytes
 * fill it to 128, the first of them ending the place.
 */
#include "horoscope/ChartHandOver.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Text.h"

namespace kv {

namespace {

void AppendPaddedField(std::string& record, std::string_view utf8, size_t length) {
  // Converting comes before cutting: an umlaut is two bytes in UTF-8 but one in Windows-1252, so
  // the length counts stored characters and none is split.
  std::string stored = Utf8ToCp1252(utf8);
  stored.resize(std::min(stored.size(), length));
  stored.append(length - stored.size(), ' ');
  record += stored;
}

}  // namespace

std::string MakeHandOverRecord(const ChartState& state, const HandOverTexts& texts) {
  const std::array<double, 12> degrees = {
      state.natalPositions[9], state.natalPositions[10], state.natalPositions[1], state.natalPositions[2],
      state.natalPositions[3], state.natalPositions[4],  state.natalPositions[5], state.natalPositions[6],
      state.natalPositions[7], state.natalPositions[8],  state.houseCusps[0],     state.houseCusps[9]};
  std::string record;
  for (double value : degrees) {
    // Whole degrees toward zero; a value that is no longitude cannot widen the field.
    const double whole = std::isfinite(value) ? std::trunc(value) : 0.0;
    // The clamp guarantees exactly three digits: 359.97 gives "359", a negative value "000".
    record += Format("%03d", static_cast<int>(std::clamp(whole, 0.0, 999.0)));
    record += '\0';
  }
  AppendPaddedField(record, texts.name, 20);
  record += '\0';
  AppendPaddedField(record, texts.day + "." + texts.month + "." + texts.year, 10);
  record += '\0';
  AppendPaddedField(record, texts.time, 5);
  record += '\0';
  AppendPaddedField(record, texts.place, 20);
  record.append(kHandOverRecordSize - record.size(), '\0');
  return record;
}

}  // namespace kv
