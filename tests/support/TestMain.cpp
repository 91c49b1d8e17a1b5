// Common main of the test programs: every program gets its own HOME and XDG folders so
// that no test reads or changes the real user's settings and data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/Scanner.h"
#include "tests/support/TestSupport.h"

namespace {

// The test command runs a program's tests in shards and has each write a report. Once the
// shard's tests are chosen those settings are not passed on, so a test that starts this
// program (or another test program) again gets a whole, quiet run of what it asks for.
class ChildProcessEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    for (const char* var : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT",
                            "GTEST_BRIEF", "GTEST_FILTER"}) {
      ::unsetenv(var);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new ChildProcessEnvironment);
  const auto& root = kv::test::SandboxRoot();
  for (auto [var, sub] : {std::pair{"HOME", "home"}, {"XDG_DATA_HOME", "data"},
                          {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"},
                          {"XDG_CACHE_HOME", "cache"}}) {
    std::filesystem::create_directories(root / sub);
    ::setenv(var, (root / sub).c_str(), 1);
  }
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Scanners: the helper of the build, and no SANE backend unless a test names one (its
  // own SANE_CONFIG_DIR), so that no real device is looked for.
#ifdef KV_BIN_DIR
  kv::scan::SetHelperProgram(std::filesystem::path(KV_BIN_DIR) / "kolvane-scan");
#endif
  std::filesystem::create_directories(root / "sane");
  if (FILE* none = std::fopen((root / "sane" / "dll.conf").c_str(), "w")) std::fclose(none);
  ::setenv("SANE_CONFIG_DIR", (root / "sane").c_str(), 0);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
