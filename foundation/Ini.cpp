/*
 * Reads and edits INI text files by keeping the file as a list of raw lines. A call that needs the
 * content loads the whole file into an IniFile, searches its lines and, for an edit, changes them
 * in memory and writes everything back in one Save. No parsed content stays in CIni between calls,
 * so a later call sees what is on disk by then, and two calls in a row are two separate loads. The
 * typed getters and setters (numbers, booleans, lists, hex bytes, points, rectangles) convert to
 * and from text on top of GetString and WriteString. Names and values are checked before a write,
 * so that what is written can be found again by the same parser.
 */
#include "foundation/Ini.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "platform/LittleEndian.h"

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text
// made only of `chars` gives an empty view.
std::string_view TrimView(std::string_view s, std::string_view chars = kBlanks) {
  const size_t first = s.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(chars) - first + 1);
}

// German capitals in UTF-8 names compare too. Names in an 8-bit code page are compared
// byte by byte with ASCII case folding, so that two different non-ASCII bytes never meet.
bool SameName(std::string_view a, std::string_view b) {
  // One name that is not valid UTF-8 is enough to send both to the byte comparison.
  if (kv::IsValidUtf8(a) && kv::IsValidUtf8(b)) return kv::EqualsNoCase(a, b);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// One file, read whole. Lines keep their bytes; only the line ends are taken off, and put
// back in the style the file used.
class IniFile {
 public:
  // Missing and Unreadable are kept apart for the sake of writing: a missing file may be started
  // afresh, while one that exists but could not be read must not be replaced by the few lines an
  // edit would produce.
  enum class State { Missing, Loaded, Unreadable };

  // Loads at construction and does not throw for read errors caught below; the outcome is in
  // state_. An unreadable or missing file simply has no lines, so lookups find nothing.
  explicit IniFile(const std::string& path) : path_(path) {
    std::string data;
    if (path.empty()) {
      state_ = State::Unreadable;
      return;
    }
    bool read = false;
    try {
      read = kv::ReadWholeFile(path, data);
    } catch (const std::exception&) {
      // The stream library reports some read errors (a folder, a failing disk) by throwing.
    }
    if (!read) {
      std::error_code ec;
      // The `||` binds tighter than the `?:`, so a failed existence check also counts as
      // Unreadable. Only a clear "not there" gives Missing.
      state_ = std::filesystem::exists(path, ec) || ec ? State::Unreadable : State::Missing;
      return;
    }
    state_ = State::Loaded;
    std::string_view text = data;
    // The mark is taken off before the lines are split, otherwise a "[name]" on the first line
    // would not start with its bracket. Save puts it back.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      bom_ = kUtf8Bom;
      text.remove_prefix(kUtf8Bom.size());
    }
    // Only a file with "\n" and not a single "\r\n" is saved with "\n". A file with mixed line
    // ends comes out with "\r\n" throughout, and one without any line end keeps that default too.
    if (text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos)
      eol_ = "\n";
    size_t pos = 0;
    // A final line end does not produce an extra empty line: "a\nb\n" and "a\nb" both give the two
    // lines "a" and "b". As Save ends each line, the second form gains a line end when it is
    // written.
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Stored as a copy, because `data` is gone when the constructor returns.
      lines_.emplace_back(line);
      if (end == std::string_view::npos) break;
      pos = end + 1;
    }
  }

  // True for a missing file as well, which is how a first write can create it.
  bool Readable() const { return state_ != State::Unreadable; }

  bool Save() const {
    if (!Readable()) return false;
    std::string out = bom_;
    for (const auto& line : lines_) {
      out += line;
      out += eol_;
    }
    return kv::WriteFileAtomically(path_, out);
  }

  // A "[name]" line gives the name; an unclosed bracket runs to the end of the line.
  static std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimView(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    // Text after the bracket is ignored, so "[ Main ] x" gives "Main". Without a "]" find returns
    // npos and substr takes the rest of the line.
    return TrimView(line.substr(0, line.find(']')));
  }

  // Only ";" starts a comment, blanks before it allowed; a line starting with "#" is treated as
  // data.
  static bool IsComment(std::string_view line) {
    line = TrimView(line);
    return !line.empty() && line.front() == ';';
  }

  // Key lines have an "=" that is not their first character.
  static bool SplitKey(std::string_view line, std::string_view& key, std::string_view& value) {
    // Splits at the first "=", so "a = b=c" gives the key "a" and the value "b=c". Both results
    // are views into `line` and become invalid when that line is changed or moved. On false their
    // contents mean nothing.
    if (IsComment(line)) return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = TrimView(line.substr(0, eq));
    if (key.empty()) return false;
    value = TrimView(line.substr(eq + 1));
    return true;
  }

  // Index of the header of the first section of that name, or npos.
  size_t FindSection(std::string_view name) const {
    // When a name occurs twice, the first section wins for reading and for setting values; later
    // ones stay hidden until the first is removed.
    for (size_t i = 0; i < lines_.size(); ++i) {
      auto s = SectionName(lines_[i]);
      if (s && SameName(*s, name)) return i;
    }
    return npos;
  }

  // One past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const {
    // A section runs to the next header of whatever name, or to the end of the file.
    size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i])) ++i;
    return i;
  }

  // Index of the first line in the section holding that key, or npos. The index holds only until
  // lines are inserted or erased.
  size_t FindKey(size_t header, std::string_view key) const {
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
      std::string_view k, v;
      if (SplitKey(lines_[i], k, v) && SameName(k, key)) return i;
    }
    return npos;
  }

  // Tells a missing key from an empty one: "key=" gives an empty string, no such line gives
  // nullopt. The value is copied, so it survives later edits of the lines.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const {
    const size_t header = FindSection(section);
    if (header == npos) return std::nullopt;
    const size_t line = FindKey(header, key);
    if (line == npos) return std::nullopt;
    std::string_view k, v;
    // The result needs no check, since FindKey returns only lines that split.
    SplitKey(lines_[line], k, v);
    return std::string(v);
  }

  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    for (const auto& line : lines_) {
      auto s = SectionName(line);
      if (!s) continue;
      // Repeated sections are listed once, in the spelling of the first.
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, *s); }))
        names.emplace_back(*s);
    }
    return names;
  }

  // The data lines of a section: neither blank nor comments.
  std::vector<std::string> SectionLines(std::string_view section) const {
    std::vector<std::string> out;
    const size_t header = FindSection(section);
    if (header == npos) return out;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
      std::string_view line = TrimView(lines_[i]);
      // The lines come out trimmed and as copies, so a caller may change this object while holding
      // them.
      if (!line.empty() && !IsComment(line)) out.emplace_back(line);
    }
    return out;
  }

  // Returns the header index, appending the section at the end when it is missing.
  size_t EnsureSection(std::string_view section) {
    size_t header = FindSection(section);
    if (header != npos) return header;
    lines_.push_back("[" + std::string(section) + "]");
    return lines_.size() - 1;
  }

  // Changes the first matching key in place or adds a new line. The header is ensured first
  // because that may append a line; the positions found afterwards are then valid for the
  // insertion.
  void SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const size_t header = EnsureSection(section);
    const size_t line = FindKey(header, key);
    if (line != npos) {
      // Keep the spelling of the key already in the file.
      std::string_view k, v;
      SplitKey(lines_[line], k, v);
      // `k` points into the very line being replaced. The new string is completely built before
      // the assignment, so the view is still good when it is read.
      lines_[line] = std::string(k) + "=" + std::string(value);
      return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(InsertPosition(header)),
                  std::string(key) + "=" + std::string(value));
  }

  // Replaces the section's content by `content`, creating the section when missing.
  void SetSectionLines(std::string_view section, const std::vector<std::string>& content) {
    // Only the header line survives: comments and blank lines of the old content are erased with
    // its keys. In a section appended just now the erased range is empty.
    const size_t header = EnsureSection(section);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(header + 1), content.begin(), content.end());
  }

  bool RemoveKey(std::string_view section, std::string_view key) {
    const size_t header = FindSection(section);
    if (header == npos) return false;
    bool removed = false;
    // Removes repeated keys as well, otherwise the next one would take the place of the removed
    // value. The search starts again each time because erasing shifts the indexes. Only the first
    // section of that name is looked at.
    for (size_t line; (line = FindKey(header, key)) != npos; removed = true)
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
    return removed;
  }

  bool RemoveSection(std::string_view section) {
    bool removed = false;
    // Goes on until no section of the name is left, so that a hidden duplicate does not come into
    // view.
    for (size_t header; (header = FindSection(section)) != npos; removed = true)
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                   lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    return removed;
  }

 private:
  static constexpr size_t npos = std::string::npos;

  // New keys go after the section's last non-blank line, so that a blank line separating
  // it from the next section stays where it is.
  size_t InsertPosition(size_t header) const {
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, the position
    // goes from 3 back to 2. It never goes above header + 1, so an empty section gets its key
    // right below the header.
    size_t pos = SectionEnd(header);
    while (pos > header + 1 && TrimView(lines_[pos - 1]).empty()) --pos;
    return pos;
  }

  std::string path_;
  State state_ = State::Missing;
  std::string bom_;
  std::string eol_ = "\r\n";
  std::vector<std::string> lines_;
};

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that would not read back as written are refused.
bool ValidSection(const char* section) {
  // SectionName stops at the first "]", so a name containing one would be read back shorter. An
  // empty name is accepted and stands in the file as "[]".
  return section && !HasLineBreak(section) && !std::strchr(section, ']');
}
bool ValidKey(const char* key) {
  // An "=" in the key would move the split point, and a line break would make two lines.
  if (!key || HasLineBreak(key) || std::strchr(key, '=')) return false;
  std::string_view k = TrimView(key);
  // A leading "[" would turn the line into a section header and a leading ";" into a comment. The
  // test is on the trimmed key because the parser ignores leading blanks too.
  return !k.empty() && k.front() != '[' && k.front() != ';';
}

// With a null buffer it returns the full length without the NUL, so the caller allocates one more.
// Otherwise the text is cut to fit, always terminated, and the copied length returned: "hello"
// into 4 bytes stores "hel" and returns 3.
size_t CopyToBuffer(std::string_view text, char* buffer, size_t bufferSize) {
  if (!buffer) return text.size();
  if (bufferSize == 0) return 0;
  const size_t n = std::min(text.size(), bufferSize - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// Writes the items one after another, each with its NUL, and one more NUL at the end. The size
// returned for a null buffer leaves out that last NUL: "a" and "bc" give 2 + 3 = 5 and need a
// buffer of 6. Items are never cut; copying stops at the first that does not fit.
size_t CopyListToBuffer(const std::vector<std::string>& items, char* buffer, size_t bufferSize) {
  size_t needed = 0;
  for (const auto& item : items) needed += item.size() + 1;
  if (!buffer) return needed;
  if (bufferSize == 0) return 0;
  size_t pos = 0;
  for (const auto& item : items) {
    // Room for the item, its NUL and the list's final NUL.
    if (pos + item.size() + 2 > bufferSize) break;
    std::memcpy(buffer + pos, item.data(), item.size());
    pos += item.size();
    buffer[pos++] = '\0';
  }
  buffer[pos] = '\0';
  // An empty list still gets two NULs where there is room, so a reader looking for the double NUL
  // finds its end.
  if (pos == 0 && bufferSize > 1) buffer[1] = '\0';
  return pos;
}

// Reads like the C library's strtoul on a 32-bit system: optional sign, "0x" in base 16,
// overflow saturates, a minus sign negates modulo 2^32.
uint32_t ParseUnsigned(std::string_view text, int base) {
  text = text.substr(0, 64);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  auto digit = [&](char c) -> int {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    return d < base ? d : -1;
  };
  // The prefix is skipped only when a hex digit follows. "0xg" is therefore read as the number 0,
  // ending at the "x".
  if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      digit(text[i + 2]) >= 0)
    i += 2;
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && digit(text[i]) >= 0; ++i) {
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit(text[i]));
    // Holding the value at the 32-bit maximum keeps the next multiplication well inside 64 bits,
    // however many digits follow.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
  }
  // Overflow is decided before the sign, so a negative number that is too large also gives
  // 0xFFFFFFFF.
  if (overflow) return 0xFFFFFFFFu;
  const uint32_t v = static_cast<uint32_t>(value);
  // "-5" becomes 0xFFFFFFFB, which GetInt turns back into -5 by its cast.
  return negative ? 0u - v : v;
}

// Any base other than 2, 8 and 16 is taken as 10, so the parser and to_chars never see an
// unsupported one.
int NormalBase(int base) { return base == 2 || base == 8 || base == 16 ? base : 10; }

std::string FormatUnsigned(uint32_t value, int base) {
  // The longest result is 32 binary digits, so the conversion cannot run out of room.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, base);
  std::string s(buf, r.ptr);
  if (base == 16) s = kv::ToUpper(s);
  return s;
}

std::string FormatDouble(double value, int precision) {
  char buf[400];
  // A precision of 0 or less means 6 decimals. A text longer than the buffer, possible only with a
  // large precision, becomes "0".
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision > 0 ? precision : 6);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// Leading number of the text as the C library's atof reads it, but always with a point.
double ParseDouble(std::string_view text) {
  text = TrimView(text, " \t\r\n");
  // from_chars accepts neither leading white space nor a plus sign, so both are removed first.
  // Text after the number is ignored ("12abc" gives 12); no number, or one out of range, gives 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() ? value : 0.0;
}


// Two capital digits a byte, high half first: the byte 0x1F gives "1F". GetBinary reads this form
// back.
std::string ToHex(const void* data, size_t size) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(size * 2);
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 15];
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

CIni::CIni(const char* pathName) { SetFilePath(pathName); }

CIni::~CIni() = default;

void CIni::SetFilePath(const char* pathName) { path_ = pathName ? pathName : ""; }

std::string CIni::GetFilePath() const { return path_; }

size_t CIni::GetFilePath(char* buffer, size_t bufferSize) const {
  return CopyToBuffer(path_, buffer, bufferSize);
}

// The default is for a missing section or key, an unreadable file or null names. A key present
// with an empty value returns the empty string, not the default.
std::string CIni::GetString(const char* section, const char* key, const char* defaultValue) const {
  if (section && key) {
    IniFile file(path_);
    if (auto value = file.Value(TrimView(section), TrimView(key))) return *value;
  }
  return defaultValue ? defaultValue : "";
}

size_t CIni::GetString(const char* section, const char* key, char* buffer, size_t bufferSize,
                       const char* defaultValue) const {
  return CopyToBuffer(GetString(section, key, defaultValue), buffer, bufferSize);
}

// A null value writes "key=" and does not remove the key. Blanks around the value are dropped, as
// reading would drop them anyway.
bool CIni::WriteString(const char* section, const char* key, const char* value) {
  if (!ValidSection(section) || !ValidKey(key) || (value && HasLineBreak(value))) return false;
  IniFile file(path_);
  if (!file.Readable()) return false;
  file.SetValue(TrimView(section), TrimView(key), value ? TrimView(value) : std::string_view());
  return file.Save();
}

bool CIni::AppendToString(const char* section, const char* key, const char* text) {
  // A missing key reads as empty, so appending creates it. Blanks at the outer ends are trimmed at
  // each write: appending "a " and then "b" leaves "ab".
  const std::string joined = GetString(section, key) + (text ? text : "");
  return WriteString(section, key, joined.c_str());
}

// Empty items are left out, so "a,,b" split at "," gives two items. With a null or empty delimiter
// the whole value is a single item.
size_t CIni::GetList(const char* section, const char* key, std::vector<std::string>& items,
                     const char* delimiter, bool trim) const {
  items.clear();
  const std::string value = GetString(section, key);
  const std::string_view delim = delimiter ? delimiter : "";
  auto add = [&](std::string_view item) {
    if (trim) item = TrimView(item, " \t\r\n");
    if (!item.empty()) items.emplace_back(item);
  };
  if (delim.empty()) {
    add(value);
    return items.size();
  }
  std::string_view rest = value;
  // The prefix is removed in the loop's step, after the item has been added; what remains behind
  // the last delimiter is added below.
  for (size_t pos; (pos = rest.find(delim)) != std::string_view::npos; rest.remove_prefix(pos + delim.size()))
    add(rest.substr(0, pos));
  add(rest);
  return items.size();
}

size_t CIni::GetList(const char* section, const char* key, char* buffer, size_t bufferSize,
                     const char* delimiter, bool trim) const {
  std::vector<std::string> items;
  GetList(section, key, items, delimiter, trim);
  return CopyListToBuffer(items, buffer, bufferSize);
}

bool CIni::WriteList(const char* section, const char* key, const std::vector<std::string>& items,
                     int count, const char* delimiter) {
  const std::string_view delim = delimiter && *delimiter ? delimiter : ",";
  // A negative count means all items, and one beyond the list is cut to its size. Items are joined
  // unquoted, so an item containing the delimiter reads back as several.
  const size_t n = count < 0 ? items.size() : std::min(items.size(), static_cast<size_t>(count));
  std::string joined;
  for (size_t i = 0; i < n; ++i) {
    if (i) joined += delim;
    joined += items[i];
  }
  return WriteString(section, key, joined.c_str());
}

int CIni::GetInt(const char* section, const char* key, int defaultValue, int base) const {
  // The default passes through unsigned and back unchanged, so a negative one is kept.
  return static_cast<int>(GetUInt(section, key, static_cast<unsigned>(defaultValue), base));
}

unsigned CIni::GetUInt(const char* section, const char* key, unsigned defaultValue, int base) const {
  const std::string value = GetString(section, key);
  // An empty value counts as not set, unlike in GetString. Text that does not start with a number
  // gives 0, not the default.
  if (value.empty()) return defaultValue;
  return ParseUnsigned(value, NormalBase(base));
}

bool CIni::WriteInt(const char* section, const char* key, int value, int base) {
  base = NormalBase(base);
  const std::string text =
      base == 10 ? std::to_string(value) : FormatUnsigned(static_cast<uint32_t>(value), base);
  return WriteString(section, key, text.c_str());
}

bool CIni::WriteUInt(const char* section, const char* key, unsigned value, int base) {
  return WriteString(section, key, FormatUnsigned(value, NormalBase(base)).c_str());
}

bool CIni::AddToInt(const char* section, const char* key, int increase, int base) {
  // Added as unsigned so that an overflow wraps around, where a signed sum would be undefined
  // behaviour.
  const unsigned sum = static_cast<unsigned>(GetInt(section, key, 0, base)) + static_cast<unsigned>(increase);
  return WriteInt(section, key, static_cast<int>(sum), base);
}

bool CIni::AddToUInt(const char* section, const char* key, unsigned increase, int base) {
  return WriteUInt(section, key, GetUInt(section, key, 0, base) + increase, base);
}

bool CIni::GetBool(const char* section, const char* key, bool defaultValue) const {
  const std::string value = GetString(section, key);
  if (value.empty()) return defaultValue;
  if (kv::EqualsNoCase(value, "true") || kv::EqualsNoCase(value, "yes")) return true;
  // Other words have no leading digits and so count as false, "on" included; any non-zero number
  // is true.
  return ParseUnsigned(value, 10) != 0;
}

bool CIni::WriteBool(const char* section, const char* key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool CIni::ToggleBool(const char* section, const char* key) {
  return WriteBool(section, key, !GetBool(section, key, false));
}

double CIni::GetDouble(const char* section, const char* key, double defaultValue) const {
  const std::string value = GetString(section, key);
  return value.empty() ? defaultValue : ParseDouble(value);
}

bool CIni::WriteDouble(const char* section, const char* key, double value, int precision) {
  return WriteString(section, key, FormatDouble(value, precision).c_str());
}

bool CIni::AddToDouble(const char* section, const char* key, double increase, int precision) {
  // The sum is stored rounded, and the next call starts from that text: with 2 decimals, adding
  // 0.001 to 1.00 leaves 1.00 however often it is repeated.
  return WriteDouble(section, key, GetDouble(section, key, 0.0) + increase, precision);
}

char CIni::GetChar(const char* section, const char* key, char defaultValue) const {
  const std::string value = GetString(section, key);
  // Takes one byte, so of a multi-byte UTF-8 character only its first byte is returned.
  return value.empty() ? defaultValue : value.front();
}

bool CIni::WriteChar(const char* section, const char* key, char value) {
  const char text[2] = {value, '\0'};
  return WriteString(section, key, text);
}

// `offset` and the result count bytes, not digits: from "0A1B2C" with offset 1 and a buffer of 1,
// it stores 0x1B and returns 1. A null buffer asks for the number of bytes from the offset on.
size_t CIni::GetBinary(const char* section, const char* key, void* buffer, size_t bufferSize,
                       size_t offset) const {
  const std::string value = GetString(section, key);
  // An odd last digit has no partner and is not counted.
  const size_t available = value.size() / 2;
  if (offset >= available) return 0;
  // One character that is not a hex digit rejects the entire value, wherever the requested part
  // lies, so nothing is stored from a damaged text.
  if (std::any_of(value.begin(), value.end(), [](char c) { return HexDigit(c) < 0; })) return 0;
  const size_t count = buffer ? std::min(available - offset, bufferSize) : available - offset;
  auto* out = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; buffer && i < count; ++i) {
    const size_t at = (offset + i) * 2;
    out[i] = static_cast<uint8_t>(HexDigit(value[at]) << 4 | HexDigit(value[at + 1]));
  }
  return count;
}

bool CIni::WriteBinary(const char* section, const char* key, const void* data, size_t size) {
  if (!data && size) return false;
  return WriteString(section, key, ToHex(data, size).c_str());
}

bool CIni::AppendBinary(const char* section, const char* key, const void* data, size_t size) {
  if (!data && size) return false;
  return WriteString(section, key, (GetString(section, key) + ToHex(data, size)).c_str());
}

CIni::Point CIni::GetPoint(const char* section, const char* key, Point defaultValue) const {
  uint8_t bytes[8];
  // A shorter or damaged value gives the default as a whole, never a half-filled point. A longer
  // value is accepted and its first 8 bytes used.
  if (GetBinary(section, key, bytes, sizeof bytes) != sizeof bytes) return defaultValue;
  return Point{kv::LeI32(bytes), kv::LeI32(bytes + 4)};
}

// Stores x and then y, four bytes each, as 16 hex digits; GetPoint relies on this order.
bool CIni::WritePoint(const char* section, const char* key, Point value) {
  uint8_t bytes[8];
  kv::StoreLe32(bytes, uint32_t(value.x));
  kv::StoreLe32(bytes + 4, uint32_t(value.y));
  return WriteBinary(section, key, bytes, sizeof bytes);
}

CIni::Rect CIni::GetRect(const char* section, const char* key, Rect defaultValue) const {
  uint8_t bytes[16];
  if (GetBinary(section, key, bytes, sizeof bytes) != sizeof bytes) return defaultValue;
  return Rect{kv::LeI32(bytes), kv::LeI32(bytes + 4), kv::LeI32(bytes + 8), kv::LeI32(bytes + 12)};
}

// The order left, top, right, bottom is the stored format that GetRect expects, 32 hex digits in
// all.
bool CIni::WriteRect(const char* section, const char* key, Rect value) {
  uint8_t bytes[16];
  kv::StoreLe32(bytes, uint32_t(value.left));
  kv::StoreLe32(bytes + 4, uint32_t(value.top));
  kv::StoreLe32(bytes + 8, uint32_t(value.right));
  kv::StoreLe32(bytes + 12, uint32_t(value.bottom));
  return WriteBinary(section, key, bytes, sizeof bytes);
}

size_t CIni::ListSections(std::vector<std::string>& names) const {
  names = IniFile(path_).SectionNames();
  return names.size();
}

size_t CIni::ListSections(char* buffer, size_t bufferSize) const {
  return CopyListToBuffer(IniFile(path_).SectionNames(), buffer, bufferSize);
}

size_t CIni::ListKeys(const char* section, std::vector<std::string>& keys) const {
  keys.clear();
  if (!section) return 0;
  // The temporary IniFile is gone before the loop body runs; this works because SectionLines
  // returns its own copies, and the range keeps that list alive.
  for (const auto& line : IniFile(path_).SectionLines(section)) {
    std::string_view key, value;
    // Lines without a key are passed over, while a repeated key is listed each time it occurs.
    if (IniFile::SplitKey(line, key, value)) keys.emplace_back(key);
  }
  return keys.size();
}

size_t CIni::ListKeys(const char* section, char* buffer, size_t bufferSize) const {
  std::vector<std::string> keys;
  ListKeys(section, keys);
  return CopyListToBuffer(keys, buffer, bufferSize);
}

size_t CIni::ListSectionLines(const char* section, std::vector<std::string>& lines) const {
  lines = section ? IniFile(path_).SectionLines(section) : std::vector<std::string>();
  return lines.size();
}

size_t CIni::ListSectionLines(const char* section, char* buffer, size_t bufferSize) const {
  std::vector<std::string> lines;
  ListSectionLines(section, lines);
  return CopyListToBuffer(lines, buffer, bufferSize);
}

bool CIni::HasSection(const char* section) const {
  return section && IniFile(path_).FindSection(TrimView(section)) != std::string::npos;
}

bool CIni::HasKey(const char* section, const char* key) const {
  // A key with an empty value exists here, although the number getters treat it as not set.
  return section && key && IniFile(path_).Value(TrimView(section), TrimView(key)).has_value();
}

bool CIni::RemoveSection(const char* section) {
  if (!section) return false;
  IniFile file(path_);
  if (!file.Readable()) return false;
  // Nothing to remove counts as success, and the file is then not written at all.
  return !file.RemoveSection(TrimView(section)) || file.Save();
}

bool CIni::RemoveKey(const char* section, const char* key) {
  if (!section || !key) return false;
  IniFile file(path_);
  if (!file.Readable()) return false;
  return !file.RemoveKey(TrimView(section), TrimView(key)) || file.Save();
}

bool CIni::CopySection(const char* source, const char* target, bool failIfExists, bool move) {
  if (!source || !ValidSection(target)) return false;
  const std::string_view from = TrimView(source), to = TrimView(target);
  // Within one name a move would fill the section and then remove it, losing the content, so equal
  // names are refused. The comparison ignores case, so a rename cannot change only the case.
  if (SameName(from, to)) return false;
  IniFile file(path_);
  if (!file.Readable() || file.FindSection(from) == std::string::npos) return false;
  if (failIfExists && file.FindSection(to) != std::string::npos) return false;
  // Replaces the target's old content. The source lines are copied out before the target is
  // touched, and they come without comments and blank lines.
  file.SetSectionLines(to, file.SectionLines(from));
  if (move) file.RemoveSection(from);
  // Copy and removal reach the disk in the same write, so no file with only one of the two steps
  // is saved.
  return file.Save();
}

bool CIni::DuplicateSection(const char* source, const char* target, bool failIfExists) {
  return CopySection(source, target, failIfExists, false);
}

bool CIni::RenameSection(const char* source, const char* target, bool failIfExists) {
  return CopySection(source, target, failIfExists, true);
}

bool CIni::CopyKey(const char* sourceSection, const char* sourceKey, const char* targetSection,
                   const char* targetKey, bool failIfExists, bool move) {
  if (!sourceSection || !sourceKey || !ValidSection(targetSection) || !ValidKey(targetKey)) return false;
  const std::string_view fromSection = TrimView(sourceSection), fromKey = TrimView(sourceKey);
  const std::string_view toSection = TrimView(targetSection), toKey = TrimView(targetKey);
  // Moving a key onto itself would write the value and then remove it, hence the refusal. The same
  // key name in another section is allowed.
  if (SameName(fromSection, toSection) && SameName(fromKey, toKey)) return false;
  IniFile file(path_);
  if (!file.Readable()) return false;
  // An independent copy of the value, still valid after SetValue has inserted or replaced lines.
  const auto value = file.Value(fromSection, fromKey);
  if (!value) return false;
  if (failIfExists && file.Value(toSection, toKey)) return false;
  file.SetValue(toSection, toKey, *value);
  if (move) file.RemoveKey(fromSection, fromKey);
  return file.Save();
}

bool CIni::DuplicateKey(const char* sourceSection, const char* sourceKey, const char* targetSection,
                        const char* targetKey, bool failIfExists) {
  return CopyKey(sourceSection, sourceKey, targetSection, targetKey, failIfExists, false);
}

bool CIni::RenameKey(const char* sourceSection, const char* sourceKey, const char* targetSection,
                     const char* targetKey, bool failIfExists) {
  return CopyKey(sourceSection, sourceKey, targetSection, targetKey, failIfExists, true);
}
