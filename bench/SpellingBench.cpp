// Checking a German text of 20,000 words with the program's spelling (its word splitting
// and the system's Hunspell dictionary "de_DE"), beside the "hunspell -l -d de_DE" program
// listing the unknown words of the same text, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Spelling.h"

namespace {

constexpr int kWords = 20000;

// Ordinary German prose with a few misspellings, repeated to the word count.
const std::string& SampleText() {
  static const std::string text = [] {
    const std::vector<std::string> words = {
        "Der",     "Sommer",  "war",    "lang",   "und",      "warm",     "die",     "Kinder", "spielten",
        "im",      "Garten",  "hinter", "dem",    "Hauss",    "während",  "ihre",    "Eltern", "Briefe",
        "schrieben", "Grüße", "an",     "alle",   "Freunde",  "schickten", "Straße", "Fahrrad", "Kalender",
        "Geburtstag", "Einladung", "Feier", "Tischkarte", "Glückwunsch", "fröhlich", "Weihnachten", "Ostern",
        "Urlaub",  "Reise",   "Bergen", "Meer",   "Sonnenschein", "Regen", "Wolken", "Abend", "Morgen",
        "Frühstück", "Kaffe",  "Kuchen", "Tortte", "Freude"};
    std::string out;
    for (int i = 0; i < kWords; ++i) {
      out += words[size_t(i) % words.size()];
      out += (i % 12 == 11) ? ".\n" : " ";
    }
    return out;
  }();
  return text;
}

std::string Dictionary() { return kv::FindDictionary("de_DE", kv::SystemDictionaryFolders()); }

void BM_ProgramCheck(benchmark::State& state) {
  kv::SpellDictionary dictionary;
  if (!dictionary.Open(Dictionary())) {
    state.SkipWithError("no de_DE dictionary");
    return;
  }
  const std::string& text = SampleText();
  int unknown = 0;
  for (auto _ : state) {
    unknown = 0;
    size_t from = 0, start = 0, end = 0;
    while (kv::FindNextWord(text, from, start, end)) {
      if (!dictionary.Check(text.substr(start, end - start))) ++unknown;
      from = end;
    }
    benchmark::DoNotOptimize(unknown);
  }
  state.counters["unknown"] = unknown;
}
BENCHMARK(BM_ProgramCheck)->Unit(benchmark::kMillisecond);

// The hunspell program on the same text, its start and dictionary load included.
void BM_HunspellProgram(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kv_spelling_bench.txt";
  std::ofstream(file) << SampleText();
  const std::string command = "hunspell -l -d de_DE -i UTF-8 '" + file.string() + "' 2>/dev/null";
  int unknown = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("hunspell missing");
      return;
    }
    unknown = 0;
    char line[256];
    while (std::fgets(line, sizeof line, p)) ++unknown;
    if (::pclose(p) != 0 && unknown == 0) {
      state.SkipWithError("hunspell failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  state.counters["unknown"] = unknown;
  std::filesystem::remove(file);
}
BENCHMARK(BM_HunspellProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the dictionary, which the program does once at start-up.
void BM_OpenDictionary(benchmark::State& state) {
  for (auto _ : state) {
    kv::SpellDictionary dictionary;
    benchmark::DoNotOptimize(dictionary.Open(Dictionary()));
  }
}
BENCHMARK(BM_OpenDictionary)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
