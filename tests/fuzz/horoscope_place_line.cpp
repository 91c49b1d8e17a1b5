// Reads arbitrary bytes as the birthplace list: every line gives a name and coordinates
// or none, never a crash; a coordinate is always a finite number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "horoscope/DataFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : kv::SplitTextLines(bytes)) {
    (void)kv::NameOfLine(line);
    const kv::PlaceCoordinates place = kv::ReadPlaceLine(line);
    if (place.longitude && !std::isfinite(*place.longitude)) std::abort();
    if (place.latitude && !std::isfinite(*place.latitude)) std::abort();
  }
  return 0;
}
