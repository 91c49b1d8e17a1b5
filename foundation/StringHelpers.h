#pragma once
// Small helpers for paths, lists of words and texts that most subsystems use. None keeps
// state. Texts are UTF-8; comparisons that ignore case know ASCII and the German
// letters.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {
class GlobalMemory;
}

using StringList = std::vector<std::string>;

// Drops "/./" and "\.\" parts and resolves "/../" and "\..\" parts against the folder
// before them. The two separators are not related: each kind is resolved on its own.
std::string NormalizePath(std::string_view path);
// The text after the last "." anywhere in the path (also in a folder name); empty when
// there is none.
std::string ExtractFileExtension(std::string_view path);
std::string ToForwardSlashes(std::string_view text);

// Appends the pieces of `text` between any of the separator characters, each trimmed of
// white space. Empty pieces only with `keepEmpty`; a separator at the end adds none.
void SplitString(std::string_view text, StringList& list, std::string_view separators, bool keepEmpty);
// Replaces `oldValue` in a separated list by `newValue` (drops it when the new value is
// empty); with `firstOnly` a second occurrence, or a duplicate of the new value, is
// dropped. Items compare without regard to case. True when the old value or a dropped
// duplicate was met.
bool ReplaceListItem(std::string& listText, std::string_view oldValue, std::string_view newValue,
                     std::string_view separators, bool firstOnly);
// True when the text contains one of the keywords; an empty keyword matches every text.
bool ContainsAnyOf(const StringList& keywords, std::string_view text, bool ignoreCase);
// Ascending by bytes, case-sensitive.
void SortStringList(StringList& list);
// "Jan" to "Dec" (exact case) give 1 to 12; anything else 0.
int MonthFromName(std::string_view name);
// "MCMXCIV" for 1994; empty below 1; no upper bound.
std::string ToRomanNumeral(int number);

// The longest start of a UTF-8 text that has at most `maxBytes` bytes and ends on a
// character boundary.
std::string CutUtf8Bytes(std::string_view text, size_t maxBytes);
// The first `count` characters of a UTF-8 text (the whole text when it has fewer).
std::string FirstUtf8Chars(std::string_view text, size_t count);
// The number of characters of a UTF-8 text.
size_t CountUtf8Chars(std::string_view text);

// A text with its "%s" and "%d" replaced in order by `values` (each passed through
// `encode` when given) and "%%" by a percent sign. The values are taken as text, never as
// a format; a placeholder without a value becomes empty, any other "%" stays.
std::string FillTextValues(std::string_view text, const std::vector<std::string>& values,
                           const std::function<std::string(const std::string&)>& encode = {});

// Replaces the UTF-8 sequences of U+00A0 to U+00FF in the first `length` bytes of the
// block by decimal character references ("ä" becomes "&#228;"); the block and the length
// grow accordingly. False for a null block or when the block cannot grow.
bool EncodeHtmlEntities(kv::GlobalMemory& block, size_t& length);

// Walks a text token by token.
class CStringParser {
 public:
  explicit CStringParser(std::string_view text) : text_(text) {}
  virtual ~CStringParser() = default;

  // The characters up to the next delimiter (or the end), cut to `maxLength` characters
  // unless it is -1; the walk goes on after the delimiter.
  CStringParser& GetNext(std::string& token, int maxLength = -1, char delimiter = ',');
  bool AtEnd() const { return position_ < 0 || static_cast<size_t>(position_) >= text_.size(); }

 private:
  int32_t position_ = 0;
  std::string text_;
};
