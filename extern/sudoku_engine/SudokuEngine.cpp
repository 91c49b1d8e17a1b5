// The exports the program binds by name. The blocks handed out are malloc'ed; the caller
// frees them with free.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "SudokuCore.h"

#define SUDOKU_EXPORT extern "C" __attribute__((visibility("default")))

SUDOKU_EXPORT void GetSizeRange(uint8_t* minBox, uint8_t* maxBox) {
  if (minBox) *minBox = sudoku_engine::kMinBox;
  if (maxBox) *maxBox = sudoku_engine::kMaxBox;
}

// `solution` receives cellCount bytes, `givenIndexes` givenCount 32-bit cell indexes.
// Non-zero on success; on failure both pointers stay null.
SUDOKU_EXPORT uint8_t Generate(uint8_t** solution, int cellCount, int32_t** givenIndexes, int* givenCount,
                               uint8_t level) {
  if (!solution || !givenIndexes || !givenCount) return 0;
  *solution = nullptr;
  *givenIndexes = nullptr;
  *givenCount = 0;
  const int box = cellCount == 81 ? 3 : cellCount == 256 ? 4 : 0;
  if (box == 0) return 0;
  try {
    std::random_device device;
    const uint64_t seed = (uint64_t{device()} << 32) ^ device();
    sudoku_engine::Puzzle puzzle;
    if (!sudoku_engine::GeneratePuzzle(box, level, seed, puzzle)) return 0;
    auto* cells = static_cast<uint8_t*>(std::malloc(puzzle.solution.size()));
    auto* indexes = static_cast<int32_t*>(std::malloc(puzzle.givens.size() * sizeof(int32_t) + 1));
    if (!cells || !indexes) {
      std::free(cells);
      std::free(indexes);
      return 0;
    }
    std::memcpy(cells, puzzle.solution.data(), puzzle.solution.size());
    std::memcpy(indexes, puzzle.givens.data(), puzzle.givens.size() * sizeof(int32_t));
    *solution = cells;
    *givenIndexes = indexes;
    *givenCount = static_cast<int>(puzzle.givens.size());
    return 1;
  } catch (...) {
    return 0;
  }
}
