/*
 * Keeps a table's cells as rows that own them, and moves them between memory, archive, memory pool
 * and XML. The row and column counts stand beside the row list, and the editing methods change
 * both together. Saving to the pool empties the row list but keeps the counts, so the content has
 * to be loaded again before its cells are used. The archive form of the grid is a flat run of
 * cells, whereas its pool form is a list of row records.
 */
#include "tables/TableContent.h"

#include <algorithm>

#include "foundation/MemMgr.h"
#include "foundation/PoolStream.h"

namespace {

// The smallest pool record of a cell (text length and background flag) and of a row.
constexpr uint64_t kMinCellRecord = 5;
constexpr uint64_t kMinRowRecord = 4;

template <class List>
bool ValidIndex(const List& list, int index) {
  return index >= 0 && size_t(index) < list.size();
}

}  // namespace

// ---- rows -----------------------------------------------------------------------------

CTableCellContent* CTableRowContent::GetAt(int index) const {
  return ValidIndex(m_cells, index) ? m_cells[size_t(index)].get() : nullptr;
}

void CTableRowContent::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_cells.size());
    for (const auto& cell : m_cells)
      if (cell) cell->Serialize(ar);
    return;
  }
  int32_t count = 0;
  ar >> count;
  // A cell takes at least one byte, so a larger count cannot be genuine. The test comes before the
  // clear, so the row keeps its cells when this throws.
  if (count < 0 || uint64_t(count) > ar.BytesLeft()) throw kv::ArchiveError("Die Tabellenzeile ist beschädigt.");
  m_cells.clear();
  for (int32_t i = 0; i < count; ++i) {
    auto cell = std::make_unique<CTableCellContent>();
    cell->Serialize(ar);
    m_cells.push_back(std::move(cell));
  }
}

uint32_t CTableRowContent::GetStoredSize() const {
  uint64_t size = 8;
  for (const auto& cell : m_cells)
    if (cell) size += cell->GetStoredSize();
  return uint32_t(size);
}

bool CTableRowContent::WritePoolRecord(CPoolStream& out) const { return kv::tables::WriteRecordList(out, m_cells); }

bool CTableRowContent::SaveToPool(uint32_t& handle, uint64_t& offset) {
  if (!CPoolStream::SaveRecord(handle, offset, GetStoredSize(), [this](CPoolStream& out) { return WritePoolRecord(out); }))
    return false;
  // The cells are dropped only after the record is written, so a failed save leaves the row
  // usable.
  m_cells.clear();
  return true;
}

// The offset is passed by reference because the rows of a table lie one behind the other in the
// same block, and CTableContent::LoadFromPool hands it on from row to row.
bool CTableRowContent::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!kv::tables::PoolBlockUsable(handle)) return false;
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  return kv::tables::ReadRecordList(in, handle, offset, kMinCellRecord, m_cells);
}

XmlElement CTableRowContent::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "rowobject");
  if (!element) return {};
  for (const auto& cell : m_cells) {
    if (!cell) continue;
    if (XmlElement child = cell->WriteXml(doc)) AddChild(element, child, -1);
  }
  return element;
}

// Takes each child as a cell without looking at its tag, so the row becomes as long as its child
// list. CTableContent::ReadXml evens out the lengths afterwards.
void CTableRowContent::ReadXml(const XmlElement& element) {
  m_cells.clear();
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    auto cell = std::make_unique<CTableCellContent>();
    cell->ReadXml(GetChildItem(children, i));
    m_cells.push_back(std::move(cell));
  }
}

// ---- the grid -------------------------------------------------------------------------

bool CTableContent::Rebuild() {
  m_rows.clear();
  for (int r = 0; r < m_nRows; ++r) m_rows.push_back(CreateRow(nullptr));
  return true;
}

// Not a resize that keeps text: Rebuild throws the old rows away. SetSize(2, 3) leaves two rows of
// three blank cells, and negative counts become 0.
bool CTableContent::SetSize(int rows, int columns) {
  m_nRows = std::max(rows, 0);
  m_nColumns = std::max(columns, 0);
  return Rebuild();
}

// The new row is m_nColumns wide whatever the length of the source. In a table of 4 columns, a
// source with 2 cells gives 2 clones and 2 blank cells; one with 5 cells loses its last. Without a
// source the whole row is blank.
std::unique_ptr<CTableRowContent> CTableContent::CreateRow(const CTableRowContent* source) const {
  auto row = std::make_unique<CTableRowContent>();
  for (int c = 0; c < m_nColumns; ++c) {
    const CTableCellContent* from = source ? source->GetAt(c) : nullptr;
    if (from) {
      std::unique_ptr<CTextContent> clone = from->Clone();
      // Clone returns the base type, so ownership is released and wrapped again. The cast relies
      // on a cell's Clone creating a CTableCellContent.
      row->AddTail(std::unique_ptr<CTableCellContent>(static_cast<CTableCellContent*>(clone.release())));
    } else {
      row->AddTail(std::make_unique<CTableCellContent>());
    }
  }
  return row;
}

bool CTableContent::AddRowFirst(const CTableRowContent* source) {
  m_rows.insert(m_rows.begin(), CreateRow(source));
  ++m_nRows;
  return true;
}

bool CTableContent::AddRow(const CTableRowContent* source) {
  m_rows.push_back(CreateRow(source));
  ++m_nRows;
  return true;
}

// The index must name an existing row, so the row count itself is refused and appending is left to
// AddRow. The source may be a row of this table, since it is cloned before the list shifts.
bool CTableContent::InsertRow(int index, const CTableRowContent* source) {
  if (!ValidIndex(m_rows, index)) return false;
  m_rows.insert(m_rows.begin() + index, CreateRow(source));
  ++m_nRows;
  return true;
}

bool CTableContent::RemoveRow(int index) {
  if (!ValidIndex(m_rows, index)) return false;
  m_rows.erase(m_rows.begin() + index);
  --m_nRows;
  return true;
}

bool CTableContent::AddColumnFirst() { return InsertColumn(0); }

bool CTableContent::AddColumn() {
  for (auto& row : m_rows)
    if (row) row->AddTail(std::make_unique<CTableCellContent>());
  ++m_nColumns;
  return true;
}

bool CTableContent::InsertColumn(int index) {
  for (auto& row : m_rows) {
    if (!row) continue;
    auto& cells = row->GetCells();
    // Index 0 is tested separately because a row without cells has no valid index, yet inserting
    // at its beginning is well defined.
    if (index == 0 || ValidIndex(cells, index)) cells.insert(cells.begin() + index, std::make_unique<CTableCellContent>());
  }
  ++m_nColumns;
  return true;
}

// The index is checked against the table's width first, then against each row. With 4 columns and
// index 3, a row of only 3 cells stays as it is.
bool CTableContent::RemoveColumn(int index) {
  if (index < 0 || index >= m_nColumns) return false;
  for (auto& row : m_rows) {
    if (!row) continue;
    auto& cells = row->GetCells();
    if (ValidIndex(cells, index)) cells.erase(cells.begin() + index);
  }
  --m_nColumns;
  return true;
}

// Null does not prove that the position lies outside the table: after SaveToPool the counts still
// stand, but there are no rows to look in.
CTableCellContent* CTableContent::GetCell(int row, int column) const {
  if (!ValidIndex(m_rows, row) || !m_rows[size_t(row)]) return nullptr;
  return m_rows[size_t(row)]->GetAt(column);
}

bool CTableContent::FindCell(const CTableCellContent* cell, int& row, int& column) const {
  return kv::tables::FindInGrid(m_rows, cell, row, column);
}

std::unique_ptr<CTableContent> CTableContent::Clone() const {
  auto copy = std::make_unique<CTableContent>();
  copy->CopyFrom(*this);
  return copy;
}

void CTableContent::CopyFrom(const CTableContent& source) {
  // Without this test a copy onto itself would clear the rows it is about to read.
  if (&source == this) return;
  m_rows.clear();
  // Starts at 0 because AddRow counts each row it adds. The column count must be set before the
  // loop, since CreateRow takes the width from it.
  m_nRows = 0;
  m_nColumns = source.m_nColumns;
  for (const auto& row : source.m_rows)
    if (row) AddRow(row.get());
}

// Appends to the list without clearing it, and returns whether this call added something. Blank
// cells leave no entry, so a position in the list does not tell which cell a text came from.
bool CTableContent::GetTexts(StringList& texts) const {
  bool any = false;
  for (const auto& row : m_rows) {
    if (!row) continue;
    for (const auto& cell : row->GetCells()) {
      if (!cell || cell->GetText().empty()) continue;
      texts.push_back(cell->GetText());
      any = true;
    }
  }
  return any;
}

// The search goes on after the first hit; the flag only gathers whether some cell changed.
bool CTableContent::ReplaceText(const StringList& find, const StringList& replace, bool wholeText) {
  bool changed = false;
  for (const auto& row : m_rows) {
    if (!row) continue;
    for (const auto& cell : row->GetCells())
      if (cell && cell->ReplaceText(find, replace, wholeText)) changed = true;
  }
  return changed;
}

// ---- stored forms ---------------------------------------------------------------------

void CTableContent::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // No cell count is written per row, unlike in CTableRowContent::Serialize. The reader cuts the
    // run of cells into rows by the column count alone, so the rows must all be that long.
    ar << m_nRows << m_nColumns;
    for (const auto& row : m_rows) {
      if (!row) continue;
      for (const auto& cell : row->GetCells())
        if (cell) cell->Serialize(ar);
    }
    return;
  }
  m_rows.clear();
  int32_t rows = 0, columns = 0;
  // The product is formed in 64 bits, where two non-negative 32-bit counts cannot overflow it. A
  // table without columns is charged one byte per row, so 500 rows of 0 columns still need 500
  // bytes.
  ar >> rows >> columns;
  // Every cell takes at least its one-byte text length, and the layout behind the content
  // at least a height per row: counts beyond the data are damage.
  if (rows < 0 || columns < 0 || uint64_t(rows) * uint64_t(std::max(columns, 1)) > ar.BytesLeft())
    throw kv::ArchiveError("Der Tabelleninhalt ist beschädigt.");
  m_nRows = rows;
  m_nColumns = columns;
  for (int32_t r = 0; r < rows; ++r) {
    auto row = std::make_unique<CTableRowContent>();
    for (int32_t c = 0; c < columns; ++c) {
      auto cell = std::make_unique<CTableCellContent>();
      cell->Serialize(ar);
      row->AddTail(std::move(cell));
    }
    m_rows.push_back(std::move(row));
  }
}

// Counts only rows below m_nRows, the same ones SaveToPool writes, on top of the two leading
// counts.
uint32_t CTableContent::GetStoredSize() const {
  uint64_t size = 8;
  for (size_t r = 0; r < m_rows.size() && r < size_t(std::max(m_nRows, 0)); ++r)
    if (m_rows[r]) size += m_rows[r]->GetStoredSize();
  return uint32_t(size);
}

bool CTableContent::SaveToPool(uint32_t& handle, uint64_t& offset) {
  const auto write = [this](CPoolStream& out) {
    bool ok = out.WriteInt(m_nRows) && out.WriteInt(m_nColumns);
    // The record holds as many rows as it says, so a missing row is written empty.
    for (int32_t r = 0; ok && r < m_nRows; ++r) {
      const CTableRowContent* row = ValidIndex(m_rows, r) ? m_rows[size_t(r)].get() : nullptr;
      ok = row ? row->WritePoolRecord(out) : out.WriteInt(0);
    }
    return ok;
  };
  // The rows go only once the whole record is written: a failure keeps the content whole.
  if (!CPoolStream::SaveRecord(handle, offset, GetStoredSize(), write)) return false;
  m_rows.clear();
  return true;
}

bool CTableContent::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!kv::tables::PoolBlockUsable(handle)) return false;
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  int32_t rows = 0, columns = 0;
  if (!in.ReadInt(rows) || !in.ReadInt(columns)) return false;
  // Dividing gives the most rows the rest can hold: 10 bytes allow 2. The column count needs no
  // upper limit here, as each row's record decides its own length. A refusal at this point leaves
  // the content unchanged.
  if (rows < 0 || columns < 0 || uint64_t(rows) > in.BytesLeft() / kMinRowRecord) return false;
  m_nRows = rows;
  m_nColumns = columns;
  m_rows.clear();
  for (int32_t r = 0; r < rows; ++r) {
    auto row = std::make_unique<CTableRowContent>();
    if (!row->LoadFromPool(handle, offset)) return false;
    m_rows.push_back(std::move(row));
  }
  return true;
}

XmlElement CTableContent::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "table");
  if (!element) return {};
  SetAttributeInt(element, "rows", m_nRows);
  SetAttributeInt(element, "columns", m_nColumns);
  // A table without rows gets no "rows" child, which ReadXml takes as 0 rows and 0 columns.
  if (m_rows.empty()) return element;
  XmlElement rows = CreateElement(doc, XMLELEMTYPE_ELEMENT, "rows");
  if (!rows) return element;
  for (const auto& row : m_rows) {
    if (!row) continue;
    if (XmlElement child = row->WriteXml(doc)) AddChild(rows, child, -1);
  }
  AddChild(element, rows, -1);
  return element;
}

void CTableContent::ReadXml(const XmlElement& element) {
  // A null element keeps the present content, while an element without "rows" empties it.
  if (!element) return;
  m_rows.clear();
  int columns = 0;
  if (XmlElement rows = GetChildElement(element, "rows")) {
    XmlCollection children = GetChildren(rows);
    const long count = GetChildCount(children);
    for (long i = 0; i < count; ++i) {
      auto row = std::make_unique<CTableRowContent>();
      row->ReadXml(GetChildItem(children, i));
      columns = std::max(columns, row->GetCount());
      m_rows.push_back(std::move(row));
    }
  }
  // The counts are what the element holds, whatever its attributes say.
  m_nRows = int32_t(m_rows.size());
  // The longest row sets the width and shorter ones are filled with blank cells: lengths 2, 4 and
  // 3 give 4 columns and add 2, 0 and 1 cells. Rows of unequal length would shift cells in the
  // archive form.
  m_nColumns = columns;
  for (auto& row : m_rows)
    while (row->GetCount() < columns) row->AddTail(std::make_unique<CTableCellContent>());
}
