// Feeds random bytes to the readers of tables (the first byte chooses): a table object's
// XML, a table object's archive, and a text file imported into a table. Whatever reads
// must store and read back alike; damaged archives must end in kv::ArchiveError.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Xml.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tables/DrawTable.h"
#include "tests/fuzz/FuzzRoundTrip.h"

namespace {

void XmlRoundTrip(const std::string& text) {
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
  XmlDocument doc = LoadXmlDocumentFromMemory(memory, text.size());
  XmlElement root = GetRootElement(doc);
  if (!root) return;
  CDrawTable first;
  first.ReadXml(root);
  // Content and layout always agree in their counts.
  if (first.GetObjectInfo()->GetRowCount() != first.GetContent()->GetRowCount() ||
      first.GetObjectInfo()->GetColumnCount() != first.GetContent()->GetColumnCount())
    __builtin_trap();
  const std::string once = kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return first.WriteXml(d); });
  CDrawTable second;
  second.ReadXml(kv::fuzz::XmlFirstChild(once));
  if (kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return second.WriteXml(d); }) != once) __builtin_trap();
}

void ArchiveRoundTrip(const std::string& bytes) {
  CDrawTable table;
  try {
    CArchive in(bytes);
    table.Serialize(in);
  } catch (const kv::ArchiveError&) {
    return;
  }
  kv::fuzz::ArchiveRoundTrip(table);
}

void ImportText(const std::string& bytes) {
  static const std::filesystem::path path = kv::TempFolder() / "fuzz_table_import.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  kv::MessageRecorder boxes;
  for (const char* qualifier : {static_cast<const char*>(nullptr), "\""}) {
    CTableContent content;
    if (!content.ImportText(path.string(), ';', qualifier)) continue;
    for (const auto& row : content.GetRows())
      if (row->GetCount() != content.GetColumnCount()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      XmlRoundTrip(rest);
      break;
    case 1:
      ArchiveRoundTrip(rest);
      break;
    default:
      ImportText(rest);
      break;
  }
  return 0;
}
