// Feeds random bytes to the archive readers of sudoku lists, crossword generators and the
// sudoku page object (the first byte chooses; the crossword page object's archive is its
// generator's and two tables', which the table target covers). Damaged data must end in kv::ArchiveError, never a crash or a huge
// allocation, and a record that reads completely must store and read back alike.
#include <cstdint>
#include <string>

#include "platform/Archive.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "tests/fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CArchive in(data + 1, size - 1);
  try {
    switch (data[0] & 3) {
      case 1: {
        CSudokuObject list;
        list.Serialize(in);
        kv::fuzz::ArchiveRoundTrip(list);
        break;
      }
      case 0: {
        CCrosswordsObject generator;
        generator.Serialize(in);
        kv::fuzz::ArchiveRoundTrip(generator);
        break;
      }
      default: {
        CDrawSudoku sudoku;
        sudoku.Serialize(in);
        kv::fuzz::ArchiveRoundTrip(sudoku);
        break;
      }
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}
