// Start-up of Kolvane on a virtual X server, the programs' library loading and the memory
// of the empty program:
//  - BM_AppStartToMainWindow: ten starts with "-log", each timed by the program itself from
//    process start to the main window shown (the log line "Start-up: main window shown
//    after N ms"). Start-up pauses 2000 ms for the splash on purpose (the log line "splash
//    pause of N ms used M ms of processor time"); the goal is a median of at most 500 ms
//    beyond that pause. The pause itself should cost almost no processor time: the goal
//    is below 5 % of the pause.
//  - BM_EmptyProgramMemory/<width>/<height>: the resident memory (VmRSS) of the program
//    once its main window has handled a first key and nothing waits in its event loop (the
//    log's "Window idle"), and its peak (VmHWM), on screens of 1280 x 1024, 1600 x 1000 and
//    1920 x 1080 (the window fills the screen, and what it draws grows with it); the goal
//    is at most 70 MB on 1600 x 1000.
//  - BM_LibraryLoading/<program>: the dynamic loader's own figures of Kolvane, Tessaly and
//    Rorevuve (LD_DEBUG=statistics: loading the libraries and relocating them, before
//    main) and the number of libraries loaded at start, the medians of ten starts.
//
//   build/bench/bench_AppStart            (the programs from build/bin)
#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace {

constexpr double kSplashPauseMs = 2000;
constexpr const char* kMainTitle = "^Kolvane Lunavel 2008$";

fs::path BuildFolder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A private program folder and a virtual X server for the runs of one benchmark, and a
// fresh user for each start (as a new user meets the program: what an earlier start left
// in the home, caches among it, must not answer for this one); everything goes when the
// object does.
class ProgramRuns {
 public:
  explicit ProgramRuns(benchmark::State& state, int width = 1280, int height = 1024) {
    const fs::path bin = BuildFolder() / "bin";
    char pattern[] = "/tmp/kv-appstart-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made || !fs::exists(bin / "kolvane")) {
      state.SkipWithError("the program is not built or no temporary folder");
      return;
    }
    dir_ = made;
    if (!MakeProgramFolder(bin, dir_ / "bin")) {
      state.SkipWithError("no program folder");
      return;
    }
    display_ = std::make_unique<VirtualDisplay>(width, height, dir_ / "xvfb.txt");
    if (display_->Display().empty()) {
      state.SkipWithError("no X server could be started");
      return;
    }
    ready_ = true;
  }
  ~ProgramRuns() {
    display_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  ProgramRuns(const ProgramRuns&) = delete;
  ProgramRuns& operator=(const ProgramRuns&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Display() const { return display_->Display(); }
  fs::path Log() const { return dir_ / "bin" / "Kolvane Lunavel 2008.log"; }

  // Starts Kolvane with "-log" as a user of its own; the previous run's log must not
  // answer for this one.
  pid_t Start() {
    std::error_code removed;
    fs::remove(Log(), removed);
    auto env = FreshUser(dir_ / ("home" + std::to_string(starts_++)));
    ShowOnDisplay(env, display_->Display());
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    return Spawn({(dir_ / "bin" / "kolvane").string(), "-log"}, Environment(env), dir_ / "out.txt");
  }

 private:
  fs::path dir_;
  std::unique_ptr<VirtualDisplay> display_;
  int starts_ = 0;
  bool ready_ = false;
};

void BM_AppStartToMainWindow(benchmark::State& state) {
  ProgramRuns runs(state);
  if (!runs.Ready()) return;
  const std::regex shown(R"(main window shown after (\d+) ms)");
  const std::regex splash(R"(splash pause of (\d+) ms used (\d+) ms)");

  std::vector<double> totals, beyond;
  double splashMs = 0, splashCpuMs = 0;
  for (auto _ : state) {
    const pid_t pid = runs.Start();
    const bool ok = WaitForText(runs.Log(), "main window shown after", 120000, [pid] { return ::kill(pid, 0) == 0; });
    std::smatch m;
    const std::string text = ReadText(runs.Log());
    Kill(pid);
    if (!ok || !std::regex_search(text, m, shown)) {
      state.SkipWithError("the main window was not shown");
      break;
    }
    const double ms = std::stod(m[1]);
    double pauseMs = kSplashPauseMs;
    std::smatch p;
    if (std::regex_search(text, p, splash)) {
      pauseMs = std::stod(p[1]);
      splashMs += pauseMs;
      splashCpuMs += std::stod(p[2]);
    }
    state.SetIterationTime(ms / 1000.0);
    totals.push_back(ms);
    beyond.push_back(ms - pauseMs);
  }
  if (!totals.empty()) {
    state.counters["median_ms"] = Median(totals);
    state.counters["worst_ms"] = *std::max_element(totals.begin(), totals.end());
    state.counters["beyond_splash_ms"] = Median(beyond);
    state.counters["goal_beyond_splash_ms"] = 500;
    if (splashMs > 0) state.counters["splash_cpu_percent"] = 100.0 * splashCpuMs / splashMs;
    state.counters["goal_splash_cpu_percent"] = 5;
  }
}
BENCHMARK(BM_AppStartToMainWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// A figure of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), -1 when it is not there.
double StatusKb(pid_t pid, const std::string& field) {
  const std::string text = ReadText("/proc/" + std::to_string(pid) + "/status");
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(field + R"(:\s+(\d+) kB)"))) return -1;
  return std::stod(m[1]);
}

void BM_EmptyProgramMemory(benchmark::State& state) {
  ProgramRuns runs(state, int(state.range(0)), int(state.range(1)));
  if (!runs.Ready()) return;
  std::vector<double> rss, peak;
  for (auto _ : state) {
    const pid_t pid = runs.Start();
    ProcessReaper reaper{pid};
    const auto alive = [pid] { return ::kill(pid, 0) == 0; };
    if (WaitForWindowReport(runs.Log(), 0, "activated", kMainTitle, 120000, alive).empty()) {
      state.SkipWithError("the main window was not activated");
      break;
    }
    // A key let go in the main window: once it and everything start-up left in the event
    // loop are handled, the program reports "idle".
    const size_t mark = TextMark(runs.Log());
    OutputOf("DISPLAY=" + runs.Display() + " xdotool key shift 2>&1");
    if (WaitForWindowReport(runs.Log(), mark, "idle", "", 60000, alive).empty()) {
      state.SkipWithError("the main window did not become idle");
      break;
    }
    rss.push_back(StatusKb(pid, "VmRSS") / 1024.0);
    peak.push_back(StatusKb(pid, "VmHWM") / 1024.0);
  }
  state.counters["rss_mb"] = Median(rss);
  state.counters["peak_mb"] = Median(peak);
  state.counters["goal_rss_mb"] = 70;
}
BENCHMARK(BM_EmptyProgramMemory)
    ->Args({1280, 1024})
    ->Args({1600, 1000})
    ->Args({1920, 1080})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Time-stamp counter ticks per millisecond, measured against the steady clock.
double TicksPerMs() {
  const auto start = std::chrono::steady_clock::now();
  const unsigned long long first = __rdtsc();
  ::usleep(200000);
  const unsigned long long last = __rdtsc();
  return double(last - first) /
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The libraries a program loads at start (the loader's list of them, as ldd prints it).
int LoadedLibraries(const fs::path& program) {
  const std::string list = OutputOf("LD_TRACE_LOADED_OBJECTS=1 '" + program.string() + "' 2>/dev/null");
  return int(std::count(list.begin(), list.end(), '\n'));
}

void BM_LibraryLoading(benchmark::State& state, const char* program) {
  const fs::path bin = BuildFolder() / "bin";
  char pattern[] = "/tmp/kv-libload-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made || !fs::exists(bin / program)) {
    state.SkipWithError("the program is not built or no temporary folder");
    return;
  }
  const fs::path dir = made;
  // The program goes no further than its first window, offscreen; the loader's figures are
  // written before main.
  auto env = FreshUser(dir / "home");
  env["QT_QPA_PLATFORM"] = "offscreen";
  env["LD_DEBUG"] = "statistics";
  env["LD_DEBUG_OUTPUT"] = (dir / "ld").string();
  const auto environment = Environment(env);
  const std::regex total(R"(total startup time in dynamic loader: (\d+) cycles)");
  const std::regex relocation(R"(time needed for relocation: (\d+) cycles)");
  const std::regex loading(R"(time needed to load objects: (\d+) cycles)");
  const std::regex relocations(R"(number of relocations: (\d+))");
  const double ticksPerMs = TicksPerMs();
  std::vector<double> totalMs, relocationMs, loadingMs, symbolRelocations;
  for (auto _ : state) {
    const pid_t pid = Spawn({(bin / program).string()}, environment, dir / "out.txt");
    const fs::path figures = dir / ("ld." + std::to_string(pid));
    const bool ok = WaitForText(figures, "time needed to load objects", 60000, [pid] { return ::kill(pid, 0) == 0; });
    Kill(pid);
    const std::string text = ReadText(figures);
    std::smatch t, r, l, n;
    if (!ok || !std::regex_search(text, t, total) || !std::regex_search(text, r, relocation) ||
        !std::regex_search(text, l, loading) || !std::regex_search(text, n, relocations)) {
      state.SkipWithError("the loader wrote no figures");
      break;
    }
    totalMs.push_back(std::stod(t[1]) / ticksPerMs);
    relocationMs.push_back(std::stod(r[1]) / ticksPerMs);
    loadingMs.push_back(std::stod(l[1]) / ticksPerMs);
    symbolRelocations.push_back(std::stod(n[1]));
    state.SetIterationTime(totalMs.back() / 1000.0);
  }
  state.counters["loader_ms"] = Median(totalMs);
  state.counters["relocation_ms"] = Median(relocationMs);
  state.counters["load_objects_ms"] = Median(loadingMs);
  state.counters["symbol_relocations"] = Median(symbolRelocations);
  state.counters["libraries"] = LoadedLibraries(bin / program);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK_CAPTURE(BM_LibraryLoading, kolvane, "kolvane")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryLoading, tessaly, "tessaly")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryLoading, rorevuve, "rorevuve")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
