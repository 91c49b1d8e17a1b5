// The libraries the three programs load before their first line runs: what only a transfer,
// a PDF or a spelling check needs is loaded when that first happens, never at every start.
// The loader itself lists what it maps (LD_TRACE_LOADED_OBJECTS, as ldd does); what a program
// loads later by itself is read from its memory map once its first window is up.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace start_libraries_test {

namespace fs = std::filesystem;

struct ProgramCase {
  const char* program;
  std::vector<const char*> notLoaded;  // names as the loader lists them, without versions
};

TEST(StartLibraries, NoProgramLoadsWhatOnlyALaterStepNeeds) {
  const std::vector<ProgramCase> cases = {
      {"kolvane", {"libcurl.so", "libpoppler.so", "libgnutls.so", "libssl.so", "libldap", "libnss3"}},
      // The poster program reads and scales pictures only: no XML, archives, photo tags or
      // spreadsheets, and none of what they bring.
      {"tessaly",
       {"libcurl.so", "libpoppler.so", "libgnutls.so", "libhunspell", "libgphoto2", "libkv_foundation.so",
        "libxml2.so", "libzip.so", "libexif.so", "libxlsxwriter.so", "libfreexl.so", "libcrypto.so"}},
      {"rorevuve", {"libcurl.so", "libpoppler.so", "libgnutls.so", "libhunspell", "libgphoto2"}},
  };
  for (const ProgramCase& c : cases) {
    const fs::path program = kv::test::BinDir() / c.program;
    ASSERT_TRUE(fs::exists(program)) << program;
    const std::string list = kv::apptest::OutputOf("LD_TRACE_LOADED_OBJECTS=1 '" + program.string() + "' 2>&1");
    ASSERT_NE(list.find("libkv_platform.so"), std::string::npos) << c.program << ":\n" << list;
    for (const char* library : c.notLoaded)
      EXPECT_EQ(list.find(std::string("\t") + library), std::string::npos) << c.program << " loads " << library << ":\n"
                                                                           << list;
  }
}

// The toolkit's image-format plug-ins (with TIFF, WebP, MNG and the rest behind them) are
// for pictures the user opens; the icons and bitmaps of the first window are PNG and BMP
// files, which the toolkit reads itself.
TEST(StartLibraries, NoImageFormatPlugInIsLoadedForTheFirstWindow) {
  constexpr int kTimeoutMs = 90000;  // sanitizer builds start slowly
  const struct {
    const char* program;
    const char* title;
  } starts[] = {{"tessaly", "^Kolvane Tessalin"}, {"rorevuve", "^Quenmark - Ihr Rorevuve$"}};
  kv::test::TempDir dir;
  kv::apptest::VirtualDisplay x(1024, 768, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");
  for (const auto& start : starts) {
    SCOPED_TRACE(start.program);
    auto env = kv::apptest::FreshUser(dir / start.program);
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    kv::apptest::ShowOnDisplay(env, x.Display());
    const fs::path output = dir / (std::string(start.program) + ".txt");
    const pid_t pid = kv::apptest::Spawn({(kv::test::BinDir() / start.program).string()},
                                         kv::apptest::Environment(env), output);
    kv::apptest::ProcessReaper reaper{pid};
    const std::string window = kv::apptest::WaitForWindow(x.Display(), start.title, pid, kTimeoutMs);
    ASSERT_FALSE(window.empty()) << kv::test::ReadFile(output);
    std::set<std::string> plugIns;
    std::istringstream maps(kv::test::ReadFile("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);)
      if (line.find("/imageformats/") != std::string::npos) plugIns.insert(line.substr(line.rfind('/') + 1));
    EXPECT_TRUE(plugIns.empty()) << ::testing::PrintToString(plugIns);
  }
}

}  // namespace start_libraries_test
