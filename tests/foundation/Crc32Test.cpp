/*
 * Checks CRC-32 over strings, single bytes and files against the known check value, zlib and
 * Python. Most file tests loop over a table of three readers that share one signature, and expect
 * the same checksum and the same error code from each. Two tests install functions through
 * kv::crc32_testing to make a read fail or a file shrink midway. Those hooks outlast the test that
 * sets them, so each test puts null back at its end. The hooks are plain function pointers and
 * cannot capture anything, so they share globals with their tests.
 */
#include "foundation/Crc32Static.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::HaveCommand;
using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

using Reader = uint32_t (*)(const std::string&, uint32_t&);
const std::pair<const char*, Reader> kReaders[] = {
    {"blocks", &CCrc32Static::FileCrc32},
    {"mapped", &CCrc32Static::FileCrc32Mapped},
    {"byte-wise", &CCrc32Static::FileCrc32ByteWise},
};

// The same seed gives the same bytes on each run, so a failure can be repeated. The generator
// yields 8 bytes at a time and the last copy is cut to what is left: for 12305 bytes, 1538 full
// words and then a single byte.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i += 8) {
    const uint64_t v = gen();
    std::memcpy(s.data() + i, &v, std::min<size_t>(8, n - i));
  }
  return s;
}

TEST(Crc32, CheckValueAndEmptyInput) {
  // Starts at 1 so that a result of 0 proves the function wrote it; the return value is the error
  // code, the checksum comes back through the reference.
  uint32_t crc = 1;
  EXPECT_EQ(CCrc32Static::StringCrc32("123456789", crc), 0u);
  EXPECT_EQ(crc, 0xCBF43926u);
  EXPECT_EQ(CCrc32Static::StringCrc32("", crc), 0u);
  EXPECT_EQ(crc, 0u);

  TempDir dir;
  WriteFile(dir / "check.txt", "123456789");
  WriteFile(dir / "empty.txt", "");
  for (const auto& [name, read] : kReaders) {
    crc = 1;
    EXPECT_EQ(read((dir / "check.txt").string(), crc), 0u) << name;
    EXPECT_EQ(crc, 0xCBF43926u) << name;
    crc = 1;
    EXPECT_EQ(read((dir / "empty.txt").string(), crc), 0u) << name;
    EXPECT_EQ(crc, 0u) << name;
  }
}

TEST(Crc32, TableStepMatchesZlib) {
  const std::string bytes = RandomBytes(1000, 7);
  // UpdateCrc32 does just the step for one byte. The caller starts the register with all bits set
  // and inverts it at the end, as below; without either, the value would not match zlib.
  uint32_t reg = 0xFFFFFFFF;
  for (char c : bytes) CCrc32Static::UpdateCrc32(static_cast<uint8_t>(c), reg);
  EXPECT_EQ(~reg, ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

TEST(Crc32, UnreadableFilesGiveTheirErrorAndChecksumZero) {
  TempDir dir;
  WriteFile(dir / "file.txt", "x");
  // A missing file and a missing folder on the way to it both give 2; a plain file used as a
  // folder gives 3.
  const std::pair<std::string, uint32_t> cases[] = {
      {(dir / "missing.txt").string(), 2},
      {(dir / "nofolder" / "missing.txt").string(), 2},
      {(dir / "file.txt" / "below").string(), 3},
      {dir.Path().string(), 5},  // a folder is not a file
  };
  for (const auto& [path, expected] : cases) {
    for (const auto& [name, read] : kReaders) {
      uint32_t crc = 1;
      EXPECT_EQ(read(path, crc), expected) << name << " " << path;
      EXPECT_EQ(crc, 0u) << name << " " << path;
    }
  }
}

TEST(Crc32, AccessDeniedGivesFive) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read every file";
  TempDir dir;
  WriteFile(dir / "secret.txt", "x");
  fs::permissions(dir / "secret.txt", fs::perms::none);
  uint32_t crc = 1;
  EXPECT_EQ(CCrc32Static::FileCrc32((dir / "secret.txt").string(), crc), 5u);
}

TEST(Crc32, LargeFileGivesOneValueThroughEveryReaderAndPython) {
  TempDir dir;
  // More than one 10 MiB view, and not a whole number of blocks.
  const std::string bytes = RandomBytes(0xA00000 + 12345, 42);
  const auto file = dir / "large.bin";
  WriteFile(file, bytes);
  // Computed from the bytes in memory, so it does not depend on any of the file readers.
  const uint32_t expected =
      ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  for (const auto& [name, read] : kReaders) {
    uint32_t crc = 0;
    EXPECT_EQ(read(file.string(), crc), 0u) << name;
    EXPECT_EQ(crc, expected) << name;
  }
  if (!HaveCommand("python3")) GTEST_SKIP() << "python3 not installed";
  int status = -1;
  // The shell sees the script in single quotes, hence the double quotes inside it, and the path
  // goes in as an argument of its own.
  const std::string python = RunCommand(
      "python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' '" +
          file.string() + "'",
      &status);
  // Has to stop the test here, since std::stoul throws on output that is not a number.
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::stoul(python), expected);
}

// A read that fails after the first block.
int g_reads = 0;
// Only the second call since g_reads was last set to 0 fails; the others go to the real read.
ssize_t FailSecondRead(int fd, void* buffer, size_t size) {
  if (++g_reads == 2) {
    errno = EIO;
    return -1;
  }
  return ::read(fd, buffer, size);
}

TEST(Crc32, ReadErrorInTheMiddleIsAFailure) {
  TempDir dir;
  const auto file = dir / "data.bin";
  WriteFile(file, RandomBytes(3 * 4096, 3));
  kv::crc32_testing::SetReadFunction(&FailSecondRead);
  for (auto read : {&CCrc32Static::FileCrc32, &CCrc32Static::FileCrc32ByteWise}) {
    // Counting starts afresh for each reader; otherwise the second one would never meet the
    // failing call.
    g_reads = 0;
    uint32_t crc = 0;
    EXPECT_EQ(read(file.string(), crc), 23u);
    // Exactly two calls mean the reader gave up at the error and did not try again.
    EXPECT_EQ(g_reads, 2);
  }
  kv::crc32_testing::SetReadFunction(nullptr);
}

std::string g_shrinkTarget;
void ShrinkFile(const std::string& fileName) {
  ASSERT_EQ(fileName, g_shrinkTarget);
  ASSERT_EQ(::truncate(fileName.c_str(), 1000), 0);
}

TEST(Crc32, FileThatShrinksBeforeMappingIsAFailure) {
  TempDir dir;
  const auto file = dir / "shrinking.bin";
  WriteFile(file, RandomBytes(3 * 4096 + 17, 5));
  g_shrinkTarget = file.string();
  kv::crc32_testing::SetBeforeMapHook(&ShrinkFile);
  uint32_t crc = 0;
  // The hook cuts the file from 12305 bytes to 1000. Touching mapped pages that lie wholly past
  // the end of a file raises SIGBUS, so the reader has to return an error here instead of ending
  // the process.
  EXPECT_EQ(CCrc32Static::FileCrc32Mapped(file.string(), crc), 23u);
  kv::crc32_testing::SetBeforeMapHook(nullptr);

  // The reader stays usable afterwards.
  WriteFile(file, "123456789");
  EXPECT_EQ(CCrc32Static::FileCrc32Mapped(file.string(), crc), 0u);
  EXPECT_EQ(crc, 0xCBF43926u);
}

}  // namespace
