// The soft shadow of a page object's mask: rebuilt whenever the object's shape, size or
// shadow settings change. The work grows with the mask's area, not with the blur radius.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "editor/ShadowMask.h"
#include "foundation/PictureInfo.h"

namespace {

// An 8-bit mask of side x side with a filled ellipse and a hole in it: long interior runs
// and many short ones along the edges.
std::unique_ptr<CPictureInfo> MakeMask(int side) {
  const size_t stride = (size_t(side) + 3) & ~size_t(3);
  const size_t size = 40 + 1024 + stride * side;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
  BITMAPINFOHEADER h{40, side, side, 1, 8, BI_RGB, uint32_t(stride * side), 0, 0, 0, 0};
  std::memcpy(block.get(), &h, 40);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD q{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    std::memcpy(block.get() + 40 + 4 * i, &q, 4);
  }
  uint8_t* bits = block.get() + 40 + 1024;
  const double c = side / 2.0, r = side * 0.45, hole = side * 0.1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double d2 = (x - c) * (x - c) + (y - c) * (y - c);
      bits[size_t(y) * stride + x] = d2 < r * r && d2 > hole * hole ? 255 : 0;
    }
  auto picture = std::make_unique<CPictureInfo>();
  picture->SetBlock(std::move(block), int(size));
  return picture;
}

void Shadow(benchmark::State& state) {
  const int side = int(state.range(0)), radius = int(state.range(1));
  const auto mask = MakeMask(side);
  for (auto _ : state) {
    auto shadow = CreateShadowMask(*mask, radius);
    benchmark::DoNotOptimize(shadow.get());
  }
  const int64_t out = int64_t(side + 2 * radius - 2) * (side + 2 * radius - 2);
  state.SetItemsProcessed(state.iterations() * out);
  state.counters["out_px"] = double(out);
}

// The case the editor meets with a large picture object and a soft edge, and beside it the
// same mask at other radii and a quarter of the area: the time follows the area.
BENCHMARK(Shadow)->Args({2000, 20})->Args({2000, 5})->Args({2000, 50})->Args({1000, 20})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
