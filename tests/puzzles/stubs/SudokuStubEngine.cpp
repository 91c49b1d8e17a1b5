// Engines with the exports of the real one but fixed answers, for the binding's tests.
// KV_STUB_MODE 1: box sizes 2 to 5, a valid grid with the given indexes in descending
// order; 2: a grid with two equal numbers in a row; 3: a given index outside the grid;
// 4: a valid grid without given cells; 5: failure, with blocks left behind.
#include <cstdint>
#include <cstdlib>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_calls = 0;
int g_lastCellCount = 0;
}  // namespace

STUB_EXPORT int StubGenerateCalls() { return g_calls; }
STUB_EXPORT int StubLastCellCount() { return g_lastCellCount; }

STUB_EXPORT void GetSizeRange(uint8_t* minBox, uint8_t* maxBox) {
  *minBox = KV_STUB_MODE == 1 ? 2 : 3;
  *maxBox = KV_STUB_MODE == 1 ? 5 : 4;
}

STUB_EXPORT uint8_t Generate(uint8_t** solution, int cellCount, int32_t** givenIndexes, int* givenCount,
                             uint8_t /*level*/) {
  ++g_calls;
  g_lastCellCount = cellCount;
  const int side = cellCount == 81 ? 9 : 16;
  const int box = side == 9 ? 3 : 4;
  auto* cells = static_cast<uint8_t*>(std::malloc(cellCount));
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) cells[r * side + c] = static_cast<uint8_t>((r * box + r / box + c) % side + 1);
  }
  if (KV_STUB_MODE == 2) cells[1] = cells[0];
  const int count = KV_STUB_MODE == 4 ? 0 : cellCount / 3;
  auto* indexes = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (count + 1)));
  for (int k = 0; k < count; ++k) indexes[k] = cellCount - 1 - 3 * k;  // descending
  if (KV_STUB_MODE == 3) indexes[0] = cellCount;
  *solution = cells;
  *givenIndexes = indexes;
  *givenCount = count;
  return KV_STUB_MODE == 5 ? 0 : 1;
}
