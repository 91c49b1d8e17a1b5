#pragma once
// Generated sudoku puzzles: one record per puzzle and the list of puzzles that a sudoku
// page object owns, with the one it shows.
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Xml.h"
#include "platform/Archive.h"

// One puzzle: its solution, which cells are given, its size and level.
struct tSUDOKU {
  // Cell counts a record may hold: none, 9 × 9 or 16 × 16.
  static bool IsValidCellCount(int32_t count) { return count == 0 || count == 81 || count == 256; }

  int32_t cellCount = 0;
  std::vector<uint8_t> solution;               // cellCount bytes, or empty when absent
  std::optional<std::vector<uint8_t>> givens;  // cellCount bytes, 0 where not given
  uint8_t size = 0;
  int32_t level = 0;

  virtual ~tSUDOKU() = default;
  // Throws kv::ArchiveError for a damaged record.
  virtual void Serialize(CArchive& ar);
  virtual void ReadXml(const XmlElement& element);
  virtual XmlElement WriteXml(const XmlDocument& doc, int reserved) const;

  void CopyFrom(const tSUDOKU& other);
  void Clear();
  uint8_t GetSolutionValue(int index) const;
  uint8_t GetGivenValue(int index) const;
  uint8_t GetSize() const { return size; }
  int GetLevel() const { return level; }
  bool operator==(const tSUDOKU& other) const;
  bool operator!=(const tSUDOKU& other) const { return !(*this == other); }
};

class CSudokuObject : public CObject {
 public:
  using RecordList = std::list<std::unique_ptr<tSUDOKU>>;
  using POSITION = RecordList::iterator;

  CSudokuObject() = default;
  CSudokuObject(const CSudokuObject&) = delete;
  CSudokuObject& operator=(const CSudokuObject&) = delete;

  // Throws kv::ArchiveError for damaged data (the list then holds what was read).
  void Serialize(CArchive& ar) override;
  virtual void ReadXml(const XmlElement& element);
  virtual XmlElement WriteXml(const XmlDocument& doc, int reserved) const;

  void Clear();
  bool AddNew(uint8_t side, int level);
  bool AddDefault();
  void RemoveAt(POSITION position);
  void Remove(const tSUDOKU* record);
  void RemoveIndex(int index);
  tSUDOKU* GetCurrent() const { return GetAt(m_currentIndex); }
  tSUDOKU* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(m_records.size()); }
  RecordList& GetList() { return m_records; }
  void SetCurrentIndex(int index) { m_currentIndex = index; }
  int GetCurrentIndex() const { return m_currentIndex; }
  void CopyFrom(const CSudokuObject* other);
  std::unique_ptr<CSudokuObject> Clone() const;
  bool operator==(const CSudokuObject& other) const;
  bool operator!=(const CSudokuObject& other) const { return !(*this == other); }

  // A sudoku list always stays in memory: nothing is parked.
  bool SaveToPool(uint32_t& handle, uint64_t& offset) const;
  bool LoadFromPool(uint32_t handle, uint64_t& offset);

 private:
  void ClampCurrentIndex();

  int32_t m_currentIndex = -1;
  RecordList m_records;
};
