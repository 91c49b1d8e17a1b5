// Run-length rows of BMP files expanded into plain rows: runs and literal runs cut off at the
// row's end, moves, rows past the picture, and both depths.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/BmpFile.h"

namespace {

struct RunLengthCase {
  const char* name;
  int bitCount;
  std::vector<uint8_t> data;
  bool complete;
  // The rows from the bottom one up, four bytes each (a picture four pixels wide at 8 bits,
  // eight at 4 bits, three rows high), zero where nothing was written.
  std::vector<uint8_t> rows;
};

TEST(BmpRunLengths, ExpandIntoTheRowsWithinThePicture) {
  const RunLengthCase cases[] = {
      {"a run past the row's end is cut off there",
       8,
       {6, 7, 0, 0, 2, 9, 0, 1},
       true,
       {7, 7, 7, 7, 9, 9, 0, 0, 0, 0, 0, 0}},
      {"a literal run past the row's end is cut off there and padded",
       8,
       {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 6, 0, 1},
       true,
       {1, 2, 3, 4, 6, 0, 0, 0, 0, 0, 0, 0}},
      {"a move goes right and up",
       8,
       {0, 2, 2, 1, 1, 8, 0, 2, 3, 1, 2, 5, 0, 1},
       true,
       {0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0}},
      {"runs after the last row write nothing",
       8,
       {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 4, 4, 0, 1},
       true,
       {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
      {"rows without the final escape",
       8,
       {4, 1, 0, 0, 4, 2, 0, 0, 0, 3, 9, 8, 7},
       true,
       {1, 1, 1, 1, 2, 2, 2, 2, 9, 8, 7, 0}},
      {"a literal run longer than the data",
       8,
       {0, 6, 1, 2},
       false,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"4 bits: runs take the two halves in turn, cut off at the row's end",
       4,
       {3, 0xAB, 0, 0, 10, 0xCD, 0, 0, 0, 3, 0x12, 0x30, 0, 1},
       true,
       {0xAB, 0xA0, 0, 0, 0xCD, 0xCD, 0xCD, 0xCD, 0x12, 0x30, 0, 0}},
  };
  for (const RunLengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    kv::BmpFileHeaders headers;
    headers.width = c.bitCount == 8 ? 4 : 8;
    headers.height = 3;
    headers.bitCount = c.bitCount;
    headers.compression = c.bitCount == 8 ? BI_RLE8 : BI_RLE4;
    std::vector<uint8_t> rows(12, 0);
    EXPECT_EQ(kv::ExpandBmpRunLengths(headers, c.data.data(), c.data.size(), rows.data(), 4), c.complete);
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace
