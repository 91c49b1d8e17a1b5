#pragma once
// The record by which the horoscope program hands the current chart to the maker's picture
// and sound programs: 128 bytes of fixed fields, written as "Vostrel/Vostrel.txt".
#include <string>
#include <string_view>

#include "horoscope/ChartState.h"

namespace kv {

inline constexpr size_t kHandOverRecordSize = 128;

// The fields as typed in the form (UTF-8; stored in Windows-1252).
struct HandOverTexts {
  std::string name, day, month, year, time, place;
};

// Twelve 4-byte fields of three digits and a zero byte (Sonne, Mond, Merkur .. Pluto,
// ascendant, Medium Coeli, whole degrees), then name (20), date "d.m.y" (10), time (5) and
// place (20), each padded with blanks and followed by a zero byte, and zero bytes to 128.
std::string MakeHandOverRecord(const ChartState& state, const HandOverTexts& texts);

}  // namespace kv
