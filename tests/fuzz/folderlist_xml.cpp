// Feeds random bytes as XML to the readers of a folder tree ("folderobject") and of the
// folder list that shows it. A tree that reads must write out and read back alike; deep
// nesting is refused without running the stack deep; the list fills its cells from
// whatever it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Xml.h"
#include "tables/DrawFolderList.h"
#include "tables/FolderObject.h"
#include "tests/fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // A picture background names a file to load: not one of the machine's.
  if (text.find("filepath") != std::string::npos) return 0;
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
  XmlDocument doc = LoadXmlDocumentFromMemory(memory, text.size());
  XmlElement root = GetRootElement(doc);
  if (!root) return 0;
  if (data[0] & 1) {
    CDrawFolderList object;
    object.SetRect(CRect(0, 0, 1000, 1000));
    object.ReadXml(root);
    object.PrepareContent();
    kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return object.WriteXml(d); });
    return 0;
  }
  CFolderObject first;
  if (!first.ReadXml(root)) return 0;
  const std::string once = kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return first.WriteXml(d); });
  CFolderObject second;
  second.ReadXml(kv::fuzz::XmlFirstChild(once));
  if (kv::fuzz::XmlTextOf([&](const XmlDocument& d) { return second.WriteXml(d); }) != once) __builtin_trap();
  return 0;
}
