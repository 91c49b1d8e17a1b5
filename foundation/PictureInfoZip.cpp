// A picture read from an entry of a ZIP archive: apart from the rest of the picture, so
// that what only reads and scales pictures does not load the archive library.
#include <zip.h>

#include "foundation/BmpFile.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipEntry.h"
#include "platform/GlobalMemory.h"

bool CPictureInfo::LoadFromZip(const std::string& name, zip_t* archive) {
  std::string bytes;
  if (!kv::ReadZipEntry(archive, name, bytes, uint64_t(INT32_MAX), kv::kBmpFileMinSize)) return false;
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(bytes);
  if (!memory) return false;
  return SetFromGlobalBmpFile(memory, int(bytes.size()));
}
