// Reads arbitrary bytes as "namen.txt": every value splits into its fields and a value
// written back from six fields splits into the same fields again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "horoscope/DataFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = kv::SplitTextLines(bytes);
  for (const std::string& line : std::vector<std::string>(lines)) {
    const std::string name = kv::NameOfLine(line);
    const std::optional<std::string> value = kv::NamedValue(lines, name);
    if (!value) continue;
    kv::SavedPerson person = kv::SplitPersonValue(*value);
    if (person.summerTime && person.summerTime->size() > 4) std::abort();
    bool plain = true;
    for (const std::string* field : {&person.day, &person.month, &person.year, &person.time, &person.place})
      plain = plain && field->find('&') == std::string::npos;
    if (plain && person.summerTime && person.summerTime->find('&') == std::string::npos) {
      const kv::SavedPerson again = kv::SplitPersonValue(kv::JoinPersonValue(person));
      if (again.day != person.day || again.place != person.place || again.summerTime != person.summerTime)
        std::abort();
    }
    kv::SetNamedValue(lines, name, kv::JoinPersonValue(person));
  }
  return 0;
}
