/*
 * Splits crossword answers into characters and moves word entries and letter grids between memory,
 * a byte archive and pool blocks. Each Serialize handles both directions by branching on
 * ar.IsStoring(), and the lists write their count ahead of their elements. On loading, that count
 * passes through ReadCrosswordCount before an element is created, so a damaged count ends in
 * kv::ArchiveError instead of a runaway loop. Grids nest as table, row and cell, each level owning
 * the next through unique_ptr, so Clone has to copy level by level.
 */
#include "puzzles/CrosswordTable.h"

#include "foundation/MemMgr.h"
#include "platform/Text.h"
#include "foundation/PoolStream.h"

namespace {

// A count read from an archive: never negative, never more than `limit`, and never more
// records of at least `minBytes` each than the data still holds.
uint32_t ReadCrosswordCount(CArchive& ar, size_t minBytes, uint32_t limit, const char* what) {
  int32_t count = 0;
  ar >> count;
  // The sign is tested first, since the casts would turn a negative count into a huge one.
  // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 300 bytes
  // left and 16 per record, 18 passes and 19 throws.
  if (count < 0 || static_cast<uint32_t>(count) > limit || static_cast<size_t>(count) > ar.BytesLeft() / minBytes)
    throw kv::ArchiveError(what);
  return static_cast<uint32_t>(count);
}

// Smallest archive records: two empty strings; five flags, three empty strings and two
// indexes; an empty row.
constexpr size_t kMinItemBytes = 2;
constexpr size_t kMinCellBytes = 5 + 3 + 8;
constexpr size_t kMinRowBytes = 4;

}  // namespace

// Cuts the text wherever DecodeUtf8 moves the position to and keeps the original bytes, so the
// pieces joined again give the text. "KÄSE" yields four strings, the second two bytes long; word
// lengths in the grid count these pieces, not bytes.
std::vector<std::string> SplitCrosswordLetters(const std::string& text) {
  std::vector<std::string> letters;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    kv::DecodeUtf8(text, pos);
    letters.push_back(text.substr(start, pos - start));
  }
  return letters;
}

// ---- entries ------------------------------------------------------------------------------

std::unique_ptr<CCrosswordItem> CCrosswordItem::Clone() const {
  auto copy = std::make_unique<CCrosswordItem>();
  copy->m_hint = m_hint;
  copy->m_definition = m_definition;
  return copy;
}

void CCrosswordItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_definition << m_hint;
  } else {
    ar >> m_definition >> m_hint;
  }
}

// The 8 stands for two length fields of 4 bytes: "HUT" with a question of 13 bytes needs 3 + 13 +
// 8 = 24.
int CCrosswordItem::GetStoredSize() const { return static_cast<int>(m_hint.size() + m_definition.size() + 8); }

bool CCrosswordItem::SaveToPool(uint32_t& handle, uint64_t& offset) const {
  CMemMgr* mgr = CMemMgr::Instance();
  bool allocated = false;
  if (!CPoolStream::PrepareBlock(mgr, handle, offset, GetStoredSize(), allocated)) return false;
  CPoolStream out(mgr, handle, offset);
  if (out.WriteText(m_hint) && out.WriteText(m_definition)) return true;
  // DropBlock is handed the flag that PrepareBlock set, so the two calls belong together.
  CPoolStream::DropBlock(mgr, handle, allocated);
  return false;
}

bool CCrosswordItem::LoadFromPool(uint32_t handle, uint64_t& offset) {
  CMemMgr* mgr = CMemMgr::Instance();
  if (!mgr || handle == 0 || mgr->GetSize(handle) == 0) return false;
  CPoolStream in(mgr, handle, offset);
  // Both texts are read into locals first, so a record that breaks off leaves the entry unchanged.
  std::string hint, definition;
  if (!in.ReadText(hint) || !in.ReadText(definition)) return false;
  m_hint = std::move(hint);
  m_definition = std::move(definition);
  return true;
}

CCrosswordItem* CCrosswordItemList::GetAt(int position) const {
  return position >= 0 && position < GetCount() ? m_entries[position].get() : nullptr;
}

// Compares addresses, not texts: two entries with the same answer keep different positions. The
// result is what a grid stores as row_index or col_index.
int CCrosswordItemList::IndexOf(const CCrosswordItem* item) const {
  if (!item) return -1;
  for (int k = 0; k < GetCount(); ++k) {
    if (m_entries[k].get() == item) return k;
  }
  return -1;
}

// Null is dropped because Serialize dereferences the entries without a check.
void CCrosswordItemList::Add(std::unique_ptr<CCrosswordItem> item) {
  if (item) m_entries.push_back(std::move(item));
}

void CCrosswordItemList::RemoveAt(int position) {
  if (position >= 0 && position < GetCount()) m_entries.erase(m_entries.begin() + position);
}

void CCrosswordItemList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(m_entries.size());
    for (const auto& entry : m_entries) entry->Serialize(ar);
    return;
  }
  // The limit is the largest int32_t, so in practice the bytes left decide: with 10 left, at most
  // 5 entries are accepted.
  const uint32_t count = ReadCrosswordCount(ar, kMinItemBytes, UINT32_MAX >> 1, "Die Wortliste ist beschädigt.");
  for (uint32_t k = 0; k < count; ++k) {
    auto entry = std::make_unique<CCrosswordItem>();
    entry->Serialize(ar);
    m_entries.push_back(std::move(entry));
  }
}

// ---- grids ----------------------------------------------------------------------------------

void CCrosswordCell::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The fields carry no names in the archive, so both branches must list them in the same order.
    ar << head << row_head << col_head << row << col << string << row_word << col_word << row_index << col_index;
  } else {
    ar >> head >> row_head >> col_head >> row >> col >> string >> row_word >> col_word >> row_index >> col_index;
  }
}

std::unique_ptr<CCrosswordRow> CCrosswordRow::Clone() const {
  auto copy = std::make_unique<CCrosswordRow>();
  for (const auto& cell : cells) copy->cells.push_back(cell->Clone());
  return copy;
}

void CCrosswordRow::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(cells.size());
    for (const auto& cell : cells) cell->Serialize(ar);
    return;
  }
  const uint32_t count =
      ReadCrosswordCount(ar, kMinCellBytes, kMaxCrosswordCells, "Das Kreuzworträtsel ist beschädigt.");
  for (uint32_t k = 0; k < count; ++k) {
    auto cell = std::make_unique<CCrosswordCell>();
    cell->Serialize(ar);
    cells.push_back(std::move(cell));
  }
}

// Every position gets its own blank cell, so GetCell is non-null throughout rowCount ×
// columnCount. A count of zero or less simply adds nothing.
CCrosswordTable::CCrosswordTable(int rowCount, int columnCount) {
  for (int r = 0; r < rowCount; ++r) {
    auto row = std::make_unique<CCrosswordRow>();
    for (int c = 0; c < columnCount; ++c) row->cells.push_back(std::make_unique<CCrosswordCell>());
    rows.push_back(std::move(row));
  }
}

CCrosswordCell* CCrosswordTable::GetCell(int row, int column) const {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  // The column is checked against this row's own length, since rows that were loaded can differ in
  // length.
  const auto& cells = rows[row]->cells;
  if (column < 0 || column >= static_cast<int>(cells.size())) return nullptr;
  return cells[column].get();
}

std::unique_ptr<CCrosswordTable> CCrosswordTable::Clone() const {
  auto copy = std::make_unique<CCrosswordTable>();
  for (const auto& row : rows) copy->rows.push_back(row->Clone());
  return copy;
}

void CCrosswordTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(rows.size());
    for (const auto& row : rows) row->Serialize(ar);
    return;
  }
  const uint32_t count =
      ReadCrosswordCount(ar, kMinRowBytes, kMaxCrosswordCells, "Das Kreuzworträtsel ist beschädigt.");
  for (uint32_t k = 0; k < count; ++k) {
    auto row = std::make_unique<CCrosswordRow>();
    row->Serialize(ar);
    rows.push_back(std::move(row));
  }
}
