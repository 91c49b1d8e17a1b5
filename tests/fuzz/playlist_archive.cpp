// Feeds random bytes to the archive readers of a CD track list and of its page object.
// Damaged data must end in kv::ArchiveError, never a crash or a huge allocation, and a
// track list that reads completely must store and read back alike.
#include <cstdint>
#include <string>

#include "media/DrawPlayList.h"
#include "media/PlayListObject.h"
#include "platform/Archive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CArchive in(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      CDrawPlayList object;
      object.Serialize(in);
    } else {
      CPlayListObject list;
      list.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(list);
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}
