#pragma once
// Sequential reads and writes of one record in a memory-manager block, advancing the
// offset; every call after the first failure fails too.
#include <cstdint>
#include <string>

#include "foundation/MemMgr.h"

class CPoolStream {
 public:
  CPoolStream(CMemMgr* manager, uint32_t handle, uint64_t& offset)
      : m_mgr(manager), m_handle(handle), m_offset(offset) {}

  // The block a record of `size` bytes is saved into at `offset`: a new one when `handle` is
  // 0 (`allocated` is then set), else the given one, which must be large enough.
  static bool PrepareBlock(CMemMgr* manager, uint32_t& handle, uint64_t offset, uint64_t size, bool& allocated) {
    allocated = false;
    if (!manager) return false;
    if (handle != 0) return manager->GetSize(handle) >= offset + size;
    handle = manager->Alloc(size, false);
    allocated = handle != 0;
    return allocated;
  }
  // Frees a block PrepareBlock allocated, after a failed save.
  static void DropBlock(CMemMgr* manager, uint32_t& handle, bool allocated) {
    if (!allocated) return;
    manager->Free(handle);
    handle = 0;
  }

  // Saves one record: `write` gets a stream at `offset` in the block PrepareBlock gives for
  // `size` bytes. A block made here is freed again when writing fails. On success the
  // offset moves past the record.
  template <class Write>
  static bool SaveRecord(uint32_t& handle, uint64_t& offset, uint64_t size, Write write) {
    CMemMgr* manager = CMemMgr::Instance();
    bool allocated = false;
    if (!PrepareBlock(manager, handle, offset, size, allocated)) return false;
    uint64_t at = offset;
    CPoolStream out(manager, handle, at);
    if (!write(out)) {
      DropBlock(manager, handle, allocated);
      return false;
    }
    offset = at;
    return true;
  }

  bool Ok() const { return m_ok; }
  // For a record nested in this one that writes itself at the running offset.
  uint32_t Handle() const { return m_handle; }
  uint64_t& Offset() { return m_offset; }
  // Bytes of the block after the offset.
  uint64_t BytesLeft() const {
    const uint64_t size = m_mgr ? m_mgr->GetSize(m_handle) : 0;
    return size > m_offset ? size - m_offset : 0;
  }
  bool Write(const void* data, uint64_t count) {
    if (m_ok && count > 0) m_ok = m_mgr && m_mgr->Write(m_handle, data, count, m_offset);
    if (m_ok) m_offset += count;
    return m_ok;
  }
  bool Read(void* data, uint64_t count) {
    if (m_ok && count > 0) m_ok = m_mgr && count <= BytesLeft() && m_mgr->Read(m_handle, data, count, m_offset);
    if (m_ok) m_offset += count;
    return m_ok;
  }
  bool WriteInt(int32_t value) { return Write(&value, 4); }
  bool ReadInt(int32_t& value) { return Read(&value, 4); }
  // A length (32-bit) and the bytes without terminator.
  bool WriteText(const std::string& text) {
    return WriteInt(static_cast<int32_t>(text.size())) && Write(text.data(), text.size());
  }
  // The text ends at its first zero byte; a length past the block fails.
  bool ReadText(std::string& text) {
    int32_t length = 0;
    if (!ReadInt(length) || length < 0 || static_cast<uint64_t>(length) > BytesLeft()) return m_ok = false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!Read(bytes.data(), bytes.size())) return false;
    text.assign(bytes.c_str());
    return true;
  }

 private:
  CMemMgr* m_mgr;
  uint32_t m_handle;
  uint64_t& m_offset;
  bool m_ok = true;
};
