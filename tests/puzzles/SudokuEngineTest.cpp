// The sudoku engine: every puzzle has one solution (by a solver of the test's own), its
// givens agree with it, the levels match an outside rating, and the exports keep their
// contract.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sstream>

#include "SudokuCore.h"
#include "platform/DynamicLibrary.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Algorithm X over the four constraint kinds of a sudoku (cell filled, value in row, in
// column, in box), on flat arrays; counts solutions up to `limit`.
class ExactCoverSudoku {
 public:
  // A candidate row is numbered cell * side + value - 1, and the constraint columns lie in four
  // blocks of `cells_`: for box 3 that makes 729 rows and 324 columns. `givens` must hold one byte
  // per cell, 0 for an empty one.
  ExactCoverSudoku(int box, const std::vector<uint8_t>& givens)
      : box_(box),
        side_(box * box),
        cells_(side_ * side_),
        columnUsed_(4 * cells_, false),
        rowBlocked_(cells_ * side_, 0),
        grid_(givens) {
    // Both tables must stand before the givens are placed, because Choose walks them.
    for (int column = 0; column < 4 * cells_; ++column) rowsOf_.push_back(Rows(column));
    for (int row = 0; row < cells_ * side_; ++row) columnsOf_.push_back(Columns(row));
    openRows_.assign(4 * cells_, side_);
    // A given that an earlier one already blocks makes Choose fail; the puzzle then counts as
    // having no solution.
    for (int cell = 0; cell < cells_; ++cell) {
      if (givens[cell] && !Choose(cell * side_ + givens[cell] - 1)) contradiction_ = true;
    }
  }

  // Stops at `limit`, so 2 is enough to tell a unique solution from several. `first` may be null
  // and stays untouched when nothing is found.
  int Count(int limit, std::vector<uint8_t>* first) {
    limit_ = limit;
    first_ = first;
    found_ = 0;
    if (!contradiction_) Search();
    return found_;
  }

 private:
  // Constraint columns of a candidate row (cell, value index).
  std::array<int, 4> Columns(int row) const {
    // For box 3, row 100 is cell 11 with value index 1: row 1, column 2, box 0, which gives the
    // columns 11, 91, 181 and 244.
    const int cell = row / side_, v = row % side_, r = cell / side_, c = cell % side_;
    const int b = (r / box_) * box_ + c / box_;
    return {cell, cells_ + r * side_ + v, 2 * cells_ + c * side_ + v, 3 * cells_ + b * side_ + v};
  }
  // Candidate rows of a constraint column.
  std::vector<int> Rows(int column) const {
    // Inverts Columns: column 244 is kind 3, unit 0, value index 1, and j = 5 leads to cell 11, so
    // row 100 again.
    std::vector<int> rows;
    const int kind = column / cells_, k = column % cells_;
    for (int j = 0; j < side_; ++j) {
      int cell = 0, v = 0;
      if (kind == 0) {
        cell = k;
        v = j;
      } else {
        const int unit = k / side_;
        v = k % side_;
        if (kind == 1) cell = unit * side_ + j;
        if (kind == 2) cell = j * side_ + unit;
        if (kind == 3) cell = ((unit / box_) * box_ + j / box_) * side_ + (unit % box_) * box_ + j % box_;
      }
      rows.push_back(cell * side_ + v);
    }
    return rows;
  }
  // Blocks the rows that share a column with `row`, itself included, and changes nothing if it is
  // already blocked. Blocks are counted, not flagged, since a row can clash with several chosen
  // ones at once.
  bool Choose(int row) {
    if (rowBlocked_[row]) return false;
    for (int column : columnsOf_[row]) {
      columnUsed_[column] = true;
      for (int other : rowsOf_[column]) Block(other, +1);
    }
    grid_[row / side_] = static_cast<uint8_t>(row % side_ + 1);
    return true;
  }
  // Takes back exactly the counts Choose added, so it may be called only for a row that Choose
  // accepted.
  void Unchoose(int row) {
    for (int column : columnsOf_[row]) {
      columnUsed_[column] = false;
      for (int other : rowsOf_[column]) Block(other, -1);
    }
    grid_[row / side_] = 0;
  }
  // Keeps the number of open rows of every column as rows become blocked and free again.
  void Block(int row, int step) {
    // Just the changes between 0 and non-zero touch the columns: a count going from 0 to 1 lowers
    // `openRows_` in four columns, one going from 1 to 2 in none.
    const bool wasOpen = rowBlocked_[row] == 0;
    rowBlocked_[row] += step;
    if (wasOpen != (rowBlocked_[row] == 0)) {
      for (int column : columnsOf_[row]) openRows_[column] += wasOpen ? -1 : 1;
    }
  }
  // Branches on the unmet constraint with the fewest open rows, which keeps the tree small. With
  // zero open rows the loop below finds nothing to choose and the branch ends.
  void Search() {
    int best = -1;
    int bestCount = INT_MAX;
    for (int column = 0; column < 4 * cells_ && bestCount > 0; ++column) {
      if (columnUsed_[column]) continue;
      const int open = openRows_[column];
      if (open < bestCount) {
        best = column;
        bestCount = open;
      }
    }
    // No unused column left means that all constraints are met. The first grid alone is copied,
    // while the search goes on for a second.
    if (best < 0) {
      if (found_++ == 0 && first_) *first_ = grid_;
      return;
    }
    for (int row : rowsOf_[best]) {
      if (rowBlocked_[row]) continue;
      Choose(row);
      Search();
      Unchoose(row);
      // Checked after Unchoose, so that an early stop also leaves the counters and the grid as
      // they were.
      if (found_ >= limit_) return;
    }
  }

  // Must stay declared before the vectors: members are initialised in this order, and the sizes
  // below come from these three.
  int box_, side_, cells_;
  std::vector<bool> columnUsed_;
  // Times a row is blocked by the chosen rows; 0 means open.
  std::vector<int> rowBlocked_;
  std::vector<uint8_t> grid_;
  std::vector<std::vector<int>> rowsOf_;
  std::vector<std::array<int, 4>> columnsOf_;
  std::vector<int> openRows_;
  bool contradiction_ = false;
  int limit_ = 2, found_ = 0;
  std::vector<uint8_t>* first_ = nullptr;
};

// `at` throws on an index outside the grid, so a bad engine answer fails the test instead of
// writing past the end.
std::vector<uint8_t> GivenCells(const sudoku_engine::Puzzle& p) {
  std::vector<uint8_t> cells(p.solution.size(), 0);
  for (int32_t index : p.givens) cells.at(index) = p.solution.at(index);
  return cells;
}

TEST(SudokuEngine, EveryPuzzleHasOneSolutionThatItsGivensAgreeWith) {
  struct Case {
    int box, seeds;
  };
  for (const Case& c : {Case{3, 10}, Case{4, 2}}) {
    for (int level = 0; level <= 3; ++level) {
      for (int seed = 1; seed <= c.seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << " level " << level << " seed " << seed);
        sudoku_engine::Puzzle p;
        // The level goes into the seed, so no two levels share one: seed 2 at level 3 gives 15841.
        ASSERT_TRUE(sudoku_engine::GeneratePuzzle(c.box, level, 7919u * seed + level, p));
        const int cells = c.box * c.box * c.box * c.box;
        ASSERT_EQ(static_cast<int>(p.solution.size()), cells);
        ASSERT_FALSE(p.givens.empty());
        EXPECT_TRUE(std::is_sorted(p.givens.begin(), p.givens.end()));
        std::vector<uint8_t> solved;
        EXPECT_EQ(ExactCoverSudoku(c.box, GivenCells(p)).Count(2, &solved), 1);
        EXPECT_EQ(solved, p.solution);
      }
    }
  }
}

TEST(SudokuEngine, SizesAndLevelsOutsideTheRangeAreRefused) {
  sudoku_engine::Puzzle p;
  for (auto [box, level] : std::vector<std::pair<int, int>>{{2, 0}, {5, 0}, {3, -1}, {3, 4}})
    EXPECT_FALSE(sudoku_engine::GeneratePuzzle(box, level, 1, p)) << box << " " << level;
}

// The outside rating of 9 × 9 puzzles per level: solution count and solution from its
// solver, difficulty from the techniques it needs.
TEST(SudokuEngine, OutsideSolverAgreesAndRatesTheLevels) {
  if (!kv::test::HaveCommand("qqwing")) GTEST_SKIP() << "qqwing is not installed";
  // Ratings allowed per level, by index; levels 0 and 1 share theirs, so the mean number of givens
  // has to tell them apart.
  const std::vector<std::vector<std::string>> expected = {
      {"Simple", "Easy"}, {"Simple", "Easy"}, {"Intermediate"}, {"Expert"}};
  // Higher than any possible mean, so level 0 passes; after that each level must average fewer
  // givens than the one before.
  double previousMean = 1e9;
  for (int level = 0; level <= 3; ++level) {
    kv::test::TempDir dir;
    std::string input;
    std::vector<sudoku_engine::Puzzle> puzzles;
    long givens = 0;
    for (int seed = 0; seed < 15; ++seed) {
      sudoku_engine::Puzzle p;
      ASSERT_TRUE(sudoku_engine::GeneratePuzzle(3, level, 104729u * seed + 17, p));
      std::string line(81, '.');
      for (int32_t index : p.givens) line[index] = static_cast<char>('0' + p.solution[index]);
      input += line + "\n";
      givens += static_cast<long>(p.givens.size());
      puzzles.push_back(p);
    }
    kv::test::WriteFile(dir / "puzzles.txt", input);
    int status = -1;
    const std::string out = kv::test::RunCommand(
        "qqwing --solve --count-solutions --stats --csv < '" + (dir / "puzzles.txt").string() + "'", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string row;
    std::getline(lines, row);  // header
    // Relies on the solver answering in input order, one row per puzzle.
    for (const auto& p : puzzles) {
      ASSERT_TRUE(std::getline(lines, row));
      std::vector<std::string> fields;
      std::istringstream split(row);
      for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
      ASSERT_GE(fields.size(), 12u) << row;
      std::string solution;
      for (uint8_t v : p.solution) solution += static_cast<char>('0' + v);
      EXPECT_EQ(fields[0], solution) << "level " << level;
      EXPECT_EQ(fields[1], "1") << "level " << level;
      const auto& allowed = expected[level];
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), fields[11]), allowed.end())
          << "level " << level << " rated " << fields[11];
    }
    const double mean = double(givens) / double(puzzles.size());
    EXPECT_LT(mean, previousMean) << "level " << level;
    previousMean = mean;
  }
}

TEST(SudokuEngine, ExportsKeepTheirContract) {
  kv::DynamicLibrary engine;
  ASSERT_TRUE(engine.Open(kv::test::BinDir() / "sudoku_engine.so")) << engine.Error();
  auto getSizeRange = engine.Function<void (*)(uint8_t*, uint8_t*)>("GetSizeRange");
  auto generate = engine.Function<uint8_t (*)(uint8_t**, int, int32_t**, int*, uint8_t)>("Generate");
  ASSERT_TRUE(getSizeRange && generate);
  uint8_t minBox = 0, maxBox = 0;
  getSizeRange(&minBox, &maxBox);
  EXPECT_EQ(minBox, 3);
  EXPECT_EQ(maxBox, 4);

  for (int cellCount : {81, 256}) {
    uint8_t* solution = nullptr;
    int32_t* indexes = nullptr;
    int count = 0;
    ASSERT_NE(generate(&solution, cellCount, &indexes, &count, 1), 0);
    sudoku_engine::Puzzle p;
    // Copied first, because the caller owns both blocks and releases them with free.
    p.solution.assign(solution, solution + cellCount);
    p.givens.assign(indexes, indexes + count);
    std::free(solution);
    std::free(indexes);
    std::vector<uint8_t> solved;
    EXPECT_EQ(ExactCoverSudoku(cellCount == 81 ? 3 : 4, GivenCells(p)).Count(2, &solved), 1);
    EXPECT_EQ(solved, p.solution);
  }
  // Non-null pointers and a count of 5 show that a refused call clears its outputs; 80 cells make
  // no supported grid.
  uint8_t* solution = reinterpret_cast<uint8_t*>(1);
  int32_t* indexes = reinterpret_cast<int32_t*>(1);
  int count = 5;
  EXPECT_EQ(generate(&solution, 80, &indexes, &count, 0), 0);
  EXPECT_EQ(solution, nullptr);
  EXPECT_EQ(indexes, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
