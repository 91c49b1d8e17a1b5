/*
 * Checks spelling through Hunspell and cuts UTF-8 text into the words to check. A dictionary base
 * path, such as one found by FindDictionary, goes to Open, which builds the Hunspell object that
 * the check, suggest, add and remove calls share; while none is held they do nothing or answer
 * neutrally. The word list parser and the word finder need no dictionary, and both read text
 * through the same strict decoder.
 */
#include "platform/Spelling.h"

#include <hunspell/hunspell.hxx>
#include <sys/stat.h>

namespace kv {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The code point at `i` (advancing `i`), or -1 for a byte that starts no valid sequence.
long DecodeAt(const std::string& text, size_t& i) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
  // break the mask tests.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return ++i, lead;
  int extra = 0;
  long cp = 0;
  if ((lead & 0xE0) == 0xC0) extra = 1, cp = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) extra = 2, cp = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) extra = 3, cp = lead & 0x07;
  else return ++i, -1;
  for (int k = 1; k <= extra; ++k) {
    // A truncated or broken sequence advances by one byte only, so decoding resumes at the very
    // next byte and a valid character there is not lost.
    if (i + size_t(k) >= text.size() || (byte(i + size_t(k)) & 0xC0) != 0x80) return ++i, -1;
    cp = (cp << 6) | (byte(i + size_t(k)) & 0x3F);
  }
  // The smallest code point each length may encode, indexed by the number of continuation bytes.
  // E2 80 99 gives 0x2019, above 0x800, and passes; C0 80 gives 0, below 0x80, and is refused as
  // overlong. Surrogates and values past 0x10FFFF are refused too.
  static const long kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ++i, -1;
  i += size_t(extra) + 1;
  return cp;
}

bool IsWordChar(long cp) {
  if (cp < 0) return false;
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
  // Latin-1 letters and every letter beyond; the signs of Latin-1 are none.
  if (cp < 0xC0) return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
  return cp != 0xD7 && cp != 0xF7 && !(cp >= 0x2000 && cp <= 0x2BFF) && !(cp >= 0x3000 && cp <= 0x303F);
}

}  // namespace

struct SpellDictionary::Impl {
  Impl(const std::string& aff, const std::string& dic) : hunspell(aff.c_str(), dic.c_str()) {}
  Hunspell hunspell;
};

SpellDictionary::SpellDictionary() = default;
SpellDictionary::~SpellDictionary() = default;

bool SpellDictionary::Open(const std::string& base) {
  // Dropping the old dictionary first means a failed Open leaves the object closed, and words
  // added to the old one are gone.
  impl_.reset();
  const std::string aff = base + ".aff";
  const std::string dic = base + ".dic";
  if (base.empty() || !IsFile(aff) || !IsFile(dic)) return false;
  impl_ = std::make_unique<Impl>(aff, dic);
  // A dictionary that knows no word at all did not load.
  if (impl_->hunspell.get_dict_encoding().empty()) impl_.reset();
  return impl_ != nullptr;
}

bool SpellDictionary::Check(const std::string& word) const {
  if (!impl_ || word.empty()) return true;
  return impl_->hunspell.spell(word);
}

std::vector<std::string> SpellDictionary::Suggest(const std::string& word) const {
  if (!impl_ || word.empty()) return {};
  return impl_->hunspell.suggest(word);
}

void SpellDictionary::Add(const std::string& word) {
  if (impl_ && !word.empty()) impl_->hunspell.add(word);
}

void SpellDictionary::Remove(const std::string& word) {
  if (impl_ && !word.empty()) impl_->hunspell.remove(word);
}

std::vector<std::string> SystemDictionaryFolders() {
  return {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell", "/usr/local/share/hunspell"};
}

std::string FindDictionary(const std::string& name, const std::vector<std::string>& folders) {
  // A slash would let the name lead out of the listed folders.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string base = folder + (folder.back() == '/' ? "" : "/") + name;
    if (IsFile(base + ".aff") && IsFile(base + ".dic")) return base;
  }
  return {};
}

std::vector<std::string> ParseWordList(const std::string& content) {
  std::vector<std::string> words;
  size_t lineStart = 0;
  while (lineStart < content.size()) {
    size_t lineEnd = content.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = content.size();
    size_t end = lineEnd;
    if (end > lineStart && content[end - 1] == '\r') --end;
    const size_t length = end - lineStart;
    if (length > 0 && length <= kMaxListedWordBytes) {
      const std::string line = content.substr(lineStart, length);
      bool good = true;
      for (size_t i = 0; good && i < line.size();) {
        const long cp = DecodeAt(line, i);
        // An invalid byte decodes to -1 and fails the first test, so one bad byte drops the whole
        // line. Punctuation passes.
        good = cp > 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != 0xA0 && cp != 0xFEFF;
      }
      if (good) words.push_back(line);
    }
    lineStart = lineEnd + 1;
  }
  return words;
}

// The word is the byte range from start up to, not including, end; both stay untouched when false
// is returned. Passing end as the next from walks the text: "don't 'go'" gives 0 to 5, then 7 to
// 9.
bool FindNextWord(const std::string& text, size_t from, size_t& start, size_t& end) {
  size_t i = from;
  // Skip to the first letter.
  while (i < text.size()) {
    size_t next = i;
    if (IsWordChar(DecodeAt(text, next))) break;
    i = next;
  }
  if (i >= text.size()) return false;
  start = i;
  end = i;
  while (i < text.size()) {
    size_t next = i;
    const long cp = DecodeAt(text, next);
    if (IsWordChar(cp)) {
      i = next;
      end = i;
      continue;
    }
    // A hyphen or apostrophe between two letters belongs to the word.
    if (cp == '-' || cp == '\'' || cp == 0x2019) {
      size_t after = next;
      if (after < text.size() && IsWordChar(DecodeAt(text, after))) {
        // Only i passes the connector; end follows when the next round takes the letter just seen.
        i = next;
        continue;
      }
    }
    break;
  }
  return true;
}

}  // namespace kv
