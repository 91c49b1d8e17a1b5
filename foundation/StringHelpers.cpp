/*
 * Cuts, rewrites and converts texts, mostly by building a new string from a view of the input.
 * ReplaceListItem, SortStringList and EncodeHtmlEntities instead change what the caller passes in,
 * and SplitString appends to the caller's list without clearing it. CStringParser carries a
 * position from one GetNext to the next, so its calls depend on their order. The UTF-8 functions
 * near the end find character boundaries with one shared test for continuation bytes and decode
 * nothing.
 */
#include "foundation/StringHelpers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/GlobalMemory.h"
#include "platform/Text.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string Trimmed(std::string_view text) { return kv::Trim(text, kWhiteSpace); }

// Resolves one kind of separator; `sep` is "/" or "\".
void ResolveParts(std::string& s, char sep) {
  const std::string here{sep, '.', sep};
  const std::string up{sep, '.', '.', sep};
  // Each search starts again at the front, so parts that form through a replacement are found too:
  // "a/././b" becomes "a/./b", then "a/b".
  for (size_t m; (m = s.find(here)) != std::string::npos;) s.replace(m, 3, 1, sep);
  for (size_t m; (m = s.find(up)) != std::string::npos;) {
    // With m at 0 there is nothing to the left, and m - 1 would wrap round and search the whole
    // string. In "a/b/../c" m is 3 and n is 1, which joins "a" and "/c".
    size_t n = m == 0 ? std::string::npos : s.rfind(sep, m - 1);
    // Without a folder before it, everything up to the part goes: "x/../c" gives "/c".
    s = (n == std::string::npos ? std::string() : s.substr(0, n)) + s.substr(m + 3);
  }
}

struct RomanDigit {
  int value;
  const char* text;
};
// Values must descend, with the subtractive pairs in their places between the plain letters,
// because ToRomanNumeral takes the first entry that still fits.
constexpr RomanDigit kRoman[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                 {90, "XC"},  {50, "L"},   {40, "XL"},  {10, "X"},   {9, "IX"},
                                 {5, "V"},    {4, "IV"},   {1, "I"}};

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The code point of a two-byte UTF-8 sequence of U+00A0..U+00FF, or 0.
unsigned LatinSupplement(uint8_t lead, uint8_t trail) {
  if (lead == 0xC2 && trail >= 0xA0 && trail <= 0xBF) return trail;
  // Lead byte 0xC3 covers U+00C0 to U+00FF: "ä" is C3 A4, and A4 + 40 gives E4, which is 228.
  if (lead == 0xC3 && trail >= 0x80 && trail <= 0xBF) return trail + 0x40u;
  return 0;
}

}  // namespace

std::string NormalizePath(std::string_view path) {
  std::string s(path);
  ResolveParts(s, '/');
  ResolveParts(s, '\\');
  return s;
}

std::string ExtractFileExtension(std::string_view path) {
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string ToForwardSlashes(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

void SplitString(std::string_view text, StringList& list, std::string_view separators, bool keepEmpty) {
  if (text.empty()) {
    if (keepEmpty) list.emplace_back();
    return;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t at = rest.find_first_of(separators);
    if (at == std::string_view::npos) break;
    std::string piece = Trimmed(rest.substr(0, at));
    if (!piece.empty() || keepEmpty) list.push_back(std::move(piece));
    rest.remove_prefix(at + 1);
  }
  // Text after the last separator is the final piece. "a,b," leaves nothing here and gives two
  // pieces, while "a,b, " leaves a blank, which trims to an empty third piece under `keepEmpty`.
  if (!rest.empty()) {
    std::string piece = Trimmed(rest);
    if (!piece.empty() || keepEmpty) list.push_back(std::move(piece));
  }
}

bool ReplaceListItem(std::string& listText, std::string_view oldValue, std::string_view newValue,
                     std::string_view separators, bool firstOnly) {
  // An empty list has no items for the loop below to match, so an empty old value stands for the
  // empty list itself and the new value becomes its only item.
  if (listText.empty() && oldValue.empty()) {
    listText = std::string(newValue);
    return true;
  }
  // The items as SplitString cuts them, each with the separator that followed it.
  std::vector<std::pair<std::string, std::string>> items;
  std::string_view rest = listText;
  while (!rest.empty()) {
    size_t at = rest.find_first_of(separators);
    std::string_view piece = rest.substr(0, at);
    std::string sep = at == std::string_view::npos ? std::string() : std::string(1, rest[at]);
    std::string item = Trimmed(piece);
    // Empty items go together with their separator, so the list text is rewritten trimmed and
    // without gaps even when nothing matches.
    if (!item.empty()) items.emplace_back(std::move(item), std::move(sep));
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 1);
  }

  bool result = false;
  bool replaced = false;
  std::string out;
  for (auto& [item, sep] : items) {
    // With `firstOnly`, replacing "a" by "c" in "a;b;c" writes "c;" and "b;", then drops the old
    // "c" as a duplicate; the result is "c;b".
    if (kv::EqualsNoCase(item, oldValue)) {
      result = true;
      if (newValue.empty() || (firstOnly && replaced)) continue;
      out += std::string(newValue) + sep;
      replaced = true;
    } else if (kv::EqualsNoCase(item, newValue)) {
      if (firstOnly && replaced) {
        result = true;  // a duplicate of the new value goes
        continue;
      }
      out += item + sep;
      // A new value already in the list counts as the replacement, so an old value further on is
      // dropped: "c;a" with "a" to "c" gives "c".
      if (firstOnly) replaced = true;
    } else {
      out += item + sep;
    }
  }
  // When the last item was dropped, the separator of the item before it is left over at the end.
  if (!out.empty() && separators.find(out.back()) != std::string_view::npos) out.pop_back();
  listText = std::move(out);
  return result;
}

bool ContainsAnyOf(const StringList& keywords, std::string_view text, bool ignoreCase) {
  std::string haystack = ignoreCase ? kv::ToLower(text) : std::string(text);
  for (const std::string& keyword : keywords) {
    std::string needle = ignoreCase ? kv::ToLower(keyword) : keyword;
    if (haystack.find(needle) != std::string::npos) return true;
  }
  return false;
}

void SortStringList(StringList& list) {
  // Neighbour exchange, each pass one shorter, until a pass swaps nothing; byte order as
  // strcmp has it (std::string compares unsigned bytes the same way).
  for (size_t end = list.size(); end > 1; --end) {
    bool swapped = false;
    // After each pass the greatest remaining text stands at end - 1, which is why the next pass
    // can stop one earlier.
    for (size_t i = 0; i + 1 < end; ++i) {
      if (std::strcmp(list[i].c_str(), list[i + 1].c_str()) > 0) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

int MonthFromName(std::string_view name) {
  for (int i = 0; i < 12; ++i)
    if (name == kMonths[i]) return i + 1;
  return 0;
}

std::string ToRomanNumeral(int number) {
  std::string out;
  for (const RomanDigit& d : kRoman) {
    // 1994 takes "M" (994 left), "CM" (94), "XC" (4) and "IV" (0). Zero and negative numbers never
    // enter the loop.
    while (number >= d.value) {
      out += d.text;
      number -= d.value;
    }
  }
  return out;
}

bool EncodeHtmlEntities(kv::GlobalMemory& block, size_t& length) {
  if (block.IsNull()) return false;
  // A length beyond the block would read foreign memory.
  size_t n = std::min(length, block.Size());
  const uint8_t* data = block.Data();
  std::string out;
  out.reserve(n);
  bool changed = false;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = data[i];
    // A lead byte in the last position has no partner to read and is copied as it is, like every
    // other sequence outside the range.
    if (c > 126 && i + 1 < n) {
      if (unsigned cp = LatinSupplement(c, data[i + 1])) {
        out += "&#" + std::to_string(cp) + ";";
        ++i;
        changed = true;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  if (!changed) return true;
  if (!block.Resize(out.size())) return false;
  // The address is asked for again because `data` was taken before the resize.
  std::memcpy(block.Data(), out.data(), out.size());
  length = out.size();
  return true;
}

CStringParser& CStringParser::GetNext(std::string& token, int maxLength, char delimiter) {
  token.clear();
  if (AtEnd()) return *this;
  size_t start = static_cast<size_t>(position_);
  size_t end = text_.find(delimiter, start);
  if (end == std::string::npos) end = text_.size();
  token = text_.substr(start, end - start);
  if (maxLength >= 0 && token.size() > static_cast<size_t>(maxLength)) token.resize(static_cast<size_t>(maxLength));
  // Without a delimiter this lands past the end, so AtEnd holds. A delimiter at the very end also
  // leaves the position at the end: "a," yields one token. Cutting to `maxLength` does not affect
  // where the walk goes on.
  position_ = static_cast<int32_t>(std::min(end + 1, text_.size() + 1));
  return *this;
}

namespace {
bool IsUtf8Continuation(char byte) { return (uint8_t(byte) & 0xC0) == 0x80; }
}  // namespace

std::string CutUtf8Bytes(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // The byte at `end` is the first one left out; if it continues a character, that character must
  // go whole. "aä" (61 C3 A4) cut to 2 bytes steps back to 1 and gives "a".
  size_t end = maxBytes;
  while (end > 0 && IsUtf8Continuation(text[end])) --end;
  return std::string(text.substr(0, end));
}

std::string FirstUtf8Chars(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t taken = 0; end < text.size() && taken < count; ++taken) {
    ++end;
    while (end < text.size() && IsUtf8Continuation(text[end])) ++end;
  }
  return std::string(text.substr(0, end));
}

size_t CountUtf8Chars(std::string_view text) {
  // Every character has exactly one byte that is not a continuation, so "aä" with its three bytes
  // counts 2.
  return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !IsUtf8Continuation(c); }));
}

std::string FillTextValues(std::string_view text, const std::vector<std::string>& values,
                           const std::function<std::string(const std::string&)>& encode) {
  std::string result;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char following = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && following == '%') {
      result += '%';
      ++i;
    } else if (text[i] == '%' && (following == 's' || following == 'd')) {
      // Only "%s" and "%d" use up a value, and inserted text is not scanned again: "%d%% of %s"
      // with the single value "5" gives "5% of ". A missing value still passes through `encode` as
      // an empty string.
      const std::string value = next < values.size() ? values[next] : std::string();
      result += encode ? encode(value) : value;
      ++next;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}
