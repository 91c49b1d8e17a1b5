// Drawing a large packed bitmap scaled into a memory device context, the path every
// picture on the screen and in print previews takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gfx/DeviceContext.h"

namespace {

struct BigDib {
  std::vector<uint8_t> block;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
  const void* Bits() const { return block.data() + 40; }
};

// A 24-bit bottom-up bitmap with a pattern that is not constant in either direction.
BigDib MakeDib(int w, int h) {
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  BigDib dib;
  dib.block.resize(40 + stride * h);
  BITMAPINFOHEADER hdr{40, w, h, 1, 24, BI_RGB, uint32_t(stride * h), 0, 0, 0, 0};
  std::memcpy(dib.block.data(), &hdr, 40);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dib.block.data() + 40 + stride * y;
    for (int x = 0; x < w; ++x) {
      row[3 * x] = uint8_t(x * 7 + y);
      row[3 * x + 1] = uint8_t(x ^ y);
      row[3 * x + 2] = uint8_t(y * 3);
    }
  }
  return dib;
}

void StretchInto1080p(benchmark::State& state, int mode) {
  static const BigDib dib = MakeDib(6000, 4000);  // 24 MP
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 1920, 1080);
  dc.SelectObject(&bitmap);
  dc.SetStretchBltMode(mode);
  for (auto _ : state) {
    int rows = dc.StretchDIBits(0, 0, 1920, 1080, 0, 0, 6000, 4000, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}

void BM_StretchDIBits24MpHalftone(benchmark::State& state) { StretchInto1080p(state, HALFTONE); }
void BM_StretchDIBits24MpColorOnColor(benchmark::State& state) { StretchInto1080p(state, COLORONCOLOR); }

BENCHMARK(BM_StretchDIBits24MpHalftone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchDIBits24MpColorOnColor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
