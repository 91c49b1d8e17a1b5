#pragma once
// Field-by-field access to memory-manager blocks for records that park themselves there:
// several fields written at a running offset in one step, and bounded reads.
#include <cstdint>
#include <initializer_list>

namespace kv {

struct PoolPart {
  const void* data;
  uint64_t size;
};

// Writes the parts one after another at `offset`. A handle of 0 gets a new block of
// offset + their size; a handed-in block too small fails before anything is written and
// stays its owner's, as does one whose write fails (a block made here is freed and the
// handle set to 0). On success the offset moves past the parts.
bool WritePoolParts(uint32_t& handle, uint64_t& offset, std::initializer_list<PoolPart> parts);
// A 32-bit value at `offset`, within the block.
bool ReadPoolInt32(uint32_t handle, uint64_t offset, int32_t& value);
// `count` bytes at `offset`, within the block.
bool ReadPoolBytes(uint32_t handle, uint64_t offset, void* buffer, uint64_t count);

}  // namespace kv
