// Crossword records and the generator: its grids for the fixed seed, the grids it makes
// from the shipped word list (checked independently), and its XML, archive and pool forms.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "foundation/MemMgr.h"
#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "puzzles/CrosswordsObject.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// One word as its head cell describes it. The index is the position of the entry in the
// generator's list and is what GetItemAt takes.
struct Placed {
  int row, column;
  bool horizontal;
  std::string word;
  int index;
};

// The words whose head cells the grid records.
std::vector<Placed> PlacedWords(const CCrosswordTable& grid) {
  // The scan runs row by row, and a cell that starts two words yields two records, the horizontal
  // one first. This fixed order lets tests compare the lists of two grids position by position.
  std::vector<Placed> words;
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    // The null that GetCell returns past the end of a row stops the loop, so rows of unequal
    // length are read correctly.
    for (int c = 0; grid.GetCell(r, c); ++c) {
      const CCrosswordCell* cell = grid.GetCell(r, c);
      if (cell->row_head) words.push_back({r, c, true, cell->row_word, cell->row_index});
      if (cell->col_head) words.push_back({r, c, false, cell->col_word, cell->col_index});
    }
  }
  return words;
}

int LetterCells(const CCrosswordTable& grid) {
  // A crossing is one cell and counts once: AST and ARM sharing their A give 5, not 6. A total
  // equal to the sum of the word lengths therefore means that no words cross.
  int n = 0;
  for (const auto& row : grid.rows)
    for (const auto& cell : row->cells) n += cell->IsBlank() ? 0 : 1;
  return n;
}

// A checker of its own: every word reads back from its head and belongs to its entry;
// every run of two or more letters in a line is exactly one word of that direction (so no
// word touches another in line and no two parallel words lie side by side); a single
// letter belongs to a word of the other direction.
void ExpectSoundGrid(const CCrosswordsObject& gen, const CCrosswordTable& grid) {
  const int rows = gen.GetRows(), columns = gen.GetColumns();
  // A failed ASSERT leaves only this helper, and the calling test carries on after it.
  ASSERT_EQ(grid.GetRowCount(), rows);
  // The key is the head cell's row and column plus the direction, since two words may start in one
  // cell. The value counts letters, not bytes.
  std::map<std::tuple<int, int, bool>, int> wordLength;
  for (const Placed& p : PlacedWords(grid)) {
    const CCrosswordItem* item = gen.GetItemAt(p.index);
    ASSERT_NE(item, nullptr) << p.word;
    EXPECT_EQ(item->GetHint(), p.word);
    // Cells hold whole letters, so the text is split first: "GRÜN" fills four cells although it
    // has five bytes in UTF-8.
    const auto letters = SplitCrosswordLetters(p.word);
    for (size_t k = 0; k < letters.size(); ++k) {
      const CCrosswordCell* cell =
          p.horizontal ? grid.GetCell(p.row, p.column + int(k)) : grid.GetCell(p.row + int(k), p.column);
      ASSERT_NE(cell, nullptr) << p.word;
      EXPECT_EQ(cell->string, letters[k]) << p.word << " at " << k;
      EXPECT_TRUE(p.horizontal ? cell->row : cell->col) << p.word;
    }
    const int n = static_cast<int>(letters.size());
    // These are the cells just before the head and just after the last letter. Either may lie
    // outside the grid, where GetCell returns null, and that is as good as a blank.
    for (const int k : {-1, n}) {
      const CCrosswordCell* beside =
          p.horizontal ? grid.GetCell(p.row, p.column + k) : grid.GetCell(p.row + k, p.column);
      EXPECT_TRUE(!beside || beside->IsBlank()) << p.word << " touches a letter in line";
    }
    wordLength[{p.row, p.column, p.horizontal}] = n;
  }
  for (const bool horizontal : {true, false}) {
    const int lines = horizontal ? rows : columns, length = horizontal ? columns : rows;
    for (int line = 0; line < lines; ++line) {
      // The lambda swaps the axes so that one loop checks rows and columns alike. Its result is
      // used without a null check, so every row of the grid must hold the full number of columns.
      auto at = [&](int k) { return horizontal ? grid.GetCell(line, k) : grid.GetCell(k, line); };
      for (int k = 0; k < length;) {
        if (at(k)->IsBlank()) {
          // A blank cell may not be marked as part of a word in either direction.
          EXPECT_FALSE(at(k)->row || at(k)->col);
          ++k;
          continue;
        }
        int end = k;
        while (end < length && !at(end)->IsBlank()) ++end;
        // The run must match a recorded word in start and length. If ROT stands in columns 2 to 4
        // and a stray letter in column 5, the run is 4 but the map says 3, and the check fails.
        const int run = end - k;
        if (run == 1) {
          EXPECT_TRUE(horizontal ? at(k)->col : at(k)->row) << "lone letter in line " << line;
        } else {
          const auto key = horizontal ? std::make_tuple(line, k, true) : std::make_tuple(k, line, false);
          auto it = wordLength.find(key);
          EXPECT_TRUE(it != wordLength.end() && it->second == run)
              << (horizontal ? "row " : "column ") << line << " from " << k << " holds " << run << " letters";
        }
        // The cell at end is blank or past the line, so the scan goes on there. A run has at least
        // one letter, which guarantees progress.
        k = end;
      }
    }
  }
}

TEST(CrosswordRecords, CellsTablesAndEntries) {
  const CCrosswordCell fresh;
  // The text "blank" marks a cell without a letter. The indexes start at -1 because 0 already
  // means the first entry.
  EXPECT_EQ(fresh.string, "blank");
  EXPECT_EQ(fresh.head + fresh.row_head + fresh.col_head + fresh.row + fresh.col, 0);
  EXPECT_EQ(fresh.row_index, -1);
  EXPECT_EQ(fresh.col_index, -1);
  EXPECT_TRUE(fresh.row_word.empty() && fresh.col_word.empty());

  CCrosswordTable table(3, 4);
  // A 3 x 4 table has rows 0 to 2 and columns 0 to 3. Each pair here is one step outside on one
  // side and must give null instead of a neighbouring cell.
  for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 4}, {0, -1}})
    EXPECT_EQ(table.GetCell(r, c), nullptr) << r << "," << c;
  EXPECT_NE(table.GetCell(2, 3), nullptr);

  // A cell where two words start, a letter cell and blank cells survive the archive.
  CCrosswordCell* both = table.GetCell(0, 0);
  both->head = both->row_head = both->col_head = both->row = both->col = 1;
  both->row_word = "AST";
  both->col_word = "ARM";
  both->string = "A";
  // The two directions get different words and indexes, so a mix-up of row and column fields in
  // the archive would show in the comparison below.
  both->row_index = 0;
  both->col_index = 1;
  table.GetCell(1, 0)->string = "Ü";
  table.GetCell(1, 0)->col = 1;
  std::string bytes;
  {
    CArchive out(&bytes);
    table.Serialize(out);
  }
  CCrosswordTable back;
  CArchive in(bytes);
  back.Serialize(in);
  ASSERT_EQ(back.GetRowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const CCrosswordCell *a = table.GetCell(r, c), *b = back.GetCell(r, c);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(std::tie(a->head, a->row_head, a->col_head, a->row, a->col, a->row_word, a->col_word, a->string,
                         a->row_index, a->col_index),
                std::tie(b->head, b->row_head, b->col_head, b->row, b->col, b->row_word, b->col_word, b->string,
                         b->row_index, b->col_index));
    }
  }
  auto clone = table.Clone();
  EXPECT_EQ(clone->GetCell(0, 0)->col_word, "ARM");
  // Equal contents at a different address show that the clone owns its cells, so a change to one
  // table does not reach the other.
  EXPECT_NE(clone->GetCell(0, 0), table.GetCell(0, 0));
}

TEST(CrosswordRecords, DamagedArchivesAreRefused) {
  // Builds the raw start of an archive from 32-bit little-endian numbers. A negative count keeps
  // its bit pattern, so -1 becomes four FF bytes.
  auto counts = [](std::vector<int32_t> values) {
    std::string b;
    for (int32_t v : values) kv::PutLe32(b, static_cast<uint32_t>(v));
    return b;
  };
  // Rows, cells per row and counts larger than what follows.
  for (const std::string& bytes :
       {counts({256}), counts({-1}), counts({1, 256}), counts({2, 1000000}), counts({200}) + std::string(100, '\0')}) {
    CCrosswordTable table;
    CArchive in(bytes);
    EXPECT_THROW(table.Serialize(in), kv::ArchiveError);
  }
  CCrosswordItemList list;
  // The count promises 2147483647 entries but only ten bytes follow. The reader has to answer with
  // ArchiveError; any other exception, such as a failed allocation, would fail the test.
  const std::string many = counts({0x7FFFFFFF}) + std::string(10, '\0');
  CArchive in(many);
  EXPECT_THROW(list.Serialize(in), kv::ArchiveError);
}

TEST(CrosswordGenerator, RefusesWhatGivesNoGrid) {
  // Starting from 7 shows that Generate itself writes the -1 when it fails.
  int index = 7;
  CCrosswordsObject empty;
  EXPECT_FALSE(empty.Generate(index));
  EXPECT_EQ(index, -1);

  struct Case {
    int rows, columns;
    std::vector<std::string> answers;
  };
  // The first four cases have sizes outside 1 to 255. Then come answers of 4 and 7 letters for a 3
  // x 3 grid, and a list holding only empty answers. None of them may leave a table behind.
  for (const Case& c : {Case{0, 10, {"Antwort"}}, Case{10, 0, {"Antwort"}}, Case{-3, 10, {"Antwort"}},
                        Case{256, 10, {"Antwort"}}, Case{3, 3, {"LANG", "LAENGER"}}, Case{10, 10, {"", ""}}}) {
    CCrosswordsObject gen;
    gen.SetRows(c.rows);
    gen.SetColumns(c.columns);
    for (const auto& a : c.answers) gen.AddItem(a, "Frage");
    index = 7;
    EXPECT_FALSE(gen.Generate(index)) << c.rows << "x" << c.columns;
    EXPECT_EQ(index, -1);
    EXPECT_EQ(gen.GetTableCount(), 0);
  }
}

TEST(CrosswordGenerator, DefaultEntryLiesNearTheTopLeft) {
  CCrosswordsObject gen;
  gen.AddItem("Antwort", "Frage");
  int index = -1;
  ASSERT_TRUE(gen.Generate(index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(gen.GetCurrentTableIndex(), -1);  // generating does not choose
  const CCrosswordTable* grid = gen.GetTable(0);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(LetterCells(*grid), 7);
  const auto words = PlacedWords(*grid);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_LE(words[0].row, 3);
  EXPECT_LE(words[0].column, 3);
  EXPECT_EQ(words[0].index, 0);
  EXPECT_EQ(words[0].word, "Antwort");
  EXPECT_EQ(grid->GetCell(words[0].row, words[0].column)->head, 1);
  ExpectSoundGrid(gen, *grid);

  // The same seed, the same grid; a clone starts the sequence again too.
  CCrosswordsObject again;
  again.AddItem("Antwort", "Frage");
  auto clone = gen.Clone();
  clone->RemoveAllTables();
  for (CCrosswordsObject* other : {&again, clone.get()}) {
    ASSERT_TRUE(other->Generate(index));
    const auto w = PlacedWords(*other->GetTable(index));
    ASSERT_EQ(w.size(), 1u);
    // With a single word of known text, start cell and direction describe the whole grid, so
    // nothing more has to be compared.
    EXPECT_EQ(std::tie(w[0].row, w[0].column, w[0].horizontal),
              std::tie(words[0].row, words[0].column, words[0].horizontal));
  }
}

TEST(CrosswordGenerator, CrossingsStandAloneWordsAndExactLetters) {
  // AST and ARM share their first cell, at right angles.
  {
    CCrosswordsObject gen;
    gen.AddItem("AST", "Teil des Baumes");
    gen.AddItem("ARM", "Körperteil");
    int index = -1;
    ASSERT_TRUE(gen.Generate(index));
    const CCrosswordTable& grid = *gen.GetTable(index);
    const auto words = PlacedWords(grid);
    ASSERT_EQ(words.size(), 2u);
    // Both records come from the same cell, because a head cell that starts two words is listed
    // twice.
    EXPECT_EQ(std::tie(words[0].row, words[0].column), std::tie(words[1].row, words[1].column));
    const CCrosswordCell* start = grid.GetCell(words[0].row, words[0].column);
    EXPECT_TRUE(start->head && start->row_head && start->col_head && start->row && start->col);
    // Which of the two words lies across is left open, so words and indexes are compared as sets.
    EXPECT_EQ(std::set<std::string>({start->row_word, start->col_word}), std::set<std::string>({"AST", "ARM"}));
    EXPECT_EQ(std::set<int>({start->row_index, start->col_index}), std::set<int>({0, 1}));
    EXPECT_EQ(LetterCells(grid), 5);
    ExpectSoundGrid(gen, grid);
  }
  // Without a common letter (exactly compared: "ast" shares none with "BOX"), or with the
  // case of one letter changed, the second word stands alone once relaxed.
  for (const auto& [first, second] :
       std::vector<std::pair<std::string, std::string>>{{"ABC", "XYZ"}, {"BOX", "ast"}, {"GRÜN", "grün"}}) {
    CCrosswordsObject gen;
    gen.AddItem(first, "eins");
    gen.AddItem(second, "zwei");
    int index = -1;
    ASSERT_TRUE(gen.Generate(index));
    const CCrosswordTable& grid = *gen.GetTable(index);
    EXPECT_EQ(PlacedWords(grid).size(), 2u) << first << " " << second;
    // No cell is shared if the letter cells equal both lengths together, for example 4 + 4 = 8 for
    // "GRÜN" and "grün", whose letters all differ in case.
    EXPECT_EQ(LetterCells(grid), int(SplitCrosswordLetters(first).size() + SplitCrosswordLetters(second).size()));
    for (const auto& row : grid.rows)
      for (const auto& cell : row->cells) EXPECT_FALSE(cell->row && cell->col);
    ExpectSoundGrid(gen, grid);
  }
  // A word that another one ends with is not laid over it in the same line.
  {
    CCrosswordsObject gen;
    // In a single row the words can only lie in line. Eight columns just hold MAST, a blank and
    // AST (4 + 1 + 3), so there is no need to overlap. AST laid over the end of MAST would have
    // the M directly before its head, which ExpectSoundGrid reports.
    gen.SetRows(1);
    gen.SetColumns(8);
    gen.AddItem("AST", "Teil des Baumes");
    gen.AddItem("MAST", "Hält das Segel");
    int made = 0;
    for (int n = 0; n < 40; ++n) {
      int index = -1;
      if (!gen.Generate(index)) continue;  // a first word drawn vertical has no room
      ++made;
      ExpectSoundGrid(gen, *gen.GetTable(index));
    }
    // Without a minimum the loop could skip all 40 draws and pass without having checked a grid.
    EXPECT_GE(made, 10);
  }
}

TEST(CrosswordGenerator, LongAnswerIsLeftOutAndGridsAccumulate) {
  CCrosswordsObject gen;
  gen.SetRows(5);
  gen.SetColumns(5);
  gen.AddItem("ROT", "Farbe");
  gen.AddItem("UNGLAUBLICH", "Kaum zu fassen");
  gen.AddItem("", "Ein Eintrag ohne Antwort hat keinen Platz");
  int index = -1;
  bool made = false;
  for (int n = 0; n < 10 && !made; ++n) made = gen.Generate(index);  // the first draws may all miss
  ASSERT_TRUE(made);
  const auto words = PlacedWords(*gen.GetTable(index));
  // UNGLAUBLICH has 11 letters for lines of 5, and the third entry has no answer. Entries that
  // cannot be placed are passed over, and the grid still counts as made.
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].word, "ROT");
  ExpectSoundGrid(gen, *gen.GetTable(index));
  gen.RemoveAllTables();
  gen.AddTable(std::make_unique<CCrosswordTable>(5, 5));
  gen.AddTable(nullptr);
  gen.AddTable(std::make_unique<CCrosswordTable>(5, 5));
  // Three calls leave two tables, so a null table is ignored.
  EXPECT_EQ(gen.GetTableCount(), 2);
  // Valid positions are 0 and 1. A refused index leaves the choice as it was, while -1 is accepted
  // below and clears it.
  EXPECT_FALSE(gen.SetCurrentTable(2));
  EXPECT_EQ(gen.GetCurrentTableIndex(), -1);
  EXPECT_TRUE(gen.SetCurrentTable(1));
  EXPECT_EQ(gen.GetCurrentTable(), gen.GetTable(1));
  EXPECT_TRUE(gen.SetCurrentTable(-1));
  EXPECT_EQ(gen.GetCurrentTable(), nullptr);
  EXPECT_FALSE(gen.RemoveTable(2));
  EXPECT_TRUE(gen.RemoveTable(0));
  EXPECT_EQ(gen.GetTableCount(), 1);
}

// Each entry is a line split at its first tab, and lines without a tab are skipped. A file that
// cannot be opened gives an empty list, which is why the callers first assert a minimum size.
std::vector<std::pair<std::string, std::string>> ShippedWordList() {
  std::ifstream file((kv::test::SourceDir() / "data/Kreuzwortraetsel/Wortliste.txt").string());
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string line; std::getline(file, line);) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) entries.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return entries;
}

TEST(CrosswordWordList, EntriesAreCrosswordAnswersWithQuestions) {
  const auto entries = ShippedWordList();
  ASSERT_GE(entries.size(), 500u);
  std::set<std::string> answers;
  std::map<size_t, int> lengths;
  std::set<char> letters;
  for (const auto& [answer, question] : entries) {
    EXPECT_TRUE(answers.insert(answer).second) << answer << " twice";
    EXPECT_GE(answer.size(), 3u) << answer;
    EXPECT_LE(answer.size(), 12u) << answer;
    // Limiting answers to A to Z also makes the byte counts used here equal to letter counts.
    for (char ch : answer) EXPECT_TRUE(ch >= 'A' && ch <= 'Z') << answer;
    EXPECT_FALSE(question.empty()) << answer;
    ++lengths[answer.size()];
    letters.insert(answer.begin(), answer.end());
  }
  EXPECT_EQ(letters.size(), 26u);
  for (size_t n = 3; n <= 12; ++n) EXPECT_GE(lengths[n], 5) << "answers of " << n << " letters";
}

TEST(CrosswordWordList, GridsFromRandomSubsetsAreSound) {
  const auto entries = ShippedWordList();
  ASSERT_GE(entries.size(), 40u);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "subset " << seed);
    std::vector<size_t> order(entries.size());
    // Shuffling positions instead of entries leaves the list untouched and keeps each question
    // with its answer. The first 40 positions are distinct, so no entry is drawn twice.
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 rng(seed);
    std::shuffle(order.begin(), order.end(), rng);
    CCrosswordsObject gen;
    gen.SetRows(15);
    gen.SetColumns(15);
    for (size_t k = 0; k < 40; ++k) gen.AddItem(entries[order[k]].first, entries[order[k]].second);
    int index = -1;
    ASSERT_TRUE(gen.Generate(index));
    const CCrosswordTable& grid = *gen.GetTable(index);
    // A grid with one lone word would also be sound, so a minimum of words is required before the
    // check means much.
    EXPECT_GE(PlacedWords(grid).size(), 10u);
    ExpectSoundGrid(gen, grid);
  }
}

TEST(CrosswordPersistence, XmlKeepsTheCurrentGridAndHoldsSizes) {
  CCrosswordsObject gen;
  gen.AddItem("AST", "Teil des Baumes");
  gen.AddItem("ARM", "Körperteil");
  int index = -1;
  ASSERT_TRUE(gen.Generate(index));
  ASSERT_TRUE(gen.Generate(index));
  // The second of two grids is chosen. Only the chosen one is written, so the object read back
  // holds one table, and its current index is 0 instead of 1.
  ASSERT_TRUE(gen.SetCurrentTable(1));
  gen.SetHintsAngle(900);
  kv::SetLogFontFaceName(*gen.GetDefsFont(), std::string(40, 'x'));
  std::string umlauts;
  for (int k = 0; k < 40; ++k) umlauts += "Ä";  // two bytes each in UTF-8, one in the font
  kv::SetLogFontFaceName(*gen.GetHintsFont(), umlauts);

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  XmlElement element = gen.WriteXml(doc);
  EXPECT_EQ(GetTagName(element), "crosswordsobject");
  XmlElement border = GetChildElement(GetChildElement(element, "hints_properties"), "border");
  // 8947848 is 0x888888, a grey, written as a decimal number.
  EXPECT_EQ(GetAttributeText(border, "lopnColor"), "8947848");
  EXPECT_EQ(GetAttributeText(border, "lopnWidth"), "3");
  // The locked cells start black, the others without a fill ("none" reads -16777216).
  XmlElement locked = GetChildElement(GetChildElement(element, "hints_properties"), "locked_cell_background");
  EXPECT_EQ(GetAttributeText(locked, "color"), "0");
  XmlElement letters = GetChildElement(GetChildElement(element, "hints_properties"), "text_cell_background");
  EXPECT_EQ(GetAttributeText(letters, "color"), "-16777216");
  XmlElement defsProperties = GetChildElement(element, "defs_properties");
  SetAttributeInt(GetChildElement(defsProperties, "background"), "color", 0x00FF00);
  // An older question list carried the letter cells' background as "defs_background".
  XmlElement legacy = CreateElement(doc, XMLELEMTYPE_ELEMENT, "defs_background");
  SetAttributeInt(legacy, "type", 0);
  SetAttributeInt(legacy, "color", 0xABCDEF);
  AddChild(defsProperties, legacy, -1);

  CCrosswordsObject back;
  back.ReadXml(element);
  EXPECT_EQ(back.GetLockedCellBackground()->GetColor(), 0u);
  // The old element wins over the "none" that text_cell_background holds, yet must not touch the
  // background of the question list, which keeps its own 0x00FF00.
  EXPECT_EQ(back.GetTextCellBackground()->GetColor(), 0xABCDEFu);
  EXPECT_EQ(back.GetDefsBackground()->GetColor(), 0x00FF00u);
  EXPECT_EQ(back.Clone()->GetDefsBackground()->GetColor(), 0x00FF00u);
  EXPECT_EQ(back.GetTableCount(), 1);
  EXPECT_EQ(back.GetCurrentTableIndex(), 0);
  EXPECT_EQ(back.GetWordCount(), 2);
  EXPECT_EQ(back.GetHintsAngle(), 900);
  EXPECT_EQ(kv::LogFontFaceName(*back.GetDefsFont()), std::string(31, 'x'));
  // A face name has room for 31 characters and the closing zero. Cutting counts characters, not
  // UTF-8 bytes: 31 umlauts of two bytes are 62 bytes.
  EXPECT_EQ(kv::LogFontFaceName(*back.GetHintsFont()), umlauts.substr(0, 62));
  const auto written = PlacedWords(*gen.GetTable(1));
  const auto read = PlacedWords(*back.GetCurrentTable());
  ASSERT_EQ(read.size(), written.size());
  for (size_t k = 0; k < read.size(); ++k)
    EXPECT_EQ(std::tie(read[k].row, read[k].column, read[k].word, read[k].index),
              std::tie(written[k].row, written[k].column, written[k].word, written[k].index));

  // 25 cells with 10 columns make rows of 10, 10 and 5; sizes are held to 1 to 255.
  struct Case {
    std::string rows, columns;
    int cells, wantRows, wantColumns;
    std::vector<size_t> rowLengths;
  };
  // The cell count and the column count decide the rows of the table; it is not filled up or cut
  // to the "rows" value. Three cells at one column make three rows although the size is 1. Of 300
  // cells at one column, 255 rows are kept and 45 cells dropped.
  for (const Case& c : {Case{"10", "10", 25, 10, 10, {10, 10, 5}}, Case{"0", "-7", 3, 1, 1, {1, 1, 1}},
                        Case{"100000", "1", 300, 255, 1, std::vector<size_t>(255, 1)}}) {
    XmlElement e = CreateElement(doc, XMLELEMTYPE_ELEMENT, "crosswordsobject");
    SetAttribute(e, "rows", c.rows);
    SetAttribute(e, "columns", c.columns);
    XmlElement table = CreateElement(doc, XMLELEMTYPE_ELEMENT, "table");
    for (int k = 0; k < c.cells; ++k) AddChild(table, CreateElement(doc, XMLELEMTYPE_ELEMENT, "cell"), -1);
    AddChild(e, table, -1);
    CCrosswordsObject read;
    read.ReadXml(e);
    EXPECT_EQ(read.GetRows(), c.wantRows);
    EXPECT_EQ(read.GetColumns(), c.wantColumns);
    ASSERT_NE(read.GetCurrentTable(), nullptr);
    std::vector<size_t> lengths;
    for (const auto& row : read.GetCurrentTable()->rows) lengths.push_back(row->cells.size());
    EXPECT_EQ(lengths, c.rowLengths);
  }
}

TEST(CrosswordPersistence, ArchiveRoundTripAndDamage) {
  CCrosswordsObject gen;
  gen.SetRows(8);
  gen.AddItem("GRÜN", "Farbe");
  gen.AddItem("RUND", "Wie ein Ball");
  int index = -1;
  ASSERT_TRUE(gen.Generate(index));
  ASSERT_TRUE(gen.SetCurrentTable(0));
  gen.SetDefsEffect(64);
  std::string bytes;
  {
    CArchive out(&bytes);
    gen.Serialize(out);
  }
  CCrosswordsObject back;
  {
    CArchive in(bytes);
    back.Serialize(in);
  }
  EXPECT_EQ(back.GetRows(), 8);
  EXPECT_EQ(back.GetWordCount(), 2);
  EXPECT_EQ(back.GetItemAt(0)->GetHint(), "GRÜN");
  EXPECT_EQ(back.GetTableCount(), 1);
  EXPECT_EQ(back.GetCurrentTableIndex(), 0);
  EXPECT_EQ(back.GetDefsEffect(), 64);
  EXPECT_EQ(LetterCells(*back.GetTable(0)), LetterCells(*gen.GetTable(0)));

  // The face name of an archive ends with a zero even when the file's does not.
  LOGFONT* hintsFont = gen.GetHintsFont();
  // Filling the whole field directly leaves no closing zero, which the setter would not allow. On
  // reading, the last of the 32 places becomes the zero and 31 letters remain.
  std::memset(hintsFont->lfFaceName, 'y', LF_FACESIZE);
  std::string unterminated;
  {
    CArchive out(&unterminated);
    gen.Serialize(out);
  }
  CCrosswordsObject read;
  {
    CArchive in(unterminated);
    read.Serialize(in);
  }
  EXPECT_EQ(kv::LogFontFaceName(*read.GetHintsFont()), std::string(31, 'y'));

  // Cut anywhere, the archive is refused.
  for (size_t cut : {size_t{4}, bytes.size() / 2, bytes.size() - 1}) {
    // The cuts fall right after the first four bytes, in the middle and one byte before the end.
    // The last one shows that even the final field is required.
    const std::string part = bytes.substr(0, cut);
    CCrosswordsObject damaged;
    CArchive in(part);
    EXPECT_THROW(damaged.Serialize(in), kv::ArchiveError) << cut;
  }
}

class CrosswordPool : public testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a working
  // pool. Each test gets its own manager.
  void SetUp() override { ASSERT_TRUE(mgr.Init()); }
  CMemMgr mgr;
};

TEST_F(CrosswordPool, EntriesLeaveAndComeBackInOrder) {
  CCrosswordItem empty;
  // An entry takes 8 bytes plus the bytes of its two texts, so an empty one is stored as eight
  // zero bytes.
  EXPECT_EQ(empty.GetStoredSize(), 8);
  // With handle 0 SaveToPool allocates the block itself and returns its handle. The offset moves
  // on by the bytes written.
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(empty.SaveToPool(handle, offset));
  EXPECT_EQ(offset, 8u);
  char raw[8];
  ASSERT_TRUE(mgr.Read(handle, raw, 8, 0));
  EXPECT_EQ(std::string(raw, 8), std::string(8, '\0'));
  mgr.Free(handle);

  CCrosswordsObject gen;
  gen.AddItem("AST", "Teil des Baumes");
  gen.AddItem("GRÜN", "Farbe");
  gen.AddItem("", "");
  int index = -1;
  ASSERT_TRUE(gen.Generate(index));
  gen.SetHintsTextColor(0x123456);
  gen.GetDefsBackground()->SetColor(0x00FF00);
  // The sum is 12 + 26 + 18 + 8 + 78 + 192 = 334. Saving ends at 322, because each of the three
  // backgrounds leaves 4 reserved bytes unused.
  const int size = gen.GetStoredSize();
  // Each of the three backgrounds reserves 26 bytes and writes 22 of them.
  EXPECT_EQ(size, 12 + (3 + 15 + 8) + (5 + 5 + 8) + 8 + 3 * 26 + 2 * (16 + 60 + 20));
  handle = 0;
  offset = 0;
  ASSERT_TRUE(gen.SaveToPool(handle, offset));
  EXPECT_EQ(offset, uint64_t(size - 3 * 4));
  // A successful save moves the entries out of memory, and they are gone from the object until
  // LoadFromPool brings them back.
  EXPECT_EQ(gen.GetWordCount(), 0);
  EXPECT_EQ(gen.GetTableCount(), 1);  // the grids stay
  // Changing the colours first proves that loading restores them and that they were not simply
  // left in place.
  gen.SetHintsTextColor(0);
  gen.GetDefsBackground()->SetColor(0);
  // Saving left the offset at the end of the data, so it must go back to the start of the block
  // before loading.
  offset = 0;
  ASSERT_TRUE(gen.LoadFromPool(handle, offset));
  ASSERT_EQ(gen.GetWordCount(), 3);
  EXPECT_EQ(gen.GetItemAt(1)->GetHint(), "GRÜN");
  EXPECT_EQ(gen.GetItemAt(0)->GetDefinition(), "Teil des Baumes");
  EXPECT_EQ(gen.GetHintsTextColor(), 0x123456u);
  EXPECT_EQ(gen.GetDefsBackground()->GetColor(), 0x00FF00u);
  EXPECT_EQ(gen.GetLockedCellBackground()->GetColor(), 0u);
  mgr.Free(handle);

  // A block too small is refused before anything is written.
  handle = mgr.Alloc(size - 1, false);
  offset = 0;
  EXPECT_FALSE(gen.SaveToPool(handle, offset));
  EXPECT_EQ(gen.GetWordCount(), 3);
  mgr.Free(handle);
}

TEST_F(CrosswordPool, FailedWriteKeepsTheEntries) {
  kv::MessageRecorder messages;
  CCrosswordsObject gen;
  // The entries take 4270 bytes and the fixed part 282, 4552 together, so the limit set below
  // falls well inside the data.
  for (int k = 0; k < 20; ++k) gen.AddItem("WORT" + std::to_string(k), std::string(200, 'q'));
  const uint32_t handle = mgr.Alloc(gen.GetStoredSize(), false);
  ASSERT_NE(handle, 0u);
  const CPool::Block* block = mgr.GetBlock(handle);
  ASSERT_NE(block, nullptr);
  // The scratch file may not grow past the middle of the block: a write there fails.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct sigaction ignore {
  }, previous{};
  // By default a write past the file size limit ends the process with SIGXFSZ. With the signal
  // ignored the write returns an error that SaveToPool can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit limited = old;
  // Only the soft limit is lowered, because an ordinary process could not raise the hard limit
  // again.
  limited.rlim_cur = block->offset + block->size / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  uint32_t h = handle;
  uint64_t offset = 0;
  // The result is kept and checked only after limit and signal are restored, since the limit
  // covers every file the process writes, a test report included.
  const bool saved = gen.SaveToPool(h, offset);
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(saved);
  // All 20 entries must still be there, the last one included, so entries may be released only
  // after the whole save has succeeded.
  ASSERT_EQ(gen.GetWordCount(), 20);
  EXPECT_EQ(gen.GetItemAt(19)->GetHint(), "WORT19");
  mgr.Free(handle);
}

}  // namespace
