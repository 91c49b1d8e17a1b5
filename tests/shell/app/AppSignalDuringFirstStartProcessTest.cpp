// A session that ends (SIGTERM, as at logout) while a new user's first start runs, on a
// virtual X server: whatever the program shows then (the splash, the question for the
// user's data "Benutzereinstellungen", the main window), it ends through its shut-down
// with exit code 0 and, once it has read settings, leaves its settings file.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace app_signal_first_start_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartTimeoutMs = 90000;  // sanitizer builds start slowly
const char* const kLogName = "Kolvane Lunavel 2008.log";

// The moments of the signal after the program's first log line, in milliseconds.
constexpr int kMomentsMs[] = {300, 800, 1500, 2200, 3000, 5000};

TEST(AppSignalDuringFirstStart, EndsInOrderAndLeavesTheSettingsAtEveryMoment) {
  if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir.Path() / "xvfb.txt");
  if (x.Display().empty())
    GTEST_SKIP() << "no X server could be started: " << kv::test::ReadFile(dir.Path() / "xvfb.txt");

  // Each run has its own program folder (for its log) and its own new user, so that
  // they run side by side.
  struct Run {
    fs::path folder;
    int delayMs = 0;
    pid_t pid = -1;
    std::optional<int> code;
  };
  std::vector<Run> runs;
  for (const int delayMs : kMomentsMs) {
    Run run;
    run.folder = dir.Path() / ("run" + std::to_string(delayMs));
    run.delayMs = delayMs;
    ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), run.folder / "bin"));
    runs.push_back(run);
  }
  for (Run& run : runs) {
    std::map<std::string, std::string> env = FreshUser(run.folder / "home", /*askForUserData=*/true);
    ShowOnDisplay(env, x.Display());
    // Leaks of the whole program are the in-process tests' business.
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    run.pid = Spawn({(run.folder / "bin" / "kolvane").string(), "-log"}, Environment(env), run.folder / "out.txt");
  }
  // The moment counts from the program's first log line: before it the program has not
  // yet started to run its own code.
  std::vector<std::thread> signallers;
  for (Run& run : runs)
    signallers.emplace_back([&run] {
      SignalAfterFirstLogLine(run.pid, run.folder / "bin" / kLogName, run.delayMs, SIGTERM, kStartTimeoutMs);
    });
  for (std::thread& t : signallers) t.join();
  for (Run& run : runs) {
    run.code = WaitExit(run.pid, kStartTimeoutMs);
    if (!run.code) Kill(run.pid);
  }
  for (const Run& run : runs) {
    SCOPED_TRACE("SIGTERM " + std::to_string(run.delayMs) + " ms after the first log line");
    const std::string output = kv::test::ReadFile(run.folder / "out.txt");
    const std::string log = kv::test::ReadFile(run.folder / "bin" / kLogName);
    ASSERT_TRUE(run.code.has_value()) << "the program did not end\n" << log;
    EXPECT_EQ(*run.code, 0) << output << log;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_NE(log.find("Shut-down done, exit code 0"), std::string::npos) << log;
    // A new user's settings file comes with the first settings start-up reads: a signal
    // before that has nothing to keep.
    if (log.find("Start-up: interface manager") != std::string::npos)
      EXPECT_FALSE(kv::test::ReadFile(run.folder / "home" / "config" / "Orlenhaus" / "registry.conf").empty())
          << "no settings file\n"
          << log;
  }
}

}  // namespace app_signal_first_start_test
