// Thumbnails of a folder of 50 camera-sized photos (4000 x 3000 JPEG files) through the
// raster plug-in's CreateThumbnailForFile, beside vipsthumbnail and ImageMagick's
// "convert -thumbnail" making thumbnails of the same size from the same files, measured
// in the same run:  build-*/bench/bench_ThumbnailBench
// The photos are made once into the temporary folder and kept for later runs. The last
// line prints our time per photo as a share of vipsthumbnail's (the aim: at most half).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/AtomicFile.h"
#include "bench/CameraPhotos.h"

namespace {

namespace fs = std::filesystem;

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

double pixlaneMs = 0, vipsMs = 0;  // per photo, for the closing comparison

// Wall-clock milliseconds per photo over all iterations (the outside tools spend their
// time in child processes, which the benchmark's own clock does not see).
double ReportPerPhoto(benchmark::State& state, std::chrono::steady_clock::time_point started) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const double perPhoto = ms / (double(kPhotos) * double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
  state.counters["ms_per_photo"] = perPhoto;
  return perPhoto;
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void BM_PixlaneCreateThumbnailForFile(benchmark::State& state) {
  const auto& photos = Photos();
  static CExtMgr host;
  host.LoadPlugins(fs::path(KV_PLUGIN_DIR).parent_path());
  if (!host.FindOpenPlugin("jpg")) {
    state.SkipWithError("pixlane.phl not found");
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const std::string& photo : photos) {
      auto thumb = host.CreateThumbnail(photo, kBox, RGB(255, 255, 255), 1, 1);
      if (!thumb) state.SkipWithError("thumbnail failed");
      benchmark::DoNotOptimize(thumb);
    }
  pixlaneMs = ReportPerPhoto(state, started);
}
BENCHMARK(BM_PixlaneCreateThumbnailForFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One vipsthumbnail run over the whole folder, as it is meant to be used.
void BM_Vipsthumbnail(benchmark::State& state) {
  std::string command = "vipsthumbnail --size " + std::to_string(kBox.cx) + "x" + std::to_string(kBox.cy) +
                        " -o '" + (OutputFolder() / "vips-%s.jpg").string() + "'";
  for (const std::string& photo : Photos()) command += " '" + photo + "'";
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!Shell(command)) state.SkipWithError("vipsthumbnail (libvips-tools) failed or is missing");
  vipsMs = ReportPerPhoto(state, started);
}
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
  if (pixlaneMs > 0 && vipsMs > 0)
    std::printf("Thumbnails: %.1f ms per photo, vipsthumbnail %.1f ms: %.2f of its time\n", pixlaneMs, vipsMs,
                pixlaneMs / vipsMs);
  return 0;
}
