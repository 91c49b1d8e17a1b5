// Arbitrary names and dates: the name value never falls below 0 and all twelve numbers of the
// analysis stay within the meaning table.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "horoscope/NameAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::string name(reinterpret_cast<const char*>(data) + 4, size - 4);
  if (kv::NameValue(name) < 0) std::abort();
  const kv::NameNumbers n = kv::ComputeNameNumbers(name, data[0] % 32, data[1] % 13, 1800 + data[2] * 2, data[3] % 32, 1 + data[3] % 12);
  for (int v : {n.nameNumber, n.lifeGoal, n.way, n.thinking, n.acting, n.core, n.will, n.impression, n.temperament,
                n.wishes, n.goalToday, n.wayToday})
    if (v < 0 || v > 22) std::abort();
  return 0;
}
