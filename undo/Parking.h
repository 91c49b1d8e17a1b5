#pragma once
// Records that wait in the memory manager while an undo command holds them: each writes
// itself into a block of its own and frees its bulky parts, and reads them back before
// it goes into its object again.
#include <cstdint>

#include "foundation/MemMgr.h"

namespace UndoRedo {

// Writes the record into a new block; a record that cannot be parked stays in memory.
template <class Record>
void ParkRecord(Record& record, uint32_t& block) {
  uint32_t handle = 0;
  uint64_t offset = 0;
  if (record.SaveToPool(handle, offset)) block = handle;
}

// Reads a parked record back from its block and frees the block; true at once when the
// record was not parked.
template <class Record>
bool UnparkRecord(Record& record, uint32_t& block) {
  if (block == 0) return true;
  uint64_t offset = 0;
  if (!record.LoadFromPool(block, offset)) return false;
  if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(block);
  block = 0;
  return true;
}

inline void FreeParkedBlock(uint32_t& block) {
  if (block == 0) return;
  if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(block);
  block = 0;
}

}  // namespace UndoRedo
