/*
 * Builds crossword grids from the word list and carries words, grids and formats through archive,
 * XML and pool records. Generate writes a first word, then PlaceWord searches the best crossing
 * for each further one; CheckPlacement guards the neighbouring cells, and WriteWord records
 * letters and entry positions. UnplacedAnswers compares those positions with the list, so they
 * hold only while the list keeps its order. The storage forms differ: the archive keeps all grids,
 * XML the current one, the pool record none. Saving to the pool also empties the word list, which
 * loading fills again.
 */
#include "puzzles/CrosswordsObject.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "editor/TextInfo.h"
#include "foundation/MemMgr.h"
#include "foundation/PoolStream.h"

namespace {

constexpr size_t kFontBytes = sizeof(LOGFONT);
constexpr size_t kPenBytes = sizeof(LOGPEN);
// Both structures are written as raw bytes to the archive and the pool, so a change in their size
// would make stored data unreadable.
static_assert(kFontBytes == 60 && kPenBytes == 16);

// The face name field ends with a zero, whatever a file holds there.
void TerminateCrosswordFace(LOGFONT& font) { font.lfFaceName[LF_FACESIZE - 1] = '\0'; }

// "type", then "color" for a colour or "filepath" for a picture.
XmlElement WriteCrosswordBackground(const XmlDocument& doc, const char* tag, const CTableBackground& background) {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, tag);
  if (!element) return element;
  // Type 0 is a colour and type 1 a picture; for another type only the number is written.
  SetAttributeInt(element, "type", background.GetType());
  if (background.GetType() == 0) SetAttributeInt(element, "color", static_cast<int32_t>(background.GetColor()));
  if (background.GetType() == 1) SetAttribute(element, "filepath", background.GetFilePath());
  return element;
}

// Starts from an empty background; a picture is loaded from its file.
void ReadCrosswordBackground(const XmlElement& element, CTableBackground& background) {
  // A missing element returns before the reset below, so the background then keeps what it had.
  if (!element) return;
  background.SetColor(CTableBackground::kNoColor);
  background.SetFilePath("");
  background.SetPicture(nullptr);
  background.ReadXml(element);
}

// Sizes read from a file pass through here, which keeps them inside the range that Generate
// insists on.
int ClampCrosswordSize(int value) {
  return std::clamp(value, CCrosswordsObject::kMinCells, CCrosswordsObject::kMaxCells);
}

// Smallest archive grid: its row count.
constexpr size_t kMinTableBytes = 4;

}  // namespace

CCrosswordsObject::CCrosswordsObject() {
  // Both fonts start as the text format's default font (the system font as Arial).
  const CTextInfo defaults;
  m_hints.font = *defaults.GetLogFont();
  m_defs.font = *defaults.GetLogFont();
  m_defs.border = LOGPEN{PS_NULL, {0, 0}, 0};
  m_hints.border = LOGPEN{PS_SOLID, {3, 0}, 0x888888};
  // Locked cells start as a plain colour with value 0, which is black.
  m_lockedCellBackground.SetType(0);
  m_lockedCellBackground.SetColor(0);
}

// ---- grids ----------------------------------------------------------------------------------

CCrosswordTable* CCrosswordsObject::GetTable(int position) const {
  return position >= 0 && position < GetTableCount() ? m_tables[position].get() : nullptr;
}

void CCrosswordsObject::AddTable(std::unique_ptr<CCrosswordTable> table) {
  if (table) m_tables.push_back(std::move(table));
}

bool CCrosswordsObject::RemoveTable(int position) {
  if (position < 0 || position >= GetTableCount()) return false;
  m_tables.erase(m_tables.begin() + position);
  return true;
}

void CCrosswordsObject::RemoveAllTables() {
  m_tables.clear();
  m_currentTable = -1;
}

// Only the upper end is refused. A negative position is accepted and means that no grid is
// current, the state RemoveAllTables sets with -1.
bool CCrosswordsObject::SetCurrentTable(int position) {
  if (position >= GetTableCount()) return false;
  m_currentTable = position;
  return true;
}

// The answer becomes the entry's hint and the question its definition. An empty answer is stored
// as well, but PlaceWord refuses to place it.
void CCrosswordsObject::AddItem(const std::string& answer, const std::string& question) {
  auto item = std::make_unique<CCrosswordItem>();
  item->SetHint(answer);
  item->SetDefinition(question);
  m_itemList.Add(std::move(item));
}

// ---- generation ---------------------------------------------------------------------------

bool CCrosswordsObject::Generate(int& newIndex) {
  // Returns true as soon as a first word stands, even if others found no place; UnplacedAnswers
  // names those. On failure newIndex stays -1 and no grid is added. The current grid is not
  // switched here, the caller only learns the new position.
  newIndex = -1;
  // The queue borrows the entries from m_itemList, so the list must not change while the
  // generation runs.
  std::deque<CCrosswordItem*> work;
  for (const auto& entry : m_itemList.GetEntries()) work.push_back(entry.get());
  if (work.empty()) return false;
  if (m_rows < kMinCells || m_columns < kMinCells || m_rows > kMaxCells || m_columns > kMaxCells) return false;
  auto grid = std::make_unique<CCrosswordTable>(m_rows, m_columns);

  // Takes an entry at a random distance from the head of the working list, turning the
  // entries passed over to its tail.
  auto takeRandom = [&] {
    // The queue must not be empty here. With A B C D and 2 steps it turns into C D A B, C is taken
    // and D A B remain. Rotating instead of erasing from the middle keeps all other entries in the
    // queue.
    const int steps = RandomIndex(work.size());
    for (int s = 0; s < steps; ++s) {
      work.push_back(work.front());
      work.pop_front();
    }
    CCrosswordItem* entry = work.front();
    work.pop_front();
    return entry;
  };

  // The direction is drawn once and holds for all attempts at the first word.
  const bool horizontal = (m_random.Next() & 1) != 0;
  CCrosswordItem* first = nullptr;
  std::vector<std::string> word;
  int row = 0, column = 0;
  for (int k = 3;; --k) {
    // The first attempts start near the top left; each further one narrows the range,
    // and once it turns negative the generation ends.
    const double r1 = m_random.NextUnit(), r2 = m_random.NextUnit();
    const double r3 = m_random.NextUnit(), r4 = m_random.NextUnit();
    // With k = 3, r1 = 0.5 and r2 = 0.9 the sum is 3.2 and the row 3. With k = -1 the same draws
    // give -0.4, which floor turns into -1 and so ends the search; a bare cast would cut it to 0
    // and the loop would go on.
    row = static_cast<int>(std::floor(r1 + r2 * k));
    column = static_cast<int>(std::floor(r3 + r4 * k));
    if (row < 0 || column < 0) return false;
    CCrosswordItem* entry = takeRandom();
    word = SplitCrosswordLetters(entry->GetHint());
    const int n = static_cast<int>(word.size());
    const bool fits =
        n > 0 && (horizontal ? column + n <= m_columns && row < m_rows : row + n <= m_rows && column < m_columns);
    // An empty answer or one reaching past the edge goes back to the tail, and the next round
    // draws both a new start and a new entry. For example, 8 letters from column 2 need 10 columns
    // and do not fit into 9.
    if (!fits) {
      work.push_back(entry);
      continue;
    }
    first = entry;
    break;
  }
  // No placement check is needed, as the grid is still blank.
  WriteWord(*grid, *first, word, horizontal, row, column);

  // Counts failures in a row; a placed word sets both counters back, because its letters may offer
  // crossings to words that failed before.
  int failures = 0;
  int relax = 0;
  while (!work.empty()) {
    CCrosswordItem* entry = takeRandom();
    if (PlaceWord(*grid, *entry, relax)) {
      failures = 0;
      relax = 0;
    } else {
      work.push_back(entry);
      ++failures;
    }
    const int left = static_cast<int>(work.size());
    // With 3 words left, the 13th failure in a row raises relax to 1, and from then on PlaceWord
    // also accepts a word without a crossing. Each further failure adds one until relax reaches 7,
    // more than 2 * 3, and the loop gives up after 19 failures. This bound is what ends the loop
    // when a word fits nowhere.
    if (failures > 4 * left) ++relax;
    if (relax > 2 * left) break;
  }
  // The position is taken before the push, so it is the index the new grid is about to get.
  newIndex = GetTableCount();
  m_tables.push_back(std::move(grid));
  return true;
}

// Marks the entries whose start cell is found in the grid and returns the answers of the rest, in
// list order. Entries are told apart by position, so two equal answers are reported separately.
std::vector<std::string> CCrosswordsObject::UnplacedAnswers(const CCrosswordTable& grid) const {
  std::vector<bool> placed(size_t(GetWordCount()), false);
  const auto mark = [&placed](int index) {
    // A grid can hold -1 or a position beyond the present list, for instance after loading; such
    // an index marks nothing.
    if (index >= 0 && size_t(index) < placed.size()) placed[size_t(index)] = true;
  };
  for (const auto& row : grid.rows) {
    if (!row) continue;
    for (const auto& cell : row->cells)
      if (cell) {
        // The index counts only where the matching head flag is set, and a cell can start a word
        // in both directions.
        if (cell->row_head) mark(cell->row_index);
        if (cell->col_head) mark(cell->col_index);
      }
  }
  std::vector<std::string> answers;
  for (size_t i = 0; i < placed.size(); ++i)
    if (!placed[i]) answers.push_back(GetItemAt(int(i))->GetHint());
  return answers;
}

// Tries each start cell in both directions and writes the word where it shares the most letters.
// The grid must measure m_rows × m_columns, since the cells are used without a null check. The
// grid is changed only when a place was found.
bool CCrosswordsObject::PlaceWord(CCrosswordTable& grid, CCrosswordItem& entry, int relax) {
  const std::vector<std::string> word = SplitCrosswordLetters(entry.GetHint());
  const int n = static_cast<int>(word.size());
  if (n == 0) return false;  // nothing to write, no cell to start in
  int best = 0, bestRow = 0, bestColumn = 0;
  bool bestHorizontal = true;
  for (const bool horizontal : {true, false}) {
    // The last start that keeps the word inside: 4 letters in 10 columns may start at column 6 at
    // the latest and then cover 6 to 9. For a word longer than the grid the limit is negative and
    // the loop does not run.
    const int lastRow = horizontal ? m_rows - 1 : m_rows - n;
    const int lastColumn = horizontal ? m_columns - n : m_columns - 1;
    for (int r = 0; r <= lastRow; ++r) {
      for (int c = 0; c <= lastColumn; ++c) {
        int score = 0;
        bool possible = true;
        for (int k = 0; k < n && possible; ++k) {
          const CCrosswordCell* cell = horizontal ? grid.GetCell(r, c + k) : grid.GetCell(r + k, c);
          if (cell->IsBlank()) continue;
          // A letter may be shared only with a word of the other direction: laid over a
          // word of its own direction, one answer would run into or hide the other.
          possible = cell->string == word[k] && !(horizontal ? cell->row : cell->col);
          // Only shared letters score; blank cells were skipped above.
          score += possible ? 1 : 0;
        }
        if (!possible) continue;
        // While relax is 0, a word without a crossing scores 0 and cannot beat the initial best of
        // 0. The extra point lifts it to 1, yet a place with one crossing then scores 2 and is
        // still preferred.
        if (relax > 0) ++score;
        // The cheap comparison comes first, so neighbours are examined only for a better place. As
        // the comparison is strict, the first of equal places wins: horizontal before vertical,
        // then upper rows, then left columns.
        if (score > best && CheckPlacement(grid, word, horizontal, r, c)) {
          best = score;
          bestRow = r;
          bestColumn = c;
          bestHorizontal = horizontal;
        }
      }
    }
  }
  if (best < 1) return false;
  WriteWord(grid, entry, word, bestHorizontal, bestRow, bestColumn);
  return true;
}

// Keeps words from touching outside a crossing. PlaceWord has already matched the letters on the
// word's own cells, so only the cells beside it and at its two ends are examined here.
bool CCrosswordsObject::CheckPlacement(const CCrosswordTable& grid, const std::vector<std::string>& word,
                                       bool horizontal, int row, int column) const {
  const int n = static_cast<int>(word.size());
  // (along, across) to (row, column) for the word's direction.
  auto at = [&](int along, int across) {
    // The offsets may be negative: at(-1, 0) is the cell before the word, at(k, 1) the one below
    // or to the right of letter k.
    return horizontal ? grid.GetCell(row + across, column + along) : grid.GetCell(row + along, column + across);
  };
  const int acrossLimit = horizontal ? m_rows : m_columns;
  const int start = horizontal ? row : column;
  const int alongStart = horizontal ? column : row;
  const int alongLimit = horizontal ? m_columns : m_rows;
  for (const int side : {-1, 1}) {
    // A word along the edge has no neighbours on that side.
    if (start + side < 0 || start + side >= acrossLimit) continue;
    for (int k = 0; k < n; ++k) {
      const CCrosswordCell* beside = at(k, side);
      // A letter beside the word is allowed only where the word's own cell is already filled,
      // because there it belongs to the crossing word. Beside a cell that is still blank it would
      // form an unintended letter sequence.
      if (beside && !beside->IsBlank() && at(k, 0)->string != word[k]) return false;
    }
  }
  // The cells just before and after the word must be blank, or it would merge with another in the
  // same line. For 4 letters from column 2 these are columns 1 and 6. The limits are tested first
  // because GetCell returns null outside the grid.
  if (alongStart > 0 && !at(-1, 0)->IsBlank()) return false;
  if (alongStart + n < alongLimit && !at(n, 0)->IsBlank()) return false;
  return true;
}

// The caller must have made sure that the word fits. Letters shared with a crossing word are
// written again with the same value, and only the flag of the new direction is added, so the other
// word's marks survive.
void CCrosswordsObject::WriteWord(CCrosswordTable& grid, const CCrosswordItem& entry,
                                  const std::vector<std::string>& word, bool horizontal, int row, int column) const {
  const int n = static_cast<int>(word.size());
  for (int k = 0; k < n; ++k) {
    CCrosswordCell* cell = horizontal ? grid.GetCell(row, column + k) : grid.GetCell(row + k, column);
    cell->string = word[k];
    (horizontal ? cell->row : cell->col) = 1;
  }
  CCrosswordCell* head = grid.GetCell(row, column);
  head->head = 1;
  // Horizontal and vertical words have separate fields, so one cell can start both without either
  // overwriting the other.
  if (horizontal) {
    head->row_head = 1;
    head->row_word = entry.GetHint();
    head->row_index = IndexOfItem(&entry);
  } else {
    head->col_head = 1;
    head->col_word = entry.GetHint();
    head->col_index = IndexOfItem(&entry);
  }
}

// ---- copying ----------------------------------------------------------------------------------

std::unique_ptr<CCrosswordsObject> CCrosswordsObject::Clone() const {
  auto copy = std::make_unique<CCrosswordsObject>();
  copy->CopyFrom(*this);
  return copy;
}

void CCrosswordsObject::CopyFrom(const CCrosswordsObject& other) {
  // Without this test, copying an object onto itself would empty the word list before it is read.
  if (&other == this) return;
  m_rows = other.m_rows;
  m_columns = other.m_columns;
  m_itemList.RemoveAll();
  for (const auto& entry : other.m_itemList.GetEntries()) m_itemList.Add(entry->Clone());
  m_hints = other.m_hints;
  m_defs = other.m_defs;
  for (auto [to, from] : {std::pair{&m_textCellBackground, &other.m_textCellBackground},
                          std::pair{&m_lockedCellBackground, &other.m_lockedCellBackground},
                          std::pair{&m_defsBackground, &other.m_defsBackground}}) {
    to->CopyFrom(from);
    // A background of type 1 loads its picture again after the copy.
    if (to->GetType() == 1) to->LoadPicture();
  }
  RemoveAllTables();
  for (const auto& table : other.m_tables) m_tables.push_back(table->Clone());
  // Comes after the grids are added, because SetCurrentTable checks the position against their
  // number. If it is refused, the -1 from RemoveAllTables stands.
  SetCurrentTable(other.m_currentTable);
}

// ---- archive ----------------------------------------------------------------------------------

void CCrosswordsObject::TableFormat::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << angle << hAlign << vAlign << effect << uint32_t{textColor};
    ar.Write(&font, kFontBytes);
    ar.Write(&border, kPenBytes);
    return;
  }
  uint32_t color = 0;
  ar >> angle >> hAlign >> vAlign >> effect >> color;
  textColor = color;
  // Read into locals, so a short read throws before font and border are touched.
  LOGFONT f;
  LOGPEN p;
  if (ar.Read(&f, kFontBytes) != kFontBytes || ar.Read(&p, kPenBytes) != kPenBytes)
    throw kv::ArchiveError("Das Kreuzworträtsel ist unvollständig.");
  TerminateCrosswordFace(f);
  font = f;
  border = p;
}

// Loading appends to the word list and the grids, so it expects an object that holds none yet.
void CCrosswordsObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_rows << m_columns;
    m_itemList.Serialize(ar);
    ar << static_cast<int32_t>(m_tables.size());
    for (const auto& table : m_tables) table->Serialize(ar);
    ar << m_currentTable;
    SerializeFormats(ar);
    return;
  }
  int32_t rows = 0, columns = 0;
  ar >> rows >> columns;
  m_rows = ClampCrosswordSize(rows);
  m_columns = ClampCrosswordSize(columns);
  m_itemList.Serialize(ar);
  int32_t count = 0;
  ar >> count;
  // Each grid takes at least the 4 bytes of its row count, so 40 bytes left allow at most 10
  // grids.
  if (count < 0 || static_cast<size_t>(count) > ar.BytesLeft() / kMinTableBytes)
    throw kv::ArchiveError("Das Kreuzworträtsel ist beschädigt.");
  for (int32_t k = 0; k < count; ++k) {
    auto table = std::make_unique<CCrosswordTable>();
    table->Serialize(ar);
    m_tables.push_back(std::move(table));
  }
  ar >> m_currentTable;
  SerializeFormats(ar);
}

// Serves both storing and loading, which keeps the two orders equal. The pool record arranges the
// same five parts differently, so the orders are not interchangeable.
void CCrosswordsObject::SerializeFormats(CArchive& ar) {
  m_hints.Serialize(ar);
  m_textCellBackground.Serialize(ar);
  m_lockedCellBackground.Serialize(ar);
  m_defs.Serialize(ar);
  m_defsBackground.Serialize(ar);
}

// ---- XML --------------------------------------------------------------------------------------

XmlElement CCrosswordsObject::TableFormat::WriteXml(const XmlDocument& doc, const char* tag) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, tag);
  if (!element) return element;
  SetAttributeInt(element, "angle", angle);
  SetAttributeInt(element, "halign", hAlign);
  SetAttributeInt(element, "valign", vAlign);
  SetAttributeInt(element, "effect", effect);
  SetAttributeInt(element, "text_color", static_cast<int32_t>(textColor));
  if (XmlElement fontElement = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font")) {
    WriteLogFontXml(fontElement, font);
    AddChild(element, fontElement, -1);
  }
  if (XmlElement pen = CreateElement(doc, XMLELEMTYPE_ELEMENT, "border")) {
    SetAttributeInt(pen, "lopnStyle", static_cast<int32_t>(border.lopnStyle));
    SetAttributeInt(pen, "lopnColor", static_cast<int32_t>(border.lopnColor));
    // Only x is written, and ReadXml sets only x; the y part of the width is not kept in XML.
    SetAttributeInt(pen, "lopnWidth", border.lopnWidth.x);
    AddChild(element, pen, -1);
  }
  return element;
}

void CCrosswordsObject::TableFormat::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttributeInt(element, "angle", angle);
  GetAttributeInt(element, "halign", hAlign);
  GetAttributeInt(element, "valign", vAlign);
  GetAttributeInt(element, "effect", effect);
  int value = 0;
  // The colour goes through a signed integer both ways, and the field changes only when the
  // attribute could be read.
  if (GetAttributeInt(element, "text_color", value)) textColor = static_cast<COLORREF>(value);
  if (XmlElement fontElement = GetChildElement(element, "font")) ReadLogFontXml(fontElement, font);
  if (XmlElement pen = GetChildElement(element, "border")) {
    if (GetAttributeInt(pen, "lopnStyle", value)) border.lopnStyle = static_cast<uint32_t>(value);
    if (GetAttributeInt(pen, "lopnColor", value)) border.lopnColor = static_cast<COLORREF>(value);
    GetAttributeInt(pen, "lopnWidth", border.lopnWidth.x);
  }
}

XmlElement CCrosswordsObject::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "crosswordsobject");
  if (!element) return element;
  SetAttributeInt(element, "rows", m_rows);
  SetAttributeInt(element, "columns", m_columns);

  if (XmlElement list = CreateElement(doc, XMLELEMTYPE_ELEMENT, "itemlist")) {
    for (const auto& entry : m_itemList.GetEntries()) {
      XmlElement item = CreateElement(doc, XMLELEMTYPE_ELEMENT, "item");
      if (!item) continue;
      SetAttribute(item, "hint", entry->GetHint());
      SetAttribute(item, "definition", entry->GetDefinition());
      AddChild(list, item, -1);
    }
    AddChild(element, list, -1);
  }

  // The cells are written one after another without row elements. ReadXml cuts them into rows
  // again by the "columns" attribute, so that number has to match the grid's width.
  if (const CCrosswordTable* grid = GetCurrentTable()) {
    if (XmlElement table = CreateElement(doc, XMLELEMTYPE_ELEMENT, "table")) {
      for (const auto& row : grid->rows) {
        for (const auto& c : row->cells) {
          XmlElement cell = CreateElement(doc, XMLELEMTYPE_ELEMENT, "cell");
          if (!cell) continue;
          SetAttributeInt(cell, "col", c->col);
          SetAttributeInt(cell, "col_head", c->col_head);
          SetAttributeInt(cell, "head", c->head);
          SetAttributeInt(cell, "row", c->row);
          SetAttributeInt(cell, "row_head", c->row_head);
          SetAttribute(cell, "col_word", c->col_word);
          SetAttribute(cell, "row_word", c->row_word);
          SetAttribute(cell, "string", c->string);
          SetAttributeInt(cell, "row_index", c->row_index);
          SetAttributeInt(cell, "col_index", c->col_index);
          AddChild(table, cell, -1);
        }
      }
      AddChild(element, table, -1);
    }
  }

  if (XmlElement hints = m_hints.WriteXml(doc, "hints_properties")) {
    AddChild(hints, WriteCrosswordBackground(doc, "text_cell_background", m_textCellBackground), -1);
    AddChild(hints, WriteCrosswordBackground(doc, "locked_cell_background", m_lockedCellBackground), -1);
    AddChild(element, hints, -1);
  }
  if (XmlElement defs = m_defs.WriteXml(doc, "defs_properties")) {
    AddChild(defs, WriteCrosswordBackground(doc, "background", m_defsBackground), -1);
    AddChild(element, defs, -1);
  }
  return element;
}

// The size is read before the grid because the cells are divided by m_columns. Entries and the
// grid are added to what the object already holds.
void CCrosswordsObject::ReadXml(const XmlElement& element) {
  if (!element) return;
  int value = 0;
  if (GetAttributeInt(element, "rows", value)) m_rows = ClampCrosswordSize(value);
  if (GetAttributeInt(element, "columns", value)) m_columns = ClampCrosswordSize(value);

  if (XmlElement list = GetChildElement(element, "itemlist")) {
    XmlCollection items = GetChildren(list);
    const long count = GetChildCount(items);
    for (long k = 0; k < count; ++k) {
      XmlElement item = GetChildItem(items, k);
      if (!item) continue;
      std::string hint, definition;
      GetAttribute(item, "hint", hint);
      GetAttribute(item, "definition", definition);
      AddItem(hint, definition);
    }
  }

  if (XmlElement table = GetChildElement(element, "table")) {
    XmlCollection cells = GetChildren(table);
    const long count = GetChildCount(cells);
    // A table element without cells adds no grid and leaves the current position alone.
    if (count > 0) {
      auto grid = std::make_unique<CCrosswordTable>();
      for (long k = 0; k < count; ++k) {
        // Starts a row when there is none or the last one is full: 12 cells at 5 columns give rows
        // of 5, 5 and 2.
        if (grid->rows.empty() || static_cast<int>(grid->rows.back()->cells.size()) >= m_columns) {
          if (grid->GetRowCount() >= kMaxCells) break;  // no grid has more rows
          grid->rows.push_back(std::make_unique<CCrosswordRow>());
        }
        auto cell = std::make_unique<CCrosswordCell>();
        // If the child cannot be fetched, a blank cell is still added below, so that the following
        // cells keep their places.
        if (XmlElement e = GetChildItem(cells, k)) {
          auto flag = [&](const char* name, uint8_t& field) {
            // The flags are single bytes, so only the low 8 bits are taken: 257 would be stored as
            // 1.
            if (GetAttributeInt(e, name, value)) field = static_cast<uint8_t>(value & 0xFF);
          };
          flag("col", cell->col);
          flag("col_head", cell->col_head);
          flag("head", cell->head);
          flag("row", cell->row);
          flag("row_head", cell->row_head);
          GetAttribute(e, "col_word", cell->col_word);
          GetAttribute(e, "row_word", cell->row_word);
          GetAttribute(e, "string", cell->string);
          GetAttributeInt(e, "row_index", cell->row_index);
          GetAttributeInt(e, "col_index", cell->col_index);
        }
        grid->rows.back()->cells.push_back(std::move(cell));
      }
      m_tables.push_back(std::move(grid));
      m_currentTable = 0;
    }
  }

  if (XmlElement hints = GetChildElement(element, "hints_properties")) {
    m_hints.ReadXml(hints);
    ReadCrosswordBackground(GetChildElement(hints, "text_cell_background"), m_textCellBackground);
    ReadCrosswordBackground(GetChildElement(hints, "locked_cell_background"), m_lockedCellBackground);
  }
  if (XmlElement defs = GetChildElement(element, "defs_properties")) {
    m_defs.ReadXml(defs);
    // An older element of that name held the letter cells' background.
    ReadCrosswordBackground(GetChildElement(defs, "defs_background"), m_textCellBackground);
    ReadCrosswordBackground(GetChildElement(defs, "background"), m_defsBackground);
  }
}

// ---- memory-manager record ----------------------------------------------------------------

int CCrosswordsObject::GetStoredSize() const {
  // The 12 bytes are three integers: rows, columns and the number of entries. The sum has to match
  // what SaveToPool writes, as the block is prepared from it.
  int size = 12;
  for (const auto& entry : m_itemList.GetEntries()) size += entry->GetStoredSize();
  size += static_cast<int>(m_textCellBackground.GetStoredSize() + m_lockedCellBackground.GetStoredSize() +
                           m_defsBackground.GetStoredSize());
  // Each of the two formats takes 16 bytes of pen, 60 of font and five integers, 96 in all and 192
  // for both.
  return size + 2 * static_cast<int>(kPenBytes + kFontBytes + 5 * 4);
}

bool CCrosswordsObject::TableFormat::SaveToPool(CPoolStream& out) const {
  const int32_t color = static_cast<int32_t>(textColor);
  // LoadFromPool reads in exactly this order, with the five integers landing in values[0] to
  // values[4].
  return out.Write(&border, kPenBytes) && out.Write(&font, kFontBytes) && out.WriteInt(color) && out.WriteInt(hAlign) &&
         out.WriteInt(vAlign) && out.WriteInt(effect) && out.WriteInt(angle);
}

bool CCrosswordsObject::TableFormat::LoadFromPool(CPoolStream& in) {
  LOGPEN p;
  LOGFONT f;
  int32_t values[5] = {};
  if (!in.Read(&p, kPenBytes) || !in.Read(&f, kFontBytes)) return false;
  for (int32_t& v : values) {
    if (!in.ReadInt(v)) return false;
  }
  TerminateCrosswordFace(f);
  border = p;
  font = f;
  textColor = static_cast<COLORREF>(values[0]);
  hAlign = values[1];
  vAlign = values[2];
  effect = values[3];
  angle = values[4];
  return true;
}

// Writes the record and, once all of it is stored, gives up the entries held in memory. The grids
// are not part of the record and stay in the object.
bool CCrosswordsObject::SaveToPool(uint32_t& handle, uint64_t& offset) {
  CMemMgr* mgr = CMemMgr::Instance();
  bool allocated = false;
  if (!CPoolStream::PrepareBlock(mgr, handle, offset, GetStoredSize(), allocated)) return false;
  // A working position that the stream and the entries advance in turn; the caller's offset moves
  // only after success.
  uint64_t at = offset;
  CPoolStream out(mgr, handle, at);
  bool ok = out.WriteInt(m_rows) && out.WriteInt(m_columns) && out.WriteInt(GetWordCount());
  for (const auto& entry : m_itemList.GetEntries()) {
    if (!ok) break;
    ok = entry->SaveToPool(handle, at);
  }
  ok = ok && m_textCellBackground.WritePoolRecord(out) && m_lockedCellBackground.WritePoolRecord(out) &&
       m_hints.SaveToPool(out) && m_defsBackground.WritePoolRecord(out) && m_defs.SaveToPool(out);
  if (!ok) {
    // On failure the word list is still complete, because it is emptied only below.
    CPoolStream::DropBlock(mgr, handle, allocated);
    return false;
  }
  offset = at;
  // The entries now live in the record. LoadFromPool appends them, so leaving them here would
  // double the list.
  m_itemList.RemoveAll();
  for (CTableBackground* background : {&m_textCellBackground, &m_lockedCellBackground, &m_defsBackground})
    background->ReleaseParked();
  return true;
}

// Everything is read into locals first and taken over at the end. A false return therefore leaves
// both the object and the caller's offset unchanged.
bool CCrosswordsObject::LoadFromPool(uint32_t handle, uint64_t& offset) {
  CMemMgr* mgr = CMemMgr::Instance();
  if (!mgr || handle == 0 || mgr->GetSize(handle) == 0) return false;
  uint64_t at = offset;
  CPoolStream in(mgr, handle, at);
  int32_t rows = 0, columns = 0, count = 0;
  if (!in.ReadInt(rows) || !in.ReadInt(columns) || !in.ReadInt(count)) return false;
  // An entry takes at least its two lengths.
  if (count < 0 || static_cast<uint64_t>(count) > in.BytesLeft() / 8) return false;
  std::vector<std::unique_ptr<CCrosswordItem>> entries;
  for (int32_t k = 0; k < count; ++k) {
    auto entry = std::make_unique<CCrosswordItem>();
    if (!entry->LoadFromPool(handle, at)) return false;
    entries.push_back(std::move(entry));
  }
  // The backgrounds read into copies, so that a failure leaves the object as it was.
  CTableBackground textCell, lockedCell, defsBackground;
  const auto loadBackground = [&](CTableBackground& into, const CTableBackground& own) {
    // A fresh background knows only its default type, so it takes the type of the object's own one
    // before reading.
    into.SetType(own.GetType());
    return into.LoadFromPool(handle, at);
  };
  TableFormat hints = m_hints, defs = m_defs;
  // The order must be that of SaveToPool: the two cell backgrounds, the hints format, the
  // definitions' background, then their format.
  if (!loadBackground(textCell, m_textCellBackground) || !loadBackground(lockedCell, m_lockedCellBackground) ||
      !hints.LoadFromPool(in) || !loadBackground(defsBackground, m_defsBackground) || !defs.LoadFromPool(in))
    return false;
  // Nothing from here on returns false, so the object cannot end up half loaded through a failed
  // read.
  for (auto& entry : entries) m_itemList.Add(std::move(entry));
  m_hints = hints;
  m_defs = defs;
  m_textCellBackground.CopyFrom(&textCell);
  m_lockedCellBackground.CopyFrom(&lockedCell);
  m_defsBackground.CopyFrom(&defsBackground);
  offset = at;
  return true;
}
