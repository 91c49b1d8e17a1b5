// Start-up time of Kolvane: ten starts on a virtual X server with "-log", each timed by
// the program itself from process start to the main window shown (the log line
// "Start-up: main window shown after N ms"). Start-up pauses 2000 ms for the splash on
// purpose; the goal is less than one second beyond that pause. The pause itself should
// cost almost no processor time (the log line "splash pause of N ms used M ms of
// processor time"): the goal is below 5 % of the pause.
//
//   build/bench/bench_AppStart            (the program from build/bin)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/shell/support/AppProcessSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace {

constexpr double kSplashPauseMs = 2000;

fs::path BuildFolder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

void BM_AppStartToMainWindow(benchmark::State& state) {
  const fs::path bin = BuildFolder() / "bin";
  char pattern[] = "/tmp/kv-appstart-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made || !fs::exists(bin / "kolvane")) {
    state.SkipWithError("the program is not built or no temporary folder");
    return;
  }
  const fs::path dir = made;
  if (!MakeProgramFolder(bin, dir / "bin")) {
    state.SkipWithError("no program folder");
    return;
  }
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  if (x.Display().empty()) {
    state.SkipWithError("no X server could be started");
    return;
  }
  auto env = FreshUser(dir / "home");
  env["DISPLAY"] = x.Display();
  env["QT_QPA_PLATFORM"] = "";
  env["WAYLAND_DISPLAY"] = "";
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  const fs::path log = dir / "bin" / "Kolvane Lunavel 2008.log";
  const std::regex shown(R"(main window shown after (\d+) ms)");
  const std::regex splash(R"(splash pause of (\d+) ms used (\d+) ms)");

  double totalMs = 0, worstMs = 0, splashMs = 0, splashCpuMs = 0;
  int runs = 0;
  for (auto _ : state) {
    // The previous run's log must not answer for this one.
    std::error_code removed;
    fs::remove(log, removed);
    const pid_t pid = Spawn({(dir / "bin" / "kolvane").string(), "-log"}, Environment(env), dir / "out.txt");
    const bool ok = WaitForText(log, "main window shown after", 120000, [pid] { return ::kill(pid, 0) == 0; });
    std::smatch m;
    const std::string text = ReadText(log);
    Kill(pid);
    if (!ok || !std::regex_search(text, m, shown)) {
      state.SkipWithError("the main window was not shown");
      break;
    }
    const double ms = std::stod(m[1]);
    std::smatch p;
    if (std::regex_search(text, p, splash)) {
      splashMs += std::stod(p[1]);
      splashCpuMs += std::stod(p[2]);
    }
    state.SetIterationTime(ms / 1000.0);
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
    ++runs;
  }
  if (runs > 0) {
    state.counters["mean_ms"] = totalMs / runs;
    state.counters["worst_ms"] = worstMs;
    state.counters["beyond_splash_ms"] = totalMs / runs - kSplashPauseMs;
    state.counters["goal_beyond_splash_ms"] = 1000;
    if (splashMs > 0) state.counters["splash_cpu_percent"] = 100.0 * splashCpuMs / splashMs;
    state.counters["goal_splash_cpu_percent"] = 5;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_AppStartToMainWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
