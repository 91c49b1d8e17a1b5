#pragma once
// The substance of a crossword: the entries the user edits (an answer, called the hint,
// with its question, called the definition) and the grids made from them. A grid cell
// holds one character or "blank" and records the words that run through it or start in it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Archive.h"

class CCrosswordItem : public CObject {
 public:
  void SetHint(const std::string& hint) { m_hint = hint; }
  std::string GetHint() const { return m_hint; }
  void SetDefinition(const std::string& definition) { m_definition = definition; }
  std::string GetDefinition() const { return m_definition; }
  std::unique_ptr<CCrosswordItem> Clone() const;

  // Archive: definition, then hint. Throws kv::ArchiveError for damaged data.
  void Serialize(CArchive& ar) override;
  // Pool record: length and bytes of the hint, then of the definition.
  int GetStoredSize() const;
  bool SaveToPool(uint32_t& handle, uint64_t& offset) const;
  bool LoadFromPool(uint32_t handle, uint64_t& offset);

 private:
  std::string m_hint;
  std::string m_definition;
};

// The word list; its owner (the generator object) owns the entries.
class CCrosswordItemList {
 public:
  using Entries = std::vector<std::unique_ptr<CCrosswordItem>>;

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  CCrosswordItem* GetAt(int position) const;
  int IndexOf(const CCrosswordItem* item) const;
  void Add(std::unique_ptr<CCrosswordItem> item);
  void RemoveAt(int position);
  void RemoveAll() { m_entries.clear(); }
  Entries& GetEntries() { return m_entries; }
  const Entries& GetEntries() const { return m_entries; }

  // The number of entries, then each entry; loading appends.
  void Serialize(CArchive& ar);

 private:
  Entries m_entries;
};

class CCrosswordCell : public CObject {
 public:
  static constexpr const char* kBlank = "blank";

  uint8_t head = 0;      // a word starts here: the page object draws its number
  uint8_t row_head = 0;  // a horizontal word starts here
  uint8_t col_head = 0;  // a vertical word starts here
  uint8_t row = 0;       // part of a horizontal word
  uint8_t col = 0;       // part of a vertical word
  std::string row_word;
  std::string col_word;
  std::string string = kBlank;  // one character, or "blank"
  int32_t row_index = -1;       // entry of the horizontal word starting here
  int32_t col_index = -1;

  bool IsBlank() const { return string == kBlank; }
  std::unique_ptr<CCrosswordCell> Clone() const { return std::make_unique<CCrosswordCell>(*this); }
  void Serialize(CArchive& ar) override;
};

// Rows and cells lists are held to this many entries when read.
inline constexpr int kMaxCrosswordCells = 255;

class CCrosswordRow {
 public:
  std::vector<std::unique_ptr<CCrosswordCell>> cells;

  std::unique_ptr<CCrosswordRow> Clone() const;
  void Serialize(CArchive& ar);
};

class CCrosswordTable {
 public:
  std::vector<std::unique_ptr<CCrosswordRow>> rows;

  CCrosswordTable() = default;
  // rowCount × columnCount new cells.
  CCrosswordTable(int rowCount, int columnCount);

  CCrosswordCell* GetCell(int row, int column) const;
  int GetRowCount() const { return static_cast<int>(rows.size()); }
  std::unique_ptr<CCrosswordTable> Clone() const;
  void Serialize(CArchive& ar);
};

// The characters of a text, one string each (an invalid byte counts as one).
std::vector<std::string> SplitCrosswordLetters(const std::string& text);
