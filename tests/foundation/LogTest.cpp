#include "foundation/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::test::ReadFile;
using kv::test::TempDir;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::SetProgramFolder(program_.Path());
    kv::ResetLogForTesting();
  }
  void TearDown() override { kv::ResetLogForTesting(); }
  std::filesystem::path LogFile() const { return program_ / "Kolvane Lunavel 2008.log"; }

  TempDir program_;
};

TEST_F(LogTest, SwitchesComeFromWholeArguments) {
  struct Case {
    std::vector<std::string> args;
    bool first, second;
  } cases[] = {
      {{"kolvane"}, false, false},
      {{"kolvane", "-log"}, true, false},
      {{"kolvane", "-LOG"}, true, false},
      {{"kolvane", "-log2"}, true, true},
      {{"kolvane", "/home/anna/Reise-Logbuch.kvp"}, false, false},
      {{"kolvane", "-logfile"}, false, false},
  };
  for (const Case& c : cases) {
    kv::ResetLogForTesting();
    std::filesystem::remove(LogFile());
    kv::SetLogCommandLine(c.args);
    WriteLog("one\n");
    WriteLog2("two\n");
    std::string expected = std::string(c.first ? "one\n" : "") + (c.second ? "two\n" : "");
    EXPECT_EQ(ReadFile(LogFile()), expected) << c.args.back();
    EXPECT_EQ(std::filesystem::exists(LogFile()), c.first || c.second) << c.args.back();
  }
}

TEST_F(LogTest, WithoutCommandLineTheLogStaysOff) {
  WriteLog("nothing\n");
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

TEST_F(LogTest, FirstLineOfARunEmptiesTheOldLogAndLongLinesAreCut) {
  kv::test::WriteFile(LogFile(), "from an earlier run\n");
  kv::SetLogCommandLine({"kolvane", "-log"});
  WriteLog("%s", std::string(3000, 'x').c_str());
  WriteLog("\n%d\n", 42);
  EXPECT_EQ(ReadFile(LogFile()), std::string(2047, 'x') + "\n42\n");
}

TEST_F(LogTest, GoesToTheUserDataFolderWhenTheProgramFolderIsNotWritable) {
  EXPECT_EQ(std::filesystem::path(kv::LogFilePath()).parent_path(), program_.Path());
  // An installed program folder is not writable for users; one that is gone neither,
  // even for root.
  kv::SetProgramFolder(program_ / "gone");
  EXPECT_EQ(std::filesystem::path(kv::LogFilePath()).parent_path(), kv::UserDataFolder());
}

TEST_F(LogTest, ReportsDescribeSystemAndModules) {
  kv::SetLogCommandLine({"kolvane", "-log"});
  EXPECT_TRUE(LogSystemInfo());
  EXPECT_TRUE(LogLoadedModules());
  std::string log = ReadFile(LogFile());
  EXPECT_NE(log.find("Modules loaded:\n"), std::string::npos);
  EXPECT_NE(log.find("Module File Name = \""), std::string::npos);
  // The test program itself carries no version: its texts are "?".
  EXPECT_NE(log.find(" File Version    = \"?\""), std::string::npos);
}

TEST(ModuleVersionInfo, VersionFromSharedLibraryName) {
  TempDir dir;
  auto lib = dir / "libxml2.so.2.9.14";
  kv::test::WriteFile(lib, "x");
  CModuleVersionInfo info;
  ASSERT_TRUE(info.Open(lib.string()));
  EXPECT_EQ(info.GetFileVersionText(), "2,9,14,0");
  EXPECT_EQ(info.GetFileDescription(), "libxml2");
  EXPECT_FALSE(info.Open((dir / "program").string()));
  EXPECT_EQ(info.GetFileVersion(), "");
}

}  // namespace
