// Feeds random bytes to the reader of the design papers' product lines: the first line is
// the url looked for, the rest the product file. Fields must come from the matching
// lines only, never from beyond a line's end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "albums/DesignPaperInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t split = text.find('\n');
  const std::string url = text.substr(0, split);
  const std::string lines = split == std::string::npos ? std::string() : text.substr(split + 1);
  kv::albums::DesignPaperInfo info;
  kv::albums::ReadDesignPaperLines(lines, url, info);
  for (const std::string& field : info.fields)
    if (field.find('\n') != std::string::npos) __builtin_trap();
  if (info.found && (info.extension.find('\n') != std::string::npos || info.folder.find(';') != std::string::npos))
    __builtin_trap();
  return 0;
}
