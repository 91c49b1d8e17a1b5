#pragma once
// What every test of the poster program's windows starts with: one application object
// for the whole run, the program's identity, texts and data folder, and a sandbox folder
// named after the running test.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::poster::test {

inline void StartTessalyTestProgram() {
  static int argc = 1;
  static char name[] = "test_poster";
  static char* argv[] = {name, nullptr};
  // The print library keeps the scheduler it first talked to: always the tests' own, which
  // runs only while a test starts it, so this program never sees the machine's printers.
  setenv("CUPS_SERVER", kv::test::PrivateScheduler::Socket().c_str(), 1);
  if (!QApplication::instance()) new QApplication(argc, argv);  // lives for the whole run
  kv::SetAppIdentity(kMaker, kProductTitle);
  RegisterPosterStrings();
  kv::SetProgramFolder(kv::test::BinDir() / "Tessaly");
}

// An empty settings section and a folder of the running test's own.
inline std::filesystem::path FreshTessalyTestFolder() {
  kv::SettingsStore::Instance().DeleteKeyTree(SettingsKey());
  const std::filesystem::path folder =
      kv::test::SandboxRoot() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace kv::poster::test
