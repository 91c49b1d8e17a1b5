/*
 * Tells whether a sudoku table has a frame or background; other objects answer no.
 */
#include "shell/app/ProgramSideServices.h"

#include "tables/DrawTable.h"

bool CProgramSideServices::SudokuHasFrameOrBackground(const CDrawObj& sudoku) {
  const auto* table = dynamic_cast<const CDrawTable*>(&sudoku);
  return table && (table->HasFrameItem() || table->HasBackground());
}
