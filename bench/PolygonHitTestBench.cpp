// Hit tests of polygons and turned frames: a click (a point) and a rubber band (a
// rectangle) against a four-point polygon, a turned square and a 64-point star, from a
// few millimetres up to 200 m across (the largest coordinates files may hold). Beside
// them the region-based test that the hit tests used before, which builds a region at
// full document resolution on every click: its cost grows with the area, to seconds at
// 16800 units and most of a minute at 65000 (the largest region allowed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "editor/PolyPoints.h"
#include "foundation/PolygonHitTest.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "platform/gfx/GdiDefs.h"
#include "platform/gfx/Region.h"

namespace {

std::vector<POINT> FourPoints(int size) {
  return {{0, 0}, {size, size / 7}, {size - size / 5, size}, {size / 9, size - size / 3}};
}

std::vector<POINT> Star(int size) {
  std::vector<POINT> points;
  for (int i = 0; i < 64; ++i) {
    const double a = i * 3.14159265358979 / 32, r = (i % 2 ? 0.2 : 0.5) * size;
    points.push_back(POINT{int(size / 2 + r * std::cos(a)), int(size / 2 + r * std::sin(a))});
  }
  return points;
}

void PointsArgs(benchmark::internal::Benchmark* b) {
  for (int size : {100, 8400, 16800, 65000, 2000000}) b->Arg(size);
}

void BM_PointsClick(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<POINT> points = FourPoints(size);
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::PolygonContainsPoint(points.data(), 4, WINDING, POINT{size / 2, size / 2}));
}
BENCHMARK(BM_PointsClick)->Apply(PointsArgs);

void BM_PointsRubberBand(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<POINT> points = FourPoints(size);
  // A band over one corner that meets the polygon only on its outer column.
  const RECT band{size - size / 5 - 1, size - 5, size + 100, size + 100};
  for (auto _ : state) benchmark::DoNotOptimize(kv::PolygonIntersectsRect(points.data(), 4, WINDING, band));
}
BENCHMARK(BM_PointsRubberBand)->Apply(PointsArgs);

void BM_PointsStarRubberBand(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<POINT> points = Star(size);
  const RECT band{size / 2 - 2, size / 2 - 2, size / 2 + 2, size / 2 + 2};
  for (auto _ : state) benchmark::DoNotOptimize(kv::PolygonIntersectsRect(points.data(), 64, ALTERNATE, band));
}
BENCHMARK(BM_PointsStarRubberBand)->Apply(PointsArgs);

// The page objects themselves: a polygon object's rubber band and a turned rectangle's click.
void BM_PolygonObjectRubberBand(benchmark::State& state) {
  const int size = int(state.range(0));
  CDrawPoly poly;
  for (const POINT& p : FourPoints(size)) poly.AddPoint(CPoint(p.x, p.y), nullptr);
  const CRect band(size / 3, size / 3, size / 3 + 50, size / 3 + 50);
  for (auto _ : state) benchmark::DoNotOptimize(poly.Intersects(band));
}
BENCHMARK(BM_PolygonObjectRubberBand)->Apply(PointsArgs);

void BM_TurnedSquareClick(benchmark::State& state) {
  const int size = int(state.range(0));
  CDrawRect square(CRect(0, 0, size, size));
  square.SetAngle(450);
  for (auto _ : state) benchmark::DoNotOptimize(square.HitTestPoint(CPoint(size / 2, size / 2)));
}
BENCHMARK(BM_TurnedSquareClick)->Arg(100)->Arg(8400)->Arg(65000)->Arg(1000000);

// The region-based test as before.
void BM_RegionClick(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<POINT> points = FourPoints(size);
  for (auto _ : state) {
    CRgn region;
    region.CreatePolygonRgn(points.data(), 4, WINDING);
    benchmark::DoNotOptimize(region.PtInRegion(size / 2, size / 2));
  }
}
BENCHMARK(BM_RegionClick)->Arg(100)->Arg(1000)->Arg(8400)->Arg(16800)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
