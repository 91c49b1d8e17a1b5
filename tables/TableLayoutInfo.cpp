/*
 * Keeps the look of a table (column widths, row heights, a format per cell and a list of text
 * formats) and converts it to and from archive, memory pool and XML. The layout owns its rows and
 * a row owns its cells; copying goes through CreateRow, which clones cell by cell. The row and
 * column counts are stored beside the lists and can differ from their lengths, so lookups test the
 * lists too. Saving to the pool empties what was saved, so it has to be loaded again before use.
 * Archive and pool order their fields differently.
 */
#include "tables/TableLayoutInfo.h"

#include <algorithm>
#include <cstring>

#include "foundation/MemMgr.h"
#include "foundation/PoolStream.h"

IMPLEMENT_SERIAL(CDrawTableCellInfo, CTextInfo, 0)

namespace {

constexpr LOGPEN kNoBorder{PS_NULL, {1, 0}, 0};
// The smallest pool record of a cell format and of a format row.
constexpr uint64_t kMinCellInfoRecord = CTextInfo::kStoredSize + 64 + 1 + 1 + 8;
// Height and cell count at 4 bytes each, which is a row without cells. The layout's LoadFromPool
// divides the bytes left by this, so 80 remaining bytes can announce at most 10 rows.
constexpr uint64_t kMinRowInfoRecord = 8;

// Tests the real length of the list, not m_nRows or m_nColumns, which may say something else.
// Negative indexes are refused before the cast to size_t.
template <class List>
bool InList(const List& list, int index) {
  return index >= 0 && size_t(index) < list.size();
}

// Layout elements of ours inside a table object's XML.
constexpr const char* kLayoutTag = "tablelayout";
constexpr const char* kColumnTag = "column";
constexpr const char* kRowTag = "rowformat";
constexpr const char* kCellTag = "cellformat";
constexpr const char* kBorderTag = "border";

// Looks at direct children only and keeps document order. That order is the sole position a
// column, row or cell has in the XML, as no index is written for them.
std::vector<XmlElement> ChildrenNamed(const XmlElement& element, const std::string& tag) {
  std::vector<XmlElement> found;
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    if (GetTagName(child) == tag) found.push_back(child);
  }
  return found;
}

}  // namespace

// ---- cell formats ---------------------------------------------------------------------

CDrawTableCellInfo::CDrawTableCellInfo() {
  // Style PS_NULL draws nothing, so a new cell has no visible border on its four sides.
  for (LOGPEN& pen : m_borders) pen = kNoBorder;
}

// Sides are stored at side - 1, with kLeft first. An unknown side gives a zeroed pen, which
// differs from kNoBorder: style 0 is PS_SOLID.
LOGPEN CDrawTableCellInfo::GetBorder(int side) const {
  if (side < kLeft || side > kBottom) return LOGPEN{};
  return m_borders[side - 1];
}

void CDrawTableCellInfo::SetBorder(int side, const LOGPEN& pen) {
  if (side >= kLeft && side <= kBottom) m_borders[side - 1] = pen;
}

// Archive order: text format, four pens, overlap flag, column span, row span, background. The pool
// record puts the background before the flag, so neither form can be read by the other's code.
void CDrawTableCellInfo::Serialize(CArchive& ar) {
  CTextInfo::Serialize(ar);
  if (ar.IsStoring()) {
    ar.Write(m_borders, sizeof m_borders);
    ar << uint8_t(m_bOverlap ? 1 : 0) << m_nColSpan << m_nRowSpan;
  } else {
    LOGPEN pens[4];
    // The pens are read into a local array first, so a short read throws before m_borders is
    // touched. The text format has already been replaced by then.
    if (ar.Read(pens, sizeof pens) != sizeof pens) throw kv::ArchiveError("Das Zellenformat ist unvollständig.");
    std::memcpy(m_borders, pens, sizeof pens);
    uint8_t overlap = 0;
    ar >> overlap >> m_nColSpan >> m_nRowSpan;
    m_bOverlap = overlap != 0;
  }
  // Runs when storing as well: a cell without a background gets a default one, so the archive
  // holds a background for each cell and the loading side can read it unconditionally. Saving can
  // therefore change the cell.
  if (!GetBackground()) SetBackground(new CTableBackground, true);
  GetBackground()->Serialize(ar);
}

int CDrawTableCellInfo::GetStoredSize() const {
  return CTextInfo::GetStoredSize() + 90 + (GetBackground() ? int(GetBackground()->GetStoredSize()) : 0);
}

// Field order must stay in step with LoadFromPool: text format, pens, background, overlap flag,
// column span, row span. Nothing is released here, so a row can write its cells and drop them
// after the whole record has succeeded.
bool CDrawTableCellInfo::WritePoolRecord(CPoolStream& out) const {
  // The text format writes itself at the stream's running offset.
  uint32_t handle = out.Handle();
  uint64_t& offset = out.Offset();
  if (!out.Ok() || !CTextInfo::SaveToPool(handle, offset)) return false;
  const uint8_t overlap = m_bOverlap ? 1 : 0;
  return out.Write(m_borders, sizeof m_borders) && m_background.WritePoolRecord(out) && out.Write(&overlap, 1) &&
         out.WriteInt(m_nColSpan) && out.WriteInt(m_nRowSpan);
}

bool CDrawTableCellInfo::SaveToPool(uint32_t& handle, uint64_t& offset) const {
  if (!CPoolStream::SaveRecord(handle, offset, uint64_t(GetStoredSize()),
                               [this](CPoolStream& out) { return WritePoolRecord(out); }))
    return false;
  // Reached only after the record is complete; a failed save returns above and keeps the
  // background.
  m_background.Release();
  return true;
}

// Reads in the order of WritePoolRecord. It fills the cell as it goes, so after false the text
// format, pens or background may already be the new ones while later fields are still the old.
bool CDrawTableCellInfo::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!CTextInfo::LoadFromPool(handle, offset)) return false;
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  LOGPEN pens[4];
  if (!in.Read(pens, sizeof pens)) return false;
  std::memcpy(m_borders, pens, sizeof pens);
  if (!m_background.LoadFromPool(in, handle, offset)) return false;
  uint8_t overlap = 0;
  if (!in.Read(&overlap, 1) || !in.ReadInt(m_nColSpan) || !in.ReadInt(m_nRowSpan)) return false;
  m_bOverlap = overlap != 0;
  return true;
}

std::unique_ptr<CDrawTableCellInfo> CDrawTableCellInfo::CloneCell() const {
  auto copy = std::make_unique<CDrawTableCellInfo>();
  copy->CopyFrom(*this);
  return copy;
}

// The self-check comes first because copying a cell onto itself would hand its own background and
// text format to their CopyFrom as both source and target.
void CDrawTableCellInfo::CopyFrom(const CDrawTableCellInfo& source) {
  if (&source == this) return;
  CTextInfo::CopyFrom(source);
  std::memcpy(m_borders, source.m_borders, sizeof m_borders);
  m_bOverlap = source.m_bOverlap;
  m_nColSpan = source.m_nColSpan;
  m_nRowSpan = source.m_nRowSpan;
  m_background.CopyFrom(source.m_background);
}

XmlElement CDrawTableCellInfo::WriteLayoutXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, kCellTag);
  if (!element) return {};
  WriteXmlAttributes(element, doc);
  SetAttributeBool(element, "overlap", m_bOverlap);
  SetAttributeInt(element, "colspan", m_nColSpan);
  SetAttributeInt(element, "rowspan", m_nRowSpan);
  for (int side = kLeft; side <= kBottom; ++side) {
    XmlElement border = CreateElement(doc, XMLELEMTYPE_ELEMENT, kBorderTag);
    if (!border) continue;
    const LOGPEN& pen = m_borders[side - 1];
    SetAttributeInt(border, "side", side);
    SetAttributeInt(border, "style", int32_t(pen.lopnStyle));
    SetAttributeInt(border, "width", pen.lopnWidth.x);
    SetAttributeInt(border, "color", int32_t(pen.lopnColor));
    AddChild(element, border, -1);
  }
  return element;
}

void CDrawTableCellInfo::ReadLayoutXml(const XmlElement& element) {
  if (!element) return;
  ReadXmlAttributes(element);
  GetAttributeBool(element, "overlap", m_bOverlap);
  GetAttributeInt(element, "colspan", m_nColSpan);
  GetAttributeInt(element, "rowspan", m_nRowSpan);
  // Sides without a border element keep their present pen. A missing side number, or one outside
  // kLeft to kBottom, skips the element, since it would index outside m_borders.
  for (const XmlElement& border : ChildrenNamed(element, kBorderTag)) {
    int side = 0;
    if (!GetAttributeInt(border, "side", side) || side < kLeft || side > kBottom) continue;
    LOGPEN& pen = m_borders[side - 1];
    // The pen's style is unsigned while the attribute is read as int, hence the detour. Starting
    // from the present style keeps the variable initialised whatever the read does.
    int style = int(pen.lopnStyle);
    GetAttributeInt(border, "style", style);
    pen.lopnStyle = uint32_t(style);
    GetAttributeInt(border, "width", pen.lopnWidth.x);
    GetAttributeUInt32(border, "color", pen.lopnColor);
  }
}

// ---- format rows ----------------------------------------------------------------------

CDrawTableCellInfo* CDrawTableRowInfo::GetAt(int index) const {
  return InList(m_cells, index) ? m_cells[size_t(index)].get() : nullptr;
}

// Archives the height alone. The cells are handled by the layout's Serialize, which knows from the
// column count how many follow; no cell count per row goes into the archive.
void CDrawTableRowInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_nHeight;
  else
    ar >> m_nHeight;
}

uint32_t CDrawTableRowInfo::GetStoredSize() const {
  // 4 bytes of height and 4 of cell count come before the cells.
  uint64_t size = 8;
  for (const auto& cell : m_cells)
    if (cell) size += uint64_t(cell->GetStoredSize());
  return uint32_t(size);
}

bool CDrawTableRowInfo::WritePoolRecord(CPoolStream& out) const {
  return out.WriteInt(m_nHeight) && kv::tables::WriteRecordList(out, m_cells);
}

bool CDrawTableRowInfo::SaveToPool(uint32_t& handle, uint64_t& offset) {
  if (!CPoolStream::SaveRecord(handle, offset, GetStoredSize(), [this](CPoolStream& out) { return WritePoolRecord(out); }))
    return false;
  // The cells now live in the pool only. The height stays in the object, and a failed save has
  // returned above with the cells intact.
  m_cells.clear();
  return true;
}

bool CDrawTableRowInfo::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!kv::tables::PoolBlockUsable(handle)) return false;
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  // The smallest cell record is passed along as the size a cell must at least have; it has to
  // follow any change to the cell's pool layout.
  return in.ReadInt(m_nHeight) && kv::tables::ReadRecordList(in, handle, offset, kMinCellInfoRecord, m_cells);
}

// ---- the layout -----------------------------------------------------------------------

CDrawTableObjectInfo::CDrawTableObjectInfo() : m_pTextFormats(std::make_unique<CTextFormatList>()) {}

CDrawTableObjectInfo::CDrawTableObjectInfo(int rows, int columns)
    : m_nRows(rows), m_nColumns(columns), m_pTextFormats(std::make_unique<CTextFormatList>()) {}

CDrawTableObjectInfo::~CDrawTableObjectInfo() = default;

// Throws away existing rows and widths and refills both from the counts with defaults. A negative
// count gives an empty list.
bool CDrawTableObjectInfo::Rebuild() {
  m_widths.assign(size_t(std::max(m_nColumns, 0)), kDefaultColumnWidth);
  m_rows.clear();
  for (int r = 0; r < m_nRows; ++r) m_rows.push_back(CreateRow(nullptr));
  return true;
}

bool CDrawTableObjectInfo::SetSize(int rows, int columns) {
  m_nRows = std::max(rows, 0);
  m_nColumns = std::max(columns, 0);
  return Rebuild();
}

// Leaves the counts as they are and the text format list null, not empty. CopyFrom and Serialize
// make a new list right afterwards; other users of the pointer test it.
void CDrawTableObjectInfo::RemoveAll() {
  m_widths.clear();
  m_rows.clear();
  m_pTextFormats.reset();
}

// The new row has m_nColumns cells whatever the source holds: with 4 columns and a source of 3
// cells, three are cloned and the fourth is new. Further source cells are ignored.
std::unique_ptr<CDrawTableRowInfo> CDrawTableObjectInfo::CreateRow(const CDrawTableRowInfo* source) const {
  auto row = std::make_unique<CDrawTableRowInfo>(source ? source->GetHeight() : kDefaultRowHeight);
  for (int c = 0; c < m_nColumns; ++c) {
    const CDrawTableCellInfo* from = source ? source->GetAt(c) : nullptr;
    row->AddTail(from ? from->CloneCell() : std::make_unique<CDrawTableCellInfo>());
  }
  return row;
}

bool CDrawTableObjectInfo::AddRow(const CDrawTableRowInfo* source) {
  m_rows.push_back(CreateRow(source));
  ++m_nRows;
  return true;
}

// An index equal to the column count appends. Rows too short to reach the index are left alone, so
// their later cells do not move.
bool CDrawTableObjectInfo::InsertColumn(int index) {
  if (index < 0 || index > m_nColumns) return false;
  for (auto& row : m_rows) {
    if (!row) continue;
    auto& cells = row->GetCells();
    if (size_t(index) <= cells.size()) cells.insert(cells.begin() + index, std::make_unique<CDrawTableCellInfo>());
  }
  // The width list may be shorter than the column count; it is padded with 0 up to that count so
  // the insert position exists.
  if (m_widths.size() < size_t(m_nColumns)) m_widths.resize(size_t(m_nColumns), 0);
  m_widths.insert(m_widths.begin() + index, kDefaultColumnWidth);
  ++m_nColumns;
  return true;
}

// Drops the cell and width where they exist, and lowers the count even if a row or the width list
// was too short to hold the column.
bool CDrawTableObjectInfo::RemoveColumn(int index) {
  if (index < 0 || index >= m_nColumns) return false;
  for (auto& row : m_rows) {
    if (!row) continue;
    auto& cells = row->GetCells();
    if (InList(cells, index)) cells.erase(cells.begin() + index);
  }
  if (InList(m_widths, index)) m_widths.erase(m_widths.begin() + index);
  --m_nColumns;
  return true;
}

bool CDrawTableObjectInfo::GetRowHeight(int row, int& height) const {
  if (!InList(m_rows, row) || !m_rows[size_t(row)]) return false;
  height = m_rows[size_t(row)]->GetHeight();
  return true;
}

bool CDrawTableObjectInfo::SetRowHeight(int row, const int& height) {
  if (row < 0 || row >= m_nRows || !InList(m_rows, row) || !m_rows[size_t(row)]) return false;
  m_rows[size_t(row)]->SetHeight(height);
  return true;
}

bool CDrawTableObjectInfo::GetColumnWidth(int column, int& width) const {
  if (column < 0 || column >= m_nColumns || !InList(m_widths, column)) return false;
  // Widths are stored as given and clamped when read, so the block returned by GetColumnWidths can
  // hold values this method would not return.
  width = kv::ClampCoordinate(m_widths[size_t(column)]);
  return true;
}

bool CDrawTableObjectInfo::SetColumnWidth(int column, const int& width) {
  if (column < 0 || column >= m_nColumns || !InList(m_widths, column)) return false;
  m_widths[size_t(column)] = width;
  return true;
}

// Sums the widths from the cell's own column over its span. In a table of 4 columns, a cell in
// column 2 with span 3 ends at min(2 + 3, 4) = 4 and adds columns 2 and 3. A span of 0 or less
// gives width 0. The 64-bit sum is clamped at the end.
bool CDrawTableObjectInfo::GetCellWidth(int row, int column, int& width) const {
  const CDrawTableCellInfo* cell = GetCellInfo(row, column);
  if (!cell) return false;
  // Spans past the last column add nothing.
  const int last = std::min<int64_t>(int64_t(column) + std::max(cell->GetColSpan(), 0), m_nColumns);
  int64_t sum = 0;
  for (int c = column; c < last; ++c) {
    int w = 0;
    if (GetColumnWidth(c, w)) sum += w;
  }
  width = kv::ClampCoordinate(sum);
  return true;
}

// Works like GetCellWidth, but the span is cut at the number of rows present, not at m_nRows.
// Missing rows inside the span add nothing.
bool CDrawTableObjectInfo::GetCellHeight(int row, int column, int& height) const {
  const CDrawTableCellInfo* cell = GetCellInfo(row, column);
  if (!cell) return false;
  const int last = std::min<int64_t>(int64_t(row) + std::max(cell->GetRowSpan(), 0), int64_t(m_rows.size()));
  int64_t sum = 0;
  for (int r = row; r < last; ++r) {
    int h = 0;
    if (GetRowHeight(r, h)) sum += h;
  }
  height = kv::ClampCoordinate(sum);
  return true;
}

int CDrawTableObjectInfo::GetTotalWidth() const {
  // With fewer widths than columns the total is 0, not a partial sum; the check also keeps the
  // loop inside the list.
  if (m_widths.size() < size_t(std::max(m_nColumns, 0))) return 0;
  int64_t sum = 0;
  for (int c = 0; c < m_nColumns; ++c) sum += kv::ClampCoordinate(m_widths[size_t(c)]);
  return kv::ClampCoordinate(sum);
}

int CDrawTableObjectInfo::GetTotalHeight() const {
  int64_t sum = 0;
  for (const auto& row : m_rows)
    if (row) sum += row->GetHeight();
  return kv::ClampCoordinate(sum);
}

// Size is in bytes and a remainder below 4 is ignored. An empty list takes its length from the
// block; otherwise the length stays, so a block of 12 bytes on 5 widths replaces the first 3.
bool CDrawTableObjectInfo::SetColumnWidths(const void* block, uint32_t size) {
  if (!block || size == 0) return false;
  if (m_widths.empty()) m_widths.assign(size / 4, 0);
  std::memcpy(m_widths.data(), block, std::min<size_t>(size / 4, m_widths.size()) * 4);
  return true;
}

// Hands out the list's own memory, not a copy. The pointer is void once the widths are resized,
// cleared or replaced, for example by InsertColumn or SaveToPool.
bool CDrawTableObjectInfo::GetColumnWidths(const int32_t*& block, uint32_t& size) const {
  block = m_widths.empty() ? nullptr : m_widths.data();
  size = uint32_t(m_widths.size() * 4);
  return true;
}

CDrawTableCellInfo* CDrawTableObjectInfo::GetCellInfo(int row, int column) const {
  if (!InList(m_rows, row) || !m_rows[size_t(row)]) return nullptr;
  return m_rows[size_t(row)]->GetAt(column);
}

bool CDrawTableObjectInfo::FindCellInfo(const CDrawTableCellInfo* cell, int& row, int& column) const {
  return kv::tables::FindInGrid(m_rows, cell, row, column);
}

// Of the alignment value only bits 4 and 8 count here, while SetColumnHAlign takes bits 1 and 2. A
// combined value of 6 thus gives 4 for the vertical and 2 for the horizontal part.
bool CDrawTableObjectInfo::SetRowVAlign(int row, int align) {
  if (!InList(m_rows, row) || !m_rows[size_t(row)]) return false;
  for (auto& cell : m_rows[size_t(row)]->GetCells())
    if (cell) cell->SetVAlign(align & 0x0C);
  return true;
}

bool CDrawTableObjectInfo::SetColumnHAlign(int column, int align) {
  if (column < 0 || column >= m_nColumns) return false;
  for (auto& row : m_rows)
    if (CDrawTableCellInfo* cell = row ? row->GetAt(column) : nullptr) cell->SetHAlign(align & 3);
  return true;
}

void CDrawTableObjectInfo::SetBorderAll(int side, const LOGPEN& pen) {
  for (auto& row : m_rows) {
    if (!row) continue;
    for (auto& cell : row->GetCells())
      if (cell) cell->SetBorder(side, pen);
  }
}

void CDrawTableObjectInfo::AddTextFormat(std::unique_ptr<CTextFormat> format) {
  // The list is null after RemoveAll, so it is made on demand.
  if (!m_pTextFormats) m_pTextFormats = std::make_unique<CTextFormatList>();
  m_pTextFormats->AddTail(std::move(format));
}

CTextFormat* CDrawTableObjectInfo::FindTextFormat(int typeId) const {
  return m_pTextFormats ? m_pTextFormats->FindByTypeId(typeId) : nullptr;
}

// Adds to what the caller already has: faces found in the list are skipped and new ones are
// appended in row and cell order, so names from several layouts can be gathered in one list.
void CDrawTableObjectInfo::GetFontNames(StringList& names) const {
  for (const auto& row : m_rows) {
    if (!row) continue;
    for (const auto& cell : row->GetCells()) {
      if (!cell) continue;
      const std::string face = cell->GetFaceName();
      if (std::find(names.begin(), names.end(), face) == names.end()) names.push_back(face);
    }
  }
}

bool CDrawTableObjectInfo::ReplaceFaceName(const StringList& from, const StringList& to) {
  bool changed = false;
  for (auto& row : m_rows) {
    if (!row) continue;
    for (auto& cell : row->GetCells())
      if (cell && cell->ReplaceFaceName(from, to)) changed = true;
  }
  return changed;
}

std::unique_ptr<CDrawTableObjectInfo> CDrawTableObjectInfo::Clone() const {
  auto copy = std::make_unique<CDrawTableObjectInfo>();
  copy->CopyFrom(*this);
  return copy;
}

bool CDrawTableObjectInfo::CopyFrom(const CDrawTableObjectInfo& source) {
  if (&source == this) return true;
  RemoveAll();
  m_pTextFormats = std::make_unique<CTextFormatList>();
  m_pTextFormats->CopyFrom(source.m_pTextFormats.get());
  m_nCurrentFormatId = source.m_nCurrentFormatId;
  // The count starts at 0 because AddRow raises it per copied row; starting from the source's 3
  // rows would end at 6. Rebuild then makes no rows, only one default width per column.
  m_nRows = 0;
  m_nColumns = source.m_nColumns;
  if (!Rebuild()) return false;
  // Fills the list sized by Rebuild, so widths beyond the column count are dropped. This must come
  // after Rebuild, which would reset them.
  if (!source.m_widths.empty()) SetColumnWidths(source.m_widths.data(), uint32_t(source.m_widths.size() * 4));
  for (const auto& row : source.m_rows)
    if (row) AddRow(row.get());
  return true;
}

// ---- stored forms ---------------------------------------------------------------------

void CDrawTableObjectInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const int32_t widthsSize = int32_t(m_widths.size() * 4);
    ar << m_nRows << m_nColumns << widthsSize;
    if (widthsSize) ar.Write(m_widths.data(), size_t(widthsSize));
    for (const auto& row : m_rows) {
      if (!row) continue;
      row->Serialize(ar);
      for (const auto& cell : row->GetCells())
        if (cell) cell->Serialize(ar);
    }
    ar << m_nCurrentFormatId;
    if (m_pTextFormats)
      m_pTextFormats->Serialize(ar);
    else
      ar.WriteCount(0);
    return;
  }
  RemoveAll();
  int32_t rows = 0, columns = 0, widthsSize = 0;
  // Both counts are checked against the unread bytes before anything is allocated: 10 rows of 3
  // columns need at least 10 * (4 + 3 * 64) = 1960 bytes. A refusal throws after RemoveAll, so the
  // former rows and widths are gone.
  ar >> rows >> columns >> widthsSize;
  // A row takes at least its height, a cell format far more: counts beyond the data are damage.
  if (rows < 0 || columns < 0 || widthsSize < 0 || widthsSize % 4 != 0 || uint64_t(widthsSize) > ar.BytesLeft() ||
      uint64_t(rows) * (4 + uint64_t(columns) * 64) > ar.BytesLeft())
    throw kv::ArchiveError("Das Tabellenlayout ist beschädigt.");
  m_nRows = rows;
  m_nColumns = columns;
  m_widths.assign(size_t(widthsSize / 4), 0);
  if (widthsSize) ar.Read(m_widths.data(), size_t(widthsSize));
  for (int32_t r = 0; r < rows; ++r) {
    auto row = std::make_unique<CDrawTableRowInfo>();
    row->Serialize(ar);
    // Cells follow their row's height directly, in column order, which is the sequence the storing
    // branch writes.
    for (int32_t c = 0; c < columns; ++c) {
      auto cell = std::make_unique<CDrawTableCellInfo>();
      cell->Serialize(ar);
      row->AddTail(std::move(cell));
    }
    m_rows.push_back(std::move(row));
  }
  ar >> m_nCurrentFormatId;
  m_pTextFormats = std::make_unique<CTextFormatList>();
  m_pTextFormats->Serialize(ar);
}

uint32_t CDrawTableObjectInfo::GetStoredSize() const {
  // The size field of the widths, the widths, then the row and column counts. Text formats and the
  // current format id are not part of the pool record.
  uint64_t size = 4 + m_widths.size() * 4 + 8;
  for (size_t r = 0; r < m_rows.size() && r < size_t(std::max(m_nRows, 0)); ++r)
    if (m_rows[r]) size += m_rows[r]->GetStoredSize();
  return uint32_t(size);
}

bool CDrawTableObjectInfo::SaveToPool(uint32_t& handle, uint64_t& offset) {
  const auto write = [this](CPoolStream& out) {
    bool ok = out.WriteInt(int32_t(m_widths.size() * 4)) && out.Write(m_widths.data(), m_widths.size() * 4) &&
              out.WriteInt(m_nRows) && out.WriteInt(m_nColumns);
    // The record holds as many rows as it says, so a missing row is written empty.
    for (int32_t r = 0; ok && r < m_nRows; ++r) {
      const CDrawTableRowInfo* row = InList(m_rows, r) ? m_rows[size_t(r)].get() : nullptr;
      ok = row ? row->WritePoolRecord(out) : (out.WriteInt(kDefaultRowHeight) && out.WriteInt(0));
    }
    return ok;
  };
  if (!CPoolStream::SaveRecord(handle, offset, GetStoredSize(), write)) return false;
  // Only widths and rows are dropped; counts, text formats and current format id stay in the
  // object, as the record does not contain the latter two.
  m_widths.clear();
  m_rows.clear();
  return true;
}

bool CDrawTableObjectInfo::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!kv::tables::PoolBlockUsable(handle)) return false;
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  int32_t widthsSize = 0;
  if (!in.ReadInt(widthsSize) || widthsSize < 0 || widthsSize % 4 != 0 || uint64_t(widthsSize) > in.BytesLeft())
    return false;
  // Read into a local list, so a failed read leaves m_widths untouched. From the next assignment
  // on members are replaced step by step, and a later false can leave the new counts with fewer
  // rows loaded.
  std::vector<int32_t> widths(size_t(widthsSize / 4), 0);
  if (!in.Read(widths.data(), uint64_t(widthsSize))) return false;
  m_widths = std::move(widths);
  int32_t rows = 0, columns = 0;
  if (!in.ReadInt(rows) || !in.ReadInt(columns)) return false;
  if (rows < 0 || columns < 0 || uint64_t(rows) > in.BytesLeft() / kMinRowInfoRecord) return false;
  m_nRows = rows;
  m_nColumns = columns;
  m_rows.clear();
  for (int32_t r = 0; r < rows; ++r) {
    auto row = std::make_unique<CDrawTableRowInfo>();
    // Rows share the same `offset` and are read one after the other, so their order in the record
    // is their order in the table.
    if (!row->LoadFromPool(handle, offset)) return false;
    m_rows.push_back(std::move(row));
  }
  return true;
}

XmlElement CDrawTableObjectInfo::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, kLayoutTag);
  if (!element) return {};
  SetAttributeInt(element, "currentformat", m_nCurrentFormatId);
  for (int32_t width : m_widths) {
    XmlElement column = CreateElement(doc, XMLELEMTYPE_ELEMENT, kColumnTag);
    if (!column) continue;
    SetAttributeInt(column, "width", width);
    AddChild(element, column, -1);
  }
  for (const auto& row : m_rows) {
    XmlElement rowElement = row ? CreateElement(doc, XMLELEMTYPE_ELEMENT, kRowTag) : XmlElement{};
    if (!rowElement) continue;
    SetAttributeInt(rowElement, "height", row->GetHeight());
    for (const auto& cell : row->GetCells())
      if (XmlElement cellElement = cell ? cell->WriteLayoutXml(doc) : XmlElement{}) AddChild(rowElement, cellElement, -1);
    AddChild(element, rowElement, -1);
  }
  if (m_pTextFormats && !m_pTextFormats->IsEmpty())
    if (XmlElement formats = m_pTextFormats->WriteXml(doc)) AddChild(element, formats, -1);
  return element;
}

// Takes the layout only if its shape fits the table given: 3 rows and 4 columns need 4 column
// elements, 3 row formats and 4 cell formats in each of those. The whole shape is checked before
// any value is applied.
bool CDrawTableObjectInfo::ReadXml(const XmlElement& element, int rows, int columns) {
  const std::vector<XmlElement> widths = element ? ChildrenNamed(element, kColumnTag) : std::vector<XmlElement>{};
  const std::vector<XmlElement> rowElements = element ? ChildrenNamed(element, kRowTag) : std::vector<XmlElement>{};
  bool matches = element && widths.size() == size_t(columns) && rowElements.size() == size_t(rows);
  std::vector<std::vector<XmlElement>> cells;
  for (size_t r = 0; matches && r < rowElements.size(); ++r) {
    cells.push_back(ChildrenNamed(rowElements[r], kCellTag));
    matches = cells.back().size() == size_t(columns);
  }
  // Done for a mismatch too, so false leaves a usable default layout of the requested size with an
  // empty text format list. On a match it provides the widths, rows and cells that the loops below
  // index without further tests.
  SetSize(rows, columns);
  m_pTextFormats = std::make_unique<CTextFormatList>();
  m_nCurrentFormatId = -1;
  if (!matches) return false;
  GetAttributeInt(element, "currentformat", m_nCurrentFormatId);
  for (size_t c = 0; c < widths.size(); ++c) GetAttributeInt(widths[c], "width", m_widths[c]);
  for (size_t r = 0; r < rowElements.size(); ++r) {
    int height = kDefaultRowHeight;
    GetAttributeInt(rowElements[r], "height", height);
    m_rows[r]->SetHeight(height);
    for (size_t c = 0; c < cells[r].size(); ++c) m_rows[r]->GetAt(int(c))->ReadLayoutXml(cells[r][c]);
  }
  if (XmlElement formats = GetChildElement(element, "textformats")) m_pTextFormats->ReadXml(formats);
  return true;
}
