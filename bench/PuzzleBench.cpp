// Puzzle generation, which the user interface waits for: a sudoku per size and level (goal:
// a 16 × 16 puzzle of any level well under a second) and a 15 × 15 crossword from 40
// entries of the shipped word list. The outside generator qqwing makes 9 × 9 puzzles of
// the matching difficulty beside it, when installed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "SudokuCore.h"
#include "puzzles/CrosswordsObject.h"
#include "tests/support/TestPaths.h"

namespace {

void BM_Sudoku(benchmark::State& bench) {
  const int box = static_cast<int>(bench.range(0));
  const int level = static_cast<int>(bench.range(1));
  uint64_t seed = 1;
  for (auto _ : bench) {
    sudoku_engine::Puzzle puzzle;
    if (!sudoku_engine::GeneratePuzzle(box, level, seed++, puzzle)) bench.SkipWithError("no puzzle");
    benchmark::DoNotOptimize(puzzle.givens.data());
  }
}
BENCHMARK(BM_Sudoku)->ArgsProduct({{3, 4}, {0, 1, 2, 3}})->ArgNames({"box", "level"})->Unit(benchmark::kMillisecond);

// The outside reference: qqwing generating puzzles of one difficulty, per puzzle.
void BM_QqwingReference(benchmark::State& bench) {
  static const char* const kDifficulty[] = {"simple", "easy", "intermediate", "expert"};
  const int level = static_cast<int>(bench.range(0));
  if (std::system("command -v qqwing > /dev/null 2>&1") != 0) {
    bench.SkipWithError("qqwing is not installed");
    return;
  }
  constexpr int kCount = 20;
  const std::string command = std::string("qqwing --generate ") + std::to_string(kCount) + " --difficulty " +
                              kDifficulty[level] + " > /dev/null";
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) bench.SkipWithError("qqwing failed");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    bench.SetIterationTime(took.count() / kCount);
  }
}
BENCHMARK(BM_QqwingReference)->DenseRange(0, 3)->ArgNames({"level"})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Crossword15x15From40(benchmark::State& bench) {
  std::ifstream file((kv::test::SourceDir() / "data/Kreuzwortraetsel/Wortliste.txt").string());
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::string line; std::getline(file, line) && entries.size() < 40;) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) entries.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  CCrosswordsObject generator;
  generator.SetRows(15);
  generator.SetColumns(15);
  for (const auto& [answer, question] : entries) generator.AddItem(answer, question);
  for (auto _ : bench) {
    int index = -1;
    if (!generator.Generate(index)) bench.SkipWithError("no grid");
    generator.RemoveAllTables();
  }
}
BENCHMARK(BM_Crossword15x15From40)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
