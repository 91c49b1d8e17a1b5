// Retouching a camera photo of a card's picture object, step by step as the photo editor
// does it: the editor opens (the photo project from a copy of the picture), a preview
// of "Helligkeit", "Übernehmen" (the step goes into the history), and the way back to the
// card after "Zurück" → "Ja" (the history as the picture's operations, as one undo step,
// and the picture computed from its photo with them). Five rounds (or as many as the first
// argument says) at 12 and 24 megapixels; the medians are printed beside the goals (the
// way back within 2 s for 24 megapixels).
//
// Build optimised with the benchmarks and run from the build tree:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=ON
//   cmake --build build --target bench_PictureEditingBench retusche
//   build/bench/bench_PictureEditingBench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "albums/ImageItems.h"
#include "bench/CameraPhotos.h"
#include "bench/RoundTiming.h"
#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/PictureOperation.h"
#include "photo/PictureProject.h"
#include "tests/support/TestPaths.h"
#include "undo/ItemCommands.h"

namespace {

using kv::bench::Clock;
using kv::bench::Median;
using kv::bench::MsSince;

struct Round {
  double open = 0, preview = 0, commit = 0, back = 0;
};

// One round of the editor on a picture object showing `photo`.
Round EditOnce(const CPictureInfo& photo, const CEffMgr& effects) {
  Round round;
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetImage(photo.Clone());
  CDrawPicture object(CRect(0, 0, 800, 600), std::move(item));
  const CPictureInfo* image = object.GetItem()->GetImage();

  auto started = Clock::now();
  auto project = std::make_unique<CPictureProject>(image->Clone(), nullptr);
  project->AddOperations(object.GetOperations(), true);
  project->SetCurrentStep(int(project->GetOperations().size()) - 1, true);
  round.open = MsSince(started);

  auto effect = effects.FindEffect("Helligkeit");
  int strength = 30;
  effect->SetParamValue(0, strength);
  CPictureOperationEffect pending(effect->Clone(), nullptr);
  started = Clock::now();
  project->ApplyOperation(&pending);
  round.preview = MsSince(started);

  started = Clock::now();
  project->AddStep(std::make_unique<CPictureOperationEffect>(effect->Clone(), nullptr));
  round.commit = MsSince(started);

  started = Clock::now();
  CPictureOperationList operations;
  project->CopyResultSteps(operations);
  UndoRedo::CPictureOpListCommand command(&object, std::move(operations), *project->GetOperationAt(0)->GetPicture());
  command.Do();
  round.back = MsSince(started);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  CEffMgr effects;
  effects.LoadPlugins(kv::test::BinDir());
  if (!effects.FindEffect("Helligkeit")) {
    std::fprintf(stderr, "retusche.epl not found beside the program (build the target retusche)\n");
    return 1;
  }
  const int kRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  for (const auto& [width, height] : {std::pair{4000, 3000}, std::pair{6000, 4000}}) {
    const auto photo = kv::bench::MakePhoto(5, width, height);
    std::vector<double> open, preview, commit, back;
    for (int i = 0; i < kRounds; ++i) {
      const Round r = EditOnce(*photo, effects);
      open.push_back(r.open);
      preview.push_back(r.preview);
      commit.push_back(r.commit);
      back.push_back(r.back);
    }
    const double megapixels = double(width) * height / 1e6;
    std::printf("%.0f megapixels, median of %d: open %.0f ms, preview %.0f ms, \"Übernehmen\" %.0f ms, "
                "way back %.0f ms (goal 2000 ms: ratio %.2f)\n",
                megapixels, kRounds, Median(open), Median(preview), Median(commit), Median(back),
                Median(back) / 2000.0);
  }
  return 0;
}
