// Feeds random bytes to the readers of product data and users: the first byte chooses a
// category element, a user element, the record form of a user list, or a type archive.
// Damaged input must be skipped or end in kv::ArchiveError, never crash, and what was
// read from XML must write and read back alike.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzRoundTrip.h"

namespace {

template <typename Record>
void RoundTrip(const XmlElement& element) {
  Record first;
  first.ReadXml(element);
  const std::string text = kv::fuzz::XmlTextOf([&](const XmlDocument& doc) { return first.WriteXml(doc); });
  Record second;
  second.ReadXml(kv::fuzz::XmlFirstChild(text));
  if (kv::fuzz::XmlTextOf([&](const XmlDocument& doc) { return second.WriteXml(doc); }) != text) __builtin_trap();
}

void ReadElement(const uint8_t* data, size_t size, bool category) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(data, size);
  XmlElement root = GetRootElement(LoadXmlDocumentFromMemory(block, size));
  if (!root) return;
  if (category) {
    RoundTrip<CKVCategory>(root);
    CNewspaperCategory own;
    own.ReadOwnTemplatesXml(root);
    own.CreateProject();
  } else {
    RoundTrip<CUser>(root);
  }
}

void ReadUsers(const uint8_t* data, size_t size) {
  CUserList users;
  CArchive in(data, size);
  try {
    users.Serialize(in);
  } catch (const kv::ArchiveError&) {
  }
  for (CUser* user : users) delete user;
}

void ReadTypeArchive(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("kv-fuzz-type-" + std::to_string(::getpid()) + ".zip")).string();
  if (!kv::WriteFileAtomically(path, data, size)) return;
  std::unique_ptr<CPrjType> type = kv::CreatePrjType(path);
  if (type) type->GetPreviewPicture(true, true);
  std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = new kv::MessageRecorder();
  quiet->Clear();
  if (size < 1) return 0;
  switch (data[0] & 3) {
    case 0:
      ReadElement(data + 1, size - 1, true);
      break;
    case 1:
      ReadElement(data + 1, size - 1, false);
      break;
    case 2:
      ReadUsers(data + 1, size - 1);
      break;
    default:
      ReadTypeArchive(data + 1, size - 1);
      break;
  }
  return 0;
}
