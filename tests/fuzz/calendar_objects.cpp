// Feeds random bytes to the readers of the month calendar and the year text, as the XML
// element of a side or as the archive form (the first byte chooses). Whatever is read must
// lay out without harm and write out and read back alike; damaged archives end in
// kv::ArchiveError, never a crash or a huge allocation.
#include <cstdint>
#include <string>

#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

namespace {

// The second reading writes what the first one wrote.
template <typename Object>
void XmlRoundTrip(const XmlElement& element) {
  Object first;
  first.ReadXml(element);
  first.RebuildContent(true);
  const std::string once = kv::fuzz::XmlTextOf([&](const XmlDocument& doc) { return first.WriteXml(doc); });
  Object second;
  second.ReadXml(kv::fuzz::XmlFirstChild(once));
  if (kv::fuzz::XmlTextOf([&](const XmlDocument& doc) { return second.WriteXml(doc); }) != once) __builtin_trap();
}

struct YearObject : CDrawYear {
  void RebuildContent(bool) { PrepareContent(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 2) {
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
    XmlDocument doc = LoadXmlDocumentFromMemory(memory, text.size());
    XmlElement root = GetRootElement(doc);
    if (!root) return 0;
    if (data[0] & 1)
      XmlRoundTrip<CDrawMonth>(root);
    else
      XmlRoundTrip<YearObject>(root);
    return 0;
  }
  CArchive in(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      CDrawMonth month;
      month.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(month);
    } else {
      CDrawYear year;
      year.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(year);
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}
