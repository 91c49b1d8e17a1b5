#pragma once
// What a table says: rows of cell contents with the row and column counts, with the
// grid operations, the archive, pool and XML forms and the text file export and import.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "tables/TableCellContent.h"

class CPoolStream;

// The cells of one row, left to right, owned.
class CTableRowContent {
 public:
  using Cells = std::vector<std::unique_ptr<CTableCellContent>>;

  CTableRowContent() = default;
  virtual ~CTableRowContent() = default;
  CTableRowContent(const CTableRowContent&) = delete;
  CTableRowContent& operator=(const CTableRowContent&) = delete;

  int GetCount() const { return int(m_cells.size()); }
  CTableCellContent* GetAt(int index) const;
  Cells& GetCells() { return m_cells; }
  const Cells& GetCells() const { return m_cells; }
  void AddTail(std::unique_ptr<CTableCellContent> cell) { m_cells.push_back(std::move(cell)); }
  void RemoveAll() { m_cells.clear(); }

  // The cell count, then each cell's archive form; loading makes plain cells.
  virtual void Serialize(CArchive& ar);
  // 8 and the cells' stored sizes.
  uint32_t GetStoredSize() const;
  // The cell count, then each cell's record; loading makes plain cells.
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  // Deletes the cells once all are written.
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  bool WritePoolRecord(CPoolStream& out) const;
  // A new element "rowobject" with a "cellobject" per cell.
  XmlElement WriteXml(const XmlDocument& doc) const;
  // Every child element, whatever its tag, becomes a plain cell.
  void ReadXml(const XmlElement& element);

 private:
  Cells m_cells;
};

class CTableContent : public CObject {
 public:
  using Rows = std::vector<std::unique_ptr<CTableRowContent>>;

  CTableContent() = default;
  // Only sets the counts; Rebuild makes the cells.
  CTableContent(int rows, int columns) : m_nRows(rows), m_nColumns(columns) {}
  ~CTableContent() override = default;
  CTableContent(const CTableContent&) = delete;
  CTableContent& operator=(const CTableContent&) = delete;

  // `rows` rows of `columns` new cells.
  bool Rebuild();
  bool SetSize(int rows, int columns);
  void RemoveAllRows() { m_rows.clear(); }
  void SetRowCount(int rows) { m_nRows = rows; }
  int GetRowCount() const { return m_nRows; }
  void SetColumnCount(int columns) { m_nColumns = columns; }
  int GetColumnCount() const { return m_nColumns; }

  // `columns` cells: clones of the source's cells where it has one, else new ones.
  std::unique_ptr<CTableRowContent> CreateRow(const CTableRowContent* source) const;
  bool AddRowFirst(const CTableRowContent* source);
  bool AddRow(const CTableRowContent* source);
  // Before the row at `index`; false when there is none (so `rows` is refused).
  bool InsertRow(int index, const CTableRowContent* source);
  bool RemoveRow(int index);
  bool AddColumnFirst();
  bool AddColumn();
  bool InsertColumn(int index);
  bool RemoveColumn(int index);
  CTableCellContent* GetCell(int row, int column) const;
  Rows& GetRows() { return m_rows; }
  const Rows& GetRows() const { return m_rows; }
  bool FindCell(const CTableCellContent* cell, int& row, int& column) const;

  virtual uint32_t GetStoredSize() const;
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  // Deletes the rows only once the whole record is written; a failure keeps them.
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  virtual void CopyFrom(const CTableContent& source);
  virtual std::unique_ptr<CTableContent> Clone() const;
  // Appends every non-empty cell text; true when any.
  virtual bool GetTexts(StringList& texts) const;
  virtual bool ReplaceText(const StringList& find, const StringList& replace, bool wholeText);
  // rows, columns, then each cell's own archive form; loading makes plain cells.
  void Serialize(CArchive& ar) override;

  // A new element "table"; the caller appends it.
  XmlElement WriteXml(const XmlDocument& doc) const;
  // The counts follow the rows and cells found; short rows are filled with new cells.
  void ReadXml(const XmlElement& element);

  // Cell texts as a text file: one record per row, each field qualified when a qualifier
  // is given and followed by the separator. A text holding the qualifier has it doubled.
  // The questions of a risky export are asked through the message boxes; declining one
  // deletes the file. False when the file cannot be written.
  bool ExportText(const std::string& path, char separator, const char* qualifier) const;
  // Replaces the rows by the file's records. A separator inside qualified text is text, a
  // doubled qualifier one literal. False and unchanged when the file cannot be read or
  // has no separator.
  bool ImportText(const std::string& path, char separator, const char* qualifier);

 private:
  Rows m_rows;
  int32_t m_nRows = 0;
  int32_t m_nColumns = 0;
};
