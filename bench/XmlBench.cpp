// Loading and walking an album-sized XML document (10,000 elements), beside the parse
// time that xmllint reports for the same file (its "--timing" output), so both can be
// compared in one run:  build-*/bench/bench_XmlBench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Xml.h"

namespace {

const std::string& SampleFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "kv-bench-10000.xml").string();
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<ALBUMS>\n";
    for (int a = 0; a < 100; ++a) {
      out << " <ALBUM name=\"Album " << a << "\" id=\"" << a << "\" visible=\"true\">\n";
      for (int i = 0; i < 99; ++i)
        out << "  <ITEM name=\"Gr\xFC\xDF" "e " << i << "\" file=\"\\fotos\\bild" << i
            << ".jpg\" crc32=\"" << (i * 7919) << "\" w=\"640\" h=\"480\"/>\n";
      out << " </ALBUM>\n";
    }
    out << "</ALBUMS>\n";
    return p;
  }();
  return path;
}

long Walk(const XmlElement& e) {
  long n = 1;
  std::string name;
  int id = 0;
  GetAttribute(e, "name", name);
  GetAttributeInt(e, "crc32", id);
  XmlCollection c = GetChildren(e);
  long count = GetChildCount(c);
  for (long i = 0; i < count; ++i) n += Walk(GetChildItem(c, i));
  return n;
}

void BM_LoadAndWalk(benchmark::State& state) {
  const std::string& file = SampleFile();
  for (auto _ : state) {
    XmlDocument doc = LoadXmlDocument(file);
    benchmark::DoNotOptimize(Walk(GetRootElement(doc)));
  }
}
BENCHMARK(BM_LoadAndWalk)->Unit(benchmark::kMillisecond);

// xmllint's own parse time of the same file, read from its timing report.
void BM_XmllintParse(benchmark::State& state) {
  const std::string cmd = "xmllint --timing --noout '" + SampleFile() + "' 2>&1";
  double totalMs = 0;
  for (auto _ : state) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("xmllint missing");
      return;
    }
    char line[256];
    double ms = 0;
    while (std::fgets(line, sizeof line, p))
      if (std::sscanf(line, "Parsing took %lf ms", &ms) == 1) break;
    ::pclose(p);
    totalMs += ms;
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["parse_ms"] = totalMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_XmllintParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
