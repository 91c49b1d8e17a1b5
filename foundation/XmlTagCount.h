#pragma once
// Counting the elements of one name in XML text that arrives in pieces (an archive entry
// inflated a block at a time), keeping nothing of the text: for a file too large to be read
// into a tree, whose number of elements still tells the user why it is refused. Only the
// markup is looked at (start tags outside comments, character data and processing
// instructions); whether the rest is well-formed is not checked.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::xml {

class StartTagCounter {
 public:
  explicit StartTagCounter(std::string name) : name_(std::move(name)) {}

  void Feed(std::string_view piece);
  // The start tags (and empty-element tags) of the name so far.
  uint64_t Count() const { return count_; }
  // The name of the first element, once its start tag was seen; names longer than any the
  // program writes are cut.
  const std::string& RootName() const { return root_; }
  // False once the text held a declaration (a document type, an entity): none of the
  // program's files holds one, and what it declares could change what the elements are.
  bool IsPlain() const { return state_ != State::kRefused; }

 private:
  enum class State { kText, kMarkup, kBang, kName, kTag, kQuoted, kComment, kData, kInstruction, kEndTag, kRefused };
  static constexpr size_t kLongestName = 64;

  void NameGoesOn(char c);
  void NameEnded();

  std::string name_;
  State state_ = State::kText;
  std::string seen_;  // after "<!"
  // The name of the start tag being read: how long so far, and whether it is `name_` so far.
  size_t nameLength_ = 0;
  bool nameMatches_ = false;
  bool rootSeen_ = false;
  std::string root_;
  char quote_ = 0;
  int marks_ = 0;  // "-" before a comment's end, "]" before character data's, "?" before an instruction's
  uint64_t count_ = 0;
};

}  // namespace kv::xml
