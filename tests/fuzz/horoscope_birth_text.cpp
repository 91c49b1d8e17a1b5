// Arbitrary texts in the four birth-data fields (split at NUL bytes): a text the check
// accepts gives a moment on the calendar within the theory's years, and the chart of any
// accepted moment is computed without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "horoscope/BirthChart.h"
#include "horoscope/BirthData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fields[4];
  size_t field = 0;
  for (size_t i = 0; i < size && field < 4; ++i) {
    if (data[i] == 0) {
      ++field;
      continue;
    }
    fields[field] += static_cast<char>(data[i]);
  }
  const kv::BirthDataTexts texts{fields[0], fields[1], fields[2], fields[3]};
  const bool accepted = kv::CheckBirthTexts(texts).empty();
  (void)ParseDecimalComma(fields[3]);
  double time = 0.0;
  if (kv::ParseBirthTime(fields[3], time) && !(time >= 0.0 && time < 24.0)) std::abort();
  kv::BirthMoment moment;
  const int zone = size ? static_cast<int8_t>(data[0]) % 13 : 0;
  if (kv::ReadBirthMoment(texts, zone, 1, moment) != accepted) std::abort();
  if (!accepted) return 0;
  if (!kv::IsCalendarDate(moment.year, moment.month, moment.day) || moment.utHours < 0.0 || moment.utHours >= 24.0)
    std::abort();
  ChartState state;
  (void)kv::ComputeBirthChart(state, moment);
  return 0;
}
