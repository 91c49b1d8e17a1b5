#pragma once
// Pieces shared by the table records: the lists of owned records in a pool block (a count,
// then each record), the search of a grid, and a background that a record owns or shares.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/MemMgr.h"
#include "foundation/PoolStream.h"
#include "tables/TableBackground.h"

namespace kv::tables {

// The count of the records present, then each record's pool form.
template <class Item>
bool WriteRecordList(CPoolStream& out, const std::vector<std::unique_ptr<Item>>& items) {
  int32_t count = 0;
  for (const auto& item : items)
    if (item) ++count;
  if (!out.WriteInt(count)) return false;
  for (const auto& item : items)
    if (item && !item->WritePoolRecord(out)) return false;
  return true;
}

// Replaces `items` by the records the block holds at the stream's offset. A count that
// cannot fit the bytes left (each record takes at least `minRecord`) or a record that
// does not read leaves the list empty.
template <class Item>
bool ReadRecordList(CPoolStream& in, uint32_t handle, uint64_t& offset, uint64_t minRecord,
                    std::vector<std::unique_ptr<Item>>& items) {
  int32_t count = 0;
  items.clear();
  if (!in.ReadInt(count) || count < 0 || uint64_t(count) > in.BytesLeft() / minRecord) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto item = std::make_unique<Item>();
    if (!item->LoadFromPool(handle, offset)) {
      items.clear();
      return false;
    }
    items.push_back(std::move(item));
  }
  return true;
}

// The row and column of that very item in a grid of rows of owned items.
template <class Rows, class Item>
bool FindInGrid(const Rows& rows, const Item* item, int& row, int& column) {
  if (!item) return false;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r]) continue;
    const auto& cells = rows[r]->GetCells();
    for (size_t c = 0; c < cells.size(); ++c) {
      if (cells[c].get() != item) continue;
      row = int(r);
      column = int(c);
      return true;
    }
  }
  return false;
}

// The start of a record's LoadFromPool: a usable block.
inline bool PoolBlockUsable(uint32_t handle) {
  CMemMgr* pool = CMemMgr::Instance();
  return pool && handle != 0 && pool->GetSize(handle) != 0;
}

// A background that the record deletes when it owns it and only forgets when shared.
class BackgroundSlot {
 public:
  BackgroundSlot() : background_(new CTableBackground) {}
  ~BackgroundSlot() { Release(); }
  BackgroundSlot(const BackgroundSlot&) = delete;
  BackgroundSlot& operator=(const BackgroundSlot&) = delete;

  CTableBackground* Get() const { return background_; }
  bool Owns() const { return owns_; }
  void Release() {
    if (owns_) delete background_;
    background_ = nullptr;
  }
  void Set(CTableBackground* background, bool owns) {
    if (background != background_) Release();
    background_ = background;
    owns_ = owns;
  }
  // None stays none, a shared background is shared, an owned one cloned.
  void CopyFrom(const BackgroundSlot& source) {
    if (&source == this) return;
    Release();
    owns_ = true;
    if (!source.background_) return;
    if (source.owns_)
      Set(source.background_->Clone().release(), true);
    else
      Set(source.background_, false);
  }
  // The has-background byte and the background's record.
  bool WritePoolRecord(CPoolStream& out) const {
    const uint8_t has = background_ ? 1 : 0;
    return out.Write(&has, 1) && (!has || background_->WritePoolRecord(out));
  }
  // The byte, then a new owned background, or none for 0.
  bool LoadFromPool(CPoolStream& in, uint32_t handle, uint64_t& offset) {
    uint8_t has = 0;
    if (!in.Read(&has, 1)) return false;
    if (!has) {
      Release();
      return true;
    }
    auto background = std::make_unique<CTableBackground>();
    if (!background->LoadFromPool(handle, offset)) return false;
    Set(background.release(), true);
    return true;
  }

 private:
  CTableBackground* background_;
  bool owns_ = true;
};

}  // namespace kv::tables
