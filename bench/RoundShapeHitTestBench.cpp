// Hit tests of ellipses and rounded rectangles: a click on the outline's edge and a
// rubber band over one corner, plain and turned, from a few millimetres up to 2,000,000
// units across (the largest frame files may hold). They answer from the flattened
// outline, whose points follow the curve's segments, not the area; the target is well
// under a millisecond at the largest size.
#include <benchmark/benchmark.h>

#include "pageobjects/DrawRect.h"

namespace {

void SizeArgs(benchmark::internal::Benchmark* b) {
  for (int kind : {int(CDrawRect::Ellipse), int(CDrawRect::RoundRectangle)})
    for (int size : {100, 65000, 2000000})
      for (int angle : {0, 300}) b->Args({kind, size, angle});
}

// The frame last: it builds the shape's mask once, outside the measured loop (beyond a
// few thousand units none is built).
void Setup(CDrawRect& shape, const benchmark::State& state) {
  const int size = int(state.range(1));
  shape.SetKind(int(state.range(0)));
  shape.SetRoundness(CPoint(size / 4, size / 4));
  shape.SetAngle(int(state.range(2)));
  shape.SetRect(CRect(-size / 2, -size / 2, size / 2, size / 2));
}

void BM_RoundShapeClick(benchmark::State& state) {
  CDrawRect shape;
  Setup(shape, state);
  const int half = int(state.range(1)) / 2;
  for (auto _ : state) benchmark::DoNotOptimize(shape.HitTestPoint(CPoint(half - half / 50, 0)));
}
BENCHMARK(BM_RoundShapeClick)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

void BM_RoundShapeRubberBand(benchmark::State& state) {
  CDrawRect shape;
  Setup(shape, state);
  const int half = int(state.range(1)) / 2;
  const CRect band(half - half / 4, half - half / 4, half, half);
  for (auto _ : state) benchmark::DoNotOptimize(shape.Intersects(band));
}
BENCHMARK(BM_RoundShapeRubberBand)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
