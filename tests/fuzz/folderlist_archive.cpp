// Feeds random bytes to the archive readers of a folder tree and of a folder list.
// Damaged data, counts past the data and trees nested too deep must end in
// kv::ArchiveError, never a crash, a deep stack or a huge allocation; a tree that reads
// completely must store and read back alike. Objects of every stored size are read:
// reading draws nothing (the mask waits for the first drawing).
#include <cstdint>
#include <string>

#include "platform/Archive.h"
#include "tables/DrawFolderList.h"
#include "tables/FolderObject.h"
#include "tests/fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CArchive in(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      CDrawFolderList object;
      object.Serialize(in);
      if (object.GetMask()) __builtin_trap();
    } else {
      CFolderObject tree;
      tree.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(tree);
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}
