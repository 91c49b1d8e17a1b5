#pragma once
// Sudoku puzzles of the tests, made without the engine.
#include <cstdint>
#include <memory>
#include <vector>

#include "puzzles/Sudoku.h"

namespace kv::test {

// A valid 9 × 9 (box 3) or 16 × 16 (box 4) solution; every other cell given.
inline std::unique_ptr<tSUDOKU> PatternRecord(int box, int level = 1) {
  const int side = box * box;
  auto record = std::make_unique<tSUDOKU>();
  record->size = uint8_t(side);
  record->level = level;
  record->cellCount = side * side;
  record->givens = std::vector<uint8_t>(size_t(side * side), 0);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const uint8_t value = uint8_t((r * box + r / box + c) % side + 1);
      record->solution.push_back(value);
      if ((r + c) % 2 == 0) (*record->givens)[size_t(r * side + c)] = value;
    }
  return record;
}

// A list holding the record as its current one.
inline std::unique_ptr<CSudokuObject> ListOf(std::unique_ptr<tSUDOKU> record) {
  auto list = std::make_unique<CSudokuObject>();
  list->GetList().push_back(std::move(record));
  list->SetCurrentIndex(0);
  return list;
}

}  // namespace kv::test
