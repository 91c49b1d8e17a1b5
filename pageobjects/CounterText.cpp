/*
 * Places values in UTF-8 text and carries that text through XML attributes. WriteText chooses the
 * form by content and marks it, and ReadText goes by the mark.
 */
#include "pageobjects/CounterText.h"

#include "foundation/Base64.h"
#include "platform/Text.h"

namespace kv::counters {

std::string InsertAtCharacter(const std::string& text, int pos, const std::string& value) {
  size_t at = 0;
  // Steps over whole characters, so the value never splits one. In "aéb", position 2 moves the
  // byte offset from 0 to 1 to 3, just before "b".
  for (int i = 0; i < pos && at < text.size(); ++i) kv::DecodeUtf8(text, at);
  std::string result = text;
  result.insert(at, value);
  return result;
}

bool NeedsTextEncoding(const std::string& text) {
  return text.find("  ") != std::string::npos || text.find('\n') != std::string::npos;
}

void WriteText(const XmlElement& properties, const std::string& text) {
  if (NeedsTextEncoding(text)) {
    SetAttribute(properties, "encoding", "base64");
    SetAttribute(properties, "text", EncodeBase64Text(text));
  } else {
    SetAttribute(properties, "text", text);
  }
}

void ReadText(const XmlElement& properties, std::string& text) {
  std::string encoding, stored;
  GetAttribute(properties, "encoding", encoding);
  const bool found = GetAttribute(properties, "text", stored);
  if (kv::EqualsNoCase(encoding, "base64"))
    text = found ? DecodeBase64TextToUtf8(stored) : std::string();
  else if (found)
    text = stored;
}

bool TextContainsAnyKeyword(const std::string& text, const StringList& keywords, bool ignoreCase) {
  const std::string searched = ignoreCase ? kv::ToLower(text) : text;
  // An empty keyword is found in every text; an empty list finds nothing.
  for (const std::string& keyword : keywords)
    if (searched.find(ignoreCase ? kv::ToLower(keyword) : keyword) != std::string::npos) return true;
  return false;
}

}  // namespace kv::counters
