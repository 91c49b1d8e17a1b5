// The photo editor's effects through the effect host on a 24-megapixel photo (made here),
// paired with Pillow (bench/pillow_effects.py, through python3 with python3-pil) and
// libvips (`vips gaussblur`, `vips sharpen`, `vips linear --uchar`) doing the same to the
// same picture: each round times ours, then Pillow, then vips, so that the machine's load
// falls on all of them alike; three rounds. ImageMagick is timed once per effect in the
// google-benchmark part. And the photo view's paint of that photo at zoom 40 and 175.
//
// Our effects and Pillow's are timed in their processes (loading the file is not
// counted; Pillow keeps to one core). vips is a whole process that reads the picture from
// a file and writes the result to one, so its plain copy of the file ("vips copy") is timed
// as well and printed beside its figures. Pin the run to the cores to compare on, e.g.
// `taskset -c 2 build/bench/bench_PhotoEffectBench` for one core against one core: the
// outside programs are started from this process and inherit its cores (our effects use as
// many threads as there are usable cores, and so does vips).
//
// Strengths: "Weichzeichnen" 50 averages 7 x 7 pixels (Pillow's BoxBlur(3); vips's
// Gaussian of sigma 2); "Schärfen" 50 adds twice the difference to the 3 x 3 average
// (unsharp masking, amount 2); "Helligkeit" 20 adds 51 to every channel; "Kontrast" 20
// stretches by 1.2 about the middle; "Graustufen" and "Sepia" at 100.
//
// Build optimised with the benchmarks and run from the build tree:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build --target bench_PhotoEffectBench retusche
//   taskset -c 0,1 build/bench/bench_PhotoEffectBench
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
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
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;

struct Job {
  const char* label;   // the program's effect
  const char* effect;  // its name at the effect host and in pillow_effects.py
  int strength;
  const char* vips;     // the vips operation and its arguments after the two files, or null
  const char* magick;   // the ImageMagick option
};
constexpr Job kJobs[] = {
    {"Weichzeichnen", "Weichzeichnen", 50, "gaussblur %s %s 2", "-gaussian-blur 0x2"},
    {"Schärfen", "Schärfen", 50, "sharpen %s %s", "-unsharp 0x1+2+0"},
    {"Helligkeit", "Helligkeit", 20, "linear %s %s 1 51 --uchar", "-brightness-contrast 20x0"},
    {"Kontrast", "Kontrast", 20, "linear %s %s 1.2 -25.6 --uchar", "-brightness-contrast 0x20"},
    {"Graustufen", "Graustufen", 100, nullptr, "-colorspace Gray"},
    {"Sepia", "Sepia", 100, nullptr, "-sepia-tone 80%"},
};
constexpr int kCopy = int(std::size(kJobs));  // the index of the plain file copy

const CPictureInfo& Photo() {
  static const std::unique_ptr<CPictureInfo> photo = kv::bench::MakePhoto(3, kWidth, kHeight);
  return *photo;
}

const CEffMgr& Effects() {
  static const std::unique_ptr<CEffMgr> manager = [] {
    auto m = std::make_unique<CEffMgr>();
    m->LoadPlugins(kv::test::BinDir());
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

// The milliseconds of one application of the job's effect by our plug-in; negative when
// it gave no picture. The result is let go as the editor lets a preview go.
double OursOnce(const Job& job) {
  auto effect = Effects().FindEffect(job.effect);
  if (!effect) return -1;
  int strength = job.strength;
  effect->SetParamValue(0, strength);
  const auto started = std::chrono::steady_clock::now();
  auto out = Effects().ApplyEffect(&Photo(), *effect);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return out ? ms : -1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Ours(benchmark::State& state) {
  const Job& job = kJobs[state.range(0)];
  if (!Effects().FindEffect(job.effect)) {
    state.SkipWithError("retusche.epl not found beside the program (build the target retusche)");
    return;
  }
  for (auto _ : state)
    if (OursOnce(job) < 0) state.SkipWithError("the effect gave no picture");
  state.SetLabel(job.label);
}

// One outside program's command per job, timed as a whole process.
void Outside(benchmark::State& state, const char* who, const std::string& command) {
  for (auto _ : state) {
    const double ms = RunCommand(command);
    if (ms < 0) {
      state.SkipWithError((std::string(who) + " failed: " + command).c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
  }
}

// The vips command of a job (the file copy for kCopy); empty without vips or an
// equivalent operation.
std::string VipsCommand(int index) {
  const Files& f = PhotoFiles();
  if (f.vipsFile.empty() || (index != kCopy && !kJobs[index].vips)) return {};
  const std::string args = index == kCopy ? "copy %s %s" : kJobs[index].vips;
  std::string command = "vips ";
  for (size_t i = 0, file = 0; i < args.size(); ++i) {
    if (args.compare(i, 2, "%s") == 0) {
      command += "'" + (file++ == 0 ? f.vipsFile : f.outVips) + "'";
      ++i;
    } else {
      command += args[i];
    }
  }
  return command;
}

// Pillow's median milliseconds per effect, by the effect's name; empty without Pillow.
std::map<std::string, double> PillowTimes(int repeat) {
  std::map<std::string, double> times;
  const std::string command = "/usr/bin/python3 '" + (kv::test::SourceDir() / "bench/pillow_effects.py").string() + "' '" + PhotoFiles().ppm +
                              "' " + std::to_string(repeat) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return times;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    std::vector<double> ms;
    for (double seconds; in >> seconds;) ms.push_back(seconds * 1000);
    if (!ms.empty()) times[name] = Median(ms);
  }
  ::pclose(pipe);
  return times;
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

// Paired rounds: ours (median of five), Pillow (median of five), vips (median of three),
// one after the other in each round; each round prints its own ratios.
void PairedRounds(int rounds) {
  constexpr int kRepeat = 5;
  std::printf("%d usable cores; ratio = ours / the faster of Pillow and vips (at most 1 is the goal)\n",
              kv::pic::UsableCores());
  for (int round = 1; round <= rounds; ++round) {
    std::vector<double> ours;
    for (const Job& job : kJobs) {
      std::vector<double> runs;
      for (int i = 0; i < kRepeat; ++i) runs.push_back(OursOnce(job));
      ours.push_back(Median(runs));
    }
    const auto pillow = PillowTimes(kRepeat);
    std::vector<double> vips;
    for (int i = 0; i <= kCopy; ++i) {
      const std::string command = VipsCommand(i);
      std::vector<double> runs;
      for (int k = 0; k < 3 && !command.empty(); ++k) runs.push_back(RunCommand(command));
      vips.push_back(command.empty() ? -1 : Median(runs));
    }
    std::printf("round %d (vips's own file copy: %.0f ms)\n", round, vips[kCopy]);
    for (int i = 0; i < kCopy; ++i) {
      const auto found = pillow.find(kJobs[i].effect);
      const double p = found == pillow.end() ? -1 : found->second;
      double best = p;
      if (vips[size_t(i)] > 0 && (best < 0 || vips[size_t(i)] < best)) best = vips[size_t(i)];
      std::printf("  %-14s ours %7.1f ms | Pillow %7.1f ms | vips %7.1f ms | ratio %.2f\n", kJobs[i].label,
                  ours[size_t(i)], p, vips[size_t(i)], best > 0 && ours[size_t(i)] > 0 ? ours[size_t(i)] / best : -1);
    }
  }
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

BENCHMARK(BM_Ours)->DenseRange(0, kCopy - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_Magick)->DenseRange(0, kCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ViewPaint)->Arg(40)->Arg(175)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Effects().FindEffect(kJobs[0].effect)) PairedRounds(3);
  std::error_code ignored;
  if (g_filesMade) fs::remove_all(fs::path(PhotoFiles().ppm).parent_path(), ignored);
  return 0;
}
