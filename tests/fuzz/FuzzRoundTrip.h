#pragma once
// Round trips shared by the fuzz targets: what a record stores in an archive reads back and
// stores alike, and the XML a record writes parses again.
#include <cstddef>
#include <string>

#include "foundation/Xml.h"
#include "platform/Archive.h"

namespace kv::fuzz {

template <typename Record>
void ArchiveRoundTrip(Record& record) {
  std::string stored;
  {
    CArchive out(&stored);
    record.Serialize(out);
  }
  Record again;
  CArchive in(stored);
  again.Serialize(in);
  std::string restored;
  CArchive out(&restored);
  again.Serialize(out);
  if (restored != stored) __builtin_trap();
}

// The text of a document whose root holds the one element `write` makes.
template <typename Write>
std::string XmlTextOf(Write write) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "root", "");
  AddChild(GetRootElement(doc), write(doc), 0);
  size_t size = 0;
  kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  return std::string(memory.View().substr(0, size));
}

// The first element below the root of such a text; what we write must read back.
inline XmlElement XmlFirstChild(const std::string& text) {
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
  XmlDocument doc = LoadXmlDocumentFromMemory(memory, text.size());
  if (!doc) __builtin_trap();
  return GetChildItem(GetChildren(GetRootElement(doc)), 0);
}

}  // namespace kv::fuzz
