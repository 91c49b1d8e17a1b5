#include "foundation/XmlScreen.h"

#include <algorithm>

#include "platform/Text.h"

namespace kv::xml {

namespace {

// Whether the file starts in a form whose markup characters are ASCII bytes; the
// parser would read UTF-16, UTF-32 and EBCDIC forms by other rules (the program never
// wrote them, and the loader does not read them).
bool IsByteOrientedXml(std::string_view bytes) {
  auto b = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0xFF && b(1) == 0xFE)) return false;
  if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94) return false;
  for (size_t i = 0; i < 4; ++i)
    if (b(i) == 0) return false;
  return true;
}

// Encodings in which the markup characters are their ASCII bytes.
bool IsScreenableEncoding(std::string name) {
  name = ToUpper(name);
  auto starts = [&](std::string_view prefix) { return name.compare(0, prefix.size(), prefix) == 0; };
  return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII" || starts("ISO-8859-") ||
         starts("ISO8859-") || starts("ISO_8859-") || starts("ISO-LATIN-") || starts("LATIN") ||
         starts("WINDOWS-125") || starts("CP125");
}

bool XmlStartsAt(std::string_view text, size_t i, std::string_view what) {
  return text.compare(i, what.size(), what) == 0;
}

// The bytes of a start tag that the screen looks at: quotes, "=" and its end.
bool IsTagMark(char c) { return c == '"' || c == '\'' || c == '=' || c == '>'; }

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding named by the declaration at `i` (empty when there is none).
std::string DeclaredXmlEncoding(std::string_view text, size_t i) {
  if (!XmlStartsAt(text, i, "<?xml")) return {};
  const size_t end = text.find("?>", i);
  const size_t key = text.substr(0, end).find("encoding", i);
  if (key == std::string_view::npos) return {};
  size_t k = key + 8;
  while (k < text.size() && IsXmlBlank(text[k])) ++k;
  if (k >= text.size() || text[k] != '=') return "?";
  ++k;
  while (k < text.size() && IsXmlBlank(text[k])) ++k;
  if (k >= text.size() || (text[k] != '"' && text[k] != '\'')) return "?";
  const size_t close = text.find(text[k], k + 1);
  if (close == std::string_view::npos || close == k + 1) return "?";
  return std::string(text.substr(k + 1, close - k - 1));
}

}  // namespace

bool ScreenXmlBytes(std::string_view text, ScreenFailure& failure) {
  const size_t start = XmlStartsAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
  const std::string encoding = DeclaredXmlEncoding(text, start);
  if (!IsByteOrientedXml(text) || (!encoding.empty() && !IsScreenableEncoding(encoding))) {
    failure = {1, "ein XML-Dokument in UTF-8 oder einem 8-Bit-Zeichensatz"};
    return false;
  }

  const size_t n = text.size();
  // Lines are counted only for a refusal: the line of a position is found then.
  const auto lineAt = [&](size_t position) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(position, n), '\n'));
  };
  int depth = 0;
  int nodes = 0;  // elements and attributes so far
  size_t i = start;
  // Moves `i` past the next `end`.
  auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    i = found == std::string_view::npos ? n : found + end.size();
  };
  while (i < n) {
    i = text.find('<', i);
    if (i == std::string_view::npos) break;
    const char next = i + 1 < n ? text[i + 1] : 0;
    if (next != '!' && next != '?' && next != '/') {
      // A start tag: its attributes are counted by their "=" outside quoted values.
      const size_t tagStart = i;
      if (++nodes > kMaxElementsAndAttributes) {
        failure = {lineAt(tagStart), Format("höchstens %d Elemente und Attribute", kMaxElementsAndAttributes)};
        return false;
      }
      int attributes = 0;
      for (++i; i < n; ++i) {
        while (i < n && !IsTagMark(text[i])) ++i;
        if (i == n) break;
        const char c = text[i];
        if (c == '"' || c == '\'') {
          for (++i; i < n && text[i] != c;) ++i;
          if (i == n) break;
        } else if (c == '=') {
          if (++attributes > kMaxAttributesPerElement) {
            failure = {lineAt(tagStart), Format("höchstens %d Attribute je Element", kMaxAttributesPerElement)};
            return false;
          }
          if (++nodes > kMaxElementsAndAttributes) {
            failure = {lineAt(tagStart), Format("höchstens %d Elemente und Attribute", kMaxElementsAndAttributes)};
            return false;
          }
        } else {
          // ">": an empty-element tag ends in "/>".
          if (text[i - 1] != '/' && ++depth > kMaxElementDepth) {
            failure = {lineAt(tagStart), Format("höchstens %d ineinander geschachtelte Elemente", kMaxElementDepth)};
            return false;
          }
          ++i;
          break;
        }
      }
    } else if (XmlStartsAt(text, i, "<!--")) {
      skipPast("-->");
    } else if (XmlStartsAt(text, i, "<![CDATA[")) {
      skipPast("]]>");
    } else if (XmlStartsAt(text, i, "<!")) {
      // A document type, entity or other declaration.
      failure = {lineAt(i), "ein Dokument ohne Dokumenttyp- und Entity-Deklarationen"};
      return false;
    } else if (XmlStartsAt(text, i, "<?")) {
      skipPast("?>");
    } else {
      // "</" ends an element.
      if (depth > 0) --depth;
      skipPast(">");
    }
  }
  return true;
}

}  // namespace kv::xml
