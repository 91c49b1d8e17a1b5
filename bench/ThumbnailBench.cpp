// Thumbnails of a folder of 50 camera-sized photos (4000 x 3000 JPEG files) through the
// raster plug-in's CreateThumbnailForFile, beside vipsthumbnail and ImageMagick's
// "convert -thumbnail" making thumbnails of the same size from the same files, measured
// in the same run:  build-*/bench/bench_ThumbnailBench
// The photos are made once into the temporary folder and kept for later runs. Ours and
// vipsthumbnail run on one core, on two cores and on every core (this process pinned with
// its affinity, vipsthumbnail with taskset); the closing lines print our time per photo
// as a share of vipsthumbnail's on as many cores (the aims: at most 0.8 on one core, 0.5
// on two, 0.35 on all) and the page faults per photo of each. Ours run as in the programs:
// with their heap settings, on a worker thread of their own as the folder view's.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/AtomicFile.h"
#include "platform/GlobalMemory.h"
#include "tests/support/TestPaths.h"
#include "bench/CameraPhotos.h"

namespace {

namespace fs = std::filesystem;

const bool kHeapKept = (kv::KeepFreedHeapForReuse(), true);

constexpr int kPhotos = 50;
constexpr CSize kBox(160, 120);

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = kv::bench::CameraPhotos("kv-bench-thumbnails-12mp-v2", kPhotos);
  return files;
}

fs::path OutputFolder() {
  const fs::path folder = fs::temp_directory_path() / "kv-bench-thumbnails-out";
  fs::create_directories(folder);
  return folder;
}

// Per core count (0: every core): ours and vipsthumbnail's milliseconds, processor
// milliseconds and page faults per photo, for the closing comparison.
struct Figures {
  double oursMs = 0, vipsMs = 0, oursCpuMs = 0, vipsCpuMs = 0, oursFaults = 0, vipsFaults = 0;
};
std::map<int, Figures> figures;

// Wall-clock milliseconds per photo over all iterations (the outside tools spend their
// time in child processes, which the benchmark's own clock does not see).
double ReportPerPhoto(benchmark::State& state, std::chrono::steady_clock::time_point started) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const double perPhoto = ms / (double(kPhotos) * double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
  state.counters["ms_per_photo"] = perPhoto;
  return perPhoto;
}

double PhotosDone(benchmark::State& state) {
  return double(kPhotos) * double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Page faults and processor time (user and system, in milliseconds) so far of this
// process's threads or of its children.
struct Usage {
  long faults = 0;
  double cpuMs = 0;
};
Usage UsageOf(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return {usage.ru_minflt + usage.ru_majflt, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Page faults and processor milliseconds per photo since `before`.
void ReportUsage(benchmark::State& state, int who, const Usage& before, double& faults, double& cpuMs) {
  const Usage now = UsageOf(who);
  faults = double(now.faults - before.faults) / PhotosDone(state);
  cpuMs = (now.cpuMs - before.cpuMs) / PhotosDone(state);
  state.counters["faults_per_photo"] = faults;
  state.counters["cpu_ms_per_photo"] = cpuMs;
}

// The first `cores` cores this process may run on (all of them for 0), as a set and as a
// taskset list.
cpu_set_t CoresOf(int cores, std::string& list) {
  cpu_set_t all, chosen;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&chosen);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && (cores == 0 || taken < cores); ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &chosen);
    list += (taken++ ? "," : "") + std::to_string(cpu);
  }
  return chosen;
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void BM_PixlaneCreateThumbnailForFile(benchmark::State& state) {
  const auto& photos = Photos();
  static CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  if (!host.FindOpenPlugin("jpg")) {
    state.SkipWithError("pixlane.phl not found");
    return;
  }
  std::string list;
  const int cores = int(state.range(0));
  const cpu_set_t chosen = CoresOf(cores, list);
  cpu_set_t own;
  sched_getaffinity(0, sizeof own, &own);
  sched_setaffinity(0, sizeof chosen, &chosen);  // the worker and the plug-in's threads start from this one
  const Usage before = UsageOf(RUSAGE_SELF);
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bool failed = false;
    std::thread worker([&] {
      for (const std::string& photo : photos) {
        auto thumb = host.CreateThumbnail(photo, kBox, RGB(255, 255, 255), 1, 1);
        failed = failed || !thumb;
        benchmark::DoNotOptimize(thumb);
      }
    });
    worker.join();
    if (failed) state.SkipWithError("thumbnail failed");
  }
  figures[cores].oursMs = ReportPerPhoto(state, started);
  ReportUsage(state, RUSAGE_SELF, before, figures[cores].oursFaults, figures[cores].oursCpuMs);
  sched_setaffinity(0, sizeof own, &own);
}
BENCHMARK(BM_PixlaneCreateThumbnailForFile)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// One vipsthumbnail run over the whole folder, as it is meant to be used, on as many cores.
void BM_Vipsthumbnail(benchmark::State& state) {
  std::string list;
  const int cores = int(state.range(0));
  CoresOf(cores, list);
  std::string command = "taskset -c " + list + " vipsthumbnail --size " + std::to_string(kBox.cx) + "x" +
                        std::to_string(kBox.cy) + " -o '" + (OutputFolder() / "vips-%s.jpg").string() + "'";
  for (const std::string& photo : Photos()) command += " '" + photo + "'";
  const Usage before = UsageOf(RUSAGE_CHILDREN);
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!Shell(command)) state.SkipWithError("vipsthumbnail (libvips-tools) or taskset failed or is missing");
  figures[cores].vipsMs = ReportPerPhoto(state, started);
  ReportUsage(state, RUSAGE_CHILDREN, before, figures[cores].vipsFaults, figures[cores].vipsCpuMs);
}
BENCHMARK(BM_Vipsthumbnail)->ArgName("cores")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ImageMagick, one "convert -thumbnail" per photo.
void BM_ConvertThumbnail(benchmark::State& state) {
  const std::string size = std::to_string(kBox.cx) + "x" + std::to_string(kBox.cy);
  const std::string out = (OutputFolder() / "magick.jpg").string();
  Photos();
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const std::string& photo : Photos())
      if (!Shell("convert '" + photo + "' -thumbnail " + size + " '" + out + "'"))
        state.SkipWithError("convert (ImageMagick) failed or is missing");
  ReportPerPhoto(state, started);
}
BENCHMARK(BM_ConvertThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [cores, f] : figures) {
    if (f.oursMs <= 0 || f.vipsMs <= 0) continue;
    const std::string on = cores == 0 ? "every core" : std::to_string(cores) + (cores == 1 ? " core" : " cores");
    const double aim = cores == 1 ? 0.8 : cores == 2 ? 0.5 : 0.35;
    std::printf("Thumbnails on %s: %.1f ms per photo, vipsthumbnail %.1f ms: %.2f of its time (aim %.2f); "
                "processor time per photo %.1f ms, vipsthumbnail %.1f ms; page faults per photo %.0f, "
                "vipsthumbnail %.0f\n",
                on.c_str(), f.oursMs, f.vipsMs, f.oursMs / f.vipsMs, aim, f.oursCpuMs, f.vipsCpuMs, f.oursFaults,
                f.vipsFaults);
  }
  return 0;
}
