// Resampling a 6000 x 4000 24-bit picture down to 1500 x 1000 and up by 2, with our
// resampling library and, in the same run, with Pillow's LANCZOS filter on the same
// picture (bench/pillow_resize.py, through python3 with python3-pil); and turning a
// 24-megapixel picture by 45 degrees. Our times must be at most a quarter of Pillow's;
// the last lines print how many times faster than Pillow we are at each size.
//
// Build optimised with the benchmarks and run from the build tree:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build-rel --target bench_PictureBench Imagelib
//   build-rel/bench/bench_PictureBench
// Compare BM_Resample/... with BM_PillowLanczos/... of the same size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "foundation/PictureInfo.h"
#include "foundation/Resample.h"
#include "platform/Paths.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// Mean milliseconds per resampling at each target size, ours and Pillow's.
using Sizes = std::map<std::pair<int64_t, int64_t>, double>;
Sizes& OurTimes() {
  static Sizes times;
  return times;
}
Sizes& PillowTimes() {
  static Sizes times;
  return times;
}

// A photograph-like picture: smooth colour fields with fine detail on top.
const CPictureInfo& Photo() {
  static const std::unique_ptr<CPictureInfo> picture = [] {
    const size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    const size_t size = 40 + stride * kHeight;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
    BITMAPINFOHEADER h{40, kWidth, kHeight, 1, 24, BI_RGB, uint32_t(stride * kHeight), 0, 0, 0, 0};
    std::memcpy(block.get(), &h, 40);
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = block.get() + 40 + size_t(y) * stride;
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525 + 1013904223;
        const int noise = int(seed >> 28) - 8;
        row[3 * x] = uint8_t(std::clamp(int(128 + 100 * std::sin(x * 0.003)) + noise, 0, 255));
        row[3 * x + 1] = uint8_t(std::clamp(int(128 + 100 * std::cos(y * 0.004)) + noise, 0, 255));
        row[3 * x + 2] = uint8_t(std::clamp((x + y) / 40 % 256 + noise, 0, 255));
      }
    }
    auto p = std::make_unique<CPictureInfo>();
    p->SetBlock(std::move(block), int(size));
    return p;
  }();
  return *picture;
}

// The library lies in the program folder (build/bin), the benchmark in build/bench.
bool LoadLibrary() {
  static const bool loaded =
      kv::LoadResampleLibrary() || kv::LoadResampleLibrary(kv::ProgramFolder().parent_path() / "bin");
  return loaded;
}

void BM_Resample(benchmark::State& state) {
  if (!LoadLibrary()) {
    state.SkipWithError("libImagelib.so not found in the program folder");
    return;
  }
  const CPictureInfo& photo = Photo();
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto out = kv::ResamplePicture(photo, uint32_t(state.range(0)), uint32_t(state.range(1)));
    if (!out) state.SkipWithError("resampling failed");
    benchmark::DoNotOptimize(out);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (state.iterations() > 0) OurTimes()[{state.range(0), state.range(1)}] = ms / double(state.iterations());
}

std::string PythonWithPillow() {
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(candidate) + " -c 'import PIL' 2>/dev/null";
    if (std::system(probe.c_str()) == 0) return candidate;
  }
  return {};
}

const std::string& PhotoFile() {
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / "kv-bench-photo.bmp";
    auto copy = Photo().Clone();
    return copy->SaveBmpFile(file) ? file.string() : std::string();
  }();
  return path;
}

void BM_PillowLanczos(benchmark::State& state) {
  static const std::string python = PythonWithPillow();
  if (python.empty() || PhotoFile().empty()) {
    state.SkipWithError("python3 with Pillow (python3-pil) is needed");
    return;
  }
  const std::string command = python + " '" + (kv::test::SourceDir() / "bench/pillow_resize.py").string() + "' '" + PhotoFile() + "' " +
                              std::to_string(state.range(0)) + " " + std::to_string(state.range(1)) + " 1";
  double total = 0;
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    double seconds = 0;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) {
      if (pipe) ::pclose(pipe);
      state.SkipWithError("pillow_resize.py failed");
      return;
    }
    ::pclose(pipe);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  if (state.iterations() > 0) PillowTimes()[{state.range(0), state.range(1)}] = total * 1000 / double(state.iterations());
}

void BM_Rotate450(benchmark::State& state) {
  const CPictureInfo& photo = Photo();
  for (auto _ : state) {
    auto out = photo.Rotate(450, 0xFFFFFF);
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace

BENCHMARK(BM_Resample)->Args({1500, 1000})->Args({12000, 8000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PillowLanczos)
    ->Args({1500, 1000})
    ->Args({12000, 8000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_Rotate450)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [size, ours] : OurTimes()) {
    const auto pillow = PillowTimes().find(size);
    if (pillow == PillowTimes().end() || ours <= 0) continue;
    std::printf("Resampling to %lldx%lld: %.0f ms, Pillow %.0f ms: %.1f times as fast\n", (long long)size.first,
                (long long)size.second, ours, pillow->second, pillow->second / ours);
  }
  return 0;
}
