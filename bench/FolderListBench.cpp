// The folder list's scan of a tree of 100,000 files (100 folders of 1,000 empty files),
// which stops at its bound of 10,000 entries, beside GNU find listing the same whole tree
// in the same run; and filling the cells of a folder list of 10,000 rows.
//   build-*/bench/bench_FolderListBench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tables/DrawFolderList.h"
#include "tables/FolderObject.h"
#include "tables/FolderScan.h"

namespace {

namespace fs = std::filesystem;

// Made once per machine below the temporary folder.
fs::path HundredThousandFiles() {
  const fs::path root = fs::temp_directory_path() / "kv-bench-folderlist-100k";
  // The marker is written after the last file, so a run broken off halfway leaves none and the
  // next run goes through the whole tree again; folders and files that already exist do no harm
  // then.
  const fs::path done = root / ".fertig";
  if (fs::exists(done)) return root;
  for (int folder = 0; folder < 100; ++folder) {
    const fs::path sub = root / ("ordner" + std::to_string(folder));
    fs::create_directories(sub);
    // The temporary stream creates the file and closes it at once, which leaves it empty.
    for (int file = 0; file < 1000; ++file) std::ofstream(sub / ("datei" + std::to_string(file) + ".txt"));
  }
  std::ofstream(done).put('1');
  return root;
}

// Each pass scans into a new state and a new tree, so nothing carries over from the pass before.
// The tree is freed at the end of the pass, after the timer resumes, so that cost is part of the
// result.
void BM_ScanToTheBound(benchmark::State& state) {
  const fs::path root = HundredThousandFiles();
  double findMs = 0;
  for (auto _ : state) {
    kv::FolderScanState scan;
    CFolderObject tree;
    ScanFolder(&tree, root.string(), 1, 255, false, false, nullptr, &scan);
    // A scan that was not cut would have read far more entries than the benchmark means to time,
    // so it counts as an error.
    if (!scan.truncated) state.SkipWithError("the bound did not cut the scan");
    state.PauseTiming();
    // find runs with the benchmark's timer paused and is timed by its own clock, which includes
    // starting the shell.
    const auto started = std::chrono::steady_clock::now();
    const std::string command = "find '" + root.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
    findMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.ResumeTiming();
  }
  state.counters["find_whole_tree_ms"] = findMs / double(state.iterations());
}
BENCHMARK(BM_ScanToTheBound)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds the tree in memory, without touching the disk: 100 folders with 99 files each give 100 *
// (1 + 99) = 10,000 objects below the root.
void BM_FillCellsOfTenThousandRows(benchmark::State& state) {
  auto root = std::make_unique<CFolderObject>(CFolderObject::kFolder, "Wurzel");
  auto children = std::make_unique<CFolderObjectList>();
  for (int folder = 0; folder < 100; ++folder) {
    auto sub = std::make_unique<CFolderObject>(CFolderObject::kFolder, "ordner" + std::to_string(folder));
    auto files = std::make_unique<CFolderObjectList>();
    for (int file = 0; file < 99; ++file)
      files->AddTail(std::make_unique<CFolderObject>(CFolderObject::kFile, "datei" + std::to_string(file)));
    sub->SetChildren(std::move(files));
    children->AddTail(std::move(sub));
  }
  root->SetChildren(std::move(children));
  CDrawFolderList list(CRect(0, 0, 1200, 100000), 1, 1);
  list.PrepareContent();
  // The list takes over the tree here; root is empty from now on.
  list.SetFolder(std::move(root));
  for (auto _ : state) {
    list.SetRect(CRect(0, 0, 1200, 100000));
    list.FillCells();
  }
  int rows = 0;
  list.GetRowCount(rows);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_FillCellsOfTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
