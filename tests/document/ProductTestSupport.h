#pragma once
// Helpers of the product-data tests: a program folder and a user data folder of their
// own for each test, type archives and category files written into them, and the
// outside checks of written files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ZipArchive.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

// Points the installed data (program folder) and the user's data folder at fresh
// folders, or the installed data at a given folder, for the object's lifetime.
class DataFolders {
 public:
  DataFolders() : DataFolders(fs::path()) {}
  explicit DataFolders(const fs::path& installed) {
    oldProgram_ = ProgramFolder();
    if (const char* old = std::getenv("XDG_DATA_HOME")) oldData_ = old;
    installed_ = installed.empty() ? temp_ / "program" : installed;
    fs::create_directories(installed_);
    fs::create_directories(temp_ / "user");
    SetProgramFolder(installed_);
    ::setenv("XDG_DATA_HOME", (temp_ / "user").c_str(), 1);
  }
  ~DataFolders() {
    SetProgramFolder(oldProgram_);
    ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
  }
  DataFolders(const DataFolders&) = delete;
  DataFolders& operator=(const DataFolders&) = delete;

  const fs::path& Installed() const { return installed_; }
  // The user's data folder of the program.
  fs::path User() const { return UserDataFolder(); }

 private:
  TempDir temp_;
  fs::path installed_;
  fs::path oldProgram_;
  std::string oldData_;
};

// A type archive with the description and further entries.
inline void WriteTypeArchive(const fs::path& path, const std::string& indexXml,
                             std::vector<ZipEntryData> entries = {}) {
  fs::create_directories(path.parent_path());
  entries.insert(entries.begin(), ZipEntryData{"index.xml", indexXml});
  ASSERT_TRUE(WriteZipArchive(path, entries));
}

// The outside checks: a well-formed XML file, an intact ZIP archive.
inline void ExpectWellFormedXml(const fs::path& path) {
  if (!HaveCommand("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  int status = -1;
  const std::string out = RunCommand("xmllint --noout '" + path.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << path << ": " << out;
}

inline void ExpectIntactArchive(const fs::path& path) {
  if (!HaveCommand("unzip")) GTEST_SKIP() << "unzip is not installed";
  int status = -1;
  const std::string out = RunCommand("unzip -t '" + path.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << path << ": " << out;
}

// A 24-bit .bmp file of the size, every colour byte `value`.
inline std::string Bmp24(int width, int height, char value = char(0x80)) {
  const int stride = (width * 3 + 3) & ~3;
  const int bits = stride * height;
  std::string b;
  auto u16 = [&](int v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
  auto u32 = [&](int v) { u16(v & 0xFFFF), u16((v >> 16) & 0xFFFF); };
  b += "BM";
  u32(54 + bits), u32(0), u32(54);
  u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(bits), u32(2835), u32(2835), u32(0), u32(0);
  b += std::string(size_t(bits), value);
  return b;
}

// A category file for the tests: root "categories" with the elements given as text.
inline std::string CategoryFile(const std::string& categories) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<categories>" + categories + "</categories>\n";
}

}  // namespace kv::test
