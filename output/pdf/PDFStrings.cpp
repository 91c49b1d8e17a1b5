/*
 * Turns program text into byte forms that a PDF file accepts. EncodeTextString tries one byte per
 * character through PdfDocCode and starts again in UTF-16BE when a character has no code.
 * EscapeLiteral and EscapeName work on bytes, not characters, so the encoding must be settled
 * before escaping. Escaping the same bytes twice changes the text, because backslashes and # are
 * escaped themselves.
 */
#include "output/pdf/PDFStrings.h"

#include <cstdint>

#include "platform/Text.h"

namespace PDF {

namespace {

// PDFDocEncoding 0x80..0xA0 (0x9F is undefined); below 0x80 and from 0xA1 the code is
// the character, except the undefined 0xAD.
constexpr char16_t kPdfDocHigh[33] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                                      0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                                      0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                                      0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

// The PDFDocEncoding code of a character, or -1.
int PdfDocCode(char32_t cp) {
  if (cp == '\t' || cp == '\n' || cp == '\r' || (cp >= 0x20 && cp < 0x7F)) return int(cp);
  if (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD) return int(cp);
  // The 0 at index 31 stands for the undefined code 0x9F. Without the first test U+0000 would
  // match it. The euro sign at index 32 gives 0xA0.
  for (int i = 0; i < 33; ++i)
    if (kPdfDocHigh[i] && kPdfDocHigh[i] == cp) return 0x80 + i;
  return -1;
}

}  // namespace

std::string EncodeTextString(std::string_view utf8) {
  std::string doc;
  bool fits = true;
  for (size_t pos = 0; pos < utf8.size() && fits;) {
    const int code = PdfDocCode(kv::DecodeUtf8(utf8, pos));
    if (code < 0) fits = false;
    // After a failure this appends a meaningless byte, which does no harm because doc is then
    // dropped.
    doc += char(code);
  }
  if (fits) return doc;
  std::string wide = "\xFE\xFF";
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = kv::DecodeUtf8(utf8, pos);
    auto unit = [&](uint32_t u) {
      wide += char(u >> 8);
      wide += char(u & 0xFF);
    };
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600; its upper bits 0x3D give the unit 0xD83D and its lower ten bits
      // 0x200 give 0xDE00.
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return wide;
}

std::string EscapeLiteral(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '(':
        out += "\\(";
        break;
      case ')':
        out += "\\)";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string EscapeName(std::string_view bytes) {
  static const std::string_view kDelimiters = "()<>[]{}/%#";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0) continue;  // a name cannot hold NUL, not even escaped
    // The space becomes #20, since it would end the name.
    if (c > 0x20 && c < 0x7F && kDelimiters.find(char(c)) == std::string_view::npos)
      out += char(c);
    else
      out += kv::Format("#%02X", c);
  }
  return out;
}

}  // namespace PDF
