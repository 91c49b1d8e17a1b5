// Start of the two programs that ship beside Kolvane, the poster program Tessaly and the
// horoscope program Rorevuve, each beside a bare window of the toolkit with one label
// (bench-bare-window, started the same way: the toolkit's own floor on this machine) and
// `xmessage`, on the same virtual X server: the time from starting the process to its
// first window mapped on the screen, as the X server reports it (a MapNotify of a child of
// the root window). The runs take turns (ours, the bare window, xmessage, ours, ...) so
// that a busier moment of the machine falls on all three; each start is a fresh user. The
// whole run keeps to two cores (the first two this program may use; the X server too).
// Counters: the medians of the three, ours / the bare window (the goal: at most 1.3) and
// ours / xmessage.
//
//   build/bench/bench_CompanionStartBench     (the programs from build/bin)
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"

// After the toolkit's headers: Xlib defines macros (Status, Bool, ...) that they use as names.
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace {

// Thirty starts of each: the median of ten moved by a tenth from run to run on a shared machine.
constexpr int kRounds = 30;
constexpr double kGoalRatio = 1.3;

fs::path BenchFolder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}
fs::path BinFolder() { return BenchFolder().parent_path() / "bin"; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Watches the root window of a display for top-level windows being mapped.
class MapWatch {
 public:
  explicit MapWatch(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);
  }
  ~MapWatch() {
    if (display_) XCloseDisplay(display_);
  }
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;
  bool Open() const { return display_ != nullptr; }

  // Drops what earlier runs left in the queue.
  void Forget() {
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  // Milliseconds from `since` to the first mapping of a top-level window that is not an
  // override-redirect one (tooltips, menus); negative after `timeoutMs` or when `pid` ended.
  double WaitForMap(std::chrono::steady_clock::time_point since, pid_t pid, int timeoutMs) {
    const int fd = ConnectionNumber(display_);
    while (ElapsedMs(since) < timeoutMs) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_) &&
            !event.xmap.override_redirect) {
          return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
        }
      }
      if (WaitExit(pid, 0)) return -1;
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 100);
    }
    return -1;
  }

 private:
  Display* display_;
};

// Starts `argv` without copying this process's memory map first (posix_spawn, not fork): a
// fork of the benchmark, which links every library of the project, would add its own cost
// to both sides of the pair. -1 when it cannot be started.
pid_t SpawnLight(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Times `program` (a file of the build's program folder) against the bare window and
// xmessage.
void RunPaired(benchmark::State& state, const std::string& program) {
  const fs::path bin = BinFolder();
  const fs::path bare = BenchFolder() / "bench-bare-window";
  if (!fs::exists(bin / program) || !fs::exists(bare)) {
    state.SkipWithError("the program or bench-bare-window is not built");
    return;
  }
  char pattern[] = "/tmp/kv-companionstart-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = made;
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  MapWatch watch(x.Display());
  if (x.Display().empty() || !watch.Open()) {
    state.SkipWithError("no X server could be started");
    return;
  }
  const std::vector<std::vector<std::string>> programs{
      {(bin / program).string()}, {bare.string()}, {"/usr/bin/xmessage", "-center", "Kolvane"}};
  const char* names[] = {"the program", "the bare window", "xmessage"};

  std::vector<std::vector<double>> ms(programs.size());
  int run = 0;
  // One run: a fresh user, the process started, its first window awaited, the process ended.
  const auto timeOne = [&](const std::vector<std::string>& argv) {
    auto env = FreshUser(dir / ("home" + std::to_string(run++)));
    ShowOnDisplay(env, x.Display());
    const auto environment = Environment(env);
    watch.Forget();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnLight(argv, environment, dir / "out.txt");
    if (pid < 0) return -1.0;
    const double took = watch.WaitForMap(start, pid, 60000);
    Kill(pid);
    return took;
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds && !state.error_occurred(); ++round) {
      for (size_t i = 0; i < programs.size(); ++i) {
        const double took = timeOne(programs[i]);
        if (took < 0) {
          state.SkipWithError((std::string(names[i]) + " showed no window").c_str());
          break;
        }
        ms[i].push_back(took);
      }
    }
    state.SetIterationTime(ms[0].empty() ? 0 : Median(ms[0]) / 1000.0);
  }
  if (!state.error_occurred()) {
    const double ours = Median(ms[0]), floor = Median(ms[1]), xmessage = Median(ms[2]);
    state.counters["ours_ms"] = ours;
    state.counters["bare_qt_ms"] = floor;
    state.counters["xmessage_ms"] = xmessage;
    state.counters["ratio_bare_qt"] = ours / floor;
    state.counters["ratio_xmessage"] = ours / xmessage;
    state.counters["goal_ratio_bare_qt"] = kGoalRatio;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void BM_TessalyFirstWindow(benchmark::State& state) { RunPaired(state, "tessaly"); }
BENCHMARK(BM_TessalyFirstWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RorevuveFirstWindow(benchmark::State& state) { RunPaired(state, "rorevuve"); }
BENCHMARK(BM_RorevuveFirstWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Two cores for everything started from here on (threads and processes keep the cores
  // they were started with).
  cpu_set_t cores, two;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 2) {
    CPU_ZERO(&two);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
      if (CPU_ISSET(cpu, &cores)) CPU_SET(cpu, &two), ++kept;
    sched_setaffinity(0, sizeof two, &two);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
