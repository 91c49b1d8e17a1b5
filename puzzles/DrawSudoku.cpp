/*
 * Shows a sudoku as a table on the page: each cell holds a digit of the solution, and the painting
 * code decides whether that digit is visible. RebuildContent is the centre: it takes the current
 * record of the puzzle list, makes the table square, and copies digits, border pens and text
 * formats into the cells. Changes to pens, formats or the puzzle therefore reach the cells only at
 * its next run. The three cell painting overrides go through PaintSudokuCell, which blanks
 * unsolved cells while they are drawn. Both stored forms hold the puzzle, pens and formats but no
 * cells, since those can be rebuilt.
 */
#include "puzzles/DrawSudoku.h"

#include <algorithm>
#include <cmath>

#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "puzzles/Sudoku.h"
#include "tables/CellFontFit.h"
#include "tables/NewObjectFont.h"

IMPLEMENT_SERIAL(CSudokuTableCellContent, CTableCellContent, 0)
IMPLEMENT_SERIAL(CDrawSudoku, CDrawTable, 0)

namespace {

constexpr const char* kSudokuFace = "Arial";
// Widest line a file may give (5 mm); a damaged width would have every cell drawn with
// thousands of lines.
constexpr int kMaxSudokuPenWidth = 50;

// Both file readers pass widths through here, so a negative width becomes 0 and 200 becomes 50.
// SetBorder takes its widths as given.
int ClampSudokuPenWidth(int width) { return std::clamp(width, 0, kMaxSudokuPenWidth); }

// Whole part of the square root: 81 gives 9, 80 gives 8, and zero or less gives 0. The two loops
// correct a floating point result that lands one too high or too low.
int WholeRoot(int value) {
  int root = int(std::sqrt(double(std::max(value, 0))));
  while ((root + 1) * (root + 1) <= value) ++root;
  while (root > 0 && root * root > value) --root;
  return root;
}

// Four 32-bit values in the order style, width x, width y, colour. ReadSudokuPen must keep the
// same order, or everything after the pen in the archive is read from the wrong place.
void WriteSudokuPen(CArchive& ar, const LOGPEN& pen) {
  ar << int32_t(pen.lopnStyle) << int32_t(pen.lopnWidth.x) << int32_t(pen.lopnWidth.y) << int32_t(pen.lopnColor);
}

void ReadSudokuPen(CArchive& ar, LOGPEN& pen) {
  // Read into fixed 32-bit locals first, because the LOGPEN members have types of their own and
  // the size in the archive must not depend on them.
  int32_t style = 0, x = 0, y = 0, color = 0;
  ar >> style >> x >> y >> color;
  pen.lopnStyle = uint32_t(style);
  pen.lopnWidth.x = ClampSudokuPenWidth(x);
  pen.lopnWidth.y = y;
  pen.lopnColor = COLORREF(color);
}

// Unlike the archive form this leaves out the y width, so reading the XML back keeps whatever y
// the pen already has.
XmlElement WriteSudokuPenXml(const XmlDocument& doc, const char* tag, const LOGPEN& pen) {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, tag);
  if (!element) return element;
  SetAttributeInt(element, "lopnStyle", int32_t(pen.lopnStyle));
  SetAttributeInt(element, "lopnColor", int32_t(pen.lopnColor));
  SetAttributeInt(element, "lopnWidth", pen.lopnWidth.x);
  return element;
}

// A missing element or attribute leaves that part of the pen as it was, so the values set before
// reading serve as defaults.
void ReadSudokuPenXml(const XmlElement& element, LOGPEN& pen) {
  if (!element) return;
  int value = 0;
  if (GetAttributeInt(element, "lopnStyle", value)) pen.lopnStyle = uint32_t(value);
  if (GetAttributeInt(element, "lopnColor", value)) pen.lopnColor = COLORREF(value);
  if (GetAttributeInt(element, "lopnWidth", value)) pen.lopnWidth.x = ClampSudokuPenWidth(value);
}

}  // namespace

// ---- font heights ---------------------------------------------------------------------

bool CDrawSudokuScaleInfo::SetHeight(int32_t typeId, int32_t height) {
  // Changes the first unit with this id and adds none: an unknown id gives false and leaves the
  // list alone.
  for (CUnit& unit : m_units) {
    if (unit.typeId == typeId) {
      unit.height = height;
      return true;
    }
  }
  return false;
}

void CDrawSudokuScaleInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_units.size());
    for (const CUnit& unit : m_units) ar << unit.height << unit.typeId;
    return;
  }
  int32_t count = 0;
  ar >> count;
  // A unit takes 8 bytes, so with 20 bytes left a count above 2 is refused. The check stands
  // before the vector is sized, so a damaged count cannot ask for a huge allocation; the negative
  // test comes first because the cast would turn -1 into an enormous number.
  if (count < 0 || size_t(count) > ar.BytesLeft() / 8) throw kv::ArchiveError("Die Sudoku-Schriftgrößen sind beschädigt.");
  std::vector<CUnit> units(static_cast<size_t>(count));
  for (CUnit& unit : units) ar >> unit.height >> unit.typeId;
  // The new list replaces the old one only after the last unit was read; an exception on the way
  // leaves the old heights in place.
  m_units = std::move(units);
}

// ---- cells ----------------------------------------------------------------------------

void CSudokuTableCellContent::Serialize(CArchive& ar) {
  CTableCellContent::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_bFlag ? 1 : 0);
  } else {
    // Only the value 1 sets the flag; any other number reads as false. The marker is not stored,
    // and RebuildContent sets it again.
    int32_t flag = 0;
    ar >> flag;
    m_bFlag = flag == 1;
  }
}

std::unique_ptr<CTextContent> CSudokuTableCellContent::Clone() const {
  auto copy = std::make_unique<CSudokuTableCellContent>();
  copy->CopyFrom(*this);
  return copy;
}

void CSudokuTableCellContent::CopyFrom(const CTextContent& source) {
  CTableCellContent::CopyFrom(source);
  // The source may be another kind of text content. Then only the part handled by the base class
  // is copied, and flag and marker keep their values.
  if (const auto* cell = dynamic_cast<const CSudokuTableCellContent*>(&source)) {
    m_bFlag = cell->m_bFlag;
    m_nMarker = cell->m_nMarker;
  }
}

// ---- the object -----------------------------------------------------------------------

CDrawSudoku::CDrawSudoku() : CDrawTable() { InitDefaults(); }

CDrawSudoku::CDrawSudoku(const CRect& rect) : CDrawTable(rect) { InitDefaults(); }

// The base gets only the rectangle, not the rows and columns, so that the cells come from this
// class's SetSize.
CDrawSudoku::CDrawSudoku(const CRect& rect, int rows, int columns) : CDrawTable(rect) {
  InitDefaults();
  // The cells of a sudoku are sudoku cells from the start.
  CDrawSudoku::SetSize(rows, columns);
}

CDrawSudoku::~CDrawSudoku() { m_pSudoku.reset(); }

// Creates one text format for given digits and one for solution digits. RebuildContent finds them
// by their ids, so the two looks can be changed separately.
void CDrawSudoku::InitDefaults() {
  CDrawTableObjectInfo* info = GetObjectInfo();
  if (!info) return;
  for (int32_t id : {kContentFormatId, kSolutionFormatId}) {
    auto format = std::make_unique<CTextFormat>();
    format->TypeId = id;
    format->SetFaceName(kSudokuFace);
    // Copied after the face name was set, so the face survives when the whole font is written back
    // below.
    LOGFONT font = *format->GetLogFont();
    // Width 0 lets GDI choose the character width that suits the height.
    font.lfWidth = 0;
    font.lfHeight = kv::NewObjectFontHeight();
    format->SetLogFont(font);
    // Alignments are DT_ flags: 1 is DT_CENTER and the 4 below is DT_VCENTER. FitFontsToCells
    // combines them directly with DT_WORDBREAK.
    format->SetHAlign(1);
    format->SetVAlign(4);
    format->SetTextEffect(0);
    format->SetFillColor(0);
    m_scaleInfo.AddUnit({font.lfHeight, id});
    info->AddTextFormat(std::move(format));
  }
}

// Takes ownership and deletes the previous list. The cells keep the old digits until
// RebuildContent runs.
void CDrawSudoku::SetSudoku(std::unique_ptr<CSudokuObject> list) {
  m_pSudoku = std::move(list);
  MarkModified();
}

// Leaves the object without a puzzle, so IsPrepared turns false and the next PrepareContent that
// gets past its base class step fills in a default one.
std::unique_ptr<CSudokuObject> CDrawSudoku::DetachSudoku() { return std::move(m_pSudoku); }

// An unknown kind is ignored. The cells hold their own copies of the pens, so a new border shows
// only after RebuildContent.
void CDrawSudoku::SetBorder(int kind, int style, int widthX, int widthY, COLORREF color) {
  LOGPEN* pen = kind == kMainBorder     ? &m_mainBorder
                : kind == kMatrixBorder ? &m_matrixBorder
                : kind == kGridBorder   ? &m_gridBorder
                                        : nullptr;
  if (!pen) return;
  *pen = LOGPEN{uint32_t(style), {widthX, widthY}, color};
}

LOGPEN CDrawSudoku::GetBorder(int kind) const {
  switch (kind) {
    case kMainBorder: return m_mainBorder;
    case kMatrixBorder: return m_matrixBorder;
    case kGridBorder: return m_gridBorder;
    default: return LOGPEN{0, {0, 0}, 0};
  }
}

void CDrawSudoku::SetShowSolved(bool show) {
  if (show == m_bShowSolved) return;
  m_bShowSolved = show;
  RebuildContent(true);
  MarkModified();
}

// Asks for another puzzle of the same size and level as the current one; without a current record
// nothing happens.
void CDrawSudoku::Regenerate() {
  if (!m_pSudoku) return;
  const tSUDOKU* current = m_pSudoku->GetCurrent();
  if (!current) return;
  // Size and level are copied out first, because AddNew works on the list that `current` points
  // into and the pointer is not used after it.
  const uint8_t side = current->size;
  const int level = current->level;
  m_pSudoku->AddNew(side, level);
  RebuildContent(true);
}

// Throws away all rows and builds empty ones, so texts and cell formats are lost; callers refill
// them through RebuildContent. Negative sizes count as 0.
bool CDrawSudoku::SetSize(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  if (!GetContent()) SetContent(std::make_unique<CTableContent>());
  if (!GetObjectInfo()) SetObjectInfo(std::make_unique<CDrawTableObjectInfo>());
  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  content->SetSize(0, columns);
  info->SetSize(0, columns);
  for (int r = 0; r < rows; ++r) {
    auto row = std::make_unique<CTableRowContent>();
    for (int c = 0; c < columns; ++c) {
      // The cell type matters: ShowOf paints nothing for a cell that is not a
      // CSudokuTableCellContent.
      auto cell = std::make_unique<CSudokuTableCellContent>();
      cell->SetText("");
      row->AddTail(std::move(cell));
    }
    content->GetRows().push_back(std::move(row));
    // One format row for each content row; RebuildContent addresses both with the same row and
    // column and skips a cell that lacks either.
    info->AddRow(nullptr);
  }
  content->SetRowCount(rows);
  return true;
}

// Splits the rectangle into side columns and rows without losing a unit to rounding: the remainder
// goes one by one to the first ones. A width of 500 over 9 columns gives 55 with 5 left, so five
// columns get 56 and four get 55, again 500.
void CDrawSudoku::DistributeCells(const CRect& rect, int side) {
  CDrawTableObjectInfo* info = GetObjectInfo();
  if (!info || side <= 0) return;
  const CRect r = kv::Normalized(rect);
  const int width = r.Width() / side, wider = r.Width() % side;
  const int height = r.Height() / side, higher = r.Height() % side;
  for (int c = 0; c < side; ++c) info->SetColumnWidth(c, width + (c < wider ? 1 : 0));
  for (int row = 0; row < side; ++row) info->SetRowHeight(row, height + (row < higher ? 1 : 0));
}

// Changes only column widths and row heights; texts, fonts and borders stay as they are.
void CDrawSudoku::ScaleCellsToRect(const CRect& rect) {
  const tSUDOKU* record = m_pSudoku ? m_pSudoku->GetCurrent() : nullptr;
  if (!record) return;
  DistributeCells(rect, WholeRoot(record->cellCount));
}

// Refills the table from the current record and does nothing without one. With `redraw` false the
// mask, blending and shadow are left for a later step.
void CDrawSudoku::RebuildContent(bool redraw) {
  const tSUDOKU* record = m_pSudoku ? m_pSudoku->GetCurrent() : nullptr;
  if (!record) return;
  // 81 cells give a side of 9 and boxes of 3. An empty record ends at the check below, before
  // `box` is used as a divisor.
  const int side = WholeRoot(record->cellCount);
  const int box = WholeRoot(side);
  if (side <= 0 || box <= 0) return;
  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  // The table is recreated only when a dimension of contents or formats is wrong; otherwise the
  // existing cells are reused and overwritten.
  if (!content || !info || content->GetRowCount() != side || content->GetColumnCount() != side ||
      info->GetRowCount() != side || info->GetColumnCount() != side)
    SetSize(side, side);
  // Fetched again because SetSize creates contents or formats that were missing.
  content = GetContent();
  info = GetObjectInfo();
  DistributeCells(m_rect, side);
  const CTextFormat* given = info->FindTextFormat(kContentFormatId);
  const CTextFormat* solved = info->FindTextFormat(kSolutionFormatId);
  // Pen for the left or top edge of column or row i. With boxes of 3, index 0 takes the main
  // border, 3 and 6 the matrix border, the others the grid border.
  const auto lineBefore = [&](int i) {
    return i == 0 ? m_mainBorder : i % box == 0 ? m_matrixBorder : m_gridBorder;
  };
  // Pen for the right or bottom edge: index 8 takes the main border, 2 and 5 the matrix border.
  // The edge after 2 and the edge before 3 are the same line, so both functions must name the same
  // pen for it.
  const auto lineAfter = [&](int i) {
    return i == side - 1 ? m_mainBorder : i % box == box - 1 ? m_matrixBorder : m_gridBorder;
  };
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      // Records are stored row by row: row 2, column 4 of a 9 by 9 puzzle is index 22. ShowOf uses
      // the same formula.
      const int i = r * side + c;
      CTableCellContent* cell = content->GetCell(r, c);
      CDrawTableCellInfo* format = info->GetCellInfo(r, c);
      if (!cell || !format) continue;
      if (auto* sudokuCell = dynamic_cast<CSudokuTableCellContent*>(cell)) sudokuCell->SetMarker(1);
      format->SetColSpan(1);
      format->SetOverlap(false);
      format->SetBorder(CDrawTableCellInfo::kLeft, lineBefore(c));
      format->SetBorder(CDrawTableCellInfo::kTop, lineBefore(r));
      format->SetBorder(CDrawTableCellInfo::kRight, lineAfter(c));
      format->SetBorder(CDrawTableCellInfo::kBottom, lineAfter(r));
      // A given value of 0 means the player has to find the digit, so the cell takes the solution
      // format.
      const CTextFormat* f = record->GetGivenValue(i) != 0 ? given : solved;
      if (f) {
        // The background colour belongs to the cell content, while font, alignment and colours of
        // the text go to the cell format.
        if (CTableBackground* background = cell->GetBackground()) {
          background->SetType(0);
          background->SetColor(f->GetBackgroundColor());
        }
        format->SetLogFont(*f->GetLogFont());
        format->SetHAlign(f->GetHAlign());
        format->SetVAlign(f->GetVAlign());
        format->SetTextEffect(f->GetTextEffect());
        format->SetFillColor(f->GetFillColor());
      }
      // The solution digit goes into every cell, even one the player must fill; hiding it is left
      // to PaintSudokuCell.
      cell->SetText(std::to_string(int(record->GetSolutionValue(i))));
    }
  }
  if (redraw) {
    UpdateMask();
    SetBlendingDirty(true);
    SetShadowDirty(true);
  }
}

// Finds one font height for the whole grid, starting from the font of the given digits. The result
// goes into that text format and the stored heights, not into the cells, which need a
// RebuildContent afterwards.
void CDrawSudoku::FitFontsToCells() {
  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  CTextFormat* given = info ? info->FindTextFormat(kContentFormatId) : nullptr;
  if (!content || !info || !given) return;
  kv::CCellFontFitter fitter;
  if (!fitter.IsReady()) return;
  LOGFONT font = *given->GetLogFont();
  for (int r = 0; r < content->GetRowCount(); ++r) {
    for (int c = 0; c < content->GetColumnCount(); ++c) {
      CTableCellContent* cell = content->GetCell(r, c);
      CDrawTableCellInfo* format = info->GetCellInfo(r, c);
      int w = 0, h = 0;
      // Cells without content, format or a known size have no say in the height.
      if (!cell || !format || !info->GetCellWidth(r, c, w) || !info->GetCellHeight(r, c, h)) continue;
      // The font shrinks from cell to cell: each starts where the last one ended.
      const unsigned flags = unsigned(format->GetVAlign() | format->GetHAlign()) | DT_WORDBREAK;
      font.lfHeight = fitter.Fit(font, cell->GetText(), w, h, flags);
      m_scaleInfo.SetHeight(kContentFormatId, font.lfHeight);
      m_scaleInfo.SetHeight(kSolutionFormatId, font.lfHeight);
    }
  }
  given->SetLogFont(font);
}

// ---- drawing --------------------------------------------------------------------------

CDrawSudoku::CellShow CDrawSudoku::ShowOf(const CTableCellContent* content) const {
  // Decides how much of a cell is painted: nothing for foreign cells, everything when the solution
  // is shown or the digit is given, otherwise all but the text.
  if (!dynamic_cast<const CSudokuTableCellContent*>(content)) return CellShow::kNothing;
  // Tested before the record is fetched, so with the solution shown the cells are painted even
  // without a current puzzle.
  if (m_bShowSolved) return CellShow::kAll;
  const tSUDOKU* record = m_pSudoku ? m_pSudoku->GetCurrent() : nullptr;
  if (!record) return CellShow::kNothing;
  int row = 0, column = 0;
  const int side = WholeRoot(record->cellCount);
  if (record->givens && GetContent() && GetContent()->FindCell(content, row, column) &&
      record->GetGivenValue(row * side + column) != 0)
    return CellShow::kAll;
  return CellShow::kNoText;
}

// Runs the given base class painting according to ShowOf, so that screen, scaled and printed
// output hide the same digits.
template <class Paint>
void CDrawSudoku::PaintSudokuCell(CTableCellContent* content, Paint paint) {
  switch (ShowOf(content)) {
    case CellShow::kNothing:
      return;
    case CellShow::kAll:
      paint();
      return;
    case CellShow::kNoText: {
      // A copy of the text is needed because the next call empties the cell. Borders and
      // background are still painted, and the digit is put back afterwards, so the content changes
      // only during `paint`.
      const std::string text = content->GetText();
      content->SetText("");
      paint();
      content->SetText(text);
      return;
    }
  }
}

void CDrawSudoku::DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                           bool fillBackground) {
  // The base version is named explicitly; an unqualified call would come back to this override and
  // never end.
  PaintSudokuCell(content, [&] { CDrawTable::DrawCell(dc, option, rect, content, format, fillBackground); });
}

void CDrawSudoku::DrawCellScaled(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                                 double sx, double sy) {
  PaintSudokuCell(content, [&] { CDrawTable::DrawCellScaled(dc, rect, content, format, sx, sy); });
}

void CDrawSudoku::PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                            const CRgn* tableClip, int overfillPercent) {
  PaintSudokuCell(content, [&] { CDrawTable::PrintCell(dc, rect, content, format, tableClip, overfillPercent); });
}

// ---- preparation and copies -----------------------------------------------------------

bool CDrawSudoku::IsPrepared() const { return CDrawTable::IsPrepared() && m_pSudoku != nullptr; }

// Makes the object ready to draw, with a default puzzle if it has none. An object that is already
// prepared returns at once, without its cells being rebuilt.
bool CDrawSudoku::PrepareContent() {
  if (IsPrepared()) return true;
  if (!CDrawTable::PrepareContent()) return false;
  if (!m_pSudoku) {
    m_pSudoku = std::make_unique<CSudokuObject>();
    m_pSudoku->AddDefault();
  }
  RebuildContent(true);
  // Repeated here because RebuildContent returns early without a current record and would then
  // skip these steps.
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}

// The base class goes first, since RebuildContent divides m_rect among the columns and rows.
void CDrawSudoku::CommitTrackRect() {
  CDrawTable::CommitTrackRect();
  RebuildContent(true);
}

std::unique_ptr<CDrawObj> CDrawSudoku::Clone() const {
  auto copy = std::make_unique<CDrawSudoku>();
  copy->CopyFrom(this);
  return copy;
}

// With a null sheet the copy is returned unattached.
std::unique_ptr<CDrawObj> CDrawSudoku::CloneToSheet(kv::DrawObjSheet* sheet) const {
  std::unique_ptr<CDrawObj> copy = Clone();
  if (copy && sheet) copy->AttachToSheet(sheet);
  return copy;
}

void CDrawSudoku::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTable::CopyFrom(other);
  // Any page object may be passed in; the puzzle, pens and display switch are taken over only from
  // another sudoku.
  const auto* sudoku = dynamic_cast<const CDrawSudoku*>(other);
  if (!sudoku) return;
  if (!m_pSudoku) m_pSudoku = std::make_unique<CSudokuObject>();
  if (sudoku->m_pSudoku) m_pSudoku->CopyFrom(sudoku->m_pSudoku.get());
  m_mainBorder = sudoku->m_mainBorder;
  m_matrixBorder = sudoku->m_matrixBorder;
  m_gridBorder = sudoku->m_gridBorder;
  m_bShowSolved = sudoku->m_bShowSolved;
}

// ---- stored forms ---------------------------------------------------------------------

void CDrawSudoku::Serialize(CArchive& ar) {
  // Calls CDrawObj and not CDrawTable, so no table cells are stored. Both directions must keep one
  // order: presence byte, puzzle, main, matrix and grid pen, font heights, text formats, display
  // switch.
  CDrawObj::Serialize(ar);
  CDrawTableObjectInfo* info = GetObjectInfo();
  if (!info) {
    SetObjectInfo(std::make_unique<CDrawTableObjectInfo>());
    info = GetObjectInfo();
  }
  if (ar.IsStoring()) {
    ar << uint8_t(m_pSudoku ? 1 : 0);
    if (m_pSudoku) m_pSudoku->Serialize(ar);
    WriteSudokuPen(ar, m_mainBorder);
    WriteSudokuPen(ar, m_matrixBorder);
    WriteSudokuPen(ar, m_gridBorder);
    m_scaleInfo.Serialize(ar);
    // Without text formats an empty list is written, because the reader expects a list at this
    // place in any case.
    CTextFormatList empty;
    (info->GetTextFormats() ? *info->GetTextFormats() : empty).Serialize(ar);
    ar << uint8_t(m_bShowSolved ? 1 : 0);
    return;
  }
  uint8_t present = 0;
  ar >> present;
  // Dropped even when the archive holds no puzzle, so the old one does not outlive the load.
  m_pSudoku.reset();
  if (present) {
    m_pSudoku = std::make_unique<CSudokuObject>();
    m_pSudoku->Serialize(ar);
  }
  ReadSudokuPen(ar, m_mainBorder);
  ReadSudokuPen(ar, m_matrixBorder);
  ReadSudokuPen(ar, m_gridBorder);
  m_scaleInfo.Serialize(ar);
  auto formats = std::make_unique<CTextFormatList>();
  formats->Serialize(ar);
  // Replaces the default formats as a whole and must come before RebuildContent, which looks them
  // up by id. If an id is missing, the cells concerned get their digits but keep their fonts and
  // colours.
  info->SetTextFormats(std::move(formats));
  uint8_t show = 0;
  ar >> show;
  m_bShowSolved = show != 0;
  // The mask follows when the object is prepared for drawing, not while a file is read.
  RebuildContent(false);
}

XmlElement CDrawSudoku::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "sudokuobject");
  // The puzzle list becomes a child of the element itself, beside `properties`; ReadXml looks for
  // it there.
  if (m_pSudoku)
    if (XmlElement list = m_pSudoku->WriteXml(doc, 0)) AddChild(element, list, -1);
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  SetAttribute(properties, "show_solved", m_bShowSolved ? "true" : "false");
  for (const auto& [tag, pen] : {std::pair{"main_border", &m_mainBorder}, std::pair{"matrix_border", &m_matrixBorder},
                                 std::pair{"grid_border", &m_gridBorder}})
    if (XmlElement child = WriteSudokuPenXml(doc, tag, *pen)) AddChild(properties, child, -1);
  if (const CDrawTableObjectInfo* info = GetObjectInfo(); info && info->GetTextFormats())
    if (XmlElement formats = info->GetTextFormats()->WriteXml(doc)) AddChild(properties, formats, -1);
  AddChild(element, properties, -1);
  return element;
}

// What the XML lacks keeps its present value. Sources are applied from general to specific and
// later ones win: shared attributes, then the text formats, then a single font. The cells are not
// refilled here.
void CDrawSudoku::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlCollection children = GetChildren(element);
  if (GetChildCount(children) == 0) return;
  if (XmlElement list = GetChildItemByName(children, "sudokulist")) {
    m_pSudoku = std::make_unique<CSudokuObject>();
    m_pSudoku->ReadXml(list);
  }
  XmlElement properties = GetChildItemByName(children, "properties");
  if (!properties) return;
  // Holds only the formats that exist, so the loops below need no null checks on them.
  std::vector<CTextFormat*> both;
  if (CDrawTableObjectInfo* info = GetObjectInfo())
    for (int32_t id : {kContentFormatId, kSolutionFormatId})
      if (CTextFormat* format = info->FindTextFormat(id)) both.push_back(format);
  // The older form: one look for both kinds of cells.
  int value = 0;
  for (CTextFormat* format : both) {
    if (GetAttributeInt(properties, "color", value)) format->SetFillColor(COLORREF(value));
    if (GetAttributeInt(properties, "halign", value)) format->SetHAlign(value);
    if (GetAttributeInt(properties, "valign", value)) format->SetVAlign(value);
    if (GetAttributeInt(properties, "effect", value)) format->SetTextEffect(value);
    if (GetAttributeInt(properties, "background_color", value)) format->SetBackgroundColor(COLORREF(value));
  }
  bool show = false;
  if (GetAttributeBool(properties, "show_solved", show)) m_bShowSolved = show;
  const XmlCollection items = GetChildren(properties);
  ReadSudokuPenXml(GetChildItemByName(items, "main_border"), m_mainBorder);
  ReadSudokuPenXml(GetChildItemByName(items, "matrix_border"), m_matrixBorder);
  ReadSudokuPenXml(GetChildItemByName(items, "grid_border"), m_gridBorder);
  if (XmlElement formats = GetChildItemByName(items, "textformats")) {
    CTextFormatList read;
    read.ReadXml(formats);
    // Formats are matched by id and copied into the existing ones; an entry with another id is
    // ignored, not added.
    for (const auto& format : read)
      for (CTextFormat* own : both)
        if (format && own->TypeId == format->TypeId) own->CopyFrom(*format);
  }
  if (XmlElement fontElement = GetChildItemByName(items, "font")) {
    // Zeroed first, so a member the reader does not set is 0 and not random. This font replaces
    // those of both formats, even ones just read from `textformats`.
    LOGFONT font{};
    ReadLogFontXml(fontElement, font);
    for (CTextFormat* format : both) format->SetLogFont(font);
  }
}
