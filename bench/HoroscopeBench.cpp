// Chart computation: one full birth chart (planets, houses, aspects), the daily transits
// of a year as the period readings compute them, and the whole year reading with the
// shipped transit texts.
#include <benchmark/benchmark.h>

#include "horoscope/BirthChart.h"
#include "horoscope/ChartState.h"
#include "horoscope/TransitReading.h"
#include "platform/Paths.h"
#include "tests/support/TestPaths.h"

namespace {

// Supplies the birth place shared by three benchmarks. The first times the birth chart itself; the
// other two compute that chart once before their loops, since the transits and the year reading
// work from the filled state, and time only what builds on it.
ChartState BirthState() {
  ChartState state;
  state.birthLatitude = 52.22;
  state.birthLongitude = 9.44;
  return state;
}

void BM_BirthChart(benchmark::State& bench) {
  ChartState state = BirthState();
  const kv::BirthMoment moment{1970, 5, 15, 14.5};
  for (auto _ : bench) {
    benchmark::DoNotOptimize(kv::ComputeBirthChart(state, moment));
    benchmark::DoNotOptimize(state.aspectCount);
  }
}
BENCHMARK(BM_BirthChart);

void BM_YearOfDailyTransits(benchmark::State& bench) {
  ChartState state = BirthState();
  kv::ComputeBirthChart(state, kv::BirthMoment{1970, 5, 15, 14.5});
  // February has 28 days, which fits 2025; the table adds up to the 365 days reported as items per
  // pass.
  static constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  TransitAspectList list;
  for (auto _ : bench) {
    int aspects = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= kDaysInMonth[month - 1]; ++day) {
        kv::ComputeDayTransits(state, 2025, month, day, list);
        // Summing the counts gives the loop a result that depends on every day, which is then kept
        // from being optimised away.
        aspects += list.Count();
      }
    }
    benchmark::DoNotOptimize(aspects);
  }
  bench.SetItemsProcessed(bench.iterations() * 365);
}
BENCHMARK(BM_YearOfDailyTransits);

}  // namespace
void BM_YearReading(benchmark::State& bench) {
  // Set before the loop, so that the readings find the shipped texts in the source tree.
  kv::SetProgramFolder(kv::test::SourceDir() / "data/Rorevuve");
  ChartState state = BirthState();
  kv::ComputeBirthChart(state, kv::BirthMoment{1970, 5, 15, 14.5});
  size_t lines = 0;
  for (auto _ : bench) {
    kv::ReadingDocument document;
    kv::WritePeriodOpening(kv::ReadingPeriod::kYear, document);
    kv::WritePeriodReading(state, kv::ReadingPeriod::kYear, {2026, 3, 1}, document);
    // Each pass writes a new document, so this is the length of one reading and not a sum over the
    // passes.
    lines = document.Lines().size();
  }
  bench.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_YearReading)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
