// Feeds random bytes to the archive readers of sudoku lists and crossword generators (the
// first byte chooses). Damaged data must end in kv::ArchiveError, never a crash or a huge
// allocation, and a record that reads completely must store and read back alike.
#include <cstdint>
#include <string>

#include "platform/Archive.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/Sudoku.h"

namespace {

template <typename Record>
void PuzzleArchiveRoundTrip(Record& record) {
  std::string stored;
  {
    CArchive out(&stored);
    record.Serialize(out);
  }
  Record again;
  CArchive in(stored);
  again.Serialize(in);
  std::string restored;
  CArchive out(&restored);
  again.Serialize(out);
  if (restored != stored) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CArchive in(data + 1, size - 1);
  try {
    if (data[0] & 1) {
      CSudokuObject list;
      list.Serialize(in);
      PuzzleArchiveRoundTrip(list);
    } else {
      CCrosswordsObject generator;
      generator.Serialize(in);
      PuzzleArchiveRoundTrip(generator);
    }
  } catch (const kv::ArchiveError&) {
  }
  return 0;
}
