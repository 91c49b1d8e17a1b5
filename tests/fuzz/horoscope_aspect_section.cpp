// Arbitrary bytes as a pair text file (aspect, transit or partner texts): every kind's
// section holds only text lines of the file, the lines of 2 characters or less never reach a
// reading, and a marker on the last line opens nothing when the period readings ask so.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "horoscope/DataFiles.h"
#include "horoscope/ReadingText.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines = kv::SplitTextLines(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int kind = -1; kind <= 11; ++kind) {
    const std::vector<std::string> section = kv::AspectSection(lines, kind);
    if (section.size() > lines.size()) std::abort();
    for (const std::string& line : section) {
      if (kv::Utf8ToCp1252(line).size() < 3) std::abort();
      (void)kv::ConvertLineBreaks(line);
    }
    size_t opened = 0, told = 0;
    kv::ScanSections(lines, kind, false, [&] { ++opened; }, [&](const std::string&) { ++told; });
    // The last line is never text of a section it opens; what it cannot open was never text.
    if (told + opened > lines.size() || told > section.size()) std::abort();
  }
  return 0;
}
