// Tables: a 30 × 30 table with borders, texts and tiled cell pictures drawn at 100 % into a
// 1920 × 1080 bitmap and printed on a 600-dpi page; fitting the fonts of a 20 × 20 table
// from −400, with empty cells and with 400 different texts (goal: under 20 ms); parking a 200 × 20 table in the memory manager and loading it back.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "tables/DrawTable.h"

namespace {

// Builds a packed 24-bit bitmap, header first and pixel rows straight after it, with black and
// white squares of 4 pixels.
std::unique_ptr<CPictureInfo> Checkers(int side) {
  // Bitmap rows must fill whole groups of 4 bytes: a side of 5 needs 15 bytes and gets 16, while a
  // side of 16 needs 48 and stays at 48. The block is zeroed on allocation, so padding bytes are
  // 0.
  const int stride = (side * 3 + 3) & ~3;
  const int size = int(sizeof(BITMAPINFOHEADER)) + stride * side;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(size)]());
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = header.biHeight = side;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = uint32_t(stride * side);
  std::memcpy(block.get(), &header, sizeof header);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      std::memset(block.get() + sizeof header + size_t(y) * size_t(stride) + size_t(x) * 3, ((x / 4 + y / 4) % 2) * 255, 3);
  auto picture = std::make_unique<CPictureInfo>();
  // The picture takes over the block; `size` counts header and rows together, 40 + 48 × 16 = 808
  // bytes for a side of 16.
  picture->SetBlock(std::move(block), size);
  return picture;
}

// 30 × 30 cells of 60 × 34 units over 1800 × 1020 with borders, texts and tiled pictures.
std::unique_ptr<CDrawTable> BusyTable() {
  auto table = std::make_unique<CDrawTable>(CRect(60, 30, 1860, 1050), 30, 30);
  table->ScaleCellsToRect(table->GetRect());
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 30; ++c) {
      CTableCellContent* cell = table->GetContent()->GetCell(r, c);
      cell->SetText("Zelle " + std::to_string(r * 30 + c));
      CTableBackground* background = cell->GetBackground();
      background->SetType(1);
      background->SetHTile(true);
      background->SetVTile(true);
      // Each cell gets a picture object of its own, so the table holds 900 separate blocks.
      background->SetPicture(Checkers(16));
      CDrawTableCellInfo* format = table->GetObjectInfo()->GetCellInfo(r, c);
      // By the LOGFONT convention a negative height asks for the character height, without the
      // internal leading.
      format->GetLogFont()->lfHeight = -20;
      // Style 0 is a solid pen; here it is 2 wide and black, set on all four sides of the cell.
      for (int side = 1; side <= 4; ++side) format->SetBorder(side, LOGPEN{0, {2, 0}, 0});
    }
  return table;
}

void BM_DrawTable30x30(benchmark::State& bench) {
  auto table = BusyTable();
  CDC dc;
  dc.AttachTarget(std::make_unique<kv::MemoryTarget>(96, 96));
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 1920, 1080);
  dc.SelectObject(&bitmap);
  for (auto _ : bench) {
    table->DrawContent(&dc, false, table->GetRect(), CRect(0, 0, 1920, 1080), false);
    // Inside the loop, so that drawing still pending is counted in the run that issued it.
    dc.Flush();
  }
}
BENCHMARK(BM_DrawTable30x30)->Unit(benchmark::kMillisecond);

void BM_PrintTable30x30At600(benchmark::State& bench) {
  auto table = BusyTable();
  CDC dc;
  dc.AttachTarget(std::make_unique<kv::MemoryTarget>(600, 600));
  CBitmap bitmap;
  // The table's rectangle turned from tenths of a millimetre into 600-dpi pixels: left 60 is 6 mm,
  // 6 / 25.4 × 600 = 141.7, so 142; right 1860 gives 4394. The bitmap below is a little larger, so
  // the whole target fits.
  const CRect target(142, 71, 4394, 2480);
  bitmap.CreateCompatibleBitmap(&dc, 4500, 2600);
  dc.SelectObject(&bitmap);
  for (auto _ : bench) {
    table->PrintContent(&dc, &target, 0, 0, 1, 1, CRect(), 0);
    dc.Flush();
  }
}
BENCHMARK(BM_PrintTable30x30At600)->Unit(benchmark::kMillisecond);

void BM_FitFonts20x20From400(benchmark::State& bench) {
  for (auto _ : bench) {
    // The table is rebuilt outside the timing, so every fit starts from −400 and not from the
    // sizes an earlier run found. The table's destruction at the end of the body falls into the
    // timed part.
    bench.PauseTiming();
    // On average a cell is 100 × 67 units, so a font height of 400 is far too large at the start.
    CDrawTable table(CRect(0, 0, 2000, 1340), 20, 20);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 20; ++c) table.GetObjectInfo()->GetCellInfo(r, c)->GetLogFont()->lfHeight = -400;
    bench.ResumeTiming();
    table.FitFontsToCells();
  }
}
BENCHMARK(BM_FitFonts20x20From400)->Unit(benchmark::kMillisecond);

// Every cell with a text of its own: one to four words of different lengths.
void BM_FitFonts20x20DistinctTexts(benchmark::State& bench) {
  static const char* const kWords[] = {"Januar", "Geburtstag", "am", "Nachmittag", "Kaffee", "und", "Kuchen", "Gäste"};
  for (auto _ : bench) {
    bench.PauseTiming();
    CDrawTable table(CRect(0, 0, 2000, 1340), 20, 20);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 20; ++c) {
        const int n = r * 20 + c;
        std::string text = std::to_string(n + 1);
        // The leading number makes every text unique. The step of 3 through 8 words repeats none
        // within a cell: n = 7 takes the words 1, 4, 7 and 2, giving "8 Geburtstag Kaffee Gäste
        // am".
        for (int w = 0; w <= n % 4; ++w) text += std::string(" ") + kWords[(n / 4 + w * 3) % 8];
        table.GetContent()->GetCell(r, c)->SetText(text);
        table.GetObjectInfo()->GetCellInfo(r, c)->GetLogFont()->lfHeight = -400;
      }
    bench.ResumeTiming();
    table.FitFontsToCells();
  }
  bench.SetLabel("goal: under 20 ms");
}
BENCHMARK(BM_FitFonts20x20DistinctTexts)->Unit(benchmark::kMillisecond);

void BM_ParkTable200x20(benchmark::State& bench) {
  // Declared before the table, so it is destroyed after it. The save and load calls name no pool,
  // yet their blocks are freed through this one.
  CMemMgr pool;
  if (!pool.Init()) {
    bench.SkipWithError("no scratch pool");
    return;
  }
  CDrawTable table(CRect(0, 0, 2000, 2000), 200, 20);
  for (auto _ : bench) {
    uint32_t contentBlock = 0, layoutBlock = 0;
    // Content and layout go into separate blocks, so the offset goes back to 0 before each call.
    uint64_t offset = 0;
    table.GetContent()->SaveToPool(contentBlock, offset);
    offset = 0;
    table.GetObjectInfo()->SaveToPool(layoutBlock, offset);
    offset = 0;
    table.GetContent()->LoadFromPool(contentBlock, offset);
    offset = 0;
    table.GetObjectInfo()->LoadFromPool(layoutBlock, offset);
    // Freed only after both loads have read them; without this, every run would leave two more
    // blocks in the pool.
    pool.Free(contentBlock);
    pool.Free(layoutBlock);
  }
}
BENCHMARK(BM_ParkTable200x20)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
