// Arbitrary texts, sizes and glyphs in a reading, once for the pane and once through the
// word-processor commands: both rich texts are plain ASCII with balanced braces, whatever
// the text holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "horoscope/ReadingText.h"
#include "horoscope/WordOutput.h"

namespace {

void CheckRichText(const std::string& rtf) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::ReadingDocument pane;
  kv::WordOutput word([] { return std::make_unique<kv::RtfWordDocument>(); });
  kv::ReadingDocument toWord;
  toWord.SetWordOutput(&word);
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      word.enabled = data[i + 1] & 1;
      word.fontName = text.substr(0, 4);
      for (kv::ReadingDocument* document : {&pane, &toWord}) {
        document->SetTextSize(static_cast<int8_t>(data[i + 1]));
        document->WriteParagraph(text);
        document->WriteSignSymbol(data[i + 1] % 14, data[i + 1] & 2);
      }
      if (word.Processor()) word.Processor()->Send(text.substr(0, 10), {text});
      text.clear();
      ++i;
      continue;
    }
    text += static_cast<char>(data[i]);
  }
  std::vector<std::string> rest{text};
  pane.WriteLines(rest);
  CheckRichText(kv::ReadingToRtf(pane, text.substr(0, 8)));
  if (auto* document = dynamic_cast<kv::RtfWordDocument*>(word.Processor())) CheckRichText(document->Rtf());
  return 0;
}
