/*
 * Loads the sudoku engine from a library and has it generate puzzles. The constructor only fixes
 * the path and registers the manager as the shared instance; LoadEngine must succeed before
 * GetSizeRange and Generate can do anything. Generate takes a record whose cell count is set,
 * checks everything the engine returns, and fills the record only at the end.
 */
#include "puzzles/SudokuManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Paths.h"
#include "puzzles/Sudoku.h"

namespace {

CSudokuManager* g_sudokuManager = nullptr;

// The whole square root of n, or 0 when n is no square.
int WholeSquareRoot(int n) {
  // Gives 3 for 9 and 0 for 10; zero and negative numbers never enter the loop and also give 0.
  for (int r = 1; r * r <= n; ++r) {
    if (r * r == n) return r;
  }
  return 0;
}

// Every row, column and box of the side × side grid holds each of 1 to side once.
bool IsCompleteSudokuGrid(const uint8_t* cells, int side, int box) {
  for (int unit = 0; unit < side; ++unit) {
    uint32_t inRow = 0, inColumn = 0, inBox = 0;
    for (int k = 0; k < side; ++k) {
      // Unit and k number the boxes and their cells row by row. With box 3, unit 4 and k 5 this is
      // row 3 + 1 = 4 and column 3 + 2 = 5, in the middle box.
      const int boxRow = (unit / box) * box + k / box;
      const int boxColumn = (unit % box) * box + k % box;
      const int values[3] = {cells[unit * side + k], cells[k * side + unit], cells[boxRow * side + boxColumn]};
      uint32_t* seen[3] = {&inRow, &inColumn, &inBox};
      for (int j = 0; j < 3; ++j) {
        // Must come before the shift, which a 0 would make negative.
        if (values[j] < 1 || values[j] > side) return false;
        *seen[j] |= 1u << (values[j] - 1);
      }
    }
    // For side 9 this is 511, nine set bits. Nine cells can set all nine only if no number
    // repeats.
    const uint32_t all = (1u << side) - 1u;
    if (inRow != all || inColumn != all || inBox != all) return false;
  }
  return true;
}

// The engine's blocks are released with free, so it has to allocate them from the same C runtime
// heap.
struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

CSudokuManager::CSudokuManager(const std::filesystem::path& folder)
    : m_enginePath((folder.empty() ? kv::ProgramFolder() : folder) / kEngineFile) {
  g_sudokuManager = this;
}

CSudokuManager::~CSudokuManager() {
  UnloadEngine();
  // A manager created later has taken over the instance and must stay registered.
  if (g_sudokuManager == this) g_sudokuManager = nullptr;
}

CSudokuManager* CSudokuManager::GetInstance() { return g_sudokuManager; }

bool CSudokuManager::LoadEngine() {
  UnloadEngine();
  // By its full path only: a library of that name elsewhere on the search path is never
  // taken instead.
  if (!m_module.Open(m_enginePath)) return false;
  m_pfnGetSizeRange = m_module.Function<PFN_SUDOKU_GETSIZERANGE>("GetSizeRange");
  if (m_pfnGetSizeRange) m_pfnGenerate = m_module.Function<PFN_SUDOKU_GENERATE>("Generate");
  if (!m_pfnGetSizeRange || !m_pfnGenerate) {
    UnloadEngine();
    return false;
  }
  return true;
}

bool CSudokuManager::UnloadEngine() {
  // The pointers lead into the library, so they are cleared before it is closed.
  m_pfnGetSizeRange = nullptr;
  m_pfnGenerate = nullptr;
  m_module.Close();
  return true;
}

bool CSudokuManager::GetSizeRange(uint8_t* minBox, uint8_t* maxBox) {
  if (!m_pfnGetSizeRange) return false;
  m_pfnGetSizeRange(minBox, maxBox);
  return true;
}

bool CSudokuManager::Generate(tSUDOKU* record, int level) {
  if (!record || record->cellCount <= 0) return false;
  const int cellCount = record->cellCount;
  const int side = WholeSquareRoot(cellCount);
  const int box = WholeSquareRoot(side);
  // 81 cells give side 9 and box 3, 256 give 16 and 4. 16 cells would give box 2 and are refused.
  if (side == 0 || box < 3 || box > 4) return false;
  if (!m_pfnGenerate) return false;

  uint8_t* solutionBlock = nullptr;
  int32_t* indexBlock = nullptr;
  int givenCount = 0;
  const uint8_t ok =
      m_pfnGenerate(&solutionBlock, cellCount, &indexBlock, &givenCount, static_cast<uint8_t>(level & 0xFF));
  // Owned at once, so that every return below frees the blocks, also when the engine reports
  // failure.
  const std::unique_ptr<uint8_t, FreeBlock> solution(solutionBlock);
  const std::unique_ptr<int32_t, FreeBlock> indexes(indexBlock);
  if (!ok || !solution) return false;
  // What the engine hands back is checked before it becomes a puzzle.
  if (!IsCompleteSudokuGrid(solution.get(), side, box)) return false;
  // A null index block is accepted only with a count of 0.
  if (givenCount < 0 || givenCount > cellCount || (givenCount > 0 && !indexes)) return false;
  std::vector<uint8_t> givens(cellCount, 0);
  for (int k = 0; k < givenCount; ++k) {
    const int32_t index = indexes.get()[k];
    if (index < 0 || index >= cellCount) return false;
    givens[index] = solution.get()[index];
  }

  // Reached only after all checks, so a failed call leaves the record unchanged.
  record->solution.assign(solution.get(), solution.get() + cellCount);
  record->givens.reset();
  if (givenCount > 0) record->givens = std::move(givens);
  record->level = level;
  return true;
}
