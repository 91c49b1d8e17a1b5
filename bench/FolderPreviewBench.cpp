// The thumbnail list browsing a folder of 200 camera-sized photos (4000 x 3000 JPEG
// files): the time until the grid shows (SetFolder returns) and until the last thumbnail
// shows (the background run has ended and its results are in the list).
//   QT_QPA_PLATFORM=offscreen build-*/bench/bench_FolderPreviewBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/CameraPhotos.h"
#include "foundation/ExtMgr.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestPaths.h"
#include "ui/FolderPreviewListCtrl.h"

namespace {

namespace fs = std::filesystem;

// Used both to make the photos and to check that the list shows every one of them.
constexpr int kPhotos = 200;

// Both times run from the same start, so the thumbnail time contains the grid time.
void BM_FolderPreviewGridAndThumbnails(benchmark::State& state) {
  const std::vector<std::string> photos = kv::bench::CameraPhotos("kv-bench-preview-200-12mp", kPhotos);
  const std::string folder = fs::path(photos.front()).parent_path().string();
  kv::EnsureUiApplication();
  // Static, so the loaded plugins outlive the list and its windows.
  static CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  if (!host.FindOpenPlugin("jpg")) {
    state.SkipWithError("pixlane.phl not found");
    return;
  }
  CWnd parent;
  parent.CreateEx(0, nullptr, "Bilder", WS_POPUP | WS_VISIBLE, CRect(0, 0, 540, 600), nullptr, 0);
  CFolderPreviewListCtrl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, CRect(0, 0, 500, 580), &parent, 1);
  list.AddExtension(".jpg");
  double gridMs = 0, lastMs = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    if (!list.SetFolder(folder.c_str())) state.SkipWithError("folder not read");
    gridMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Waits at most ten minutes (600,000 ms) for the background run to end.
    if (!kv::uitest::WaitFor([&] { return !list.IsThumbnailRunActive(); }, 600000))
      state.SkipWithError("thumbnails did not finish");
    // Handles the events still waiting, so that the last results reach the list before the clock
    // is read.
    kv::uitest::Pump();
    lastMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (list.GetItemCount() != kPhotos) state.SkipWithError("not every photo listed");
    // Leaves the folder again; this falls into the benchmark's own time but into neither counter.
    list.SetFolder(nullptr);
  }
  state.counters["grid_ms"] = gridMs / double(state.iterations());
  state.counters["last_thumbnail_ms"] = lastMs / double(state.iterations());
  // The child window goes before its parent.
  list.DestroyWindow();
  parent.DestroyWindow();
}
// Wall-clock time, because the thumbnails are made in the background and the main thread's
// processor time would miss that work. One pass only, so both counters are the times of a single
// browse.
BENCHMARK(BM_FolderPreviewGridAndThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
