// Feeds random bytes to the archive readers of sudoku lists and crossword generators (the
// first byte chooses). Damaged data must end in kv::ArchiveError, never a crash or a huge
// allocation, and a record that reads completely must store and read back alike.
#include <cstdint>
#include <string>

#include "platform/Archive.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/Sudoku.h"
#include "tests/fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CArchive in(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      CSudokuObject list;
      list.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(list);
    } else {
      CCrosswordsObject generator;
      generator.Serialize(in);
      kv::fuzz::ArchiveRoundTrip(generator);
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}
