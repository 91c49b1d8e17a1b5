// Feeds arbitrary text to the path, list and character-reference helpers and checks what
// each promises: references replace exactly the table's pairs, lists lose no other
// item, the parser walks to the end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/StringHelpers.h"
#include "platform/GlobalMemory.h"

namespace {

// Decodes the references back; the result must be the input.
std::string DecodeReferences(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "&#") {
      size_t semi = text.find(';', i);
      if (semi != std::string_view::npos && semi - i == 5) {
        int cp = std::atoi(std::string(text.substr(i + 2, 3)).c_str());
        if (cp >= 160 && cp <= 255) {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
          i = semi;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string normalized = NormalizePath(text);
  if (normalized.size() > text.size()) std::abort();

  // References: the input must not contain "&#" itself, or decoding is ambiguous.
  if (text.find("&#") == std::string_view::npos) {
    kv::GlobalMemory block = kv::GlobalMemory::CopyOf(text);
    size_t length = text.size();
    if (size > 0) {
      if (!EncodeHtmlEntities(block, length)) std::abort();
      if (DecodeReferences(block.View().substr(0, length)) != text) std::abort();
    }
  }

  StringList pieces;
  SplitString(text, pieces, ";,", true);
  size_t half = text.size() / 2;
  std::string list(text.substr(0, half));
  std::string oldValue = pieces.empty() ? std::string() : pieces.front();
  StringList before;
  SplitString(list, before, ";", false);
  bool met = ReplaceListItem(list, oldValue, "neu", ";", size % 2 == 1);
  StringList after;
  SplitString(list, after, ";", false);
  if (!met && after.size() != before.size()) std::abort();

  CStringParser parser(text);
  std::string token;
  size_t steps = 0;
  while (!parser.AtEnd()) {
    parser.GetNext(token, static_cast<int>(size % 5) - 1, '|');
    if (++steps > size + 1) std::abort();
  }
  return 0;
}
