/*
 * Holds sudoku puzzles and the list that owns them, and moves both to and from the binary archive
 * and XML. A puzzle keeps its whole solution plus a second array with the numbers of the given
 * cells; XML stores only the positions of the givens and takes their numbers from the solution
 * again. The list names its shown puzzle by index, which loading and copying take over unchecked,
 * so a lookup with an index outside the list gives null. New puzzles are filled by the sudoku
 * manager and join the list only when that succeeds.
 */
#include "puzzles/Sudoku.h"

#include <cstring>
#include <string>

#include "foundation/Base64.h"
#include "platform/LittleEndian.h"
#include "puzzles/SudokuManager.h"

namespace {

constexpr int kBase64LineLength = 76;

// Empty input and a failed conversion both give an empty string.
std::string EncodeSudokuBytes(const void* data, size_t size) {
  if (size == 0) return {};
  size_t length = 0;
  kv::GlobalMemory text = Base64EncodeGlobal(kv::GlobalMemory::CopyOf(data, size), size, length, kBase64LineLength);
  if (text.IsNull()) return {};
  return std::string(reinterpret_cast<const char*>(text.Data()), length);
}

std::vector<uint8_t> DecodeSudokuBytes(const std::string& text) {
  size_t length = 0;
  kv::GlobalMemory bytes = Base64DecodeGlobal(kv::GlobalMemory::CopyOf(text), text.size(), length);
  if (bytes.IsNull()) return {};
  const uint8_t* p = bytes.Data();
  return std::vector<uint8_t>(p, p + length);
}

}  // namespace

// ---- tSUDOKU -------------------------------------------------------------------------

void tSUDOKU::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << level << size << cellCount;
    // Both arrays are written with exactly cellCount bytes, an absent or short one filled up with
    // zeros, because the reader expects two full arrays. A 9 × 9 puzzle takes 9 + 2 × 81 = 171
    // bytes.
    if (cellCount > 0) {
      std::vector<uint8_t> cells = solution;
      cells.resize(cellCount, 0);
      ar.Write(cells.data(), cells.size());
      cells = givens ? *givens : std::vector<uint8_t>();
      cells.resize(cellCount, 0);
      ar.Write(cells.data(), cells.size());
    }
    return;
  }
  int32_t newLevel = 0;
  uint8_t newSize = 0;
  int32_t count = 0;
  ar >> newLevel >> newSize >> count;
  // The count is checked before it sizes a buffer. Everything is read into locals first, so a
  // damaged record throws before any member has changed.
  if (!IsValidCellCount(count) || ar.BytesLeft() < 2 * static_cast<size_t>(count))
    throw kv::ArchiveError("Das Sudoku ist beschädigt.");
  std::vector<uint8_t> newSolution(count), newGivens(count);
  ar.Read(newSolution.data(), newSolution.size());
  ar.Read(newGivens.data(), newGivens.size());
  Clear();
  level = newLevel;
  size = newSize;
  cellCount = count;
  if (count > 0) {
    solution = std::move(newSolution);
    givens = std::move(newGivens);
  }
}

void tSUDOKU::ReadXml(const XmlElement& element) {
  if (!element) return;
  int value = 0;
  if (GetAttributeInt(element, "size", value)) size = static_cast<uint8_t>(value & 0xFF);
  if (GetAttributeInt(element, "level", value)) level = value;
  std::string text;
  if (GetAttribute(element, "data", text) && !text.empty()) {
    // Clear leaves size and level alone, so the two attributes read above survive it.
    std::vector<uint8_t> cells = DecodeSudokuBytes(text);
    // Only whole 9 × 9 or 16 × 16 grids are kept; anything else leaves an empty record.
    if (cells.empty() || !IsValidCellCount(static_cast<int32_t>(cells.size()))) return;
    Clear();
    cellCount = static_cast<int32_t>(cells.size());
    solution = std::move(cells);
  }
  text.clear();
  if (cellCount > 0 && GetAttribute(element, "indexes", text) && !text.empty()) {
    const std::vector<uint8_t> bytes = DecodeSudokuBytes(text);
    std::vector<uint8_t> marks(cellCount, 0);
    // Every four bytes are one little-endian cell index: 0A 00 00 00 marks cell 10, which gets
    // solution[10]. Leftover bytes at the end and indexes outside the grid are skipped.
    for (size_t k = 0; k + 4 <= bytes.size(); k += 4) {
      const int32_t index = kv::LeI32(bytes.data() + k);
      if (index >= 0 && index < cellCount) marks[index] = solution[index];
    }
    givens = std::move(marks);
  }
}

XmlElement tSUDOKU::WriteXml(const XmlDocument& doc, int /*reserved*/) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "sudoku");
  if (!element) return element;
  SetAttributeInt(element, "size", size);
  SetAttributeInt(element, "level", level);
  // Skipped when the solution is shorter than cellCount, since the encoder is told to read
  // cellCount bytes.
  if (cellCount > 0 && solution.size() >= static_cast<size_t>(cellCount))
    SetAttribute(element, "data", EncodeSudokuBytes(solution.data(), cellCount));
  if (cellCount > 0 && givens) {
    std::vector<uint8_t> indexes;
    for (int32_t i = 0; i < cellCount && i < static_cast<int32_t>(givens->size()); ++i) {
      // A zero means the cell is not given. Only the position of a given cell is stored, as four
      // bytes in fixed order, so 30 givens make 120 bytes before encoding.
      if (!(*givens)[i]) continue;
      uint8_t le[4];
      kv::StoreLe32(le, static_cast<uint32_t>(i));
      indexes.insert(indexes.end(), le, le + 4);
    }
    SetAttribute(element, "indexes", EncodeSudokuBytes(indexes.data(), indexes.size()));
  }
  return element;
}

// `other` must be a different record: the arrays are emptied here before they are copied.
void tSUDOKU::CopyFrom(const tSUDOKU& other) {
  cellCount = other.cellCount;
  level = other.level;
  size = other.size;
  solution.clear();
  givens.reset();
  if (cellCount >= 1) {
    solution = other.solution;
    givens = other.givens;
  }
}

// Drops the grid but keeps size and level; ReadXml relies on that.
void tSUDOKU::Clear() {
  solution.clear();
  givens.reset();
  cellCount = 0;
}

uint8_t tSUDOKU::GetSolutionValue(int index) const {
  return index >= 0 && index < static_cast<int>(solution.size()) ? solution[index] : 0;
}

uint8_t tSUDOKU::GetGivenValue(int index) const {
  return givens && index >= 0 && index < static_cast<int>(givens->size()) ? (*givens)[index] : 0;
}

// The level takes no part, and absent givens differ from an array of zeros.
bool tSUDOKU::operator==(const tSUDOKU& other) const {
  return size == other.size && cellCount == other.cellCount && solution == other.solution && givens == other.givens;
}

// ---- CSudokuObject ------------------------------------------------------------------------

void CSudokuObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_currentIndex << static_cast<int32_t>(m_records.size());
    for (const auto& record : m_records) record->Serialize(ar);
    return;
  }
  // Cleared before reading, so that after an error the list holds only records from this archive.
  Clear();
  int32_t current = -1;
  int32_t count = 0;
  ar >> current >> count;
  // A record takes at least 9 bytes: a count larger than the data is damage.
  constexpr size_t kMinRecordBytes = 9;
  // Nine bytes are an empty record: level 4, size 1, cell count 4. Dividing the bytes left avoids
  // an overflow in the product; with 30 bytes left at most 3 records are accepted.
  if (count < 0 || static_cast<size_t>(count) > ar.BytesLeft() / kMinRecordBytes)
    throw kv::ArchiveError("Die Sudoku-Liste ist beschädigt.");
  m_currentIndex = current;
  for (int32_t k = 0; k < count; ++k) {
    auto record = std::make_unique<tSUDOKU>();
    record->Serialize(ar);
    m_records.push_back(std::move(record));
  }
}

void CSudokuObject::ReadXml(const XmlElement& element) {
  if (!element) return;
  Clear();
  int value = 0;
  // Read after Clear, which sets the index to -1; without the attribute no puzzle is current.
  if (GetAttributeInt(element, "crt_sudoku", value)) m_currentIndex = value;
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long k = 0; k < count; ++k) {
    XmlElement child = GetChildItem(children, k);
    if (!child) continue;
    // A child without a usable grid still becomes a record, so that the positions keep matching
    // the stored index.
    auto record = std::make_unique<tSUDOKU>();
    record->ReadXml(child);
    m_records.push_back(std::move(record));
  }
}

XmlElement CSudokuObject::WriteXml(const XmlDocument& doc, int reserved) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "sudokulist");
  if (!element) return element;
  SetAttributeInt(element, "crt_sudoku", m_currentIndex);
  for (const auto& record : m_records) {
    XmlElement child = record->WriteXml(doc, reserved);
    if (child) AddChild(element, child, -1);
  }
  return element;
}

void CSudokuObject::Clear() {
  m_records.clear();
  m_currentIndex = -1;
}

// On failure the list and the current index stay as they were; on success the new puzzle is the
// last and the current one.
bool CSudokuObject::AddNew(uint8_t side, int level) {
  auto record = std::make_unique<tSUDOKU>();
  record->size = side;
  // Generate derives the side from this count, so it must be set first: side 9 gives 81, side 16
  // gives 256.
  record->cellCount = int32_t{side} * side;
  CSudokuManager* manager = CSudokuManager::GetInstance();
  if (!manager || !manager->Generate(record.get(), level)) return false;
  m_records.push_back(std::move(record));
  m_currentIndex = GetCount() - 1;
  return true;
}

bool CSudokuObject::AddDefault() {
  uint8_t minBox = 0;
  uint8_t maxBox = 0;
  if (CSudokuManager* manager = CSudokuManager::GetInstance()) manager->GetSizeRange(&minBox, &maxBox);
  // The side is the square of the smallest box, so 3 gives 9. Without a manager or a loaded engine
  // it stays 0, and AddNew then fails on the empty grid.
  return AddNew(static_cast<uint8_t>(minBox * minBox), 0);
}

void CSudokuObject::ClampCurrentIndex() {
  // An emptied list gives -1, meaning no current puzzle.
  if (m_currentIndex > GetCount() - 1) m_currentIndex = GetCount() - 1;
}

void CSudokuObject::RemoveAt(POSITION position) {
  if (position == m_records.end()) return;
  m_records.erase(position);
  ClampCurrentIndex();
}

void CSudokuObject::Remove(const tSUDOKU* record) {
  for (auto it = m_records.begin(); it != m_records.end(); ++it) {
    if (it->get() == record) {
      // RemoveAt destroys the record and makes `it` invalid, so the loop must end here.
      RemoveAt(it);
      return;
    }
  }
}

void CSudokuObject::RemoveIndex(int index) {
  if (index < 0 || index >= GetCount()) return;
  RemoveAt(std::next(m_records.begin(), index));
}

// Walks the list from its start. The list keeps ownership, so the pointer is valid only until the
// record is removed.
tSUDOKU* CSudokuObject::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return std::next(m_records.begin(), index)->get();
}

// Overwrites existing records in place, so pointers to them stay valid. With 3 records here and 5
// in `other`, three are overwritten and two appended; with 5 here and 3 there, the last two are
// erased at the end.
void CSudokuObject::CopyFrom(const CSudokuObject* other) {
  if (!other || other == this) return;
  m_currentIndex = other->m_currentIndex;
  auto mine = m_records.begin();
  for (const auto& record : other->m_records) {
    if (mine != m_records.end()) {
      (*mine)->CopyFrom(*record);
      ++mine;
    } else {
      auto copy = std::make_unique<tSUDOKU>();
      copy->CopyFrom(*record);
      m_records.push_back(std::move(copy));
      mine = m_records.end();
    }
  }
  m_records.erase(mine, m_records.end());
}

std::unique_ptr<CSudokuObject> CSudokuObject::Clone() const {
  auto copy = std::make_unique<CSudokuObject>();
  copy->CopyFrom(this);
  return copy;
}

bool CSudokuObject::operator==(const CSudokuObject& other) const {
  if (m_currentIndex != other.m_currentIndex || GetCount() != other.GetCount()) return false;
  auto a = m_records.begin();
  // The counts are equal here, so `a` cannot run past its end.
  for (auto b = other.m_records.begin(); b != other.m_records.end(); ++a, ++b) {
    if (**a != **b) return false;
  }
  return true;
}

// Reports success without moving anything; the handle becomes 0 and the offset is not touched.
bool CSudokuObject::SaveToPool(uint32_t& handle, uint64_t& /*offset*/) const {
  handle = 0;
  return true;
}

bool CSudokuObject::LoadFromPool(uint32_t /*handle*/, uint64_t& /*offset*/) { return true; }
