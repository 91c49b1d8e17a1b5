#pragma once
// How a table looks: the column widths, the row heights and per cell a format (text
// format, four border pens, spans, overlap), with the table's type-keyed text formats.
// Lengths in tenths of a millimetre.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/TextFormatList.h"
#include "editor/TextInfo.h"
#include "foundation/StringHelpers.h"
#include "pageobjects/Geometry.h"
#include "tables/PoolRecords.h"

class CPoolStream;

constexpr int kDefaultColumnWidth = 770;
constexpr int kDefaultRowHeight = 67;

class CDrawTableCellInfo : public CTextInfo {
  DECLARE_SERIAL(CDrawTableCellInfo)

 public:
  enum Side { kLeft = 1, kTop = 2, kRight = 3, kBottom = 4 };

  CDrawTableCellInfo();
  ~CDrawTableCellInfo() override = default;

  // Side 1 left, 2 top, 3 right, 4 bottom; another side reads all zeros and sets nothing.
  LOGPEN GetBorder(int side) const;
  void SetBorder(int side, const LOGPEN& pen);
  void SetColSpan(int span) { m_nColSpan = span; }
  int GetColSpan() const { return m_nColSpan; }
  int GetRowSpan() const { return m_nRowSpan; }
  void SetOverlap(bool overlap) { m_bOverlap = overlap; }
  bool GetOverlap() const { return m_bOverlap; }
  // Connector lines of folder lists; not copied or stored.
  void SetLinesStyle(int style) { m_nLinesStyle = style; }
  int GetLinesStyle() const { return m_nLinesStyle; }
  void SetBackground(CTableBackground* background, bool owns) { m_background.Set(background, owns); }
  CTableBackground* GetBackground() const { return m_background.Get(); }
  bool OwnsBackground() const { return m_background.Owns(); }

  // The text format, the four pens (16 bytes each), overlap, colspan, rowspan, and an
  // empty background form.
  void Serialize(CArchive& ar) override;
  int GetStoredSize() const override;
  bool LoadFromPool(uint32_t handle, uint64_t& offset) override;
  // Releases the background after the record is written.
  bool SaveToPool(uint32_t& handle, uint64_t& offset) const override;
  bool WritePoolRecord(CPoolStream& out) const;

  // A full copy. (The inherited Clone and CopyFrom of the text format copy only that part.)
  virtual std::unique_ptr<CDrawTableCellInfo> CloneCell() const;
  // The text format, the pens, overlap, spans and the background by the sharing rule (an
  // owned one cloned, a shared one shared). The lines style stays.
  using CTextInfo::CopyFrom;
  virtual void CopyFrom(const CDrawTableCellInfo& source);

  // Element "cellformat": the text-format attributes and "font", then "border" children.
  XmlElement WriteLayoutXml(const XmlDocument& doc) const;
  void ReadLayoutXml(const XmlElement& element);

 private:
  int32_t m_nLinesStyle = 0;
  bool m_bOverlap = false;
  // Parking drops the background, also from the const SaveToPool of the text format.
  mutable kv::tables::BackgroundSlot m_background;
  LOGPEN m_borders[4];
  int32_t m_nColSpan = 1;
  int32_t m_nRowSpan = 1;
};

// The cell formats of one row, owned, with the row's height.
class CDrawTableRowInfo {
 public:
  using Cells = std::vector<std::unique_ptr<CDrawTableCellInfo>>;

  explicit CDrawTableRowInfo(int height = kDefaultRowHeight) : m_nHeight(height) {}
  virtual ~CDrawTableRowInfo() = default;
  CDrawTableRowInfo(const CDrawTableRowInfo&) = delete;
  CDrawTableRowInfo& operator=(const CDrawTableRowInfo&) = delete;

  void SetHeight(int height) { m_nHeight = height; }
  // Within the coordinate range whatever a damaged file stored; the stored value stays.
  int GetHeight() const { return kv::ClampCoordinate(m_nHeight); }
  int GetCount() const { return int(m_cells.size()); }
  CDrawTableCellInfo* GetAt(int index) const;
  Cells& GetCells() { return m_cells; }
  const Cells& GetCells() const { return m_cells; }
  void AddTail(std::unique_ptr<CDrawTableCellInfo> cell) { m_cells.push_back(std::move(cell)); }

  // The height alone; the layout archives the cells.
  virtual void Serialize(CArchive& ar);
  uint32_t GetStoredSize() const;
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  bool WritePoolRecord(CPoolStream& out) const;

 private:
  int32_t m_nHeight;
  Cells m_cells;
};

class CDrawTableObjectInfo : public CObject {
 public:
  using Rows = std::vector<std::unique_ptr<CDrawTableRowInfo>>;

  CDrawTableObjectInfo();
  // Only sets the counts; Rebuild makes widths and rows.
  CDrawTableObjectInfo(int rows, int columns);
  ~CDrawTableObjectInfo() override;
  CDrawTableObjectInfo(const CDrawTableObjectInfo&) = delete;
  CDrawTableObjectInfo& operator=(const CDrawTableObjectInfo&) = delete;

  // Every width 770, `rows` rows of default formats 67 high.
  bool Rebuild();
  bool SetSize(int rows, int columns);
  // Drops widths, rows and the text formats.
  void RemoveAll();
  void SetRowCount(int rows) { m_nRows = rows; }
  int GetRowCount() const { return m_nRows; }
  void SetColumnCount(int columns) { m_nColumns = columns; }
  int GetColumnCount() const { return m_nColumns; }
  std::unique_ptr<CDrawTableRowInfo> CreateRow(const CDrawTableRowInfo* source) const;
  bool AddRow(const CDrawTableRowInfo* source);
  bool AddColumnFirst() { return InsertColumn(0); }
  bool InsertColumn(int index);
  bool AddColumn() { return InsertColumn(m_nColumns); }
  bool RemoveColumn(int index);
  bool GetRowHeight(int row, int& height) const;
  bool SetRowHeight(int row, const int& height);
  bool GetColumnWidth(int column, int& width) const;
  bool SetColumnWidth(int column, const int& width);
  bool GetCellWidth(int row, int column, int& width) const;
  bool GetCellHeight(int row, int column, int& height) const;
  int GetTotalWidth() const;
  int GetTotalHeight() const;
  // Copies at most the layout's own number of bytes; a layout without widths takes the
  // whole block.
  bool SetColumnWidths(const void* block, uint32_t size);
  // The layout's own widths (not a copy) and their byte size.
  bool GetColumnWidths(const int32_t*& block, uint32_t& size) const;
  CDrawTableCellInfo* GetCellInfo(int row, int column) const;
  bool FindCellInfo(const CDrawTableCellInfo* cell, int& row, int& column) const;
  Rows& GetRows() { return m_rows; }
  const Rows& GetRows() const { return m_rows; }
  bool SetRowVAlign(int row, int align);
  bool SetColumnHAlign(int column, int align);
  void SetBorderAll(int side, const LOGPEN& pen);
  void SetTextFormats(std::unique_ptr<CTextFormatList> formats) { m_pTextFormats = std::move(formats); }
  std::unique_ptr<CTextFormatList> DetachTextFormats() { return std::move(m_pTextFormats); }
  CTextFormatList* GetTextFormats() const { return m_pTextFormats.get(); }
  void AddTextFormat(std::unique_ptr<CTextFormat> format);
  int GetCurrentFormatId() const { return m_nCurrentFormatId; }
  void SetCurrentFormatId(int id) { m_nCurrentFormatId = id; }

  virtual uint32_t GetStoredSize() const;
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  // Frees widths and rows only once the whole record is written; a failure keeps them.
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  virtual bool CopyFrom(const CDrawTableObjectInfo& source);
  virtual std::unique_ptr<CDrawTableObjectInfo> Clone() const;
  virtual void GetFontNames(StringList& names) const;
  virtual bool ReplaceFaceName(const StringList& from, const StringList& to);
  virtual CTextFormat* FindTextFormat(int typeId) const;
  void Serialize(CArchive& ar) override;

  // Our element "tablelayout": widths, heights, the current format id, every cell format
  // and the text formats.
  XmlElement WriteXml(const XmlDocument& doc) const;
  // Reads the element when its counts are `rows` by `columns`; otherwise, and without an
  // element, the defaults of SetSize for those counts. False when the defaults were taken.
  bool ReadXml(const XmlElement& element, int rows, int columns);

 private:
  Rows m_rows;
  std::vector<int32_t> m_widths;  // empty: no widths
  int32_t m_nRows = 0;
  int32_t m_nColumns = 0;
  std::unique_ptr<CTextFormatList> m_pTextFormats;
  int32_t m_nCurrentFormatId = -1;
};
