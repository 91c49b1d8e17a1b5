#pragma once
// A quick look over the raw bytes of an XML file before the parser builds a tree of it.
// Files reach the program from downloads and shared folders, and a few kilobytes can
// make a parser work for minutes: an entity that expands to megabytes, or one element
// with hundreds of thousands of attributes (the parser's duplicate check is quadratic).
// None of the program's files has a document type, entities, many attributes on one
// element, deep nesting or millions of elements, so such files are refused as damaged before parsing.
#include <string>
#include <string_view>

namespace kv::xml {

// Far above what any file of the program holds.
constexpr int kMaxAttributesPerElement = 256;
constexpr int kMaxElementDepth = 128;
// Bounds the memory of the tree: the parser spends some 150 to 250 bytes on each. Real
// files stay below (the index of an album of 100,000 items has 200,000; a project at its
// limit of page objects some 800,000, with room for objects that write more).
constexpr int kMaxElementsAndAttributes = 2000000;

struct ScreenFailure {
  int line = 0;             // 1-based line of the offending markup
  std::string expectation;  // what a file of the program has there instead (German)
};

// True when the bytes may go to the parser. Looks at markup only; whether the rest is
// well-formed is the parser's business. The file must be in a form whose markup
// characters are ASCII bytes (UTF-8 or an 8-bit character set such as ISO-8859-2 or
// Windows-1252), as every file of the program is.
bool ScreenXmlBytes(std::string_view bytes, ScreenFailure& failure);

}  // namespace kv::xml
