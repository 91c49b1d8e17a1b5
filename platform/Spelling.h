#pragma once
// Spelling: a Hunspell dictionary (an .aff/.dic pair) with the user's own words, the
// user's word list file and the words of a text. Texts and words are UTF-8.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class SpellDictionary {
 public:
  SpellDictionary();
  ~SpellDictionary();
  SpellDictionary(const SpellDictionary&) = delete;
  SpellDictionary& operator=(const SpellDictionary&) = delete;

  // Opens `base`.aff and `base`.dic; false (and closed) when either is missing or bad.
  bool Open(const std::string& base);
  bool IsOpen() const { return impl_ != nullptr; }
  // True for a known word (and for every word while closed).
  bool Check(const std::string& word) const;
  std::vector<std::string> Suggest(const std::string& word) const;
  // A word known from now on (until Remove or the dictionary closes).
  void Add(const std::string& word);
  void Remove(const std::string& word);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The folders the system keeps Hunspell dictionaries in.
std::vector<std::string> SystemDictionaryFolders();
// `folder`/`name` of the first folder that holds both `name`.aff and `name`.dic; empty
// when none does.
std::string FindDictionary(const std::string& name, const std::vector<std::string>& folders);

// The words of a word list file, one a line: lines that are no single word of valid
// UTF-8 (empty, too long, control characters, blanks) are left out.
std::vector<std::string> ParseWordList(const std::string& content);
// The longest line ParseWordList keeps, in bytes.
constexpr size_t kMaxListedWordBytes = 100;

// The next word of `text` at or after byte `from`: letters and digits, with inner
// hyphens and apostrophes. False when there is none.
bool FindNextWord(const std::string& text, size_t from, size_t& start, size_t& end);

}  // namespace kv
