// The photo editor's effects "Weichzeichnen", "Schärfen" and "Helligkeit" through the
// effect host on a 24-megapixel photo (made here), beside libvips (`vips gaussblur`,
// `vips sharpen`, `vips linear --uchar`) and ImageMagick (`-gaussian-blur`, `-unsharp`,
// `-brightness-contrast`) doing the same to the same picture in the same run; and the
// photo view's paint of that photo at zoom 40 and 175.
//
// Our effects are timed in the process (no file is read or written); the two programs
// are whole processes that read the picture from a file and write the result to one, so
// their plain copy of the file ("vips copy", "convert in out") is timed as well and the
// last lines print it beside their figures. Pin the run to the cores to compare on, e.g.
// `taskset -c 0,1 build/bench/bench_PhotoEffectBench`: the two programs are started
// from this process and inherit its cores (our effects use as many threads as there are
// usable cores, and so do theirs).
//
// Strengths: "Weichzeichnen" 50 averages 7 x 7 pixels (the spread of a Gaussian of
// sigma 2, the other programs' radius); "Schärfen" 50 adds twice the difference to the
// 3 x 3 average (unsharp masking, amount 2); "Helligkeit" 20 adds 51 to every channel.
//
// Build optimised with the benchmarks and run from the build tree:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build --target bench_PhotoEffectBench retusche
//   taskset -c 0,1 build/bench/bench_PhotoEffectBench
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/CameraPhotos.h"
#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "platform/gfx/DeviceContext.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;

struct Job {
  const char* label;   // the program's effect
  const char* effect;  // its name at the effect host
  int strength;
  const char* vips;     // the vips operation and its arguments after the two files
  const char* magick;   // the ImageMagick option
};
constexpr Job kJobs[] = {
    {"Weichzeichnen", "Weichzeichnen", 50, "gaussblur %s %s 2", "-gaussian-blur 0x2"},
    {"Schärfen", "Schärfen", 50, "sharpen %s %s", "-unsharp 0x1+2+0"},
    {"Helligkeit", "Helligkeit", 20, "linear %s %s 1 51 --uchar", "-brightness-contrast 20x0"},
};
constexpr int kCopy = int(std::size(kJobs));  // the index of the plain file copy

// Milliseconds per run: ours, vips and ImageMagick by job (the copy last).
std::map<int, double>& Times(const char* who) {
  static std::map<std::string, std::map<int, double>> times;
  return times[who];
}

const CPictureInfo& Photo() {
  static const std::unique_ptr<CPictureInfo> photo = kv::bench::MakePhoto(3, kWidth, kHeight);
  return *photo;
}

const CEffMgr& Effects() {
  static const std::unique_ptr<CEffMgr> manager = [] {
    auto m = std::make_unique<CEffMgr>();
    m->LoadPlugins(KV_BIN_DIR);
    return m;
  }();
  return *manager;
}

// The photo as a binary PPM, which both programs read; vips gets its own format too.
struct Files {
  std::string ppm, vipsFile, outPpm, outVips;
};
bool g_filesMade = false;
const Files& PhotoFiles() {
  static const Files files = [] {
    g_filesMade = true;
    const fs::path folder = fs::temp_directory_path() / ("kv-bench-effects-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Files f{(folder / "photo.ppm").string(), (folder / "photo.v").string(), (folder / "out.ppm").string(),
            (folder / "out.v").string()};
    const auto layout = kv::pic::LayoutOf(Photo());
    std::ofstream out(f.ppm, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    std::vector<char> row(size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* bgr = kv::pic::TopRow(Photo().GetBits(), *layout, y);
      for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < 3; ++k) row[size_t(x) * 3 + size_t(k)] = char(bgr[x * 3 + 2 - k]);
      out.write(row.data(), std::streamsize(row.size()));
    }
    out.close();
    const std::string convert = "vips copy '" + f.ppm + "' '" + f.vipsFile + "' >/dev/null 2>&1";
    if (std::system(convert.c_str()) != 0) f.vipsFile.clear();
    return f;
  }();
  return files;
}

// The wall milliseconds of one shell command; negative when it failed.
double RunCommand(const std::string& command) {
  const auto started = std::chrono::steady_clock::now();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return status == 0 ? ms : -1;
}

void BM_Ours(benchmark::State& state) {
  const Job& job = kJobs[state.range(0)];
  auto effect = Effects().FindEffect(job.effect);
  if (!effect) {
    state.SkipWithError("retusche.epl not found beside the program (build the target retusche)");
    return;
  }
  int strength = job.strength;
  effect->SetParamValue(0, strength);
  const CPictureInfo& photo = Photo();
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto out = Effects().ApplyEffect(&photo, *effect);
    if (!out) state.SkipWithError("the effect gave no picture");
    benchmark::DoNotOptimize(out);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (state.iterations() > 0) Times("ours")[int(state.range(0))] = ms / double(state.iterations());
  state.SetLabel(job.label);
}

// One outside program's command per job, timed as a whole process.
void Outside(benchmark::State& state, const char* who, const std::string& command) {
  double total = 0;
  for (auto _ : state) {
    const double ms = RunCommand(command);
    if (ms < 0) {
      state.SkipWithError((std::string(who) + " failed: " + command).c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    total += ms;
  }
  if (state.iterations() > 0) Times(who)[int(state.range(0))] = total / double(state.iterations());
}

void BM_Vips(benchmark::State& state) {
  const Files& f = PhotoFiles();
  if (f.vipsFile.empty()) {
    state.SkipWithError("vips is needed (libvips-tools)");
    return;
  }
  const int index = int(state.range(0));
  std::string args = index == kCopy ? "copy %s %s" : kJobs[index].vips;
  std::string command = "vips ";
  for (size_t i = 0, file = 0; i < args.size(); ++i) {
    if (args.compare(i, 2, "%s") == 0) {
      command += "'" + (file++ == 0 ? f.vipsFile : f.outVips) + "'";
      ++i;
    } else {
      command += args[i];
    }
  }
  Outside(state, "vips", command);
}

std::string Convert() {
  return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

void BM_Magick(benchmark::State& state) {
  const Files& f = PhotoFiles();
  const int index = int(state.range(0));
  const std::string option = index == kCopy ? "" : std::string(kJobs[index].magick) + " ";
  Outside(state, "magick", Convert() + " '" + f.ppm + "' " + option + "'" + f.outPpm + "'");
}

// The photo view's paint of a 1600 x 1000 window over the photo's middle.
class PaintedView : public CPictureView {
 public:
  using CPictureView::OnDraw;
};

void BM_ViewPaint(benchmark::State& state) {
  static std::unique_ptr<CPictureProject> project =
      std::make_unique<CPictureProject>(Photo().Clone(), Photo().Clone());
  kv::photo::PhotoEditHost host;
  host.project = [] { return project.get(); };
  kv::photo::SetPhotoEditHost(std::move(host));
  PaintedView view;
  const int zoom = int(state.range(0));
  view.SetZoom(zoom);
  constexpr int kClientWidth = 1600, kClientHeight = 1000;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, kClientWidth, kClientHeight);
  CBitmap* old = dc.SelectObject(&bitmap);
  const CPoint middle = view.PictureToView(CPoint(kWidth / 2, kHeight / 2));
  dc.SetViewportOrg(kClientWidth / 2 - middle.x, kClientHeight / 2 - middle.y);
  for (auto _ : state) view.OnDraw(&dc);
  benchmark::DoNotOptimize(dc.GetPixel(kClientWidth / 2, kClientHeight / 2));
  dc.SelectObject(old);
  kv::photo::SetPhotoEditHost({});
}

}  // namespace

BENCHMARK(BM_Ours)->DenseRange(0, kCopy - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Vips)->DenseRange(0, kCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Magick)->DenseRange(0, kCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ViewPaint)->Arg(40)->Arg(175)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("%d usable cores\n", kv::pic::UsableCores());
  auto figure = [](const char* who, int index) {
    const auto& times = Times(who);
    const auto found = times.find(index);
    return found == times.end() ? -1.0 : found->second;
  };
  for (int i = 0; i < kCopy; ++i) {
    const double ours = figure("ours", i), vips = figure("vips", i), magick = figure("magick", i);
    if (ours <= 0) continue;
    std::printf("%-14s ours %6.0f ms", kJobs[i].label, ours);
    if (vips > 0)
      std::printf(" | vips %6.0f ms (its file copy %.0f ms): %.1f times as fast", vips, figure("vips", kCopy),
                  vips / ours);
    if (magick > 0)
      std::printf(" | ImageMagick %6.0f ms (its file copy %.0f ms): %.1f times as fast", magick,
                  figure("magick", kCopy), magick / ours);
    std::printf("\n");
  }
  std::error_code ignored;
  if (g_filesMade) fs::remove_all(fs::path(PhotoFiles().ppm).parent_path(), ignored);
  return 0;
}
