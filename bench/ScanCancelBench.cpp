// Two hundred scans of SANE's test scanner, each cancelled at a random moment (from before
// the helper has started to after the page has arrived), each followed by setlocale and
// then one scan that must give its page: every round ends, and no lock of the C library is
// left held by a cancelled scan. Prints the time one round takes.
//   build-*/bench/bench_ScanCancelBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <random>
#include <string>

#include "platform/Scanner.h"
#include "tests/shell/support/SaneTestConfig.h"
#include "tests/support/TestPaths.h"

namespace {

void BM_TwoHundredCancelledScans(benchmark::State& state) {
  kv::test::SaneTestConfig sane;
  sane.Configure("test\n", "mode Color\nresolution 150.0\n");
  kv::scan::SetHelperProgram(kv::test::BinDir() / "kolvane-scan");
  const kv::scan::ScanRequest request{"test:0", {}, false};
  constexpr int kRounds = 200;
  std::mt19937 random(7);
  int cancelled = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const kv::scan::ScanResult result = kv::test::ScanCancelledAfter(request, int(random() % 120));
      if (result == kv::scan::ScanResult::kCancelled) {
        ++cancelled;
      } else if (result != kv::scan::ScanResult::kDone) {
        state.SkipWithError(("round " + std::to_string(round) + ": " + kv::scan::ScanResultText(result)).c_str());
        return;
      }
      if (!std::setlocale(LC_ALL, "")) {
        state.SkipWithError("setlocale failed after a cancelled scan");
        return;
      }
    }
    int pages = 0;
    if (kv::scan::Scan(request, [&pages](kv::scan::RgbImage&&) { ++pages; }) != kv::scan::ScanResult::kDone ||
        pages != 1) {
      state.SkipWithError("the scan after the cancelled ones gave no page");
      return;
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  state.counters["cancelled_rounds"] = cancelled;
  state.counters["ms_per_round"] = ms / (double(state.iterations()) * kRounds);
}
BENCHMARK(BM_TwoHundredCancelledScans)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
