/*
 * Keeps a table as two grids of equal size, one for the contents of the cells and one for their
 * sizes and formats, beside an optional background and frame. Look-ups use the same row and column
 * in both, so edits change the content first and follow in the layout only when that succeeded.
 * New sizes and angles run through RecalcLayout, and PrepareContent brings layout, frame and mask
 * up to date for drawing. Both stored forms match the layout to the content before writing it.
 */
#include "tables/DrawTable.h"

#include <algorithm>

#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

IMPLEMENT_SERIAL(CDrawTable, CDrawObj, 0)

namespace {

constexpr int kTableMatResType = 2;
constexpr const char* kTableLayoutTag = "tablelayout";

// A plain RGB value has a zero top byte, so 0x00FF0000 counts as a fill, while a value with bits
// in that byte is a marker for no ordinary colour.
bool IsFilledColor(COLORREF color) { return (color & 0xFF000000u) == 0; }

}  // namespace

CDrawTable::CDrawTable() : CDrawTable(CRect(), 0, 0) {}

CDrawTable::CDrawTable(const CRect& rect) : CDrawTable(rect, 0, 0) {}

// The other two constructors come here with 0 rows and columns, so a new table already has a
// background, a content and a layout.
CDrawTable::CDrawTable(const CRect& rect, int rows, int columns)
    : CDrawObj(rect),
      m_pBackground(std::make_unique<CTableBackground>()),
      m_pContent(std::make_unique<CTableContent>()),
      m_pObjectInfo(std::make_unique<CDrawTableObjectInfo>()) {
  CDrawTable::SetSize(rows, columns);
}

CDrawTable::~CDrawTable() { FreeParts(); }

// The content goes before the background its cells might refer to. A second call does no harm,
// which matters because a derived destructor may call this before the one above does. Afterwards
// the pointers are null, hence the tests in the other methods.
void CDrawTable::FreeParts() {
  m_pContent.reset();
  m_pObjectInfo.reset();
  m_pBackground.reset();
  m_pMat.reset();
}

bool CDrawTable::SetSize(int rows, int columns) {
  if (!m_pContent) m_pContent = std::make_unique<CTableContent>();
  if (!m_pObjectInfo) m_pObjectInfo = std::make_unique<CDrawTableObjectInfo>();
  m_pContent->SetSize(rows, columns);
  // The answer is that of the layout grid. Missing parts are made first, so this also works after
  // FreeParts.
  return m_pObjectInfo->SetSize(rows, columns);
}

void CDrawTable::MatchObjectInfoToContent() {
  if (!m_pContent) m_pContent = std::make_unique<CTableContent>();
  if (!m_pObjectInfo) m_pObjectInfo = std::make_unique<CDrawTableObjectInfo>();
  // The content decides: a layout with other counts is resized to it, one with equal counts is
  // left alone. Storing relies on this, since Serialize refuses to load a table whose grids
  // differ.
  if (m_pObjectInfo->GetRowCount() != m_pContent->GetRowCount() ||
      m_pObjectInfo->GetColumnCount() != m_pContent->GetColumnCount())
    m_pObjectInfo->SetSize(m_pContent->GetRowCount(), m_pContent->GetColumnCount());
}

// ---- parts ----------------------------------------------------------------------------

void CDrawTable::SetContent(std::unique_ptr<CTableContent> content) {
  // The layout is not resized here. ReadXml reads it against the new counts right afterwards;
  // another caller has to bring the two grids together itself.
  m_pContent = std::move(content);
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  MarkModified();
}

void CDrawTable::SetFrameItem(std::unique_ptr<kv::MatItem> mat) {
  m_pMat = std::move(mat);
  if (m_pMat) FitFrameItem();
}

void CDrawTable::FitFrameItem() {
  if (!m_pMat) return;
  // The frame image is made for one size and one angle, so this has to run again when either
  // changes. The rectangle is normalised because one dragged backwards would give a negative width
  // or height.
  const CRect frame = kv::Normalized(m_rect);
  m_pMat->RotateImage(CSize(frame.Width(), frame.Height()), m_nAngle);
}

// The cast crosses from the frame type to CObject at run time and gives null when there is no
// frame.
CObject* CDrawTable::GetFrameItem() const { return dynamic_cast<CObject*>(m_pMat.get()); }

// ---- rows and columns -----------------------------------------------------------------

bool CDrawTable::AddRowFirst(const CTableRowContent* source) {
  // The content goes first: if it refuses the row, the method ends before the layout is touched
  // and the grids stay equal. The source row is given to the content alone; the layout row is
  // created without a model.
  if (!m_pContent || !m_pObjectInfo || !m_pContent->AddRowFirst(source)) return false;
  auto& rows = m_pObjectInfo->GetRows();
  rows.insert(rows.begin(), m_pObjectInfo->CreateRow(nullptr));
  // The row vector and the row count are updated separately, so both steps are needed here and in
  // the other row methods.
  m_pObjectInfo->SetRowCount(m_pObjectInfo->GetRowCount() + 1);
  return true;
}

bool CDrawTable::InsertRow(int index, const CTableRowContent* source) {
  if (!m_pContent || !m_pObjectInfo || !m_pContent->InsertRow(index, source)) return false;
  auto& rows = m_pObjectInfo->GetRows();
  // The position is limited to the end of the vector: with three layout rows an index of 5 appends
  // instead of forming an iterator past the end.
  rows.insert(rows.begin() + std::min<size_t>(size_t(index), rows.size()), m_pObjectInfo->CreateRow(nullptr));
  m_pObjectInfo->SetRowCount(m_pObjectInfo->GetRowCount() + 1);
  return true;
}

bool CDrawTable::AddRow(const CTableRowContent* source) {
  if (!m_pContent || !m_pObjectInfo || !m_pContent->AddRow(source)) return false;
  m_pObjectInfo->GetRows().push_back(m_pObjectInfo->CreateRow(nullptr));
  m_pObjectInfo->SetRowCount(m_pObjectInfo->GetRowCount() + 1);
  return true;
}

bool CDrawTable::RemoveRow(int index) {
  if (!m_pContent || !m_pObjectInfo || !m_pContent->RemoveRow(index)) return false;
  auto& rows = m_pObjectInfo->GetRows();
  // The bounds test keeps erase from running past a layout vector shorter than the content.
  if (size_t(index) < rows.size()) rows.erase(rows.begin() + index);
  m_pObjectInfo->SetRowCount(m_pObjectInfo->GetRowCount() - 1);
  return true;
}

bool CDrawTable::AddColumnFirst() { return InsertColumn(0); }

bool CDrawTable::InsertColumn(int index) {
  // An index equal to the column count is allowed and adds the column at the end.
  if (!m_pContent || !m_pObjectInfo || index < 0 || index > m_pContent->GetColumnCount()) return false;
  if (!m_pContent->InsertColumn(index)) return false;
  return m_pObjectInfo->InsertColumn(index);
}

bool CDrawTable::AddColumn() {
  if (!m_pContent || !m_pObjectInfo || !m_pContent->AddColumn()) return false;
  return m_pObjectInfo->AddColumn();
}

bool CDrawTable::RemoveColumn(int index) {
  if (!m_pContent || !m_pObjectInfo || !m_pContent->RemoveColumn(index)) return false;
  return m_pObjectInfo->RemoveColumn(index);
}

bool CDrawTable::GetRowCount(int& rows) const {
  // Without a content the count is 0 and the answer is still true, so the return value does not
  // tell a caller whether there is a table.
  rows = m_pContent ? m_pContent->GetRowCount() : 0;
  return true;
}

bool CDrawTable::GetColumnCount(int& columns) const {
  columns = m_pContent ? m_pContent->GetColumnCount() : 0;
  return true;
}

bool CDrawTable::GetRowHeight(int row, int& height) const {
  return m_pObjectInfo && m_pObjectInfo->GetRowHeight(row, height);
}

bool CDrawTable::GetColumnWidth(int column, int& width) const {
  return m_pObjectInfo && m_pObjectInfo->GetColumnWidth(column, width);
}

bool CDrawTable::SetRowHeight(int row, int height) {
  if (!m_pObjectInfo || !m_pContent) return false;
  const bool result = m_pObjectInfo->SetRowHeight(row, height);
  for (int c = 0; c < m_pContent->GetColumnCount(); ++c) {
    CTableCellContent* cell = m_pContent->GetCell(row, c);
    // A picture background is fitted to its cell, so those in this row are marked for renewal;
    // colours need nothing. Cells the content does not have come back null and are passed over.
    if (cell && cell->GetBackground() && cell->GetBackground()->GetType() == 1) cell->GetBackground()->SetModified(true);
  }
  // The layout runs even when the layout grid refused the height; the result still tells the
  // caller.
  RecalcLayout(false);
  return result;
}

bool CDrawTable::SetColumnWidth(int column, int width) {
  if (!m_pObjectInfo || !m_pContent) return false;
  const bool result = m_pObjectInfo->SetColumnWidth(column, width);
  for (int r = 0; r < m_pContent->GetRowCount(); ++r) {
    CTableCellContent* cell = m_pContent->GetCell(r, column);
    // The same as for a row, going down the cells of one column.
    if (cell && cell->GetBackground() && cell->GetBackground()->GetType() == 1) cell->GetBackground()->SetModified(true);
  }
  RecalcLayout(false);
  return result;
}

bool CDrawTable::SetRowVAlign(int row, int align) { return m_pObjectInfo && m_pObjectInfo->SetRowVAlign(row, align); }

bool CDrawTable::SetColumnHAlign(int column, int align) {
  return m_pObjectInfo && m_pObjectInfo->SetColumnHAlign(column, align);
}

CDrawTableCellInfo* CDrawTable::GetCellInfoOf(const CTableCellContent* cell) const {
  int row = 0, column = 0;
  // The cell is found by its address in the content grid, and its position is then used in the
  // layout grid. GetCellContentOf goes the other way; both depend on equal grids.
  if (!m_pContent || !m_pObjectInfo || !m_pContent->FindCell(cell, row, column)) return nullptr;
  return m_pObjectInfo->GetCellInfo(row, column);
}

CTableCellContent* CDrawTable::GetCellContentOf(const CDrawTableCellInfo* format) const {
  int row = 0, column = 0;
  if (!m_pContent || !m_pObjectInfo || !m_pObjectInfo->FindCellInfo(format, row, column)) return nullptr;
  return m_pContent->GetCell(row, column);
}

bool CDrawTable::HasBackground() const {
  if (!m_pContent) return false;
  if (m_pBackground) {
    if (m_pBackground->GetType() == 1) return true;
    const COLORREF color = m_pBackground->GetColor();
    // White counts as no background, both here and for the cells below.
    if (m_pBackground->GetType() == 0 && IsFilledColor(color) && color != 0xFFFFFF) return true;
  }
  for (const auto& row : m_pContent->GetRows()) {
    if (!row) continue;
    for (const auto& cell : row->GetCells()) {
      const CTableBackground* b = cell ? cell->GetBackground() : nullptr;
      if (!b) continue;
      // A cell's picture has to be present and valid to count, whereas a picture on the whole
      // table counts by its type alone.
      if (b->GetType() == 1 && b->GetPicture() && b->GetPicture()->IsValid()) return true;
      if (b->GetType() == 0 && b->GetColor() != CTableBackground::kNoColor && b->GetColor() != 0xFFFFFF) return true;
    }
  }
  return false;
}

void CDrawTable::GetFontNames(StringList& names) const {
  if (m_pObjectInfo) m_pObjectInfo->GetFontNames(names);
}

// ---- copies ---------------------------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawTable::Clone() const {
  auto copy = std::make_unique<CDrawTable>();
  copy->CopyFrom(this);
  return copy;
}

std::unique_ptr<CDrawObj> CDrawTable::CloneToSheet(kv::DrawObjSheet* sheet) const {
  std::unique_ptr<CDrawObj> copy = Clone();
  // The copy is attached after it is complete, and a null sheet leaves it unattached.
  if (copy && sheet) copy->AttachToSheet(sheet);
  return copy;
}

void CDrawTable::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  // The common part is taken from any object; for another kind the copy ends here, which also
  // makes the cast below valid.
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawTable))) return;
  const auto* table = static_cast<const CDrawTable*>(other);
  if (!m_pContent) m_pContent = std::make_unique<CTableContent>();
  if (!m_pObjectInfo) m_pObjectInfo = std::make_unique<CDrawTableObjectInfo>();
  if (table->m_pContent) m_pContent->CopyFrom(*table->m_pContent);
  if (table->m_pObjectInfo) m_pObjectInfo->CopyFrom(*table->m_pObjectInfo);
  if (table->m_pBackground) {
    if (!m_pBackground) m_pBackground = std::make_unique<CTableBackground>();
    // The values go into this table's own background object, so the two tables share none; a
    // source without a background removes it here too.
    m_pBackground->CopyFrom(table->m_pBackground.get());
  } else {
    m_pBackground.reset();
  }
}

// ---- texts ----------------------------------------------------------------------------

bool CDrawTable::GetText(std::string& text) const {
  StringList texts;
  if (!m_pContent || !m_pContent->GetTexts(texts)) return false;
  for (const std::string& t : texts) {
    // Texts are appended to what the caller passes in. The line break depends on the result so
    // far, so the list "", "a", "", "b" gives "a", an empty line and "b", with no break at the
    // start.
    if (!text.empty()) text += '\n';
    text += t;
  }
  return true;
}

bool CDrawTable::ReplaceText(const StringList& find, const StringList& replace, bool wholeText) {
  return m_pContent && m_pContent->ReplaceText(find, replace, wholeText);
}

bool CDrawTable::ReplaceFontNames(const StringList& from, const StringList& to) {
  return m_pObjectInfo && m_pObjectInfo->ReplaceFaceName(from, to);
}

// ---- stored forms ---------------------------------------------------------------------

void CDrawTable::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << uint8_t(m_pMat ? 1 : 0);
    if (m_pMat) m_pMat->Serialize(ar);
    ar << uint8_t(m_pBackground ? 1 : 0);
    if (m_pBackground) m_pBackground->SerializeValues(ar);
    if (!m_pContent) m_pContent = std::make_unique<CTableContent>();
    // Must come before both grids are written, because the reading half throws when their counts
    // differ.
    MatchObjectInfoToContent();
    m_pContent->Serialize(ar);
    m_pObjectInfo->Serialize(ar);
    return;
  }
  uint8_t present = 0;
  ar >> present;
  m_pMat.reset();
  if (present) {
    // The object is created empty, filled from the archive and then fitted. Fitting uses the
    // rectangle and angle, which CDrawObj::Serialize has read at the top.
    auto mat = kv::CreateEmptyAlbumItem<kv::MatItem>(kTableMatResType);
    if (!mat) throw kv::ArchiveError("Der Tabellenrahmen kann nicht gelesen werden.");
    mat->Serialize(ar);
    m_pMat = std::move(mat);
    FitFrameItem();
  }
  ar >> present;
  m_pBackground.reset();
  if (present) {
    m_pBackground = std::make_unique<CTableBackground>();
    m_pBackground->SerializeValues(ar);
  }
  // Both grids are read into locals and taken over together after the comparison, so an exception
  // leaves the table's former grids in place.
  auto content = std::make_unique<CTableContent>();
  auto info = std::make_unique<CDrawTableObjectInfo>();
  content->Serialize(ar);
  info->Serialize(ar);
  // Every walk relies on equal grids: a table whose two records disagree is damaged.
  if (info->GetRowCount() != content->GetRowCount() || info->GetColumnCount() != content->GetColumnCount())
    throw kv::ArchiveError("Inhalt und Layout der Tabelle passen nicht zusammen.");
  m_pContent = std::move(content);
  m_pObjectInfo = std::move(info);
  RecalcLayout(true);
}

XmlElement CDrawTable::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "tableobject");
  if (m_pContent)
    if (XmlElement table = m_pContent->WriteXml(doc)) AddChild(element, table, -1);
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  if (m_pBackground)
    if (XmlElement background = m_pBackground->WriteXml(doc)) AddChild(properties, background, -1);
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  AddChild(element, properties, -1);
  if (m_pObjectInfo && m_pContent) {
    // The layout is written with the counts of the content, because ReadXml takes the counts from
    // there.
    MatchObjectInfoToContent();
    if (XmlElement layout = m_pObjectInfo->WriteXml(doc)) AddChild(element, layout, -1);
  }
  return element;
}

void CDrawTable::ReadXml(const XmlElement& element) {
  // The old parts go first so that nothing of them mixes with what is read. Empty grids are made
  // before the test of the element, so the table has both even when there is nothing to read.
  FreeParts();
  CDrawObj::ReadXml(element);
  m_pContent = std::make_unique<CTableContent>();
  m_pObjectInfo = std::make_unique<CDrawTableObjectInfo>();
  if (!element) return;
  const XmlCollection children = GetChildren(element);
  if (XmlElement table = GetChildItemByName(children, "table")) {
    auto content = std::make_unique<CTableContent>();
    content->ReadXml(table);
    SetContent(std::move(content));
  }
  // The table element must be read before this, as its content supplies the row and column counts.
  // The call is made without a layout element too, and the layout still learns those counts.
  m_pObjectInfo->ReadXml(GetChildItemByName(children, kTableLayoutTag), m_pContent->GetRowCount(),
                         m_pContent->GetColumnCount());
  if (XmlElement properties = GetChildItemByName(children, "properties")) {
    const XmlCollection items = GetChildren(properties);
    if (XmlElement background = GetChildItemByName(items, "background")) {
      m_pBackground = std::make_unique<CTableBackground>();
      m_pBackground->ReadXml(background);
    }
    if (XmlElement frame = GetChildItemByName(items, "frame"))
      SetFrameItem(kv::ReadItemReference<kv::MatItem>(frame, kTableMatResType));
  }
  PrepareContent();
}

// ---- preparation ----------------------------------------------------------------------

bool CDrawTable::IsPrepared() const {
  if (m_pBackground && !m_pBackground->IsPictureReady()) return false;
  if (m_pMat && !m_pMat->IsDataLoaded()) return false;
  // A mask that is put off counts as present, but both blending parts must exist.
  return (GetMask() || IsMaskDeferred()) && GetBlendingAlpha() && GetBlendingShapeMask();
}

bool CDrawTable::PrepareContent() {
  if (IsPrepared()) return true;
  RecalcLayout(true);
  if (m_pMat) {
    // The frame's data is loaded before it is fitted, since turning and scaling need the image.
    m_pMat->LoadData();
    FitFrameItem();
  }
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}

bool CDrawTable::SetAngle(int angle) {
  // When the base class refuses the angle, layout, frame and mask stay as they were.
  if (!CDrawObj::SetAngle(angle)) return false;
  RecalcLayout(true);
  FitFrameItem();
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}

void CDrawTable::CommitTrackRect() {
  // A rectangle dragged over its opposite edge, say from 200 to 50, is put in order first. The
  // cells are scaled and laid out to it before the base class takes it over.
  m_trackRect.NormalizeRect();
  ScaleCellsToRect(m_trackRect);
  RecalcLayout(true);
  CDrawObj::CommitTrackRect();
}

void CDrawTable::CommitTrackAngle() {
  // Here the base class goes first, so that the layout and the frame are made with the new angle.
  CDrawObj::CommitTrackAngle();
  RecalcLayout(true);
  FitFrameItem();
}

bool CDrawTable::DrawInClip(const CRect& clip, CDC* dc) {
  // The clip is handed to Draw, and the answer is true whatever was drawn.
  Draw(dc, clip, false);
  return true;
}
