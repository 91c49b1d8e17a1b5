#include "foundation/XmlScreen.h"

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
  int line = 1;
  int depth = 0;
  int nodes = 0;  // elements and attributes so far
  size_t i = start;
  // Moves `i` past the next `end`, counting lines on the way.
  auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    const size_t stop = found == std::string_view::npos ? n : found + end.size();
    for (; i < stop; ++i)
      if (text[i] == '\n') ++line;
  };
  while (i < n) {
    const char u = text[i];
    if (u != '<') {
      if (u == '\n') ++line;
      ++i;
      continue;
    }
    if (XmlStartsAt(text, i, "<!--")) {
      skipPast("-->");
    } else if (XmlStartsAt(text, i, "<![CDATA[")) {
      skipPast("]]>");
    } else if (XmlStartsAt(text, i, "<!")) {
      // A document type, entity or other declaration.
      failure = {line, "ein Dokument ohne Dokumenttyp- und Entity-Deklarationen"};
      return false;
    } else if (XmlStartsAt(text, i, "<?")) {
      skipPast("?>");
    } else if (XmlStartsAt(text, i, "</")) {
      if (depth > 0) --depth;
      skipPast(">");
    } else {
      // A start tag: its attributes are counted by their "=" outside quoted values.
      const int tagLine = line;
      if (++nodes > kMaxElementsAndAttributes) {
        failure = {tagLine, Format("höchstens %d Elemente und Attribute", kMaxElementsAndAttributes)};
        return false;
      }
      int attributes = 0;
      char quote = 0;
      char previous = 0;
      for (++i; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          if (++attributes > kMaxAttributesPerElement) {
            failure = {tagLine, Format("höchstens %d Attribute je Element", kMaxAttributesPerElement)};
            return false;
          }
          if (++nodes > kMaxElementsAndAttributes) {
            failure = {tagLine, Format("höchstens %d Elemente und Attribute", kMaxElementsAndAttributes)};
            return false;
          }
        } else if (c == '>') {
          if (previous != '/' && ++depth > kMaxElementDepth) {
            failure = {tagLine, Format("höchstens %d ineinander geschachtelte Elemente", kMaxElementDepth)};
            return false;
          }
          ++i;
          break;
        }
        previous = c;
      }
    }
  }
  return true;
}

}  // namespace kv::xml
