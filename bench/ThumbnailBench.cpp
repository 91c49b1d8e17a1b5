// Thumbnails of a folder of 50 camera-sized photos (4000 x 3000 JPEG files) through the
// raster plug-in's CreateThumbnailForFile, beside vipsthumbnail and ImageMagick's
// "convert -thumbnail" making thumbnails of the same size from the same files, measured
// in the same run:  build-*/bench/bench_ThumbnailBench
// The photos are made once into the temporary folder and kept for later runs.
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
#include "plugins/pixlane/Pixlane.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 50;
constexpr int kWidth = 4000, kHeight = 3000;
constexpr CSize kBox(160, 120);

// A photo-like picture: smooth light and colour changes with fine grain, so that the
// files compress like camera pictures (a few megabytes each).
std::unique_ptr<CPictureInfo> MakePhoto(int seed) {
  const size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
  const size_t size = 40 + stride * kHeight;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = uint32_t(stride * kHeight);
  std::memcpy(block.get(), &h, 40);
  uint32_t noise = 2463534242u + uint32_t(seed) * 7919u;
  auto grain = [&noise] {
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    return int(noise & 63) - 32;
  };
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = block.get() + 40 + size_t(y) * stride;
    for (int x = 0; x < kWidth; ++x) {
      const int fx = (x + seed * 97) % kWidth, fy = (y + seed * 61) % kHeight;
      const int light = fx * 160 / kWidth + fy * 80 / kHeight;
      const int texture = ((fx / 8) ^ (fy / 8)) & 0x3F;
      row[3 * x + 0] = uint8_t(std::clamp(light + grain(), 0, 255));
      row[3 * x + 1] = uint8_t(std::clamp(texture + light / 2 + grain(), 0, 255));
      row[3 * x + 2] = uint8_t(std::clamp(255 - light + grain(), 0, 255));
    }
  }
  auto picture = std::make_unique<CPictureInfo>();
  picture->SetBlock(std::move(block), int(size));
  return picture;
}

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = [] {
    const fs::path folder = fs::temp_directory_path() / "kv-bench-thumbnails-12mp-v2";
    std::vector<std::string> out;
    for (int i = 0; i < kPhotos; ++i) out.push_back((folder / ("photo" + std::to_string(i) + ".jpg")).string());
    if (fs::exists(folder / "complete")) return out;
    fs::create_directories(folder);
    const CExt* jpeg = kv::plugin::FindFormat(kv::pixlane::WritingFormats(), "jpg");
    for (int i = 0; i < kPhotos; ++i) {
      std::string bytes;
      kv::pixlane::EncodePicture(*MakePhoto(i), nullptr, *jpeg, 24, 40, bytes);
      kv::WriteFileAtomically(out[size_t(i)], bytes);
    }
    kv::WriteFileAtomically(folder / "complete", "");
    return out;
  }();
  return files;
}

fs::path OutputFolder() {
  const fs::path folder = fs::temp_directory_path() / "kv-bench-thumbnails-out";
  fs::create_directories(folder);
  return folder;
}

// Wall-clock milliseconds per photo over all iterations (the outside tools spend their
// time in child processes, which the benchmark's own clock does not see).
void ReportPerPhoto(benchmark::State& state, std::chrono::steady_clock::time_point started) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  state.counters["ms_per_photo"] = ms / (double(kPhotos) * double(state.iterations()));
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
  ReportPerPhoto(state, started);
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
  ReportPerPhoto(state, started);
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

BENCHMARK_MAIN();
