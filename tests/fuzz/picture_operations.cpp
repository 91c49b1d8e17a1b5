// Feeds random bytes to the readers of photo operations and effects. The first byte
// chooses the form: the archive of an operation list, the archive of one effect, or the
// XML of a picture's "operations". Damaged data must end in kv::ArchiveError or be read
// in part, never crash or allocate without bound; what reads back must write again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Effect.h"
#include "foundation/Xml.h"
#include "pageobjects/PictureOperation.h"
#include "platform/Archive.h"
#include "platform/GlobalMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      CPictureOperationList list;
      try {
        CArchive in(bytes);
        kv::SerializeOperations(in, list);
      } catch (const kv::ArchiveError&) {
        return 0;
      }
      std::string out;
      CArchive store(&out);
      kv::SerializeOperations(store, list);
      break;
    }
    case 1: {
      CEffect effect;
      try {
        CArchive in(bytes);
        effect.Serialize(in);
      } catch (const kv::ArchiveError&) {
        return 0;
      }
      std::string out;
      CArchive store(&out);
      effect.Serialize(store);
      break;
    }
    default: {
      kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(bytes);
      XmlDocument doc = LoadXmlDocumentFromMemory(memory, bytes.size());
      XmlElement root = GetRootElement(doc);
      if (!root) return 0;
      XmlCollection children = GetChildren(root);
      XmlDocument written;
      CreateXmlDocument(written);
      InitXmlDocument(written, "operations", "");
      for (long i = 0, n = GetChildCount(children); i < n && i < 64; ++i)
        if (auto operation = CPictureOperation::FromXml(GetChildItem(children, i)))
          if (XmlElement element = operation->WriteXml(written)) AddChild(GetRootElement(written), element, -1);
      break;
    }
  }
  return 0;
}
