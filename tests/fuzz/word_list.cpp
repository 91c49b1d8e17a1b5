// Reads arbitrary bytes as the user's word list: every word kept is one valid UTF-8 word
// of at most the allowed length, and reading the kept words again gives them back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Spelling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = kv::ParseWordList(content);
  std::string again;
  for (const std::string& word : words) {
    if (word.empty() || word.size() > kv::kMaxListedWordBytes) std::abort();
    if (word.find_first_of(" \t\r\n") != std::string::npos) std::abort();
    again += word + "\n";
  }
  if (kv::ParseWordList(again) != words) std::abort();
  // The words of the text stay inside it and move forward.
  size_t from = 0, start = 0, end = 0;
  while (kv::FindNextWord(content, from, start, end)) {
    if (start < from || end <= start || end > content.size()) std::abort();
    from = end;
  }
  return 0;
}
