// Saving and loading a project of 24 sheets of paper with 20 page objects each, beside
// the command-line zip and unzip of the same entries: the archive work is the floor that
// the project file's own work (building and parsing "index.xml", the objects) adds to.
// Then the fullest project: one side with as many objects as a project can hold, saved and
// opened again (target: a few seconds); and the time per object of saving a side of 1,000
// and of 20,000 objects (linear: at most 1.3 times as much per object at 20,000) and of
// opening one of 1,000 (at most 12 us an object).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

#include "bench/RoundTiming.h"
#include "document/ProjectCategory.h"
#include "document/XmlProject.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/GlobalMemory.h"
#include "platform/MessageBox.h"
#include "shell/commands/ProjectManagerCommand.h"
#include "tests/support/ChildMemory.h"

namespace {

// The programs keep freed memory for reuse from their start; so does this one.
const bool kHeapKept = (kv::KeepFreedHeapForReuse(), true);

namespace fs = std::filesystem;

constexpr int kPages = 24;

class BenchCategory : public kv::ProjectCategory {
 public:
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override {
    std::vector<int> ids;
    for (int i = 0; i < kPages; ++i) ids.push_back(i);
    return ids;
  }
  CSize GetSize(int) const override { return CSize(2100, 2970); }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(177, 250); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override { return std::make_unique<CXmlProject>(); }
};

// Five shapes a group, four groups a side: 20 objects.
std::string SideText() {
  std::string objects;
  for (int g = 0; g < 4; ++g) {
    const std::string y = std::to_string(100 + g * 600);
    const std::string y2 = std::to_string(400 + g * 600);
    objects +=
        "<object type=\"rectangle\" borderWidth=\"2\" brushColor=\"255\" fill=\"true\"><position left=\"10\" top=\"" + y +
        "\" right=\"500\" bottom=\"" + y2 + "\" angle=\"300\"/><fill_effect id=\"2\" color1=\"255\" color2=\"16711680\"/></object>"
        "<object type=\"RoundRectangle\" borderWidth=\"0\"><position left=\"600\" top=\"" + y + "\" right=\"900\" bottom=\"" +
        y2 + "\"/><properties roundnessX=\"30\" roundnessY=\"16\"/></object>"
        "<object type=\"ellipse\"><position left=\"1000\" top=\"" + y + "\" right=\"1300\" bottom=\"" + y2 + "\"/></object>"
        "<object type=\"line\" borderWidth=\"5\"><position left=\"1400\" top=\"" + y + "\" right=\"1600\" bottom=\"" + y2 +
        "\"/></object>"
        "<object type=\"polygon\" fill=\"true\"><position left=\"1700\" top=\"" + y + "\" right=\"2000\" bottom=\"" + y2 +
        "\"/><properties><points count=\"4\" alloc_count=\"10\" fillmode=\"1\"><point x=\"1700\" y=\"" + y +
        "\"/><point x=\"2000\" y=\"" + y + "\"/><point x=\"2000\" y=\"" + y2 + "\"/><point x=\"1700\" y=\"" + y2 +
        "\"/></points></properties></object>";
  }
  return "<page><background color=\"15790320\"/><objects>" + objects + "</objects></page>";
}

struct Fixture {
  BenchCategory category;
  CXmlProject project{&category};
  fs::path dir;
  std::string path;
  kv::MessageRecorder messages;

  Fixture() {
    dir = fs::temp_directory_path() / ("kv-bench-project-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / "projekt.kvp").string();
    const std::string text = SideText();
    for (const auto& page : project.GetPageList()) {
      const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(text);
      XmlDocument doc = LoadXmlDocumentFromMemory(block, text.size());
      page->GetSheet(0)->ReadXml(GetRootElement(doc));
    }
    project.SetTitle("Vierundzwanzig Seiten");
    project.SaveAs(path, false, false);
    // The same entries as plain files for the command-line tools.
    kv::ZipReader reader(path);
    fs::create_directories(dir / "files");
    for (const std::string& name : reader.EntryNames()) {
      std::string bytes;
      reader.ReadEntry(name, bytes, uint64_t{1} << 30);
      std::ofstream(dir / "files" / name, std::ios::binary) << bytes;
    }
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void SaveProject(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(f.project.Save(false, false));
  state.counters["bytes"] = double(fs::file_size(f.path));
}
BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond);

void LoadProject(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    CXmlProject loaded;
    loaded.SetCategory(&f.category);
    benchmark::DoNotOptimize(loaded.Load(f.path, false, true));
  }
}
BENCHMARK(LoadProject)->Unit(benchmark::kMillisecond);

// One side with the twenty shapes of SideText again and again, `objects` in all (a multiple
// of twenty), in the folder of the shared fixture; made once per count.
CXmlProject& ProjectWith(Fixture& f, int objects) {
  static std::map<int, std::unique_ptr<CXmlProject>> projects;
  std::unique_ptr<CXmlProject>& project = projects[objects];
  if (project) return *project;
  project = std::make_unique<CXmlProject>(&f.category);
  const std::string side = SideText();
  const size_t begin = side.find("<objects>") + 9, end = side.find("</objects>");
  const std::string twenty = side.substr(begin, end - begin);
  std::string all;
  for (int i = 0; i < objects / 20; ++i) all += twenty;
  const std::string text = side.substr(0, begin) + all + side.substr(end);
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(text);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, text.size());
  project->GetPage(0)->GetSheet(0)->ReadXml(GetRootElement(doc));
  return *project;
}

void SaveAndOpenAFullProject(benchmark::State& state) {
  Fixture& f = Shared();
  CXmlProject& full = ProjectWith(f, CBaseProject::kMaxPageObjects);
  const std::string path = (f.dir / "voll.kvp").string();
  for (auto _ : state) {
    if (!full.SaveAs(path, false, false)) state.SkipWithError("not saved");
    CXmlProject loaded;
    loaded.SetCategory(&f.category);
    if (!loaded.Load(path, false, true) || loaded.CountPageObjects() != CBaseProject::kMaxPageObjects)
      state.SkipWithError("not opened again");
  }
  state.counters["objects"] = double(full.CountPageObjects());
  state.counters["bytes"] = double(fs::file_size(path));
}
BENCHMARK(SaveAndOpenAFullProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// The median time per object of saving and of opening a side of `objects` objects, in
// microseconds of the wall clock and of the thread's processor time (which a busy machine
// disturbs less), for the summary at the end.
std::map<std::string, std::pair<double, double>> g_perObject;

double ThreadCpuUs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

void SaveObjects(benchmark::State& state) {
  Fixture& f = Shared();
  const int objects = int(state.range(0));
  CXmlProject& project = ProjectWith(f, objects);
  const std::string path = (f.dir / ("objekte-" + std::to_string(objects) + ".kvp")).string();
  std::vector<double> us, cpu;
  for (auto _ : state) {
    const auto start = kv::bench::Clock::now();
    const double cpuStart = ThreadCpuUs();
    if (!project.SaveAs(path, false, false)) state.SkipWithError("not saved");
    cpu.push_back(ThreadCpuUs() - cpuStart);
    us.push_back(kv::bench::MsSince(start) * 1000);
  }
  g_perObject["save " + std::to_string(objects)] = {kv::bench::Median(us) / objects, kv::bench::Median(cpu) / objects};
  state.counters["us_per_object"] = kv::bench::Median(us) / objects;
  state.counters["cpu_us_per_object"] = kv::bench::Median(cpu) / objects;
}
BENCHMARK(SaveObjects)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(7);

void LoadObjects(benchmark::State& state) {
  Fixture& f = Shared();
  const int objects = int(state.range(0));
  const std::string path = (f.dir / ("objekte-" + std::to_string(objects) + ".kvp")).string();
  if (!ProjectWith(f, objects).SaveAs(path, false, false)) state.SkipWithError("not saved");
  std::vector<double> us, cpu;
  for (auto _ : state) {
    CXmlProject loaded;
    loaded.SetCategory(&f.category);
    const auto start = kv::bench::Clock::now();
    const double cpuStart = ThreadCpuUs();
    if (!loaded.Load(path, false, true) || loaded.CountPageObjects() != objects) state.SkipWithError("not opened");
    cpu.push_back(ThreadCpuUs() - cpuStart);
    us.push_back(kv::bench::MsSince(start) * 1000);
  }
  g_perObject["load " + std::to_string(objects)] = {kv::bench::Median(us) / objects, kv::bench::Median(cpu) / objects};
  state.counters["us_per_object"] = kv::bench::Median(us) / objects;
  state.counters["cpu_us_per_object"] = kv::bench::Median(cpu) / objects;
}
BENCHMARK(LoadObjects)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(15);

// A project of 100,000 objects as the program writes them (the twenty shapes of SideText,
// saved, again and again; an index of some 70 MB, twice the read limit), opened in a process
// of its own as "Öffnen..." opens it (the file's header read, and the refusal told): the
// time to the refusal, how far the process's resident memory grew, and the message it showed
// (goal: the object limit's message, and the index not held in memory).
void OpenBeyondTheObjectLimit(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string path = (f.dir / "hunderttausend.kvp").string();
  std::string index;
  if (!fs::exists(path)) {
    kv::ZipReader saved(f.path);
    std::string one;
    saved.ReadEntry("index.xml", one, uint64_t{1} << 30);
    const size_t first = one.find("<object "), end = one.find("</objects>", first);
    const std::string twenty = one.substr(first, end - first);
    index = one.substr(0, one.find("<SHEETS>")) + "<SHEETS><SHEET unitId=\"0\"><PAGES><page><objects>";
    for (int i = 0; i < 100000 / 20; ++i) index += twenty;
    index += "</objects></page></PAGES></SHEET></SHEETS></XMLProject>";
    if (!kv::WriteZipArchive(path, {{"index.xml", index}})) state.SkipWithError("not written");
  }
  std::vector<double> ms;
  double grownMb = 0;
  for (auto _ : state) {
    const auto start = kv::bench::Clock::now();
    kv::test::RunInChild(
        [&] {
          kv::MessageRecorder messages;
          CPrjType* type = nullptr;
          CKVCategory* category = nullptr;
          int tooMany = 0;
          if (CXmlProject::ReadFileHeader(path, type, category, &tooMany)) return false;
          kv::shell::ShowNotAProject(path, tooMany);
          if (!messages.Texts().empty()) std::fprintf(stderr, "shown: %s\n", messages.Texts().front().c_str());
          return tooMany == 100000;
        },
        grownMb);
    ms.push_back(kv::bench::MsSince(start));
  }
  state.counters["index_MB"] = double(index.empty() ? 0 : index.size()) / 1e6;
  state.counters["ms"] = kv::bench::Median(ms);
  state.counters["grown_MB"] = grownMb;
}
BENCHMARK(OpenBeyondTheObjectLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

void ZipCommandOfTheSameFiles(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string command =
      "cd '" + (f.dir / "files").string() + "' && rm -f ../zip.zip && zip -q ../zip.zip * && sync -d ../zip.zip";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(ZipCommandOfTheSameFiles)->Unit(benchmark::kMillisecond);

void UnzipCommandOfTheSameFiles(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string command = "unzip -q -o '" + f.path + "' -d '" + (f.dir / "unzipped").string() + "'";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(UnzipCommandOfTheSameFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string loadAtStart = kv::bench::LoadAverage();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Saving grows linearly when an object costs at 20,000 what it costs at 1,000.
  const auto [small, smallCpu] = g_perObject["save 1000"];
  const auto [large, largeCpu] = g_perObject["save 20000"];
  if (small > 0 && large > 0)
    std::printf("save per object: %.1f us at 1,000, %.1f us at 20,000: ratio %.2f (bound 1.3); processor time "
                "%.1f and %.1f us: ratio %.2f\n",
                small, large, large / small, smallCpu, largeCpu, largeCpu / smallCpu);
  if (const auto [load, loadCpu] = g_perObject["load 1000"]; load > 0)
    std::printf("load per object at 1,000: %.1f us (bound 12): ratio %.2f; processor time %.1f us: ratio %.2f\n", load,
                load / 12, loadCpu, loadCpu / 12);
  std::printf("load average at the start: %s, at the end: %s\n", loadAtStart.c_str(), kv::bench::LoadAverage().c_str());
  return 0;
}
