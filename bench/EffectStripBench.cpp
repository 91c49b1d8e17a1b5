// The effect strip of picture editing on a 24-megapixel photo: choosing an effect fills the
// strip with its ten strengths, each drawn from a small copy of the photo. Printed beside
// its goal of 300 ms (the anchor) with the ratio; five rounds (or as many as the first
// argument says), the median and each round.
//
// Build optimised with the benchmarks and run from the build tree (no display needed):
//   cmake --build build-rel --target bench_EffectStripBench retusche
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_EffectStripBench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/CameraPhotos.h"
#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "platform/ui/Wnd.h"
#include "shell/photo/PictureEffWnd.h"
#include "tests/support/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 300;

double MsSince(Clock::time_point started) {
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  kv::EnsureUiApplication();
  CEffMgr effects;
  effects.LoadPlugins(kv::test::BinDir());
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto photo = kv::bench::MakePhoto(7, 6000, 4000);
  auto* row = new CPictureEffContainerWnd;
  if (!row->CreateEx(0, nullptr, "Effekte", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 74), nullptr, 0)) return 1;
  for (const char* name : {"Helligkeit", "Kontrast", "Weichzeichnen", "Schärfen", "Sepia"}) {
    std::unique_ptr<CEffect> effect = effects.FindEffect(name);
    if (!effect) {
      std::fprintf(stderr, "retusche.epl not found beside the program (build the target retusche)\n");
      return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
      const auto started = Clock::now();
      row->Fill(effect.get(), photo.get());
      ms.push_back(MsSince(started));
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("strip of \"%s\" from 24 megapixels: ours %.1f ms (median of %d:", name, median, rounds);
    for (double each : ms) std::printf(" %.1f", each);
    std::printf(") | goal %.0f ms | ratio %.3f\n", kGoalMs, median / kGoalMs);
  }
  row->DestroyWindow();
  return 0;
}
