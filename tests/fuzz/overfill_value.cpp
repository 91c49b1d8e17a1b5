// Feeds random bytes to the reader of the stored overfill percentages; damaged data must
// give false, never a crash or an allocation without bound.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "output/PrintSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, int> map;
  if (ReadOverfillValue(std::vector<uint8_t>(data, data + size), map)) {
    // What was read writes back to something readable.
    std::map<std::string, int> again;
    if (!ReadOverfillValue(WriteOverfillValue(map), again)) __builtin_trap();
  }
  return 0;
}
