// Reads arbitrary bytes as "sommer.txt" and asks for a date taken from the first bytes: a
// matching line is one of the file's lines and its hours a single digit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "horoscope/DataFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string day = std::to_string(data[0] % 40), month = std::to_string(data[1] % 15);
  const std::string year = std::to_string(1900 + data[2]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::vector<std::string> lines = kv::SplitTextLines(bytes);
  for (const std::string& match : kv::MatchingSummerLines(lines, year, day, month)) {
    const int hours = kv::SummerLineHours(match);
    if (hours < 0 || hours > 9) std::abort();
  }
  for (const std::string& line : lines) (void)kv::ReadSummerLine(line);
  return 0;
}
