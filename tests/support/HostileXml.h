#pragma once
// XML indexes that a hostile or damaged download could hold, made at test time: each
// would cost minutes or gigabytes if a loader parsed it as it is.
#include <chrono>
#include <string>
#include <vector>

namespace kv::test {

inline std::string RepeatText(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct HostileXml {
  const char* what;
  std::string text;
};

// With `root` as the root element's tag:
// - an entity of 100 KB referenced 20,000 times in one attribute (2 GB once expanded);
// - one element with 200,000 attributes;
// - an index of 50 MB, well-formed and otherwise plain.
inline std::vector<HostileXml> HostileIndexes(const std::string& root) {
  std::vector<HostileXml> list;
  list.push_back({"entity declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [<!ENTITY big \"" +
                                            RepeatText("x", 100000) + "\">]>\n<" + root + " title=\"" +
                                            RepeatText("&big;", 20000) + "\"/>\n"});
  std::string flood = "<" + root;
  for (int i = 0; i < 200000; ++i) flood += " a" + std::to_string(i) + "=\"1\"";
  list.push_back({"200,000 attributes on one element", flood + "/>"});
  const std::string piece = "<e a=\"1\" b=\"2\"/>\n";
  list.push_back(
      {"index of 50 MB", "<" + root + ">" + RepeatText(piece, (size_t{50} << 20) / piece.size()) + "</" + root + ">"});
  return list;
}

// Generous: each of these is refused in a small fraction of it in an optimised build, and
// in about a second under the sanitizers; a busy machine may stretch that several times,
// while a quadratic reading of the flood would take minutes.
constexpr std::chrono::seconds kHostileRefusalBound{20};

}  // namespace kv::test
