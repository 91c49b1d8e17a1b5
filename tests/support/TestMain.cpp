// Common main of the test programs: every program gets its own HOME and XDG folders so
// that no test reads or changes the real user's settings and data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Scanner.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// The test command runs a program's tests in shards and has each write a report. Once the
// shard's tests are chosen those settings are not passed on, so a test that starts this
// program (or another test program) again gets a whole, quiet run of what it asks for.
class ChildProcessEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    for (const char* var : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT",
                            "GTEST_BRIEF", "GTEST_FILTER", "KV_TEST_PART"}) {
      ::unsetenv(var);
    }
  }
};

// Whether `name` matches the wildcard pattern `pattern` ('*' any run, '?' one character).
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*')
    return MatchesPattern(pattern.substr(1), name) || (!name.empty() && MatchesPattern(pattern, name.substr(1)));
  return !name.empty() && (pattern.front() == '?' || pattern.front() == name.front()) &&
         MatchesPattern(pattern.substr(1), name.substr(1));
}

bool MatchesAny(std::string_view patterns, std::string_view name) {
  for (size_t start = 0;;) {
    const size_t end = patterns.find(':', start);
    if (MatchesPattern(patterns.substr(start, end - start), name)) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// Whether `name` passes a filter in GoogleTest's form ("positive:patterns-negative:patterns").
bool PassesFilter(std::string_view filter, std::string_view name) {
  const size_t dash = filter.find('-');
  const std::string_view positive = filter.substr(0, dash);
  const bool in = positive.empty() ? true : MatchesAny(positive, name);
  return in && (dash == std::string_view::npos || !MatchesAny(filter.substr(dash + 1), name));
}

// The test command gives each test process its part of the program's tests in KV_TEST_PART
// (a walk of its own, or all but the walks), a filter of the same form. It narrows what the
// filter of the caller chose, so that "GTEST_FILTER=... ctest -R ..." still picks tests.
void NarrowToPart() {
  const char* part = std::getenv("KV_TEST_PART");
  if (!part || !*part) return;
  const std::string chosen = GTEST_FLAG_GET(filter);
  std::string names;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
      if (PassesFilter(part, name) && PassesFilter(chosen, name)) names += (names.empty() ? "" : ":") + name;
    }
  }
  GTEST_FLAG_SET(filter, names.empty() ? std::string("-*") : names);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  NarrowToPart();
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
  kv::scan::SetHelperProgram(kv::test::BinDir() / "kolvane-scan");
  std::filesystem::create_directories(root / "sane");
  if (FILE* none = std::fopen((root / "sane" / "dll.conf").c_str(), "w")) std::fclose(none);
  ::setenv("SANE_CONFIG_DIR", (root / "sane").c_str(), 0);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}
