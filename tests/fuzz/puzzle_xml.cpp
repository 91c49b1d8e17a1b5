// Feeds random bytes as XML to the readers of sudoku lists, crossword generators and the
// two puzzle page objects (the first byte chooses). Whatever is read must write out and read back alike; a crossword
// read from the bytes must also generate without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Xml.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "tests/fuzz/FuzzRoundTrip.h"

namespace {

// One reading may drop what cannot be kept (an empty "indexes"); from then on the text
// stays the same.
template <typename Record, typename Write>
void PuzzleRoundTrip(const XmlElement& element, Write write) {
  Record first;
  first.ReadXml(element);
  const std::string once = kv::fuzz::XmlTextOf([&](const XmlDocument& doc) { return write(first, doc); });
  Record second;
  second.ReadXml(kv::fuzz::XmlFirstChild(once));
  const std::string twice = kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return write(second, d); });
  Record third;
  third.ReadXml(kv::fuzz::XmlFirstChild(twice));
  if (kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return write(third, d); }) != twice) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
  XmlDocument doc = LoadXmlDocumentFromMemory(memory, text.size());
  XmlElement root = GetRootElement(doc);
  if (!root) return 0;
  if (data[0] & 2) {
    // The page objects: read, lay out and written again without harm.
    if (data[0] & 1) {
      CDrawSudoku sudoku;
      sudoku.ReadXml(root);
      sudoku.RebuildContent(true);
      kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return sudoku.WriteXml(d); });
    } else {
      // The grid is laid out on reading: small grids only, so one input stays quick.
      CCrosswordsObject generator;
      generator.ReadXml(GetChildElement(GetChildElement(root, "properties"), "crosswordsobject"));
      if (generator.GetRows() * generator.GetColumns() > 400) return 0;
      CDrawCrosswords crosswords;
      crosswords.ReadXml(root);
      kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return crosswords.WriteXml(d); });
    }
  } else if (data[0] & 1) {
    PuzzleRoundTrip<CSudokuObject>(root, [](const CSudokuObject& r, const XmlDocument& d) { return r.WriteXml(d, 0); });
  } else {
    PuzzleRoundTrip<CCrosswordsObject>(root,
                                       [](const CCrosswordsObject& r, const XmlDocument& d) { return r.WriteXml(d); });
    CCrosswordsObject generator;
    generator.ReadXml(root);
    // Small grids only, so one input stays quick.
    if (generator.GetRows() * generator.GetColumns() <= 400 && generator.GetWordCount() <= 30) {
      int index = -1;
      if (generator.Generate(index) && !generator.GetTable(index)) __builtin_trap();
    }
  }
  return 0;
}
