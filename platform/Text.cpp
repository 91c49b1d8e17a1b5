/*
 * Formats numbers and text, converts between UTF-8 and two 8-bit character sets, and compares,
 * trims, replaces and parses strings. DecodeUtf8 and AppendUtf8 are the core: conversions and case
 * mapping go byte string to code point and back through them, and IsValidUtf8 and CompareNoCase
 * rely on how far DecodeUtf8 moves its position to tell a malformed byte from a genuine U+FFFD.
 * The functions share no changing state; only constant tables and one C locale object outlive a
 * call.
 */
#include "platform/Text.h"

#include <locale.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ParseNumber.h"

namespace kv {

namespace {

// Numbers in files and protocols use the C locale whatever the user's locale (the
// toolkit switches the process to the user's locale at start).
class CLocaleScope {
 public:
  // uselocale switches the calling thread only, so other threads keep formatting in the user's
  // locale. The locale object is made once and never freed, since every later scope uses it again.
  CLocaleScope() {
    static locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    old_ = c ? ::uselocale(c) : static_cast<locale_t>(0);
  }
  ~CLocaleScope() {
    if (old_) ::uselocale(old_);
  }

 private:
  // The locale to put back; zero when no switch took place, and then the destructor leaves the
  // thread alone.
  locale_t old_;
};

}  // namespace

std::string FormatV(const char* fmt, va_list args) {
  CLocaleScope cLocale;
  // A va_list can be walked only once. The first pass uses up the copy, so that args is still
  // fresh for the second pass into the larger buffer.
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  // n leaves out the terminating zero: 511 characters still fit the small buffer, while 512 need
  // the second pass.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, args);
  return std::string(big.data(), static_cast<size_t>(n));
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = FormatV(fmt, args);
  va_end(args);
  return s;
}

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five undefined positions.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ISO-8859-2 0xA0..0xFF.
constexpr std::array<char16_t, 96> kLatin2High = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

char32_t LowerCp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c == 0xC4 || c == 0xD6 || c == 0xDC) return c + 32;  // Ä Ö Ü
  // 0xD7 is the multiplication sign, which sits among the capitals and has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // other Latin-1 capitals
  return c;
}

// Letters without a capital 32 below them stay as they are: ß (0xDF) and ÿ (0xFF) lie outside the
// range, and 0xF7 is the division sign.
char32_t UpperCp(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range have no UTF-8 form, so U+FFFD is written for
  // them. Example for the two-byte branch: 0xE4 (ä) gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The caller must make sure that pos < s.size(), as the first byte is read unchecked. The lead
// byte gives the length and the top bits, each following byte adds six more: E2 82 AC goes 0x2,
// 0x82, 0x20AC.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int len = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + static_cast<size_t>(len) > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    unsigned char t = b(pos + static_cast<size_t>(i));
    if ((t & 0xC0) != 0x80) {
      // Moving on by one byte, not by the expected length, lets the next call look at the
      // offending byte itself: C3 41 yields U+FFFD and then 'A'.
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  // The smallest code point that needs each length, indexed by len. It rejects overlong forms: C0
  // 80 decodes to 0, below the 0x80 that two bytes must reach.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += static_cast<size_t>(len);
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    // Runs of ASCII, most of any text, eight bytes at a time.
    while (pos + 8 <= s.size()) {
      // memcpy because the position need not be aligned for a uint64_t. The mask tests the top bit
      // of each byte, so byte order does not matter.
      uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      if (word & 0x8080808080808080ull) break;
      pos += 8;
    }
    if (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (pos >= s.size()) break;
    size_t before = pos;
    char32_t cp = DecodeUtf8(s, pos);
    // A U+FFFD that really stands in the text takes three bytes, a decoding error advances by one;
    // only the error makes the text invalid.
    if (cp == 0xFFFD && !(pos - before == 3 && s.substr(before, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

std::string TextFileToUtf8(std::string_view bytes) {
  // Dropped before the check, so the mark is also gone when the rest turns out to be Windows-1252.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

char32_t Cp1252ToUnicode(unsigned char code) {
  return code >= 0x80 && code < 0xA0 ? char32_t(kCp1252High[code - 0x80]) : char32_t(code);
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    char32_t cp = c;
    // An undefined code keeps its number instead of becoming 0: 0x81 turns into U+0081.
    if (c >= 0x80 && c < 0xA0) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Latin2ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(out, c >= 0xA0 ? kLatin2High[c - 0xA0] : c);
  return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = DecodeUtf8(text, pos);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    // Stays in force when the search finds nothing, as for U+0416 or for a malformed byte, which
    // arrives as U+FFFD.
    char mapped = replacement;
    for (size_t i = 0; i < kCp1252High.size(); ++i) {
      if (kCp1252High[i] != 0 && kCp1252High[i] == cp) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

// Malformed bytes do not pass through unchanged: each comes out as an encoded U+FFFD, so the
// result can be longer than the input.
std::string ToLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) AppendUtf8(out, LowerCp(DecodeUtf8(text, pos)));
  return out;
}

std::string ToUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) AppendUtf8(out, UpperCp(DecodeUtf8(text, pos)));
  return out;
}

namespace {

// Like DecodeUtf8, but a byte that starts no valid sequence keeps its identity, so that
// different 8-bit texts never compare equal.
char32_t DecodeForCompare(std::string_view s, size_t& pos) {
  size_t start = pos;
  char32_t cp = DecodeUtf8(s, pos);
  // The marker lies above the last code point, 0x10FFFF, so such a byte equals no character and
  // sorts behind all of them; byte 0xE4 becomes 0x1100E4. LowerCp leaves it alone.
  if (cp == 0xFFFD && pos - start == 1) return 0x110000 + static_cast<unsigned char>(s[start]);
  return cp;
}

}  // namespace

// Orders by the code points of the lower-case forms, not by dictionary rules: ä (0xE4) comes after
// z (0x7A).
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      const char32_t x = LowerCp(ca), y = LowerCp(cb);
      if (x != y) return x < y ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    // Each side advances by its own sequence length, so i and j may drift apart.
    char32_t x = LowerCp(DecodeForCompare(a, i));
    char32_t y = LowerCp(DecodeForCompare(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // Everything up to here was equal, so the longer text is the greater one.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string Trim(std::string_view text, std::string_view chars) {
  size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(chars);
  return std::string(text.substr(first, last - first + 1));
}

// Cutting by bytes works because LowerCp never changes the encoded length: Ä and ä both take two
// bytes.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  return CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  return CompareNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

// Neither from nor to may point into text, whose storage changes with each replacement.
int ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return 0;
  int count = 0;
  // The search goes on behind the inserted text, so replacing "a" by "aa" in "aa" ends after two
  // steps with "aaaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

// Reads leading white space, one optional sign and then digits, and ignores what follows: " -12mm"
// gives -12. On failure value keeps its old content.
bool ParseInt(std::string_view text, int& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
  // Kept as a magnitude up to one past INT_MAX, where INT_MIN's lies.
  constexpr long long kLimit = 2147483648LL;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Tested after each digit, so magnitude is at most 2147483648 before the next multiplication
    // and cannot overflow a long long, however many digits follow.
    if (magnitude > kLimit) return false;
  }
  // 2147483648 is accepted only with a minus sign, as INT_MIN.
  if (!negative && magnitude == kLimit) return false;
  value = int(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace kv
