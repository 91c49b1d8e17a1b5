#pragma once
// The setting of the tests of the user data: the program folder and the user's data
// folder in a temporary folder, and settings of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldProgram_ = kv::ProgramFolder();
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData_ = old;
    std::filesystem::create_directories(dir_ / "program");
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    kv::SetProgramFolder(dir_ / "program");
  }
  void TearDown() override {
    kv::SetProgramFolder(oldProgram_);
    if (oldData_.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
  }

  TempDir dir_;
  kv::SettingsStore settings_{dir_ / "settings"};
  std::filesystem::path oldProgram_;
  std::string oldData_;
};

}  // namespace kv::test
