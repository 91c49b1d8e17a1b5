// Arbitrary texts, sizes and glyphs in a reading: the rich text is plain ASCII with balanced
// braces, whatever the text holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "horoscope/ReadingText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::ReadingDocument document;
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      document.SetTextSize(static_cast<int8_t>(data[i + 1]));
      document.WriteParagraph(text);
      document.WriteSignSymbol(data[i + 1] % 14, true);
      text.clear();
      ++i;
      continue;
    }
    text += static_cast<char>(data[i]);
  }
  std::vector<std::string> rest{text};
  document.WriteLines(rest);
  const std::string rtf = kv::ReadingToRtf(document, text.substr(0, 8));
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rtf[i]);
    if (c >= 0x80) std::abort();
    if (c == '\\') {
      ++i;  // an escaped character or the first letter of a control word
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) std::abort();
  }
  if (depth != 0) std::abort();
  return 0;
}
