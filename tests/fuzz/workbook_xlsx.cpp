// Feeds random parts of an Office Open XML workbook to the workbook reader: the input
// holds the workbook, its relations, the shared strings and one sheet, separated by lines
// "--"; they are packed into an archive as a spreadsheet program would. Damaged parts
// must give false with a German text, never a crash; sheets keep their bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzWorkbook.h"
#include "foundation/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kv-fuzz-workbook-" + std::to_string(getpid()) + ".xlsx";
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const char* const kParts[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                       "xl/worksheets/sheet1.xml"};
  std::vector<kv::ZipEntryData> entries;
  size_t start = 0;
  for (const char* part : kParts) {
    if (start > text.size()) break;
    size_t end = text.find("\n--\n", start);
    if (end == std::string::npos) end = text.size();
    entries.push_back({part, text.substr(start, end - start)});
    start = end + 4;
  }
  if (!kv::WriteZipArchive(path, entries)) return 0;
  FuzzReadWorkbook(path);
  return 0;
}
