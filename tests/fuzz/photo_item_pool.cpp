// Feeds random bytes to the photo item's readers: a parked block in the memory manager
// (stored length, then picture bytes) and the reference form of the archive. Nothing may
// crash or read beyond the block; a photo that reads back parks and reads back alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "albums/ImageItems.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzPool.h"

namespace {

// The first byte chooses whether the stored length is taken from the input or is the
// real one; the block holds the rest.
void ReadBlock(const uint8_t* data, size_t size) {
  if (size < 5) return;
  CMemMgr& pool = FuzzPool();
  const bool ownLength = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const uint32_t handle = pool.Alloc(bytes.size() + (ownLength ? 0 : 4), false);
  if (handle == 0) return;
  uint64_t at = 0;
  if (!ownLength) {
    const int32_t length = int32_t(bytes.size());
    pool.Write(handle, &length, 4, 0);
    at = 4;
  }
  pool.Write(handle, bytes.data(), bytes.size(), at);
  CPictureKVObj item;
  item.SetPersistent(false);
  uint32_t h = handle;
  uint64_t offset = 0;
  if (item.LoadFromPool(h, offset)) {
    if (offset > pool.GetSize(handle) || !item.GetImage()) __builtin_trap();
    const std::string read(reinterpret_cast<const char*>(item.GetImage()->GetInfoHeader()),
                           size_t(item.GetImage()->GetSize()));
    uint32_t parked = 0;
    uint64_t written = 0;
    if (!item.SaveToPool(parked, written) || written != read.size() + 4) __builtin_trap();
    CPictureKVObj back;
    back.SetPersistent(false);
    uint64_t readBack = 0;
    if (!back.LoadFromPool(parked, readBack) || readBack != written) __builtin_trap();
    if (std::string(reinterpret_cast<const char*>(back.GetImage()->GetInfoHeader()),
                    size_t(back.GetImage()->GetSize())) != read)
      __builtin_trap();
    pool.Free(parked);
  } else if (offset != 0) {
    __builtin_trap();
  }
  pool.Free(handle);
}

void ReadReference(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    CPictureKVObj item;
    item.SetPersistent(false);
    CArchive in(bytes);
    item.SerializeRef(in, (data[0] & 1) != 0);
  } catch (const kv::ArchiveError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = new kv::MessageRecorder();
  quiet->Clear();
  ReadBlock(data, size);
  ReadReference(data, size);
  return 0;
}
