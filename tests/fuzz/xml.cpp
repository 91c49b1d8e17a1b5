// Feeds random bytes to the XML loader and walks whatever it accepts.
#include <cstddef>
#include <cstdint>

#include "foundation/Xml.h"
#include "platform/MessageBox.h"

namespace {
// Each input is loaded, walked from its root with attribute reads and child lookups, then saved
// and loaded once more. The walk stops below depth 64, so deeply nested input cannot exhaust the
// stack. If saving gives no block, the second load is skipped.
void Walk(const XmlElement& e, int depth) {
  if (depth > 64) return;
  std::string v;
  int n = 0;
  bool b = false;
  GetAttribute(e, "name", v);
  GetAttributeInt(e, "id", n);
  GetAttributeBool(e, "visible", b);
  XmlCollection c = GetChildren(e);
  long count = GetChildCount(c);
  for (long i = 0; i < count; ++i) Walk(GetChildItem(c, i), depth + 1);
  FindChildByAttribute(c, "name", "x");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The recorder is created once and kept for all runs; clearing it stops messages from piling up
  // between inputs.
  static kv::MessageRecorder* quiet = new kv::MessageRecorder();
  quiet->Clear();
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(data, size);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, size);
  if (!doc) return 0;
  Walk(GetRootElement(doc), 0);
  size_t out = 0;
  kv::GlobalMemory saved = SaveXmlDocumentToMemory(doc, out);
  if (saved) {
    XmlDocument again = LoadXmlDocumentFromMemory(saved, out);
    if (!again) __builtin_trap();  // what we write must read back
  }
  return 0;
}
