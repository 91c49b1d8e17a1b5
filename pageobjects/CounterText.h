#pragma once
// What counters and page numbers share: a value put into the user's text at a character
// position, the text's element form (Base64 where blanks or line breaks would not
// survive an attribute) and the keyword search over the text.
#include <string>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"

namespace kv::counters {

// `value` inserted before character `pos` of the UTF-8 text; a position past the end
// appends, a negative one counts as 0.
std::string InsertAtCharacter(const std::string& text, int pos, const std::string& value);
// Two blanks in a row or a line feed.
bool NeedsTextEncoding(const std::string& text);
// "text", with "encoding" = "base64" when the text needs it.
void WriteText(const XmlElement& properties, const std::string& text);
// "text", decoded when "encoding" says "base64" in any case; a missing plain "text" keeps
// `text` as it is.
void ReadText(const XmlElement& properties, std::string& text);
bool TextContainsAnyKeyword(const std::string& text, const StringList& keywords, bool ignoreCase);

}  // namespace kv::counters
