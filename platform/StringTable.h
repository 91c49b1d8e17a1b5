#pragma once
// The program's numbered German texts. Each subsystem keeps its texts as a static table
// of {id, text} and registers it; callers ask by number.
#include <span>
#include <string>

namespace kv {

struct StringEntry {
  unsigned id;
  const char* text;  // UTF-8
};

// Adds a table; an id registered twice keeps the later text.
void RegisterStrings(std::span<const StringEntry> entries);

// The text with this number, empty when there is none.
std::string LoadString(unsigned id);

// Registers a table when the object is constructed, for a namespace-scope object beside
// the table:  static const kv::StringRegistrar registrar(kTexts);
// The object file of a static library is only linked when something else in it is used,
// so put the registrar into a source file that the subsystem always needs.
class StringRegistrar {
 public:
  explicit StringRegistrar(std::span<const StringEntry> entries) { RegisterStrings(entries); }
};

}  // namespace kv
