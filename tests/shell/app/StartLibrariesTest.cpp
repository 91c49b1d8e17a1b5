// The libraries the three programs load before their first line runs: what only a transfer,
// a PDF or a spelling check needs is loaded when that first happens, never at every start.
// The loader itself lists what it maps (LD_TRACE_LOADED_OBJECTS, as ldd does).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"

namespace start_libraries_test {

namespace fs = std::filesystem;

struct ProgramCase {
  const char* program;
  std::vector<const char*> notLoaded;  // names as the loader lists them, without versions
};

TEST(StartLibraries, NoProgramLoadsWhatOnlyALaterStepNeeds) {
  const std::vector<ProgramCase> cases = {
      {"kolvane", {"libcurl.so", "libpoppler.so", "libgnutls.so", "libssl.so", "libldap", "libnss3"}},
      {"tessaly", {"libcurl.so", "libpoppler.so", "libgnutls.so", "libhunspell"}},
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

}  // namespace start_libraries_test
