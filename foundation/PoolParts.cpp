/*
 * Checks the whole range against the block's size before any byte moves, then goes through the
 * shared memory manager; both operations fail without it.
 */
#include "foundation/PoolParts.h"

#include "foundation/MemMgr.h"

namespace kv {

bool WritePoolParts(uint32_t& handle, uint64_t& offset, std::initializer_list<PoolPart> parts) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool) return false;
  uint64_t needed = 0;
  for (const PoolPart& part : parts) needed += part.size;
  // Remembered here because the handle is nonzero from then on, and only a block made in this call
  // may be freed on failure.
  const bool allocated = handle == 0;
  if (allocated) {
    handle = pool->Alloc(offset + needed, false);
    if (handle == 0) return false;
  } else if (pool->GetSize(handle) < offset || pool->GetSize(handle) - offset < needed) {
    return false;
  }
  // The caller's offset stays put until all parts are written: parts of 4 and 12 bytes at 8 move
  // it to 24.
  uint64_t at = offset;
  for (const PoolPart& part : parts) {
    if (part.size != 0 && !pool->Write(handle, part.data, part.size, at)) {
      if (allocated) {
        pool->Free(handle);
        handle = 0;
      }
      return false;
    }
    at += part.size;
  }
  offset = at;
  return true;
}

bool ReadPoolBytes(uint32_t handle, uint64_t offset, void* buffer, uint64_t count) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool || handle == 0) return false;
  const uint64_t blockSize = pool->GetSize(handle);
  // Testing the offset first keeps the subtraction from wrapping below zero.
  if (offset > blockSize || blockSize - offset < count) return false;
  return count == 0 || pool->Read(handle, buffer, count, offset);
}

bool ReadPoolInt32(uint32_t handle, uint64_t offset, int32_t& value) {
  return ReadPoolBytes(handle, offset, &value, 4);
}

}  // namespace kv
