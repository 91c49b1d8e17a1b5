#pragma once
// The generator object of a crossword: the word list, the grid size, the grids generated
// so far (one of them current) and the text and border formats of the answer grid
// ("hints") and of the question list ("defs").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CrtRandom.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/gfx/GdiDefs.h"
#include "puzzles/CrosswordTable.h"
#include "tables/TableBackground.h"

class CPoolStream;

class CCrosswordsObject : public CObject {
 public:
  // Grid sizes a file may set.
  static constexpr int kMinCells = 1;
  static constexpr int kMaxCells = kMaxCrosswordCells;
  // Seed of every new generator, so that its grids repeat.
  static constexpr uint32_t kRandomSeed = 32767;

  CCrosswordsObject();
  CCrosswordsObject(const CCrosswordsObject&) = delete;
  CCrosswordsObject& operator=(const CCrosswordsObject&) = delete;

  // Generation and grids. Generate appends a new grid and gives its position; false (and
  // -1) when the word list is empty, the size is out of range or no first word fitted.
  bool Generate(int& newIndex);
  // The answers of the word list that `grid` does not hold, in list order.
  std::vector<std::string> UnplacedAnswers(const CCrosswordTable& grid) const;
  void SetRows(int rows) { m_rows = rows; }
  int GetRows() const { return m_rows; }
  void SetColumns(int columns) { m_columns = columns; }
  int GetColumns() const { return m_columns; }
  CCrosswordTable* GetTable(int position) const;
  int GetTableCount() const { return static_cast<int>(m_tables.size()); }
  void AddTable(std::unique_ptr<CCrosswordTable> table);
  bool RemoveTable(int position);
  void RemoveAllTables();
  bool SetCurrentTable(int position);
  int GetCurrentTableIndex() const { return m_currentTable; }
  CCrosswordTable* GetCurrentTable() const { return GetTable(m_currentTable); }

  // Word list.
  void AddItem(const std::string& answer, const std::string& question);
  CCrosswordItemList& GetItemList() { return m_itemList; }
  const CCrosswordItemList& GetItemList() const { return m_itemList; }
  int GetWordCount() const { return m_itemList.GetCount(); }
  CCrosswordItem* GetItemAt(int position) const { return m_itemList.GetAt(position); }
  int IndexOfItem(const CCrosswordItem* item) const { return m_itemList.IndexOf(item); }

  // Formats of the two tables.
  void SetHintsTextColor(COLORREF color) { m_hints.textColor = color; }
  COLORREF GetHintsTextColor() const { return m_hints.textColor; }
  void SetHintsHAlign(int align) { m_hints.hAlign = align; }
  int GetHintsHAlign() const { return m_hints.hAlign; }
  void SetHintsVAlign(int align) { m_hints.vAlign = align; }
  int GetHintsVAlign() const { return m_hints.vAlign; }
  void SetHintsEffect(int effect) { m_hints.effect = effect; }
  int GetHintsEffect() const { return m_hints.effect; }
  void SetHintsAngle(int angle) { m_hints.angle = angle; }
  int GetHintsAngle() const { return m_hints.angle; }
  LOGFONT* GetHintsFont() { return &m_hints.font; }
  LOGPEN* GetHintsBorder() { return &m_hints.border; }
  void SetDefsTextColor(COLORREF color) { m_defs.textColor = color; }
  COLORREF GetDefsTextColor() const { return m_defs.textColor; }
  void SetDefsHAlign(int align) { m_defs.hAlign = align; }
  int GetDefsHAlign() const { return m_defs.hAlign; }
  void SetDefsVAlign(int align) { m_defs.vAlign = align; }
  int GetDefsVAlign() const { return m_defs.vAlign; }
  void SetDefsEffect(int effect) { m_defs.effect = effect; }
  int GetDefsEffect() const { return m_defs.effect; }
  void SetDefsAngle(int angle) { m_defs.angle = angle; }
  int GetDefsAngle() const { return m_defs.angle; }
  LOGFONT* GetDefsFont() { return &m_defs.font; }
  LOGPEN* GetDefsBorder() { return &m_defs.border; }
  // Backgrounds of the grid cells that hold letters, of those no word uses (black at
  // first) and of the question list.
  CTableBackground* GetTextCellBackground() { return &m_textCellBackground; }
  CTableBackground* GetLockedCellBackground() { return &m_lockedCellBackground; }
  CTableBackground* GetDefsBackground() { return &m_defsBackground; }

  // Copying and persistence.
  std::unique_ptr<CCrosswordsObject> Clone() const;
  void CopyFrom(const CCrosswordsObject& other);
  // Throws kv::ArchiveError for damaged data.
  void Serialize(CArchive& ar) override;
  virtual void ReadXml(const XmlElement& element);
  virtual XmlElement WriteXml(const XmlDocument& doc) const;
  int GetStoredSize() const;
  // Moves the entries into a memory-manager block; they are deleted only once the whole
  // record is written, so a failed save keeps them.
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  // Appends the parked entries again; on failure the list stays as it was.
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);

 private:
  // Text and border format of one of the two tables.
  struct TableFormat {
    int32_t angle = 0;
    int32_t hAlign = 1;
    int32_t vAlign = 4;
    int32_t effect = 0;
    COLORREF textColor = 0;
    LOGFONT font{};
    LOGPEN border{};

    void Serialize(CArchive& ar);
    XmlElement WriteXml(const XmlDocument& doc, const char* tag) const;
    void ReadXml(const XmlElement& element);
    bool SaveToPool(CPoolStream& out) const;
    bool LoadFromPool(CPoolStream& in);
  };

  // Formats and backgrounds of both tables in the archive.
  void SerializeFormats(CArchive& ar);
  bool PlaceWord(CCrosswordTable& grid, CCrosswordItem& entry, int relax);
  bool CheckPlacement(const CCrosswordTable& grid, const std::vector<std::string>& word, bool horizontal, int row,
                      int column) const;
  void WriteWord(CCrosswordTable& grid, const CCrosswordItem& entry, const std::vector<std::string>& word,
                 bool horizontal, int row, int column) const;
  int RandomIndex(size_t count) { return static_cast<int>(count * m_random.NextUnit()); }

  int32_t m_currentTable = -1;
  TableFormat m_defs;
  TableFormat m_hints;
  std::vector<std::unique_ptr<CCrosswordTable>> m_tables;
  int32_t m_rows = 10;
  int32_t m_columns = 10;
  CCrosswordItemList m_itemList;
  CTableBackground m_textCellBackground;
  CTableBackground m_lockedCellBackground;
  CTableBackground m_defsBackground;
  CCrtRandom m_random{kRandomSeed};
};
