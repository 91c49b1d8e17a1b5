/*
 * Lays out a crossword on the page as two linked tables, the numbered grid and the list of
 * questions, both filled from one generator object that holds the words, the grids and the
 * formats. Rebuild is the central path: it fits and fills the grid, then the list, and the order
 * matters because a new list takes over the grid font fitted a moment before. The tables hold a
 * pointer back to their crossword, through which resizing the grid refits it and turning a table
 * stores the new angle in the generator. Drawing, hit testing and geometry are passed on to the
 * two tables.
 */
#include "puzzles/DrawCrosswords.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "pageobjects/Geometry.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "puzzles/CrosswordsObject.h"
#include "tables/ObjectPage.h"

IMPLEMENT_SERIAL(CDrawCrosswordsTable, CDrawTable, 0)
IMPLEMENT_SERIAL(CDrawCrosswords, CDrawObj, 0)

namespace {

// Texts of the two headings in the question list. LayOutQuestions loads them by these ids, so they
// must match the entries of kCrosswordTexts.
constexpr unsigned kHorizontalText = 97;
constexpr unsigned kVerticalText = 98;
constexpr kv::StringEntry kCrosswordTexts[] = {
    {kIdsCrosswordAnswer, "Antwort"},
    {kIdsCrosswordQuestion, "Frage"},
    {kHorizontalText, "Horizontal"},
    {kVerticalText, "Vertikal"},
};
const kv::StringRegistrar crosswordTextsRegistrar(kCrosswordTexts);

// A PS_NULL pen draws nothing; the number row and number column get it, so that the grid lines
// start at the letter cells.
constexpr LOGPEN kInvisiblePen{PS_NULL, {1, 0}, 0};
// Steps a font may take while it is fitted; far more than any cell needs.
constexpr int kMaxFontSteps = 4000;

// One line of the question list: the row or column number and the questions of the
// words that start there.
struct QuestionLine {
  // Counts from one, as do the numbers printed along the grid: a word starting in row index 2 is
  // listed under 3.
  int number;
  std::string text;
};

// Keeps one line per number: if words with the questions "River" and "Town" both start in row 3,
// its line reads "River - Town". This is why the list never needs more lines than the grid has
// rows and columns, plus the headings.
void AddQuestion(std::vector<QuestionLine>& lines, int number, const std::string& question) {
  for (QuestionLine& line : lines) {
    if (line.number == number) {
      line.text += " - " + question;
      return;
    }
  }
  lines.push_back({number, question});
}

// The size "text" takes in `font` on the measuring context, within `width`.
CSize MeasureCrosswordText(CDC& dc, const LOGFONT& font, const std::string& text, int width, unsigned flags) {
  // DT_CALCRECT makes DrawText size the box instead of drawing. With DT_SINGLELINE the box widens
  // to fit the text, so callers may then pass a width of 0. The old font goes back into the
  // context before the made one is destroyed, since GDI must not lose a font that is still
  // selected.
  CFont made;
  if (!made.CreateFontIndirect(&font)) return CSize();
  CFont* old = dc.SelectObject(&made);
  CRect box(0, 0, width, 0);
  dc.DrawText(text, &box, flags | DT_CALCRECT);
  dc.SelectObject(old);
  return CSize(box.Width(), box.Height());
}

void FormatCrosswordCell(CDrawTableCellInfo& format, const LOGFONT& font, COLORREF color, int hAlign, int vAlign,
                         int effect) {
  format.SetFillColor(color);
  format.SetLogFont(font);
  format.SetHAlign(hAlign);
  format.SetVAlign(vAlign);
  format.SetTextEffect(effect);
}

void SetCrosswordBorders(CDrawTableCellInfo& format, const LOGPEN& pen) {
  for (int side = CDrawTableCellInfo::kLeft; side <= CDrawTableCellInfo::kBottom; ++side) format.SetBorder(side, pen);
}

// Turns a table to `angle` the way the tracker does.
void TurnCrosswordTable(CDrawTable& table, int angle) {
  // Returns early when the angle already fits, so that an unchanged table goes through no tracking
  // commit.
  if (table.GetAngle() == angle) return;
  table.SetTrackAngle(angle);
  table.CommitTrackAngle();
}

}  // namespace

// ---- the two tables -------------------------------------------------------------------

CDrawCrosswordsTable::~CDrawCrosswordsTable() {
  // The cells let go of the shared backgrounds before those are deleted.
  FreeParts();
}

// Stores a clone at the end of m_shared and returns a plain pointer to it. The table stays the
// owner, so cells must take the pointer as not owned. Older clones stay alive until
// ReleaseSharedBackgrounds, because cells may still point to them.
CTableBackground* CDrawCrosswordsTable::KeepSharedBackground(const CTableBackground& background) {
  m_shared.push_back(background.Clone());
  return m_shared.back().get();
}

// Drops the oldest backgrounds and keeps the last `keep` ones. Call it after the cells have been
// pointed to the new ones; with five stored and `keep` 2, the first three are deleted and any cell
// still using them would dangle.
void CDrawCrosswordsTable::ReleaseSharedBackgrounds(size_t keep) {
  if (keep >= m_shared.size()) return;
  m_shared.erase(m_shared.begin(), m_shared.end() - ptrdiff_t(keep));
}

std::unique_ptr<CDrawObj> CDrawCrosswordsTable::Clone() const {
  auto copy = std::make_unique<CDrawCrosswordsTable>();
  copy->CopyFrom(this);
  return copy;
}

void CDrawCrosswordsTable::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTable::CopyFrom(other);
  const auto* table = dynamic_cast<const CDrawCrosswordsTable*>(other);
  if (!table) return;
  // This is still the owner of the source table. A crossword that copies its tables has to call
  // SetCrosswords afterwards, or the copy would report its angle to the other crossword.
  m_pCrosswords = table->m_pCrosswords;
  // The copied cells share the other table's backgrounds: they get copies of their own.
  const size_t before = m_shared.size();
  // Pairs each background of the source with its new clone, so that cells which shared one
  // background there share one clone here.
  std::vector<std::pair<const CTableBackground*, CTableBackground*>> mapped;
  for (const auto& shared : table->m_shared) mapped.emplace_back(shared.get(), KeepSharedBackground(*shared));
  if (CTableContent* content = GetContent()) {
    for (auto& row : content->GetRows()) {
      if (!row) continue;
      for (auto& cell : row->GetCells()) {
        if (!cell || !cell->GetBackground() || cell->OwnsBackground()) continue;
        CTableBackground* own = nullptr;
        for (const auto& [from, to] : mapped)
          if (from == cell->GetBackground()) own = to;
        // A background found in the list is replaced by its shared clone. One that is not found
        // gets a clone owned by the cell itself, so no cell keeps pointing into the other table.
        if (own)
          cell->SetBackground(own, false);
        else
          cell->SetBackground(cell->GetBackground()->Clone().release(), true);
      }
    }
  }
  // Deletes the backgrounds this table had before the copy and keeps the clones just added: with 2
  // before and 4 now, the last 2 stay.
  ReleaseSharedBackgrounds(m_shared.size() - before);
}

XmlElement CDrawCrosswordsTable::WriteXml(const XmlDocument& doc) { return CDrawTable::WriteXml(doc); }

// Reads the general object properties alone. The cells are not taken from the XML; the crossword
// fills them from its generator in Rebuild.
void CDrawCrosswordsTable::ReadXml(const XmlElement& element) { CDrawObj::ReadXml(element); }

// Writes the table's angle into the generator, since the next layout turns the table to the angle
// kept there. A table without a crossword has nothing to store and counts as success; one whose
// crossword knows it neither as grid nor as list gives false.
bool CDrawCrosswordsTable::StoreAngleInOwner() {
  CCrosswordsObject* generator = m_pCrosswords ? m_pCrosswords->GetGenerator() : nullptr;
  if (!m_pCrosswords) return true;
  if (m_pCrosswords->GetHintsTable() == this) {
    if (generator) generator->SetHintsAngle(m_nAngle);
  } else if (m_pCrosswords->GetDefsTable() == this) {
    if (generator) generator->SetDefsAngle(m_nAngle);
  } else {
    return false;
  }
  return true;
}

bool CDrawCrosswordsTable::SetAngle(int angle) {
  // The base has already turned the table when StoreAngleInOwner runs, so a false from there does
  // not mean that the angle is unchanged.
  if (!CDrawTable::SetAngle(angle)) return false;
  return StoreAngleInOwner();
}

void CDrawCrosswordsTable::CommitTrackRect() {
  CDrawTable::CommitTrackRect();
  // A resized grid needs new cell sizes and a newly fitted number font. A resized question list is
  // not laid out again here.
  if (m_pCrosswords && m_pCrosswords->GetHintsTable() == this) m_pCrosswords->RebuildGrid();
}

void CDrawCrosswordsTable::CommitTrackAngle() {
  CDrawTable::CommitTrackAngle();
  StoreAngleInOwner();
}

// ---- the crossword --------------------------------------------------------------------

CDrawCrosswords::CDrawCrosswords() = default;

CDrawCrosswords::CDrawCrosswords(const CRect& rect) : CDrawObj(rect) {}

CDrawCrosswords::~CDrawCrosswords() {
  m_pGenerator.reset();
  m_pHintsTable.reset();
  m_pDefsTable.reset();
}

// Takes ownership and deletes the previous generator. With `rebuild` false, or with a null
// generator, the tables keep their present content.
void CDrawCrosswords::SetGenerator(std::unique_ptr<CCrosswordsObject> generator, bool rebuild) {
  m_pGenerator = std::move(generator);
  if (m_pGenerator && rebuild) Rebuild(false);
}

// Hands the generator to the caller and leaves this object without one; Rebuild and RebuildGrid
// then return false until another is set.
std::unique_ptr<CCrosswordsObject> CDrawCrosswords::DetachGenerator() { return std::move(m_pGenerator); }

CDrawCrosswordsTable* CDrawCrosswords::FindTableAt(const CPoint& point) {
  // The grid is asked first, so it wins where the two tables overlap.
  if (m_pHintsTable && m_pHintsTable->HitTestVisiblePoint(point)) return m_pHintsTable.get();
  if (m_pDefsTable && m_pDefsTable->HitTestVisiblePoint(point)) return m_pDefsTable.get();
  return nullptr;
}

std::unique_ptr<CDrawCrosswordsTable> CDrawCrosswords::MakeTable(const CRect& rect, int rows, int columns) {
  auto table = std::make_unique<CDrawCrosswordsTable>(rect, rows, columns);
  table->SetCrosswords(this);
  return table;
}

// Needs a generator. `whole` resets the table size even when the row and column counts already
// match. `fitWhenBelow` makes the width test for the numbers stricter by one unit. `freshGrid` is
// used just when there is no grid table yet; an existing table keeps its own rectangle.
bool CDrawCrosswords::LayOutGrid(bool whole, bool fitWhenBelow, const CRect* freshGrid) {
  CCrosswordsObject& generator = *m_pGenerator;
  // The generator's setters accept any number. The clamp bounds the table size and keeps the
  // divisors R + 1 and C + 1 at one or more.
  const int R = std::clamp(generator.GetRows(), 0, CCrosswordsObject::kMaxCells);
  const int C = std::clamp(generator.GetColumns(), 0, CCrosswordsObject::kMaxCells);
  CRect G = m_pHintsTable ? m_pHintsTable->GetRect() : freshGrid ? *freshGrid : kv::Normalized(m_rect);
  if (m_pHintsTable) {
    int rows = 0, columns = 0;
    m_pHintsTable->GetRowCount(rows);
    m_pHintsTable->GetColumnCount(columns);
    // One extra row and column hold the numbers, so a 10 by 10 crossword becomes an 11 by 11
    // table.
    if (whole || rows != R + 1 || columns != C + 1) m_pHintsTable->SetSize(R + 1, C + 1);
  } else {
    m_pHintsTable = MakeTable(G, R + 1, C + 1);
  }
  CDrawCrosswordsTable& grid = *m_pHintsTable;
  CDrawTableObjectInfo* info = grid.GetObjectInfo();
  CTableContent* content = grid.GetContent();
  if (!info || !content) return true;
  const int cw = G.Width() / (C + 1), rh = G.Height() / (R + 1);
  for (int i = 0; i <= C; ++i) info->SetColumnWidth(i, cw);

  // The font of the numbers: as high as the rows allow, then narrow enough for "10".
  CDC desktop;
  // A reference, not a copy: the fitted height goes back into the generator, where it is the start
  // value of the next layout and the font a new question list begins with.
  LOGFONT& font = *generator.GetHintsFont();
  if (desktop.CreateCompatibleDC(nullptr)) {
    const unsigned flags = unsigned(generator.GetHintsHAlign() | generator.GetHintsVAlign());
    // In a LOGFONT a positive height means the cell and a negative one the characters. The sign is
    // kept, and moving by `sign` makes the font larger in either case; a height of 0 starts at -1.
    const int sign = font.lfHeight > 0 ? 1 : -1;
    const auto measure = [&](int height, unsigned extra) {
      LOGFONT probe = font;
      probe.lfHeight = height;
      return MeasureCrosswordText(desktop, probe, "10", cw, flags | extra);
    };
    int height = font.lfHeight != 0 ? font.lfHeight : sign;
    // Fits the height from whichever side the font starts. With rows 50 units high, a small font
    // grows until "10" measures more than 40, and a large one shrinks until it measures less than
    // 60. The step limit ends the search even if the measured height never gets there.
    if (measure(height, 0).cy < rh) {
      for (int step = 0; step < kMaxFontSteps; ++step) {
        height += sign;
        if (measure(height, DT_SINGLELINE).cy > rh - 10) break;
      }
    } else {
      for (int step = 0; step < kMaxFontSteps && std::abs(height) > 1; ++step) {
        height -= sign;
        if (measure(height, DT_SINGLELINE).cy < rh + 10) break;
      }
    }
    const auto tooWide = [&](int h) {
      const int width = measure(h, DT_SINGLELINE).cx;
      // With columns 50 units wide, a text of exactly 40 passes in Rebuild but still shrinks the
      // font in RebuildGrid.
      return fitWhenBelow ? width >= cw - 10 : width > cw - 10;
    };
    // The height kept is the one before the last step down (a step to 0 is not taken).
    int fitted = height;
    for (int h = height; tooWide(h); h -= sign) {
      fitted = h;
      if (h - sign == 0) break;
    }
    font.lfHeight = fitted;
  }

  CTableBackground* letterCell = generator.GetTextCellBackground();
  CTableBackground* blankCell = generator.GetLockedCellBackground();
  letterCell->BuildScaledPicture(CRect(0, 0, cw, rh), generator.GetHintsAngle());
  blankCell->BuildScaledPicture(CRect(0, 0, cw, rh), generator.GetHintsAngle());
  CTableBackground* letterShared = grid.KeepSharedBackground(*letterCell);
  CTableBackground* blankShared = grid.KeepSharedBackground(*blankCell);

  const CCrosswordTable* current = generator.GetCurrentTable();
  const LOGPEN gridPen = *generator.GetHintsBorder();
  for (int j = 0; j <= R; ++j) {
    info->SetRowHeight(j, rh);
    for (int i = 0; i <= C; ++i) {
      CDrawTableCellInfo* format = info->GetCellInfo(j, i);
      CTableCellContent* cell = content->GetCell(j, i);
      if (!format || !cell) continue;
      FormatCrosswordCell(*format, font, generator.GetHintsTextColor(), generator.GetHintsHAlign(),
                          generator.GetHintsVAlign(), generator.GetHintsEffect());
      // Clears the cell's old pointer first. Number cells, and letter cells when there is no
      // current grid, get no new background, and without this they would keep one that is deleted
      // below.
      cell->SetBackground(nullptr, false);
      if (j == 0 || i == 0) {
        SetCrosswordBorders(*format, kInvisiblePen);
        // The top row shows column numbers and the left column row numbers; the corner stays
        // empty.
        cell->SetText(j == 0 && i == 0 ? "" : std::to_string(j == 0 ? i : j));
        continue;
      }
      SetCrosswordBorders(*format, gridPen);
      cell->SetText("");
      // The table is shifted by one against the generated grid because of the numbers, hence the
      // -1. No letter is written into the cell; its background alone tells whether a word uses it.
      if (const CCrosswordCell* letter = current ? current->GetCell(j - 1, i - 1) : nullptr)
        cell->SetBackground(kv::EqualsNoCase(letter->string, CCrosswordCell::kBlank) ? blankShared : letterShared, false);
    }
  }
  // Safe to shorten the store to the two new backgrounds only at this point, once the loop has
  // redirected the cells.
  grid.ReleaseSharedBackgrounds(2);

  G = kv::Normalized(G);
  // Whole-number cell sizes drop the remainder, so the table is shrunk to their sum: 500 units
  // over 11 columns give 45 each and a width of 495.
  G.right = G.left + info->GetTotalWidth();
  G.bottom = G.top + info->GetTotalHeight();
  grid.SetRect(G);
  TurnCrosswordTable(grid, generator.GetHintsAngle());
  return true;
}

namespace {

// The smallest question font a new list is given (2.5 mm), and the largest (3.5 mm, about
// ten points): the list takes what room the frame leaves below or beside the grid.
constexpr int kMinQuestionFontHeight = 25;
// Used both to reserve room for the list in LayOutFresh and to cap its font in
// FitQuestionFontToRoom; the two have to agree for the reserved room to suffice.
constexpr int kLargestQuestionFontHeight = 35;

// The height of one question line in `font`, as the list lays it out.
int QuestionLineHeight(CDC& dc, const LOGFONT& font) {
  CFont made;
  if (!made.CreateFontIndirect(&font)) return 10;
  CFont* old = dc.SelectObject(&made);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  // LayOutQuestions computes its row height by the same formula, including the 10 units of
  // padding. Change both together, or the fitted font will no longer match the real rows.
  return tm.tmHeight + tm.tmExternalLeading + 10;
}

// The height of one question line in `font` made `height` units high.
int QuestionLineHeightAt(const LOGFONT& font, int height) {
  CDC desktop;
  if (!desktop.CreateCompatibleDC(nullptr)) return 10;
  LOGFONT sized = font;
  sized.lfHeight = font.lfHeight > 0 ? height : -height;
  return QuestionLineHeight(desktop, sized);
}

// Makes `font` at most the largest question size and then small enough that `lines`
// question lines fit `room` units, but not below the smallest size.
void FitQuestionFontToRoom(LOGFONT& font, int room, int lines) {
  // Leaves a height of 0 as it is, as there is no size to reduce. Otherwise -60 becomes -35 and
  // then rises one unit at a time towards -25 until the lines fit. A font already smaller than the
  // minimum stays as it came, and at the minimum the list may still be taller than the room.
  if (font.lfHeight == 0 || lines <= 0) return;
  const int sign = font.lfHeight < 0 ? -1 : 1;
  if (std::abs(font.lfHeight) > kLargestQuestionFontHeight) font.lfHeight = sign * kLargestQuestionFontHeight;
  CDC desktop;
  if (!desktop.CreateCompatibleDC(nullptr)) return;
  while (std::abs(font.lfHeight) > kMinQuestionFontHeight &&
         int64_t(lines) * QuestionLineHeight(desktop, font) > room)
    font.lfHeight -= sign;
}

}  // namespace

CDrawCrosswords::FreshLayout CDrawCrosswords::LayOutFresh() const {
  // A list has at most one line per grid row and column and its two headings; the frame
  // keeps room for all of them, so that generating again with more words still fits.
  const int R = std::clamp(m_pGenerator->GetRows(), 0, CCrosswordsObject::kMaxCells);
  const int C = std::clamp(m_pGenerator->GetColumns(), 0, CCrosswordsObject::kMaxCells);
  const int lines = R + C + 2;
  const CRect frame = kv::Normalized(m_rect);
  const int w = frame.Width(), h = frame.Height();
  FreshLayout layout;
  layout.lines = lines;
  // The grid's cells are square, as large as the frame allows once the list has its room.
  const auto squareGrid = [&](int64_t width, int64_t height) {
    // The smaller of the two possible cell sides wins. A frame 1100 wide and 500 high with a 10 by
    // 10 crossword offers 660 / 11 = 60 and 500 / 11 = 45, so the cells are 45 units and the grid
    // measures 495 by 495.
    const int side = int(std::max<int64_t>(0, std::min(width / (C + 1), height / (R + 1))));
    return CRect(frame.left, frame.top, frame.left + side * (C + 1), frame.top + side * (R + 1));
  };
  if (w > h) {
    // Wider than high: the list beside the grid, which takes at most three fifths.
    layout.grid = squareGrid(int64_t(w) * 3 / 5, h);
    // Leaves half a cell between grid and list; in the example above that is 22 units, so the list
    // starts 517 units from the left edge.
    const int gap = layout.grid.Width() / (C + 1) / 2;
    layout.list = CRect(layout.grid.right + gap, frame.top, frame.right, frame.bottom);
  } else {
    // The list below the grid: the grid leaves room for the lines in the largest question
    // font, but keeps at least half the frame.
    const int wanted = lines * QuestionLineHeightAt(*m_pGenerator->GetDefsFont(), kLargestQuestionFontHeight);
    layout.grid = squareGrid(w, std::max(h - wanted, h / 2));
    layout.list = CRect(frame.left + 1, layout.grid.bottom + 1, frame.right, frame.bottom);
  }
  return layout;
}

// Counts the rows of the list that do not lie completely on the page. Gives 0 when there is no
// list or no page size is known.
int CDrawCrosswords::CountQuestionLinesOffPage() const {
  CSize page;
  if (!m_pDefsTable || !kv::PageSizeOf(*this, page)) return 0;
  const CDrawCrosswordsTable& list = *m_pDefsTable;
  const CDrawTableObjectInfo* info = list.GetObjectInfo();
  if (!info) return 0;
  const CRect whole = kv::Normalized(list.GetRect());
  const CRect paper(0, 0, page.cx, page.cy);
  int off = 0, top = whole.top;
  for (int r = 0; r < int(info->GetRows().size()); ++r) {
    int height = 0;
    info->GetRowHeight(r, height);
    // The row is turned with the whole list before the test, so a rotated list is judged by where
    // its rows really appear.
    const CRect line = list.GetRotatedBounds(
        kv::TurnCellRect(whole, CRect(whole.left, top, whole.right, top + height), list.GetAngle()));
    CRect inside;
    inside.IntersectRect(line, paper);
    if (!(inside == line)) ++off;
    top += height;
  }
  return off;
}

void CDrawCrosswords::LayOutQuestions(bool fresh, bool keepQuestionFont, const CRect* freshList, int freshLines) {
  CCrosswordsObject& generator = *m_pGenerator;
  const CCrosswordTable* current = generator.GetCurrentTable();
  const int R = std::clamp(generator.GetRows(), 0, CCrosswordsObject::kMaxCells);
  const int C = std::clamp(generator.GetColumns(), 0, CCrosswordsObject::kMaxCells);
  const auto questionOf = [&](int index) {
    const CCrosswordItem* item = generator.GetItemAt(index);
    return item ? item->GetDefinition() : std::string();
  };
  // The rows are scanned first for words across and the columns for words down, so both lists come
  // out in rising number order. Without a current grid both stay empty and the table holds just
  // its two headings.
  std::vector<QuestionLine> across, down;
  for (int j = 0; current && j < R; ++j)
    for (int i = 0; i < C; ++i)
      if (const CCrosswordCell* cell = current->GetCell(j, i); cell && cell->row_head)
        AddQuestion(across, j + 1, questionOf(cell->row_index));
  for (int i = 0; current && i < C; ++i)
    for (int j = 0; j < R; ++j)
      if (const CCrosswordCell* cell = current->GetCell(j, i); cell && cell->col_head)
        AddQuestion(down, i + 1, questionOf(cell->col_index));

  const int H = int(across.size()), V = int(down.size());
  CRect L = m_pDefsTable ? m_pDefsTable->GetRect() : freshList ? *freshList : kv::Normalized(m_rect);
  if (m_pDefsTable) {
    int rows = 0, columns = 0;
    m_pDefsTable->GetRowCount(rows);
    m_pDefsTable->GetColumnCount(columns);
    if (rows != H + V + 2 || columns != 2) m_pDefsTable->SetSize(H + V + 2, 2);
  } else {
    m_pDefsTable = MakeTable(L, H + V + 2, 2);
    // The font is chosen only when the list is created. An existing list keeps the question font
    // stored in the generator, whatever `keepQuestionFont` says.
    if (!keepQuestionFont) {
      *generator.GetDefsFont() = *generator.GetHintsFont();
      if (freshList) FitQuestionFontToRoom(*generator.GetDefsFont(), freshList->Height(), freshLines);
    }
  }
  CDrawCrosswordsTable& list = *m_pDefsTable;
  CDrawTableObjectInfo* info = list.GetObjectInfo();
  CTableContent* content = list.GetContent();
  if (!info || !content) return;

  const LOGFONT font = *generator.GetDefsFont();
  const std::string horizontal = kv::LoadString(kHorizontalText), vertical = kv::LoadString(kVerticalText);
  // These sizes remain in use if no measuring context or font can be made, so the table still gets
  // positive sizes.
  int lineHeight = 10, numberWidth = 10, textWidth = 10;
  CDC desktop;
  CFont made;
  if (desktop.CreateCompatibleDC(nullptr) && made.CreateFontIndirect(&font)) {
    CFont* old = desktop.SelectObject(&made);
    TEXTMETRIC tm{};
    desktop.GetTextMetrics(&tm);
    desktop.SelectObject(old);
    lineHeight = tm.tmHeight + tm.tmExternalLeading + 10;
    const unsigned flags = unsigned(generator.GetDefsHAlign() | generator.GetDefsVAlign()) | DT_SINGLELINE;
    const auto width = [&](const std::string& text) {
      return MeasureCrosswordText(desktop, font, text, 0, flags).cx;
    };
    for (const auto* lines : {&across, &down}) {
      for (const QuestionLine& line : *lines) {
        numberWidth = std::max(numberWidth, width(std::to_string(line.number) + ".") + 10);
        textWidth = std::max(textWidth, width(line.text) + 50);
      }
    }
    textWidth = std::max({textWidth, width(horizontal) + 50, width(vertical) + 50});
  }
  info->SetColumnWidth(0, numberWidth);
  info->SetColumnWidth(1, textWidth);

  CTableBackground* background = list.KeepSharedBackground(*generator.GetDefsBackground());
  const LOGPEN pen = *generator.GetDefsBorder();
  // With 3 lines across and 2 down there are 7 rows: a heading in row 0, the across lines in 1 to
  // 3, the second heading in row 4 and the down lines in 5 and 6.
  const int rows = H + V + 2;
  for (int r = 0; r < rows; ++r) {
    info->SetRowHeight(r, lineHeight);
    for (int c = 0; c < 2; ++c) {
      CDrawTableCellInfo* format = info->GetCellInfo(r, c);
      CTableCellContent* cell = content->GetCell(r, c);
      if (!format || !cell) continue;
      FormatCrosswordCell(*format, font, generator.GetDefsTextColor(), generator.GetDefsHAlign(),
                          generator.GetDefsVAlign(), generator.GetDefsEffect());
      SetCrosswordBorders(*format, pen);
      cell->SetBackground(background, false);
      cell->SetText("");
    }
  }
  list.ReleaseSharedBackgrounds(1);
  const auto heading = [&](int row, const std::string& text) {
    content->GetCell(row, 1)->SetText(text);
    LOGFONT underlined = font;
    underlined.lfUnderline = 1;
    info->GetCellInfo(row, 1)->SetLogFont(underlined);
  };
  const auto fill = [&](int row, const QuestionLine& line) {
    content->GetCell(row, 0)->SetText(std::to_string(line.number) + ".");
    content->GetCell(row, 1)->SetText(line.text);
  };
  heading(0, horizontal);
  for (int k = 0; k < H; ++k) fill(1 + k, across[size_t(k)]);
  heading(H + 1, vertical);
  for (int k = 0; k < V; ++k) fill(H + 2 + k, down[size_t(k)]);

  // A fresh list starts where the frame keeps room for it.
  L = kv::Normalized(L);
  L.right = L.left + info->GetTotalWidth();
  L.bottom = L.top + info->GetTotalHeight();
  list.SetRect(L);
  TurnCrosswordTable(list, generator.GetDefsAngle());
}

// Lays out both tables again from the generator; false without one. Existing tables keep their
// place, while a crossword with neither table splits its frame between them first. The grid must
// come before the questions, whose new font is copied from the fitted grid font.
bool CDrawCrosswords::Rebuild(bool keepQuestionFont) {
  if (!m_pGenerator) return false;
  const bool fresh = !m_pHintsTable && !m_pDefsTable;
  if (!fresh) {
    LayOutGrid(true, false);
    LayOutQuestions(false, keepQuestionFont);
    return true;
  }
  // A new crossword lays out both its tables inside the frame it was drawn with.
  const FreshLayout layout = LayOutFresh();
  LayOutGrid(true, false, &layout.grid);
  LayOutQuestions(true, keepQuestionFont, &layout.list, layout.lines);
  return true;
}

// Refits the grid within its present rectangle and leaves the question list untouched;
// CommitTrackRect uses it after a resize.
bool CDrawCrosswords::RebuildGrid() {
  if (!m_pGenerator) return false;
  return LayOutGrid(false, true);
}

// Unless generator, grid and list are all present, starts over with a new generator, which has no
// words and a 10 by 10 grid size, and lays out the tables from it.
bool CDrawCrosswords::PrepareContent() {
  if (m_pGenerator && m_pHintsTable && m_pDefsTable) return true;
  m_pGenerator = std::make_unique<CCrosswordsObject>();
  return Rebuild(false);
}

// ---- drawing and geometry -------------------------------------------------------------

void CDrawCrosswords::Draw(CDC* dc, const CRect& clip, bool output) {
  for (CDrawCrosswordsTable* table : {m_pHintsTable.get(), m_pDefsTable.get()}) {
    if (!table) continue;
    CRect part;
    // Each table gets just its share of the clip rectangle and is skipped when it lies outside.
    // The list is drawn after the grid and so covers it where they overlap.
    if (part.IntersectRect(table->GetBoundingRect(), clip)) table->Draw(dc, part, output);
  }
}

bool CDrawCrosswords::DrawInClip(const CRect& clip, CDC* dc) {
  Draw(dc, clip, false);
  return true;
}

bool CDrawCrosswords::HitTestVisiblePoint(const CPoint& point) { return FindTableAt(point) != nullptr; }

std::unique_ptr<CRgn> CDrawCrosswords::CreateObjectRegion() const {
  std::unique_ptr<CRgn> hints = m_pHintsTable ? m_pHintsTable->CreateObjectRegion() : nullptr;
  std::unique_ptr<CRgn> defs = m_pDefsTable ? m_pDefsTable->CreateObjectRegion() : nullptr;
  if (!hints || !defs) return hints ? std::move(hints) : std::move(defs);
  auto both = std::make_unique<CRgn>();
  // CombineRgn needs a destination region that already exists, so an empty one is created first.
  both->CreateRectRgn(0, 0, 0, 0);
  both->CombineRgn(hints.get(), defs.get(), RGN_OR);
  return both;
}

template <class Combine>
CRect CDrawCrosswords::UniteTables(Combine combine) const {
  // Stays empty when there are no tables; otherwise grows to enclose the rectangle that `combine`
  // gives for each one.
  CRect all;
  for (const CDrawCrosswordsTable* table : {m_pHintsTable.get(), m_pDefsTable.get()}) {
    if (!table) continue;
    const CRect part = combine(*table);
    if (all.IsRectEmpty())
      all = part;
    else
      all.UnionRect(all, part);
  }
  return all;
}

CRect CDrawCrosswords::GetRotatedRectOf(const CRect& rect) const {
  return UniteTables([&](const CDrawCrosswordsTable& t) { return t.GetRotatedRectOf(rect); });
}

CRect CDrawCrosswords::GetExtentWithShadow() const {
  return UniteTables([](const CDrawCrosswordsTable& t) { return t.GetExtentWithShadow(); });
}

CRect CDrawCrosswords::GetContentRectOf(const CRect& rect) const {
  return UniteTables([&](const CDrawCrosswordsTable& t) { return t.GetContentRectOf(rect); });
}

// ---- copies and stored forms ----------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawCrosswords::Clone() const {
  auto copy = std::make_unique<CDrawCrosswords>(m_rect);
  copy->CopyFrom(this);
  return copy;
}

void CDrawCrosswords::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  const auto* crosswords = dynamic_cast<const CDrawCrosswords*>(other);
  if (!crosswords) return;
  // The copy ends up with a generator and both tables even if the source lacks some of them. Where
  // the source has no generator, an existing one here stays as it is.
  if (!m_pGenerator) m_pGenerator = std::make_unique<CCrosswordsObject>();
  if (crosswords->m_pGenerator) m_pGenerator->CopyFrom(*crosswords->m_pGenerator);
  for (auto [mine, theirs] : {std::pair{&m_pHintsTable, crosswords->m_pHintsTable.get()},
                              std::pair{&m_pDefsTable, crosswords->m_pDefsTable.get()}}) {
    if (!*mine) *mine = std::make_unique<CDrawCrosswordsTable>();
    // The table copy also takes over the source's crossword pointer, so SetCrosswords has to
    // follow it.
    if (theirs) (*mine)->CopyFrom(theirs);
    (*mine)->SetCrosswords(this);
  }
}

void CDrawCrosswords::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // A missing part is written as an empty one, so that the reader finds every part.
    CCrosswordsObject emptyGenerator;
    CDrawCrosswordsTable emptyTable;
    (m_pGenerator ? *m_pGenerator : emptyGenerator).Serialize(ar);
    (m_pDefsTable ? *m_pDefsTable : emptyTable).Serialize(ar);
    (m_pHintsTable ? *m_pHintsTable : emptyTable).Serialize(ar);
    return;
  }
  // The parts are read into locals and moved into the members after the last one succeeded. If
  // Serialize throws on damaged data, the present generator and tables survive. The archive order
  // is generator, list, grid, and must match the storing branch.
  auto generator = std::make_unique<CCrosswordsObject>();
  generator->Serialize(ar);
  auto defs = MakeTable(CRect(), 0, 0);
  defs->Serialize(ar);
  auto hints = MakeTable(CRect(), 0, 0);
  hints->Serialize(ar);
  m_pGenerator = std::move(generator);
  m_pDefsTable = std::move(defs);
  m_pHintsTable = std::move(hints);
}

XmlElement CDrawCrosswords::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "crosswords");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  if (m_pGenerator)
    if (XmlElement generator = m_pGenerator->WriteXml(doc)) AddChild(properties, generator, -1);
  // Writes the general object properties of the tables without their cells, which ReadXml rebuilds
  // from the generator. Here the grid comes before the list, unlike in the archive; ReadXml picks
  // them by position.
  for (CDrawCrosswordsTable* table : {m_pHintsTable.get(), m_pDefsTable.get()})
    if (table)
      if (XmlElement part = table->CDrawObj::WriteXml(doc)) AddChild(properties, part, -1);
  AddChild(element, properties, -1);
  return element;
}

void CDrawCrosswords::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  XmlElement properties = GetChildElement(element, "properties");
  if (!properties) return;
  const XmlCollection items = GetChildren(properties);
  XmlElement generatorElement = GetChildItemByName(items, "crosswordsobject");
  if (!generatorElement) return;
  m_pGenerator = std::make_unique<CCrosswordsObject>();
  m_pGenerator->ReadXml(generatorElement);
  m_pHintsTable = MakeTable(CRect(), 0, 0);
  m_pDefsTable = MakeTable(CRect(), 0, 0);
  Rebuild(true);
  // Position 0 holds the generator, 1 the grid and 2 the list, in the order WriteXml appends them.
  if (XmlElement hints = GetChildItem(items, 1)) m_pHintsTable->ReadXml(hints);
  if (XmlElement defs = GetChildItem(items, 2)) m_pDefsTable->ReadXml(defs);
  // Lays the cells out again, now that the tables have read their stored properties.
  Rebuild(true);
}
