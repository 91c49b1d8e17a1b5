// The photo editor's effects through the effect host on a 24-megapixel photo (made here),
// each beside Pillow (bench/pillow_effects.py, through python3 with python3-pil) and libvips
// (its C API, in this process) doing the same arithmetic to the same pixels:
//
//   effect (strength)     ours                          Pillow / libvips
//   Weichzeichnen (50)    mean of 7 x 7                 BoxBlur(3) / convsep 1 x 7 ones
//   Schärfen (50)         3 p - 2 mean of 3 x 3         Kernel 3 x 3 / conv, the same mask
//   Helligkeit (20)       p + 51                        point table / maplut of linear 1, 51
//   Kontrast (20)         128 + 1.2 (p - 128)           point table / maplut of linear 1.2, -25.6
//   Farbsättigung (20)    grey + 1.2 (p - grey)         3 x 3 colour matrix / recomb
//   Graustufen (100)      grey                          3 x 3 colour matrix / recomb
//   Sepia (100)           the sepia matrix              3 x 3 colour matrix / recomb
//
// Every side has the picture in memory before it is timed and writes its results into
// memory it reuses: ours into the picture blocks the program keeps as spares, Pillow into
// the blocks of its own block cache, libvips into one buffer made once. Each side runs
// every effect once untimed first and then five times (the median counts). A few hundred
// pixels of each anchor's result are compared with ours: an anchor whose result differs
// by more than rounding did something else and counts as failed, as does one that gives
// no result; a failure is printed as such and makes the program end with status 1.
//
// The paired rounds run twice, each in a process of its own started from this one: on one
// core (the first of the cores this program may use, libvips with one thread; Pillow works
// on one core anyway) and on all the cores this program may use. Each round times ours,
// then Pillow, then libvips, so that the machine's load falls on all of them alike; the
// ratio is ours / the faster anchor; the goal is at most 1 for the point operations
// (Helligkeit, Kontrast, Farbsättigung, Graustufen, Sepia) on one core and for every
// effect on all cores. Before the rounds, google-benchmark times our effects and the photo
// view's paint of that photo at zoom 40 and 175.
//
// Build optimised with the benchmarks and run from the build tree:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build --target bench_PhotoEffectBench retusche
//   build/bench/bench_PhotoEffectBench
#include <benchmark/benchmark.h>
#include <sched.h>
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

#ifdef KV_BENCH_LIBVIPS
#include <vips/vips.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kRepeat = 5;
constexpr int kSamples = 400;
// The most a channel of an anchor's result may differ from ours by rounding.
constexpr int kRounding = 3;

enum class Vips { kBoxBlur, kSharpen, kLinear, kMatrix };

struct Job {
  const char* effect;  // its name at the effect host and in pillow_effects.py
  int strength;
  bool point;        // a point operation: each pixel from itself alone
  Vips vips;         // how libvips does the same
  double a, b;       // linear: a p + b
  double matrix[9];  // the colour matrix, rows red, green, blue
};

constexpr double kR = 0.299, kG = 0.587, kB = 0.114;
constexpr Job kJobs[] = {
    {"Weichzeichnen", 50, false, Vips::kBoxBlur, 0, 0, {}},
    {"Schärfen", 50, false, Vips::kSharpen, 0, 0, {}},
    {"Helligkeit", 20, true, Vips::kLinear, 1, 51, {}},
    {"Kontrast", 20, true, Vips::kLinear, 1.2, 128 - 128 * 1.2, {}},
    {"Farbsättigung",
     20,
     true,
     Vips::kMatrix,
     0,
     0,
     {1.2 - 0.2 * kR, -0.2 * kG, -0.2 * kB, -0.2 * kR, 1.2 - 0.2 * kG, -0.2 * kB, -0.2 * kR, -0.2 * kG,
      1.2 - 0.2 * kB}},
    {"Graustufen", 100, true, Vips::kMatrix, 0, 0, {kR, kG, kB, kR, kG, kB, kR, kG, kB}},
    {"Sepia", 100, true, Vips::kMatrix, 0, 0, {0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131}},
};
constexpr int kJobCount = int(std::size(kJobs));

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

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// The places whose pixels are compared (as pillow_effects.py has them): away from the
// edges, where the neighbourhood effects may treat the border each in its own way.
std::pair<int, int> SamplePlace(int i) {
  return {4 + int((int64_t(i) * 7919) % (kWidth - 8)), 4 + int((int64_t(i) * 104729) % (kHeight - 8))};
}

using Samples = std::vector<int>;  // red, green, blue of each place

// The photo, top row first, red, green and blue: what Pillow reads from its file and
// libvips from memory.
const std::vector<uint8_t>& PhotoRgb() {
  static const std::vector<uint8_t> rgb = [] {
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    const auto layout = kv::pic::LayoutOf(Photo());
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* bgr = kv::pic::TopRow(Photo().GetBits(), *layout, y);
      uint8_t* row = out.data() + size_t(y) * kWidth * 3;
      for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < 3; ++k) row[x * 3 + k] = bgr[x * 3 + 2 - k];
    }
    return out;
  }();
  return rgb;
}

Samples SamplesOfRgb(const uint8_t* rgb) {
  Samples out;
  for (int i = 0; i < kSamples; ++i) {
    const auto [x, y] = SamplePlace(i);
    for (int k = 0; k < 3; ++k) out.push_back(rgb[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(k)]);
  }
  return out;
}

// The most any channel of `other` differs from `ours`; -1 when they do not match in size.
int Difference(const Samples& ours, const Samples& other) {
  if (ours.size() != other.size()) return -1;
  int most = 0;
  for (size_t i = 0; i < ours.size(); ++i) most = std::max(most, std::abs(ours[i] - other[i]));
  return most;
}

// One side's figure of one effect: the median milliseconds, or why it failed.
struct Figure {
  double ms = -1;
  std::string failure;
  bool Ok() const { return failure.empty() && ms > 0; }
};

// Our plug-in's effect, once untimed (its sample kept) and then kRepeat times.
Figure Ours(const Job& job, Samples& samples) {
  Figure figure;
  auto effect = Effects().FindEffect(job.effect);
  if (!effect) {
    figure.failure = "the effect plug-in does not offer it";
    return figure;
  }
  int strength = job.strength;
  effect->SetParamValue(0, strength);
  std::vector<double> runs;
  for (int i = 0; i <= kRepeat; ++i) {
    const auto started = std::chrono::steady_clock::now();
    auto out = Effects().ApplyEffect(&Photo(), *effect);
    const double ms = MsSince(started);
    if (!out) {
      figure.failure = "no picture";
      return figure;
    }
    if (i == 0) {
      const auto layout = kv::pic::LayoutOf(*out);
      samples.clear();
      for (int s = 0; s < kSamples; ++s) {
        const auto [x, y] = SamplePlace(s);
        const uint8_t* p = kv::pic::TopRow(out->GetBits(), *layout, y) + x * 3;
        for (int k = 0; k < 3; ++k) samples.push_back(p[2 - k]);
      }
    } else {
      runs.push_back(ms);
    }
  }
  figure.ms = Median(runs);
  return figure;
}

// The photo as a binary PPM for Pillow, made once; removed at the end.
std::string g_ppm;
const std::string& PhotoPpm() {
  if (g_ppm.empty()) {
    const fs::path folder = fs::temp_directory_path() / ("kv-bench-effects-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    g_ppm = (folder / "photo.ppm").string();
    std::ofstream out(g_ppm, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(PhotoRgb().data()), std::streamsize(PhotoRgb().size()));
  }
  return g_ppm;
}

// Pillow's figures per effect (by name), from one run of pillow_effects.py; an effect that
// Pillow gave no line for is not in the map.
std::map<std::string, std::pair<Figure, Samples>> PillowFigures() {
  std::map<std::string, std::pair<Figure, Samples>> figures;
  const std::string command = "/usr/bin/python3 '" + (kv::test::SourceDir() / "bench/pillow_effects.py").string() +
                              "' '" + PhotoPpm() + "' " + std::to_string(kRepeat) + " " + std::to_string(kSamples) +
                              " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return figures;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    std::istringstream in(line);
    line.clear();
    std::string name, word;
    in >> name;
    std::vector<double> ms;
    while (in >> word && word != ";") ms.push_back(std::atof(word.c_str()) * 1000);
    Samples samples;
    for (int v; in >> v;) samples.push_back(v);
    if (!ms.empty()) figures[name] = {Figure{Median(ms), {}}, samples};
  }
  ::pclose(pipe);
  return figures;
}

#ifdef KV_BENCH_LIBVIPS
std::string VipsError() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.empty() ? "failed" : text;
}

// A matrix image of `width` x `height` values with the given scale.
VipsImage* Mask(int width, int height, const std::vector<double>& values, double scale) {
  VipsImage* mask = vips_image_new_matrix_from_array(width, height, values.data(), int(values.size()));
  if (mask) vips_image_set_double(mask, "scale", scale);
  return mask;
}

// libvips's operation of the job on `in`, as an image still to be computed; null on failure.
VipsImage* VipsOperation(const Job& job, VipsImage* in) {
  VipsImage* out = nullptr;
  switch (job.vips) {
    case Vips::kBoxBlur: {
      VipsImage* mask = Mask(1, 7, std::vector<double>(7, 1.0), 7);
      if (!mask || vips_convsep(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr)) out = nullptr;
      if (mask) g_object_unref(mask);
      break;
    }
    case Vips::kSharpen: {
      VipsImage* mask = Mask(3, 3, {-2, -2, -2, -2, 25, -2, -2, -2, -2}, 9);
      if (!mask || vips_conv(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr)) out = nullptr;
      if (mask) g_object_unref(mask);
      break;
    }
    case Vips::kLinear: {
      // libvips's own fastest way for a change of each channel alone: a table of the 256
      // values (its linear operation works in floating point on every pixel, 7 times as long).
      VipsImage *identity = nullptr, *table = nullptr;
      if (vips_identity(&identity, nullptr) != 0 ||
          vips_linear1(identity, &table, job.a, job.b, "uchar", TRUE, nullptr) != 0 ||
          vips_maplut(in, &out, table, nullptr) != 0)
        out = nullptr;
      if (table) g_object_unref(table);
      if (identity) g_object_unref(identity);
      break;
    }
    case Vips::kMatrix: {
      VipsImage* matrix = vips_image_new_matrix_from_array(3, 3, job.matrix, 9);
      VipsImage* mixed = nullptr;
      if (matrix && vips_recomb(in, &mixed, matrix, nullptr) == 0 &&
          vips_cast(mixed, &out, VIPS_FORMAT_UCHAR, nullptr) != 0)
        out = nullptr;
      if (mixed) g_object_unref(mixed);
      if (matrix) g_object_unref(matrix);
      break;
    }
  }
  return out;
}

// libvips's figure of the job: the photo wrapped (not copied) from memory, the result
// written into one buffer made once; once untimed, then kRepeat times.
Figure VipsFigure(const Job& job, Samples& samples) {
  static std::vector<uint8_t> result(PhotoRgb().size());
  Figure figure;
  VipsImage* in =
      vips_image_new_from_memory(PhotoRgb().data(), PhotoRgb().size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
  if (!in) {
    figure.failure = VipsError();
    return figure;
  }
  std::vector<double> runs;
  for (int i = 0; i <= kRepeat && figure.failure.empty(); ++i) {
    const auto started = std::chrono::steady_clock::now();
    VipsImage* operation = VipsOperation(job, in);
    VipsImage* target =
        operation ? vips_image_new_from_memory(result.data(), result.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR)
                  : nullptr;
    const bool ok = target && operation->Xsize == kWidth && operation->Ysize == kHeight && operation->Bands == 3 &&
                    operation->BandFmt == VIPS_FORMAT_UCHAR && vips_image_write(operation, target) == 0;
    const double ms = MsSince(started);
    if (!ok) figure.failure = VipsError();
    if (target) g_object_unref(target);
    if (operation) g_object_unref(operation);
    if (ok && i == 0) samples = SamplesOfRgb(result.data());
    if (ok && i > 0) runs.push_back(ms);
  }
  g_object_unref(in);
  if (figure.failure.empty()) figure.ms = Median(runs);
  return figure;
}
#else
Figure VipsFigure(const Job&, Samples&) {
  return Figure{-1, "built without libvips's C API (install libvips-dev and configure again)"};
}
#endif

// A side's figure as printed, with the largest difference of its pixels from ours; a
// figure whose pixels differ by more than rounding becomes a failure.
void Check(Figure& figure, const Samples& ours, const Samples& theirs) {
  if (!figure.Ok()) return;
  const int difference = Difference(ours, theirs);
  if (difference < 0)
    figure.failure = "gave no pixels to compare";
  else if (difference > kRounding)
    figure.failure = "its pixels differ from ours by up to " + std::to_string(difference);
}

// `text` (UTF-8) padded with spaces to `width` characters.
std::string Padded(const std::string& text, size_t width) {
  size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return text + std::string(characters < width ? width - characters : 0, ' ');
}

std::string Shown(const Figure& figure) {
  char text[64];
  if (!figure.Ok()) return "  FAILED ";
  std::snprintf(text, sizeof text, "%7.1f ms", figure.ms);
  return text;
}

// The paired rounds of this process (its cores as they are). Returns the number of
// failures (anchors or ours).
int PairedRounds(int rounds, bool oneCore) {
  const int cores = kv::pic::UsableCores();
#ifdef KV_BENCH_LIBVIPS
  vips_concurrency_set(cores);
  vips_cache_set_max(0);  // every run computes its result
#endif
  std::printf("\n%s: %d core%s; ratio = ours / the faster anchor; goal at most 1 %s\n",
              oneCore ? "One core" : "All cores", cores, cores == 1 ? "" : "s",
              oneCore ? "for the point operations" : "for every effect");
  std::fflush(stdout);
  int failures = 0, missed = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::vector<Figure> ours(kJobCount);
    std::vector<Samples> ourSamples(kJobCount);
    for (int i = 0; i < kJobCount; ++i) ours[size_t(i)] = Ours(kJobs[i], ourSamples[size_t(i)]);
    auto pillow = PillowFigures();
    std::vector<Figure> vips(kJobCount);
    std::vector<Samples> vipsSamples(kJobCount);
    for (int i = 0; i < kJobCount; ++i) vips[size_t(i)] = VipsFigure(kJobs[i], vipsSamples[size_t(i)]);
    std::printf("round %d\n", round);
    for (int i = 0; i < kJobCount; ++i) {
      const Job& job = kJobs[i];
      auto found = pillow.find(job.effect);
      Figure p = found == pillow.end() ? Figure{-1, "pillow_effects.py gave no figure"} : found->second.first;
      if (found != pillow.end()) Check(p, ourSamples[size_t(i)], found->second.second);
      Figure& v = vips[size_t(i)];
      Check(v, ourSamples[size_t(i)], vipsSamples[size_t(i)]);
      const Figure& o = ours[size_t(i)];
      double best = -1;
      for (const Figure* anchor : {&p, &v})
        if (anchor->Ok() && (best < 0 || anchor->ms < best)) best = anchor->ms;
      char ratio[64] = "  -  ";
      if (o.Ok() && best > 0) std::snprintf(ratio, sizeof ratio, "%.2f", o.ms / best);
      const bool counted = !oneCore || job.point;
      const bool met = o.Ok() && best > 0 && o.ms <= best;
      std::printf("  %s ours %s | Pillow %s | libvips %s | ratio %s%s\n", Padded(job.effect, 14).c_str(),
                  Shown(o).c_str(), Shown(p).c_str(), Shown(v).c_str(), ratio,
                  counted ? (met ? "" : "  (goal missed)") : "");
      for (const auto& [who, figure] : {std::pair{"ours", &o}, {"Pillow", &p}, {"libvips", &v}})
        if (!figure->Ok()) {
          std::printf("    FAILED %s: %s\n", who, figure->failure.c_str());
          ++failures;
        }
      if (counted && !met) ++missed;
    }
    std::fflush(stdout);
  }
  std::printf("%s: %d failure%s, goal missed %d time%s\n", oneCore ? "One core" : "All cores", failures,
              failures == 1 ? "" : "s", missed, missed == 1 ? "" : "s");
  return failures;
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
  for (auto _ : state)
    if (!Effects().ApplyEffect(&Photo(), *effect)) state.SkipWithError("the effect gave no picture");
  state.SetLabel(job.effect);
}

// The photo view's paint of a 1600 x 1000 window over the photo's middle.
class PaintedView : public CPictureView {
 public:
  using CPictureView::OnDraw;
};

void BM_ViewPaint(benchmark::State& state) {
  static std::unique_ptr<CPictureProject> project = std::make_unique<CPictureProject>(Photo().Clone(), Photo().Clone());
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

BENCHMARK(BM_Ours)->DenseRange(0, kJobCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ViewPaint)->Arg(40)->Arg(175)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

constexpr char kRoundsOption[] = "--paired-rounds=";

// Runs the paired rounds in a process of its own ("one" core or "all"), which sets its
// cores before any thread is started: threads keep the cores they were started with.
int RunRoundsProcess(const char* argv0, const char* which) {
  std::fflush(stdout);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string option = std::string(kRoundsOption) + which;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(self.c_str(), argv0, option.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

int Rounds(const char* argv0, const std::string& which) {
  const bool oneCore = which == "one";
  if (oneCore) {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
      int first = 0;
      while (first < CPU_SETSIZE && !CPU_ISSET(first, &cores)) ++first;
      CPU_ZERO(&cores);
      CPU_SET(first, &cores);
      sched_setaffinity(0, sizeof cores, &cores);
    }
  }
#ifdef KV_BENCH_LIBVIPS
  if (VIPS_INIT(argv0)) std::printf("FAILED libvips: %s\n", VipsError().c_str());
#else
  (void)argv0;
#endif
  if (!Effects().FindEffect(kJobs[0].effect)) {
    std::printf("FAILED ours: retusche.epl not found beside the program (build the target retusche)\n");
    return 1;
  }
  const int failures = PairedRounds(3, oneCore);
  std::error_code ignored;
  if (!g_ppm.empty()) fs::remove_all(fs::path(g_ppm).parent_path(), ignored);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]).rfind(kRoundsOption, 0) == 0)
    return Rounds(argv[0], argv[1] + std::size(kRoundsOption) - 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const int one = RunRoundsProcess(argv[0], "one");
  const int all = RunRoundsProcess(argv[0], "all");
  return one == 0 && all == 0 ? 0 : 1;
}
